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

    // A target of empty pages of 200 x 300 points.
    QString emptyTarget(const QString& name, int pages, int rotation = 0, const QString& producer = {})
    {
        const QString fileName = path(name);
        test::writePlacedTextPdf(fileName, std::vector<test::PlacedTextPage>(size_t(pages), {{}, rotation}), producer);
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

// Every word lands invisibly where it stood, on the target pages from the first page on; the
// target is written compressed, its pages' images and sizes kept.
TEST_F(PdfTextLayerTest, WordsLandAtTheirPositionsFromTheFirstPageOn)
{
    const struct {
        int firstPage;
        int rechnungPage;  // where the source's first page went
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstPage);
        const QString target = emptyTarget(QStringLiteral("archiv%1.pdf").arg(c.firstPage), 3);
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
// (by OcrOmniOpt and the target's producer) the target page is turned and the text drawn turned
// onto it, so that it stands where and how it stood; without, it is drawn upright where it stood.
TEST_F(PdfTextLayerTest, RotationCheckByOptionAndProducer)
{
    const QString turned = path(QStringLiteral("quer.pdf"));
    test::writePlacedTextPdf(turned, {{{{20, 150, QStringLiteral("Drehung")}}, 270}});
    const struct {
        int ocrOmniOpt;
        QString producer;
        bool checkRotation;
        int rotation;  // of the target page afterwards
    } cases[] = {
        {2, kOwnProducer, true, 90},
        {10, QStringLiteral("Scanner"), true, 90},
        {2, QStringLiteral("Scanner"), true, 0},
        {0, kOwnProducer, true, 0},
        {10, kOwnProducer, false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ocrOmniOpt << ' ' << c.producer.toStdString() << ' ' << c.checkRotation);
        TConfiguration settings;
        settings.OcrOmniOpt = c.ocrOmniOpt;
        const QString target = emptyTarget(QStringLiteral("ziel%1.pdf").arg(++n), 1, 0, c.producer);
        CopyPdfTextLayer(turned, target, true, c.checkRotation, 1, settings);
        EXPECT_EQ(test::pdfPageRotations(target), QList<int>{c.rotation});
        // Shown, the word reads from left to right at the same place either way.
        EXPECT_EQ(textAt(target, 1, lrbt(10, 120, 140, 170)), QStringLiteral("Drehung"));
    }
}

// Failures leave the target as it was.
TEST_F(PdfTextLayerTest, FailuresLeaveTheTargetUnchanged)
{
    const QString short1 = emptyTarget(QStringLiteral("kurz.pdf"), 1);
    const QString three = emptyTarget(QStringLiteral("drei.pdf"), 3);
    const QString broken = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4 kaputt");
    const QString missing = path(QStringLiteral("fehlt.pdf"));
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        const QByteArray before = QFileInfo::exists(c.target) ? test::readBytes(c.target) : QByteArray();
        EXPECT_EQ(test::errorOf([&] { CopyPdfTextLayer(c.source, c.target, true, true, c.firstPage); }), c.error);
        EXPECT_EQ(QFileInfo::exists(c.target) ? test::readBytes(c.target) : QByteArray(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
}  // namespace zv
