/*
 * Switches the main window between its data sources by means of one table with a row of settings
 * per source. A tab, a view command or an archive table is first translated into a source;
 * SetMainDatasourceSteps then stores that source and has ApplyMainDatasourceSettings carry out its
 * row. The order matters: the tab handler is detached first, the source is stored before its
 * settings apply, and the view and tab change before the archive's table. The remaining functions
 * keep the view commands checked in step and serve the links of the information line.
 */
#include "mainwindow/search/main_datasource.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "database/dataaccess/dataset.h"
#include "forms/ze_action.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/ribbon.h"
#include "foundation/ui_seams.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

namespace {

using enum TGridLevel;

// clang-format off
constexpr TMainDatasourceSettings kSettings[] = {
    // source     level     tab  table? table          scheduler ready  panel                   trash view
    //   search help, hint word,          clear help, contact, todo, checked action
    //   recover button, open last, open, buttons, scan profiles, other fields, doc types, navigator, leave editing, fit
    {zedsDoc,   Document,  0, true,  dtsDocument,   false, true,  TSearchPanel::Fields,    TTrashView::Leave,
     1550, &rsArchiveDocuments, 526, false, false, "ActViewDtsDocument",
     TRecoverButton::DocRecoverDoc, TDocOpenLast::ActiveDocuments, TDocOpen::Documents, TDefaultButtons::Document,
     true, TOtherFieldsList::Document, false, true, false, false},
    {zedsArch,  Document,  1, true,  dtsDocArchive, false, false, TSearchPanel::Fields,    TTrashView::Leave,
     1550, &rsArchiveDocuments, 526, false, false, "ActViewDtsDocArchive",
     TRecoverButton::DocRecoverDoc, TDocOpenLast::ArchivedDocuments, TDocOpen::Documents, TDefaultButtons::Document,
     false, TOtherFieldsList::Document, false, true, true, false},
    {zedsTodo,  Untouched, 3, false, dtsDocument,   true,  false, TSearchPanel::Scheduler, TTrashView::Untouched,
     7003, nullptr,             7004, false, true,  "ActViewToDo",
     TRecoverButton::Untouched, TDocOpenLast::Disabled, TDocOpen::Todo, TDefaultButtons::Todo,
     false, TOtherFieldsList::None, true, false, false, true},
    {zedsCont,  Contact,   2, false, dtsDocument,   false, false, TSearchPanel::Contact,   TTrashView::Untouched,
     1550, &rsContactContacts,  526, true,  false, "ActViewContact",
     TRecoverButton::Untouched, TDocOpenLast::Disabled, TDocOpen::Disabled, TDefaultButtons::Contact,
     false, TOtherFieldsList::Contact, true, false, false, false},
    {zedsTrash, Document,  4, true,  dtsDocTrash,   false, false, TSearchPanel::Fields,    TTrashView::Show,
     1550, &rsArchiveDocuments, 526, false, false, "ActViewShowTrash",
     TRecoverButton::RecoverFromTrash, TDocOpenLast::ActiveDocuments, TDocOpen::Documents, TDefaultButtons::Document,
     true, TOtherFieldsList::Document, false, true, false, false},
};
// clang-format on

constexpr TZeMainDatasource kTabSources[] = {zedsDoc, zedsArch, zedsCont, zedsTodo, zedsTrash};

// One set of the three default buttons, given by action names that are looked up when a source is
// applied.
struct TDefaultButtonActions {
    TDefaultButtons buttons;
    const char* newAction;
    const char* editAction;
    const char* deleteAction;
};

constexpr TDefaultButtonActions kDefaultButtonActions[] = {
    {TDefaultButtons::Document, "ActDocNewDefault", "ActDocEditDB", "ActDocDelete"},
    {TDefaultButtons::Todo, "ActDocNewToDo", "ActTodoEditDB", "ActTodoDelete"},
    {TDefaultButtons::Contact, "ActDocNewToDo", "ActContactEditDB", "ActContactDelete"},
};

// A null list and an unknown name both give null, so callers have one case to test.
QAction* findAction(const TMainActionList* actions, const char* name)
{
    return actions ? actions->Find(QString::fromLatin1(name)) : nullptr;
}

// Hints carry a short and a long text divided by "|". The bar manager takes the whole hint;
// without one, the action's tool tip gets only the short form. The action itself must not be null.
void setHint(const TMainDatasourceTargets& t, QAction* action, const QString& hint)
{
    if (t.barManager)
        t.barManager->SetItemHint(action, hint);
    else
        action->setToolTip(GetShortHint(hint));
}

void setButtonAction(QToolButton* button, QAction* action, bool dropDown)
{
    // If either is missing, the button keeps the action it had.
    if (!button || !action)
        return;
    button->setDefaultAction(action);
    // MenuButtonPopup gives the button a separate arrow for its menu; with DelayedPopup a menu
    // opens only when the button is held down.
    button->setPopupMode(dropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

// Shows the deletion date as the first column or hides and unbinds it. It looks at the data set
// the view has now, so it must run after the archive has changed tables.
void applyTrashColumn(const TMainDatasourceTargets& t, bool show)
{
    if (!t.grid || !t.trashDateColumn)
        return;
    TGridTableView& view = t.grid->tvDocument();
    const int index = view.ColumnIndex(t.trashDateColumn);
    // A negative index means the document view does not contain this column.
    if (index < 0)
        return;
    const QString field = QStringLiteral("deletedate");
    // A search of named columns may reach the trash without the deletion date: the column then
    // stays hidden and unbound.
    TDataSet* dataSet = view.DataSet();
    const bool bound = show && dataSet && dataSet->FindField(field);
    view.BeginUpdate();
    const auto endUpdate = qScopeGuard([&view] { view.EndUpdate(); });
    t.trashDateColumn->Visible = bound;
    // The view applies a column's visibility when its columns change; this change is the
    // column's own.
    view.setColumnHidden(index, !bound || t.trashDateColumn->GroupIndex() >= 0);
    if (bound) {
        view.BindColumn(*t.trashDateColumn, field);
        // moveSection counts in visual positions while index is a logical one, hence the
        // conversion. If the user has dragged logical column 7 to position 3, the move is from 3
        // to 0.
        view.header()->moveSection(view.header()->visualIndex(index), 0);
    } else if (!t.trashDateColumn->FieldName().isEmpty()) {
        // Unbinding is done only if a field is still bound, which spares the view a needless
        // change.
        view.BindColumn(*t.trashDateColumn, QString());
    }
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be freed.
const TMainDatasourceSettings* MainDatasourceSettings(TZeMainDatasource source)
{
    for (const TMainDatasourceSettings& settings : kSettings)
        if (settings.source == source)
            return &settings;
    return nullptr;
}

// The order of kTabSources has to match the tabIndex column of the settings: tab 2 is contacts and
// tab 3 is to-dos, both here and there. Indexes such as -1 or 5 give zedsNone.
TZeMainDatasource TabIndexDatasource(int tabIndex)
{
    return tabIndex >= 0 && tabIndex < int(std::size(kTabSources)) ? kTabSources[tabIndex] : zedsNone;
}

TZeMainDatasource ViewActionDatasource(const QString& actionName)
{
    for (const TMainDatasourceSettings& settings : kSettings)
        if (actionName == QLatin1String(settings.checkedAction))
            return settings.source;
    return zedsNone;
}

TZeMainDatasource DocTableDatasource(TDocTableSource table)
{
    switch (table) {
    case dtsDocument: return zedsDoc;
    case dtsDocArchive: return zedsArch;
    case dtsDocTrash: return zedsTrash;
    }
    // Reached only for a value outside the three enumerators; active documents are the fallback.
    return zedsDoc;
}

// These are the same three sources whose settings set the archive's table; a new document source
// has to be entered in both places.
bool IsDocumentDatasource(TZeMainDatasource source)
{
    return source == zedsDoc || source == zedsArch || source == zedsTrash;
}

QString SearchCommandHint(const TMainDatasourceSettings& settings)
{
    if (!settings.searchHintWord)
        return LoadResString(rsMainDsTodoSearchHint);
    // The pattern uses its single argument twice: a word X gives "X suchen|Filtert die X anhand
    // der eingegebenen Suchkriterien".
    return SafeFormat(LoadResString(rsMainDsSearchHint), {LoadResString(*settings.searchHintWord)});
}

// Brings the window to the given source and returns false only when contacts are refused. Calling
// it with the current source applies no settings but still refreshes the caption and the
// information line.
bool SetMainDatasourceSteps(IMainDatasourceWindow& window, TZeMainDatasource source)
{
    // 1. The tab row stays quiet for the whole switch; its handler is back on every way out.
    const bool wasDetached = window.DetachTabChange(true);
    // Restores the handler at most once, whether step 6, step 7 or the exit guard comes first. It
    // restores the earlier state instead of simply attaching: if a caller had already detached the
    // handler, wasDetached is true and it stays detached.
    bool attached = false;
    const auto attach = [&] {
        if (!attached)
            window.DetachTabChange(wasDetached);
        attached = true;
    };
    const auto attachOnExit = qScopeGuard(attach);

    // 2.
    if (source != window.StoredMainDatasource()) {
        // For zedsNone this is null; the source is then stored without any settings being applied.
        const TMainDatasourceSettings* settings = MainDatasourceSettings(source);
        // 3.
        if (source == zedsCont && !window.ContactDBConnected()) {
            MessageDlgTitled(nullptr, LoadResString(rsMainDsContactTitle), LoadResString(rsMainDsNoContactDB),
                             TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 27000,
                             TMsgDlgBtn::mbOK);
            // Leaves before the source is stored. The handler returns through the guard, so it
            // stays detached while the message is open.
            return false;
        }
        // 4. The archive's table-source event of step 5 finds the new source current.
        window.StoreMainDatasource(source);
        // 5.
        if (settings)
            ApplyMainDatasourceSettings(window, *settings);
        // 6.
        attach();
        window.SelectFocusedIfNone();
        window.NewGridRecordSelected();
    }
    // 7.
    attach();
    // A hidden window gets no caption here, but its information line is updated all the same.
    if (window.WindowVisible())
        window.SetMainFormCaption();
    window.UpdateMainGridInfo(false);
    return true;
}

// Works through one row of the table. Targets that are null are passed over one by one, so a
// partly built window gets whatever settings it can take.
void ApplyMainDatasourceSettings(IMainDatasourceWindow& window, const TMainDatasourceSettings& s)
{
    // Editing ends while the grid still shows the old view and rows.
    if (s.leaveGridEditing)
        window.LeaveGridEditing();
    const TMainDatasourceTargets t = window.DatasourceTargets();

    // Grid level and tab before the archive's table: switching the table reopens the query that
    // the document view shows.
    if (t.grid) {
        switch (s.level) {
        case TGridLevel::Untouched: break;
        case TGridLevel::Document: t.grid->SetActiveView(&t.grid->tvDocument()); break;
        case TGridLevel::Contact: t.grid->SetActiveView(&t.grid->tvContact()); break;
        }
    }
    // Changing the index makes the tab row report a change. SetMainDatasourceSteps has detached
    // the handler by then, so this does not start another switch.
    if (t.tabs)
        t.tabs->setCurrentIndex(s.tabIndex);
    // The to-do and contact rows also hold a table value, but it is a filler: their flag is false
    // and the archive keeps its table.
    if (t.archive && s.setsDocTableSource)
        t.archive->SetDocTableSource(s.docTableSource);

    // Grid and scheduler take opposite values of the same flag, so they replace each other.
    if (t.gridWidget)
        t.gridWidget->setVisible(!s.showScheduler);
    if (t.scheduler)
        t.scheduler->setVisible(s.showScheduler);
    if (TImporter* importer = ExistingImporter())
        importer->SetMainFormReady(s.mainFormReady);

    const struct {
        QWidget* panel;
        TSearchPanel kind;
    } panels[] = {{t.panelSearchFields, TSearchPanel::Fields},
                  {t.panelSearchScheduler, TSearchPanel::Scheduler},
                  {t.panelSearchContact, TSearchPanel::Contact}};
    // Hiding is a pass of its own so that two panels are not visible together. A single pass from
    // contacts to documents would show the fields panel before reaching the contact panel to hide
    // it.
    for (const auto& p : panels)
        if (p.panel && p.kind != s.panel)
            p.panel->hide();
    for (const auto& p : panels)
        if (p.panel && p.kind == s.panel)
            p.panel->show();

    // This comes after the archive's table switch because the column can be bound only if the
    // reopened query delivers the deletion date.
    switch (s.trashView) {
    case TTrashView::Untouched: break;
    case TTrashView::Leave:
        applyTrashColumn(t, false);
        window.SetTrashPopup(false);
        break;
    case TTrashView::Show:
        applyTrashColumn(t, true);
        window.SetTrashPopup(true);
        break;
    }

    if (QAction* search = findAction(t.actions, "ActSearchExecute")) {
        SetHelpContext(search, s.searchHelpContext);
        setHint(t, search, SearchCommandHint(s));
    }
    if (QAction* clear = findAction(t.actions, "ActSearchClearEdits"))
        SetHelpContext(clear, s.clearEditsHelpContext);

    // A contextual tab has to be visible before it can be made active. For the document sources
    // both flags are false: both tabs are hidden and no other tab is chosen here.
    if (t.ribbon) {
        const struct {
            const char* tab;
            bool activated;
        } contexts[] = {{"RibbonTabContact", s.contactContext}, {"RibbonTabTodo", s.todoContext}};
        for (const auto& c : contexts) {
            TRibbonTab* tab = t.ribbon->Tab(QString::fromLatin1(c.tab));
            if (!tab)
                continue;
            t.ribbon->SetContextualTabVisible(tab, c.activated);
            if (c.activated)
                t.ribbon->SetActiveTab(tab);
        }
    }

    CheckViewCommand(t.actions, s.source);

    if (s.recoverButton != TRecoverButton::Untouched)
        window.SetRecoverButton(s.recoverButton);
    window.SetDocOpenLast(s.docOpenLast);

    // The to-do caption is put together from a pattern: "%s öffnen" with "Dokument" gives
    // "Dokument öffnen". The disabled case leaves caption and hint as they were, so the cases that
    // enable the command set both again.
    if (QAction* open = findAction(t.actions, "ActDocOpen")) {
        switch (s.docOpen) {
        case TDocOpen::Documents:
            open->setText(LoadResString(rsMainDsDocOpenCaption));
            setHint(t, open, LoadResString(rsMainDsDocOpenHint));
            open->setEnabled(true);
            break;
        case TDocOpen::Todo:
            open->setText(SafeFormat(LoadResString(rsMainDsOpenPattern), {LoadResString(rsMainDsDocument)}));
            setHint(t, open, LoadResString(rsMainDsTodoOpenHint));
            open->setEnabled(true);
            break;
        case TDocOpen::Disabled: open->setEnabled(false); break;
        }
    }

    for (const TDefaultButtonActions& b : kDefaultButtonActions) {
        if (b.buttons != s.defaultButtons)
            continue;
        // Only the document set gives its new button a drop-down menu; every other button here is
        // a plain one.
        setButtonAction(t.defaultNew, findAction(t.actions, b.newAction), s.defaultButtons == TDefaultButtons::Document);
        setButtonAction(t.defaultEditDB, findAction(t.actions, b.editAction), false);
        setButtonAction(t.datasetDelete, findAction(t.actions, b.deleteAction), false);
    }

    window.SetScanProfileSubEnabled(s.scanProfileSub);

    // The bars have no customising mode of their own, so a list shown only while customising
    // is hidden.
    if (t.searchOtherDocFields)
        t.searchOtherDocFields->setVisible(s.otherFields == TOtherFieldsList::Document);
    if (t.searchOtherContactFields)
        t.searchOtherContactFields->setVisible(s.otherFields == TOtherFieldsList::Contact);

    // A false flag does not disable the commands; it only means that their states are not computed
    // again here.
    if (s.docTypeCommands)
        window.EnableDocTypeCommands();
    if (t.projectNavigator)
        t.projectNavigator->setEnabled(s.projectNavigator);
    // Comes last, when the scheduler's panel is already the visible one.
    if (s.fitSearchPanelToScheduler)
        window.FitSearchPanelToScheduler();
}

// Gives the group to the owner, which deletes it. Sources whose action is missing from the list
// are left out of the group.
void GroupViewCommands(const TMainActionList& actions, QObject* owner)
{
    auto* group = new QActionGroup(owner);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const TMainDatasourceSettings& settings : kSettings)
        if (QAction* action = findAction(&actions, settings.checkedAction)) {
            action->setCheckable(true);
            group->addAction(action);
        }
}

// Marks the command of the source shown, however the switch was started. setChecked emits toggled
// but not triggered, so slots on triggered do not run and no further switch begins.
void CheckViewCommand(const TMainActionList* actions, TZeMainDatasource source)
{
    const TMainDatasourceSettings* shown = MainDatasourceSettings(source);
    QAction* checked = shown ? findAction(actions, shown->checkedAction) : nullptr;
    if (checked) {
        // An action that is not checkable cannot show a check mark, so this precedes setChecked
        // and makes the function work before GroupViewCommands has run.
        checked->setCheckable(true);
        checked->setChecked(true);
    }
    // Unchecks the others explicitly instead of relying on the exclusive group. When no command
    // belongs to the source, checked is null and all of them are unchecked.
    for (const TMainDatasourceSettings& other : kSettings)
        if (QAction* action = findAction(actions, other.checkedAction); action && action != checked)
            action->setChecked(false);
}

// The whole link must match, apart from case: "ZEDSARCH" gives ShowArchived, but an added space
// gives Unknown. The number in the help link has to agree with kInfoLineHelpContext.
TInfoLineLink InfoLineLinkKind(const QString& link)
{
    const struct {
        const char* text;
        TInfoLineLink kind;
    } links[] = {{"zedsArch", TInfoLineLink::ShowArchived},
                 {"zedsDoc", TInfoLineLink::ShowDocuments},
                 {"helpcontext:1927", TInfoLineLink::Help},
                 {"IgnoreMaxRecords", TInfoLineLink::IgnoreMaxRecords}};
    for (const auto& l : links)
        if (link.compare(QLatin1String(l.text), Qt::CaseInsensitive) == 0)
            return l.kind;
    return TInfoLineLink::Unknown;
}

bool LoadAllRecordsOnRequest(TArchiveDB& archive, const std::function<void()>& reload)
{
    const int answer = MessageDlgTitled(nullptr, LoadResString(rsMainDsLoadAllTitle),
                                        LoadResString(rsMainDsLoadAllQuestion), TMsgDlgType::mtConfirmation,
                                        TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                        kInfoLineHelpContext, TMsgDlgBtn::mbYes);
    // No, or closing the dialog without an answer, leaves the archive and the table as they are.
    if (answer != mrYes)
        return false;
    archive.SetIgnoreMaxRecords(true);
    // The flag holds only while reload runs. The callback therefore has to run its query before it
    // returns; a load put off until later would find the limit in force again.
    const auto clear = qScopeGuard([&archive] { archive.SetIgnoreMaxRecords(false); });
    reload();
    return true;
}

}  // namespace zv
