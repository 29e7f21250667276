// Unit: form_edit_pick_item and form_edit_pick_item_rules (the pick-item dialog).
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "forms/form_edit_pick_item.h"
#include "foundation/addresses.h"
#include "foundation/colour_text.h"
#include "foundation/settings/configuration.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Each row scripts the answers, runs VerifyEntry on a copy of the text, then compares the result,
// the text left behind, and the texts and help topics of the dialogs in the order they appeared.
// The text is an in-out argument, so a row must state it even when the entry is refused.
TEST(VerifyEntry, ChecksOfANewItemText)
{
    struct Case {
        const char* name;
        QString text;
        QString path;
        // Limit for path and text together; 0 switches the length check off, as the 300-character
        // row shows.
        int fieldSize;
        std::vector<int> answers;  // of the questions asked
        bool expected;
        QString after;             // the text after the check
        QStringList messages;      // the texts shown, in order
        std::vector<int> helps;    // their help topics
        // Rows that leave this out run the extended checks. With false, "a=b" passes without a
        // message, while "(*x" is still refused.
        bool extended = true;
    };
    const QString trimmed = "Leer- und Steuerzeichen am Anfang oder Ende werden entfernt.";
    const QString semicolon =
        "Vermeiden Sie \"; \" im Text, weil dies auch als Trennung für die Mehrfachauswahl dient.\n"
        "Möchten Sie trotzdem fortfahren?";
    const QString braces =
        "Geschweifte Klammern \"{}\" sollten vermieden und nur für Makrovariablen verwendet werden.\n"
        "Möchten Sie trotzdem fortfahren?";
    const QString tooLong =
        "Das Datenbankfeld hat eine maximale Länge von 20 Zeichen. Der eingegebene Eintrag ist zu lang.";
    // Trimming comes first and sticks: " Nord\Süd" loses its blank, then fails on the backslash,
    // and the caller still gets the trimmed text. Notices end with OK, whereas the separator
    // question lets the answer decide, Yes accepting "A; B" and No refusing it. For the length,
    // "Kunden\" takes 7 of the 20 characters, so 13 fit and 14 do not.
    const Case cases[] = {
        {"trimmed", " Nord\t", "", 0, {mrOk}, true, "Nord", {trimmed}, {1904}},
        {"trimmed, then refused", " Nord\\Süd", "", 0, {mrOk, mrOk}, false, "Nord\\Süd",
         {trimmed, "Ungültiges Zeichen \"\\\"."}, {1904, 0}},
        {"delimiter", "Nord\\Süd", "", 0, {mrOk}, false, "Nord\\Süd", {"Ungültiges Zeichen \"\\\"."}, {0}},
        {"separator accepted", "A; B", "", 0, {mrYes}, true, "A; B", {semicolon}, {8210}},
        {"separator refused", "A; B", "", 0, {mrNo}, false, "A; B", {semicolon}, {8210}},
        {"braces refused", "{x}", "", 0, {mrNo}, false, "{x}", {braces}, {1904}},
        {"equals sign", "a=b", "", 0, {mrOk}, false, "a=b", {"Ungültiges Zeichen \"=\"."}, {0}},
        {"comment start", "(*x", "", 0, {mrOk}, false, "(*x", {"Ungültiges Zeichen \"(*\"."}, {0}},
        {"comment start, plain item", "(*x", "", 0, {mrOk}, false, "(*x", {"Ungültiges Zeichen \"(*\"."}, {0}, false},
        {"equals sign, plain item", "a=b", "", 0, {}, true, "a=b", {}, {}, false},
        {"13 characters fit", "abcdefghijklm", "Kunden\\", 20, {}, true, "abcdefghijklm", {}, {}},
        {"14 characters do not", "abcdefghijklmn", "Kunden\\", 20, {mrOk}, false, "abcdefghijklmn", {tooLong}, {0}},
        {"no limit", QString(300, u'x'), "Kunden\\", 0, {}, true, QString(300, u'x'), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so that recorded dialogs and queued answers cannot run over
        // into the next one.
        test::ScriptedSeams ui;
        for (int answer : c.answers)
            ui.answer(answer);
        QString text = c.text;
        EXPECT_EQ(VerifyEntry("category", c.path, text, c.fieldSize, c.extended), c.expected);
        EXPECT_EQ(text, c.after);
        QStringList shown;
        std::vector<int> helps;
        for (const TaskDialogRequest& request : ui.dialogs()) {
            shown << request.text;
            helps.push_back(request.helpContext);
        }
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(helps, c.helps);
    }
}

// One integer carries both unit and amount: negative values count days, values from 0 count years,
// and -1000000 and 1000 stand for no period and an unlimited one. For example, -73000 selects the
// days button with 73000. Each value must survive the round trip through the page unchanged.
TEST(PeriodPage, ValuesShownAndReadBack)
{
    struct Case {
        int value;
        TPeriodPage::Button button;
        // Holds 90 whenever the value is not a number of days, just as the years fall back to 10,
        // so the unselected field still has a usable number.
        int days;
        int years;
    };
    const Case cases[] = {
        {-1000000, TPeriodPage::PeriodNone, 90, 10}, {-1, TPeriodPage::PeriodDays, 1, 10},
        {-73000, TPeriodPage::PeriodDays, 73000, 10}, {0, TPeriodPage::PeriodYears, 90, 0},
        {6, TPeriodPage::PeriodYears, 90, 6},         {200, TPeriodPage::PeriodYears, 90, 200},
        {1000, TPeriodPage::PeriodInfinity, 90, 10},  {10, TPeriodPage::PeriodYears, 90, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TPeriodPage page = PeriodPageOf(c.value, true);
        EXPECT_EQ(page.Checked, c.button);
        EXPECT_EQ(page.Days, c.days);
        EXPECT_EQ(page.Years, c.years);
        EXPECT_EQ(PeriodValueOf(page, true), c.value);
    }
    // With the flag off, days are not available: -30 selects the years button, and a page that has
    // days selected reads back as 10, the years it holds beside its 30 days.
    EXPECT_EQ(PeriodPageOf(-30, false).Checked, TPeriodPage::PeriodYears);
    EXPECT_EQ(PeriodValueOf(PeriodPageOf(-30, true), false), 10);
}

TEST(PickItemHint, MemoLinesAndStoredHint)
{
    // The stored hint spells its line breaks as the literal characters #13#10 and ends every line
    // with them. A final newline in the memo therefore adds no further line, and an empty memo
    // gives an empty hint rather than a lone break.
    EXPECT_EQ(HintFromMemoText("a\nb"), "a#13#10b#13#10");
    EXPECT_EQ(HintFromMemoText("a\nb\n"), "a#13#10b#13#10");
    EXPECT_EQ(HintFromMemoText("Frist"), "Frist#13#10");
    EXPECT_EQ(HintFromMemoText(""), "");
    // The way back yields real CR LF pairs and keeps the last one.
    EXPECT_EQ(HintToMemoText("a#13#10b#13#10"), "a\r\nb\r\n");
}

// Runs the step on the pick-item dialog once it shows.
void onDialog(std::function<void(QDialog& dialog)> step)
{
    // The timer fires only when an event loop runs, so the step has to be queued before the call
    // that opens the dialog. The lambda keeps its own copy of the step because onDialog has
    // returned by then. Each call serves one dialog only.
    QTimer::singleShot(0, [step] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->objectName() == QLatin1String("FormEditPickItem") && dialog->isVisible()) {
                step(*dialog);
                // Leaves before the failure below, which is meant for the case that no matching
                // visible dialog was found.
                return;
            }
        ADD_FAILURE() << "no pick-item dialog";
    });
}

// A missing or wrongly typed child is reported by name, but null is still returned: the fatal
// ASSERT macros cannot be used in a function that returns a value.
template <typename T>
T* child(QDialog& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// GoogleTest builds a new fixture for each test, so every test starts from the values below. The
// edit call changes these members in place, and the tests read the outcome from them.
class FormEditPickItem : public ::testing::Test {
protected:
    bool edit(TPickItemEx* item, bool periods = false)
    {
        // The path has 7 characters and the field size is 20, which leaves 13 for the caption.
        return TFormEditPickItem::EditChoiceListItem("category", "Eintrag ändern", "Kunden\\", value, item, periods,
                                                     period, recogModified, phrases, 20, nullptr);
    }

    test::ScriptedSeams ui;
    QString value = "Nord";
    int period = 10;
    bool recogModified = false;
    QStringList phrases{"nordkunde"};
};

// OK with nothing changed returns false just like Cancel, so a caller can take true to mean that
// there is something to store.
TEST_F(FormEditPickItem, OkWithoutChangeAndCancelLeaveEverything)
{
    TPickItemEx item;
    item.FullPath = "Kunden\\Nord";
    // A status other than 0 makes it visible that the item was not written back, since an accepted
    // change can reset it, as the next test shows.
    item.Status = 1;
    onDialog([](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "EditCaption")->maxLength(), 13);
        child<QPushButton>(d, "BtnOk")->click();
    });
    EXPECT_FALSE(edit(&item));
    // The first step has been used up, so the second opening needs its own.
    onDialog([](QDialog& d) {
        child<QLineEdit>(d, "EditCaption")->setText("Süd");
        child<QCheckBox>(d, "CBBold")->setChecked(true);
        child<QPlainTextEdit>(d, "MemoRecognition")->setPlainText("anders");
        d.reject();
    });
    EXPECT_FALSE(edit(&item));
    EXPECT_EQ(value, "Nord");
    EXPECT_EQ(phrases, QStringList{"nordkunde"});
    EXPECT_FALSE(item.Bold);
    EXPECT_EQ(item.Status, 1);
}

TEST_F(FormEditPickItem, HintLinesStatusAndTextGoIntoTheItem)
{
    TPickItemEx item;
    item.FullPath = "Kunden\\Nord";
    item.Status = 2;
    onDialog([](QDialog& d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CBWarning")->isChecked());
        child<QPlainTextEdit>(d, "MemoHint")->setPlainText("a\nb");
        auto* colours = child<QComboBox>(d, "CoboxFontColor");
        // findText gives -1 for an unknown name, which would clear the selection; the FontColor
        // check below would then fail.
        colours->setCurrentIndex(colours->findText("clRed"));
        child<QLineEdit>(d, "EditCaption")->setText("Nordost");
        child<QPushButton>(d, "BtnOk")->click();
    });
    ASSERT_TRUE(edit(&item));
    EXPECT_EQ(item.Hint, "a#13#10b#13#10");
    // Status 2 shows as an unticked warning box and is written back as 0 once the change is
    // accepted.
    EXPECT_EQ(item.Status, 0);
    EXPECT_EQ(item.FontColor, clRed);
    // Only the last part of the path is replaced; the "Kunden\" prefix stays.
    EXPECT_EQ(item.FullPath, "Kunden\\Nordost");
    EXPECT_EQ(value, "Nordost");
    // The recognition phrases were not touched, so the flag stays false although other fields
    // changed.
    EXPECT_FALSE(recogModified);

    // Reopened through the item overload, the hint shows as two lines again.
    onDialog([](QDialog& d) {
        EXPECT_EQ(child<QPlainTextEdit>(d, "MemoHint")->toPlainText(), "a\nb");
        EXPECT_EQ(child<QLineEdit>(d, "EditCaption")->text(), "Nordost");
        d.reject();
    });
    // This overload gets no separate value or path, so the caption must come from the item itself.
    EXPECT_FALSE(TFormEditPickItem::EditChoiceListItem("category", "Eintrag ändern", item, recogModified, phrases,
                                                      0, nullptr));
}

TEST_F(FormEditPickItem, PeriodPageShowsAndReturnsTheValue)
{
    period = -30;
    onDialog([](QDialog& d) {
        EXPECT_TRUE(child<QRadioButton>(d, "RBPeriodDays")->isChecked());
        EXPECT_EQ(child<QSpinBox>(d, "EditPeriodDays")->value(), 30);
        child<QRadioButton>(d, "RBPeriodYears")->setChecked(true);
        child<QSpinBox>(d, "EditPeriodYears")->setValue(6);
        child<QPushButton>(d, "BtnOk")->click();
    });
    // Without an item the dialog still edits the period, and a change of the period alone is
    // enough for true.
    ASSERT_TRUE(edit(nullptr, true));
    EXPECT_EQ(period, 6);
    EXPECT_EQ(value, "Nord");
}

// The period page links to the installation's page of suggested periods, the program's own
// without one.
TEST_F(FormEditPickItem, PeriodLinkFollowsTheInstallation)
{
    TConfiguration config;
    TConfiguration* previous = SetConfiguration(&config);
    // Opens the dialog, reads the link and cancels. Capturing the local text by reference works
    // because the step runs before edit returns.
    const auto linkText = [this] {
        QString text;
        onDialog([&text](QDialog& d) {
            text = child<QLabel>(d, "LinkLabelSupportPage")->text();
            d.reject();
        });
        edit(nullptr, true);
        return text;
    };
    EXPECT_EQ(linkText(), "Vorschläge für Fristen auf <a href=\"https://www.zevara.de/aufbewahrungsfristen\">"
                          "zevara.de</a>");
    // Changed between two openings, so the link must be built anew each time. The label holds rich
    // text, hence the ampersands in both address and name have to arrive escaped.
    config.MakerRetentionPeriodsUrl = "https://fristen.example/liste?a=1&b=2";
    config.MakerRetentionPeriodsSite = "Fristen & Co";
    EXPECT_EQ(linkText(), "Vorschläge für Fristen auf <a href=\"https://fristen.example/liste?a=1&amp;b=2\">"
                          "Fristen &amp; Co</a>");
    // The configuration is a local object, so the global pointer must be put back before it goes
    // out of scope.
    SetConfiguration(previous);
}

TEST_F(FormEditPickItem, RestoringTheMinimisedDialogKeepsItsPage)
{
    onDialog([](QDialog& d) {
        auto* pages = child<QTabWidget>(d, "PageControl");
        // The last page is chosen because a jump back to the first one on restoring would then be
        // noticed.
        pages->setCurrentIndex(pages->count() - 1);
        d.showMinimized();
        d.showNormal();
        EXPECT_EQ(pages->currentIndex(), pages->count() - 1);
        d.reject();
    });
    EXPECT_FALSE(edit(nullptr, true));
}

TEST_F(FormEditPickItem, PlaceholderWarningKeepsTheDialogOpenUntilIgnore)
{
    // Answers are used in order: Cancel for the first press of OK, which leaves the dialog open,
    // and Ignore for the second, which closes it with the text accepted. The warning is asked
    // again on the second press, hence two recorded dialogs.
    ui.answer(mrCancel);
    ui.answer(mrIgnore);
    onDialog([](QDialog& d) {
        child<QLineEdit>(d, "EditCaption")->setText("50%");
        child<QPushButton>(d, "BtnOk")->click();
        EXPECT_TRUE(d.isVisible());
        child<QPushButton>(d, "BtnOk")->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(edit(nullptr));
    EXPECT_EQ(value, "50%");
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].text, "Vermeiden Sie möglichst die Zeichen \"_%?*\", da diese als Platzhalter (Joker) "
                                     "in Datenbankabfragen verwendet werden.");
}

TEST_F(FormEditPickItem, ResetPageHelpAndTheOkButton)
{
    std::vector<int> topics;
    // The opener writes into a local vector, so the previous one is reinstalled at the end of the
    // test.
    const HelpContextOpener previous = InstallHelpContextOpener([&](int topic) {
        topics.push_back(topic);
        return true;
    });
    TPickItemEx item;
    item.FullPath = "Kunden\\Nord";
    item.Bold = true;
    item.ImageIndex = 0;
    item.Hint = "bleibt#13#10";
    ui.answer(mrYes);
    onDialog([](QDialog& d) {
        auto* ok = child<QPushButton>(d, "BtnOk");
        // Blanks alone count as empty and disable OK.
        child<QLineEdit>(d, "EditCaption")->setText("  ");
        EXPECT_FALSE(ok->isEnabled());
        // Back to the original caption, so that the reset is the only change and must by itself
        // make edit return true.
        child<QLineEdit>(d, "EditCaption")->setText("Nord");
        EXPECT_TRUE(ok->isEnabled());
        child<QPushButton>(d, "BtnReset")->click();
        auto& form = static_cast<TFormEditPickItem&>(d);
        for (int page : {0, 1, 2}) {
            // The help topic follows the current page, so each page is selected before asking for
            // help.
            d.findChild<QTabWidget*>("PageControl")->setCurrentIndex(page);
            form.ShowPageHelp();
        }
        ok->click();
    });
    ASSERT_TRUE(edit(&item, true));
    EXPECT_EQ(ui.dialogs().front().text, "Auf Standard zurücksetzen?");
    EXPECT_EQ(ui.dialogs().front().helpContext, 5908);
    EXPECT_FALSE(item.Bold);
    EXPECT_EQ(item.ImageIndex, -1);
    // The reset clears the bold flag and the image, with -1 meaning no image since 0 is a valid
    // index, but leaves the hint alone.
    EXPECT_EQ(item.Hint, "bleibt#13#10");
    EXPECT_EQ(topics, (std::vector<int>{1904, 1961, 5916}));
    InstallHelpContextOpener(previous);
}

}  // namespace
}  // namespace zv
