// Units: select_string_logic (filter, selection text), form_select_string (dialogs).
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/ui/form_select_string.h"
#include "foundation/ui/image_lists.h"
#include "foundation/select_string_logic.h"

namespace zv {
namespace {

// The filter is a substring test that ignores case, also for umlauts. "ab" finds "Abc", "xaBy" and
// "ab", but not "a-b" (letters separated), "BA" (wrong order) or "Äb" (Ä is not folded to A). Hits
// keep the order of the input.
TEST(FormsSelectStringLogic, FilterFindsTheLettersSideBySideInAnyCase)
{
    const QStringList strings{"Abc", "xaBy", "a-b", "BA", "Äb", "ab"};
    EXPECT_EQ(FilterStrings(strings, QStringLiteral("ab")), (QStringList{"Abc", "xaBy", "ab"}));
    EXPECT_EQ(FilterStrings(strings, QStringLiteral("äB")), QStringList{"Äb"});
    // An empty filter lets the whole list through, which is what clearing the search field relies
    // on.
    EXPECT_EQ(FilterStrings(strings, QString()), strings);
    EXPECT_TRUE(FilterStrings(strings, QStringLiteral("zz")).isEmpty());
}

TEST(FormsSelectStringLogic, SelectionTextFollowsModeAndFreeText)
{
    // `offered` says whether the free text field is offered at all. When it is not, its content
    // must not reach the result: the third row passes "Neu" and expects "".
    struct Case {
        QStringList selected;
        bool multi;
        bool offered;
        QString freeText;
        QString expected;
    };
    // Items are joined with line breaks and the free text comes last. Trimming applies to the
    // joined text, not to each item: " A " and "B\t" become " A \nB\t" and then "A \nB", so the
    // blank after A stays. Free text made of blanks adds no line.
    const Case cases[] = {
        {{"Beta"}, false, false, "", "Beta"},
        {{}, false, true, "Neu", "Neu"},
        {{}, false, false, "Neu", ""},
        {{"A", "C", "D"}, true, false, "", "A\nC\nD"},
        {{"A", "C"}, true, true, "Neu", "A\nC\nNeu"},
        {{"A", "C"}, true, true, "c", "A\nC"},  // the clicked item copied into the field comes once
        {{" A ", "B\t"}, true, true, "  ", "A \nB"},
        {{}, true, true, "", ""},
    };
    // The rows share one check, so the message carries the selection and the free text to show
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(ComposeSelection(c.selected, c.multi, c.offered, c.freeText), c.expected)
            << c.selected.join('|').toStdString() << " / " << c.freeText.toStdString();
}

// Runs the real dialog behind the seam; `interact` gets the dialog once it is shown.
class FormsSelectString : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The images are set before a dialog is built, because the tests expect an icon on the OK
        // button. Both setters return what was in place before, and TearDown puts it back so that
        // nothing keeps pointing at `m_images` after the fixture is gone.
        m_previousImages = SetDModImages(&m_images);
        m_previous = InstallSelectStringDialog();
    }
    void TearDown() override
    {
        InstallSelectStringHandler(m_previous);
        SetDModImages(m_previousImages);
    }

    // Must be called before the function that opens the dialog, since that function blocks until
    // the dialog closes. The zero timer fires once events are processed, which is then inside the
    // dialog's modal loop. It fires once, so each dialog needs its own call.
    void whenShown(std::function<void(TFormSelectString&)> interact)
    {
        // `interact` is captured by value because the parameter no longer exists when the timer
        // fires.
        QTimer::singleShot(0, [interact] {
            auto* dialog = qobject_cast<TFormSelectString*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no dialog shown";
                // Any other modal window is closed here, or the blocked call under test would not
                // return.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            interact(*dialog);
            // A failed ASSERT inside `interact` only leaves that lambda, before its click on OK or
            // Cancel. Rejecting the dialog turns this into a test failure instead of a hang.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the test left the dialog open";
                dialog->reject();
            }
        });
    }

    static void keyWithCtrl(TFormSelectString& dialog, Qt::Key key)
    {
        QTest::keyClick(dialog.ListBox, key, Qt::ControlModifier);
    }

    TDModImages m_images;
    TDModImages* m_previousImages = nullptr;
    SelectStringHandler m_previous;
};

// `selection` goes in and out: "beta" preselects "Beta" regardless of case, and after Cancel it
// holds the row selected last. Only the return value tells that the user cancelled.
TEST_F(FormsSelectString, CancelStillHandsBackTheSelectedItem)
{
    whenShown([](TFormSelectString& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Dokumenttyp");
        EXPECT_TRUE(dialog.EditAlternative->isHidden());
        ASSERT_NE(dialog.ListBox->currentItem(), nullptr);
        EXPECT_EQ(dialog.ListBox->currentItem()->text(), "Beta");
        EXPECT_TRUE(dialog.BtnOk->isEnabled());
        EXPECT_EQ(dialog.BtnOk->text(), "&OK");
        EXPECT_EQ(dialog.BtnCancel->toolTip(), "Änderungen verwerfen und Fenster schließen");
        EXPECT_FALSE(dialog.BtnOk->icon().isNull());
        dialog.ListBox->setCurrentRow(2);
        dialog.BtnCancel->click();
    });
    QString selection = QStringLiteral("beta");
    EXPECT_FALSE(SelectStringFromList(QStringList{"Alpha", "Beta", "Gamma"}, QStringLiteral("Dokumenttyp"), selection,
                                      false, false));
    EXPECT_EQ(selection, "Gamma");
}

TEST_F(FormsSelectString, SeveralItemsReorderedComeBackInListOrder)
{
    // The order runs from A B C D to A D B C after two moves up, then MoveItem(3, 2) takes C from
    // row 3 to row 2 and gives A D C B. B was not selected, so the result is A, D, C.
    whenShown([](TFormSelectString& dialog) {
        for (int row : {0, 2, 3})
            dialog.ListBox->item(row)->setSelected(true);
        // The Current flag moves the current row without touching the selected rows, which must
        // all survive until OK.
        dialog.ListBox->setCurrentRow(3, QItemSelectionModel::Current);
        keyWithCtrl(dialog, Qt::Key_Up);   // D goes above C
        keyWithCtrl(dialog, Qt::Key_Up);   // and above B
        EXPECT_EQ(dialog.ListBox->currentItem()->text(), "D");
        EXPECT_TRUE(dialog.ListBox->currentItem()->isSelected());
        dialog.ListBox->setCurrentRow(0, QItemSelectionModel::Current);
        keyWithCtrl(dialog, Qt::Key_Up);   // nothing above the top
        dialog.ListBox->MoveItem(3, 2);      // what a drop of C onto B does
        EXPECT_TRUE(dialog.BtnOk->isEnabled());
        dialog.BtnOk->click();
    });
    QString selection;
    EXPECT_TRUE(SelectStringFromList(QStringList{"A", "B", "C", "D"}, QStringLiteral("Felder"), selection, false, true));
    EXPECT_EQ(selection, "A\nD\nC");

    // `selection` still holds the first dialog's result, and none of its names occur in x, y, z,
    // so the three selected rows come from Ctrl+A.
    whenShown([](TFormSelectString& dialog) {
        keyWithCtrl(dialog, Qt::Key_A);
        EXPECT_EQ(dialog.ListBox->selectedItems().size(), 3);
        dialog.BtnOk->click();
    });
    EXPECT_TRUE(SelectStringFromList(QStringList{"x", "y", "z"}, QStringLiteral("Felder"), selection, false, true));
    EXPECT_EQ(selection, "x\ny\nz");
}

// Positions refer to the caller's unfiltered list. "b" leaves positions 1, 2, 3 in rows 0, 1, 2;
// rows 1 and 2 are selected, and moving the last one up twice gives 3, 1, 2. The result is the
// selected positions in the order shown: 3, then 2.
TEST_F(FormsSelectString, ChosenPositionsSurviveFilteringAndMoving)
{
    whenShown([](TFormSelectString& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Vorlagen");
        dialog.EditSearch->setText(QStringLiteral("b"));
        // Applies the filter directly, so this test does not depend on the search timer.
        dialog.FilterNow();
        ASSERT_EQ(dialog.ListBox->count(), 3);
        for (int row : {1, 2})
            dialog.ListBox->item(row)->setSelected(true);
        dialog.ListBox->setCurrentRow(2, QItemSelectionModel::Current);
        keyWithCtrl(dialog, Qt::Key_Up);
        keyWithCtrl(dialog, Qt::Key_Up);  // the two lines now stand first
        dialog.BtnOk->click();
    });
    // Equal names and a name with a line break are told apart by their positions.
    QList<int> positions;
    EXPECT_TRUE(SelectPositionsFromList(QStringList{"Notiz", "Brief", "Brief", "Zwei\nBlätter"},
                                        QStringLiteral("Vorlagen"), positions));
    EXPECT_EQ(positions, (QList<int>{3, 2}));
}

// Typed text that equals an item, ignoring case, selects that item, and the result takes the
// list's spelling once: "gAMMA" gives "Gamma". Text without a match clears the selection and is
// returned as typed.
TEST_F(FormsSelectString, FreeTextSelectsAMatchingItemOrStandsAlone)
{
    whenShown([](TFormSelectString& dialog) {
        EXPECT_FALSE(dialog.EditAlternative->isHidden());
        EXPECT_FALSE(dialog.BtnOk->isEnabled()) << "nothing chosen yet";
        QTest::keyClicks(dialog.EditAlternative, QStringLiteral("gAMMA"));
        ASSERT_NE(dialog.ListBox->currentItem(), nullptr);
        EXPECT_EQ(dialog.ListBox->currentItem()->text(), "Gamma");
        EXPECT_EQ(dialog.EditAlternative->text(), "gAMMA") << "typing is not overwritten";
        EXPECT_TRUE(dialog.BtnOk->isEnabled());
        dialog.BtnOk->click();
    });
    QString selection;
    EXPECT_TRUE(SelectStringFromList(QStringList{"Alpha", "Gamma"}, QStringLiteral("Wert"), selection, true, false));
    EXPECT_EQ(selection, "Gamma");

    whenShown([](TFormSelectString& dialog) {
        QTest::keyClicks(dialog.EditAlternative, QStringLiteral("Neu"));
        EXPECT_TRUE(dialog.ListBox->selectedItems().isEmpty());
        dialog.BtnOk->click();
    });
    // The variable also sets the preselection, so the "Gamma" of the first dialog must go before
    // the next one opens.
    selection.clear();
    EXPECT_TRUE(SelectStringFromList(QStringList{"Alpha", "Gamma"}, QStringLiteral("Wert"), selection, true, false));
    EXPECT_EQ(selection, "Neu");

    // With an empty list the OK button depends on the text alone, so it must follow each keystroke
    // both ways. Cancelling then replaces the earlier "Neu" with an empty string.
    whenShown([](TFormSelectString& dialog) {
        EXPECT_FALSE(dialog.BtnOk->isEnabled());
        QTest::keyClicks(dialog.EditAlternative, QStringLiteral("x"));
        EXPECT_TRUE(dialog.BtnOk->isEnabled());
        QTest::keyClick(dialog.EditAlternative, Qt::Key_Backspace);
        EXPECT_FALSE(dialog.BtnOk->isEnabled());
        dialog.BtnCancel->click();
    });
    EXPECT_FALSE(SelectStringFromList(QStringList{}, QStringLiteral("Wert"), selection, true, false));
    EXPECT_EQ(selection, "");
}

TEST_F(FormsSelectString, FilterRunsAfterTypingStopsAndResetShowsAllAtOnce)
{
    whenShown([](TFormSelectString& dialog) {
        // A short interval keeps the test fast. The count of 4 right after typing shows that
        // keystrokes do not filter by themselves.
        dialog.TimerSearch->setInterval(5);
        QTest::keyClicks(dialog.EditSearch, QStringLiteral("ab"));
        EXPECT_EQ(dialog.ListBox->count(), 4) << "not before the timer fires";
        // qWaitFor processes events while it waits, which the timer needs in order to fire.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.ListBox->count() == 2; }, 2000));
        EXPECT_EQ(dialog.ListBox->item(0)->text(), "Abc");
        EXPECT_EQ(dialog.ListBox->item(1)->text(), "xaBy");
        // Reset must also leave the timer stopped, or a pending run would filter again after the
        // full list is back.
        dialog.BtnResetSearch->trigger();
        EXPECT_EQ(dialog.EditSearch->text(), "");
        EXPECT_EQ(dialog.ListBox->count(), 4);
        EXPECT_FALSE(dialog.TimerSearch->isActive());
        dialog.BtnCancel->click();
    });
    QString selection;
    SelectStringFromList(QStringList{"Abc", "xaBy", "a b", "Bar"}, QStringLiteral("Filter"), selection, false, false);
}

TEST_F(FormsSelectString, IndexAndSearchDialogsGiveTheChosenIndex)
{
    // This overload returns a row index and preselects the first row, with neither a search field
    // nor a free text field.
    whenShown([](TFormSelectString& dialog) {
        EXPECT_TRUE(dialog.EditSearch->isHidden());
        EXPECT_TRUE(dialog.EditAlternative->isHidden());
        EXPECT_EQ(dialog.ListBox->currentRow(), 0);
        dialog.ListBox->setCurrentRow(2);
        dialog.BtnOk->click();
    });
    EXPECT_EQ(SelectStringFromList(QStringList{"a", "b", "c"}, QStringLiteral("Wahl")), 2);

    // Row 0 is preselected here too, yet Cancel gives -1, so a cancelled dialog cannot be mistaken
    // for a choice of the first item.
    whenShown([](TFormSelectString& dialog) { dialog.BtnCancel->click(); });
    EXPECT_EQ(SelectStringFromList(QStringList{"a", "b", "c"}, QStringLiteral("Wahl")), -1);

    whenShown([](TFormSelectString& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Suchergebnis");
        EXPECT_EQ(dialog.BtnOk->text(), "&Suchen");
        EXPECT_EQ(dialog.BtnOk->toolTip(), "Suchen");
        EXPECT_EQ(dialog.BtnCancel->toolTip(), "Fenster schließen");
        EXPECT_EQ(dialog.width(), 400);
        // The double click alone has to accept the dialog, as no button is pressed. The events go
        // to the viewport because item views receive mouse input there, and visualItemRect uses
        // its coordinates.
        QListWidgetItem* item = dialog.ListBox->item(1);
        const QPoint centre = dialog.ListBox->visualItemRect(item).center();
        QTest::mouseClick(dialog.ListBox->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(dialog.ListBox->viewport(), Qt::LeftButton, {}, centre);
    });
    EXPECT_EQ(SelectStringForSearch(QStringList{"Rechnung 1", "Rechnung 2"}), 1);
}

}  // namespace
}  // namespace zv
