#pragma once

// The process-wide configuration object and the module variables that go with it.
//
// The options come from four scopes, each kept in its own store: the computer (the machine
// registry and registry.ini), all users (admin.ini in the common files folder), the user
// (Settings.ini and the user's registry or Terminalserver.ini) and the open archive. The fields
// of each scope are grouped in one base struct below, so that the scope of a field is plain from
// where it is declared and the defaults of one scope can be restored on their own. Readers use
// the fields directly.
//
// Paths in this object use "/" and folders end with "/".
//
// Thread rule: written and read on the main thread; workers read their snapshot. A worker
// thread (import, OCR, scheduler, ...) receives a TConfigurationSnapshot when it is created on
// the main thread and reads only that, never Configuration(): the user may open another archive
// or reload admin.ini while it runs.

#include <bitset>
#include <memory>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include "foundation/exceptions.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "foundation/settings/registry.h"

namespace zv {

class TCustomIniFile;

ZV_RESTEXT(rsCommonFilesFolderMissing, "Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden.");

ZV_RESTEXT(rsSynchronArchive, "Synchronarchiv");

// ---------------------------------------------------------------- module variables

// Registry path below the root keys under which every computer and user value lies.
extern QString RegistryRoot;
// RegistryRoot + "Settings".
extern QString SettingsKey;
// RegistryRoot + "Component Settings\", + "ArchiveStatus\", + "Applications\".
extern QString ComponentSettingsKey;
extern QString ArchiveStatusKey;
extern QString ApplicationsKey;
// The program's work folder with trailing "/"; set at start-up by the program folders.
extern QString WorkFolder;
// Administrator mode and developer mode are on.
extern bool AdminActive;
extern bool DevActive;
// Program file of the elevated administration server (never started here).
extern const QString AdminServerExeName;
// Lines of the start-up trace with their timings.
extern QStringList StartLogList;
// Number of the start-up or shutdown step in progress.
extern int ProgressStep;
// Filter of the open dialogs for database files.
extern QString DatabaseFileFilter;

// The registry root an installation uses unless local.ini moves it.
inline constexpr char kDefaultRegistryRoot[] = "SOFTWARE\\Brevant\\Zevara Ixa\\";

// The time server asked for the confirmed date (retention periods, the options' time-server test,
// the system information): a public NTP pool.
inline constexpr char kDefaultTimeServer[] = "pool.ntp.org";

// The unpacked size an archive may reach when admin.ini [Secure] MaxUnzipSizeMB sets none.
inline constexpr int kDefaultMaxUnzipSizeMB = 4096;

// The OEM code page (that of a German Windows system) into which texts for programs that read OEM
// bytes are converted when admin.ini [Install] OemCodePage sets none.
inline constexpr int kDefaultOemCodePage = 850;

// The program maker's firm unless the installation names another.
inline constexpr char kDefaultMakerFirm[] = "Brevant";

// How the full-text index takes a document when admin.ini [FullTextIndex] CreateMode sets nothing:
// its fields, its file's properties and its file's text.
inline constexpr TFtiCreateMode kDefaultFtiMode = fcmDbFile;

// Sets RegistryRoot and the keys derived from it.
void SetRegistryRoot(const QString& root);

// The pass phrase under which macro files are enciphered: the scrambled form of the macro
// pass-phrase setting (admin.ini [Secure] "MacroCipherPassPhrase", built-in default when
// missing). Never logged.
QByteArray MacroCipherPassPhrase();
// Rebuilds MacroCipherPassPhrase from a setting's text; empty restores the built-in default.
// Returns the previous setting's text (empty for the built-in default).
QString SetMacroCipherPassPhraseSource(const QString& source);

// Clears the module's text variables and the start-up trace, as at the end of a run.
void ResetCommonModuleVariables();

// ---------------------------------------------------------------- scopes

// Computer scope: the machine registry, overridden by registry.ini.
struct TComputerSettings {
    bool FirstRun = false;
    QString CommonFilesPath;              // computed default; always with trailing "/"
    QString DefaultDocDatabase;
    QString DefaultApplDatabase;
    QString DefaultContactDB;
    QString SyncDocDatabase;
    QString SyncApplDatabase;
    QString SyncContactDatabase;
    bool AutoCAD = false;
    bool MegaCAD = false;
    TOcrSoftware OcrSoftware = ocrNone;
    int OcrLanguage = 2048;
    QString OcrExeName;
    QString OcrPathName;
    QString OcrValidFormats = QStringLiteral(".pdf.bmp.jpg.jpeg.tif.tiff.");
    bool OcrPdfDirectMode = false;
    bool TerminalServerMode = false;
    bool MobileAllowConnection = false;
    QString MobileUser;
    QString MobilePasswordEncr;           // enciphered by the text cipher
    int MobilePort = 211;
    bool MobileZLib = true;
    bool MobilePC1 = true;
    bool MobileRSA = true;
    int MobileComboItemsCount = 100;
};

// All-users scope: admin.ini.
struct TAllUsersSettings {
    QString FCryptAdminPass;              // stored form of the administrator password (see AdminPass)
    bool tmpAllowRecognizeContactInArch = false;
    bool testNewPDF = true;
    bool testSimpleMove = false;
    bool testCloud = false;
    bool testRealFilesize = false;
    bool testScanAutoSize = false;
    bool MultiSelectCB = true;
    bool FirstClient = true;
    bool Inventor = false;
    bool ModuleStarkePraxis = false;
    bool QuickSelContactDB = false;
    QString LanguageIniFile;
    bool AllowColumnFiltering = false;
    QString ErrorMessageEx;
    QString PrivacyAdmin;
    bool RetentionPeriod = false;
    // "host", "host:port" or "[IPv6 address]:port" of the SNTP time server.
    QString TimeServer = QString::fromLatin1(kDefaultTimeServer);
    // The location text (a place such as town and country) that PDF signatures carry when their
    // signer names none; empty: none.
    QString SignatureLocation;
    QString HttpProxy;
    bool CreateProtocol = false;
    bool ShowDocCount = true;
    bool ShowDocCountAll = true;
    bool SysChar2WildCard = false;
    QString SearchOR = QStringLiteral("OR");
    QChar SearchExactChar = QLatin1Char('$');
    TSearchMode DefaultSearchMode = smBeginsWith;
    bool SelectContentText = false;
    int SysThreadInterval = 60000;
    int SearchTimerInterval = 700;
    bool AddNewDocidToSqlWhere = true;
    TFtiCreateMode FtiMode = kDefaultFtiMode;
    int FtiIgnoreLength = 2;
    QString FtiFileTypes = QStringLiteral(
        ".cab.doc.dxf.emf.eml.enex.epub.gz.htm.html.jar.jpg.jpeg.mht.mhtml.msg.pdf.png.qrp.tar.tgz.rtf.odf.odg.odp."
        "ods.odt.sxc.sxd.sxi.sxw.txt.tif.tiff.vcf.wmf.wpd.xls.xml.xps.oxps.zip.docx.docm.dotx.dotm.xlsx.xlsm.pptx."
        "ppsx.");
    bool FtiIndexAttachments = true;
    int FtiMaxFileSize = 2;
    bool FtiOleToTxt = true;
    bool FtiUpdOnActivate = true;
    bool FtiDeleteZeftiFile = true;
    QString FtiZeftiPath;
    bool FtiSearchLike = true;
    bool FtiIgnoreDigits = false;
    std::bitset<256> FtiCharSetEx;        // further word characters, by code 0 to 255
    bool FtiUseSearchwords = false;
    bool FtiUseAutoInc = true;
    int FtiRtfMode = 1000000;
    QString FtiSqlEngineContains = QStringLiteral("CONTAINS(%0:s, %1:s)");
    QString FtiSqlEngineFreeText = QStringLiteral("FREETEXT(%0:s, %1:s)");
    bool FtiSqlAllowFreetext = true;
    quint8 OcrExecuteTime = 254;
    bool OcrCreateBackup = true;
    QString OcrTaskOwner;
    int OcrOmniOpt = 2;
    int OcrTransymOpt = 0;
    int FtiTiffOcrTag = 9;
    int PdfOcrPrintDPI = -1;
    bool OcrAttachments = false;
    QString AzureOcrUrl;
    QString AzureOcrKey;                  // deciphered in memory
    QString AzureFormUrl;
    QString AzureFormKey;                 // deciphered in memory
    bool OptimizeShowIcon = true;
    bool ProjectPreselect = false;
    bool AllowAllProjects = true;
    bool SearchAfterOpen = true;
    int DocMaxRecords = 0;
    TStoreMenuGridMode StoreOptModeMenu = smgmUserSpec;
    TStoreMenuGridMode StoreOptModeGrid = smgmUserDBSpec;
    bool AuditJBig2Warning = false;
    QString OpenShellCommand;
    QString generalDocumentPath;          // computed default
    QString generalFileNameSyntax = QStringLiteral("{Doc:Name}");
    QString FileNameSyntaxVers =
        QStringLiteral("{Doc:FileName,FilePath}{Doc:FileName,Name}_Vers{DocVers:DocVers}.{Doc:FileName,FileExt}");
    bool DeleteOrphanedFolder = false;
    bool DeleteFileDefault = false;
    bool OpenNewDocuments = true;
    bool generalAllowEditFilename = true;
    bool generalDefaultForExistingFile = false;
    QString FileNameAllowCharEx;
    QString DocTypeIgnoreDFEF;
    QString MenuCreateDocNumber;
    QString PrevAltThumbnail;
    QString PreviewCachePath;
    bool PreviewSelFtiSearch = true;
    int WarningExecuteCount = 15;
    int QuickPdfDpi = 150;
    quint8 QuickPdfPageMode = 0;
    bool UseQuickPDF = false;
    TWebFileHandling WebFileHandling = wfhCopyToDocpath;
    bool SendToMailAllowZIP = true;
    QString DocCombinDefaultLink;
    QString AddCopyableFields;
    bool ScanCreatePDFA = false;
    TSignatureUserOptions UserSignatureOptions;  // UserName: computed default
    TBlockchainNetwork Blockchain = bcnwIxaTestnet;
    int BlockchainAutoStore = 0;
    QString BlockchainAutoStoreTaskOwner;
    bool BlockchainWebAPI = true;
    QString BlockchainRPCUser;
    QString BlockchainRPCPW;              // deciphered in memory
    QString BlockchainRPCURL;
    QString BlockchainWebAPIURL;          // base address of the network's web service
    QString BlockchainWebAPIAccount;      // the installation's account at the web service
    QString BlockchainPublisher;
    int BlockchainInputSelect = 1;
    bool BlockchainShowRawdata = false;
    int BlockchainDocFeeDocz = -1;
    quint8 ImgJPegQuality = 80;
    quint8 ImgSkewDetectWidth = 1;
    quint8 ImgSkewDetectAngle = 5;
    qint16 ImgConvBWMode = -2;
    QString generalArchFilePath;          // computed default: generalDocumentPath
    bool generalArchFileCompress = false;
    TImpFileOperation generalArchFileOperation = ifoNone;
    bool ReadMsgMail = true;
    bool CheckEmlBody = false;
    bool ImpDlgCaptureUrl = true;
    bool ImpDlgDirWatch = false;
    QString ImpSoundFile;
    QString ImpIgnoreZeExt;
    QStringList ImpFilter{QStringLiteral("~*"), QStringLiteral("backup*"), QStringLiteral("sicherungskopie von*"),
                          QStringLiteral("*_copy*"), QStringLiteral("*_vers*"), QStringLiteral("*.tmp"),
                          QStringLiteral("Thumbs.db"), QStringLiteral("desktop.ini")};
    int ImpDirInterval = 30000;
    bool ImpSpeedUp = false;
    bool ImpFindDuplicateByFileName = false;
    QString ImpConfirmDuplicate = QStringLiteral(".1.2.3.4.5.7.8.11.12.13.");
    QString ImpDefaultAppl;
    bool ImpRegApplInAutoImp = false;
    bool DirWatch = false;
    bool DwMyFiles = true;
    QString DwPathCmd;
    bool DwSubTrees = false;
    bool DwOnlyOwnerFiles = false;
    QString DwAcceptors;
    bool DwAllowCancel = true;
    int DwMaxFileListCount = 40;
    bool DwFileListEx = false;
    QStringList DwDirList;                // sorted, without duplicates
    QString DwHandledEvents = QStringLiteral(".1.2.3.4.5.");
    bool AllowEventScripting = false;
    bool AllowDangerousZeAPI = false;
    bool DefineAccessRights = true;
    bool CompareAccessRights = false;
    bool AllowEditAll = true;
    bool MsgBeforeOpenLocalCopy = true;
    bool AllowDeleteAll = true;
    bool AllowDeletePermanently = true;
    QStringList generalProtectedActions;  // "name=visibility" lines
    QStringList ProtectedControls;        // "name=visibility" lines
    bool AllowOwnerToUnlock = true;
    QStringList LockedDocuments;          // lower case
    bool ShowActUpdException = true;
    bool DBRowAccessRights = false;
    int MaxUnzipSizeMB = kDefaultMaxUnzipSizeMB;  // most an archive may unpack to; below 1: the default
    int OemCodePage = kDefaultOemCodePage;        // the OEM conversions' code page; below 1: the default
    bool wuAutoCheck = false;
    bool wuLanUpdate = false;
    int ScriptControlTimeOut = 10000;
    bool ScriptControlUseSafe = false;
};

// User scope: Settings.ini and the user's registry or Terminalserver.ini.
struct TUserSettings {
    bool OpenLastDB = true;
    QString LastOpenedDocDB;
    QString LastOpenedApplDB;
    QString LastOpenedContactDB;
    QStringList LastOpenedDocDBs;
    QString CurrLanguage;                 // computed default: "[automatisch]"
    bool TreeAutoExpand = false;
    bool MouseWheelPointedControl = true;
    bool ScrollbarModeHybrid = false;
    QString StyleName = QStringLiteral("Native");
    int RssItemCount = 8;
    QString RssUserFeed;
    bool GridOddEven = true;
    bool GridPickItemsEx = true;
    QString LayoutFile;                   // computed default: "[automatisch]"
    bool ColumnFiltering = false;
    int CellTextLineCount = 1;
    bool RecCountInGroup = true;
    bool LoadAllRecords = true;
    bool GroupsAlwaysExpand = false;
    int DropDownCount = 20;
    bool UsernameInTitle = true;
    bool MenuSearchBox = true;
    bool SpellCheck = true;
    bool EditAutoComplete = true;
    int PrevDelay = 700;
    // Settings.ini [GUI] ShowHint and HintShortCuts are no fields: they are the program's hint
    // switches (ApplicationShowHint, ApplicationShortCutsInHint of menu_layout.h).
};

// Archive scope: set by the open archive from its options, reset when it closes.
struct TArchiveSettings {
    bool ArchiveOpt_Document = false;
    bool ArchiveOpt_DocArch = false;
    bool ArchiveOpt_ProtectedActions = false;
    QString archiveDocumentPath;
    QString archiveFileNameSyntax;
    bool archiveAllowEditFilename = false;
    bool archiveDefaultForExistingFile = false;
    QString archiveArchFilePath;          // computed default: generalDocumentPath
    bool archiveArchFileCompress = false;
    TImpFileOperation archiveArchFileOperation = ifoNone;
    QStringList archiveProtectedActions;
};

// The program maker's data, a setting of the installation: its firm and the addresses the
// program shows or reaches it by. Every address is empty unless the installation sets it, so
// that nothing opens a browser or asks a server on its own.
struct TMakerSettings {
    QString MakerFirm = QString::fromLatin1(kDefaultMakerFirm);
    QString MakerWebAddress;
    QString MakerEmail;
    QString MakerPhone;
    QString MakerIban;
    QString MakerSupportPhone;
    QString MakerWhitePaperUrl;
    QString MakerBlogUrl;
    QString MakerScanSnapArticleUrl;      // the support article on installing the ScanSnap software
    QString MakerReadMeNotice;            // the notice line of the read-me
    QString MakerWelcomePageUrl;
    QString MakerUpdateHost;
    QString MakerDownloadHelpUrl;
    QString MakerCheckOutSupportUrl;      // the support page on checking documents out
    QString MakerRetentionPeriodsUrl;     // the page of suggested retention periods
    QString MakerRetentionPeriodsSite;    // its site name, as the link shows it
    QString MakerSupportSearchUrl;        // the support site's search page
};

// Values detected at start.
struct TDetectedSettings {
    bool SceyeExists = false;
    bool ScanSnapExists = false;
};

// Run state.
struct TRunState {
    QString FFtiStopWordsFileName;
    QString FUserSettingsPath;            // with trailing "/"
    QString CurrAdminIniFileName;
    bool UsingSynchronFiles = false;
    bool UserOptionsExists = false;
    QString FtiStopWordsStr;              // "." + each stop word + "."
};

// ---------------------------------------------------------------- the object

class TConfiguration;

// What a worker thread reads of the configuration: an immutable copy of every field, taken on
// the main thread by TConfiguration::Snapshot when the worker is created. Later changes of the
// configuration do not reach it.
using TConfigurationSnapshot = std::shared_ptr<const TConfiguration>;

class TConfiguration : public TComputerSettings,
                       public TAllUsersSettings,
                       public TUserSettings,
                       public TArchiveSettings,
                       public TMakerSettings,
                       public TDetectedSettings,
                       public TRunState {
public:
    // Applies the defaults of every scope (the stores are loaded by the start-up sequence).
    TConfiguration();
    ~TConfiguration();

    // Makes the run's configuration and loads every scope in start-up order: defaults; the
    // computer scope (machine registry, then registry.ini of programFolder, empty: the
    // program's folder); the common files folder, or its local synchronous copy, or one the user
    // chooses; the user settings folder (created when missing); admin.ini; the user scope; the
    // stop words. A failure while reading a scope is shown once and loading goes on with what
    // was read. Raises EProgramTerminated when there is no common files folder and the user
    // chooses none.
    static std::unique_ptr<TConfiguration> Create(const QString& programFolder = {});

    TConfiguration& operator=(const TConfiguration&) = delete;

    // A copy of every field for a worker thread. Call it on the main thread.
    TConfigurationSnapshot Snapshot() const;

    bool MenuCustomizing = true;          // not stored

    // Every field back to its default, computed defaults included; ends with
    // ResetArchiveSettings.
    void ApplyDefaults();
    // Only the all-users fields back to their defaults (admin.ini is missing on a reload).
    void ApplyAllUsersDefaults();
    // With no admin.ini yet: when the common files folder lies directly in a folder named
    // "Zevara Ixa" that exists, the document and archived-document folders become its
    // "Dokumente" and "Archivierte Dokumente" (English names for non-German texts), created
    // here, followed by the macro tokens. Otherwise nothing changes.
    void ApplyFirstRunDefaults();

    // The three archive switches off, so that the general values apply.
    void ResetArchiveSettings();

    // ---- properties

    // The administrator password as stored: a salted hash, a scrambled value of an older
    // installation, or empty for no password. Never the password itself.
    QString AdminPass() const { return FCryptAdminPass; }
    // Stores the salted hash of the password; an empty text removes the password.
    void SetAdminPass(const QString& password);
    // Whether the typed password matches, compared without case in the user's locale. A stored
    // value of an older installation is accepted and, on a match, replaced in memory by the
    // hash, which the next SaveAdminPasswordToIni writes.
    bool CheckAdminPassword(const QString& typed);

    QString FtiStopWordsFileName() const { return FFtiStopWordsFileName; }
    QString UserSettingsPath() const { return FUserSettingsPath; }
    // Common files folder + "LanUpdate/ze7.inf"; raises EZeError "Das Verzeichnis "Gemeinsame
    // Dateien" ist nicht vorhanden." when that folder does not exist.
    QString LanUpdateInfFileName() const;
    // Common files folder + "Archive/".
    QString DataPathArchives() const;
    QString DocumentPath() const;
    QString FileNameSyntax() const;
    bool DefaultForExistingFile() const;
    bool AllowEditFilename() const;
    QString ArchFilePath() const;
    bool ArchFileCompress() const;
    TImpFileOperation ArchFileOperation() const;
    const QStringList& ProtectedActions() const;
    // mcmZEClient when the mobile access is allowed, else mcmNone (a centrally managed mobile
    // server is not marked in an installation here).
    TMobileConnectionMode MobileConnectionMode() const;

    // ---- files and folders

    // The common files folder + "Logs/" + name with extension ".log"; the folder is created
    // when createDir and it is missing. Empty when the common files folder does not exist.
    QString GetGlobalLogFileName(bool createDir, const QString& name) const;
    // The user settings folder + "Logs/" (created when missing) + name with extension ".log";
    // with makeUnique an existing file is not reused (a number is added).
    QString GetUserLogFileName(const QString& name, bool makeUnique) const;
    // On a terminal server with a common files folder: the user settings folder +
    // "Terminalserver" + ext. Otherwise empty (the user's registry is used).
    QString GetRegistryIniFileName(const QString& ext) const;
    // Whether the file lies in or below the document folder or the archived-document folder,
    // each cut before its first macro token.
    bool FileIsInDocumentOrDocarchPath(const QString& fileName) const;
    // Builds FtiStopWordsStr from the common files folder's "stopword.lst" (or "searchword.lst"
    // when FtiUseSearchwords): a dot, then each line followed by a dot.
    void LoadFtiStopWordsList();

    // The user settings folder for a common files folder and an account folder name:
    // commonFiles + "User/" + account + "/".
    static QString UserSettingsPathFor(const QString& commonFilesPath, const QString& accountFolderName);

    // ---- admin.ini (all-users scope)

    // Reads admin.ini: from `ini` when given (it stays the caller's), else from
    // CurrAdminIniFileName; when that file is missing, the all-users defaults and the
    // first-run defaults apply. A missing key keeps the field as it is, unless the file format
    // fixes its default; so does a number key whose value is no integer. A file that cannot be
    // read counts as empty (one error-log line).
    void LoadGlobalCfgFromIni(TCustomIniFile* ini = nullptr);
    // Writes the keys that the options dialog edits to CurrAdminIniFileName (created when
    // missing); nothing on a terminal server unless administrator mode is on. The file is
    // saved even when a write fails; the failure is raised afterwards.
    void SaveGlobalCfgToIni();
    // Writes one text value to admin.ini under the same condition.
    void SaveGlobalCfgToIni(const QString& section, const QString& key, const QString& value);
    // Writes [Secure] AdminPass (no terminal-server condition).
    void SaveAdminPasswordToIni();
    // One text value read from admin.ini now (not from the fields); `def` when missing.
    QString ReadFromAdminIni(const QString& section, const QString& key, const QString& def) const;
    // Writes one text value to admin.ini (no condition).
    void SaveToAdminIni(const QString& section, const QString& key, const QString& value);

    // ---- computer and user scopes

    // Reads the machine registry's Settings key, and the OCR and MobileServer keys when it
    // exists; FirstRun from Settings' Initialize, true when the key is missing. Returns whether
    // the Settings key existed.
    bool LoadLocalCfgFromRegistry();
    // Reads registry.ini of the program folder when it exists (FirstRun becomes false): its
    // paths replace the registry's when OverrideRegistry is set or the Settings key did not
    // exist, else only fill in for a folder or file that does not exist; then writes the
    // computer scope when WriteToRegistry is set. Returns whether the file existed.
    bool LoadRegistryIni(const QString& programFolder, bool settingsKeyExisted);
    // Writes the computer scope to the machine registry when it differs from what is stored;
    // nothing on a terminal server unless administrator mode is on. A failure is shown as one
    // error message; values written before it stay.
    // `adminCOM`: a server reference to share, or none.
    void SaveLocalCfgToRegistry(AdminServerRef adminCOM = nullptr);
    // Reads the user scope: the last opened databases from the user's registry (or
    // Terminalserver.ini), then Settings.ini when it exists.
    void LoadUserSettings();
    // Writes the user scope; raises EZeError when Settings.ini cannot be written.
    void SaveUserSettings();

    // Class functions: the loaded texts are German; the language of the loaded texts.
    static bool CurrUsingGermanResources();
    static TProgramLanguage CurrProgramLanguage();

private:
    // Copies only for Snapshot: the run's configuration is one object.
    TConfiguration(const TConfiguration&) = default;

    void saveAdminIniValue(const QString& section, const QString& key, const QString& value);
    bool localCfgEqualsRegistry();
    bool mayWriteSharedScopes() const { return !TerminalServerMode || AdminActive; }
};

// The run's configuration object, or null before the data module has made it (not owned).
TConfiguration* Configuration();
// Makes `config` the run's configuration object (not owned; null clears it); returns the
// previous one.
TConfiguration* SetConfiguration(TConfiguration* config);
// The run's configuration object, or an object with the defaults while there is none.
const TConfiguration& ConfigurationOrDefaults();
// The product's home page as the installation names it (admin.ini [Maker] WebAddress), the
// program's own "https://www.zevara.de" when it names none.
QString ProductWebAddress();

// When local.ini in the folder names a registry root ([Options] RegistryPath, taken as
// written), makes it RegistryRoot; nothing else of the file is used. Returns whether it did.
bool ApplyLocalIniRegistryPath(const QString& folder);

// Points the error-log seams and the form settings at the run's configuration: the error log
// is the common files folder's "Logs/Error.log", the footer of error dialogs is ErrorMessageEx,
// and forms keep their settings in the user settings folder under the computer's name; the PDF
// owner password comes from the run's admin.ini, and the signature location from the run's
// configuration. The error log is written from any thread, so its
// name comes from a snapshot of the run's configuration taken here (as does the admin.ini name);
// call it again when the run's configuration is replaced.
void InstallConfigurationProviders();

// The signature location of the run: SignatureLocation of the configuration that
// InstallConfigurationProviders last saw (empty while there is none). Any thread: the OCR task
// signs on its worker.
QString RunSignatureLocation();
// Sets the run's signature location and returns the previous one.
QString InstallRunSignatureLocation(const QString& location);

// The default of CommonFilesPath: the documents folder + "Zevara Ixa/Gemeinsame Dateien/".
QString DefaultCommonFilesPath();
// The common files folder of the running configuration, or the default while there is none.
QString CurrentCommonFilesPath();

// A folder path with trailing "/" (an empty text stays empty).
QString WithTrailingSlash(const QString& path);

}  // namespace zv
