#pragma once

// The image operations on decoded pages: black and white by the program's mode numbers, palette
// reduction, red-ink drop-out, rotation on white and skew detection (Leptonica).
//
// Thread rule: any thread; nothing is shared between calls.

#include <optional>

#include <QImage>

namespace zv {

// The black-and-white mode number that stands for the configured mode (ImgConvBWMode).
inline constexpr int kConfiguredBWMode = -99;

// A page of 8-bit red, green and blue samples (with or without alpha): the colour pages that the
// pixel rules below change. 1-bit, palette, grey and 16-bit pages are not.
bool IsTrueColourBitmap(const QImage& bitmap);

// Calls change(QRgb&) for every pixel of a colour page and stores the pixels back in the page's
// own format. Other pages stay as they are.
template <typename Change>
void ChangeTrueColourPixels(QImage& bitmap, Change change)
{
    if (!IsTrueColourBitmap(bitmap) || bitmap.height() == 0)
        return;
    const QImage::Format format = bitmap.format();
    QImage pixels = bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            change(line[x]);
    }
    bitmap = pixels.convertToFormat(format);
}

// Converts the page to 1 bit per pixel (black = colour 1) by its grey levels:
//   -22, -21, -20  local threshold over a window of 8 pixels with offset 4, by the mean of minimum
//                  and maximum, the median and the mean of the window;
//   -11            ordered dithering;  -10  Floyd-Steinberg error diffusion;
//   -2             the level of maximum entropy of the grey histogram;  -1  the mean grey level;
//   0 to 255       that level (a pixel darker than the level is black).
// A 1-bit page stays as it is. False, with the page unchanged, for an empty page.
bool BitmapConvertToBW(QImage& bitmap, int mode);

// Reduces the page to at most `colours` palette colours (2 to 256) chosen from its pixels, with
// ordered dithering. False, with the page unchanged, for an empty page or a count below 2.
bool BitmapToPalette(QImage& bitmap, int colours);

// With `red`, every pixel of a colour page with red 150 to 255, green 0 to 255 and blue 70 to 255
// becomes white. Green and blue drop-out do nothing yet; other pages stay. False for an empty page.
bool BitmapDropOutInk(QImage& bitmap, bool red, bool green, bool blue);

// The page turned counter-clockwise by the angle in degrees, nearest-pixel sampled (with `smooth`
// interpolated), on a white background grown to the turned page's bounding box. The pixel format
// and resolution stay.
QImage RotateBitmap(const QImage& bitmap, double degrees, bool smooth = false);
// The page straightened: turned by the angle as RotateBitmap does and cut back, centred, to its
// former width and height.
QImage DeskewBitmap(const QImage& bitmap, double degrees, bool smooth);

// The angle in degrees, to a tenth, by which RotateBitmap straightens the page's text lines,
// searched within +-angleRange degrees on the page's dark pixels, with `edgeDetection` on its
// edges (where the grey level changes sharply, so that faint text counts and dark areas count by
// their borders). Fast: on the whole page scaled down to the width (page width div widthDivisor),
// its aspect ratio kept, with a coarser search; otherwise on the page at full scale, swept from 0
// in steps of `fineStep` degrees. A page without dark pixels (edges) gives 0; nothing when the
// search fails.
std::optional<double> DetectSkewAngle(const QImage& bitmap, bool fast, int angleRange, int widthDivisor,
                                      bool edgeDetection = false, double fineStep = 0.5);

}  // namespace zv
