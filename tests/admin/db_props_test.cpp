/*
 * Checks how connection parameters pass from an access file into the masked row text, the
 * parameter editor and the properties dialog, and how the dialog saves what was changed. The
 * dialog takes its databases in tab order: the archive on tab 0, the application database on tab 1
 * and a third, null in these tests, on tab 2. An accepted edit marks its tab as modified, which
 * enables Apply; Apply and OK then write the marked tabs. Most results are read back from the
 * database or the access file, so a change that only reached the screen does not pass.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include "admin/db_props.h"
#include "admin/form_conn_params.h"
#include "admin/form_db_props.h"
#include "database/db_engines.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/ini_file.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

TEST(DbProps, AccessFilesGiveTheirParametersWithThePasswordDeciphered)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Archiv.zecs"));
    TFDConnectionParams params;
    // The password holds a semicolon, the character that ConnectionRowText puts between entries,
    // so a value split at it would show up below.
    params.SetText({QStringLiteral("DriverID=MySQL"), QStringLiteral("Server=db1"), QStringLiteral("Password=ge;heim")});
    WriteAccessFile(file, QStringLiteral("Archiv"), false, params);
    // Reads the raw entry: the file must not hold the plain text. Only then does the equality
    // after LoadConDefParams prove that loading deciphers.
    EXPECT_NE(TMemIniFile(file).ReadString(QStringLiteral("ConnectionParams"), QStringLiteral("Password"), {}),
              QStringLiteral("ge;heim"));

    // Starts with a foreign entry to show that loading replaces the list and does not append to
    // it.
    QStringList list{QStringLiteral("alt=1")};
    LoadConDefParams(file, list);
    EXPECT_EQ(list, QStringList({QStringLiteral("DriverID=MySQL"), QStringLiteral("Server=db1"), QStringLiteral("Password=ge;heim")}));
    // The mask has six asterisks whatever the length: seven characters here and one character in
    // the next check give the same text.
    EXPECT_EQ(ConnectionRowText(list), QStringLiteral("DriverID=MySQL;Server=db1;Password=******"));
    // The key is masked in capitals and with a prefix too, while Port keeps its value.
    EXPECT_EQ(ConnectionRowText({QStringLiteral("SSLPASSWORD=x"), QStringLiteral("Port=3306")}),
              QStringLiteral("SSLPASSWORD=******;Port=3306"));

    // No file was written under this name. The list still holds the three entries from above and
    // must come back empty, not unchanged.
    LoadConDefParams(dir.filePath(QStringLiteral("Archiv.zesl")), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(DbProps, TheConnectionEditorKeepsThePasswordInItsMaskedField)
{
    TFormConnParams editor({QStringLiteral("DriverID=FB"), QStringLiteral("Password=geheim"), QStringLiteral("Database=x.fdb")},
                           QStringLiteral("Archivdatenbank"));
    EXPECT_EQ(editor.EditPassword->echoMode(), QLineEdit::Password);
    // Three parameters give two rows, because the password line goes to EditPassword. This is an
    // ASSERT since the loop dereferences the items of both rows.
    ASSERT_EQ(editor.GridParams->rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(editor.GridParams->item(row, 1)->text().contains(QStringLiteral("geheim")));
    editor.EditPassword->setText(QStringLiteral("neu"));
    // Row 1 is Database, as the password has no row. What remains is DriverID from the grid and
    // the new password from the field.
    editor.GridParams->removeRow(1);
    EXPECT_EQ(editor.Params(), QStringList({QStringLiteral("DriverID=FB"), QStringLiteral("Password=neu")}));

    // A password typed into the grid of a list without one is kept, as the one password line.
    TFormConnParams typed({QStringLiteral("DriverID=FB")}, QStringLiteral("Archivdatenbank"));
    // Adds row 1 below DriverID; the two item(1, ...) calls need it. The key typed in lower case
    // comes back as "Password".
    typed.BtnAdd->click();
    typed.GridParams->item(1, 0)->setText(QStringLiteral("password"));
    typed.GridParams->item(1, 1)->setText(QStringLiteral("getippt"));
    EXPECT_EQ(typed.Params(), QStringList({QStringLiteral("DriverID=FB"), QStringLiteral("Password=getippt")}));
}

// The dialog over an archive of the engine and a SQLite application database.
class FormDbPropsTest : public ::testing::TestWithParam<Engine> {
protected:
    // GoogleTest skips the test body after a fatal failure in SetUp, so the tests can rely on a
    // created and open archive.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        place.openApplDB();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    // Picks the engines whose dialog offers connection parameters and a login prompt; SQLite shows
    // fixed texts instead.
    bool server() const { return GetParam() == Engine::MariaDB || GetParam() == Engine::Firebird; }

    // Must stay declared before archive, whose initialiser calls place.archive(). Members are
    // destroyed in reverse order, so the archive also goes before its place.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_P(FormDbPropsTest, TheTabShowsTheConnectionAndTheLoginRowByKindOfFile)
{
    TFormDbProps form(archive.get(), &place.applDB, nullptr);
    form.show();
    EXPECT_FALSE(form.TabControl->isTabEnabled(2));
    EXPECT_EQ(form.EditDriver->text(), archive->DriverInfo());
    EXPECT_EQ(form.EditFileName->toolTip(), archive->DBFileName());
    // A file archive has no connection to edit and no login combo box. The early return keeps the
    // code below from dereferencing the null ComboLoginPrompt.
    if (!server()) {
        EXPECT_EQ(form.RowValue(TFormDbProps::RowConnection), QStringLiteral("(Standard)"));
        EXPECT_EQ(form.RowValue(TFormDbProps::RowLoginPrompt), QStringLiteral("nein"));
        EXPECT_FALSE(form.BtnConnection->isVisibleTo(&form));
        EXPECT_EQ(form.ComboLoginPrompt, nullptr);
        return;
    }
    const QString password = archive->Connection().Params().Password();
    const QString row = form.RowValue(TFormDbProps::RowConnection);
    EXPECT_TRUE(row.contains(QStringLiteral("Password=******"))) << row.toStdString();
    // QString::contains returns true for an empty string, so with an empty password this check
    // would fail on a correct row.
    if (!password.isEmpty()) {
        EXPECT_FALSE(row.contains(password));
    }
    EXPECT_TRUE(row.contains(QStringLiteral("DriverID=")));
    ASSERT_NE(form.ComboLoginPrompt, nullptr);
    EXPECT_FALSE(form.BtnApply->isEnabled());
    form.ComboLoginPrompt->setCurrentText(QStringLiteral("ja"));
    EXPECT_EQ(form.RowValue(TFormDbProps::RowLoginPrompt), QStringLiteral("ja"));
    EXPECT_TRUE(form.BtnApply->isEnabled());
    // The tab carries 5 as its data while it has unsaved changes; the write error test expects the
    // same of tab 1.
    EXPECT_EQ(form.TabControl->tabData(0).toInt(), 5);

    form.BtnApplyClick();
    EXPECT_FALSE(form.BtnApply->isEnabled());
    // The default is false, so a missing entry fails the check just as a wrong one does.
    EXPECT_TRUE(TMemIniFile(archive->DBFileName()).ReadBool(QStringLiteral("ConnectionOptions"), QStringLiteral("LoginPrompt"), false));
    QStringList stored;
    LoadConDefParams(archive->DBFileName(), stored);
    // Saving the login prompt must leave the password in the access file intact. With an empty
    // password the line "Password=" is expected.
    EXPECT_TRUE(stored.contains(QStringLiteral("Password=") + password));
    // Cancel after Apply: the caller still reloads what Apply saved.
    form.BtnCancel->click();
    EXPECT_TRUE(form.ReloadDocDB());
    // Tab 1 was not changed, so its database needs no reload.
    EXPECT_FALSE(form.ReloadApplDB());
}

TEST_P(FormDbPropsTest, TwoChangedTabsAreBothSavedWithOk)
{
    TFormDbProps form(archive.get(), &place.applDB, nullptr);
    form.show();
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("Willkommen im Archiv"));
    form.TabControl->setCurrentIndex(1);
    // Both tabs share one grid. The switch must show tab 1's own empty value, while the text typed
    // on tab 0 is kept for saving.
    EXPECT_EQ(form.RowValue(TFormDbProps::RowOnOpenMsg), QString());
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("Anwendung geöffnet"));
    // Tab 1 is current here, so the archive's message is only stored if OK also saves tabs that
    // are not in view.
    form.BtnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(archive->ReadOption(QStringLiteral("OnOpenMsg")), QStringLiteral("Willkommen im Archiv"));
    EXPECT_EQ(place.applDB.ReadOption(QStringLiteral("OnOpenMsg")), QStringLiteral("Anwendung geöffnet"));
    EXPECT_TRUE(form.ReloadDocDB());
    EXPECT_TRUE(form.ReloadApplDB());
    EXPECT_FALSE(form.ReloadContDB());
}

INSTANTIATE_TEST_SUITE_P(Engines, FormDbPropsTest, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Cancelling the editor marks the tab as modified too, but drops the edited parameters; confirming
// takes them over.
TEST(FormDbProps, BothConfirmAndCancelOfTheEditorMarkAMariaDBTab)
{
    test::ArchivePlace place(Engine::MariaDB);
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TFormDbProps form(archive.get(), nullptr, nullptr);
    form.show();
    QStringList seen;
    bool confirm = false;
    // Takes the place of the editor: notes what it was given, adds a port and returns confirm, so
    // false plays Cancel and true plays OK.
    form.ExecuteConnectionEditor = [&](QStringList& params, const QString& caption) {
        seen = params;
        EXPECT_EQ(caption, QStringLiteral("Archivdatenbank"));
        params << QStringLiteral("Port=3307");
        return confirm;
    };
    form.BtnConnection->click();
    EXPECT_TRUE(form.Props().Tab(0).modified);
    EXPECT_TRUE(form.BtnApply->isEnabled());
    // After Cancel the added port must not be in the tab, so the callback cannot have worked on
    // the tab's own list.
    EXPECT_FALSE(form.Props().Tab(0).conDefParams.contains(QStringLiteral("Port=3307")));
    EXPECT_EQ(seen, form.Props().Tab(0).conDefParams);
    confirm = true;
    form.BtnConnection->click();
    EXPECT_TRUE(form.Props().Tab(0).conDefParams.contains(QStringLiteral("Port=3307")));
    // The port was appended last, so it also ends the row text, which is rebuilt after the
    // confirmation.
    EXPECT_TRUE(form.RowValue(TFormDbProps::RowConnection).endsWith(QStringLiteral("Port=3307")));
}

// A failing write leaves the tab that failed and the ones after it marked as unsaved.
TEST(FormDbProps, AWriteErrorKeepsTheUnsavedTabsMarked)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.openApplDB();
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TFormDbProps form(archive.get(), &place.applDB, nullptr);
    form.show();
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("a"));
    form.TabControl->setCurrentIndex(1);
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("b"));
    // Removes the table only from the archive, so the first tab to be saved fails and tab 1 is not
    // reached.
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE dboption"));
    // The slot is called directly, so the exception reaches the macro without passing through a Qt
    // signal.
    EXPECT_ANY_THROW(form.BtnApplyClick());
    EXPECT_TRUE(form.Props().Tab(0).modified);
    EXPECT_TRUE(form.Props().Tab(1).modified);
    EXPECT_TRUE(form.BtnApply->isEnabled());
    EXPECT_EQ(form.TabControl->tabData(1).toInt(), 5);
}

// Shown first while no archive is open: the archive's tab stays selected though disabled, says
// that its database is not connected and shows the closed archive's file; the open
// application database's tab can be chosen.
TEST(FormDbProps, TheFirstShowingWithoutAnOpenArchive)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.openApplDB();
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_FALSE(archive->GetConnected());
    place.ui.allowUnscripted();
    // Dialogs are counted from here, so that any shown during the preparation do not matter.
    const size_t dialogsBefore = place.ui.dialogs().size();
    TFormDbProps form(archive.get(), &place.applDB, nullptr);
    form.show();
    ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Die Datenbank ist nicht verbunden."));
    EXPECT_EQ(form.TabControl->currentIndex(), 0);
    EXPECT_FALSE(form.TabControl->isTabEnabled(0));
    EXPECT_TRUE(form.TabControl->isTabEnabled(1));
    EXPECT_FALSE(form.TabControl->isTabEnabled(2));
    EXPECT_EQ(form.EditFileName->toolTip(), archive->DBFileName());
    EXPECT_TRUE(form.EditDriver->text().isEmpty());
    // Nothing was read from the closed archive, so nothing of it can be changed or saved.
    EXPECT_FALSE(form.ValueListEditor->item(TFormDbProps::RowOnOpenMsg, 1)->flags() & Qt::ItemIsEditable);
    // SetRowValue does not go through the cell's edit flag, so the tab itself has to refuse the
    // value.
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("getippt"));
    EXPECT_FALSE(form.Props().Tab(0).modified);
    EXPECT_FALSE(form.BtnApply->isEnabled());
    form.TabControl->setCurrentIndex(1);
    // Changing to the connected database brings no second message.
    EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_EQ(form.EditFileName->toolTip(), place.applDB.DBFileName());
    EXPECT_TRUE(form.ValueListEditor->item(TFormDbProps::RowOnOpenMsg, 1)->flags() & Qt::ItemIsEditable);
    form.BtnOkClick();
    EXPECT_FALSE(form.ReloadDocDB());
}

// The dialog over a SQLite archive only: what does not depend on the engine.
class FormDbPropsSQLite : public FormDbPropsTest {};

// Minimising and restoring the dialog is no new showing: what was typed on the tabs stays and
// is saved.
TEST_P(FormDbPropsSQLite, ARestoreFromMinimisedKeepsWhatWasTyped)
{
    TFormDbProps form(archive.get(), &place.applDB, nullptr);
    form.show();
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("vor dem Minimieren"));
    // Leaves tab 0 before minimising, so its text is no longer in the grid and has to come back
    // from the tab's stored values.
    form.TabControl->setCurrentIndex(1);
    form.showMinimized();
    form.showNormal();
    form.TabControl->setCurrentIndex(0);
    EXPECT_EQ(form.RowValue(TFormDbProps::RowOnOpenMsg), QStringLiteral("vor dem Minimieren"));
    form.BtnOkClick();
    EXPECT_EQ(archive->ReadOption(QStringLiteral("OnOpenMsg")), QStringLiteral("vor dem Minimieren"));
}

// A database whose values cannot be read is reported; its tab is neither edited nor saved, and
// the tabs after it are read all the same.
TEST_P(FormDbPropsSQLite, ATabWhoseValuesCannotBeReadIsNeitherEditedNorSaved)
{
    // Written before the dialog is built; finding it on tab 1 later proves that reading went on
    // after the archive failed.
    place.applDB.WriteOption(QStringLiteral("OnOpenMsg"), QStringLiteral("Hallo"));
    // The archive stays connected and only its options are gone, unlike the test with a closed
    // archive.
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE dboption"));
    place.ui.allowUnscripted();
    const size_t dialogsBefore = place.ui.dialogs().size();
    TFormDbProps form(archive.get(), &place.applDB, nullptr);
    form.show();
    EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_FALSE(form.TabControl->isTabEnabled(0));
    EXPECT_TRUE(form.TabControl->isTabEnabled(1));
    form.SetRowValue(TFormDbProps::RowOnOpenMsg, QStringLiteral("getippt"));
    EXPECT_FALSE(form.GetCurrModified());
    form.TabControl->setCurrentIndex(1);
    EXPECT_EQ(form.RowValue(TFormDbProps::RowOnOpenMsg), QStringLiteral("Hallo"));
    EXPECT_FALSE(form.BtnApply->isEnabled());
    form.BtnOkClick();
    EXPECT_FALSE(form.ReloadDocDB());
    // Also shows that the refused text did not end up in the other database.
    EXPECT_EQ(place.applDB.ReadOption(QStringLiteral("OnOpenMsg")), QStringLiteral("Hallo"));
}

// The derived fixture is a suite of its own and is not covered by the Engines instantiation;
// without this one its tests would not run.
INSTANTIATE_TEST_SUITE_P(SQLite, FormDbPropsSQLite, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

TEST(DbProps, AnInvalidTabIsRefused)
{
    TDbProps props(nullptr, nullptr, nullptr);
    // Valid tabs are 0 to 2. Tab throws for an index outside them, whereas Modified answers false,
    // even with no databases set.
    EXPECT_THROW(props.Tab(3), EZeError);
    EXPECT_FALSE(props.Modified(-1));
}

}  // namespace
}  // namespace zv
