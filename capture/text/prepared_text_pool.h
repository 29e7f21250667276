#pragma once

// Text extracted ahead: while files wait in the import queue, their text is extracted on a pool
// of worker threads, so that indexing a newly imported document on the main thread only has to
// take it. An extraction is keyed by the file's path and holds the file's size and modification
// time read when it was queued; a file that changed since, or while the worker read it, is
// extracted again on the main thread. A few extractions per thread run ahead of the import; the
// next one starts when one is claimed or dropped.
// A kind that needs the main thread, and a reading that would ask the user there (the password
// of a protected archive entry), are abandoned on the worker and extracted on the main thread as
// before; so are files whose converter raises, so that the main thread meets the error itself.
//
// Thread rule: the pool and the hand-over are used on the main thread; the extractions run on
// the pool's threads, each with a converter made there and the settings snapshot it was queued
// with.

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/settings/configuration.h"

namespace zv {

// The result of one extraction ahead.
struct TPreparedText {
    QString Text;
    int WordCount = 0;
    // The error-log lines of the extraction, written when the text is taken.
    QStringList LogLines;
    // The invoice XML files the extraction met, as they stood, when it was asked to keep them.
    QList<QByteArray> InvoiceXmls;
    // Whether the extraction succeeded; a failed one may leave part of the text behind.
    bool Converted = false;
};

// One file's extraction, queued, running or done. Owned jointly by the pool and whoever claimed it.
class TPreparedTextEntry {
public:
    struct State;
    explicit TPreparedTextEntry(std::shared_ptr<State> state);

    // The file the text was extracted from.
    const QString& FileName() const;
    // The settings the extraction ran with.
    const TConfiguration& Settings() const;
    // Waits until the extraction is done and returns its text; nothing when the worker left the
    // file to the main thread or the extraction was dropped before it ran.
    std::optional<TPreparedText> Wait() const;
    // Before the file goes away: an extraction not yet started never runs (nothing is served),
    // a running one is waited for.
    void WaitOrCancel() const;
    // Whether `fileName` (the file itself, or its copy or second name in the archive) has the
    // size and modification time the extraction was queued with.
    bool SameFile(const QString& fileName) const;
    // Whether the extraction was asked to keep the invoice XML it meets.
    bool KeptInvoiceXml() const;

private:
    std::shared_ptr<State> m_state;
};

class TPreparedTextPool {
public:
    // A pool of `threadCount` threads (at least one).
    explicit TPreparedTextPool(int threadCount);
    // Drops every extraction and waits for the running ones.
    ~TPreparedTextPool();
    TPreparedTextPool(const TPreparedTextPool&) = delete;
    TPreparedTextPool& operator=(const TPreparedTextPool&) = delete;

    // Queues the extraction of the file's text with the settings (not null); with
    // keepInvoiceXml the invoice XML the converter meets is kept with the text. A file already
    // queued with the same size and modification time (and the invoice XML kept when asked for)
    // is only counted once more; one that changed is queued anew.
    void Prepare(const QString& fileName, const TConfigurationSnapshot& settings, bool keepInvoiceXml = false);
    // One use of the file's extraction less; with the last one it is dropped: a queued
    // extraction never runs, a running one's result is thrown away.
    void Drop(const QString& fileName);
    // Drops every extraction, claimed ones too (they serve nothing), and waits until none runs
    // any more.
    void Clear();
    // Takes the file's extraction out of the pool (it serves once); null when there is none, when
    // it has not been handed to a thread yet, or when the file's size or modification time are no
    // longer those read when it was queued.
    std::shared_ptr<TPreparedTextEntry> Claim(const QString& fileName);

    // Whether an extraction of the file waits in the pool.
    bool Contains(const QString& fileName) const;
    // The extractions of the pool not yet ended, claimed ones included: waiting, queued on the
    // threads or running.
    int PendingCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Hands a claimed extraction to the indexing: while the guard lives, the next request on the main
// thread for the text of `fileName` through the full-text hook of GetDocumentFileText is served
// from `entry` (waiting for it when it is still running), once. The file placed in the archive
// from the source keeps the source's text, so `fileName` may differ from the entry's file. A
// null entry hands nothing over.
class TPreparedTextHandover {
public:
    TPreparedTextHandover(const QString& fileName, std::shared_ptr<TPreparedTextEntry> entry);
    ~TPreparedTextHandover();
    TPreparedTextHandover(const TPreparedTextHandover&) = delete;
    TPreparedTextHandover& operator=(const TPreparedTextHandover&) = delete;
};

// Serves the handed-over text of `fileName`: appends it to `text`, writes the extraction's
// error-log lines (the source's path in them replaced by `fileName`), notes the file and its
// word count as GetDocumentFileText does, and returns true. False (nothing done) off the main
// thread, without a hand-over for the file, when the worker left the file to the main thread,
// when the file is no longer the one the worker read, or when the run's settings no longer give
// the same text.
bool TakeHandedOverText(const QString& fileName, QString& text);

}  // namespace zv
