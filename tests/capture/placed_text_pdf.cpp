#include "tests/capture/placed_text_pdf.h"

#include <memory>
#include <string>

#include <QColor>
#include <QFile>
#include <QImage>

#include <poppler/qt6/poppler-qt6.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace zv::test {

void writePlacedTextPdf(const QString& fileName, const std::vector<PlacedTextPage>& pages, const QString& producer)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper document(pdf);
    for (const PlacedTextPage& page : pages) {
        std::string content = page.leftover.empty() ? std::string() : page.leftover + '\n';
        for (const PlacedText& text : page.texts)
            content += "BT /F1 " + std::to_string(text.size) + " Tf " + std::to_string(text.scale) + " Tz "
                       + std::to_string(text.x) + ' ' + std::to_string(text.y) + " Td (" + text.text.toStdString()
                       + ") Tj ET\n";
        QPDFObjectHandle dict = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 " + std::to_string(page.size.width()) + ' '
            + std::to_string(page.size.height())
            + "] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
        dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        if (page.rotation != 0)
            dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(page.rotation));
        document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
    }
    if (!producer.isEmpty()) {
        QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
        pdf.getTrailer().replaceKey("/Info", info);
    }
    QPDFWriter writer(pdf, QFile::encodeName(fileName).constData());
    writer.write();
}

QList<int> pdfPageRotations(const QString& fileName)
{
    QList<int> rotations;
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(fileName).constData());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
            rotations << (rotate.isInteger() ? rotate.getIntValueAsInt() : 0);
        }
    } catch (const std::exception&) {
        return {};
    }
    return rotations;
}

std::vector<ReadWord> pdfWords(const QString& fileName, int page)
{
    std::vector<ReadWord> words;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    const std::unique_ptr<Poppler::Page> pdfPage = document ? document->page(page - 1) : nullptr;
    if (!pdfPage)
        return words;
    for (const std::unique_ptr<Poppler::TextBox>& box : pdfPage->textList()) {
        const bool leftToRight =
            box->text().size() < 2 || box->charBoundingBox(1).left() > box->charBoundingBox(0).left();
        words.push_back({box->text(), box->boundingBox(), leftToRight});
    }
    return words;
}

OpenedPdf readOpenedPdf(const QString& fileName)
{
    OpenedPdf opened;
    opened.fileName = fileName;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    const std::unique_ptr<Poppler::Page> page = document ? document->page(0) : nullptr;
    if (!page)
        return opened;
    opened.pages = document->numPages();
    opened.text = page->text(QRectF(QPointF(0, 0), page->pageSizeF())).simplified();
    const QImage image = page->renderToImage(72, 72);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                opened.red |= QRect(x, y, 1, 1);
        }
    return opened;
}

}  // namespace zv::test
