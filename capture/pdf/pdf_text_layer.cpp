#include "capture/pdf/pdf_text_layer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QRectF>
#include <QSizeF>

#include <podofo/podofo.h>
#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>

#include "capture/pdf/pdf_files.h"
#include "foundation/files/file_contents.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

// OcrOmniOpt's values that decide the rotation check without looking at the producer.
constexpr int kRotationCheckOff = 0;
constexpr int kRotationCheckOn = 10;
// Where the whole text of a page goes without positions: so far right of the left edge and
// below the top, in this size.
constexpr double kPlainTextMargin = 20;
constexpr double kPlainTextSize = 12;
constexpr double kSmallestTextSize = 1;
// Helvetica's ascender and descender (parts of its size): a text reader makes the box of a word
// in it from them, so a word drawn at the source box's height over their sum, its baseline the
// descender above the box's bottom, is found in the box it had.
constexpr double kLayerFontAscent = 0.718;
constexpr double kLayerFontDescent = 0.207;

[[noreturn]] void raiseNotOpened(const QString& fileName)
{
    throw EZeError(SafeFormat(LoadResString(rsOcrNotOpened), {fileName}));
}

// The page's size before its rotation.
QSizeF unturnedSize(const Poppler::Page& page)
{
    const int rotation = PdfPageRotation(page);
    return rotation == 90 || rotation == 270 ? page.pageSizeF().transposed() : page.pageSizeF();
}

// The page's visible box (its crop box, else its media box) in its own coordinates.
PoDoFo::PdfRect visibleBox(const PoDoFo::PdfPage& page)
{
    const PoDoFo::PdfRect crop = page.GetCropBox();
    return crop.GetWidth() > 0 && crop.GetHeight() > 0 ? crop : page.GetMediaBox();
}

bool isPortrait(double width, double height)
{
    return height > width;
}

PoDoFo::PdfString pdfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(utf8.constData()));
}

// One word of a source page: its box (points from the page's lower left corner, in the page's
// own coordinates, before its rotation), its text and whether a blank follows it on its line.
struct SourceWord {
    double left = 0;
    double bottom = 0;
    double width = 0;
    double height = 0;
    QString text;
    bool spaceAfter = false;
};

std::vector<SourceWord> wordsOf(const Poppler::Page& page)
{
    // Read against the page's rotation, the words come in the page's own coordinates.
    const auto unturn =
        static_cast<Poppler::Page::Rotation>(NormalisedPageRotation(360 - PdfPageRotation(page)) / 90);
    const double height = unturnedSize(page).height();
    std::vector<SourceWord> words;
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList(unturn)) {
        const QRectF bounds = box->boundingBox();
        words.push_back({bounds.left(), height - bounds.bottom(), bounds.width(), bounds.height(), box->text(),
                         box->hasSpaceAfter()});
    }
    return words;
}

// The whole text of the page with its line breaks.
QString plainTextOf(const Poppler::Page& page)
{
    // The shown page's area: an empty area leaves out the text of pages turned by 270 degrees.
    return page.text(QRectF(QPointF(0, 0), page.pageSizeF()));
}

bool rotationCheckApplies(int ocrOmniOpt, const QString& targetProducer)
{
    if (ocrOmniOpt == kRotationCheckOff)
        return false;
    return ocrOmniOpt == kRotationCheckOn || targetProducer == QLatin1String(kPdfProducer);
}

QString producerOf(const PoDoFo::PdfMemDocument& document)
{
    const PoDoFo::PdfInfo* info = document.GetInfo();
    return info ? QString::fromStdString(info->GetProducer().GetStringUtf8()) : QString();
}

void drawPositioned(PoDoFo::PdfPainter& painter, PoDoFo::PdfFont& font, const std::vector<SourceWord>& words,
                    const PoDoFo::PdfRect& box, const std::optional<int>& textAngle)
{
    for (const SourceWord& word : words) {
        if (word.text.trimmed().isEmpty())
            continue;
        // The word fills its box: its height by the size, its width by the horizontal scale. A
        // blank after it keeps it apart from the next word on its line.
        const double size = std::max(word.height / (kLayerFontAscent + kLayerFontDescent), kSmallestTextSize);
        font.SetFontSize(float(size));
        font.SetFontScale(100);
        const double naturalWidth = font.GetFontMetrics()->StringWidth(pdfText(word.text));
        font.SetFontScale(float(naturalWidth > 0 && word.width > 0 ? 100 * word.width / naturalWidth : 100));
        painter.SetFont(&font);
        const PoDoFo::PdfString text = pdfText(word.spaceAfter ? word.text + u' ' : word.text);
        const double baseline = word.bottom + kLayerFontDescent * size;
        if (!textAngle) {
            painter.DrawText(box.GetLeft() + word.left, box.GetBottom() + baseline, text);
            continue;
        }
        const double radians = *textAngle * std::numbers::pi / 180;
        // Quarter turns come out exact, not as a trace of rounding.
        const double cosine = std::round(std::cos(radians) * 1e9) / 1e9;
        const double sine = std::round(std::sin(radians) * 1e9) / 1e9;
        painter.Save();
        painter.SetTransformationMatrix(cosine, sine, -sine, cosine, box.GetLeft() + box.GetWidth() - baseline,
                                        box.GetBottom() + word.left);
        painter.DrawText(0, 0, text);
        painter.Restore();
    }
}

void drawPlain(PoDoFo::PdfPainter& painter, PoDoFo::PdfFont& font, QString text, const PoDoFo::PdfRect& box)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    font.SetFontSize(float(kPlainTextSize));
    font.SetFontScale(100);
    painter.SetFont(&font);
    painter.DrawMultiLineText(box.GetLeft() + kPlainTextMargin, box.GetBottom(), box.GetWidth() - kPlainTextMargin,
                              box.GetHeight() - kPlainTextMargin, pdfText(text), PoDoFo::ePdfAlignment_Left,
                              PoDoFo::ePdfVerticalAlignment_Top, false, false);
}

// Writes the document as the file, its streams compressed; false when it cannot.
bool saveCompressed(PoDoFo::PdfMemDocument& document, const QString& fileName)
{
    try {
        PoDoFo::PdfRefCountedBuffer buffer;
        PoDoFo::PdfOutputDevice device(&buffer);
        document.Write(&device);
        TQpdfFile file;
        file.bytes = QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
        file.pdf = std::make_unique<QPDF>();
        file.pdf->setSuppressWarnings(true);
        file.pdf->processMemoryFile(QFile::encodeName(fileName).constData(), file.bytes.constData(),
                                    size_t(file.bytes.size()));
        return SaveQpdfFile(*file.pdf, fileName);
    } catch (const PoDoFo::PdfError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TTextLayerTurn TextLayerTurn(int sourceRotation, bool sourcePortrait, int targetRotation, bool targetPortrait)
{
    const int d = targetRotation - sourceRotation;
    const int k = int(std::nearbyint(d / 90.0));
    const bool differ = sourcePortrait != targetPortrait;
    const bool odd = k % 2 != 0;
    if (odd && differ)
        return {d, std::nullopt};
    if (odd)
        return {d, d};
    if (k == 0 && differ)
        return {90, 90};
    if (k != 0 && differ)
        return {d, k * 90 + 90};
    return {};
}

void CopyPdfTextLayer(const QString& sourceFile, const QString& targetFile, bool withPositions, bool checkRotation,
                      int firstPage, const TConfiguration& settings)
{
    firstPage = std::max(firstPage, 1);
    QByteArray sourceBytes;
    std::unique_ptr<Poppler::Document> source;
    if (ReadFileToAnsiString(sourceFile, sourceBytes))
        source = Poppler::Document::loadFromData(sourceBytes);
    if (!source || source->isLocked())
        raiseNotOpened(sourceFile);
    const int sourcePages = source->numPages();

    QuietPoDoFo();
    QByteArray targetBytes;
    PoDoFo::PdfMemDocument target;
    try {
        if (!ReadFileToAnsiString(targetFile, targetBytes))
            raiseNotOpened(targetFile);
        target.LoadFromBuffer(targetBytes.constData(), long(targetBytes.size()));
    } catch (const PoDoFo::PdfError&) {
        raiseNotOpened(targetFile);
    }
    const int targetPages = target.GetPageCount();

    try {
        TTextLayerTurn turn;
        if (checkRotation && sourcePages > 0 && targetPages > 0
            && rotationCheckApplies(settings.OcrOmniOpt, producerOf(target))) {
            const std::unique_ptr<Poppler::Page> first = source->page(0);
            const PoDoFo::PdfPage* targetFirst = target.GetPage(0);
            if (!first || !targetFirst)
                raiseNotOpened(first ? targetFile : sourceFile);
            const QSizeF sourceSize = unturnedSize(*first);
            const PoDoFo::PdfRect targetBox = visibleBox(*targetFirst);
            turn = TextLayerTurn(PdfPageRotation(*first), isPortrait(sourceSize.width(), sourceSize.height()),
                                 NormalisedPageRotation(targetFirst->GetRotation()),
                                 isPortrait(targetBox.GetWidth(), targetBox.GetHeight()));
        }
        if (targetPages < firstPage + sourcePages - 1)
            throw EZeError(LoadResString(rsTextLayerInvalidPageNumber));

        PoDoFo::PdfFont* font = CreateTextLayerFont(target, false);
        for (int i = 1; i <= sourcePages; ++i) {
            const std::unique_ptr<Poppler::Page> sourcePage = source->page(i - 1);
            PoDoFo::PdfPage* page = target.GetPage(firstPage + i - 2);
            if (!sourcePage || !page)
                raiseNotOpened(sourcePage ? targetFile : sourceFile);
            // The chosen rotation replaces the page's own rather than adding to it: where it equals
            // the text angle, the words drawn turned by that angle stand upright on the page as
            // shown; added to a page that is turned already, it would turn them with it.
            if (turn.pageRotation)
                page->SetRotation(NormalisedPageRotation(*turn.pageRotation));
            const PoDoFo::PdfRect box = visibleBox(*page);
            // The words stand in the page's own coordinates, whatever state its content leaves.
            IsolatePageContent(*page);
            PoDoFo::PdfPainter painter;
            painter.SetPage(page);
            painter.SetTextRenderingMode(PoDoFo::ePdfTextRenderingMode_Invisible);
            if (withPositions)
                drawPositioned(painter, *font, wordsOf(*sourcePage), box, turn.textAngle);
            else
                drawPlain(painter, *font, plainTextOf(*sourcePage), box);
            painter.FinishPage();
        }
        if (!saveCompressed(target, targetFile))
            throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {targetFile}));
    } catch (const PoDoFo::PdfError& error) {
        // PoDoFo names only its error code: the log keeps it, the user learns what failed.
        WriteErrorLog(targetFile + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {targetFile}));
    }
}

}  // namespace zv
