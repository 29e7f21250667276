// Unit: open_databases (the rules of opening and closing databases) and the window's opening and
// closing of the archive, the contact and the application database, with the open, close and
// exit commands, the recent archives and the help links.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QStackedWidget>

#include "archive/contact_db.h"
#include "archive/fti_update_queue.h"
#include "archive/fulltext_retrieval.h"
#include "capture/import/importer.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/field_attrs.h"
#include "forms/layout_panel.h"
#include "foundation/exceptions.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ze_error.h"
#include "forms/ze_action.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/databases/open_databases.h"
#include "mainwindow/grid/grid_column.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/main_hooks.h"
#include "tests/archive/contact_support.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

using test::Engine;

TEST(OpenDatabases, ProjectTextsByCaption)
{
    // navigator label, first nodes, sub-menu, hints of new entries, of searching and renaming,
    // tab context.
    const struct {
        const char* caption;
        std::array<const char*, 9> texts;
    } cases[] = {
        {"Projekt",
         {"  Projektnavigator", "[alle Projekte]", "[ohne Projekt]", "&Projekte", "Neues Projekt",
          "Neues Unterprojekt", "Projekt suchen", "Projekt umbenennen", "Projekt"}},
        {"Akte",
         {"  Akte-Navigator", "[alle]", "[ohne Akte]", "&Akte", "Neuer Eintrag", "Neuer Untereintrag", "Akte suchen",
          "Akte umbenennen", "Akte"}},
    };
    for (const auto& c : cases) {
        const TProjectTexts t = ProjectTexts(QString::fromUtf8(c.caption));
        const QString got[] = {t.navigatorLabel, t.allNode,    t.withoutNode, t.subMenuCaption,   t.newEntryHint,
                               t.newSubEntryHint, t.searchHint, t.editHint,    t.tabContextCaption};
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(got[i], QString::fromUtf8(c.texts[i])) << c.caption << " text " << i;
    }
}

TEST(OpenDatabases, RecentArchivesList)
{
    const struct {
        const char* name;
        QStringList before;
        const char* opened;
        QStringList after;
    } cases[] = {
        {"empty", {}, "a.zesl", {"a.zesl"}},
        {"already first keeps the length", {"a", "b", "c", "d", "e"}, "a", {"a", "b", "c", "d", "e"}},
        {"moves up from the middle", {"a", "b", "c", "d", "e"}, "d", {"d", "a", "b", "c", "e"}},
        {"a sixth drops the oldest", {"a", "b", "c", "d", "e"}, "f", {"f", "a", "b", "c", "d"}},
        {"four grow to five", {"a", "b", "c", "d"}, "e", {"e", "a", "b", "c", "d"}},
        {"names compare with case", {"A.zesl"}, "a.zesl", {"a.zesl", "A.zesl"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddToLastOpenedDocList(c.before, QString::fromUtf8(c.opened)), c.after) << c.name;
}

TEST(OpenDatabases, HelpLinkTargets)
{
    const struct {
        const char* link;
        THelpLinkTarget::Kind kind;
        int helpContext;
        const char* action;
    } cases[] = {
        {"helpcontext:507", THelpLinkTarget::HelpContext, 507, ""},
        {"helpcontext:abc", THelpLinkTarget::HelpContext, 10, ""},
        {"helpcontext:", THelpLinkTarget::HelpContext, 10, ""},
        {"action:ActFileDbOpen", THelpLinkTarget::Action, 0, "ActFileDbOpen"},
        {"action:actfiledbnew", THelpLinkTarget::Action, 0, "ActFileDBNew"},
        {"action:ActFileExit", THelpLinkTarget::Action, 0, ""},
        {"https://example.org/hilfe", THelpLinkTarget::Address, 0, ""},
        {"/tmp/x.pdf", THelpLinkTarget::Address, 0, ""},
    };
    for (const auto& c : cases) {
        const THelpLinkTarget t = ParseHelpLink(QString::fromUtf8(c.link));
        EXPECT_EQ(t.kind, c.kind) << c.link;
        EXPECT_EQ(t.helpContext, c.helpContext) << c.link;
        EXPECT_EQ(t.action, QString::fromUtf8(c.action)) << c.link;
    }
}

TEST(OpenDatabases, FailureTextsAndRebuildingNames)
{
    EXPECT_EQ(DatabaseOpenFailedText(QStringLiteral("/a/K.crmsl"), QStringLiteral("kaputt"), QStringLiteral("GUI")),
              QStringLiteral("Datenbank \"/a/K.crmsl\" konnte nicht geöffnet werden.\nkaputt\n(GUI)"));
    EXPECT_EQ(DatabaseOpenFailedText(QStringLiteral("A.aplsl"), QStringLiteral("kaputt")),
              QStringLiteral("Datenbank \"A.aplsl\" konnte nicht geöffnet werden.\nkaputt"));
    EXPECT_TRUE(DatabaseIsBeingRebuilt(QStringLiteral("/a/~Archiv.zesl")));
    EXPECT_FALSE(DatabaseIsBeingRebuilt(QStringLiteral("/a~b/Archiv.zesl")));
    EXPECT_TRUE(IsInArchivesFolder(QStringLiteral("/x/Archive/a.zesl"), QStringLiteral("/x/archive/")));
    EXPECT_FALSE(IsInArchivesFolder(QStringLiteral("/x/Archive/sub/a.zesl"), QStringLiteral("/x/Archive/")));
}

// ---------------------------------------------------------------- the window

// The window over a closed archive of the engine with four documents and its layout file beside
// it, as after start-up; the audit dialog's hook counts the closings it is told of.
class OpenDatabasesFixture : public test::SearchWindowTest {
protected:
    explicit OpenDatabasesFixture(Engine engine) : SearchWindowTest(engine) {}
    void SetUp() override
    {
        ASSERT_TRUE(setUpWindow());
        archive->Close();
        archive->SetDatabaseName({});
        writeLayoutBeside(archivePlace.fileName);
        m_previousAudit = InstallAuditingArchiveClosedHook([this] { ++auditClosings; });
    }
    void TearDown() override { InstallAuditingArchiveClosedHook(m_previousAudit); }

    static void writeLayoutBeside(const QString& dbFile)
    {
        const QFileInfo info(dbFile);
        TMemIniFile ini(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".lay"));
        ini.WriteString(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("ZeLayCompo_SearchFields_10_1"),
                        QStringLiteral("TEdit,10,96,56,150,21,,Doc,name"));
        ini.UpdateFile();
    }
    bool workAreaShown() const { return window->WorkArea->currentWidget() == window->PanelMain; }
    int docColumns() const { return window->MainGrid().tvDocument().ColumnCount(); }

    int auditClosings = 0;

private:
    TAuditingArchiveClosedHook m_previousAudit;
};

class OpenDatabasesWindow : public OpenDatabasesFixture, public ::testing::WithParamInterface<Engine> {
protected:
    OpenDatabasesWindow() : OpenDatabasesFixture(GetParam()) {}
};

class OpenDatabasesSQLiteWindow : public OpenDatabasesFixture {
protected:
    OpenDatabasesSQLiteWindow() : OpenDatabasesFixture(Engine::SQLite) {}
};

TEST_P(OpenDatabasesWindow, OpenCloseAndCloseWhenNoneIsOpen)
{
    const QString file = archivePlace.fileName;
    ASSERT_TRUE(window->OpenDocumentDatabase(file, false));
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_EQ(archive->DBFileName(), file);
    EXPECT_TRUE(workAreaShown());
    EXPECT_GT(docColumns(), 0);
    EXPECT_FALSE(window->ArchiveOpening());
    EXPECT_EQ(shownDocIDs().size(), 4);
    EXPECT_EQ(archivePlace.config.LastOpenedDocDB, file);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());

    // Opening it again closes it first (the audit dialog is told) and ends open.
    ASSERT_TRUE(window->OpenDocumentDatabase(file, false));
    EXPECT_EQ(auditClosings, 1);
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_TRUE(workAreaShown());

    EXPECT_TRUE(window->CloseDocumentDatabase(true));
    EXPECT_EQ(auditClosings, 2);
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_TRUE(archive->DBFileName().isEmpty());
    EXPECT_FALSE(workAreaShown());
    EXPECT_EQ(docColumns(), 0);
    EXPECT_EQ(window->CurrentMainDataSource(), zedsNone);

    // None open: only the audit dialog hears of it.
    EXPECT_TRUE(window->CloseDocumentDatabase(true));
    EXPECT_EQ(auditClosings, 3);
    EXPECT_FALSE(workAreaShown());
}

TEST_P(OpenDatabasesWindow, RebuildingNameLeavesTheOpenArchive)
{
    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    const QString rebuilding = QFileInfo(archivePlace.fileName).path() + QStringLiteral("/~Neu.zesl");
    EXPECT_EQ(test::errorOf([&] { window->OpenDocumentDatabase(rebuilding, false); }),
              QStringLiteral("Die Datenbank \"~Neu.zesl\" wird derzeit neu erstellt."));
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_EQ(archive->DBFileName(), archivePlace.fileName);
    EXPECT_TRUE(workAreaShown());
    EXPECT_EQ(auditClosings, 0);
}

TEST_P(OpenDatabasesWindow, FailedOpenClosesAndPassesOn)
{
    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    const QString missing = QFileInfo(archivePlace.fileName).path() + QStringLiteral("/Fehlt.zesl");
    EXPECT_FALSE(test::errorOf([&] { window->OpenDocumentDatabase(missing, false); }).isEmpty());
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_FALSE(workAreaShown());
    EXPECT_FALSE(window->ArchiveOpening());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
    // The window is usable afterwards: the next file name is taken.
    EXPECT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    EXPECT_TRUE(workAreaShown());
}

TEST_P(OpenDatabasesWindow, MissingLayoutFileLeavesTheArchiveOpen)
{
    const QFileInfo info(archivePlace.fileName);
    ASSERT_TRUE(QFile::remove(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".lay")));
    EXPECT_TRUE(test::errorOf([&] { window->OpenDocumentDatabase(archivePlace.fileName, false); })
                    .contains(QStringLiteral("wurde nicht gefunden")));
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_GT(docColumns(), 0);
    EXPECT_FALSE(window->ArchiveOpening());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
    EXPECT_TRUE(window->PanelEmptyBackground->isEnabled());
}

TEST_P(OpenDatabasesWindow, ProjectTextsFollowTheFieldCaption)
{
    TZeAction* newEntry = window->ZeAction(QStringLiteral("ActProjectNew"));
    ASSERT_NE(newEntry, nullptr);
    const QString newEntryHint = TBarManager::ItemHint(newEntry);
    for (const char* caption : {"Akte", "Projekt"}) {
        archive->SetDatabaseName(archivePlace.fileName);
        archive->Open();
        archive->Connection().ExecSQL(
            QStringLiteral("UPDATE %1 SET caption=:c WHERE fieldname='project'").arg(archive->FieldAttrsTableName()),
            {QString::fromUtf8(caption)});
        archive->Close();
        archive->SetDatabaseName({});
        ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
        const TProjectTexts expected = ProjectTexts(QString::fromUtf8(caption));
        EXPECT_EQ(window->DockPanelProjectNav->windowTitle(), expected.navigatorLabel) << caption;
        EXPECT_EQ(TBarManager::ItemHint(window->ZeAction(QStringLiteral("ActProjectSearchPrj"))), expected.searchHint);
        EXPECT_EQ(TBarManager::ItemHint(window->ZeAction(QStringLiteral("ActProjectNewSub"))), expected.newSubEntryHint);
        // The "Neu" sub-menu's hint is not the command's own.
        EXPECT_EQ(TBarManager::ItemHint(newEntry), newEntryHint) << caption;
        ASSERT_TRUE(window->CloseDocumentDatabase(true));
    }
}

TEST_P(OpenDatabasesWindow, SearchAfterOpenUnlessTerminalServer)
{
    const struct {
        bool searchAfterOpen;
        bool terminalServer;
        bool searched;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        archivePlace.config.SearchAfterOpen = c.searchAfterOpen;
        archivePlace.config.TerminalServerMode = c.terminalServer;
        window->SetSearchInfoDoc({});
        ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
        EXPECT_EQ(!window->SearchInfoDoc().isEmpty(), c.searched) << c.searchAfterOpen << c.terminalServer;
        ASSERT_TRUE(window->CloseDocumentDatabase(true));
    }
}

TEST_P(OpenDatabasesWindow, CommandsOpenCloseAndExit)
{
    std::vector<TOpenFileDialogRequest> asked;
    QString answer = archivePlace.fileName;
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& r) {
        asked.push_back(r);
        return TFileDialogAnswer(answer);
    });
    const auto restore = qScopeGuard([&] { InstallOpenFileDialogHandler(previous); });

    // The start panel's link runs the open command.
    window->LinkLabelHelpLinkClick(QStringLiteral("action:actfiledbopen"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Datenbank öffnen"));
    EXPECT_EQ(asked[0].filter, BuildDatabaseFileFilter());
    EXPECT_EQ(asked[0].initialDir, archivePlace.config.DataPathArchives());
    EXPECT_TRUE(asked[0].fileMustExist);
    EXPECT_EQ(asked[0].helpContext, 518);
    EXPECT_EQ(asked[0].defaultSuffix, QStringLiteral("rir"));
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_TRUE(workAreaShown());

    window->ActFileDbCloseExecute();
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_FALSE(workAreaShown());

    // Cancelled: nothing opens; the next dialog starts in the folder chosen last.
    answer.clear();
    window->ActFileDbOpenExecute();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].initialDir, QFileInfo(archivePlace.fileName).absolutePath() + QLatin1Char('/'));
    EXPECT_FALSE(archive->GetConnected());

    // A recent archive that is gone is reported; one that exists opens.
    const QString gone = QFileInfo(archivePlace.fileName).absolutePath() + QStringLiteral("/Weg.zesl");
    window->RecentArchiveSelected(gone);
    ASSERT_FALSE(archivePlace.ui.dialogs().empty());
    EXPECT_EQ(archivePlace.ui.dialogs().back().text, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(gone));
    EXPECT_FALSE(archive->GetConnected());
    window->RecentArchiveSelected(archivePlace.fileName);
    EXPECT_TRUE(archive->GetConnected());

    // Leaving the program closes the archive, which stores its last document.
    ASSERT_TRUE(archive->QueryDoc().Locate(QStringLiteral("docid"), 2));
    window->ActFileExitExecute();
    EXPECT_FALSE(archive->GetConnected());
    TMemIniFile status(archivePlace.config.UserSettingsPath() + QStringLiteral("dbstatus.ini"));
    EXPECT_EQ(status.ReadString(QFileInfo(archivePlace.fileName).fileName(), QStringLiteral("CurrDocID"), {}),
              QStringLiteral("2"));
}

// A failure before the archive's close still leaves it closed and without file name, so that
// the next file can be set.
TEST_P(OpenDatabasesWindow, CloseDisconnectsWhenAnEarlierStepFails)
{
    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    // The status file cannot be written: a folder stands in its place.
    const QString statusFile = archivePlace.config.UserSettingsPath() + QStringLiteral("dbstatus.ini");
    ASSERT_TRUE(QDir().mkpath(statusFile));
    EXPECT_TRUE(window->CloseDocumentDatabase(true));
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_TRUE(archive->DBFileName().isEmpty());
    EXPECT_EQ(docColumns(), 0);
    const QStringList log = archivePlace.ui.errorLogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.contains(QStringLiteral("TFormZeMain.CloseDocumentDatabase: "));
    })) << log.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QDir().rmdir(statusFile));
    EXPECT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
}

// An archive whose Close fails while failClose is set.
class CloseFailingArchive : public TArchiveDB {
public:
    void Close() override
    {
        if (failClose)
            throw EZeError(QStringLiteral("Schließen fehlgeschlagen"));
        TArchiveDB::Close();
    }
    bool failClose = false;
};

// An archive that stays connected after its close failed is reported as not closed, keeps its
// columns, and refuses to be replaced.
TEST_F(OpenDatabasesSQLiteWindow, ArchiveStillConnectedAfterCloseIsNotReplaced)
{
    CloseFailingArchive stuck;
    archivePlace.attach(stuck);
    window->GridColumns().Archive = &stuck;
    docSource.SetDataSet(&stuck.QueryDoc());
    const auto restore = qScopeGuard([&] {
        stuck.failClose = false;
        window->CloseDocumentDatabase(false);
        window->GridColumns().Archive = archive.get();
        docSource.SetDataSet(&archive->QueryDoc());
    });
    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    const int columns = docColumns();
    ASSERT_GT(columns, 0);

    stuck.failClose = true;
    EXPECT_FALSE(window->CloseDocumentDatabase(true));
    EXPECT_TRUE(stuck.GetConnected());
    EXPECT_EQ(stuck.DBFileName(), archivePlace.fileName);
    EXPECT_EQ(docColumns(), columns);
    EXPECT_FALSE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    EXPECT_TRUE(stuck.GetConnected());
    EXPECT_FALSE(window->ArchiveOpening());
}

// An archive whose engine's driver is missing (the database core has told the user already).
class DriverMissingArchive : public TArchiveDB {
public:
    void Open() override
    {
        throw EDBDriverMissing(this, QStringLiteral("Treiber fehlt"), QStringLiteral("libfbclient"),
                               QStringLiteral("https://support.example.com/fb"));
    }
};

TEST_F(OpenDatabasesSQLiteWindow, MissingDriverShowsTheStartPanelsNoticeOnly)
{
    DriverMissingArchive driverless;
    archivePlace.attach(driverless);
    window->GridColumns().Archive = &driverless;
    const auto restore = qScopeGuard([this] { window->GridColumns().Archive = archive.get(); });
    const size_t dialogs = archivePlace.ui.dialogs().size();
    EXPECT_FALSE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    EXPECT_EQ(archivePlace.ui.dialogs().size(), dialogs);
    EXPECT_FALSE(driverless.GetConnected());
    EXPECT_FALSE(workAreaShown());
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("Fehlender Treiber")));
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("https://support.example.com/fb")));
    EXPECT_FALSE(window->ArchiveOpening());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Opened from the start panel's link, the failed archive leaves the notice in place: the open
// command's closing of the unconnected archive refills the panel with it.
TEST_F(OpenDatabasesSQLiteWindow, MissingDriverNoticeOutlivesTheOpenCommand)
{
    DriverMissingArchive driverless;
    archivePlace.attach(driverless);
    window->GridColumns().Archive = &driverless;
    const auto restore = qScopeGuard([this] { window->GridColumns().Archive = archive.get(); });
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler(
        [this](const TOpenFileDialogRequest&) { return TFileDialogAnswer(archivePlace.fileName); });
    const auto restoreDialog = qScopeGuard([&] { InstallOpenFileDialogHandler(previous); });

    window->LinkLabelHelpLinkClick(QStringLiteral("action:ActFileDbOpen"));
    EXPECT_FALSE(driverless.GetConnected());
    EXPECT_FALSE(workAreaShown());
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("Fehlender Treiber")));
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("https://support.example.com/fb")));

    // An archive that opens afterwards drops the notice for good.
    window->GridColumns().Archive = archive.get();
    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    window->ActFileDbCloseExecute();
    EXPECT_FALSE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("Fehlender Treiber")));
}

// The status file brings the last document back, with and without the search after opening.
TEST_P(OpenDatabasesWindow, ReopenedArchiveHasTheLastDocument)
{
    for (const bool searchAfterOpen : {true, false}) {
        ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
        if (searchAfterOpen) {
            ASSERT_TRUE(archive->QueryDoc().Locate(QStringLiteral("docid"), 3));
        }
        ASSERT_EQ(archive->CurrDocID(), 3);
        ASSERT_TRUE(window->CloseDocumentDatabase(true));
        archivePlace.config.SearchAfterOpen = !searchAfterOpen;
        ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
        EXPECT_EQ(archive->CurrDocID(), 3) << searchAfterOpen;
        ASSERT_TRUE(window->CloseDocumentDatabase(true));
    }
}

// While the full-text worker has updates waiting, the archive is neither closed, replaced nor
// reloaded.
TEST_F(OpenDatabasesSQLiteWindow, BusyArchiveStaysOpen)
{
    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    TFullTextRetrieval& fti = archive->FullTextRetrieval();
    ASSERT_TRUE(fti.DisableUpdateThread());
    const auto release = qScopeGuard([&fti] { fti.EnableUpdateThread(); });
    fti.UpdateFtiList().Add(std::make_unique<TUpdateFtiItem>(1, true, QStringLiteral("wort"), ufmAddWord));
    const auto dialogs = [this] { return archivePlace.ui.dialogs().size(); };
    const auto lastText = [this] { return archivePlace.ui.dialogs().back().text; };
    const QString busy = QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");

    size_t before = dialogs();
    EXPECT_FALSE(window->CloseDocumentDatabase(true));
    ASSERT_EQ(dialogs(), before + 1);
    EXPECT_TRUE(lastText().contains(busy));

    before = dialogs();
    EXPECT_FALSE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    ASSERT_EQ(dialogs(), before + 1);
    EXPECT_FALSE(window->ArchiveOpening());

    before = dialogs();
    window->ReloadDocumentDatabase();
    ASSERT_EQ(dialogs(), before + 1);
    EXPECT_EQ(archivePlace.ui.dialogs().back().title, QStringLiteral("Beschäftigt"));
    EXPECT_EQ(lastText(), busy + QStringLiteral("\nWarten Sie bitte bis die Aktualisierung abgeschlossen ist und laden "
                                                "Sie das Archiv dann neu."));
    EXPECT_EQ(archivePlace.ui.dialogs().back().helpContext, 4509);

    EXPECT_TRUE(archive->GetConnected());
    EXPECT_EQ(archive->DBFileName(), archivePlace.fileName);
    EXPECT_TRUE(workAreaShown());
    EXPECT_GT(docColumns(), 0);
}

// Only archives of the common archives folder enter the recent list, by their name there.
TEST_F(OpenDatabasesSQLiteWindow, ArchivesOfTheArchivesFolderEnterTheRecentList)
{
    const QString folder = archivePlace.config.DataPathArchives();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inFolder = folder + QStringLiteral("Neu.zesl");
    {
        auto made = archivePlace.sqliteArchive(QDir(archivePlace.dir.path()).relativeFilePath(inFolder));
        ASSERT_TRUE(made->CreateNewDatabase(nullptr));
        made->Close();
    }
    writeLayoutBeside(inFolder);
    archivePlace.config.LastOpenedDocDBs = {QStringLiteral("Alt.zesl")};

    ASSERT_TRUE(window->OpenDocumentDatabase(archivePlace.fileName, false));
    EXPECT_EQ(archivePlace.config.LastOpenedDocDBs, QStringList{QStringLiteral("Alt.zesl")});
    ASSERT_TRUE(window->OpenDocumentDatabase(inFolder, false));
    EXPECT_EQ(archivePlace.config.LastOpenedDocDBs, (QStringList{QStringLiteral("Neu.zesl"), QStringLiteral("Alt.zesl")}));
    EXPECT_EQ(archivePlace.config.LastOpenedDocDB, inFolder);
}

INSTANTIATE_TEST_SUITE_P(Engines, OpenDatabasesWindow,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB,
                                           Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// The window with a contact database on SQLite that holds two contacts, and the place's
// application database open.
class OpenContactAndApplWindow : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(contactPlace.ready());
        ui().allowUnscripted();
        config().FUserSettingsPath = path(QStringLiteral("User/maria/"));
        QDir().mkpath(config().FUserSettingsPath);
        contactPlace.createTables();
        contactPlace.open(*contacts);
        for (const char* field : {"contactguid", "matchcode"}) {
            TFieldDefValues definition;
            definition.FieldName = QString::fromLatin1(field);
            definition.Caption = QString::fromLatin1(field);
            contacts->FieldAttrs()->AddDBField(definition, &contacts->Connection());
        }
        contactPlace.insertContact(*contacts, QStringLiteral("Meier"));
        second = contactPlace.insertContact(*contacts, QStringLiteral("Schulz"));
        contacts->Close();
        TMemIniFile layout(contactPlace.place.layoutFile(QStringLiteral("Kontakte.crmlay")));
        layout.WriteString(QStringLiteral("Info"), QStringLiteral("Name"), QStringLiteral("Kontakte"));
        layout.UpdateFile();
        contactPlace.place.openApplDB();
        window = createWindow();
        window->GridColumns().ContactDB = contacts.get();
        contactSource.SetDataSet(&contacts->QueryContact());
        window->LayoutPanelSearchContact->ContactDataSource = &contactSource;
        window->GridColumns().ApplDB = &contactPlace.place.applDB;
    }
    void TearDown() override
    {
        window.reset();
        contacts->Close();
    }
    test::ScriptedSeams& ui() { return contactPlace.place.ui; }
    TConfiguration& config() { return contactPlace.place.config; }
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& d : contactPlace.place.ui.dialogs())
            texts << d.text;
        return texts;
    }

    test::ContactPlace contactPlace{Engine::SQLite};
    std::unique_ptr<TContactDB> contacts = contactPlace.contactDB();
    QUuid second;
    TDataSource contactSource;
    std::unique_ptr<TFormZeMain> window;
};

TEST_F(OpenContactAndApplWindow, ContactOpenedAgainFindsTheLastContact)
{
    const QString file = contactPlace.fileName;
    window->OpenContactDatabase(file);
    ASSERT_TRUE(contacts->GetConnected()) << dialogTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(config().LastOpenedContactDB, file);
    ASSERT_TRUE(contacts->FindContactByGuid(second, true));
    window->CloseContactDatabase();
    EXPECT_FALSE(contacts->GetConnected());
    EXPECT_EQ(window->MainGrid().tvContact().ColumnCount(), 0);
    TMemIniFile status(config().UserSettingsPath() + QStringLiteral("dbstatus.ini"));
    EXPECT_EQ(status.ReadString(QFileInfo(file).fileName(), QStringLiteral("CurrContactID"), {}),
              second.toString(QUuid::WithBraces).toUpper());

    config().SearchAfterOpen = false;
    window->OpenContactDatabase(file);
    ASSERT_TRUE(contacts->GetConnected());
    EXPECT_EQ(contacts->CurrContactGuid(), second);
    const TGridColumn* guidColumn = window->MainGrid().tvContact().ColumnByFieldName(QStringLiteral("contactguid"));
    ASSERT_NE(guidColumn, nullptr);
    EXPECT_FALSE(guidColumn->Visible);
    EXPECT_TRUE(dialogTexts().isEmpty()) << dialogTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(OpenContactAndApplWindow, FailedContactOpeningNamesTheStage)
{
    const QString missing = path(QStringLiteral("Fehlt.crmsl"));
    window->OpenContactDatabase(missing);
    EXPECT_FALSE(contacts->GetConnected());
    EXPECT_EQ(config().LastOpenedContactDB, missing);
    ASSERT_EQ(dialogTexts().size(), 1);
    const QString text = dialogTexts().first();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Datenbank \"%1\" konnte nicht geöffnet werden.\n").arg(missing)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n(Open)"))) << text.toStdString();
}

TEST_F(OpenContactAndApplWindow, FailedApplOpeningReopensThePrevious)
{
    TApplDatabase& appl = contactPlace.place.applDB;
    const QString previous = appl.DBFileName();
    const QString missing = path(QStringLiteral("Fehlt.aplsl"));
    window->OpenApplDatabase(missing, false);
    EXPECT_TRUE(appl.GetConnected());
    EXPECT_EQ(appl.DBFileName(), previous);
    const QStringList texts = dialogTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Datenbank \"%1\" konnte nicht geöffnet werden.\n").arg(missing)));
    EXPECT_EQ(texts[1], QStringLiteral("\"%1\" wird wieder geöffnet.").arg(previous));
}

TEST_F(OpenContactAndApplWindow, OpenDatabaseFileByKind)
{
    window->OpenDatabaseFile(contactPlace.fileName);
    EXPECT_TRUE(contacts->GetConnected());
    window->OpenDatabaseFile(path(QStringLiteral("Notiz.txt")));
    EXPECT_TRUE(dialogTexts().isEmpty());
}

}  // namespace
}  // namespace zv
