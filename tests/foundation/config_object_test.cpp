// Units: configuration (scopes, overrides, snapshots, logs, stop words, variables), admin_password (hash).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/platform/accounts.h"
#include "foundation/admin_password.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/configuration.h"
#include "foundation/form_environment.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class ConfigObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.CommonFilesPath = dir.path() + "/Gemeinsame Dateien/";
        QDir().mkpath(config.CommonFilesPath);
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    TConfiguration config;
};

TEST_F(ConfigObject, ComputedDefaults)
{
    const TConfiguration fresh;
    EXPECT_TRUE(fresh.CommonFilesPath.endsWith("/Zevara Ixa/Gemeinsame Dateien/"));
    EXPECT_EQ(fresh.CommonFilesPath, DefaultCommonFilesPath());
    EXPECT_TRUE(fresh.generalDocumentPath.endsWith("/Zevara/{Self:DocDB,Name}/{Doc:Project}/"));
    EXPECT_EQ(fresh.generalArchFilePath, fresh.generalDocumentPath);
    EXPECT_EQ(fresh.archiveArchFilePath, fresh.generalDocumentPath);
    EXPECT_EQ(fresh.CurrLanguage, "[automatisch]");
    EXPECT_EQ(fresh.LayoutFile, "[automatisch]");
    EXPECT_EQ(fresh.UserSignatureOptions.UserName, ProcessIdentity().DomainUserName);
    EXPECT_FALSE(fresh.UserSignatureOptions.Enabled);
    EXPECT_EQ(fresh.FUserSettingsPath,
              fresh.CommonFilesPath + "User/" + ProcessIdentity().UserDomainKey + "/");
    EXPECT_EQ(fresh.CurrAdminIniFileName, fresh.CommonFilesPath + "admin.ini");
    EXPECT_EQ(fresh.ImpFilter.size(), 8);
    EXPECT_EQ(fresh.SearchExactChar, QChar('$'));
    EXPECT_EQ(fresh.FtiMode, fcmDbFile);
    EXPECT_EQ(fresh.StoreOptModeGrid, smgmUserDBSpec);
    EXPECT_EQ(fresh.Blockchain, bcnwIxaTestnet);
    EXPECT_EQ(fresh.OcrExecuteTime, 254);
    EXPECT_EQ(fresh.ImgConvBWMode, -2);
    EXPECT_TRUE(fresh.FtiCharSetEx.none());
}

// The defaults of each scope can be restored on their own: a reload of a missing admin.ini must
// not lose what the registry or the user's files said.
TEST_F(ConfigObject, DefaultsByScope)
{
    config.TerminalServerMode = true;   // computer
    config.SysThreadInterval = 1;       // all users
    config.DropDownCount = 3;           // user
    config.archiveDocumentPath = "/a";  // archive
    config.UserOptionsExists = true;    // run state
    config.ApplyAllUsersDefaults();
    EXPECT_TRUE(config.TerminalServerMode);
    EXPECT_EQ(config.SysThreadInterval, 60000);
    EXPECT_EQ(config.DropDownCount, 3);
    EXPECT_EQ(config.archiveDocumentPath, "/a");
    EXPECT_TRUE(config.UserOptionsExists);

    config.ApplyDefaults();
    EXPECT_FALSE(config.TerminalServerMode);
    EXPECT_EQ(config.DropDownCount, 20);
    EXPECT_EQ(config.archiveDocumentPath, "");
    EXPECT_FALSE(config.UserOptionsExists);
}

TEST_F(ConfigObject, ArchiveOverridesAndTheirReset)
{
    config.generalDocumentPath = "/dok/";
    config.archiveDocumentPath = "/archiv-dok/";
    config.generalArchFilePath = "/arch/";
    config.archiveArchFilePath = "/archiv-arch/";
    config.generalArchFileCompress = false;
    config.archiveArchFileCompress = true;
    config.generalProtectedActions = QStringList{"a=1"};
    config.archiveProtectedActions = QStringList{"b=2"};
    config.ArchiveOpt_DocArch = true;
    config.ArchiveOpt_ProtectedActions = true;
    EXPECT_EQ(config.ArchFilePath(), "/archiv-arch/");
    EXPECT_TRUE(config.ArchFileCompress());
    EXPECT_EQ(config.DocumentPath(), "/dok/");
    EXPECT_EQ(config.ProtectedActions(), QStringList{"b=2"});

    config.ResetArchiveSettings();
    EXPECT_EQ(config.ArchFilePath(), "/arch/");
    EXPECT_EQ(config.ProtectedActions(), QStringList{"a=1"}) << "even though the archive list still holds lines";
}

// A worker reads its snapshot while the main thread changes the configuration, as opening
// another archive or reloading admin.ini does: the snapshot keeps the values it was taken with.
TEST_F(ConfigObject, SnapshotStaysAsTakenWhileTheConfigurationChanges)
{
    config.ArchiveOpt_Document = true;
    config.archiveDocumentPath = "/srv/akten/";
    config.ImpFilter = QStringList{"*.tmp"};
    config.OcrTaskOwner = "ocr-dienst";
    const TConfigurationSnapshot snapshot = config.Snapshot();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> changedReads{0};
    std::thread worker([&] {
        while (!stop) {
            const bool same = snapshot->DocumentPath() == "/srv/akten/" &&
                              snapshot->ImpFilter == QStringList{"*.tmp"} && snapshot->OcrTaskOwner == "ocr-dienst";
            changedReads += same ? 0 : 1;
            ++reads;
        }
    });
    while (reads == 0)
        std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
        config.ResetArchiveSettings();
        config.ImpFilter.append(QString::number(i));
        config.OcrTaskOwner = QString::number(i);
        config.archiveDocumentPath.append(u'x');
        config.ArchiveOpt_Document = true;
    }
    config.ApplyDefaults();
    const int readsBeforeStop = reads;
    stop = true;
    worker.join();

    EXPECT_GT(readsBeforeStop, 0);
    EXPECT_EQ(changedReads, 0);
    EXPECT_EQ(snapshot->DocumentPath(), "/srv/akten/");
    EXPECT_EQ(config.DocumentPath(), config.generalDocumentPath);
    EXPECT_TRUE(config.Snapshot()->ImpFilter.contains("~*")) << "a new snapshot has the current values";
}

TEST_F(ConfigObject, LogFileNames)
{
    const QString logs = config.CommonFilesPath + "Logs";
    EXPECT_EQ(config.GetGlobalLogFileName(false, "Error"), logs + "/Error.log");
    EXPECT_FALSE(QFileInfo::exists(logs)) << "not created without createDir";
    EXPECT_EQ(config.GetGlobalLogFileName(true, "Import.txt"), logs + "/Import.log");
    EXPECT_TRUE(QFileInfo(logs).isDir());

    TConfiguration missing;
    missing.CommonFilesPath = dir.path() + "/fehlt/";
    EXPECT_EQ(missing.GetGlobalLogFileName(true, "Error"), "");

    const QString user = config.GetUserLogFileName("Scan", false);
    EXPECT_EQ(user, config.CommonFilesPath + "User/" + ProcessIdentity().UserDomainKey + "/Logs/Scan.log");
    EXPECT_TRUE(QFileInfo(QFileInfo(user).path()).isDir());
    writeFile(user, "alt");
    const QString unique = config.GetUserLogFileName("Scan", true);
    EXPECT_NE(unique, user);
    EXPECT_FALSE(QFileInfo::exists(unique));
}

TEST_F(ConfigObject, TerminalServerFileOnlyOnATerminalServer)
{
    config.FUserSettingsPath = config.CommonFilesPath + "User/anna/";
    EXPECT_EQ(config.GetRegistryIniFileName(".ini"), "");
    config.TerminalServerMode = true;
    EXPECT_EQ(config.GetRegistryIniFileName(".ini"), config.CommonFilesPath + "User/anna/Terminalserver.ini");
    config.CommonFilesPath.clear();
    EXPECT_EQ(config.GetRegistryIniFileName(".ini"), "");
}

TEST_F(ConfigObject, FileInDocumentOrArchiveFolderBeforeTheMacroTokens)
{
    const QString docs = dir.path() + "/Dokumente";
    const QString arch = dir.path() + "/Archiv";
    QDir().mkpath(docs + "/Fremd/Unterordner");
    QDir().mkpath(arch);
    config.generalDocumentPath = docs + "/{Self:DocDB,Name}/{Doc:Project}/";
    config.generalArchFilePath = arch + "/{Self:DocDB,Name}/";
    EXPECT_TRUE(config.FileIsInDocumentOrDocarchPath(docs + "/Fremd/Unterordner/brief.pdf"));
    EXPECT_TRUE(config.FileIsInDocumentOrDocarchPath(arch + "/x.pdf"));
    EXPECT_FALSE(config.FileIsInDocumentOrDocarchPath(dir.path() + "/anderswo.pdf"));
}

TEST_F(ConfigObject, StopWordList)
{
    config.LoadFtiStopWordsList();
    EXPECT_EQ(config.FtiStopWordsStr, ".") << "missing file";
    EXPECT_EQ(config.FtiStopWordsFileName(), config.CommonFilesPath + "stopword.lst");

    writeFile(config.CommonFilesPath + "stopword.lst", "der\r\n\r\nund\r\n");
    config.LoadFtiStopWordsList();
    EXPECT_EQ(config.FtiStopWordsStr, ".der..und.");
    writeFile(config.CommonFilesPath + "stopword.lst", "f\xC3\xBCr\n\xC3\xBC" "ber\n");  // UTF-8 without mark
    config.LoadFtiStopWordsList();
    EXPECT_EQ(config.FtiStopWordsStr, QString(".für.über."));

    writeFile(config.CommonFilesPath + "searchword.lst", "\xEF\xBB\xBFgr\xC3\xBC\x6E\n");
    config.FtiUseSearchwords = true;
    config.LoadFtiStopWordsList();
    EXPECT_EQ(config.FtiStopWordsStr, QString(".grün."));
}

TEST_F(ConfigObject, LanUpdateFileNeedsTheCommonFilesFolder)
{
    EXPECT_EQ(config.LanUpdateInfFileName(), config.CommonFilesPath + "LanUpdate/ze7.inf");
    config.CommonFilesPath = dir.path() + "/fehlt/";
    EXPECT_THROW(config.LanUpdateInfFileName(), EZeError);
}

TEST_F(ConfigObject, ModuleVariables)
{
    const QString previous = RegistryRoot;
    SetRegistryRoot("SOFTWARE\\Firma\\Test\\");
    EXPECT_EQ(SettingsKey, "SOFTWARE\\Firma\\Test\\Settings");
    EXPECT_EQ(ComponentSettingsKey, "SOFTWARE\\Firma\\Test\\Component Settings\\");
    EXPECT_EQ(ArchiveStatusKey, "SOFTWARE\\Firma\\Test\\ArchiveStatus\\");
    EXPECT_EQ(ApplicationsKey, "SOFTWARE\\Firma\\Test\\Applications\\");
    SetRegistryRoot(previous);

    const QByteArray builtIn = MacroCipherPassPhrase();
    EXPECT_EQ(builtIn.size(), 38);
    SetMacroCipherPassPhraseSource("{00000000-0000-0000-0000-000000000001}");
    EXPECT_NE(MacroCipherPassPhrase(), builtIn);
    SetMacroCipherPassPhraseSource(QString());
    EXPECT_EQ(MacroCipherPassPhrase(), builtIn);
}

TEST_F(ConfigObject, ErrorLogAndFooterFollowTheRunsConfiguration)
{
    const test::RestoreInstallPoints providers{"ErrorLogFileNameProvider", "ErrorFooterProvider", "FormEnvironmentProvider",
                                               "PdfOwnerPasswordFile"};
    test::ScriptedSeams ui;
    config.ErrorMessageEx = "Hilfe: Tel. 123";
    TConfiguration* previous = SetConfiguration(&config);
    InstallConfigurationProviders();
    WriteErrorLog("Probe");
    const ErrorFooterProvider footer = InstallErrorFooterProvider({});
    SetConfiguration(previous);
    EXPECT_TRUE(QFileInfo::exists(config.CommonFilesPath + "Logs/Error.log"));
    EXPECT_EQ(footer(), "");  // no configuration any more
}

TEST_F(ConfigObject, FormSettingsFollowTheRunsConfiguration)
{
    const test::RestoreInstallPoints providers{"ErrorLogFileNameProvider", "ErrorFooterProvider", "FormEnvironmentProvider",
                                               "PdfOwnerPasswordFile"};
    config.AllowEventScripting = true;
    TConfiguration* previous = SetConfiguration(&config);
    InstallConfigurationProviders();
    const std::optional<TFormEnvironment> env = CurrentFormEnvironment();
    SetConfiguration(previous);
    ASSERT_TRUE(env.has_value());
    EXPECT_EQ(env->userSettingsPath, config.UserSettingsPath());
    EXPECT_TRUE(env->allowEventScripting);
    EXPECT_FALSE(CurrentFormEnvironment().has_value());  // no configuration any more
    InstallFormEnvironmentProvider({});
}

// The signature location that the OCR worker's signatures take is the run's configuration's, and
// none while there is no configuration.
TEST_F(ConfigObject, SignatureLocationFollowsTheRunsConfiguration)
{
    const test::RestoreInstallPoints providers{"ErrorLogFileNameProvider", "ErrorFooterProvider", "FormEnvironmentProvider",
                                               "PdfOwnerPasswordFile", "SignatureLocation"};
    config.SignatureLocation = QStringLiteral("Köln, Deutschland");
    TConfiguration* previous = SetConfiguration(&config);
    InstallConfigurationProviders();
    SetConfiguration(previous);
    EXPECT_EQ(RunSignatureLocation(), QStringLiteral("Köln, Deutschland"));
    SetConfiguration(nullptr);
    InstallConfigurationProviders();
    SetConfiguration(previous);
    EXPECT_EQ(RunSignatureLocation(), QString());
}

// ---------------------------------------------------------------- password and scrambling

TEST(ConfigScramble, RoundTripOfEveryByteAndAmount)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (int amount : {0, 1, 37, 200, 255, 256, 1000, -5}) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(UnscrambleAnsi(ScrambleAnsi(all, amount), amount), all);
    }
    EXPECT_EQ(ScrambleAnsi("AB", 1), QByteArray("CB"));  // reversed, then shifted
    EXPECT_EQ(ScrambleAnsi("\xFF", 1), QByteArray(1, '\0'));
    EXPECT_EQ(ScrambleAnsi("", 9), QByteArray());
}

TEST(ConfigAdminPassword, StoredAsSaltedHashAndCheckedWithoutCase)
{
    TConfiguration config;
    EXPECT_EQ(config.AdminPass(), "");
    EXPECT_FALSE(config.CheckAdminPassword("")) << "no password, nothing matches";

    config.SetAdminPass("Straße7");
    const QString stored = config.AdminPass();
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_EQ(stored.split('$').size(), 4);
    EXPECT_FALSE(stored.contains("Straße7"));
    EXPECT_TRUE(config.CheckAdminPassword("STRAßE7"));
    EXPECT_TRUE(config.CheckAdminPassword("straße7"));
    EXPECT_FALSE(config.CheckAdminPassword("Strasse8"));
    EXPECT_EQ(config.AdminPass(), stored) << "a check changes nothing";

    config.SetAdminPass("Straße7");
    EXPECT_NE(config.AdminPass(), stored) << "a new salt each time";
    config.SetAdminPass("");
    EXPECT_EQ(config.AdminPass(), "");
    EXPECT_FALSE(VerifyAdminPassword("pbkdf2-sha256$x$y$z", "a"));
}

TEST(ConfigAdminPassword, OldScrambledValueIsAcceptedOnceAndReplaced)
{
    TConfiguration config;
    config.FCryptAdminPass = fromAnsi(ScrambleAnsi(toAnsi(QString("Geheim")), kAdminPasswordScrambleAmount));
    EXPECT_FALSE(config.CheckAdminPassword("falsch"));
    EXPECT_FALSE(IsAdminPasswordHash(config.AdminPass()));
    EXPECT_TRUE(config.CheckAdminPassword("GEHEIM"));
    EXPECT_TRUE(IsAdminPasswordHash(config.AdminPass()));
    EXPECT_TRUE(config.CheckAdminPassword("geheim"));
}

}  // namespace
}  // namespace zv
