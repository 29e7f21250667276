/*
 * Builds small PDF files for the scanning tests and reads them back. Writing goes through qpdf:
 * each test image becomes grey samples or encoded data, then an image object, then a drawing
 * command in its page's content stream. Reading takes two independent routes, poppler for the
 * words and qpdf for the raw drawing commands. A separate pair makes an image with a dark band and
 * later tells from strip brightness whether it still stands upright.
 */
#include "tests/scanning/pdf_pages.h"

#include <memory>
#include <string>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace zv::test {

namespace {

std::string samplesOf(const QImage& image, PdfImageKind kind)
{
    // QImageWriter writes through the buffer into the byte array, so the result is a complete JPEG
    // file, which DCTDecode takes as it is.
    if (kind == PdfImageKind::Jpeg) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(image.convertToFormat(QImage::Format_Grayscale8));
        return bytes.toStdString();
    }
    if (kind == PdfImageKind::Undecodable)
        return std::string(64, '\x55');
    const QImage converted =
        image.convertToFormat(kind == PdfImageKind::Mono ? QImage::Format_Mono : QImage::Format_Grayscale8,
                              Qt::ThresholdDither);
    // PDF rows are packed to whole bytes, while Qt pads each scan line to four. A mono image 10
    // pixels wide gives (10 + 7) / 8 = 2 bytes here, a grey one 10 bytes although Qt's line takes
    // 12, so only this many bytes of each line are copied.
    const int rowBytes = kind == PdfImageKind::Mono ? (image.width() + 7) / 8 : image.width();
    std::string samples;
    for (int y = 0; y < converted.height(); ++y) {
        const auto* line = reinterpret_cast<const char*>(converted.constScanLine(y));
        std::string row(line, size_t(rowBytes));
        // Qt's mono images take index 0 for whichever colour came first; PDF grey 0 is black.
        if (kind == PdfImageKind::Mono && qGray(converted.color(0)) > 128)
            for (char& c : row)
                c = char(~c);
        samples += row;
    }
    return samples;
}

QPDFObjectHandle imageObject(QPDF& pdf, const PdfTestImage& image)
{
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, samplesOf(image.image, image.kind));
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.image.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.image.height()));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(image.kind == PdfImageKind::Mono ? 1 : 8));
    // Jpeg and Undecodable data carry a filter name because their bytes count as already encoded.
    // Grey and Mono samples are raw and get none here.
    if (image.kind == PdfImageKind::Jpeg || image.kind == PdfImageKind::Undecodable) {
        dict.replaceKey("/Filter", QPDFObjectHandle::newName(image.kind == PdfImageKind::Jpeg ? "/DCTDecode"
                                                                                                : "/CCITTFaxDecode"));
        // Keeps the writer from decoding or recompressing the stream, so the bytes reach the file
        // exactly as given, junk included.
        stream.setFilterOnWrite(false);
    }
    return stream;
}

}  // namespace

void writeTestPdf(const QString& fileName, const std::vector<PdfTestPage>& pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper document(pdf);
    for (const PdfTestPage& page : pages) {
        QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
        std::string content;
        // Images share the page width equally: two on a 200 point page get 100 each, the second
        // starting at x = 100. The lower bound of 1 avoids a division by zero on a page without
        // images.
        const double width = page.size.width() / std::max<size_t>(page.images.size(), 1);
        for (size_t i = 0; i < page.images.size(); ++i) {
            const std::string name = "/Im" + std::to_string(i + 1);
            xObjects.replaceKey(name, imageObject(pdf, page.images[i]));
            // PDF draws an image into a unit square, so the matrix scales it to its share of the
            // page. The q and Q pair restores the state, otherwise the scaling would add up over
            // the next images and the text.
            content += "q " + std::to_string(width) + " 0 0 " + std::to_string(page.size.height()) + ' '
                       + std::to_string(width * double(i)) + " 0 cm " + name + " Do Q\n";
        }
        QPDFObjectHandle resources = QPDFObjectHandle::parse(
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
        resources.replaceKey("/XObject", xObjects);
        if (!page.text.isEmpty())
            content += "BT /F1 12 Tf 10 40 Td (" + page.text.toStdString() + ") Tj ET\n";
        QPDFObjectHandle dict = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 "
                                                        + std::to_string(page.size.width()) + ' '
                                                        + std::to_string(page.size.height()) + "] >>");
        dict.replaceKey("/Resources", resources);
        dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        if (page.rotation != 0)
            dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(page.rotation));
        // The page must be an indirect object to enter the page tree; false appends it, so the
        // file keeps the order of the vector.
        document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
    }
    QPDFWriter writer(pdf, QFile::encodeName(fileName).constData());
    writer.write();
}

QStringList pdfPageTexts(const QString& fileName)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    if (!document)
        return {};
    QStringList texts;
    // Word by word: the text of a page turned by 270 degrees comes back empty as a whole.
    for (int i = 0; i < document->numPages(); ++i) {
        QStringList words;
        for (const std::unique_ptr<Poppler::TextBox>& word : document->page(i)->textList())
            words << word->text();
        // A page without words adds an empty string, so indexes in the list remain page numbers.
        texts << words.join(u' ');
    }
    return texts;
}

QList<QByteArray> pdfPageContents(const QString& fileName)
{
    QPDF pdf;
    // Unlike the poppler route, a file that cannot be opened ends in a qpdf exception here, not in
    // an empty list.
    pdf.processFile(fileName.toLocal8Bit().constData());
    QList<QByteArray> contents;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        Pl_Buffer buffer("contents");
        page.pipeContents(&buffer);
        // getBuffer hands over ownership, hence the unique_ptr; the QByteArray then takes its own
        // copy.
        std::unique_ptr<Buffer> bytes(buffer.getBuffer());
        contents << QByteArray(reinterpret_cast<const char*>(bytes->getBuffer()), qsizetype(bytes->getSize()));
    }
    return contents;
}

QImage markedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < height / 4; ++y)
        memset(image.scanLine(y), 0, size_t(width));
    return image;
}

bool isUpright(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Mean darkness of a rectangle, 0 for white and 255 for black, with the right and lower limits
    // excluded. An empty rectangle gives 0.
    const auto darkness = [&grey](int x0, int y0, int x1, int y1) {
        qint64 sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += 255 - grey.constScanLine(y)[x];
        return sum / std::max<qint64>(1, qint64(x1 - x0) * (y1 - y0));
    };
    const int w = grey.width();
    const int h = grey.height();
    const qint64 top = darkness(0, 0, w, h / 8);
    // The top eighth must be dark, while the bottom and both sides of the lower half must be
    // light. Turned by 90 degrees, the band covers only a quarter of the top strip, a mean of
    // about 63, and fails; an all-black image fails at the bottom.
    return top > 128 && darkness(0, h - h / 8, w, h) < 64 && darkness(0, h / 2, w / 8, h) < 64
           && darkness(w - w / 8, h / 2, w, h) < 64;
}

}  // namespace zv::test
