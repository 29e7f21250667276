// Covers mainwindow/shell/command_dispatch: the action list's execute hook with its three
// refusals, the once-per-name report of update errors, and the shared key table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringList>

#include "database/module_hooks.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/command_dispatch.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv {
namespace {

// Drives commands through three entry points: an action that is triggered or executed, key
// releases handed to the window, and the key table called directly as a function of a state
// struct. Lambdas count the handler runs, while the fixture's ui records the dialogs and error log
// lines, so a refusal shows up as an unchanged counter plus a dialog count. Most steps build on
// the config, script caller or action state left by the step before, so the blocks within a test
// cannot be reordered freely. The key table test needs no window and therefore no fixture.
class CommandDispatch : public test::MainWindowTest {};

TEST_F(CommandDispatch, TheExecuteHookRefusesInTheDesignerForHiddenProtectedActionsAndOnScriptCancel)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    TZeAction* action = window->ZeAction(QStringLiteral("ActDocOpen"));
    ASSERT_NE(action, nullptr);
    int runs = 0;
    action->SetHandler([&runs] { ++runs; });

    // Baseline with no refusal in force. Every later count in this test is measured against this
    // one run.
    action->trigger();
    EXPECT_EQ(runs, 1);

    // A hidden action (Qt disables it as well) never runs. The hook refuses it only while the
    // protected-actions list has entries, and then says who locked it, once per attempt.
    action->setVisible(false);
    EXPECT_FALSE(action->Execute());
    // The hook's result means "dealt with, do not run": it is false here, where the hook has no
    // objection, and true below, where it refuses with a dialog. Execute() answers the other way
    // round, with false for an action that did not run.
    EXPECT_FALSE(MainActionListExecute(window.get(), *action));
    EXPECT_TRUE(ui.dialogs().empty());
    // From here on each attempt on the hidden action adds a dialog. Two Execute() calls give two,
    // and the direct call of the hook gives the third, while the handler count stays at 1.
    config.generalProtectedActions = {QStringLiteral("ActDocOpen=(Nobody)")};
    EXPECT_FALSE(action->Execute());
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(runs, 1);
    // Asserted, not just expected, because the next line indexes into the dialogs.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_TRUE(ui.dialogs()[0].text.contains(QStringLiteral("Öffnen"))) << qPrintable(ui.dialogs()[0].text);
    EXPECT_TRUE(MainActionListExecute(window.get(), *action));
    EXPECT_EQ(ui.dialogs().size(), 3u);
    action->setVisible(true);

    // The script sees the window and the action; false from it stops the action.
    config.AllowEventScripting = true;
    QVariantList seen;
    bool cancel = true;
    // The install function returns the caller that was active before. It has to be put back before
    // the test ends, because the lambda captures locals by reference and they die with this
    // function.
    const TEventScriptCaller previous =
        InstallEventScriptCaller([&](const QString& name, const QVariantList& params) {
            TEventScriptResult result;
            // Other script events may pass through the same caller. They get a default result, so
            // they neither fill the captured parameters nor cancel anything.
            if (name == QLatin1String("OnExecuteAction")) {
                seen = params;
                result.FunctExists = true;
                result.CancelAct = cancel;
            }
            return result;
        });
    // The script cancels, so the count stays at 1. After cancel is set to false the same trigger
    // brings it to 2.
    action->trigger();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].value<QObject*>(), window.get());
    EXPECT_EQ(seen[1].value<QObject*>(), action);
    cancel = false;
    action->trigger();
    EXPECT_EQ(runs, 2);
    InstallEventScriptCaller(previous);
    config.AllowEventScripting = false;

    // Nothing runs while a layout is being designed.
    CreateFormLayoutDesigner().show();
    action->trigger();
    // The designer is created and freed through a pair of functions rather than held by an owner
    // here, so it has to be freed explicitly or it would outlive the test.
    FreeFormLayoutDesigner();
    EXPECT_EQ(runs, 2);
    // The count is still the three from the hidden action, so neither the script's cancel nor the
    // designer's refusal shows a dialog.
    EXPECT_EQ(ui.dialogs().size(), 3u);
}

TEST_F(CommandDispatch, AnUpdateErrorIsReportedOncePerName)
{
    // The caller owns the memory of names already reported and passes it to each call. The name is
    // the key, not the error: the same failure goes in three times and yields two log lines, one
    // per name.
    QStringList reported;
    const EZeError failure(QStringLiteral("Feld fehlt"));

    config.ShowActUpdException = false;
    ActionUpdateError(reported, QStringLiteral("ActDocOpenUpdate"), failure);
    ActionUpdateError(reported, QStringLiteral("ActDocOpenUpdate"), failure);
    ActionUpdateError(reported, QStringLiteral("ApplicationIdle"), failure);
    const QStringList lines = ui.errorLogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("(ActDocOpenUpdate)")).size(), 1) << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(lines.filter(QStringLiteral("(ApplicationIdle)")).size(), 1);

    // With this flag on, a new name is raised as an exception instead of being logged, with the
    // name added in parentheses on a second line.
    config.ShowActUpdException = true;
    try {
        ActionUpdateError(reported, QStringLiteral("ActDocPrintUpdate"), failure);
        // A non-fatal failure, so the two checks after the try block still run when nothing is
        // raised.
        ADD_FAILURE() << "not raised";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Feld fehlt\r\n(ActDocPrintUpdate)"));
    }
    // The raising call must have stored the name before it threw, otherwise this second call would
    // throw again.
    EXPECT_NO_THROW(ActionUpdateError(reported, QStringLiteral("ActDocPrintUpdate"), failure));
    EXPECT_EQ(ui.errorLogLines().size(), lines.size());
}

TEST(KeyUpExtendedCommand, KeyTable)
{
    using enum TKeyUpSender;
    using enum TKeyUpCommand;
    constexpr auto ctrl = Qt::ControlModifier;
    // One row is one complete key state. The five flags stand in the order in which the loop below
    // copies them, and rows are filled by position, so a new flag has to be added at the same
    // place in all rows.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        TKeyUpSender sender;
        bool searchOthers;
        bool choiceLists;
        bool nodeSelected;
        bool firstNode;
        bool navRefresh;
        TKeyUpCommand expected;
    };
    // Neighbouring rows differ in as little as possible, so each pins one condition. F2 in the
    // navigator gives ProjectEdit with choice lists visible, a node selected and that node not the
    // first; the three rows after it break one condition each and give None. The keypad modifier
    // is ignored for Ctrl+F, while an added Shift turns it into None.
    const Case cases[] = {
        {Qt::Key_F, ctrl, GridView, true, false, false, false, false, SearchOthers},
        {Qt::Key_F, ctrl | Qt::KeypadModifier, GridView, true, false, false, false, false, SearchOthers},
        {Qt::Key_F, ctrl, GridView, false, false, false, false, false, None},
        {Qt::Key_F, ctrl | Qt::ShiftModifier, GridView, true, false, false, false, false, None},
        {Qt::Key_F, ctrl | Qt::ShiftModifier, ProjectNavigator, false, false, false, false, false, None},
        {Qt::Key_F, Qt::NoModifier, GridView, true, false, false, false, false, None},
        {Qt::Key_F, ctrl, ProjectNavigator, false, false, false, false, false, ProjectSearchPrj},
        {Qt::Key_F, ctrl, Scheduler, true, false, false, false, false, None},
        {Qt::Key_F2, Qt::NoModifier, GridView, false, false, false, false, false, ViewGridEditing},
        {Qt::Key_F2, Qt::ShiftModifier, Scheduler, false, false, false, false, false, ViewGridEditing},
        {Qt::Key_F2, Qt::NoModifier, ProjectNavigator, false, true, true, false, false, ProjectEdit},
        {Qt::Key_F2, Qt::NoModifier, ProjectNavigator, false, true, true, true, false, None},
        {Qt::Key_F2, Qt::NoModifier, ProjectNavigator, false, true, false, false, false, None},
        {Qt::Key_F2, Qt::NoModifier, ProjectNavigator, false, false, true, false, false, None},
        {Qt::Key_F2, Qt::NoModifier, Other, false, true, true, false, false, None},
        {Qt::Key_F5, ctrl, GridView, false, false, false, false, false, RefreshDocumentSearch},
        {Qt::Key_F5, Qt::NoModifier, ProjectNavigator, false, false, false, false, true, ProjectNavRefresh},
        {Qt::Key_F5, Qt::NoModifier, ProjectNavigator, false, false, false, false, false, None},
        {Qt::Key_F5, Qt::NoModifier, Scheduler, false, false, false, false, true, None},
        {Qt::Key_F3, Qt::NoModifier, GridView, true, true, true, false, true, None},
    };
    for (const Case& c : cases) {
        TKeyUpState state;
        state.key = c.key;
        state.modifiers = c.modifiers;
        state.sender = c.sender;
        state.searchOthersEnabled = c.searchOthers;
        state.choiceListsVisible = c.choiceLists;
        state.navigatorNodeSelected = c.nodeSelected;
        state.navigatorFirstNodeSelected = c.firstNode;
        state.navRefreshUsable = c.navRefresh;
        EXPECT_EQ(KeyUpExtendedCommand(state), c.expected)
            << "key " << c.key << " modifiers " << int(c.modifiers) << " sender " << int(c.sender);
    }
}

TEST_F(CommandDispatch, KeysRunTheirActionsOnlyWhenEnabled)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    TZeAction* searchOthers = window->ZeAction(QStringLiteral("ActSearchOthers"));
    TZeAction* gridEditing = window->ZeAction(QStringLiteral("ActViewGridEditing"));
    ASSERT_TRUE(searchOthers && gridEditing);
    int searches = 0;
    searchOthers->SetHandler([&searches] { ++searches; });

    // The grid's view area stands for the grid; F2 names an action without a handler yet.
    TGridTableView& documents = window->MainGrid().tvDocument();
    window->KeyUpExtended(documents.viewport(), Qt::Key_F, Qt::ControlModifier);
    window->KeyUpExtended(&documents, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(searches, 1);
    // The F2 above found its action disabled, as it has no handler, and passed without effect.
    EXPECT_FALSE(gridEditing->isEnabled());
    searchOthers->setEnabled(false);
    window->KeyUpExtended(&documents, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(searches, 1);
}

// Only the document and the contact grid (the view, its view area, a cell editor in it) take
// the grid keys; any other item view of the window (a list, a header) does not.
TEST_F(CommandDispatch, GridKeysOnlyInTheMainGrids)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    int editing = 0;
    // Setting a handler is enough to make the action run from the key; nothing else enables it
    // here.
    window->ZeAction(QStringLiteral("ActViewGridEditing"))->SetHandler([&editing] { ++editing; });
    TGridTableView& documents = window->MainGrid().tvDocument();
    TGridTableView& contacts = window->MainGrid().tvContact();
    auto* list = new QListView(window.get());
    // A header is an item view by inheritance too, so a test for the base class alone would
    // wrongly accept it. Both extra views belong to the window, which deletes them.
    auto* header = new QHeaderView(Qt::Horizontal, window.get());
    struct Case {
        QObject* sender;
        bool grid;
    };
    const Case cases[] = {
        {&documents, true},           {documents.viewport(), true}, {&contacts, true},
        {contacts.viewport(), true},  {header, false},
        {list, false},                {list->viewport(), false},
    };
    for (const Case& c : cases) {
        editing = 0;
        window->KeyUpExtended(c.sender, Qt::Key_F2, Qt::NoModifier);
        EXPECT_EQ(editing, c.grid ? 1 : 0) << c.sender->metaObject()->className();
    }

    // A released key in a cell editor goes to the grid's own handler only in a main grid.
    window->show();
    // Qt reports a focus widget only within the active window, so without this the assertion on
    // the focused editor below would fail.
    QApplication::setActiveWindow(window.get());
    QAbstractItemView* const views[] = {&documents, list};
    for (QAbstractItemView* view : views) {
        // Parented to the viewport, as an item view does with its own cell editors, so the grid
        // has to be found by way of the parents.
        auto* editor = new QLineEdit(view->viewport());
        editor->show();
        editor->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        editing = 0;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
        // Sent through Qt's event delivery instead of calling KeyUpExtended directly. sendEvent
        // returns after the event is handled and does not take ownership, so the event may live on
        // the stack and the counter can be read at once.
        QCoreApplication::sendEvent(editor, &release);
        EXPECT_EQ(editing, view == list ? 0 : 1) << view->metaObject()->className();
        // Removed before the next view's editor asks for the focus.
        delete editor;
    }
}

}  // namespace
}  // namespace zv
