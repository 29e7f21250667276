// The main window's search and preview layouts: the panels' fixed settings, the load of an
// archive's layout file, the contact search panel, and the window's answers to the panels.

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/dmodul.h"
#include "database/field_attrs.h"
#include "database/module_links.h"
#include "forms/form_customize_pick_lists.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/confirmations.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/image_lists.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/databases/search_layouts.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

namespace {

// Help topic of the notice that the pick-list editor is locked.
constexpr int kHelpChoiceListsLocked = 16100;

// Hands a control's key-up to the window's handler.
class TKeyUpForwarder : public QObject {
public:
    // The control becomes the QObject parent and deletes the forwarder with itself, so the creator
    // keeps no pointer. The window is held by reference and must outlive the control.
    TKeyUpForwarder(QObject* control, TFormZeMain& window) : QObject(control), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            m_window.KeyUpExtended(watched, key->key(), key->modifiers());
        }
        // False passes the event on, so the control still handles the key itself.
        return false;
    }

private:
    TFormZeMain& m_window;
};

}  // namespace

// Gives the three panels their sources, images and callbacks, then the settings that differ
// between them. The callbacks capture this window, so the panels must not call them after it is
// gone. It should run before a layout is loaded, since the load reports back through
// AfterLoadLayout.
void TFormZeMain::wireLayoutPanels()
{
    TDModul* module = DModul();
    const TDModImages* images = DModImages();
    for (TLayoutPanel* panel : {LayoutPanelSearchFields, LayoutPanelSearchContact, LayoutPanelPreview}) {
        panel->LayoutSource = lsIniFile;
        // The data module may be absent; the panels then get no data sources but still receive
        // their callbacks.
        if (module) {
            panel->DocDataSource = &module->DataSourceDoc;
            panel->ApplDataSource = &module->DataSourceAppl;
        }
        if (images)
            panel->SetButtonImages(&images->ImagesSvg16());
        panel->OnGetControlProperties = [this](TLayoutPanelCore& sender, TZeLayControl& control) {
            LayoutPanelGetControlProperties(sender, control);
        };
        panel->OnGetPickList = [this](TLayoutPanel& sender, const QString& field, TPickLines& items, bool& extended,
                                      const TSvgImageList*& pickImages) {
            LayoutPanelGetPickList(sender, field, items, extended, pickImages);
        };
    }

    LayoutPanelSearchFields->LayoutDataSource = ldsDocument;
    LayoutPanelSearchFields->LayoutPanelType = lptSearchFields;
    LayoutPanelSearchFields->setToolTip(LoadResString(rsLayoutSearchFieldsHint));
    SetHelpContext(LayoutPanelSearchFields, kSearchFieldsHelpContext);
    LayoutPanelSearchFields->AfterLoadLayout = [this](TLayoutPanel& sender) {
        LayoutPanelSearchFieldsAfterLoadLayout(sender);
    };

    LayoutPanelSearchContact->LayoutDataSource = ldsContact;
    LayoutPanelSearchContact->LayoutPanelType = lptSearchFields;
    if (module)
        LayoutPanelSearchContact->ContactDataSource = &module->DataSourceContact;

    // Only the two search panels get list editing, list refresh and macros; the preview panel just
    // shows fields.
    for (TLayoutPanel* panel : {LayoutPanelSearchFields, LayoutPanelSearchContact}) {
        panel->OnEditList = [this](TLayoutPanelAccess& sender, QWidget* component, const QString& field) {
            LayoutPanelEditList(sender, component, field);
        };
        panel->OnRefreshList = [this](TLayoutPanelAccess& sender, QWidget* component, const QString& field) {
            LayoutPanelRefreshList(sender, component, field);
        };
        panel->OnExecuteMacro = [this](TLayoutPanel& sender, const QString& macro, QString& text, int& number) {
            LayoutPanelExecuteMacro(sender, macro, text, number);
        };
    }

    LayoutPanelPreview->LayoutDataSource = ldsDocument;
    LayoutPanelPreview->LayoutPanelType = lptShowFields;
    LayoutPanelPreview->StorePanelHeight = true;
    LayoutPanelPreview->setToolTip(LoadResString(rsLayoutPreviewHint));
    LayoutPanelPreview->hide();

    // A command that is not found is skipped, and the panels work without it.
    if (TZeAction* search = ZeAction(QStringLiteral("ActSearchExecute"))) {
        search->SetHandler([this, search] { ActSearchExecuteExecute(search); });
        search->SetUpdateHandler([this] { ActSearchExecuteUpdate(); });
    }
    for (const char* name : {"ActSearchEmpty", "ActSearchLastAdded"})
        if (TZeAction* action = ZeAction(QString::fromLatin1(name)))
            action->SetUpdateHandler([this] { ActSearchDocAndContactUpdate(); });
}

void TFormZeMain::LoadLayout(const QString& layoutFileName)
{
    // 1. The project control is found again by the panel's load.
    m_projectSearchField = nullptr;
    // The old pointer was cleared first because the load may replace the controls;
    // LayoutPanelSearchFieldsAfterLoadLayout sets it again. If the load ends without that call, it
    // stays null instead of pointing to a control of the former layout.
    TSearchLayoutTargets t;
    t.searchFields = LayoutPanelSearchFields;
    t.preview = LayoutPanelPreview;
    t.previewSplitter = SplitterPreview;
    t.searchDock = DockPanelSearchFields;
    t.dockSite = DockSiteMain;
    t.barManager = BarManager;
    t.statusToolbar = ToolbarStatusbar;
    t.layoutSelect = MViewSelectLayout;
    t.docView = &m_mainGrid->tvDocument();
    t.contactView = &m_mainGrid->tvContact();
    // Both databases may be null here and are handed on as they are.
    t.archive = m_gridColumns->Archive;
    t.contactDB = m_gridColumns->ContactDB;
    // The hooks let the free function call back into private parts of this window without knowing
    // its class. They capture this and are meant for the duration of the load.
    TSearchLayoutHooks hooks;
    hooks.restoreDocGridLayout = [this](const QString& dbFile, const QString& layoutFile) {
        return restoreDocGridLayout(dbFile, layoutFile);
    };
    hooks.restoreSchedulerLayout = [this](const QString& layoutFile) { return restoreSchedulerLayout(layoutFile); };
    hooks.applyProjectPreselect = [this] { ApplyProjectPreselect(); };
    // The combo owns its forwarder, so a combo replaced by a later layout takes its filter along.
    hooks.installKeyUp = [this](QWidget* combo) { combo->installEventFilter(new TKeyUpForwarder(combo, *this)); };
    LoadSearchLayout(t, hooks, layoutFileName);
}

void TFormZeMain::LoadContactSearchLayout()
{
    // Without a contact database the panel keeps what it shows. The zv:: prefix is needed: inside
    // the class the plain name would find this method and hide the free function.
    if (const TContactDB* contacts = m_gridColumns->ContactDB)
        zv::LoadContactSearchLayout(*LayoutPanelSearchContact, *contacts);
}

void TFormZeMain::LayoutPanelSearchFieldsAfterLoadLayout(TLayoutPanel& sender)
{
    m_projectSearchField = FindProjectSearchField(sender);
}

QList<TLayoutPanel*> TFormZeMain::GetLayoutPanels(const QList<TLayoutDataSource>& sources) const
{
    // Qualified for the same reason as in LoadContactSearchLayout: the member of the same name
    // hides the free function.
    return zv::GetLayoutPanels(*this, sources);
}

void TFormZeMain::UpdateLayoutSources(const QList<TLayoutDataSource>& sources)
{
    zv::UpdateLayoutSources(*this, sources);
}

// The grid layout files and the scheduler come with their own units; until then no layout file
// is used.
QString TFormZeMain::restoreDocGridLayout(const QString&, const QString&)
{
    return {};
}

QString TFormZeMain::restoreSchedulerLayout(const QString&)
{
    return {};
}

// The navigator's commands and the function keys come with their own units.
void TFormZeMain::ApplyProjectPreselect() {}

// ---------------------------------------------------------------- the panels' questions

void TFormZeMain::LayoutPanelGetControlProperties(TLayoutPanelCore& panel, TZeLayControl& control)
{
    // The panel's own data source decides between archive and contact database, so one handler
    // serves all three panels.
    TAdaptableDatabase* database =
        LayoutPanelDatabase(panel.LayoutDataSource, m_gridColumns->Archive, m_gridColumns->ContactDB);
    TFieldAttrs* fields = database ? database->FieldAttrs() : nullptr;
    // A missing database, missing definitions or an unknown field all end in a null definition,
    // which DescribeLayoutControl receives like any other result.
    DescribeLayoutControl(fields ? fields->GetDBFieldByName(control.DBFieldName()) : nullptr, control);
}

void TFormZeMain::LayoutPanelGetPickList(TLayoutPanel& panel, const QString& fieldName, TPickLines& items,
                                         bool& extendedItems, const TSvgImageList*& images)
{
    FillLayoutPickList(LayoutPanelDatabase(panel.LayoutDataSource, m_gridColumns->Archive, m_gridColumns->ContactDB),
                       fieldName, items, extendedItems);
    // Without the image module the caller's images pointer stays as it was passed in.
    if (const TDModImages* module = DModImages())
        images = &module->DocImagesSvg();
}

void TFormZeMain::LayoutPanelExecuteMacro(TLayoutPanel&, const QString& macro, QString& text, int&)
{
    // The macro's result replaces the whole text; the number argument is left untouched.
    text = ExecuteZeMacroLine(macro);
}

void TFormZeMain::LayoutPanelEditList(TLayoutPanelAccess&, QWidget* component, const QString& fieldName)
{
    // The editor is placed over the window that holds the control, which need not be the main
    // window. That window's object name later helps to choose the list source.
    OptionsChoiceListsEdit(component ? component->window() : this, fieldName);
}

void TFormZeMain::OptionsChoiceListsEdit(QWidget* parentForm, const QString& fieldName)
{
    const QAction* action = MainActionList->Find(QStringLiteral("ActOptionsChoiceLists"));
    // The visibility of the menu command doubles as the permission: if it is hidden or missing,
    // the editor stays shut however it was asked for, including from a panel's control.
    if (!action || !action->isVisible()) {
        ShowLockedByAdmin(QStringLiteral("Optionen | ") + (action ? action->text() : QString()), kHelpChoiceListsLocked);
        return;
    }
    // The editor works on the databases open at this moment; the pointers must be set before exec,
    // which blocks until the dialog closes.
    TFormCustomizePickLists editor(parentForm ? parentForm : this);
    editor.ArchiveDB = m_gridColumns->Archive;
    editor.ContactDB = m_gridColumns->ContactDB;
    editor.ApplDB = m_gridColumns->ApplDB;
    editor.SelectList_FieldName = fieldName;
    // A source is preselected only together with a field. With an empty field name the editor
    // starts with its own default source.
    if (!fieldName.isEmpty())
        editor.SelectList_Source =
            PickListsSourceForCaller(parentForm ? parentForm->objectName() : QString(), m_currMainDatasource);
    editor.exec();
}

void TFormZeMain::LayoutPanelRefreshList(TLayoutPanelAccess& panel, QWidget*, const QString& fieldName)
{
    // The callback delivers the access base class, while the data source is a member of
    // TLayoutPanel; a panel of another type is ignored.
    const auto* layoutPanel = dynamic_cast<TLayoutPanel*>(&panel);
    if (!layoutPanel)
        return;
    TAdaptableDatabase* database =
        LayoutPanelDatabase(layoutPanel->LayoutDataSource, m_gridColumns->Archive, m_gridColumns->ContactDB);
    // A null result means that no list was reloaded, so nobody is told of a change.
    if (TFieldAttr* field = ReloadLayoutPickList(database, fieldName))
        PickListChanged(field);
}

}  // namespace zv
