/*
 * Checks reading and writing of page images by encoding them to bytes in memory, decoding the
 * bytes and comparing pixels, format and resolution. A TImageIO object carries the TIFF settings:
 * its Params steer Save, and Load fills them from the file it read. Pages with a giant declared
 * size or an uncommon palette width are built by tiffBytes straight through libtiff, which tests
 * the decoder apart from the encoder in Save. Decoding from such bytes goes through the decode
 * helper or a QBuffer opened in the test.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include "scanning/pages/image_io.h"
#include "tests/scanning/page_images.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// A failed load is recorded without ending the test, and the caller then gets whatever Load left
// in the image. The TImageIO comes from the caller because its Params are read after decoding. The
// buffer gets its data before it is opened, since QBuffer ignores setData while open.
QImage decode(const QByteArray& bytes, const QString& format, int pageIndex, TImageIO& io)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    EXPECT_TRUE(io.Load(buffer, format, pageIndex, image)) << format.toStdString();
    return image;
}

struct TiffPage {
    int width, height, bits, samples, photometric;
    int rowsPerStrip;
    QByteArray firstStrip;     // the pixels of the first strip; the others are left out
    QList<QRgb> palette = {};  // of a palette page
};

// A one-page TIFF file with PackBits strips as libtiff writes it, without a resolution.
QByteArray tiffBytes(const TiffPage& page)
{
    // The directory and the file in it vanish when the function returns, so the file is closed,
    // which completes it on disk, and read back as bytes before that.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("seite.tif"));
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    EXPECT_NE(tiff, nullptr);
    // The function returns a value, so a fatal gtest assertion cannot be used here. The
    // expectation above records the failure and this return keeps a null handle away from libtiff.
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(page.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(page.samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(page.photometric));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(page.rowsPerStrip));
    std::vector<uint16_t> red, green, blue;
    if (page.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < (1 << page.bits); ++i) {
            // QList::value gives 0, a black entry, for an index past the end. A one-colour palette
            // on an 8-bit page therefore still fills the 256 entries that TIFFTAG_COLORMAP reads
            // from each array.
            const QRgb c = page.palette.value(i);
            // TIFF colour maps hold 16-bit values. Multiplying by 257 spreads 8 bits over the full
            // range: 0 stays 0, 200 becomes 51400 and 255 becomes 65535.
            red.push_back(uint16_t(qRed(c) * 257));
            green.push_back(uint16_t(qGreen(c) * 257));
            blue.push_back(uint16_t(qBlue(c) * 257));
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    TIFFWriteEncodedStrip(tiff, 0, const_cast<char*>(page.firstStrip.constData()), page.firstStrip.size());
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return test::readBytes(fileName);
}

// A TIFF page keeps its pixel format, pixels and resolution through encoding and decoding, with
// the compression the save parameters ask for (CCITT only for 1-bit pages); decoding gives the
// parameters back.
TEST(ImageIOTest, TiffRoundTrips)
{
    QImage grey(37, 11, QImage::Format_Grayscale8);
    // The values run diagonally and wrap at 256: the last pixel, x = 36 and y = 10, gives 262 and
    // is stored as 6. Neighbouring pixels and rows differ, so shifted or swapped data shows up in
    // the comparison.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 7 + y);
    // About 300 dpi across and 200 dpi down. Unequal values reveal swapped axes. The images
    // converted from this one inherit them; the 16-bit page is created on its own and does not,
    // which is why the loop checks resolution only where 11811 is found.
    grey.setDotsPerMeterX(11811);
    grey.setDotsPerMeterY(7874);
    QImage mono = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QImage palette = grey.convertToFormat(QImage::Format_Indexed8, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)});
    QImage colour = grey.convertToFormat(QImage::Format_RGB32);
    // One coloured pixel keeps the page from being pure grey, and one translucent pixel below does
    // the same for the alpha page, so neither could be stored with fewer channels without losing
    // pixels.
    colour.setPixel(3, 3, qRgb(200, 10, 30));
    QImage alpha = colour.convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(4, 4, qRgba(10, 20, 30, 40));
    QImage grey16(5, 3, QImage::Format_Grayscale16);
    grey16.fill(QColor::fromRgba64(qRgba64(1234, 1234, 1234, 65535)));

    // The compression column holds the numbers of the TIFF tag: 1 none, 3 and 4 CCITT, 5 LZW, 8
    // deflate, 32773 PackBits. A grey page asked for G4 ends up as LZW. Three palette colours do
    // not fit the two entries of 1 bit, so that request is written with 8 bits.
    const struct {
        const char* name;
        const QImage& image;
        TTiffCompression compression;
        int bitsPerSample;  // the palette bits asked for
        QImage::Format decoded;
        int compressionTag, bits, samples;
    } cases[] = {
        {"1-bit G4", mono, TTiffCompression::CcittG4, 8, QImage::Format_Mono, 4, 1, 1},
        {"1-bit G3", mono, TTiffCompression::CcittG3, 8, QImage::Format_Mono, 3, 1, 1},
        {"grey asked for G4", grey, TTiffCompression::CcittG4, 8, QImage::Format_Grayscale8, 5, 8, 1},
        {"grey deflate", grey, TTiffCompression::Deflate, 8, QImage::Format_Grayscale8, 8, 8, 1},
        {"16-bit grey", grey16, TTiffCompression::None, 8, QImage::Format_Grayscale16, 1, 16, 1},
        {"palette in 4 bits", palette, TTiffCompression::PackBits, 4, QImage::Format_Indexed8, 32773, 4, 1},
        {"palette in 8 bits", palette, TTiffCompression::Lzw, 8, QImage::Format_Indexed8, 5, 8, 1},
        {"palette needs more than 1 bit", palette, TTiffCompression::Lzw, 1, QImage::Format_Indexed8, 5, 8, 1},
        {"colour", colour, TTiffCompression::Lzw, 8, QImage::Format_RGB888, 5, 8, 3},
        {"alpha", alpha, TTiffCompression::Lzw, 8, QImage::Format_RGBA8888, 5, 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImageIO out;
        out.Params.TiffCompression = c.compression;
        out.Params.BitsPerSample = c.bitsPerSample;
        QByteArray bytes;
        ASSERT_TRUE(out.Save(c.image, QStringLiteral("tif"), bytes));
        const test::TiffFacts facts = test::tiffFacts(bytes);
        EXPECT_EQ(facts.compression, c.compressionTag);
        EXPECT_EQ(facts.bitsPerSample, c.bits);
        EXPECT_EQ(facts.samplesPerPixel, c.samples);
        TImageIO in;
        const QImage back = decode(bytes, QStringLiteral("tif"), 0, in);
        EXPECT_EQ(back.format(), c.decoded);
        EXPECT_EQ(int(in.Params.TiffCompression), c.compressionTag);
        // Both sides are brought to one format first, because the decoded format may differ from
        // the saved one: an RGB32 page comes back as RGB888.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32));
        if (c.image.dotsPerMeterX() == 11811) {
            EXPECT_EQ(back.dotsPerMeterX(), 11811);
            EXPECT_EQ(back.dotsPerMeterY(), 7874);
        }
    }
}

// The pages of a TIFF file and the frames of a GIF are decoded by index; a page beyond the last
// and an unknown format fail.
TEST(ImageIOTest, PagesAndFormats)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath(QStringLiteral("fuenf.tif"));
    test::writeGreyTiffPages(tiff, 5);
    QFile file(tiff);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ImagePageCount(file, QStringLiteral("tif")), 5);
    TImageIO io;
    QImage page;
    ASSERT_TRUE(io.Load(file, QStringLiteral("tiff"), 4, page));
    EXPECT_EQ(page.width(), 15);
    EXPECT_EQ(int(io.Params.TiffCompression), 32773);
    // The file stays open between loads and is not rewound here, so Load cannot depend on the
    // position left by the previous call. The image still holds page 4 at this point and must be
    // emptied by the failure.
    EXPECT_FALSE(io.Load(file, QStringLiteral("tif"), 5, page));
    EXPECT_TRUE(page.isNull());
    EXPECT_FALSE(io.Load(file, QStringLiteral("png"), 0, page)) << "the extension decides, not the content";
    EXPECT_FALSE(io.Load(file, QStringLiteral("xyz"), 0, page));

    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    // The explicit lengths keep the zero bytes inside the literals, where a plain C string would
    // end early. The expected names are the short ones, tif and jpg, and text that is no image
    // yields an empty name.
    const struct {
        QByteArray bytes;
        const char* format;
    } contents[] = {
        {test::encoded(small, "png"), "png"},
        {test::encoded(small, "jpg"), "jpg"},
        {test::encoded(small, "bmp"), "bmp"},
        {QByteArray("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B", 35), "gif"},
        {test::readBytes(tiff), "tif"},
        {QByteArray("MM\0*\0\0\0\x08", 8), "tif"},
        {QByteArray("kein Bild"), ""},
    };
    for (const auto& c : contents) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ImageFormatOfContent(buffer), QString::fromLatin1(c.format)) << c.format;
    }
    for (const char* format : {"tif", "tiff", "png", "jpg", "jpeg", "bmp", "gif"})
        EXPECT_TRUE(IsReadableImageFormat(QString::fromLatin1(format))) << format;
    EXPECT_FALSE(IsWritableImageFormat(QStringLiteral("gif")));
    EXPECT_FALSE(IsReadableImageFormat(QStringLiteral("pdf")));
}

// A damaged TIFF page that declares a giant size is unreadable, whichever decoder its layout
// takes; nothing is allocated for it.
TEST(ImageIOTest, GiantTiffPagesAreUnreadable)
{
    // Each declares 100000 x 100000 pixels and holds its first row.
    const auto giant = [](int bits, int samples, int photometric, QList<QRgb> palette = {}) {
        return TiffPage{100000, 100000, bits, samples, photometric, 1,
                        QByteArray((100000 * bits * samples + 7) / 8, '\0'), palette};
    };
    const struct {
        const char* name;
        TiffPage page;
    } cases[] = {
        {"16-bit colour", giant(16, 3, PHOTOMETRIC_RGB)},
        {"8-bit colour", giant(8, 3, PHOTOMETRIC_RGB)},
        {"8-bit grey", giant(8, 1, PHOTOMETRIC_MINISBLACK)},
        {"1-bit", giant(1, 1, PHOTOMETRIC_MINISWHITE)},
        {"palette", giant(8, 1, PHOTOMETRIC_PALETTE, {qRgb(0, 0, 0)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(tiffBytes(c.page));
        buffer.open(QIODevice::ReadOnly);
        TImageIO io;
        QImage image;
        EXPECT_FALSE(io.Load(buffer, QStringLiteral("tif"), 0, image));
        EXPECT_TRUE(image.isNull());
    }
}

// Palette pages of every sample width from 1 to 8 bits show their palette colours, also where a
// sample spans two bytes.
TEST(ImageIOTest, PalettePagesOfEveryWidth)
{
    for (int bits = 1; bits <= 8; ++bits) {
        SCOPED_TRACE(bits);
        const int width = 11, height = 3, colours = 1 << bits;
        QList<QRgb> palette;
        // Green falls by one with each entry, so no two entries share a colour and a wrongly
        // unpacked index cannot pass unnoticed.
        for (int i = 0; i < colours; ++i)
            palette.append(qRgb(i * 255 / colours, 255 - i, (i * 37) % 256));
        QByteArray strip;
        const int rowBytes = (width * bits + 7) / 8;
        strip.fill('\0', rowBytes * height);
        const auto index = [&](int x, int y) { return (x * 5 + y * 3) % colours; };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int b = 0; b < bits; ++b) {
                    // Samples are packed with the highest bit first and without gaps. At 3 bits, x
                    // = 2 occupies bits 6, 7 and 8 and so crosses into the second byte. Its index
                    // in row 0 is 10 % 8 = 2, binary 010, which sets bit 7, the mask 0x01 of the
                    // first byte. A row of 33 bits is padded to 5 bytes.
                    const int bit = x * bits + b;
                    if (index(x, y) & (1 << (bits - 1 - b)))
                        strip[y * rowBytes + bit / 8] = char(strip[y * rowBytes + bit / 8] | (0x80 >> (bit % 8)));
                }
            }
        }
        TImageIO io;
        const QImage page = decode(tiffBytes({width, height, bits, 1, PHOTOMETRIC_PALETTE, height, strip, palette}),
                                   QStringLiteral("tif"), 0, io);
        ASSERT_EQ(page.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(page.pixel(x, y), palette.at(index(x, y))) << x << ',' << y;
    }
}

// A colour scan of A4 at 600 dpi decodes, though it takes more memory than Qt's readers allow
// by default.
TEST(ImageIOTest, LargeScansDecode)
{
    // At 4 bytes a pixel this is 142,000,000 bytes, about 135 MiB, beyond the 128 MB that
    // QImageReader accepts by default. The coloured pixel in the last corner proves that decoding
    // reached the end.
    QImage scan(5000, 7100, QImage::Format_RGB32);
    scan.fill(Qt::white);
    scan.setPixel(4999, 7099, qRgb(200, 10, 30));
    TImageIO io;
    const QImage page = decode(test::encoded(scan, "png"), QStringLiteral("png"), 0, io);
    EXPECT_EQ(page.size(), QSize(5000, 7100));
    EXPECT_EQ(page.pixel(4999, 7099), qRgb(200, 10, 30));
}

}  // namespace
}  // namespace zv
