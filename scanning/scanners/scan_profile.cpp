#include "scanning/scanners/scan_profile.h"

#include <vector>

#include <QFile>

#include "database/barcode_types.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/program_folders.h"
#include "scanning/scanners/scanner_sources.h"
#include "scanning/scanners/scansnap_sdk.h"

namespace zv {

ZV_RESTEXT(rsScanProfileTitle, "Scan-Profil");
ZV_RESTEXT(rsScanProfilesTitle, "Scan-Profile");
ZV_RESTEXT(rsAutomaticHint, "[automatisch]");
ZV_RESTEXT(rsManualStackSplit, "manuelle Stapeltrennung");
ZV_RESTEXT(rsScanSnapNotInstalled, "Die Beispiel-Scanprofile werden nicht hinzugefügt, weil die Treibersoftware "
                                   "\"ScanSnap\" noch nicht installiert ist.");
ZV_RESTEXT(rsSeeAlsoBlogArticle, "Siehe auch <a href=\"%s\">Artikel im Hotline-Blog</a>");

namespace {

const QString kMenuImageIndex = QStringLiteral("MenuImageIndex");
const QString kHint = QStringLiteral("Hint");
const QString kShortCut = QStringLiteral("ShortCut");
const QString kSourceName = QStringLiteral("SourceName");
const QString kProtectDoc = QStringLiteral("ProtectDoc");
const QString kShowUserInterface = QStringLiteral("ShowUserInterface");
const QString kShowProgressbar = QStringLiteral("ShowProgressbar");
const QString kImageFormat = QStringLiteral("ImageFormat");
const QString kScanSnapFormat = QStringLiteral("ScanSnapFormat");
const QString kCorrectSkew = QStringLiteral("CorrectSkew");
const QString kConvertToBW = QStringLiteral("ConvertToBW");
const QString kExecuteOCR = QStringLiteral("ExecuteOCR");
const QString kFrameXp = QStringLiteral("FrameXp");
const QString kFrameYp = QStringLiteral("FrameYp");
const QString kResolutionX = QStringLiteral("ResolutionX");
const QString kResolutionY = QStringLiteral("ResolutionY");
const QString kResolutionFS = QStringLiteral("ResolutionFS");
const QString kImgFrameLeftMM = QStringLiteral("ImgFrameLeftMM");
const QString kImgFrameTopMM = QStringLiteral("ImgFrameTopMM");
const QString kImgFrameRightMM = QStringLiteral("ImgFrameRightMM");
const QString kImgFrameBottomMM = QStringLiteral("ImgFrameBottomMM");
const QString kImgFrameFS = QStringLiteral("ImgFrameFS");
const QString kPixelType = QStringLiteral("PixelType");
const QString kFeederEnabled = QStringLiteral("FeederEnabled");
const QString kAutoFeed = QStringLiteral("AutoFeed");
const QString kDuplex = QStringLiteral("Duplex");
const QString kRotation = QStringLiteral("Rotation");
const QString kContinueScan = QStringLiteral("ContinueScan");
const QString kTransferMode = QStringLiteral("TransferMode");
const QString kBarcodeEndText = QStringLiteral("BarcodeEndText");

constexpr int kHelpScanSnapProfiles = 11506;

QString defaultScanIniName()
{
    return CurrentCommonFilesPath() + QLatin1String(kScanIniName);
}

// A switch that the profile may leave to the device: written as its value when the profile holds
// it (or every option is stored), else as an empty value.
void writeOptionalBool(TCustomIniFile& ini, const QString& section, const QString& key, bool value, bool held)
{
    if (held)
        ini.WriteBool(section, key, value);
    else
        ini.WriteString(section, key, QString());
}

}  // namespace

TScanProfile::TScanProfile(const QString& iniFileName, const QString& profileName)
    : m_iniFileName(iniFileName.isEmpty() ? defaultScanIniName() : iniFileName), m_profileName(profileName)
{
    read();
}

void TScanProfile::read()
{
    const TMemIniFile ini(m_iniFileName);
    const QString& s = m_profileName;
    ReadFromIni(ini, s);
    // Older profiles kept only the separator's text; their barcode was always Code 39.
    if (StackScan.Mode == stscBarcode && StackScan.Barcode.isEmpty()) {
        const QString endText = ini.ReadString(s, kBarcodeEndText, QString());
        if (!endText.isEmpty())
            StackScan.Barcode = BarcodeName(bctCode39) + u',' + endText;
    }

    MenuImageIndex = ini.ReadInteger(s, kMenuImageIndex, -1);
    Hint = ini.ReadString(s, kHint, QString());
    ShortCut = ini.ReadString(s, kShortCut, QString());
    SourceName = ini.ReadString(s, kSourceName, QString());
    ProtectPDF = ini.ReadBool(s, kProtectDoc, false);
    ShowUI = ini.ReadBool(s, kShowUserInterface, false);
    ShowProgress = ini.ReadBool(s, kShowProgressbar, true);
    ImageFormat = ini.ReadString(s, kImageFormat, QStringLiteral(".jpg"));
    ScanSnapFormat = ini.ReadInteger(s, kScanSnapFormat, 1);
    CorrectSkew = ini.ReadInteger(s, kCorrectSkew, 0);
    ConvertToBW = ini.ReadBool(s, kConvertToBW, false);
    ExecuteOCR = ini.ReadBool(s, kExecuteOCR, true);
    AutoCut = QPoint(ini.ReadInteger(s, kFrameXp, -1), ini.ReadInteger(s, kFrameYp, -1));

    TScannerSettings& st = ScanSettings;
    st.CanScanWithoutUI = !ini.ReadString(s, kShowUserInterface, QString()).isEmpty();
    st.XRes = ini.ReadFloat(s, kResolutionX, -1);
    st.SetResolution = st.XRes > 0;
    st.YRes = ini.ReadFloat(s, kResolutionY, -1);
    st.ResolutionFS = ini.ReadInteger(s, kResolutionFS, 99);
    st.ImageFrameMM = {ini.ReadInteger(s, kImgFrameLeftMM, -1), ini.ReadInteger(s, kImgFrameTopMM, -1),
                       ini.ReadInteger(s, kImgFrameRightMM, -1), ini.ReadInteger(s, kImgFrameBottomMM, -1)};
    st.ImageFrameFS = ini.ReadInteger(s, kImgFrameFS, 0);
    st.PixelTypeInt = ini.ReadInteger(s, kPixelType, 0);
    st.CanSetPixelType = ini.ReadInteger(s, kPixelType, -1) >= 0;
    st.FeederEnabled = ini.ReadBool(s, kFeederEnabled, true);
    st.CanSetFeederEnabled = !ini.ReadString(s, kFeederEnabled, QString()).isEmpty();
    st.AutoFeed = ini.ReadBool(s, kAutoFeed, true);
    st.CanSetAutoFeed = !ini.ReadString(s, kAutoFeed, QString()).isEmpty();
    st.Duplex = ini.ReadBool(s, kDuplex, false);
    st.CanSetDuplex = !ini.ReadString(s, kDuplex, QString()).isEmpty();
    st.AutoRotate = ini.ReadInteger(s, kRotation, 1) == 1;
    st.ContinueScan = ini.ReadBool(s, kContinueScan, false);
    const int transferMode = ini.ReadInteger(s, kTransferMode, sctmNative);
    st.TransferMode = transferMode >= sctmFile && transferMode <= sctmMemory ? TScannerTransfermode(transferMode)
                                                                              : sctmNative;

    // Scanned pages never carry invoice data.
    SetAutoCaptureRecs(AutoCaptureRecs().remove(acrZugferd));
}

void TScanProfile::UpdateIni(const QString& newName, bool storeAllOptions)
{
    MakeTildeBackup(m_iniFileName, false);
    TMemIniFile ini(m_iniFileName);

    // The new name becomes the profile's only once the file is written.
    QString s = m_profileName;
    if (!newName.isEmpty() && newName != m_profileName) {
        // A new name that differs only in case names this very section: nothing to erase.
        if (newName.compare(m_profileName, Qt::CaseInsensitive) != 0)
            ini.EraseSection(newName);
        QStringList lines = ini.GetStrings();
        for (QString& line : lines) {
            const std::optional<QString> section = IniSectionNameOfLine(line);
            if (section && section->compare(m_profileName, Qt::CaseInsensitive) == 0) {
                line = u'[' + newName + u']';
                ini.SetStrings(lines);
                break;
            }
        }
        s = newName;
    }

    const TScannerSettings& st = ScanSettings;
    WriteToIni(ini, s);
    ini.WriteInteger(s, kMenuImageIndex, MenuImageIndex);
    ini.WriteString(s, kHint, Hint);
    ini.WriteString(s, kShortCut, ShortCut);
    ini.WriteString(s, kSourceName, SourceName);
    ini.WriteBool(s, kProtectDoc, ProtectPDF);
    ini.WriteBool(s, kShowUserInterface, ShowUI);
    ini.WriteBool(s, kShowProgressbar, ShowProgress);
    ini.WriteString(s, kImageFormat, ImageFormat);
    ini.WriteInteger(s, kScanSnapFormat, ScanSnapFormat);
    ini.WriteInteger(s, kCorrectSkew, CorrectSkew);
    ini.WriteBool(s, kConvertToBW, ConvertToBW);
    ini.WriteBool(s, kExecuteOCR, ExecuteOCR);
    ini.WriteInteger(s, kFrameXp, AutoCut.x());
    ini.WriteInteger(s, kFrameYp, AutoCut.y());
    ini.WriteFloat(s, kResolutionX, st.XRes);
    ini.WriteFloat(s, kResolutionY, st.YRes);
    ini.WriteInteger(s, kResolutionFS, st.ResolutionFS);
    ini.WriteInteger(s, kImgFrameLeftMM, st.ImageFrameMM.Left);
    ini.WriteInteger(s, kImgFrameTopMM, st.ImageFrameMM.Top);
    ini.WriteInteger(s, kImgFrameRightMM, st.ImageFrameMM.Right);
    ini.WriteInteger(s, kImgFrameBottomMM, st.ImageFrameMM.Bottom);
    ini.WriteInteger(s, kImgFrameFS, st.ImageFrameFS);
    ini.WriteInteger(s, kPixelType, st.CanSetPixelType || storeAllOptions ? st.PixelTypeInt : -1);
    writeOptionalBool(ini, s, kFeederEnabled, st.FeederEnabled, st.CanSetFeederEnabled || storeAllOptions);
    writeOptionalBool(ini, s, kAutoFeed, st.AutoFeed, st.CanSetAutoFeed || storeAllOptions);
    writeOptionalBool(ini, s, kDuplex, st.Duplex, st.CanSetDuplex || storeAllOptions);
    ini.WriteInteger(s, kRotation, st.AutoRotate ? 1 : 0);
    ini.WriteBool(s, kContinueScan, st.ContinueScan);
    ini.WriteInteger(s, kTransferMode, st.TransferMode);
    ini.UpdateFile();
    m_profileName = s;
}

QString TScanProfile::Duplicate() const
{
    return CopyIniSection(m_iniFileName, m_profileName, QString(), kShortCut);
}

bool TScanProfile::ExistsInINI(const QString& iniFileName, const QString& profileName)
{
    if (profileName.isEmpty() || !QFile::exists(iniFileName))
        return false;
    return TMemIniFile(iniFileName).SectionExists(profileName);
}

TOcrExecuteTimeMode TScanProfile::GetOcrExecuteTime(QDateTime& executeAt) const
{
    executeAt = QDateTime::currentDateTime();
    if (!ExecuteOCR)
        return oetmNone;
    // The built-in field capture needs the text while the document is imported.
    if (AutoCaptureRecs().contains(acrInternal))
        return oetmDirect;
    const int hourCode = ConfigurationOrDefaults().OcrExecuteTime;
    if (hourCode >= 0 && hourCode <= 23) {
        // Also when the hour has passed today: the task is then due at once.
        executeAt = QDateTime(QDate::currentDate(), QTime(hourCode, 0));
        return oetmSysTask;
    }
    if (hourCode == 254)
        return oetmSysTask;
    if (hourCode != 255)
        WriteErrorLog(QStringLiteral("TScanProfile.GetOcrExecuteTime: invalid Cfg.OcrExecuteTime"));
    return oetmDirect;
}

TOcrExecuteTimeMode TScanProfile::GetOcrExecuteTime() const
{
    QDateTime unused;
    return GetOcrExecuteTime(unused);
}

namespace {

// One example profile for ScanSnap scanners.
struct ScanSnapExample {
    const char* name;
    QString hint;
    const char* shortCut;  // null = unchanged
    int menuImageIndex;
    bool ocr;
    int pixelType;
    int resolutionFS;
    bool duplex;
    TStackScan stackScan;  // stscNone = unchanged
    int stackPageCount;
    bool prescription;
};

std::vector<ScanSnapExample> scanSnapExamples()
{
    const QString automatic = LoadResString(rsAutomaticHint) + QStringLiteral("Fujitsu ScanSnap");
    return {
        {"Simplex-Scan", automatic, nullptr, 95, true, 1, 99, false, stscNone, 0, false},
        {"Duplex-Scan", automatic + QStringLiteral(", Duplex"), "Umsch+Strg+D", 95, true, 1, 99, true, stscNone, 0,
         false},
        {"Stapeltrennung", automatic + QStringLiteral(", ") + LoadResString(rsManualStackSplit) + QStringLiteral(", Duplex"),
         "Umsch+Strg+T", 95, true, 1, 99, true, stscManually, 0, false},
        {"Heilmittelverordnung", QStringLiteral("ScanSnap: Heilmittelverordnung erkennen und erfassen"), "Strg+H", 96,
         false, 2, 3, true, stscPageCount, 2, true},
    };
}

}  // namespace

bool TScanProfile::AddDefaultScanSnapProfiles(bool allowOverwrite)
{
    if (!TScanSnapSDK::Installed()) {
        QString text = LoadResString(rsScanSnapNotInstalled);
        const QString articleUrl = ConfigurationOrDefaults().MakerScanSnapArticleUrl;
        if (!articleUrl.isEmpty())
            text += u' ' + SafeFormat(LoadResString(rsSeeAlsoBlogArticle), {articleUrl});
        MessageDlgTitled(nullptr, LoadResString(rsScanProfileTitle), text, TMsgDlgType::mtWarning,
                         TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpScanSnapProfiles);
        return false;
    }
    const QString iniFileName = WithTrailingSlash(CurrentCommonFilesPath()) + QLatin1String(kScanIniName);
    bool written = false;
    for (const ScanSnapExample& example : scanSnapExamples()) {
        if (example.prescription && !ConfigurationOrDefaults().ModuleStarkePraxis)
            continue;
        const QString name = QString::fromUtf8(example.name);
        if (ExistsInINI(iniFileName, name)) {
            if (!allowOverwrite)
                continue;
            const QString question = SafeFormat(LoadResString(rsAlreadyExists), {name}) + u' '
                + LoadResString(rsOverwriteTitle);
            if (MessageDlgTitled(nullptr, LoadResString(rsScanProfilesTitle), question, TMsgDlgType::mtConfirmation,
                                 TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
                != mrYes)
                continue;
        }
        TScanProfile profile(iniFileName, name);
        profile.Hint = example.hint;
        if (example.shortCut)
            profile.ShortCut = QString::fromLatin1(example.shortCut);
        profile.MenuImageIndex = example.menuImageIndex;
        profile.ExecuteOCR = example.ocr;
        profile.SetAutoCaptureRecs(example.ocr ? TAutoCaptureRecognizers{acrInternal} : TAutoCaptureRecognizers{});
        if (!example.prescription)
            profile.SetDefaultFieldValue(QStringLiteral("project"), QStringLiteral("{SearchField:*ProjectNavigator}"));
        TScannerSettings& s = profile.ScanSettings;
        s.PixelTypeInt = example.pixelType;
        s.ResolutionFS = example.resolutionFS;
        s.Duplex = example.duplex;
        if (example.stackScan != stscNone) {
            profile.StackScan.Mode = example.stackScan;
            if (example.stackPageCount > 0)
                profile.StackScan.PageCount = example.stackPageCount;
        }
        if (example.prescription) {
            profile.SetShowDlg(false);
            profile.SetMacroBeforeAppend(QStringLiteral("{RecognizePrescription:1}"));
        }
        profile.SourceName = QString::fromLatin1(kScanSnapSourceName);
        profile.ScanSnapFormat = 1;
        profile.CorrectSkew = 1;
        s.ImageFrameFS = 0;
        s.AutoRotate = true;
        s.ContinueScan = false;
        s.CanScanWithoutUI = s.SetResolution = s.CanSetPixelType = true;
        s.CanSetAutoFeed = s.CanSetFeederEnabled = s.CanSetDuplex = true;
        profile.UpdateIni(QString(), false);
        written = true;
    }
    return written;
}

QString CopyIniSection(const QString& iniFileName, const QString& section, const QString& baseName,
                       const QString& clearKey)
{
    TMemIniFile ini(iniFileName);
    const QStringList lines = ini.ReadSectionValues(section);
    const QString base = baseName.isEmpty() ? section : baseName;
    const QString name =
        FreeCopySectionName(base, [&ini](const QString& candidate) { return ini.SectionExists(candidate); });

    // What was written before a refused line still reaches the file.
    try {
        ini.AddSection(name);
        for (const QString& line : lines) {
            const QString key = NameOfValueLine(line);
            if (!clearKey.isEmpty() && key.compare(clearKey, Qt::CaseInsensitive) == 0)
                continue;
            ini.WriteString(name, key, ValueOfValueLine(line));
        }
    } catch (...) {
        ini.UpdateFile();
        throw;
    }
    ini.UpdateFile();
    return name;
}

}  // namespace zv
