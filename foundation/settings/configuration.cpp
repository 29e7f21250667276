#include "foundation/settings/configuration.h"

#include <mutex>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/platform/accounts.h"
#include "foundation/admin_password.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/pdf_owner_password.h"
#include "foundation/settings/project_sub_path.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/form_environment.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// ---------------------------------------------------------------- module variables

QString RegistryRoot = QString::fromLatin1(kDefaultRegistryRoot);
QString SettingsKey = RegistryRoot + QStringLiteral("Settings");
QString ComponentSettingsKey = RegistryRoot + QStringLiteral("Component Settings\\");
QString ArchiveStatusKey = RegistryRoot + QStringLiteral("ArchiveStatus\\");
QString ApplicationsKey = RegistryRoot + QStringLiteral("Applications\\");
QString WorkFolder;
bool AdminActive = false;
bool DevActive = false;
const QString AdminServerExeName = QStringLiteral("zeadmin.exe");
QStringList StartLogList;
int ProgressStep = 0;
QString DatabaseFileFilter;

namespace {

// The source of the macro files' pass phrase when admin.ini does not name one. Installations
// that exchange enciphered macro files must share it, so it never changes; files enciphered
// under it are obfuscated, not protected.
constexpr char kDefaultMacroPassPhraseSource[] = "{5E0B7C1A-93D4-4F62-B8A1-2C7D9E4F6A30}";
constexpr int kMacroPassPhraseScrambleAmount = 71;

// The macro pass phrase's setting as set (empty: the built-in default) and its scrambled form.
struct MacroPassPhrase {
    QString source;
    QByteArray value = ScrambleAnsi(QByteArray(kDefaultMacroPassPhraseSource), kMacroPassPhraseScrambleAmount);
};

MacroPassPhrase& macroPassPhrase()
{
    static MacroPassPhrase phrase;
    return phrase;
}

TConfiguration* g_configuration = nullptr;

// The documents folder of the user, without trailing "/"; empty when unknown.
QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The default folder of new documents: the documents folder + "Zevara/" with the macro tokens.
QString defaultDocumentPath()
{
    const QString documents = documentsFolder();
    const QString base = documents.isEmpty() ? QStringLiteral("{OS:MyFiles}/") : documents + QLatin1Char('/');
    return base + QStringLiteral("Zevara/") + ProjectSubPath() + QLatin1Char('/');
}

// The text of a small text file from outside, in the encoding DetectTextEncoding decides.
QString readTextFile(const QString& fileName, bool& ok)
{
    QString text;
    ok = LoadTextFromFile(fileName, text);
    return text;
}

// The lines of a text as a string list keeps them: a final line break ends the last line.
QStringList textLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The part of a folder with macro tokens before its first "{".
QString folderBeforeTokens(const QString& path)
{
    const qsizetype brace = path.indexOf(QLatin1Char('{'));
    return brace < 0 ? path : path.left(brace);
}

}  // namespace

void SetRegistryRoot(const QString& root)
{
    RegistryRoot = root;
    SettingsKey = root + QStringLiteral("Settings");
    ComponentSettingsKey = root + QStringLiteral("Component Settings\\");
    ArchiveStatusKey = root + QStringLiteral("ArchiveStatus\\");
    ApplicationsKey = root + QStringLiteral("Applications\\");
}

QByteArray MacroCipherPassPhrase()
{
    return macroPassPhrase().value;
}

QString SetMacroCipherPassPhraseSource(const QString& source)
{
    const QByteArray bytes = source.isEmpty() ? QByteArray(kDefaultMacroPassPhraseSource) : toAnsi(source);
    macroPassPhrase().value = ScrambleAnsi(bytes, kMacroPassPhraseScrambleAmount);
    return std::exchange(macroPassPhrase().source, source);
}

void ResetCommonModuleVariables()
{
    StartLogList.clear();
    RegistryRoot.clear();
    SettingsKey.clear();
    ComponentSettingsKey.clear();
    ArchiveStatusKey.clear();
    ApplicationsKey.clear();
    WorkFolder.clear();
    DatabaseFileFilter.clear();
}

QString WithTrailingSlash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString DefaultCommonFilesPath()
{
    const QString documents = documentsFolder();
    return (documents.isEmpty() ? QDir::homePath() : documents) + QStringLiteral("/Zevara Ixa/Gemeinsame Dateien/");
}

QString CurrentCommonFilesPath()
{
    const TConfiguration* config = Configuration();
    return config ? config->CommonFilesPath : DefaultCommonFilesPath();
}

// ---------------------------------------------------------------- TConfiguration

TConfiguration::TConfiguration()
{
    ApplyDefaults();
}

TConfiguration::~TConfiguration() = default;

TConfigurationSnapshot TConfiguration::Snapshot() const
{
    // The constructor is private, so make_shared cannot reach it.
    return TConfigurationSnapshot(new TConfiguration(*this));
}

void TConfiguration::ApplyDefaults()
{
    static_cast<TComputerSettings&>(*this) = TComputerSettings{};
    static_cast<TUserSettings&>(*this) = TUserSettings{};
    static_cast<TArchiveSettings&>(*this) = TArchiveSettings{};
    static_cast<TMakerSettings&>(*this) = TMakerSettings{};
    static_cast<TDetectedSettings&>(*this) = TDetectedSettings{};
    static_cast<TRunState&>(*this) = TRunState{};
    MenuCustomizing = true;

    CommonFilesPath = DefaultCommonFilesPath();
    ApplyAllUsersDefaults();
    archiveArchFilePath = generalDocumentPath;
    CurrLanguage = LoadResString(rsAutomatic);
    LayoutFile = LoadResString(rsAutomatic);
    FUserSettingsPath = UserSettingsPathFor(CommonFilesPath, ProcessIdentity().UserDomainKey);
    CurrAdminIniFileName = CommonFilesPath + QStringLiteral("admin.ini");
    ResetArchiveSettings();
}

void TConfiguration::ApplyAllUsersDefaults()
{
    static_cast<TAllUsersSettings&>(*this) = TAllUsersSettings{};
    generalDocumentPath = defaultDocumentPath();
    generalArchFilePath = generalDocumentPath;
    UserSignatureOptions.UserName = ProcessIdentity().DomainUserName;
}

void TConfiguration::ApplyFirstRunDefaults()
{
    QString common = CommonFilesPath;
    while (common.endsWith(QLatin1Char('/')))
        common.chop(1);
    const QFileInfo parent(QFileInfo(common).path());
    if (parent.fileName().compare(QLatin1String("Zevara Ixa"), Qt::CaseInsensitive) != 0 || !parent.isDir())
        return;
    const bool german = CurrUsingGermanResources();
    const QString root = parent.filePath() + QLatin1Char('/');
    const QString tokens = QLatin1Char('/') + ProjectSubPath() + QLatin1Char('/');
    const QString documents = root + (german ? QStringLiteral("Dokumente") : QStringLiteral("Documents"));
    QDir().mkpath(documents);
    generalDocumentPath = documents + tokens;
    const QString archived =
        root + (german ? QStringLiteral("Archivierte Dokumente") : QStringLiteral("Archived Documents"));
    QDir().mkpath(archived);
    generalArchFilePath = archived + tokens;
}

void TConfiguration::ResetArchiveSettings()
{
    ArchiveOpt_Document = false;
    ArchiveOpt_DocArch = false;
    ArchiveOpt_ProtectedActions = false;
}

void TConfiguration::SetAdminPass(const QString& password)
{
    FCryptAdminPass = HashAdminPassword(password);
}

bool TConfiguration::CheckAdminPassword(const QString& typed)
{
    if (!VerifyAdminPassword(FCryptAdminPass, typed))
        return false;
    if (!IsAdminPasswordHash(FCryptAdminPass))
        FCryptAdminPass = HashAdminPassword(typed);
    return true;
}

QString TConfiguration::LanUpdateInfFileName() const
{
    if (!QFileInfo(CommonFilesPath).isDir())
        throw EZeError(LoadResString(rsCommonFilesFolderMissing));
    return CommonFilesPath + QStringLiteral("LanUpdate/ze7.inf");
}

QString TConfiguration::DataPathArchives() const
{
    return CommonFilesPath + QStringLiteral("Archive/");
}

QString TConfiguration::DocumentPath() const
{
    return ArchiveOpt_Document ? archiveDocumentPath : generalDocumentPath;
}

QString TConfiguration::FileNameSyntax() const
{
    return ArchiveOpt_Document ? archiveFileNameSyntax : generalFileNameSyntax;
}

bool TConfiguration::DefaultForExistingFile() const
{
    return ArchiveOpt_Document ? archiveDefaultForExistingFile : generalDefaultForExistingFile;
}

bool TConfiguration::AllowEditFilename() const
{
    return ArchiveOpt_Document ? archiveAllowEditFilename : generalAllowEditFilename;
}

QString TConfiguration::ArchFilePath() const
{
    return ArchiveOpt_DocArch ? archiveArchFilePath : generalArchFilePath;
}

bool TConfiguration::ArchFileCompress() const
{
    return ArchiveOpt_DocArch ? archiveArchFileCompress : generalArchFileCompress;
}

TImpFileOperation TConfiguration::ArchFileOperation() const
{
    return ArchiveOpt_DocArch ? archiveArchFileOperation : generalArchFileOperation;
}

const QStringList& TConfiguration::ProtectedActions() const
{
    return ArchiveOpt_ProtectedActions ? archiveProtectedActions : generalProtectedActions;
}

TMobileConnectionMode TConfiguration::MobileConnectionMode() const
{
    return MobileAllowConnection ? mcmZEClient : mcmNone;
}

QString TConfiguration::GetGlobalLogFileName(bool createDir, const QString& name) const
{
    if (CommonFilesPath.isEmpty() || !QFileInfo(CommonFilesPath).isDir())
        return {};
    const QString folder = CommonFilesPath + QStringLiteral("Logs");
    if (createDir && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".log");
}

QString TConfiguration::GetUserLogFileName(const QString& name, bool makeUnique) const
{
    const QString folder =
        UserSettingsPathFor(CommonFilesPath, ProcessIdentity().UserDomainKey) + QStringLiteral("Logs");
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    QString fileName = folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".log");
    if (makeUnique)
        MakeFileNameUnique(fileName);
    return fileName;
}

QString TConfiguration::GetRegistryIniFileName(const QString& ext) const
{
    if (TerminalServerMode && !CommonFilesPath.isEmpty())
        return FUserSettingsPath + QStringLiteral("Terminalserver") + ext;
    return {};
}

bool TConfiguration::FileIsInDocumentOrDocarchPath(const QString& fileName) const
{
    for (const QString& path : {DocumentPath(), ArchFilePath()}) {
        const QString folder = folderBeforeTokens(path);
        if (!folder.isEmpty() && IsFileInFolder(fileName, folder, true))
            return true;
    }
    return false;
}

void TConfiguration::LoadFtiStopWordsList()
{
    FFtiStopWordsFileName =
        CommonFilesPath + (FtiUseSearchwords ? QStringLiteral("searchword.lst") : QStringLiteral("stopword.lst"));
    FtiStopWordsStr = QStringLiteral(".");
    if (!QFileInfo::exists(FFtiStopWordsFileName))
        return;
    bool ok = false;
    const QString text = readTextFile(FFtiStopWordsFileName, ok);
    if (!ok) {
        WriteErrorLog(QStringLiteral("Stoppwortliste nicht lesbar: ") + FFtiStopWordsFileName);
        return;
    }
    for (const QString& line : textLines(text))
        FtiStopWordsStr += line + QLatin1Char('.');
}

QString TConfiguration::UserSettingsPathFor(const QString& commonFilesPath, const QString& accountFolderName)
{
    return WithTrailingSlash(commonFilesPath) + QStringLiteral("User/") + accountFolderName + QLatin1Char('/');
}

bool TConfiguration::CurrUsingGermanResources()
{
    return LoadResString(rsLanguageCode2) == QLatin1String("DE");
}

TProgramLanguage TConfiguration::CurrProgramLanguage()
{
    return ProgramLanguageFromCode(LoadResString(rsLanguageExt));
}

// ---------------------------------------------------------------- the run's object

TConfiguration* Configuration()
{
    return g_configuration;
}

const TConfiguration& ConfigurationOrDefaults()
{
    static const TConfiguration defaults;
    return g_configuration ? *g_configuration : defaults;
}

QString ProductWebAddress()
{
    const QString address = ConfigurationOrDefaults().MakerWebAddress.trimmed();
    return address.isEmpty() ? QStringLiteral("https://www.zevara.de") : address;
}

TConfiguration* SetConfiguration(TConfiguration* config)
{
    TConfiguration* previous = g_configuration;
    g_configuration = config;
    return previous;
}

namespace {

struct RunSignatureLocationState {
    std::mutex mutex;
    QString location;
};

RunSignatureLocationState& runSignatureLocation()
{
    static RunSignatureLocationState state;
    return state;
}

}  // namespace

QString RunSignatureLocation()
{
    RunSignatureLocationState& state = runSignatureLocation();
    const std::lock_guard lock(state.mutex);
    return state.location;
}

QString InstallRunSignatureLocation(const QString& location)
{
    RunSignatureLocationState& state = runSignatureLocation();
    const std::lock_guard lock(state.mutex);
    return std::exchange(state.location, location);
}

void InstallConfigurationProviders()
{
    const TConfiguration* run = Configuration();
    InstallErrorLogFileNameProvider([snapshot = run ? run->Snapshot() : nullptr] {
        return snapshot ? snapshot->GetGlobalLogFileName(true, QStringLiteral("Error")) : QString();
    });
    // The PDF protection of the OCR worker asks for its owner password as well, and its signature
    // for the location.
    InstallPdfOwnerPasswordFile(run ? run->CurrAdminIniFileName : QString());
    InstallRunSignatureLocation(run ? run->SignatureLocation : QString());
    InstallErrorFooterProvider([] {
        const TConfiguration* config = Configuration();
        return config ? config->ErrorMessageEx : QString();
    });
    InstallFormEnvironmentProvider([]() -> std::optional<TFormEnvironment> {
        const TConfiguration* config = Configuration();
        if (!config)
            return std::nullopt;
        TFormEnvironment env;
        env.userSettingsPath = config->UserSettingsPath();
        env.computerName = ProcessIdentity().WinComputerName;
        env.allowEventScripting = config->AllowEventScripting;
        env.menuCustomizing = config->MenuCustomizing;
        env.languageIniFile = config->LanguageIniFile;
        const TCfgParams* params = CfgParams();
        env.auditorMode = params && params->AuditorMode;
        env.programFolder = ProcessIdentity().ProgramPath;
        return env;
    });
}

}  // namespace zv
