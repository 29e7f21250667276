// The program's folders, its own file kinds and their installation, file-name cleaning and the
// update query, on temporary folder trees.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/version.h"
#include "foundation/ze_error.h"
#include "foundation/settings/ze_registry.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class StartupFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_previous = SetConfiguration(&config);
        m_workFolder = WorkFolder;
        WorkFolder.clear();
        config.CommonFilesPath = dir.filePath("common") + "/";
        QDir().mkpath(config.CommonFilesPath);
        QDir().mkpath(home + "/Brevant/Zevara");
    }
    void TearDown() override
    {
        SetConfiguration(m_previous);
        WorkFolder = m_workFolder;
    }

    QString makeFile(const QString& name, const QByteArray& content = "x")
    {
        const QString fileName = dir.filePath("src/" + name);
        QDir().mkpath(QFileInfo(fileName).path());
        test::writeBytes(fileName, content);
        return fileName;
    }

    QTemporaryDir dir;
    QString home = dir.filePath("config");
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", home};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir.filePath("etc")};
    test::ScopedEnv cacheHome{"XDG_CACHE_HOME", dir.filePath("cache")};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", dir.filePath("data")};
    TConfiguration config;
    test::ScriptedSeams ui;

private:
    TConfiguration* m_previous = nullptr;
    QString m_workFolder;
};

// ---------------------------------------------------------------- file names

TEST_F(StartupFolders, CleanFileName)
{
    struct Case {
        const char* text;
        bool nameOnly;
        const char* extras;
        const char* expected;
    };
    const Case cases[] = {
        {"Rech.nung: 1", true, "", "Rechnung 1"},
        {"Rech.nung: 1", true, ".", "Rech.nung 1"},
        {"a/b\\c", true, "", "abc"},
        {"Kunden\\Meier", false, "", "Kunden/Meier"},
        {"/srv/Kunden\\ Meier \\Akte", false, "", "/srv/Kunden/Meier/Akte"},
        {"/srv/a:b/c:", false, "", "/srv/ab/c"},
        {"/srv//a///b", false, "", "/srv/a/b"},
        {"/srv/a/../../etc/passwd", false, "", "/srv/a/etc/passwd"},
        {"/srv/.versteckt./x", false, "", "/srv/versteckt/x"},
        {"  Brief  an   Meier ", true, "", "Brief an Meier"},
        {"Brief  an", true, "ms", "Brief  an"},
        {"[Akte]=1;2", true, "", "Akte12"},
        {"[Akte]=1;2", true, "[]=;", "[Akte]=1;2"},
        {"a*b?c<d>e|f\"g\tï¨h", true, "", "abcdefgïh"},
        {"/srv/con.txt", false, "", "/srv/con_.txt"},
        {"/srv/Con/lpt1", false, "", "/srv/Con_/lpt1_"},
        {"/srv/console.txt", false, "", "/srv/console.txt"},
        // "ß" grows when upper-cased: the rule compares without case and keeps the text's form
        {"/srv/Straße/con.txt", false, "", "/srv/Straße/con_.txt"},
        {"/srv/ßß/aux", false, "", "/srv/ßß/aux_"},
        {"Maße", true, "", "Maße"},
        {"", true, "", "1"},
        {"***", true, "", "1"},
    };
    for (const Case& c : cases) {
        const QString extras = QString::fromUtf8(c.extras);
        config.FileNameAllowCharEx = extras;
        EXPECT_EQ(CleanFileName(QString::fromUtf8(c.text), c.nameOnly), QString::fromUtf8(c.expected))
            << c.text << (c.nameOnly ? " (name)" : " (path)") << " extras " << c.extras;
        // Given the extra characters, the configuration's are not read.
        config.FileNameAllowCharEx = QStringLiteral("[]=;.ms");
        EXPECT_EQ(CleanFileName(QString::fromUtf8(c.text), c.nameOnly, extras), QString::fromUtf8(c.expected))
            << c.text << (c.nameOnly ? " (name)" : " (path)") << " given " << c.extras;
    }
}

// Base and extension cleaned apart: the dot before the extension stays, no other unless allowed,
// and what is left always names a file inside its folder.
TEST_F(StartupFolders, CleanFileNameKeepExt)
{
    struct Case {
        const char* name;
        const char* extras;
        const char* expected;
    };
    const Case cases[] = {
        {"bericht.v2.pdf", "", "berichtv2.pdf"},
        {"bericht.v2.pdf", ".", "bericht.v2.pdf"},
        {"..\\..\\boese.p:df", "", "boese.pdf"},
        {"a/b.txt", "", "ab.txt"},
        {"seite", "", "seite"},
        {"Rechnung.", "", "Rechnung"},
        {"..", "", "1"},
        {"..", ".", "1"},
        {"...", ".", "1"},
        {".profil", "", "1.profil"},
    };
    for (const Case& c : cases) {
        config.FileNameAllowCharEx = QString::fromUtf8(c.extras);
        EXPECT_EQ(CleanFileNameKeepExt(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
            << c.name << " extras " << c.extras;
    }
}

TEST_F(StartupFolders, CleanFileNameKeepsNamesAndPathsWithinTheirLimits)
{
    EXPECT_EQ(CleanFileName(QString(120, 'n'), true), QString(100, 'n'));
    const QString longPath = "/srv/" + QString(300, 'p') + "/datei.pdf";
    EXPECT_LE(CleanFileName(longPath, false).size(), 248);
}

// ---------------------------------------------------------------- kinds and lists

TEST_F(StartupFolders, SystemFileKindByExtensionAndShortcutAddress)
{
    struct Case {
        const char* name;
        const char* url;  // the shortcut's address, or none
        bool follow;
        int kind;
    };
    const Case cases[] = {
        {"Archiv.RIR", nullptr, true, sfkArchive},
        {"Kontakte.crmcs", nullptr, true, sfkContactServer},
        {"Makro.pas", nullptr, true, sfkMacro},
        {"Paket.zetup", nullptr, true, sfkToolup},
        {"Liste.lst", nullptr, true, sfkList},
        {"Brief.docx", nullptr, true, sfkOther},
        {"ohne", nullptr, true, sfkOther},
        {"Seite.url", "https://example.org/Handbuch.pdf", true, sfkOther},
        {"Seite.url", "https://example.org/dl/Makro.zeac?v=2", true, sfkMacro},
        {"Seite.url", "https://example.org/dl/Makro.zeac", false, sfkOther},
    };
    for (const Case& c : cases) {
        const QString fileName = makeFile(c.name);
        if (c.url) {
            ASSERT_TRUE(WriteUrlShortcut(fileName, c.url));
        }
        EXPECT_EQ(GetSystemFileKind(fileName, c.follow), c.kind) << c.name << " " << (c.url ? c.url : "");
    }
}

TEST_F(StartupFolders, DatabaseFilesByGroupAndExtension)
{
    const QString archive = config.DataPathArchives();
    QDir().mkpath(archive + "Ordner.rir");
    for (const char* name : {"b.zesl", "c.rir", "a.rir", "x.aplcs", "w.apl", "k.crmsl", "notiz.txt"})
        test::writeBytes(archive + name, "x");

    QStringList list{"alt"};
    ListDatabaseFiles(list, true, true, false, false);
    EXPECT_EQ(list, QStringList({"a.rir", "c.rir", "b.zesl"}));

    ListDatabaseFiles(list, false, true, true, true);
    EXPECT_EQ(list, QStringList({archive + "a.rir", archive + "c.rir", archive + "b.zesl", archive + "w.apl",
                                 archive + "x.aplcs", archive + "k.crmsl"}));
}

// ---------------------------------------------------------------- installing

TEST_F(StartupFolders, InstallTargetsTheHomeFolderOfEachKind)
{
    struct Case {
        const char* name;
        const char* subPath;
        const char* target;  // below the common files folder
    };
    const Case cases[] = {
        {"EventScripting.pas", "", "Macro/EventScripting/EventScripting.pas"},
        {"eventscripting.PAS", "Sub", "Macro/Sub/eventscripting.PAS"},
        {"Paket.zeini", "", "Macro/Paket.zeini"},
        {"Archiv.zesl", "Kunden\\Meier", "Archive/Kunden/Meier/Archiv.zesl"},
        {"Ansicht.grd", "", "Layouts/Ansicht.grd"},
        {"Orte.itm", "", "Orte.itm"},
    };
    for (const Case& c : cases) {
        const QString source = makeFile(c.name, c.name);
        EXPECT_TRUE(InstallSystemFile(source, false, c.subPath)) << c.name;
        EXPECT_EQ(test::readBytes(config.CommonFilesPath + c.target), QByteArray(c.name)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(source)) << "a copy keeps its source";
    }

    const QString moved = makeFile("Bewegt.lay");
    EXPECT_TRUE(InstallSystemFile(moved, true, ""));
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_TRUE(QFileInfo::exists(config.CommonFilesPath + "Layouts/Bewegt.lay"));
}

TEST_F(StartupFolders, InstallRefusesWhatIsNoSystemFileOrLeavesItsHomeFolder)
{
    QDir().mkpath(dir.filePath("fremd"));
    QDir().mkpath(config.DataPathArchives());
    ASSERT_TRUE(QFile::link(dir.filePath("fremd"), config.DataPathArchives() + "raus"));
    struct Case {
        const char* name;
        QString subPath;
    };
    const Case cases[] = {
        {"Text.zefti", ""},
        {"Brief.docx", ""},
        {"Brief.docx", dir.filePath("anderswo")},
        {"Brief.docx", config.CommonFilesPath + "../anderswo"},
        {"Archiv.rir", "../../anderswo"},
        {"Archiv.rir", "raus"},  // a link out of the archive folder
    };
    for (const Case& c : cases) {
        const QString source = makeFile(c.name);
        try {
            InstallSystemFile(source, false, c.subPath);
            ADD_FAILURE() << c.name << " " << c.subPath.toStdString() << " was installed";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), "\"" + source + "\" ist keine Zevara-Systemdatei") << c.name;
        }
    }
    EXPECT_TRUE(QDir(dir.filePath("fremd")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("anderswo")));

    // Contact databases are never installed.
    EXPECT_FALSE(InstallSystemFile(makeFile("Kontakte.crmac"), false, ""));
    EXPECT_TRUE(QDir(config.CommonFilesPath).entryList({"*.crmac"}, QDir::Files).isEmpty());

    // A file of no kind goes where the caller says, inside the common files folder.
    EXPECT_TRUE(InstallSystemFile(makeFile("Vorlage.docx"), false, config.CommonFilesPath + "Vorlagen"));
    EXPECT_TRUE(QFileInfo::exists(config.CommonFilesPath + "Vorlagen/Vorlage.docx"));
}

TEST_F(StartupFolders, InstallOverAnExistingFileAsksAndKeepsABackup)
{
    const QString source = makeFile("Orte.lst", "neu");
    const QString target = config.CommonFilesPath + "Orte.lst";
    test::writeBytes(target, "alt");

    ui.answer(mrNo);
    EXPECT_FALSE(InstallSystemFile(source, false, ""));
    EXPECT_EQ(test::readBytes(target), "alt");
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, "Überschreiben?");
    EXPECT_EQ(ui.dialogs()[0].text, "\"" + target +
                                        "\" ist bereits vorhanden.\nMöchten Sie die Datei ersetzen? Zuvor wird eine "
                                        "Sicherungskopie \"Orte1.lst\" erstellt.");

    ui.answer(mrYes);
    EXPECT_TRUE(InstallSystemFile(source, false, ""));
    EXPECT_EQ(test::readBytes(target), "neu");
    EXPECT_EQ(test::readBytes(config.CommonFilesPath + "Orte1.lst"), "alt");

    // A file already in its home folder is not installed over itself.
    try {
        InstallSystemFile(target, false, "");
        ADD_FAILURE() << "installed over itself";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "\"" + target + "\" ist bereits vorhanden.");
    }
}

TEST_F(StartupFolders, InstallFromAShortcutNamesTheAddressBeforeFetchingAProgramFile)
{
    const QString page = makeFile("Ma;kro.pas", "begin end.");
    const QString url = QUrl::fromLocalFile(page).toString();
    const QString shortcut = dir.filePath("Makro.url");
    ASSERT_TRUE(WriteUrlShortcut(shortcut, url));
    const QString target = config.CommonFilesPath + "Macro/Makro.pas";

    ui.answer(mrNo);
    EXPECT_FALSE(InstallSystemFile(shortcut, false, ""));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.contains(url));
    EXPECT_TRUE(ui.dialogs()[0].text.contains(target)) << "the page name is cleaned";
    EXPECT_FALSE(QFileInfo::exists(target));

    ui.answer(mrYes);
    EXPECT_FALSE(InstallSystemFile(shortcut, false, "")) << "a fetched file reports false";
    EXPECT_EQ(test::readBytes(target), "begin end.");

    // Other kinds are fetched without the question.
    const QString list = makeFile("Orte.lst", "Berlin");
    ASSERT_TRUE(WriteUrlShortcut(shortcut, QUrl::fromLocalFile(list).toString()));
    EXPECT_FALSE(InstallSystemFile(shortcut, false, ""));
    EXPECT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(test::readBytes(config.CommonFilesPath + "Orte.lst"), "Berlin");
}

// ---------------------------------------------------------------- folders

TEST_F(StartupFolders, WorkFolderIsPrivateAndRefusedWhenALink)
{
    const QString expected = dir.filePath("cache") + "/Zevara/";
    EXPECT_EQ(GetProgramTempDir(), expected);
    EXPECT_TRUE(QFileInfo(expected + "ScanSnap").isDir());
    const QFileDevice::Permissions mode = QFileInfo(dir.filePath("cache/Zevara")).permissions();
    EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString process = GetProcessTempDir(true);
    EXPECT_EQ(process, expected + QString::number(QCoreApplication::applicationPid()) + "/");
    EXPECT_TRUE(QFileInfo(process).isDir());
    EXPECT_TRUE(ui.dialogs().empty());

    // A link in place of the work folder is refused; the run works in a private folder instead.
    QDir(expected).removeRecursively();
    QDir().mkpath(dir.filePath("ziel"));
    ASSERT_TRUE(QFile::link(dir.filePath("ziel"), dir.filePath("cache/Zevara")));
    WorkFolder.clear();
    ui.answer(mrOk);
    const QString used = GetProgramTempDir();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith("Verzeichnis \"" + expected + "\" konnte nicht erstellt werden.\n"));
    EXPECT_NE(used, expected);
    EXPECT_EQ(WorkFolder, used);
    EXPECT_EQ(QFileInfo(used).ownerId(), uint(geteuid()));
    EXPECT_TRUE(QDir(dir.filePath("ziel")).isEmpty());
    QDir(used).removeRecursively();
}

TEST_F(StartupFolders, WorkFolderThatCannotBeCreatedIsReportedAndNamed)
{
    test::writeBytes(dir.filePath("cache"), "eine Datei, kein Verzeichnis");
    ui.answer(mrOk);
    EXPECT_EQ(GetProgramTempDir(), dir.filePath("cache") + "/Zevara/");
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith("Verzeichnis \"" + dir.filePath("cache") +
                                                "/Zevara/\" konnte nicht erstellt werden.\n"));
}

TEST_F(StartupFolders, SynchronousCopyFolderFromTheMachineRegistryOrTheDataFolder)
{
    EXPECT_EQ(GetSyncCommonFilesPath(), dir.filePath("data") + "/Zevara Synchron/");
    TZeRegistry reg(HKEY_LOCAL_MACHINE, true);
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    reg.WriteString("SyncCommonFilesPath", "/srv/synchron");
    EXPECT_EQ(GetSyncCommonFilesPath(), "/srv/synchron/");
    EXPECT_EQ(GetLayoutsDir(), config.CommonFilesPath + "Layouts/");
}

TEST_F(StartupFolders, UpdateQueryNamesVersionLanguageAndSystem)
{
    EXPECT_TRUE(QRegularExpression("^\\?Version=" + QRegularExpression::escape(ProgramVersionText()) +
                                   "&Language=DEU&Edition=Desktop&Bit=64&OS=\\d+\\.\\d+$")
                    .match(BuildWebUpdateQuery())
                    .hasMatch())
        << BuildWebUpdateQuery().toStdString();
}

}  // namespace
}  // namespace zv
