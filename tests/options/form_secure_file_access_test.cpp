// Units: form_secure_file_access, secure_file_access_rules

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "foundation/ui_seams.h"
#include "options/form_secure_file_access.h"
#include "options/secure_file_access_rules.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using B = TAccessRightBoxes;

// A value is read as a set of letters; the boxes give the letters back in one order, with
// full access alone and write implying read.
TEST(SecureFileAccessRulesTest, LettersAndBoxes)
{
    struct Case {
        const char* value;
        // The boxes stand in the order full, read, write, delete, attributes, owner, for the
        // letters A, RX, W, D, P, O. "OPDWXR" therefore sets all but the first.
        B shown;
    } shown[] = {
        {"RX", {false, true, false, false, false, false}},
        {"XR", {false, true, false, false, false, false}},
        {"R", {}},  // read needs both letters
        {"OPDWXR", {false, true, true, true, true, true}},
        {"a", {true, false, false, false, false, false}},
        {"1", {}},
        {"0", {}},
    };
    // Letters count in either case, as "a" shows. The older values "1" and "0" contain no known
    // letter and give an empty set of boxes.
    for (const Case& c : shown)
        EXPECT_EQ(RightsOfValue(QLatin1String(c.value)), c.shown) << c.value;

    // The boxes as ticked, the letters expected for them, and the state of the read box after the
    // conversion.
    struct Write {
        B boxes;
        const char* value;
        bool readAfter;
    } written[] = {
        {{false, false, true, false, false, false}, "RXW", true},
        {{true, true, true, true, true, true}, "A", true},
        {{false, true, false, true, true, true}, "RXDPO", true},
        {{false, false, false, false, true, false}, "P", false},
        {{}, "", false},
    };
    // Each row is taken by value because ValueOfBoxes changes the boxes it is given: with write
    // ticked alone it also sets read and returns "RXW". The letters must be asked for before the
    // read box is looked at.
    for (Write w : written) {
        EXPECT_EQ(ValueOfBoxes(w.boxes), QLatin1String(w.value)) << w.value;
        EXPECT_EQ(w.boxes.read, w.readAfter) << w.value;
    }
}

// "nicht definiert" is a caption that stands for no definition, so it is refused as a name just
// like an empty one.
TEST(SecureFileAccessRulesTest, ConfirmNeedsANameThatIsADefinitionAndAnAccount)
{
    EXPECT_TRUE(AccessDefinitionCanConfirm(QStringLiteral("Buchhaltung"), 1));
    EXPECT_FALSE(AccessDefinitionCanConfirm(QStringLiteral("Buchhaltung"), 0));
    EXPECT_FALSE(AccessDefinitionCanConfirm(QString(), 1));
    EXPECT_FALSE(AccessDefinitionCanConfirm(QStringLiteral("nicht definiert"), 1));
    // Three characters of the permitted length are held back, so 40 gives 37. A length of -1 is
    // passed through and not reduced to -4.
    EXPECT_EQ(ArchiveAccessNameMaxLength(40), 37);
    EXPECT_EQ(ArchiveAccessNameMaxLength(-1), -1);
}

// The well-known Everyone group leads the accounts offered for choice.
TEST(SecureFileAccessRulesTest, EveryoneComesFirst)
{
    const QStringList accounts = AccessAccountChoices();
    // Stops the test here, because first() must not be called on an empty list.
    ASSERT_FALSE(accounts.isEmpty());
    EXPECT_EQ(accounts.first(), QStringLiteral("Everyone"));
    EXPECT_EQ(accounts.count(QStringLiteral("Everyone")), 1);
}

// Drives the real form without a modal loop: the tests load "account=letters" lines, click boxes
// or trigger actions, and read the lines back. Dialogs opened on the way are taken by the scripted
// seams.
class FormSecureFileAccessTest : public ::testing::Test {
protected:
    void SetUp() override { ui.allowUnscripted(); }
    // The rights letters stand in column 1 of the account table.
    QString rightsOf(int row) const { return form.ValListAccount->item(row, 1)->text(); }

    // Declared before the form, so the seams are in place when the form is built and remain until
    // it is destroyed.
    test::ScriptedSeams ui;
    TFormSecureFileAccess form{nullptr, false};
};

TEST_F(FormSecureFileAccessTest, BoxesWriteTheSelectedRow)
{
    // The first account has no rights yet; the second carries a value from before the letters.
    form.SetAccountLines({QStringLiteral("meier="), QStringLiteral("alt=1")});
    form.ValListAccount->setCurrentCell(0, 0);
    form.CBAccWrite->click();
    EXPECT_EQ(rightsOf(0), QStringLiteral("RXW"));
    EXPECT_TRUE(form.CBAccRead->isChecked());

    // Full access replaces the other letters and locks the write box, but the ticks beneath it are
    // kept. Taking it away brings back "RXW" rather than an empty value.
    form.CBAccFull->click();
    EXPECT_EQ(rightsOf(0), QStringLiteral("A"));
    EXPECT_FALSE(form.CBAccWrite->isEnabled());
    form.CBAccFull->click();
    EXPECT_EQ(rightsOf(0), QStringLiteral("RXW"));
    EXPECT_TRUE(form.CBAccWrite->isEnabled());

    // An older value shows no box; any click rewrites it in letters.
    form.ValListAccount->setCurrentCell(1, 0);
    for (QCheckBox* box : {form.CBAccFull, form.CBAccRead, form.CBAccWrite, form.CBAccDelete, form.CBPermis, form.CBOwner})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // The old "1" is dropped, not merged with the new letter. Unlike write, delete does not bring
    // read with it.
    form.CBAccDelete->click();
    EXPECT_EQ(rightsOf(1), QStringLiteral("D"));
    EXPECT_EQ(form.AccountLines(), (QStringList{"meier=RXW", "alt=D"}));
}

// A new account stands where the selected row stood, with read and change attributes; the
// same account twice gives two rows.
TEST_F(FormSecureFileAccessTest, NewAccountTakesTheSelectedRowsPlace)
{
    form.SetAccountLines({QStringLiteral("a=A"), QStringLiteral("b=RX")});
    form.ValListAccount->setCurrentCell(1, 0);
    // The answer is queued before the action is triggered, because the action asks for it before
    // it returns.
    ui.answerSelect({true, QStringLiteral("a"), -1, {}});
    form.ActAccountNew->trigger();
    EXPECT_EQ(form.AccountLines(), (QStringList{"a=A", "a=RXP", "b=RX"}));
    // The new row takes index 1 and pushes "b" to index 2. It is also the current row, so the
    // boxes now show its "RXP".
    EXPECT_EQ(form.ValListAccount->currentRow(), 1);
    EXPECT_TRUE(form.CBAccRead->isChecked());
    EXPECT_TRUE(form.CBPermis->isChecked());
    EXPECT_FALSE(form.CBAccWrite->isChecked());
    ASSERT_FALSE(ui.selectRequests().empty());
    EXPECT_EQ(ui.selectRequests().back().title, QStringLiteral("Benutzer oder Gruppen auswählen"));
    EXPECT_EQ(ui.selectRequests().back().strings.value(0), QStringLiteral("Everyone"));

    // Cancel keeps the rows.
    ui.answerSelect({false, QString(), -1, {}});
    form.ActAccountNew->trigger();
    EXPECT_EQ(form.AccountLines().size(), 3);
}

TEST_F(FormSecureFileAccessTest, OkNeedsNameAndAccount)
{
    // A name alone is not enough for OK. Editing needs a row to work on, whereas adding stays
    // possible, since it is the way out of the empty list.
    form.SetAccountLines({});
    form.EditAccessName->setText(QStringLiteral("Buchhaltung"));
    EXPECT_FALSE(form.BtnOk->isEnabled());
    EXPECT_FALSE(form.ActAccountEdit->isEnabled());
    EXPECT_TRUE(form.ActAccountNew->isEnabled());
    form.SetAccountLines({QStringLiteral("meier=RX")});
    EXPECT_TRUE(form.BtnOk->isEnabled());
    form.EditAccessName->setText(QStringLiteral("nicht definiert"));
    EXPECT_FALSE(form.BtnOk->isEnabled());

    // Closing with OK without accounts tells so and stays open.
    form.SetAccountLines({});
    form.show();
    // done() is called directly because the OK button is disabled in this state; the form checks
    // again on closing. The name is still "nicht definiert", yet the message is about the missing
    // accounts.
    form.done(QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    ASSERT_FALSE(ui.dialogs().empty());
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Wählen Sie bitte mindestens einen Benutzer oder eine Gruppe aus."));
    // A name another definition has is refused whatever its case; the editor stays open with
    // all that was entered.
    form.SetAccountLines({QStringLiteral("meier=RX")});
    // The names of other definitions are supplied from outside the form. The message quotes the
    // name as typed, "vertrieb", not as the other definition spells it.
    form.FTakenNames = {QStringLiteral("Vertrieb")};
    form.EditAccessName->setText(QStringLiteral("vertrieb"));
    form.done(QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("\"vertrieb\" ist bereits vorhanden."));
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtError);
    EXPECT_EQ(form.AccountLines(), QStringList{"meier=RX"});
    // The caller's length limit holds for one showing.
    form.EditAccessName->setMaxLength(5);
    // Rejecting skips the checks, so the form closes although its name was refused before.
    form.done(QDialog::Rejected);
    EXPECT_GT(form.EditAccessName->maxLength(), 5);
}

// A name with "=" cannot stand in an "account=letters" line, and with Shift held a typed name
// must name an account: either is refused and the row stays.
TEST_F(FormSecureFileAccessTest, InvalidAccountIsRefused)
{
    struct Case {
        bool shift;
        QString answer;
    };
    const Case cases[] = {
        {false, QStringLiteral("a=b")},
        {true, QStringLiteral("a=b")},
        {true, QStringLiteral("kein_solches_konto_4711")},
    };
    // The form must be shown first, because the native window that receives the key events may not
    // exist before that.
    form.show();
    QWindow* window = form.windowHandle();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        form.SetAccountLines({QStringLiteral("meier=RX")});
        form.ValListAccount->setCurrentCell(0, 0);
        if (c.shift) {
            // The key goes through the window, so that the application's own modifier state
            // changes; the assertion confirms this before the action relies on it.
            QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
            ASSERT_TRUE(QApplication::keyboardModifiers() & Qt::ShiftModifier);
            // With Shift the name is asked for in an input box, without it in the selection list.
            // An answer queued for the wrong one would not be picked up.
            ui.answerInput(c.answer);
        } else {
            ui.answerSelect({true, c.answer, -1, {}});
        }
        form.ActAccountEdit->trigger();
        // Shift is released before the checks: a failed ASSERT leaves the test at once and would
        // leave the key held down for the tests after it.
        if (c.shift)
            QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
        ASSERT_FALSE(ui.dialogs().empty());
        EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Ungültiges Konto \"%1\".").arg(c.answer));
        EXPECT_EQ(form.AccountLines(), QStringList{"meier=RX"});
    }
    EXPECT_FALSE(QApplication::keyboardModifiers() & Qt::ShiftModifier);
}

// The constructor's flag switches the wording from files to documents.
TEST(FormSecureFileAccessCaptionTest, RowRightsSpeakOfDocuments)
{
    EXPECT_EQ(TFormSecureFileAccess(nullptr, false).windowTitle(), QStringLiteral("Vordefinierte Datei-Zugriffsrechte"));
    EXPECT_EQ(TFormSecureFileAccess(nullptr, true).windowTitle(), QStringLiteral("Vordefinierte Dokument-Zugriffsrechte"));
}

}  // namespace
}  // namespace zv
