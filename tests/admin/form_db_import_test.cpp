#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "admin/import/act_import.h"
#include "admin/import/db_import_map.h"
#include "admin/import/form_db_import.h"
#include "admin/import/mapping_grid.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/archive/contact_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::Engine;

// An open SQLite archive with one document and an open contact database, the registry and the
// user's data folder inside the place.
class FormDbImport : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(contacts.ready());
        place().keepProgramFoldersInside();
        place().openApplDB();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (1, 'Notiz', 'O', 'Alt')"));
        archive->SearchDocuments(QString());
        contacts.createTables();
        contacts.open(*contactDB);
    }

    test::ArchivePlace& place() { return contacts.place; }
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString fileName = place().dir.filePath(QLatin1String(name));
        QFile f(fileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return fileName;
    }
    int documents() { return archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(); }

    test::ContactPlace contacts{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place().archive();
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    QTemporaryDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))};
    test::ScopedEnv data{"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))};
};

TEST_F(FormDbImport, DestinationMustFitItsCategory)
{
    struct Case {
        TDatabaseCategory category;
        bool archiveGiven;
        const char* message;
    };
    const Case cases[] = {
        {dbcatDocument, false, "Entwickler: TFormDBImport.ShowForm 1"},
        {dbcatContact, true, "Entwickler: TFormDBImport.ShowForm 2"},
        {dbcatNone, true, "Entwickler: TFormDBImport.ShowForm 3"},
    };
    for (const Case& c : cases) {
        TAdaptableDatabase* dest = c.archiveGiven ? static_cast<TAdaptableDatabase*>(archive.get()) : contactDB.get();
        try {
            TFormDBImport::ShowForm(nullptr, c.category, dest);
            ADD_FAILURE() << c.message;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
}

// While the dialog is open for an archive the two existing-file defaults are off; closing puts
// them back. The source dialog's folder is kept in the user's registry.
TEST_F(FormDbImport, LifeOfTheDialog)
{
    TConfiguration& cfg = place().config;
    cfg.generalDefaultForExistingFile = true;
    cfg.archiveDefaultForExistingFile = true;
    const QString csv = file("liste.csv", "name;leer\r\nNeu;\r\n");
    {
        TFormDBImport form(nullptr, dbcatDocument, archive.get());
        EXPECT_EQ(form.windowTitle(), archive->ContentTypeCaption() + QStringLiteral(" importieren"));
        form.show();
        EXPECT_EQ(form.FFilter.IdxELO, 7);
        EXPECT_FALSE(cfg.generalDefaultForExistingFile);
        EXPECT_FALSE(cfg.archiveDefaultForExistingFile);
        EXPECT_FALSE(form.BtnImportExecute->isEnabled());
        place().ui.answer(mrOk);  // the reader's summary
        form.SelectSourceFile(csv);
        form.reject();
        EXPECT_TRUE(cfg.generalDefaultForExistingFile);
        EXPECT_TRUE(cfg.archiveDefaultForExistingFile);
    }
    TZeRegistry reg(HKEY_CURRENT_USER, false);
    ASSERT_TRUE(reg.OpenKeyReadOnly(ComponentSettingsKey + QStringLiteral("FormDBImport")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("OpenDlgSrcFile.InitialDir"), QString()), place().dir.path());

    // A contact database keeps the options as they are; the next dialog starts in that folder.
    TFormDBImport next(nullptr, dbcatContact, contactDB.get());
    next.show();
    EXPECT_TRUE(cfg.archiveDefaultForExistingFile);
    EXPECT_EQ(next.FInitialDir, place().dir.path());
    EXPECT_EQ(next.FFilter.IdxELO, -1);
    EXPECT_EQ(next.FFilter.IdxAdoCSV, 4);
    QString started;
    next.ChooseSourceFile = [&](const QString& dir, QString&, int&) {
        started = dir;
        return false;
    };
    next.EditSrcFilePropertiesButtonClick();
    EXPECT_EQ(started, place().dir.path());
}

TEST_F(FormDbImport, RefusedChoicesLeaveTheDialogAsItWas)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    place().ui.answer(mrOk);
    form.SelectSourceFile(archive->DBFileName());
    ASSERT_EQ(place().ui.dialogs().size(), 1u);
    EXPECT_EQ(place().ui.dialogs()[0].text,
              QStringLiteral("Die Datenbank \"%1\" kann nicht in sich selbst importiert werden.").arg(archive->DBFileName()));
    EXPECT_TRUE(form.EditSrcFile->text().isEmpty());

    // Refused after another source: that source stays the one shown and imported.
    const QString adb = place().dir.filePath(QStringLiteral("daten.adb"));
    SaveDataSetToFile(archive->DocumentQuery(), adb);
    form.SelectSourceFile(adb);
    place().ui.answer(mrOk);
    form.SelectSourceFile(archive->DBFileName());
    EXPECT_EQ(form.EditSrcFile->text(), adb);
    EXPECT_EQ(form.Source().FFileName, adb);
    EXPECT_EQ(form.Source().FSrcFileType, sftADB);
    place().ui.allowUnscripted();
    place().ui.answer(mrNo);
    form.ImportExecute();
    EXPECT_TRUE(place().ui.dialogs().back().text.contains(QStringLiteral("\"%1\"").arg(adb)))
        << place().ui.dialogs().back().text.toStdString();
    EXPECT_EQ(documents(), 1);
    const int rows = form.cxGridMap->Model().RowCountOfMap();

    // A ".pad" file is no source for an archive.
    try {
        form.SelectSourceFile(file("kontakte.pad", "x"));
        ADD_FAILURE() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Quelle: unbekannter Dateityp"));
    }
    EXPECT_EQ(form.cxGridMap->Model().RowCountOfMap(), rows);
}

// A file that cannot be read reaches the central error routine; the dialog takes the next file.
TEST_F(FormDbImport, UnreadableSourceIsReportedAndTheNextOneTaken)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    QStringList files{file("kaputt.adb", "kein Datensatz"), file("liste.csv", "name\r\nNeu\r\n")};
    form.ChooseSourceFile = [&](const QString&, QString& fileName, int& filterIndex) {
        fileName = files.takeFirst();
        filterIndex = 1;
        return true;
    };
    place().ui.answer(mrOk);
    form.EditSrcFileButton->trigger();
    ASSERT_EQ(place().ui.dialogs().size(), 1u);
    EXPECT_TRUE(place().ui.dialogs()[0].text.contains(QStringLiteral("kaputt.adb")));
    EXPECT_EQ(form.cxGridMap->Model().RowCountOfMap(), 0);

    place().ui.answer(mrOk);
    form.EditSrcFileButton->trigger();
    EXPECT_EQ(form.cxGridMap->Model().RowCountOfMap(), 1);
    EXPECT_EQ(form.Source().FSrcFileType, sftZeCSV);
}

// A text file is mapped by the user; an own archive by name alone.
TEST_F(FormDbImport, GridAndControlsFollowTheSource)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    place().ui.answer(mrOk);
    form.SelectSourceFile(file("liste.csv", "name;leer;ort\r\nNeu;;Bonn\r\n"));
    TDbImportMapModel& model = form.cxGridMap->Model();
    // The destination column is headed with the archive's own caption.
    ASSERT_FALSE(archive->Caption().isEmpty());
    EXPECT_NE(archive->Caption(), archive->ContentTypeCaption());
    EXPECT_EQ(model.DestinationCaption(), QStringLiteral("Ziel: ") + archive->Caption());
    ASSERT_EQ(model.RowCountOfMap(), 2);
    EXPECT_EQ(model.Row(0).Source, QStringLiteral("name"));
    EXPECT_EQ(model.Row(1).Source, QStringLiteral("ort"));
    EXPECT_TRUE(form.BtnMapLoad->isEnabled());
    EXPECT_TRUE(form.BtnImportExecute->isEnabled());
    EXPECT_TRUE(form.cxGridMap->EmptyText().isEmpty());

    const QString other = place().dir.filePath(QStringLiteral("Andere.zesl"));
    QFile::copy(archive->DBFileName(), other);
    form.SelectSourceFile(other);
    EXPECT_EQ(form.Source().FSrcFileType, sftZESL);
    EXPECT_GT(model.RowCountOfMap(), 2);
    EXPECT_FALSE(form.BtnMapLoad->isEnabled());
    EXPECT_FALSE(form.BtnMapSave->isEnabled());
    EXPECT_EQ(form.cxGridMap->EmptyText(), QStringLiteral("<automatisch>"));
}

// The map buttons save the grid's pairs to a file and load them back from the user settings
// folder on.
TEST_F(FormDbImport, MapFilesThroughTheButtons)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    place().ui.answer(mrOk);
    form.SelectSourceFile(file("liste.csv", "name;ort\r\nNeu;Bonn\r\n"));
    TDbImportMapModel& model = form.cxGridMap->Model();
    model.SetDestination(1, QStringLiteral("name"));
    model.SetDestination(0, QString());
    const QString map = place().dir.filePath(QStringLiteral("paare.map"));
    QString startedIn;
    form.ChooseMapFile = [&](bool, const QString& dir) {
        startedIn = dir;
        return map;
    };
    form.BtnMapSave->click();
    EXPECT_EQ(startedIn, place().config.UserSettingsPath());
    model.SetDestination(1, QString());
    form.BtnMapLoad->click();
    EXPECT_EQ(model.CollectMappings(), QStringList{QStringLiteral("ort=name")});
    EXPECT_EQ(startedIn, place().dir.path());
}

// An exchange package is unpacked into a folder of its own, which goes when another source is
// chosen.
TEST_F(FormDbImport, ExchangeFolderGoesWithTheNextSource)
{
    const QString package = place().dir.filePath(QStringLiteral("paket.zeexc"));
    archive->CreateArchiveExchange(package, QStringLiteral("Test"));
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    form.SelectSourceFile(package);
    const QString tmp = form.Source().FTmpPath;
    ASSERT_FALSE(tmp.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tmp + QStringLiteral("Document.adb")));
    EXPECT_TRUE(QFileInfo::exists(tmp + QStringLiteral("Export.ini")));
    EXPECT_GT(form.cxGridMap->Model().RowCountOfMap(), 0);

    place().ui.answer(mrOk);
    form.SelectSourceFile(file("liste.csv", "name\r\nNeu\r\n"));
    EXPECT_FALSE(QFileInfo::exists(tmp));
    EXPECT_TRUE(form.Source().FTmpPath.isEmpty());
}

// A saved dataset goes into an archive through the archive's own import; a contact database
// shows its fields but refuses it at the import button.
TEST_F(FormDbImport, SavedDatasetByDestination)
{
    const QString adb = place().dir.filePath(QStringLiteral("daten.adb"));
    SaveDataSetToFile(archive->DocumentQuery(), adb);

    TFormDBImport contactForm(nullptr, dbcatContact, contactDB.get());
    contactForm.show();
    struct Case {
        QString file;
        TzeimpSourceFileType kind;
        bool fields;
    };
    const Case cases[] = {{adb, sftADB, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        contactForm.SelectSourceFile(c.file);
        EXPECT_EQ(contactForm.Source().FSrcFileType, c.kind);
        EXPECT_EQ(contactForm.cxGridMap->Model().RowCountOfMap() > 0, c.fields);
        EXPECT_TRUE(contactForm.BtnImportExecute->isEnabled());
        try {
            contactForm.ImportExecute();
            ADD_FAILURE() << "no refusal";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unbekanntes Datenformat. Import nicht möglich."));
        }
    }

    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    form.SelectSourceFile(adb);
    place().ui.allowUnscripted();
    place().ui.answer(mrYes);
    form.ImportExecute();
    EXPECT_EQ(documents(), 2);
}

// An ACT! ".pad" file that is not XML: the warning, then the connection dialog with empty values;
// cancelling it leaves the source unopened, and the import button says so.
TEST_F(FormDbImport, ActConnectionCancelled)
{
    QStringList asked;
    const TActConnectionQuery previous =
        InstallActConnectionQuery([&](const QString&, const QString&, const QString&, QString& server, QString& database) {
            asked << server + u'|' + database;
            return false;
        });
    TFormDBImport form(nullptr, dbcatContact, contactDB.get());
    form.show();
    place().ui.answer(mrOk);
    const QString pad = file("kontakte.pad", "x");
    form.SelectSourceFile(pad);
    InstallActConnectionQuery(previous);
    EXPECT_EQ(asked, QStringList{QStringLiteral("|")});
    EXPECT_EQ(place().ui.dialogs().back().text,
              QStringLiteral("Unbekanntes Format. Geben Sie die Verbindungsdaten bitte manuell ein."));
    EXPECT_EQ(form.Source().FSrcFileType, sftACT);
    EXPECT_EQ(form.cxGridMap->Model().RowCountOfMap(), 0);
    try {
        form.ImportExecute();
        ADD_FAILURE() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Quelle \"%1\" ist nicht geöffnet. Bitte wählen Sie sie erneut.").arg(pad));
    }
}

// A text file goes through the mapped-table import: its same-named column is mapped.
TEST_F(FormDbImport, TextFileIntoTheArchive)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    place().ui.answer(mrOk);
    form.SelectSourceFile(file("liste.csv", "name;ort\r\nNeu;Bonn\r\nNoch;Köln\r\n"));
    EXPECT_EQ(form.cxGridMap->Model().CollectMappings(), QStringList{QStringLiteral("name=name")});
    place().ui.allowUnscripted();
    place().ui.answer(mrYes);
    form.ImportExecute();
    EXPECT_EQ(documents(), 3);
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document WHERE name IN ('Neu', 'Noch')"))
                  .toInt(),
              2);
}

// Without an open source the import button says why: the text-driver refusal, a source that
// did not open, or (for an empty text file, read without error) an empty source.
TEST_F(FormDbImport, ImportWithoutAnOpenSourceSaysWhy)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    struct Case {
        const char* file;
        QByteArray bytes;
        int filterIndex;
        bool selectRaises;
        QString message;  // raised at the import button; empty: the information on an empty source
    };
    const Case cases[] = {
        {"liste.csv", "a;b\r\n1;2\r\n", 9, true, QStringLiteral("Textdateien, interne Funktion (*.csv;*.txt)")},
        {"kaputt.zesl", "kein Archiv", 1, true, QStringLiteral("ist nicht geöffnet")},
        {"leer.csv", "", 10, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString fileName = file(c.file, c.bytes);
        form.FFilterIndex = c.filterIndex;
        if (c.selectRaises)
            EXPECT_THROW(form.SelectSourceFile(fileName), EZeError);
        else
            form.SelectSourceFile(fileName);
        EXPECT_TRUE(form.BtnImportExecute->isEnabled());
        const size_t before = place().ui.dialogs().size();
        if (c.message.isEmpty()) {
            place().ui.answer(mrOk);
            form.ImportExecute();
            ASSERT_EQ(place().ui.dialogs().size(), before + 1);
            EXPECT_EQ(place().ui.dialogs().back().text,
                      QStringLiteral("Die Importdatei \"%1\" enthält keine Datensätze.").arg(fileName));
        } else {
            try {
                form.ImportExecute();
                ADD_FAILURE() << "no refusal";
            } catch (const EZeError& e) {
                EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(fileName)) << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(documents(), 1);
}

// Switching the source dialog to the Rack2-Filer Smart entry offers the user's storage.
TEST_F(FormDbImport, Rack2FilerStorageIsOffered)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    EXPECT_TRUE(form.OpenDlgSrcFileTypeChange(8).isEmpty());  // no storage yet
    const QString storage = home.filePath(QStringLiteral("data/PFU/Raku2Smart/rk_storage.xml"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storage).path()));
    QFile f(storage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(form.OpenDlgSrcFileTypeChange(7).isEmpty());
    place().ui.answer(mrNo);
    EXPECT_TRUE(form.OpenDlgSrcFileTypeChange(8).isEmpty());
    place().ui.answer(mrYes);
    EXPECT_EQ(form.OpenDlgSrcFileTypeChange(8), storage);
    ASSERT_EQ(place().ui.dialogs().size(), 2u);
    EXPECT_EQ(place().ui.dialogs()[1].title, QStringLiteral("Rack2-Filer"));
    EXPECT_EQ(place().ui.dialogs()[1].text, QStringLiteral("\"%1\" jetzt öffnen?").arg(storage));
}

// A Rack2-Filer Smart storage is imported, not refused: its run asks first, and a storage list
// that cannot be read ends it with nothing imported; the run's temporary folder is the
// dialog's, deleted when another source is chosen.
TEST_F(FormDbImport, Rack2FilerStorageIsImported)
{
    TFormDBImport form(nullptr, dbcatDocument, archive.get());
    form.show();
    const QString storage = file("rk_storage.xml", "kein XML");
    form.SelectSourceFile(storage);
    place().ui.answer(mrOk);
    EXPECT_THROW(form.ImportExecute(), EZeError);
    EXPECT_EQ(place().ui.dialogs().back().text, QStringLiteral("Schritt 1: Zu importierende Dateien ermitteln."));
    EXPECT_EQ(documents(), 1);
    const QString tmpPath = form.Source().FTmpPath;
    EXPECT_TRUE(QFileInfo(tmpPath).isDir()) << tmpPath.toStdString();
    form.SelectSourceFile(storage);
    EXPECT_FALSE(QFileInfo::exists(tmpPath));
}

}  // namespace
}  // namespace zv
