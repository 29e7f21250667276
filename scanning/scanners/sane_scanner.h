#pragma once

// The scanner of a SANE device. It takes the place of the TWAIN scanner (ScannerType sctTwain)
// and numbers its pixel types as TWAIN does: 0 black and white (the device's "Lineart", "Binary"
// and "Halftone" modes), 1 grey ("Gray"), 2 colour ("Color"). The feeder and duplex switches are
// the values of the device's "source" option; SANE has no automatic-feed switch and no driver
// dialog, and the transfer mode has no meaning here.

#include <memory>
#include <optional>

#include "foundation/res_text.h"
#include "scanning/scanners/custom_scanner.h"

namespace zv {

class SaneDevice;

ZV_RESTEXT(rsPixelTypeBW, "Schwarz/Weiß");
ZV_RESTEXT(rsPixelTypeGray, "Graustufen");
ZV_RESTEXT(rsPixelTypeRGB, "RGB-Farben");
ZV_RESTEXT(rsPixelTypePalette, "Farbpalette");
ZV_RESTEXT(rsScannerNotActivated, "%s konnte nicht aktiviert werden.");
ZV_RESTEXT(rsPixelTypeCMY, "CMY-Farben");
ZV_RESTEXT(rsPixelTypeCMYK, "CMYK-Farben");
ZV_RESTEXT(rsPixelTypeYUV, "YUV-Farbmodell");
ZV_RESTEXT(rsPixelTypeYUVK, "YUVK-Farbmodell");
ZV_RESTEXT(rsPixelTypeCieXYZ, "CieXYZ");
ZV_RESTEXT(rsPixelTypeUnknown, "unbekannt");

// The display text of a pixel type in TWAIN numbering (0 "Schwarz/Weiß" to 8 "CieXYZ", every
// other number "unbekannt").
QString TwainPixelTypeString(int pixelType);

// The pixel type of a SANE scan mode: 0 for "Lineart", "Binary" and "Halftone", 1 for "Gray", 2
// for "Color" (without regard to case); -1 for every other mode.
int PixelTypeOfSaneMode(const QString& mode);

// The first of a device's source values that feeds as asked: the flatbed (a value without "ADF"
// or "Feeder" in it) or the feeder, from the feeder scanning both sides ("Duplex" in the value)
// or one as asked, failing that any feeder value; empty when there is none.
QString SaneSourceFor(const QStringList& values, bool feeder, bool duplex);

class TSaneScanner final : public TCustomImageEnScanner {
public:
    // Opens the device of the name and reads its capabilities and current values. Raises what
    // opening the device raises (see SaneDevice).
    TSaneScanner(const QString& sourceName, TScanProgressEvent onProgress, QWidget* owner = nullptr);
    ~TSaneScanner() override;

    // Whether the progress is to be shown (a scan profile's setting; the device has no indicator
    // of its own).
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool show) { m_showProgress = show; }

    QString GetPixelTypeString(int pixelType) const override;
    // "Gerät: <name>", two empty lines, the largest height and width of the scan area in
    // millimetres, an empty line, the current resolution, and when the device has a paper sensor
    // an empty line and whether its feeder holds paper.
    void GetScannerInfos(QStringList& infos) override;
    // Sends, in this order and each only when its flag is set in `settings` and the device has
    // it: feeder and duplex (as the source that offers them), the resolution (its y-part too when
    // the device has one; a refusal is ignored), the pixel type (a refusal shows the switchable
    // message "Scanner.SetupScanner"), and the frame when its Left is 0 or more, with edges up to a
    // millimetre beyond the device's range moved onto it (a frame without width or height, or
    // further out, shows the switchable message "ErrorScannerSetImageframe"); without a frame, or
    // after a refusal, the device scans the area it had when it was opened. `showUI` and
    // `profile` change nothing: there is no driver dialog.
    void SetupScanner(bool showUI, const TScannerSettings& settings, const TScanProfile* profile) override;
    // Reads the pages on a helper thread while the caller's thread handles each page and progress
    // step; returns when the acquisition has ended. From a feeder pages are read until it is
    // empty, otherwise one. A failure of the device ends the scan with the pages delivered so far
    // and shows its message; the result is then false. When the wait is ended from outside (the
    // application quits), the device is stopped, the pages handed over meanwhile are kept and the
    // result is false without a message.
    bool ExecuteScan() override;
    void ReadResolutionFromDriver(double& xRes, double& yRes) override;

    // The scan area in the device's units.
    struct Area {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
    };

private:
    void readCapabilities();

    std::unique_ptr<SaneDevice> m_device;
    // The device's own area when it was opened, which a setup without frame brings back.
    std::optional<Area> m_deviceArea;
    bool m_showProgress = true;
};

}  // namespace zv
