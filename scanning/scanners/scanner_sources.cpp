#include "scanning/scanners/scanner_sources.h"

#include <cmath>

#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/sane_device.h"

namespace zv {

namespace {

struct PaperSize {
    int width;
    int height;
};

// In the order they are tried.
constexpr PaperSize kPaperSizes[] = {
    {210, 297}, {297, 210}, {297, 420}, {420, 297}, {148, 210}, {210, 148}, {210, 99}, {216, 279}, {279, 216},
};

struct ColorClasses {
    int twain;
    int wia;
};

// By pixel type number 0 to 8; every other number is class 3 in both.
constexpr ColorClasses kColorClasses[] = {
    {0, 0}, {1, 0}, {2, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 3}, {2, 3}, {2, 3},
};

bool within(int measured, int standard, double tolerance)
{
    return standard * (1 - tolerance) <= measured && measured <= standard * (1 + tolerance);
}

}  // namespace

void GetScannerSourceList(QStringList& list, bool includeDrivers, bool includeScanSnap)
{
    list.clear();
    if (includeScanSnap && ConfigurationOrDefaults().ScanSnapExists)
        list.append(QLatin1String(kScanSnapSourceName));
    if (!includeDrivers)
        return;
    try {
        const SaneSession session;
        list.append(session.DeviceNames());
    } catch (const EZeError& e) {
        WriteErrorLog(QStringLiteral("GetScannerSourceList: ") + e.message());
    }
}

int PixelTypeColorClass(int pixelType, bool wia)
{
    if (pixelType < 0 || pixelType >= int(std::size(kColorClasses)))
        return 3;
    const ColorClasses& c = kColorClasses[pixelType];
    return wia ? c.wia : c.twain;
}

int PixelsToMM(int pixels, int dpi)
{
    return int(std::nearbyint(double(pixels) / dpi * 25.4));
}

bool SnapToPaperSize(int& widthMM, int& heightMM, double tolerance)
{
    for (const PaperSize& size : kPaperSizes) {
        if (within(heightMM, size.height, tolerance) && within(widthMM, size.width, tolerance)) {
            widthMM = size.width;
            heightMM = size.height;
            return true;
        }
    }
    return false;
}

}  // namespace zv
