// Reading and writing the all-users settings file admin.ini.
//
// Every key lives in one table, in the order in which the file is read. A key that is missing
// keeps the field's current value, unless the table fixes a default; a number key whose text is
// no integer (or lies outside the field's range) keeps that default too. The keys marked as
// written are the ones the options dialog edits; SaveGlobalCfgToIni writes them section by
// section in the fixed order of a new file. Keys the program does not know stay in the file.

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>

#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/accounts.h"
#include "foundation/ciphers.h"
#include "foundation/configuration.h"
#include "foundation/ini_file.h"
#include "foundation/sql_quote_char.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"

namespace zv {

namespace {

ZV_RESTEXT(rsAdminIniOptionNotPossible, "Die Option %0:s ist in der Version %1:s nicht möglich.");
ZV_RESTEXT(rsDontShowAgain, "Diese Meldung nicht erneut &zeigen.");

struct AdminIniKey;

using NumberGet = int (*)(const TConfiguration&);
using NumberSet = bool (*)(TConfiguration&, int);
using TextGet = QString (*)(const TConfiguration&);
using TextSet = void (*)(TConfiguration&, const QString&);
using KeyRead = void (*)(TConfiguration&, const TCustomIniFile&, const AdminIniKey&);
using KeyWrite = void (*)(TConfiguration&, TCustomIniFile&, const AdminIniKey&);

enum class KeyKind {
    Number,    // Boolean, integer, byte, 16-bit or enumeration ordinal
    Inverted,  // Boolean stored as its negation ("Disallow..." for an "Allow..." field)
    Text,
    Special,   // read and written by its own functions only
};

struct AdminIniKey {
    const char* section;
    const char* key;
    KeyKind kind;
    NumberGet numberGet;
    NumberSet numberSet;
    TextGet textGet;
    TextSet textSet;
    bool fixedDefault;  // the default is fixedNumber (numbers) or empty (texts), not the field
    int fixedNumber;
    bool written;
    KeyRead read;       // replaces the plain read when set (Special: the only read)
    KeyWrite write;     // replaces the plain write when set
};

// Field access for one member, whatever its type. A number outside the member's range (an
// ordinal that names no enumeration member, a byte above 255) is refused.
template <auto Member>
int numberGet(const TConfiguration& config)
{
    return static_cast<int>(config.*Member);
}

template <auto Member>
bool numberSet(TConfiguration& config, int value)
{
    using T = std::remove_cvref_t<decltype(config.*Member)>;
    if constexpr (std::is_enum_v<T>) {
        if (value < 0 || value >= EnumInfo<T>::count)
            return false;
    } else if constexpr (!std::is_same_v<T, bool> && sizeof(T) < sizeof(int)) {
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
    }
    config.*Member = static_cast<T>(value);
    return true;
}

template <auto Member>
QString textGet(const TConfiguration& config)
{
    return config.*Member;
}

template <auto Member>
void textSet(TConfiguration& config, const QString& value)
{
    config.*Member = value;
}

#define ZV_NUM(sec, key, field, w) \
    AdminIniKey{sec, key, KeyKind::Number, &numberGet<&TConfiguration::field>, &numberSet<&TConfiguration::field>, \
                nullptr, nullptr, false, 0, w, nullptr, nullptr}
#define ZV_NUM_FIXED(sec, key, field, fixed, w) \
    AdminIniKey{sec, key, KeyKind::Number, &numberGet<&TConfiguration::field>, &numberSet<&TConfiguration::field>, \
                nullptr, nullptr, true, fixed, w, nullptr, nullptr}
#define ZV_INVERTED(sec, key, field) \
    AdminIniKey{sec, key, KeyKind::Inverted, &numberGet<&TConfiguration::field>, \
                &numberSet<&TConfiguration::field>, nullptr, nullptr, false, 0, true, nullptr, nullptr}
#define ZV_TEXT(sec, key, field, w) \
    AdminIniKey{sec, key, KeyKind::Text, nullptr, nullptr, &textGet<&TConfiguration::field>, \
                &textSet<&TConfiguration::field>, false, 0, w, nullptr, nullptr}
#define ZV_TEXT_EMPTY(sec, key, field, w) \
    AdminIniKey{sec, key, KeyKind::Text, nullptr, nullptr, &textGet<&TConfiguration::field>, \
                &textSet<&TConfiguration::field>, true, 0, w, nullptr, nullptr}
#define ZV_TEXT_WITH(sec, key, field, w, readFn, writeFn) \
    AdminIniKey{sec, key, KeyKind::Text, nullptr, nullptr, &textGet<&TConfiguration::field>, \
                &textSet<&TConfiguration::field>, false, 0, w, readFn, writeFn}
#define ZV_SPECIAL(sec, key, w, readFn, writeFn) \
    AdminIniKey{sec, key, KeyKind::Special, nullptr, nullptr, nullptr, nullptr, false, 0, w, readFn, writeFn}

QString qs(const char* text)
{
    return QString::fromLatin1(text);
}

// ---------------------------------------------------------------- plain reads and writes

void readPlain(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    const QString key = qs(k.key);
    switch (k.kind) {
    case KeyKind::Number: {
        const int def = k.fixedDefault ? k.fixedNumber : k.numberGet(config);
        if (!k.numberSet(config, ini.ReadInteger(section, key, def)))
            k.numberSet(config, def);
        return;
    }
    case KeyKind::Inverted:
        k.numberSet(config, ini.ReadBool(section, key, k.numberGet(config) == 0) ? 0 : 1);
        return;
    case KeyKind::Text:
        k.textSet(config, ini.ReadString(section, key, k.fixedDefault ? QString() : k.textGet(config)));
        return;
    case KeyKind::Special:
        return;
    }
}

void writePlain(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    const QString key = qs(k.key);
    switch (k.kind) {
    case KeyKind::Number:
        ini.WriteInteger(section, key, k.numberGet(config));
        return;
    case KeyKind::Inverted:
        ini.WriteBool(section, key, k.numberGet(config) == 0);
        return;
    case KeyKind::Text:
        ini.WriteString(section, key, k.textGet(config));
        return;
    case KeyKind::Special:
        return;
    }
}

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

void readEnciphered(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    const QString key = qs(k.key);
    if (ini.ValueExists(section, key))
        k.textSet(config, decipherOrKeep(section, key, ini.ReadString(section, key, QString())));
}

void writeEnciphered(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    ini.WriteString(qs(k.section), qs(k.key), EncryptText(k.textGet(config)));
}

// ---------------------------------------------------------------- special steps

void readFirstClient(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    config.FirstClient = config.FirstRun ? ini.ReadBool(qs(k.section), qs(k.key), true) : false;
}

void writeFirstClient(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    config.FirstClient = false;
    ini.WriteBool(qs(k.section), qs(k.key), false);
}

void writeVersion(TConfiguration&, TCustomIniFile& ini, const AdminIniKey& k)
{
    ini.WriteString(qs(k.section), qs(k.key), ProgramVersionText());
}

// The program ignores [Admin] AllowClose; switching it off only earns a notice, which the user
// may switch off for good.
void readAllowClose(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    const bool allowClose = ini.ReadBool(section, qs(k.key), true);
    const bool allowCloseHere =
        ini.ReadBool(section, qs(k.key) + QLatin1Char('_') + ProcessIdentity().WinComputerName, true);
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

void readSearchExactChar(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString value = ini.ReadString(qs(k.section), qs(k.key), QString(config.SearchExactChar));
    if (!value.isEmpty())
        config.SearchExactChar = value.at(0);
}

void readQuoteChar(TConfiguration&, const TCustomIniFile& ini, const AdminIniKey& k)
{
    if (!ini.ValueExists(qs(k.section), qs(k.key)))
        return;
    const QString value = ini.ReadString(qs(k.section), qs(k.key), QString());
    if (!value.isEmpty())
        SetSqlQuoteChar(value.at(0));
}

void readCharSetAdd(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString value = ini.ReadString(qs(k.section), qs(k.key), QString());
    if (value.isEmpty())
        return;
    for (const QChar ch : value)
        config.FtiCharSetEx.set(ch.unicode() % 256);
    config.FtiCharSetEx.reset('.');
    config.FtiCharSetEx.reset('!');
}

void writeFileTypes(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    if (!config.FtiFileTypes.startsWith(QLatin1Char('.')))
        config.FtiFileTypes.prepend(QLatin1Char('.'));
    if (!config.FtiFileTypes.endsWith(QLatin1Char('.')))
        config.FtiFileTypes.append(QLatin1Char('.'));
    ini.WriteString(qs(k.section), qs(k.key), config.FtiFileTypes);
}

void readDefaultFilePath(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    config.generalDocumentPath =
        WithTrailingSlash(ini.ReadString(qs(k.section), qs(k.key), config.generalDocumentPath));
}

void readDefaultForExistingFile(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    config.generalDefaultForExistingFile =
        config.generalAllowEditFilename ? false
                                        : ini.ReadBool(qs(k.section), qs(k.key), config.generalDefaultForExistingFile);
}

void readPreviewCachePath(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    config.PreviewCachePath = WithTrailingSlash(ini.ReadString(qs(k.section), qs(k.key), config.PreviewCachePath));
}

void readAddCopyableFields(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    QString value = ini.ReadString(qs(k.section), qs(k.key), config.AddCopyableFields);
    value.remove(QStringLiteral("docid"), Qt::CaseInsensitive);
    config.AddCopyableFields = value.toLower();
}

// [Signature_<account>]: the signing certificate of the user running the program.
void readSignature(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString account = ProcessIdentity().DomainUserName;
    const QString section = qs(k.section) + account;
    if (!ini.ReadBool(section, QStringLiteral("Enabled"), false))
        return;
    config.UserSignatureOptions.Enabled = true;
    config.UserSignatureOptions.UserName = account;
    config.UserSignatureOptions.PfxFileName = ini.ReadString(section, QStringLiteral("PfxFileName"), QString());
    config.UserSignatureOptions.PfxPwEncr = ini.ReadString(section, QStringLiteral("PfxPwEncr"), QString());
}

void readBlockchainPassword(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString value = ini.ReadString(qs(k.section), qs(k.key), QString());
    if (!value.isEmpty())
        config.BlockchainRPCPW = decipherOrKeep(qs(k.section), qs(k.key), value);
}

void readBlockchainPublisher(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString organisation =
        ini.ReadString(QStringLiteral("User"), QStringLiteral("Organisation"), config.BlockchainPublisher);
    config.BlockchainPublisher = ini.ReadString(qs(k.section), qs(k.key), organisation);
}

// A lone "/" (the folder of an empty setting) means no folder.
void readArchFilePath(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString value = WithTrailingSlash(ini.ReadString(qs(k.section), qs(k.key), config.generalArchFilePath));
    config.generalArchFilePath = value == QLatin1String("/") ? QString() : value;
}

void readIgnoreZeExt(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    config.ImpIgnoreZeExt = ini.ReadString(qs(k.section), qs(k.key), config.ImpIgnoreZeExt).toLower();
}

void readPathPersonal(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    config.DwMyFiles = ini.ReadBool(section, qs(k.key), config.DwMyFiles);
    QString path;
    if (config.DwMyFiles) {
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    } else {
        path = ini.ReadString(section, QStringLiteral("Path"), config.DwPathCmd);
    }
    config.DwPathCmd = WithTrailingSlash(path);
}

void readNothing(TConfiguration&, const TCustomIniFile&, const AdminIniKey&) {}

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

// Rewrites a section from a list: keys "0", "1", ... in list order.
void writeNumberedSection(TCustomIniFile& ini, const QString& section, const QStringList& items)
{
    ini.EraseSection(section);
    for (qsizetype i = 0; i < items.size(); ++i)
        ini.WriteString(section, QString::number(i), items.at(i));
}

void readImportFilter(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    if (ini.SectionExists(qs(k.section)))
        config.ImpFilter = sectionValues(ini, qs(k.section));
}

void writeImportFilter(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    writeNumberedSection(ini, qs(k.section), config.ImpFilter);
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

void readDirWatchDirList(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    config.DwDirList = sortedUnique(sectionValues(ini, qs(k.section)));
}

void writeDirWatchDirList(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    writeNumberedSection(ini, qs(k.section), config.DwDirList);
}

void readProtectedActions(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    if (ini.SectionExists(qs(k.section)))
        config.generalProtectedActions = ini.ReadSectionValues(qs(k.section));
}

void writeProtectedActions(TConfiguration& config, TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    ini.EraseSection(section);
    for (const QString& line : config.generalProtectedActions) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ini.WriteString(section, eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
}

void readProtectedControls(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    if (ini.SectionExists(qs(k.section)))
        config.ProtectedControls = ini.ReadSectionValues(qs(k.section));
}

void readLockedDocuments(TConfiguration& config, const TCustomIniFile& ini, const AdminIniKey& k)
{
    if (ini.SectionExists(qs(k.section)))
        config.LockedDocuments = ini.ReadSectionValues(qs(k.section));
    for (QString& line : config.LockedDocuments)
        line = line.toLower();
}

void readDeveloper(TConfiguration&, const TCustomIniFile& ini, const AdminIniKey& k)
{
    const QString section = qs(k.section);
    DevActive = ini.ReadBool(section, QStringLiteral("DevActive"), DevActive);
    AdminActive = ini.ReadBool(section, QStringLiteral("AdminActive"), AdminActive);
}

// ---------------------------------------------------------------- the table

const AdminIniKey kAdminIniKeys[] = {
    ZV_NUM("Test", "AllowRecognizeContactInArch", tmpAllowRecognizeContactInArch, false),
    ZV_NUM("Test", "MSCB", MultiSelectCB, false),
    ZV_NUM("Test", "dxPDF", testNewPDF, false),
    ZV_NUM("Test", "SimpleMove", testSimpleMove, false),
    ZV_NUM("Test", "Cloud", testCloud, false),
    ZV_NUM("Test", "RealFilesize", testRealFilesize, false),
    ZV_NUM_FIXED("Test", "ScanAutoSize", testScanAutoSize, 0, false),

    ZV_SPECIAL("Install", "FirstClient", true, readFirstClient, writeFirstClient),
    ZV_SPECIAL("Install", "Version", true, readNothing, writeVersion),

    ZV_TEXT("Admin", "ErrorMessage", ErrorMessageEx, true),
    ZV_TEXT("Admin", "HttpProxy", HttpProxy, false),
    ZV_NUM_FIXED("Admin", "ShowActUpdException", ShowActUpdException, 1, false),
    ZV_SPECIAL("Admin", "AllowClose", false, readAllowClose, nullptr),

    ZV_TEXT("Privacy", "Admin", PrivacyAdmin, true),

    ZV_NUM("ModuleEx", "StarkePraxis", ModuleStarkePraxis, false),

    ZV_NUM("DataBase", "Protocol", CreateProtocol, true),
    ZV_NUM("DataBase", "ShowDocCount", ShowDocCount, true),
    ZV_NUM("DataBase", "ShowDocCountAll", ShowDocCountAll, true),
    ZV_NUM("DataBase", "SysChar2WildeCard", SysChar2WildCard, true),
    ZV_TEXT("DataBase", "SearchOperatorOR", SearchOR, false),
    ZV_SPECIAL("DataBase", "SearchExactChar", false, readSearchExactChar, nullptr),
    ZV_NUM("DataBase", "SelectContentText", SelectContentText, false),
    ZV_NUM("DataBase", "DefaultSearchMode", DefaultSearchMode, false),
    ZV_SPECIAL("DataBase", "QuoteChar", false, readQuoteChar, nullptr),
    ZV_NUM("DataBase", "QuickSelectContactDB", QuickSelContactDB, false),
    ZV_NUM("DataBase", "SysThreadInterval", SysThreadInterval, false),
    ZV_NUM_FIXED("DataBase", "AddNewDocidToSqlWhere", AddNewDocidToSqlWhere, 1, false),

    ZV_NUM("FullTextIndex", "CreateMode", FtiMode, true),
    ZV_SPECIAL("FullTextIndex", "CharSetAdd", false, readCharSetAdd, nullptr),
    ZV_NUM("FullTextIndex", "IgnoreDigits", FtiIgnoreDigits, true),
    ZV_NUM("FullTextIndex", "IgnoreLength", FtiIgnoreLength, true),
    ZV_TEXT_WITH("FullTextIndex", "FileTypes", FtiFileTypes, true, nullptr, writeFileTypes),
    ZV_NUM("FullTextIndex", "IndexAttachments", FtiIndexAttachments, false),
    ZV_NUM("FullTextIndex", "OcrAttachments", OcrAttachments, true),
    ZV_NUM("FullTextIndex", "MaxFileSize", FtiMaxFileSize, true),
    ZV_NUM("FullTextIndex", "OleToTxt", FtiOleToTxt, false),
    ZV_NUM("FullTextIndex", "UpdateOnActivate", FtiUpdOnActivate, false),
    ZV_NUM("FullTextIndex", "SearchLike", FtiSearchLike, false),
    ZV_NUM("FullTextIndex", "DeleteZeftiFile", FtiDeleteZeftiFile, false),
    ZV_TEXT("FullTextIndex", "ZeftiPath", FtiZeftiPath, false),
    ZV_NUM("FullTextIndex", "UseSearchWords", FtiUseSearchwords, false),
    ZV_NUM("FullTextIndex", "UseAutoInc", FtiUseAutoInc, false),
    ZV_NUM("FullTextIndex", "TiffOcrTag", FtiTiffOcrTag, false),
    ZV_NUM("FullTextIndex", "PdfOcrPrintDPI", PdfOcrPrintDPI, false),
    ZV_NUM("FullTextIndex", "RtfMode", FtiRtfMode, false),
    ZV_TEXT("FullTextIndex", "SqlEngineContains", FtiSqlEngineContains, false),
    ZV_TEXT("FullTextIndex", "SqlEngineFreeText", FtiSqlEngineFreeText, false),
    ZV_NUM("FullTextIndex", "SqlEngineAllowFreetext", FtiSqlAllowFreetext, false),
    ZV_NUM("FullTextIndex", "OcrExecuteTime", OcrExecuteTime, true),
    ZV_NUM("FullTextIndex", "OcrCreateBackup", OcrCreateBackup, false),
    ZV_TEXT("FullTextIndex", "OcrTaskOwner", OcrTaskOwner, true),
    ZV_NUM("FullTextIndex", "OcrOmniOpt", OcrOmniOpt, false),
    ZV_NUM("FullTextIndex", "OcrTransymOpt", OcrTransymOpt, false),

    ZV_TEXT("RestAPI", "AzureOcrUrl", AzureOcrUrl, true),
    ZV_TEXT_WITH("RestAPI", "AzureOcrKey", AzureOcrKey, true, readEnciphered, writeEnciphered),
    ZV_TEXT("RestAPI", "AzureFormUrl", AzureFormUrl, true),
    ZV_TEXT_WITH("RestAPI", "AzureFormKey", AzureFormKey, true, readEnciphered, writeEnciphered),

    ZV_NUM("Optimize", "ShowIcon", OptimizeShowIcon, true),
    ZV_NUM("Optimize", "PrjPreselect", ProjectPreselect, true),
    ZV_NUM("Optimize", "AllowAllProjects", AllowAllProjects, true),
    ZV_NUM("Optimize", "AutoSearchDelay", SearchTimerInterval, false),
    ZV_NUM("Optimize", "SearchAfterOpen", SearchAfterOpen, true),
    ZV_NUM("Optimize", "DocMaxRecords", DocMaxRecords, true),

    ZV_TEXT("View", "LanguageIniFile", LanguageIniFile, false),
    ZV_NUM("View", "MenuAssociateFiles", Inventor, false),
    ZV_NUM("View", "AllowColumnFiltering", AllowColumnFiltering, false),
    ZV_NUM("View", "StoreOptModeMenu", StoreOptModeMenu, false),
    ZV_NUM("View", "StoreOptModeGrid", StoreOptModeGrid, true),

    ZV_NUM("Audit", "JBig2Warning", AuditJBig2Warning, true),

    ZV_TEXT_WITH("Document", "DefaultFilePath", generalDocumentPath, true, readDefaultFilePath, nullptr),
    ZV_TEXT("Document", "DefaultFileName", generalFileNameSyntax, true),
    ZV_TEXT("Document", "OpenShellCommand", OpenShellCommand, false),
    ZV_TEXT("Document", "DocVersFileName", FileNameSyntaxVers, true),
    ZV_NUM("Document", "DeleteOrphanedFolder", DeleteOrphanedFolder, false),
    ZV_NUM("Document", "DeleteFileDefault", DeleteFileDefault, false),
    ZV_TEXT_EMPTY("Document", "FileNameAllowChar", FileNameAllowCharEx, false),
    ZV_NUM("Document", "OpenNewDocuments", OpenNewDocuments, false),
    ZV_NUM("Document", "AllowEditFilename", generalAllowEditFilename, true),
    AdminIniKey{"Document", "DefaultForExistingFile", KeyKind::Number,
                &numberGet<&TConfiguration::generalDefaultForExistingFile>,
                &numberSet<&TConfiguration::generalDefaultForExistingFile>, nullptr, nullptr, false, 0, true,
                readDefaultForExistingFile, nullptr},
    ZV_TEXT("Document", "DocTypeIgnoreDFEF", DocTypeIgnoreDFEF, true),
    ZV_TEXT("Document", "MenuCreateDocNumber", MenuCreateDocNumber, true),
    ZV_TEXT("Document", "PrevAltThumbnail", PrevAltThumbnail, false),
    ZV_TEXT_WITH("Document", "PreviewCachePath", PreviewCachePath, false, readPreviewCachePath, nullptr),
    ZV_NUM("Document", "PreviewSelFtiSearch", PreviewSelFtiSearch, false),
    ZV_NUM("Document", "WarningExecuteCount", WarningExecuteCount, false),
    ZV_NUM("Document", "QuickPdfDpi", QuickPdfDpi, false),
    ZV_NUM("Document", "PdfPageMode", QuickPdfPageMode, false),
    ZV_NUM("Document", "UseQuickPDF", UseQuickPDF, false),
    ZV_NUM_FIXED("Document", "WebFileHandling", WebFileHandling, 1, false),
    ZV_NUM("Document", "SendToMailAllowZIP", SendToMailAllowZIP, false),
    ZV_TEXT("Document", "DocCombinDefLinkName", DocCombinDefaultLink, false),
    ZV_TEXT_WITH("Document", "AddCopyableFields", AddCopyableFields, false, readAddCopyableFields, nullptr),
    ZV_NUM("Document", "ScanCreatePDFA", ScanCreatePDFA, true),
    ZV_NUM("Document", "RetentionPeriod", RetentionPeriod, true),

    ZV_SPECIAL("Signature_", nullptr, false, readSignature, nullptr),

    ZV_NUM("Blockchain", "Network", Blockchain, true),
    ZV_NUM("Blockchain", "AutoStore", BlockchainAutoStore, true),
    ZV_TEXT("Blockchain", "AutoStoreTaskOwner", BlockchainAutoStoreTaskOwner, false),
    ZV_NUM("Blockchain", "WebAPI", BlockchainWebAPI, true),
    ZV_TEXT("Blockchain", "Ixa.URL", BlockchainRPCURL, false),
    ZV_TEXT("Blockchain", "Ixa.User", BlockchainRPCUser, false),
    ZV_SPECIAL("Blockchain", "Ixa.PasswordEn", false, readBlockchainPassword, nullptr),
    ZV_TEXT_WITH("Blockchain", "Ixa.Publisher", BlockchainPublisher, true, readBlockchainPublisher, nullptr),
    ZV_NUM_FIXED("Blockchain", "InputSelect", BlockchainInputSelect, 1, false),
    ZV_NUM("Blockchain", "ShowRawdata", BlockchainShowRawdata, true),
    ZV_NUM("Blockchain", "DocFeeDocz", BlockchainDocFeeDocz, false),

    ZV_NUM("Image", "JPegQuality", ImgJPegQuality, false),
    ZV_NUM("Image", "SkewDetectWidth", ImgSkewDetectWidth, false),
    ZV_NUM("Image", "SkewDetectAngle", ImgSkewDetectAngle, false),
    ZV_NUM("Image", "ConvBWMode", ImgConvBWMode, false),

    ZV_TEXT_WITH("ArchDoc", "FilePath", generalArchFilePath, true, readArchFilePath, nullptr),
    ZV_NUM("ArchDoc", "FileCompress", generalArchFileCompress, true),
    ZV_NUM("ArchDoc", "FileOperation", generalArchFileOperation, true),

    ZV_NUM("eMail", "ReadMsgMail", ReadMsgMail, false),
    ZV_NUM("eMail", "CheckEmlBody", CheckEmlBody, false),

    ZV_NUM("Import", "ShowDlgCapture", ImpDlgCaptureUrl, true),
    ZV_TEXT("Import", "SoundFile", ImpSoundFile, true),
    ZV_TEXT_WITH("Import", "IgnoreZeExt", ImpIgnoreZeExt, false, readIgnoreZeExt, nullptr),
    ZV_NUM("Import", "ImpDirTimerInterval", ImpDirInterval, true),
    ZV_NUM("Import", "SpeedUp", ImpSpeedUp, false),
    ZV_NUM("Import", "FindDuplicateByFileName", ImpFindDuplicateByFileName, false),
    ZV_TEXT("Import", "ConfirmDuplicate", ImpConfirmDuplicate, false),
    ZV_TEXT("Import", "DefaultAppl", ImpDefaultAppl, false),
    ZV_NUM("Import", "RegApplInAutoImp", ImpRegApplInAutoImp, false),

    ZV_SPECIAL("ImportFilter", nullptr, true, readImportFilter, writeImportFilter),

    ZV_NUM("Import", "ShowDlgDirWatch", ImpDlgDirWatch, false),

    ZV_NUM("DirWatch", "Watch", DirWatch, true),
    AdminIniKey{"DirWatch", "PathPersonal", KeyKind::Number, &numberGet<&TConfiguration::DwMyFiles>,
                &numberSet<&TConfiguration::DwMyFiles>, nullptr, nullptr, false, 0, true, readPathPersonal, nullptr},
    ZV_TEXT_WITH("DirWatch", "Path", DwPathCmd, true, readNothing, nullptr),
    ZV_NUM("DirWatch", "WatchSubTrees", DwSubTrees, true),
    ZV_NUM("DirWatch", "OnlyOwnerFiles", DwOnlyOwnerFiles, true),
    ZV_TEXT("DirWatch", "AcceptorMachines", DwAcceptors, false),
    ZV_NUM("DirWatch", "AllowCancel", DwAllowCancel, false),
    ZV_NUM("DirWatch", "MaxFileListCount", DwMaxFileListCount, false),
    ZV_NUM("DirWatch", "FileListEx", DwFileListEx, false),
    ZV_TEXT("DirWatch", "HandledEvents", DwHandledEvents, false),

    ZV_SPECIAL("DirWatchDirList", nullptr, true, readDirWatchDirList, writeDirWatchDirList),

    ZV_NUM("Secure", "AllowEventScripting", AllowEventScripting, true),
    ZV_NUM("Secure", "AllowDangerousZeAPI", AllowDangerousZeAPI, true),
    ZV_NUM("Secure", "DefineAccessRights", DefineAccessRights, false),
    ZV_NUM("Secure", "CompareAccessRights", CompareAccessRights, false),
    ZV_INVERTED("Secure", "DisallowEditAll", AllowEditAll),
    ZV_NUM("Secure", "MsgBeforeOpenLocalCopy", MsgBeforeOpenLocalCopy, false),
    ZV_INVERTED("Secure", "DisallowDeleteAll", AllowDeleteAll),
    ZV_INVERTED("Secure", "DisallowDeleteFile", AllowDeletePermanently),
    ZV_NUM("Secure", "DBRowAccessRights", DBRowAccessRights, false),
    ZV_TEXT("Secure", "AdminPass", FCryptAdminPass, true),

    ZV_SPECIAL("ProtectedActions", nullptr, true, readProtectedActions, writeProtectedActions),
    ZV_SPECIAL("ProtectedControls", nullptr, false, readProtectedControls, nullptr),
    ZV_NUM("Secure", "AllowOwnerToUnlock", AllowOwnerToUnlock, false),
    ZV_SPECIAL("LockedDocuments", nullptr, false, readLockedDocuments, nullptr),

    ZV_NUM("WebUpdate", "AutoCheck", wuAutoCheck, true),
    ZV_NUM("WebUpdate", "LanUpdate", wuLanUpdate, true),

    ZV_SPECIAL("Developer", nullptr, false, readDeveloper, nullptr),

    ZV_NUM("ScriptControl", "TimeOut", ScriptControlTimeOut, false),
    ZV_NUM("ScriptControl", "UseSafeSubset", ScriptControlUseSafe, false),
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
    for (const AdminIniKey& k : kAdminIniKeys) {
        if (k.read)
            k.read(config, ini, k);
        else
            readPlain(config, ini, k);
    }
}

void writeAll(TConfiguration& config, TCustomIniFile& ini)
{
    for (const char* section : kWrittenSectionOrder) {
        for (const AdminIniKey& k : kAdminIniKeys) {
            if (!k.written || qstrcmp(k.section, section) != 0)
                continue;
            if (k.write)
                k.write(config, ini, k);
            else
                writePlain(config, ini, k);
        }
    }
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
