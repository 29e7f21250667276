#include "foundation/settings/configuration_load.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/platform/accounts.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/exceptions.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

ZV_RESTEXT(rsReadOptionsError, "Fehler beim Lesen der Programmoptionen.");
ZV_RESTEXT(rsLocalDataUsed, "Die lokalen (synchronen) Daten %s werden verwendet.");
ZV_RESTEXT(rsChooseFolder, "%s wählen");
ZV_RESTEXT(rsCommonFiles, "Gemeinsame Dateien");
ZV_RESTEXT(rsUserFolderRights,
           "Stellen Sie bitte sicher, dass alle %0:s-Anwender Schreib- und Leserechte im Verzeichnis der "
           "gemeinsamen Dateien \"%1:s\" besitzen.");

constexpr int kHelpSynchronFiles = 90019;
constexpr int kHelpCommonFilesMissing = 263;
constexpr int kHelpUserFolderRights = 16302;

const QString kLineBreak = QStringLiteral("\n");

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Runs one reading step; a failure is shown once ("Fehler beim Lesen der Programmoptionen."
// and the step's name) and start-up goes on with what was read. A silent abort ends the step
// without a message.
template <typename Step>
void guarded(const char* scope, Step step)
{
    try {
        step();
    } catch (const EProgramTerminated&) {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        WriteErrorLog(QString::fromUtf8(e.what()));
        MessageDlgText(nullptr, LoadResString(rsReadOptionsError) + kLineBreak + QLatin1String(scope),
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// A document camera's software registered itself below this key.
bool detectSceye()
{
    const QString prefix = QStringLiteral("HKLM\\Software\\Silvercreations\\");
    for (const QString& file : TRegistry::FileNames(HKEY_LOCAL_MACHINE)) {
        if (!QFileInfo::exists(file))
            continue;
        for (const QString& section : TMemIniFile(file).ReadSections()) {
            if (!section.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QString subKey = section.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
            if (subKey.contains(QLatin1String("sceye"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// The scanner monitor registered its program, and the program is there.
bool detectScanSnap()
{
    TZeRegistry reg(HKEY_LOCAL_MACHINE, false);
    if (!reg.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PfuSsMon.exe\\")))
        return false;
    const QString program = reg.ReadString(QString(), QString());
    return !program.isEmpty() && QFileInfo::exists(program);
}

}  // namespace


std::unique_ptr<TConfiguration> TConfiguration::Create(const QString& programFolder)
{
    WriteStartLog(QStringLiteral("TConfiguration.Create (neu)..."));
    auto config = std::make_unique<TConfiguration>();
    TConfiguration& c = *config;
    const QString folder =
        programFolder.isEmpty() ? WithTrailingSlash(QCoreApplication::applicationDirPath()) : programFolder;

    guarded("Local Cfg", [&] {
        const bool settingsKeyExisted = c.LoadLocalCfgFromRegistry();
        c.SceyeExists = detectSceye();
        c.ScanSnapExists = detectScanSnap();
        c.LoadRegistryIni(folder, settingsKeyExisted);
    });

    // The common files folder, or the local copy of it.
    const QString syncFolder = GetSyncCommonFilesPath();
    const TCfgParams* params = CfgParams();
    const bool useLocalFiles = params && params->UseLocalFiles;
    const bool showLocalFilesMessage = !params || params->ShowLocalFilesMessage;
    const bool syncExists = isFolder(syncFolder);
    // A first start on a machine where nothing was installed makes the default folder, as an
    // installation would have; the first-run set-up fills it. A folder the user set is never
    // made here.
    if (c.FirstRun && !syncExists && !isFolder(c.CommonFilesPath) && c.CommonFilesPath == DefaultCommonFilesPath())
        CreateFolderPath(c.CommonFilesPath);
    if ((useLocalFiles && syncExists) || !isFolder(c.CommonFilesPath)) {
        if (syncExists) {
            if (showLocalFilesMessage) {
                QString text;
                if (!useLocalFiles)
                    text = LoadResString(rsCommonFilesFolderMissing) + kLineBreak;
                text += SafeFormat(LoadResString(rsLocalDataUsed), {QLatin1Char('\'') + syncFolder + QLatin1Char('\'')});
                MessageDlgTitled(nullptr, LoadResString(rsSynchronArchive), text, TMsgDlgType::mtInformation,
                                 {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpSynchronFiles);
            }
            c.UsingSynchronFiles = true;
            c.CommonFilesPath = syncFolder;
        } else {
            MessageDlgText(nullptr,
                           LoadResString(rsCommonFilesFolderMissing) + kLineBreak + QLatin1Char('(') +
                               c.CommonFilesPath + QLatin1Char(')'),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpCommonFilesMissing);
            const QString chosen = SelectFolder(
                SafeFormat(LoadResString(rsChooseFolder), {LoadResString(rsCommonFiles)}), c.CommonFilesPath);
            if (!isFolder(chosen)) {
                MessageDlgText(nullptr, LoadResString(rsProgramEnds), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                throw EProgramTerminated();
            }
            c.CommonFilesPath = WithTrailingSlash(chosen);
        }
    }

    // The user settings folder.
    c.FUserSettingsPath = UserSettingsPathFor(c.CommonFilesPath, ProcessIdentity().UserDomainKey);
    if (!isFolder(c.FUserSettingsPath) && isFolder(c.CommonFilesPath)) {
        QString reason;
        if (!CreateFolderPath(c.FUserSettingsPath, &reason)) {
            const QString failure = SafeFormat(LoadResString(rsFolderNotCreated), {c.FUserSettingsPath}) +
                                    QStringLiteral(" (") + reason + QLatin1Char(')');
            MessageDlgText(nullptr,
                           failure + kLineBreak +
                               SafeFormat(LoadResString(rsUserFolderRights),
                                          {QStringLiteral("Zevara"), c.CommonFilesPath + QStringLiteral("User")}),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpUserFolderRights);
        }
    }

    c.CurrAdminIniFileName = c.CommonFilesPath + QStringLiteral("admin.ini");
    guarded("Global Cfg", [&] {
        if (QFileInfo::exists(c.CurrAdminIniFileName))
            c.LoadGlobalCfgFromIni();
        else
            c.ApplyFirstRunDefaults();
    });

    guarded("User Cfg", [&] { c.LoadUserSettings(); });
    c.LoadFtiStopWordsList();
    WriteStartLog(QStringLiteral("...TConfiguration.Create"));
    return config;
}

std::unique_ptr<TConfiguration> StartConfiguration(const QString& programFolder)
{
    InstallLogStampProvider([] { return GetSaveStamp(true); });
    GetProgramTempDir();
    const QString folder =
        programFolder.isEmpty() ? WithTrailingSlash(QCoreApplication::applicationDirPath()) : programFolder;
    ApplyLocalIniRegistryPath(folder);
    std::unique_ptr<TConfiguration> config = TConfiguration::Create(folder);
    SetConfiguration(config.get());
    InstallConfigurationProviders();
    return config;
}

}  // namespace zv
