#pragma once

// The names of the scanner sources that users pick in the scanner frame and in scan profiles,
// and small helpers around a driver's pixel types and scanned sizes.
//
// A source name is "ScanSnap direct" for the ScanSnap scanner, "WIA: " and a device name for a
// WIA device (none exists on this system), and otherwise the name of a SANE device.

#include <QString>
#include <QStringList>

namespace zv {

inline constexpr char kScanSnapSourceName[] = "ScanSnap direct";
inline constexpr char kWiaSourcePrefix[] = "WIA: ";

// Fills `list` with the source names: "ScanSnap direct" first when `includeScanSnap` is set and
// ScanSnap Manager was detected, then with `includeDrivers` the SANE devices in the library's
// order. Main thread. Never fails: a library that cannot be initialised adds no device and
// writes an error-log line.
void GetScannerSourceList(QStringList& list, bool includeDrivers, bool includeScanSnap);

// The colour class of a driver's pixel type: 0 black and white, 1 grey, 2 colour, 3 other or
// unknown; `wia` selects the WIA numbering, else the TWAIN one.
int PixelTypeColorClass(int pixelType, bool wia);

// Pixels at the resolution in millimetres, rounded half to even; `dpi` must be positive.
int PixelsToMM(int pixels, int dpi);

// Replaces a measured size by the first standard paper size (A4, A3, A5 upright and across, a
// third of A4 across, US Letter upright and across) whose width and height both lie within the
// tolerance (a fraction, bounds included) and returns true; without a match the size stays and
// the result is false.
bool SnapToPaperSize(int& widthMM, int& heightMM, double tolerance);

}  // namespace zv
