#pragma once

// Decoding and encoding of page images: the formats the program reads and writes, and the I/O
// object that decodes one page of an encoded file into a QImage and encodes a QImage back with
// its save parameters. TIFF goes through libtiff (several pages, CCITT Group 4, LZW); every other
// format through Qt's image readers and writers.
//
// Thread rule: any thread; an I/O object is used by one thread at a time.

#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

class QIODevice;

namespace zv {

// The TIFF compression schemes the program writes, numbered as the TIFF tag counts them.
enum class TTiffCompression {
    None = 1,
    CcittG3 = 3,
    CcittG4 = 4,
    Lzw = 5,
    Deflate = 8,
    PackBits = 32773,
};

// How a bitmap is encoded. Decoding a page sets them to the page's own; an operation changes
// only what it means to change.
struct TImageSaveParams {
    // 1 to 100; 0 or below: not known (the decoders cannot read a JPEG file's quality).
    int JpegQuality = 0;
    TTiffCompression TiffCompression = TTiffCompression::Lzw;
    // Level of TIFF deflate compression (1 to 9).
    int TiffZipLevel = 6;
    // Strips of a TIFF page; 0 or below: libtiff's default strip size.
    int TiffStrips = 0;
    // Bits per sample of a palette page in a TIFF file (1, 2, 4 or 8); a palette needing more
    // takes 8. Other pages take the bits of their pixel format.
    int BitsPerSample = 8;
    // PNG compression level 0 to 9; below 0: Qt's default.
    int PngCompression = -1;
    // Whether the page has a resolution of its own. Decoding a TIFF page that gives none clears it
    // (the image then holds Qt's default dots per metre), and TIFF encoding then writes no
    // resolution. Pages of Qt's formats count as known.
    bool ResolutionKnown = true;
};

// The format name (a file extension without dot, lower case) the program reads: "tif", "tiff" and
// every format of Qt's image readers ("jpg", "png", "bmp", "gif", ...).
bool IsReadableImageFormat(const QString& format);
// The format name the program writes: "tif", "tiff" and every format of Qt's image writers.
bool IsWritableImageFormat(const QString& format);
// The default extension of the image file type the bytes begin with ("tif", "jpg", "png",
// "bmp", "gif", ...); empty when the content is of no known image type.
QString ImageFormatOfContent(QIODevice& device);

// Number of pages of an encoded image file of the format (frames of a GIF); 0 when it cannot be
// read.
int ImagePageCount(QIODevice& device, const QString& format);

// ASCII tags of a TIFF page: the tag number and its text (ANSI bytes).
using TTiffAsciiTags = std::vector<std::pair<int, QByteArray>>;

// A multi-page TIFF file built in memory, page after page.
class TTiffPageWriter {
public:
    TTiffPageWriter();
    ~TTiffPageWriter();
    TTiffPageWriter(const TTiffPageWriter&) = delete;
    TTiffPageWriter& operator=(const TTiffPageWriter&) = delete;

    // Appends the image as the next page, encoded with the parameters, with the ASCII tags on
    // it (a tag libtiff does not know is written as a private ASCII tag). False when the page
    // cannot be encoded.
    bool AddPage(const QImage& image, const TImageSaveParams& params, const TTiffAsciiTags& asciiTags);
    int PageCount() const;
    // The bytes of the file with every page added; the writer takes no page afterwards.
    QByteArray Finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The image library's I/O object.
class TImageIO {
public:
    TImageSaveParams Params;

    // Decodes page pageIndex (0-based) of the encoded file in the device, read from its start, as
    // the format the extension names; the content is not sniffed. Sets Params to the page's own
    // and the image's dots per metre to its resolution when the file gives one. A page may take up
    // to 1 GiB decoded. False, with the image null, when the format is unknown or the page cannot
    // be decoded (also a damaged page that declares a larger size).
    bool Load(QIODevice& device, const QString& format, int pageIndex, QImage& image);

    // Encodes the image as one page in the format with Params into bytes; false (bytes
    // untouched) for a format that is not written or a failed encoding.
    bool Save(const QImage& image, const QString& format, QByteArray& bytes) const;
};

}  // namespace zv
