#include "capture/text/file_metadata.h"

#include <cstdarg>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <tiffio.h>

#include "capture/pdf/pdf_api.h"
#include "capture/text/qrp_report.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"

namespace zv {

namespace {

// Text files count this many lines to a page.
constexpr int kLinesPerPage = 68;

int silentTiffMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;  // handled: a damaged file is reported by the caller, not on the console
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

TiffFile openTiff(const QString& fileName)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &silentTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &silentTiffMessage, nullptr);
    TiffFile tiff(TIFFOpenExt(QFile::encodeName(fileName).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// The value of a string tag of the current directory; empty when it has none or cannot be read.
QByteArray asciiTagValue(TIFF* tiff, uint32_t tag)
{
    const TIFFField* field = TIFFFieldWithTag(tiff, tag);
    if (!field || TIFFFieldDataType(field) != TIFF_ASCII)
        return {};
    if (!TIFFFieldPassCount(field)) {
        const char* text = nullptr;
        return TIFFGetField(tiff, tag, &text) == 1 && text ? QByteArray(text) : QByteArray();
    }
    const void* data = nullptr;
    qint64 count = 0;
    if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        uint32_t n = 0;
        if (TIFFGetField(tiff, tag, &n, &data) != 1)
            return {};
        count = n;
    } else {
        uint16_t n = 0;
        if (TIFFGetField(tiff, tag, &n, &data) != 1)
            return {};
        count = n;
    }
    return data ? QByteArray(static_cast<const char*>(data), count) : QByteArray();
}

int textFileLineCount(const QString& fileName)
{
    QString text;
    if (!LoadTextFromFile(fileName, text))
        return -1;
    if (text.isEmpty())
        return 0;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty())
        lines.removeLast();
    return int(lines.size());
}

}  // namespace

QString GetTiffTagText(const QString& fileName)
{
    const TiffFile tiff = openTiff(fileName);
    if (!tiff)
        raiseFileError(sFileNotReadable, fileName);
    QString text;
    do {
        const int count = TIFFGetTagListCount(tiff.get());
        for (int i = 0; i < count; ++i) {
            QByteArray bytes = asciiTagValue(tiff.get(), TIFFGetTagListEntry(tiff.get(), i));
            // Several strings of one tag are separated by a zero byte.
            bytes.replace('\0', ' ');
            const QString value = DecodeText(bytes, DetectTextEncoding(bytes)).trimmed();
            if (!value.isEmpty())
                text += u' ' + value;
        }
    } while (TIFFReadDirectory(tiff.get()) == 1);
    return text;
}

int GetDocumentPageCount(const QString& fileName)
{
    try {
        if (!QFileInfo::exists(fileName))
            return -1;
        const QString extension = fileExtension(fileName).toLower();
        if (IsTextFile(fileName)) {
            const int lines = textFileLineCount(fileName);
            return lines < 0 ? -1 : (lines + kLinesPerPage - 1) / kLinesPerPage;
        }
        if (IsPdfFile(fileName))
            return PdfApi::GetPageCount(fileName);
        if (IsTiffFile(fileName))
            return GetTiffPageCount(fileName);
        if (extension == QLatin1String(".gif")) {
            const int frames = QImageReader(fileName, "gif").imageCount();
            return frames > 0 ? frames : -1;
        }
        if (IsJpegFile(fileName) || ExtensionInDottedList(fileName, QStringLiteral(".bmp.png.emf.wmf.")))
            return 1;
        if (extension == QLatin1String(".qrp"))
            return QrpPageCount(fileName);
        const auto& olePropertyValue = DocFileHooks().GetOlePropertyValue;
        if (!olePropertyValue)
            return -1;
        bool ok = false;
        const QString value = olePropertyValue(fileName, QStringLiteral("Number of Pages"), kSummaryInformationFmtId);
        const int pages = value.trimmed().toInt(&ok);
        return ok ? pages : -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace zv
