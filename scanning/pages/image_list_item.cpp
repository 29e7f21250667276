/*
 * Holds one scanned image as encoded bytes, either in memory or in a temporary file the item owns,
 * and runs the image operations on those bytes. An operation decodes a page into a QImage, changes
 * it there, encodes it again with the parameters the decoding returned, and replaces the bytes
 * once the encoding has succeeded. Zone functions cut a rectangle out of a decoded page for text
 * recognition, barcodes and density figures and leave the stored bytes alone. The overloads that
 * take a token list parse a macro command and call the overload with plain values. Page numbers
 * are 1-based here and become 0-based when a page is loaded.
 */
#include "scanning/pages/image_list_item.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "database/field_attr.h"
#include "scanning/barcodes/barcode_reader.h"
#include "scanning/ocr/ocr_engine_choice.h"
#include "scanning/ocr/vision_ocr_engine.h"
#include "scanning/pages/image_processing.h"

namespace zv {

namespace {

ZV_RESTEXT(rsImageFileNotCopied, "\"%0:s\" konnte nicht nach \"%1:s\" kopiert werden.");
ZV_RESTEXT(rsTiffPageNotFound, "Die Seite %0:d der Datei \"%1:s\" wurde nicht gefunden.");
ZV_RESTEXT(rsNotConverted, "%s konnte nicht konvertiert werden.");
ZV_RESTEXT(rsGraphic, "Grafik");
ZV_RESTEXT(rsNoIntegerOfType, "'%s' ist kein gültiger Integerwert für Typ '%s'");
ZV_RESTEXT(rsGetTextFromRectNeedsOcr, "Die API-Funktion \"ImgGetTextFromRect\" erfordert eine geeignete OCR-Software.");
ZV_RESTEXT(rsOcrTextRecognition, "OCR-Texterkennung");

constexpr qint64 kCopyBlock = 1024 * 1024;
constexpr int kCorrectSkewHelpTopic = 9132;
constexpr int kOmniPageOcrHelpTopic = 4561;
constexpr int kGetTextFromRectHelpTopic = 20260;
// The grey level below which BlackDotsRatio counts a pixel as black.
constexpr int kBlackDotsThreshold = 126;

// Removes one dot at most, so ".tif" and "tif" both give "tif". Upper and lower case stay as
// given, which is why calls into the image library pass ImgFormat through toLower().
QString withoutLeadingDot(const QString& format)
{
    return format.startsWith(u'.') ? format.mid(1) : format;
}

void requireReadableFormat(const QString& format)
{
    if (!IsReadableImageFormat(format.toLower()))
        throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {format}));
}

// Copies the rest of source into target in blocks of 1 MiB; false when a block is not written or
// the source cannot be read to its end.
bool copyBlocks(QIODevice& source, QIODevice& target)
{
    QByteArray block;
    // An empty block means the end of the source or a failed read; atEnd() below tells the two
    // apart.
    while (!(block = source.read(kCopyBlock)).isEmpty()) {
        if (target.write(block) != block.size())
            return false;
    }
    return source.atEnd();
}

// Writes the rest of source as the whole content of the file, which is replaced only by a
// complete copy. Unbuffered, since QSaveFile commits a file whose last buffered write failed.
bool saveCopy(QIODevice& source, const QString& fileName)
{
    QSaveFile target(fileName);
    // When the open or the copy fails, commit() is not reached. QSaveFile then discards its
    // temporary file on destruction and a file already under that name keeps its content.
    return target.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && copyBlocks(source, target) && target.commit();
}

QString graphicNotConverted()
{
    return SafeFormat(LoadResString(rsNotConverted), {LoadResString(rsGraphic)});
}

// Pages that keep every pixel in a PDF as TIFF: 1-bit, palette and grey pages.
bool isLosslessPdfPage(const QImage& bitmap)
{
    switch (bitmap.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return true;
    default:
        return false;
    }
}

// The save parameters of a conversion.
void setImageSaveParams(TImageSaveParams& params, const QImage& bitmap, int jpegQuality)
{
    // Overwrites what decoding had put into these fields. BitsPerSample changes for 1-bit pages
    // alone, so a palette page decoded with 4 bits per sample is written with 4 again.
    params.JpegQuality = jpegQuality;
    params.TiffZipLevel = 2;
    params.PngCompression = 9;
    // Alpha is tested before the depth because a 1-bit image can have a transparent entry in its
    // colour table. Group 4 stores two plain colours, so such an image takes LZW.
    if (bitmap.hasAlphaChannel()) {
        params.TiffCompression = TTiffCompression::Lzw;
    } else if (bitmap.depth() == 1) {
        params.TiffCompression = TTiffCompression::CcittG4;
        params.BitsPerSample = 1;
    } else {
        params.TiffCompression = TTiffCompression::Lzw;
    }
}

}  // namespace

// The bytes and where they live. With an empty tmpImgFile the stream is a QBuffer; otherwise it is
// a QFile open on tmpImgFile. Code that casts the stream or chooses an error text relies on this
// pairing.
struct TImageListItem::Private {
    std::unique_ptr<QIODevice> stream;
    // May be empty; settings() then falls back to the program's configuration.
    TConfigurationSnapshot settings;
    QString tmpImgFile;

    ~Private()
    {
        // The stream is closed before the removal, since Windows does not delete a file that is
        // still open.
        stream.reset();
        if (!tmpImgFile.isEmpty() && QFile::exists(tmpImgFile))
            QFile::remove(tmpImgFile);
    }

    // Replaces the bytes by the rest of source, positioned at their start; false, with the bytes
    // as they were, when the copy fails. A file-backed item writes a new file beside its temporary
    // file and renames it over that one, so a full disk never leaves the image half-written.
    bool replaceBytes(QIODevice& source)
    {
        if (auto* buffer = qobject_cast<QBuffer*>(stream.get())) {
            // The new bytes are collected apart from the old ones, so a copy that breaks off
            // leaves the buffer's content as it was.
            QByteArray bytes;
            {
                QBuffer target(&bytes);
                target.open(QIODevice::WriteOnly);
                if (!copyBlocks(source, target))
                    return false;
            }
            // The swap exchanges the content under the open QBuffer. Its position still belongs to
            // the old bytes and could lie past the end of shorter ones, hence the seek.
            buffer->buffer().swap(bytes);
            buffer->seek(0);
            return true;
        }
        if (!saveCopy(source, tmpImgFile))
            return false;
        // The same device opens the new file, so that ImgStream stays the caller's to hold.
        auto* file = static_cast<QFile*>(stream.get());
        file->close();
        // ReadWrite without Truncate keeps the content just copied, and the device starts at
        // position 0 again.
        return file->open(QIODevice::ReadWrite);
    }

    bool replaceBytes(const QByteArray& bytes)
    {
        // Wraps the bytes in a read-only device so that both overloads share one way of replacing
        // the content.
        QBuffer source;
        source.setData(bytes);
        source.open(QIODevice::ReadOnly);
        return replaceBytes(source);
    }

    // Raises the error of a failed copy of the bytes to the file.
    [[noreturn]] void raiseNotSaved(const QString& fileName) const
    {
        // An item in memory has no source file to name, so its message gives the target alone; a
        // file-backed item names both files.
        if (tmpImgFile.isEmpty())
            raiseFileError(sFileNotWritable, fileName);
        throw EZeError(SafeFormat(LoadResString(rsImageFileNotCopied), {tmpImgFile, fileName}));
    }
};

// ---------------------------------------------------------------- construction

void TImageListItem::createBacking(bool useTmpFile)
{
    // The item gets an empty backing, open for reading and writing. Private exists before anything
    // here can raise, and the file name is stored before the file is opened. If a later step of a
    // constructor raises, the destruction of Private therefore still removes the temporary file.
    d = std::make_unique<Private>();
    if (!useTmpFile) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadWrite);
        d->stream = std::move(buffer);
        return;
    }
    d->tmpImgFile = CreateTempFileName();
    if (d->tmpImgFile.isEmpty())
        raiseFileError(sFileNotWritable, GetTempDir());
    auto file = std::make_unique<QFile>(d->tmpImgFile);
    if (!file->open(QIODevice::ReadWrite))
        raiseFileError(sFileNotWritable, d->tmpImgFile);
    d->stream = std::move(file);
}

void TImageListItem::copyBytesFrom(QIODevice& source)
{
    // Copies the whole source wherever its position was, and leaves it at its end. The item's own
    // stream must still be empty, as it is right after createBacking, because the bytes are
    // written at its current position and nothing is cut off behind them.
    source.seek(0);
    // The final size is known, so the buffer is allocated once instead of growing block by block.
    if (auto* buffer = qobject_cast<QBuffer*>(d->stream.get()))
        buffer->buffer().reserve(source.size());
    if (!copyBlocks(source, *d->stream))
        raiseFileError(sFileNotWritable, d->tmpImgFile);
    d->stream->seek(0);
}

void TImageListItem::readPageSize()
{
    // Decodes the whole first page to learn its size. A page that cannot be decoded raises nothing
    // here: ImgWidth and ImgHeight keep their values, and the item still holds the bytes.
    TImageIO imgIO;
    QImage page;
    if (loadPageToBitmap(page, imgIO, 1)) {
        ImgWidth = page.width();
        ImgHeight = page.height();
    }
}

TImageListItem::TImageListItem(QIODevice& stream, const QString& format, int dpi, const TRect& imgFrame,
                               bool useTmpFile)
    : ImgFormat(withoutLeadingDot(format)), ImgDPI(dpi), ImgFrameMM(imgFrame)
{
    // Checked before the backing is created, so an unsupported format costs neither a temporary
    // file nor a copy.
    requireReadableFormat(ImgFormat);
    createBacking(useTmpFile);
    copyBytesFrom(stream);
    readPageSize();
}

TImageListItem::TImageListItem(const QImage& bitmap, int dpi, const TRect& imgFrame, bool useTmpFile)
    : ImgFormat(QStringLiteral("bmp")), ImgDPI(dpi), ImgWidth(bitmap.width()), ImgHeight(bitmap.height()),
      ImgFrameMM(imgFrame)
{
    // The bitmap is stored as BMP with default save parameters. Its size comes from the bitmap
    // itself, so the page is not decoded again as in the other constructors that take new content.
    createBacking(useTmpFile);
    QByteArray bytes;
    if (!TImageIO().Save(bitmap, ImgFormat, bytes))
        throw EZeError(graphicNotConverted());
    if (!d->replaceBytes(bytes))
        raiseFileError(sFileNotWritable, d->tmpImgFile);
}

TImageListItem::TImageListItem(const QString& srcFileName, int tiffPageNum) : ImgFormat(ExtractFileExtNoDot(srcFileName))
{
    requireReadableFormat(ImgFormat);
    QFile file(srcFileName);
    if (!file.exists())
        raiseFileError(rsFileNotFound, srcFileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, srcFileName);
    createBacking(false);
    // With tiffPageNum above 0 a TIFF file is reduced to that one page, encoded anew; with 0 or
    // less, or for another kind of file, the bytes are taken over unchanged with all their pages.
    if (tiffPageNum > 0 && IsTiffFile(srcFileName)) {
        const QString tiff = QStringLiteral("tif");
        const int pages = ImagePageCount(file, tiff);
        if (pages == 0)
            raiseFileError(sFileNotReadable, srcFileName);
        // Page 6 of a file with 5 pages is reported as missing, while a file whose pages cannot be
        // counted is reported as unreadable above.
        if (tiffPageNum > pages)
            throw EZeError(SafeFormat(LoadResString(rsTiffPageNotFound), {tiffPageNum, srcFileName}));
        TImageIO imgIO;
        QImage page;
        QByteArray bytes;
        // Page 3 is loaded with index 2 and becomes page 1 of this item. One TImageIO does both
        // steps, so the page is written with the compression and bit depth it was read with.
        if (!imgIO.Load(file, tiff, tiffPageNum - 1, page) || !imgIO.Save(page, tiff, bytes))
            raiseFileError(sFileNotReadable, srcFileName);
        d->stream->write(bytes);
        d->stream->seek(0);
    } else {
        copyBytesFrom(file);
    }
    readPageSize();
}

TImageListItem::TImageListItem(const TImageListItem& copyFrom)
    : ImgFormat(copyFrom.ImgFormat), Comment(copyFrom.Comment), ImgDPI(copyFrom.ImgDPI),
      ImgWidth(copyFrom.ImgWidth), ImgHeight(copyFrom.ImgHeight), ImgFrameMM(copyFrom.ImgFrameMM)
{
    // The copy gets the same kind of backing but its own: a file-backed item leads to a second
    // temporary file, so each item deletes its own file and changes to one do not reach the other.
    createBacking(!copyFrom.d->tmpImgFile.isEmpty());
    d->settings = copyFrom.d->settings;
    // Reading moves the position of copyFrom's device although copyFrom is const, so no other
    // thread may use that item during the copy. The page size was copied above and needs no
    // decoding.
    copyBytesFrom(*copyFrom.d->stream);
}

TImageListItem::~TImageListItem() = default;

QString TImageListItem::TmpImgFile() const
{
    return d->tmpImgFile;
}

QIODevice& TImageListItem::ImgStream()
{
    // The device object stays the same while operations replace the content, but they move its
    // position and change its bytes. Code that keeps the reference should seek before it reads.
    return *d->stream;
}

void TImageListItem::UseSettings(TConfigurationSnapshot settings)
{
    d->settings = std::move(settings);
}

const TConfiguration& TImageListItem::settings() const
{
    // An item without a snapshot asks for the program's configuration at each call. With a
    // snapshot, the reference holds as long as UseSettings does not replace it.
    return d->settings ? *d->settings : ConfigurationOrDefaults();
}

// ---------------------------------------------------------------- stream and file

void TImageListItem::ClearStream()
{
    // Only the bytes go; ImgFormat and the page size keep their values. For a buffer, squeeze()
    // also gives back the memory that clear() may keep reserved.
    if (auto* buffer = qobject_cast<QBuffer*>(d->stream.get())) {
        buffer->buffer().clear();
        buffer->buffer().squeeze();
    } else if (auto* file = qobject_cast<QFile*>(d->stream.get())) {
        file->resize(0);
    }
    d->stream->seek(0);
}

bool TImageListItem::ReadImageFormatFromStream()
{
    // Goes by the first bytes, not by a file name. Content of no known type leaves ImgFormat as it
    // was, and the bytes are not touched in either case.
    const QString format = ImageFormatOfContent(*d->stream);
    if (format.isEmpty())
        return false;
    ImgFormat = format;
    return true;
}

void TImageListItem::LoadFromFile(const QString& fileName)
{
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly)) {
        if (d->tmpImgFile.isEmpty())
            raiseFileError(source.exists() ? sFileNotReadable : rsFileNotFound, fileName);
        throw EZeError(SafeFormat(LoadResString(rsImageFileNotCopied), {fileName, d->tmpImgFile}));
    }
    // Replaces the bytes alone. ImgFormat, ImgWidth and ImgHeight stay as they are;
    // ReadImageFormatFromStream takes the format from the new content.
    if (d->replaceBytes(source))
        return;
    if (d->tmpImgFile.isEmpty())
        raiseFileError(sFileNotReadable, fileName);
    throw EZeError(SafeFormat(LoadResString(rsImageFileNotCopied), {fileName, d->tmpImgFile}));
}

void TImageListItem::SaveToFile(const QString& fileName)
{
    // Writes the bytes as they are, whatever extension fileName has: no conversion takes place.
    // The position returns to the start before a failure is raised, so the item stays usable after
    // the error.
    d->stream->seek(0);
    const bool saved = saveCopy(*d->stream, fileName);
    d->stream->seek(0);
    if (!saved)
        d->raiseNotSaved(fileName);
}

QString TImageListItem::SaveToTmpFile()
{
    const QString wanted = GetProgramTempDir() + QStringLiteral("Image.") + ImgFormat;
    // Another thread may choose the same unique name at the same moment: the file that creates the
    // name exclusively owns it, the other tries the next name.
    for (;;) {
        QString fileName = wanted;
        MakeFileNameUnique(fileName);
        QFile file(fileName);
        // NewOnly makes the open fail when the name already exists. If the file is there after the
        // failure, someone else took the name and the loop looks for the next one; if it is not,
        // the folder cannot be written and trying again would never end.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (QFileInfo::exists(fileName))
                continue;
            d->raiseNotSaved(fileName);
        }
        d->stream->seek(0);
        const bool saved = copyBlocks(*d->stream, file);
        d->stream->seek(0);
        if (!saved) {
            // A partial copy is deleted before the error is raised. A complete one is left to the
            // caller, since the item keeps no record of its name.
            file.remove();
            d->raiseNotSaved(fileName);
        }
        return fileName;
    }
}

// ---------------------------------------------------------------- bitmaps

bool TImageListItem::loadPageToBitmap(QImage& bitmap, TImageIO& imgIO, int pageNum)
{
    // Turns the 1-based page number into the 0-based index. Load also fills imgIO.Params with the
    // page's own parameters, so passing the same imgIO to storeBitmap later keeps the page's
    // compression and bit depth.
    return imgIO.Load(*d->stream, ImgFormat.toLower(), pageNum - 1, bitmap);
}

bool TImageListItem::CopyToIEBitmap(QImage& dest, bool getAsBWTiff, int bwMode, TImageIO* imgIO, int pageNum)
{
    // Stands in when the caller does not want the page's save parameters. The stored bytes stay as
    // they are, because only dest is converted.
    TImageIO temporary;
    if (!loadPageToBitmap(dest, imgIO ? *imgIO : temporary, pageNum))
        return false;
    if (!getAsBWTiff)
        return true;
    return BitmapConvertToBW(dest, bwMode == kConfiguredBWMode ? settings().ImgConvBWMode : bwMode);
}

bool TImageListItem::CopyFromBitmap(const TImageIO& imgIO, const QImage& srcBitmap)
{
    // Encodes completely before touching the item, so a failed encoding leaves the old bytes. Save
    // writes a single page: an item that held several pages holds one afterwards. ImgWidth and
    // ImgHeight are not updated here, so operations that change the size set them after this
    // succeeds.
    QByteArray bytes;
    return imgIO.Save(srcBitmap, ImgFormat.toLower(), bytes) && d->replaceBytes(bytes);
}

bool TImageListItem::storeBitmap(TImageIO& imgIO, const QImage& bitmap)
{
    // Decoding a JPEG gives no quality (0 or below), so the configured one is used. A quality set
    // by the caller beforehand is kept.
    if (imgIO.Params.JpegQuality <= 0)
        imgIO.Params.JpegQuality = settings().ImgJPegQuality;
    return CopyFromBitmap(imgIO, bitmap);
}

// ---------------------------------------------------------------- image operations

void TImageListItem::ConvertTo(const QString& format, bool optimizeForPdf)
{
    QString target = withoutLeadingDot(format);
    // Case counts here: "JPG" and "jpg" are different names, and the page is then encoded again.
    if (ImgFormat == target)
        return;
    try {
        TImageIO imgIO;
        QImage bitmap;
        if (!loadPageToBitmap(bitmap, imgIO, 1))
            throw EZeError(QStringLiteral("Load"));
        if (optimizeForPdf) {
            if (bitmap.width() == 0 || bitmap.height() == 0)
                return;
            // Overrides the format passed in. A 1-bit, palette or grey page goes to TIFF, which
            // keeps each pixel; pages in other pixel formats go to JPEG.
            target = isLosslessPdfPage(bitmap) ? QStringLiteral("tif") : QStringLiteral("jpg");
        }
        // A format that can be read but not written leaves the item unchanged and raises nothing.
        if (!IsWritableImageFormat(target.toLower()))
            return;
        setImageSaveParams(imgIO.Params, bitmap, settings().ImgJPegQuality);
        // The page becomes one strip instead of being split by libtiff's default size.
        imgIO.Params.TiffStrips = 1;
        // The format changes with the bytes, never alone.
        QByteArray bytes;
        if (!imgIO.Save(bitmap, target.toLower(), bytes) || !d->replaceBytes(bytes))
            throw EZeError(QStringLiteral("Save"));
        ImgFormat = target;
    } catch (const EZeError& e) {
        // The words "Load" and "Save" raised above end up as the second line of this message and
        // tell which step failed.
        throw EZeError(graphicNotConverted() + u'\n' + e.message());
    }
}

void TImageListItem::ConvertToOptimizedPdfFormat()
{
    // The empty format is replaced inside ConvertTo once the page has been decoded and its pixel
    // format is known.
    ConvertTo(QString(), true);
}

bool TImageListItem::ConvertToBW(int mode)
{
    // An empty item counts as not converted and raises nothing.
    if (d->stream->size() == 0)
        return false;
    if (mode == kConfiguredBWMode)
        mode = settings().ImgConvBWMode;
    // JPEG cannot store one bit per pixel, so such a page becomes a TIFF first, and ImgFormat
    // changes with it. The item stays a TIFF even if a later step here returns false.
    if (ImgFormat == QLatin1String("jpg") || ImgFormat == QLatin1String("jpeg")) {
        try {
            ConvertTo(QStringLiteral("tif"), false);
        } catch (const EZeError&) {
            return false;  // the page cannot be decoded
        }
    }
    TImageIO imgIO;
    QImage bitmap;
    if (!loadPageToBitmap(bitmap, imgIO, 1) || bitmap.height() == 0 || !BitmapConvertToBW(bitmap, mode))
        return false;
    // Decoding set this to the depth of the old page; left alone, a former palette page would ask
    // for its old bits per sample.
    imgIO.Params.BitsPerSample = 1;
    return storeBitmap(imgIO, bitmap);
}

bool TImageListItem::ConvertToPalette(int colours)
{
    TImageIO imgIO;
    QImage bitmap;
    if (d->stream->size() == 0 || !loadPageToBitmap(bitmap, imgIO, 1) || bitmap.height() == 0
        || !BitmapToPalette(bitmap, colours))
        return false;
    // 16 colours fit in 4 bits per sample and 256 in 8. For another count the value of the decoded
    // page stays, and the encoder goes up to 8 by itself when the palette needs more.
    if (colours == 16)
        imgIO.Params.BitsPerSample = 4;
    else if (colours == 256)
        imgIO.Params.BitsPerSample = 8;
    return storeBitmap(imgIO, bitmap);
}

bool TImageListItem::DropOutInk(bool red, bool green, bool blue)
{
    TImageIO imgIO;
    QImage bitmap;
    // The tests run from left to right, so the bitmap is changed only after it has been decoded
    // and found to have rows. A false result leaves the stored bytes as they were.
    if (d->stream->size() == 0 || !loadPageToBitmap(bitmap, imgIO, 1) || bitmap.height() == 0
        || !BitmapDropOutInk(bitmap, red, green, blue))
        return false;
    return storeBitmap(imgIO, bitmap);
}

bool TImageListItem::KeepGrayOnly(int tolerance, int maxRGB)
{
    TImageIO imgIO;
    QImage bitmap;
    if (d->stream->size() == 0 || !loadPageToBitmap(bitmap, imgIO, 1))
        return false;
    // The filter works on the decoded copy; the item changes only if storeBitmap succeeds.
    IEKeepGrayOnly(bitmap, tolerance, maxRGB);
    return storeBitmap(imgIO, bitmap);
}

bool TImageListItem::KeepGrayOnly2(int maxY, int maxCb, int maxCr)
{
    TImageIO imgIO;
    QImage bitmap;
    if (d->stream->size() == 0 || !loadPageToBitmap(bitmap, imgIO, 1))
        return false;
    IEKeepGrayOnly2(bitmap, maxY, maxCb, maxCr);
    return storeBitmap(imgIO, bitmap);
}

void TImageListItem::IEKeepGrayOnly(QImage& bitmap, int tolerance, int maxRGB)
{
    ChangeTrueColourPixels(bitmap, [=](QRgb& c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        // The limit maxRGB is exclusive and the tolerance inclusive. With tolerance 20 and maxRGB
        // 200, (100, 110, 95) has differences of 10, 5 and 15 and stays; (100, 130, 100) differs
        // by 30 and turns white; (210, 210, 210) is grey but too light and turns white too.
        const bool keep = r < maxRGB && g < maxRGB && b < maxRGB && std::abs(r - g) <= tolerance
                          && std::abs(r - b) <= tolerance && std::abs(b - g) <= tolerance;
        // The pixel turns white but keeps its transparency.
        if (!keep)
            c = qRgba(255, 255, 255, qAlpha(c));
    });
}

void TImageListItem::IEKeepGrayOnly2(QImage& bitmap, int maxY, int maxCb, int maxCr)
{
    ChangeTrueColourPixels(bitmap, [=](QRgb& c) {
        const double r = qRed(c), g = qGreen(c), b = qBlue(c);
        // Converts to brightness and two colour differences. The factors of cb and of cr each add
        // up to zero, so a pure grey gives 128 for both, and a limit below 128 turns greys white
        // as well.
        const double y = 0.257 * r + 0.504 * g + 0.098 * b + 16;
        const double cb = -0.148 * r - 0.291 * g + 0.439 * b + 128;
        const double cr = 0.439 * r - 0.368 * g - 0.071 * b + 128;
        // The three limits are upper bounds, inclusive. With maxY 200 and maxCb and maxCr 140, the
        // red (200, 30, 30) gives about y 85, cb 103 and cr 203, so cr alone makes it white.
        if (!(y <= maxY && cb <= maxCb && cr <= maxCr))
            c = qRgba(255, 255, 255, qAlpha(c));
    });
}

double TImageListItem::CorrectSkew(bool rotateImage, bool fast)
{
    // A result of 0 can mean a straight page, an empty item or a page that could not be read or
    // stored. The message appears only when no angle could be measured.
    const std::optional<double> angle = TryCorrectSkew(rotateImage, fast);
    if (!angle) {
        ShowCorrectSkewError();
        return 0;
    }
    return *angle;
}

std::optional<double> TImageListItem::TryCorrectSkew(bool rotateImage, bool fast)
{
    // No value means that neither the page nor its black-and-white copy gave an angle. Cases in
    // which there is nothing to measure or the result cannot be stored return 0 instead, so
    // callers do not report them as a failed detection.
    if (d->stream->size() == 0)
        return 0;
    TImageIO imgIO;
    QImage bitmap;
    if (!loadPageToBitmap(bitmap, imgIO, 1) || bitmap.height() == 0)
        return 0;
    const TConfiguration& config = settings();
    std::optional<double> angle = DetectSkewAngle(bitmap, fast, config.ImgSkewDetectAngle, config.ImgSkewDetectWidth);
    // The conversion works on a copy with its own bytes and the same settings, so this item keeps
    // its colours. The angle found there is then applied to the original bitmap.
    if (!angle) {
        // Measure a black-and-white copy instead.
        TImageListItem copy(*this);
        TImageIO copyIO;
        QImage blackAndWhite;
        if (!copy.ConvertToBW(kConfiguredBWMode) || !copy.loadPageToBitmap(blackAndWhite, copyIO, 1))
            return 0;
        angle = DetectSkewAngle(blackAndWhite, fast, config.ImgSkewDetectAngle, config.ImgSkewDetectWidth);
        if (!angle)
            return std::nullopt;
    }
    // A straight page is not stored again, which spares a JPEG another lossy encoding.
    if (rotateImage && *angle != 0) {
        if (!storeBitmap(imgIO, DeskewBitmap(bitmap, *angle, false)))
            return 0;
    }
    return *angle;
}

void TImageListItem::ShowCorrectSkewError()
{
    const QString message = SafeFormat(LoadResString(rsErrorExecuting), {Capitalize(LoadResString(rsCorrectSkew))});
    // A page deskewed on a worker thread shows no dialog there.
    if (IsMainThread())
        MessageDlgText(nullptr, message, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                       kCorrectSkewHelpTopic);
    else
        ShowErrorMessage(message, {}, kCorrectSkewHelpTopic, true);
}

void TImageListItem::RotateImage(int angle)
{
    // A full turn changes nothing, so the page is neither decoded nor encoded again.
    if (angle == 0 || angle == 360)
        return;
    TImageIO imgIO;
    QImage bitmap;
    if (!loadPageToBitmap(bitmap, imgIO, 1))
        return;
    const QImage turned = RotateBitmap(bitmap, angle);
    // The size follows only after the turned page is stored, so the fields and the bytes stay in
    // step when storing fails.
    if (storeBitmap(imgIO, turned)) {
        ImgWidth = turned.width();
        ImgHeight = turned.height();
    }
}

void TImageListItem::CutToRect(int relative, int left, int right, int top, int bottom)
{
    TImageIO imgIO;
    QImage bitmap;
    if (!loadPageToBitmap(bitmap, imgIO, 1))
        return;
    // The edges come as left, right, top, bottom, unlike TRect, which takes left, top, right,
    // bottom; zoneOnPage reorders them. A zone that misses the page leaves the item unchanged.
    const QRect pixels = zoneOnPage(bitmap, relative, left, right, top, bottom);
    if (pixels.isEmpty())
        return;
    if (storeBitmap(imgIO, bitmap.copy(pixels))) {
        ImgWidth = pixels.width();
        ImgHeight = pixels.height();
    }
}

namespace {

// To the nearest whole number, a half to the even neighbour, held within int's range.
int roundHalfEven(double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp comes before the cast
    // because converting a double outside int's range is undefined.
    return int(std::clamp(std::nearbyint(value), double(INT_MIN), double(INT_MAX)));
}

// The zone between the edges cut at the page; empty when it holds no pixel. The edges are whole
// numbers of any size, so the arithmetic stays in double until the zone lies within the page.
QRect cutAtPage(const QImage& page, double left, double top, double right, double bottom)
{
    // The right and bottom edges are exclusive. On a page of 1000 by 800 the edges left -50, top
    // 100, right 1200, bottom 300 give x 0, y 100, width 1000, height 200. Edges in reversed order
    // count as empty.
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, double(page.width()));
    bottom = std::min(bottom, double(page.height()));
    if (right <= left || bottom <= top)
        return {};
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

}  // namespace

TRect TImageListItem::RelativeRectToPixel(const TRect& rect, int width, int height, int relative)
{
    // Below 2 the values are pixels already. Otherwise relative is the number of units that make
    // up the full side: on a width of 2480, 50 of 100 gives pixel 1240 and 1250 of 10000 gives
    // 310.
    if (relative < 2)
        return rect;
    // Computed in double, so the product of size and value cannot overflow int.
    const auto scale = [relative](int size, int value) { return roundHalfEven(double(size) * value / relative); };
    return {scale(width, rect.Left), scale(height, rect.Top), scale(width, rect.Right), scale(height, rect.Bottom)};
}

// ---------------------------------------------------------------- zones

namespace {

// A page of one bit per pixel.
bool isBilevel(const QImage& bitmap)
{
    return bitmap.depth() == 1;
}

// The picture encoded as TIFF in memory and decoded back, as a page stored and read again.
QImage throughTiff(const QImage& bitmap)
{
    TImageIO imgIO;
    // Chooses the compression from the picture itself: a 1-bit picture is stored with Group 4,
    // others with LZW. If encoding or decoding fails, the caller gets its own picture back.
    setImageSaveParams(imgIO.Params, bitmap, 0);
    QByteArray bytes;
    if (!imgIO.Save(bitmap, QStringLiteral("tif"), bytes))
        return bitmap;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage decoded;
    return imgIO.Load(buffer, QStringLiteral("tif"), 0, decoded) ? decoded : bitmap;
}

}  // namespace

// ---- tokens of the macro commands: 0 the command, 1 the image, the rest the call's values

const QString& MacroToken(const QStringList& tokens, int index)
{
    // A command with too few values ends here with the index in the message. The returned
    // reference points into the list, so the list must outlive it.
    if (index >= tokens.size())
        throw EZeError(SafeFormat(LoadResString(rsPickListIndexOutOfRange), {index}));
    return tokens.at(index);
}

int MacroIntToken(const QStringList& tokens, int index, bool namingType)
{
    const QString& token = MacroToken(tokens, index);
    try {
        return StrToInt(token);
    } catch (const EZeError&) {
        // Without namingType the error of StrToInt reaches the caller unchanged; with it, the
        // message names the token and the expected type.
        if (!namingType)
            throw;
        throw EZeError(SafeFormat(LoadResString(rsNoIntegerOfType), {token, QStringLiteral("Integer")}));
    }
}

int MacroUnitToken(const QString& token, int otherwise)
{
    // The first character alone decides, so "1" and "100" both mean hundredths of the page side
    // and "2" means ten-thousandths. Anything else, also an empty token, gives the caller's
    // fallback.
    if (token.startsWith(u'1'))
        return 100;
    if (token.startsWith(u'2'))
        return 10000;
    return otherwise;
}

namespace {

// The unit of a zone's own unit token: anything but "1" and "2" means pixels.
constexpr int kPixels = 1;

// The fields stand in the order of the tokens, because zoneOfTokens fills them by position. Moving
// one would mix up the edges without a compile error.
struct TokenZone {
    int pageNum, left, right, top, bottom, relative;
};

TokenZone zoneOfTokens(const QStringList& tokens, bool namingType)
{
    // Tokens 2 to 7. A braced list is evaluated from left to right, so the first faulty token is
    // the one reported.
    return {MacroIntToken(tokens, 2, namingType),
            MacroIntToken(tokens, 3, namingType),
            MacroIntToken(tokens, 4, namingType),
            MacroIntToken(tokens, 5, namingType),
            MacroIntToken(tokens, 6, namingType),
            MacroUnitToken(MacroToken(tokens, 7), kPixels)};
}

QString optionalToken(const QStringList& tokens, int index)
{
    // A missing token gives an empty string, which the zone functions take as "write no picture
    // file".
    return index < tokens.size() ? tokens.at(index) : QString();
}

struct ResultKind {
    const char* word;
    int mode;
};

constexpr ResultKind kResultKinds[] = {
    {"Value", kBarcodeValue},          {"Type", kBarcodeType},
    {"Infos", kBarcodeInfos},          {"Values", kBarcodeValues},
    {"ValueAsString", kBarcodeValueAsString}, {"ValueAsInteger", kBarcodeValueAsInteger},
};

int resultModeOfWord(const QString& word)
{
    for (const ResultKind& kind : kResultKinds) {
        if (word.compare(QLatin1String(kind.word), Qt::CaseInsensitive) == 0)
            return kind.mode;
    }
    // An unknown word is no error; it reads the plain value.
    return kBarcodeValue;
}

// Per row (vertical) or column the sum of the grey values, or of the white pixels of a 1-bit
// page, scaled so that the largest is 1000.
QString densityHistogram(const QImage& bitmap, bool vertical)
{
    // Taken from the original bitmap, because the grey copy has 8 bits per pixel and no longer
    // shows what the page was.
    const bool bilevel = isBilevel(bitmap);
    const QImage grey = bitmap.convertToFormat(QImage::Format_Grayscale8);
    std::vector<qint64> sums(size_t(vertical ? grey.height() : grey.width()), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const qint64 value = bilevel ? (line[x] >= 128 ? 1 : 0) : line[x];
            sums[size_t(vertical ? y : x)] += value;
        }
    }
    const qint64 largest = sums.empty() ? 0 : *std::max_element(sums.begin(), sums.end());
    QStringList values;
    // Whole-number division cuts the fraction off: sums of 3, 1 and 0 give 1000, 333 and 0. On an
    // all-black page the largest sum is 0, and zeros are returned instead of dividing by it.
    for (const qint64 sum : sums)
        values << QString::number(largest == 0 ? 0 : sum * 1000 / largest);
    return values.join(u',');
}

}  // namespace

QRect TImageListItem::zoneOnPage(const QImage& page, int relative, int left, int right, int top, int bottom) const
{
    const TRect zone = RelativeRectToPixel({left, top, right, bottom}, page.width(), page.height(), relative);
    return cutAtPage(page, zone.Left, zone.Top, zone.Right, zone.Bottom);
}

void TImageListItem::writeZonePicture(const QImage& picture, const QString& fileName)
{
    // The picture may land under another name than the one asked for, since an existing file is
    // not overwritten. The name used is kept in _GetImageRectLastFileName, and only once the file
    // is complete.
    QString unique = fileName;
    MakeFileNameUnique(unique);
    TImageIO imgIO;
    setImageSaveParams(imgIO.Params, picture, settings().ImgJPegQuality);
    QByteArray bytes;
    // The extension of the file name decides the format, so callers append it before calling.
    // Encoding comes before the file is opened, and a failure there leaves no file behind.
    if (!imgIO.Save(picture, ExtractFileExtNoDot(unique).toLower(), bytes))
        throw EZeError(graphicNotConverted());
    QSaveFile file(unique);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseFileError(sFileNotWritable, unique);
    _GetImageRectLastFileName = unique;
}

QImage TImageListItem::GetImageRect(int pageNum, int relative, int left, int right, int top, int bottom,
                                    bool getAsBWTiff, int bwMode, const QString& rectFileName)
{
    // Cleared first, so that after a failed call the field does not show the file of an earlier
    // one.
    _GetImageRectLastFileName.clear();
    TImageIO imgIO;
    QImage page;
    if (!loadPageToBitmap(page, imgIO, pageNum))
        return {};
    const QRect pixels = zoneOnPage(page, relative, left, right, top, bottom);
    if (pixels.isEmpty())
        return {};
    QImage zone = page.copy(pixels);
    if (getAsBWTiff) {
        // Also a failed conversion passes through TIFF, so the zone always comes as a stored page.
        BitmapConvertToBW(zone, bwMode == kConfiguredBWMode ? settings().ImgConvBWMode : bwMode);
        zone = throughTiff(zone);
    }
    // The extension is added here, so rectFileName comes without one: "zone" becomes "zone.tif"
    // for a black-and-white zone and otherwise gets the item's format.
    if (!rectFileName.isEmpty())
        writeZonePicture(zone, rectFileName + (getAsBWTiff ? QStringLiteral(".tif") : u'.' + ImgFormat));
    return zone;
}

QString TImageListItem::GetTextFromRect(int pageNum, int left, int right, int top, int bottom, int relative,
                                        const QString& rectFileName)
{
    const TConfiguration& config = settings();
    try {
        switch (config.OcrSoftware) {
        case ocrTransym:
        case ocrWinRT:
        case ocrTesseract:
        case ocrOmniPage:
        case ocrAzure: {
            // These engines get the zone in its own colours and in the item's format, wrapped in
            // an item of its own so that the normal page recognition can run on it.
            const QImage zone = GetImageRect(pageNum, relative, left, right, top, bottom, false, 0, rectFileName);
            QByteArray bytes;
            if (zone.isNull() || !TImageIO().Save(zone, ImgFormat.toLower(), bytes))
                return {};
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            TImageListItem zoneItem(stream, ImgFormat, ImgDPI, kNoImageFrame, false);
            // Without this, the zone would be read with the program's configuration even when this
            // item has a snapshot.
            zoneItem.UseSettings(d->settings);
            // With raiseException false, a failed recognition is shown to the user inside
            // ExecuteOCR and comes back as an empty text.
            return zoneItem.ExecuteOCR({}, false).trimmed();
        }
        default:
            break;
        }
        // For any other setting the zone is converted to black and white with the configured mode
        // and given to the vision engine.
        const QImage zone =
            GetImageRect(pageNum, relative, left, right, top, bottom, true, kConfiguredBWMode, rectFileName);
        if (zone.isNull())
            return {};
        // Declared after zone, because the engine receives the zone's address and must be
        // destroyed before it.
        std::unique_ptr<TIEVisionOcrEngine> engine;
        try {
            // An error while the engine is created is reported as missing OCR software, while
            // errors from the recognition itself go to the outer handler.
            engine = std::make_unique<TIEVisionOcrEngine>(config);
        } catch (const EZeError&) {
            ShowErrorMessage(LoadResString(rsGetTextFromRectNeedsOcr), LoadResString(rsOcrTextRecognition),
                             kGetTextFromRectHelpTopic);
            return {};
        }
        engine->SetImage(&zone, QStringLiteral("tif"));
        engine->Recognize();
        return engine->Output().join(QStringLiteral("\r\n")).trimmed();
    } catch (const EZeError& e) {
        WriteErrorLog(QStringLiteral("TImageListItem.GetTextFromRect: ") + e.message());
        // The error is logged in either case. It reaches the caller only if a picture file was
        // asked for; otherwise the text is just empty.
        if (!rectFileName.isEmpty())
            throw;
        return {};
    }
}

QString TImageListItem::GetTextFromRect(const QStringList& cmdTokens)
{
    const TokenZone z = zoneOfTokens(cmdTokens, false);
    return GetTextFromRect(z.pageNum, z.left, z.right, z.top, z.bottom, z.relative, optionalToken(cmdTokens, 8));
}

QString TImageListItem::ReadBarcode(int pageNum, int left, int right, int top, int bottom, int relative,
                                    TBarcodeType barType, int resultMode, const QString& rectFileName)
{
    TImageIO imgIO;
    QImage page;
    if (!loadPageToBitmap(page, imgIO, pageNum))
        return {};
    QRect zone;
    // Four edges of -1 stand for the whole page. The zone then stays empty, which is how the
    // reader is told to search all of it.
    if (left != -1 || right != -1 || top != -1 || bottom != -1) {
        // The start and the extent are each rounded on their own.
        const auto scale = [relative](int size, double value) {
            // This can differ by a pixel from the zone GetImageRect cuts. On a width of 105 with
            // relative 100, the edges 10 and 20 give a start of 10 (from 10.5) and an extent of
            // 10, so the right edge is 20; rounding the edges themselves gives 10 and 21.
            return relative < 2 ? value : std::nearbyint(double(size) * value / relative);
        };
        const double x = scale(page.width(), left), width = scale(page.width(), double(right) - left);
        const double y = scale(page.height(), top), height = scale(page.height(), double(bottom) - top);
        zone = cutAtPage(page, x, y, x + width, y + height);
        // An empty zone must not reach the reader here, or it would search the whole page although
        // a place outside it was asked for.
        if (zone.isEmpty())
            return {};
    }
    // Written before the reading, so the picture is there for checking even when no barcode is
    // found. Only a cut zone is converted to RGB; the whole page is written as decoded.
    if (!rectFileName.isEmpty())
        writeZonePicture(zone.isEmpty() ? page : page.copy(zone).convertToFormat(QImage::Format_RGB888),
                         rectFileName + u'.' + ImgFormat);
    QStringList lines;
    if (!TBarcodeReader::ReadBarcodes(page, zone, barType, lines, resultMode, u'.' + ImgFormat))
        return {};
    // These two modes return every line found; the others return the first one, or an empty
    // string.
    if (resultMode == kBarcodeInfos || resultMode == kBarcodeValues)
        return lines.join(QStringLiteral("\r\n"));
    return lines.isEmpty() ? QString() : lines.first();
}

QString TImageListItem::ReadBarcode(const QStringList& cmdTokens)
{
    // The short form has the page in token 2 and the barcode type in token 3 and searches the
    // whole page. The long form has the zone in tokens 2 to 7, the type in 8, and optionally the
    // result kind in 9 and a file name in 10.
    if (cmdTokens.size() < 5) {
        const int pageNum = MacroIntToken(cmdTokens, 2, false);
        return ReadBarcode(pageNum, -1, -1, -1, -1, 1, BarcodeTypeFromStr(MacroToken(cmdTokens, 3)), kBarcodeValue,
                           QString());
    }
    const TokenZone z = zoneOfTokens(cmdTokens, false);
    const TBarcodeType type = BarcodeTypeFromStr(MacroToken(cmdTokens, 8));
    const int mode = cmdTokens.size() >= 10 ? resultModeOfWord(cmdTokens.at(9)) : kBarcodeValue;
    return ReadBarcode(z.pageNum, z.left, z.right, z.top, z.bottom, z.relative, type, mode,
                       optionalToken(cmdTokens, 10));
}

QImage TImageListItem::pageOrZone(int pageNum, int left, int right, int top, int bottom, int relative,
                                  const QString& rectFileName)
{
    // Added up in 64 bits, since four int edges can exceed int's range. In the whole-page case
    // below no picture is written, even with a rectFileName.
    if (qint64(left) + right + top + bottom != -4)
        return GetImageRect(pageNum, relative, left, right, top, bottom, false, 0, rectFileName);
    TImageIO imgIO;
    QImage page;
    return loadPageToBitmap(page, imgIO, pageNum) ? page : QImage();
}

int TImageListItem::BlackDotsRatio(int pageNum, int left, int right, int top, int bottom, int relative,
                                   const QString& rectFileName)
{
    QImage bitmap = pageOrZone(pageNum, left, right, top, bottom, relative, rectFileName);
    // -1 means that there was no picture to count; a page without a black pixel gives 0.
    if (bitmap.isNull() || !BitmapConvertToBW(bitmap, kBlackDotsThreshold))
        return -1;
    // GetImageRect has already written a cut zone in the item's format, so this adds a second file
    // that shows the black-and-white pixels counted. _GetImageRectLastFileName then names this
    // one.
    if (!rectFileName.isEmpty())
        writeZonePicture(bitmap, rectFileName + QStringLiteral(".tif"));
    // The grey copy gives one byte per pixel, so the count does not depend on the bit order or
    // colour table of the 1-bit image.
    const QImage grey = bitmap.convertToFormat(QImage::Format_Grayscale8);
    qint64 black = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            black += line[x] < 128 ? 1 : 0;
    }
    const qint64 all = qint64(grey.width()) * grey.height();
    // A percentage rounded to a whole number: 25 black pixels of 200 are 12.5 percent and give 12.
    return all == 0 ? -1 : roundHalfEven(100.0 * double(black) / double(all));
}

int TImageListItem::BlackDotsRatio(const QStringList& cmdTokens)
{
    const TokenZone z = zoneOfTokens(cmdTokens, true);
    return BlackDotsRatio(z.pageNum, z.left, z.right, z.top, z.bottom, z.relative, optionalToken(cmdTokens, 8));
}

QString TImageListItem::CalculateDensityHistogram(int pageNum, int left, int right, int top, int bottom,
                                                  int relative, bool vertical, bool convBW,
                                                  const QString& rectFileName)
{
    QImage bitmap = pageOrZone(pageNum, left, right, top, bottom, relative, rectFileName);
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return {};
    // The conversion changes whether densityHistogram adds grey values or counts white pixels. A
    // picture file written by pageOrZone shows the zone before this step.
    if (convBW && !BitmapConvertToBW(bitmap, settings().ImgConvBWMode))
        return {};
    return densityHistogram(bitmap, vertical);
}

QString TImageListItem::CalculateDensityHistogram(const QStringList& cmdTokens)
{
    const TokenZone z = zoneOfTokens(cmdTokens, true);
    // "v" or "V" gives one value per row; any other text gives one per column. Both this token and
    // the next must be present.
    const bool vertical = MacroToken(cmdTokens, 8).toLower() == u"v";
    const bool convBW = MacroToken(cmdTokens, 9) == u"1";
    return CalculateDensityHistogram(z.pageNum, z.left, z.right, z.top, z.bottom, z.relative, vertical, convBW,
                                     optionalToken(cmdTokens, 10));
}

// ---------------------------------------------------------------- recognition

QString TImageListItem::ExecuteOCR(const TOcrProgressEvent& progressEvent, bool raiseException)
{
    return ExecuteOCR(progressEvent, raiseException, settings());
}

QString TImageListItem::ExecuteOCR(const TOcrProgressEvent& progressEvent, bool raiseException,
                                   const TConfiguration& config)
{
    try {
        return RecognizeImageText(*d->stream, ImgFormat, progressEvent, config);
    } catch (const EAbort&) {
        // An abort passes through whatever raiseException says, so it is not shown to the user as
        // a failed recognition.
        throw;
    } catch (const EZeError& e) {
        if (raiseException)
            throw;
        // The message is built from the configuration passed in, so its help topic fits the engine
        // that was used even if the item's own settings differ.
        ShowErrorMessage(SafeFormat(LoadResString(rsNotExecuted), {QStringLiteral("OCR")}) + u'\n' + e.message(),
                         QStringLiteral("OCR"), config.OcrSoftware == ocrOmniPage ? kOmniPageOcrHelpTopic : kOcrHelpTopic);
        return {};
    }
}

}  // namespace zv
