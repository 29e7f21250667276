#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>

#include "admin/form_sys_info.h"
#include "admin/sys_info_environment_pages.h"
#include "admin/sys_info_general_page.h"
#include "admin/sys_info_report.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_links.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"
#include "tests/database/fields_support.h"
#include "tests/support/line_order.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::Engine;

struct Report {
    QTextDocument document;
    TSysInfoReport report{&document, 10, 150};

    QStringList lines() const { return report.PlainText().split(QLatin1Char('\n')); }
};

using test::LinesInOrder;

// Puts a macro expander in place for one test.
struct ScopedExpander {
    explicit ScopedExpander(TMacroLineExpander expander) : previous(InstallMacroLineExpander(std::move(expander))) {}
    ~ScopedExpander() { InstallMacroLineExpander(previous); }
    TMacroLineExpander previous;
};

// ---------------------------------------------------------------- Allgemein

class SysInfoGeneralPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        place.config.CurrAdminIniFileName = place.dir.filePath(QStringLiteral("fehlt/admin.ini"));
    }
    void TearDown() override { SetCfgParams(previousParams); }

    test::ArchivePlace place{Engine::SQLite};
    test::ScopedEnv cacheHome{"XDG_CACHE_HOME", place.dir.filePath(QStringLiteral("cache"))};
    TCfgParams params{{QStringLiteral("/WriteErrorsToFile=EventLog")}};
    TCfgParams* previousParams = SetCfgParams(nullptr);
    Report r;
};

// Every optional line of the page, in its place: the settings file with its check, the
// document path with its expansion, the archived documents, RDX WORM, terminal server,
// signature, event scripting and the command line's error file.
TEST_F(SysInfoGeneralPage, EveryOptionalLineInItsPlace)
{
    ScopedExpander expander([](const QString& line) {
        return QString(line).replace(QStringLiteral("{Self:DocDB,Name}"), QStringLiteral("Archiv:1"))
            .replace(QStringLiteral("{Doc:Project}"), QStringLiteral("Kunden\\Meier"));
    });
    TConfiguration& c = place.config;
    c.UsingSynchronFiles = true;
    c.PreviewCachePath = place.dir.filePath(QStringLiteral("Vorschau/"));
    c.generalArchFileOperation = ifoMove;
    c.generalArchFilePath = QStringLiteral("/srv/archiviert/");
    c.TerminalServerMode = true;
    c.UserSignatureOptions.Enabled = true;
    c.UserSignatureOptions.UserName = QStringLiteral("Meier");
    c.UserSignatureOptions.PfxFileName = QStringLiteral("/home/meier/meier.pfx");
    c.AllowEventScripting = true;
    SetCfgParams(&params);

    ShowGeneralInfo(r.report, c, wormRdxRetention);
    const QStringList lines = r.lines();
    const QString documents = place.dir.filePath(QStringLiteral("Dokumente"));
    EXPECT_TRUE(LinesInOrder(lines, {QStringLiteral(" Allgemein"), QStringLiteral(" Programmeinstellungen\t") + c.CurrAdminIniFileName +
                                                                  QStringLiteral(" ** NICHT VORHANDEN **"),
                                QStringLiteral(" * Lokale Synchrondaten werden verwendet *"),
                                QStringLiteral(" Gemeinsame Dateien\t") + c.CommonFilesPath,
                                QStringLiteral(" PreviewCache\t") + c.PreviewCachePath, QString(),
                                QStringLiteral(" Dokumentenverzeichnis\t") + c.generalDocumentPath,
                                QStringLiteral("\t") + documents + QStringLiteral("/Archiv1/Kunden/Meier/"),
                                QStringLiteral(" Archivierte Dokumente\t/srv/archiviert/"),
                                QStringLiteral(" WORM Modus\tRDX Retention"), QString(),
                                QStringLiteral(" Auf diesem Rechner ist der Terminalserver-Modus aktiviert."), QString(),
                                QStringLiteral(" Signatur-Datei"), QString(), QStringLiteral(" Meier\t/home/meier/meier.pfx"),
                                QString(), QStringLiteral(" Event Scripting\tAktiviert"), QString(),
                                QStringLiteral(" WriteErrorsToFile\tEventLog")}));
    // No second line for the archived documents' path without a token.
    EXPECT_EQ(lines.at(lines.indexOf(QStringLiteral(" Archivierte Dokumente\t/srv/archiviert/")) + 1),
              QStringLiteral(" WORM Modus\tRDX Retention"));
}

TEST_F(SysInfoGeneralPage, OptionalLinesAreMissingWhenTheirSettingsAreOff)
{
    place.config.generalDocumentPath = QStringLiteral("/srv/dokumente/");
    place.config.SetAdminPass(QStringLiteral("Chef1"));
    const bool wasAdmin = AdminActive;
    AdminActive = false;
    ShowGeneralInfo(r.report, place.config, wormNone);
    AdminActive = wasAdmin;
    const QString text = r.report.PlainText();
    for (const char* absent : {"Programmeinstellungen", "Synchrondaten", "PreviewCache", "Archivierte Dokumente", "WORM",
                               "Terminalserver", "Signatur", "WriteErrorsToFile"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    const QStringList lines = r.lines();
    const qsizetype documents = lines.indexOf(QStringLiteral(" Dokumentenverzeichnis\t/srv/dokumente/"));
    ASSERT_GE(documents, 0) << text.toStdString();
    EXPECT_EQ(lines.value(documents + 1), QString());
    EXPECT_EQ(lines.last(), QStringLiteral(" Event Scripting\tDeaktiviert"));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Sprache\t") + LanguageNameFromCode(QStringLiteral("DEU"), {}) +
                               QStringLiteral(", Die Windows-Vorgabe wurde übernommen.")));
}

// An expansion that fails ends the path group silently; the page goes on.
TEST_F(SysInfoGeneralPage, AFailingExpansionEndsOnlyThePathGroup)
{
    ScopedExpander expander([](const QString&) -> QString { throw EZeError(QStringLiteral("kaputt")); });
    place.config.generalArchFileOperation = ifoCopy;
    ShowGeneralInfo(r.report, place.config, wormRdxRetention);
    const QString text = r.report.PlainText();
    EXPECT_TRUE(text.contains(QStringLiteral(" Dokumentenverzeichnis\t") + place.config.generalDocumentPath));
    EXPECT_FALSE(text.contains(QStringLiteral("Archivierte Dokumente")));
    EXPECT_FALSE(text.contains(QStringLiteral("kaputt")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" Event Scripting\tDeaktiviert")));
}

// Each argument can be told apart in the command line, split back by the program's own rule.
TEST(SysInfoCommandLine, ArgumentsWithBlanksOrQuotesAreQuoted)
{
    const struct {
        QStringList arguments;
        const char* text;
    } cases[] = {
        {{QStringLiteral("/opt/zevara/zevara"), QStringLiteral("-a")}, "/opt/zevara/zevara -a"},
        {{QStringLiteral("zevara"), QStringLiteral("/home/u/Meine Akte.zesl")}, "zevara \"/home/u/Meine Akte.zesl\""},
        {{QStringLiteral("zevara"), QStringLiteral("sagt \"ja\"")}, "zevara \"sagt \"\"\"ja\"\"\"\""},
        {{QStringLiteral("zevara"), QStringLiteral("a\tb")}, "zevara \"a\tb\""},
    };
    for (const auto& c : cases) {
        const QString text = CommandLineText(c.arguments);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(SplitCommandArguments(text, false), c.arguments) << c.text;
    }
    EXPECT_EQ(CommandLineText({QStringLiteral("zevara"), QString()}), QStringLiteral("zevara \"\""));
}

// ---------------------------------------------------------------- Auswahllisten

class SysInfoPickListPage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.ready()); }
    void add(const char* name, TDbEditStyle style, const char* caption, bool global)
    {
        TFieldDefValues v = test::fieldValues(QString::fromLatin1(name), style, QString::fromUtf8(caption));
        v.GlobalList = global;
        f.addField(v);
    }
    test::FieldsFixture f{Engine::SQLite};
    Report r;
};

// A missing global file is marked and explained by the note; extended items carry " *)";
// local lists name their table; fields without an editable list are left out.
TEST_F(SysInfoPickListPage, GlobalFilesAreCheckedAndTheNoteExplainsMissingOnes)
{
    add("ort", dbesCombo, "Ort", true);
    add("stadt", dbesCombo, "Stadt", true);
    add("land", dbesCombo, "Land", false);
    add("notiz", dbesEdit, "Notiz", false);
    QFile file(f.commonFile(QStringLiteral("stadt.itm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Ulm=-1,clRed,clWindow,0,0,,0,0\r\nBonn\r\n");
    file.close();
    f.open();

    ShowPickListInfo(r.report, f.db.get(), nullptr);
    EXPECT_EQ(r.lines(), QStringList({QString(), QStringLiteral(" Auswahllisten"), QString(), QString(), QString(),
                                      QStringLiteral(" Archiv:\t"),
                                      QStringLiteral(" Ort\t") + f.commonFile(QStringLiteral("ort.itm")) +
                                          QStringLiteral(" ** NICHT VORHANDEN **"),
                                      QStringLiteral(" Stadt *)\t") + f.commonFile(QStringLiteral("stadt.itm")),
                                      QStringLiteral(" Land\tin Tabelle itemlists"), QString(),
                                      QStringLiteral("*) erweitert: Schriftfarbe, Hintergrundfarbe, ..."), QString(),
                                      QStringLiteral(" Hinweis: nicht vorhandene itm-Dateien stellen kein Problem dar."),
                                      QStringLiteral("          Die Dateien werden bei Bedarf erstellt.")}));

    // With every file present there is no note, also after a report that had one.
    QFile(f.commonFile(QStringLiteral("ort.itm"))).open(QIODevice::WriteOnly);
    r.report.AddLine(QStringLiteral("x"));
    ShowPickListInfo(r.report, f.db.get(), nullptr);
    EXPECT_EQ(r.lines().last(), QStringLiteral("*) erweitert: Schriftfarbe, Hintergrundfarbe, ..."));
}

// ---------------------------------------------------------------- Import and Warteliste

TEST(SysInfoFaxMode, TextsByMode)
{
    const struct {
        int mode;
        const char* text;
    } cases[] = {{imNone, "deaktiviert"}, {imManual, "manuell"}, {imAuto, "automatisch"}, {imDirWatch, "Fehler"}, {7, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FaxModeText(c.mode), QString::fromUtf8(c.text)) << c.mode;
}

class SysInfoImportPage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(place.ready()); }
    void TearDown() override { SetImportProfiles(nullptr); }
    TImportProfiles& profiles()
    {
        if (!m_profiles)
            m_profiles = std::make_unique<TImportProfiles>(place.config.Snapshot());
        return *m_profiles;
    }
    test::ArchivePlace place{Engine::SQLite};
    Report r;

private:
    std::unique_ptr<TImportProfiles> m_profiles;
};

TEST_F(SysInfoImportPage, WithTheWatchOffOnlyItsStateLineComesBeforeTheFax)
{
    place.config.DirWatch = false;
    place.config.DwHandledEvents = QStringLiteral(".1.");
    ShowImportInfo(r.report, place.config, nullptr, profiles(), {});
    EXPECT_EQ(r.lines(), QStringList({QString(), QStringLiteral(" Hintergrund-Importfunktionen"), QString(),
                                      QStringLiteral(" Verzeichnisüberwachung\tdeaktiviert"), QStringLiteral(" Fax\tdeaktiviert"),
                                      QStringLiteral(" Dateimaske\t"), QString(), QStringLiteral(" Importprofile\t"),
                                      QStringLiteral(" nicht vorhanden")}));
}

// With the watch on: its folder, subfolders with the chosen folders, the forced dialog, the
// handled events only when they differ from all five, and the ignore switch.
TEST_F(SysInfoImportPage, TheWatchShowsItsSettings)
{
    TConfiguration& c = place.config;
    c.DirWatch = true;
    c.DwPathCmd = QStringLiteral("{UserDir:Scans}");
    c.DwSubTrees = true;
    c.DwDirList = {QStringLiteral("/scan/a/"), QStringLiteral("/scan/b/")};
    const struct {
        const char* events;
        bool forcedDialog;
        bool ignoreAfterOpen;
        QStringList expected;
    } cases[] = {
        {".1.2.3.4.5.", false, false,
         {QStringLiteral(" Verzeichnisüberwachung\taktiviert"), QStringLiteral(" Verzeichnis\t{UserDir:Scans}"),
          QStringLiteral(" Unterverzeichnisse\tja"), QStringLiteral(" ausgewählt\t/scan/a/"), QStringLiteral("\t/scan/b/"),
          QStringLiteral(" Fax\tdeaktiviert")}},
        {".1.2.", true, true,
         {QStringLiteral("\t/scan/b/"),
          QStringLiteral(" Öffnen des Eigenschaftendialogs ist erzwungen (admin.ini, [Import], ShowDlgDirWatch=1)"),
          QStringLiteral(" Handled Events\t.1.2."), QStringLiteral(" Ignore after open\tja"), QStringLiteral(" Fax\tdeaktiviert")}},
    };
    for (const auto& k : cases) {
        Report page;
        c.DwHandledEvents = QString::fromLatin1(k.events);
        c.ImpDlgDirWatch = k.forcedDialog;
        c.DwFileListEx = k.ignoreAfterOpen;
        ShowImportInfo(page.report, c, nullptr, profiles(), {});
        const QStringList lines = page.lines();
        EXPECT_TRUE(LinesInOrder(lines, k.expected)) << k.events;
        const qsizetype second = lines.indexOf(QStringLiteral("\t/scan/b/"));
        EXPECT_EQ(lines.value(second + 1), k.expected.at(k.expected.indexOf(QStringLiteral("\t/scan/b/")) + 1)) << k.events;
    }
}

TEST_F(SysInfoImportPage, AutomaticProfilesAreListedWithTheirFolders)
{
    auto scans = std::make_unique<TImportProfile>(QStringLiteral("Scanner"));
    scans->SetMode(imAuto);
    scans->PathList() = {QStringLiteral("/scan/eingang/"), QStringLiteral("/scan/fax/")};
    profiles().Add(std::move(scans));
    auto manual = std::make_unique<TImportProfile>(QStringLiteral("Manuell"));
    profiles().Add(std::move(manual));
    ShowImportInfo(r.report, place.config, nullptr, profiles(), place.fileName);
    const QStringList lines = r.lines();
    EXPECT_TRUE(LinesInOrder(lines, {QStringLiteral(" Importprofile\t"), QStringLiteral(" Scanner (aktiviert)"),
                                QStringLiteral("   /scan/eingang/"), QStringLiteral("   /scan/fax/")}));
    EXPECT_EQ(lines.last(), QStringLiteral("   /scan/fax/"));
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("Manuell")));
}

TEST(SysInfoImportQueues, EmptyQueuesSayLeer)
{
    Report r;
    ShowImportQueues(r.report, nullptr);
    EXPECT_EQ(r.lines(), QStringList({QString(), QString(), QStringLiteral(" Zu importierende Dateien"), QString(),
                                      QStringLiteral(" (leer)"), QString(), QString(), QStringLiteral(" Importwarteliste"),
                                      QString(), QStringLiteral(" (leer)")}));
}

// A waiting entry is listed; while an import thread holds the wait list, the importer's line
// that says so takes its place, and the page does not wait.
TEST_F(SysInfoImportPage, TheWaitListAndItsBusyLock)
{
    TImporter importer;
    auto& waitList = importer.ItemWaitList();
    waitList.LockList().push_back({QStringLiteral("/scan/eingang/a.pdf"), nullptr});
    waitList.UnlockList();
    ShowImportQueues(r.report, &importer);
    EXPECT_TRUE(LinesInOrder(r.lines(), {QStringLiteral(" Zu importierende Dateien"), QStringLiteral(" (leer)"),
                                    QStringLiteral(" Importwarteliste"), QString(), QStringLiteral(" /scan/eingang/a.pdf")}));

    std::mutex gate;
    gate.lock();
    std::atomic<bool> holding = false;
    std::thread holder([&] {
        waitList.LockList();
        holding = true;
        const std::lock_guard wait(gate);
        waitList.UnlockList();
    });
    while (!holding)
        std::this_thread::yield();
    Report busy;
    ShowImportQueues(busy.report, &importer);
    gate.unlock();
    holder.join();
    EXPECT_EQ(busy.lines().last(), QStringLiteral(" Fehler: Importwarteliste konnte nicht gesperrt werden!"));
}

// ---------------------------------------------------------------- Entwickler

TEST(SysInfoDeveloperPage, TheConnectionReportMasksPasswords)
{
    TFDConnection connection;
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("MySQL"));
    connection.Params().SetValue(QStringLiteral("Password"), QStringLiteral("geheim1"));
    connection.Params().SetValue(QStringLiteral("ProxyPassword"), QStringLiteral("geheim2"));
    connection.SetTag(3);
    const QString text = ConnectionInfoReportLines(connection).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("  Kind: Dokumentenarchiv\n  DriverID: MySQL\n  Connected: False"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  Params:\n  DriverID=MySQL\n  Password=******\n  ProxyPassword=******")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("geheim")));
}

// Parameters from 1, the reports of the archive and of the (closed) application database, the
// view shown before the field listing, which only connected databases get.
TEST(SysInfoDeveloperPage, ReportsConnectionsAndListsTheFieldsOfConnectedDatabases)
{
    test::ArchivePlace place{Engine::SQLite};
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    Report r;
    QString atShow;
    TDeveloperInfoSources sources;
    sources.archive = archive.get();
    sources.applDatabase = &place.applDB;
    sources.queryDoc = &archive->QueryDoc();
    sources.showView = [&] { atShow = r.report.PlainText(); };
    ShowDeveloperInfo(r.report, sources);

    const QStringList lines = r.lines();
    const QStringList arguments = QCoreApplication::arguments();
    EXPECT_TRUE(lines.contains(QStringLiteral(" ParamCount\t%1").arg(arguments.size() - 1)));
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("ParamStr(0)")));
    if (arguments.size() > 1) {
        EXPECT_TRUE(lines.contains(QStringLiteral(" ParamStr(1)\t") + arguments.at(1)));
    }
    EXPECT_TRUE(LinesInOrder(lines, {QString(), QStringLiteral(" Erweiterte Infos\tEntwickler"), QStringLiteral(" UAC-Tool\tzeadmin.exe"),
                                QStringLiteral(" ActSearchExecute\t0 msec"), QStringLiteral(" Spell check\t0 Dictionaries"),
                                QStringLiteral(" Windows-Gruppenzugehörigkeit:\t"), QStringLiteral(" Start Log\t"),
                                QStringLiteral(" Einstellungen der Datenmengenkomponente\tQueryDoc"),
                                QStringLiteral(" Einstellungen der Datenmengenkomponente\tQueryAppl"),
                                QStringLiteral(" Archive.Connection Info Report:\t"), QStringLiteral("  DriverID: SQLite"),
                                QStringLiteral(" ApplDatabase.Connection Info Report:\t"), QStringLiteral(" Datenfelder\tArchive"),
                                QString(40, QLatin1Char('-'))}));
    EXPECT_TRUE(lines.filter(QStringLiteral(" ImageEn\tQt ")).size() == 1);
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("Datenfelder\tApplDB")));
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("ContactDB")));
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("* Fehler")));
    EXPECT_TRUE(atShow.contains(QStringLiteral("ApplDatabase.Connection Info Report:")));
    EXPECT_FALSE(atShow.contains(QStringLiteral("Datenfelder")));
}

// A table the field listing refuses to open (a name with a blank) ends the guarded block with
// the error; what was written before stays.
TEST(SysInfoDeveloperPage, AnErrorInTheListingEndsTheBlockWithFehler)
{
    test::ArchivePlace place{Engine::SQLite};
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->Connection().ExecSQL(QStringLiteral("CREATE TABLE \"zz kaputt\" (x INTEGER)"));
    Report r;
    TDeveloperInfoSources sources;
    sources.archive = archive.get();
    ShowDeveloperInfo(r.report, sources);
    const QStringList lines = r.lines();
    EXPECT_TRUE(LinesInOrder(lines, {QStringLiteral(" Archive.Connection Info Report:\t"), QStringLiteral(" Datenfelder\tArchive")}));
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral(" * Fehler\t"))) << r.report.PlainText().toStdString();
}

// ---------------------------------------------------------------- the dialog

// With TreeAutoExpand the chosen node opens and the node left closes.
TEST(FormZeSysInfo, TreeAutoExpandOpensTheChosenNodeAndClosesTheOthers)
{
    test::ArchivePlace place{Engine::SQLite};
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    test::ScopedEnv cacheHome("XDG_CACHE_HOME", place.dir.filePath(QStringLiteral("cache")));
    place.config.TreeAutoExpand = true;
    {
        TFormZeSysInfo form;
        form.show();
        QTreeWidgetItem* databases = form.NodeAt(1);
        QTreeWidgetItem* import = form.NodeAt(10);
        ASSERT_EQ(import->text(0), QStringLiteral("Import"));
        EXPECT_TRUE(databases->isExpanded()) << "opened by the first showing";
        EXPECT_FALSE(import->isExpanded());
        form.TreeViewCategory->setCurrentItem(import);
        EXPECT_TRUE(import->isExpanded());
        EXPECT_FALSE(databases->isExpanded());
        form.TreeViewCategory->setCurrentItem(form.NodeAt(11));
        EXPECT_TRUE(import->isExpanded()) << "the path of the chosen node stays open";
        form.TreeViewCategory->setCurrentItem(form.NodeAt(12));
        EXPECT_FALSE(import->isExpanded());
        form.hide();
    }
    SetImportProfiles(nullptr);
}

}  // namespace
}  // namespace zv
