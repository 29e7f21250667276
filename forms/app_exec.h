#pragma once

// The runner of outside programs: starts a program with its parameters, optionally in a working
// folder of its own, and can wait for its end. The document-type commands, the macro command that
// starts programs and the outside PDF text extractor use it.
//
// On this system a program is started directly with an argument list, never through a shell, so
// there is neither a command line to join nor a limit to its length. Each entry of ExeParams is
// split into arguments by the double-quote rule (an unquoted entry with blanks gives several
// arguments, a quoted one gives one); AddExeArgument adds one argument that is passed as it
// stands, whatever blanks or quotes it holds. The window state is kept as a value only: programs
// here choose their own window state. ChangeDir gives the started program its working folder and
// leaves this program's own current folder alone, since that would move the relative paths under
// every worker thread.
//
// Thread rule: one runner per thread; Execute with Wait blocks the calling thread until the
// program has ended.

#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "foundation/platform/shell_ops.h"
#include "foundation/ze_error.h"

namespace zv {

// A failure of the runner; callers catch it and show its message.
class EAppExec : public EZeError {
public:
    using EZeError::EZeError;
};

// The working folder cannot be used; nothing was started.
class EAppExecChDir : public EAppExec {
public:
    using EAppExec::EAppExec;
};

// The program could not be started; ErrNo tells why.
class EAppExecWinExec : public EAppExec {
public:
    using EAppExec::EAppExec;
};

// The text of a runner's error number: "No execution" for -1, "Anwendung nicht vorhanden: <program>"
// for 2, "kein Fehler" above 31, an empty text for numbers without a text.
QString AppExecErrorText(int errNo, const QString& program);

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TAppExec : public QObject {
    Q_OBJECT
public:
    // Normal window (mode 1), ErrNo -1, ChangeDir on, Wait off, no parameters.
    explicit TAppExec(QObject* owner = nullptr);
    ~TAppExec() override;

    // The error number of the last start: -1 when nothing was started, 0 after a waited run,
    // else the kind of the failed start (2 program missing, 3 its folder missing, 5 no
    // permission, 0 any other).
    int ErrNo() const { return m_errNo; }
    // The program, with its path or as found on the search path.
    const QString& ExeName() const { return m_exeName; }
    void SetExeName(const QString& name) { m_exeName = name; }
    // The working folder of the started program; a trailing "/" is dropped (not from "/" itself).
    const QString& ExePath() const { return m_exePath; }
    void SetExePath(const QString& path);
    // The parameter entries, in order (those added with AddExeArgument included).
    QStringList ExeParams() const;
    // Replaces the entries by copies of the lines; each is split by the double-quote rule.
    void SetExeParams(const QStringList& params);
    // Appends an entry that is split by the double-quote rule.
    void AddExeParam(const QString& param);
    // Appends one argument that reaches the program exactly as it stands.
    void AddExeArgument(const QString& argument);
    TWindowState WindowState() const { return m_windowState; }
    // Sets the state and with it the mode: 1 normal, 2 minimised, 3 maximised.
    void SetWindowState(TWindowState state);
    quint16 Mode() const { return m_mode; }
    bool ChangeDir() const { return m_changeDir; }
    void SetChangeDir(bool changeDir) { m_changeDir = changeDir; }
    bool Wait() const { return m_wait; }
    void SetWait(bool wait) { m_wait = wait; }
    // With Wait: the longest wait in milliseconds, after which the program is ended with every
    // program it started; -1 (the default) waits for its end however long it takes.
    int WaitTimeout() const { return m_waitTimeout; }
    void SetWaitTimeout(int milliseconds) { m_waitTimeout = milliseconds; }
    // Whether the last Execute ended the program because the wait timed out.
    bool TimedOut() const { return m_timedOut; }
    // The file that receives the program's standard output, created or emptied when it starts;
    // empty (the default): the program writes where this program does.
    const QString& OutputFile() const { return m_outputFile; }
    void SetOutputFile(const QString& fileName) { m_outputFile = fileName; }
    // After a waited Execute: the program's exit status when it ended by itself; -1 when it was
    // ended (signal, WaitTimeout), not waited for, or its end could not be waited for.
    int ExitCode() const { return m_exitCode; }
    // Gives the program the environment variable with the value in place of this program's
    // (which stays as it is); the other variables pass unchanged. A second call for the name
    // replaces the first.
    void SetEnvironmentValue(const QString& name, const QString& value);
    // The variables set with SetEnvironmentValue, as "NAME=value", in the order first set.
    const QStringList& Environment() const { return m_environment; }
    // The process of the last start.
    const TProcessInformation& ProcessInfo() const { return m_processInfo; }

    // ErrNo -1, no program, no folder, no parameters, no environment variables of its own.
    void Clear();
    // The arguments Execute passes: the program, then every entry's arguments in order.
    QStringList Arguments() const;
    // Starts the program; with Wait returns when it has ended or was ended at the WaitTimeout
    // (ErrNo 0 then; without Wait ErrNo keeps its value). Raises EAppExecChDir (naming the folder, with the system's reason) when
    // ChangeDir is on and ExePath is set but is no folder that can be entered, and
    // EAppExecWinExec with GetErrorString when the start fails.
    void Execute();
    // AppExecErrorText of ErrNo and the program.
    QString GetErrorString() const { return AppExecErrorText(m_errNo, m_exeName); }

private:
    struct Param {
        QString text;
        bool asItStands = false;
    };

    int m_errNo = -1;
    QString m_exeName;
    QString m_exePath;
    std::vector<Param> m_params;
    TWindowState m_windowState = TWindowState::wsNormal;
    quint16 m_mode = 1;
    bool m_changeDir = true;
    bool m_wait = false;
    int m_waitTimeout = -1;
    bool m_timedOut = false;
    QString m_outputFile;
    QStringList m_environment;
    int m_exitCode = -1;
    TProcessInformation m_processInfo;
};

}  // namespace zv
