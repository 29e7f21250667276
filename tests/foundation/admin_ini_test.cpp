// admin.ini: every key as the file format lays it out (section, type, default, written or
// not), a round trip of a full file, and the special steps.

#include <functional>
#include <optional>
#include <type_traits>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "foundation/platform/accounts.h"
#include "foundation/admin_password.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/sql_quote_char.h"
#include "foundation/version.h"
#include "foundation/settings/ze_registry.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// ---------------------------------------------------------------- the key table

// Types: B Boolean, I integer, Y byte, S 16-bit, E enumeration, T text, X enciphered text,
// N inverted Boolean ("Disallow..."), '-' a key with its own rules (only "written" is checked
// here; the special-step tests cover the rest).
struct KeyRow {
    const char* section;
    const char* key;
    char type;
    std::optional<QString> fixedDefault;  // nothing: the field's current value
    bool written;
    std::function<QString(const TConfiguration&)> get;
    std::function<void(TConfiguration&, const QString&)> set;
};

#define NUM_ROW(sec, key, type, field, fixed, w)                                                   \
    KeyRow{sec, key, type, fixed, w, [](const TConfiguration& c) { return QString::number(int(c.field)); }, \
           [](TConfiguration& c, const QString& v) {                                               \
               c.field = static_cast<std::remove_cvref_t<decltype(c.field)>>(v.toInt());           \
           }}
#define TEXT_ROW(sec, key, type, field, fixed, w)                                            \
    KeyRow{sec, key, type, fixed, w, [](const TConfiguration& c) { return QString(c.field); }, \
           [](TConfiguration& c, const QString& v) { c.field = v; }}
#define OWN_ROW(sec, key, w) KeyRow{sec, key, '-', std::nullopt, w, nullptr, nullptr}

const std::optional<QString> cur = std::nullopt;

const std::vector<KeyRow>& keyRows()
{
    static const std::vector<KeyRow> rows = {
        NUM_ROW("Test", "AllowRecognizeContactInArch", 'B', tmpAllowRecognizeContactInArch, cur, false),
        NUM_ROW("Test", "MSCB", 'B', MultiSelectCB, cur, false),
        NUM_ROW("Test", "dxPDF", 'B', testNewPDF, cur, false),
        NUM_ROW("Test", "SimpleMove", 'B', testSimpleMove, cur, false),
        NUM_ROW("Test", "Cloud", 'B', testCloud, cur, false),
        NUM_ROW("Test", "RealFilesize", 'B', testRealFilesize, cur, false),
        NUM_ROW("Test", "ScanAutoSize", 'B', testScanAutoSize, QString("0"), false),
        OWN_ROW("Install", "FirstClient", true),
        OWN_ROW("Install", "Version", true),
        NUM_ROW("Install", "OemCodePage", 'I', OemCodePage, cur, false),
        TEXT_ROW("Admin", "ErrorMessage", 'T', ErrorMessageEx, cur, true),
        TEXT_ROW("Admin", "HttpProxy", 'T', HttpProxy, cur, false),
        NUM_ROW("Admin", "ShowActUpdException", 'B', ShowActUpdException, QString("1"), false),
        OWN_ROW("Admin", "AllowClose", false),
        TEXT_ROW("Privacy", "Admin", 'T', PrivacyAdmin, cur, true),
        NUM_ROW("ModuleEx", "StarkePraxis", 'B', ModuleStarkePraxis, cur, false),
        NUM_ROW("DataBase", "Protocol", 'B', CreateProtocol, cur, true),
        NUM_ROW("DataBase", "ShowDocCount", 'B', ShowDocCount, cur, true),
        NUM_ROW("DataBase", "ShowDocCountAll", 'B', ShowDocCountAll, cur, true),
        NUM_ROW("DataBase", "SysChar2WildeCard", 'B', SysChar2WildCard, cur, true),
        TEXT_ROW("DataBase", "SearchOperatorOR", 'T', SearchOR, cur, false),
        OWN_ROW("DataBase", "SearchExactChar", false),
        NUM_ROW("DataBase", "SelectContentText", 'B', SelectContentText, cur, false),
        NUM_ROW("DataBase", "DefaultSearchMode", 'E', DefaultSearchMode, cur, false),
        OWN_ROW("DataBase", "QuoteChar", false),
        NUM_ROW("DataBase", "QuickSelectContactDB", 'B', QuickSelContactDB, cur, false),
        NUM_ROW("DataBase", "SysThreadInterval", 'I', SysThreadInterval, cur, false),
        NUM_ROW("DataBase", "AddNewDocidToSqlWhere", 'B', AddNewDocidToSqlWhere, QString("1"), false),
        NUM_ROW("FullTextIndex", "CreateMode", 'E', FtiMode, cur, true),
        OWN_ROW("FullTextIndex", "CharSetAdd", false),
        NUM_ROW("FullTextIndex", "IgnoreDigits", 'B', FtiIgnoreDigits, cur, true),
        NUM_ROW("FullTextIndex", "IgnoreLength", 'I', FtiIgnoreLength, cur, true),
        OWN_ROW("FullTextIndex", "FileTypes", true),
        NUM_ROW("FullTextIndex", "IndexAttachments", 'B', FtiIndexAttachments, cur, false),
        NUM_ROW("FullTextIndex", "OcrAttachments", 'B', OcrAttachments, cur, true),
        NUM_ROW("FullTextIndex", "MaxFileSize", 'I', FtiMaxFileSize, cur, true),
        NUM_ROW("FullTextIndex", "OleToTxt", 'B', FtiOleToTxt, cur, false),
        NUM_ROW("FullTextIndex", "UpdateOnActivate", 'B', FtiUpdOnActivate, cur, false),
        NUM_ROW("FullTextIndex", "SearchLike", 'B', FtiSearchLike, cur, false),
        NUM_ROW("FullTextIndex", "DeleteZeftiFile", 'B', FtiDeleteZeftiFile, cur, false),
        TEXT_ROW("FullTextIndex", "ZeftiPath", 'T', FtiZeftiPath, cur, false),
        NUM_ROW("FullTextIndex", "UseSearchWords", 'B', FtiUseSearchwords, cur, false),
        NUM_ROW("FullTextIndex", "UseAutoInc", 'B', FtiUseAutoInc, cur, false),
        NUM_ROW("FullTextIndex", "TiffOcrTag", 'I', FtiTiffOcrTag, cur, false),
        NUM_ROW("FullTextIndex", "PdfOcrPrintDPI", 'I', PdfOcrPrintDPI, cur, false),
        NUM_ROW("FullTextIndex", "RtfMode", 'I', FtiRtfMode, cur, false),
        TEXT_ROW("FullTextIndex", "SqlEngineContains", 'T', FtiSqlEngineContains, cur, false),
        TEXT_ROW("FullTextIndex", "SqlEngineFreeText", 'T', FtiSqlEngineFreeText, cur, false),
        NUM_ROW("FullTextIndex", "SqlEngineAllowFreetext", 'B', FtiSqlAllowFreetext, cur, false),
        NUM_ROW("FullTextIndex", "OcrExecuteTime", 'Y', OcrExecuteTime, cur, true),
        NUM_ROW("FullTextIndex", "OcrCreateBackup", 'B', OcrCreateBackup, cur, false),
        TEXT_ROW("FullTextIndex", "OcrTaskOwner", 'T', OcrTaskOwner, cur, true),
        NUM_ROW("FullTextIndex", "OcrOmniOpt", 'I', OcrOmniOpt, cur, false),
        NUM_ROW("FullTextIndex", "OcrTransymOpt", 'I', OcrTransymOpt, cur, false),
        TEXT_ROW("RestAPI", "AzureOcrUrl", 'T', AzureOcrUrl, cur, true),
        TEXT_ROW("RestAPI", "AzureOcrKey", 'X', AzureOcrKey, cur, true),
        TEXT_ROW("RestAPI", "AzureFormUrl", 'T', AzureFormUrl, cur, true),
        TEXT_ROW("RestAPI", "AzureFormKey", 'X', AzureFormKey, cur, true),
        NUM_ROW("Optimize", "ShowIcon", 'B', OptimizeShowIcon, cur, true),
        NUM_ROW("Optimize", "PrjPreselect", 'B', ProjectPreselect, cur, true),
        NUM_ROW("Optimize", "AllowAllProjects", 'B', AllowAllProjects, cur, true),
        NUM_ROW("Optimize", "AutoSearchDelay", 'I', SearchTimerInterval, cur, false),
        NUM_ROW("Optimize", "SearchAfterOpen", 'B', SearchAfterOpen, cur, true),
        NUM_ROW("Optimize", "DocMaxRecords", 'I', DocMaxRecords, cur, true),
        TEXT_ROW("View", "LanguageIniFile", 'T', LanguageIniFile, cur, false),
        NUM_ROW("View", "MenuAssociateFiles", 'B', Inventor, cur, false),
        NUM_ROW("View", "AllowColumnFiltering", 'B', AllowColumnFiltering, cur, false),
        NUM_ROW("View", "StoreOptModeMenu", 'E', StoreOptModeMenu, cur, false),
        NUM_ROW("View", "StoreOptModeGrid", 'E', StoreOptModeGrid, cur, true),
        NUM_ROW("Audit", "JBig2Warning", 'B', AuditJBig2Warning, cur, true),
        OWN_ROW("Document", "DefaultFilePath", true),
        TEXT_ROW("Document", "DefaultFileName", 'T', generalFileNameSyntax, cur, true),
        TEXT_ROW("Document", "OpenShellCommand", 'T', OpenShellCommand, cur, false),
        TEXT_ROW("Document", "DocVersFileName", 'T', FileNameSyntaxVers, cur, true),
        NUM_ROW("Document", "DeleteOrphanedFolder", 'B', DeleteOrphanedFolder, cur, false),
        NUM_ROW("Document", "DeleteFileDefault", 'B', DeleteFileDefault, cur, false),
        TEXT_ROW("Document", "FileNameAllowChar", 'T', FileNameAllowCharEx, QString(""), false),
        NUM_ROW("Document", "OpenNewDocuments", 'B', OpenNewDocuments, cur, false),
        NUM_ROW("Document", "AllowEditFilename", 'B', generalAllowEditFilename, cur, true),
        OWN_ROW("Document", "DefaultForExistingFile", true),
        TEXT_ROW("Document", "DocTypeIgnoreDFEF", 'T', DocTypeIgnoreDFEF, cur, true),
        TEXT_ROW("Document", "MenuCreateDocNumber", 'T', MenuCreateDocNumber, cur, true),
        TEXT_ROW("Document", "PrevAltThumbnail", 'T', PrevAltThumbnail, cur, false),
        OWN_ROW("Document", "PreviewCachePath", false),
        NUM_ROW("Document", "PreviewSelFtiSearch", 'B', PreviewSelFtiSearch, cur, false),
        NUM_ROW("Document", "WarningExecuteCount", 'I', WarningExecuteCount, cur, false),
        NUM_ROW("Document", "QuickPdfDpi", 'I', QuickPdfDpi, cur, false),
        NUM_ROW("Document", "PdfPageMode", 'Y', QuickPdfPageMode, cur, false),
        NUM_ROW("Document", "UseQuickPDF", 'B', UseQuickPDF, cur, false),
        NUM_ROW("Document", "WebFileHandling", 'E', WebFileHandling, QString("1"), false),
        NUM_ROW("Document", "SendToMailAllowZIP", 'B', SendToMailAllowZIP, cur, false),
        TEXT_ROW("Document", "DocCombinDefLinkName", 'T', DocCombinDefaultLink, cur, false),
        OWN_ROW("Document", "AddCopyableFields", false),
        NUM_ROW("Document", "ScanCreatePDFA", 'B', ScanCreatePDFA, cur, true),
        NUM_ROW("Document", "RetentionPeriod", 'B', RetentionPeriod, cur, true),
        TEXT_ROW("Document", "TimeServer", 'T', TimeServer, cur, false),
        TEXT_ROW("Document", "SignatureLocation", 'T', SignatureLocation, cur, false),
        NUM_ROW("Blockchain", "Network", 'E', Blockchain, cur, true),
        NUM_ROW("Blockchain", "AutoStore", 'I', BlockchainAutoStore, cur, true),
        TEXT_ROW("Blockchain", "AutoStoreTaskOwner", 'T', BlockchainAutoStoreTaskOwner, cur, false),
        NUM_ROW("Blockchain", "WebAPI", 'B', BlockchainWebAPI, cur, true),
        TEXT_ROW("Blockchain", "Ixa.URL", 'T', BlockchainRPCURL, cur, false),
        TEXT_ROW("Blockchain", "WebAPI.URL", 'T', BlockchainWebAPIURL, cur, true),
        TEXT_ROW("Blockchain", "WebAPI.Account", 'T', BlockchainWebAPIAccount, cur, true),
        TEXT_ROW("Blockchain", "Ixa.User", 'T', BlockchainRPCUser, cur, false),
        OWN_ROW("Blockchain", "Ixa.PasswordEn", false),
        TEXT_ROW("Blockchain", "Ixa.Publisher", 'T', BlockchainPublisher, cur, true),
        NUM_ROW("Blockchain", "InputSelect", 'I', BlockchainInputSelect, QString("1"), false),
        NUM_ROW("Blockchain", "ShowRawdata", 'B', BlockchainShowRawdata, cur, true),
        NUM_ROW("Blockchain", "DocFeeDocz", 'I', BlockchainDocFeeDocz, cur, false),
        NUM_ROW("Image", "JPegQuality", 'Y', ImgJPegQuality, cur, false),
        NUM_ROW("Image", "SkewDetectWidth", 'Y', ImgSkewDetectWidth, cur, false),
        NUM_ROW("Image", "SkewDetectAngle", 'Y', ImgSkewDetectAngle, cur, false),
        NUM_ROW("Image", "ConvBWMode", 'S', ImgConvBWMode, cur, false),
        OWN_ROW("ArchDoc", "FilePath", true),
        NUM_ROW("ArchDoc", "FileCompress", 'B', generalArchFileCompress, cur, true),
        NUM_ROW("ArchDoc", "FileOperation", 'E', generalArchFileOperation, cur, true),
        NUM_ROW("eMail", "ReadMsgMail", 'B', ReadMsgMail, cur, false),
        NUM_ROW("eMail", "CheckEmlBody", 'B', CheckEmlBody, cur, false),
        NUM_ROW("Import", "ShowDlgCapture", 'B', ImpDlgCaptureUrl, cur, true),
        TEXT_ROW("Import", "SoundFile", 'T', ImpSoundFile, cur, true),
        OWN_ROW("Import", "IgnoreZeExt", false),
        NUM_ROW("Import", "ImpDirTimerInterval", 'I', ImpDirInterval, cur, true),
        NUM_ROW("Import", "SpeedUp", 'B', ImpSpeedUp, cur, false),
        NUM_ROW("Import", "FindDuplicateByFileName", 'B', ImpFindDuplicateByFileName, cur, false),
        TEXT_ROW("Import", "ConfirmDuplicate", 'T', ImpConfirmDuplicate, cur, false),
        TEXT_ROW("Import", "DefaultAppl", 'T', ImpDefaultAppl, cur, false),
        NUM_ROW("Import", "RegApplInAutoImp", 'B', ImpRegApplInAutoImp, cur, false),
        NUM_ROW("Import", "ShowDlgDirWatch", 'B', ImpDlgDirWatch, cur, false),
        NUM_ROW("DirWatch", "Watch", 'B', DirWatch, cur, true),
        OWN_ROW("DirWatch", "PathPersonal", true),
        OWN_ROW("DirWatch", "Path", true),
        NUM_ROW("DirWatch", "WatchSubTrees", 'B', DwSubTrees, cur, true),
        NUM_ROW("DirWatch", "OnlyOwnerFiles", 'B', DwOnlyOwnerFiles, cur, true),
        TEXT_ROW("DirWatch", "AcceptorMachines", 'T', DwAcceptors, cur, false),
        NUM_ROW("DirWatch", "AllowCancel", 'B', DwAllowCancel, cur, false),
        NUM_ROW("DirWatch", "MaxFileListCount", 'I', DwMaxFileListCount, cur, false),
        NUM_ROW("DirWatch", "FileListEx", 'B', DwFileListEx, cur, false),
        TEXT_ROW("DirWatch", "HandledEvents", 'T', DwHandledEvents, cur, false),
        NUM_ROW("Secure", "AllowEventScripting", 'B', AllowEventScripting, cur, true),
        NUM_ROW("Secure", "AllowDangerousZeAPI", 'B', AllowDangerousZeAPI, cur, true),
        NUM_ROW("Secure", "DefineAccessRights", 'B', DefineAccessRights, cur, false),
        NUM_ROW("Secure", "CompareAccessRights", 'B', CompareAccessRights, cur, false),
        NUM_ROW("Secure", "DisallowEditAll", 'N', AllowEditAll, cur, true),
        NUM_ROW("Secure", "MsgBeforeOpenLocalCopy", 'B', MsgBeforeOpenLocalCopy, cur, false),
        NUM_ROW("Secure", "DisallowDeleteAll", 'N', AllowDeleteAll, cur, true),
        NUM_ROW("Secure", "DisallowDeleteFile", 'N', AllowDeletePermanently, cur, true),
        NUM_ROW("Secure", "DBRowAccessRights", 'B', DBRowAccessRights, cur, false),
        NUM_ROW("Secure", "MaxUnzipSizeMB", 'I', MaxUnzipSizeMB, cur, false),
        TEXT_ROW("Secure", "AdminPass", 'T', FCryptAdminPass, cur, true),
        NUM_ROW("Secure", "AllowOwnerToUnlock", 'B', AllowOwnerToUnlock, cur, false),
        NUM_ROW("WebUpdate", "AutoCheck", 'B', wuAutoCheck, cur, true),
        NUM_ROW("WebUpdate", "LanUpdate", 'B', wuLanUpdate, cur, true),
        NUM_ROW("ScriptControl", "TimeOut", 'I', ScriptControlTimeOut, cur, false),
        NUM_ROW("ScriptControl", "UseSafeSubset", 'B', ScriptControlUseSafe, cur, false),
        TEXT_ROW("Maker", "Firm", 'T', MakerFirm, cur, false),
        TEXT_ROW("Maker", "WebAddress", 'T', MakerWebAddress, cur, false),
        TEXT_ROW("Maker", "Email", 'T', MakerEmail, cur, false),
        TEXT_ROW("Maker", "Phone", 'T', MakerPhone, cur, false),
        TEXT_ROW("Maker", "Iban", 'T', MakerIban, cur, false),
        TEXT_ROW("Maker", "SupportPhone", 'T', MakerSupportPhone, cur, false),
        TEXT_ROW("Maker", "WhitePaperUrl", 'T', MakerWhitePaperUrl, cur, false),
        TEXT_ROW("Maker", "BlogUrl", 'T', MakerBlogUrl, cur, false),
        TEXT_ROW("Maker", "ScanSnapArticleUrl", 'T', MakerScanSnapArticleUrl, cur, false),
        TEXT_ROW("Maker", "ReadMeNotice", 'T', MakerReadMeNotice, cur, false),
        TEXT_ROW("Maker", "WelcomePageUrl", 'T', MakerWelcomePageUrl, cur, false),
        TEXT_ROW("Maker", "UpdateHost", 'T', MakerUpdateHost, cur, false),
        TEXT_ROW("Maker", "DownloadHelpUrl", 'T', MakerDownloadHelpUrl, cur, false),
        TEXT_ROW("Maker", "CheckOutSupportUrl", 'T', MakerCheckOutSupportUrl, cur, false),
    };
    return rows;
}

// The value a test puts into the field before loading, the value it writes into the file, and
// what a plain read of that value gives.
struct Sample {
    QString preset;
    QString inFile;
    QString read;
};

Sample sampleFor(char type)
{
    switch (type) {
    case 'B': return {"0", "1", "1"};
    case 'N': return {"1", "1", "0"};
    case 'I': return {"7", "-42", "-42"};
    case 'Y': return {"7", "200", "200"};
    case 'S': return {"7", "-300", "-300"};
    case 'E': return {"0", "2", "2"};
    default: return {"alt", "Neuer Wert äß", "Neuer Wert äß"};
    }
}

bool isNumberType(char type)
{
    return QByteArrayLiteral("BNIYSE").contains(type);
}

QString rowName(const KeyRow& row)
{
    return QString("[%1] %2").arg(row.section, row.key);
}

// ---------------------------------------------------------------- fixture

class ConfigAdminIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        common = dir.path() + "/Gemeinsame Dateien/";
        QDir().mkpath(common);
        config.CommonFilesPath = common;
        config.CurrAdminIniFileName = common + "admin.ini";
        m_quote = SqlQuoteChar();
        m_admin = AdminActive;
        m_dev = DevActive;
        m_registryDev = RegistryDeveloperMode();
    }

    void TearDown() override
    {
        SetSqlQuoteChar(m_quote);
        AdminActive = m_admin;
        DevActive = m_dev;
        SetRegistryDeveloperMode(m_registryDev);
        SetDefaultPassPhrase(QString());
        SetMacroCipherPassPhraseSource(QString());
    }

    QString iniName() const { return config.CurrAdminIniFileName; }

    // Writes an admin.ini from its lines.
    void writeIni(const QStringList& lines)
    {
        QFile file(iniName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xEF\xBB\xBF" + (lines.join("\r\n") + "\r\n").toUtf8());
    }

    // Loads a fresh configuration from the current admin.ini.
    std::unique_ptr<TConfiguration> reload()
    {
        auto fresh = std::make_unique<TConfiguration>();
        fresh->CommonFilesPath = common;
        fresh->CurrAdminIniFileName = iniName();
        fresh->LoadGlobalCfgFromIni();
        return fresh;
    }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    QString common;
    TConfiguration config;

private:
    QChar m_quote;
    bool m_admin = false;
    bool m_dev = false;
    bool m_registryDev = false;
};

// ---------------------------------------------------------------- every key

TEST_F(ConfigAdminIni, EveryKeyReadsItsValueAndKeepsItsDefaultWhenMissingOrNotANumber)
{
    for (const KeyRow& row : keyRows()) {
        if (row.type == '-')
            continue;
        SCOPED_TRACE(rowName(row).toStdString());
        const Sample s = sampleFor(row.type);
        const QString stored = row.type == 'X' ? EncryptText(s.inFile) : s.inFile;
        const QString expectedDefault = row.fixedDefault.value_or(s.preset);

        writeIni({QString("[%1]").arg(row.section), QString("%1=%2").arg(row.key, stored)});
        row.set(config, s.preset);
        config.LoadGlobalCfgFromIni();
        EXPECT_EQ(row.get(config), s.read) << "value in the file";

        writeIni({"[Other]", "x=1"});
        row.set(config, s.preset);
        config.LoadGlobalCfgFromIni();
        EXPECT_EQ(row.get(config), expectedDefault) << "key missing";

        if (isNumberType(row.type)) {
            writeIni({QString("[%1]").arg(row.section), QString("%1=ein Wort").arg(row.key)});
            row.set(config, s.preset);
            config.LoadGlobalCfgFromIni();
            EXPECT_EQ(row.get(config), expectedDefault) << "no number";
        }
        if (row.type == 'E' || row.type == 'Y') {
            writeIni({QString("[%1]").arg(row.section), QString("%1=999").arg(row.key)});
            row.set(config, s.preset);
            config.LoadGlobalCfgFromIni();
            EXPECT_EQ(row.get(config), expectedDefault) << "outside the field's range";
        }
    }
}

TEST_F(ConfigAdminIni, SaveWritesExactlyTheMarkedKeysInTheFixedSectionOrder)
{
    config.DwDirList = QStringList{"/srv/eingang/"};
    config.generalProtectedActions = QStringList{"actDelete=2"};
    config.ProtectedControls = QStringList{"EditName=1"};
    config.LockedDocuments = QStringList{"x"};
    config.SaveGlobalCfgToIni();

    const TMemIniFile ini(iniName());
    int writtenKeys = 0;
    for (const KeyRow& row : keyRows()) {
        SCOPED_TRACE(rowName(row).toStdString());
        EXPECT_EQ(ini.ValueExists(row.section, row.key), row.written);
        writtenKeys += row.written ? 1 : 0;
    }
    int keysInFile = 0;
    const QStringList listSections{"ImportFilter", "DirWatchDirList", "ProtectedActions"};
    for (const QString& section : ini.ReadSections()) {
        if (!listSections.contains(section))
            keysInFile += int(ini.ReadSection(section).size());
    }
    EXPECT_EQ(keysInFile, writtenKeys) << "no key beyond the marked ones";
    EXPECT_EQ(ini.ReadSections(),
              QStringList({"Install", "DataBase", "FullTextIndex", "RestAPI", "Optimize", "Admin", "View", "Privacy",
                           "Audit", "Document", "ArchDoc", "Blockchain", "Import", "ImportFilter", "DirWatch",
                           "DirWatchDirList", "Secure", "ProtectedActions", "WebUpdate"}));
    EXPECT_EQ(ini.ReadString("Install", "FirstClient", ""), "0");
    EXPECT_EQ(ini.ReadString("Install", "Version", ""), ProgramVersionText());
    EXPECT_FALSE(config.FirstClient);
}

TEST_F(ConfigAdminIni, WrittenKeysReadBackAsSaved)
{
    for (const KeyRow& row : keyRows()) {
        if (row.type != '-' && row.written)
            row.set(config, sampleFor(row.type).read);
    }
    config.SaveGlobalCfgToIni();
    const auto loaded = reload();
    for (const KeyRow& row : keyRows()) {
        if (row.type == '-' || !row.written)
            continue;
        SCOPED_TRACE(rowName(row).toStdString());
        EXPECT_EQ(row.get(*loaded), row.get(config));
    }
    // The enciphered keys are not stored in the clear.
    const TMemIniFile ini(iniName());
    EXPECT_NE(ini.ReadString("RestAPI", "AzureOcrKey", ""), config.AzureOcrKey);
}

// A complete file as an administrator keeps it, with comments and keys the program does not
// know: loading and saving keeps every line it does not own, and reading it again gives the
// same configuration.
TEST_F(ConfigAdminIni, FullFileRoundTripKeepsForeignLinesAndValues)
{
    QStringList lines{"; Einstellungen für alle Anwender", "[Install]", "FirstClient=0", "Version=22.1.0.5",
                      "[Fremd]", "Schluessel=bleibt"};
    QString section;
    for (const KeyRow& row : keyRows()) {
        if (row.type == '-')
            continue;
        if (section != row.section) {
            section = row.section;
            lines << QString("[%1]").arg(section) << "Unbekannt=unverändert";
        }
        const Sample s = sampleFor(row.type);
        lines << QString("%1=%2").arg(row.key, row.type == 'X' ? EncryptText(s.inFile) : s.inFile);
    }
    lines << "[ImportFilter]" << "a=*.bak" << "b=*.old" << "[DirWatchDirList]" << "0=/srv/b/" << "1=/srv/a/"
          << "[ProtectedActions]" << "actDelete=2";
    writeIni(lines);

    config.LoadGlobalCfgFromIni();
    config.SaveGlobalCfgToIni();
    const auto loaded = reload();
    for (const KeyRow& row : keyRows()) {
        if (row.type == '-')
            continue;
        SCOPED_TRACE(rowName(row).toStdString());
        EXPECT_EQ(row.get(*loaded), row.get(config));
    }
    EXPECT_EQ(loaded->ImpFilter, QStringList({"*.bak", "*.old"}));
    EXPECT_EQ(loaded->DwDirList, QStringList({"/srv/a/", "/srv/b/"}));
    EXPECT_EQ(loaded->generalProtectedActions, QStringList({"actDelete=2"}));

    const TMemIniFile ini(iniName());
    EXPECT_EQ(ini.ReadString("Fremd", "Schluessel", ""), "bleibt");
    EXPECT_EQ(ini.ReadString("Secure", "Unbekannt", ""), "unverändert");
    EXPECT_TRUE(ini.GetStrings().contains("; Einstellungen für alle Anwender"));
}

// ---------------------------------------------------------------- special steps

struct SpecialCase {
    const char* name;
    QStringList ini;
    std::function<void(TConfiguration&)> before;
    std::function<void(const TConfiguration&)> check;
};

TEST_F(ConfigAdminIni, SpecialStepsOfTheKeys)
{
    const QString account = ProcessIdentity().DomainUserName;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::vector<SpecialCase> cases = {
        {"FirstClient read on the first run", {"[Install]", "FirstClient=0"},
         [](TConfiguration& c) { c.FirstRun = true; c.FirstClient = true; },
         [](const TConfiguration& c) { EXPECT_FALSE(c.FirstClient); }},
        {"FirstClient missing on the first run", {"[Install]"},
         [](TConfiguration& c) { c.FirstRun = true; c.FirstClient = false; },
         [](const TConfiguration& c) { EXPECT_TRUE(c.FirstClient); }},
        {"FirstClient not read after the first run", {"[Install]", "FirstClient=1"},
         [](TConfiguration& c) { c.FirstRun = false; c.FirstClient = true; },
         [](const TConfiguration& c) { EXPECT_FALSE(c.FirstClient); }},
        {"SearchExactChar takes the first character", {"[DataBase]", "SearchExactChar=#!"}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.SearchExactChar, QChar('#')); }},
        {"SearchExactChar empty keeps the character", {"[DataBase]", "SearchExactChar="}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.SearchExactChar, QChar('$')); }},
        {"QuoteChar replaces the SQL quote character", {"[DataBase]", "QuoteChar=\"x"}, nullptr,
         [](const TConfiguration&) { EXPECT_EQ(SqlQuoteChar(), QChar('"')); }},
        {"QuoteChar missing keeps the SQL quote character", {"[DataBase]"}, nullptr,
         [](const TConfiguration&) { EXPECT_EQ(SqlQuoteChar(), QChar('\'')); }},
        {"CharSetAdd adds by low byte, never dot or exclamation mark", {"[FullTextIndex]", "CharSetAdd=bä.!Ā"},
         nullptr,
         [](const TConfiguration& c) {
             EXPECT_TRUE(c.FtiCharSetEx.test('b'));
             EXPECT_TRUE(c.FtiCharSetEx.test(0xE4));
             EXPECT_TRUE(c.FtiCharSetEx.test(0x00));  // U+0100 modulo 256
             EXPECT_FALSE(c.FtiCharSetEx.test('.'));
             EXPECT_FALSE(c.FtiCharSetEx.test('!'));
             EXPECT_EQ(c.FtiCharSetEx.count(), 3u);
         }},
        {"DefaultForExistingFile ignored while file names may be edited",
         {"[Document]", "AllowEditFilename=1", "DefaultForExistingFile=1"}, nullptr,
         [](const TConfiguration& c) { EXPECT_FALSE(c.generalDefaultForExistingFile); }},
        {"DefaultForExistingFile read when file names are fixed",
         {"[Document]", "AllowEditFilename=0", "DefaultForExistingFile=1"}, nullptr,
         [](const TConfiguration& c) { EXPECT_TRUE(c.generalDefaultForExistingFile); }},
        {"document and preview folders get a trailing slash",
         {"[Document]", "DefaultFilePath=/srv/dok", "PreviewCachePath=/var/cache/vorschau"}, nullptr,
         [](const TConfiguration& c) {
             EXPECT_EQ(c.generalDocumentPath, "/srv/dok/");
             EXPECT_EQ(c.PreviewCachePath, "/var/cache/vorschau/");
         }},
        {"empty preview folder stays empty", {"[Document]", "PreviewCachePath="}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.PreviewCachePath, ""); }},
        {"AddCopyableFields without docid, lower case", {"[Document]", "AddCopyableFields=DOCID,Name,Nummer"},
         nullptr, [](const TConfiguration& c) { EXPECT_EQ(c.AddCopyableFields, ",name,nummer"); }},
        {"signature section of the account when enabled",
         {"[Signature_" + account + "]", "Enabled=1", "PfxFileName=/home/a/zert.pfx", "PfxPwEncr=XYZ"}, nullptr,
         [account](const TConfiguration& c) {
             EXPECT_TRUE(c.UserSignatureOptions.Enabled);
             EXPECT_EQ(c.UserSignatureOptions.UserName, account);
             EXPECT_EQ(c.UserSignatureOptions.PfxFileName, "/home/a/zert.pfx");
             EXPECT_EQ(c.UserSignatureOptions.PfxPwEncr, "XYZ");
         }},
        {"signature section ignored when not enabled", {"[Signature_" + account + "]", "PfxFileName=/x.pfx"},
         nullptr, [](const TConfiguration& c) { EXPECT_EQ(c.UserSignatureOptions.PfxFileName, ""); }},
        {"blockchain password deciphered", {"[Blockchain]", "Ixa.PasswordEn=" + EncryptText("Geheim")}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.BlockchainRPCPW, "Geheim"); }},
        {"publisher from the organisation", {"[User]", "Organisation=Muster GmbH"}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.BlockchainPublisher, "Muster GmbH"); }},
        {"publisher key wins over the organisation",
         {"[Blockchain]", "Ixa.Publisher=Herausgeber", "[User]", "Organisation=Muster GmbH"}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.BlockchainPublisher, "Herausgeber"); }},
        {"archive folder of a lone slash is empty", {"[ArchDoc]", "FilePath=/"}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.generalArchFilePath, ""); }},
        {"archive folder gets a trailing slash", {"[ArchDoc]", "FilePath=/srv/archiv"}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.generalArchFilePath, "/srv/archiv/"); }},
        {"IgnoreZeExt lower-cased", {"[Import]", "IgnoreZeExt=.PDF.Tif."}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.ImpIgnoreZeExt, ".pdf.tif."); }},
        {"personal watch folder is the documents folder", {"[DirWatch]", "PathPersonal=1", "Path=/srv/x"}, nullptr,
         [documents](const TConfiguration& c) {
             EXPECT_TRUE(c.DwMyFiles);
             EXPECT_EQ(c.DwPathCmd, WithTrailingSlash(documents));
         }},
        {"watch folder from Path", {"[DirWatch]", "PathPersonal=0", "Path=/srv/eingang"}, nullptr,
         [](const TConfiguration& c) {
             EXPECT_FALSE(c.DwMyFiles);
             EXPECT_EQ(c.DwPathCmd, "/srv/eingang/");
         }},
        {"import filter replaced by the values, whatever their keys", {"[ImportFilter]", "x=*.bak", "7=~$*"},
         nullptr, [](const TConfiguration& c) { EXPECT_EQ(c.ImpFilter, QStringList({"*.bak", "~$*"})); }},
        {"empty import filter section empties the filter", {"[ImportFilter]"}, nullptr,
         [](const TConfiguration& c) { EXPECT_TRUE(c.ImpFilter.isEmpty()); }},
        {"no import filter section keeps the eight defaults", {"[Import]"}, nullptr,
         [](const TConfiguration& c) { EXPECT_EQ(c.ImpFilter.size(), 8); }},
        {"watched folders sorted, each once", {"[DirWatchDirList]", "0=/srv/b/", "1=/srv/a/", "2=/srv/b/"},
         [](TConfiguration& c) { c.DwDirList = QStringList{"/alt/"}; },
         [](const TConfiguration& c) { EXPECT_EQ(c.DwDirList, QStringList({"/srv/a/", "/srv/b/"})); }},
        {"watched folders emptied without their section", {"[DirWatch]"},
         [](TConfiguration& c) { c.DwDirList = QStringList{"/alt/"}; },
         [](const TConfiguration& c) { EXPECT_TRUE(c.DwDirList.isEmpty()); }},
        {"protected actions and controls as they stand", {"[ProtectedActions]", "actDelete=2", "[ProtectedControls]",
                                                          "EditName=1"},
         nullptr,
         [](const TConfiguration& c) {
             EXPECT_EQ(c.generalProtectedActions, QStringList({"actDelete=2"}));
             EXPECT_EQ(c.ProtectedControls, QStringList({"EditName=1"}));
         }},
        {"locked documents lower-cased, also without the section", {"[Secure]"},
         [](TConfiguration& c) { c.LockedDocuments = QStringList{"DOC=A"}; },
         [](const TConfiguration& c) { EXPECT_EQ(c.LockedDocuments, QStringList({"doc=a"})); }},
        {"developer switches set the module variables", {"[Developer]", "DevActive=1", "AdminActive=1"},
         [](TConfiguration&) { DevActive = false; AdminActive = false; },
         [](const TConfiguration&) {
             EXPECT_TRUE(DevActive);
             EXPECT_TRUE(AdminActive);
         }},
    };
    for (const SpecialCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSqlQuoteChar(QChar('\''));
        TConfiguration fresh;
        fresh.CurrAdminIniFileName = iniName();
        if (c.before)
            c.before(fresh);
        writeIni(c.ini);
        fresh.LoadGlobalCfgFromIni();
        c.check(fresh);
    }
    EXPECT_TRUE(ui.dialogs().empty());
}

// A list section holding lines the program does not read (no key, an empty key, a comment)
// keeps them byte for byte when admin.ini is saved: the section stays as it was while its list
// is as read, and only its key lines are replaced once the list changed.
TEST_F(ConfigAdminIni, SavingKeepsTheLinesOfADamagedListSection)
{
    const auto sectionBytes = [this](const QString& section) {
        QFile file(iniName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const qsizetype begin = bytes.indexOf("[" + section.toUtf8() + "]");
        return begin < 0 ? QByteArray() : bytes.mid(begin, bytes.indexOf("\r\n[", begin) + 2 - begin);
    };
    struct Case {
        const char* section;
        QStringList keyLines;
        QStringList TAllUsersSettings::*list;
        QString added;
        QStringList changed;
    };
    const QStringList damaged{"*.bak", "=*.old", "; alter Eintrag"};
    const Case cases[] = {
        {"ImportFilter", {"0=~*", "1=backup*"}, &TAllUsersSettings::ImpFilter, "*.neu", {"~*", "backup*", "*.neu"}},
        {"DirWatchDirList", {"0=/srv/a/", "1=/srv/b/"}, &TAllUsersSettings::DwDirList, "/srv/c/",
         {"/srv/a/", "/srv/b/", "/srv/c/"}},
        {"ProtectedActions", {"actDelete=2", "actEdit=1"}, &TAllUsersSettings::generalProtectedActions, "actPrint=0",
         {"actDelete=2", "actEdit=1", "actPrint=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeIni(QStringList{"[Install]", "FirstClient=0", QString("[%1]").arg(c.section), c.keyLines[0]} + damaged +
                 QStringList{c.keyLines[1], "[Danach]", "x=1"});
        const QByteArray asWritten = sectionBytes(c.section);
        auto loaded = reload();
        loaded->SaveGlobalCfgToIni();
        EXPECT_EQ(sectionBytes(c.section), asWritten) << "list as read";

        ((*loaded).*c.list).append(c.added);
        loaded->SaveGlobalCfgToIni();
        const QByteArray changed = sectionBytes(c.section);
        for (const QString& line : damaged)
            EXPECT_TRUE(changed.contains("\r\n" + line.toUtf8() + "\r\n")) << line.toStdString();
        EXPECT_EQ((*reload()).*c.list, c.changed);
    }
}

TEST_F(ConfigAdminIni, InvertedKeysWriteBackAsTheyWereRead)
{
    writeIni({"[Secure]", "DisallowEditAll=1", "DisallowDeleteFile=0"});
    config.LoadGlobalCfgFromIni();
    EXPECT_FALSE(config.AllowEditAll);
    EXPECT_TRUE(config.AllowDeletePermanently);
    config.SaveGlobalCfgToIni();
    const TMemIniFile ini(iniName());
    EXPECT_EQ(ini.ReadString("Secure", "DisallowEditAll", ""), "1");
    EXPECT_EQ(ini.ReadString("Secure", "DisallowDeleteFile", ""), "0");
}

TEST_F(ConfigAdminIni, AFailedWriteStillSavesWhatWasWrittenAndIsRaised)
{
    writeIni({"[Fremd]", "x=1"});
    config.ErrorMessageEx = "zwei\nZeilen";  // a line break cannot be stored in an INI value
    EXPECT_THROW(config.SaveGlobalCfgToIni(), EZeError);
    const TMemIniFile ini(iniName());
    EXPECT_EQ(ini.ReadString("Install", "Version", ""), ProgramVersionText()) << "written before the failure";
    EXPECT_EQ(ini.ReadString("Fremd", "x", ""), "1");
    EXPECT_FALSE(ini.ValueExists("Admin", "ErrorMessage"));
}

TEST_F(ConfigAdminIni, FileTypesGetTheirDotsWhenWritten)
{
    config.FtiFileTypes = "pdf.doc";
    config.SaveGlobalCfgToIni();
    EXPECT_EQ(config.FtiFileTypes, ".pdf.doc.");
    EXPECT_EQ(TMemIniFile(iniName()).ReadString("FullTextIndex", "FileTypes", ""), ".pdf.doc.");
}

TEST_F(ConfigAdminIni, AllowCloseOffShowsTheSwitchableNoticeOnce)
{
    const QString here = "AllowClose_" + ProcessIdentity().WinComputerName;
    for (const QStringList& admin : {QStringList{"AllowClose=0"}, QStringList{here + "=0"},
                                     QStringList{"AllowClose=0", here + "=0"}}) {
        writeIni(QStringList{"[Admin]", "ErrorMessage=Bitte Herrn Muster anrufen."} + admin);
        ui.answer(mrOk);
        config.LoadGlobalCfgFromIni();
    }
    ASSERT_EQ(ui.dialogs().size(), 3u);
    const TaskDialogRequest& notice = ui.dialogs().front();
    EXPECT_EQ(notice.dialogName, "ini-AllowClose");
    EXPECT_TRUE(notice.persistent);
    EXPECT_EQ(notice.title, "admin.ini");
    EXPECT_EQ(notice.text, QString("Die Option AllowClose ist in der Version %1.%2 nicht möglich.")
                               .arg(kVersionMajor)
                               .arg(kVersionMinor));
    EXPECT_EQ(notice.expandedText, "Bitte Herrn Muster anrufen.");
    EXPECT_EQ(notice.helpContext, 1988);
    EXPECT_EQ(notice.type, TMsgDlgType::mtWarning);
}

TEST_F(ConfigAdminIni, EncipheredKeysUnderTheInstallationsPassPhrase)
{
    // The pass phrase is read before the keys it deciphers.
    writeIni({"[RestAPI]", "AzureOcrKey=" + EncryptText("ocr-schluessel", "Installationsgeheimnis"), "[Secure]",
              "CipherPassPhrase=Installationsgeheimnis"});
    config.LoadGlobalCfgFromIni();
    EXPECT_EQ(config.AzureOcrKey, "ocr-schluessel");

    config.AzureFormKey = "form-schluessel";
    config.SaveGlobalCfgToIni();
    const TMemIniFile ini(iniName());
    EXPECT_EQ(DecryptText(ini.ReadString("RestAPI", "AzureFormKey", ""), "Installationsgeheimnis"), "form-schluessel");
    EXPECT_EQ(ini.ReadString("Secure", "CipherPassPhrase", ""), "Installationsgeheimnis") << "never rewritten";
}

TEST_F(ConfigAdminIni, KeyThatDoesNotDecipherIsTakenAsItStandsAndLoggedWithoutItsValue)
{
    writeIni({"[RestAPI]", "AzureOcrKey=klartext-schlüssel!"});
    config.LoadGlobalCfgFromIni();
    EXPECT_EQ(config.AzureOcrKey, "klartext-schlüssel!");
    const QString log = ui.errorLogLines().join('\n');
    EXPECT_TRUE(log.contains("[RestAPI] AzureOcrKey")) << log.toStdString();
    EXPECT_FALSE(log.contains("klartext")) << log.toStdString();
}

TEST_F(ConfigAdminIni, ReloadKeepsWhatTheFileDoesNotSet)
{
    writeIni({"[DataBase]", "SysThreadInterval=5000"});
    config.LoadGlobalCfgFromIni();
    writeIni({"[Optimize]", "DocMaxRecords=50"});
    config.LoadGlobalCfgFromIni();
    EXPECT_EQ(config.SysThreadInterval, 5000);
    EXPECT_EQ(config.DocMaxRecords, 50);
}

// The registry's server objects follow the developer mode of every load, a reload included.
TEST_F(ConfigAdminIni, ReloadPassesTheDeveloperModeToTheRegistry)
{
    for (const bool on : {true, false, true}) {
        writeIni({"[Developer]", QString("DevActive=%1").arg(on ? 1 : 0)});
        config.LoadGlobalCfgFromIni();
        EXPECT_EQ(DevActive, on);
        EXPECT_EQ(RegistryDeveloperMode(), on);
    }
}

TEST_F(ConfigAdminIni, MissingFileAppliesFirstRunDefaultsOnlyBelowZevaraIxa)
{
    // Directly below a folder named "Zevara Ixa": the document folders are made there.
    const QString root = dir.path() + "/Zevara Ixa";
    TConfiguration below;
    below.CommonFilesPath = root + "/Gemeinsame Dateien/";
    QDir().mkpath(below.CommonFilesPath);
    below.CurrAdminIniFileName = below.CommonFilesPath + "admin.ini";
    below.SysThreadInterval = 1;
    below.TerminalServerMode = true;
    below.LoadGlobalCfgFromIni();
    EXPECT_EQ(below.SysThreadInterval, 60000) << "all-users defaults";
    EXPECT_TRUE(below.TerminalServerMode) << "computer scope untouched";
    EXPECT_EQ(below.generalDocumentPath, root + "/Dokumente/{Self:DocDB,Name}/{Doc:Project}/");
    EXPECT_EQ(below.generalArchFilePath, root + "/Archivierte Dokumente/{Self:DocDB,Name}/{Doc:Project}/");
    EXPECT_TRUE(QFileInfo(root + "/Dokumente").isDir());
    EXPECT_TRUE(QFileInfo(root + "/Archivierte Dokumente").isDir());

    // Anywhere else nothing is created.
    const QString before = config.generalDocumentPath;
    config.LoadGlobalCfgFromIni();
    EXPECT_EQ(config.generalDocumentPath, before);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Dokumente"));
}

TEST_F(ConfigAdminIni, SingleValuesAndTheTerminalServerRule)
{
    writeIni({"[CAD]", "Inventor=0", "[Fremd]", "x=1"});
    config.SaveToAdminIni("CAD", "Inventor", "1");
    config.SaveGlobalCfgToIni("Admin", "ErrorMessage", "Hinweis");
    EXPECT_EQ(config.ReadFromAdminIni("CAD", "Inventor", ""), "1");
    EXPECT_EQ(config.ReadFromAdminIni("Admin", "ErrorMessage", ""), "Hinweis");
    EXPECT_EQ(config.ReadFromAdminIni("Fremd", "x", ""), "1");
    EXPECT_EQ(config.ReadFromAdminIni("Fehlt", "y", "vorgabe"), "vorgabe");

    // On a terminal server without administrator mode only the password and single values of
    // other writers reach the file.
    config.TerminalServerMode = true;
    AdminActive = false;
    config.ErrorMessageEx = "neu";
    config.SaveGlobalCfgToIni();
    config.SaveGlobalCfgToIni("Admin", "ErrorMessage", "neu");
    config.SetAdminPass("Geheim");
    config.SaveAdminPasswordToIni();
    config.SaveToAdminIni("CAD", "Inventor", "0");
    EXPECT_EQ(config.ReadFromAdminIni("Admin", "ErrorMessage", ""), "Hinweis");
    EXPECT_EQ(config.ReadFromAdminIni("Secure", "AdminPass", ""), config.AdminPass());
    EXPECT_EQ(config.ReadFromAdminIni("CAD", "Inventor", ""), "0");

    AdminActive = true;
    config.SaveGlobalCfgToIni();
    EXPECT_EQ(config.ReadFromAdminIni("Admin", "ErrorMessage", ""), "neu");
}

}  // namespace
}  // namespace zv
