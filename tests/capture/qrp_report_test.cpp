#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QFile>

#include "capture/text/file_converter.h"
#include "capture/text/file_metadata.h"
#include "capture/text/metafile_text.h"
#include "capture/text/qrp_report.h"
#include "foundation/date_text.h"
#include "tests/capture/metafile_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kOutsideFile = QStringLiteral("Ungültige QRP-Datei: Seitenverweis außerhalb der Datei.");

class QrpReportTest : public test::TextTest {
protected:
    const QDateTime created{QDate(2024, 3, 5), QTime(14, 30, 15)};
    const QList<QByteArray> pages{test::emfBytes({{20, 10, QStringLiteral("Rechnung")}, {5, 10, QStringLiteral("Kopf")}}),
                                  test::emfBytes({{10, 10, QStringLiteral("Summe 4711")}}),
                                  test::emfBytes({{10, 10, QStringLiteral("Anhang")}})};

    QString writeReport(const QString& name, const test::QrpFile& report) { return makeFile(name, report.bytes); }
    // The converter's text and result.
    bool convert(const QString& fileName, QString& text)
    {
        auto conv = converter(fileName);
        const bool read = conv->Execute(true, false);
        text = conv->DocumentText();
        return read;
    }
};

// The header's size is found where the first page's metafile has its signature; the stream's
// position is kept.
TEST_F(QrpReportTest, HeaderSizeFoundByTheMetafileSignature)
{
    for (const int headerSize : {96, 120, 124, 128}) {
        SCOPED_TRACE(headerSize);
        QBuffer stream;
        stream.setData(test::qrpBytes(pages.mid(0, 1), headerSize, created).bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        stream.seek(7);
        EXPECT_EQ(GetQrpHeaderSize(stream), headerSize);
        EXPECT_EQ(stream.pos(), 7);
    }
    for (const int headerSize : {100, 32}) {
        SCOPED_TRACE(headerSize);
        QBuffer stream;
        stream.setData(test::qrpBytes(pages.mid(0, 1), headerSize, created).bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        EXPECT_EQ(test::errorOf([&] { GetQrpHeaderSize(stream); }), QStringLiteral("Invalid QRP header size"));
        EXPECT_EQ(stream.pos(), 0);
    }
}

// A two-page report: the creation date-time, then each page after CR LF; counted 2.
TEST_F(QrpReportTest, TwoPageReport)
{
    const QString file = writeReport(QStringLiteral("bericht.qrp"), test::qrpBytes(pages.mid(0, 2), 120, created));
    QString text;
    EXPECT_TRUE(convert(file, text));
    EXPECT_EQ(text, DateTimeToText(created) + kCrLf + QStringLiteral("\r\nKopf\r\nRechnung\r\n") + kCrLf +
                        QStringLiteral("\r\nSumme 4711\r\n"));
    EXPECT_EQ(GetDocumentPageCount(file), 2);

    EXPECT_EQ(ReadQrpPage(file, 1, nullptr), 2);
    QBuffer stream;
    stream.setData("alter Inhalt, der verschwinden muss");
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    stream.seek(5);
    EXPECT_EQ(ReadQrpPage(file, 1, &stream), 2);
    EXPECT_EQ(stream.data(), pages.at(0)) << "the first page's metafile";
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(ReadQrpPage(file, 3, &stream), 0);
    EXPECT_EQ(ReadQrpPage(file, 3, nullptr), 0);
}

// With the flag byte set the pages are not read: the text is the creation date-time alone.
TEST_F(QrpReportTest, FlaggedReportGivesOnlyItsDate)
{
    const QString file =
        writeReport(QStringLiteral("gesperrt.qrp"), test::qrpBytes(pages.mid(0, 2), 124, created, 25));
    QString text;
    EXPECT_FALSE(convert(file, text));
    EXPECT_EQ(text, DateTimeToText(created));
    QBuffer stream;
    EXPECT_EQ(ReadQrpPage(file, 1, &stream), 0);
    EXPECT_EQ(ReadQrpPage(file, 1, nullptr), 2);
    EXPECT_EQ(GetDocumentPageCount(file), 2);
}

// From the current record the walk goes forward along the next-record offsets and back along
// the records' own starts; from the end of the file it starts at the last record.
TEST_F(QrpReportTest, SeekWalksForwardAndBack)
{
    QBuffer stream;
    stream.setData(test::qrpBytes(pages, 96, created).bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    TMetafile metafile;
    const auto textOf = [&](int page) {
        EXPECT_TRUE(SeekQrpPage(stream, page, 3, metafile)) << page;
        return GetMetafileText(metafile);
    };
    EXPECT_EQ(textOf(1), QStringLiteral("\r\nKopf\r\nRechnung\r\n"));
    EXPECT_EQ(textOf(3), QStringLiteral("\r\nAnhang\r\n")) << "forward over page 2";
    EXPECT_EQ(stream.pos(), stream.size());
    EXPECT_EQ(textOf(2), QStringLiteral("\r\nSumme 4711\r\n")) << "from the end, back from page 3";
    EXPECT_EQ(textOf(3), QStringLiteral("\r\nAnhang\r\n"));
    stream.seek(test::qrpBytes(pages, 96, created).recordStarts.at(2));
    EXPECT_EQ(textOf(2), QStringLiteral("\r\nSumme 4711\r\n")) << "back one record";
    const qint64 before = stream.pos();
    EXPECT_FALSE(SeekQrpPage(stream, 4, 3, metafile));
    EXPECT_EQ(stream.pos(), before);
}

// A report whose references point outside the file or in a circle raises, which the page count
// turns into -1 and the converter into its one log line; so does a header whose size is not
// found. A walk takes no more steps than the file has room for records, whatever page count the
// header claims.
TEST_F(QrpReportTest, DamagedReportsRaise)
{
    const test::QrpFile good = test::qrpBytes(pages, 120, created);
    const auto damaged = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = good.bytes;
        change(bytes);
        return bytes;
    };
    const qsizetype second = good.recordStarts.at(1);
    const qsizetype third = good.recordStarts.at(2);
    constexpr int kHugeCount = 0x7FFFFFFF;
    // The second record's next offset points at itself: the walk forward from it goes round.
    const auto forwardLoop = [&](QByteArray& b) {
        test::putInt32(b, second, 1);
        test::putInt32(b, second + 4, int(second));
    };
    // The second and third records are numbered 9 and their previous-record fields (the four
    // bytes before each) point at each other: the walk back goes round.
    const auto backwardLoop = [&](QByteArray& b) {
        test::putInt32(b, second, 9);
        test::putInt32(b, third, 9);
        test::putInt32(b, second - 4, int(third));
        test::putInt32(b, third - 4, int(second));
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString error;
        int pages;  // GetDocumentPageCount
    } cases[] = {
        {"second record numbered 9, its previous-record field outside the file",
         damaged([&](QByteArray& b) { test::putInt32(b, second, 9); test::putInt32(b, second - 4, -50); }),
         kOutsideFile, 3},
        {"second record numbered 1, its next offset outside the file",
         damaged([&](QByteArray& b) { test::putInt32(b, second, 1); test::putInt32(b, second + 4, 1 << 30); }),
         kOutsideFile, 3},
        {"a record whose next offset points at itself", damaged(forwardLoop), kOutsideFile, 3},
        {"two records pointing back at each other", damaged(backwardLoop), kOutsideFile, 3},
        {"a huge page count and a record whose next offset points at itself",
         damaged([&](QByteArray& b) { forwardLoop(b); test::putInt32(b, 8, kHugeCount); }), kOutsideFile, kHugeCount},
        {"a huge page count and two records pointing back at each other",
         damaged([&](QByteArray& b) { backwardLoop(b); test::putInt32(b, 8, kHugeCount); }), kOutsideFile, kHugeCount},
        {"the third page's metafile cut short", good.bytes.left(third + 8 + 60), QStringLiteral("Stream-Lesefehler"), 3},
        {"no metafile where the header size is probed", damaged([](QByteArray& b) { b[169] = 'X'; }),
         QStringLiteral("Invalid QRP header size"), -1},
        {"shorter than a header", good.bytes.left(20), QStringLiteral("Stream-Lesefehler"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer stream;
        stream.setData(c.bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        EXPECT_EQ(test::errorOf([&] {
                      const TQrpHeader header = ReadQrpHeader(stream);
                      TMetafile metafile;
                      for (int page = 1; page <= header.PageCount; ++page)
                          ASSERT_TRUE(SeekQrpPage(stream, page, header.PageCount, metafile));
                  }),
                  c.error);

        const QString file = makeFile(QStringLiteral("kaputt.qrp"), c.bytes);
        EXPECT_EQ(GetDocumentPageCount(file), c.pages);
        const qsizetype logged = ui.errorLogLines().size();
        QString text;
        EXPECT_FALSE(convert(file, text));
        const QStringList lines = ui.errorLogLines().mid(logged);
        EXPECT_EQ(lines.size(), 1);
        EXPECT_TRUE(!lines.isEmpty() && lines.last().contains(file + QStringLiteral(" konnte zur Indexierung nicht")));
    }
}

}  // namespace
}  // namespace zv
