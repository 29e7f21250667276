/*
 * Translates the program's scan settings into keys of the configuration file that ScanSnap Manager
 * reads, then has the controller request the scan. The constructor needs a found manager window
 * and fills the lists of supported codes from the text tables. SetupScanner must run before
 * ExecuteScan: it keeps the settings whose duplex flag goes into the request and writes everything
 * else through the file. The controller from ScanSnapSDK() is shared state, and its ActiveProfile
 * changes only after the file has been written. ActivateDefaultProfile runs the same path for the
 * profile name the controller holds.
 */
#include "scanning/scanners/scansnap_scanner.h"

#include <array>

#include <QFileInfo>

#include "database/custom_create_doc_setting.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/scansnap_sdk.h"

namespace zv {

namespace {

// A value as it is written to the configuration file, with its display text in UTF-8.
struct CodeText {
    int code;
    const char* text;
};

// The order here becomes the order of m_supportedResolutions and so of the list FillResolutionList
// builds; the codes are not positions, as 99 comes first.
constexpr std::array kScanModes{
    CodeText{99, "Automatische Auflösung"},
    CodeText{1, "Normal (Farbe/Grau: 150 dpi, S&W: 300 dpi)"},
    CodeText{2, "Fein (Farbe/Grau: 200 dpi, S&W: 400 dpi)"},
    CodeText{3, "Beste (Farbe/Grau: 300 dpi, S&W: 600 dpi)"},
    CodeText{4, "Hervorragend (Farbe/Grau: 600 dpi, S&W: 1200 dpi)"},
};

constexpr std::array kColourModes{
    CodeText{1, "Automatische Farberkennung"}, CodeText{2, "Farbe"}, CodeText{3, "Schwarz/Weiß"},
    CodeText{4, "Hohe Farbkompression"},       CodeText{5, "Grau"},
};

// These texts carry no code: the position is the value that ImageFrameFS holds and PaperSize
// receives, so 0 is automatic detection, 1 is A4 and 8 is Letter. Inserting or reordering entries
// would change the meaning of stored settings.
constexpr std::array kPaperSizes{
    "Automatische Erkennung", "A4 (210 x 297 mm)", "A5 (148 x 210 mm)", "A6 (105 x 148 mm)",
    "B5(JIS) (182 x 257 mm)", "B6(JIS) (128 x 182 mm)", "Postkarte (100 x 148 mm)",
    "Visitenkarte (90 x 55 mm, 55 x 90 mm)", "Letter (216 x 279,4 mm)", "Legal (216 x 355,6 mm)",
};

const QString kScanning = QStringLiteral("Scanning");
// The controller's constructor reads the profile name and the last-profile flag back from this
// section, so the key names must stay the same on both sides.
const QString kInfo = QStringLiteral("Info");

// Copies the override section named after the profile into section Scanning.
void applyOverrides(TCustomIniFile& ini, const QString& profileName)
{
    const QString overrideFile = WithTrailingSlash(CurrentCommonFilesPath()) + QLatin1String(kScanSnapOverwriteIni);
    if (profileName.isEmpty() || !QFileInfo::exists(overrideFile))
        return;
    const TMemIniFile overrides(overrideFile);
    if (!overrides.SectionExists(profileName))
        return;
    // A line "ScanMode=3" replaces the ScanMode just set from the settings. Lines without a key
    // name and those whose key begins with a semicolon are skipped as comments.
    for (const QString& line : overrides.ReadSectionValues(profileName)) {
        const QString key = NameOfValueLine(line);
        if (!key.isEmpty() && !key.startsWith(u';'))
            ini.WriteString(kScanning, key, ValueOfValueLine(line));
    }
}

}  // namespace

TScanSnapScanner::TScanSnapScanner(QWidget* owner)
    : TCustomScanner(sctScanSnap, QString::fromLatin1(kScanSnapSourceName), nullptr, owner)
{
    TScanSnapSDK& sdk = ScanSnapSDK();
    if (!sdk.ManagerRunning()) {
        // Only a registered manager is started; without one the search is skipped and the error
        // below is raised at once.
        if (TScanSnapSDK::Installed()) {
            sdk.StartManager();
            // A started manager is looked for once at once; one that needs longer is found by the
            // next scanner.
            sdk.FindManager();
        }
        if (!sdk.ManagerRunning())
            throw EZeError(SafeFormat(LoadResString(rsNotFoundQuoted), {QString::fromLatin1(kScanSnapSourceName)}));
    }
    TScannerSettings& s = m_currSettings;
    s.CanScanWithoutUI = s.CanSetAutoFeed = s.AutoFeed = s.FeederEnabled = s.AutoRotate = true;
    s.SetResolution = s.CanSetPixelType = s.CanSetDuplex = s.Duplex = true;
    s.CanSetFeederEnabled = s.ContinueScan = false;
    for (const CodeText& mode : kScanModes)
        m_supportedResolutions.append(mode.code);
    // These defaults are codes from the tables above: 99 is automatic resolution, 1 automatic
    // colour detection and 0 automatic paper size.
    s.ResolutionFS = 99;
    for (const CodeText& mode : kColourModes)
        m_supportedPixelTypes.append(mode.code);
    s.PixelTypeInt = 1;
    s.ImageFrameFS = 0;
}

QString TScanSnapScanner::GetPixelTypeString(int pixelType) const
{
    for (const CodeText& mode : kColourModes) {
        if (mode.code == pixelType)
            return QString::fromUtf8(mode.text);
    }
    return QStringLiteral("unbekannt");
}

void TScanSnapScanner::FillResolutionList(QStringList& items) const
{
    items.clear();
    for (const int code : m_supportedResolutions) {
        for (const CodeText& mode : kScanModes) {
            if (mode.code == code)
                items.append(QString::fromUtf8(mode.text));
        }
    }
}

void TScanSnapScanner::GetScannerInfos(QStringList& infos)
{
    infos.clear();
    infos.append(LoadResString(rsScanSnapDevice) + QStringLiteral(": ") + QString::fromLatin1(kScanSnapSourceName));
}

void TScanSnapScanner::GetPageFormats(QStringList& items)
{
    items.clear();
    for (const char* text : kPaperSizes)
        items.append(QString::fromUtf8(text));
}

void TScanSnapScanner::OpenManagerSettings()
{
    ScanSnapSDK().OpenManagerSettings();
}

void TScanSnapScanner::SetupScanner(bool showUI, const TScannerSettings& settings, const TScanProfile* profile)
{
    TMemIniFile ini(TScanSnapSDK::ConfigurationFileName());
    // With the manager's own interface no setting is imposed, so the early return also leaves
    // m_currSettings and the active profile untouched.
    if (showUI) {
        ini.EraseSection(kScanning);
        ini.UpdateFile();
        return;
    }
    // ExecuteScan takes the duplex flag from this copy, so it has to match the ScanningSide
    // written below.
    m_currSettings = settings;
    TScanSnapSDK& sdk = ScanSnapSDK();
    TScanSnapSDK::WriteUserAppSections(ini);
    ini.WriteBool(kInfo, QStringLiteral("ZevaraUseLastProfile"), sdk.UseLastProfileAsDefault);
    if (profile) {
        ini.WriteString(kInfo, QStringLiteral("ZevaraScanProfile"), profile->ProfileName());
    } else {
        // Removing the key keeps a later start from reading the name of an earlier profile as its
        // default.
        ini.DeleteKey(kInfo, QStringLiteral("ZevaraScanProfile"));
    }

    const auto put = [&ini](const char* key, int value) { ini.WriteInteger(kScanning, QString::fromLatin1(key), value); };
    put("ScanMode", settings.ResolutionFS);
    put("ColorMode", settings.PixelTypeInt);
    put("PaperSize", settings.ImageFrameFS);
    // The value is inverted: 0 means both sides and 1 means one side, as in ScanSnapScanData.
    put("ScanningSide", settings.Duplex ? 0 : 1);
    put("Rotation", settings.AutoRotate ? 1 : 0);
    // With a profile, its own ContinueScan counts and the one in the passed settings is ignored.
    put("ContinueScan", (profile ? profile->ScanSettings.ContinueScan : settings.ContinueScan) ? 1 : 0);
    if (profile) {
        put("Deskew", profile->CorrectSkew > 0 ? 1 : 0);
        put("Searchable", profile->GetOcrExecuteTime() == oetmDirect ? 1 : 0);
        put("OcrPage", 1);
        // Other languages write no key, so a value already in the file stays.
        switch (TConfiguration::CurrProgramLanguage()) {
        case langDEU: put("SearchableLang", 3); break;
        case langENU: put("SearchableLang", 1); break;
        default: break;
        }
    }
    put("Format", profile ? profile->ScanSnapFormat : 1);
    // The page count applies only when the stack is divided by count: 10 pages in that mode write
    // 10, every other mode writes 0.
    put("PDFPageDivide", profile && profile->StackScan.Mode == stscPageCount ? profile->StackScan.PageCount : 0);
    // Creating the folder can raise; this happens before UpdateFile, so the new settings are not
    // written then.
    ini.WriteString(kScanning, QStringLiteral("SaveFolder"), TScanSnapSDK::DestinationPath(true));
    put("PDFA", ConfigurationOrDefaults().ScanCreatePDFA ? 1 : 0);
    put("Rename", 0);
    put("BlankPageSkip", 1);
    put("HighCompression", 0);
    put("TextOnlyDocument", 1);
    // The overrides come after all other keys so that they win, including over fixed values such
    // as BlankPageSkip.
    if (profile)
        applyOverrides(ini, profile->ProfileName());
    ini.UpdateFile();
    // Only settings that reached the file name the profile the scanned files are imported with.
    if (profile)
        sdk.ActiveProfile = profile->ProfileName();
}

bool TScanSnapScanner::ExecuteScan()
{
    TCustomScanner::ExecuteScan();
    return ScanSnapSDK().Scan(m_currSettings.Duplex, true);
}

// Defined beside the scanner it sets up, so that the manager's unit does not reach the scanner's.
void TScanSnapSDK::ActivateDefaultProfile()
{
    // The scanner's constructor raises when no manager can be found, and nothing is written then.
    // A profile with ShowUI set only gets section Scanning erased.
    TScanProfile profile(QString(), DefaultProfile);
    TScanSnapScanner scanner;
    scanner.SetupScanner(profile.ShowUI, profile.ScanSettings, &profile);
}

}  // namespace zv
