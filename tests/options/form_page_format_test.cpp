// Units: form_page_format, page_format_rules

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "options/form_page_format.h"
#include "options/page_format_rules.h"
#include "scanning/scanners/page_format.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Edge captions in the order left, top, right, bottom. CheckPageFormatEntry quotes them in its
// messages, so a swapped entry would name the wrong field. They carry no ampersand, unlike the
// form's labels such as "&Links".
const QString kEdges[4] = {QStringLiteral("Links"), QStringLiteral("Oben"), QStringLiteral("Rechts"),
                           QStringLiteral("Unten")};

// Gives the tests a configuration whose page format file holds three kinds of section: a complete
// one under a resource-encoded name, a complete one under a plain name, and "Letzte", which has
// nothing but Left. Reading, checking, writing and the dialog all start from these sections.
class PageFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is set before fileName() is first asked, because FileName() takes no argument
        // and has to find the folder through the configuration.
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
        test::writeBytes(fileName(), "[{resstr:rsPageFormatA4left}]\r\nHint=Ganze Seite\r\nLeft=0\r\nTop=0\r\n"
                                     "Right=210\r\nBottom=297\r\n[Quittung]\r\nHint=klein\r\nLeft=5\r\nTop=5\r\n"
                                     "Right=80\r\nBottom=120\r\n[Letzte]\r\nLeft=1\r\n");
    }
    QString fileName() const { return TPageFormats::FileName(); }

    test::RunConfiguration run;
};

// Defaults apply per key, not per section: "Letzte" keeps its own Left=1 and takes 0, 210 and 297
// for the other edges. An empty caption has no section, so it gets the defaults throughout. A
// missing hint stays empty and is not borrowed from the A4 section.
TEST_F(PageFormatTest, MissingKeysStartAsTheA4Page)
{
    const TMemIniFile ini(fileName());
    struct Case {
        const char* caption;
        const char* hint;
        const char* left;
        const char* top;
        const char* right;
        const char* bottom;
    };
    // "A4" is stored as {resstr:rsPageFormatA4left}, so the reader has to encode the caption
    // before looking it up. Its edges equal the defaults; the hint "Ganze Seite" is what proves
    // that the section was found.
    for (const Case& c : {Case{"", "", "0", "0", "210", "297"}, Case{"A4", "Ganze Seite", "0", "0", "210", "297"},
                          Case{"Quittung", "klein", "5", "5", "80", "120"}, Case{"Letzte", "", "1", "0", "210", "297"}}) {
        SCOPED_TRACE(c.caption);
        const TPageFormatEntry entry = ReadPageFormatEntry(ini, QString::fromUtf8(c.caption));
        EXPECT_EQ(entry.Hint, QString::fromUtf8(c.hint));
        EXPECT_EQ(entry.Left, QLatin1String(c.left));
        EXPECT_EQ(entry.Top, QLatin1String(c.top));
        EXPECT_EQ(entry.Right, QLatin1String(c.right));
        EXPECT_EQ(entry.Bottom, QLatin1String(c.bottom));
    }
}

// The check stops at the first refusal and reports one field with one message. The name comes
// before the edges, so a duplicate name hides a bad edge, and the edges follow in the order of
// kEdges.
TEST_F(PageFormatTest, OkChecksNameThenEdgesInOrder)
{
    const TMemIniFile ini(fileName());
    struct Case {
        const char* what;
        const char* name;
        // The caption the entry had when it was opened for editing; empty in the rows that create
        // a new format.
        const char* oldName;
        bool createNew;
        const char* left;
        const char* top;
        const char* right;
        const char* bottom;
        // None together with an empty message means that the entry is accepted.
        TPageFormatField field;
        const char* message;
    };
    // Existing names are compared without regard to case, but the entry's own old caption is
    // matched exactly. Keeping "Quittung" therefore passes, while changing it to "quittung" finds
    // the stored section and is refused as a duplicate. For the edges, "007" passes as a number,
    // but "-99999" is refused although it would parse.
    const Case cases[] = {
        {"new, built-in caption stored encoded", "A4", "", true, "0", "0", "210", "297", TPageFormatField::Name,
         "\"A4\" ist bereits vorhanden."},
        {"new, other case of a stored one", "QUITTUNG", "", true, "0", "0", "1", "1", TPageFormatField::Name,
         "\"QUITTUNG\" ist bereits vorhanden."},
        {"edit keeps its caption", "Quittung", "Quittung", false, "0", "0", "1", "1", TPageFormatField::None, ""},
        {"edit changes only the case", "quittung", "Quittung", false, "0", "0", "1", "1", TPageFormatField::Name,
         "\"quittung\" ist bereits vorhanden."},
        {"renamed onto another format", "Letzte", "Quittung", false, "0", "0", "1", "1", TPageFormatField::Name,
         "\"Letzte\" ist bereits vorhanden."},
        {"empty left edge", "Neu", "", true, "", "0", "1", "1", TPageFormatField::Left,
         "Ungültige oder unvollständige Angabe in der Option \"Links\"."},
        {"text in the top edge", "Neu", "", true, "0", "1a", "1", "1", TPageFormatField::Top,
         "Ungültige oder unvollständige Angabe in der Option \"Oben\"."},
        {"the marker of a failed conversion", "Neu", "", true, "0", "0", "-99999", "1", TPageFormatField::Right,
         "Ungültige oder unvollständige Angabe in der Option \"Rechts\"."},
        {"too large for a number", "Neu", "", true, "0", "0", "1", "99999999999", TPageFormatField::Bottom,
         "Ungültige oder unvollständige Angabe in der Option \"Unten\"."},
        {"first refused edge named", "Neu", "", true, "x", "", "", "", TPageFormatField::Left,
         "Ungültige oder unvollständige Angabe in der Option \"Links\"."},
        {"zeros and leading zeros", "Neu", "", true, "0", "007", "0", "0", TPageFormatField::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hint is left empty in each row, and the accepted rows still pass, so a hint is not
        // required.
        const TPageFormatEntry entry{QString::fromUtf8(c.name), {}, QLatin1String(c.left), QLatin1String(c.top),
                                     QLatin1String(c.right), QLatin1String(c.bottom)};
        const TPageFormatCheck check =
            CheckPageFormatEntry(ini, entry, QString::fromUtf8(c.oldName), c.createNew, kEdges);
        EXPECT_EQ(check.Field, c.field);
        EXPECT_EQ(check.Message, QString::fromUtf8(c.message));
    }
}

// Renaming writes the new section and removes the one named by the old caption. Creating leaves
// the old caption's section alone, even when one is passed, as the second call does with "Letzte".
TEST_F(PageFormatTest, RenameErasesTheOldSectionAndKeepsTheTexts)
{
    TMemIniFile ini(fileName());
    WritePageFormatEntry(ini, {QStringLiteral("Beleg"), QStringLiteral("Hinweis"), QStringLiteral("007"),
                               QStringLiteral("0"), QStringLiteral("80"), QStringLiteral("120")},
                         QStringLiteral("Quittung"), false);
    // A built-in caption goes in encoded; a new format erases nothing.
    WritePageFormatEntry(ini, {QStringLiteral("Kassenbon"), {}, QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("3"), QStringLiteral("4")},
                         QStringLiteral("Letzte"), true);
    // "Quittung" is gone, "Letzte" has survived, and both written sections stand at the end in the
    // order of the calls. "Kassenbon" appears under its encoded name.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("{resstr:rsPageFormatA4left}"), QStringLiteral("Letzte"),
                                               QStringLiteral("Beleg"), QStringLiteral("{resstr:rsPageFormatSalesSlip}")}));
    // The edge is stored as the text that was entered; going through a number would have turned
    // "007" into "7".
    EXPECT_EQ(ini.ReadString(QStringLiteral("Beleg"), QStringLiteral("Left"), {}), QStringLiteral("007"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Beleg"), QStringLiteral("Hint"), {}), QStringLiteral("Hinweis"));
}

// The dialog as the page formats page opens it: `work` runs on the shown form.
bool runDialog(const QString& name, bool createNew, const std::function<void(TFormPageFormat&)>& work)
{
    // The timer is queued before ShowPageFormatForm blocks, so it fires inside the modal loop,
    // when the form is already on screen.
    QTimer::singleShot(0, [work] {
        auto* form = qobject_cast<TFormPageFormat*>(QApplication::activeModalWidget());
        // ASSERT_NE returns without a value, so it can stand in this void lambda but not directly
        // in runDialog, which returns bool.
        ASSERT_NE(form, nullptr);
        work(*form);
        // A form that `work` left open is rejected here. Otherwise the modal loop would not end
        // and the test would hang.
        if (form->isVisible())
            form->reject();
    });
    return ShowPageFormatForm(nullptr, QStringLiteral("Papierformat bearbeiten"), name, createNew);
}

// Edits the built-in A4 format under a new name, so one OK covers showing, renaming and saving.
TEST_F(PageFormatTest, DialogShowsTheFormatAndWritesOnOk)
{
    test::RunFormEnvironment environment{run};
    test::ScriptedSeams ui;
    EXPECT_TRUE(runDialog(QStringLiteral("A4"), false, [](TFormPageFormat& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Papierformat bearbeiten"));
        EXPECT_EQ(form.LabelLeft->text(), QStringLiteral("&Links"));
        EXPECT_EQ(form.LabelTop->text(), QStringLiteral("Ob&en"));
        EXPECT_EQ(form.LabelHint->text(), QStringLiteral("H&inweis"));
        EXPECT_EQ(form.EditHint->text(), QStringLiteral("Ganze Seite"));
        EXPECT_EQ(form.EditRight->text(), QStringLiteral("210"));
        // Only digits from the keyboard.
        QString typed = QStringLiteral("1a");
        int position = 0;
        // validate() takes the text and the cursor position by non-const reference, hence the two
        // local variables. Comparing with Acceptable lets the validator answer either Invalid or
        // Intermediate.
        EXPECT_NE(form.EditLeft->validator()->validate(typed, position), QValidator::Acceptable);
        form.EditName->clear();
        EXPECT_FALSE(form.BtnOk->isEnabled());
        form.EditName->setText(QStringLiteral("A4 hoch"));
        EXPECT_TRUE(form.BtnOk->isEnabled());
        form.EditLeft->setText(QStringLiteral("010"));
        form.BtnOk->click();
    }));
    // A new reader opens the file after the dialog has closed, so the values checked here come
    // from disk. Left was edited to "010", while Bottom was not touched and must be carried over
    // into the renamed section.
    const TMemIniFile ini(fileName());
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("{resstr:rsPageFormatA4left}")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A4 hoch"), QStringLiteral("Left"), {}), QStringLiteral("010"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A4 hoch"), QStringLiteral("Bottom"), {}), QStringLiteral("297"));
}

// Provokes one refusal for an edge and one for the name in the same showing, to prove that the
// form can be corrected and confirmed again after a refusal.
TEST_F(PageFormatTest, RefusedEntryKeepsTheDialogOpenAndWritesNothing)
{
    test::RunFormEnvironment environment{run};
    test::ScriptedSeams ui;
    ui.allowUnscripted();
    // The raw bytes are kept, so that even a rewrite with the same values in another layout would
    // be noticed.
    const QByteArray before = test::readBytes(fileName());
    EXPECT_FALSE(runDialog({}, true, [](TFormPageFormat& form) {
        // A new format starts as the A4 page.
        EXPECT_EQ(form.EditLeft->text(), QStringLiteral("0"));
        EXPECT_EQ(form.EditBottom->text(), QStringLiteral("297"));
        form.EditName->setText(QStringLiteral("Streifen"));
        // "Streifen" is a free name, so the check gets past the name and reaches the empty top
        // edge.
        form.EditTop->clear();
        form.BtnOk->click();
        EXPECT_TRUE(form.isVisible());
        form.EditName->setText(QStringLiteral("Quittung"));
        // With the top edge valid again, the duplicate name is the one thing left to refuse.
        form.EditTop->setText(QStringLiteral("0"));
        form.BtnOk->click();
        EXPECT_TRUE(form.isVisible());
    }));
    // runDialog returned false because its clean-up rejected the form that was still open; neither
    // click on OK may have reached the file.
    EXPECT_EQ(test::readBytes(fileName()), before);
    ASSERT_GE(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Ungültige oder unvollständige Angabe in der Option \"Oben\"."));
    EXPECT_EQ(ui.dialogs().at(1).text, QStringLiteral("\"Quittung\" ist bereits vorhanden."));
}

}  // namespace
}  // namespace zv
