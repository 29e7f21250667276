#include "database/module_hooks.h"

#include <utility>

#include "database/main_window_ops.h"

namespace zv {

namespace {

struct Hooks {
    TEventScriptCaller eventScripts;
    TDirWatchIgnoreFileHook dirWatchIgnore;
    TInfoLogLineHook infoLogLine;
    TZeApplicationFactory zeApplicationFactory;
    TZeApplication* zeApplication = nullptr;
    IMainWindowOps* mainWindow = nullptr;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

}  // namespace

TEventScriptCaller InstallEventScriptCaller(TEventScriptCaller caller)
{
    return std::exchange(hooks().eventScripts, std::move(caller));
}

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

TInfoLogLineHook InstallInfoLogLineHook(TInfoLogLineHook hook)
{
    return std::exchange(hooks().infoLogLine, std::move(hook));
}

void AddInfoLogLine(const QString& text)
{
    if (const TInfoLogLineHook& hook = hooks().infoLogLine)
        hook(text);
}

TZeApplicationFactory InstallZeApplicationFactory(TZeApplicationFactory factory)
{
    return std::exchange(hooks().zeApplicationFactory, std::move(factory));
}

std::unique_ptr<TZeApplication> CreateZeApplication(TApplDatabase& applDatabase, IModuleArchive* docArchive)
{
    const TZeApplicationFactory& factory = hooks().zeApplicationFactory;
    return factory ? factory(applDatabase, docArchive) : nullptr;
}

TZeApplication* ZeApplication()
{
    return hooks().zeApplication;
}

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

}  // namespace zv
