#pragma once

// One transaction for many imported items: the import queue writes the records, history and
// audit rows, full-text content and counters of its items on the archive's connection inside a
// batch, committed after a number of items or seconds, at the end of the run and before anything
// waits for the user. The files a batch places in the archive's folders are listed in a journal
// in the work folder before they are placed, and the list is emptied when the batch commits; a
// run that finds the journal of a killed process removes the files it lists that no record
// names. A failing commit rolls the batch back and removes the files it placed.
//
// Thread rule: main thread only, on the archive the batch was made for.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/exceptions.h"

namespace zv {

class TArchiveDB;

// A batch that could not be committed: its records are not stored and its placed files are
// gone. Silent like EAbort; the import has shown the engine's message through the central error
// routine already.
class EImportBatchFailed : public EAbort {
public:
    using EAbort::EAbort;
};

class TImportBatch {
public:
    // A closed batch on the archive.
    explicit TImportBatch(TArchiveDB& archive);
    // Commits an open batch (a failure is logged, the batch rolled back) and deletes the journal.
    ~TImportBatch();
    TImportBatch(const TImportBatch&) = delete;
    TImportBatch& operator=(const TImportBatch&) = delete;

    // Opens the batch's transaction on the archive's connection, unless the batch is open or the
    // connection is in a transaction of someone else's. Engine errors raise.
    void Begin();
    bool IsOpen() const { return m_open; }
    // Counts one item finished in the open batch.
    void ItemDone() { ++m_items; }
    // Whether the open batch has reached `maxItems` items or is `maxMs` milliseconds old.
    bool Due(int maxItems, int maxMs) const;

    // Marks the start of an item in the open batch (a savepoint); nothing while closed.
    void BeginItem();
    // Ends the item begun last. With `undo` its writes are rolled back and the files it placed
    // removed; otherwise they stay in the batch. When the engine has given up the batch's
    // transaction on its own (the item's savepoint is gone), the batch is treated as a failing
    // commit: what is left is rolled back, its placed files removed and the message returned;
    // empty otherwise. Nothing when the item's savepoint went with a commit.
    QString EndItem(bool undo);

    // Lists the file in the journal, on disk before this returns, before the caller places it in
    // the archive's folders. Nothing while the batch is closed. Raises EZeError naming the
    // journal when it cannot be written.
    // `documentFile` names the document file that a sidecar belongs to.
    void Placing(const QString& fileName, const QString& documentFile = {});
    // Notes in the journal the device and inode of the file just placed, so that recovery
    // removes that file and no other of the same name.
    void Placed(const QString& fileName);

    // Notes a document the open batch stores: when the batch or the item fails, the words the
    // full-text worker already entered for it on its own connection are queued for removal, so
    // that the next document given the same number is not found by them. Nothing while closed.
    void NoteDocument(int docID);

    // Removes the file once the batch has committed (the source of a move whose record the batch
    // holds); forgotten, the file left in place, when the batch fails.
    void RemoveAfterCommit(const QString& fileName);

    // Commits the open batch, empties the journal and removes the files waiting for the commit;
    // nothing while closed. When the engine
    // refuses the commit, the batch is rolled back, the files it placed are removed, and the
    // engine's message is returned; empty on success.
    QString Commit();

    // Runs before the queue imports anything: every journal in the work folder that a process
    // left behind for this archive (no process holds its lock any more) is read, the files it
    // lists are removed, and the journal is deleted. A listed file is removed only when it is a
    // regular file (no link) named by a clean absolute path, when no record of the archive names
    // it (nor, for a sidecar, its document file), and when it is the file placed: the device and
    // inode noted after placing, or without them a file changed no later than a minute after the
    // journal was last written. Journals of other archives and of running processes stay.
    static void RecoverJournals(TArchiveDB& archive);

private:
    struct Journal;
    void removePlaced(qsizetype from = 0);
    // Rolls back what is left of the batch, removes its placed files and returns the message
    // shown for a batch that could not be stored.
    QString fail(const QString& engineMessage);

    TArchiveDB& m_archive;
    bool m_open = false;
    int m_items = 0;
    qint64 m_openedAt = 0;
    // Whether the current item's savepoint is set, and the journal's length when it was.
    bool m_inItem = false;
    qsizetype m_itemPlacedFrom = 0;
    std::unique_ptr<Journal> m_journal;
    QStringList m_removeAfterCommit;
    std::vector<int> m_docIDs;
    size_t m_itemDocsFrom = 0;
    void unindex(size_t from);
};

// Removes the source of a move whose record is stored. One that cannot be removed asks
// Retry/Cancel; after Cancel it stays and the log says so.
void RemoveMovedSource(const QString& source);

}  // namespace zv
