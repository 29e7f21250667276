#include "scanning/frames/sceye_frame_options.h"

#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry_routines.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/scanner_sources.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

namespace {

const QString kSection = QStringLiteral("Options");

// The shell folder number of the program-files folder; this system has none, so the search
// goes on with the registry's path.
constexpr int kProgramFilesFolder = 0x0026;

struct CameraType {
    int type;
    const char* line;
};

constexpr CameraType kCameraTypes[] = {
    { 7736, "7736: 2nd and 3rd generation devices (no serialnumber)" },
    { 7737, "7737: hot upgrades 7736 to the firmware of the 4th generation (no sn)" },
    { 7738, "7738: 4th generation device" },
    { 7750, "7750: 5th generation device with 10 megapixel sensor" },
};

// The bit of each optimisation, by its list position (0: none).
constexpr int kOptimizeBits[] = { -1, 7, 6, 5 };

} // namespace

QString SceyeOptionsFileName()
{
    const TConfiguration* config = Configuration();
    if (!config || config->UserSettingsPath().isEmpty())
        return {};
    return config->UserSettingsPath() + QStringLiteral("FrameSceye.ini");
}

void ReadSceyeOptions(const QString& fileName, TSceyeOptions& o)
{
    if (fileName.isEmpty())
        return;
    const TMemIniFile ini(fileName);
    o.DpiIndex = ini.ReadInteger(kSection, QStringLiteral("CoboxDPI.ItemIndex"), o.DpiIndex);
    o.ColorModeIndex
        = ini.ReadInteger(kSection, QStringLiteral("CoboxColorMode.ItemIndex"), o.ColorModeIndex);
    o.JpegQualityIndex
        = ini.ReadInteger(kSection, QStringLiteral("CoboxJpegQuality.ItemIndex"), o.JpegQualityIndex);
    o.OptimizeIndex = ini.ReadInteger(kSection, QStringLiteral("CoboxOptimize.ItemIndex"), o.OptimizeIndex);
    o.AutoCut = ini.ReadBool(kSection, QStringLiteral("AutoCut"), o.AutoCut);
    o.DynWhiteComp = ini.ReadBool(kSection, QStringLiteral("DynWhiteComp"), false);
    o.Laser = ini.ReadBool(kSection, QStringLiteral("Laser"), true);
    o.LED = ini.ReadBool(kSection, QStringLiteral("LED"), false);
    o.LaserLedAutoOff = ini.ReadBool(kSection, QStringLiteral("LaserLedAutoOff"), true);
    o.OcrActive = ini.ReadBool(kSection, QStringLiteral("OcrActive"), true);
    o.ProtectDoc = ini.ReadBool(kSection, QStringLiteral("ProtectDoc"), false);
    o.Animation = ini.ReadBool(kSection, QStringLiteral("Animation"), true);
}

void WriteSceyeOptions(const QString& fileName, const TSceyeOptions& o)
{
    if (fileName.isEmpty())
        return;
    TMemIniFile ini(fileName);
    ini.WriteInteger(kSection, QStringLiteral("CoboxDPI.ItemIndex"), o.DpiIndex);
    ini.WriteInteger(kSection, QStringLiteral("CoboxColorMode.ItemIndex"), o.ColorModeIndex);
    ini.WriteInteger(kSection, QStringLiteral("CoboxJpegQuality.ItemIndex"), o.JpegQualityIndex);
    ini.WriteInteger(kSection, QStringLiteral("CoboxOptimize.ItemIndex"), o.OptimizeIndex);
    ini.WriteBool(kSection, QStringLiteral("AutoCut"), o.AutoCut);
    ini.WriteBool(kSection, QStringLiteral("DynWhiteComp"), o.DynWhiteComp);
    ini.WriteBool(kSection, QStringLiteral("Laser"), o.Laser);
    ini.WriteBool(kSection, QStringLiteral("LED"), o.LED);
    ini.WriteBool(kSection, QStringLiteral("LaserLedAutoOff"), o.LaserLedAutoOff);
    ini.WriteBool(kSection, QStringLiteral("OcrActive"), o.OcrActive);
    ini.WriteBool(kSection, QStringLiteral("ProtectDoc"), o.ProtectDoc);
    ini.WriteBool(kSection, QStringLiteral("Animation"), o.Animation);
    ini.UpdateFile();
}

int SceyeDpiFromText(const QString& text)
{
    bool ok = false;
    const int dpi = QString(text).remove(QStringLiteral(" dpi")).trimmed().toInt(&ok);
    return ok ? dpi : 300;
}

int SceyeColorMode(int colorModeIndex)
{
    return 3 - colorModeIndex;
}

void SetMaskBit(int& mask, int bit)
{
    if (bit < 0 || bit > 30)
        throw EZeError(LoadResString(rsInternalError) + QStringLiteral(": SetBitL"));
    mask |= 1 << bit;
}

int SceyeSaveAddParam(const QString& jpegQualityText, bool dynWhiteComp, int optimizeIndex)
{
    int mask = StrToInt(QString(jpegQualityText).remove(u'%').trimmed()) / 10;
    if (dynWhiteComp)
        SetMaskBit(mask, 4);
    if (optimizeIndex > 0 && optimizeIndex < int(std::size(kOptimizeBits)))
        SetMaskBit(mask, kOptimizeBits[optimizeIndex]);
    return mask;
}

QString SceyeCaptureFileName(int colorMode)
{
    return GetProgramTempDir() + (colorMode == 3 ? QStringLiteral("sceye.tif") : QStringLiteral("sceye.jpg"));
}

TRect SceyePageFrame(int widthPixels, int heightPixels, int dpi)
{
    int width = PixelsToMM(widthPixels, dpi);
    int height = PixelsToMM(heightPixels, dpi);
    SnapToPaperSize(width, height, 0.03);
    return TRect { 0, 0, width, height };
}

QString SceyeTypeLine(int type)
{
    for (const CameraType& t : kCameraTypes) {
        if (t.type == type)
            return QString::fromUtf8(t.line);
    }
    return QString::number(type);
}

QString FindSceyeManualFileName()
{
    const QString programFiles = GetSpecialFolder(kProgramFilesFolder);
    if (!programFiles.isEmpty()) {
        const QString manual = programFiles + QStringLiteral("Silvercreations/sceye2/manual/")
            + (TConfiguration::CurrUsingGermanResources() ? QStringLiteral("German.pdf")
                                                          : QStringLiteral("English.pdf"));
        if (QFileInfo::exists(manual))
            return manual;
    }
    QString path;
    if (!RegTryReadString(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Silvercreations\\sceye\\Path"),
            QStringLiteral("History"), path)
        || path.isEmpty())
        return {};
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    const QString folder = QFileInfo(path).path() + QStringLiteral("/Handbuch/");
    const QString found = FindFirstFileName(folder + QStringLiteral("Handbuch-sceye*.pdf"));
    if (found.isEmpty())
        return {};
    const QString full = QFileInfo(found).isAbsolute() ? found : folder + found;
    return QFileInfo::exists(full) ? full : QString();
}

} // namespace zv
