#pragma once

#include <memory>

#include <QString>
#include <QThread>

namespace zv {

class TArchiveDB;
class TFDConnection;
class TFDQuery;

// The trace file `name` in the common files folder's "Logs" folder (made when missing) while
// developer logging is on and a configuration exists; empty otherwise. Main thread.
QString DeveloperTraceFile(const QString& name);

// The base of the archive's background workers (the full-text worker and the task thread): a
// thread with a connection of its own, built from every parameter of the archive's connection
// and the login kept from opening it, and one query on that connection that fetches all rows.
// Nothing of a worker's database work touches the archive's connection.
//
// The object is made on the main thread; the connection is opened on the worker's thread
// (OpenConnection), since a connection is used only on the thread that opened it, and released
// there by CleanThread, the last step of Execute. A worker of lower priority runs with
// QThread::LowPriority and a raised nice value, since Qt's priority alone does nothing under
// Linux's default scheduler; any other runs with QThread::NormalPriority, whatever the priority
// of the thread that started it.
class TCustomArchiveThread : public QThread {
public:
    // The trace files in the common files folder's "Logs" folder.
    enum class TTraceFile { FtiThread, SysTaskThread };

    TCustomArchiveThread(TArchiveDB& owner, TTraceFile traceFile, bool lowerPriority = true);
    // Releases query and connection when CleanThread did not run (the thread never started).
    ~TCustomArchiveThread() override;

    // Starts the thread with its priority.
    void Start();
    // Closes and releases the query and the connection; on the worker's thread. Descendants
    // call it first in their own.
    virtual void CleanThread();

protected:
    // The worker's loop.
    virtual void Execute() = 0;
    void run() final;

    TArchiveDB& Owner() const { return m_owner; }
    // Null once CleanThread ran.
    TFDConnection* Connection() const { return m_connection.get(); }
    TFDQuery* Query() const { return m_query.get(); }
    // Opens the connection on the calling thread; the data-access layer's errors pass on.
    void OpenConnection();
    // One line in the worker's trace file when developer logging was on at creation; errors
    // are swallowed. Any thread.
    void WriteThreadLog(const QString& text) const;

private:
    TArchiveDB& m_owner;
    bool m_lowerPriority;
    // Taken on the main thread at creation: empty when no trace is written.
    QString m_traceFileName;
    std::unique_ptr<TFDConnection> m_connection;
    std::unique_ptr<TFDQuery> m_query;
};

}  // namespace zv
