// The main window's command dispatch, its handling of posted messages, application commands and
// texts from other programs, and its application-wide handlers (exceptions, idle time, help,
// activation, hints).

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QThread>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "database/dmodul.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "database/application/appl_database.h"
#include "forms/ze_action.h"
#include "foundation/addresses.h"
#include "foundation/exit_step.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/form_balloon_hint.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/app_events.h"
#include "mainwindow/shell/command_dispatch.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "mainwindow/shell/module_access.h"
#include "mainwindow/shell/single_instance.h"

namespace zv {

namespace {

// The exit request another program may send in place of a macro line.
constexpr QLatin1String kExitRequest("{ZeAPI:ActFileExit}");

// Help commands of ApplicationHelp and the contents' topic.
constexpr int kHelpContext = 1;
constexpr int kHelpContents = 3;
constexpr int kHelpContextPopup = 8;
// Stands in for the caller's topic when the contents are asked for: ApplicationHelp then ignores
// its data argument and opens "helpcontext:40".
constexpr int kHelpTopicContents = 40;

// The preview is refreshed from idle time at most this often.
constexpr qint64 kIdlePreviewInterval = 1000;
// A document whose file properties are being edited is looked at after this time.
constexpr qint64 kDocEditSettleMs = 5000;

// Whether the scheduler holds reminders (the to-do tab is highlighted then); it holds none
// until the scheduler is built.
bool schedulerHasReminders()
{
    return false;
}

// Returns milliseconds since the first call, which starts the clock and so returns about 0. Only
// the difference of two results means anything; it isn't a time of day.
qint64 tickCount()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

}  // namespace

// ---------------------------------------------------------------- command dispatch

bool TFormZeMain::MainActionListExecute(TZeAction& action)
{
    // The zv:: is needed: inside the class the plain name finds this one-argument member, which
    // hides the function of the namespace. ActionUpdateError below does the same.
    return zv::MainActionListExecute(this, action);
}

void TFormZeMain::ActionUpdateError(const QString& name, const std::exception& e)
{
    zv::ActionUpdateError(m_actUpdateExceptions, name, e);
}

// Looks the action up by name and runs it only if it exists and is enabled; otherwise nothing
// happens and the caller isn't told. A TZeAction goes through its own Execute(), a plain QAction
// through trigger().
void TFormZeMain::executeIfEnabled(const QString& actionName)
{
    QAction* action = MainActionList->Find(actionName);
    if (!action || !action->isEnabled())
        return;
    if (auto* zeAction = qobject_cast<TZeAction*>(action))
        zeAction->Execute();
    else
        action->trigger();
}

// Takes a snapshot of everything the decision depends on, lets KeyUpExtendedCommand choose from
// it, and only then acts. A new key rule that needs more of the window's state has to have that
// state filled in here.
void TFormZeMain::KeyUpExtended(QObject* sender, int key, Qt::KeyboardModifiers modifiers)
{
    TKeyUpState state;
    state.key = key;
    state.modifiers = modifiers;
    // Key events of the tree may name either the tree or its viewport as the sender, so both count
    // as the navigator.
    const bool navigator = sender && (sender == ProjectNavigator || sender == ProjectNavigator->viewport());
    if (navigator)
        state.sender = TKeyUpSender::ProjectNavigator;
    else if (sender && sender == Scheduler)
        state.sender = TKeyUpSender::Scheduler;
    else if (const TGridPart part = GridPartOf(sender, AppEventsGrids()).part;
             part == TGridPart::View || part == TGridPart::ViewArea)
        state.sender = TKeyUpSender::GridView;
    // An action that isn't found counts as unusable. Visibility is required in both cases, the
    // enabled state only when asked for: the choice lists need only be visible, the navigator's
    // refresh must be enabled too.
    const auto usable = [this](const char* name, bool needEnabled) {
        const QAction* action = MainActionList->Find(QString::fromLatin1(name));
        return action && action->isVisible() && (!needEnabled || action->isEnabled());
    };
    const QAction* searchOthers = MainActionList->Find(QStringLiteral("ActSearchOthers"));
    state.searchOthersEnabled = searchOthers && searchOthers->isEnabled();
    state.choiceListsVisible = usable("ActOptionsChoiceLists", false);
    const QList<QTreeWidgetItem*> selected = ProjectNavigator->selectedItems();
    state.navigatorNodeSelected = !selected.isEmpty();
    // The empty test has to come first, because constFirst() must not be called on an empty list.
    state.navigatorFirstNodeSelected = !selected.isEmpty() && selected.constFirst() == ProjectNavigator->topLevelItem(0);
    state.navRefreshUsable = usable("ActProjectNavRefresh", true);

    // The document search is refreshed directly. Other commands are turned into an action name,
    // and an empty name means that the key does nothing here.
    const TKeyUpCommand command = KeyUpExtendedCommand(state);
    if (command == TKeyUpCommand::RefreshDocumentSearch)
        RefreshDocumentSearch();
    else if (const QString name = KeyUpCommandAction(command); !name.isEmpty())
        executeIfEnabled(name);
}

// F5 reloads the data behind the view that has the key; other keys take the window's general route
// with the view as sender.
void TFormZeMain::KeyUpExtendedTvEdit(QAbstractItemView* view, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_F5) {
        KeyUpExtended(view, key, modifiers);
        return;
    }
    // A grid without a data set of its own falls through to the second test, which looks for the
    // data set behind the view's model. If neither has one, F5 does nothing.
    if (auto* grid = qobject_cast<TGridTableView*>(view); grid && grid->DataSet())
        grid->DataSet()->Refresh();
    else if (auto* model = view ? qobject_cast<TDataSetModel*>(view->model()) : nullptr; model && model->dataSet())
        model->dataSet()->Refresh();
}

// ---------------------------------------------------------------- messages

QWidget* TFormZeMain::AppEventsWindow()
{
    return this;
}

QWidget* TFormZeMain::AppEventsProgressBar()
{
    return ThreadProgressBar;
}

QList<QAbstractItemView*> TFormZeMain::AppEventsGrids()
{
    // Before the main grid exists the list is empty, so KeyUpExtended can't take a sender for one
    // of its grids.
    if (!m_mainGrid)
        return {};
    return {&m_mainGrid->tvDocument(), &m_mainGrid->tvContact()};
}

// True means that the message was dealt with here. Applying the look and feel does its work but
// still returns false, the same answer an unknown code gets.
bool TFormZeMain::HandleAppEvent(const TZeAppEvent& event)
{
    switch (event.code()) {
    case kAppMsgFormAfterShow:
        FormAfterShow();
        return true;
    case kAppMsgFtiProgressMax:
        // Maximum and position arrive in separate messages; -1 fills the place of the value that
        // this message doesn't carry.
        SetFtiProgress(event.value(), -1);
        return true;
    case kAppMsgFtiProgressPos:
        SetFtiProgress(-1, event.value());
        return true;
    case kAppMsgSysTaskCount:
        SetSysTaskCount(event.value());
        return true;
    case kAppMsgHintPopup:
        ShowHintPopup(event.text(), 0, 0, 200, clInfoBk);
        return true;
    case kAppMsgDeferredMessage:
        // The balloon is kept in m_lastThreadErrorHint, the same member that the hide message
        // below and LastThreadError() use.
        ShowDeferredMessageBalloon(this, m_lastThreadErrorHint, event.text());
        return true;
    case kAppMsgHideBalloon:
        HideBalloonHint(m_lastThreadErrorHint);
        return true;
    case kAppMsgApplyLookAndFeel:
        ApplyLookAndFeel();
        return false;
    default:
        return false;
    }
}

TBalloonHint* TFormZeMain::LastThreadError() const
{
    return m_lastThreadErrorHint;
}

// Returns false only for a key without a command definition. A known key counts as handled even
// when its actions are missing or disabled.
bool TFormZeMain::AppCommand(int qtKey)
{
    const TAppCommandDef* command = AppCommandOf(qtKey);
    if (!command)
        return false;
    // A definition without a first action stands for refreshing: it is passed on as F5 from the
    // focused widget, provided the focus is inside this window.
    if (!command->first) {
        if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == this)
            KeyUpExtended(focused, Qt::Key_F5, Qt::NoModifier);
        return true;
    }
    executeIfEnabled(QString::fromLatin1(command->first));
    // The second action is looked up and tested after the first has run, so a change the first
    // makes to its enabled state counts.
    if (command->second)
        executeIfEnabled(QString::fromLatin1(command->second));
    return true;
}

// Text that differs from the exit request in more than upper and lower case is run as a macro
// line.
void TFormZeMain::CopyData(const QString& text)
{
    if (text.compare(kExitRequest, Qt::CaseInsensitive) != 0) {
        ExecuteZeMacroLine(text);
        return;
    }
    if (TZeAction* exit = ZeAction(QStringLiteral("ActFileExit")))
        exit->SetPermissionGranted(true);
    if (QApplication::activeWindow() == this)
        close();
}

bool TFormZeMain::ListenForCopyData()
{
    // The window is the server's parent and deletes it, so the callback's captured this stays
    // valid for as long as the server lives. If listening fails, the server is deleted at once.
    auto* server = new TCopyDataServer([this](const QString& text) { CopyData(text); }, this);
    if (server->Listen())
        return true;
    delete server;
    return false;
}

// ---------------------------------------------------------------- application handlers

void TFormZeMain::InstallApplicationHandlers()
{
    m_appEvents = std::make_unique<TMainAppEvents>(*this);
}

void TFormZeMain::InstallActivateAndHintHandlers()
{
    // Has an effect only after InstallApplicationHandlers has created m_appEvents. Start-up calls
    // this as its last step.
    if (m_appEvents)
        m_appEvents->SetActivateAndHintHandlers(true);
}

void TFormZeMain::ApplicationException(const std::exception& e)
{
    // The log is written before the box opens, so the entry exists while the box waits for the
    // user. Anything thrown on the way ends in a beep, because nothing may escape from the last
    // handler of errors.
    try {
        const QString message = ErrorMessageOf(e);
        WriteErrorLog(ApplicationExceptionLogText(message, ExitStep));
        MessageDlgText(nullptr, message, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    } catch (...) {
        Beep();
    }
}

void TFormZeMain::ApplicationIdle()
{
    if (ApplicationTerminating())
        return;
    // A failure is reported once under its name; a report raised to be shown (by the handler
    // itself, or by ActionUpdateError on request) goes to the exception box as it stands, and
    // the idle work goes on.
    const auto report = [this](const QString& name, const std::exception& e) {
        try {
            ActionUpdateError(name, e);
        } catch (const std::exception& shown) {
            ApplicationException(shown);
        }
    };
    try {
        const bool archiveConnected = ConnectedArchive() != nullptr;
        TDModul* module = DModul();
        const bool applConnected = module && module->ApplDatabase().GetConnected();
        const TCfgParams* params = CfgParams();
        const bool auditor = params && params->AuditorMode;
        // A view command is enabled by its rule while it is visible; its grid tab follows it.
        const auto enableView = [this](const char* name, bool rule, int tab) {
            QAction* action = MainActionList->Find(QString::fromLatin1(name));
            if (!action)
                return;
            // A hidden command is disabled whatever its rule says. In auditor mode, for example,
            // the rule of ActViewToDo is false, so the command and grid tab 3 are both disabled. A
            // tab of -1 means that the command has no tab.
            action->setEnabled(action->isVisible() && rule);
            if (tab >= 0)
                TabControlGrid->setTabEnabled(tab, action->isEnabled());
        };
        enableView("ActViewDtsDocArchive", archiveConnected, 1);
        enableView("ActViewShowTrash", archiveConnected, -1);
        enableView("ActViewContact", true, 2);
        enableView("ActViewToDo", applConnected && !auditor, 3);
        // The stored-SQL menu, once it is built, follows the other-fields menu.
        auto* sqlItems = findChild<QMenu*>(QStringLiteral("MSearchSqlMenuItems"));
        if (sqlItems && MSearchOtherDocFields)
            sqlItems->menuAction()->setEnabled(MSearchOtherDocFields->menuAction()->isEnabled());
        if (DockPanelPreview->isVisible()) {
            const qint64 now = tickCount();
            // With the last refresh at 5000, idle time at 5900 does nothing and at 6001 refreshes.
            // The time is stored before UpdatePreview runs, so a refresh that throws waits for the
            // next interval too.
            if (std::abs(now - m_prevLastTickCount) > kIdlePreviewInterval) {
                m_prevLastTickCount = now;
                UpdatePreview(false);
            }
        }
        TabControlGrid->SetTabHighlighted(3, schedulerHasReminders());
    } catch (const std::exception& e) {
        report(QStringLiteral("ApplicationIdle"), e);
    }
    // Each handler on its own, so that one failing handler leaves the others' updates running.
    for (QAction* action : MainActionList->Actions()) {
        // Plain QActions have no Update() and are passed over.
        auto* zeAction = qobject_cast<TZeAction*>(action);
        if (!zeAction)
            continue;
        try {
            zeAction->Update();
        } catch (const EActionUpdateError& e) {
            // This handler has to stand before the one for std::exception, which would otherwise
            // catch the error first and send it through the report again.
            ApplicationException(e);
        } catch (const std::exception& e) {
            report(zeAction->objectName(), e);
        }
    }
}

// Returns false only when the event script cancels the help. Commands that open nothing still
// return true.
bool TFormZeMain::ApplicationHelp(int command, int data)
{
    if (ConfigurationOrDefaults().AllowEventScripting &&
        CallEventScript(QStringLiteral("OnHelp"), {command, data}).CancelAct)
        return false;
    if (command == kHelpContext || command == kHelpContextPopup)
        OpenAddress(QStringLiteral("helpcontext:%1").arg(data));
    else if (command == kHelpContents)
        OpenAddress(QStringLiteral("helpcontext:%1").arg(kHelpTopicContents));
    return true;
}

void TFormZeMain::AppOnActivate()
{
    // Waiting events are handled first, and they may end the program, hence the test straight
    // after. The selection is read only when they are done.
    QCoreApplication::processEvents();
    if (ApplicationTerminating())
        return;
    if (SelectedDocumentCount() == 0)
        CurrDocEditPending = false;
    if (ConfigurationOrDefaults().AllowEventScripting &&
        CallEventScript(QStringLiteral("AppOnActivate"), {CurrDocEditPending}).CancelAct)
        return;
    // With an edit begun at 10000, an activation at 14999 returns here and one at 15000 goes on.
    // The pending flag stays set on return, so a later activation tries again.
    if (!CurrDocEditPending || QDateTime::currentMSecsSinceEpoch() - CurrDocEditStartedAt < kDocEditSettleMs)
        return;
    // Tells in the error message how far the work got: empty up to the first lock test, "2" after
    // it, "3" once the refresh has begun.
    QString step;
    try {
        TArchiveDB* archive = ConnectedArchive();
        const QString fileName = archive ? archive->CurrDocument().FileName() : QString();
        // A locked file gets one more chance after half a second, during which the window's thread
        // stands still. If it is still locked, the flag stays set for the next activation.
        if (IsFileLocked(fileName, true))
            QThread::msleep(500);
        step = QStringLiteral("2");
        if (!IsFileLocked(fileName, true)) {
            step = QStringLiteral("3");
            CurrDocEditPending = false;
            RefreshCurrDocFullText();
        }
    } catch (const std::exception& e) {
        // Clearing the flag here keeps the same failure from being shown again at each activation.
        CurrDocEditPending = false;
        if (!ApplicationTerminating())
            ShowErrorMessage(ErrorMessageOf(e) + QStringLiteral(" (AppOnActivate ") + step + u')');
    }
}

void TFormZeMain::ApplicationHint()
{
    ShowApplicationHint();
}

}  // namespace zv
