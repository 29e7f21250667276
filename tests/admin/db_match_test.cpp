// Units: db_match (the synchronisation run) and form_db_match (its dialog).

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "admin/db_match.h"
#include "admin/form_db_match.h"
#include "archive/archive_db.h"
#include "database/dataaccess/data_source.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul_services.h"
#include "database/module_links.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::Engine;

// The log starts a document's line with its GUID, so these constants also serve to build expected
// log lines. kGuid1 belongs to the document that differs between the archives.
const QString kGuid1 = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kGuid2 = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
const QString kGuid3 = QStringLiteral("{33333333-3333-3333-3333-333333333333}");
const QString kStopLine = QStringLiteral("**** Abbruch durch Benutzer ****");

// Records what the run shows; a test may act when the bar moves.
class RecordingView : public IDbMatchView {
public:
    int Maximum() const override { return maximum; }
    void SetMaximum(int value) override { maximum = value; }
    int Position() const override { return position; }
    // The value is stored before the callback runs, so a callback that asks for Position() sees
    // the new one. The callback runs inside the synchronisation, which lets a test act in the
    // middle of it.
    void SetPosition(int value) override
    {
        position = value;
        if (onPosition)
            onPosition(value);
    }
    // State changes and the log window go into one list, so a test can compare their order as a
    // whole, such as running, idle, log.
    void SetRunning(bool running) override { calls << (running ? QStringLiteral("running") : QStringLiteral("idle")); }
    void SetProgressPaused(bool paused) override { calls << (paused ? QStringLiteral("paused") : QStringLiteral("normal")); }
    void ShowLog(const QString& caption, const QStringList& lines, const QString& fileName) override
    {
        calls << QStringLiteral("log:") + caption;
        shownLines = lines;
        shownFile = fileName;
    }

    int maximum = 0;
    int position = 0;
    QStringList calls;
    QStringList shownLines;
    QString shownFile;
    // Empty unless a test sets it. A test whose callback refers to local variables has to clear it
    // before they go out of scope.
    std::function<void(int)> onPosition;
};

// Records the program around the run; `calls` is shared with the test, which keeps it after the
// run's object took the surroundings over.
class RecordingSurroundings : public IDbMatchSurroundings {
public:
    RecordingSurroundings(QStringList& calls, TDataSource& source, bool dirWatch)
        : m_calls(calls), m_source(source), m_dirWatch(dirWatch)
    {
    }
    bool DirWatchActive() override { return m_dirWatch; }
    void BackgroundImportStop() override { m_calls << QStringLiteral("stop"); }
    void BackgroundImportStart() override
    {
        // Notes whether the data source already has its data set again when the import restarts.
        // "start(grid)" thus proves that the grid was given back first; the reverse order would
        // read "start(no grid)".
        m_calls << QStringLiteral("start") + (m_source.DataSet() ? QStringLiteral("(grid)") : QStringLiteral("(no grid)"));
    }
    TDataSource* DocumentDataSource() override { return &m_source; }

private:
    // Both references point to objects of the test, which must outlive the run's object that owns
    // this one.
    QStringList& m_calls;
    TDataSource& m_source;
    bool m_dirWatch;
};

// A SQLite main archive with three documents, its synchronous copy "Kopie.zesl" made from all of
// them, and the admin.ini of the place's common files. Document 1's name was changed in the main
// archive after the copy was made, and the grid shows the search of document 1.
class DbMatchFixture : public ::testing::Test {
public:
    // The order builds the difference the runs work on: the documents first, then the copy, then
    // the change in the main archive. A failed ASSERT here makes the test framework skip the test
    // body.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.config.CreateProtocol = true;
        place.config.AllowEditAll = true;
        place.config.generalDocumentPath = place.dir.filePath(QStringLiteral("ablage")) + u'/';
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        addDoc(1, kGuid1);
        addDoc(2, kGuid2);
        addDoc(3, kGuid3);
        archive->UpdateIdentTable();
        // The query covers all three documents while the copy is made; it is narrowed to document
        // 1 only at the end of the setup.
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen);
        ASSERT_EQ(archive->CreateSynchronArchive(copyName, false), 0);
        // A marker value. A run that goes through to its end replaces it with the copy's path, so
        // finding "vorher" afterwards means that a run was refused, failed or was stopped.
        archive->WriteOption(lastSyncOption(), QStringLiteral("vorher"));
        // Changed by plain SQL in the main archive alone. The copy keeps "Dokument 1", so reading
        // "Neu" there later proves that data was carried over.
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET name='Neu' WHERE docid=1"));
        archive->ExecuteQueryDoc(kGridSql, semOpen);
        source.SetDataSet(&archive->QueryDoc());
    }

    // The name is derived from the number, so document 2 is called "Dokument 2".
    void addDoc(int docID, const QString& guid)
    {
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, docguid, applname, doctype, name) "
                                                     "VALUES (:parID, :parGuid, 'Datei', 'O', :parName)"),
                                      {docID, guid, QStringLiteral("Dokument %1").arg(docID)});
    }

    // The surroundings are handed over to the new object, but they write to the fixture's list,
    // which the tests can go on reading. The view is passed as a plain pointer and stays with the
    // fixture.
    std::unique_ptr<TDbMatch> makeLogic(bool dirWatch = false)
    {
        return std::make_unique<TDbMatch>(*archive, &view,
                                          std::make_unique<RecordingSurroundings>(surroundingCalls, source, dirWatch));
    }

    // The defaults keep a run free of side effects on the test: with backups on, the question
    // about switched-off backups does not come, and without the log no log window is reported.
    TDbMatchRun runOf(int data, int file, bool backup = true, bool log = false) const
    {
        return {copyName, data, file, backup, log};
    }

    // The computer's name is part of the option's key, so the last copy is remembered for each
    // computer separately.
    static QString lastSyncOption() { return QStringLiteral("LastSyncDB-") + GetWinComputerName(); }
    QString lastSync() { return archive->ReadOption(lastSyncOption()); }
    // The name of document 1 in the copy, read through a connection of its own.
    QString copyName1()
    {
        // Opening the file anew shows what the run really stored there. The row is found by its
        // GUID, which is the same in both archives.
        auto copy = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        copy->Open();
        return copy->Connection().ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docguid=:parGuid"), {kGuid1}).toString();
    }
    QString logFolder() const { return place.config.CommonFilesPath + QStringLiteral("Logs/"); }
    // The file object closes on return, so the text is on disk for the next reader. A failed
    // ASSERT leaves only this helper, not the calling test.
    void writeAdminIni(const QString& text)
    {
        QFile f(place.config.CurrAdminIniFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    const QString kGridSql = QStringLiteral("SELECT * FROM document WHERE docid=1 ORDER BY docid");
    // The order of these members matters. The environment, the archive and copyName take their
    // paths from `place`, so it has to be constructed before them. Destruction runs backwards: the
    // data source goes before the archive whose query it points to, and the archive before the
    // directory that holds its file.
    test::ArchivePlace place{Engine::SQLite};
    // The three variables point into the temporary directory, so code that looks up these standard
    // locations neither reads nor changes the settings of the user who runs the tests.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("config"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", place.dir.filePath(QStringLiteral("etc"))};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", place.dir.filePath(QStringLiteral("data"))};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    const QString copyName = place.dir.filePath(QStringLiteral("Kopie.zesl"));
    TDataSource source;
    RecordingView view;
    QStringList surroundingCalls;
};

// ---------------------------------------------------------------- settings and checks

TEST(DbMatchSettings, ReadAndWrittenOnlyWhenAdminIniExists)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("admin.ini"));
    // Without the file the two priorities and the mode are -1, which the dialog shows as lists
    // with nothing selected. Saving must then not create the file either.
    const TDbMatchSettings none = LoadDbMatchSettings(ini);
    EXPECT_EQ(none.dataPriority, -1);
    EXPECT_EQ(none.filePriority, -1);
    EXPECT_EQ(none.syncMode, -1);
    EXPECT_TRUE(none.backupFile);
    EXPECT_FALSE(none.logFile);
    SaveDbMatchSettings(ini, TDbMatchSettings{1, 2, false, false, 1, true});
    EXPECT_FALSE(QFileInfo::exists(ini));

    {
        // The surrounding block closes the file, so its content is written out before the settings
        // are loaded.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Synchronize]\r\nBackupFile=0\r\nLogFile=1\r\nFilePriority=3\r\n");
    }
    // Once the file exists, a missing key no longer means -1: DataPriority and the mode become 0
    // and syncTodo becomes true. FilePriority and LogFile are taken from the text above.
    const TDbMatchSettings read = LoadDbMatchSettings(ini);
    EXPECT_EQ(read.dataPriority, 0);
    EXPECT_EQ(read.filePriority, 3);
    EXPECT_TRUE(read.backupFile) << "backups start switched on whatever the file says";
    EXPECT_TRUE(read.syncTodo);
    EXPECT_EQ(read.syncMode, 0);
    EXPECT_TRUE(read.logFile);

    // Keys already in the file keep their place and the missing ones are appended, hence the mixed
    // order in the expected list. BackupFile is written as 0 although loading does not use it.
    SaveDbMatchSettings(ini, TDbMatchSettings{1, 2, false, false, 1, false});
    TMemIniFile written(ini);
    EXPECT_EQ(written.ReadSection(QStringLiteral("Synchronize")),
              QStringList({"BackupFile", "LogFile", "FilePriority", "DataPriority", "SyncTodo", "SynchDB"}));
    EXPECT_EQ(written.ReadString(QStringLiteral("Synchronize"), QStringLiteral("DataPriority"), {}), "1");
    EXPECT_EQ(written.ReadString(QStringLiteral("Synchronize"), QStringLiteral("FilePriority"), {}), "2");
    EXPECT_EQ(written.ReadString(QStringLiteral("Synchronize"), QStringLiteral("BackupFile"), {}), "0");
    EXPECT_EQ(written.ReadString(QStringLiteral("Synchronize"), QStringLiteral("SynchDB"), {}), "1");
    EXPECT_EQ(written.ReadString(QStringLiteral("Synchronize"), QStringLiteral("LogFile"), {}), "0");
}

TEST(DbMatchChecks, StartNeedsAnotherExistingFileAndBothPriorities)
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("Archiv.zesl"));
    const QString copy = dir.filePath(QStringLiteral("Kopie.zesl"));
    // Empty files are enough, because the check looks at names, existence and priorities and does
    // not open the archives.
    for (const QString& f : {opened, copy}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A priority of -1 stands for a list without a selection. The last case spells the open
    // archive's path with "/./", so a plain comparison of the two texts would wrongly take it for
    // another file.
    struct Case {
        QString syncDB;
        int data;
        int file;
        bool enabled;
    } cases[] = {
        {copy, 0, 0, true},
        {copy, -1, 0, false},
        {copy, 1, -1, false},
        {QString(), 0, 0, false},
        {dir.filePath(QStringLiteral("fehlt.zesl")), 0, 0, false},
        {opened, 0, 0, false},
        {dir.path() + QStringLiteral("/./Archiv.zesl"), 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbMatchCanExecute(opened, c.syncDB, c.data, c.file), c.enabled) << c.syncDB.toStdString() << c.data << c.file;
}

TEST(DbMatchChecks, OnlyContradictoryPrioritiesAsk)
{
    // The question comes only when data and file are each fixed to a different archive. Taking the
    // newest file or asking the user contradicts neither side.
    struct Case {
        int data;
        int file;
        bool asks;
    } cases[] = {
        {sdpMainDB, sfpSyncDB, true},  {sdpSyncDB, sfpMainDB, true}, {sdpSyncDB, sfpNewest, false},
        {sdpMainDB, sfpMainDB, false}, {sdpSyncDB, sfpSyncDB, false}, {sdpMainDB, sfpUserDlg, false},
    };
    for (const Case& c : cases) {
        // Fresh seams in each pass, so an empty list of dialogs speaks for this pair of priorities
        // only.
        test::ScriptedSeams ui;
        if (!c.asks) {
            EXPECT_TRUE(DbMatchCheckPriorities(c.data, c.file));
            EXPECT_TRUE(ui.dialogs().empty());
            continue;
        }
        // Each answer serves one call: No makes the check fail, Yes lets it pass, and two requests
        // are on record afterwards.
        ui.answer(mrNo);
        EXPECT_FALSE(DbMatchCheckPriorities(c.data, c.file));
        ui.answer(mrYes);
        EXPECT_TRUE(DbMatchCheckPriorities(c.data, c.file));
        ASSERT_EQ(ui.dialogs().size(), 2u);
        const TaskDialogRequest& r = ui.dialogs().front();
        EXPECT_EQ(r.text, "Prüfen Sie bitte die Einstellungen \"Datenpriorität\" und \"Gültige Dokumentdatei\". "
                          "Sind diese korrekt?");
        EXPECT_EQ(r.type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(r.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(r.helpContext, 5600);
    }
}

// ---------------------------------------------------------------- the run

// A run with the log: the copy takes the main archive's data, the import is stopped and started
// again around the detached grid, the log has its head and the run's lines, the copy is noted
// and the grid's search is put back.
TEST_F(DbMatchFixture, RunSynchronisesWithLogAndPutsEverythingBack)
{
    auto logic = makeLogic();
    // The grid's search is already held right after construction, before the run replaces or
    // detaches anything. This is the text that must be back in the query at the end.
    EXPECT_EQ(logic->TmpSQL(), kGridSql);
    ASSERT_TRUE(logic->Execute(runOf(sdpMainDB, sfpNewest, true, true)));

    EXPECT_EQ(copyName1(), "Neu");
    EXPECT_EQ(lastSync(), copyName);
    // The entry with "(grid)" shows the order of the clean-up: the data set is attached again
    // before the import restarts.
    EXPECT_EQ(surroundingCalls, QStringList({"stop", "start(grid)"}));
    EXPECT_EQ(source.DataSet(), &archive->QueryDoc());
    EXPECT_FALSE(logic->SyncArchive().GetConnected());
    EXPECT_TRUE(archive->SyncLog.isEmpty());
    EXPECT_EQ(archive->QueryDoc().SQL(), kGridSql);
    EXPECT_EQ(view.position, 0);

    const QString logFile = logFolder() + QStringLiteral("SyncDB.log");
    EXPECT_EQ(logic->LogFile(), logFile);
    // The log window comes after the switch to idle, so the dialog is already back in its resting
    // state when the lines are shown.
    EXPECT_EQ(view.calls, QStringList({"running", "idle", "log:Logdatei " + logFile}));
    const QStringList lines = view.shownLines;
    ASSERT_GE(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith(u'[') && lines[0].endsWith(QStringLiteral("]: Datensynchronisierung")) &&
                lines[0].contains(QStringLiteral(", ZE ")))
        << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1, 8),
              QStringList({"  geöffnetes Archiv: " + archive->DBFileName(), "  Synchronarchiv: " + copyName, "Optionen",
                           "  Datenpriorität: Daten des geöffneten Archivs", "  Gültige Dokumentdatei: Die neuere Datei",
                           "  Sicherungskopien erstellen: ja",
                           "Hinweis: Angaben, wie z.B. {CEBD897B-3D7B-48C2-86BE-7A0BD4F38AF1} sind globale ID-Nummern "
                           "der Dokumente",
                           QString(60, u'-')}));
    // Exactly one line follows the head. Documents 2 and 3 are the same in both archives and leave
    // no trace in the log.
    EXPECT_EQ(lines.mid(9), QStringList({kGuid1 + QStringLiteral(": Synchronisierung: Daten aus Hauptarchiv übernommen")}));
    // The file holds the lines of the finished run.
    QString text;
    ASSERT_TRUE(LoadTextFromFile(logFile, text));
    EXPECT_TRUE(text.contains(lines.last())) << text.toStdString();
    // The program's general log gets a single entry for the run, which names both archives and the
    // run's own log file.
    EXPECT_EQ(place.ui.errorLogLines().filter(QStringLiteral("Datensynchronisierung")),
              QStringList({"Datensynchronisierung: \"" + archive->DBFileName() + "\" mit \"" + copyName +
                           "\", Logdatei: \"" + logFile + "\""}));

    // A second run writes a log of its own.
    ASSERT_TRUE(logic->Execute(runOf(sdpMainDB, sfpNewest, true, true)));
    // The name already taken gets a number, SyncDB.log becoming SyncDB1.log, and the earlier log
    // stays in place.
    EXPECT_EQ(logic->LogFile(), logFolder() + QStringLiteral("SyncDB1.log"));
    EXPECT_TRUE(QFileInfo::exists(logFile));
}

TEST_F(DbMatchFixture, WithoutLogNoWindowAndTheErrorLogNamesNone)
{
    auto logic = makeLogic();
    ASSERT_TRUE(logic->Execute(runOf(sdpMainDB, sfpNewest)));
    EXPECT_EQ(view.calls, QStringList({"running", "idle"}));
    EXPECT_EQ(logic->LogFile(), "(keine)");
    // With the log switched off not even its folder is created.
    EXPECT_FALSE(QFileInfo::exists(logFolder()));
    EXPECT_EQ(place.ui.errorLogLines().filter(QStringLiteral("Datensynchronisierung")),
              QStringList({"Datensynchronisierung: \"" + archive->DBFileName() + "\" mit \"" + copyName +
                           "\", Logdatei: \"(keine)\""}));
    EXPECT_TRUE(archive->SyncLog.isEmpty());
}

// Stop during the run: No goes on to the end, Yes ends after the current document with the
// stop line and leaves the last synchronised copy as it was.
TEST_F(DbMatchFixture, StopAskedDuringTheRun)
{
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        // Set back in each pass, because the pass answered with No has replaced the marker with
        // the copy's path.
        archive->WriteOption(lastSyncOption(), QStringLiteral("vorher"));
        auto logic = makeLogic();
        bool asked = false;
        // Acts at position 1, that is while the run is under way, as a click on the stop button
        // would. The flag keeps a repeated report of the same position from asking again, for
        // which no answer is queued.
        view.onPosition = [&](int position) {
            if (position != 1 || asked)
                return;
            asked = true;
            place.ui.answer(answer);
            logic->CancelMatch();
        };
        // A stopped run still returns true. That it was stopped shows only in the log's last line
        // and in the untouched note of the last copy. These priorities do not contradict each
        // other, so the queued answer is left for the stop question.
        ASSERT_TRUE(logic->Execute(runOf(sdpSyncDB, sfpNewest, true, true), false));
        EXPECT_TRUE(asked);
        EXPECT_EQ(place.ui.dialogs().back().text, "Möchten Sie wirklich abbrechen?");
        // The progress bar is paused while the question stands and goes back to normal after
        // either answer.
        EXPECT_TRUE(view.calls.join(u',').contains(QStringLiteral("paused,normal")));
        if (answer == mrYes) {
            EXPECT_EQ(logic->LogLines().last(), kStopLine);
            EXPECT_EQ(lastSync(), "vorher");
        } else {
            EXPECT_NE(logic->LogLines().last(), kStopLine);
            EXPECT_EQ(lastSync(), copyName);
        }
        // The callback refers to variables of this pass, so it is removed before they disappear.
        view.onPosition = nullptr;
        view.calls.clear();
    }
}

// The refusals and questions before the run: each that ends the click leaves the copy closed,
// the import untouched and nothing synchronised.
TEST_F(DbMatchFixture, ChecksBeforeTheRun)
{
    auto logic = makeLogic();
    // Demands empty call lists and the marker value, so it works only while no run has gone
    // through, or after the test has reset all three.
    const auto refused = [&](const TDbMatchRun& run) {
        EXPECT_FALSE(logic->Execute(run));
        EXPECT_FALSE(logic->SyncArchive().GetConnected());
        EXPECT_TRUE(surroundingCalls.isEmpty());
        EXPECT_TRUE(view.calls.isEmpty());
        EXPECT_EQ(lastSync(), "vorher");
    };

    // Backups switched off: the question, No preselected.
    place.ui.answer(mrNo);
    refused(runOf(sdpMainDB, sfpNewest, false));
    // A copy of the request, so it does not depend on the list of dialogs, which grows with later
    // questions.
    const TaskDialogRequest backup = place.ui.dialogs().back();
    EXPECT_EQ(backup.title, "Sicherungskopie");
    EXPECT_EQ(backup.text, "'Sicherungskopien erstellen' wurde deaktiviert.\nMöchten Sie trotzdem fortfahren?");
    EXPECT_EQ(backup.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(backup.helpContext, 5625);

    // Contradictory priorities answered No.
    place.ui.answer(mrNo);
    refused(runOf(sdpSyncDB, sfpMainDB));

    // An archive that is no copy of the open one: the warning; No ends, Yes goes on.
    const QString other = place.dir.filePath(QStringLiteral("Anderes.zesl"));
    {
        // The block ends the connection to the foreign archive before the run opens the same file.
        auto foreign = place.sqliteArchive(QStringLiteral("Anderes.zesl"));
        ASSERT_TRUE(foreign->CreateNewDatabase(nullptr));
    }
    TDbMatchRun run = runOf(sdpMainDB, sfpNewest);
    run.syncDB = other;
    place.ui.answer(mrNo);
    refused(run);
    const TaskDialogRequest warning = place.ui.dialogs().back();
    EXPECT_EQ(warning.text, "\"" + other + "\" ist kein Synchronarchiv von \"" + archive->DBFileName() +
                                "\".\nMöchten Sie trotzdem fortfahren?\nKlicken Sie für weitere Informationen bitte auf "
                                "\"Hilfe\".");
    EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(warning.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(warning.helpContext, 5603);
    place.ui.answer(mrYes);
    // The documents appended to the other archive take their receipt date from the macro language.
    TMacroLineExpander previous = InstallMacroLineExpander([](const QString& line) {
        QString expanded = line;
        return expanded.replace(QStringLiteral("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
    });
    // EXPECT and not ASSERT: a false result must not skip the next line, which puts the previous
    // expander back.
    EXPECT_TRUE(logic->Execute(run));
    InstallMacroLineExpander(previous);
    EXPECT_EQ(lastSync(), other);
    // This run went through and left its traces. They are removed so that the next refusal can
    // again be checked against empty lists and the marker.
    surroundingCalls.clear();
    view.calls.clear();
    archive->WriteOption(lastSyncOption(), QStringLiteral("vorher"));

    // The copy in the audit-proof mode: the GoBD message.
    {
        // The mode is written to the copy itself and the connection closed again, so the run meets
        // it when it opens the copy.
        auto copy = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        copy->Open();
        copy->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    }
    place.ui.answer(mrOk);
    refused(runOf(sdpMainDB, sfpNewest));
    EXPECT_EQ(place.ui.dialogs().back().text, "Diese Funktion ist in einem GoBD-Archiv nicht möglich.");

    // A copy that does not open: its error passes on, and the dialog stays idle.
    EXPECT_THROW(logic->Execute(TDbMatchRun{place.dir.filePath(QStringLiteral("fehlt.zesl")), 0, 1, true, false}),
                 std::exception);
    EXPECT_FALSE(logic->Running());
    EXPECT_TRUE(surroundingCalls.isEmpty());
}

TEST_F(DbMatchFixture, OpenArchiveInAuditProofModeRefused)
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    // Closed and opened again after the option was written, so that the archive is opened with the
    // mode already stored in it.
    archive->Close();
    archive->Open();
    auto logic = makeLogic();
    place.ui.answer(mrOk);
    EXPECT_FALSE(logic->Execute(runOf(sdpMainDB, sfpNewest)));
    EXPECT_EQ(place.ui.dialogs().back().text, "Diese Funktion ist in einem GoBD-Archiv nicht möglich.");
    EXPECT_TRUE(view.calls.isEmpty());
}

// The synchronisation refuses while the archived view is shown: everything is given back and
// the error passes on; the log keeps its head.
TEST_F(DbMatchFixture, FailedSynchronisationGivesEverythingBack)
{
    // Makes the synchronisation itself fail after all the checks have passed, so the clean-up has
    // something to undo.
    archive->ChangeDocTableSource(dtsDocArchive, false);
    // With the directory watch reported as active a notice comes before the run, which is what the
    // queued OK answers.
    auto logic = makeLogic(true);
    place.ui.answer(mrOk);
    try {
        logic->Execute(runOf(sdpMainDB, sfpNewest, true, true));
        ADD_FAILURE() << "the run did not fail";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" geöffnet ist.");
    }
    // The notice is the first dialog, so it appears ahead of everything else the run might ask.
    const TaskDialogRequest notice = place.ui.dialogs().front();
    EXPECT_EQ(notice.title, "Verzeichnisüberwachung");
    EXPECT_EQ(notice.text, "Die Verzeichnisüberwachung wird während der Synchronisierung angehalten.");
    EXPECT_EQ(notice.dialogName, "TFormDbMatch.BtnExecuteClick-DirWatchStop");
    EXPECT_TRUE(notice.persistent);
    EXPECT_EQ(surroundingCalls, QStringList({"stop", "start(grid)"}));
    EXPECT_EQ(source.DataSet(), &archive->QueryDoc());
    EXPECT_FALSE(logic->SyncArchive().GetConnected());
    EXPECT_FALSE(logic->Running());
    // The log window is shown although the run failed.
    EXPECT_EQ(view.calls, QStringList({"running", "idle", "log:Logdatei " + logic->LogFile()}));
    // The line of dashes ends the head, so no document was written to the log before the error.
    EXPECT_EQ(logic->LogLines().last(), QString(60, u'-'));
    EXPECT_TRUE(QFileInfo::exists(logic->LogFile()));
    EXPECT_EQ(lastSync(), "vorher");
}

// A grid that acts when it gets its data set back after the run.
class GridGivenBack : public TDataSourceClient {
public:
    // Registers itself here and leaves in the destructor, so the source does not keep a pointer to
    // a grid that is gone.
    GridGivenBack(TDataSource& source, std::function<void()> action) : m_source(source), m_action(std::move(action))
    {
        m_source.AddClient(this);
    }
    ~GridGivenBack() { m_source.RemoveClient(this); }
    void dataSetReplaced(TDataSource& source) override
    {
        // The source also reports the detaching at the start of the run, when there is no data
        // set. Acting then would disturb the run before it has begun, so the action waits for the
        // data set to return.
        if (source.DataSet())
            m_action();
    }
    void dataSourceDestroyed(TDataSource&) override {}

private:
    TDataSource& m_source;
    std::function<void()> m_action;
};

// Putting things back that fails: the grid refuses its data set, or the grid's search cannot
// be opened again. The copy is closed, the import started again and the log saved and shown all
// the same; the first error passes on, and one that follows the run's own error only reaches
// the error log.
TEST_F(DbMatchFixture, PuttingThingsBackThatFails)
{
    const QString refused = QStringLiteral("Das Raster nimmt seine Daten nicht zurück.");
    const QString archivedView =
        QStringLiteral("Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" geöffnet ist.");
    const QString synchronised = kGuid1 + QStringLiteral(": Synchronisierung: Daten aus Hauptarchiv übernommen");
    enum Back { GridRefuses, SearchGone };
    // The first two cases fail only while things are put back; the third fails in the run as well,
    // so two errors compete and the run's own must win.
    struct Case {
        const char* name;
        bool runFails;
        Back back;
        QString error;      // the error that passes on (contained)
        bool refusalLogged;  // the grid's refusal only reaches the error log
        QString lastLine;   // the log's last line
    } cases[] = {
        {"grid refuses", false, GridRefuses, refused, false, synchronised},
        {"search gone", false, SearchGone, QStringLiteral("merkliste"), false, synchronised},
        {"run fails, grid refuses", true, GridRefuses, archivedView, true, QString(60, u'-')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, because the archived view alone decides whether the run itself fails.
        archive->ChangeDocTableSource(c.runFails ? dtsDocArchive : dtsDocument, false);
        // The case's name becomes the document's name, which gives each run a fresh difference.
        // Without it the copy would already match after the first case and the expected last line
        // would be missing.
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET name=:parName WHERE docid=1"),
                                      {QString::fromUtf8(c.name)});
        // The grid's search depends on this extra table. Dropping it while the grid is given back
        // makes the search impossible to open again, and the error then mentions the table's name.
        archive->Connection().ExecSQL(QStringLiteral("CREATE TABLE merkliste (docid INTEGER)"));
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO merkliste (docid) VALUES (1)"));
        archive->ExecuteQueryDoc(
            QStringLiteral("SELECT * FROM document WHERE docid IN (SELECT docid FROM merkliste) ORDER BY docid"), semOpen);
        source.SetDataSet(&archive->QueryDoc());
        auto logic = makeLogic();
        // The error log grows over the cases, so only the difference to this count belongs to the
        // current one.
        const qsizetype refusalsBefore = place.ui.errorLogLines().filter(refused).size();
        QString error;
        {
            // Created after SetDataSet above, so the first data set it sees coming back is the
            // run's. Its block ends before the checks, which keeps it from acting in the next
            // case.
            GridGivenBack grid(source, [&] {
                if (c.back == GridRefuses)
                    throw EZeError(refused);
                archive->Connection().ExecSQL(QStringLiteral("DROP TABLE merkliste"));
            });
            try {
                logic->Execute(runOf(sdpMainDB, sfpNewest, true, true));
            } catch (const std::exception& e) {
                error = ErrorMessageOf(e);
            }
        }
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        // A refusal that is the only error passes on to the caller and is not logged. Following
        // the run's own error it is logged once, so it is not lost.
        EXPECT_EQ(place.ui.errorLogLines().filter(refused).size() - refusalsBefore, c.refusalLogged ? 1 : 0);
        EXPECT_FALSE(logic->SyncArchive().GetConnected());
        EXPECT_FALSE(logic->Running());
        // Even when the grid refuses with an error, the source has its data set and the import
        // starts again.
        EXPECT_EQ(surroundingCalls, QStringList({"stop", "start(grid)"}));
        EXPECT_EQ(view.calls, QStringList({"running", "idle", "log:Logdatei " + logic->LogFile()}));
        EXPECT_EQ(view.shownLines.last(), c.lastLine);
        QString text;
        ASSERT_TRUE(LoadTextFromFile(logic->LogFile(), text));
        // Trimmed because the file may end with a line break. The last line must have reached the
        // file and not only the window.
        EXPECT_TRUE(text.trimmed().endsWith(c.lastLine)) << text.toStdString();

        // The second case has already dropped the table, hence IF EXISTS. In the other cases it
        // would still be there and the next CREATE TABLE would fail.
        archive->Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS merkliste"));
        surroundingCalls.clear();
        view.calls.clear();
    }
}

TEST(DbMatchConvert, CommandStringsOfTheCopyExpandMacros)
{
    TMacroLineExpander previous = InstallMacroLineExpander([](const QString& line) {
        QString expanded = line;
        return expanded.replace(QStringLiteral("{Doc:Name}"), QStringLiteral("Beleg"));
    });
    QString value;
    // Needs neither an object nor an archive: the null pointer is accepted and the result comes
    // back through the last parameter. With the expander above, "Ordner/{Doc:Name}" becomes
    // "Ordner/Beleg".
    TDbMatch::ZeArchiveSyncConvertCmdStr(nullptr, QStringLiteral("Ordner/{Doc:Name}"), value);
    InstallMacroLineExpander(previous);
    EXPECT_EQ(value, "Ordner/Beleg");
}

// ---------------------------------------------------------------- the dialog

class FormDbMatchTest : public DbMatchFixture {
public:
    // The form gets a plain pointer, so the archive stays with the fixture. The recording view is
    // not used here; what a run shows has to be read from the form's own controls.
    std::unique_ptr<TFormDbMatch> makeForm()
    {
        return std::make_unique<TFormDbMatch>(nullptr, archive.get(),
                                              std::make_unique<RecordingSurroundings>(surroundingCalls, source, false));
    }
};

TEST_F(FormDbMatchTest, WithoutAdminIniListsStartUnselected)
{
    ASSERT_FALSE(QFileInfo::exists(place.config.CurrAdminIniFileName));
    // The form fills its field for the copy from this option, so an existing file is entered from
    // the start and only the priorities keep the button disabled.
    archive->WriteOption(lastSyncOption(), copyName);
    {
        auto form = makeForm();
        EXPECT_EQ(form->windowTitle(), "Synchronisieren");
        EXPECT_EQ(form->EditOpenedDB->text(), archive->DBFileName());
        EXPECT_FALSE(form->EditOpenedDB->isEnabled());
        EXPECT_EQ(form->EditSyncDB->text(), copyName);
        EXPECT_EQ(form->CoBoxData->currentIndex(), -1);
        EXPECT_EQ(form->CoBoxFile->currentIndex(), -1);
        // An idle bar is empty, not the moving busy look of an equal minimum and maximum.
        EXPECT_GT(form->ProgressBar->maximum(), form->ProgressBar->minimum());
        EXPECT_TRUE(form->CBBackupFile->isChecked());
        EXPECT_FALSE(form->CBLogFile->isChecked());
        EXPECT_FALSE(form->BtnExecute->isEnabled());
        // The button follows each change: one priority is not enough, both enable it, and naming
        // the open archive as its own copy disables it again.
        form->CoBoxData->setCurrentIndex(1);
        EXPECT_FALSE(form->BtnExecute->isEnabled());
        form->CoBoxFile->setCurrentIndex(1);
        EXPECT_TRUE(form->BtnExecute->isEnabled());
        form->EditSyncDB->setText(archive->DBFileName());
        EXPECT_FALSE(form->BtnExecute->isEnabled());
        EXPECT_EQ(form->BtnExecute->toolTip(), "Datensynchronisierung ausführen");
        EXPECT_EQ(form->BtnCancel->toolTip(), "Datensynchronisierung abbrechen");
        // The form is not shown in this test, so isVisible() would be false for its controls in
        // any case. isHidden() tells the ones that were hidden explicitly.
        EXPECT_TRUE(form->BtnCancel->isHidden());
        EXPECT_TRUE(form->CoBoxSyncMode->isHidden());
        EXPECT_TRUE(form->CBSyncTodos->isHidden());
    }
    // Checked after the block has destroyed the form, since that is when it stores its settings.
    // Without an admin.ini they are dropped.
    EXPECT_FALSE(QFileInfo::exists(place.config.CurrAdminIniFileName));
}

TEST_F(FormDbMatchTest, SettingsFromAdminIniAndStoredOnClose)
{
    writeAdminIni(QStringLiteral("[Synchronize]\r\nDataPriority=1\r\nFilePriority=2\r\nBackupFile=0\r\nLogFile=1\r\n"));
    {
        auto form = makeForm();
        EXPECT_EQ(form->CoBoxData->currentIndex(), 1);
        EXPECT_EQ(form->CoBoxFile->currentIndex(), 2);
        // Checked although the file says BackupFile=0: switching backups off holds only until the
        // dialog is opened again.
        EXPECT_TRUE(form->CBBackupFile->isChecked());
        EXPECT_TRUE(form->CBLogFile->isChecked());
        EXPECT_EQ(form->EditSyncDB->text(), "vorher");
        // Both priorities are selected, but "vorher" from the setup is no existing file, so the
        // start stays disabled.
        EXPECT_FALSE(form->BtnExecute->isEnabled());
        form->CoBoxFile->setCurrentIndex(3);
        form->CBBackupFile->setChecked(false);
    }
    TMemIniFile ini(place.config.CurrAdminIniFileName);
    // The default of -9 is none of the expected values, so a missing key cannot pass for a stored
    // one. The same goes for the default of true below, where false is expected.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Synchronize"), QStringLiteral("FilePriority"), -9), 3);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Synchronize"), QStringLiteral("BackupFile"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Synchronize"), QStringLiteral("SynchDB"), -9), 0);
}

TEST_F(FormDbMatchTest, BrowseRefusesTheOpenArchive)
{
    auto form = makeForm();
    form->EditSyncDB->setText(copyName);
    std::vector<TOpenFileDialogRequest> requests;
    QString answer = archive->DBFileName();
    // The handler refers to `answer`, so assigning a new name to it later changes what the next
    // browse returns.
    OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& r) {
        requests.push_back(r);
        return TFileDialogAnswer(answer);
    });
    place.ui.answer(mrOk);
    form->EditSyncDBPropertiesButtonClick();
    // The refused choice leaves the field as it was.
    EXPECT_EQ(form->EditSyncDB->text(), copyName);
    EXPECT_EQ(place.ui.dialogs().back().text,
              "Das Archiv \"" + archive->DBFileName() + "\" kann nicht mit sich selbst synchronisiert werden.");
    EXPECT_EQ(place.ui.dialogs().back().type, TMsgDlgType::mtError);
    // No such file is made in this test, and the field takes the name all the same: that the file
    // must exist is asked of the file dialog, which the handler replaces.
    answer = place.dir.filePath(QStringLiteral("Anderes.zesl"));
    form->EditSyncDBPropertiesButtonClick();
    // Put back before the remaining checks, so a fatal one among them cannot leave the handler
    // installed for later tests.
    InstallOpenFileDialogHandler(previous);
    EXPECT_EQ(form->EditSyncDB->text(), answer);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Synchron-Datenbank wählen");
    EXPECT_EQ(requests[0].filter, "Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs");
    // The field's path is split for the dialog: the folder with its closing slash here, the bare
    // file name in the next check.
    EXPECT_EQ(requests[0].initialDir, place.dir.path() + u'/');
    EXPECT_EQ(requests[0].fileName, "Kopie.zesl");
    EXPECT_TRUE(requests[0].fileMustExist);
}

// Start with the log on: the run goes, and the log window is shown modally with the run's
// lines; the buttons are back afterwards.
TEST_F(FormDbMatchTest, StartRunsAndShowsTheLog)
{
    auto form = makeForm();
    form->EditSyncDB->setText(copyName);
    form->CoBoxData->setCurrentIndex(0);
    form->CoBoxFile->setCurrentIndex(1);
    form->CBLogFile->setChecked(true);
    bool shown = false;
    QString caption;
    QStringList lines;
    // The run lets events through after each document, so the window is awaited.
    QTimer waitForLog;
    // Asks every 10 milliseconds whether the log window is there and does nothing until then. It
    // has to be connected and started before the click, because BtnExecuteClick does not return
    // while the modal window is open.
    QObject::connect(&waitForLog, &QTimer::timeout, form->InfoForm(), [&] {
        if (!form->InfoForm()->isVisible())
            return;
        // Stopped first, so that the window is read and closed only once.
        waitForLog.stop();
        shown = form->InfoForm()->isModal();
        caption = form->InfoForm()->windowTitle();
        lines = form->InfoForm()->Lines();
        // Ends the modal window, which lets BtnExecuteClick return. The caption and the lines are
        // read beforehand, while the window still shows them.
        form->InfoForm()->done(0);
    });
    waitForLog.start(10);
    form->BtnExecuteClick();
    // Stays false both when the window never came and when it was not modal.
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, "Logdatei " + logFolder() + QStringLiteral("SyncDB.log"));
    EXPECT_EQ(lines.last(), kGuid1 + QStringLiteral(": Synchronisierung: Daten aus Hauptarchiv übernommen"));
    EXPECT_EQ(copyName1(), "Neu");
    EXPECT_FALSE(form->BtnExecute->isHidden());
    EXPECT_TRUE(form->BtnCancel->isHidden());
    EXPECT_EQ(archive->QueryDoc().SQL(), kGridSql);
}

}  // namespace
}  // namespace zv
