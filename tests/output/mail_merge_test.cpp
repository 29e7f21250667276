/*
 * Follows mail merge from a template with fields to one PDF per row. The first tests cover fields
 * and the file dialog filter on documents in memory; the run tests share a fixture with three
 * contacts and read the finished PDFs back with Poppler. MergeToPdfFiles writes all letters first
 * and then the PDFs, moving the progress window on and watching for a cancel. After an error or a
 * cancel the work folder must hold no files, so those tests list the folder and do not rely on the
 * returned names alone.
 */
#include "output/mailmerge/mail_merge.h"
#include "output/forms/file_dialog_filter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <poppler-qt6.h>

#include "foundation/ze_error.h"
#include "output/mailmerge/mail_merge_files.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A letter template: an address block and a greeting with the contact's name.
QString letterTemplate()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    InsertAddressBlock(cursor);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Guten Tag "));
    InsertMergeField(cursor, QStringLiteral("name"));
    cursor.insertText(QStringLiteral(", danke."));
    // Handed on as HTML, the form a run takes its template in, so the fields must survive being
    // written and parsed again.
    return document.toHtml();
}

QString guid(char digit)
{
    // Both places take the same character: 'a' gives a GUID ending in 00aa.
    return QStringLiteral("{00000000-0000-0000-0000-0000000000%1%1}").arg(QChar::fromLatin1(digit));
}

TMailMergeRow contact(const QString& guid, const QString& name, const QString& street, const QString& city)
{
    return {{QStringLiteral("contactguid"), guid}, {QStringLiteral("matchcode"), name.toUpper()},
            {QStringLiteral("name"), name},        {QStringLiteral("calcaddress1"), QStringLiteral("Herrn ") + name},
            {QStringLiteral("calcaddress2"), street}, {QStringLiteral("calcaddress3"), city}};
}

// A file that cannot be read gives an empty text. That would satisfy a check for absent words, so
// callers must also look for words that have to be there.
QString pdfText(const QString& fileName)
{
    auto document = Poppler::Document::load(fileName);
    if (!document)
        return {};
    QString text;
    for (int p = 0; p < document->numPages(); ++p)
        text += document->page(p)->text(QRectF());
    return text;
}

TEST(MailMergeTest, FieldsSurviveHtmlAndAreMergedWithTheRowsValues)
{
    QTextDocument document;
    document.setHtml(letterTemplate());
    EXPECT_EQ(MergeFieldNames(document),
              (QStringList{"calcADDRESS1", "calcADDRESS2", "calcADDRESS3", "calcADDRESS4", "calcADDRESS5", "calcADDRESS6",
                           "name"}));
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("Guten Tag «name», danke.")));
    // The six address fields get an empty value. Their text disappears but their lines stay, which
    // the line count further down relies on.
    MergeRecord(document, [](const QString& name) { return name == QStringLiteral("name") ? QStringLiteral("Berg") : QString(); });
    EXPECT_TRUE(MergeFieldNames(document).isEmpty());
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("Guten Tag Berg, danke.")));
    // The value reads like the text around it, not like a link.
    QTextCursor merged = document.find(QStringLiteral("Berg"));
    // find() returns a null cursor when the text is missing, and its format would say nothing
    // about the merged value.
    ASSERT_FALSE(merged.isNull());
    EXPECT_FALSE(merged.charFormat().fontUnderline());
    EXPECT_FALSE(merged.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    // The address block takes six lines; the greeting is the seventh.
    EXPECT_EQ(document.toPlainText().count(u'\n'), 6);

    // A converted document brings back the bare text; it becomes a field again.
    QTextDocument converted;
    converted.setPlainText(QStringLiteral("An «name» in «city»; «kein feld» bleibt."));
    RestoreMergeFields(converted);
    // Fields come back in text order. The two words in «kein feld» stay ordinary text.
    EXPECT_EQ(MergeFieldNames(converted), (QStringList{"name", "city"}));

    // The same field twice side by side is merged twice.
    QTextDocument twice;
    // Qt joins neighbouring text of equal format into one fragment, so two identical fields side
    // by side could easily be taken for one.
    QTextCursor cursor(&twice);
    InsertMergeField(cursor, QStringLiteral("name"));
    InsertMergeField(cursor, QStringLiteral("name"));
    EXPECT_EQ(MergeFieldNames(twice), (QStringList{"name", "name"}));
    MergeRecord(twice, [](const QString&) { return QStringLiteral("Berg"); });
    EXPECT_EQ(twice.toPlainText(), QStringLiteral("BergBerg"));
}

TEST(MailMergeTest, OpenDialogFilter)
{
    // The filter is a chain of description and pattern pairs separated by bars, six pairs in all.
    EXPECT_EQ(MailMergeOpenDlgFilter(),
              QStringLiteral("Unterstütze Formate(*.docx; *.doc; *.rtf; *.txt; *.htm; *.html)|*.docx; *.doc; *.rtf; "
                             "*.txt; *.htm; *.html|Word-Dokument (*.docx; *.doc)|*.docx; *.doc|Rich Text Format "
                             "(*.rtf)|*.rtf|HyperText (*.htm; *.html)|*.htm; *.html|Text-Datei (*.txt)|*.txt|Alle "
                             "Dateien (*.*)|*.*"));
    // The file dialogs take it in Qt's form.
    const QStringList qt = QtFileDialogFilter(MailMergeOpenDlgFilter()).split(QStringLiteral(";;"));
    ASSERT_EQ(qt.size(), 6);
    // The description keeps its own brackets and the patterns are added in a second pair. Each
    // semicolon there becomes a blank, and with the blank already present that makes two.
    EXPECT_EQ(qt[1], QStringLiteral("Word-Dokument (*.docx; *.doc) (*.docx  *.doc)"));
    EXPECT_EQ(qt[5], QStringLiteral("Alle Dateien (*.*) (*.*)"));
}

class MailMergeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only a name at this point: neither the template file nor its folder exists. The run gets
        // its text from templateHtml and uses the name for the protocol. The work folder is not
        // created here either.
        run.templateFileName = dir.filePath(QStringLiteral("Vorlagen/Einladung.htm"));
        run.templateHtml = letterTemplate();
        run.workFolder = dir.filePath(QStringLiteral("MailMerge"));
        run.rows = {contact(guid('a'), QStringLiteral("Albers"), QStringLiteral("Ahornweg 1"), QStringLiteral("11111 Aue")),
                    contact(guid('b'), QStringLiteral("Brandt"), QStringLiteral("Birkenweg 2"), QStringLiteral("22222 Bern")),
                    contact(guid('c'), QStringLiteral("Claasen"), QStringLiteral("Zedernweg 3"), QStringLiteral("33333 Celle"))};
        // Collects GUID and text in one string, so that order, number and wording can be compared
        // in a single step.
        run.writeProtocol = [this](const QString& guid, const QString& text) { protocol << guid + u' ' + text; };
    }

    QTemporaryDir dir;
    TMailMergeRun run;
    QStringList protocol;
};

TEST_F(MailMergeRunTest, OnePdfPerContactWithItsAddress)
{
    // Rows without a usable GUID (none, a path, a GUID followed by more): each still gets a
    // letter of its own in the work folder.
    run.rows << contact(QString(), QStringLiteral("Dahl"), QStringLiteral("Dornweg 4"), QStringLiteral("44444 Dorf"))
             << contact(QStringLiteral("../Ausbruch"), QStringLiteral("Ernst"), QStringLiteral("Eschenweg 5"),
                        QStringLiteral("55555 Essen"))
             << contact(guid('d') + QStringLiteral("/../x"), QStringLiteral("Falk"), QStringLiteral("Fichtenweg 6"),
                        QStringLiteral("66666 Fulda"))
             << contact(guid('e') + QStringLiteral("x"), QStringLiteral("Gerber"), QStringLiteral("Ginsterweg 7"),
                        QStringLiteral("77777 Gera"));
    test::ScriptedSeams ui;
    auto progress = CreateProgressWindow(QStringLiteral("Serienbrief"), {}, 21, true, false);
    // Starts as true, so the check below shows that the run itself resets it.
    bool canceled = true;
    const QStringList pdfs = MergeToPdfFiles(run, *progress, canceled);
    EXPECT_FALSE(canceled);
    // Rows without a usable GUID are named after their position counted from 1, so the fourth row,
    // index 3, becomes ohne-Kontakt-4.
    const QStringList names{guid('a') + ".pdf",   guid('b') + ".pdf",   guid('c') + ".pdf",  "ohne-Kontakt-4.pdf",
                            "ohne-Kontakt-5.pdf", "ohne-Kontakt-6.pdf", "ohne-Kontakt-7.pdf"};
    ASSERT_EQ(pdfs.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const TMailMergeRow& row = run.rows[i];
        EXPECT_EQ(pdfs[i], QDir(run.workFolder).filePath(names[i]));
        const QString text = pdfText(pdfs[i]);
        EXPECT_TRUE(text.contains(QStringLiteral("Herrn ") + row.value("name"))) << i;
        EXPECT_TRUE(text.contains(row.value("calcaddress2"))) << i;
        EXPECT_TRUE(text.contains(row.value("calcaddress3"))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("Guten Tag ") + row.value("name"))) << i;
        // No letter may show another row's street. That would happen if values of an earlier
        // record stayed in the document or two rows shared one file.
        for (int j = 0; j < 7; ++j) {
            if (j == i)
                continue;
            EXPECT_FALSE(text.contains(run.rows[j].value("calcaddress2"))) << i << j;
        }
    }
    // The letter's only margin is the page's 20 mm (56.7 pt).
    {
        auto document = Poppler::Document::load(pdfs[0]);
        ASSERT_TRUE(document);
        const auto boxes = document->page(0)->textList();
        ASSERT_FALSE(boxes.empty());
        EXPECT_NEAR(boxes.front()->boundingBox().left(), 56.7, 3);
        EXPECT_NEAR(boxes.front()->boundingBox().top(), 56.7, 8);
    }
    QStringList sorted = names;
    sorted.sort();
    // The complete listing, so a leftover intermediate file or a PDF under an unexpected name,
    // such as x.pdf from the sixth row, would show up.
    EXPECT_EQ(QDir(run.workFolder).entryList(QDir::Files, QDir::Name), sorted);
    // The work folder lies directly in this one, so a name built from "../Ausbruch" would have
    // ended up here.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf", "*.htm"}, QDir::Files).isEmpty());
    // Only contacts get a protocol entry.
    const QString text = QStringLiteral(" Serienbrief erstellt mit Vorlage \"Einladung.htm\"");
    // The entry names the template without its folder.
    EXPECT_EQ(protocol, (QStringList{guid('a') + text, guid('b') + text, guid('c') + text}));
    const test::ProgressRecord& record = *ui.progressWindows().at(0);
    // Two steps for each of the seven rows, one for the letter and one for the PDF: 14 of the 21
    // that the window was created with.
    EXPECT_EQ(record.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(record.topLabels.contains(QStringLiteral("BRANDT")));
    EXPECT_TRUE(record.topLabels.contains(QStringLiteral("Erstelle PDF...")));
}

TEST_F(MailMergeRunTest, APdfThatCannotBeWrittenFailsTheRunAndLeavesNoFiles)
{
    // A folder where the second letter's PDF belongs.
    const QString blocked = QDir(run.workFolder).filePath(guid('b') + QStringLiteral(".pdf"));
    // A folder cannot be opened as a file, so writing this PDF is bound to fail. It belongs to the
    // second row, which means the first PDF is already finished and has to be removed again.
    ASSERT_TRUE(QDir().mkpath(blocked));
    test::ScriptedSeams ui;
    auto progress = CreateProgressWindow(QStringLiteral("Serienbrief"), {}, 9, true, false);
    bool canceled = false;
    try {
        MergeToPdfFiles(run, *progress, canceled);
        // Reached only if the run did not throw; without it a run that succeeds would go
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EZeError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Die Datei \"") + blocked +
                                               QStringLiteral("\" konnte nicht geschrieben werden: ")))
            << error.message().toStdString();
    }
    // The listing covers files only, so the blocking folder, which is still there, does not count.
    EXPECT_TRUE(QDir(run.workFolder).entryList(QDir::Files).isEmpty()) << QDir(run.workFolder).entryList(QDir::Files).join(u' ').toStdString();
}

// A picture beside an HTML template is shown in the template and printed in every letter.
TEST_F(MailMergeRunTest, PicturesBesideTheTemplateAreInTheLetters)
{
    const QString folder = dir.filePath(QStringLiteral("Vorlagen"));
    // The fixture only names this folder, so it has to be created before the logo and the template
    // can be written.
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder + QStringLiteral("/logo.png")));
    QFile file(run.templateFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The picture has a relative address, which can be resolved only with the template's own
    // folder as base.
    file.write("<p><img src=\"logo.png\" width=\"200\" height=\"200\"></p><p>Guten Tag</p>");
    file.close();
    QTextDocument document;
    LoadMailMergeTemplate(document, run.templateFileName);
    EXPECT_FALSE(qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo.png"))))
                     .isNull());
    run.templateHtml = document.toHtml();
    // The HTML still says logo.png, so the run needs the base URL as well to find the picture.
    run.baseUrl = document.baseUrl();
    // One letter is enough, as the template has no fields and each row would look the same.
    run.rows.resize(1);
    test::ScriptedSeams ui;
    auto progress = CreateProgressWindow(QStringLiteral("Serienbrief"), {}, 3, true, false);
    bool canceled = false;
    const QStringList pdfs = MergeToPdfFiles(run, *progress, canceled);
    ASSERT_EQ(pdfs.size(), 1);
    auto pdf = Poppler::Document::load(pdfs[0]);
    ASSERT_TRUE(pdf);
    // At 72 dots per inch one pixel is one point, so point sizes serve directly as pixel
    // positions: 57 for the margin plus 75 for half of the 150 points.
    const QImage page = pdf->page(0)->renderToImage(72, 72);
    ASSERT_FALSE(page.isNull());
    // The picture's middle, 20 mm in and 200 pixels of 96 per inch (150 pt) wide.
    const QColor middle = page.pixelColor(57 + 75, 57 + 75);
    // Bounds instead of an exact red leave room for small colour changes on the way through the
    // PDF.
    EXPECT_TRUE(middle.red() > 200 && middle.green() < 50 && middle.blue() < 50) << middle.name().toStdString();
}

TEST_F(MailMergeRunTest, CancelLeavesNoFiles)
{
    // Cancelled during the letters (second row) and during the PDFs (after the first PDF).
    for (int cancelAt : {2, 5}) {
        SCOPED_TRACE(cancelAt);
        // Empties the folder between rounds, so that files found below belong to this round. The
        // new ui object likewise makes window 0 the one of this round.
        QDir(run.workFolder).removeRecursively();
        test::ScriptedSeams ui;
        ui.cancelProgressAtCheck(cancelAt);
        auto progress = CreateProgressWindow(QStringLiteral("Serienbrief"), {}, 9, true, false);
        bool canceled = false;
        // The list is empty even if a PDF was finished before the cancel, so a caller never gets
        // names of deleted files.
        EXPECT_TRUE(MergeToPdfFiles(run, *progress, canceled).isEmpty());
        EXPECT_TRUE(canceled);
        EXPECT_TRUE(QDir(run.workFolder).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(ui.progressWindows().at(0)->topLabels.contains(QStringLiteral("Temporäre Dateien löschen")));
    }
}

}  // namespace
}  // namespace zv
