/*
 * Checks when actions are visible and enabled and what happens when they run. Visibility comes
 * from the permission rules through UpdateVisibility; edit actions are enabled by Update, which
 * looks at the focused widget, or by UpdateTarget, which is handed one. Running an edit action
 * changes nothing until the event loop turns, so the tests call processEvents before they look at
 * the outcome. The clipboard and the desktop URL opener are shared by the whole process: tests
 * that paste set the clipboard first, and the opener is put back at the end.
 */
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "forms/edit_query.h"
#include "forms/form_ze_text.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "forms/ze_tree_view.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using R = TAccessRole;

// Granted needs a user who is allowed, rules that are not Blocked and, in read-only mode, no role
// beyond arRead. So arRead with arWrite is granted normally but refused when read-only, while an
// empty role set passes.
TEST(ZeActionTest, UpdateVisibilityFollowsUserBlockAndReadOnlyRoles)
{
    struct Case {
        bool userAllowed;
        bool blocked;
        bool readonly;
        TAccessRoles roles;
        bool granted;
    };
    const Case cases[] = {
        {true, false, false, {R::arRead}, true},
        {true, false, false, {R::arRead, R::arWrite, R::arAdmin}, true},
        {false, false, false, {R::arRead}, false},
        {true, true, false, {R::arRead}, false},
        {true, true, false, {}, false},
        {true, false, true, {}, true},
        {true, false, true, {R::arRead}, true},
        {true, false, true, {R::arRead, R::arWrite}, false},
        {true, false, true, {R::arWrite}, false},
        {true, false, true, {R::arDelete}, false},
        {true, false, true, {R::arAdmin}, false},
        {false, false, true, {}, false},
        {true, true, true, {R::arRead}, false},
    };
    // One action through every case: each call must recompute from scratch, in both directions.
    TZeAction action;
    // A new action is granted before the first UpdateVisibility, and starts with arRead as its
    // only role.
    EXPECT_TRUE(action.PermissionGranted());
    EXPECT_EQ(action.PermissionRules().AccessRoles, TAccessRoles{R::arRead});
    EXPECT_FALSE(action.PermissionRules().Blocked);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "allowed " << c.userAllowed << " blocked " << c.blocked << " readonly "
                                        << c.readonly << " roles " << c.roles.bits());
        action.PermissionRules().Blocked = c.blocked;
        action.PermissionRules().AccessRoles = c.roles;
        action.UpdateVisibility(c.userAllowed, c.readonly);
        EXPECT_EQ(action.PermissionGranted(), c.granted);
        EXPECT_EQ(action.isVisible(), c.granted);
    }
}

TEST(ZeActionTest, DisabledWhileWithoutHandler)
{
    TZeAction action(QStringLiteral("Öffnen"), nullptr);
    EXPECT_FALSE(action.isEnabled());
    action.setEnabled(true);
    EXPECT_FALSE(action.isEnabled());
    // Enabled while hidden, it must not come back enabled when shown.
    action.setVisible(false);
    action.setEnabled(true);
    action.setVisible(true);
    EXPECT_FALSE(action.isEnabled());
    action.trigger();

    int runs = 0;
    // Setting the handler enables the action without another setEnabled call.
    action.SetHandler([&runs] { ++runs; });
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(runs, 1);
    // A handler does not override a deliberate disabling.
    action.setEnabled(false);
    // Execute returns false when the action is disabled, and the handler does not run.
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(runs, 1);

    // An empty handler removes the old one, which takes the action back to the state at the start:
    // disabled, and deaf to setEnabled.
    action.SetHandler({});
    EXPECT_FALSE(action.isEnabled());
    action.setEnabled(true);
    action.trigger();
    EXPECT_EQ(runs, 1);
}

TEST(ZeActionTest, HandlerFailureGoesToErrorRoutineAndAbortStaysSilent)
{
    test::ScriptedSeams ui;
    TZeAction action;
    action.SetHandler([] { throw EZeError(QStringLiteral("Die Datei fehlt.")); });
    // The answer has to be queued before Execute, because the error dialog is shown during that
    // call.
    ui.answer(mrOk);
    // True means the handler was run, not that it succeeded: the exception is caught inside and
    // shown as a dialog.
    EXPECT_TRUE(action.Execute());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Die Datei fehlt."));

    // Abort, EUserCancel and EProgramTerminated are swallowed without a message, so the dialog
    // count stays at the one from the EZeError.
    action.SetHandler([] { Abort(); });
    action.trigger();
    action.SetHandler([] { throw EUserCancel(); });
    action.trigger();
    action.SetHandler([] { throw EProgramTerminated(); });
    action.trigger();
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

TEST(ZeBrowseURLTest, EmptyAddressIsBlockedAndDisabled)
{
    QList<QUrl> opened;
    // Replaces the opener for the whole process, so no browser starts. The lambda captures opened
    // by reference and must be removed before that list goes out of scope.
    const DesktopUrlOpener previous = InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });

    TZeBrowseURL action;
    EXPECT_FALSE(action.isEnabled());
    action.UpdateVisibility(true, false);
    // UpdateVisibility itself set Blocked because the address is empty; the test never writes the
    // rule.
    EXPECT_TRUE(action.PermissionRules().Blocked);
    EXPECT_FALSE(action.PermissionGranted());
    EXPECT_FALSE(action.isVisible());

    // A hidden action reports itself disabled, so enabling is checked while shown.
    action.SetURL(QStringLiteral("https://example.org/hilfe"));
    action.UpdateVisibility(true, false);
    EXPECT_FALSE(action.PermissionRules().Blocked);
    EXPECT_TRUE(action.isVisible());
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/hilfe"))});

    // With an address the rule of every action still holds.
    action.UpdateVisibility(false, false);
    EXPECT_FALSE(action.isVisible());
    // Shown again first, so that the disabled state checked next comes from the missing address
    // and not from being hidden.
    action.UpdateVisibility(true, false);

    action.SetURL({});
    // Clearing the address disables at once, before the next UpdateVisibility hides the action.
    EXPECT_FALSE(action.isEnabled());
    action.UpdateVisibility(true, false);
    EXPECT_FALSE(action.isVisible());
    action.trigger();
    EXPECT_EQ(opened.size(), 1);

    // The checks above are all EXPECT, so a failed one does not skip this restore.
    InstallDesktopUrlOpener(previous);
}

TEST(ZeActionTest, DerivedActionsFollowThePermissionRule)
{
    TZeLayoutDesigner designer;
    TZeCut cut;
    TZePasteSpecial pasteSpecial;
    // Each action goes through granted, refused for a writing role in read-only mode, granted
    // again with read-only off, and hidden by Blocked.
    for (TZeAction* action : std::initializer_list<TZeAction*>{&designer, &cut, &pasteSpecial}) {
        SCOPED_TRACE(action->metaObject()->className());
        action->PermissionRules().AccessRoles = {R::arRead};
        action->UpdateVisibility(true, true);
        EXPECT_TRUE(action->isVisible());
        action->PermissionRules().AccessRoles = {R::arRead, R::arWrite};
        action->UpdateVisibility(true, true);
        EXPECT_FALSE(action->PermissionGranted());
        action->UpdateVisibility(true, false);
        EXPECT_TRUE(action->isVisible());
        action->PermissionRules().Blocked = true;
        action->UpdateVisibility(true, false);
        EXPECT_FALSE(action->isVisible());
    }
}

TEST(ZeLayoutDesignerTest, CarriesItsPanelWhileThePanelLives)
{
    TZeLayoutDesigner action(QStringLiteral("Layout-Designer"), nullptr);
    EXPECT_EQ(action.LayoutPanel(), nullptr);
    auto panel = std::make_unique<TLayoutPanel>();
    // The action only refers to the panel; the test keeps ownership. Once the panel is deleted,
    // LayoutPanel gives null instead of a dangling pointer.
    action.SetLayoutPanel(panel.get());
    EXPECT_EQ(action.LayoutPanel(), panel.get());
    panel.reset();
    EXPECT_EQ(action.LayoutPanel(), nullptr);
}

// A widget with fixed answers to the edit queries, recording the commands it receives.
class AnsweringWidget : public QWidget, public IEditQuery {
public:
    // Each flag answers one query and starts out false, so a test turns on just what it needs.
    // Paste special has no flag of its own and goes with paste.
    bool copy = false, cut = false, paste = false, selectAll = false;
    QStringList commands;
    bool CanCopy() const override { return copy; }
    bool CanCut() const override { return cut; }
    bool CanPaste() const override { return paste; }
    bool CanSelectAll() const override { return selectAll; }
    void Copy() override { commands << QStringLiteral("copy"); }
    void Cut() override { commands << QStringLiteral("cut"); }
    void Paste() override { commands << QStringLiteral("paste"); }
    void PasteSpecial() override { commands << QStringLiteral("paste special"); }
    void SelectAll() override { commands << QStringLiteral("select all"); }
};

// A grid that lets its in-place editors cut and paste.
class AnsweringView : public QTableView, public IEditQuery {
public:
    // Only cut and paste depend on the view: an in-place editor offers copy and select all even in
    // a table view without answers, but cut and paste just where the view allows them.
    bool CanCut() const override { return true; }
    bool CanPaste() const override { return true; }
};

// One of each edit action, in the order of the expectation strings below.
struct EditActions {
    TZeUndo undo;
    TZeRedo redo;
    TZeCut cut;
    TZeCopy copy;
    TZePaste paste;
    TZePasteSpecial pasteSpecial;
    TZeSelectAll selectAll;

    // The enabled actions on the target: "u" undo, "r" redo, "x" cut, "c" copy, "v" paste,
    // "s" paste special, "a" select all, "-" for each disabled one.
    QString enabledOn(QWidget* target)
    {
        // The letters come out in this order, so it must match the expectation strings. A line
        // edit with typed text and no selection gives u---vsa.
        const std::pair<TZeEditAction*, char> actions[] = {{&undo, 'u'}, {&redo, 'r'}, {&cut, 'x'},
                                                          {&copy, 'c'}, {&paste, 'v'}, {&pasteSpecial, 's'},
                                                          {&selectAll, 'a'}};
        QString result;
        for (const auto& [action, letter] : actions) {
            // The enabled state belongs to the last target seen, so it must be updated before
            // being read.
            action->UpdateTarget(target);
            result += action->isEnabled() ? QLatin1Char(letter) : QLatin1Char('-');
        }
        return result;
    }
};

QLineEdit* selectedLineEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    // The selection makes cut and copy available. Text given to the constructor leaves no undo
    // step, so undo stays off.
    edit->selectAll();
    return edit;
}

TEST(ZeEditActionTest, EnablingFollowsTheTargetAndItsAnswers)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("Ablage"));
    // Never shown: UpdateTarget is handed its widget, so focus plays no part. The window owns the
    // widgets made below.
    QWidget window;

    auto* typed = new QLineEdit(&window);
    // insert counts as an edit and can be undone, unlike text set through the constructor.
    typed->insert(QStringLiteral("getippt"));
    auto* undone = new QTextEdit(&window);
    undone->insertPlainText(QStringLiteral("getippt"));
    // Undoing the only change empties the text and leaves one step for redo, hence -r--vs-.
    undone->undo();
    auto* listCombo = new QComboBox(&window);
    listCombo->addItems({QStringLiteral("Nord"), QStringLiteral("Süd")});
    auto* editCombo = new QComboBox(&window);
    editCombo->setEditable(true);
    editCombo->addItem(QStringLiteral("Nord"));
    editCombo->lineEdit()->selectAll();
    auto* emptyCombo = new QComboBox(&window);
    emptyCombo->setEditable(true);
    auto* selectedText = new QTextEdit(&window);
    // setPlainText resets the undo history, so undo stays disabled although the text changed.
    selectedText->setPlainText(QStringLiteral("Notiz"));
    selectedText->selectAll();
    auto* spin = new QSpinBox(&window);
    spin->setValue(3);
    auto* readOnly = selectedLineEdit(&window, QStringLiteral("fest"));
    readOnly->setReadOnly(true);
    auto* readOnlyTyped = new QTextEdit(&window);
    readOnlyTyped->insertPlainText(QStringLiteral("getippt"));
    readOnlyTyped->setReadOnly(true);
    auto* plainView = new QTableView(&window);
    auto* answering = new AnsweringWidget;
    answering->setParent(&window);
    answering->copy = answering->paste = true;
    auto* answeringAll = new AnsweringWidget;
    answeringAll->setParent(&window);
    answeringAll->cut = answeringAll->selectAll = true;
    auto* answeringView = new AnsweringView;
    answeringView->setParent(&window);
    auto* note = new TZeRichEdit(&window);
    note->setPlainText(QStringLiteral("Notiz"));
    note->selectAll();
    auto* readOnlyNote = new TZeRichEdit(&window);
    readOnlyNote->setPlainText(QStringLiteral("Notiz"));
    readOnlyNote->selectAll();
    readOnlyNote->setReadOnly(true);
    auto* tree = new TZeTreeView(&window);
    tree->OriItems.Assign({QStringLiteral("Kunden"), QStringLiteral("Kunden\\Nord")});
    tree->Reset();
    // Nodes exist only after Reset, so the lookup by path has to follow it.
    tree->FindNode(QStringLiteral("Kunden\\Nord"))->setSelected(true);
    // Nothing is selected here: select all needs only multi-selection, while copy needs a selected
    // node.
    auto* multiTree = new TZeTreeView(&window);
    multiTree->SetMultiSelect(true);
    multiTree->OriItems.Assign({QStringLiteral("Kunden")});
    multiTree->Reset();
    auto* editingTree = new TZeTreeView(&window);
    editingTree->OriItems.Assign({QStringLiteral("Kunden")});
    editingTree->Reset();
    QTreeWidgetItem* editedNode = editingTree->topLevelItem(0);
    // A QTreeWidgetItem is not editable by default, and editItem opens an editor only for one that
    // is. The line edit it creates is a child of the viewport, which is where the search below
    // looks.
    editedNode->setFlags(editedNode->flags() | Qt::ItemIsEditable);
    editingTree->editItem(editedNode);
    auto* nodeEditor = editingTree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(nodeEditor);
    nodeEditor->selectAll();

    struct Case {
        const char* name;
        QWidget* target;
        const char* enabled;
    };
    const Case cases[] = {
        {"empty line edit", new QLineEdit(&window), "----vs-"},
        {"line edit with a selection", selectedLineEdit(&window, QStringLiteral("Text")), "--xcvsa"},
        {"typed line edit", typed, "u---vsa"},
        // Cut and paste are offered; the command itself leaves the text alone (see below).
        {"read-only line edit with a selection", readOnly, "--xcvsa"},
        {"read-only text edit with a change to undo", readOnlyTyped, "----vsa"},
        {"text edit after undo", undone, "-r--vs-"},
        {"empty text edit", new QTextEdit(&window), "----vs-"},
        {"text edit with a selection", selectedText, "--xcvsa"},
        {"list-style combo box", listCombo, "-------"},
        {"editable combo box with a selection", editCombo, "--xcvsa"},
        {"empty editable combo box", emptyCombo, "----vs-"},
        {"spin box (its inner edit)", spin, "----vsa"},
        {"view without answers", plainView, "-------"},
        {"widget answering copy and paste", answering, "---cvs-"},
        {"widget answering cut and select all", answeringAll, "--x---a"},
        {"in-place editor of a view without answers", selectedLineEdit(plainView->viewport(), QStringLiteral("Zelle")),
         "---c--a"},
        {"in-place editor of an answering view", selectedLineEdit(answeringView->viewport(), QStringLiteral("Zelle")),
         "--xcvsa"},
        {"note editor with a selection", note, "--xcvsa"},
        {"read-only note editor with a selection", readOnlyNote, "---c--a"},
        {"tree view with a selected node", tree, "---c---"},
        {"multi-selection tree view", multiTree, "------a"},
        {"in-place editor of a tree view", nodeEditor, "--xcvsa"},
    };
    // The same seven actions meet each target in turn, so every update must also switch off what
    // the last target had enabled.
    EditActions actions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actions.enabledOn(c.target), QString::fromLatin1(c.enabled));
    }

    // Without text on the clipboard nothing can be pasted, whatever the target. A file copied in
    // a file manager is no text, although Qt offers its address as one.
    auto* binary = new QMimeData;
    binary->setData(QStringLiteral("application/octet-stream"), QByteArray("x"));
    auto* copiedFile = new QMimeData;
    copiedFile->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/brief.pdf"))});
    // The clipboard takes ownership on setMimeData and deletes its former data, so the formats are
    // read before the handover and nothing is deleted here.
    for (QMimeData* data : {binary, copiedFile}) {
        SCOPED_TRACE(data->formats().join(u' ').toStdString());
        QGuiApplication::clipboard()->setMimeData(data);
        // These three targets all offered paste in the table above, so the refusal is due to the
        // clipboard.
        for (QWidget* target : {cases[0].target, static_cast<QWidget*>(editCombo), static_cast<QWidget*>(note)}) {
            for (TZeEditAction* action : std::initializer_list<TZeEditAction*>{&actions.paste, &actions.pasteSpecial}) {
                action->UpdateTarget(target);
                EXPECT_FALSE(action->isEnabled()) << target->metaObject()->className();
            }
        }
    }
}

TEST(ZeEditActionTest, PasteSpecialTakesNoFileCopiedInAFileManager)
{
    QWidget window;
    auto* edit = new QLineEdit(QStringLiteral("Text"), &window);
    auto* note = new TZeRichEdit(&window);
    note->setPlainText(QStringLiteral("Notiz"));
    auto* copiedFile = new QMimeData;
    copiedFile->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/brief.pdf"))});
    QGuiApplication::clipboard()->setMimeData(copiedFile);

    TZePasteSpecial pasteSpecial;
    // No Update comes first, so refusing the file's address is up to the command itself.
    pasteSpecial.ExecuteTarget(edit);
    pasteSpecial.ExecuteTarget(note);
    // Lets pending commands act; without it the unchanged texts would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("Text"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Notiz"));

    // A text that comes with the file is taken.
    auto* withText = new QMimeData;
    withText->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/brief.pdf"))});
    withText->setText(QStringLiteral(" mit Text"));
    QGuiApplication::clipboard()->setMimeData(withText);
    // Both cursors go to the end, so the pasted text is appended.
    edit->end(false);
    note->moveCursor(QTextCursor::End);
    pasteSpecial.ExecuteTarget(edit);
    pasteSpecial.ExecuteTarget(note);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("Text mit Text"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Notiz mit Text"));
}

TEST(ZeEditActionTest, ActsOnTheFocusedWidgetOnlyWhenTheEventLoopTurns)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(QStringLiteral("Hallo Welt"));
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->addItem(QStringLiteral("Nord"));
    auto* note = new TZeRichEdit;
    auto* answering = new AnsweringWidget;
    answering->setFocusPolicy(Qt::StrongFocus);
    answering->paste = true;
    for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, note, answering})
        layout->addWidget(w);
    window.show();
    // Focus exists only in the active window, and run checks QApplication::focusWidget.
    QApplication::setActiveWindow(&window);

    EditActions actions;
    // Updates and runs the action on the widget, checking that nothing happened before the
    // event loop turned.
    auto run = [](TZeEditAction& action, QWidget* target, const std::function<QString()>& state) {
        // A failed ASSERT in here leaves just the lambda, so the test goes on to its next checks.
        target->setFocus();
        // A widget with a focus proxy passes the focus on, so the proxy is expected in its place.
        ASSERT_EQ(QApplication::focusWidget(), target->focusProxy() ? target->focusProxy() : target);
        action.Update();
        ASSERT_TRUE(action.isEnabled());
        // Read after Update and before trigger, so a difference seen right after trigger could
        // come only from the command acting too early.
        const QString before = state();
        action.trigger();
        EXPECT_EQ(state(), before);
        QCoreApplication::processEvents();
    };

    clipboard->clear();
    // Starts at index 6, after "Hallo ", and covers the four letters of Welt.
    edit->setSelection(6, 4);
    run(actions.cut, edit, [edit] { return edit->text(); });
    EXPECT_EQ(edit->text(), QStringLiteral("Hallo "));
    EXPECT_EQ(clipboard->text(), QStringLiteral("Welt"));

    run(actions.undo, edit, [edit] { return edit->text(); });
    EXPECT_EQ(edit->text(), QStringLiteral("Hallo Welt"));

    // Select all leaves the text alone, so the state watched here is the inner edit's selection.
    run(actions.selectAll, combo, [combo] { return combo->lineEdit()->selectedText(); });
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("Nord"));

    auto* formatted = new QMimeData;
    // The same word in two formats: paste special takes the plain text, paste the bold one.
    formatted->setHtml(QStringLiteral("<b>fett</b>"));
    formatted->setText(QStringLiteral("fett"));
    clipboard->setMimeData(formatted);
    run(actions.pasteSpecial, note, [note] { return note->toPlainText(); });
    EXPECT_EQ(note->toPlainText(), QStringLiteral("fett"));
    // charFormat describes the character before the cursor. Selecting all puts the cursor behind
    // the pasted word, so its weight is read.
    note->selectAll();
    EXPECT_NE(note->textCursor().charFormat().fontWeight(), QFont::Bold);
    note->clear();
    run(actions.paste, note, [note] { return note->toPlainText(); });
    note->selectAll();
    EXPECT_EQ(note->textCursor().selectedText(), QStringLiteral("fett"));
    EXPECT_EQ(note->textCursor().charFormat().fontWeight(), QFont::Bold);

    run(actions.pasteSpecial, answering, [answering] { return answering->commands.join(u','); });
    EXPECT_EQ(answering->commands, QStringList{QStringLiteral("paste special")});

    // An action with its own handler runs that, not the widget's command.
    int runs = 0;
    actions.paste.SetHandler([&runs] { ++runs; });
    // answering still has the focus, so its command would be recorded if the handler did not
    // replace it; the count stays at one.
    actions.paste.trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(answering->commands.size(), 1);

    // Even when asked to, a read-only edit keeps its text.
    auto* fixed = selectedLineEdit(&window, QStringLiteral("fest"));
    fixed->setReadOnly(true);
    // The table above shows cut and paste enabled on a read-only line edit, so the text is kept by
    // the command and not by a disabled action.
    actions.cut.ExecuteTarget(fixed);
    actions.paste.ExecuteTarget(fixed);
    actions.pasteSpecial.ExecuteTarget(fixed);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixed->text(), QStringLiteral("fest"));

    // A command whose widget is gone before the loop turns is dropped.
    auto* gone = new QLineEdit(QStringLiteral("weg"), &window);
    gone->show();
    gone->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), gone);
    actions.selectAll.Update();
    ASSERT_TRUE(actions.selectAll.isEnabled());
    actions.selectAll.trigger();
    // Deleted with the command still pending. Turning the loop must then find the widget gone and
    // do nothing.
    delete gone;
    QCoreApplication::processEvents();

    // Without a focused widget the actions are disabled.
    edit->setFocus();
    // The selection enables copy first, so that the later disabling can be put down to the lost
    // focus.
    edit->selectAll();
    actions.copy.Update();
    ASSERT_TRUE(actions.copy.isEnabled());
    window.hide();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    actions.copy.Update();
    EXPECT_FALSE(actions.copy.isEnabled());
}

TEST(ZeEditActionTest, TreeViewCopiesTheLinesOfItsSelection)
{
    TZeTreeView tree;
    tree.SetMultiSelect(true);
    // Puts an empty node in front, so topLevelItem(0) below belongs to no line and gives nothing
    // to copy.
    tree.SetFirstNodeType(zetvfnEmptyItem);
    tree.OriItems.Assign({QStringLiteral("Kunden"), QStringLiteral("Kunden\\Nord"), QStringLiteral("Lieferanten")});
    tree.Reset();
    EXPECT_FALSE(tree.CanCopy());
    tree.topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(tree.CanCopy());
    tree.FindNode(QStringLiteral("Kunden\\Nord"))->setSelected(true);
    tree.FindNode(QStringLiteral("Lieferanten"))->setSelected(true);
    ASSERT_TRUE(tree.CanCopy());
    tree.Copy();
    // Each selected line is copied in full, path included, one per row; the empty node, still
    // selected, adds nothing.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kunden\\Nord\nLieferanten"));
    // Kunden\Nord lies below Kunden, so the tree is opened before SelectAll. The four are the
    // empty node and the three lines.
    tree.expandAll();
    tree.SelectAll();
    EXPECT_EQ(tree.selectedItems().size(), 4);
}

}  // namespace
}  // namespace zv
