#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "scanning/barcodes/barcode_reader.h"
#include "tests/scanning/page_images.h"
#include "tests/support/error_message.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// A white 300-dpi page of 1200 x 1600 pixels with the barcode in its upper part.
QImage pageWith(const char* symbology, const QString& text)
{
    QImage page(1200, 1600, QImage::Format_RGB32);
    page.fill(Qt::white);
    const bool square = QByteArray(symbology) == "QRCode";
    test::drawBarcode(page, symbology, text, square ? QRect(100, 100, 400, 400) : QRect(100, 100, 900, 300));
    return page;
}

// A page with a Code 39 barcode at the top and a QR code at the bottom.
QImage twoBarcodePage()
{
    QImage page = pageWith("Code39", "TRENN01");
    test::drawBarcode(page, "QRCode", "Zevara", QRect(100, 1000, 400, 400));
    return page;
}

QStringList read(const QImage& page, TBarcodeType type, int mode, const QRect& rect = {}, bool* found = nullptr)
{
    QStringList lines;
    const bool result = TBarcodeReader::ReadBarcodes(page, rect, type, lines, mode, ".png");
    if (found)
        *found = result;
    return lines;
}

class BarcodeReaderTest : public test::PageTest {
protected:
    test::ScriptedSeams ui;
};

// Every symbology the separator sheets and forms use, read back under its type name.
TEST_F(BarcodeReaderTest, ReadsEachSymbologyUnderItsTypeName)
{
    struct Case {
        const char* symbology;
        const char* text;
        const char* typeName;
        TBarcodeType type;
    };
    const Case cases[] = {
        {"Code39", "TRENN01", "CODE-39", bctCode39},      {"Code128", "Zv-0815/a", "CODE-128", bctCode128},
        {"ITF", "12345678", "I2/5", bctCode25Int},         {"EAN-13", "4006381333931", "EAN-13", bctEAN13},
        {"QRCode", "Grüße aus Zevara", "QR-Code", bctQRCode}, {"PDF417", "Rechnung 4711", "PDF417", bctPDF417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbology);
        const QImage page = pageWith(c.symbology, QString::fromUtf8(c.text));
        EXPECT_EQ(read(page, bctUnknown, 2), QStringList{c.typeName});
        EXPECT_EQ(read(page, bctUnknown, 1), QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(read(page, c.type, 1), QStringList{QString::fromUtf8(c.text)});
    }
}

TEST_F(BarcodeReaderTest, ResultModesOnAPageWithTwoBarcodes)
{
    const QImage page = twoBarcodePage();
    const QRegularExpression infos39("^CODE-39=TRENN01 at pos X \\d+, Y \\d+, width \\d+, height \\d+$");
    const QRegularExpression infosQr("^QR-Code=Zevara at pos X \\d+, Y \\d+, width \\d+, height \\d+$");

    QStringList values = read(page, bctUnknown, 4);
    values.sort();
    EXPECT_EQ(values, (QStringList{"TRENN01", "Zevara"}));
    for (const int mode : {1, 10, 11, 77}) {
        SCOPED_TRACE(mode);
        const QStringList lines = read(page, bctUnknown, mode);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(values.contains(lines.at(0)));
    }
    QStringList infos = read(page, bctUnknown, 3);
    infos.sort();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_TRUE(infos39.match(infos.at(0)).hasMatch()) << infos.at(0).toStdString();
    EXPECT_TRUE(infosQr.match(infos.at(1)).hasMatch()) << infos.at(1).toStdString();
    // The QR code's position is in the page's pixels, also when only a zone is searched.
    const QStringList zoneInfos = read(page, bctQRCode, 3, QRect(50, 900, 600, 600));
    ASSERT_EQ(zoneInfos.size(), 1);
    EXPECT_EQ(zoneInfos.at(0).section(" at pos X ", 1).section(u',', 0, 0).toInt() / 10, 11);

    EXPECT_EQ(read(page, bctCode39, 2), QStringList{"CODE-39"});
    EXPECT_EQ(read(page, bctUnknown, 1, QRect(0, 900, 1200, 700)), QStringList{"Zevara"});
    EXPECT_EQ(read(page, bctUnknown, 1, QRect(0, 900, 0, 700)).size(), 2);
}

TEST_F(BarcodeReaderTest, TypeFilterLeavesAnEmptyListButFindsTheBarcode)
{
    bool found = false;
    EXPECT_TRUE(read(pageWith("Code128", "ABC-123"), bctEAN13, 1, {}, &found).isEmpty());
    EXPECT_TRUE(found);
    EXPECT_TRUE(read(pageWith("Code128", "ABC-123"), bctISBN13, 1, {}, &found).isEmpty());
    EXPECT_TRUE(found);

    // Lines are appended to what the list already holds.
    QStringList lines{"alt"};
    EXPECT_TRUE(TBarcodeReader::ReadBarcodes(pageWith("Code39", "X1"), {}, bctUnknown, lines, 1, ".png"));
    EXPECT_EQ(lines, (QStringList{"alt", "X1"}));

    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(read(blank, bctUnknown, 1, {}, &found).isEmpty());
    EXPECT_FALSE(found);
}

TEST_F(BarcodeReaderTest, Pdf417ResultModes)
{
    const QImage page = pageWith("PDF417", "Zevara");
    struct Case {
        int mode;
        QString expected;  // a regular expression for the only line
    };
    const Case cases[] = {
        {1, "^Zevara$"},
        {2, "^PDF417$"},
        {3, "^PDF417=Zevara .+"},
        {4, "^Zevara$"},
        {10, "^Zevara$"},
        {11, "^90 101 118 97 114 97$"},
        {5, "^ungültiger Typ \"5\" Es wurde ein ungültiger Parameter angegeben\\.$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QStringList lines{"alt"};
        EXPECT_TRUE(TBarcodeReader::ReadPdf417Barcodes(page, {}, lines, c.mode));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(QRegularExpression(c.expected).match(lines.at(0)).hasMatch()) << lines.at(0).toStdString();
    }
    QStringList lines{"alt"};
    EXPECT_FALSE(TBarcodeReader::ReadPdf417Barcodes(pageWith("Code39", "X1"), {}, lines, 1));
    EXPECT_TRUE(lines.isEmpty());
}

// The external program takes over whatever type is asked, through two files in the work folder.
class ExternalBarcodeProgramTest : public BarcodeReaderTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(programFolder()));
        TBarcodeReader::SetProgramFolder(programFolder());
    }
    void TearDown() override
    {
        TBarcodeReader::SetProgramFolder(QString());
        TBarcodeReader::SetProgramTimeLimit(0);
    }

    QString programFolder() const { return path("Programm/"); }
    QString program() const { return programFolder() + "ZEZXing"; }
    QString workFile(const QString& name) const { return GetProgramTempDir() + name; }
    // A shell script as the program: it records its arguments and whether the image exists,
    // then runs the body.
    void writeProgram(const QString& body, bool executable = true)
    {
        test::writeBytes(program(), ("#!/bin/sh\necho \"$1|$2\" > \"" + path("aufruf.txt") + "\"\n"
                                     "test -s \"$2\" && echo Bild >> \"" + path("aufruf.txt") + "\"\n" + body + "\n")
                                        .toUtf8());
        QFile::setPermissions(program(), executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   : QFile::ReadOwner | QFile::WriteOwner);
    }
};

TEST_F(ExternalBarcodeProgramTest, ResultLinesReducedByMode)
{
    writeProgram("printf 'CODE-39=AAA\\r\\nQR-Code=B=B\\n' > \"$1\"");
    const QImage page = pageWith("Code128", "ignoriert");
    struct Case {
        int mode;
        QStringList expected;
    };
    const Case cases[] = {
        {1, {"AAA"}},
        {2, {"CODE-39"}},
        {3, {"CODE-39=AAA", "QR-Code=B=B"}},
        {4, {"AAA", "B=B"}},
        {11, {"CODE-39=AAA", "QR-Code=B=B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QStringList lines{"alt"};
        EXPECT_TRUE(TBarcodeReader::ReadBarcodes(page, {}, bctPDF417, lines, c.mode, ".jpg"));
        EXPECT_EQ(lines, c.expected);
    }
    const QStringList call = QString::fromUtf8(test::readBytes(path("aufruf.txt"))).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(call, (QStringList{workFile("zxing-result.txt") + u'|' + workFile("zxing-image.jpg"), "Bild"}));
    EXPECT_FALSE(QFile::exists(workFile("zxing-result.txt")));
    EXPECT_FALSE(QFile::exists(workFile("zxing-image.jpg")));
}

TEST_F(ExternalBarcodeProgramTest, AnOldResultFileDoesNotCount)
{
    writeProgram("exit 0");
    test::writeBytes(workFile("zxing-result.txt"), "CODE-39=ALT\n");
    QStringList lines{"alt"};
    EXPECT_FALSE(TBarcodeReader::ReadBarcodes(pageWith("Code39", "X1"), {}, bctUnknown, lines, 1, QString()));
    EXPECT_EQ(lines, QStringList{"alt"});
    EXPECT_FALSE(QFile::exists(workFile("zxing-result.txt")));
    EXPECT_FALSE(QFile::exists(workFile("zxing-image.png")));

    // An extension with a path in it does not lead out of the work folder.
    EXPECT_FALSE(TBarcodeReader::ReadBarcodes(pageWith("Code39", "X1"), {}, bctUnknown, lines, 1, "/../fremd.png"));
    EXPECT_TRUE(QString::fromUtf8(test::readBytes(path("aufruf.txt"))).startsWith(
        workFile("zxing-result.txt") + u'|' + workFile("zxing-image.png") + u'\n'));
}

TEST_F(ExternalBarcodeProgramTest, ProgramThatCannotStartRaisesAfterCleaningUp)
{
    writeProgram("exit 0", false);
    test::writeBytes(workFile("zxing-result.txt"), "CODE-39=ALT\n");
    QStringList lines;
    const QString error = test::errorOf(
        [&] { TBarcodeReader::ReadBarcodes(pageWith("Code39", "X1"), {}, bctUnknown, lines, 1, ".png"); });
    EXPECT_EQ(error, "Fehler 13 beim Ausführen von \"" + program() + ' ' + workFile("zxing-result.txt") + ' '
                         + workFile("zxing-image.png") + "\".");
    EXPECT_FALSE(QFile::exists(workFile("zxing-image.png")));
    EXPECT_FALSE(QFile::exists(workFile("zxing-result.txt")));
}

// A work file that cannot be replaced keeps the program from starting: an image that cannot be
// written raises, an old result that cannot be deleted counts as no result.
TEST_F(ExternalBarcodeProgramTest, WorkFilesInTheWay)
{
    writeProgram("printf 'CODE-39=NEU\\n' > \"$1\"");
    const QImage page = pageWith("Code39", "X1");
    QStringList lines{"alt"};

    ASSERT_TRUE(QDir().mkpath(workFile("zxing-image.png/belegt")));
    test::writeBytes(workFile("zxing-result.txt"), "CODE-39=ALT\n");
    EXPECT_EQ(test::errorOf([&] { TBarcodeReader::ReadBarcodes(page, {}, bctUnknown, lines, 1, ".png"); }),
              "Die Datei \"" + workFile("zxing-image.png") + "\" konnte nicht geschrieben werden.");
    EXPECT_FALSE(QFile::exists(path("aufruf.txt")));
    EXPECT_FALSE(QFile::exists(workFile("zxing-result.txt")));
    ASSERT_TRUE(QDir(workFile("zxing-image.png")).removeRecursively());

    ASSERT_TRUE(QDir().mkpath(workFile("zxing-result.txt/belegt")));
    EXPECT_FALSE(TBarcodeReader::ReadBarcodes(page, {}, bctUnknown, lines, 1, ".png"));
    EXPECT_EQ(lines, QStringList{"alt"});
    EXPECT_FALSE(QFile::exists(path("aufruf.txt")));
    EXPECT_FALSE(QFile::exists(workFile("zxing-image.png")));
    ASSERT_TRUE(QDir(workFile("zxing-result.txt")).removeRecursively());
}

// A program that outlives the time limit is ended; what it wrote by then does not count.
TEST_F(ExternalBarcodeProgramTest, ProgramPastTheTimeLimitIsEnded)
{
    writeProgram("printf 'CODE-39=SPAET\\n' > \"$1\"\nsleep 30");
    TBarcodeReader::SetProgramTimeLimit(1);
    QStringList lines{"alt"};
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(TBarcodeReader::ReadBarcodes(pageWith("Code39", "X1"), {}, bctUnknown, lines, 1, ".png"));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(lines, QStringList{"alt"});
    EXPECT_EQ(ui.errorLogLines(),
              QStringList{"TBarcodeReader.ReadBarcodes: \"" + program() + "\" nach 1 s beendet, ohne Ergebnis"});
    EXPECT_FALSE(QFile::exists(workFile("zxing-result.txt")));
    EXPECT_FALSE(QFile::exists(workFile("zxing-image.png")));
}

}  // namespace
}  // namespace zv
