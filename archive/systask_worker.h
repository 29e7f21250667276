#pragma once

#include <memory>

namespace zv {

class TArchiveDB;
class TSysTaskThread;

// The task thread of an open archive, made running at normal priority: on a connection of its
// own (opened by its first look) it waits for SysThreadInterval milliseconds on an event that
// only the archive's Close sets, then, while the archive's gate SysTaskThreadAllowExec is on,
// looks for the due rows and runs one task (TSysTaskRunner), looking again after 1 ms while
// more are due. An error of the look ends the thread for good with the notice "Fehler im
// Hintergrundprozess (Thread):", the message and "Starten Sie das Programm bitte neu." and the
// error-log line "TSysTaskThread.Execute (Pos 2): "; no task runs until the archive is opened
// again. Its end posts 1144 with 0. Freeing the object stops the thread and waits for it.
// Main thread: it reads the configuration and the archive when it is made.
std::unique_ptr<TSysTaskThread> CreateArchiveSysTaskThread(TArchiveDB& archive);

// Installs the task thread's factory and the writer of queued tasks, so that an archive's Open
// makes its task thread, its Close stops it, and AddSysTask writes task rows. Start-up, main
// thread.
void InstallSysTasks();

}  // namespace zv
