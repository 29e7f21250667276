#include <gtest/gtest.h>

#include <QFile>

#include "capture/pdf/pdf_api.h"
#include "capture/text/file_converter.h"
#include "capture/text/file_metadata.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/ze_error.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

class FileMetadataTest : public test::TextTest {};

// A GIF of two frames of one pixel each.
QByteArray twoFrameGif()
{
    const QByteArray frame("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    return QByteArray("GIF89a\x01\0\x01\0\x80\0\0", 13) + QByteArray("\0\0\0\xFF\xFF\xFF", 6) + frame + frame + "\x3B";
}

// Every string tag of every page, the OCR text tag among them, each after a blank; the
// converter puts one more blank in front.
TEST_F(FileMetadataTest, TiffTagTextHoldsEveryStringTag)
{
    const QString tiff = path(QStringLiteral("scan.tif"));
    test::writeTwoPageTiff(tiff);
    WriteTiffTextTag(tiff, QStringLiteral("Erkannter Text Ä"), 9);
    EXPECT_EQ(GetTiffTagText(tiff), QStringLiteral(" Erkannter Text Ä Seite zwei"));
    auto conv = converter(tiff);
    ASSERT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText(), QStringLiteral("  Erkannter Text Ä Seite zwei"));

    const QString damaged = makeFile(QStringLiteral("kaputt.tif"), "II*\0kein TIFF");
    EXPECT_THROW(GetTiffTagText(damaged), EZeError);
    EXPECT_FALSE(converter(damaged)->Execute(true, false));
    EXPECT_EQ(ui.errorLogLines().size(), 2) << "the reason and the file";
}

// Page counts by kind, and -1 for whatever cannot be counted.
TEST_F(FileMetadataTest, DocumentPageCounts)
{
    test::RestoreInstallPoints restore{"DocFileHooks"};
    const auto lines = [](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += "Zeile\r\n";
        return text;
    };
    const QString pdf = path(QStringLiteral("drei.pdf"));
    test::writePdf(pdf, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const QString locked = path(QStringLiteral("geschuetzt.pdf"));
    test::writePdf(locked, {QStringLiteral("1")});
    test::encryptPdf(locked, QStringLiteral("geheim"));
    const QString tiff = path(QStringLiteral("zwei.tif"));
    test::writeTwoPageTiff(tiff);
    const QString docx = makeFile(QStringLiteral("brief.docx"), "PK");

    const struct {
        QString file;
        const char* olePages;  // the OLE property the hook gives; null: no hook
        int pages;
    } cases[] = {
        {path(QStringLiteral("fehlt.txt")), nullptr, -1},
        {makeFile(QStringLiteral("leer.txt"), QByteArray()), nullptr, 0},
        {makeFile(QStringLiteral("68.txt"), lines(68)), nullptr, 1},
        {makeFile(QStringLiteral("69.txt"), lines(68) + "ohne Zeilenende"), nullptr, 2},
        {pdf, nullptr, 3},
        {locked, nullptr, -1},
        {makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4 Unsinn"), nullptr, -1},
        {tiff, nullptr, 2},
        {makeFile(QStringLiteral("kaputt.tiff"), "MM\0*Unsinn"), nullptr, -1},
        {makeFile(QStringLiteral("zwei.gif"), twoFrameGif()), nullptr, 2},
        {makeFile(QStringLiteral("bild.png"), "keine Pruefung"), nullptr, 1},
        {makeFile(QStringLiteral("grafik.EMF")), nullptr, 1},
        {docx, nullptr, -1},
        {docx, "7", 7},
        {docx, "sieben", -1},
        {makeFile(QStringLiteral("bericht.qrp")), "7", -1},
    };
    for (const auto& c : cases) {
        if (c.olePages) {
            DocFileHooks().GetOlePropertyValue = [value = QString::fromUtf8(c.olePages)](
                                                     const QString&, const QString& name, const QUuid& set) {
                return name == QLatin1String("Number of Pages") && set == kSummaryInformationFmtId ? value : QString();
            };
        } else {
            DocFileHooks().GetOlePropertyValue = {};
        }
        EXPECT_EQ(GetDocumentPageCount(c.file), c.pages)
            << c.file.toStdString() << " " << (c.olePages ? c.olePages : "");
    }
    EXPECT_EQ(GetTiffPageCount(tiff), 2);
    EXPECT_EQ(PdfApi::GetPageCount(path(QStringLiteral("fehlt.pdf"))), -1);
}

TEST_F(FileMetadataTest, ContainsJBig2Image)
{
    const struct {
        QString file;
        bool contains;
    } cases[] = {
        {makeFile(QStringLiteral("a.pdf"), "%PDF-1.4\n<< /Filter /JBIG2Decode >>"), true},
        {makeFile(QStringLiteral("b.pdf"), "%PDF-1.4\n<< /Filter /jbig2decode >>"), false},
        {path(QStringLiteral("fehlt.pdf")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfApi::ContainsJBig2Image(c.file), c.contains) << c.file.toStdString();
}

}  // namespace
}  // namespace zv
