/*
 * Saves mail merge templates in several formats, loads them again and checks that fields, pictures
 * and text come back. The fixture gives each test a folder of its own and scripted dialogs, and
 * twoFields supplies the usual content, "Hallo «name» aus «city»". Office formats depend on
 * LibreOffice being found through PATH, which the last test takes away to see that a refusal
 * changes neither the document nor the file.
 */
#include "output/mailmerge/mail_merge_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <poppler-qt6.h>

#include "foundation/ze_error.h"
#include "output/mailmerge/mail_merge.h"
#include "tests/output/disc_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class MailMergeFilesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(disc.ready()); }

    QString path(const QString& name) const { return disc.place.dir.filePath(name); }

    static void twoFields(QTextDocument& document)
    {
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("Hallo "));
        InsertMergeField(cursor, QStringLiteral("name"));
        cursor.insertText(QStringLiteral(" aus "));
        InsertMergeField(cursor, QStringLiteral("city"));
    }

    // A file that cannot be opened gives an empty array, which differs from the expected text and
    // so fails the comparison.
    static QByteArray contents(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::DiscPlace disc;
    test::ScriptedSeams ui;
};

TEST_F(MailMergeFilesTest, OfficeTemplatesKeepTheirFieldsAndMerge)
{
    for (const char* suffix : {"docx", "rtf", "odt", "htm"}) {
        SCOPED_TRACE(suffix);
        const QString file = path(QStringLiteral("Vorlage.") + QLatin1String(suffix));
        QTextDocument written;
        twoFields(written);
        SaveMailMergeTemplate(written, file);
        // A fresh document, so the fields found below can only have come from the file.
        QTextDocument read;
        LoadMailMergeTemplate(read, file);
        EXPECT_EQ(MergeFieldNames(read), (QStringList{"name", "city"})) << read.toHtml().toStdString();
        // Each name other than "name" gets "Celle", which here is just the city field.
        MergeRecord(read, [](const QString& name) { return name == QStringLiteral("name") ? QStringLiteral("Berg")
                                                                                           : QStringLiteral("Celle"); });
        const QString pdf = path(QStringLiteral("Brief.pdf"));
        ASSERT_TRUE(ExportDocumentToPdf(read, pdf));
        auto document = Poppler::Document::load(pdf);
        ASSERT_TRUE(document);
        // An empty rectangle makes Poppler return the text of the whole page. Looking for the full
        // sentence also shows that the values sit in the right places between the fixed words.
        EXPECT_TRUE(document->page(0)->text(QRectF()).contains(QStringLiteral("Hallo Berg aus Celle")))
            << document->page(0)->text(QRectF()).toStdString();
    }
}

// The pictures of a template (a letterhead's logo) come back with it, and its fields with them.
TEST_F(MailMergeFilesTest, OfficeTemplatesKeepTheirPictures)
{
    QImage logo(8, 8, QImage::Format_RGB32);
    // One plain colour, so that the picture can be recognised by a single pixel even if the
    // conversion scales or recodes it.
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));
    for (const char* suffix : {"docx", "odt"}) {
        SCOPED_TRACE(suffix);
        const QString file = path(QStringLiteral("Briefkopf.") + QLatin1String(suffix));
        QTextDocument written;
        // The picture is embedded as a data URL and needs no file beside the template. The empty
        // second paragraph is where the fields go.
        written.setHtml(QStringLiteral("<p><img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64()) +
                        QStringLiteral("\" width=\"40\" height=\"40\"></p><p></p>"));
        QTextCursor end(&written);
        end.movePosition(QTextCursor::End);
        InsertMergeField(end, QStringLiteral("name"));
        end.insertText(QStringLiteral(" aus "));
        InsertMergeField(end, QStringLiteral("city"));
        SaveMailMergeTemplate(written, file);
        QTextDocument read;
        LoadMailMergeTemplate(read, file);
        EXPECT_EQ(MergeFieldNames(read), (QStringList{"name", "city"}));
        QImage shown;
        // Pictures are fragments inside the text blocks, and their format holds only a name. The
        // pixels have to be fetched from the document's resources under that name.
        for (QTextBlock block = read.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    shown = qvariant_cast<QImage>(read.resource(
                        QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name())));
        // Stops here if no picture was found, since a null image has no pixel to read.
        ASSERT_FALSE(shown.isNull()) << read.toHtml().toStdString();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    }
}

TEST_F(MailMergeFilesTest, TextTemplatesAreDecodedAsDetected)
{
    const QString file = path(QStringLiteral("Vorlage.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // These are single-byte codes for ü, ß and the two guillemets, and they are not valid UTF-8,
    // so the loader has to detect the encoding. The literal is split after \xdf because the
    // following e would otherwise be read as another hex digit.
    out.write("Gr\xfc\xdf" "e an \xabname\xbb");
    out.close();
    QTextDocument read;
    LoadMailMergeTemplate(read, file);
    EXPECT_EQ(read.toPlainText(), QStringLiteral("Grüße an «name»"));
    // The guillemets were plain characters in the file; loading has turned them into a real field.
    EXPECT_EQ(MergeFieldNames(read), QStringList{"name"});
}

TEST_F(MailMergeFilesTest, FailuresNameTheFileAndLeaveTheTemplateAlone)
{
    QTextDocument document;
    twoFields(document);
    // A folder that does not exist.
    const QString nowhere = path(QStringLiteral("fehlt/Vorlage.htm"));
    // Only the beginning is compared, because the reason that follows the colon comes from outside
    // the test.
    EXPECT_TRUE(test::errorOf([&] { SaveMailMergeTemplate(document, nowhere); })
                    .startsWith(QStringLiteral("Die Vorlage \"") + nowhere + QStringLiteral("\" konnte nicht gespeichert werden: ")));

    // Without the office program: the office kinds are refused and the file on disk is kept.
    const QString word = path(QStringLiteral("Vorlage.docx"));
    {
        QFile file(word);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bisher");
    }
    const QString empty = path(QStringLiteral("leer"));
    QDir().mkpath(empty);
    // With an empty folder as PATH no office program can be found. From here on this variable
    // hides the fixture's path() function, so file names have to be built above this line.
    test::ScopedEnv path("PATH", empty);
    QTextDocument read;
    read.setPlainText(QStringLiteral("bleibt"));
    EXPECT_EQ(test::errorOf([&] { LoadMailMergeTemplate(read, word); }),
              word + QStringLiteral(": Dieses Dateiformat kann ohne LibreOffice nicht geöffnet werden."));
    EXPECT_EQ(read.toPlainText(), QStringLiteral("bleibt"));
    // The refusal must come before the target is opened for writing, or the old contents checked
    // next would be lost.
    EXPECT_EQ(test::errorOf([&] { SaveMailMergeTemplate(document, word); }),
              word + QStringLiteral(": Dieses Dateiformat kann ohne LibreOffice nicht gespeichert werden."));
    EXPECT_EQ(contents(word), QByteArray("bisher"));
}

}  // namespace
}  // namespace zv
