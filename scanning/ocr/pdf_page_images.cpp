/*
 * Turns the images of one PDF page into JPEG bytes or decoded pictures. The overload for a byte
 * array opens the document, picks the page and hands it to the page overload, which lets qpdf walk
 * the images and passes them one at a time to embeddedImage. That function copies a plain JPEG
 * stream untouched; for other streams qpdf undoes the filters and decodeSamples builds a QImage
 * from the dictionary's layout. An image that fails becomes an entry of type 0, so the others keep
 * their places, while a failure of the page or document ends the whole call.
 */
#include "scanning/ocr/pdf_page_images.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>


namespace zv {

namespace {

// A missing key comes back from qpdf as a null object, so absent and non-integer values both read
// as 0, which the callers reject as a width, bit depth or component count.
int intKey(QPDFObjectHandle dict, const char* key)
{
    QPDFObjectHandle value = dict.getKey(key);
    return value.isInteger() ? value.getIntValueAsInt() : 0;
}

// A filter is stored as a name or as an array of names. A chain such as [/FlateDecode /DCTDecode]
// does not match, because its raw bytes are not yet a JPEG file.
bool isOnlyFilter(QPDFObjectHandle filter, const char* name)
{
    if (filter.isName())
        return filter.getName() == name;
    return filter.isArray() && filter.getArrayNItems() == 1 && filter.getArrayItem(0).isName()
           && filter.getArrayItem(0).getName() == name;
}

// The number of colour components of a colour space (1 grey, 3 RGB); 0 for any other.
int componentsOf(QPDFObjectHandle space)
{
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray" || name == "/CalGray")
            return 1;
        if (name == "/DeviceRGB" || name == "/CalRGB")
            return 3;
        return 0;
    }
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
        return 0;
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/CalGray")
        return 1;
    if (family == "/CalRGB")
        return 3;
    // The array is [/ICCBased stream], and the profile's /N gives the channel count. A CMYK
    // profile has N = 4 and yields 0, which makes decodeSamples give up on the image.
    if (family == "/ICCBased" && space.getArrayNItems() == 2 && space.getArrayItem(1).isStream()) {
        const int n = intKey(space.getArrayItem(1).getDict(), "/N");
        return n == 1 || n == 3 ? n : 0;
    }
    return 0;
}

// The sample at index x of a row of samples of that many bits (1, 2, 4 or 8).
int sampleAt(const unsigned char* row, int x, int bits)
{
    if (bits == 8)
        return row[x];
    // Samples of 1, 2 or 4 bits do not cross a byte, and the first one sits in the highest bits.
    // With bits = 2 and x = 5, bit is 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
    const int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// The palette of an indexed colour space, or empty when it is not one this decoder reads.
QList<QRgb> paletteOf(QPDFObjectHandle space)
{
    // The array form is [/Indexed base hival lookup]; the base colour space tells how many bytes
    // one palette entry takes.
    if (!space.isArray() || space.getArrayNItems() != 4 || !space.getArrayItem(0).isName()
        || space.getArrayItem(0).getName() != "/Indexed")
        return {};
    const int components = componentsOf(space.getArrayItem(1));
    QPDFObjectHandle hival = space.getArrayItem(2);
    QPDFObjectHandle lookup = space.getArrayItem(3);
    if (components == 0 || !hival.isInteger())
        return {};
    // The lookup table may be a string or a stream. For another kind of object the table stays
    // empty and the size check below rejects it.
    std::string table;
    if (lookup.isString()) {
        table = lookup.getStringValue();
    } else if (lookup.isStream()) {
        const std::shared_ptr<Buffer> data = lookup.getStreamData(qpdf_dl_specialized);
        table.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    // hival is the highest index, not the count: 15 means 16 colours, which with an RGB base need
    // a table of 48 bytes.
    const int colours = std::min(hival.getIntValueAsInt() + 1, 256);
    if (colours < 1 || table.size() < size_t(colours * components))
        return {};
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i) {
        const auto* entry = reinterpret_cast<const unsigned char*>(table.data()) + i * components;
        palette << (components == 1 ? qRgb(entry[0], entry[0], entry[0]) : qRgb(entry[0], entry[1], entry[2]));
    }
    return palette;
}

// The image of decoded samples; null for a layout this decoder does not read.
QImage decodeSamples(QPDFObjectHandle dict, const Buffer& data)
{
    const int width = intKey(dict, "/Width");
    const int height = intKey(dict, "/Height");
    QPDFObjectHandle maskKey = dict.getKey("/ImageMask");
    // A stencil mask has one bit per pixel and no colour space, so its depth and component count
    // are fixed here instead of being read.
    const bool mask = maskKey.isBool() && maskKey.getBoolValue();
    const int bits = mask ? 1 : intKey(dict, "/BitsPerComponent");
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    const QList<QRgb> palette = mask ? QList<QRgb>() : paletteOf(space);
    // Indexed samples are single palette numbers whatever the base space. If paletteOf refused an
    // indexed space, componentsOf returns 0 for it too, and the image is dropped below.
    const int components = mask || !palette.isEmpty() ? 1 : componentsOf(space);
    if (width <= 0 || height <= 0 || components == 0 || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return {};
    // RGB rows are copied straight into Format_RGB888, which fits 8-bit samples alone.
    if (components == 3 && bits != 8)
        return {};
    // Rows start on a byte boundary, so the bits are rounded up: 10 pixels of 1 bit take 2 bytes,
    // 10 RGB pixels take 30.
    const qsizetype rowBytes = (qsizetype(width) * bits * components + 7) / 8;
    // Compared by division: claimed dimensions may be large enough to overflow a product.
    if (qsizetype(data.getSize()) / rowBytes < height)
        return {};
    // A reversed pair such as [1 0] swaps dark and light.
    QPDFObjectHandle decode = dict.getKey("/Decode");
    const bool inverted = decode.isArray() && decode.getArrayNItems() >= 2 && decode.getArrayItem(0).isNumber()
                          && decode.getArrayItem(0).getNumericValue() > decode.getArrayItem(1).getNumericValue();
    const unsigned char* samples = data.getBuffer();

    // Three components at 1 bit were refused above, so what arrives here is a mask or a grey
    // image.
    if (bits == 1 && palette.isEmpty()) {
        // A mask paints where its sample is 0; a grey sample 0 is black.
        QImage image(width, height, QImage::Format_Mono);
        if (image.isNull())
            return {};
        // The inversion goes into the colour table; the sample bits are copied unchanged.
        image.setColorTable(inverted ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                     : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Copied row by row because QImage pads its lines to 4 bytes: a 10-pixel row has 2 bytes
        // in the PDF and 4 in the image.
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), samples + y * rowBytes, size_t(rowBytes));
        return image;
    }
    if (components == 3) {
        QImage image(width, height, QImage::Format_RGB888);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), samples + y * rowBytes, size_t(rowBytes));
        return image;
    }
    if (!palette.isEmpty()) {
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return {};
        image.setColorTable(palette);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            // A sample may exceed the palette, for instance 12 in a 4-bit image with 10 colours.
            // It is clamped to the last entry, 9, so that the pixel has a colour in the table.
            for (int x = 0; x < width; ++x)
                line[x] = uchar(std::min(sampleAt(samples + y * rowBytes, x, bits), int(palette.size()) - 1));
        }
        return image;
    }
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    // Grey levels are stretched to 0 to 255: with 2 bits top is 3, and a sample of 2 becomes 2 *
    // 255 / 3 = 170.
    const int top = (1 << bits) - 1;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int level = sampleAt(samples + y * rowBytes, x, bits) * 255 / top;
            line[x] = uchar(inverted ? 255 - level : level);
        }
    }
    return image;
}

// Exceptions are caught here, per image, so that one unreadable image does not cost the caller the
// rest of the page.
PdfEmbeddedImage embeddedImage(QPDFObjectHandle image)
{
    QPDFObjectHandle dict = image.getDict();
    try {
        if (isOnlyFilter(dict.getKey("/Filter"), "/DCTDecode")) {
            const std::shared_ptr<Buffer> data = image.getRawStreamData();
            return {kPdfImageJpeg, QByteArray(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize())),
                    {}};
        }
        // This decode level covers the lossless filters. qpdf throws when a filter is left over,
        // such as a DCTDecode inside a chain, and the image ends as type 0.
        const std::shared_ptr<Buffer> data = image.getStreamData(qpdf_dl_specialized);
        QImage decoded = decodeSamples(dict, *data);
        if (decoded.isNull())
            return {};
        // The type follows the decoded depth, not the depth in the PDF: a 1-bit image with a
        // palette was decoded to Format_Indexed8 and is therefore kPdfImagePng.
        return {decoded.depth() == 1 ? kPdfImageTiff : kPdfImagePng, {}, std::move(decoded)};
    } catch (const std::exception&) {
        // A filter qpdf cannot decode (CCITT, JBIG2, JPEG 2000) or damaged data.
        return {};
    }
}

}  // namespace

QImage PdfEmbeddedImage::picture() const
{
    if (type == kPdfImageJpeg)
        return QImage::fromData(jpeg, "JPEG");
    return decoded;
}

std::vector<PdfEmbeddedImage> PdfPageImages(QPDFPageObjectHelper& page)
{
    std::vector<PdfEmbeddedImage> images;
    // The first argument makes qpdf descend into form XObjects.
    page.forEachImage(true, [&images](QPDFObjectHandle& image, QPDFObjectHandle&, const std::string&) {
        images.push_back(embeddedImage(image));
    });
    return images;
}

std::vector<PdfEmbeddedImage> PdfPageImages(const QByteArray& bytes, int pageNumber)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // qpdf reads from the caller's memory without copying it, so bytes must stay unchanged
        // while pdf lives. The results hold their own copies and may outlast both.
        pdf.processMemoryFile("document", bytes.constData(), size_t(bytes.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // Page numbers count from 1; 0, negative numbers and numbers past the last page give an
        // empty list.
        if (pageNumber < 1 || pageNumber > int(pages.size()))
            return {};
        return PdfPageImages(pages[size_t(pageNumber - 1)]);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace zv
