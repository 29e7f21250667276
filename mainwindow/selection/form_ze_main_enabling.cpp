// The main window's action enabling: the shared update handlers attached to their actions, the
// document-type commands set at selection changes, the groups-always-expanded switch and the
// scripts' toolbar helper.

#include <QCoreApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "archive/operation_undo.h"
#include "database/application/appl_database.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui_seams.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/selection/action_enabling.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

namespace {

// The window's state as the update rules read it; each answer is read when a rule asks.
class WindowEnablingInputs : public IEnablingInputs {
public:
    // The database pointers are copied once, here. RunActionUpdateHandler builds a new object for
    // each run, so a database exchanged in between is seen by the next run; an object kept longer
    // would hold old pointers. Each of the three may be null, and the answers below then read as
    // false or ddmNone.
    explicit WindowEnablingInputs(TFormZeMain& window)
        : m_window(window), m_archive(window.GridColumns().Archive), m_appl(window.GridColumns().ApplDB),
          m_contacts(window.GridColumns().ContactDB)
    {
    }
    TZeMainDatasource Source() const override { return m_window.CurrentMainDataSource(); }
    bool ArchiveConnected() const override { return m_archive && m_archive->GetConnected(); }
    bool ApplConnected() const override { return m_appl && m_appl->GetConnected(); }
    bool ContactConnected() const override { return m_window.ContactDBConnected(); }
    bool GobdMode() const override { return m_archive && m_archive->HasGoBDMode(false); }
    bool ArchiveCanClose() const override { return m_archive && m_archive->CanClose() && !LayoutDesignerActive(); }
    bool DocQueryActive() const override { return m_archive && m_archive->QueryDoc().Active(); }
    bool ContactQueryActive() const override { return m_contacts && m_contacts->QueryContact().Active(); }
    bool SchedulerQueryActive() const override { return m_appl && m_appl->QueryScheduler().Active(); }
    bool DocumentSelected() const override { return m_window.DocumentSelected(); }
    int SelectedDocumentCount() const override { return m_window.SelectedDocumentCount(); }
    bool ShownViewHasSelectedDataRow() const override { return m_window.DocGridHasSelection(); }
    bool CurrDocFileExists() const override { return m_archive && m_archive->CurrDocument().FileExists(); }
    bool CanAppendNewDocument() const override { return m_archive && m_archive->CanAppendNewDocument(); }
    // An action that is not found counts as hidden, so DocDeleteEnabled then refuses.
    bool DeleteActionHidden() const override { return !visible("ActDocDelete"); }
    TDocDeleteMode CurrDocDeleteMode() const override
    {
        // ddmNone is neither of the modes DocDeleteEnabled accepts, so without an archive a single
        // document cannot be deleted.
        return m_archive ? m_archive->AllowUserToDeleteCurrDoc(false) : ddmNone;
    }
    bool RetentionPeriod() const override { return ConfigurationOrDefaults().RetentionPeriod; }
    bool AllowDeletePermanently() const override { return ConfigurationOrDefaults().AllowDeletePermanently; }
    bool AdminLoggedIn() const override { return AdminActive; }
    bool MayEditCurrDocAttr() const override { return m_archive && m_archive->AllowUserToEditCurrDocAttr(); }
    bool TodoEditVisible() const override { return visible("ActTodoEditDB"); }
    bool ContactEditVisible() const override { return visible("ActContactEditDB"); }
    bool ArchiveReadOnly() const override { return m_window.ArchiveReadOnly(); }
    bool UndoAvailable() const override
    {
        return m_archive && m_archive->OperationUndoList() && m_archive->OperationUndoList()->UndoAvailable();
    }

private:
    bool visible(const char* name) const
    {
        const QAction* action = m_window.MainActionList->Find(QString::fromLatin1(name));
        return action && action->isVisible();
    }

    TFormZeMain& m_window;
    TArchiveDB* m_archive;
    TApplDatabase* m_appl;
    TContactDB* m_contacts;
};

// Always lets a handler run even while the window is hidden. Visible drops only the shutdown
// tests, so those handlers still run in a visible window while the program ends.
bool frameAllows(const TFormZeMain& window, TUpdateFrame frame)
{
    switch (frame) {
    case TUpdateFrame::Always:
        return true;
    case TUpdateFrame::Visible:
        return window.isVisible();
    case TUpdateFrame::VisibleAndRunning:
        return window.isVisible() && !QCoreApplication::closingDown() && !ApplicationTerminating();
    }
    return false;
}

}  // namespace

// Gives every action named in the handler table a callback that runs its handler by name. Names
// without an action are passed over, so the table may list commands the window does not have. The
// callbacks hold the window and the action as plain pointers and must not run after either is
// gone.
void TFormZeMain::AttachActionUpdateHandlers()
{
    int count = 0;
    const TUpdateHandlerInfo* handlers = UpdateHandlers(count);
    for (int h = 0; h < count; ++h) {
        const QString handler = QString::fromLatin1(handlers[h].handler);
        for (const QString& name : QString::fromLatin1(handlers[h].actions).split(u' ', Qt::SkipEmptyParts))
            if (TZeAction* action = ZeAction(name))
                action->SetUpdateHandler([this, handler, action] { RunActionUpdateHandler(handler, *action); });
    }
    // The grid-editing command's mark mirrors the shown view's editing option.
    if (TZeAction* editing = ZeAction(QStringLiteral("ActViewGridEditing")))
        editing->setCheckable(true);
    if (TZeAction* expand = ZeAction(QStringLiteral("ActViewGroupsAlwaysExpand"))) {
        expand->setCheckable(true);
        // The mark is set before the handler below is attached, so showing the stored setting does
        // not save it again.
        expand->setChecked(ConfigurationOrDefaults().GroupsAlwaysExpand);
        expand->SetHandler([this] { ActViewGroupsAlwaysExpandExecute(); });
    }
}

// The frame is tested before the inputs are built, so a handler that may not run reads nothing of
// the databases. An unknown name is ignored.
void TFormZeMain::RunActionUpdateHandler(const QString& handler, QAction& sender)
{
    const TUpdateHandlerInfo* info = FindUpdateHandler(handler);
    if (!info || !frameAllows(*this, info->frame))
        return;
    const WindowEnablingInputs inputs(*this);
    const auto gridEditing = [this, &inputs](QAction& action) {
        TGridTableView* view = m_mainGrid->ActiveView();
        // Stays empty for to-dos or without a view; GridEditingRule then goes by the action's own
        // mark and leaves that mark alone.
        std::optional<bool> viewEditing;
        // The scheduler's in-place editing comes with the scheduler.
        if (m_currMainDatasource != zedsTodo && view)
            viewEditing = view->Editing();
        const TGridEditingState state =
            GridEditingRule(inputs, action.isChecked(), viewEditing, TBarManager::ItemHint(&action));
        // QAction::setChecked emits toggled but not triggered, so mirroring the view does not
        // count as the user choosing the command.
        if (state.checked)
            action.setChecked(*state.checked);
        if (state.enabled)
            action.setEnabled(*state.enabled);
        // The hint goes to the grid, not to the action: it tells what a double-click in the grid
        // does while editing is off.
        if (state.hint)
            cxDBGridDoc->setToolTip(*state.hint);
    };
    ApplyUpdateHandler(
        *info, sender, inputs, [this](const QString& name, const std::exception& e) { ActionUpdateError(name, e); },
        gridEditing);
}

// Collects the inputs, lets DocTypeCommandStates decide and writes the result to the actions and
// sub-menus. With a source that needs no type, the inputs keep their defaults and no database is
// asked, yet the states are still written, which switches most of these commands off.
void TFormZeMain::EnableDocTypeCommands()
{
    TDocTypeCommandInputs in;
    in.source = m_currMainDatasource;
    if (DocTypeCommandsNeedType(in.source)) {
        TArchiveDB* archive = m_gridColumns->Archive;
        TApplDatabase* appl = m_gridColumns->ApplDB;
        in.selected = DocumentSelected();
        in.selectedCount = SelectedDocumentCount();
        // The order matters: the null and connection tests guard ApplDBIsSynchron, and the
        // selection is searched for differing types only when all of them hold.
        in.typeRule = archive && archive->GetConnected() && appl && appl->GetConnected() &&
                      archive->ApplDBIsSynchron() && SelectionHasOneDocType();
        TGridTableView& view = m_mainGrid->tvDocument();
        const TGridRowInfo focused = view.FocusedRow();
        // The view's own list: a row counts as selected however many of its columns are.
        in.focusedSelected = focused.IsValid() && view.IsRowSelected(focused.Index);
        // typeRule guarantees that both pointers are set and connected, so they are used without a
        // test here. Otherwise the details stay false and dctUnknown, which is enough because the
        // rule combines them with typeRule and the selection.
        if (in.typeRule && in.selected) {
            TArchiveDocument& doc = archive->CurrDocument();
            in.canOpen = appl->CurrApplCanExecute(cmdtOpen, QString());
            in.canPrint = appl->CurrApplCanExecute(cmdtPrint, QString());
            in.docType = doc.DocType();
            in.associatedAlwaysVisible = MDocAssociatedSubMenu && MDocAssociatedSubMenu->menuAction()->isVisible();
            // A missing field counts as no letters. The test is case-sensitive: "l" does not show
            // the associated files.
            const TField* letters = appl->TableAppl().FindField(QStringLiteral("visiblecmds"));
            in.visibleCmdsL = letters && letters->AsString().contains(u'L');
            const QString fileName = doc.FileName();
            // The file is examined only for a single selection; with two documents selected the
            // attachment commands are off whatever the files hold.
            in.container = in.selectedCount == 1 && IsContainerFile(fileName);
            in.pdf = in.focusedSelected && in.source == zedsDoc && IsPdfFile(fileName);
        }
    }
    const TDocTypeCommandStates s = DocTypeCommandStates(in);
    const auto set = [this](const char* name, bool enabled) {
        if (QAction* action = MainActionList->Find(QString::fromLatin1(name)))
            action->setEnabled(enabled);
    };
    // Empty for to-dos, contacts and the trash; writing false there would override what the
    // action's own handler set.
    if (s.open)
        set("ActDocOpen", *s.open);
    set("ActDocPrint", s.print);
    // The open-with sub-menu comes with its commands; until then there is none to set.
    if (auto* openWith = findChild<QMenu*>(QStringLiteral("MDocOpenwithSub")))
        openWith->menuAction()->setEnabled(s.openWith);
    set("ActDocOpenFolder", s.folder);
    if (MDocAssociatedSubMenu)
        MDocAssociatedSubMenu->menuAction()->setEnabled(s.associated);
    set("ActDocOpenAttachments", s.openAttachments);
    set("ActDocExtractAttachments", s.extractAttachments);
    set("ActEditProtectDoc", s.protect);
}

void TFormZeMain::ActViewGroupsAlwaysExpandExecute()
{
    QAction* action = MainActionList->Find(QStringLiteral("ActViewGroupsAlwaysExpand"));
    if (!action)
        return;
    TConfiguration* config = Configuration();
    // The mark has toggled already: without settings to keep it, it shows the setting again.
    if (!config) {
        action->setChecked(ConfigurationOrDefaults().GroupsAlwaysExpand);
        return;
    }
    // The new value must be in the configuration before it is saved, and the grid is brought up to
    // date last.
    config->GroupsAlwaysExpand = action->isChecked();
    config->SaveUserSettings();
    m_gridColumns->SetDBGridOptions();
}

// Puts the button right after `behind`, or at the end if that is null, last or not on the toolbar.
// A button already there stays where it is, even if `behind` asks for another place.
void TFormZeMain::AddButtonToToolbar(QAction* button, QToolBar* toolbar, QAction* behind)
{
    if (!button || !toolbar || toolbar->actions().contains(button))
        return;
    toolbar->setUpdatesEnabled(false);
    // Turns painting back on at every exit, an exception included; otherwise the toolbar would
    // stay frozen.
    const auto unlock = qScopeGuard([toolbar] { toolbar->setUpdatesEnabled(true); });
    const QList<QAction*> links = toolbar->actions();
    // Qt inserts before an action, so the one following `behind` is needed. With A, B, C and
    // `behind` = B, at is 1 and the button goes before C; with `behind` = C, at + 1 is 3, there is
    // no follower, and it is appended.
    const qsizetype at = behind ? links.indexOf(behind) : -1;
    if (at >= 0 && at + 1 < links.size())
        toolbar->insertAction(links.at(at + 1), button);
    else
        toolbar->addAction(button);
}

}  // namespace zv
