#pragma once

#include <functional>

#include <QMutex>
#include <QString>
#include <QStringList>

namespace zv {

class TArchiveDB;
class TFDConnection;
class TFDQueryDocument;
class TFullTextRetrieval;

// The index technique of the open archive: the program's own word tables, SQLite's full-text
// tables, or the full-text search of SQL Server.
enum TFtiEngine { ftieClient, ftieSQLite, ftieSqlEngine };

// Receives the documents AddDocument is given while the update queue is not built, and may
// raise as the queue would; none installed: nothing. Main thread only.
using TFtiAddDocumentHook = std::function<void(TFullTextRetrieval& sender, int docID, bool newDocument)>;

// Installs the hook (empty: none) and returns the previous one.
TFtiAddDocumentHook InstallFtiAddDocumentHook(TFtiAddDocumentHook hook);

// The full-text engine of one archive. This first form knows the engine the archive chose at
// opening and the field values from before an edit, keeps an empty update queue under its lock
// and never starts a worker: indexing and searching come later. Main thread only, but the queue.
class TFullTextRetrieval {
public:
    // The engine of `owner`, on its connection and document query; engine ftieClient.
    TFullTextRetrieval(TArchiveDB& owner, TFDConnection& connection, TFDQueryDocument& queryDoc);
    TFullTextRetrieval(const TFullTextRetrieval&) = delete;
    TFullTextRetrieval& operator=(const TFullTextRetrieval&) = delete;

    TArchiveDB& Owner() const { return m_owner; }
    TFtiEngine FtiEngine() const { return m_ftiEngine; }
    void SetFtiEngine(TFtiEngine engine) { m_ftiEngine = engine; }

    // name=value pairs of the document's full-text fields as they were when editing began.
    QStringList& FieldValues() { return m_fieldValues; }

    // The number of queued updates, read under the queue's lock.
    int QueuedItemCount() const;
    // Whether a worker exists; whether it exists and nobody holds it back.
    bool UpdateThreadRunning() const { return false; }
    bool UpdateThreadActive() const { return UpdateThreadRunning() && m_disableThreadCount == 0; }

    // Starts the worker when updates wait; nothing while there is no worker.
    void ExecuteUpdateThread() {}
    // Queues the words of one document; only the installed hook sees it yet, and its errors pass
    // on.
    void AddDocument(int docID, bool newDocument);
    // Queues the word differences of the current document's full-text fields since editing
    // began; nothing yet.
    void ClientUpdateCurrDocAttributes() {}
    // Whether a document file is not to be read for the index; none is yet.
    static bool IgnoreDocFile(const QString& fileName);

private:
    TArchiveDB& m_owner;
    TFDConnection& m_connection;
    TFDQueryDocument& m_queryDoc;
    TFtiEngine m_ftiEngine = ftieClient;
    QStringList m_fieldValues;
    int m_disableThreadCount = 0;
    mutable QMutex m_queueLock;
    int m_queuedItems = 0;
};

}  // namespace zv
