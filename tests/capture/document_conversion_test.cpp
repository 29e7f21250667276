#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "capture/text/document_conversion.h"
#include "capture/text/text_hooks.h"
#include "database/doc_file_attributes.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

class DocumentConversionTest : public test::TextTest {
protected:
    // A PNG picture of 30 × 20 pixels under the name.
    QString writePng(const QString& name)
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return makeFile(name, bytes);
    }
};

// A text target gets the extracted text in Windows-1252, a picture target the picture in its own
// format (the source's format found from its content); a source that is no picture gives nothing.
TEST_F(DocumentConversionTest, ConvertsIntoTextOrPicture)
{
    const QString note = makeFile(QStringLiteral("notiz.txt"), "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln");
    const QString text = path(QStringLiteral("ergebnis.TXT"));
    ConvertDocumentFile(note, text, false);
    EXPECT_EQ(test::readBytes(text), QByteArray("Gr\xFC\xDF" "e aus K\xF6ln"));

    const QString picture = writePng(QStringLiteral("scan.dat"));  // found by its content
    const struct {
        const char* target;
        const char* format;
    } targets[] = {{"bild.jpg", "jpg"}, {"bild.tif", "tif"}, {"bild.bmp", "bmp"}, {"kopie.png", "png"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.target);
        const QString file = path(QString::fromLatin1(t.target));
        ConvertDocumentFile(picture, file, false);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(ImageFormatOfContent(written), QLatin1String(t.format));
        const TImageListItem item(file, 0);
        EXPECT_EQ(QSize(item.ImgWidth, item.ImgHeight), QSize(30, 20));
    }

    // A picture of several pages gives page 1 alone, also in its own format.
    TTiffPageWriter writer;
    for (const QSize size : {QSize(30, 20), QSize(10, 40)}) {
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::darkBlue);
        ASSERT_TRUE(writer.AddPage(page, TImageSaveParams{}, {}));
    }
    const QString pages = makeFile(QStringLiteral("seiten.tif"), writer.Finish());
    for (const char* target : {"seite.tif", "seite.tiff", "seite.png"}) {
        SCOPED_TRACE(target);
        const QString file = path(QString::fromLatin1(target));
        ConvertDocumentFile(pages, file, false);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString format = ImageFormatOfContent(written);
        EXPECT_EQ(ImagePageCount(written, format), 1);
        TImageIO imgIO;
        QImage page;
        ASSERT_TRUE(imgIO.Load(written, format, 0, page));
        EXPECT_EQ(page.size(), QSize(30, 20));
    }

    const QString other = makeFile(QStringLiteral("liste.csv"), "a;b;c");
    ConvertDocumentFile(other, path(QStringLiteral("liste.png")), false);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("liste.png"))));
}

// A missing source, an existing target without overwrite and a target format that is not
// written raise before anything is written; with overwrite the target is replaced.
TEST_F(DocumentConversionTest, RefusedConversions)
{
    const QString picture = writePng(QStringLiteral("scan.png"));
    const QString existing = makeFile(QStringLiteral("alt.jpg"), "alt");
    const QString missing = path(QStringLiteral("fehlt.png"));
    const struct {
        QString source;
        QString target;
        QString error;
    } cases[] = {
        {missing, path(QStringLiteral("neu.jpg")), QStringLiteral("Die Datei \"") + missing + QStringLiteral("\" wurde nicht gefunden.")},
        {picture, existing, u'"' + existing + QStringLiteral("\" ist bereits vorhanden.")},
        {picture, path(QStringLiteral("neu.xyz")), QStringLiteral("Grafikformat \"xyz\" wird nicht unterstützt.")},
        {makeFile(QStringLiteral("leer.xyz"), "x"), path(QStringLiteral("neu.txt")), QStringLiteral("TFileConverter.Execute")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const bool existed = QFileInfo::exists(c.target);
        EXPECT_EQ(test::errorOf([&] { ConvertDocumentFile(c.source, c.target, false); }), c.error);
        EXPECT_EQ(QFileInfo::exists(c.target), existed);
    }
    EXPECT_EQ(test::readBytes(existing), QByteArray("alt"));
    ConvertDocumentFile(picture, existing, true);
    QFile replaced(existing);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(ImageFormatOfContent(replaced), QStringLiteral("jpg"));
}

// The plain-text lines of rich text, installed as the hook that counts and indexes notes.
TEST_F(DocumentConversionTest, RtfPlainTextLines)
{
    const struct {
        const char* rtf;
        QStringList lines;
    } cases[] = {
        {"{\\rtf1\\ansi Zeile 1\\par Zeile 2\\line Zeile 3\\par}",
         {QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"), QStringLiteral("Zeile 3")}},
        {"{\\rtf1\\ansi Gr\\'fc\\'dfe\\par\\par Ende}", {QStringLiteral("Grüße"), QString(), QStringLiteral("Ende")}},
        {"", {}},
    };
    test::RestoreInstallPoints restore{"DocFileHooks"};
    DocFileHooks().RtfToPlainTextList = {};
    InstallTextExtractionHooks();
    ASSERT_TRUE(DocFileHooks().RtfToPlainTextList);
    for (const auto& c : cases) {
        const QString rtf = QString::fromLatin1(c.rtf);
        EXPECT_EQ(RtfToPlainTextList(rtf), c.lines) << c.rtf;
        EXPECT_EQ(DocFileHooks().RtfToPlainTextList(rtf), c.lines) << c.rtf;
    }
}

}  // namespace
}  // namespace zv
