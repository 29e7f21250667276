/*
 * Keeps a single pointer to the main window's interface and forwards the options code's requests
 * through it. The forwarding functions fetch the pointer anew on each call, so installing or
 * removing a window takes effect with the next call. The pointer is not owned, so the installer
 * must replace or clear it before the window is destroyed. The pointer and two further hooks are
 * also described in an install-point table, which is handed to the registry.
 */
#include "options/options_main_window.h"

#include "admin/install_points.h"
#include "options/frame_opt_default_fields.h"
#include "options/script_editor_hook.h"

namespace zv {

namespace {

// Returns the variable itself by reference, so the same function serves reading and assigning. As
// a local static it is ready whatever the order in which other files' statics are initialised.
IOptionsMainWindow*& optionsMainWindow()
{
    static IOptionsMainWindow* window = nullptr;
    return window;
}

IOptionsMainWindow* getOptionsMainWindow()
{
    return optionsMainWindow();
}

}  // namespace

IOptionsMainWindow* OptionsMainWindow()
{
    return optionsMainWindow();
}

IOptionsMainWindow* InstallOptionsMainWindow(IOptionsMainWindow* window)
{
    // The old pointer is read before it is overwritten, so a caller can put in a temporary window
    // and later restore the returned one.
    IOptionsMainWindow* previous = optionsMainWindow();
    optionsMainWindow() = window;
    return previous;
}

void OptionsExecuteAdminLogin()
{
    if (IOptionsMainWindow* window = OptionsMainWindow())
        window->ExecuteAdminLogin();
}

TZeAction* OptionsAdminPreferencesAction()
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window ? window->AdminPreferencesAction() : nullptr;
}

void OptionsSetDBGridOptions()
{
    if (IOptionsMainWindow* window = OptionsMainWindow())
        window->SetDBGridOptions();
}

void OptionsSetPrjNavOptions()
{
    if (IOptionsMainWindow* window = OptionsMainWindow())
        window->SetPrjNavOptions();
}

QList<TZeAction*> OptionsMainActions()
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window ? window->MainActions() : QList<TZeAction*>();
}

QString OptionsBarItemCaption(const TZeAction* action)
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window ? window->BarItemCaption(action) : QString();
}

void OptionsShowErrorLog()
{
    if (IOptionsMainWindow* window = OptionsMainWindow())
        window->ShowErrorLog();
}

QList<TOptionsBarItem> OptionsBarItems()
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window ? window->BarItems() : QList<TOptionsBarItem>();
}

QStringList OptionsBarCategories()
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window ? window->BarCategories() : QStringList();
}

bool OptionsGridViewHasData(TMainGridView view)
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window && window->GridViewHasData(view);
}

QString OptionsStoreGridLayout(TMainGridView view, TStoreMenuGridMode mode, const QString& dbFileName,
                               const QString& layoutFileName)
{
    IOptionsMainWindow* window = OptionsMainWindow();
    // An empty name also means that nothing was written, so callers need no separate case for a
    // missing window.
    return window ? window->StoreGridLayout(view, mode, dbFileName, layoutFileName) : QString();
}

QString OptionsStoreSchedulerLayout(TStoreMenuGridMode mode, const QString& dbFileName, const QString& layoutFileName)
{
    IOptionsMainWindow* window = OptionsMainWindow();
    return window ? window->StoreSchedulerLayout(mode, dbFileName, layoutFileName) : QString();
}

bool OptionsFaxImportCommandBlocked()
{
    IOptionsMainWindow* window = OptionsMainWindow();
    // Without a window the command counts as not blocked.
    return window && window->FaxImportCommandBlocked();
}

TInstallPointTable OptionsInstallPoints()
{
    // The getter and the installer of each pointer entry must belong to the same variable, because
    // the table reaches the hook only through them.
    return {
        PointerInstallPoint<IOptionsMainWindow>("OptionsMainWindow", &getOptionsMainWindow, &InstallOptionsMainWindow),
        FunctionInstallPoint("OptRestApiDialogHook", &InstallOptRestApiDialogHook),
        PointerInstallPoint<IScriptEditor>("ScriptEditor", &ScriptEditor, &InstallScriptEditor),
    };
}

void RegisterOptionsInstallPoints()
{
    RegisterAdminInstallPoints();
    // Passes the function that builds the table, not a finished table.
    RegisterInstallPoints("options", &OptionsInstallPoints);
}

}  // namespace zv
