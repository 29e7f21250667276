#include "scanning/barcodes/barcode_reader.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Results hand out UTF-8 texts.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "scanning/pages/image_io.h"

namespace zv {

ZV_RESTEXT(rsBarcodeAreaNotCopied, "Der Bildbereich für die Barcode-Erkennung konnte nicht angelegt werden.");

namespace {

constexpr int kProgramTimeLimitSeconds = 60;

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

int& programTimeLimitOverride()
{
    static int seconds = 0;
    return seconds;
}

int programTimeLimit()
{
    return programTimeLimitOverride() > 0 ? programTimeLimitOverride() : kProgramTimeLimitSeconds;
}

struct FormatName {
    ZXing::BarcodeFormat format;
    const char* name;
};

// The type names callers filter by (BarcodeTypeFromStr knows them).
constexpr FormatName kFormatNames[] = {
    {ZXing::BarcodeFormat::Code39, "CODE-39"}, {ZXing::BarcodeFormat::Code128, "CODE-128"},
    {ZXing::BarcodeFormat::ITF, "I2/5"},       {ZXing::BarcodeFormat::EAN8, "EAN-8"},
    {ZXing::BarcodeFormat::EAN13, "EAN-13"},   {ZXing::BarcodeFormat::UPCA, "UPC-A"},
    {ZXing::BarcodeFormat::UPCE, "UPC-E"},     {ZXing::BarcodeFormat::PDF417, "PDF417"},
    {ZXing::BarcodeFormat::QRCode, "QR-Code"},
};

QString typeName(ZXing::BarcodeFormat format)
{
    for (const FormatName& f : kFormatNames) {
        if (f.format == format)
            return QLatin1String(f.name);
    }
    return QLatin1String(ZXing::ToString(format));
}

// The part of the image to search: the rectangle within the image, the whole image for a zero
// width or height.
QRect searchArea(const QImage& bitmap, const QRect& rect)
{
    if (rect.width() == 0 || rect.height() == 0)
        return bitmap.rect();
    return rect.normalized() & bitmap.rect();
}

// Every symbol of the formats in the area, positions in the image's pixels. Raises EZeError
// "Der Bildbereich für die Barcode-Erkennung konnte nicht angelegt werden." when the area's grey
// copy cannot be made (no memory for it), rather than finding nothing in it.
ZXing::Results decode(const QImage& bitmap, const QRect& area, ZXing::BarcodeFormats formats)
{
    if (area.isEmpty())
        return {};
    const QImage grey = bitmap.copy(area).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        throw EZeError(LoadResString(rsBarcodeAreaNotCopied));
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Without downscaling: the library's merging of results found on scaled copies of the image
    // fails an assertion on linear codes.
    hints.setFormats(formats).setTryHarder(true).setTryRotate(true).setTryDownscale(false);
    return ZXing::ReadBarcodes(view, hints);
}

QString positionText(const ZXing::Result& barcode, const QRect& area)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const ZXing::PointI& p : barcode.position()) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return SafeFormat(QStringLiteral("X %d, Y %d, width %d, height %d"),
                      {left + area.left(), top + area.top(), right - left, bottom - top});
}

QString textOf(const ZXing::Result& barcode)
{
    return QString::fromStdString(barcode.text());
}

QString nameOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

QString valueOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.mid(eq + 1);
}

// The external program's lines ("type=value") reduced by the result mode.
QStringList reduceProgramLines(const QStringList& lines, int resultMode)
{
    if (lines.isEmpty())
        return lines;
    switch (resultMode) {
    case kBarcodeValue:
        return {valueOfLine(lines.first())};
    case kBarcodeType:
        return {nameOfLine(lines.first())};
    case kBarcodeValues: {
        QStringList values;
        for (const QString& line : lines)
            values << valueOfLine(line);
        return values;
    }
    default:
        return lines;
    }
}

QString programFile()
{
    QString folder = programFolderOverride();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + u'/';
    return folder + QLatin1String(kBarcodeProgramName);
}

// Hands the area as a 24-bit image to the external program and takes its result file.
bool readWithProgram(const QString& program, const QImage& bitmap, const QRect& rect, QStringList& result,
                     int resultMode, const QString& imgExt)
{
    // The extension names a format, never a way out of the work folder.
    const QString ext = imgExt.isEmpty() || imgExt.contains(u'/') ? QStringLiteral(".png") : imgExt;
    const QString folder = GetProgramTempDir();
    const QString resultFile = folder + QStringLiteral("zxing-result.txt");
    const QString imageFile = folder + QStringLiteral("zxing-image") + ext;
    const auto removeFiles = [&] {
        QFile::remove(imageFile);
        QFile::remove(resultFile);
    };
    // A result file that outlives its deletion would pass for the program's answer.
    if (!QFile::remove(resultFile) && QFile::exists(resultFile))
        return false;

    TImageIO imgIO;
    QByteArray bytes;
    const QImage area = bitmap.copy(searchArea(bitmap, rect)).convertToFormat(QImage::Format_RGB888);
    QSaveFile image(imageFile);
    if (!imgIO.Save(area, ext.mid(1).toLower(), bytes) || !image.open(QIODevice::WriteOnly)
        || image.write(bytes) != bytes.size() || !image.commit()) {
        removeFiles();
        raiseFileError(sFileNotWritable, imageFile);
    }

    TProcessInformation info;
    bool timedOut = false;
    const int error =
        SpawnProgram({program, resultFile, imageFile}, QString(), true, info, programTimeLimit() * 1000, &timedOut);
    if (error != 0) {
        removeFiles();
        const QString command = ProgramCommandLine(program, QuoteIfBlanks(resultFile) + u' ' + QuoteIfBlanks(imageFile));
        throw EZeError(SafeFormat(LoadResString(rsStartFailed), {error, command}));
    }
    bool found = false;
    if (timedOut) {
        WriteErrorLog(SafeFormat(QStringLiteral("TBarcodeReader.ReadBarcodes: \"%s\" nach %d s beendet, ohne Ergebnis"),
                                 {program, programTimeLimit()}));
    } else {
        QFile file(resultFile);
        found = file.open(QIODevice::ReadOnly);
        if (found) {
            QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (QString& line : lines) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
            }
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            result = reduceProgramLines(lines, resultMode);
        }
    }
    removeFiles();
    return found;
}

}  // namespace

void TBarcodeReader::SetProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}

void TBarcodeReader::SetProgramTimeLimit(int seconds)
{
    programTimeLimitOverride() = seconds;
}

bool TBarcodeReader::ReadBarcodes(const QImage& bitmap, const QRect& rect, TBarcodeType barType, QStringList& result,
                                  int resultMode, const QString& imgExt)
{
    const QString program = programFile();
    if (QFileInfo(program).isFile())
        return readWithProgram(program, bitmap, rect, result, resultMode, imgExt);
    if (barType == bctPDF417)
        return ReadPdf417Barcodes(bitmap, rect, result, resultMode);

    const QRect area = searchArea(bitmap, rect);
    const ZXing::Results barcodes = decode(bitmap, area, ZXing::BarcodeFormat::Any);
    for (const ZXing::Result& barcode : barcodes) {
        const QString name = typeName(barcode.format());
        if (barType != bctUnknown && BarcodeTypeFromStr(name) != barType)
            continue;
        switch (resultMode) {
        case kBarcodeType:
            result << name;
            break;
        case kBarcodeInfos:
            result << name + u'=' + textOf(barcode) + QStringLiteral(" at pos ") + positionText(barcode, area);
            break;
        default:
            result << textOf(barcode);
            break;
        }
    }
    return !barcodes.empty();
}

bool TBarcodeReader::ReadPdf417Barcodes(const QImage& bitmap, const QRect& rect, QStringList& result, int resultMode)
{
    result.clear();
    try {
        const QRect area = searchArea(bitmap, rect);
        for (const ZXing::Result& symbol : decode(bitmap, area, ZXing::BarcodeFormat::PDF417)) {
            switch (resultMode) {
            case kBarcodeValue:
            case kBarcodeValues:
            case kBarcodeValueAsString:
                result << textOf(symbol);
                break;
            case kBarcodeType:
                result << QStringLiteral("PDF417");
                break;
            case kBarcodeInfos:
                result << QStringLiteral("PDF417=") + textOf(symbol) + QStringLiteral(" (error correction level ")
                              + QString::fromStdString(symbol.ecLevel()) + QStringLiteral(") at pos ")
                              + positionText(symbol, area);
                break;
            case kBarcodeValueAsInteger: {
                QStringList numbers;
                for (const uint8_t byte : symbol.bytes())
                    numbers << QString::number(byte);
                result << numbers.join(u' ');
                break;
            }
            default:
                result << SafeFormat(LoadResString(rsBarcodeInvalidType), {QString::number(resultMode)}) + u' '
                              + LoadResString(rsBarcodeInvalidParameter);
                break;
            }
        }
    } catch (...) {
        // Whatever the decoder throws ends the reading of this image: no symbols.
    }
    return !result.isEmpty();
}

}  // namespace zv
