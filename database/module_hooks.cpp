/*
 * Keeps the callbacks and pointers through which lower code reaches higher subsystems, all in one
 * Hooks object. An Install function swaps its slot and hands back the former content; the matching
 * call function tests the slot and falls back to a neutral result or a notice when it is empty.
 * The info log adds an atomic flag, recomputed whenever its hook or the gate changes, so that a
 * log call nobody watches costs one load. Nothing here locks the slots, so installation has to be
 * finished before workers call.
 */
#include "database/module_hooks.h"

#include <utility>

#include "database/main_window_ops.h"
#include "foundation/confirmations.h"

namespace zv {

bool DocExecuted = false;
QDateTime DocExecutedTime;

bool MacroFailed = false;
bool MacroAppAlreadyRunning = false;
QString MacroCurrFileName;
TSourceRec MacroSource;
bool MacroStepMode = false;
QStringList MacroLocalVars;
QString DdeExeParam;

namespace {

// An empty function or a null pointer means "not installed", and the call functions test for
// exactly that, so a new slot needs an empty default as well.
struct Hooks {
    TEventScriptCaller eventScripts;
    TMacroLinesPreparer macroLinesPreparer;
    TPascalMacroRunner pascalMacroRunner;
    TMacroFileRunner macroFileRunner;
    TMacroFileNameTest macroFileNameTest;
    TPublicMacroVariableSetter publicMacroVariableSetter;
    TScriptHostUnavailableReporter scriptHostUnavailable;
    TDirWatchIgnoreFileHook dirWatchIgnore;
    TInfoLogLineHook infoLogLine;
    TZeApplicationFactory zeApplicationFactory;
    TZeApplication* zeApplication = nullptr;
    IMainWindowOps* mainWindow = nullptr;
};

// A function-local static is built on first use, so an Install call made during the start-up of
// another source file already finds a complete object.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

}  // namespace

// Returning the old caller lets a temporary replacement put it back afterwards; an empty caller
// uninstalls.
TEventScriptCaller InstallEventScriptCaller(TEventScriptCaller caller)
{
    return std::exchange(hooks().eventScripts, std::move(caller));
}

// The default result has FunctExists and CancelAct false, so without a script host the caller
// carries on as if no script objected.
TEventScriptResult CallEventScript(const QString& eventName, const QVariantList& params)
{
    const TEventScriptCaller& caller = hooks().eventScripts;
    return caller ? caller(eventName, params) : TEventScriptResult{};
}

TDirWatchIgnoreFileHook InstallDirWatchIgnoreFileHook(TDirWatchIgnoreFileHook hook)
{
    return std::exchange(hooks().dirWatchIgnore, std::move(hook));
}

void AddDirWatchIgnoreFile(const QString& fileName)
{
    if (const TDirWatchIgnoreFileHook& hook = hooks().dirWatchIgnore)
        hook(fileName);
}

// Relaxed access is enough for a plain yes or no, but it orders no other memory: seeing true does
// not by itself publish the hook to another thread.
std::atomic<bool> detail::InfoLogLineWantedFlag = false;

namespace {

// The gated function and whether it wants lines now; main thread.
TInfoLogLineFunction g_gatedInfoLogLine = nullptr;
bool g_infoLogLineWanted = false;

// target() gives a pointer only when the hook holds a plain function of this exact type. A lambda
// therefore counts as ungated and gets every line. No hook gives false, the gated function gives
// g_infoLogLineWanted, and any other hook gives true.
void updateInfoLogLineWanted()
{
    const TInfoLogLineHook& hook = hooks().infoLogLine;
    const TInfoLogLineFunction* plain = hook.target<TInfoLogLineFunction>();
    const bool gated = plain && *plain == g_gatedInfoLogLine;
    detail::InfoLogLineWantedFlag.store(hook && (!gated || g_infoLogLineWanted), std::memory_order_relaxed);
}

}  // namespace

TInfoLogLineHook InstallInfoLogLineHook(TInfoLogLineHook hook)
{
    TInfoLogLineHook previous = std::exchange(hooks().infoLogLine, std::move(hook));
    // Must follow the exchange, because the flag is computed from the hook now in the slot.
    updateInfoLogLineWanted();
    return previous;
}

void InstallGatedInfoLogLineHook(TInfoLogLineFunction hook)
{
    // The mark is set before the install, which compares against it; the other way round the
    // function would pass as ungated and the flag would go up at once.
    g_gatedInfoLogLine = hook;
    InstallInfoLogLineHook(hook);
}

// While another hook is installed the flag stays up whatever is passed here; the wish is kept and
// takes effect when the gated function is back in the slot.
void SetInfoLogLineWanted(bool wanted)
{
    g_infoLogLineWanted = wanted;
    updateInfoLogLineWanted();
}

// Runs on the thread that logs, not on the main thread.
void detail::CallInfoLogLineHook(const QString& text)
{
    if (const TInfoLogLineHook& hook = hooks().infoLogLine)
        hook(text);
}

TZeApplicationFactory InstallZeApplicationFactory(TZeApplicationFactory factory)
{
    return std::exchange(hooks().zeApplicationFactory, std::move(factory));
}

// The caller owns the new runner. It does not become the run's runner by this; that takes a
// separate SetZeApplication.
std::unique_ptr<TZeApplication> CreateZeApplication(TApplDatabase& applDatabase, IModuleArchive* docArchive)
{
    const TZeApplicationFactory& factory = hooks().zeApplicationFactory;
    return factory ? factory(applDatabase, docArchive) : nullptr;
}

TZeApplication* ZeApplication()
{
    return hooks().zeApplication;
}

// Swaps the pointer only and destroys nothing, so the owner has to clear it before the runner goes
// away.
TZeApplication* SetZeApplication(TZeApplication* runner)
{
    return std::exchange(hooks().zeApplication, runner);
}

IMainWindowOps* MainWindowOps()
{
    return hooks().mainWindow;
}

IMainWindowOps* InstallMainWindowOps(IMainWindowOps* ops)
{
    return std::exchange(hooks().mainWindow, ops);
}

bool IsZeApiLanguage(const QString& language)
{
    return language.compare(QLatin1String("ZeAPI"), Qt::CaseInsensitive) == 0;
}

bool IsZePascalLanguage(const QString& language)
{
    return language.compare(QLatin1String("ZePascal"), Qt::CaseInsensitive) == 0;
}

TMacroLinesPreparer InstallMacroLinesPreparer(TMacroLinesPreparer preparer)
{
    return std::exchange(hooks().macroLinesPreparer, std::move(preparer));
}

void PrepareMacroLines(QStringList& lines)
{
    if (const TMacroLinesPreparer& preparer = hooks().macroLinesPreparer)
        preparer(lines);
}

TPascalMacroRunner InstallPascalMacroRunner(TPascalMacroRunner runner)
{
    return std::exchange(hooks().pascalMacroRunner, std::move(runner));
}

// Without a runner even a compile-only call shows the notice. The invalid QVariant returned then
// looks the same as a macro that gave no result.
QVariant ExecutePascalMacro(const QString& text, const QString& functionName, bool compileOnly)
{
    if (const TPascalMacroRunner& runner = hooks().pascalMacroRunner)
        return runner(text, functionName, compileOnly);
    ReportScriptHostUnavailable(QStringLiteral("ZePascal"));
    return {};
}

TMacroFileRunner InstallMacroFileRunner(TMacroFileRunner runner)
{
    return std::exchange(hooks().macroFileRunner, std::move(runner));
}

// An empty result can also come from a macro that ran, so it does not tell whether a script host
// exists. Without one nothing is shown, even with showErrors.
QString ExecuteMacroFile(const QString& fileName, bool showErrors)
{
    const TMacroFileRunner& runner = hooks().macroFileRunner;
    return runner ? runner(fileName, showErrors) : QString();
}

TMacroFileNameTest InstallMacroFileNameTest(TMacroFileNameTest test)
{
    return std::exchange(hooks().macroFileNameTest, std::move(test));
}

bool IsMacroFileName(const QString& fileName)
{
    const TMacroFileNameTest& test = hooks().macroFileNameTest;
    return test && test(fileName);
}

TPublicMacroVariableSetter InstallPublicMacroVariableSetter(TPublicMacroVariableSetter setter)
{
    return std::exchange(hooks().publicMacroVariableSetter, std::move(setter));
}

void SetPublicMacroVariable(const QString& name, const QString& value)
{
    if (const TPublicMacroVariableSetter& setter = hooks().publicMacroVariableSetter)
        setter(name, value);
}

TScriptHostUnavailableReporter InstallScriptHostUnavailableReporter(TScriptHostUnavailableReporter reporter)
{
    return std::exchange(hooks().scriptHostUnavailable, std::move(reporter));
}

// An installed reporter replaces the built-in notice; the two are never shown together from here.
void ReportScriptHostUnavailable(const QString& language)
{
    if (const TScriptHostUnavailableReporter& reporter = hooks().scriptHostUnavailable)
        reporter(language);
    else
        ShowNotIn64Bit(nullptr, language);
}

}  // namespace zv
