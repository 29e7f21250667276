#pragma once

// Loading an archive's layout file into the main window: the grid and scheduler layouts, the
// bar and docking layouts kept beside the layout file, the document search panel and the
// preview's field panel; the set-up of the contact search panel; the project control of the
// search panel; the answers to the panels' questions about fields, pick lists and macros; and
// the list of every layout panel of some data sources. Everything runs against the window's
// widgets and hooks handed in, so that it runs without the window.
//
// Thread rule: main thread only.

#include <functional>

#include <QList>
#include <QString>

#include "forms/layout_panel_core.h"
#include "foundation/res_text.h"

class QDockWidget;
class QMainWindow;
class QSplitter;
class QToolBar;
class QWidget;

namespace zv {

class TAdaptableDatabase;
class TArchiveDB;
class TBarManager;
class TContactDB;
class TFieldAttr;
class TGridTableView;
class TLayoutPanel;
class TPickLines;
class TSvgImageList;

ZV_RESTEXT(rsLayoutSearchFieldsHint, "Geben Sie Daten in die Suchfelder ein, um die Dokumenttabelle zu filtern");
ZV_RESTEXT(rsLayoutPreviewHint, "Datensatz-Vorschau");
ZV_RESTEXT(rsLayoutSelectHint, "Layout wählen|Layout wählen, aktuell: %s");

// The help topic of the document search panel.
inline constexpr int kSearchFieldsHelpContext = 1550;

// The grid layout files in use for the document view and the contact view, and the scheduler's
// layout file (empty: none); the system information shows them.
extern QString UsedDocGridLayoutFile;
extern QString UsedContactGridLayoutFile;
extern QString UsedSchedulerLayoutFile;
// The bar layout file last loaded into the main window's bar manager (empty: none).
extern QString UsedBarLayoutFile;

// The docking layout kept beside a layout file: its name with the extension ".dck" (the bar
// layout beside it is BarLayoutFileName's ".dxb").
QString DockingLayoutFileName(const QString& layoutFileName);

// Restores the dock site's docking layout from the file (an INI file whose [Docking] State holds
// QMainWindow::saveState in Base64). Nothing when the file does not exist. Raises EZeError
// "Die Datei "%s" ist kein gültiges Docking-Layout." for a state the dock site refuses.
void LoadDockingLayout(QMainWindow& dockSite, const QString& fileName);
ZV_RESTEXT(rsDockingLayoutInvalid, "Die Datei \"%s\" ist kein gültiges Docking-Layout.");

// The widgets and databases a layout load changes or reads; any may be null (then nothing of it
// changes), the search and preview panels excepted.
struct TSearchLayoutTargets {
    TLayoutPanel* searchFields = nullptr;
    TLayoutPanel* preview = nullptr;
    QSplitter* previewSplitter = nullptr;  // the splitter whose handle lies above the preview panel
    QDockWidget* searchDock = nullptr;     // "Primäre Suchfelder"
    QMainWindow* dockSite = nullptr;
    TBarManager* barManager = nullptr;
    QToolBar* statusToolbar = nullptr;
    QWidget* layoutSelect = nullptr;       // MViewSelectLayout
    TGridTableView* docView = nullptr;
    TGridTableView* contactView = nullptr;
    TArchiveDB* archive = nullptr;
    TContactDB* contactDB = nullptr;
};

// What a layout load leaves to other units of the window.
struct TSearchLayoutHooks {
    // Restores the document view's grid layout for the archive's file name and the layout file
    // (in the configuration's storage mode) and returns the file used, empty for none.
    std::function<QString(const QString& dbFileName, const QString& layoutFileName)> restoreDocGridLayout;
    // The same for the scheduler, with the application database's file name.
    std::function<QString(const QString& layoutFileName)> restoreSchedulerLayout;
    // Enables the navigator's commands by the project preselection.
    std::function<void()> applyProjectPreselect;
    // Gives a combo box of the search panel the window's key-up handler.
    std::function<void(QWidget* comboBox)> installKeyUp;
};

// Loads everything of the archive's layout file into the window, in the load's thirteen steps:
// grid and scheduler layouts, groupings removed unless all records are loaded, the bar layout
// (not in auditor mode) and the docking layout beside the file when they exist, the search
// panel with its key-up handlers and, with PanelAutoSize, its dock's height, the preview panel,
// the project preselection, the hint of the layout selection and the script event
// "FormZeMain.AfterLoadLayout". Raises what loading a panel raises ("Die Datei "%s" wurde nicht
// gefunden." for a missing layout file) and what the bar and docking layouts raise.
void LoadSearchLayout(const TSearchLayoutTargets& targets, const TSearchLayoutHooks& hooks,
                      const QString& layoutFileName);

// The largest bottom edge of the panel's controls (0 for none).
int LowestControlBottom(const TLayoutPanel& panel);
// The client height the search dock gets for a panel whose controls end at `bottom` in a dock
// site of `dockSiteHeight`: bottom + 12 when 24 < bottom < two thirds of the site; otherwise
// none (-1).
int SearchDockClientHeight(int bottom, int dockSiteHeight);

// Sets up and loads the contact search panel for the open contact database: values file,
// registry path "...Edit.Text\FormZeMain\ContactSearchFields", the contact database's layout
// file, and the load's arguments. Raises what the panel's load raises.
void LoadContactSearchLayout(TLayoutPanel& panel, const TContactDB& contactDB);

// The search panel's project control: the last tree combo box made by the layout whose short
// hint is exactly "project"; null for none.
QWidget* FindProjectSearchField(const TLayoutPanel& panel);

// The database whose fields a panel shows (the archive or the contact database); null for
// another data source.
TAdaptableDatabase* LayoutPanelDatabase(TLayoutDataSource source, TArchiveDB* archive, TContactDB* contactDB);

// Completes the description of a field control from the field's definition, or marks the field
// as missing without one.
void DescribeLayoutControl(const TFieldAttr* definition, TZeLayControl& control);

// The field's pick list from the database into `items` (nothing when the field has none);
// extendedItems tells whether its items are extended (false without a database).
void FillLayoutPickList(TAdaptableDatabase* database, const QString& fieldName, TPickLines& items,
                        bool& extendedItems);

// Reloads the pick items of the field when its edit style shows a pick list; returns the
// definition so reloaded, null when nothing was reloaded.
TFieldAttr* ReloadLayoutPickList(TAdaptableDatabase* database, const QString& fieldName);

// Every layout panel below `owner` whose data source is one of `sources`, then, with
// ldsDocument among them, every layout panel of the open properties dialog. The list does not
// own the panels.
QList<TLayoutPanel*> GetLayoutPanels(const QWidget& owner, const QList<TLayoutDataSource>& sources);
// Rewrites the field lines of every panel of GetLayoutPanels from the current field
// definitions, in list order. Raises what a panel's rewrite raises.
void UpdateLayoutSources(const QWidget& owner, const QList<TLayoutDataSource>& sources);

}  // namespace zv
