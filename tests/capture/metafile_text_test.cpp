#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QBuffer>

#include "capture/text/file_converter.h"
#include "capture/text/metafile_text.h"
#include "capture/text/prepared_text_pool.h"
#include "foundation/ze_error.h"
#include "tests/capture/metafile_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

class MetafileTextTest : public test::TextTest {
protected:
    // The text of the metafile file through the converter; false when it was not read.
    bool convert(const QString& fileName, QString& text)
    {
        auto conv = converter(fileName);
        const bool read = conv->Execute(true, false);
        text = conv->DocumentText();
        return read;
    }
};

// Strings come top to bottom, then left to right, one a line after an empty line, whatever the
// order of their records; wide strings are UTF-16, 8-bit ones every second byte in Windows-1252.
TEST_F(MetafileTextTest, EnhancedMetafileStringsInReadingOrder)
{
    const struct {
        const char* name;
        std::vector<test::EmfText> texts;
        QString expected;
    } cases[] = {
        {"B and A", {{100, 10, QStringLiteral("B")}, {50, 200, QStringLiteral("A")}}, QStringLiteral("\r\nA\r\nB\r\n")},
        {"one line, left to right",
         {{50, 300, QStringLiteral("Betrag")}, {50, 20, QStringLiteral("Größe")}, {51, 0, QStringLiteral("unten")}},
         QStringLiteral("\r\nGröße\r\nBetrag\r\nunten\r\n")},
        {"8-bit strings", {{10, 10, QStringLiteral("Maß €"), true}}, QStringLiteral("\r\nMaß €\r\n")},
        {"same place, sorted without case",
         {{10, 10, QStringLiteral("b")}, {10, 10, QStringLiteral("A")}, {10, 10, QStringLiteral("C")}},
         QStringLiteral("\r\nA\r\nb\r\nC\r\n")},
        {"an equals sign in the text", {{10, 10, QStringLiteral("a=b")}}, QStringLiteral("\r\na=b\r\n")},
        {"a count beyond the record is cut at its end", {{10, 10, QStringLiteral("Plan"), false, 1000}},
         QStringLiteral("\r\nPlan\r\n")},
        {"no text", {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeFile(QStringLiteral("bild.emf"), test::emfBytes(c.texts));
        TMetafile metafile;
        metafile.LoadFromFile(file);
        EXPECT_TRUE(metafile.Enhanced());
        EXPECT_EQ(GetMetafileText(metafile), c.expected);
        QString text;
        EXPECT_TRUE(convert(file, text));
        EXPECT_EQ(text, c.expected);
    }
}

// Windows metafiles, with and without the placeable header, place their strings by the reference
// point (y, x); their bytes are Windows-1252.
TEST_F(MetafileTextTest, WindowsMetafileStringsByReferencePoint)
{
    const std::vector<test::WmfText> texts = {
        {200, 40, QStringLiteral("Fußzeile"), true, true},
        {20, 300, QStringLiteral("rechter"), false},  // odd: padded before its point
        {20, 10, QStringLiteral("Überschrift"), true, false},
    };
    for (const bool placeable : {true, false}) {
        SCOPED_TRACE(placeable ? "placeable" : "plain");
        const QString file = makeFile(QStringLiteral("grafik.wmf"), test::wmfBytes(texts, placeable));
        QString text;
        EXPECT_TRUE(convert(file, text));
        EXPECT_EQ(text, QStringLiteral("\r\nÜberschrift\r\nrechter\r\nFußzeile\r\n"));
    }
}

// What is no metafile is refused: the converter gives false and its log line.
TEST_F(MetafileTextTest, NoMetafileIsRefused)
{
    QByteArray truncatedEmf = test::emfBytes({});
    truncatedEmf.truncate(60);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.emf", "kein Metafile, nur Text"},
        {"kurz.emf", truncatedEmf},
        {"kurz.wmf", QByteArray("\x01\x00\x09\x00\x00\x01", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeFile(QString::fromLatin1(c.name), c.bytes);
        TMetafile metafile;
        EXPECT_EQ(test::errorOf([&] { metafile.LoadFromFile(file); }),
                  QStringLiteral("\"") + file + QStringLiteral("\" ist keine gültige Metadatei."));
        const qsizetype logged = ui.errorLogLines().size();
        QString text;
        EXPECT_FALSE(convert(file, text));
        ASSERT_EQ(ui.errorLogLines().size(), logged + 1);
        EXPECT_TRUE(ui.errorLogLines().last().contains(file + QStringLiteral(" konnte zur Indexierung nicht")));
    }
}

// A metafile in a stream is read as far as its header says, and written back alike.
TEST_F(MetafileTextTest, EnhancedMetafileFromAndToStream)
{
    const QByteArray emf = test::emfBytes({{10, 10, QStringLiteral("Seite")}});
    QBuffer stream;
    stream.setData(emf + QByteArray("danach"));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    TMetafile metafile;
    metafile.LoadFromStream(stream);
    EXPECT_EQ(stream.pos(), emf.size());
    EXPECT_EQ(metafile.Bytes(), emf);
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    metafile.SaveToStream(out);
    EXPECT_EQ(out.data(), emf);

    QBuffer cut;
    cut.setData(emf.left(emf.size() - 4));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    EXPECT_EQ(test::errorOf([&] { metafile.LoadFromStream(cut); }), QStringLiteral("Stream-Lesefehler"));
    EXPECT_EQ(metafile.Bytes(), emf) << "left as it was";
}

// Extractions run side by side on the pool's threads and give the main thread's text.
TEST_F(MetafileTextTest, SideBySideOnThePool)
{
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        std::vector<test::EmfText> texts;
        for (int j = 0; j < 40; ++j)
            texts.push_back({(j * 7) % 23, j, QStringLiteral("Datei %1 Text %2").arg(i).arg(j), j % 2 == 0});
        files << (i % 3 == 0 ? makeFile(QStringLiteral("w%1.wmf").arg(i),
                                        test::wmfBytes({{i, 5, QStringLiteral("nur %1").arg(i)}}, i % 2 == 0))
                             : makeFile(QStringLiteral("e%1.emf").arg(i), test::emfBytes(texts)));
    }
    test::ExpectPoolTextsEqualMainThread(files, config, 4, {QStringLiteral("nur "), QStringLiteral("Text 39")});
}

}  // namespace
}  // namespace zv
