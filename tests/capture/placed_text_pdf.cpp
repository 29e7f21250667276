#include "tests/capture/placed_text_pdf.h"

#include <string>

#include <QFile>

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
        std::string content;
        for (const PlacedText& text : page.texts)
            content += "BT /F1 " + std::to_string(text.size) + " Tf " + std::to_string(text.x) + ' '
                       + std::to_string(text.y) + " Td (" + text.text.toStdString() + ") Tj ET\n";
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

}  // namespace zv::test
