#include "output/mailmerge/mail_merge.h"
#include "output/forms/file_dialog_filter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <poppler-qt6.h>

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
    return document.toHtml();
}

TMailMergeRow contact(const QString& guid, const QString& name, const QString& street, const QString& city)
{
    return {{QStringLiteral("contactguid"), guid}, {QStringLiteral("matchcode"), name.toUpper()},
            {QStringLiteral("name"), name},        {QStringLiteral("calcaddress1"), QStringLiteral("Herrn ") + name},
            {QStringLiteral("calcaddress2"), street}, {QStringLiteral("calcaddress3"), city}};
}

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
    MergeRecord(document, [](const QString& name) { return name == QStringLiteral("name") ? QStringLiteral("Berg") : QString(); });
    EXPECT_TRUE(MergeFieldNames(document).isEmpty());
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("Guten Tag Berg, danke.")));
    // The address block takes six lines; the greeting is the seventh.
    EXPECT_EQ(document.toPlainText().count(u'\n'), 6);

    // A converted document brings back the bare text; it becomes a field again.
    QTextDocument converted;
    converted.setPlainText(QStringLiteral("An «name» in «city»; «kein feld» bleibt."));
    RestoreMergeFields(converted);
    EXPECT_EQ(MergeFieldNames(converted), (QStringList{"name", "city"}));
}

TEST(MailMergeTest, OpenDialogFilter)
{
    EXPECT_EQ(MailMergeOpenDlgFilter(),
              QStringLiteral("Unterstütze Formate(*.docx; *.doc; *.rtf; *.txt; *.htm; *.html)|*.docx; *.doc; *.rtf; "
                             "*.txt; *.htm; *.html|Word-Dokument (*.docx; *.doc)|*.docx; *.doc|Rich Text Format "
                             "(*.rtf)|*.rtf|HyperText (*.htm; *.html)|*.htm; *.html|Text-Datei (*.txt)|*.txt|Alle "
                             "Dateien (*.*)|*.*"));
    // The file dialogs take it in Qt's form.
    const QStringList qt = QtFileDialogFilter(MailMergeOpenDlgFilter()).split(QStringLiteral(";;"));
    ASSERT_EQ(qt.size(), 6);
    EXPECT_EQ(qt[1], QStringLiteral("Word-Dokument (*.docx; *.doc) (*.docx  *.doc)"));
    EXPECT_EQ(qt[5], QStringLiteral("Alle Dateien (*.*) (*.*)"));
}

class MailMergeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        run.templateFileName = dir.filePath(QStringLiteral("Vorlagen/Einladung.htm"));
        run.templateHtml = letterTemplate();
        run.workFolder = dir.filePath(QStringLiteral("MailMerge"));
        run.rows = {contact(QStringLiteral("{A1}"), QStringLiteral("Albers"), QStringLiteral("Ahornweg 1"), QStringLiteral("11111 Aue")),
                    contact(QStringLiteral("{B2}"), QStringLiteral("Brandt"), QStringLiteral("Birkenweg 2"), QStringLiteral("22222 Bern")),
                    contact(QStringLiteral("{C3}"), QStringLiteral("Claasen"), QStringLiteral("Zedernweg 3"), QStringLiteral("33333 Celle"))};
        run.writeProtocol = [this](const QString& guid, const QString& text) { protocol << guid + u' ' + text; };
    }

    QTemporaryDir dir;
    TMailMergeRun run;
    QStringList protocol;
};

TEST_F(MailMergeRunTest, OnePdfPerContactWithItsAddress)
{
    test::ScriptedSeams ui;
    auto progress = CreateProgressWindow(QStringLiteral("Serienbrief"), {}, 9, true, false);
    bool canceled = true;
    const QStringList pdfs = MergeToPdfFiles(run, *progress, canceled);
    EXPECT_FALSE(canceled);
    ASSERT_EQ(pdfs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TMailMergeRow& row = run.rows[i];
        EXPECT_EQ(pdfs[i], QDir(run.workFolder).filePath(row.value("contactguid") + QStringLiteral(".pdf")));
        const QString text = pdfText(pdfs[i]);
        EXPECT_TRUE(text.contains(QStringLiteral("Herrn ") + row.value("name"))) << i;
        EXPECT_TRUE(text.contains(row.value("calcaddress2"))) << i;
        EXPECT_TRUE(text.contains(row.value("calcaddress3"))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("Guten Tag ") + row.value("name"))) << i;
        for (int j = 0; j < 3; ++j) {
            if (j == i)
                continue;
            EXPECT_FALSE(text.contains(run.rows[j].value("calcaddress2"))) << i << j;
        }
    }
    EXPECT_EQ(QDir(run.workFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{"{A1}.pdf", "{B2}.pdf", "{C3}.pdf"}));
    EXPECT_EQ(protocol, (QStringList{"{A1} Serienbrief erstellt mit Vorlage \"Einladung.htm\"",
                                     "{B2} Serienbrief erstellt mit Vorlage \"Einladung.htm\"",
                                     "{C3} Serienbrief erstellt mit Vorlage \"Einladung.htm\""}));
    const test::ProgressRecord& record = *ui.progressWindows().at(0);
    EXPECT_EQ(record.positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(record.topLabels.contains(QStringLiteral("BRANDT")));
    EXPECT_TRUE(record.topLabels.contains(QStringLiteral("Erstelle PDF...")));
}

TEST_F(MailMergeRunTest, CancelLeavesNoFiles)
{
    // Cancelled during the letters (second row) and during the PDFs (first PDF).
    for (int cancelAt : {2, 4}) {
        SCOPED_TRACE(cancelAt);
        QDir(run.workFolder).removeRecursively();
        test::ScriptedSeams ui;
        ui.cancelProgressAtCheck(cancelAt);
        auto progress = CreateProgressWindow(QStringLiteral("Serienbrief"), {}, 9, true, false);
        bool canceled = false;
        EXPECT_TRUE(MergeToPdfFiles(run, *progress, canceled).isEmpty());
        EXPECT_TRUE(canceled);
        EXPECT_TRUE(QDir(run.workFolder).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(ui.progressWindows().at(0)->topLabels.contains(QStringLiteral("Temporäre Dateien löschen")));
    }
}

}  // namespace
}  // namespace zv
