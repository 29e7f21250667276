#pragma once

#include <atomic>
#include <deque>
#include <memory>

#include <QMutex>
#include <QString>
#include <QTime>

namespace zv {

// What a queued update does: enter a word of a document, take it out, or take out every word
// of a document.
enum TUpdateFtiMode { ufmAddWord, ufmDelWord, ufmDelDoc };

// One queued update of the full-text index.
struct TUpdateFtiItem {
    TUpdateFtiItem(int docID, bool newDoc, QString keyWord, TUpdateFtiMode updateMode)
        : DocID(docID), NewDoc(newDoc), UpdateMode(updateMode), KeyWord(std::move(keyWord))
    {
    }
    int DocID;
    // The document is new to the index.
    bool NewDoc;
    TUpdateFtiMode UpdateMode;
    // The normalised word; empty for ufmDelDoc.
    QString KeyWord;
};

// The update queue: first in, first out, every access under its own lock. Producers append at
// the end, the worker takes from the front.
class TUpdateFtiList {
public:
    using Items = std::deque<std::unique_ptr<TUpdateFtiItem>>;

    // The locked queue, for as long as the object lives.
    class Locked {
    public:
        explicit Locked(TUpdateFtiList& list) : m_locker(&list.m_mutex), m_items(list.m_items) {}
        Items& items() { return m_items; }

    private:
        QMutexLocker<QMutex> m_locker;
        Items& m_items;
    };

    Locked LockList() { return Locked(*this); }
    void Add(std::unique_ptr<TUpdateFtiItem> item);
    int Count();
    // Removes every item; returns how many there were.
    int Clear();

private:
    QMutex m_mutex;
    Items m_items;
};

// What the full-text engine shares with its worker: the queue, the counter of callers holding
// the worker back (written on the main thread, read by the worker without a lock) and the
// statistic of the worker's last completed run, which the engine takes over when the worker
// has ended.
struct TFtiWorkerShared {
    TUpdateFtiList Queue;
    std::atomic<int> DisableThreadCount{0};
    // Written by the worker before it ends, read on the main thread after its end.
    bool RunCompleted = false;
    QTime RunningTime;
    QString RunningInfo;
};

}  // namespace zv
