// Units: configuration_load (start-up order), admin_mode (administrator password prompt).
// Loading the configuration in start-up order on temporary folder trees (first run, a normal
// run, the local synchronous copy, a missing common files folder, an unwritable user folder),
// and the administrator password prompt.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/platform/accounts.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/admin_password.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/configuration_load.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/ze_registry.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const QString kSettings = "HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\Settings";

class StartupConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_root = RegistryRoot;
        SetRegistryRoot(kDefaultRegistryRoot);
        m_params = SetCfgParams(nullptr);
        m_adminActive = AdminActive;
        m_devActive = DevActive;
        m_developerMode = RegistryDeveloperMode();
        AdminActive = false;
        DevActive = false;
        m_folderDialog = InstallFolderDialogHandler([this](const QString& title, const QString& start) {
            folderDialogs << title + "|" + start;
            return folderAnswer;
        });
        QDir().mkpath(dir.filePath("config/Brevant/Zevara"));
        QDir().mkpath(program);
    }
    void TearDown() override
    {
        InstallFolderDialogHandler(m_folderDialog);
        SetCfgParams(m_params);
        SetRegistryRoot(m_root);
        AdminActive = m_adminActive;
        DevActive = m_devActive;
        SetRegistryDeveloperMode(m_developerMode);
    }

    // The common files folder where a first run looks for it.
    QString defaultCommon() const { return dir.filePath("home/Documents/Zevara Ixa/Gemeinsame Dateien/"); }
    QString syncFolder() const { return dir.filePath("data/Zevara Synchron/"); }
    QString userFolder(const QString& common) const
    {
        return common + "User/" + ProcessIdentity().UserDomainKey + "/";
    }

    void setArguments(const QStringList& arguments)
    {
        m_ownParams = std::make_unique<TCfgParams>(arguments);
        SetCfgParams(m_ownParams.get());
    }

    static void writeLines(const QString& fileName, const QStringList& lines)
    {
        QDir().mkpath(QFileInfo(fileName).path());
        test::writeBytes(fileName, "\xEF\xBB\xBF" + (lines.join("\r\n") + "\r\n").toUtf8());
    }

    // Creates the configuration of a first run and checks it.
    void firstRunWithoutSettings();

    void writeMachineSettings(const QStringList& values)
    {
        writeLines(dir.filePath("config/Brevant/Zevara/registry-machine.ini"), QStringList{"[" + kSettings + "]"} + values);
    }

    QTemporaryDir dir;
    QString program = dir.filePath("programm") + "/";
    test::ScopedEnv homeEnv{"HOME", dir.filePath("home")};
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", dir.filePath("config")};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir.filePath("etc")};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", dir.filePath("data")};
    test::ScopedEnv cacheHome{"XDG_CACHE_HOME", dir.filePath("cache")};
    // Start-up installs these for the run.
    test::RestoreInstallPoints startupPoints{"ApplicationHintSettings", "ErrorLogFileNameProvider",
                                             "ErrorFooterProvider", "FormEnvironmentProvider", "LogStampProvider",
                                             "PdfOwnerPasswordFile"};
    test::ScriptedSeams ui;
    QStringList folderDialogs;
    QString folderAnswer;

private:
    QString m_root;
    TCfgParams* m_params = nullptr;
    std::unique_ptr<TCfgParams> m_ownParams;
    bool m_adminActive = false;
    bool m_devActive = false;
    bool m_developerMode = false;
    FolderDialogHandler m_folderDialog;
};

// ---------------------------------------------------------------- runs

// On a machine where nothing was installed the first run makes the default folder itself.
TEST_F(StartupConfig, FirstRunWithoutSettingsOrAdminIni)
{
    for (const bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "folder exists" : "fresh machine");
        QDir(dir.filePath("home")).removeRecursively();
        if (folderExists)
            QDir().mkpath(defaultCommon());
        firstRunWithoutSettings();
    }
}

void StartupConfig::firstRunWithoutSettings()
{
    const auto config = TConfiguration::Create(program);

    EXPECT_TRUE(config->FirstRun);
    EXPECT_FALSE(config->UsingSynchronFiles);
    EXPECT_EQ(config->CommonFilesPath, defaultCommon());
    EXPECT_EQ(config->CurrAdminIniFileName, defaultCommon() + "admin.ini");
    EXPECT_EQ(config->UserSettingsPath(), userFolder(defaultCommon()));
    EXPECT_TRUE(QFileInfo(config->UserSettingsPath()).isDir());
    // The first-run defaults put documents beside the common files folder.
    const QString ixa = dir.filePath("home/Documents/Zevara Ixa/");
    EXPECT_EQ(config->generalDocumentPath, ixa + "Dokumente/{Self:DocDB,Name}/{Doc:Project}/");
    EXPECT_EQ(config->generalArchFilePath, ixa + "Archivierte Dokumente/{Self:DocDB,Name}/{Doc:Project}/");
    EXPECT_TRUE(QFileInfo(ixa + "Dokumente").isDir());
    EXPECT_FALSE(config->UserOptionsExists);
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_TRUE(folderDialogs.isEmpty());
}

TEST_F(StartupConfig, NormalRunReadsEveryScopeInOrder)
{
    const QString common = dir.filePath("srv/gemeinsam/");
    writeMachineSettings({"CommonFilesPath=" + dir.filePath("srv/gemeinsam"), "DocDataBase=/srv/Archiv.zesl"});
    writeLines(common + "admin.ini", {"[Developer]", "DevActive=1", "[FullTextIndex]", "UseSearchwords=1",
                                      "[View]", "AllowColumnFiltering=1"});
    writeLines(common + "searchword.lst", {"und", "oder"});
    writeLines(userFolder(common) + "Settings.ini", {"[GUI]", "StyleName=Fusion", "[Grid]", "ColumnFiltering=1"});
    // A document camera's software and the scanner monitor registered themselves.
    const QString monitor = dir.filePath("PfuSsMon");
    test::writeBytes(monitor, "");
    writeLines(dir.filePath("etc/Brevant/Zevara/registry-machine.ini"),
               {"[HKLM\\Software\\Silvercreations\\SCEYE X]", "v=1",
                "[HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PfuSsMon.exe]", "@=" + monitor});

    const auto config = TConfiguration::Create(program);

    EXPECT_FALSE(config->FirstRun);
    EXPECT_EQ(config->CommonFilesPath, common);
    EXPECT_EQ(config->DefaultDocDatabase, "/srv/Archiv.zesl");
    EXPECT_TRUE(config->SceyeExists);
    EXPECT_TRUE(config->ScanSnapExists);
    EXPECT_TRUE(DevActive);
    EXPECT_TRUE(RegistryDeveloperMode()) << "the registry follows admin.ini's developer mode";
    EXPECT_TRUE(config->UserOptionsExists);
    EXPECT_EQ(config->StyleName, "Fusion");
    EXPECT_TRUE(config->ColumnFiltering) << "admin.ini allows it before the user's settings are read";
    EXPECT_EQ(config->FtiStopWordsStr, ".und.oder.");
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(StartupConfig, RegistryIniBesideTheProgramEndsTheFirstRun)
{
    const QString common = dir.filePath("ini/gemeinsam/");
    QDir().mkpath(common);
    writeLines(program + "registry.ini", {"[HKLM\\Settings]", "CommonFilesPath=" + common});
    const auto config = TConfiguration::Create(program);
    EXPECT_FALSE(config->FirstRun);
    EXPECT_EQ(config->CommonFilesPath, common);
    EXPECT_TRUE(QFileInfo(userFolder(common)).isDir());
}

TEST_F(StartupConfig, LocalSynchronousCopy)
{
    struct Case {
        QStringList arguments;
        bool commonExists;
        bool synchron;        // the local copy is used
        int messages;         // information messages shown
        bool missingLine;     // the message says the common files folder is missing
    };
    const Case cases[] = {
        {{"/uselocalfiles"}, true, true, 1, false},
        {{"/uselocalfilesnomsg"}, true, true, 0, false},
        {{}, false, true, 1, true},
        {{}, true, false, 0, false},
    };
    const QString common = dir.filePath("srv/gemeinsam/");
    writeMachineSettings({"CommonFilesPath=" + common});
    QDir().mkpath(syncFolder());
    for (const Case& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString() + (c.commonExists ? " common" : " none");
        QDir(dir.filePath("srv")).removeRecursively();
        if (c.commonExists)
            QDir().mkpath(common);
        setArguments(c.arguments);
        for (int i = 0; i < c.messages; ++i)
            ui.answer(mrOk);
        const size_t before = ui.dialogs().size();

        const auto config = TConfiguration::Create(program);

        EXPECT_EQ(config->UsingSynchronFiles, c.synchron) << name;
        EXPECT_EQ(config->CommonFilesPath, c.synchron ? syncFolder() : common) << name;
        EXPECT_EQ(config->CurrAdminIniFileName, config->CommonFilesPath + "admin.ini") << name;
        EXPECT_TRUE(QFileInfo(userFolder(config->CommonFilesPath)).isDir()) << name;
        ASSERT_EQ(ui.dialogs().size() - before, size_t(c.messages)) << name;
        if (c.messages == 0)
            continue;
        const TaskDialogRequest& shown = ui.dialogs().back();
        EXPECT_EQ(shown.title, "Synchronarchiv") << name;
        EXPECT_EQ(shown.helpContext, 90019) << name;
        const QString used = "Die lokalen (synchronen) Daten '" + syncFolder() + "' werden verwendet.";
        EXPECT_EQ(shown.text, c.missingLine ? "Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden.\n" + used
                                            : used)
            << name;
    }
}

TEST_F(StartupConfig, MissingCommonFilesFolderIsChosenOrEndsTheProgram)
{
    const QString missing = dir.filePath("fehlt/gemeinsam/");
    writeMachineSettings({"CommonFilesPath=" + missing});
    const QString chosen = dir.filePath("gewaehlt");
    QDir().mkpath(chosen);

    folderAnswer = chosen;
    ui.answer(mrOk);
    const auto config = TConfiguration::Create(program);
    EXPECT_EQ(config->CommonFilesPath, chosen + "/");
    EXPECT_FALSE(config->UsingSynchronFiles);
    EXPECT_TRUE(QFileInfo(userFolder(chosen + "/")).isDir());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text,
              "Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden.\n(" + missing + ")");
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(ui.dialogs()[0].helpContext, 263);
    EXPECT_EQ(folderDialogs, QStringList{"Gemeinsame Dateien wählen|" + missing});
    EXPECT_EQ(TMemIniFile(dir.filePath("config/Brevant/Zevara/registry-machine.ini"))
                  .ReadString("HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\Settings", "CommonFilesPath", ""),
              missing)
        << "the choice is not stored by the start-up";

    // Cancelled, or a folder that does not exist: the program ends after saying so.
    for (const QString& answer : {QString(), dir.filePath("gibtsnicht")}) {
        folderAnswer = answer;
        ui.answer(mrOk);
        ui.answer(mrOk);
        const size_t before = ui.dialogs().size();
        EXPECT_THROW(TConfiguration::Create(program), EProgramTerminated) << answer.toStdString();
        ASSERT_EQ(ui.dialogs().size(), before + 2);
        EXPECT_EQ(ui.dialogs().back().text, "Das Programm wird jetzt beendet.");
    }
}

TEST_F(StartupConfig, UnwritableUserFolderIsReportedAndStartUpGoesOn)
{
    const QString common = dir.filePath("srv/gemeinsam/");
    writeMachineSettings({"CommonFilesPath=" + common});
    writeLines(common + "admin.ini", {"[Admin]", "ErrorMessage=Bitte den Administrator fragen"});
    // "User" is a file, so no folder can be made below it, whatever the rights.
    test::writeBytes(common + "User", "");

    ui.answer(mrOk);
    const auto config = TConfiguration::Create(program);

    ASSERT_EQ(ui.dialogs().size(), 1u);
    const TaskDialogRequest& shown = ui.dialogs()[0];
    EXPECT_EQ(shown.type, TMsgDlgType::mtError);
    EXPECT_EQ(shown.helpContext, 16302);
    EXPECT_TRUE(shown.text.startsWith("Verzeichnis \"" + userFolder(common) + "\" konnte nicht erstellt werden. ("))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith("\nStellen Sie bitte sicher, dass alle Zevara-Anwender Schreib- und Leserechte im "
                                    "Verzeichnis der gemeinsamen Dateien \"" +
                                    common + "User\" besitzen."))
        << shown.text.toStdString();
    EXPECT_EQ(config->ErrorMessageEx, "Bitte den Administrator fragen") << "admin.ini is still read";
}

TEST_F(StartupConfig, StartConfigurationMakesTheRunsObjectAndItsWorkFolder)
{
    const QString common = dir.filePath("srv/gemeinsam/");
    QDir().mkpath(common);
    writeLines(program + "local.ini", {"[Options]", "RegistryPath=SOFTWARE\\Eigen\\Zevara\\"});
    writeLines(dir.filePath("config/Brevant/Zevara/registry-machine.ini"),
               {"[HKLM\\SOFTWARE\\Eigen\\Zevara\\Settings]", "CommonFilesPath=" + common});
    const QString workFolder = WorkFolder;
    WorkFolder.clear();
    TConfiguration* previous = Configuration();

    const auto config = StartConfiguration(program);

    EXPECT_EQ(Configuration(), config.get());
    EXPECT_EQ(config->CommonFilesPath, common) << "read under local.ini's registry root";
    EXPECT_EQ(WorkFolder, dir.filePath("cache") + "/Zevara/");
    EXPECT_TRUE(QFileInfo(WorkFolder).isDir());
    SetConfiguration(previous);
    WorkFolder = workFolder;
}

// ---------------------------------------------------------------- administrator password

class StartupAdminPassword : public StartupConfig {
protected:
    void SetUp() override
    {
        StartupConfig::SetUp();
        m_previous = SetConfiguration(&config);
        config.CommonFilesPath = dir.filePath("common/");
        config.CurrAdminIniFileName = config.CommonFilesPath + "admin.ini";
        QDir().mkpath(config.CommonFilesPath);
    }
    void TearDown() override
    {
        SetConfiguration(m_previous);
        StartupConfig::TearDown();
    }

    TConfiguration config;

private:
    TConfiguration* m_previous = nullptr;
};

TEST_F(StartupAdminPassword, RequiredOnlyWithAPasswordOutsideAdministratorMode)
{
    struct Case {
        const char* password;
        bool adminActive;
        bool required;
    };
    const Case cases[] = {{"", false, false}, {"Geheim", false, true}, {"Geheim", true, false}};
    for (const Case& c : cases) {
        config.SetAdminPass(c.password);
        AdminActive = c.adminActive;
        EXPECT_EQ(AdminPasswordRequired(), c.required) << c.password << " " << c.adminActive;
    }
}

TEST_F(StartupAdminPassword, AskComparesWithoutCaseAndRefusesAWrongPassword)
{
    config.SetAdminPass("Geheim");

    ui.answerPassword("GEHEIM");
    EXPECT_TRUE(AskAdminPassword("Bitte Kennwort", true));
    ASSERT_EQ(ui.passwordPrompts().size(), 1u);
    EXPECT_EQ(ui.passwordPrompts()[0].second, "Bitte Kennwort");

    ui.answerPassword("");  // cancelled
    EXPECT_FALSE(AskAdminPassword("", true));
    EXPECT_TRUE(ui.dialogs().empty());

    ui.answerPassword("falsch");
    EXPECT_FALSE(AskAdminPassword("", false));
    EXPECT_TRUE(ui.dialogs().empty());

    ui.answerPassword("falsch");
    ui.answer(mrOk);
    EXPECT_FALSE(AskAdminPassword("", true));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, "Zugriff auf die Administrator-Ebene verweigert!");
    EXPECT_FALSE(AdminActive) << "asking never switches the mode";
}

TEST_F(StartupAdminPassword, OldScrambledPasswordWithHighBytesIsReadOnceAndReplaced)
{
    // "ahjkxz" scrambles to bytes 0x86 to 0x9F, among them the five Windows-1252 leaves undefined.
    const QByteArray scrambled = ScrambleAnsi("ahjkxz", kAdminPasswordScrambleAmount);
    ASSERT_EQ(scrambled, QByteArray("\x9F\x9D\x90\x8F\x8D\x86"));
    test::writeBytes(config.CurrAdminIniFileName, "[Secure]\r\nAdminPass=" + scrambled + "\r\n");
    config.LoadGlobalCfgFromIni();
    EXPECT_TRUE(AdminPasswordRequired());

    ui.answerPassword("AHJKXZ");
    EXPECT_TRUE(AskAdminPassword("", true));
    EXPECT_TRUE(IsAdminPasswordHash(config.AdminPass())) << "replaced in memory at once";
    config.SaveAdminPasswordToIni();

    // Read again, the file holds the hash only: the scrambled value is gone.
    TConfiguration reread;
    reread.CurrAdminIniFileName = config.CurrAdminIniFileName;
    reread.LoadGlobalCfgFromIni();
    EXPECT_TRUE(IsAdminPasswordHash(reread.AdminPass()));
    EXPECT_FALSE(test::readBytes(config.CurrAdminIniFileName).contains(scrambled));
    EXPECT_TRUE(VerifyAdminPassword(reread.AdminPass(), "ahjkxz"));
}

TEST_F(StartupAdminPassword, MacroPassPhraseIsTheScrambledAnsiSetting)
{
    // The setting's Windows-1252 bytes, reversed and shifted by one fixed amount.
    writeLines(config.CurrAdminIniFileName, {"[Secure]", "MacroCipherPassPhrase=€ab"});
    config.LoadGlobalCfgFromIni();
    const QByteArray phrase = MacroCipherPassPhrase();
    const QByteArray source = toAnsi(u"€ab");
    ASSERT_EQ(phrase.size(), 3);
    const int amount = (quint8(phrase[0]) - quint8(source[2])) & 0xFF;
    EXPECT_EQ(phrase, ScrambleAnsi(source, amount));
    SetMacroCipherPassPhraseSource({});
}

}  // namespace
}  // namespace zv
