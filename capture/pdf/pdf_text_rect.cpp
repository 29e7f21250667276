#include "capture/pdf/pdf_text_rect.h"

#include <memory>
#include <vector>

#include <QFile>
#include <QRectF>
#include <QScopeGuard>
#include <QSizeF>
#include <QTransform>

#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "capture/pdf/pdf_files.h"
#include "capture/pdf/pdf_page_operations.h"
#include "forms/layout_control_rules.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/frames/stack_split.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

// Maps a point of the page as it is shown (points upwards from the lower left corner of the
// shown page) into the page's own coordinates, for a page of that width and height (its box
// before the rotation) that is shown turned clockwise by `rotation`.
QTransform shownToPageSpace(int rotation, double width, double height)
{
    switch (rotation) {
    case 90:
        return QTransform(0, 1, -1, 0, width, 0);
    case 180:
        return QTransform(-1, 0, 0, -1, width, height);
    case 270:
        return QTransform(0, -1, 1, 0, 0, height);
    default:
        return {};
    }
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

// Draws the rectangle's outline in red, 1.1 points wide, onto the first page of the file and
// saves it in place; false when it cannot be read, has no page or cannot be written.
bool drawCheckRectangle(const QString& fileName, int relative, const TRect& rect)
{
    try {
        const TQpdfFile file = OpenQpdfFile(fileName);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*file.pdf).getAllPages();
        if (pages.empty())
            return false;
        QPDFPageObjectHelper& page = pages.front();
        const QPDFObjectHandle::Rectangle box = page.getCropBox().getArrayAsRectangle();
        const QRectF pageBox = QRectF(QPointF(box.llx, box.lly), QPointF(box.urx, box.ury)).normalized();
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        const int rotation = NormalisedPageRotation(rotate.isInteger() ? rotate.getIntValueAsInt() : 0);
        const bool turned = rotation == 90 || rotation == 270;
        const QSizeF shown = turned ? pageBox.size().transposed() : pageBox.size();
        const TRect r = TImageListItem::RelativeRectToPixel(rect, int(shown.width()), int(shown.height()), relative);
        const QTransform toPage = shownToPageSpace(rotation, pageBox.width(), pageBox.height())
                                  * QTransform::fromTranslate(pageBox.left(), pageBox.top());
        const QByteArray outline = "Q\nq\n" + number(toPage.m11()) + ' ' + number(toPage.m12()) + ' '
                                   + number(toPage.m21()) + ' ' + number(toPage.m22()) + ' ' + number(toPage.dx())
                                   + ' ' + number(toPage.dy()) + " cm\n1 0 0 RG 1.10 w [] 0 d 0 J 0 j\n"
                                   + number(r.Left) + ' ' + number(r.Bottom) + ' ' + number(r.Right - r.Left) + ' '
                                   + number(r.Top - r.Bottom) + " re S\nQ\n";
        // The page's own content keeps its graphics state to itself.
        page.addPageContents(QPDFObjectHandle::newStream(file.pdf.get(), "q\n"), true);
        page.addPageContents(QPDFObjectHandle::newStream(file.pdf.get(), outline.toStdString()), false);
        return SaveQpdfFile(*file.pdf, fileName);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QString PdfTextInRect(const Poppler::Page& page, const TRect& rect, int relative)
{
    const QSizeF size = page.pageSizeF();
    const TRect r = TImageListItem::RelativeRectToPixel(rect, int(size.width()), int(size.height()), relative);
    // Poppler measures downwards from the top edge.
    const QRectF area(r.Left, size.height() - r.Top, r.Right - r.Left, r.Top - r.Bottom);
    // An empty area would read as the whole page.
    if (area.isEmpty())
        return {};
    return page.text(area).trimmed();
}

QString PdfTextFromRect(const QString& fileName, int page, const TRect& rect, int relative, bool showCheck)
{
    QString text;
    {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
        if (!document || document->isLocked())
            return {};
        const int pageCount = document->numPages();
        if (page < 0)
            page = pageCount + 1 + page;
        if (page < 1 || page > pageCount)
            return {};
        if (const std::unique_ptr<Poppler::Page> pdfPage = document->page(page - 1))
            text = PdfTextInRect(*pdfPage, rect, relative);
    }
    if (showCheck)
        ShowTextRectCheck(fileName, text, page, relative, rect);
    return text;
}

void ShowTextRectCheck(const QString& fileName, const QString& text, int page, int relative, const TRect& rect)
{
    QString checkFile = GetProgramTempDir() + QString::fromLatin1(kTextRectCheckFileName);
    MakeFileNameUnique(checkFile);
    const auto removeCheckFile = qScopeGuard([&checkFile] { QFile::remove(checkFile); });
    if (ExtractPdfPages(fileName, checkFile, QString::number(page)) && !drawCheckRectangle(checkFile, relative, rect))
        WriteErrorLog(SafeFormat(LoadResString(rsOcrNotSaved), {checkFile}));
    ShellOpenFile(checkFile, true);
    MessageDlgFull(nullptr, LoadResString(rsLayMacro), LoadResString(rsTextRectCheckText), text, {},
                   TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbOK,
                   kTextRectCheckHelpContext, LoadResString(rsTextRectCheckDetail));
}

QString TextFromRectByParams(const QStringList& params, const TTextFromRectReader& reader)
{
    TTextFromRectCall call;
    call.fileName = MacroToken(params, 1);
    const QString& page = MacroToken(params, 2);
    call.page = page.compare(QLatin1String("StackScanPage"), Qt::CaseInsensitive) == 0 ? StackScanPageNo()
                                                                                       : StrToInt(page);
    call.rect.Left = MacroIntToken(params, 3);
    call.rect.Right = MacroIntToken(params, 4);
    call.rect.Bottom = MacroIntToken(params, 5);
    call.rect.Top = MacroIntToken(params, 6);
    call.relative = MacroUnitToken(MacroToken(params, 7), kRectPoints);
    call.showCheck = params.size() > 10 && params.at(10) == QLatin1String("1");
    QString text = reader(call);
    if (params.size() == 10 && !params.at(8).isEmpty())
        text.replace(params.at(8), params.at(9), Qt::CaseInsensitive);
    return text;
}

QString PdfTextFromRectParams(const QStringList& params)
{
    return TextFromRectByParams(params, [](const TTextFromRectCall& call) {
        return PdfTextFromRect(call.fileName, call.page, call.rect, call.relative, call.showCheck);
    });
}

}  // namespace zv
