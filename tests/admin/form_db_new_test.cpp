/*
 * Drives the new-database wizard through its public controls and click handlers, without an event
 * loop, and checks page, control states, dialogs and created files after each step. The fixture
 * opens an archive with an empty document search, and each test then picks a kind of database and
 * moves through the driver, file name and optional parameter pages to the finish page. Dialog
 * answers come from a scripted queue in the shared place, so an answer has to be queued before the
 * call that raises its dialog. What a finished run leaves behind is read from CreatedDBType and
 * CreatedDBFile, which must survive later runs that fail or create nothing.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include "admin/db_new_firebird.h"
#include "admin/form_db_new.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/fd_connection.h"
#include "archive/archive_db.h"
#include "database/dmodul_services.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/registry.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"
#include "tests/database/base_support.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// The wizard over an open SQLite archive whose current search is empty; every driver listed.
class FormDbNewTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // No document has been inserted yet, so this search has no rows. The synchronous archive
        // test depends on that, and a test that needs a non-empty search has to insert a document
        // and run the query again.
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
        form = std::make_unique<TFormDbNew>(archive.get(), nullptr, nullptr);
        form->SetApplDatabases(&place.appl, &place.applDB);
        // Index 1, the Microsoft Access entry, is reported as not installed whatever the machine
        // has, so the tests can expect its "not found" mark everywhere.
        form->DriverListed = [](int index) { return index != 1; };
    }
    // The handler is global and may hold references to a test's local variables, so it must not
    // outlive the test that installed it.
    void TearDown() override { InstallOpenFileDialogHandler({}); }
    // Works only from the kind page, because the Next click is what leaves it. A test that is
    // further on has to go back first.
    void chooseKind(int kind)
    {
        form->ListBoxType->setCurrentRow(kind);
        form->BtnNextClick();
    }
    int page() const { return form->PageControl->currentIndex(); }

    // The order of these members matters: the archive is made from the place, and the form holds a
    // plain pointer to the archive. Destruction runs in reverse, so the form goes first and the
    // place last.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    std::unique_ptr<TFormDbNew> form;
};

TEST_F(FormDbNewTest, AnEmptySearchKeepsTheSynchronousArchiveBack)
{
    form->ListBoxType->setCurrentRow(dnkSynchronArchive);
    EXPECT_FALSE(form->BtnNext->isEnabled());
    EXPECT_EQ(form->LabelHint->text(), QStringLiteral("Ein Synchronarchiv kann jetzt nicht erstellt werden, weil die "
                                                      "aktuelle Suche des geöffneten Archivs leer ist."));
    // The handler is called directly, so the disabled button does not stop it. Staying on the kind
    // page shows that the handler checks the condition as well.
    form->BtnNextClick();
    EXPECT_EQ(page(), dnpMain);
    form->ListBoxType->setCurrentRow(dnkContactDB);
    EXPECT_TRUE(form->BtnNext->isEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Neue Datenbank (Kontaktdatenbank)"));
}

TEST_F(FormDbNewTest, DriverMarkEncryptionGateAndContactExtension)
{
    chooseKind(dnkContactDB);
    ASSERT_EQ(page(), dnpDriver);
    EXPECT_EQ(form->CoboxDBDriver->itemText(1), QStringLiteral("Treiber wurde nicht gefunden.: Microsoft Access"));
    // A driver marked as not found can be selected, but it blocks Next until a listed one is
    // chosen.
    form->CoboxDBDriver->setCurrentIndex(1);
    EXPECT_FALSE(form->BtnNext->isEnabled());
    form->CoboxDBDriver->setCurrentIndex(0);
    EXPECT_TRUE(form->BtnNext->isEnabled());
    // Encryption without a password blocks Next, and any text in the password field releases it.
    form->CBEncrypt->setChecked(true);
    EXPECT_FALSE(form->BtnNext->isEnabled());
    form->EditPassword->setText(QStringLiteral("geheim"));
    EXPECT_TRUE(form->BtnNext->isEnabled());
    place.ui.answer(mrOk);  // the encryption warning
    form->BtnNextClick();
    ASSERT_EQ(page(), dnpFileName);
    EXPECT_EQ(place.ui.dialogs().back().title, QStringLiteral("Verschlüsseln"));
    // The name is given without an extension. Leaving the page adds the one for an encrypted
    // contact database, so "/Kunden" becomes "/Kunden.crmen".
    form->EditDbFile->setText(place.dir.path() + QStringLiteral("/Kunden"));
    form->BtnNextClick();
    EXPECT_EQ(page(), dnpFinish);
    EXPECT_EQ(form->EditDbFile->text(), place.dir.path() + QStringLiteral("/Kunden.crmen"));
}

TEST_F(FormDbNewTest, CaptionAfterBrowsingAndTheParameterPage)
{
    chooseKind(dnkArchive);
    form->BtnNextClick();
    ASSERT_EQ(page(), dnpFileName);
    // Until the user has browsed for a file, the caption drives the file name: "Belege" gives a
    // path ending in "/Belege.zesl".
    form->EditDbCaption->setText(QStringLiteral("Belege"));
    form->EditDbCaptionChange();
    EXPECT_TRUE(form->EditDbFile->text().endsWith(QStringLiteral("/Belege.zesl")));
    const QString picked = place.dir.path() + QStringLiteral("/Gewählt.zesl");
    InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Datenbank-Dateiname"));
        EXPECT_EQ(r.filter, QStringLiteral("Dokumentarchive (*.zesl)|*.zesl"));
        return TFileDialogAnswer(picked);
    });
    form->EditDbFilePropertiesButtonClick();
    // The browsed path now counts as the user's own choice, so the caption "Anders" no longer
    // changes it.
    form->EditDbCaption->setText(QStringLiteral("Anders"));
    form->EditDbCaptionChange();
    EXPECT_EQ(form->EditDbFile->text(), picked);
    // The parameter page in, back and out.
    form->CBEditParams->setChecked(true);
    form->BtnNextClick();
    EXPECT_EQ(page(), dnpParams);
    form->BtnPrevClick();
    EXPECT_EQ(page(), dnpFileName);
    form->BtnNextClick();
    EXPECT_EQ(page(), dnpParams);
    form->BtnPrevClick();
    form->CBEditParams->setChecked(false);
    form->BtnNextClick();
    EXPECT_EQ(page(), dnpFinish);
}

TEST_F(FormDbNewTest, TheLinksAndTheirAddressSettings)
{
    form->ListBoxType->setCurrentRow(dnkApplDB);
    EXPECT_TRUE(form->LinkLabelSampleArchives->isHidden());
    EXPECT_TRUE(TFormDbNew::SampleArchivesAddress().startsWith(QStringLiteral("https://")));
    TIniFile admin(place.config.CurrAdminIniFileName);
    // The address getter is static and takes no ini object, so the override has to be written out
    // to the admin ini file before it is called.
    admin.WriteString(QStringLiteral("Maker"), QStringLiteral("SqlServerNotesAddress"), QStringLiteral("https://intern/sql"));
    admin.UpdateFile();
    EXPECT_EQ(TFormDbNew::SqlServerNotesAddress(), QStringLiteral("https://intern/sql"));
    chooseKind(dnkArchive);
    form->CoboxDBDriver->setCurrentIndex(0);
    EXPECT_TRUE(form->LinkLabelSupportURL->isHidden());
    form->CoboxDBDriver->setCurrentIndex(4);
    EXPECT_FALSE(form->LinkLabelSupportURL->isHidden());
}

TEST_F(FormDbNewTest, FirebirdNeedsAFullPath)
{
    chooseKind(dnkArchive);
    form->CoboxDBDriver->setCurrentIndex(2);
    form->CoboxServerName->setEditText(QStringLiteral("localhost"));
    // A bare file name has no folder, so Next shows the Firebird message and stays on the driver
    // page.
    form->EditDatabase->setText(QStringLiteral("archive.fdb"));
    form->EditUser->setText(QStringLiteral("sysdba"));
    place.ui.answer(mrOk);
    form->BtnNextClick();
    EXPECT_EQ(page(), dnpDriver);
    EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(QStringLiteral("Firebird erfordert")));
}

TEST_F(FormDbNewTest, FinishCreatesTheArchiveAndLeadsBackToTheKindPage)
{
    place.ui.allowUnscripted();
    chooseKind(dnkArchive);
    form->BtnNextClick();
    form->EditDbFile->setText(place.dir.path() + QStringLiteral("/Neu.zesl"));
    form->BtnNextClick();
    ASSERT_EQ(page(), dnpFinish);
    form->BtnFinishClick();
    EXPECT_EQ(form->CreatedDBType, dbtZeArchive);
    EXPECT_TRUE(QFileInfo::exists(form->CreatedDBFile));
    // After a creation the button is off and the file name is cleared, so the same run cannot
    // simply be started twice.
    EXPECT_FALSE(form->BtnFinish->isEnabled());
    EXPECT_TRUE(form->EditDbFile->text().isEmpty());
    // After a creation, Back skips the pages in between and leads straight to the kind page, ready
    // for another database.
    form->BtnPrevClick();
    EXPECT_EQ(page(), dnpMain);
    // A second run that creates nothing (No to the copy question) keeps the first result.
    const QString first = form->CreatedDBFile;
    chooseKind(dnkArchive);
    form->CBCopyData->setChecked(true);
    form->BtnNextClick();
    form->EditDbFile->setText(place.dir.path() + QStringLiteral("/Zweit.zesl"));
    form->BtnNextClick();
    ASSERT_EQ(page(), dnpFinish);
    // Queued only on the finish page, so that the copy question takes this answer and no earlier
    // dialog can use it up.
    place.ui.answer(mrNo);
    form->BtnFinishClick();
    EXPECT_EQ(form->CreatedDBType, dbtZeArchive);
    EXPECT_EQ(form->CreatedDBFile, first);
    EXPECT_FALSE(QFileInfo::exists(place.dir.path() + QStringLiteral("/Zweit.zesl")));
}

// Runs that fail after a creation keep its result, and closing keeps it too: an archive whose
// working name is taken and a synchronous archive whose local copy of the common files fails.
TEST_F(FormDbNewTest, FailedRunsKeepTheEarlierResult)
{
    // The restart of the background import makes the program-wide importer and its profiles.
    test::RestoreInstallPoints importPoints{"ImportProfiles", "Importer"};
    test::RegistryScope registry(place.dir.path());
    const QString root = place.dir.path() + u'/';
    {
        // The block ends the registry object's life before the wizard runs.
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(SettingsKey, true));
        machine.WriteString(QStringLiteral("SyncCommonFilesPath"), root + QStringLiteral("Lokal/"));
    }
    // This common file is the one to be copied. Its target under "Lokal/" is made a folder of the
    // same name in the next step, so the copy must fail.
    QFile(place.config.CommonFilesPath + QStringLiteral("Sperre.txt")).open(QIODevice::WriteOnly);
    QDir().mkpath(root + QStringLiteral("Lokal/Sperre.txt"));  // a folder where the file should go
    // An archive is built under its name with a leading "~". Occupying "~Zweit.zesl" therefore
    // makes the run for "Zweit.zesl" fail although that file itself does not exist.
    QFile(root + QStringLiteral("~Zweit.zesl")).open(QIODevice::WriteOnly);
    // The synchronous archive is refused while the search is empty, so one document is added and
    // the query repeated.
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) "
                                                 "VALUES (1, 'Datei', 'D', 'Beleg')"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    place.ui.allowUnscripted();
    // Runs the wizard once from whatever page it is on. An empty file keeps the name the wizard
    // has. A failed ASSERT leaves only this lambda, not the test, so callers check the outcome
    // themselves.
    const auto finish = [&](int kind, const QString& file) {
        while (page() != dnpMain)
            form->BtnPrevClick();
        chooseKind(kind);
        // Three steps are enough to reach the finish page. The limit turns a page that refuses to
        // advance into a failed check instead of an endless loop.
        for (int i = 0; i < 3 && page() != dnpFinish; ++i) {
            if (page() == dnpFileName && !file.isEmpty())
                form->EditDbFile->setText(file);
            form->BtnNextClick();
        }
        ASSERT_EQ(page(), dnpFinish);
        form->BtnFinishClick();
    };
    const QString first = root + QStringLiteral("Neu.zesl");
    // The first run succeeds and sets the result that both failing runs must leave untouched.
    finish(dnkArchive, first);
    ASSERT_EQ(form->CreatedDBFile, first);
    const struct {
        int kind;
        QString file;
        QString error;
    } cases[] = {
        {dnkArchive, root + QStringLiteral("Zweit.zesl"), QStringLiteral("ist bereits vorhanden")},
        {dnkSynchronArchive, {}, QStringLiteral("konnte nicht kopiert werden")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        finish(c.kind, c.file);
        EXPECT_TRUE(place.ui.dialogs().back().text.contains(c.error)) << place.ui.dialogs().back().text.toStdString();
        // A failed run stays on the finish page, unlike a successful one, which Back leads away
        // from to the kind page.
        EXPECT_EQ(page(), dnpFinish);
        EXPECT_EQ(form->CreatedDBType, dbtZeArchive);
        EXPECT_EQ(form->CreatedDBFile, first);
    }
    form->reject();
    EXPECT_EQ(form->CreatedDBType, dbtZeArchive);
    EXPECT_EQ(form->CreatedDBFile, first);
}

// Controls that depend on the kind or engine follow a change made after going back.
TEST_F(FormDbNewTest, KindAndEngineChangesResetTheirControls)
{
    chooseKind(dnkArchive);
    // The transfer box appears only together with copying, so it is the second control that has to
    // vanish when the kind changes.
    form->CBCopyData->setChecked(true);
    EXPECT_FALSE(form->CBTransferDBGuid->isHidden());
    form->BtnPrevClick();
    chooseKind(dnkApplDB);  // no application database open: nothing to copy or transfer
    EXPECT_TRUE(form->CBCopyData->isHidden());
    EXPECT_TRUE(form->CBTransferDBGuid->isHidden());
    // The other engine's default port does not carry over; a port of one's own does.
    form->CoboxDBDriver->setCurrentIndex(2);
    EXPECT_EQ(form->CoboxPort->currentText(), QStringLiteral("3050"));
    form->CoboxDBDriver->setCurrentIndex(4);
    EXPECT_EQ(form->CoboxPort->currentText(), QStringLiteral("3306"));
    // 4000 is neither engine's default, so it counts as the user's own port and survives the
    // switch, whereas 3050 was replaced by 3306.
    form->CoboxPort->setEditText(QStringLiteral("4000"));
    form->CoboxDBDriver->setCurrentIndex(2);
    EXPECT_EQ(form->CoboxPort->currentText(), QStringLiteral("4000"));
}

// The engine page's test button and full-text box follow the engine and the open archive.
TEST_F(FormDbNewTest, TestButtonAndFullTextBoxByEngine)
{
    form->ProgramFolder = place.dir.path();
    chooseKind(dnkArchive);
    form->CoboxDBDriver->setCurrentIndex(1);  // MS Access: the button needs the template
    EXPECT_TRUE(form->BtnDBTest->isHidden());
    QFile(place.dir.path() + QStringLiteral("/Empty.mdb")).open(QIODevice::WriteOnly);
    // Creating a file changes no control, so the wizard has to be told to look for the template
    // again.
    form->DatabaseControlChange();
    EXPECT_FALSE(form->BtnDBTest->isHidden());
    EXPECT_TRUE(form->BtnDBTest->isEnabled());
    // The test button depends on the template, Next on the driver being listed, so one can be on
    // while the other stays off.
    EXPECT_FALSE(form->BtnNext->isEnabled());
    place.ui.allowUnscripted();
    form->BtnDBTestClick();
    ASSERT_FALSE(place.ui.dialogs().empty());
    EXPECT_TRUE(place.ui.dialogs().back().text.contains(QStringLiteral("Empty.mdb")));
    EXPECT_TRUE(place.ui.dialogs().back().text.contains(QStringLiteral("können auf diesem System nicht geöffnet werden")));

    struct Case {
        TFtiEngine engine;
        bool enabled;
    };
    // With the first two engines the box is checked and locked, with the client engine it is free
    // and keeps its unchecked state.
    for (const Case c : {Case{ftieSQLite, false}, Case{ftieSqlEngine, false}, Case{ftieClient, true}}) {
        SCOPED_TRACE(static_cast<int>(c.engine));
        archive->FullTextRetrieval().SetFtiEngine(c.engine);
        form->CBSqlServerFullTextIndex->setChecked(false);
        // Going through index 0 forces a real change. From the second round on the box already
        // stands at 3, and setting the same index again would emit no change signal.
        form->CoboxDBDriver->setCurrentIndex(0);
        form->CoboxDBDriver->setCurrentIndex(3);  // MS SQL Server
        EXPECT_FALSE(form->CBSqlServerFullTextIndex->isHidden());
        EXPECT_EQ(form->CBSqlServerFullTextIndex->isEnabled(), c.enabled);
        EXPECT_EQ(form->CBSqlServerFullTextIndex->isChecked(), !c.enabled);
    }
}

// Firebird tests a server without a database on a test database of its own: one the test
// creates is dropped again, one that is there already is only opened.
TEST_F(FormDbNewTest, FirebirdTestDatabaseOnTheServer)
{
    TFDConnection server;
    ASSERT_TRUE(test::setUpConnection(test::Engine::Firebird, place.dir, server));
    const TFDConnectionParams p = server.Params();
    const QString testDatabase = p.Database();
    TIniFile admin(place.config.CurrAdminIniFileName);
    // The wizard takes the name of its test database from this setting, so it works on a file
    // whose existence can be checked here.
    admin.WriteString(QStringLiteral("DbNew"), QStringLiteral("FirebirdTestDatabase"), testDatabase);
    admin.UpdateFile();
    chooseKind(dnkArchive);
    form->CoboxDBDriver->setCurrentIndex(2);
    form->CoboxServerName->setEditText(p.Value(QStringLiteral("Server")));
    form->CoboxPort->setEditText(p.Value(QStringLiteral("Port")));
    form->EditUser->setText(p.UserName());
    form->EditPassword->setText(p.Password());
    place.ui.allowUnscripted();
    // The database field is left empty, which is what makes the wizard fall back on the test
    // database.
    form->BtnDBTestClick();
    // The first dialog announces that the database will be created, the second reports success.
    // Afterwards the file is gone again, because the wizard created it itself.
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs().at(0).title, QStringLiteral("Hinweis"));
    EXPECT_TRUE(place.ui.dialogs().at(0).text.endsWith(
        QStringLiteral("die Datenbank \"%1\" auf dem Server zu erstellen.").arg(testDatabase)));
    EXPECT_EQ(place.ui.dialogs().at(1).text, QStringLiteral("Verbindung erfolgreich hergestellt."));
    EXPECT_FALSE(QFileInfo::exists(testDatabase));

    server.Open();  // creates the database
    server.Close();
    ASSERT_TRUE(QFileInfo::exists(testDatabase));
    // Now the database exists beforehand, so the test may only open it and must leave it in place.
    EXPECT_TRUE(form->TestConnection({}, false));
    EXPECT_TRUE(QFileInfo::exists(testDatabase));
    // Nothing else removes this database, since the test created it, so it is dropped explicitly
    // before the final clean-up.
    DbNewDropFirebirdDatabase(p, testDatabase);
    EXPECT_FALSE(QFileInfo::exists(testDatabase));
    test::cleanUp(test::Engine::Firebird, server);
}

}  // namespace
}  // namespace zv
