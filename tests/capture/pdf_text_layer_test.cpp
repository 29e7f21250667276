#include "capture/pdf/pdf_text_layer.h"

#include <QFileInfo>

#include "capture/pdf/pdf_text_rect.h"
#include "capture/text/file_converter.h"
#include "foundation/files/file_contents.h"
#include "tests/capture/placed_text_pdf.h"
#include "tests/capture/text_support.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/error_message.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const QString kOwnProducer = QStringLiteral("Zevara (QuickPDF)");

TRect lrbt(int left, int right, int bottom, int top)
{
    return TRect{left, top, right, bottom};
}

class PdfTextLayerTest : public test::TextTest {
protected:
    PdfTextLayerTest()
    {
        source = path(QStringLiteral("erkannt.pdf"));
        test::writePlacedTextPdf(source, {{{{20, 250, QStringLiteral("Rechnung")}, {120, 40, QStringLiteral("Betrag")}}},
                                          {{{20, 250, QStringLiteral("Anlage")}}}});
    }

    // A target of empty pages of 200 x 300 points, their content leaving the graphics state
    // `leftover` set.
    QString emptyTarget(const QString& name, int pages, int rotation = 0, const QString& producer = {},
                        const std::string& leftover = {})
    {
        const QString fileName = path(name);
        const test::PlacedTextPage page{{}, rotation, {200, 300}, leftover};
        test::writePlacedTextPdf(fileName, std::vector<test::PlacedTextPage>(size_t(pages), page), producer);
        return fileName;
    }

    // The text of the file's page in the rectangle (points, upwards from the shown page's bottom).
    static QString textAt(const QString& fileName, int page, const TRect& rect)
    {
        return PdfTextFromRect(fileName, page, rect, kRectPoints, false).simplified();
    }

    QString source;
};

// The turns of the first pages' rotations and orientations.
TEST(TextLayerTurnTest, RotationCompensation)
{
    const struct {
        int sourceRotation;
        bool sourcePortrait;
        int targetRotation;
        bool targetPortrait;
        TTextLayerTurn turn;
    } cases[] = {
        {0, true, 90, false, {90, std::nullopt}},
        {0, true, 90, true, {90, 90}},
        {270, true, 0, true, {-270, -270}},
        {90, false, 0, true, {-90, std::nullopt}},
        {0, true, 0, false, {90, 90}},
        {0, true, 180, false, {180, 270}},
        {180, true, 0, false, {-180, -90}},
        {0, true, 180, true, {}},
        {0, true, 0, true, {}},
        {90, false, 90, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceRotation << ' ' << c.sourcePortrait << ' ' << c.targetRotation
                                        << ' ' << c.targetPortrait);
        EXPECT_EQ(TextLayerTurn(c.sourceRotation, c.sourcePortrait, c.targetRotation, c.targetPortrait), c.turn);
    }
}

// Every word lands invisibly where it stood, on the target pages from the first page on, also
// on pages whose content leaves a matrix, a clip or a colour set; the target is written
// compressed, its pages' rotations kept.
TEST_F(PdfTextLayerTest, WordsLandAtTheirPositionsFromTheFirstPageOn)
{
    const struct {
        int firstPage;
        int rechnungPage;  // where the source's first page went
        std::string leftover = {};
    } cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {1, 1, "2 0 0 2 0 0 cm"}, {2, 2, "0.5 0 0 0.5 30 40 cm 0 0 50 50 re W n 1 0 0 rg"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstPage << ' ' << c.leftover);
        const QString target = emptyTarget(QStringLiteral("archiv%1.pdf").arg(++n), 3, 0, {}, c.leftover);
        CopyPdfTextLayer(source, target, true, true, c.firstPage);
        EXPECT_EQ(textAt(target, c.rechnungPage, lrbt(10, 110, 240, 270)), QStringLiteral("Rechnung"));
        EXPECT_EQ(textAt(target, c.rechnungPage, lrbt(110, 190, 30, 60)), QStringLiteral("Betrag"));
        EXPECT_EQ(textAt(target, c.rechnungPage + 1, lrbt(10, 110, 240, 270)), QStringLiteral("Anlage"));
        EXPECT_EQ(textAt(target, c.rechnungPage == 1 ? 3 : 1, lrbt(0, 200, 0, 300)), QString());
        const QList<QByteArray> contents = test::pdfPageContents(target);
        ASSERT_EQ(contents.size(), 3);
        EXPECT_TRUE(contents[c.rechnungPage - 1].contains("3 Tr"));
        EXPECT_FALSE(test::readBytes(target).contains("Tj")) << "content not compressed";
        EXPECT_EQ(test::pdfPageRotations(target), (QList<int>{0, 0, 0}));

        QString text;
        GetDocumentFileText(target, text, true);
        for (const char* word : {"Rechnung", "Betrag", "Anlage"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(word))) << word << ' ' << text.toStdString();
    }
}

// Each word is found again in the box it had and stays a word of its own, also in lines set
// narrow and tight, whose words in Helvetica at their boxes' height would run into each other.
TEST_F(PdfTextLayerTest, WordsKeepTheirBoxesAndStayApart)
{
    const QString narrow = path(QStringLiteral("schmal.pdf"));
    test::writePlacedTextPdf(narrow, {{{{20, 250, QStringLiteral("Summe EUR 10"), 11, 80},
                                        {20, 200, QStringLiteral("Rechnungsnummer RE-123 vom 1.2.2024"), 9, 60},
                                        {20, 150, QStringLiteral("Betrag"), 14}}}});
    const QString target = emptyTarget(QStringLiteral("archiv.pdf"), 1);
    CopyPdfTextLayer(narrow, target, true, false, 1);

    const std::vector<test::ReadWord> before = test::pdfWords(narrow, 1);
    const std::vector<test::ReadWord> after = test::pdfWords(target, 1);
    ASSERT_EQ(before.size(), 8u);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].text.toStdString());
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_NEAR(after[i].box.left(), before[i].box.left(), 0.1);
        EXPECT_NEAR(after[i].box.right(), before[i].box.right(), 0.1);
        EXPECT_NEAR(after[i].box.top(), before[i].box.top(), 0.1);
        EXPECT_NEAR(after[i].box.bottom(), before[i].box.bottom(), 0.1);
    }
    EXPECT_EQ(textAt(target, 1, lrbt(10, 190, 240, 270)), QStringLiteral("Summe EUR 10"));
    QString text;
    GetDocumentFileText(target, text, true);
    EXPECT_TRUE(text.contains(QStringLiteral("Rechnungsnummer RE-123 vom 1.2.2024"))) << text.toStdString();
}

// Without positions a page's whole text goes below the top left corner, line by line.
TEST_F(PdfTextLayerTest, WithoutPositionsTheTextStartsAtTheTopLeft)
{
    const QString target = emptyTarget(QStringLiteral("archiv.pdf"), 2);
    CopyPdfTextLayer(source, target, false, false, 1);
    EXPECT_EQ(textAt(target, 1, lrbt(15, 200, 240, 285)), QStringLiteral("Rechnung Betrag"));
    EXPECT_EQ(textAt(target, 1, lrbt(0, 200, 0, 240)), QString());
    EXPECT_EQ(textAt(target, 1, lrbt(0, 15, 0, 300)), QString());
    EXPECT_EQ(textAt(target, 2, lrbt(15, 200, 240, 285)), QStringLiteral("Anlage"));
    EXPECT_TRUE(test::pdfPageContents(target).at(0).contains("3 Tr"));
}

// A source page turned against a target page of the same orientation: with the rotation check
// (by OcrOmniOpt and the target's producer) the target page gets the rotation chosen (set, not
// added to its own) and the text is drawn turned onto it; without, it is drawn upright. Shown,
// the word reads from left to right at the place it had in the source page's own coordinates.
TEST_F(PdfTextLayerTest, RotationCheckByOptionAndProducer)
{
    const struct {
        int ocrOmniOpt;
        QString producer;
        bool checkRotation;
        int rotation;  // of the target page afterwards
        int sourceRotation = 270;
        int targetRotation = 0;
    } cases[] = {
        {2, kOwnProducer, true, 90},
        {10, QStringLiteral("Scanner"), true, 90},
        {2, QStringLiteral("Scanner"), true, 0},
        {0, kOwnProducer, true, 0},
        {10, kOwnProducer, false, 0},
        {10, QStringLiteral("Scanner"), true, 90, 0, 90},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ocrOmniOpt << ' ' << c.producer.toStdString() << ' ' << c.checkRotation
                                        << ' ' << c.sourceRotation << ' ' << c.targetRotation);
        TConfiguration settings;
        settings.OcrOmniOpt = c.ocrOmniOpt;
        const QString turned = path(QStringLiteral("quer%1.pdf").arg(++n));
        test::writePlacedTextPdf(turned, {{{{20, 150, QStringLiteral("Drehung")}}, c.sourceRotation}});
        const QString target = emptyTarget(QStringLiteral("ziel%1.pdf").arg(n), 1, c.targetRotation, c.producer);
        CopyPdfTextLayer(turned, target, true, c.checkRotation, 1, settings);
        EXPECT_EQ(test::pdfPageRotations(target), QList<int>{c.rotation});
        EXPECT_EQ(textAt(target, 1, lrbt(10, 120, 140, 170)), QStringLiteral("Drehung"));
        const std::vector<test::ReadWord> words = test::pdfWords(target, 1);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_TRUE(words[0].leftToRight);
        EXPECT_GT(words[0].box.width(), words[0].box.height());
    }
}

// Failures leave the target as it was.
TEST_F(PdfTextLayerTest, FailuresLeaveTheTargetUnchanged)
{
    const QString short1 = emptyTarget(QStringLiteral("kurz.pdf"), 1);
    const QString three = emptyTarget(QStringLiteral("drei.pdf"), 3);
    const QString broken = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4 kaputt");
    const QString missing = path(QStringLiteral("fehlt.pdf"));
    // A page tree that counts one page and holds none.
    const QString noPage = makeFile(QStringLiteral("leer.pdf"),
                                    "%PDF-1.4\n"
                                    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                    "2 0 obj\n<< /Type /Pages /Kids [] /Count 1 >>\nendobj\n"
                                    "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \n"
                                    "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n110\n%%EOF\n");
    // The rotation check reads the first pages.
    TConfiguration settings;
    settings.OcrOmniOpt = 10;
    const struct {
        QString source;
        QString target;
        int firstPage;
        QString error;
    } cases[] = {
        {source, short1, 1, QStringLiteral("ungültige Seitenzahl")},
        {source, three, 3, QStringLiteral("ungültige Seitenzahl")},
        {missing, three, 1, missing + QStringLiteral(" konnte nicht geöffnet werden.")},
        {broken, three, 1, broken + QStringLiteral(" konnte nicht geöffnet werden.")},
        {source, broken, 1, broken + QStringLiteral(" konnte nicht geöffnet werden.")},
        {source, missing, 1, missing + QStringLiteral(" konnte nicht geöffnet werden.")},
        {source, noPage, 1, noPage + QStringLiteral(" konnte nicht geöffnet werden.")},
        {noPage, three, 1, noPage + QStringLiteral(" konnte nicht geöffnet werden.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        const QByteArray before = QFileInfo::exists(c.target) ? test::readBytes(c.target) : QByteArray();
        EXPECT_EQ(test::errorOf([&] { CopyPdfTextLayer(c.source, c.target, true, true, c.firstPage, settings); }),
                  c.error);
        EXPECT_EQ(QFileInfo::exists(c.target) ? test::readBytes(c.target) : QByteArray(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
}  // namespace zv
