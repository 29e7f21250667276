/*
 * Reads and writes image files held in a device or in memory, one page at a time. TIFF goes
 * through libtiff, whose file callbacks work on a QByteArray wrapped in MemoryTiff; the other
 * formats go through Qt's readers and writers. Loading a TIFF page also records its compression,
 * depth and resolution in Params, which Save later uses for writing. Single images and multi-page
 * files share writeTiffPage, which adds one directory per call. A written TIFF is complete only
 * once its handle is closed, so the bytes are taken after that.
 */
#include "scanning/pages/image_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <tiffio.h>

namespace zv {

namespace {

constexpr double kMetresPerInch = 0.0254;
// The most memory one decoded page may take. A colour A4 page at 600 dpi takes about 139 MB.
constexpr int kMaxDecodedMegabytes = 1024;
constexpr qint64 kMaxDecodedBytes = qint64(kMaxDecodedMegabytes) * 1024 * 1024;
// The longest side of a TIFF page the decoder takes (4 metres at 600 dpi).
constexpr uint32_t kMaxTiffSide = 100000;

// Qt's image readers refuse pages above 128 MB by default; they may take what the TIFF decoder
// takes. Set once for the process.
void allowLargePages()
{
    // The static makes the lambda run once, on the first call, even when several threads arrive
    // together. Its value has no meaning of its own.
    static const bool allowed = [] {
        QImageReader::setAllocationLimit(kMaxDecodedMegabytes);
        return true;
    }();
    Q_UNUSED(allowed);
}

// The comparison is case-sensitive, so names are expected in lower case, as ImageFormatOfContent
// delivers them.
bool isTiffFormat(const QString& format)
{
    return format == QLatin1String("tif") || format == QLatin1String("tiff");
}

bool listed(const QList<QByteArray>& formats, const QString& format)
{
    return !format.isEmpty() && formats.contains(format.toLatin1());
}

// ---- libtiff on bytes in memory

// The bytes libtiff reads or writes, with its position. Writing grows the bytes.
struct MemoryTiff {
    // Not owned: the array and this struct must outlive the TIFF handle that works on them.
    QByteArray* bytes;
    qint64 pos = 0;
    // When false, memWrite takes nothing and memSeek does not grow the array.
    bool writable;
};

tmsize_t memRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    // Reads stop at the end of the data: at position 90 of 100 bytes, a request for 20 gives 10. A
    // position beyond the end gives 0.
    const qint64 n = std::clamp<qint64>(m->bytes->size() - m->pos, 0, size);
    std::memcpy(buffer, m->bytes->constData() + m->pos, size_t(n));
    m->pos += n;
    return tmsize_t(n);
}

tmsize_t memWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    if (!m->writable)
        return 0;
    // The array grows just as far as the write reaches: 20 bytes at position 100 of 110 extend it
    // to 120.
    if (m->pos + size > m->bytes->size())
        m->bytes->resize(m->pos + size, '\0');
    std::memcpy(m->bytes->data() + m->pos, buffer, size_t(size));
    m->pos += size;
    return size;
}

toff_t memSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = m->pos;
    else if (whence == SEEK_END)
        base = m->bytes->size();
    // toff_t is unsigned. The cast brings back the sign of a backward offset, so that a target
    // before the start can be recognised.
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    // When writing, a seek past the end fills the gap with zeros. When reading, the position alone
    // moves, and memRead then returns 0 bytes.
    if (target > m->bytes->size() && m->writable)
        m->bytes->resize(target, '\0');
    m->pos = target;
    return toff_t(target);
}

// The memory belongs to the caller, so closing the handle releases nothing here.
int memClose(thandle_t)
{
    return 0;
}

toff_t memSize(thandle_t handle)
{
    return toff_t(static_cast<MemoryTiff*>(handle)->bytes->size());
}

// Returning 0 declines memory mapping, and libtiff falls back to memRead.
int memMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void memUnmap(thandle_t, void*, toff_t) {}

// A non-zero result marks the message as handled, which keeps libtiff from passing it on to its
// process-wide handlers.
int silentTiffMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// TIFFClose also writes out what is still pending, so for a handle opened with "w" the release of
// the pointer completes the file.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the bytes ("r" or "w"); libtiff's messages are dropped, the callers report failures.
TiffHandle openMemoryTiff(MemoryTiff& memory, const char* mode)
{
    // The handlers are attached to this one handle, so other users of libtiff in the process keep
    // theirs. libtiff stores the address of memory, which therefore must not move while the handle
    // is open.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &silentTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &silentTiffMessage, nullptr);
    TiffHandle tiff(TIFFClientOpenExt("memory", mode, &memory, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                      memUnmap, options));
    // libtiff has taken over the settings by now, whether or not the opening succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// ---- TIFF decoding

TTiffCompression compressionOf(uint16_t tag)
{
    // Both Deflate tags map to one value. A scheme not listed here, such as JPEG, becomes Lzw, so
    // a page loaded with it is written again without loss.
    switch (tag) {
    case COMPRESSION_NONE:
        return TTiffCompression::None;
    case COMPRESSION_CCITTFAX3:
        return TTiffCompression::CcittG3;
    case COMPRESSION_CCITTFAX4:
        return TTiffCompression::CcittG4;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return TTiffCompression::Deflate;
    case COMPRESSION_PACKBITS:
        return TTiffCompression::PackBits;
    default:
        return TTiffCompression::Lzw;  // written again without the scheme libtiff cannot write here
    }
}

// The sample of `bits` bits (1 to 8) at index i of a row packed from the most significant bit; a
// sample may span two bytes.
int packedSample(const uchar* row, int i, int bits)
{
    // Collected bit by bit because odd depths cross bytes: with bits = 3 and i = 2 the sample is
    // bits 6 to 8, two from the first byte and one from the second.
    int value = 0;
    for (int bit = i * bits, end = bit + bits; bit < end; ++bit)
        value = (value << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1);
    return value;
}

// A new page of the size and format; null when it would take more memory than a decoded page may,
// or the memory is not there.
QImage newPage(int width, int height, QImage::Format format)
{
    // Calculated in 64 bits before anything is allocated. A page of 100000 by 100000 pixels passes
    // the side limit, but at 32 bits per pixel would need 40 GB and is refused here.
    const qint64 bytesPerLine = (qint64(width) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
    if (bytesPerLine * height > kMaxDecodedBytes)
        return {};
    return QImage(width, height, format);
}

// Reads every scanline into the image through `store(row, y)`; false when one fails.
template <typename Store>
bool readScanlines(TIFF* tiff, uint32_t height, Store store)
{
    // One buffer serves all rows, so store must copy what it needs before it returns.
    std::vector<uchar> row(size_t(TIFFScanlineSize(tiff)));
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are read in ascending order, as compressed strips unpack from front to back. The
        // last argument is the sample plane; 0 fits because the callers come here with interleaved
        // or single samples.
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
            return false;
        store(row.data(), int(y));
    }
    return true;
}

// Pages of the common layouts keep their pixel format; every other page comes through libtiff's
// RGBA reader.
QImage decodeTiffPage(TIFF* tiff)
{
    // A missing size tag leaves 0, which is refused below. The defaulted calls fill in the TIFF
    // standard's values for absent tags; photometric has no such default and keeps its starting
    // value.
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    if (width == 0 || height == 0 || width > kMaxTiffSide || height > kMaxTiffSide)
        return {};
    const int w = int(width), h = int(height);
    // Reading by scanline needs strips and interleaved samples. With one sample per pixel there is
    // nothing to interleave, so the planar setting does not matter.
    const bool lines = !TIFFIsTiled(tiff) && (samples == 1 || planar == PLANARCONFIG_CONTIG);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;

    if (lines && samples == 1 && bits == 1 && grey) {
        QImage image = newPage(w, h, QImage::Format_Mono);
        if (image.isNull())
            return {};
        // The bits are kept as stored and the colour table expresses their meaning: for
        // MINISWHITE, 0 is white.
        image.setColorTable({inverted ? qRgb(255, 255, 255) : qRgb(0, 0, 0),
                             inverted ? qRgb(0, 0, 0) : qRgb(255, 255, 255)});
        // The bytes a row really uses, 2 for 10 pixels; the image's own line is padded to 4.
        const size_t bytes = size_t((w + 7) / 8);
        if (readScanlines(tiff, height, [&](const uchar* row, int y) { std::memcpy(image.scanLine(y), row, bytes); }))
            return image;
        return {};
    }
    if (lines && samples == 1 && (bits == 8 || bits == 16) && grey) {
        QImage image = newPage(w, h, bits == 8 ? QImage::Format_Grayscale8 : QImage::Format_Grayscale16);
        if (image.isNull())
            return {};
        // Grey formats have no colour table, so MINISWHITE must be turned round in the pixels: 0
        // becomes 255, or 65535 at 16 bits. libtiff delivers 16-bit samples in the host's byte
        // order, so they can be read as quint16.
        const bool ok = readScanlines(tiff, height, [&](const uchar* row, int y) {
            if (bits == 8) {
                uchar* out = image.scanLine(y);
                for (int x = 0; x < w; ++x)
                    out[x] = inverted ? uchar(255 - row[x]) : row[x];
            } else {
                auto* out = reinterpret_cast<quint16*>(image.scanLine(y));
                const auto* in = reinterpret_cast<const quint16*>(row);
                for (int x = 0; x < w; ++x)
                    out[x] = inverted ? quint16(65535 - in[x]) : in[x];
            }
        });
        return ok ? image : QImage();
    }
    if (lines && samples == 1 && bits <= 8 && photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        // The three arrays belong to libtiff and are not freed here.
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
            return {};
        QImage image = newPage(w, h, QImage::Format_Indexed8);
        if (image.isNull())
            return {};
        QList<QRgb> table;
        // The table gets 2 to the power of bits entries, 16 for 4 bits, so a sample of that depth
        // cannot point past it. TIFF colours have 16 bits, of which the high byte is kept: 65535
        // becomes 255.
        for (int i = 0; i < (1 << bits); ++i)
            table.append(qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8));
        image.setColorTable(table);
        const bool ok = readScanlines(tiff, height, [&](const uchar* row, int y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = bits == 8 ? row[x] : uchar(packedSample(row, x, bits));
        });
        return ok ? image : QImage();
    }
    // A fourth sample counts as alpha only if the file declares it so. RGB with an undeclared
    // fourth sample goes to the RGBA reader below.
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool alpha = extraCount > 0 && extra
                       && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    if (lines && bits == 8 && photometric == PHOTOMETRIC_RGB && (samples == 3 || (samples == 4 && alpha))) {
        QImage image = newPage(w, h, samples == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        if (image.isNull())
            return {};
        const size_t bytes = size_t(w) * samples;
        if (readScanlines(tiff, height, [&](const uchar* row, int y) { std::memcpy(image.scanLine(y), row, bytes); }))
            return image;
        return {};
    }
    // libtiff's RGBA raster holds R, G, B, A bytes in this order in memory, whatever the host.
    QImage image = newPage(w, h, QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    // Asks for the first row at the top, since libtiff's plain RGBA call puts the origin at the
    // bottom left. The final 0 lets it carry on after a read error.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(image.bits()), ORIENTATION_TOPLEFT,
                                   0))
        return {};
    // Without declared alpha the channel is dropped; otherwise hasAlphaChannel would be true and
    // writeTiffPage would store a needless fourth sample.
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Runs after the page is decoded, because the resolution is set on the finished image.
void readTiffParams(TIFF* tiff, TImageSaveParams& params, QImage& image)
{
    uint16_t compression = COMPRESSION_NONE, bits = 1, unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    params.TiffCompression = compressionOf(compression);
    params.BitsPerSample = bits;
    float xres = 0, yres = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // With RESUNIT_NONE the two numbers give just the proportions of a pixel, not a size, so the
    // resolution counts as unknown.
    params.ResolutionKnown = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && unit != RESUNIT_NONE;
    if (params.ResolutionKnown) {
        if (!TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres) || yres <= 0)
            yres = xres;
        // QImage counts dots per metre: 300 per inch become 300 / 0.0254, rounded to 11811, and
        // 118 per centimetre become 11800.
        const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : 1.0 / kMetresPerInch;
        image.setDotsPerMeterX(qRound(xres * perMetre));
        image.setDotsPerMeterY(qRound(yres * perMetre));
    }
}

// ---- TIFF encoding

// A 1-bit image whose colour 1 is the darker one, packed from the most significant bit.
QImage monoBlackIsOne(const QImage& source)
{
    QImage mono = source.convertToFormat(QImage::Format_Mono);
    const QList<QRgb> table = mono.colorTable();
    // With the table {black, white}, colour 1 is the lighter one: the pixels are inverted and the
    // new table swaps the colours, so the picture looks the same. The caller relies on 1 being
    // black when it tags the page MINISWHITE.
    const bool oneIsBlack = table.size() < 2 || qGray(table.at(1)) <= qGray(table.at(0));
    if (!oneIsBlack)
        mono.invertPixels();
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    return mono;
}

// The requested depth is kept if the palette fits: 4 bits hold 16 colours, while 17 colours give
// 8. A depth TIFF palettes do not use here, such as 3, also gives 8.
int paletteBits(int requested, qsizetype colours)
{
    for (int bits : {1, 2, 4, 8}) {
        if (bits == requested && (qsizetype(1) << bits) >= colours)
            return bits;
    }
    return 8;
}

// Writes the image as the next directory of the open TIFF, with the ASCII tags on it. False when
// it cannot be written.
bool writeTiffPage(TIFF* t, const QImage& source, const TImageSaveParams& params, const TTiffAsciiTags& asciiTags)
{
    QImage image;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    // Picks the TIFF layout from the pixel format. Formats without a case of their own are
    // converted to 8-bit RGB, with a fourth sample if they have alpha.
    switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        image = monoBlackIsOne(source);
        bits = 1;
        photometric = PHOTOMETRIC_MINISWHITE;
        break;
    case QImage::Format_Grayscale8:
        image = source;
        break;
    case QImage::Format_Grayscale16:
        image = source;
        bits = 16;
        break;
    case QImage::Format_Indexed8:
        image = source;
        bits = uint16_t(paletteBits(params.BitsPerSample, source.colorCount()));
        photometric = PHOTOMETRIC_PALETTE;
        break;
    default:
        if (source.hasAlphaChannel()) {
            image = source.convertToFormat(QImage::Format_RGBA8888);
            samples = 4;
        } else {
            image = source.convertToFormat(QImage::Format_RGB888);
            samples = 3;
        }
        photometric = PHOTOMETRIC_RGB;
        break;
    }
    if (image.isNull())
        return false;

    // The tags must be set before the first scanline is written, and the size, depth and sample
    // count before libtiff is asked for strip or scanline sizes.
    const int w = image.width(), h = image.height();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (samples == 4) {
        // Format_RGBA8888 holds colours not multiplied by alpha, which is what this value
        // declares.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    const bool fax = params.TiffCompression == TTiffCompression::CcittG3
                     || params.TiffCompression == TTiffCompression::CcittG4;
    // The CCITT schemes code black-and-white pixels, so grey and colour pages use LZW instead.
    const TTiffCompression compression = fax && bits != 1 ? TTiffCompression::Lzw : params.TiffCompression;
    // The value is written as it stands, so the numbers of TTiffCompression must match libtiff's
    // COMPRESSION constants.
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(compression));
    // ZIPQUALITY is known to libtiff only while the Deflate codec is active, hence after the
    // compression tag.
    if (compression == TTiffCompression::Deflate)
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, std::clamp(params.TiffZipLevel, 1, 9));
    // Rounded up so that the requested number of strips is not exceeded: 10 rows in 3 strips give
    // 4 rows per strip, that is 4, 4 and 2.
    const uint32_t rowsPerStrip = params.TiffStrips > 0 ? uint32_t((h + params.TiffStrips - 1) / params.TiffStrips)
                                                        : TIFFDefaultStripSize(t, 0);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (params.ResolutionKnown && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Rounding to whole dpi undoes the loss from dots per metre: 11811 * 0.0254 = 299.9994 is
        // written as 300.
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(qRound(image.dotsPerMeterX() * kMetresPerInch)));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(qRound(image.dotsPerMeterY() * kMetresPerInch)));
    }
    std::vector<uint16_t> red, green, blue;
    if (photometric == PHOTOMETRIC_PALETTE) {
        const QList<QRgb> table = image.colorTable();
        // libtiff reads 2 to the power of bits entries from each array, so a shorter palette is
        // filled up with black.
        for (int i = 0; i < (1 << bits); ++i) {
            const QRgb c = i < table.size() ? table.at(i) : qRgb(0, 0, 0);
            // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535, and 128 becomes 32896,
            // which the shift by 8 on loading turns back into 128.
            red.push_back(uint16_t(qRed(c) * 257));
            green.push_back(uint16_t(qGreen(c) * 257));
            blue.push_back(uint16_t(qBlue(c) * 257));
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    for (const auto& [tag, text] : asciiTags) {
        if (!TIFFFindField(t, ttag_t(tag), TIFF_ANY)) {
            // A private tag: made known to this file as one ASCII value.
            static char name[] = "ZevaraPageText";
            // The variable count without a passed length means a text ending at its NUL, so
            // TIFFSetField below takes just the pointer. libtiff keeps the pointer to the name,
            // which is why that is static.
            const TIFFFieldInfo info = {ttag_t(tag), TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0, name};
            if (TIFFMergeFieldInfo(t, &info, 1) != 0)
                return false;
        }
        if (TIFFSetField(t, ttag_t(tag), text.constData()) != 1)
            return false;
    }
    std::vector<uchar> row(size_t(TIFFScanlineSize(t)));
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        if (photometric == PHOTOMETRIC_PALETTE && bits < 8) {
            // The samples are combined with OR, so what the previous row left must be cleared
            // first.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w; ++x) {
                // Packs from the highest bit: with 2 bits, pixel 1 starts at bit 2 and is shifted
                // left by 8 - 2 - 2 = 4.
                const int bit = x * bits;
                row[size_t(bit / 8)] |= uchar((line[x] & ((1 << bits) - 1)) << (8 - bits - bit % 8));
            }
        } else {
            // The buffer has the size of a TIFF row, which leaves out the padding at the end of
            // the QImage line.
            std::memcpy(row.data(), line, row.size());
        }
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    // Closes this directory; the next call for the same handle starts a new page.
    return TIFFWriteDirectory(t) == 1;
}

// Works on a local array, so bytes stays unchanged on failure. out and memory are declared before
// the handle and are thus still there when it closes on an early return.
bool encodeTiff(const QImage& source, const TImageSaveParams& params, QByteArray& bytes)
{
    QByteArray out;
    MemoryTiff memory{&out, 0, true};
    TiffHandle tiff = openMemoryTiff(memory, "w");
    if (!tiff || !writeTiffPage(tiff.get(), source, params, {}))
        return false;
    // Closing first writes out the rest of the file; the copy below must not come earlier.
    tiff.reset();
    bytes = out;
    return true;
}

}  // namespace

// TIFF is accepted whatever Qt plugins are installed, because libtiff handles it.
bool IsReadableImageFormat(const QString& format)
{
    return isTiffFormat(format) || listed(QImageReader::supportedImageFormats(), format);
}

bool IsWritableImageFormat(const QString& format)
{
    return isTiffFormat(format) || listed(QImageWriter::supportedImageFormats(), format);
}

QString ImageFormatOfContent(QIODevice& device)
{
    if (!device.seek(0))
        return {};
    const QByteArray head = device.peek(4);
    // Classic TIFF and BigTIFF, in both byte orders. The explicit length of 4 is needed because
    // the signatures contain a NUL. Checked before Qt is asked, so recognition does not depend on
    // a Qt plugin.
    if (head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) || head == QByteArray("II+\0", 4)
        || head == QByteArray("MM\0+", 4))
        return QStringLiteral("tif");
    const QString format = QString::fromLatin1(QImageReader::imageFormat(&device)).toLower();
    device.seek(0);
    // JPEG gets a single name, "jpg"; content Qt does not recognise gives an empty string.
    return format == QLatin1String("jpeg") ? QStringLiteral("jpg") : format;
}

int ImagePageCount(QIODevice& device, const QString& format)
{
    if (!device.seek(0))
        return 0;
    if (isTiffFormat(format)) {
        // The whole file is held here for as long as the handle reads from it.
        QByteArray bytes = device.readAll();
        MemoryTiff memory{&bytes, 0, false};
        TiffHandle tiff = openMemoryTiff(memory, "r");
        return tiff ? int(TIFFNumberOfDirectories(tiff.get())) : 0;
    }
    QImageReader reader(&device, format.toLatin1());
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return 0;
    // Qt reports 0 for formats that cannot count their images; since the reader can read this one,
    // it has at least one page.
    return std::max(reader.imageCount(), 1);
}

bool TImageIO::Load(QIODevice& device, const QString& format, int pageIndex, QImage& image)
{
    // Cleared first, so that an early return does not leave the caller with the previous picture.
    image = QImage();
    if (pageIndex < 0 || !device.seek(0))
        return false;
    if (isTiffFormat(format)) {
        QByteArray bytes = device.readAll();
        MemoryTiff memory{&bytes, 0, false};
        TiffHandle tiff = openMemoryTiff(memory, "r");
        // An index past the last directory fails here.
        if (!tiff || !TIFFSetDirectory(tiff.get(), tdir_t(pageIndex)))
            return false;
        image = decodeTiffPage(tiff.get());
        // Params takes the TIFF values only when the page was decoded.
        if (!image.isNull())
            readTiffParams(tiff.get(), Params, image);
        return !image.isNull();
    }
    if (!IsReadableImageFormat(format))
        return false;
    // Must come before the read, since Qt checks its limit while allocating the image.
    allowLargePages();
    QImageReader reader(&device, format.toLatin1());
    // The named format decides; content of another format fails instead of being loaded under the
    // wrong name.
    reader.setAutoDetectImageFormat(false);
    // A rotation noted in the metadata is not applied: the pixels come as stored.
    reader.setAutoTransform(false);
    Params.ResolutionKnown = true;
    // Page 0 is read without a jump, which formats holding a single image may refuse.
    if (pageIndex > 0 && !reader.jumpToImage(pageIndex))
        return false;
    // A failed read can leave a partly filled image, so it is discarded.
    if (!reader.read(&image))
        image = QImage();
    return !image.isNull();
}

bool TImageIO::Save(const QImage& image, const QString& format, QByteArray& bytes) const
{
    if (image.isNull())
        return false;
    if (isTiffFormat(format))
        return encodeTiff(image, Params, bytes);
    if (!IsWritableImageFormat(format))
        return false;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLatin1());
    // A quality of 0 or less leaves Qt's default, and values above 100 are cut to 100.
    if (Params.JpegQuality > 0 && (format == QLatin1String("jpg") || format == QLatin1String("jpeg")))
        writer.setQuality(std::min(Params.JpegQuality, 100));
    // A negative value leaves the default. Formats without a compression setting are skipped.
    if (Params.PngCompression >= 0 && writer.supportsOption(QImageIOHandler::CompressionRatio))
        writer.setCompression(Params.PngCompression);
    if (!writer.write(image))
        return false;
    // Handed over after the write succeeded, so a failure leaves the caller's bytes as they were.
    bytes = out;
    return true;
}

// ---- TTiffPageWriter

struct TTiffPageWriter::Private {
    // The order of the members matters: tiff is destroyed first and may still write through memory
    // into bytes. memory points to its neighbour, so this struct must stay in place, which the
    // unique_ptr provides.
    QByteArray bytes;
    MemoryTiff memory{&bytes, 0, true};
    TiffHandle tiff;
    int pages = 0;
};

TTiffPageWriter::TTiffPageWriter()
    : d(std::make_unique<Private>())
{
    // A failed opening is not reported here; AddPage then returns false.
    d->tiff = openMemoryTiff(d->memory, "w");
}

// Defined here because destroying the unique_ptr needs the complete Private.
TTiffPageWriter::~TTiffPageWriter() = default;

// Returns false after Finish as well, since the handle is gone by then. Pages that fail are not
// counted.
bool TTiffPageWriter::AddPage(const QImage& image, const TImageSaveParams& params, const TTiffAsciiTags& asciiTags)
{
    if (!d->tiff || image.isNull() || !writeTiffPage(d->tiff.get(), image, params, asciiTags))
        return false;
    ++d->pages;
    return true;
}

int TTiffPageWriter::PageCount() const
{
    return d->pages;
}

QByteArray TTiffPageWriter::Finish()
{
    // Closing completes the file in bytes. A second call finds no handle and returns the same
    // bytes.
    d->tiff.reset();
    return d->bytes;
}

}  // namespace zv
