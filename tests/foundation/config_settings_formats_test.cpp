// Units: settings_formats (registry, registry.ini, local.ini, Settings.ini), comma_text (items and quotes).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "foundation/ui/bar_manager.h"
#include "foundation/comma_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/version.h"
#include "foundation/settings/ze_registry.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const QString kSettings = "HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\Settings";
const QString kOcr = "HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\OCR";
const QString kMobile = "HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\MobileServer";
const QString kRoot = "HKLM\\SOFTWARE\\Brevant\\Zevara Ixa";

class ConfigSettingsFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(home + "/Brevant/Zevara");
        QDir().mkpath(system);
        m_root = RegistryRoot;
        SetRegistryRoot(kDefaultRegistryRoot);
        common = dir.path() + "/Gemeinsame Dateien/";
        QDir().mkpath(common);
        config.CommonFilesPath = common;
        config.FUserSettingsPath = common + "User/anna/";
        QDir().mkpath(config.FUserSettingsPath);
        m_showHint = ApplicationShowHint();
        m_shortCutsInHint = ApplicationShortCutsInHint();
    }
    // Loading Settings.ini sets the program's hint switches.
    void TearDown() override
    {
        SetRegistryRoot(m_root);
        SetApplicationHintSettings(m_showHint, m_shortCutsInHint);
    }

    QString machineFile() const { return home + "/Brevant/Zevara/registry-machine.ini"; }
    QString userFile() const { return home + "/Brevant/Zevara/registry-user.ini"; }
    QString settingsIni() const { return config.FUserSettingsPath + "Settings.ini"; }

    static void writeLines(const QString& fileName, const QStringList& lines)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xEF\xBB\xBF" + (lines.join("\r\n") + "\r\n").toUtf8());
    }

    QString machineValue(const QString& section, const QString& key) const
    {
        return TMemIniFile(machineFile()).ReadString(section, key, "<fehlt>");
    }

    QTemporaryDir dir;
    QString home = dir.filePath("home");
    QString system = dir.filePath("etc");
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", home};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", system};
    QString common;
    TConfiguration config;

private:
    QString m_root;
    bool m_showHint = true;
    bool m_shortCutsInHint = false;
};

// ---------------------------------------------------------------- computer scope

TEST_F(ConfigSettingsFormats, MachineRegistryValues)
{
    EXPECT_FALSE(config.LoadLocalCfgFromRegistry());
    EXPECT_TRUE(config.FirstRun) << "no Settings key: first run";

    writeLines(machineFile(), {"[" + kSettings + "]", "Initialize=firstrun", "CommonFilesPath=/srv/gemeinsam",
                               "DocDataBase=/srv/a.zesl", "SyncContactDataBase=/l/k.zecs", "TerminalServer=1",
                               "AutoCAD=2", "MegaCAD=kein", "[" + kOcr + "]", "Software=11", "Language=7",
                               "ValidFormats=.pdf.", "PDFDirectMode=1", "[" + kMobile + "]", "AllowConnection=1",
                               "RemoteUserName=mobil", "ServerPort=8211", "FilterPC1=0", "MaxComboItemsCount=x"});
    EXPECT_TRUE(config.LoadLocalCfgFromRegistry());
    EXPECT_TRUE(config.FirstRun);
    EXPECT_EQ(config.CommonFilesPath, "/srv/gemeinsam/");
    EXPECT_EQ(config.DefaultDocDatabase, "/srv/a.zesl");
    EXPECT_EQ(config.SyncContactDatabase, "/l/k.zecs");
    EXPECT_TRUE(config.TerminalServerMode);
    EXPECT_TRUE(config.AutoCAD) << "any number but 0 is true";
    EXPECT_FALSE(config.MegaCAD) << "no number keeps the field";
    EXPECT_EQ(config.OcrSoftware, ocrTesseract) << "outside 0 to 10";
    EXPECT_EQ(config.OcrLanguage, 7);
    EXPECT_EQ(config.OcrValidFormats, ".pdf.");
    EXPECT_TRUE(config.OcrPdfDirectMode);
    EXPECT_TRUE(config.MobileAllowConnection);
    EXPECT_EQ(config.MobileUser, "mobil");
    EXPECT_EQ(config.MobilePort, 8211);
    EXPECT_FALSE(config.MobilePC1);
    EXPECT_EQ(config.MobileComboItemsCount, 100);

    writeLines(machineFile(), {"[" + kSettings + "]", "Initialize=", "[" + kOcr + "]", "Software=3"});
    config.LoadLocalCfgFromRegistry();
    EXPECT_FALSE(config.FirstRun);
    EXPECT_EQ(config.OcrSoftware, ocrUNUSED);
}

struct RegistryIniCase {
    const char* name;
    bool settingsKeyExisted;
    bool commonFolderExists;
    QString options;
    bool iniFolderTaken;
};

TEST_F(ConfigSettingsFormats, RegistryIniOverrideRules)
{
    const QString program = dir.path() + "/programm";
    QDir().mkpath(program);
    const std::vector<RegistryIniCase> cases = {
        {"fills a gap only", true, true, "OverrideRegistry=0", false},
        {"fills a missing folder", true, false, "OverrideRegistry=0", true},
        {"overrides when asked", true, true, "OverrideRegistry=1", true},
        {"takes all without a Settings key", false, true, "OverrideRegistry=0", true},
    };
    for (const RegistryIniCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConfiguration fresh;
        fresh.CommonFilesPath = c.commonFolderExists ? common : dir.path() + "/fehlt/";
        const QString before = fresh.CommonFilesPath;
        fresh.DefaultApplDatabase = dir.path() + "/fehlt.zeap";
        fresh.FirstRun = true;
        writeLines(program + "/registry.ini", {"[Options]", c.options, "[HKLM\\Settings]", "CommonFilesPath=/srv/ini",
                                               "ApplDataBase=/srv/ini.zeap"});
        EXPECT_TRUE(fresh.LoadRegistryIni(program, c.settingsKeyExisted));
        EXPECT_FALSE(fresh.FirstRun);
        EXPECT_EQ(fresh.CommonFilesPath, c.iniFolderTaken ? QString("/srv/ini/") : before);
        EXPECT_EQ(fresh.DefaultApplDatabase, "/srv/ini.zeap") << "the registry's file does not exist";
    }
    EXPECT_FALSE(QFileInfo::exists(machineFile())) << "nothing written without WriteToRegistry";
    EXPECT_FALSE(config.LoadRegistryIni(dir.path() + "/leer", true));
}

TEST_F(ConfigSettingsFormats, RegistryIniWithOnlyWriteToRegistry)
{
    const QString program = dir.path() + "/programm";
    QDir().mkpath(program);
    writeLines(program + "/registry.ini", {"[Options]", "WriteToRegistry=1"});
    config.FirstRun = true;
    EXPECT_TRUE(config.LoadRegistryIni(program, false));
    EXPECT_FALSE(config.FirstRun);
    EXPECT_EQ(machineValue(kSettings, "CommonFilesPath"), common);
    EXPECT_EQ(machineValue(kRoot, "ExeName"), QCoreApplication::applicationFilePath());
}

TEST_F(ConfigSettingsFormats, SavingTheComputerScopeWritesOnlyWhenSomethingDiffers)
{
    config.SaveLocalCfgToRegistry();
    EXPECT_EQ(machineValue(kRoot, "CurrentVersion"), ProgramVersionText());
    EXPECT_EQ(machineValue(kSettings, "Initialize"), "");
    EXPECT_EQ(machineValue(kOcr, "Software"), "0");
    EXPECT_EQ(machineValue(kMobile, "ServerPort"), "211");

    // CurrentVersion is not compared: a second save that writes anything would restore it.
    TMemIniFile edit(machineFile());
    edit.WriteString(kRoot, "CurrentVersion", "alt");
    edit.UpdateFile();
    config.SaveLocalCfgToRegistry();
    EXPECT_EQ(machineValue(kRoot, "CurrentVersion"), "alt");

    config.MobilePC1 = false;
    config.SaveLocalCfgToRegistry();
    EXPECT_EQ(machineValue(kRoot, "CurrentVersion"), ProgramVersionText());
    EXPECT_EQ(machineValue(kMobile, "FilterPC1"), "0");
}

TEST_F(ConfigSettingsFormats, SavingTheComputerScopeKeepsWhatItMustNotTouch)
{
    writeLines(machineFile(), {"[" + kSettings + "]", "CommonFilesPath=/srv/netz/", "DocDataBase=/srv/a.zesl",
                               "AutoCAD=1"});
    config.UsingSynchronFiles = true;
    config.SyncDocDatabase = "/lokal/a.zesl";
    config.AutoCAD = false;
    config.MegaCAD = false;
    config.SaveLocalCfgToRegistry();
    EXPECT_EQ(machineValue(kSettings, "CommonFilesPath"), "/srv/netz/");
    EXPECT_EQ(machineValue(kSettings, "DocDataBase"), "/srv/a.zesl");
    EXPECT_EQ(machineValue(kSettings, "ApplDataBase"), "<fehlt>");
    EXPECT_EQ(machineValue(kSettings, "SyncDocDatabase"), "/lokal/a.zesl");
    EXPECT_EQ(machineValue(kSettings, "AutoCAD"), "1") << "an existing integration stays";
    EXPECT_EQ(machineValue(kSettings, "MegaCAD"), "0") << "written when missing";

    // On a terminal server only administrator mode writes.
    const bool admin = AdminActive;
    AdminActive = false;
    config.TerminalServerMode = true;
    config.SyncDocDatabase = "/anders.zesl";
    config.SaveLocalCfgToRegistry();
    EXPECT_EQ(machineValue(kSettings, "SyncDocDatabase"), "/lokal/a.zesl");
    AdminActive = admin;
}

TEST_F(ConfigSettingsFormats, FailedRegistryWriteIsReportedOnce)
{
    test::ScriptedSeams ui;
    QDir().mkpath(machineFile());  // a folder where the file should be: nothing can be written
    ui.answer(mrOk);
    config.SaveLocalCfgToRegistry();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs().front().text.startsWith("Fehler beim Speichern in Registrierdatenbank (" + machineFile() + ")."))
        << ui.dialogs().front().text.toStdString();
}

TEST_F(ConfigSettingsFormats, LocalIniMovesOnlyTheRegistryRoot)
{
    const QString program = dir.path() + "/programm";
    QDir().mkpath(program);
    EXPECT_FALSE(ApplyLocalIniRegistryPath(program));
    writeLines(program + "/local.ini", {"[Options]", "RegistryPath=SOFTWARE\\Firma\\Archiv\\", "CommonFilesPath=/x/"});
    EXPECT_TRUE(ApplyLocalIniRegistryPath(program));
    EXPECT_EQ(RegistryRoot, "SOFTWARE\\Firma\\Archiv\\");
    EXPECT_EQ(SettingsKey, "SOFTWARE\\Firma\\Archiv\\Settings");

    writeLines(machineFile(), {"[HKLM\\SOFTWARE\\Firma\\Archiv\\Settings]", "DocDataBase=/moved.zesl"});
    config.LoadLocalCfgFromRegistry();
    EXPECT_EQ(config.DefaultDocDatabase, "/moved.zesl");
    EXPECT_EQ(config.CommonFilesPath, common);
}

// ---------------------------------------------------------------- user scope

TEST_F(ConfigSettingsFormats, LastOpenedDatabasesFromTheUsersRegistryOrTerminalserverIni)
{
    const QString section = "HKCU\\SOFTWARE\\Brevant\\Zevara Ixa\\Settings";
    writeLines(userFile(), {"[" + section + "]", "LastOpenedDBs=/a.zesl,\"/mit Komma, und Blank.zesl\"",
                            "SyncLastOpenedDocDB=/sync.zesl", "SyncLastOpenedDBs=/sync.zesl"});
    config.LoadUserSettings();
    EXPECT_EQ(config.LastOpenedDocDBs, QStringList({"/a.zesl", "/mit Komma, und Blank.zesl"}));
    EXPECT_EQ(config.LastOpenedDocDB, "");

    config.UsingSynchronFiles = true;
    config.LoadUserSettings();
    EXPECT_EQ(config.LastOpenedDocDB, "/sync.zesl");
    EXPECT_EQ(config.LastOpenedDocDBs, QStringList({"/sync.zesl"}));

    // On a terminal server the same key lives in the user's Terminalserver.ini.
    config.UsingSynchronFiles = false;
    config.TerminalServerMode = true;
    config.LastOpenedDocDBs = QStringList{"/ts.zesl"};
    config.SaveUserSettings();
    const TMemIniFile ts(config.FUserSettingsPath + "Terminalserver.ini");
    EXPECT_EQ(ts.ReadString(section, "LastOpenedDBs", ""), "/ts.zesl");
    EXPECT_EQ(TMemIniFile(userFile()).ReadString(section, "LastOpenedDBs", ""),
              "/a.zesl,\"/mit Komma, und Blank.zesl\"");
}

TEST_F(ConfigSettingsFormats, SettingsIniReadAndWritten)
{
    writeLines(settingsIni(), {"[Database]", "LastOpenedDocDB=/a.zesl", "OpenLastDB=0", "[GUI]", "StyleName=Dunkel",
                               "DropDownCount=nicht", "SpellCheck=0", "[RSS]", "ItemCount=3", "[Grid]",
                               "ColumnFiltering=1", "CellTextLineCount=4", "[Preview]", "Delay=250",
                               "[SpellCheck]", "Language=de_DE"});
    config.AllowColumnFiltering = false;
    config.LoadUserSettings();
    EXPECT_TRUE(config.UserOptionsExists);
    EXPECT_EQ(config.LastOpenedDocDB, "/a.zesl");
    EXPECT_FALSE(config.OpenLastDB);
    EXPECT_EQ(config.StyleName, "Dunkel");
    EXPECT_EQ(config.DropDownCount, 20) << "no number keeps the field";
    EXPECT_FALSE(config.SpellCheck);
    EXPECT_EQ(config.RssItemCount, 3);
    EXPECT_FALSE(config.ColumnFiltering) << "only when column filtering is allowed";
    EXPECT_EQ(config.CellTextLineCount, 4);
    EXPECT_EQ(config.PrevDelay, 250);

    config.RssItemCount = 12;
    config.StyleName = "Hell";
    config.UsingSynchronFiles = true;
    config.LastOpenedDocDB = "/sync.zesl";
    config.SaveUserSettings();
    const TMemIniFile ini(settingsIni());
    EXPECT_EQ(ini.ReadString("RSS", "ItemCount", ""), "3") << "never written";
    EXPECT_EQ(ini.ReadString("GUI", "StyleName", ""), "Hell");
    EXPECT_EQ(ini.ReadString("Database", "LastOpenedDocDB", ""), "/a.zesl") << "not written with the local copy";
    EXPECT_EQ(ini.ReadString("SpellCheck", "Language", ""), "de_DE") << "other sections kept";

    config.UsingSynchronFiles = false;
    config.AllowColumnFiltering = true;
    config.ColumnFiltering = true;
    config.SaveUserSettings();
    TConfiguration loaded;
    loaded.FUserSettingsPath = config.FUserSettingsPath;
    loaded.AllowColumnFiltering = true;
    loaded.LoadUserSettings();
    EXPECT_EQ(loaded.LastOpenedDocDB, "/sync.zesl");
    EXPECT_EQ(loaded.StyleName, "Hell");
    EXPECT_TRUE(loaded.ColumnFiltering);
    EXPECT_EQ(loaded.RssItemCount, 3);
}

// [GUI] ShowHint and HintShortCuts are the program's hint switches, which every bar manager
// follows: loading applies them, saving writes them as they are now.
TEST_F(ConfigSettingsFormats, HintSwitchesOfSettingsIniAreTheProgramsOwn)
{
    QWidget form;
    TBarManager bars(&form);
    struct Case {
        QStringList gui;
        bool showHint;
        bool shortCuts;
    };
    const Case cases[] = {
        {{"ShowHint=0", "HintShortCuts=1"}, false, true},
        {{"ShowHint=1", "HintShortCuts=0"}, true, false},
        {{}, true, true},  // missing keys: true
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gui.join(' ').toStdString());
        SetApplicationHintSettings(!c.showHint, !c.shortCuts);
        writeLines(settingsIni(), QStringList{"[GUI]"} + c.gui);
        config.LoadUserSettings();
        EXPECT_EQ(ApplicationShowHint(), c.showHint);
        EXPECT_EQ(ApplicationShortCutsInHint(), c.shortCuts);
        EXPECT_EQ(bars.ShowHint(), c.showHint);
        EXPECT_EQ(bars.ShowShortCutsInHint(), c.shortCuts);
    }

    SetApplicationHintSettings(false, true);
    config.SaveUserSettings();
    const TMemIniFile ini(settingsIni());
    EXPECT_EQ(ini.ReadString("GUI", "ShowHint", ""), "0");
    EXPECT_EQ(ini.ReadString("GUI", "HintShortCuts", ""), "1");
}

TEST_F(ConfigSettingsFormats, SettingsIniThatCannotBeWrittenRaises)
{
    config.FUserSettingsPath = dir.path() + "/fehlt/";
    QFile blocker(dir.path() + "/fehlt");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    EXPECT_THROW(config.SaveUserSettings(), EZeError);
}

// ---------------------------------------------------------------- comma text

TEST(ConfigCommaText, ItemsAndQuotes)
{
    struct Case {
        QStringList items;
        QString text;
    };
    const Case cases[] = {
        {{"a", "b"}, "a,b"},
        {{"mit Blank", "x"}, "\"mit Blank\",x"},
        {{"a,b"}, "\"a,b\""},
        {{"sagt \"hallo\""}, "\"sagt \"\"hallo\"\"\""},
        {{"tab\tdrin"}, "\"tab\tdrin\""},
        {{"a", "", "c"}, "a,,c"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(JoinCommaText(c.items), c.text);
        EXPECT_EQ(SplitCommaText(c.text), c.items);
    }
    // Reading: a blank outside quotes ends an item; blanks around items are skipped; a comma
    // at the end adds an empty item.
    EXPECT_EQ(SplitCommaText("a b, c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(SplitCommaText("  \"x y\" ,z"), QStringList({"x y", "z"}));
    EXPECT_EQ(SplitCommaText("a,"), QStringList({"a", ""}));
    EXPECT_EQ(SplitCommaText("\"offen"), QStringList({"offen"}));
    EXPECT_EQ(SplitCommaText(QString("a") + QChar(0) + ",b"), QStringList({"a"}));
}

TEST(ConfigCommaText, StrictItemsWithQuotesAnywhereOrAtTheItemsStart)
{
    struct Case {
        QString text;
        QStringList anywhere;
        QStringList itemStart;
    };
    const Case cases[] = {
        {"", {}, {}},
        {" a , b,", {" a ", " b", ""}, {" a ", " b", ""}},
        {"\"a,b\",c", {"a,b", "c"}, {"a,b", "c"}},
        {"\"x\"\"y\",\"\"", {"x\"y", ""}, {"x\"y", ""}},
        {"\"offen,x", {"offen,x"}, {"offen,x"}},
        {"a\"b,c\",d", {"ab,c", "d"}, {"a\"b", "c\"", "d"}},
        {"\"a\"b\"c,d\"", {"abc,d"}, {"ab\"c", "d\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SplitStrictCommaText(c.text), c.anywhere);
        EXPECT_EQ(SplitStrictCommaText(c.text, TCommaQuotes::ItemStart), c.itemStart);
    }
}

}  // namespace
}  // namespace zv
