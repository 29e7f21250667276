#pragma once

// What the central data module reaches in the higher subsystems through hooks they install at
// start-up: the event scripts of the script host, the folder watch of the importer and the
// runner of document-type commands, the info log. Without an installed hook each does nothing.
//
// Thread rule: main thread only, except AddInfoLogLine (any thread). Hooks are installed on the
// main thread before any worker runs.

#include <functional>
#include <memory>

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace zv {

class IModuleArchive;
class TApplDatabase;

// ---------------------------------------------------------------- event scripts

// The outcome of raising a script event.
struct TEventScriptResult {
    bool FunctExists = false;  // the event-script module has a function of that name
    QVariant FunctResult;
    quint16 ResultType = 0;
    bool CancelAct = false;    // the function returned false
};

// Calls the event script of that name with the arguments (the caller checks that event
// scripting is allowed).
using TEventScriptCaller = std::function<TEventScriptResult(const QString& eventName, const QVariantList& params)>;
// Installs the script host's caller and returns the previous one.
TEventScriptCaller InstallEventScriptCaller(TEventScriptCaller caller);
// Without a caller: no function exists.
TEventScriptResult CallEventScript(const QString& eventName, const QVariantList& params);

// ---------------------------------------------------------------- the importer's folder watch

// Puts a file the program itself writes on the folder watch's ignore list.
using TDirWatchIgnoreFileHook = std::function<void(const QString& fileName)>;
// Installs the importer's hook and returns the previous one.
TDirWatchIgnoreFileHook InstallDirWatchIgnoreFileHook(TDirWatchIgnoreFileHook hook);
// Nothing without a hook.
void AddDirWatchIgnoreFile(const QString& fileName);

// ---------------------------------------------------------------- the info log

// Appends the time and the text as a line to the developer's info window. The installed hook
// takes lines from any thread and touches the window only on the main thread.
using TInfoLogLineHook = std::function<void(const QString& text)>;
// Installs the script host's hook and returns the previous one.
TInfoLogLineHook InstallInfoLogLineHook(TInfoLogLineHook hook);
// Nothing without a hook. May be called from any thread.
void AddInfoLogLine(const QString& text);

// ---------------------------------------------------------------- document-type commands

// The runner of the document types' commands (open, print, new and a type's own commands) on
// the archive's current document; the document subsystem derives it.
class TZeApplication {
public:
    virtual ~TZeApplication() = default;
    // Runs the named command of the current document's type and writes its journal entry.
    // Failures pass to the caller.
    virtual void Execute(const QString& cmdName, bool readOnly, bool auditProof) = 0;
};

// Creates the runner on the application database and the archive (which may be null).
using TZeApplicationFactory =
    std::function<std::unique_ptr<TZeApplication>(TApplDatabase& applDatabase, IModuleArchive* docArchive)>;
// Installs the factory and returns the previous one.
TZeApplicationFactory InstallZeApplicationFactory(TZeApplicationFactory factory);
// The runner from the installed factory; null without one.
std::unique_ptr<TZeApplication> CreateZeApplication(TApplDatabase& applDatabase, IModuleArchive* docArchive);

// The run's runner, or null while none exists (not owned).
TZeApplication* ZeApplication();
// Makes `runner` the run's one (not owned; null clears it); returns the previous one.
TZeApplication* SetZeApplication(TZeApplication* runner);

}  // namespace zv
