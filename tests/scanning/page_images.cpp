/*
 * Builds the page images, encoded bytes, TIFF files and barcodes that the scanning tests feed in,
 * and measures results for them. Pages are painted at 300 dots per inch through two shared
 * helpers; textPageItem chains textPage, an optional colour conversion and encoded() into a
 * captured page. The TIFF functions go through libtiff, which here works on named files. PageTest
 * points the global WorkFolder into its own temporary folder and puts the old value back at the
 * end.
 */
#include "tests/scanning/page_images.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <tiffio.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace zv::test {

namespace {

// 300 / 0.0254 = 11811.02, cut to the whole number that QImage takes.
constexpr int kDotsPerMetre = 11811;  // 300 dots per inch

// Has to run before a painter opens on the image: Qt turns point sizes into pixels by the image's
// resolution, so 12 points become 12 * 300 / 72 = 50 pixels.
void setPageDpi(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
}

void drawLines(QPainter& painter, const QStringList& lines, int width)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // One and a half line spacings, multiplied before dividing so that the integer division loses
    // less than a pixel.
    const int lineHeight = painter.fontMetrics().lineSpacing() * 3 / 2;
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(120, 100 + i * lineHeight, width - 240, lineHeight), Qt::AlignLeft, lines.at(i));
}

}  // namespace

QImage textPage(const QStringList& lines, int width, int height)
{
    QImage page(width, height, QImage::Format_Grayscale8);
    setPageDpi(page);
    // A new QImage holds undefined pixels until it is filled.
    page.fill(Qt::white);
    QPainter painter(&page);
    drawLines(painter, lines, width);
    return page;
}

QImage turnedPage(const QImage& page, double degrees)
{
    QImage turned(page.size(), page.format());
    setPageDpi(turned);
    turned.fill(Qt::white);
    QPainter painter(&turned);
    // Moves the origin to the centre, so that the page drawn from minus half its size turns about
    // its middle: 1800 x 700 is drawn at -900, -350 around 900, 350. Corners that swing past the
    // edge are cut off.
    painter.translate(page.width() / 2.0, page.height() / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-page.width() / 2.0, -page.height() / 2.0), page);
    return turned;
}

QImage redLinedPage(const QStringList& lines)
{
    QImage page(1200, 500, QImage::Format_RGB32);
    setPageDpi(page);
    page.fill(Qt::white);
    QPainter painter(&page);
    drawLines(painter, lines, page.width());
    painter.setPen(QPen(QColor(220, 30, 90), 6));
    // Six lines at this height of 500, at y = 90, 170 and so on to 490, painted over the text.
    for (int y = 90; y < page.height(); y += 80)
        painter.drawLine(0, y, page.width(), y);
    return page;
}

QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

void writeGreyTiffPages(const QString& fileName, int count)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    // Ends just this function; the calling test goes on with the failure recorded.
    ASSERT_NE(tiff, nullptr);
    for (int page = 1; page <= count; ++page) {
        const int width = 10 + page;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 8);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        // A strip as high as the page, so the single write to strip 0 below holds all its pixels.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
        // The grey level has to fit in a byte, which it does up to page 6 (240).
        const QByteArray pixels(width * 8, char(40 * page));
        TIFFWriteEncodedStrip(tiff, 0, const_cast<char*>(pixels.constData()), pixels.size());
        // Closes this page and begins an empty one, so the tags are set again on each round.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

std::unique_ptr<TImageListItem> textPageItem(int width, int height, const char* format, bool colour, const TRect& frame,
                                             const QString& text)
{
    QImage image = textPage({text.isEmpty() ? QStringLiteral("Seite %1").arg(width) : text}, width, height);
    // Converted before encoding, so the encoder gets a colour image although the page shows just
    // black on white.
    if (colour)
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes = encoded(image, format);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<TImageListItem>(buffer, QString::fromLatin1(format), kPageDpi, frame, false);
}

TiffFacts tiffFacts(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("facts.tif"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    // The handler is process-wide, and warnings stay off after the return.
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tiff)
        return {};
    // libtiff writes through these pointers without a type check, so the widths must be those it
    // uses for each tag.
    uint16_t compression = 0, bits = 0, samples = 0;
    uint32_t rows = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    float xResolution = 0;
    // The plain getter leaves the 0 in place when the tag is absent.
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution);
    const TiffFacts facts{int(TIFFNumberOfDirectories(tiff)), compression, bits, samples, int(rows), xResolution};
    TIFFClose(tiff);
    return facts;
}

int blackPixels(const QImage& mono)
{
    int count = 0;
    for (int y = 0; y < mono.height(); ++y) {
        // Goes by the pixel's colour and not its index, so the order of the colour table does not
        // matter.
        for (int x = 0; x < mono.width(); ++x)
            count += qGray(mono.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

void drawBarcode(QImage& page, const char* symbology, const QString& text, const QRect& where)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormatFromString(symbology))
                                        .setMargin(10)
                                        .encode(text.toStdString(), where.width(), where.height());
    QImage symbol(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            symbol.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    QPainter painter(&page);
    // Scales the symbol to the rectangle if the writer returned another size.
    painter.drawImage(where, symbol);
}

// m_dir is declared first and so exists when path() is called, and the old WorkFolder is saved
// before the body overwrites it.
PageTest::PageTest() : m_config(std::make_shared<TConfiguration>()), m_savedWorkFolder(WorkFolder)
{
    // Sets the path alone; no folder is created here.
    WorkFolder = path(QStringLiteral("Arbeit/"));
    m_config->OcrSoftware = ocrTesseract;
}

PageTest::~PageTest()
{
    // Runs before m_dir removes its folder, so WorkFolder is not left pointing into it.
    WorkFolder = m_savedWorkFolder;
}

}  // namespace zv::test
