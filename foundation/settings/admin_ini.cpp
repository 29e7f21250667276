// Reading and writing the all-users settings file admin.ini.
//
// Every key lives in one table, in the order in which the file is read. A key that is missing
// keeps the field's current value, unless the table fixes a default; a number key whose text is
// no integer (or lies outside the field's range) keeps that default too. The keys marked as
// written are the ones the options dialog edits; SaveGlobalCfgToIni writes them section by
// section in the fixed order of a new file. Keys the program does not know stay in the file.

#include <algorithm>

#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/platform/accounts.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/config_key_table.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/sql_quote_char.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

ZV_RESTEXT(rsAdminIniOptionNotPossible, "Die Option %0:s ist in der Version %1:s nicht möglich.");
ZV_RESTEXT(rsDontShowAgain, "Diese Meldung nicht erneut &zeigen.");

using namespace config_keys;

// ---------------------------------------------------------------- enciphered values

// The deciphered value; a value that does not decipher is taken as it stands, with a log line
// that names the key (never the value).
QString decipherOrKeep(const QString& section, const QString& key, const QString& value)
{
    try {
        return DecryptText(value);
    } catch (const EZeError&) {
        WriteErrorLog(QStringLiteral("admin.ini [%1] %2: Der Wert lässt sich nicht entschlüsseln und wird "
                                     "unverändert übernommen.")
                          .arg(section, key));
        return value;
    }
}

void readEnciphered(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString section = k.Section();
    const QString key = k.Key();
    if (ini.ValueExists(section, key))
        k.textSet(config, decipherOrKeep(section, key, ini.ReadString(section, key, QString())));
}

void writeEnciphered(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    ini.WriteString(k.Section(), k.Key(), EncryptText(k.textGet(config)));
}

// ---------------------------------------------------------------- list sections

// Writes a list section's "key=value" lines. A section that already holds exactly these lines is
// left as it stands. Otherwise only its key lines are replaced: the section keeps its place, and
// every line the reader does not take (no key, a comment, a damaged line) stays byte for byte.
void writeListSection(TCustomIniFile& ini, const QString& section, const QStringList& lines)
{
    if (ini.ReadSectionValues(section) == lines)
        return;
    for (const QString& key : ini.ReadSection(section))
        ini.DeleteKey(section, key);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ini.WriteString(section, line.left(eq), line.mid(eq + 1));
    }
}

// ---------------------------------------------------------------- special steps

void readFirstClient(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.FirstClient = config.FirstRun ? ini.ReadBool(k.Section(), k.Key(), true) : false;
}

void writeFirstClient(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    config.FirstClient = false;
    ini.WriteBool(k.Section(), k.Key(), false);
}

void writeVersion(TConfiguration&, TCustomIniFile& ini, const KeyDef& k)
{
    ini.WriteString(k.Section(), k.Key(), ProgramVersionText());
}

// The program ignores [Admin] AllowClose; switching it off only earns a notice, which the user
// may switch off for good.
void readAllowClose(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString section = k.Section();
    const bool allowClose = ini.ReadBool(section, k.Key(), true);
    const bool allowCloseHere =
        ini.ReadBool(section, k.Key() + QLatin1Char('_') + ProcessIdentity().WinComputerName, true);
    if (allowClose && allowCloseHere)
        return;
    try {
        TaskDialogRequest request;
        request.title = QStringLiteral("admin.ini");
        request.text = SafeFormat(LoadResString(rsAdminIniOptionNotPossible),
                                  {QStringLiteral("AllowClose"),
                                   QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor)});
        request.expandedText = config.ErrorMessageEx;
        request.type = TMsgDlgType::mtWarning;
        request.buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};
        request.defaultButton = TMsgDlgBtn::mbOK;
        request.helpContext = 1988;
        request.dialogName = QStringLiteral("ini-AllowClose");
        request.persistent = true;
        request.verificationText = LoadResString(rsDontShowAgain);
        ShowTaskDialog(request);
    } catch (...) {
        // The notice is a courtesy; a failure to show it must not stop the load.
    }
}

void readSearchExactChar(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString value = ini.ReadString(k.Section(), k.Key(), QString(config.SearchExactChar));
    if (!value.isEmpty())
        config.SearchExactChar = value.at(0);
}

void readQuoteChar(TConfiguration&, const TCustomIniFile& ini, const KeyDef& k)
{
    if (!ini.ValueExists(k.Section(), k.Key()))
        return;
    const QString value = ini.ReadString(k.Section(), k.Key(), QString());
    if (!value.isEmpty())
        SetSqlQuoteChar(value.at(0));
}

void readCharSetAdd(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString value = ini.ReadString(k.Section(), k.Key(), QString());
    if (value.isEmpty())
        return;
    for (const QChar ch : value)
        config.FtiCharSetEx.set(ch.unicode() % 256);
    config.FtiCharSetEx.reset('.');
    config.FtiCharSetEx.reset('!');
}

void writeFileTypes(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    if (!config.FtiFileTypes.startsWith(QLatin1Char('.')))
        config.FtiFileTypes.prepend(QLatin1Char('.'));
    if (!config.FtiFileTypes.endsWith(QLatin1Char('.')))
        config.FtiFileTypes.append(QLatin1Char('.'));
    ini.WriteString(k.Section(), k.Key(), config.FtiFileTypes);
}

void readDefaultFilePath(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.generalDocumentPath =
        WithTrailingSlash(ini.ReadString(k.Section(), k.Key(), config.generalDocumentPath));
}

void readDefaultForExistingFile(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.generalDefaultForExistingFile =
        config.generalAllowEditFilename ? false
                                        : ini.ReadBool(k.Section(), k.Key(), config.generalDefaultForExistingFile);
}

void readPreviewCachePath(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.PreviewCachePath = WithTrailingSlash(ini.ReadString(k.Section(), k.Key(), config.PreviewCachePath));
}

void readAddCopyableFields(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    QString value = ini.ReadString(k.Section(), k.Key(), config.AddCopyableFields);
    value.remove(QStringLiteral("docid"), Qt::CaseInsensitive);
    config.AddCopyableFields = value.toLower();
}

// [Signature_<account>]: the signing certificate of the user running the program.
void readSignature(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString account = ProcessIdentity().DomainUserName;
    const QString section = k.Section() + account;
    if (!ini.ReadBool(section, QStringLiteral("Enabled"), false))
        return;
    config.UserSignatureOptions.Enabled = true;
    config.UserSignatureOptions.UserName = account;
    config.UserSignatureOptions.PfxFileName = ini.ReadString(section, QStringLiteral("PfxFileName"), QString());
    config.UserSignatureOptions.PfxPwEncr = ini.ReadString(section, QStringLiteral("PfxPwEncr"), QString());
}

void readBlockchainPassword(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString value = ini.ReadString(k.Section(), k.Key(), QString());
    if (!value.isEmpty())
        config.BlockchainRPCPW = decipherOrKeep(k.Section(), k.Key(), value);
}

void readBlockchainPublisher(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString organisation =
        ini.ReadString(QStringLiteral("User"), QStringLiteral("Organisation"), config.BlockchainPublisher);
    config.BlockchainPublisher = ini.ReadString(k.Section(), k.Key(), organisation);
}

// A lone "/" (the folder of an empty setting) means no folder.
void readArchFilePath(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString value = WithTrailingSlash(ini.ReadString(k.Section(), k.Key(), config.generalArchFilePath));
    config.generalArchFilePath = value == QLatin1String("/") ? QString() : value;
}

void readIgnoreZeExt(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.ImpIgnoreZeExt = ini.ReadString(k.Section(), k.Key(), config.ImpIgnoreZeExt).toLower();
}

void readPathPersonal(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString section = k.Section();
    config.DwMyFiles = ini.ReadBool(section, k.Key(), config.DwMyFiles);
    QString path;
    if (config.DwMyFiles) {
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    } else {
        path = ini.ReadString(section, QStringLiteral("Path"), config.DwPathCmd);
    }
    config.DwPathCmd = WithTrailingSlash(path);
}

// ---- list sections

// The values of a section's lines ("key=value" reduced to value), in file order.
QStringList sectionValues(const TCustomIniFile& ini, const QString& section)
{
    QStringList values;
    for (const QString& line : ini.ReadSectionValues(section)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        values.append(eq < 0 ? line : line.mid(eq + 1));
    }
    return values;
}

// Writes a section from a list: keys "0", "1", ... in list order.
void writeNumberedSection(TCustomIniFile& ini, const QString& section, const QStringList& items)
{
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << QString::number(i) + QLatin1Char('=') + items.at(i);
    writeListSection(ini, section, lines);
}

void readImportFilter(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    if (ini.SectionExists(k.Section()))
        config.ImpFilter = sectionValues(ini, k.Section());
}

void writeImportFilter(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    writeNumberedSection(ini, k.Section(), config.ImpFilter);
}

// Folders sorted without case (ties by case), each once.
QStringList sortedUnique(QStringList items)
{
    std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

void readDirWatchDirList(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.DwDirList = sortedUnique(sectionValues(ini, k.Section()));
}

void writeDirWatchDirList(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    writeNumberedSection(ini, k.Section(), config.DwDirList);
}

void readProtectedActions(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    if (ini.SectionExists(k.Section()))
        config.generalProtectedActions = ini.ReadSectionValues(k.Section());
}

void writeProtectedActions(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    QStringList lines;
    for (const QString& line : config.generalProtectedActions)
        lines << (line.contains(QLatin1Char('=')) ? line : line + QLatin1Char('='));
    writeListSection(ini, k.Section(), lines);
}

void readProtectedControls(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    if (ini.SectionExists(k.Section()))
        config.ProtectedControls = ini.ReadSectionValues(k.Section());
}

void readLockedDocuments(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    if (ini.SectionExists(k.Section()))
        config.LockedDocuments = ini.ReadSectionValues(k.Section());
    for (QString& line : config.LockedDocuments)
        line = line.toLower();
}

// admin.ini decides the developer mode, which the registry's server objects follow, at start-up
// and on every reload.
void readDeveloper(TConfiguration&, const TCustomIniFile& ini, const KeyDef& k)
{
    const QString section = k.Section();
    DevActive = ini.ReadBool(section, QStringLiteral("DevActive"), DevActive);
    AdminActive = ini.ReadBool(section, QStringLiteral("AdminActive"), AdminActive);
    SetRegistryDeveloperMode(DevActive);
}

// ---------------------------------------------------------------- the table

const KeyDef kAdminIniKeys[] = {
    ZV_KEY_NUM("Test", "AllowRecognizeContactInArch", tmpAllowRecognizeContactInArch, false),
    ZV_KEY_NUM("Test", "MSCB", MultiSelectCB, false),
    ZV_KEY_NUM("Test", "dxPDF", testNewPDF, false),
    ZV_KEY_NUM("Test", "SimpleMove", testSimpleMove, false),
    ZV_KEY_NUM("Test", "Cloud", testCloud, false),
    ZV_KEY_NUM("Test", "RealFilesize", testRealFilesize, false),
    ZV_KEY_NUM_FIXED("Test", "ScanAutoSize", testScanAutoSize, 0, false),

    ZV_KEY_SPECIAL("Install", "FirstClient", true, readFirstClient, writeFirstClient),
    ZV_KEY_SPECIAL("Install", "Version", true, ReadNothing, writeVersion),
    ZV_KEY_NUM("Install", "OemCodePage", OemCodePage, false),

    ZV_KEY_TEXT("Admin", "ErrorMessage", ErrorMessageEx, true),
    ZV_KEY_TEXT("Admin", "HttpProxy", HttpProxy, false),
    ZV_KEY_NUM_FIXED("Admin", "ShowActUpdException", ShowActUpdException, 1, false),
    ZV_KEY_SPECIAL("Admin", "AllowClose", false, readAllowClose, nullptr),

    ZV_KEY_TEXT("Privacy", "Admin", PrivacyAdmin, true),

    ZV_KEY_NUM("ModuleEx", "StarkePraxis", ModuleStarkePraxis, false),

    ZV_KEY_NUM("DataBase", "Protocol", CreateProtocol, true),
    ZV_KEY_NUM("DataBase", "ShowDocCount", ShowDocCount, true),
    ZV_KEY_NUM("DataBase", "ShowDocCountAll", ShowDocCountAll, true),
    ZV_KEY_NUM("DataBase", "SysChar2WildeCard", SysChar2WildCard, true),
    ZV_KEY_TEXT("DataBase", "SearchOperatorOR", SearchOR, false),
    ZV_KEY_SPECIAL("DataBase", "SearchExactChar", false, readSearchExactChar, nullptr),
    ZV_KEY_NUM("DataBase", "SelectContentText", SelectContentText, false),
    ZV_KEY_NUM("DataBase", "DefaultSearchMode", DefaultSearchMode, false),
    ZV_KEY_SPECIAL("DataBase", "QuoteChar", false, readQuoteChar, nullptr),
    ZV_KEY_NUM("DataBase", "QuickSelectContactDB", QuickSelContactDB, false),
    ZV_KEY_NUM("DataBase", "SysThreadInterval", SysThreadInterval, false),
    ZV_KEY_NUM_FIXED("DataBase", "AddNewDocidToSqlWhere", AddNewDocidToSqlWhere, 1, false),

    ZV_KEY_NUM("FullTextIndex", "CreateMode", FtiMode, true),
    ZV_KEY_SPECIAL("FullTextIndex", "CharSetAdd", false, readCharSetAdd, nullptr),
    ZV_KEY_NUM("FullTextIndex", "IgnoreDigits", FtiIgnoreDigits, true),
    ZV_KEY_NUM("FullTextIndex", "IgnoreLength", FtiIgnoreLength, true),
    ZV_KEY_TEXT_EX("FullTextIndex", "FileTypes", FtiFileTypes, false, true, nullptr, writeFileTypes),
    ZV_KEY_NUM("FullTextIndex", "IndexAttachments", FtiIndexAttachments, false),
    ZV_KEY_NUM("FullTextIndex", "OcrAttachments", OcrAttachments, true),
    ZV_KEY_NUM("FullTextIndex", "MaxFileSize", FtiMaxFileSize, true),
    ZV_KEY_NUM("FullTextIndex", "OleToTxt", FtiOleToTxt, false),
    ZV_KEY_NUM("FullTextIndex", "UpdateOnActivate", FtiUpdOnActivate, false),
    ZV_KEY_NUM("FullTextIndex", "SearchLike", FtiSearchLike, false),
    ZV_KEY_NUM("FullTextIndex", "DeleteZeftiFile", FtiDeleteZeftiFile, false),
    ZV_KEY_TEXT("FullTextIndex", "ZeftiPath", FtiZeftiPath, false),
    ZV_KEY_NUM("FullTextIndex", "UseSearchWords", FtiUseSearchwords, false),
    ZV_KEY_NUM("FullTextIndex", "UseAutoInc", FtiUseAutoInc, false),
    ZV_KEY_NUM("FullTextIndex", "TiffOcrTag", FtiTiffOcrTag, false),
    ZV_KEY_NUM("FullTextIndex", "PdfOcrPrintDPI", PdfOcrPrintDPI, false),
    ZV_KEY_NUM("FullTextIndex", "RtfMode", FtiRtfMode, false),
    ZV_KEY_TEXT("FullTextIndex", "SqlEngineContains", FtiSqlEngineContains, false),
    ZV_KEY_TEXT("FullTextIndex", "SqlEngineFreeText", FtiSqlEngineFreeText, false),
    ZV_KEY_NUM("FullTextIndex", "SqlEngineAllowFreetext", FtiSqlAllowFreetext, false),
    ZV_KEY_NUM("FullTextIndex", "OcrExecuteTime", OcrExecuteTime, true),
    ZV_KEY_NUM("FullTextIndex", "OcrCreateBackup", OcrCreateBackup, false),
    ZV_KEY_TEXT("FullTextIndex", "OcrTaskOwner", OcrTaskOwner, true),
    ZV_KEY_NUM("FullTextIndex", "OcrOmniOpt", OcrOmniOpt, false),
    ZV_KEY_NUM("FullTextIndex", "OcrTransymOpt", OcrTransymOpt, false),

    ZV_KEY_TEXT("RestAPI", "AzureOcrUrl", AzureOcrUrl, true),
    ZV_KEY_TEXT_EX("RestAPI", "AzureOcrKey", AzureOcrKey, false, true, readEnciphered, writeEnciphered),
    ZV_KEY_TEXT("RestAPI", "AzureFormUrl", AzureFormUrl, true),
    ZV_KEY_TEXT_EX("RestAPI", "AzureFormKey", AzureFormKey, false, true, readEnciphered, writeEnciphered),

    ZV_KEY_NUM("Optimize", "ShowIcon", OptimizeShowIcon, true),
    ZV_KEY_NUM("Optimize", "PrjPreselect", ProjectPreselect, true),
    ZV_KEY_NUM("Optimize", "AllowAllProjects", AllowAllProjects, true),
    ZV_KEY_NUM("Optimize", "AutoSearchDelay", SearchTimerInterval, false),
    ZV_KEY_NUM("Optimize", "SearchAfterOpen", SearchAfterOpen, true),
    ZV_KEY_NUM("Optimize", "DocMaxRecords", DocMaxRecords, true),

    ZV_KEY_TEXT("View", "LanguageIniFile", LanguageIniFile, false),
    ZV_KEY_NUM("View", "MenuAssociateFiles", Inventor, false),
    ZV_KEY_NUM("View", "AllowColumnFiltering", AllowColumnFiltering, false),
    ZV_KEY_NUM("View", "StoreOptModeMenu", StoreOptModeMenu, false),
    ZV_KEY_NUM("View", "StoreOptModeGrid", StoreOptModeGrid, true),

    ZV_KEY_NUM("Audit", "JBig2Warning", AuditJBig2Warning, true),

    ZV_KEY_TEXT_EX("Document", "DefaultFilePath", generalDocumentPath, false, true, readDefaultFilePath, nullptr),
    ZV_KEY_TEXT("Document", "DefaultFileName", generalFileNameSyntax, true),
    ZV_KEY_TEXT("Document", "OpenShellCommand", OpenShellCommand, false),
    ZV_KEY_TEXT("Document", "DocVersFileName", FileNameSyntaxVers, true),
    ZV_KEY_NUM("Document", "DeleteOrphanedFolder", DeleteOrphanedFolder, false),
    ZV_KEY_NUM("Document", "DeleteFileDefault", DeleteFileDefault, false),
    ZV_KEY_TEXT_EX("Document", "FileNameAllowChar", FileNameAllowCharEx, true, false, nullptr, nullptr),
    ZV_KEY_NUM("Document", "OpenNewDocuments", OpenNewDocuments, false),
    ZV_KEY_NUM("Document", "AllowEditFilename", generalAllowEditFilename, true),
    ZV_KEY_NUM_EX("Document", "DefaultForExistingFile", generalDefaultForExistingFile, false, 0, true,
                  readDefaultForExistingFile, nullptr),
    ZV_KEY_TEXT("Document", "DocTypeIgnoreDFEF", DocTypeIgnoreDFEF, true),
    ZV_KEY_TEXT("Document", "MenuCreateDocNumber", MenuCreateDocNumber, true),
    ZV_KEY_TEXT("Document", "PrevAltThumbnail", PrevAltThumbnail, false),
    ZV_KEY_TEXT_EX("Document", "PreviewCachePath", PreviewCachePath, false, false, readPreviewCachePath, nullptr),
    ZV_KEY_NUM("Document", "PreviewSelFtiSearch", PreviewSelFtiSearch, false),
    ZV_KEY_NUM("Document", "WarningExecuteCount", WarningExecuteCount, false),
    ZV_KEY_NUM("Document", "QuickPdfDpi", QuickPdfDpi, false),
    ZV_KEY_NUM("Document", "PdfPageMode", QuickPdfPageMode, false),
    ZV_KEY_NUM("Document", "UseQuickPDF", UseQuickPDF, false),
    ZV_KEY_NUM_FIXED("Document", "WebFileHandling", WebFileHandling, 1, false),
    ZV_KEY_NUM("Document", "SendToMailAllowZIP", SendToMailAllowZIP, false),
    ZV_KEY_TEXT("Document", "DocCombinDefLinkName", DocCombinDefaultLink, false),
    ZV_KEY_TEXT_EX("Document", "AddCopyableFields", AddCopyableFields, false, false, readAddCopyableFields, nullptr),
    ZV_KEY_NUM("Document", "ScanCreatePDFA", ScanCreatePDFA, true),
    ZV_KEY_NUM("Document", "RetentionPeriod", RetentionPeriod, true),
    ZV_KEY_TEXT("Document", "TimeServer", TimeServer, false),
    ZV_KEY_TEXT("Document", "SignatureLocation", SignatureLocation, false),

    ZV_KEY_SPECIAL("Signature_", nullptr, false, readSignature, nullptr),

    ZV_KEY_NUM("Blockchain", "Network", Blockchain, true),
    ZV_KEY_NUM("Blockchain", "AutoStore", BlockchainAutoStore, true),
    ZV_KEY_TEXT("Blockchain", "AutoStoreTaskOwner", BlockchainAutoStoreTaskOwner, false),
    ZV_KEY_NUM("Blockchain", "WebAPI", BlockchainWebAPI, true),
    ZV_KEY_TEXT("Blockchain", "Ixa.URL", BlockchainRPCURL, false),
    ZV_KEY_TEXT("Blockchain", "WebAPI.URL", BlockchainWebAPIURL, true),
    ZV_KEY_TEXT("Blockchain", "WebAPI.Account", BlockchainWebAPIAccount, true),
    ZV_KEY_TEXT("Blockchain", "Ixa.User", BlockchainRPCUser, false),
    ZV_KEY_SPECIAL("Blockchain", "Ixa.PasswordEn", false, readBlockchainPassword, nullptr),
    ZV_KEY_TEXT_EX("Blockchain", "Ixa.Publisher", BlockchainPublisher, false, true, readBlockchainPublisher, nullptr),
    ZV_KEY_NUM_FIXED("Blockchain", "InputSelect", BlockchainInputSelect, 1, false),
    ZV_KEY_NUM("Blockchain", "ShowRawdata", BlockchainShowRawdata, true),
    ZV_KEY_NUM("Blockchain", "DocFeeDocz", BlockchainDocFeeDocz, false),

    ZV_KEY_NUM("Image", "JPegQuality", ImgJPegQuality, false),
    ZV_KEY_NUM("Image", "SkewDetectWidth", ImgSkewDetectWidth, false),
    ZV_KEY_NUM("Image", "SkewDetectAngle", ImgSkewDetectAngle, false),
    ZV_KEY_NUM("Image", "ConvBWMode", ImgConvBWMode, false),

    ZV_KEY_TEXT_EX("ArchDoc", "FilePath", generalArchFilePath, false, true, readArchFilePath, nullptr),
    ZV_KEY_NUM("ArchDoc", "FileCompress", generalArchFileCompress, true),
    ZV_KEY_NUM("ArchDoc", "FileOperation", generalArchFileOperation, true),

    ZV_KEY_NUM("eMail", "ReadMsgMail", ReadMsgMail, false),
    ZV_KEY_NUM("eMail", "CheckEmlBody", CheckEmlBody, false),

    ZV_KEY_NUM("Import", "ShowDlgCapture", ImpDlgCaptureUrl, true),
    ZV_KEY_TEXT("Import", "SoundFile", ImpSoundFile, true),
    ZV_KEY_TEXT_EX("Import", "IgnoreZeExt", ImpIgnoreZeExt, false, false, readIgnoreZeExt, nullptr),
    ZV_KEY_NUM("Import", "ImpDirTimerInterval", ImpDirInterval, true),
    ZV_KEY_NUM("Import", "SpeedUp", ImpSpeedUp, false),
    ZV_KEY_NUM("Import", "FindDuplicateByFileName", ImpFindDuplicateByFileName, false),
    ZV_KEY_TEXT("Import", "ConfirmDuplicate", ImpConfirmDuplicate, false),
    ZV_KEY_TEXT("Import", "DefaultAppl", ImpDefaultAppl, false),
    ZV_KEY_NUM("Import", "RegApplInAutoImp", ImpRegApplInAutoImp, false),

    ZV_KEY_SPECIAL("ImportFilter", nullptr, true, readImportFilter, writeImportFilter),

    ZV_KEY_NUM("Import", "ShowDlgDirWatch", ImpDlgDirWatch, false),

    ZV_KEY_NUM("DirWatch", "Watch", DirWatch, true),
    ZV_KEY_NUM_EX("DirWatch", "PathPersonal", DwMyFiles, false, 0, true, readPathPersonal, nullptr),
    ZV_KEY_TEXT_EX("DirWatch", "Path", DwPathCmd, false, true, ReadNothing, nullptr),
    ZV_KEY_NUM("DirWatch", "WatchSubTrees", DwSubTrees, true),
    ZV_KEY_NUM("DirWatch", "OnlyOwnerFiles", DwOnlyOwnerFiles, true),
    ZV_KEY_TEXT("DirWatch", "AcceptorMachines", DwAcceptors, false),
    ZV_KEY_NUM("DirWatch", "AllowCancel", DwAllowCancel, false),
    ZV_KEY_NUM("DirWatch", "MaxFileListCount", DwMaxFileListCount, false),
    ZV_KEY_NUM("DirWatch", "FileListEx", DwFileListEx, false),
    ZV_KEY_TEXT("DirWatch", "HandledEvents", DwHandledEvents, false),

    ZV_KEY_SPECIAL("DirWatchDirList", nullptr, true, readDirWatchDirList, writeDirWatchDirList),

    ZV_KEY_NUM("Secure", "AllowEventScripting", AllowEventScripting, true),
    ZV_KEY_NUM("Secure", "AllowDangerousZeAPI", AllowDangerousZeAPI, true),
    ZV_KEY_NUM("Secure", "DefineAccessRights", DefineAccessRights, false),
    ZV_KEY_NUM("Secure", "CompareAccessRights", CompareAccessRights, false),
    ZV_KEY_INVERTED("Secure", "DisallowEditAll", AllowEditAll),
    ZV_KEY_NUM("Secure", "MsgBeforeOpenLocalCopy", MsgBeforeOpenLocalCopy, false),
    ZV_KEY_INVERTED("Secure", "DisallowDeleteAll", AllowDeleteAll),
    ZV_KEY_INVERTED("Secure", "DisallowDeleteFile", AllowDeletePermanently),
    ZV_KEY_NUM("Secure", "DBRowAccessRights", DBRowAccessRights, false),
    ZV_KEY_NUM("Secure", "MaxUnzipSizeMB", MaxUnzipSizeMB, false),
    ZV_KEY_TEXT("Secure", "AdminPass", FCryptAdminPass, true),

    ZV_KEY_SPECIAL("ProtectedActions", nullptr, true, readProtectedActions, writeProtectedActions),
    ZV_KEY_SPECIAL("ProtectedControls", nullptr, false, readProtectedControls, nullptr),
    ZV_KEY_NUM("Secure", "AllowOwnerToUnlock", AllowOwnerToUnlock, false),
    ZV_KEY_SPECIAL("LockedDocuments", nullptr, false, readLockedDocuments, nullptr),

    ZV_KEY_NUM("WebUpdate", "AutoCheck", wuAutoCheck, true),
    ZV_KEY_NUM("WebUpdate", "LanUpdate", wuLanUpdate, true),

    ZV_KEY_SPECIAL("Developer", nullptr, false, readDeveloper, nullptr),

    ZV_KEY_NUM("ScriptControl", "TimeOut", ScriptControlTimeOut, false),
    ZV_KEY_NUM("ScriptControl", "UseSafeSubset", ScriptControlUseSafe, false),

    // The maker's data are set by the installation and never written by the program.
    ZV_KEY_TEXT("Maker", "Firm", MakerFirm, false),
    ZV_KEY_TEXT("Maker", "WebAddress", MakerWebAddress, false),
    ZV_KEY_TEXT("Maker", "Email", MakerEmail, false),
    ZV_KEY_TEXT("Maker", "Phone", MakerPhone, false),
    ZV_KEY_TEXT("Maker", "Iban", MakerIban, false),
    ZV_KEY_TEXT("Maker", "SupportPhone", MakerSupportPhone, false),
    ZV_KEY_TEXT("Maker", "WhitePaperUrl", MakerWhitePaperUrl, false),
    ZV_KEY_TEXT("Maker", "BlogUrl", MakerBlogUrl, false),
    ZV_KEY_TEXT("Maker", "ScanSnapArticleUrl", MakerScanSnapArticleUrl, false),
    ZV_KEY_TEXT("Maker", "ReadMeNotice", MakerReadMeNotice, false),
    ZV_KEY_TEXT("Maker", "WelcomePageUrl", MakerWelcomePageUrl, false),
    ZV_KEY_TEXT("Maker", "UpdateHost", MakerUpdateHost, false),
    ZV_KEY_TEXT("Maker", "DownloadHelpUrl", MakerDownloadHelpUrl, false),
    ZV_KEY_TEXT("Maker", "CheckOutSupportUrl", MakerCheckOutSupportUrl, false),
    ZV_KEY_TEXT("Maker", "RetentionPeriodsUrl", MakerRetentionPeriodsUrl, false),
    ZV_KEY_TEXT("Maker", "RetentionPeriodsSite", MakerRetentionPeriodsSite, false),
    ZV_KEY_TEXT("Maker", "SupportSearchUrl", MakerSupportSearchUrl, false),
};

// The order of the sections in a file that SaveGlobalCfgToIni creates.
const char* const kWrittenSectionOrder[] = {
    "Install", "DataBase", "FullTextIndex", "RestAPI", "Optimize", "Admin", "View", "Privacy", "Audit", "Document",
    "ArchDoc", "Blockchain", "Import", "ImportFilter", "DirWatch", "DirWatchDirList", "Secure", "ProtectedActions",
    "WebUpdate",
};

// The pass phrases are read before any enciphered key; they are never written and never logged.
void readPassPhrases(const TCustomIniFile& ini)
{
    SetDefaultPassPhrase(ini.ReadString(QStringLiteral("Secure"), QStringLiteral("CipherPassPhrase"), QString()));
    SetMacroCipherPassPhraseSource(
        ini.ReadString(QStringLiteral("Secure"), QStringLiteral("MacroCipherPassPhrase"), QString()));
}

void readAll(TConfiguration& config, const TCustomIniFile& ini)
{
    readPassPhrases(ini);
    ReadKeys(config, ini, kAdminIniKeys);
}

void writeAll(TConfiguration& config, TCustomIniFile& ini)
{
    WriteKeys(config, ini, kAdminIniKeys, kWrittenSectionOrder);
}

}  // namespace

// ---------------------------------------------------------------- TConfiguration

void TConfiguration::LoadGlobalCfgFromIni(TCustomIniFile* ini)
{
    WriteStartLog(QStringLiteral("TConfiguration.LoadGlobalCfgFromIni..."));
    if (ini) {
        readAll(*this, *ini);
    } else if (!QFileInfo::exists(CurrAdminIniFileName)) {
        ApplyAllUsersDefaults();
        ApplyFirstRunDefaults();
    } else {
        const TMemIniFile file(CurrAdminIniFileName);
        readAll(*this, file);
    }
    WriteStartLog(QStringLiteral("...TConfiguration.LoadGlobalCfgFromIni"));
}

void TConfiguration::SaveGlobalCfgToIni()
{
    if (!mayWriteSharedScopes())
        return;
    TMemIniFile ini(CurrAdminIniFileName);
    try {
        writeAll(*this, ini);
    } catch (...) {
        ini.UpdateFile();
        throw;
    }
    ini.UpdateFile();
}

void TConfiguration::SaveGlobalCfgToIni(const QString& section, const QString& key, const QString& value)
{
    if (mayWriteSharedScopes())
        saveAdminIniValue(section, key, value);
}

void TConfiguration::SaveAdminPasswordToIni()
{
    saveAdminIniValue(QStringLiteral("Secure"), QStringLiteral("AdminPass"), FCryptAdminPass);
}

QString TConfiguration::ReadFromAdminIni(const QString& section, const QString& key, const QString& def) const
{
    const TMemIniFile ini(CurrAdminIniFileName);
    return ini.ReadString(section, key, def);
}

void TConfiguration::SaveToAdminIni(const QString& section, const QString& key, const QString& value)
{
    saveAdminIniValue(section, key, value);
}

void TConfiguration::saveAdminIniValue(const QString& section, const QString& key, const QString& value)
{
    TIniFile ini(CurrAdminIniFileName);
    ini.WriteString(section, key, value);
}

}  // namespace zv
