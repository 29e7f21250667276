#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/settings/configuration.h"
#include "scanning/pages/image_list_item.h"

namespace zv::test {

// Page images made by the tests, at 300 dots per inch.
inline constexpr int kPageDpi = 300;

// A white 8-bit grey page with the lines in black, 12-point sans serif, one below the other.
QImage textPage(const QStringList& lines, int width = 1800, int height = 700);
// The page turned clockwise by the angle around its centre, on white, in its size.
QImage turnedPage(const QImage& page, double degrees);
// A colour page: black text crossed by red form lines.
QImage redLinedPage(const QStringList& lines);
// The image encoded in the format by Qt ("png", "jpg", "bmp").
QByteArray encoded(const QImage& image, const char* format, int quality = -1);
// A captured page of a textPage (the text, or "Seite <width>") of the size, grey or in colour,
// held in the format ("bmp", "jpg", "png") at kPageDpi.
std::unique_ptr<TImageListItem> textPageItem(int width, int height, const char* format, bool colour = false,
                                             const TRect& frame = kNoImageFrame, const QString& text = {});
// A TIFF file of `count` 8-bit grey pages; page k (from 1) is 10 + k pixels wide, 8 high, and
// all of grey level 40 * k.
void writeGreyTiffPages(const QString& fileName, int count);

// What libtiff says of the first page of a TIFF file held in bytes.
struct TiffFacts {
    int pages = 0;
    int compression = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    int rowsPerStrip = 0;
    float xResolution = 0;  // 0: the page has none
};
TiffFacts tiffFacts(const QByteArray& bytes);

// Draws a barcode made by the decoder library's writer into the rectangle of the page: the
// symbology by its writer name ("Code39", "Code128", "ITF", "EAN-13", "QRCode", "PDF417"), black
// modules on white.
void drawBarcode(QImage& page, const char* symbology, const QString& text, const QRect& where);

// The number of black pixels of a 1-bit page.
int blackPixels(const QImage& mono);

// A test with a folder of its own, a work folder in it, and settings its items and engines read.
class PageTest : public ::testing::Test {
protected:
    PageTest();
    ~PageTest() override;

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // The settings, changed by the test before it hands them out.
    TConfiguration& config() { return *m_config; }
    TConfigurationSnapshot settings() const { return m_config; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<TConfiguration> m_config;
    QString m_savedWorkFolder;
};

}  // namespace zv::test
