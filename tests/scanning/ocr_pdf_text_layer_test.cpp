#include "scanning/ocr/ocr_pdf_text_layer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRectF>

#include <podofo/podofo.h>
#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace zv {
namespace {

TEST(ImageTypeExtension, NamesTheFourTypes)
{
    const struct {
        int type;
        const char* extension;
    } cases[] = {{1, ".jpg"}, {2, ".bmp"}, {3, ".tif"}, {4, ".png"}, {0, ""}, {5, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageTypeExtension(c.type), QString::fromLatin1(c.extension)) << c.type;
}

// One content stream of a test page: its operators, compressed with a PNG predictor (as one row)
// or as the writer compresses.
struct ContentStream {
    std::string operators;
    bool predicted = false;
};

QPDFObjectHandle contentStream(QPDF& pdf, const ContentStream& content)
{
    if (!content.predicted)
        return QPDFObjectHandle::newStream(&pdf, content.operators);
    Pl_Buffer buffer("content");
    Pl_Flate flate("flate", &buffer, Pl_Flate::a_deflate);
    const std::string row = '\x02' + content.operators;  // PNG "Up" over no row above
    flate.write(reinterpret_cast<const unsigned char*>(row.data()), row.size());
    flate.finish();
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(std::shared_ptr<Buffer>(buffer.getBuffer()), QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::parse("<< /Predictor 12 /Columns "
                                                     + std::to_string(content.operators.size()) + " >>"));
    return stream;
}

// A PDF of one page of 200 x 300 points whose content is the streams, in that order.
QByteArray pageWithContent(const std::vector<ContentStream>& streams)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] /Resources << >> >>");
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    for (const ContentStream& stream : streams)
        contents.appendItem(contentStream(pdf, stream));
    page.replaceKey("/Contents", streams.size() == 1 ? contents.getArrayItem(0) : contents);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
    const std::unique_ptr<Buffer> buffer(writer.getBuffer());
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// The invisible text lands in its box, whatever graphics state the page's own content (one
// stream or several, compressed in any way) leaves set.
TEST(DrawInvisibleText, LandsInItsBoxWhateverThePageContentLeaves)
{
    const std::vector<ContentStream> contents[] = {
        {{"0 0 1 rg"}},
        {{"2 0 0 2 0 0 cm"}},
        {{"200 0 0 300 0 0 cm 0 0 0.1 0.1 re W n"}},
        {{"0.5 0 0 0.5 0 0 cm"}, {"4 0 0 4 0 0 cm"}},
        {{"2 0 0 2 0 0 cm", true}},
    };
    QuietPoDoFo();
    for (const std::vector<ContentStream>& content : contents) {
        SCOPED_TRACE(content.back().operators);
        const QByteArray bytes = pageWithContent(content);
        PoDoFo::PdfMemDocument document;
        document.LoadFromBuffer(bytes.constData(), long(bytes.size()));
        DrawInvisibleText(*document.GetPage(0), *CreateTextLayerFont(document, false), QStringLiteral("Hallo Welt"),
                          20, 30, 160, 240);
        PoDoFo::PdfRefCountedBuffer written;
        PoDoFo::PdfOutputDevice device(&written);
        document.Write(&device);

        const std::unique_ptr<Poppler::Document> drawn =
            Poppler::Document::loadFromData(QByteArray(written.GetBuffer(), qsizetype(device.GetLength())));
        ASSERT_TRUE(drawn);
        const std::vector<std::unique_ptr<Poppler::TextBox>> words = drawn->page(0)->textList();
        ASSERT_EQ(words.size(), 2u);
        // The box from the top left corner of the page.
        const QRectF box(20, 300 - 30 - 240, 160, 240);
        for (const std::unique_ptr<Poppler::TextBox>& word : words)
            EXPECT_TRUE(box.contains(word->boundingBox())) << word->text().toStdString();
        EXPECT_EQ(words[0]->text(), QStringLiteral("Hallo"));
        EXPECT_LT(words[0]->boundingBox().top() - box.top(), 10);
    }
}

}  // namespace
}  // namespace zv
