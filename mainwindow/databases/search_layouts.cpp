#include "mainwindow/databases/search_layouts.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/pick_tree_building.h"
#include "forms/search_values.h"
#include "forms/tree_combo_box.h"
#include "foundation/files/file_errors.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui_seams.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"

namespace zv {

QString UsedDocGridLayoutFile;
QString UsedContactGridLayoutFile;
QString UsedSchedulerLayoutFile;
QString UsedBarLayoutFile;

namespace {

const QString kDockingSection = QStringLiteral("Docking");
const QString kDockingStateKey = QStringLiteral("State");

// The window's own registry path of a search panel's remembered values.
QString searchValuesRegistryPath(const QString& panelSuffix)
{
    return RegistryRoot + QStringLiteral("Edit.Text\\FormZeMain\\") + panelSuffix;
}

// The load with the configuration's arguments, shared by the search and preview panels.
void loadPanel(TLayoutPanel& panel, const QString& dbFileName)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    panel.LoadLayout(GetLayoutsDir(), config.SearchOR, dbFileName, config.DropDownCount, config.MultiSelectCB,
                     config.TerminalServerMode);
}

// The values file and registry path of a search panel, then its load.
void loadSearchPanel(TLayoutPanel& panel, const QString& registrySuffix, const QString& dbFileName)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    panel.ArchivstatusIniName = config.UserSettingsPath() + QLatin1String(kSearchValuesFileName);
    panel.RegistryPath = searchValuesRegistryPath(registrySuffix);
    loadPanel(panel, dbFileName);
}

// The dock site sizes whole docks: the dock's frame (title bar, margins) comes on top of the
// client, and the size taken is checked once, since the site rounds among its docks.
void setDockClientHeight(QMainWindow& dockSite, QDockWidget& dock, int clientHeight)
{
    QWidget& client = *dock.widget();
    for (int pass = 0; pass < 2 && client.height() != clientHeight; ++pass) {
        dockSite.resizeDocks({&dock}, {dock.height() + clientHeight - client.height()}, Qt::Vertical);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

}  // namespace

QString DockingLayoutFileName(const QString& layoutFileName)
{
    const QFileInfo info(layoutFileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? layoutFileName : layoutFileName.left(layoutFileName.size() - suffix.size() - 1);
    return base + QStringLiteral(".dck");
}

void LoadDockingLayout(QMainWindow& dockSite, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    const TMemIniFile ini(fileName);
    const QString state = ini.ReadString(kDockingSection, kDockingStateKey, {});
    const auto decoded = QByteArray::fromBase64Encoding(state.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !dockSite.restoreState(*decoded))
        throw EZeError(SafeFormat(LoadResString(rsDockingLayoutInvalid), {fileName}));
}

int LowestControlBottom(const TLayoutPanel& panel)
{
    int bottom = 0;
    for (const QWidget* control : panel.Controls())
        bottom = std::max(bottom, control->geometry().y() + control->geometry().height());
    return bottom;
}

int SearchDockClientHeight(int bottom, int dockSiteHeight)
{
    if (bottom > 24 && bottom < (dockSiteHeight / 3) * 2)
        return bottom + 12;
    return -1;
}

void LoadSearchLayout(const TSearchLayoutTargets& t, const TSearchLayoutHooks& hooks, const QString& layoutFileName)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    const TCfgParams* params = CfgParams();
    const QString archiveFile = t.archive ? t.archive->DBFileName() : QString();

    // 2. and 3. The grid and scheduler layouts.
    if (hooks.restoreDocGridLayout)
        UsedDocGridLayoutFile = hooks.restoreDocGridLayout(archiveFile, layoutFileName);
    if (hooks.restoreSchedulerLayout)
        UsedSchedulerLayoutFile = hooks.restoreSchedulerLayout(layoutFileName);

    // 4. A grid layout may have stored groupings; grid mode shows none.
    if (!config.LoadAllRecords) {
        for (TGridTableView* view : {t.docView, t.contactView})
            if (view && view->GroupingColumnCount() > 0)
                view->UngroupAll();
    }

    // 5. The bar layout beside the layout file; an auditor keeps the audit menus.
    const bool auditorMode = params && params->AuditorMode;
    if (!auditorMode && t.barManager) {
        const QString barFile = BarLayoutFileName(layoutFileName);
        if (QFileInfo::exists(barFile)) {
            LoadMenuSettings(*t.barManager, barFile);
            UsedBarLayoutFile = barFile;
            if (const qsizetype index = t.barManager->Bars().indexOf(t.statusToolbar); index >= 0)
                t.barManager->ResetBar(int(index));
        }
    }

    // 6. The docking layout beside the layout file. It only arranges the docks: a broken one
    // goes to the error log and the layout loads on.
    if (t.dockSite) {
        try {
            LoadDockingLayout(*t.dockSite, DockingLayoutFileName(layoutFileName));
        } catch (const EZeError& error) {
            WriteErrorLog(error.message());
        }
    }

    // 7. The document search panel. A missing file leaves the shown controls as they are.
    if (!QFileInfo::exists(layoutFileName))
        raiseFileError(rsFileNotFound, layoutFileName);
    TLayoutPanel& search = *t.searchFields;
    // A second load replaces the controls of the first (their search values are kept).
    if (search.LayoutLoaded())
        search.DestroyLayout();
    search.LayoutFileName = layoutFileName;
    if (t.contactDB)
        search.ContactDataSource = &t.contactDB->DataSourceLookup();
    loadSearchPanel(search, QStringLiteral("SearchFields"), archiveFile);

    // 8. The combo boxes answer key-up like the window; the lowest control decides the height.
    for (QWidget* control : search.Controls()) {
        const bool combo = qobject_cast<QComboBox*>(control) || qobject_cast<TCustomTreeComboBox*>(control);
        if (combo && hooks.installKeyUp)
            hooks.installKeyUp(control);
    }

    // 9.
    if (search.PanelAutoSize && t.searchDock && t.dockSite) {
        const int height = SearchDockClientHeight(LowestControlBottom(search), t.dockSite->height());
        if (height > 0 && t.searchDock->widget())
            setDockClientHeight(*t.dockSite, *t.searchDock, height);
    }

    // 10. The preview panel; the splitter handle above it goes with it.
    TLayoutPanel& preview = *t.preview;
    if (preview.LayoutLoaded())
        preview.DestroyLayout();
    preview.UnvisibleIfEmpty = true;
    preview.LayoutFileName = layoutFileName;
    preview.AutoAlign = true;
    if (t.contactDB)
        preview.ContactDataSource = &t.contactDB->DataSourceLookup();
    loadPanel(preview, archiveFile);
    if (t.previewSplitter) {
        const int index = t.previewSplitter->indexOf(&preview);
        if (index > 0)
            t.previewSplitter->handle(index)->setVisible(!preview.isHidden());
    }

    // 11.
    if (hooks.applyProjectPreselect)
        hooks.applyProjectPreselect();

    // 12.
    if (t.layoutSelect)
        t.layoutSelect->setToolTip(SafeFormat(LoadResString(rsLayoutSelectHint), {layoutFileName}));

    // 13. The script's result is not used.
    if (config.AllowEventScripting)
        CallEventScript(QStringLiteral("FormZeMain.AfterLoadLayout"), {});
}

void LoadContactSearchLayout(TLayoutPanel& panel, const TContactDB& contactDB)
{
    panel.LayoutFileName = contactDB.LayoutFileName();
    loadSearchPanel(panel, QStringLiteral("ContactSearchFields"), contactDB.DBFileName());
}

QWidget* FindProjectSearchField(const TLayoutPanel& panel)
{
    QWidget* found = nullptr;
    for (QWidget* control : panel.Controls())
        if (qobject_cast<TCustomTreeComboBox*>(control) && IsLayoutComponent(control)
            && ControlShortHint(control) == QLatin1String("project"))
            found = control;
    return found;
}

TAdaptableDatabase* LayoutPanelDatabase(TLayoutDataSource source, TArchiveDB* archive, TContactDB* contactDB)
{
    switch (source) {
    case ldsDocument: return archive;
    case ldsContact: return contactDB;
    }
    return nullptr;
}

void DescribeLayoutControl(const TFieldAttr* definition, TZeLayControl& control)
{
    if (!definition) {
        control.SetFieldMissing(true);
        return;
    }
    control.SetText(definition->GetCaption());
    control.SetVisible(definition->Visible());
    control.SetAllowEdit(!definition->ReadOnly());
    control.SetEditStyle(definition->EditStyle);
    control.SetHasEditablePickList(definition->HasEditablePickList());
    control.SetMultiSelectCombo(definition->MultiSelect);
    control.SetContactLookupFields(definition->EditStyle == dbesContacts ? definition->Syntax : QString());
}

void FillLayoutPickList(TAdaptableDatabase* database, const QString& fieldName, TPickLines& items,
                        bool& extendedItems)
{
    extendedItems = false;
    if (!database)
        return;
    const TPickItems* list = database->GetPickListItems(fieldName, extendedItems);
    if (!list)
        return;
    for (const TPickItems::Entry& entry : list->entries())
        items.Add(entry.text, entry.item);
}

TFieldAttr* ReloadLayoutPickList(TAdaptableDatabase* database, const QString& fieldName)
{
    TFieldAttrs* fields = database ? database->FieldAttrs() : nullptr;
    TFieldAttr* field = fields ? fields->GetDBFieldByName(fieldName) : nullptr;
    if (!field || !field->HasPickListStyle())
        return nullptr;
    field->LoadPickItems();
    return field;
}

QList<TLayoutPanel*> GetLayoutPanels(const QWidget& owner, const QList<TLayoutDataSource>& sources)
{
    QList<TLayoutPanel*> panels;
    // A dialog parented to the owner is a child of it too: each form lists only its own panels
    // (a floating dock still belongs to its form).
    const auto take = [&](const QWidget& form) {
        for (TLayoutPanel* panel : form.findChildren<TLayoutPanel*>())
            if ((panel->window() == &form || !qobject_cast<const QDialog*>(panel->window()))
                && sources.contains(panel->LayoutDataSource))
                panels << panel;
    };
    take(owner);
    if (sources.contains(ldsDocument))
        if (const TFormDBEdit* dialog = FormDBEdit())
            take(*dialog);
    // The contact dialog's panels join the list once the dialog exists in this program.
    return panels;
}

void UpdateLayoutSources(const QWidget& owner, const QList<TLayoutDataSource>& sources)
{
    for (TLayoutPanel* panel : GetLayoutPanels(owner, sources))
        panel->UpdateLayoutSource();
}

}  // namespace zv
