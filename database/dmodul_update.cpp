#include "database/dmodul_update.h"

#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "database/dmodul.h"
#include "foundation/confirmations.h"
#include "foundation/download_status_callback.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/language_file.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/automation.h"
#include "foundation/platform/file_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry.h"
#include "foundation/settings/registry_routines.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The texts handed to the updater in webupdate.ini [Strings]; each id is the key it is written
// under, so that a language file translates the updater's texts as well.
ZV_RESTEXT(rsSoftwareUpdate, "Softwareaktualisierung");
ZV_RESTEXT(rsbtnStart, "S&tarten");
ZV_RESTEXT(rsmsgCancel, "Möchten Sie wirklich abbrechen?");
ZV_RESTEXT(rsbtnExit, "&Verlassen");
ZV_RESTEXT(rsbtnNext, "&Weiter");
ZV_RESTEXT(rsmsgPleaseQuitZE, "Beenden Sie jetzt bitte den Zevara.");
ZV_RESTEXT(rsbtnInstall, "&Installieren");
ZV_RESTEXT(rsbtnUpdate, "&Update");
ZV_RESTEXT(rsDownloadingFiles, "Lade Dateien");
ZV_RESTEXT(rsPricelist, "Preisliste");
ZV_RESTEXT(rsPriceInfo, "Preisinformation");
ZV_RESTEXT(rswupdWelcome,
           "Stellen Sie bitte sicher, dass eine Internet-Verbindung besteht.#13Stellen Sie sicher, dass Sie "
           "Schreibrechte im Programmverzeichnis besitzen. Melden Sie sich ggf. als Windows-Administrator an.\r"
           "Klicken Sie anschließend auf \"%s\", um mit der Updateprüfung zu beginnen...");
ZV_RESTEXT(rswupdNewFilesFound, "Neue Dateien gefunden.");
ZV_RESTEXT(rswupdNewVersionFound, "Neue Version gefunden:");
ZV_RESTEXT(rswupdNewVersion, "Neue Version");
ZV_RESTEXT(rswupdNoNewVersionAvail, "Keine neue Version verfügbar.");
ZV_RESTEXT(rswupdNewVersionAvail, "Neue Version verfügbar");
ZV_RESTEXT(rswupdCurrentVersion, "Aktuelle Version");
ZV_RESTEXT(rswupdNoUpdateOnServer, "Kein Update vorhanden auf Server ...");
ZV_RESTEXT(rswupdCannotConnect, "Konnte den Updateserver nicht erreichen oder");
ZV_RESTEXT(rswupdWhatsNew, "Neuigkeiten:");
ZV_RESTEXT(rswupdComponentsAvail, "Verfügbare Anwendungskomponenten");
ZV_RESTEXT(rswupdCurrentProgress, "Aktuelle Datei \"%0:s\" (%1:s von %2:s)");
ZV_RESTEXT(rswupdTotalProgress, "Gesamtfortschritt (%0:s von %1:s)");
ZV_RESTEXT(rswupdUpdateComplete, "Alle Dateien wurden geladen.");
ZV_RESTEXT(rswupdRestartInfo, "Zevara beenden und das Update installieren.");
ZV_RESTEXT(rsmsgAlreadyInstalled, "%s ist bereits installiert.");
ZV_RESTEXT(rsmsgWinAdminRequired, "Windows-Administratorrechte erforderlich.");

ZV_RESTEXT(rsPossibleCauses, "Mögliche Ursachen:");
ZV_RESTEXT(rsCauseUpdateRunning, "- Ein neues Update wird gerade eingespielt");
ZV_RESTEXT(rsCauseNotConnected, "- Ihr Rechner ist nicht mit dem Internet verbunden");
ZV_RESTEXT(rsCauseProxy, "- Falsche Proxy-Einstellungen");
ZV_RESTEXT(rsCauseSeeHelp, "- Siehe ");

const QString kLanguageVersionKey = QStringLiteral("ProgramVersion");

TProgramWindowActivator& windowActivator()
{
    static TProgramWindowActivator activator = [](const QString& programFile) {
        return ActivateProgramWindow(programFile);
    };
    return activator;
}

const TConfiguration* config()
{
    return Configuration();
}

QString makerSetting(QString TMakerSettings::*member)
{
    const TConfiguration* c = config();
    return c ? c->*member : QString();
}

bool isLanguageFile(const QString& fileName)
{
    const QString program = QFileInfo(LanguageProgramFile()).fileName() + u'.';
    const QString name = QFileInfo(fileName).fileName();
    return name.size() == program.size() + 2 && name.startsWith(program);
}

// The version information's values that decide the update.
struct UpdaterVersionInfo {
    bool newerNeeded = false;
    QString downloadUrl;
};

UpdaterVersionInfo readVersionInfo(const QString& updater)
{
    const QString versionFile = DownloadWebupdateVersionIni();
    const TMemIniFile ini(versionFile);
    QFile::remove(versionFile);
    const QString section = QString::fromLatin1(kUpdaterFileName);
    UpdaterVersionInfo info;
    info.downloadUrl = ini.ReadString(section, QStringLiteral("DownloadURL"), {});
    if (!QFileInfo::exists(updater)) {
        info.newerNeeded = true;
        return info;
    }
    // Only this program's own file carries a version here; an updater without one counts as
    // the lowest version.
    QString present = GetFileVersionText(updater, true);
    if (present.isEmpty())
        present = QStringLiteral("0.0.0.0");
    info.newerNeeded =
        IsVersionGreater(ini.ReadString(section, QStringLiteral("Version"), QStringLiteral("0.0.0.0")), present);
    return info;
}

// Fetches the newer updater (from an https address only) and deletes it again: no downloaded
// program counts as present, since no maker's code signature can be checked for programs here.
// Then the file-not-found notice for it; without an updater beside the program the check ends.
void refreshUpdater(const QString& updater, const QString& downloadUrl)
{
    const QString target = WorkFolder + QString::fromLatin1(kUpdaterFileName);
    if (downloadUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        try {
            TDownloadStatusCallback progress(
                SafeFormat(LoadResString(rsUpdatingFile), {QString::fromLatin1(kUpdaterFileName)}));
            CopyUrlToFile(downloadUrl, target, &progress);
        } catch (const std::exception& e) {
            WriteErrorLog(QString::fromUtf8(e.what()));
        }
    }
    QFile::remove(target);
    ShowFileNotFound(target);
    if (!QFileInfo::exists(updater))
        throw EZeError(SafeFormat(LoadResString(rsFileNotFound), {updater}));
}

// One [Strings] entry: the key and the text written under it.
struct UpdaterText {
    const char* key;
    const ResText& text;
};

const UpdaterText kUpdaterTexts[] = {
    {"rsSoftwareUpdate", rsSoftwareUpdate},
    {"rserrFileNotFound", rsFileNotFound},
    {"rserrFileDownload", rserrFileDownload},
    {"rsbtnStart", rsbtnStart},
    {"rsbtnCancel", rsMsgDlgAbort},
    {"rsmsgCancel", rsmsgCancel},
    {"rserrUserCancel", rserrUserCancel},
    {"rsbtnExit", rsbtnExit},
    {"rsbtnNext", rsbtnNext},
    {"rsmsgPleaseQuitZE", rsmsgPleaseQuitZE},
    {"rsbtnInstall", rsbtnInstall},
    {"rsbtnUpdate", rsbtnUpdate},
    {"rsDownloadingFiles", rsDownloadingFiles},
    {"rsPricelist", rsPricelist},
    {"rsPriceInfo", rsPriceInfo},
    {"rswupdWelcome", rswupdWelcome},
    {"rswupdNewFilesFound", rswupdNewFilesFound},
    {"rswupdNewVersionFound", rswupdNewVersionFound},
    {"rswupdNewVersion", rswupdNewVersion},
    {"rswupdNoNewVersionAvail", rswupdNoNewVersionAvail},
    {"rswupdNewVersionAvail", rswupdNewVersionAvail},
    {"rswupdCurrentVersion", rswupdCurrentVersion},
    {"rswupdNoUpdateOnServer", rswupdNoUpdateOnServer},
    {"rswupdCannotConnect", rswupdCannotConnect},
    {"rswupdWhatsNew", rswupdWhatsNew},
    {"rswupdComponentsAvail", rswupdComponentsAvail},
    {"rswupdCurrentProgress", rswupdCurrentProgress},
    {"rswupdTotalProgress", rswupdTotalProgress},
    {"rswupdUpdateComplete", rswupdUpdateComplete},
    {"rswupdRestartInfo", rswupdRestartInfo},
    {"rsmsgAlreadyInstalled", rsmsgAlreadyInstalled},
    {"rsmsgWinAdminRequired", rsmsgWinAdminRequired},
};

// Writes the updater's exchange file (an existing one deleted first). A line break cannot stand
// in an INI value, so a carriage return of a text is written as "#13", the updater's own mark for
// it. Raises what the INI class raises, and the file error when an old file cannot be deleted
// (the INI class would load it and write its entries back).
void writeUpdateIni(const QString& fileName)
{
    if (QFileInfo::exists(fileName) && !ShellDeleteFiles(fileName, false, false, false))
        throw EZeError(LastSystemErrorMessage());
    const TConfiguration* c = config();
    const QString programPath = ProcessIdentity().ProgramPath;
    TMemIniFile ini(fileName);
    const QString update = QStringLiteral("Update");
    ini.WriteString(update, QStringLiteral("TmpPath"), WorkFolder);
    ini.WriteString(update, QStringLiteral("ZeVersion"), ProcessIdentity().ProgramVersion);
    ini.WriteString(update, QStringLiteral("ZeBit"), QStringLiteral("64"));
    ini.WriteBool(update, QStringLiteral("ShowStartPage"), false);
    ini.WriteBool(update, QStringLiteral("UseHTTPS"), true);
    const QString variables = QStringLiteral("Variables");
    ini.WriteString(variables, QStringLiteral("rsLanguageExt"), LoadResString(rsLanguageExt));
    ini.WriteString(variables, QStringLiteral("ProgramPath"), programPath);
    ini.WriteString(variables, QStringLiteral("ExeName"), LanguageProgramFile());
    ini.WriteString(variables, QStringLiteral("CommonFilesPath"), c ? c->CommonFilesPath : QString());
    const QString strings = QStringLiteral("Strings");
    for (const UpdaterText& entry : kUpdaterTexts) {
        QString text = LoadResString(entry.text);
        text.replace(u'\r', QStringLiteral("#13")).replace(u'\n', QStringLiteral("#13"));
        ini.WriteString(strings, QLatin1String(entry.key), text);
    }
    ini.WriteString(strings, QStringLiteral("rserrOverwriteFile_CloseFileIfOpened"),
                    LoadResString(rsCouldNotOverwrite) + u' ' + LoadResString(rsCloseFileIfOpen));
    ini.UpdateFile();
}

}  // namespace

TProgramWindowActivator InstallProgramWindowActivator(TProgramWindowActivator activator)
{
    return std::exchange(windowActivator(), std::move(activator));
}

QString LanguageProgramFile()
{
    return ProcessIdentity().ProgramPath + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString LanguageFileName(const QString& twoLetterCode)
{
    return LanguageProgramFile() + u'.' + twoLetterCode;
}

namespace {

QString languageChoiceFullKey()
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + QLatin1String(kLanguageChoiceKey);
}

}  // namespace

void LoadChosenLanguage()
{
    const QString choice = RegistryReadString(HKEY_CURRENT_USER, QLatin1String(kLanguageChoiceKey),
                                              LanguageProgramFile(), {});
    if (choice.isEmpty() || choice.compare(QLatin1String(kLanguageChoiceBuiltIn), Qt::CaseInsensitive) == 0)
        return;
    QHash<QString, QString> texts;
    try {
        texts = ReadLanguageFile(LanguageFileName(choice));
    } catch (const std::exception& e) {
        // A file that cannot be read counts as one without the validation marker, so that the
        // check refuses the choice.
        WriteErrorLog(QString::fromUtf8(e.what()));
    }
    // A text the file lacks would read as the built-in German one: a missing language name
    // would let the check take the file for German and skip it, a missing marker would pass.
    texts.insert(QLatin1String(rsResourceValidate.id), texts.value(QLatin1String(rsResourceValidate.id)));
    if (!texts.contains(QLatin1String(rsLanguageExt.id)))
        texts.insert(QLatin1String(rsLanguageExt.id), choice);
    SetLanguageTexts(std::move(texts));
}

void ValidateLanguageResources()
{
    if (LoadResString(rsLanguageExt) == QLatin1String("DEU"))
        return;
    int error = 0;
    QString languageFile;
    if (LoadResString(rsResourceValidate) != QLatin1String("untResStrResourceValidate")) {
        error = 1;
    } else if (LoadResString(rsLanguageCode2).size() != 2) {
        error = 2;
    } else {
        languageFile = LanguageFileName(LoadResString(rsLanguageCode2));
        if (!FileVersionIsProgramVersion(languageFile))
            error = 3;
    }
    if (error == 0)
        return;
    try {
        MessageDlgText(nullptr,
                       LoadResString(rsIncompatibleLanguageFile) + u'\n' + languageFile + u'\n' +
                           QStringLiteral("Error ") + QString::number(error),
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    } catch (const std::exception& e) {
        WriteErrorLog(QString::fromUtf8(e.what()));
    }
    try {
        if (!RegistryWriteString(HKEY_CURRENT_USER, QLatin1String(kLanguageChoiceKey), LanguageProgramFile(),
                                 QLatin1String(kLanguageChoiceBuiltIn)))
            throw EZeError(QString());
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Error write ") + languageChoiceFullKey());
    }
    throw EProgramTerminated();
}

void InstallLanguageResourceCheck()
{
    InstallLanguageResourceValidator([] {
        LoadChosenLanguage();
        ValidateLanguageResources();
    });
}

bool FileVersionIsProgramVersion(const QString& fileName)
{
    const QString program = ProcessIdentity().ProgramVersion;
    if (!isLanguageFile(fileName))
        return !program.isEmpty() && GetFileVersionText(fileName, true) == program;
    try {
        return ReadLanguageFile(fileName).value(kLanguageVersionKey).trimmed() == program;
    } catch (const std::exception&) {
        return false;
    }
}

QString GetWebupdateURL(bool withVersionPath)
{
    QString url = QStringLiteral("https://") + makerSetting(&TMakerSettings::MakerUpdateHost) + QStringLiteral("/ixa/");
    if (withVersionPath)
        url += QStringLiteral("%1.0/").arg(ProcessIdentity().ProgramVersionNumbers[0]);
    return url;
}

QString DownloadWebupdateVersionIni()
{
    const QString localFile = WorkFolder + QStringLiteral("webupdateversion.ini");
    if (QFileInfo::exists(localFile))
        ShellDeleteFiles(localFile, false, false, true);
    try {
        if (makerSetting(&TMakerSettings::MakerUpdateHost).isEmpty())
            throw EZeError(SafeFormat(LoadResString(rsDownloadError),
                                      {kDownloadFailure, GetWebupdateURL(false) + QStringLiteral("webupdate/webupdateversion.ini")}));
        CopyUrlToFile(GetWebupdateURL(false) + QStringLiteral("webupdate/webupdateversion.ini"), localFile);
    } catch (const std::exception& e) {
        QString message = QString::fromUtf8(e.what()) + QStringLiteral(" (DownloadWebupdateVersionIni)");
        if (TConfiguration::CurrUsingGermanResources())
            message += QStringLiteral("\n\n") + LoadResString(rsPossibleCauses) + u'\n' +
                       LoadResString(rsCauseUpdateRunning) + u'\n' + LoadResString(rsCauseNotConnected) + u'\n' +
                       LoadResString(rsCauseProxy) + u'\n' + LoadResString(rsCauseSeeHelp) +
                       makerSetting(&TMakerSettings::MakerDownloadHelpUrl);
        throw EZeError(message);
    }
    if (!QFileInfo::exists(localFile))
        throw EZeError(SafeFormat(LoadResString(rserrFileDownload), {localFile}));
    return localFile;
}

void ClientSoftwareUpdate()
{
    const QString updater = ProcessIdentity().ProgramPath + QString::fromLatin1(kUpdaterFileName);
    if (windowActivator() && windowActivator()(updater))
        return;
    TDModul* module = DModul();
    if (module && module->DocArchive() && !module->DocArchive()->CanClose()) {
        ShowFtiUpdateBusy(nullptr, false);
        return;
    }
    if (MessageDlgTitled(nullptr, LoadResString(rsInternetConnectionTitle), LoadResString(rsInternetConnectionQuestion),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0,
                         TMsgDlgBtn::mbOK) != mrOk)
        return;
    {
        const WaitCursor hourglass;
        const UpdaterVersionInfo info = readVersionInfo(updater);
        if (info.newerNeeded)
            refreshUpdater(updater, info.downloadUrl);
    }
    const QString updateIni = WorkFolder + QStringLiteral("webupdate.ini");
    try {
        writeUpdateIni(updateIni);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()) + u'\n' + LoadResString(rsNoAccessRightsHint));
        return;
    }
    // Two arguments, passed as they stand, so that the work folder arrives as one whatever it
    // holds: the work folder and the developer switch. The updater runs on its own; nothing
    // waits for it.
    TProcessInformation started;
    const int error = SpawnProgram({updater, WorkFolder, DevActive ? QStringLiteral("1") : QStringLiteral("0")}, {},
                                   false, started);
    if (error != 0)
        ShowErrorMessage(SafeFormat(LoadResString(rsStartFailed), {error, updater}));
}

void OpenWelcomeWebsite(bool firstRun)
{
    const QString address = makerSetting(&TMakerSettings::MakerWelcomePageUrl);
    if (address.isEmpty())
        return;
    QString url = address + BuildWebUpdateQuery();
    if (firstRun)
        url += QStringLiteral("&Page=welcome");
    ShellOpenFile(url, true);
}

}  // namespace zv
