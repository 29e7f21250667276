#pragma once

// The main window as the options dialog sees it. The main window lies above this folder, so it
// installs itself through this interface at start-up. While none is installed the free
// functions below do nothing and give empty lists: the administrator login runs nothing (so
// pages that need the administrator stay refused) and the command lists of the security pages
// are empty.
//
// Thread rule: main thread only.

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/install_points.h"
#include "foundation/ixa_types.h"

namespace zv {

class TZeAction;

// The main window's grid views whose layouts the grid page stores.
enum class TMainGridView { Document, Contact };

// One item of the main window's bar manager: its caption (with accelerator marks), the index of
// its category in the bar manager's category list, and its command (null when it has none).
struct TOptionsBarItem {
    QString caption;
    int categoryIndex = -1;
    TZeAction* action = nullptr;
};

class IOptionsMainWindow {
public:
    virtual ~IOptionsMainWindow() = default;

    // Runs the administrator login command (it asks for the password, or offers to leave
    // administrator mode when it is on).
    virtual void ExecuteAdminLogin() = 0;
    // The settings command, whose permission guards the dialog by default.
    virtual TZeAction* AdminPreferencesAction() = 0;
    // Re-apply the grid and project-navigator options after the options were stored.
    virtual void SetDBGridOptions() = 0;
    virtual void SetPrjNavOptions() = 0;
    // The commands whose visibility the security pages edit (the main action list's actions).
    virtual QList<TZeAction*> MainActions() = 0;
    // The caption path of a command as the bar items show it ("Datei | Optionen"); empty when
    // no bar item carries it.
    virtual QString BarItemCaption(const TZeAction* action) = 0;
    // Opens the error log (the security page's log button).
    virtual void ShowErrorLog() = 0;
    // The bar manager's items in their order and its category names.
    virtual QList<TOptionsBarItem> BarItems() = 0;
    virtual QStringList BarCategories() = 0;
    // Whether the grid view's data controller is active and the view has at least one column.
    virtual bool GridViewHasData(TMainGridView view) = 0;
    // Stores the grid view's layout into the layout file the storing mode chooses for that
    // database file and layout file; returns that layout file's name (empty: nothing written).
    virtual QString StoreGridLayout(TMainGridView view, TStoreMenuGridMode mode, const QString& dbFileName,
                                    const QString& layoutFileName) = 0;
    // The same for the scheduler.
    virtual QString StoreSchedulerLayout(TStoreMenuGridMode mode, const QString& dbFileName,
                                         const QString& layoutFileName) = 0;
    // Whether the manual fax-import command is blocked.
    virtual bool FaxImportCommandBlocked() = 0;
};

// The installed main window, or null.
IOptionsMainWindow* OptionsMainWindow();
// Installs the main window (not owned; null uninstalls) and returns the previous one.
IOptionsMainWindow* InstallOptionsMainWindow(IOptionsMainWindow* window);

// The calls the dialog makes; without a main window they do nothing and give null, false and
// empty lists.
void OptionsExecuteAdminLogin();
TZeAction* OptionsAdminPreferencesAction();
void OptionsSetDBGridOptions();
void OptionsSetPrjNavOptions();
QList<TZeAction*> OptionsMainActions();
QString OptionsBarItemCaption(const TZeAction* action);
void OptionsShowErrorLog();
QList<TOptionsBarItem> OptionsBarItems();
QStringList OptionsBarCategories();
bool OptionsGridViewHasData(TMainGridView view);
QString OptionsStoreGridLayout(TMainGridView view, TStoreMenuGridMode mode, const QString& dbFileName,
                               const QString& layoutFileName);
QString OptionsStoreSchedulerLayout(TStoreMenuGridMode mode, const QString& dbFileName, const QString& layoutFileName);
bool OptionsFaxImportCommandBlocked();

// The folder's install points (the main window).
TInstallPointTable OptionsInstallPoints();
// Adds the table, and those of the folders below, to the registry (once).
void RegisterOptionsInstallPoints();

}  // namespace zv
