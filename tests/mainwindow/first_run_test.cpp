// Unit: first_run (the start-up's file choice, the command line's macro line, the first-run
// names and access check) and the window's finishing of start-up and first-run set-up
// (form_ze_main_show.cpp).
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "database/dmodul_demo.h"
#include "database/module_links.h"
#include "foundation/exceptions.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/app_event.h"
#include "mainwindow/shell/main_hooks.h"
#include "database/dataaccess/data_source.h"
#include "forms/layout_panel.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/bar_manager.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_column.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/first_run.h"
#include "mainwindow/shell/form_ze_main.h"
#include "tests/archive/archive_support.h"
#include "tests/capture/import_support.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv {
namespace {

using test::Engine;

// ---------------------------------------------------------------- the file choice

TEST(FirstRun, StartupFilesByTheRules)
{
    QTemporaryDir dir;
    // Creates an empty file together with its folder and returns the path. The contents stay empty
    // because the choice under test goes by existence and extension alone; an unopened database is
    // enough to stand for one.
    const auto file = [&](const char* name) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    };
    const QString lastAppl = file("zuletzt/appl.aplsl");
    const QString lastArchive = file("zuletzt/Archiv.zesl");
    const QString lastContacts = file("zuletzt/Kontakte.crmsl");
    // This file exists, so when the choice passes it over, the extension is the cause and not a
    // missing file.
    const QString foreign = file("zuletzt/Archiv.txt");
    const QString cmdArchive1 = file("cmd/Eins.zesl");
    // The extension in capitals belongs to the test: an archive named on the command line has to
    // be recognised whatever its case.
    const QString cmdArchive2 = file("cmd/Zwei.ZEEN");
    const QString cmdContacts = file("cmd/Adressen.crmsl");
    // Only the path is built here and nothing is created, neither the file nor its folder.
    const QString missing = dir.filePath(QStringLiteral("fehlt/Weg.zesl"));

    // One row of the table. `expected` is filled in the order application database, archive,
    // contact database, and `params` stands for the command line without the program name.
    struct Case {
        const char* name;
        bool openLast;
        bool sync;
        QString lastArchive;
        QString defaultContact;
        QStringList params;
        TStartupFiles expected;
    };
    // The folder is never made, so the standard contact path below comes back as a plain name,
    // without a check that it exists. The trailing slash matters because names are appended to the
    // path as they are.
    const QString common = dir.filePath(QStringLiteral("Gemeinsam/"));
    const QString standardContacts = common + QStringLiteral("Archive/Kontakte.crmsl");
    // Each row changes as little as possible against the first. In the row with two archives, the
    // list is Eins.zesl, /audit, Zwei.ZEEN, Adressen.crmsl: the switch is passed over, Zwei
    // replaces Eins, Adressen replaces the last contacts, and the application database, not named
    // there, stays the last opened one.
    const Case cases[] = {
        {"last opened files", true, false, lastArchive, "D.crmsl", {}, {lastAppl, lastArchive, lastContacts}},
        {"OpenLastDB off: defaults even though the last ones exist", false, false, lastArchive, "D.crmsl", {},
         {"D.aplsl", "D.zesl", "D.crmsl"}},
        {"synchronous copies", false, true, lastArchive, "D.crmsl", {}, {"S.aplsl", "S.zesl", "S.crmsl"}},
        {"a foreign extension falls back", true, false, foreign, "D.crmsl", {}, {lastAppl, "D.zesl", lastContacts}},
        {"a missing last archive falls back", true, false, missing, "D.crmsl", {}, {lastAppl, "D.zesl", lastContacts}},
        {"two archives on the command line: the later one", true, false, lastArchive, "D.crmsl",
         {cmdArchive1, QStringLiteral("/audit"), cmdArchive2, cmdContacts}, {lastAppl, cmdArchive2, cmdContacts}},
        {"a missing file on the command line is ignored", true, false, lastArchive, "D.crmsl", {missing},
         {lastAppl, lastArchive, lastContacts}},
        {"empty default contact database", false, false, lastArchive, "", {}, {"D.aplsl", "D.zesl", standardContacts}},
        {"empty default contact database with synchronous files", false, true, lastArchive, "", {},
         {"S.aplsl", "S.zesl", "S.crmsl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh configuration for each row, since the choice can write `DefaultContactDB` back
        // and one row must not feed the next.
        TConfiguration config;
        config.CommonFilesPath = common;
        config.OpenLastDB = c.openLast;
        config.UsingSynchronFiles = c.sync;
        config.LastOpenedApplDB = lastAppl;
        config.LastOpenedDocDB = c.lastArchive;
        config.LastOpenedContactDB = lastContacts;
        // The D and S names exist nowhere on disk. A default or synchronous file is therefore
        // expected back unchecked, whereas a last opened file counts only when it is there.
        config.DefaultApplDatabase = QStringLiteral("D.aplsl");
        config.DefaultDocDatabase = QStringLiteral("D.zesl");
        config.DefaultContactDB = c.defaultContact;
        config.SyncApplDatabase = QStringLiteral("S.aplsl");
        config.SyncDocDatabase = QStringLiteral("S.zesl");
        config.SyncContactDatabase = QStringLiteral("S.crmsl");
        const TStartupFiles files = ChooseStartupFiles(config, c.params);
        EXPECT_EQ(files.ApplDB, c.expected.ApplDB);
        EXPECT_EQ(files.Archive, c.expected.Archive);
        EXPECT_EQ(files.ContactDB, c.expected.ContactDB);
        // The choice also has an effect on the configuration. An empty default is filled with the
        // standard path, but only when that default is used: with synchronous files it stays
        // empty, because S.crmsl is taken instead. A default such as D.crmsl is left as it was.
        EXPECT_EQ(config.DefaultContactDB, c.sync && c.defaultContact.isEmpty() ? QString()
                                           : c.defaultContact.isEmpty()         ? standardContacts
                                                                                : c.defaultContact);
    }
}

// ---------------------------------------------------------------- the window

// A program folder with the demonstration definition file, for the test's lifetime.
class TestProgramFolder {
public:
    // The identity in force is saved in the initialiser list, before the body replaces it; the
    // destructor depends on that order.
    explicit TestProgramFolder(const QString& folder) : m_previous(ProcessIdentity())
    {
        QDir().mkpath(folder + QStringLiteral("Examples"));
        // Starting from a copy keeps every other part of the identity and changes the program path
        // alone.
        TProcessIdentity identity = m_previous;
        identity.ProgramPath = folder;
        SetProcessIdentity(identity);
        // The name is asked for only after the new identity is set, and the Examples folder is
        // made beforehand, as opening a file for writing does not create its folder.
        QFile file(demoFile());
        file.open(QIODevice::WriteOnly);
    }
    // The identity belongs to the whole process, so without this step later tests would run with a
    // program path inside a deleted temporary folder.
    ~TestProgramFolder() { SetProcessIdentity(m_previous); }
    // Asked afresh on each call, so the answer fits this folder only while the object lives.
    QString demoFile() const { return GetDemoImportFileName(); }

private:
    TProcessIdentity m_previous;
};

// The window over the place's closed archive, contact and application database objects, with a
// common files folder that does not exist yet and the layouts a new archive and contact database
// find there.
class FirstRunWindow : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        // Several tests let databases fail and raise dialogs for which no answer was queued; they
        // are examined afterwards through `dialogs()`.
        place.ui.allowUnscripted();
        // The slash is appended by hand because folder names such as "Layouts/" are joined
        // directly to this path.
        config().CommonFilesPath = place.dir.filePath(QStringLiteral("Neu/Gemeinsame Dateien")) + u'/';
        config().FUserSettingsPath = place.dir.filePath(QStringLiteral("User/maria/"));
        // Only the user's folder is made. The common folder is left out on purpose, so that a test
        // can see the set-up create it.
        QDir().mkpath(config().FUserSettingsPath);
        archive->SetApplDatabase(&place.appl);
        archive->SetApplDB(&place.applDB);
        contacts->SetApplDatabase(&place.appl);
        contacts->SetApplDB(&place.applDB);
        m_previousExpander = InstallMacroLineExpander([this](const QString& line) {
            macroLines << line;
            return line;
        });
    }
    void TearDown() override
    {
        // Closing comes first, so the window is freed while the recording expander is still
        // installed.
        closeAll();
        InstallMacroLineExpander(m_previousExpander);
    }
    // Frees the window and closes the three databases, as the end of a run does.
    void closeAll()
    {
        // The window goes before the databases because its grid columns and layout panels hold
        // plain pointers to them and to their data sources. Calling this twice is expected: tests
        // close at their end and `TearDown` closes again, when the window pointer is already null.
        window.reset();
        archive->Close();
        contacts->Close();
        place.applDB.Close();
    }

    // One configuration serves every window of a test. What one start-up changes, such as
    // `FirstRun`, is still changed for the next window unless the test sets it again.
    TConfiguration& config() { return place.config; }
    void writeLayouts()
    {
        // Has to run before the set-up creates its databases, as they look for the layouts here.
        // Making this folder also makes the common files folder above it.
        const QString layouts = config().CommonFilesPath + QStringLiteral("Layouts/");
        QDir().mkpath(layouts);
        TMemIniFile archiveLayout(layouts + QStringLiteral("Layout.lay"));
        archiveLayout.WriteString(QStringLiteral("FormMain.PanelSearchFields"),
                                  QStringLiteral("ZeLayCompo_SearchFields_10_1"),
                                  QStringLiteral("TEdit,10,96,56,150,21,,Doc,name"));
        // The values are held in memory until this call; without it no layout file would be on
        // disk.
        archiveLayout.UpdateFile();
        TMemIniFile contactLayout(layouts + QStringLiteral("Layout.crmlay"));
        contactLayout.WriteString(QStringLiteral("Info"), QStringLiteral("Name"), QStringLiteral("Kontakte"));
        contactLayout.UpdateFile();
    }
    void makeWindow(std::unique_ptr<TFormZeMain> made = {})
    {
        // With no argument the pointer is null and the usual window is created. A test that needs
        // a derived window passes its own, and ownership moves to the fixture.
        window = made ? std::move(made) : createWindow();
        // Plain pointers: the fixture keeps ownership of all three databases, which are normally
        // still closed at this moment and are opened later by the window's start-up.
        window->GridColumns().Archive = archive.get();
        window->GridColumns().ContactDB = contacts.get();
        window->GridColumns().ApplDB = &place.applDB;
        // The two data sources outlive each window and are used again by the next one, so a second
        // window in the same test is connected in the same way.
        docSource.SetDataSet(&archive->QueryDoc());
        contactSource.SetDataSet(&contacts->QueryContact());
        window->LayoutPanelSearchFields->DocDataSource = &docSource;
        window->LayoutPanelPreview->DocDataSource = &docSource;
        window->LayoutPanelSearchContact->ContactDataSource = &contactSource;
    }
    // The log grows over the whole test and is never emptied here. A test with several start-ups
    // notes the length beforehand and looks only at the lines after it.
    QStringList log() const { return place.ui.errorLogLines(); }
    bool logged(const QString& text) const
    {
        // A part of a line is enough, so whatever the log puts around a message does not matter.
        const QStringList lines = log();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& d : place.ui.dialogs())
            texts << d.text;
        return texts;
    }

    // Members are destroyed in reverse order, so the order of declaration counts: the place comes
    // first and is destroyed last, and the window comes after the databases and data sources it
    // points to.
    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = std::make_unique<TArchiveDB>();
    std::unique_ptr<TContactDB> contacts = std::make_unique<TContactDB>();
    TDataSource docSource;
    TDataSource contactSource;
    std::unique_ptr<TFormZeMain> window;
    QStringList macroLines;

private:
    TMacroLineExpander m_previousExpander;
};

TEST_F(FirstRunWindow, FirstRunMakesFoldersAndDatabasesOnceAndOpensThem)
{
    writeLayouts();
    config().FirstRun = true;
    // A recognisable value with no other purpose than to be found unchanged after the set-up.
    config().OcrExecuteTime = 254;
    makeWindow();
    // Called directly instead of showing the window, so the whole start-up has run when the call
    // returns and no event loop is needed.
    window->FormAfterShow();

    // Worked out from the same configuration the set-up used, so the test compares against these
    // names; the lines below also spell out the paths to pin the names themselves.
    const TFirstRunNames names = FirstRunNames(config());
    for (const QString& folder : {names.Archives, names.Layouts, names.Exchange, names.Macros})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(names.Archive, names.CommonFiles + QStringLiteral("Archive/Archiv.zesl"));
    EXPECT_EQ(config().DefaultDocDatabase, names.Archive);
    EXPECT_EQ(config().DefaultApplDatabase, names.CommonFiles + QStringLiteral("Archive/appl.aplsl"));
    EXPECT_EQ(config().DefaultContactDB, names.CommonFiles + QStringLiteral("Archive/Kontakte.crmsl"));
    EXPECT_TRUE(archive->GetConnected()) << dialogTexts().join(u'|').toStdString();
    EXPECT_TRUE(contacts->GetConnected()) << dialogTexts().join(u'|').toStdString();
    EXPECT_TRUE(place.applDB.GetConnected());
    EXPECT_EQ(archive->DBFileName(), names.Archive);
    // The set-up's own columns: the id and the notes are hidden.
    const TGridTableView& docView = window->MainGrid().tvDocument();
    // Both sides are checked, the column's own flag and the view's state, because they are
    // separate and could drift apart. The assertion on the pointer stops the test before a missing
    // column is dereferenced.
    for (const char* field : {"docid", "notes"}) {
        const TGridColumn* column = docView.ColumnByFieldName(QLatin1String(field));
        ASSERT_NE(column, nullptr) << field;
        EXPECT_FALSE(column->Visible) << field;
        EXPECT_TRUE(docView.isColumnHidden(docView.ColumnIndex(column))) << field;
    }
    // Without a ScanSnap scanner the OCR time stays; the settings are saved with the first run
    // ended.
    EXPECT_EQ(config().OcrExecuteTime, 254);
    EXPECT_FALSE(config().FirstRun);
    EXPECT_TRUE(window->StartupFinished());
    EXPECT_TRUE(dialogTexts().isEmpty()) << dialogTexts().join(u'|').toStdString();
    // Each message has to be present somewhere in the log; their order is not tested.
    for (const QString& line :
         {QStringLiteral("Erster Programmstart, Initialisierung..."),
          QStringLiteral("==================== InitFirstRun ======================"),
          QStringLiteral("Initialisierung: lege Standardverzeichnisse an..."),
          QStringLiteral("Initialisierung: erstelle Anwendungsdatenbank..."),
          QStringLiteral("Initialisierung: erstelle Kontaktdatenbank..."),
          QStringLiteral("Initialisierung: erstelle Dokumentarchiv..."),
          QStringLiteral("Initialisierung: suche OCR-Software..."),
          QStringLiteral("Initialisierung: speichere Einstellungen..."),
          QStringLiteral("================= Ende InitFirstRun ====================")})
        EXPECT_TRUE(logged(line)) << line.toStdString() << "\n" << log().join(u'\n').toStdString();

    // The same set-up again finds the files: opened, not made anew.
    closeAll();
    // The first pass ended by clearing this flag, so the set-up would not run again without it.
    config().FirstRun = true;
    makeWindow();
    // Taken after the window is made, so the lines compared below come from the start-up alone.
    // The "erstelle" messages of the first pass are still in the log and would otherwise spoil the
    // check.
    const int linesBefore = int(log().size());
    window->FormAfterShow();
    const QStringList second = log().mid(linesBefore);
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_TRUE(contacts->GetConnected());
    EXPECT_TRUE(place.applDB.GetConnected());
    for (const char* creating : {"erstelle Anwendungsdatenbank", "erstelle Kontaktdatenbank", "erstelle Dokumentarchiv"})
        EXPECT_FALSE(second.join(u'\n').contains(QLatin1String(creating))) << creating;
}

// A common files folder that cannot be made: the access dialog until Ignore, then the set-up goes
// on, every database failing with its message, and no demonstration documents without an archive.
TEST_F(FirstRunWindow, UnwritableFolderAsksAndIgnoreGoesOnWithoutDemoDocuments)
{
    // A plain file placed where a folder is needed. No folder can be made beneath a file, so the
    // failure does not depend on the rights of the user running the test.
    QFile blocker(place.dir.filePath(QStringLiteral("Datei")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // For the moment the folder is usable; the path is exchanged only after the window and the
    // importer exist.
    QDir().mkpath(config().CommonFilesPath);
    makeWindow();
    // The window and the importer were made on a folder they could write: their import profiles
    // are in place, as the program's start-up has them before the window is shown.
    Importer();
    // The path now leads through the plain file, so each attempt to create the folder or anything
    // in it fails.
    config().CommonFilesPath = blocker.fileName() + QStringLiteral("/Gemeinsame Dateien/");
    config().FirstRun = true;
    // Set so that the missing demonstration step can be explained by the closed archive only, and
    // not by this flag.
    config().FirstClient = true;
    const TestProgramFolder programFolder(place.dir.filePath(QStringLiteral("Programm/")));
    // Answers are used in order. Retry makes the check run again, it fails again and asks a second
    // time, and Ignore then lets the set-up go on. The two equal dialogs checked below come from
    // this.
    place.ui.answer(mrRetry);
    place.ui.answer(mrIgnore);
    window->FormAfterShow();

    const std::vector<TaskDialogRequest>& dialogs = place.ui.dialogs();
    // At least two and not exactly two, since the databases that fail afterwards add their own
    // messages.
    ASSERT_GE(dialogs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(dialogs[i].title, QStringLiteral("Administrator"));
        EXPECT_EQ(dialogs[i].text,
                  QStringLiteral("Unzureichende Zugriffsrechte!\nStellen Sie bitte sicher, dass alle Zevara-Anwender "
                                 "Schreib- und Leserechte im Verzeichnis der gemeinsamen Dateien \"%1\" besitzen.")
                      .arg(config().CommonFilesPath));
        EXPECT_EQ(dialogs[i].type, TMsgDlgType::mtWarning);
        EXPECT_EQ(dialogs[i].buttons, (TMsgDlgButtons{TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(dialogs[i].defaultButton, TMsgDlgBtn::mbRetry);
        EXPECT_EQ(dialogs[i].helpContext, 16302);
    }
    EXPECT_FALSE(archive->GetConnected());
    // Only the beginning of the message is fixed; the reason of the failure follows after the line
    // break.
    const QString archiveFailed = QStringLiteral("Datenbank \"%1\" konnte nicht geöffnet werden.\n")
                                      .arg(FirstRunNames(config()).Archive);
    EXPECT_TRUE(std::any_of(dialogs.begin(), dialogs.end(),
                            [&](const TaskDialogRequest& d) { return d.text.startsWith(archiveFailed); }))
        << dialogTexts().join(u'|').toStdString();
    // The definition file does exist in the test's program folder, so its absence from the log
    // shows that the step was skipped, not that the file was missing.
    EXPECT_FALSE(logged(programFolder.demoFile())) << log().join(u'\n').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("================= Ende InitFirstRun ====================")));
    EXPECT_TRUE(window->StartupFinished());
}

// The demonstration step runs with the archive open and FirstClient set, not without FirstClient.
TEST_F(FirstRunWindow, DemoDocumentsOnlyForTheFirstClient)
{
    writeLayouts();
    // Lives through both passes, so the definition file is there each time and only `FirstClient`
    // differs.
    const TestProgramFolder programFolder(place.dir.filePath(QStringLiteral("Programm/")));
    // The first pass, without the flag, already creates the databases. The second therefore opens
    // existing files and still has to run the demonstration step: it hangs on the open archive and
    // the flag, not on the archive being new.
    for (const bool firstClient : {false, true}) {
        config().FirstRun = true;
        config().FirstClient = firstClient;
        makeWindow();
        // Marks where this pass begins in the growing log.
        const int before = int(log().size());
        window->FormAfterShow();
        ASSERT_TRUE(archive->GetConnected());
        const QString demoLine = QStringLiteral("Initialisierung: ") + programFolder.demoFile();
        const QStringList lines = log().mid(before);
        // The step must be logged exactly when the flag is set: no such line in the first pass,
        // one in the second.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(demoLine); }),
                  firstClient);
        closeAll();
    }
}

// A database of the set-up whose creation fails (its journal cannot be written) is closed and its
// half-made file removed: the creation's message, no opening of the remains, and a later start
// finds no file to take for a database. The other two are made and opened.
TEST_F(FirstRunWindow, AFailedCreationLeavesNoHalfMadeDatabase)
{
    writeLayouts();
    const TFirstRunNames names = FirstRunNames(config());
    const struct {
        const char* name;
        QString file;
    } cases[] = {{"archive", names.Archive}, {"application database", names.ApplDB}, {"contacts", names.ContactDB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts without any database, as the pass before left the two that succeeded.
        // Removing a file that is not there merely returns false.
        for (const QString& file : {names.Archive, names.ApplDB, names.ContactDB})
            QFile::remove(file);
        // SQLite keeps its rollback journal beside the database under the same name with
        // "-journal" added, for instance Archiv.zesl-journal. A folder of that name cannot be
        // opened as a file, so the first write to the new database fails after the file itself may
        // have been created.
        const QString journal = c.file + QStringLiteral("-journal");
        ASSERT_TRUE(QDir().mkpath(journal));
        config().FirstRun = true;
        makeWindow();
        const size_t dialogsBefore = place.ui.dialogs().size();
        window->FormAfterShow();
        EXPECT_FALSE(QFileInfo::exists(c.file));
        EXPECT_GT(place.ui.dialogs().size(), dialogsBefore);
        // Only the database of this pass may be closed. In the archive pass, for example, the
        // application and contact databases must both be connected.
        EXPECT_EQ(archive->GetConnected(), c.file != names.Archive);
        EXPECT_EQ(place.applDB.GetConnected(), c.file != names.ApplDB);
        EXPECT_EQ(contacts->GetConnected(), c.file != names.ContactDB);
        EXPECT_TRUE(window->StartupFinished());
        closeAll();
        // Left in place, the folder would make the same database fail in the following passes too,
        // where it is expected to open.
        QDir(journal).removeRecursively();
    }
}

// The window whose recount of the grid information fails once `failCount` is set.
class FailingCountWindow : public TFormZeMain {
public:
    void UpdateMainGridInfo(bool recount) override
    {
        // The error comes before the inherited work, so nothing is counted. Calls without a
        // recount pass through even while the flag is set.
        if (recount && failCount)
            throw EZeError(QStringLiteral("Zählung fehlgeschlagen"));
        TFormZeMain::UpdateMainGridInfo(recount);
    }
    bool failCount = false;
};

// The recount at the end of start-up failing: alone, its error leaves start-up like any other;
// after a failed step, the step's error does and the recount's only reaches the log. Both times
// the dock site is shown again and start-up counts as finished.
TEST_F(FirstRunWindow, AFailingRecountAtTheEndOfStartUpIsReportedNotFatal)
{
    // An ordinary first run prepares the databases, so that both passes below are normal starts
    // with files to open.
    writeLayouts();
    config().FirstRun = true;
    makeWindow();
    window->FormAfterShow();
    closeAll();

    QDir().mkpath(place.dir.filePath(QStringLiteral("Import")));
    // The hook installed below is called only for this parameter, and it is what sets off the
    // failures.
    setArguments({QStringLiteral("/ImportPath=") + place.dir.filePath(QStringLiteral("Import"))});
    // Captured by reference, so the one hook follows whatever the loop has set for the current
    // pass.
    bool stepFails = false;
    // The count fails from the folder import on, late in start-up.
    const TImportPathFromCommandLineHook previousImport = InstallImportPathFromCommandLineHook([&](const QString&) {
        // The cast holds because each window made while this hook is installed is a
        // `FailingCountWindow`. The flag is set before the possible throw, so in the second pass
        // both errors occur and their precedence can be seen.
        static_cast<FailingCountWindow*>(window.get())->failCount = true;
        if (stepFails)
            throw EZeError(QStringLiteral("Import fehlgeschlagen"));
    });
    // The hook refers to local variables of this test, so it must be replaced on every way out,
    // including an early return from a failed assertion.
    const auto restoreImport = qScopeGuard([&] { InstallImportPathFromCommandLineHook(previousImport); });
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a failed step" : "start-up without failure");
        stepFails = failing;
        config().FirstRun = false;
        auto made = std::make_unique<FailingCountWindow>();
        // Kept because ownership moves into the fixture, whose pointer has the base type and does
        // not offer `failCount`.
        FailingCountWindow* counting = made.get();
        makeWindow(std::move(made));
        try {
            window->FormAfterShow();
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(),
                      failing ? QStringLiteral("Import fehlgeschlagen") : QStringLiteral("Zählung fehlgeschlagen"));
        }
        // The order of the passes matters, since the log is not emptied. In the first the
        // recount's error is thrown and must not be logged; in the second it must be logged
        // because the import's error is the one thrown.
        EXPECT_EQ(logged(QStringLiteral("Zählung fehlgeschlagen")), failing) << log().join(u'\n').toStdString();
        // Asks for the explicit hidden state. The window itself was never shown here, so a test of
        // real visibility would fail even with the dock site restored.
        EXPECT_FALSE(window->DockSiteMain->isHidden());
        EXPECT_TRUE(window->StartupFinished());
        // Cleared before the window is freed, so that a recount during closing cannot throw.
        counting->failCount = false;
        closeAll();
    }
}

// Showing the window finishes start-up through the posted 1124, once: a second showing and 1124
// from outside leave it alone.
TEST_F(FirstRunWindow, ShowingFinishesStartUpOnce)
{
    config().FirstRun = false;
    QDir().mkpath(config().CommonFilesPath);
    // The macro serves as a counter: each completed start-up would add one entry to `macroLines`.
    setArguments({QStringLiteral("{x}")});
    makeWindow();
    EXPECT_EQ(window->FirstShowPPI(), -1);
    window->show();
    // Showing only posts the message, so nothing is finished until events are processed. The test
    // uses this gap to place the focus.
    EXPECT_FALSE(window->StartupFinished());
    // The focus somewhere later in the tab order: start-up gives it to the first control that
    // takes it.
    const auto takesFocus = [](const QWidget* w) {
        // Tests the tab bit of the focus policy, so a control that takes the focus by mouse click
        // alone does not count.
        return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    QWidget* first = window->nextInFocusChain();
    // The focus chain is a ring that leads back to the window, which makes the window the end mark
    // of both loops. Reaching it means that no suitable control was found, and the assertions
    // after the loops catch that.
    while (first != window.get() && !takesFocus(first))
        first = first->nextInFocusChain();
    ASSERT_NE(first, window.get());
    QWidget* later = first->nextInFocusChain();
    while (later != window.get() && !takesFocus(later))
        later = later->nextInFocusChain();
    ASSERT_NE(later, window.get());
    // The focus has to start on a different control; if it were already on the first one, the
    // later check would pass without start-up doing anything.
    later->setFocus();
    // Delivers the posted message, and with it the whole remaining start-up.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->StartupFinished());
    EXPECT_EQ(window->focusWidget(), first) << first->objectName().toStdString() << " / "
                                            << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "-");
    EXPECT_GT(window->FirstShowPPI(), 0);
    EXPECT_GE(window->PanelTableInfo->minimumHeight(), 32);
    // The leading blank comes from the way the line is built: each macro parameter is added with a
    // blank before it.
    EXPECT_EQ(macroLines, QStringList{QStringLiteral(" {x}")});
    // Hiding and showing again, then posting the message by hand, covers both ways to a second
    // start-up. Had either one run, the list would hold more than one entry.
    window->hide();
    window->show();
    PostAppEvent(kAppMsgFormAfterShow, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(macroLines, QStringList{QStringLiteral(" {x}")});
}

// A run that is not the first: the chosen files opened, a contact database made in its existing
// folder, a failing archive reported with start-up going on, the command line's folder import
// and macro line, and the reminders off in auditor mode.
TEST_F(FirstRunWindow, NormalRunOpensTheChosenFilesAndRunsTheCommandLine)
{
    // A complete first run supplies the databases that the cases below start from.
    writeLayouts();
    config().FirstRun = true;
    makeWindow();
    window->FormAfterShow();
    closeAll();
    const TFirstRunNames names = FirstRunNames(config());

    QStringList imported;
    // Installing an empty hook is the way to get hold of the former one, which the guard further
    // down puts back.
    const TImportPathFromCommandLineHook previousImport = InstallImportPathFromCommandLineHook({});
    const QString broken = names.Archives + QStringLiteral("Kaputt.zesl");
    {
        // The file exists and has the right extension, so it is chosen, but its text is no
        // database and opening it must fail.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kein Archiv");
    }
    // The archive's document search when the folder import began.
    QStringList searchAtImport;
    // Besides the folder, this notes the state of the archive at the moment of the call. The query
    // is read only when the archive is connected; otherwise an empty string is recorded, so the
    // list still gets one entry per import.
    const TImportPathFromCommandLineHook recordingImport = [&](const QString& folder) {
        imported << folder;
        searchAtImport << (archive->GetConnected() ? archive->QueryDoc().SQL().trimmed() : QString());
    };
    InstallImportPathFromCommandLineHook(recordingImport);
    const auto restoreImport = qScopeGuard([&] { InstallImportPathFromCommandLineHook(previousImport); });
    // `contactsOpen` also tells whether the contact file must exist afterwards, and `messages` is
    // the number of dialogs this one start may add.
    struct Case {
        const char* name;
        QString contactFile;
        QString archiveFile;
        QStringList params;
        bool contactsOpen;
        bool archiveOpen;
        bool auditor;
        int messages;
    };
    // Does not exist before the first case, which makes it; the third case finds the same file and
    // opens it.
    const QString newContacts = names.Archives + QStringLiteral("Neu.crmsl");
    const QString missingFolder = names.Archives + QStringLiteral("fehlt/Neu.crmsl");
    const QString missingArchive = names.Archives + QStringLiteral("Fehlt.zesl");
    // In the second case the broken archive on the command line takes precedence over the intact
    // default, and its failure gives the single message. The contact database whose folder is
    // missing is passed over silently.
    const Case cases[] = {
        {"contact file made in its folder", newContacts, names.Archive,
         {"{a}", "/audit", "{b,c}", QStringLiteral("/ImportPath=/tmp/zwei")}, true, true, true, 0},
        {"contact folder missing; broken archive", missingFolder, names.Archive,
         {broken, QStringLiteral("/ImportPath=/tmp/ein")}, false, false, false, 1},
        {"the chosen archive missing: no attempt, no message", newContacts, missingArchive, {}, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config().FirstRun = false;
        // A last opened file could be chosen before the default, so both entries are cleared to
        // let the names of the case count, whatever the previous pass left there.
        config().LastOpenedContactDB.clear();
        config().DefaultContactDB = c.contactFile;
        config().LastOpenedDocDB.clear();
        config().DefaultDocDatabase = c.archiveFile;
        setArguments(c.params);
        // The recordings belong to the whole test and would otherwise still hold the lines and
        // folders of the previous case.
        macroLines.clear();
        imported.clear();
        searchAtImport.clear();
        const size_t dialogsBefore = place.ui.dialogs().size();
        makeWindow();
        window->FormAfterShow();
        EXPECT_TRUE(window->StartupFinished());
        EXPECT_TRUE(place.applDB.GetConnected());
        EXPECT_EQ(config().LastOpenedApplDB, names.ApplDB);
        EXPECT_EQ(archive->GetConnected(), c.archiveOpen);
        EXPECT_EQ(contacts->GetConnected(), c.contactsOpen);
        // Where the folder is missing, the file must not appear either: start-up creates a contact
        // database but not the folder for it.
        EXPECT_EQ(QFileInfo::exists(c.contactFile), c.contactsOpen);
        EXPECT_EQ(window->SchedulerRemindersActive(), !c.auditor);
        EXPECT_FALSE(window->BarManager->Modified());
        QStringList newDialogs;
        for (size_t i = dialogsBefore; i < place.ui.dialogs().size(); ++i)
            newDialogs << place.ui.dialogs()[i].text;
        // Stops the test on a wrong number, because the branch for the broken archive reads the
        // first entry.
        ASSERT_EQ(newDialogs.size(), c.messages) << newDialogs.join(u'|').toStdString();
        if (c.archiveOpen) {
            // Two macro parameters run as one line; the folder import begins on all documents.
            EXPECT_EQ(macroLines, QStringList{QStringLiteral(" {a} {b,c}")});
            EXPECT_EQ(imported, QStringList{QStringLiteral("/tmp/zwei")});
            EXPECT_EQ(searchAtImport, QStringList{QStringLiteral("SELECT * FROM document")});
        } else if (c.messages > 0) {
            // Without a macro parameter the expander is not called at all, not even with an empty
            // line. The folder import still runs although the archive failed to open.
            EXPECT_TRUE(macroLines.isEmpty());
            EXPECT_EQ(imported, QStringList{QStringLiteral("/tmp/ein")});
            EXPECT_EQ(searchAtImport, QStringList{QString()});
            EXPECT_TRUE(newDialogs[0].startsWith(
                QStringLiteral("Datenbank \"%1\" konnte nicht geöffnet werden.\n").arg(broken)));
        } else {
            // Unlike the contact database, a missing archive is not created by a normal start.
            EXPECT_FALSE(QFileInfo::exists(missingArchive));
        }
        closeAll();
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Three files handed to the importer (a profile without the dialog) once the window is up: each
// imported document is in the window's grid with its history entry.
class ImportIntoTheWindow : public test::MainWindowTest {
protected:
    // A fixture member, so the importer, archive and databases outlive the window, which is local
    // to the test.
    test::ImportPlace p;
};

TEST_F(ImportIntoTheWindow, ImportedFilesAppearInTheGridWithTheirHistory)
{
    ASSERT_TRUE(p.ready());
    p.place.ui.allowUnscripted();
    std::unique_ptr<TFormZeMain> window = createWindow();
    // The columns get their databases before they are created on the last of these lines.
    window->GridColumns().Archive = p.archive.get();
    window->GridColumns().ApplDB = &p.place.applDB;
    window->GridColumns().CreateDocGridColumns();
    // The window answers the importer from now on.
    InstallImportMainWindow(window.get());

    // Each file holds a single letter, its own name without the extension, so the three contents
    // and their checksums differ.
    QStringList names{p.sourceFile(QStringLiteral("a.txt"), "a"), p.sourceFile(QStringLiteral("b.txt"), "b"),
                      p.sourceFile(QStringLiteral("c.txt"), "c")};
    // The history is checked against this copy of the paths, so the checks do not depend on what
    // `AddItems` does with the list it is given.
    const QStringList given = names;
    p.importer->AddItems(names, ipsFilePaste, nullptr, {});
    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 3);

    const QList<int> documents = p.documents();
    // Stops the test here on a wrong number, as the documents are later addressed by index.
    ASSERT_EQ(documents.size(), 3);
    // The grid shows them, and they are the rows selected: each new document became the grid's
    // focused row, which the importer added to the selection.
    TGridTableView& view = window->MainGrid().tvDocument();
    // Keys are collected row by row and sorted, because the order of the grid's rows is not what
    // is tested.
    QList<int> shown;
    for (int row = 0; row < view.RecordCount(); ++row)
        shown << view.RowInfo(view.model()->index(row, 0)).Key.toInt();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, documents);
    QList<int> selected;
    // Sorted as well, so only the set of selected rows counts and not the order in which they were
    // selected.
    for (int i = 0; i < view.SelectedRowCount(); ++i)
        selected << view.SelectedRow(i).Key.toInt();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, documents);
    // Relies on the documents being numbered in the order the files were given. For i = 1 the
    // entry must name the path of b.txt, followed by the MD5 of the single byte "b".
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(p.history(documents[i]).contains(QStringLiteral("9|Datei importiert von: ") + given[i] + u'|' +
                                                     test::md5Hex(QByteArray(1, char('a' + i)))))
            << p.history(documents[i]).join(u'\n').toStdString();
    // The window holds plain pointers to the archive and the application database of `p`, so it is
    // freed while they still exist.
    window.reset();
}

}  // namespace
}  // namespace zv
