#include "capture/pdf/pdf_api.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QScopeGuard>
#include <QTimeZone>

#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include "capture/pdf/pdf_files.h"
#include "database/barcode_types.h"
#include "database/field_attr.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/barcodes/barcode_reader.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/ocr/pdf_page_images.h"
#include "scanning/pages/image_io.h"

namespace zv::PdfApi {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A page is rendered at this resolution for the barcode test when none is given.
constexpr int kDefaultSplitDpi = 300;
// A split of more pages than this shows a progress window.
constexpr int kSplitPagesWithoutProgress = 9;

// ---------------------------------------------------------------- document information

enum class TPdfProperty {
    Application,
    Author,
    CreationDate,
    FileName,
    FileSize,
    Keywords,
    ModificationDate,
    Producer,
    Subject,
    Title,
    Version,
};

constexpr struct {
    const char* name;
    TPdfProperty property;
} kProperties[] = {
    {"application", TPdfProperty::Application},
    {"author", TPdfProperty::Author},
    {"creationdate", TPdfProperty::CreationDate},
    {"filename", TPdfProperty::FileName},
    {"filesize", TPdfProperty::FileSize},
    {"keywords", TPdfProperty::Keywords},
    {"modificationdate", TPdfProperty::ModificationDate},
    {"producer", TPdfProperty::Producer},
    {"subject", TPdfProperty::Subject},
    {"title", TPdfProperty::Title},
    {"version", TPdfProperty::Version},
};

std::optional<TPdfProperty> propertyNamed(const QString& name)
{
    for (const auto& entry : kProperties) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.property;
    }
    return std::nullopt;
}

// The entries SetDocumentPropertiesZeAPI sets, by their lower-case names.
constexpr struct {
    const char* name;
    const char* key;
} kSettableEntries[] = {
    {"application", "/Creator"}, {"author", "/Author"},   {"keywords", "/Keywords"},
    {"producer", "/Producer"},   {"subject", "/Subject"}, {"title", "/Title"},
};

const char* settableKey(const QString& lowerName)
{
    for (const auto& entry : kSettableEntries) {
        if (lowerName == QLatin1String(entry.name))
            return entry.key;
    }
    return nullptr;
}

// The document information dictionary; with create a new one when the file has none, else a
// null handle.
QPDFObjectHandle infoDictionary(QPDF& pdf, bool create)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (info.isDictionary() || !create)
        return info;
    info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
    return info;
}

QString infoEntry(QPDF& pdf, const char* key)
{
    QPDFObjectHandle info = infoDictionary(pdf, false);
    if (!info.isDictionary())
        return {};
    QPDFObjectHandle value = info.getKey(key);
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

QString keywordsText(QString keywords)
{
    return keywords.replace(u'\n', u' ').remove(u'\r');
}

// A PDF date text "D:YYYYMMDDHHmmSSOHH'mm'" with every part after the year optional ("D:" too, and
// the apostrophes), O being "+", "-" or "Z"; without a zone the time is taken as local time.
QDateTime pdfDateTime(const QString& entry)
{
    QString text = entry.trimmed();
    if (text.startsWith(QLatin1String("D:")))
        text.remove(0, 2);
    int pos = 0;
    const auto digits = [&](int count, int fallback, int& value) {
        if (pos >= text.size() || !text.at(pos).isDigit()) {
            value = fallback;
            return true;
        }
        if (pos + count > text.size())
            return false;
        bool ok = false;
        value = text.mid(pos, count).toInt(&ok);
        pos += count;
        return ok;
    };
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (text.size() < 4 || !digits(4, 0, year) || !digits(2, 1, month) || !digits(2, 1, day)
        || !digits(2, 0, hour) || !digits(2, 0, minute) || !digits(2, 0, second))
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    if (pos >= text.size())
        return QDateTime(date, time);
    const QChar sign = text.at(pos++);
    if (sign == u'Z')
        return QDateTime(date, time, QTimeZone::utc());
    if (sign != u'+' && sign != u'-')
        return {};
    int zoneHours = 0, zoneMinutes = 0;
    if (!digits(2, 0, zoneHours))
        return {};
    if (pos < text.size() && text.at(pos) == u'\'')
        ++pos;
    if (!digits(2, 0, zoneMinutes) || zoneHours > 23 || zoneMinutes > 59)
        return {};
    const int offset = (zoneHours * 60 + zoneMinutes) * 60 * (sign == u'-' ? -1 : 1);
    return QDateTime(date, time, QTimeZone(offset));
}

// A date entry ("D:20240131120000+01'00'") in the user's format, local time.
QString dateEntry(QPDF& pdf, const char* key)
{
    const QDateTime stamp = pdfDateTime(infoEntry(pdf, key));
    return stamp.isValid() ? DateTimeToText(stamp.toLocalTime()) : QString();
}

QString propertyValue(const TQpdfFile& file, const QString& fileName, TPdfProperty property)
{
    QPDF& pdf = *file.pdf;
    switch (property) {
    case TPdfProperty::Application:
        return infoEntry(pdf, "/Creator");
    case TPdfProperty::Author:
        return infoEntry(pdf, "/Author");
    case TPdfProperty::CreationDate:
        return dateEntry(pdf, "/CreationDate");
    case TPdfProperty::FileName:
        return fileName;
    case TPdfProperty::FileSize:
        return QString::number(file.bytes.size());
    case TPdfProperty::Keywords:
        return keywordsText(infoEntry(pdf, "/Keywords"));
    case TPdfProperty::ModificationDate:
        return dateEntry(pdf, "/ModDate");
    case TPdfProperty::Producer:
        return infoEntry(pdf, "/Producer");
    case TPdfProperty::Subject:
        return infoEntry(pdf, "/Subject");
    case TPdfProperty::Title:
        return infoEntry(pdf, "/Title");
    case TPdfProperty::Version:
        return QString::fromStdString(pdf.getPDFVersion());
    }
    return {};
}

// ---------------------------------------------------------------- pages

std::unique_ptr<Poppler::Document> openPoppler(const QString& fileName)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    if (!document || document->isLocked())
        throw EZeError(SafeFormat(LoadResString(rsOcrNotOpened), {fileName}));
    return document;
}

QString imageFileName(int pageNum, int imageNum)
{
    return QString::asprintf("~pdfimg%.5d_%.3d.bmp", pageNum, imageNum);
}

double userUnitOf(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
    return unit.isNumber() && unit.getNumericValue() > 0 ? unit.getNumericValue() : 1.0;
}

}  // namespace

// ---------------------------------------------------------------- the loaded document

struct TPdfApiDocument::Private {
    TQpdfFile file;
    std::vector<QPDFPageObjectHelper> pages;
    std::unique_ptr<Poppler::Document> poppler;
};

namespace {

// The page image of SplitDocument (see the header); `expected` the name made.
QString bitmapPageImage(TPdfApiDocument& document, int pageNum, int dpi, QString& expected)
{
    QPDFPageObjectHelper& page = document.QpdfPage(pageNum);
    QImage image;
    if (dpi == 0) {
        const std::vector<PdfEmbeddedImage> images = PdfPageImages(page);
        if (images.size() == 1)
            image = images.front().picture();
    }
    if (!image.isNull()) {
        expected = GetProgramTempDir() + QStringLiteral("InternalSplitDocument") + QString::number(pageNum)
                   + QStringLiteral(".bmp");
    } else {
        const double resolution = (dpi == 0 ? kDefaultSplitDpi : dpi) * userUnitOf(page);
        expected = GetProgramTempDir() + QStringLiteral("InternalSplitDocumentRP") + QString::number(pageNum)
                   + QStringLiteral(".bmp");
        if (const std::unique_ptr<Poppler::Page> rendered = document.PopplerPage(pageNum)) {
            const QSizeF points = rendered->pageSizeF();
            const int width = qRound(points.width() * resolution / 72);
            const int height = qRound(points.height() * resolution / 72);
            image = rendered->renderToImage(resolution, resolution, 0, 0, width, height);
        }
    }
    MakeFileNameUnique(expected);
    if (!image.isNull())
        image.save(expected, "BMP");
    return QFileInfo::exists(expected) ? expected : QString();
}

// The split's own information entries of a part.
void setSplitPartEntries(QPDF& part)
{
    const TPdfCreatorTexts texts = PdfCreatorTexts();
    QPDFObjectHandle info = infoDictionary(part, true);
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(texts.Author.toStdString()));
    info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(texts.Creator.toStdString()));
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(kSplitPartProducer));
}

// A page image file read as the image library reads it, by its extension; null when it holds
// no picture that can be read.
QImage readPageImage(const QString& fileName)
{
    QFile file(fileName);
    QImage image;
    if (!file.open(QIODevice::ReadOnly) || !TImageIO().Load(file, QFileInfo(fileName).suffix().toLower(), 0, image))
        return {};
    return image;
}

}  // namespace

TPdfApiDocument::TPdfApiDocument() = default;
TPdfApiDocument::~TPdfApiDocument() = default;

void TPdfApiDocument::LoadFromFile(const QString& fileName)
{
    Close();
    auto loaded = std::make_unique<Private>();
    loaded->file = OpenQpdfFile(fileName);
    try {
        loaded->pages = QPDFPageDocumentHelper(*loaded->file.pdf).getAllPages();
    } catch (const std::exception&) {
        throw EZeError(SafeFormat(LoadResString(rsOcrNotOpened), {fileName}));
    }
    loaded->poppler = Poppler::Document::loadFromData(loaded->file.bytes);
    if (!loaded->poppler || loaded->poppler->isLocked())
        throw EZeError(SafeFormat(LoadResString(rsOcrNotOpened), {fileName}));
    d = std::move(loaded);
}

void TPdfApiDocument::Close()
{
    d.reset();
}

int TPdfApiDocument::PageCount() const
{
    return d ? int(d->pages.size()) : 0;
}

QPDFPageObjectHelper& TPdfApiDocument::QpdfPage(int pageNum)
{
    return d->pages.at(size_t(pageNum - 1));
}

std::unique_ptr<Poppler::Page> TPdfApiDocument::PopplerPage(int pageNum) const
{
    return d->poppler->page(pageNum - 1);
}

bool TPdfApiDocument::WritePages(int first, int last, const QString& fileName, const std::function<void(QPDF&)>& prepare)
{
    TQpdfFile part = NewQpdfFile();
    QPDFPageDocumentHelper partPages(*part.pdf);
    for (int page = first; page <= last; ++page)
        partPages.addPage(QpdfPage(page), false);
    if (prepare)
        prepare(*part.pdf);
    return SaveQpdfFile(*part.pdf, fileName, {}, {d->file.pdf.get()});
}

// ---------------------------------------------------------------- class functions

int GetPageCount(const QString& fileName)
{
    try {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
        if (!document || document->isLocked())
            return -1;
        return document->numPages();
    } catch (...) {
        return -1;
    }
}

bool ContainsJBig2Image(const QString& pdfFileName)
{
    return FileContainsText(pdfFileName, QStringLiteral("/JBIG2Decode"));
}

QString GetDocumentProperty(const QString& fileName, const QString& propertyName)
{
    const std::optional<TPdfProperty> property = propertyNamed(propertyName);
    if (!property)
        return {};
    try {
        return propertyValue(OpenQpdfFile(fileName), fileName, *property);
    } catch (const std::exception&) {
        return {};
    }
}

void GetDocumentProperties(const QString& fileName, QStringList& strings, bool onlyValues)
{
    static const struct {
        const char* prefix;
        TPdfProperty property;
    } kLines[] = {
        {"Author=", TPdfProperty::Author},
        {"Title=", TPdfProperty::Title},
        {"Subject=", TPdfProperty::Subject},
        {"Keywords=", TPdfProperty::Keywords},
    };
    QStringList lines;
    try {
        const TQpdfFile file = OpenQpdfFile(fileName);
        for (const auto& line : kLines)
            lines << (onlyValues ? QString() : QLatin1String(line.prefix)) + propertyValue(file, fileName, line.property);
    } catch (const std::exception&) {
        return;
    }
    strings << lines;
}

bool SetDocumentPropertiesZeAPI(const QString& fileName, const QStringList& apiCmds)
{
    bool set = false;
    RaiseLibraryErrorsAsZeError([&] {
        const TQpdfFile file = OpenQpdfFile(fileName);
        for (qsizetype i = 1; i < apiCmds.size(); ++i) {
            const QString& line = apiCmds.at(i);
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const char* key = settableKey(line.left(equals).toLower());
            if (!key)
                continue;
            infoDictionary(*file.pdf, true)
                .replaceKey(key, QPDFObjectHandle::newUnicodeString(line.mid(equals + 1).toStdString()));
            set = true;
        }
        if (set && !SaveQpdfFile(*file.pdf, fileName))
            throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {fileName}));
    });
    return set;
}

QString ExtractDocumentText(const QString& fileName, const QList<int>& pageNums)
{
    const std::unique_ptr<Poppler::Document> document = openPoppler(fileName);
    QList<int> pages = pageNums;
    if (pages.isEmpty()) {
        for (int page = 1; page <= document->numPages(); ++page)
            pages << page;
    }
    QString text;
    for (const int pageNum : pages) {
        const std::unique_ptr<Poppler::Page> page =
            pageNum >= 1 && pageNum <= document->numPages() ? document->page(pageNum - 1) : nullptr;
        if (!page)
            throw EZeError(SafeFormat(LoadResString(rsPickListIndexOutOfRange), {pageNum - 1}));
        text += page->text(QRectF()) + kCrLf;
    }
    return text;
}

QString ExtractImages(const QString& fileName, const QString& destPath, int pageNum, bool onlyFirstImg)
{
    QStringList written;
    RaiseLibraryErrorsAsZeError([&] {
        const TQpdfFile file = OpenQpdfFile(fileName);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*file.pdf).getAllPages();
        for (int page = 1; page <= int(pages.size()); ++page) {
            if (pageNum != 0 && page != pageNum)
                continue;
            int imageNum = 0;
            for (const PdfEmbeddedImage& image : PdfPageImages(pages[size_t(page - 1)])) {
                const QImage picture = image.picture();
                if (picture.isNull())
                    continue;
                QString target = QDir(destPath).filePath(imageFileName(page, ++imageNum));
                MakeFileNameUnique(target);
                if (!picture.save(target, "BMP"))
                    raiseFileError(sFileNotWritable, target);
                written << target;
                if (onlyFirstImg)
                    break;
            }
        }
    });
    return written.join(kCrLf);
}

QString PageRangeText(int first, int last)
{
    return first == last ? QString::number(first) : QString::asprintf("%d-%d", first, last);
}

QString SplitPartFileName(const QString& srcFileName, const QString& range)
{
    QString partFile = srcFileName.left(srcFileName.size() - fileExtension(srcFileName).size())
                       + QStringLiteral("_Split_") + range + QStringLiteral(".pdf");
    MakeFileNameUnique(partFile);
    return partFile;
}

std::unique_ptr<IProgressWindow> CreateSplitProgressWindow(const QString& srcFileName, int pageCount)
{
    if (pageCount <= kSplitPagesWithoutProgress)
        return nullptr;
    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsSplitDocumentCaption), srcFileName, pageCount, true, true);
    progress->SetLabelBottomMinimize(srcFileName);
    return progress;
}

bool StepSplitProgress(IProgressWindow* progress)
{
    if (!progress)
        return false;
    progress->Step();
    return progress->CheckUserCancel();
}

void RaiseSplitPageImageMissing(int pageNum, const QString& expected)
{
    throw EZeError(LoadResString(rsSplitDocumentCaption) + QStringLiteral(", ") + LoadResString(rsOcrPage) + u' '
                   + QString::number(pageNum) + kCrLf + SafeFormat(LoadResString(rsFileNotFound), {expected}));
}

void RaiseSplitPageImageUnreadable(int pageNum, const QString& fileName)
{
    throw EZeError(LoadResString(rsSplitDocumentCaption) + QStringLiteral(", ") + LoadResString(rsOcrPage) + u' '
                   + QString::number(pageNum) + kCrLf + SafeFormat(LoadResString(sFileNotReadable), {fileName}));
}

bool DeleteSplitFile(const QString& fileName)
{
    if (QFile::remove(fileName) || !QFileInfo::exists(fileName))
        return true;
    WriteErrorLog(SafeFormat(LoadResString(rsSplitFileNotDeleted), {fileName}));
    return false;
}

void NoteSplitPartNotWritten(const QString& partFile)
{
    WriteErrorLog(SafeFormat(LoadResString(rsOcrErrorSavingIn), {partFile}));
}

bool FinishSplit(const QString& srcFileName, bool deleteSrc, QStringList& dstFiles)
{
    if (dstFiles.isEmpty()) {
        dstFiles << srcFileName;
        return false;
    }
    if (deleteSrc)
        DeleteSplitFile(srcFileName);
    return true;
}

void DiscardSplitParts(QStringList& dstFiles)
{
    for (const QString& part : std::as_const(dstFiles))
        DeleteSplitFile(part);
    dstFiles.clear();
}

bool SplitAtSeparatorPages(const QString& srcFileName, const QString& barCodeType, const QString& barCodeText,
                           const TRect& rectPercent, const TSeparatorSplitWays& ways, bool deleteSrc,
                           QStringList& dstFiles)
{
    dstFiles.clear();
    if (barCodeText.isEmpty())
        throw EZeError(QStringLiteral("Split PDF: ") + SafeFormat(LoadResString(rsIsEmpty), {QStringLiteral("BarCode Text")}));
    const TBarcodeType type = BarcodeTypeFromStr(barCodeType);
    TPdfApiDocument document;
    document.LoadFromFile(srcFileName);
    const int pageCount = document.PageCount();

    std::unique_ptr<IProgressWindow> progress = CreateSplitProgressWindow(srcFileName, pageCount);
    int first = 1;
    int separators = 0;
    bool noSeparator = false;
    bool cancelled = false;
    bool partLeftOut = false;
    try {
        RaiseLibraryErrorsAsZeError([&] {
            for (int p = 1; p <= pageCount; ++p) {
                QString expected;
                const QString imageFile = ways.PageImage(document, p, expected);
                if (imageFile.isEmpty())
                    RaiseSplitPageImageMissing(p, expected);
                QImage bitmap;
                {
                    const auto removeImageFile = qScopeGuard([&] { DeleteSplitFile(imageFile); });
                    bitmap = readPageImage(imageFile);
                }
                if (bitmap.isNull())
                    RaiseSplitPageImageUnreadable(p, imageFile);

                QRect area;
                if (rectPercent != kNoImageFrame) {
                    const double width = bitmap.width();
                    const double height = bitmap.height();
                    area = QRect(int(rectPercent.Left / 100.0 * width), int(rectPercent.Top / 100.0 * height),
                                 int((rectPercent.Right - rectPercent.Left) / 100.0 * width),
                                 int((rectPercent.Bottom - rectPercent.Top) / 100.0 * height));
                }
                QStringList values;
                TBarcodeReader::ReadBarcodes(bitmap, area, type, values, kBarcodeValue, {});
                const bool separator = values.contains(barCodeText, Qt::CaseSensitive);

                std::optional<int> last;
                if (separator) {
                    last = p - 1;
                    ++separators;
                } else if (p == pageCount) {
                    if (separators == 0) {
                        noSeparator = true;
                        return;
                    }
                    last = p;
                }
                if (last) {
                    if (*last >= first) {
                        const QString partFile = SplitPartFileName(srcFileName, PageRangeText(first, *last));
                        if (document.WritePages(first, *last, partFile, ways.PreparePart)) {
                            dstFiles << partFile;
                        } else {
                            NoteSplitPartNotWritten(partFile);
                            partLeftOut = true;
                        }
                        if (progress)
                            progress->SetLabelBottom(LoadResString(rsSplitDocumentPages) + QStringLiteral(": ")
                                                     + PageRangeText(first, *last));
                    }
                    first = p + 1;
                }
                if (StepSplitProgress(progress.get())) {
                    cancelled = true;
                    return;
                }
            }
        });
    } catch (...) {
        DiscardSplitParts(dstFiles);
        throw;
    }
    document.Close();
    progress.reset();

    if (noSeparator)
        return false;
    if (cancelled) {
        DiscardSplitParts(dstFiles);
        dstFiles << srcFileName;
        return false;
    }
    // A part left out lives on in the source alone.
    return FinishSplit(srcFileName, deleteSrc && !partLeftOut, dstFiles);
}

bool SplitDocument(const QString& srcFileName, const QString& barCodeType, const QString& barCodeText,
                   const TRect& rectPercent, int renderDpi, bool deleteSrc, QStringList& dstFiles)
{
    TSeparatorSplitWays ways;
    ways.PageImage = [renderDpi](TPdfApiDocument& document, int pageNum, QString& expected) {
        return bitmapPageImage(document, pageNum, renderDpi, expected);
    };
    ways.PreparePart = setSplitPartEntries;
    return SplitAtSeparatorPages(srcFileName, barCodeType, barCodeText, rectPercent, ways, deleteSrc, dstFiles);
}

}  // namespace zv::PdfApi
