#include <functional>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "admin/db_repair.h"
#include "admin/form_db_repair.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/query_document.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/contact_support.h"

namespace zv {
namespace {

using test::Engine;

// Records what the run shows; a test may act when messages are let through.
class RecordingView : public IDbRepairView {
public:
    void SetRunning(bool running) override { calls << (running ? QStringLiteral("running") : QStringLiteral("idle")); }
    void SetStopEnabled(bool enabled) override { stopEnabled = enabled; }
    void SetProgress(int position, int maximum) override
    {
        this->position = position;
        this->maximum = maximum;
    }
    void SetProgressPaused(bool paused) override { calls << (paused ? QStringLiteral("paused") : QStringLiteral("normal")); }
    void SetLabel(const QString& text) override { labels << text; }
    QString ShortenedFileName(const QString& fileName) override { return QFileInfo(fileName).fileName(); }
    void ProcessMessages() override
    {
        if (onMessages)
            onMessages();
    }

    QStringList calls;
    QStringList labels;
    bool stopEnabled = false;
    int position = 0;
    int maximum = 0;
    std::function<void()> onMessages;
};

// The three databases of the main window on one engine: the archive and the contact database
// on the place's engine, the application database a SQLite file. Three documents with their
// files (1 and 2 in "document", 3 in "docarch"), two versions of document 1.
class DbRepair : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(place().ready() && contacts.ready());
        place().keepProgramFoldersInside();
        place().openApplDB();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // The version count and the file size as automatic fields of the document tables.
        for (const char* table : {"document", "docarch"})
            for (const char* column : {"versioncount", "filesize"})
                archive->Connection().ExecSQL(
                    QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER").arg(QLatin1String(table), QLatin1String(column)));
        archive->Close();
        archive->Open();
        contacts.createTables();
        contacts.open(*contactDB);
        root = place().dir.path() + u'/';
        addDocument("document", 1, "eins.pdf");
        addDocument("document", 2, "zwei.pdf");
        addDocument("docarch", 3, "drei.pdf");
        addVersion(1, 1, "eins_v1.pdf");
        addVersion(1, 2, "eins_v2.pdf");
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid = 2"), semOpen);
        logic.SetDatabases(&place().applDB, archive.get(), contactDB.get());
    }

    // The archive's place; the contact database has a place of its own, so that on a server
    // each has its own database.
    test::ArchivePlace& place() { return archivePlace; }

    void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(root + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void addDocument(const char* table, int docID, const char* file)
    {
        write(QLatin1String(file), "%PDF-" + QByteArray::number(docID));
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name, filename, "
                                                     "versioncount) VALUES (:parID, 'Datei', 'D', 'Beleg', :parFile, 0)")
                                          .arg(QLatin1String(table)),
                                      {docID, root + QLatin1String(file)});
    }
    void addVersion(int docID, int version, const char* file)
    {
        write(QLatin1String(file), "%PDF-v" + QByteArray::number(version));
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, filename, filehashmd5) "
                                                     "VALUES (:parID, :parVers, :parFile, 'FALSCH')"),
                                      {docID, version, root + QLatin1String(file)});
    }
    QString value(TFDConnection& c, const QString& sql)
    {
        TFDQuery q(&c);
        q.Open(sql);
        return q.Eof() ? QStringLiteral("<keine>") : q.Fields(0).AsString();
    }
    QString docValue(const char* column, int docID)
    {
        const QString table = docID == 3 ? QStringLiteral("docarch") : QStringLiteral("document");
        return value(archive->Connection(),
                     QStringLiteral("SELECT %1 FROM %2 WHERE docid = %3").arg(QLatin1String(column), table).arg(docID));
    }

    test::ContactPlace contacts{GetParam()};
    test::ArchivePlace archivePlace{GetParam()};
    std::unique_ptr<TArchiveDB> archive = archivePlace.archive();
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    RecordingView view;
    TDbRepair logic{&view};
    QString root;
};

TEST_P(DbRepair, IntegrityAndFileAttributes)
{
    // The registered databases: the open archive (kept), a file that is gone, a file that now
    // holds another database, one whose GUID cannot be read, and one that still matches.
    std::unique_ptr<TArchiveDB> other = place().sqliteArchive(QStringLiteral("Anderes.zesl"));
    ASSERT_TRUE(other->CreateNewDatabase(nullptr));
    std::unique_ptr<TArchiveDB> same = place().sqliteArchive(QStringLiteral("Gleich.zesl"));
    ASSERT_TRUE(same->CreateNewDatabase(nullptr));
    const QUuid sameGuid = TCustomZeDatabase::GetDBGuid(same->DBFileName());
    write(QStringLiteral("Kaputt.zesl"), "kein SQLite");
    TFDConnection& appl = place().applDB.Connection();
    appl.ExecSQL(QStringLiteral("DELETE FROM dblist"));
    const struct {
        QUuid guid;
        QString file;
    } rows[] = {{archive->DBGuid(), archive->DBFileName()},
                {QUuid::createUuid(), root + QStringLiteral("Weg.zesl")},
                {QUuid::createUuid(), other->DBFileName()},
                {QUuid::createUuid(), root + QStringLiteral("Kaputt.zesl")},
                {sameGuid, same->DBFileName()}};
    for (const auto& row : rows)
        appl.ExecSQL(QStringLiteral("INSERT INTO dblist (dbguid, dbcategory, dbversion, filename) VALUES (:parGuid, 1, 16, :parFile)"),
                     {GuidToText(row.guid), row.file});
    const QString formerSql = archive->QueryDoc().SQL();
    // Version 1's file is gone: its hash cannot be read, and only that version is skipped.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("eins_v1.pdf")));

    TDbRepairOptions options;
    options.integrity = true;
    options.fileAttributes = true;
    // 10 + 50 for the archive, 4 for the application database, one step per row.
    EXPECT_EQ(logic.ProgressMaximum(options), 10 + 50 + 4 + 2 + 1 + 2);
    EXPECT_FALSE(logic.Execute(options));

    EXPECT_EQ(docValue("versioncount", 1), QStringLiteral("2"));
    EXPECT_EQ(docValue("versioncount", 2), QStringLiteral("0"));
    EXPECT_EQ(docValue("filesize", 1), QStringLiteral("6"));
    EXPECT_EQ(docValue("filesize", 3), QStringLiteral("6"));
    EXPECT_EQ(value(archive->Connection(), QStringLiteral("SELECT filehashmd5 FROM docvers WHERE docvers = 1")),
              QStringLiteral("FALSCH"));
    EXPECT_EQ(value(archive->Connection(), QStringLiteral("SELECT filehashmd5 FROM docvers WHERE docvers = 2")),
              FileMD5Hex(root + QStringLiteral("eins_v2.pdf")));
    QStringList kept;
    TFDQuery q(&appl);
    for (q.Open(QStringLiteral("SELECT filename FROM dblist ORDER BY filename")); !q.Eof(); q.Next())
        kept << QFileInfo(q.Fields(0).AsString()).fileName();
    EXPECT_EQ(kept, (QStringList{QFileInfo(archive->DBFileName()).fileName(), QStringLiteral("Gleich.zesl"),
                                 QStringLiteral("Kaputt.zesl")}));
    EXPECT_EQ(archive->QueryDoc().SQL(), formerSql);
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);
    EXPECT_TRUE(place().ui.errorLogLines().contains(QStringLiteral("Datenbankpflege gestartet")));
    EXPECT_EQ(view.labels.last(), QStringLiteral("Fertig"));
    EXPECT_EQ(view.calls, (QStringList{"running", "idle"}));
    EXPECT_EQ(view.position, 0);
}

TEST_P(DbRepair, StopDuringTheAttributeRefresh)
{
    contactDB->Connection().ExecSQL(QStringLiteral("INSERT INTO recognition (phrase, contactguid) VALUES ('alt', :parGuid)"),
                                    {GuidToText(QUuid::createUuid())});
    const QString formerSql = archive->QueryDoc().SQL();
    int rows = 0;
    view.onMessages = [&] {
        // Stop is confirmed when messages first run with it enabled (the step's label); the run
        // reads it after the first document row.
        if (view.stopEnabled && ++rows == 1) {
            place().ui.answer(mrYes);
            logic.Stop();
        }
    };
    TDbRepairOptions options;
    options.fileAttributes = true;
    options.contactRecog = true;
    EXPECT_FALSE(logic.Execute(options));
    EXPECT_TRUE(logic.FUserCancel);
    ASSERT_EQ(place().ui.dialogs().size(), 1u);
    EXPECT_EQ(place().ui.dialogs().at(0).text, QStringLiteral("Möchten Sie wirklich abbrechen?"));
    EXPECT_EQ(docValue("filesize", 1), QStringLiteral("6"));
    EXPECT_EQ(docValue("filesize", 2), QString());
    EXPECT_EQ(value(contactDB->Connection(), QStringLiteral("SELECT phrase FROM recognition")), QStringLiteral("alt"));
    EXPECT_EQ(archive->QueryDoc().SQL(), formerSql);
    EXPECT_EQ(view.calls, (QStringList{"running", "paused", "normal", "idle"}));
    EXPECT_EQ(view.labels.last(), QStringLiteral("Fertig"));
}

TEST_P(DbRepair, ADuplicatePhraseIsListedInTheWarning)
{
    contacts.insertContact(*contactDB, QStringLiteral("Erste"), QStringLiteral("info@firma.de"));
    contacts.insertContact(*contactDB, QStringLiteral("Zweite"), QStringLiteral("info@firma.de"));
    contacts.insertContact(*contactDB, QStringLiteral("Dritte"), QStringLiteral("post@dritte.de"));
    place().ui.answer(mrOk);
    TDbRepairOptions options;
    options.contactRecog = true;
    EXPECT_EQ(logic.ProgressMaximum(options), 4);
    logic.Execute(options);
    ASSERT_EQ(place().ui.dialogs().size(), 1u);
    EXPECT_EQ(place().ui.dialogs().at(0).text,
              QStringLiteral("1 Phrasen wurden nicht indexiert. Beachten Sie bitte, dass die Phrasen eindeutig sein "
                             "müssen und nicht zu mehreren Kontakten gehören dürfen.\ninfo@firma.de"));
    EXPECT_EQ(value(contactDB->Connection(), QStringLiteral("SELECT COUNT(*) FROM recognition")), QStringLiteral("2"));
}

// A database error inside a step: the former search comes back, the dialog goes idle and the
// error goes on to the central error routine.
TEST_P(DbRepair, AnErrorInAStepRestoresTheSearch)
{
    const QString formerSql = archive->QueryDoc().SQL();
    contactDB->Connection().ExecSQL(QStringLiteral("DROP TABLE recognition"));
    TDbRepairOptions options;
    options.fileAttributes = true;
    options.contactRecog = true;
    EXPECT_ANY_THROW(logic.Execute(options));
    EXPECT_EQ(archive->QueryDoc().SQL(), formerSql);
    EXPECT_EQ(view.calls, (QStringList{"running", "idle"}));
    EXPECT_EQ(view.labels.last(), QStringLiteral("Fertig"));
}

// The document query of the refresh fails: the archive shows the error and its former search,
// and the run stops there (no version, no recognition) with the search put back.
TEST_P(DbRepair, AFailedDocumentQueryStopsTheRun)
{
    contactDB->Connection().ExecSQL(QStringLiteral("INSERT INTO recognition (phrase, contactguid) VALUES ('alt', :parGuid)"),
                                    {GuidToText(QUuid::createUuid())});
    const QString formerSql = archive->QueryDoc().SQL();
    // The select list names a column the table does not have.
    TFDQueryDocument& query = archive->QueryDoc();
    query.SetDocTableColumns(true, query.AllFieldNames(), query.SelectFieldNames() + QStringLiteral(",gibtsnicht"));
    place().ui.answer(mrOk);
    TDbRepairOptions options;
    options.fileAttributes = true;
    options.contactRecog = true;
    EXPECT_FALSE(logic.Execute(options));
    ASSERT_EQ(place().ui.dialogs().size(), 1u);
    EXPECT_TRUE(place().ui.dialogs().at(0).text.endsWith(QStringLiteral("Die letzte Suche wird wiederhergestellt.")));
    EXPECT_EQ(docValue("filesize", 1), QString());
    EXPECT_EQ(value(archive->Connection(), QStringLiteral("SELECT filehashmd5 FROM docvers WHERE docvers = 2")),
              QStringLiteral("FALSCH"));
    EXPECT_EQ(value(contactDB->Connection(), QStringLiteral("SELECT phrase FROM recognition")), QStringLiteral("alt"));
    EXPECT_EQ(archive->QueryDoc().SQL(), formerSql);
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);
    EXPECT_EQ(view.labels.last(), QStringLiteral("Fertig"));
}

// Compaction: the application and contact databases inside the run, the archive requested.
TEST_P(DbRepair, Compaction)
{
    TFDConnection& appl = place().applDB.Connection();
    for (int i = 0; i < 300; ++i)
        appl.ExecSQL(QStringLiteral("INSERT INTO dblist (dbguid, dbcategory, dbversion, filename) VALUES (:parGuid, 1, 16, :parFile)"),
                     {GuidToText(QUuid::createUuid()), QString(200, u'x') + QString::number(i)});
    appl.ExecSQL(QStringLiteral("DELETE FROM dblist"));
    const QString applFile = place().applDB.DBFileName();
    const qint64 before = QFileInfo(applFile).size();

    TDbRepairOptions options;
    options.compress = true;
    const bool serverArchive = GetParam() == Engine::MariaDB;
    const QString contactKey = contactDB->LoginPassword();
    const size_t prompts = place().ui.passwordPrompts().size() + contacts.place.ui.passwordPrompts().size();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-2);
    EXPECT_TRUE(logic.EnabledStates(options).execute);
    EXPECT_EQ(logic.Execute(options), !serverArchive);
    EXPECT_TRUE(place().applDB.GetConnected());
    EXPECT_LT(QFileInfo(applFile).size(), before);
    EXPECT_TRUE(QFileInfo::exists(TildeBackupName(applFile)));
    EXPECT_GE(place().applDB.ReadOptionDT(QStringLiteral("Compressed")), start);
    EXPECT_TRUE(contactDB->GetConnected());
    EXPECT_EQ(contactDB->ReadOption(QStringLiteral("Compressed")).isEmpty(), serverArchive);
    // An encrypted contact database is opened again with the key it had, without asking.
    EXPECT_EQ(place().ui.passwordPrompts().size() + contacts.place.ui.passwordPrompts().size(), prompts);
    EXPECT_EQ(contactDB->LoginPassword(), contactKey);
    EXPECT_EQ(logic.FCompressExecuted, !serverArchive);
    EXPECT_FALSE(logic.EnabledStates(options).compress && !serverArchive);
    if (serverArchive)
        return;

    // What the main window does next with the closed archive: its full-text tables are
    // optimised and the file checked and swept, with the key of an encrypted one.
    const QString archiveFile = archive->DBFileName();
    const QString password = archive->IsEncrypted() ? test::kPlaceKey : QString();
    archive->Close();
    logic.ExecuteCompressSQLite(archiveFile, password, true);
    EXPECT_EQ(logic.ValidateMessages(), QStringList{"ok"});
    archive->Open();
    EXPECT_EQ(docValue("docid", 1), QStringLiteral("1"));
}

// A compaction that fails is shown with the file name; the database is opened again and the
// option written all the same.
TEST_P(DbRepair, AFailedCompactionIsShownAndTheDatabaseReopened)
{
    const QString applFile = place().applDB.DBFileName();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-2);
    // A folder where the backup should go.
    ASSERT_TRUE(QDir().mkpath(TildeBackupName(applFile) + QStringLiteral("/drin")));
    contactDB->Close();
    logic.SetDatabases(&place().applDB, nullptr, nullptr);
    place().ui.answer(mrOk);
    TDbRepairOptions options;
    options.compress = true;
    EXPECT_FALSE(logic.Execute(options));
    ASSERT_EQ(place().ui.dialogs().size(), 1u);
    EXPECT_EQ(place().ui.dialogs().at(0).text,
              QStringLiteral("Sicherungskopie \"%1\" konnte nicht erstellt werden.\n%2").arg(TildeBackupName(applFile), applFile));
    EXPECT_TRUE(place().applDB.GetConnected());
    EXPECT_GE(place().applDB.ReadOptionDT(QStringLiteral("Compressed")), start);
    EXPECT_FALSE(logic.FCompressExecuted);
}

INSTANTIATE_TEST_SUITE_P(Engines, DbRepair, ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

TEST_P(DbRepair, EnabledStates)
{
    struct Case {
        const char* name;
        TDbRepairOptions checked;
        TDbRepairEnabled expected;
    };
    // The application database is a file on every engine, so compaction is always offered.
    const Case cases[] = {
        {"nothing ticked", {}, {false, true, true, true, true}},
        {"compaction alone", {true, false, false, false}, {true, true, false, false, false}},
        {"integrity", {false, true, false, false}, {true, false, true, true, true}},
        {"file attributes", {false, false, true, false}, {true, false, true, true, true}},
        {"contact recognition", {false, false, false, true}, {true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDbRepairEnabled e = logic.EnabledStates(c.checked);
        EXPECT_EQ(e.execute, c.expected.execute);
        EXPECT_EQ(e.compress, c.expected.compress);
        EXPECT_EQ(e.integrity, c.expected.integrity);
        EXPECT_EQ(e.fileAttributes, c.expected.fileAttributes);
        EXPECT_EQ(e.contactRecog, c.expected.contactRecog);
    }
    // Without connected databases only the integrity is left, and the contact option runs nothing.
    contactDB->Close();
    archive->Close();
    place().applDB.Close();
    const TDbRepairEnabled none = logic.EnabledStates({false, false, false, true});
    EXPECT_FALSE(none.execute);
    EXPECT_FALSE(none.compress);
    EXPECT_FALSE(none.fileAttributes);
    EXPECT_FALSE(none.contactRecog);
}

// The dialog: captions, the options' wiring, the record limit while shown.
TEST(FormDbRepair, OptionsAndRecordLimit)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    place.openApplDB();
    place.config.DocMaxRecords = 500;
    TFormDbRepair form;
    form.SetDatabases(&place.applDB, nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Datenbankpflege"));
    EXPECT_EQ(form.CBCompress->text(), QStringLiteral("Datenbank &komprimieren"));
    EXPECT_FALSE(form.CBCompress->isChecked());
    EXPECT_FALSE(form.BtnExecute->isEnabled());
    EXPECT_FALSE(form.CBUpdateFileAttributes->isEnabled());
    form.CBCompress->setChecked(true);
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_FALSE(form.CBIntegrity->isEnabled());
    form.CBCompress->setChecked(false);
    form.CBIntegrity->setChecked(true);
    EXPECT_FALSE(form.CBCompress->isEnabled());

    form.show();
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(place.config.DocMaxRecords, 2147483647);
    form.reject();
    EXPECT_EQ(place.config.DocMaxRecords, 500);
}

// The bar never shows the busy animation of an empty range: not before a run, not after a run
// with nothing to count.
TEST(FormDbRepair, TheBarIsNeverBusy)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    TFormDbRepair form;
    form.SetDatabases(nullptr, nullptr, nullptr);
    EXPECT_LT(form.ProgressBar->minimum(), form.ProgressBar->maximum());
    form.CBIntegrity->setChecked(true);
    ASSERT_TRUE(form.BtnExecute->isEnabled());
    form.BtnExecuteClick();
    EXPECT_EQ(form.LabelProgress->text(), QStringLiteral("Fertig"));
    EXPECT_LT(form.ProgressBar->minimum(), form.ProgressBar->maximum());
    EXPECT_EQ(form.ProgressBar->value(), 0);
}

// A run that requests the archive's compaction closes the dialog with OK; shown again, the
// compaction is no longer offered.
TEST(FormDbRepair, TheArchiveCompactionClosesWithOk)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.openApplDB();
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TFormDbRepair form;
    form.SetDatabases(&place.applDB, archive.get(), nullptr);
    form.CBCompress->setChecked(true);
    form.BtnExecuteClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ProgressBar->maximum(), 40);
    EXPECT_TRUE(form.BtnExecute->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnStop->isVisibleTo(&form));
    EXPECT_EQ(form.LabelProgress->text(), QStringLiteral("Fertig"));
    form.CBCompress->setChecked(false);
    EXPECT_FALSE(form.CBCompress->isEnabled());
}

// The SQLite check: a damaged file is reported and left as it is; Access files cannot be compacted here.
TEST(DbRepairSQLite, ADamagedFileIsReportedAndNotSwept)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    const QString file = place.dir.filePath(QStringLiteral("Kaputt.aplsl"));
    int indexPage = 0;
    {
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), file);
        c.SetLoginPrompt(false);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
        c.ExecSQL(QStringLiteral("CREATE INDEX ib ON t (b)"));
        for (int i = 0; i < 200; ++i)
            c.ExecSQL(QStringLiteral("INSERT INTO t (b) VALUES (:parB)"), {QString(100, QChar(char16_t(u'a' + i % 26))) + QString::number(i)});
        TFDQuery q(&c);
        q.Open(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ib'"));
        indexPage = q.Fields(0).AsInteger();
        q.Close();
        c.Close();
    }
    ASSERT_GT(indexPage, 1);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(indexPage - 1) * 4096));
        f.write(QByteArray(4096, '\x7f'));
    }
    const QByteArray damaged = test::bytesOf(file);
    place.config.ErrorMessageEx = QStringLiteral("Bitte melden Sie sich bei der Administration.");
    place.ui.answer(mrOk);
    TDbRepair logic;
    logic.ExecuteCompressSQLite(file, {}, false);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& dialog = place.ui.dialogs().at(0);
    EXPECT_EQ(dialog.title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(dialog.text, QStringLiteral("Die SQLite-Datenbank \"%1\" ist beschädigt.").arg(file));
    EXPECT_FALSE(dialog.expandedText.isEmpty());
    EXPECT_EQ(dialog.expandButtonCaption, QStringLiteral("Fehler"));
    EXPECT_EQ(dialog.footerText, QStringLiteral("Bitte melden Sie sich bei der Administration."));
    EXPECT_EQ(test::bytesOf(file), damaged);
    EXPECT_EQ(test::bytesOf(TildeBackupName(file)), damaged);

    try {
        logic.ExecuteCompressAccess(place.dir.filePath(QStringLiteral("Alt.rir")));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Komprimierung von MS Access-Datenbanken ist auf diesem System nicht verfügbar."));
    }
}

// Failures other than a damaged file raise their error and show nothing themselves: the run
// shows it with the file name.
TEST(DbRepairSQLite, OtherFailuresAreRaised)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    // A sound file with an index on a collation this program lacks: the check stops with that error.
    const QString unknownCollation = place.dir.filePath(QStringLiteral("Sortierung.aplsl"));
    {
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), unknownCollation);
        c.SetLoginPrompt(false);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
        c.ExecSQL(QStringLiteral("CREATE INDEX ib ON t (b)"));
        c.ExecSQL(QStringLiteral("INSERT INTO t (b) VALUES ('x')"));
        c.ExecSQL(QStringLiteral("PRAGMA writable_schema = ON"));
        c.ExecSQL(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX ib ON t (b COLLATE unbekannt)' "
                                 "WHERE name = 'ib'"));
        c.Close();
    }
    // A folder where the file should be: no backup copy can be made of it.
    const QString folder = place.dir.filePath(QStringLiteral("Ordner.aplsl"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = place.dir.filePath(QStringLiteral("Fehlt.aplsl"));
    const struct {
        const char* name;
        QString file;
        QString message;
    } cases[] = {
        {"missing file", missing, QStringLiteral("\"%1\" wurde nicht gefunden.").arg(missing)},
        {"no backup", folder, QStringLiteral("Sicherungskopie \"%1\" konnte nicht erstellt werden.").arg(TildeBackupName(folder))},
        {"check stopped", unknownCollation, QStringLiteral("unbekannt")},
    };
    TDbRepair logic;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            logic.ExecuteCompressSQLite(c.file, {}, false);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(place.ui.dialogs().empty());
}

}  // namespace
}  // namespace zv
