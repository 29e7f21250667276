#include "capture/pdf/pdf_annotations.h"

#include <array>
#include <exception>
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QScopeGuard>

#include <podofo/podofo.h>

#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/pages/image_io.h"

namespace zv {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// The rectangle of a note's icon, in points: the size viewers draw the standard icons at.
constexpr double kNoteIconSize = 20;

// The icon names of a note, numbered from 1.
constexpr std::array<const char*, 7> kNoteIcons{"Comment", "Key", "Note", "Help", "NewParagraph", "Paragraph", "Insert"};

// The standard stamps, numbered from 1 in the order the PDF format lists them.
constexpr std::array<const char*, 14> kStandardStamps{
    "Approved", "Experimental", "NotApproved", "AsIs",        "Expired",  "NotForPublicRelease", "Confidential",
    "Final",    "Sold",         "Departmental", "ForComment", "TopSecret", "Draft",              "ForPublicRelease"};

// The name numbered `number` (from 1); null for a number outside the table.
template <size_t N>
const char* numberedName(const std::array<const char*, N>& names, int number)
{
    return number >= 1 && size_t(number) <= N ? names[size_t(number - 1)] : nullptr;
}

PoDoFo::PdfString pdfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(utf8.constData()));
}

// A rectangle in points of the page whose top left corner lies `left` and `top` millimetres from
// the page's top left corner.
PoDoFo::PdfRect rectFromTopLeft(const PoDoFo::PdfRect& mediaBox, double left, double top, double width, double height)
{
    const double pageTop = mediaBox.GetBottom() + mediaBox.GetHeight();
    const double rectTop = pageTop - top * kPointsPerMm;
    return PoDoFo::PdfRect(mediaBox.GetLeft() + left * kPointsPerMm, rectTop - height, width, height);
}

// Title, contents and colour (lowest byte red, then green, then blue; each a fraction of 255).
void describe(PoDoFo::PdfAnnotation& annotation, const QString& title, const QString& contents, int color)
{
    annotation.SetTitle(pdfText(title));
    annotation.SetContents(pdfText(contents));
    annotation.SetColor((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

// The page by its number from 1 (negative: from the end); null when the file has no such page.
PoDoFo::PdfPage* numberedPage(const PoDoFo::PdfMemDocument& document, int page)
{
    const int count = document.GetPageCount();
    const int number = page < 0 ? count + 1 + page : page;
    return number >= 1 && number <= count ? document.GetPage(number - 1) : nullptr;
}

// Makes room for another annotation on the page. An /Annots entry that is missing or an array takes
// one; a null one (also a reference to no object) gives way to an empty array. Any other value is
// left as it is and the page refused.
bool prepareAnnotationList(PoDoFo::PdfPage& page)
{
    PoDoFo::PdfDictionary& dictionary = page.GetObject()->GetDictionary();
    const PoDoFo::PdfName key("Annots");
    if (!dictionary.HasKey(key))
        return true;
    const PoDoFo::PdfObject* list = page.GetObject()->GetIndirectKey(key);
    if (list && !list->IsNull())
        return list->IsArray();
    dictionary.RemoveKey(key);
    return true;
}

// Appends the document's changes to its file's bytes as an incremental update, so that everything
// the file held, a signature over its earlier bytes included, stays as it was. The whole is written
// into a temporary file beside the file and renamed over it only when complete.
bool saveUpdate(PoDoFo::PdfMemDocument& document, const QString& fileName)
{
    PoDoFo::PdfRefCountedBuffer buffer;
    PoDoFo::PdfOutputDevice device(&buffer);
    document.WriteUpdate(&device, true);
    const qint64 length = qint64(device.GetLength());
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(buffer.GetBuffer(), length) == length && file.commit();
}

using TAnnotate = std::function<bool(PoDoFo::PdfMemDocument& document, PoDoFo::PdfPage& page)>;

// Loads the PDF file, lets `annotate` change the page and saves the file in place when it
// answers true. False, with the file unchanged, when the file is missing, not named as a PDF,
// cannot be read, is encrypted (with any password), lacks the page or room for an annotation on
// it, is refused by `annotate` or cannot be written. Catches every exception.
bool annotatePage(const QString& fileName, int page, const TAnnotate& annotate)
{
    if (!QFileInfo(fileName).isFile() || !IsPdfFile(fileName))
        return false;
    QuietPoDoFo();
    try {
        // The document reads its objects from these bytes as it needs them.
        QByteArray bytes;
        if (!ReadFileToAnsiString(fileName, bytes))
            return false;
        PoDoFo::PdfMemDocument document;
        document.LoadFromBuffer(bytes.constData(), long(bytes.size()), true);
        // A file that opens without a password may still be encrypted: its owner keeps it closed
        // to changes.
        if (document.GetEncrypted())
            return false;
        PoDoFo::PdfPage* pdfPage = numberedPage(document, page);
        if (!pdfPage || !prepareAnnotationList(*pdfPage) || !annotate(document, *pdfPage))
            return false;
        const bool readOnly = IsFileReadOnly(fileName);
        if (readOnly)
            SetFileReadOnly(fileName, false, false);
        const auto restore = qScopeGuard([&] {
            if (readOnly)
                SetFileReadOnly(fileName, true, false);
        });
        return saveUpdate(document, fileName);
    } catch (const PoDoFo::PdfError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool readPicture(const QString& fileName, QImage& picture)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TImageIO io;
    return io.Load(file, QFileInfo(fileName).suffix().toLower(), 0, picture);
}

// One image object of 8-bit samples, Flate-compressed.
void setSamples(PoDoFo::PdfImage& image, const QImage& picture, QImage::Format format, PoDoFo::EPdfColorSpace space,
                int bytesPerPixel)
{
    const QImage converted = picture.convertToFormat(format);
    const qsizetype rowBytes = qsizetype(converted.width()) * bytesPerPixel;
    QByteArray samples;
    samples.reserve(rowBytes * converted.height());
    for (int y = 0; y < converted.height(); ++y)
        samples.append(reinterpret_cast<const char*>(converted.constScanLine(y)), rowBytes);
    image.SetImageColorSpace(space);
    PoDoFo::PdfMemoryInputStream input(samples.constData(), PoDoFo::pdf_long(samples.size()));
    image.SetImageData(unsigned(converted.width()), unsigned(converted.height()), 8, &input,
                       PoDoFo::TVecFilters{PoDoFo::ePdfFilter_FlateDecode});
}

// The picture as the stamp's appearance, stretched over its rectangle; a transparent picture
// keeps its transparency as a soft mask.
void setPictureAppearance(PoDoFo::PdfMemDocument& document, PoDoFo::PdfAnnotation& stamp, const QImage& picture)
{
    PoDoFo::PdfImage image(&document);
    setSamples(image, picture, QImage::Format_RGB888, PoDoFo::ePdfColorSpace_DeviceRGB, 3);
    if (picture.hasAlphaChannel()) {
        PoDoFo::PdfImage mask(&document);
        setSamples(mask, picture, QImage::Format_Alpha8, PoDoFo::ePdfColorSpace_DeviceGray, 1);
        image.SetImageSoftmask(&mask);
    }
    const PoDoFo::PdfRect rect = stamp.GetRect();
    PoDoFo::PdfXObject appearance(PoDoFo::PdfRect(0, 0, rect.GetWidth(), rect.GetHeight()), &document);
    PoDoFo::PdfPainter painter;
    painter.SetPage(&appearance);
    painter.DrawImage(0, 0, &image, rect.GetWidth() / image.GetWidth(), rect.GetHeight() / image.GetHeight());
    painter.FinishPage();
    stamp.SetAppearanceStream(&appearance);
}

}  // namespace

bool AddPdfComment(const QString& fileName, const QString& title, const QString& contents, int page, int iconType,
                   const QPoint& position, const TRect& popupRect, int color, bool addSuffix, bool open)
{
    const char* icon = numberedName(kNoteIcons, iconType);
    if (contents.isEmpty() || !icon)
        return false;
    QString text = contents;
    if (addSuffix)
        text += QStringLiteral("\r\n\r\n(") + QString::fromLatin1(kProductName) + u' ' + LoadResString(rsPdfCommentName)
                + u' ' + GetSaveStamp(true) + u')';
    return annotatePage(fileName, page, [&](PoDoFo::PdfMemDocument&, PoDoFo::PdfPage& pdfPage) {
        const PoDoFo::PdfRect box = pdfPage.GetMediaBox();
        PoDoFo::PdfAnnotation* note = pdfPage.CreateAnnotation(
            PoDoFo::ePdfAnnotation_Text, rectFromTopLeft(box, position.x(), position.y(), kNoteIconSize, kNoteIconSize));
        note->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("Name"), PoDoFo::PdfName(icon));
        describe(*note, title, text, color);
        note->SetOpen(open);
        note->SetFlags(PoDoFo::ePdfAnnotationFlags_Print | PoDoFo::ePdfAnnotationFlags_NoZoom
                       | PoDoFo::ePdfAnnotationFlags_NoRotate);

        const double popupWidth = (popupRect.Right - popupRect.Left) * kPointsPerMm;
        const double popupHeight = (popupRect.Bottom - popupRect.Top) * kPointsPerMm;
        PoDoFo::PdfAnnotation* popup = pdfPage.CreateAnnotation(
            PoDoFo::ePdfAnnotation_Popup, rectFromTopLeft(box, popupRect.Left, popupRect.Top, popupWidth, popupHeight));
        popup->SetOpen(open);
        popup->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("Parent"), note->GetObject()->Reference());
        note->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("Popup"), popup->GetObject()->Reference());
        return true;
    });
}

bool AddPdfStamp(const QString& fileName, const QString& stamp, const QString& title, const QString& contents,
                 int page, int left, int top, int width, int height, int color)
{
    bool numeric = false;
    const int stampType = stamp.toInt(&numeric);
    const char* stampName = numeric ? numberedName(kStandardStamps, stampType) : nullptr;
    QImage picture;
    if (numeric ? !stampName : !readPicture(stamp, picture))
        return false;
    return annotatePage(fileName, page, [&](PoDoFo::PdfMemDocument& document, PoDoFo::PdfPage& pdfPage) {
        PoDoFo::PdfAnnotation* annotation = pdfPage.CreateAnnotation(
            PoDoFo::ePdfAnnotation_Stamp,
            rectFromTopLeft(pdfPage.GetMediaBox(), left, top, width * kPointsPerMm, height * kPointsPerMm));
        if (stampName)
            annotation->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("Name"), PoDoFo::PdfName(stampName));
        else
            setPictureAppearance(document, *annotation, picture);
        describe(*annotation, title, contents, color);
        annotation->SetFlags(PoDoFo::ePdfAnnotationFlags_Print);
        return true;
    });
}

}  // namespace zv
