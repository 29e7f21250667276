// Unit: tree_combo_box (the unbound and the data-bound tree combo box).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QTemporaryDir>
#include <QWheelEvent>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/pick_item_ex.h"
#include "tests/forms/tree_combo_fixture.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using TreeComboBox = test::TreeComboWindow<TTreeComboBox>;

// Sends one wheel event straight to the widget. The rotation is in eighths of a degree, where 120
// is one notch of a common mouse wheel; negative values turn towards the user.
void turnWheel(QWidget* widget, int rotation)
{
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, rotation),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// The box refuses typing while it is set read-only or takes only a choice, whatever the order of
// the setters.
void expectReadOnlyWhateverTheOrder(TCustomTreeComboBox& box)
{
    // The steps build on each other and must keep their order. Two conditions act independently:
    // turning the own setting off changes nothing while the style allows only a choice, and the
    // editable style changes nothing while the own setting is on. The box becomes editable only in
    // the fifth step, when both are gone.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool readOnly;
    } steps[] = {
        {"choice only", [&] { box.SetStyle(csDropDownList); }, true},
        {"own setting off", [&] { box.SetReadOnly(false); }, true},
        {"own setting on", [&] { box.SetReadOnly(true); }, true},
        {"editable style", [&] { box.SetStyle(csSimple); }, true},
        {"own setting off again", [&] { box.SetReadOnly(false); }, false},
        {"choice only by name", [&] { box.SetStyleByName(QStringLiteral("tcsDropDownList")); }, true},
        {"editable style again", [&] { box.SetStyle(csDropDown); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(box.isReadOnly(), step.readOnly);
    }
}

TEST_F(TreeComboBox, ReadOnlyWhateverTheOrderOfStyleAndSetting)
{
    expectReadOnlyWhateverTheOrder(*box);
}

TEST_F(TreeComboBox, OpensAndClosesByButtonAltDownAndF4)
{
    setLines({"Kunden", "Kunden\\Nord", "Lieferanten"});
    std::vector<int> keyDowns;
    box->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { keyDowns.push_back(key); };
    // Spelled differently from the line "Kunden\\Nord": the line is found without regard to case,
    // and the text keeps its own spelling until something is picked.
    box->setText(QStringLiteral("kunden\\NORD"));

    box->Btn()->click();
    ASSERT_TRUE(box->IsTreeOpen());
    EXPECT_EQ(tree()->currentItem(), node(1));
    EXPECT_TRUE(node(1)->isSelected());
    // The same combination that opens a closed tree closes an open one.
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(box->IsTreeOpen());
    key(Qt::Key_F4);
    EXPECT_TRUE(box->IsTreeOpen());
    key(Qt::Key_F4);  // the edit's own handling
    EXPECT_TRUE(box->IsTreeOpen());
    // Of the two F4 presses only the second is reported. The first opened the tree and did not get
    // as far as the edit's own key handling.
    EXPECT_EQ(std::count(keyDowns.begin(), keyDowns.end(), int(Qt::Key_F4)), 1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(box->IsTreeOpen());
    // Opening, closing and Escape are not picks, so nothing is reported although a node was
    // selected meanwhile.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(box->text(), QStringLiteral("kunden\\NORD"));

    // A text that is no line leaves the selection as it is; leaving the box closes the tree.
    box->setText(QStringLiteral("Nord"));
    box->Btn()->click();
    // A line is the whole path. "Nord" is only the last part of "Kunden\\Nord" and so matches
    // nothing.
    EXPECT_EQ(tree()->currentItem(), node(1));
    other->setFocus();
    EXPECT_FALSE(box->IsTreeOpen());
}

TEST_F(TreeComboBox, OpeningMarksTheLinesOfTheText)
{
    // Check boxes need both switches: multiple selection on the box and the check box mode on the
    // tree. With the first alone, the selected rows hold the values, as in the second half of the
    // test.
    box->SetMultiSelect(true);
    tree()->SetMultiSelectCB(true);
    setLines({"A", "B", "C"});
    box->setText(QStringLiteral("A; b"));
    box->ToggleTree();
    EXPECT_EQ(checkedLines(), QStringList({"A", "B"}));
    box->CloseTree();

    tree()->SetMultiSelectCB(false);
    setLines({"A", "B", "C"});
    // Neither the order of the values nor the unknown X matters: A and C are selected, and X is
    // passed over.
    box->setText(QStringLiteral("C; A; X"));
    box->ToggleTree();
    EXPECT_TRUE(node(0)->isSelected());
    EXPECT_FALSE(node(1)->isSelected());
    EXPECT_TRUE(node(2)->isSelected());
}

TEST_F(TreeComboBox, TheCategoryFieldOpensWithBookkeepingExpanded)
{
    // The first line is expanded when the hint names the category field, in any case and with or
    // without a description after the bar. The last row has the right hint but no line below
    // Buchhaltung, so there is nothing to expand.
    struct Case {
        const char* hint;
        QStringList lines;
        bool expanded;
    } cases[] = {
        {"Category", {"Buchhaltung", "Buchhaltung\\Belege", "Vertrag"}, true},
        {"category|Kategorie (Datenfeld category)", {"BUCHHALTUNG", "BUCHHALTUNG\\Belege"}, true},
        {"project|Projekt", {"Buchhaltung", "Buchhaltung\\Belege"}, false},
        {"category", {"Buchhaltung", "Vertrag"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        box->setToolTip(QString::fromUtf8(c.hint));
        setLines(c.lines);
        box->ToggleTree();
        EXPECT_EQ(node(0)->isExpanded(), c.expanded);
        // Without this the next round's ToggleTree would close the tree instead of opening it.
        box->CloseTree();
    }
}

TEST_F(TreeComboBox, PickingWithTheMouseInSingleSelection)
{
    // The object attached to the third line carries the image number that the box must show once
    // that line is picked.
    auto imaged = std::make_shared<TPickItemEx>();
    imaged->ImageIndex = 4;
    tree()->OriItems.Add(QStringLiteral("Kunden"));
    tree()->OriItems.Add(QStringLiteral("Kunden\\Nord"));
    tree()->OriItems.Add(QStringLiteral("Lieferanten"), imaged);
    tree()->SetExtendedItems(true);
    tree()->Reset();
    box->ToggleTree();

    // Kunden is collapsed: the third row is empty.
    pressTree(QPoint(tree()->viewport()->width() / 2, tree()->viewport()->height() - 2));
    EXPECT_TRUE(box->IsTreeOpen());
    EXPECT_TRUE(changes.empty());
    const QRect kunden = tree()->visualItemRect(node(0));
    // Half an indentation to the left of the item lies its branch arrow. A press there expands the
    // node and must not count as a pick.
    pressTree(QPoint(kunden.left() - tree()->indentation() / 2, kunden.center().y()));
    EXPECT_TRUE(node(0)->isExpanded());
    EXPECT_TRUE(box->IsTreeOpen());
    EXPECT_TRUE(changes.empty());

    pressTree(textOf(node(2)));
    EXPECT_FALSE(box->IsTreeOpen());
    EXPECT_EQ(box->text(), QStringLiteral("Lieferanten"));
    EXPECT_EQ(box->ImageIndex(), 4);
    ASSERT_EQ(changes.size(), 1u);
    // A pick with the mouse names the tree as sender; picks by key or wheel name the box.
    EXPECT_EQ(changes[0].sender, tree());
    EXPECT_EQ(changes[0].item, QStringLiteral("Lieferanten"));

    // A press outside the tree closes it and goes nowhere else.
    box->ToggleTree();
    // Sent directly to the other widget, which must not gain the focus: the press is used up by
    // closing the tree.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), other->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(other, &press);
    EXPECT_FALSE(box->IsTreeOpen());
    EXPECT_FALSE(other->hasFocus());
}

TEST_F(TreeComboBox, CheckBoxPressKeepsTheTreeOpenATextPressChecksAndCloses)
{
    // In check box mode the place of the press decides. The box toggles its line and leaves the
    // tree open for more; the text checks its line, keeps the others and closes the tree.
    box->SetMultiSelect(true);
    tree()->SetMultiSelectCB(true);
    setLines({"AAA", "BBB", "CCC"});
    box->ToggleTree();
    pressTree(checkBoxOf(node(0)));
    EXPECT_TRUE(box->IsTreeOpen());
    EXPECT_EQ(box->text(), QStringLiteral("AAA"));
    pressTree(checkBoxOf(node(2)));
    EXPECT_EQ(box->text(), QStringLiteral("AAA; CCC"));
    pressTree(checkBoxOf(node(2)));
    EXPECT_EQ(box->text(), QStringLiteral("AAA"));
    pressTree(textOf(node(1)));
    EXPECT_FALSE(box->IsTreeOpen());
    EXPECT_EQ(box->text(), QStringLiteral("AAA; BBB"));
    // Two checks, one uncheck and the press on the text: each of the four is reported, the removal
    // of a value included.
    EXPECT_EQ(changes.size(), 4u);

    // A line that would make the text too long is left out; the text shown is not cut.
    box->SetMaxLength(5);
    // Setting the limit does not touch the eight characters already shown; it takes effect when
    // the text is next put together from the lines.
    EXPECT_EQ(box->text(), QStringLiteral("AAA; BBB"));
    box->ToggleTree();
    pressTree(checkBoxOf(node(2)));
    // All three lines stay checked while the text holds fewer. "AAA" has 3 characters and fits
    // into 5; adding "; BBB" or "; CCC" would make 8, so neither is taken.
    EXPECT_EQ(checkedLines(), QStringList({"AAA", "BBB", "CCC"}));
    EXPECT_EQ(box->text(), QStringLiteral("AAA"));
}

TEST_F(TreeComboBox, CtrlKeepsTheTreeOpenInRowMultiSelection)
{
    box->SetMultiSelect(true);
    setLines({"A", "B", "C"});
    box->ToggleTree();
    // Presses the text of a line and checks the resulting text and whether the tree stayed open.
    // The calls below depend on the selection left by the one before.
    const auto click = [&](int line, Qt::KeyboardModifiers modifiers, const char* text, bool open) {
        SCOPED_TRACE(testing::Message() << "line " << line << " to " << text);
        pressTree(textOf(node(line)), modifiers);
        EXPECT_EQ(box->text().toStdString(), text);
        EXPECT_EQ(box->IsTreeOpen(), open);
    };
    click(0, Qt::ControlModifier, "A", true);
    click(2, Qt::ControlModifier, "A; C", true);
    click(2, Qt::ControlModifier, "A", true);     // unselected again: the one left
    click(2, Qt::ControlModifier, "A; C", true);
    click(1, Qt::NoModifier, "B", false);

    // A plain click on a row of the selection takes that row alone.
    box->setText(QStringLiteral("A; C"));
    // Opening turns the text into the selection, so A and C are both selected before the plain
    // click on C.
    box->ToggleTree();
    click(2, Qt::NoModifier, "C", false);
    EXPECT_FALSE(node(0)->isSelected());
}

TEST_F(TreeComboBox, HotTrackingSelectsTheItemUnderTheMouse)
{
    setLines({"A", "B", "C"});
    box->ToggleTree();
    moveOverTree(textOf(node(1)));
    EXPECT_EQ(tree()->currentItem(), node(1));
    EXPECT_TRUE(node(1)->isSelected());
    // Hovering moves the selection only. The text and the event wait for a press.
    EXPECT_TRUE(changes.empty());
    box->CloseTree();

    // Not with check boxes, nor over a row selection of several items or with Ctrl held.
    box->SetMultiSelect(true);
    tree()->SetMultiSelectCB(true);
    setLines({"A", "B", "C"});
    box->ToggleTree();
    moveOverTree(textOf(node(1)));
    // With check boxes the mouse must not even move the current item.
    EXPECT_EQ(tree()->currentItem(), nullptr);
    box->CloseTree();

    tree()->SetMultiSelectCB(false);
    setLines({"A", "B", "C"});
    box->setText(QStringLiteral("A; B"));
    box->ToggleTree();
    moveOverTree(textOf(node(2)));
    // Following the mouse here would throw away the selected rows A and B.
    EXPECT_FALSE(node(2)->isSelected());
    box->setText(QStringLiteral("A"));
    // The new text reaches the selection only when the tree is opened, hence closing and opening
    // again. After that a single row is selected, and Ctrl alone is what holds back the tracking.
    box->CloseTree();
    box->ToggleTree();
    moveOverTree(textOf(node(2)), Qt::ControlModifier);
    EXPECT_FALSE(node(2)->isSelected());
    moveOverTree(textOf(node(2)));
    EXPECT_TRUE(node(2)->isSelected());
    EXPECT_FALSE(node(0)->isSelected());
}

TEST_F(TreeComboBox, KeysWalkAndPickTheTree)
{
    setLines({"A", "A\\B", "A\\C", "D"});
    // Each step starts from the text, selection and expansion the previous one left, so a step
    // cannot be moved or removed alone. The trace prints the key code in hexadecimal, as Qt lists
    // it.
    const auto step = [&](int k, Qt::KeyboardModifiers modifiers, const char* text, bool open) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << k << " to " << text);
        key(k, modifiers);
        EXPECT_EQ(box->text().toStdString(), text);
        EXPECT_EQ(box->IsTreeOpen(), open);
    };
    step(Qt::Key_Down, Qt::NoModifier, "A", false);        // nothing selected: the first node
    step(Qt::Key_Down, Qt::NoModifier, "A\\B", false);     // closed: the next node in tree order
    EXPECT_TRUE(node(0)->isExpanded());                    // a selected node is shown
    step(Qt::Key_Up, Qt::NoModifier, "A", false);
    step(Qt::Key_Up, Qt::NoModifier, "A", false);          // the first stays
    step(Qt::Key_Left, Qt::NoModifier, "A", false);        // closed: the text field's
    step(Qt::Key_Down, Qt::AltModifier, "A", true);
    step(Qt::Key_Left, Qt::NoModifier, "A", true);         // collapses
    EXPECT_FALSE(node(0)->isExpanded());
    // A was just collapsed, so its children are skipped. On the closed box the same key went from
    // A to "A\\B" and expanded A.
    step(Qt::Key_Down, Qt::NoModifier, "D", true);         // open: the next visible node
    step(Qt::Key_Down, Qt::NoModifier, "D", true);         // no next node
    step(Qt::Key_Up, Qt::NoModifier, "A", true);
    step(Qt::Key_Right, Qt::NoModifier, "A", true);        // expands
    EXPECT_TRUE(node(0)->isExpanded());
    step(Qt::Key_Right, Qt::NoModifier, "A\\B", true);     // the first child
    step(Qt::Key_Down, Qt::NoModifier, "A\\C", true);
    step(Qt::Key_Left, Qt::NoModifier, "A", true);         // the parent
    // A is still expanded from the steps above, so this press collapses it. Otherwise Down would
    // go to "A\\B" instead of D.
    step(Qt::Key_Left, Qt::NoModifier, "A", true);
    step(Qt::Key_Down, Qt::NoModifier, "D", true);
    // Empties the text but leaves D selected in the tree. The next key therefore gives D back and
    // does not move up yet.
    box->clear();
    step(Qt::Key_Up, Qt::NoModifier, "D", true);           // an empty text takes the selected node again
    step(Qt::Key_Up, Qt::NoModifier, "A", true);
    step(Qt::Key_Return, Qt::NoModifier, "A", false);
    EXPECT_EQ(changes.back().sender, box);
    // Escape and Left on the closed box must add nothing to the picks counted here.
    const size_t picks = changes.size();
    step(Qt::Key_Escape, Qt::NoModifier, "A", false);
    step(Qt::Key_Left, Qt::NoModifier, "A", false);
    EXPECT_EQ(changes.size(), picks);
}

TEST_F(TreeComboBox, SpaceTogglesTheCheckBoxOfTheSelectedItem)
{
    box->SetMultiSelect(true);
    tree()->SetMultiSelectCB(true);
    setLines({"A", "B"});
    box->ToggleTree();
    // Down only moves the selection in this mode. Had it checked A as well, the following Space
    // would have unchecked it again and the text would be empty.
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_EQ(box->text(), QStringLiteral("A; B"));
    // The second Space on the same line takes B out again, and the tree stays open throughout.
    key(Qt::Key_Space);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    EXPECT_TRUE(box->IsTreeOpen());
}

TEST_F(TreeComboBox, KeyDownEventOnlyFromTheEditsOwnHandling)
{
    setLines({"A"});
    int keyDowns = 0;
    bool swallow = false;
    // The handler gets the key by reference. Setting it to 0 keeps the character out of the text,
    // although the event itself was raised.
    box->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        ++keyDowns;
        if (swallow)
            key = 0;
    };
    QTest::keyClicks(box, QStringLiteral("x"));  // closed: the text field alone
    EXPECT_EQ(keyDowns, 0);
    EXPECT_EQ(box->text(), QStringLiteral("x"));
    box->ToggleTree();
    // With the tree open the character passes through the edit's own handling, which raises the
    // event and then lets it into the text. No line starts with "xy", so completion does not
    // interfere.
    QTest::keyClicks(box, QStringLiteral("y"));
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(box->text(), QStringLiteral("xy"));
    swallow = true;
    QTest::keyClicks(box, QStringLiteral("z"));
    EXPECT_EQ(keyDowns, 2);
    EXPECT_EQ(box->text(), QStringLiteral("xy"));
}

TEST_F(TreeComboBox, WheelPicksTheNextItemTowardsTheUser)
{
    setLines({"A", "B", "C"});
    // With nothing selected, the first notch takes the first line.
    turnWheel(box, -120);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    turnWheel(box, -120);
    EXPECT_EQ(box->text(), QStringLiteral("B"));
    turnWheel(box, 120);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    turnWheel(box, 120);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    // Four notches, four events: the last one found no line above A and is reported even so, with
    // the text unchanged.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes.back().sender, box);

    // No vertical turn picks nothing; small steps add up to a notch.
    const auto wheel = [&](QPoint angle, Qt::ScrollPhase phase) {
        QWheelEvent event(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(box, &event);
    };
    wheel(QPoint(120, 0), Qt::NoScrollPhase);
    wheel(QPoint(0, 0), Qt::ScrollBegin);
    // Three times -30 makes -90, short of the 120 for a notch. The remainder outlives the end of
    // the gesture, so the single -30 further down completes -120 and picks B.
    for (int i = 0; i < 3; ++i)
        wheel(QPoint(0, -30), Qt::ScrollUpdate);
    wheel(QPoint(0, 0), Qt::ScrollEnd);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    EXPECT_EQ(changes.size(), 4u);
    turnWheel(box, -30);
    EXPECT_EQ(box->text(), QStringLiteral("B"));
    ASSERT_EQ(changes.size(), 5u);
    turnWheel(box, 120);
    EXPECT_EQ(box->text(), QStringLiteral("A"));

    // Several values: nothing happens.
    box->SetMultiSelect(true);
    box->setText(QStringLiteral("A; B"));
    turnWheel(box, -120);
    EXPECT_EQ(box->text(), QStringLiteral("A; B"));
    // The sixth event came from turning back to A. The notch over two values added none.
    EXPECT_EQ(changes.size(), 6u);
}

TEST_F(TreeComboBox, TypingCompletesFromTheList)
{
    setLines({"Kunden", "Lieferanten"});
    QTest::keyClicks(box, QStringLiteral("K"));
    EXPECT_EQ(box->text(), QStringLiteral("Kunden"));
    // The completed part is selected, so the next character typed replaces it: "u" leaves "Ku" and
    // completes again, selecting "nden".
    EXPECT_EQ(box->selectedText(), QStringLiteral("unden"));
    EXPECT_EQ(tree()->currentItem(), node(0));
    QTest::keyClicks(box, QStringLiteral("u"));
    EXPECT_EQ(box->text(), QStringLiteral("Kunden"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("nden"));
    QTest::keyClicks(box, QStringLiteral("x"));
    // No line starts with "Kux", so the typed text stays as it is.
    EXPECT_EQ(box->text(), QStringLiteral("Kux"));
    // Completing selects the node in the tree but does not count as a pick.
    EXPECT_TRUE(changes.empty());

    // Several values are never searched.
    box->SetMultiSelect(true);
    // Ends after the separator, where "L" could be completed to Lieferanten if several values were
    // searched.
    box->setText(QStringLiteral("Kunden; "));
    QTest::keyClicks(box, QStringLiteral("L"));
    EXPECT_EQ(box->text(), QStringLiteral("Kunden; L"));
}

TEST_F(TreeComboBox, DropDownListSearchesTheCharactersTypedWithinHalfASecond)
{
    quint32 now = 50000;
    // The search reads its time from this variable, so the pauses are exact and the test does not
    // wait.
    box->SetSearchClock([&now] { return now; });
    box->SetStyle(csDropDownList);
    setLines({"Rechnungen", "Eingang", "Rente"});
    const auto type = [&](quint32 pause, const char* ch, const char* text) {
        SCOPED_TRACE(ch);
        now += pause;
        QTest::keyClicks(box, QString::fromUtf8(ch));
        EXPECT_EQ(box->text().toStdString(), text);
    };
    // The pause counts from the previous key, not from the first. R and E search "RE" and stay on
    // Rechnungen; n after 499 ms extends it to "REn" and finds Rente without regard to case,
    // though 599 ms have passed since R. After exactly 500 ms E starts a new search and finds
    // Eingang. "Ex" fits no line and leaves the choice alone.
    type(1000, "R", "Rechnungen");
    type(100, "E", "Rechnungen");
    type(499, "n", "Rente");
    type(500, "E", "Eingang");
    type(100, "x", "Eingang");  // no line: typed normally into a box that takes no typing
    EXPECT_EQ(tree()->currentItem(), node(1));
}

TEST_F(TreeComboBox, StylesByName)
{
    EXPECT_EQ(box->GetStyleName(), QStringLiteral("tcsDropDown"));
    EXPECT_FALSE(box->isReadOnly());
    for (const char* name : {"tcsDropDownList", "tcsSimple", "tcsDropDown"}) {
        box->SetStyleByName(QString::fromUtf8(name));
        EXPECT_EQ(box->GetStyleName().toStdString(), name);
        EXPECT_EQ(box->isReadOnly(), box->Style() == csDropDownList);
        // A name without the leading t is unknown and must leave the style as it was.
        box->SetStyleByName(QStringLiteral("csDropDownList"));
        EXPECT_EQ(box->GetStyleName().toStdString(), name);
    }
}

TEST_F(TreeComboBox, TheButtonIsASquareAtTheRightEndAndFollowsTheMouseAndTheBox)
{
    box->resize(200, 30);
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // The area inside the frame. With a frame of 2 pixels a box 30 high leaves 26, so the button
    // must be 26 by 26 and end at the right edge of that area.
    const QRect client = box->rect().adjusted(frame, frame, -frame, -frame);
    const QRect button = box->Btn()->geometry();
    EXPECT_EQ(button.width(), button.height());
    EXPECT_EQ(button.right(), client.right());
    EXPECT_EQ(button.top(), client.top());
    EXPECT_EQ(button.height(), client.height());

    using enum TTreeComboButtonState;
    TTreeComboButton* btn = box->Btn();
    const QPointF inside(2, 2);
    // Events go straight to the button, so the states do not depend on where the real mouse
    // pointer is. Entering needs its own event class, which carries positions.
    const auto send = [&](QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent enter(inside, inside, btn->mapToGlobal(inside));
            QApplication::sendEvent(btn, &enter);
        } else if (type == QEvent::Leave) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(btn, &leave);
        } else {
            // A press lists the left button among those held; at the release it is no longer held.
            QMouseEvent mouse(type, inside, btn->mapToGlobal(inside), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(btn, &mouse);
        }
    };
    // A run of states, each step starting from the last. Leaving clears the pressed state along
    // with the hot one. Disabling the box keeps the hot state until the mouse leaves, and a
    // disabled button does not become hot on entering. Enabling gives the normal state even though
    // the mouse came in before: hot needs a new enter event.
    struct Step {
        const char* what;
        std::function<void()> act;
        TTreeComboButtonStates states;
    } steps[] = {
        {"new", [] {}, {bsNormal}},
        {"enter", [&] { send(QEvent::Enter); }, {bsHot}},
        {"press", [&] { send(QEvent::MouseButtonPress); }, {bsHot, bsPressed}},
        {"leave", [&] { send(QEvent::Leave); }, {bsNormal}},
        {"enter", [&] { send(QEvent::Enter); }, {bsHot}},
        {"release", [&] { send(QEvent::MouseButtonRelease); }, {bsHot}},
        {"disable the box", [&] { box->setEnabled(false); }, {bsHot, bsDisabled}},
        {"leave", [&] { send(QEvent::Leave); }, {bsDisabled}},
        {"enter", [&] { send(QEvent::Enter); }, {bsDisabled}},
        {"enable the box", [&] { box->setEnabled(true); }, {bsNormal}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(btn->ButtonStates().bits(), step.states.bits());
    }
    box->CloseTree();
}

// The box bound to the category field of a one-row table.
class DBTreeComboBox : public test::TreeComboWindow<TDBTreeComboBox> {
protected:
    void SetUp() override
    {
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("t.zesl")));
        conn.Open();
        // The declared size 12 becomes the box's length limit. SQLite itself does not enforce it,
        // which lets a test store a longer value.
        conn.ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY, category TEXT(12))"));
        conn.ExecSQL(QStringLiteral("INSERT INTO document VALUES (1, 'Vertrag')"));
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("SELECT * FROM document"));
        query.Open();
        box->SetDataField(&query, QStringLiteral("category"));
        setLines({"Buchhaltung", "Buchhaltung\\Belege", "Vertrag"});
    }

    QString category() { return query.FieldByName(QStringLiteral("category")).AsString(); }

    // Declared in the order they depend on each other. Destruction runs backwards: the query goes
    // first, then the connection, then the directory with the database file.
    QTemporaryDir dir;
    TFDConnection conn;
    TFDQuery query;
};

TEST_F(DBTreeComboBox, AChoiceOnlyBoxRefusesTypedTextAndStillSetsTheFieldByPicking)
{
    EXPECT_EQ(box->text(), QStringLiteral("Vertrag"));
    EXPECT_EQ(box->MaxLength(), 12);
    EXPECT_FALSE(box->isReadOnly());

    box->SetStyle(csDropDownList);
    EXPECT_TRUE(box->isReadOnly());
    box->setCursorPosition(box->text().size());
    QTest::keyClicks(box, QStringLiteral("xy"));
    EXPECT_EQ(box->text(), QStringLiteral("Vertrag"));
    // Refused typing must not put the dataset into edit mode either, or the record would count as
    // being changed.
    EXPECT_EQ(query.State(), dsBrowse);

    box->ToggleTree();
    // Only typing is refused by this style. A pick still starts editing and writes the field; the
    // record is not posted by it, so the state stays dsEdit.
    pressTree(textOf(node(0)));
    EXPECT_EQ(box->text(), QStringLiteral("Buchhaltung"));
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(category(), QStringLiteral("Buchhaltung"));

    box->SetStyle(csDropDown);
    EXPECT_FALSE(box->isReadOnly());
    box->setCursorPosition(box->text().size());
    // "Buchhaltung" has 11 characters, so this one fills the field to its 12.
    QTest::keyClicks(box, QStringLiteral("!"));
    EXPECT_EQ(category(), QStringLiteral("Buchhaltung!"));

    // A line longer than the field is left out: nothing fits, so text and field stay.
    box->ToggleTree();
    node(0)->setExpanded(true);
    // "Buchhaltung\\Belege" has 18 characters. In a box with a single value nothing else is left
    // to take, so the old text stays instead of being emptied.
    pressTree(textOf(node(1)));
    EXPECT_EQ(box->text(), QStringLiteral("Buchhaltung!"));
    EXPECT_EQ(category(), QStringLiteral("Buchhaltung!"));

    box->ClearField();
    EXPECT_TRUE(box->text().isEmpty());
    // Clearing stores null, not an empty string.
    EXPECT_TRUE(query.FieldByName(QStringLiteral("category")).IsNull());
}

TEST_F(DBTreeComboBox, TheFieldSizeLimitsWheelCompletionAndTypingWithoutCuttingTheText)
{
    // 16 characters in a field of 12. The box must show them in full, because the limit applies to
    // new input and not to what is already stored.
    conn.ExecSQL(QStringLiteral("INSERT INTO document VALUES (2, 'Rechnungseingang')"));
    query.Refresh();
    query.Last();
    EXPECT_EQ(box->text(), QStringLiteral("Rechnungseingang"));
    query.First();
    setLines({"Belegsammlung 2024", "Belege", "Vertrag"});

    // The wheel passes over a line that does not fit.
    turnWheel(box, -120);
    EXPECT_EQ(box->text(), QStringLiteral("Vertrag"));
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_TRUE(changes.empty());
    turnWheel(box, -120);
    EXPECT_EQ(box->text(), QStringLiteral("Belege"));
    EXPECT_EQ(category(), QStringLiteral("Belege"));
    turnWheel(box, -120);
    EXPECT_EQ(box->text(), QStringLiteral("Vertrag"));

    // Completion takes the first line that fits.
    box->selectAll();
    // Replaces the selected text. Both lines with B match, but the first is too long, so the
    // second completes it.
    QTest::keyClicks(box, QStringLiteral("B"));
    EXPECT_EQ(box->text(), QStringLiteral("Belege"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("elege"));

    // Drops the selected completion and puts the cursor at the end; otherwise the first digit
    // would replace "elege". Six letters and seven digits make 13 characters, so the 7 is refused.
    box->end(false);
    QTest::keyClicks(box, QStringLiteral("1234567"));
    EXPECT_EQ(box->text(), QStringLiteral("Belege123456"));
    EXPECT_EQ(category(), QStringLiteral("Belege123456"));
}

TEST_F(DBTreeComboBox, AMissingOrReadOnlyFieldTakesNoPickWheelOrSearch)
{
    box->SetStyle(csDropDownList);
    // The cases run on the same box one after the other, so the dataset is closed while the field
    // has already been made read-only. The style is set to choice only beforehand, which makes the
    // typed B a search rather than plain input.
    struct Case {
        const char* what;
        std::function<void()> refuse;
        const char* text;
    } cases[] = {
        {"read-only field", [&] { query.FieldByName(QStringLiteral("category")).SetReadOnly(true); }, "Vertrag"},
        {"closed dataset", [&] { query.Close(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.refuse();
        box->ToggleTree();
        pressTree(textOf(node(0)));
        // The press may not have closed the tree, and the key, wheel and search below are meant
        // for a closed box.
        box->CloseTree();
        key(Qt::Key_Down);
        turnWheel(box, -120);
        QTest::keyClicks(box, QStringLiteral("B"));
        EXPECT_EQ(box->text().toStdString(), c.text);
        // Asks only that editing has not begun, since the two cases end in different states: one
        // dataset is open, the other closed.
        EXPECT_NE(query.State(), dsEdit);
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(DBTreeComboBox, AValueTheDatasetRefusesIsShownAndTheFieldShownAgain)
{
    test::ScriptedSeams ui;
    // Throws before the dataset enters edit mode, so each attempt to change the value fails at its
    // start.
    query.BeforeEdit = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Der Datensatz ist gesperrt.")); };
    // Each attempt below leads to one error dialog, and each dialog gets its answer set
    // beforehand.
    ui.answer(mrOk);
    turnWheel(box, -120);
    ui.answer(mrOk);
    box->end(false);
    QTest::keyClicks(box, QStringLiteral("x"));
    // One dialog for the wheel and one for the typed character. The exception must end there and
    // not leave the event handler.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    for (const TaskDialogRequest& dialog : ui.dialogs())
        EXPECT_EQ(dialog.text, QStringLiteral("Der Datensatz ist gesperrt."));
    EXPECT_EQ(box->text(), QStringLiteral("Vertrag"));
    EXPECT_TRUE(changes.empty());
}

TEST_F(DBTreeComboBox, ReadOnlyWhateverTheOrderOfStyleAndSetting)
{
    expectReadOnlyWhateverTheOrder(*box);
}

TEST_F(DBTreeComboBox, AReadOnlyFieldTakesNoTyping)
{
    // A closed dataset offers no field to write to, so the box refuses typing until it is opened
    // again.
    query.Close();
    EXPECT_TRUE(box->isReadOnly());
    query.Open();
    EXPECT_FALSE(box->isReadOnly());
    query.FieldByName(QStringLiteral("category")).SetReadOnly(true);
    // Editing and cancelling takes the dataset through a change of state after the field was made
    // read-only; the box is checked only after that.
    query.Edit();
    query.Cancel();
    EXPECT_TRUE(box->isReadOnly());
    // ReadOnly is the box's own setting and stays off. isReadOnly is the combined result, here
    // caused by the field alone.
    EXPECT_FALSE(box->ReadOnly());
}

}  // namespace
}  // namespace zv
