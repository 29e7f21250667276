#pragma once

// What the central data module and the lower subsystems reach in the higher ones through hooks
// they install at start-up: the event scripts and the macro interpreter of the script host, the
// folder watch of the importer and the runner of document-type commands, the info log. Without an
// installed hook each does nothing, or reports that it is not available.
//
// Thread rule: main thread only, except AddInfoLogLine and the macro-file hooks (any thread). Hooks are installed on the
// main thread before any worker runs.

#include <atomic>
#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>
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
using TInfoLogLineFunction = void (*)(const QString& text);
// Installs a hook and returns the previous one. It gets every line, unless it is the one gated
// function (below).
TInfoLogLineHook InstallInfoLogLineHook(TInfoLogLineHook hook);
// Installs the function as the hook, and marks it as the one that wants lines only while
// SetInfoLogLineWanted(true) stands (the macro monitor's: while a monitor is open). The mark
// stays with the function when it is put back after another hook.
void InstallGatedInfoLogLineHook(TInfoLogLineFunction hook);
// Whether the gated hook wants lines now. Its owner keeps this up to date whether its hook is
// installed or not. Main thread.
void SetInfoLogLineWanted(bool wanted);

namespace detail {
// Set while an installed hook wants lines: the one test of a log call that nobody watches.
extern std::atomic<bool> InfoLogLineWantedFlag;
void CallInfoLogLineHook(const QString& text);
}  // namespace detail

// True while a call of AddInfoLogLine reaches the installed hook.
inline bool InfoLogLineWanted()
{
    return detail::InfoLogLineWantedFlag.load(std::memory_order_relaxed);
}

// Nothing without a hook, or while the installed hook wants no lines. May be called from any
// thread.
inline void AddInfoLogLine(const QString& text)
{
    if (!InfoLogLineWanted()) [[likely]]
        return;
    detail::CallInfoLogLineHook(text);
}

// ---------------------------------------------------------------- document-type commands

// The runner of the document types' commands (open, print, new and a type's own commands) on
// the archive's current document; the document subsystem derives it.
class TZeApplication {
public:
    virtual ~TZeApplication() = default;
    // Runs the named command of the current document's type on the document's file and writes
    // its journal entry. Failures are shown, or raised to the caller (EUserCancel when the user
    // declined a read-only copy).
    virtual void Execute(const QString& cmdName, bool readOnly, bool auditProof) = 0;
    // The same on the file of one version of the current document; nothing at all when the
    // document has no such version.
    virtual void ExecuteDocVersion(int docVersion, const QString& cmdName, bool readOnly, bool auditProof) = 0;
    // The same on a file associated with the current document.
    virtual void ExecuteAssociatedFile(const QString& cmdName, const QString& fileName, bool readOnly,
                                       bool auditProof) = 0;
    // The time-stamped steps of the last run, one per line.
    virtual QString ExecInfo() const = 0;
};

// Set after every Execute of a document that is not a note, with the time: the main window
// re-reads the document's file when the user comes back after an outside program had it.
// False and an invalid time until then.
extern bool DocExecuted;
extern QDateTime DocExecutedTime;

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

// ---------------------------------------------------------------- the macro interpreter

// The macro interpreter's state. It lives here so that the document-type commands below the
// script host can set and read it; the interpreter works on the same variables.
// A macro command failed: the rest of a macro run is skipped.
extern bool MacroFailed;
// Behind the macro condition "alreadyrunning".
extern bool MacroAppAlreadyRunning;
// The file behind the macro condition "fileexists".
extern QString MacroCurrFileName;
// The source that macro tokens referring to "the source" read ("{Source:Name}"). The import
// sets its file name to the imported file, web address or note before it runs a profile's
// macros and prepares the field values.
struct TSourceRec {
    QString FileName;
};
extern TSourceRec MacroSource;
// Each macro line is offered for editing before it runs (developer menu "Makro
// Eingabeaufforderung").
extern bool MacroStepMode;
// The name=value list of the local variables of a macro run.
extern QStringList MacroLocalVars;
// The program parameter set by the macro command "ddesetexeparam".
extern QString DdeExeParam;

// True for "ZeAPI", respectively "ZePascal", in any case.
bool IsZeApiLanguage(const QString& language);
bool IsZePascalLanguage(const QString& language);

// In place: strips comments and empty lines, splices included macro files in and resolves
// conditional blocks. The script host installs it; without one the lines stay as they are.
using TMacroLinesPreparer = std::function<void(QStringList& lines)>;
TMacroLinesPreparer InstallMacroLinesPreparer(TMacroLinesPreparer preparer);
void PrepareMacroLines(QStringList& lines);

// Runs Pascal macro text in the script host (the named function, or the main block when empty;
// with compileOnly it is only compiled) and returns its result. Without a script host the
// language is reported as unavailable and the result is empty.
using TPascalMacroRunner =
    std::function<QVariant(const QString& text, const QString& functionName, bool compileOnly)>;
TPascalMacroRunner InstallPascalMacroRunner(TPascalMacroRunner runner);
QVariant ExecutePascalMacro(const QString& text, const QString& functionName, bool compileOnly);

// Macro files. The OCR runs an OCR macro file on its caller's thread, which may be a worker (the
// OCR task): the script host's hooks take calls from any thread.
// Runs a macro file of any kind (looked up in the macro folder when given without a folder)
// and returns its text result; with showErrors its failures are shown. Without a script host
// nothing runs and the result is empty.
using TMacroFileRunner = std::function<QString(const QString& fileName, bool showErrors)>;
TMacroFileRunner InstallMacroFileRunner(TMacroFileRunner runner);
QString ExecuteMacroFile(const QString& fileName, bool showErrors);
// Whether the file's extension is one of the macro file extensions; without a script host none
// is.
using TMacroFileNameTest = std::function<bool(const QString& fileName)>;
TMacroFileNameTest InstallMacroFileNameTest(TMacroFileNameTest test);
bool IsMacroFileName(const QString& fileName);
// Sets a public macro variable (the list of "setpublvar" and "getpublvar") to the value as it
// stands, never read as macro text; an empty value removes it. Nothing without a script host.
using TPublicMacroVariableSetter = std::function<void(const QString& name, const QString& value)>;
TPublicMacroVariableSetter InstallPublicMacroVariableSetter(TPublicMacroVariableSetter setter);
void SetPublicMacroVariable(const QString& name, const QString& value);

// Tells the user that a script language is not available in this build. The script host
// installs its own notice; without it the notice "<language> ist in der 64 Bit-Version nicht
// verfügbar." is shown.
using TScriptHostUnavailableReporter = std::function<void(const QString& language)>;
TScriptHostUnavailableReporter InstallScriptHostUnavailableReporter(TScriptHostUnavailableReporter reporter);
void ReportScriptHostUnavailable(const QString& language);

}  // namespace zv
