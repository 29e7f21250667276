/*
 * Exercises the mail merge window in both its roles, as template editor and as window for a
 * finished letter, and follows the letters on to PDF files and into an archive. A contact list
 * given to the constructor makes it the editor, a null pointer the result window. Merging asks
 * first, needs a saved template, writes one PDF per contact into the work folder, and imports the
 * files when an archive is set. Dialogs, file choices and opened folders are answered by scripts,
 * whose answers must be queued before the command that asks. The import test also puts a real
 * properties dialog in place and reads the new documents back from the database.
 */
#include "output/forms/form_mail_merge.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QTextBlockFormat>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <QTest>
#include <QTreeWidget>
#include <QTextCursor>
#include <QTextEdit>

#include "capture/import/import_item.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/dataaccess/dataset.h"
#include "foundation/date_text.h"
#include "foundation/settings/program_folders.h"
#include "forms/form_db_edit.h"
#include "foundation/addresses.h"
#include "tests/capture/import_support.h"
#include "tests/output/disc_support.h"
#include "tests/output/template_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class FormMailMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        // The keys are in lower case while the tests insert fields such as "calcADDRESS1", so the
        // merge has to find a value regardless of case.
        contacts = {{{"contactguid", "{00000000-0000-0000-0000-0000000000a1}"}, {"matchcode", "ALBERS"},
                     {"calcaddress1", "Herrn Albers"}},
                    {{"contactguid", "{00000000-0000-0000-0000-0000000000b2}"}, {"matchcode", "BRANDT"},
                     {"calcaddress1", "Frau Brandt"}}};
    }

    test::DiscPlace disc;
    // Editors receive a pointer to this list, so it belongs to the fixture and outlives the
    // windows made in the test bodies.
    QList<TMailMergeRow> contacts;
};

TEST_F(FormMailMergeTest, TemplateEditorAndResultWindow)
{
    TFormMailMerge editor(&contacts);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Neues Dokument[*] – Serienbrief-Vorlage"));
    EXPECT_FALSE(editor.GridContacts->isHidden());
    EXPECT_EQ(editor.GridContacts->topLevelItemCount(), 2);
    EXPECT_EQ(editor.GridContacts->headerItem()->text(0), QStringLiteral("Kontakte"));
    EXPECT_EQ(editor.DocumentName, QStringLiteral("Neues Dokument"));
    // Nothing in the test creates this folder, so it must exist once the editor is constructed.
    EXPECT_TRUE(QFileInfo(editor.FFilePath).isDir());
    EXPECT_TRUE(editor.FFilePath.endsWith(QStringLiteral("Template/MailMerge/")));
    // A template in a subfolder of the templates folder shows by its relative name.
    QDir().mkpath(editor.FFilePath + QStringLiteral("Kunden"));
    const QString inside = editor.FFilePath + QStringLiteral("Kunden/Einladung.htm");
    QFile file(inside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>Hallo</p>");
    // Closed before loading, so that the buffered text is really in the file.
    file.close();
    ASSERT_TRUE(editor.LoadDocument(inside));
    EXPECT_EQ(editor.DocumentName, QStringLiteral("Kunden/Einladung.htm"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Kunden/Einladung.htm[*] – Serienbrief-Vorlage"));

    // The application menu "Datei" holds the file commands and help.
    EXPECT_EQ(editor.FileMenu->title(), QStringLiteral("Datei"));
    QStringList entries;
    // Separators are left out, so the comparison covers the commands and their order but not the
    // grouping.
    for (const QAction* action : editor.FileMenu->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Ö&ffnen...", "&Speichern", "Speichern &unter...", "&Drucken...",
                                    "Als &PDF speichern", "Hilfe", "&Schließen"}));

    // No contact list makes this the window of a finished letter: the contact grid is hidden and
    // merging to PDF is off.
    TFormMailMerge result(nullptr);
    EXPECT_EQ(result.windowTitle(), QStringLiteral("Neues Dokument[*] – Fertiggestellter Serienbrief"));
    EXPECT_TRUE(result.GridContacts->isHidden());
    EXPECT_FALSE(result.ActMergeToPDFs->isEnabled());
}

TEST_F(FormMailMergeTest, MergeToPdfsAsksAndNeedsASavedTemplate)
{
    test::ScriptedSeams ui;
    TFormMailMerge editor(&contacts);
    QTextCursor cursor = editor.RichEditControl->textCursor();
    InsertAddressBlock(cursor);
    // Inserting the address block marked the document as modified. Clearing the mark makes the
    // missing file name the only obstacle.
    editor.RichEditControl->document()->setModified(false);
    // Never saved: after Yes the command ends silently.
    ui.answer(mrYes);
    // The question was answered with Yes, yet without a file name nothing is produced: no progress
    // window and no second message.
    EXPECT_FALSE(editor.ActMergeToPDFsExecute());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("2 Serienbriefe erstellen und als PDF in das Archiv importieren?"));
    EXPECT_EQ(ui.dialogs()[0].title, QStringLiteral("Serienbrief"));
    EXPECT_TRUE(ui.progressWindows().empty());
    // Saved: one PDF per contact in the work folder's "MailMerge".
    const QString saved = editor.FFilePath + QStringLiteral("Brief.htm");
    // Setting the name directly lets SaveDocument write without a file dialog.
    editor.FileName = saved;
    ASSERT_TRUE(editor.SaveDocument());
    ui.answer(mrYes);
    EXPECT_TRUE(editor.ActMergeToPDFsExecute());
    // Each file is named after the contact's GUID; the import later finds the contact through this
    // name. No archive is set here, so the PDFs stay in the work folder.
    EXPECT_EQ(QDir(QDir(GetProgramTempDir()).filePath(QStringLiteral("MailMerge"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"{00000000-0000-0000-0000-0000000000a1}.pdf", "{00000000-0000-0000-0000-0000000000b2}.pdf"}));
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_EQ(ui.progressWindows()[0]->maximum, 6);
    // Without the office program a Word template is refused and the open one stays.
    const QString word = disc.place.dir.filePath(QStringLiteral("Vorlage.docx"));
    QFile file(word);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();
    const QString empty = disc.place.dir.filePath(QStringLiteral("leer"));
    QDir().mkpath(empty);
    // An empty folder as search path hides any installed office program. It stays in force to the
    // end of the test, which the failed save further down relies on too.
    test::ScopedEnv path("PATH", empty);
    ui.answer(mrOk);
    EXPECT_FALSE(editor.LoadDocument(word));
    EXPECT_EQ(ui.dialogs().back().text, word + QStringLiteral(": Dieses Dateiformat kann ohne LibreOffice nicht geöffnet werden."));
    // A refused file must not change the name, or the next save would go to the wrong file.
    EXPECT_EQ(editor.FileName, saved);
    // A modified template that cannot be saved is not merged.
    editor.FileName = word;
    // Marks the document as modified, so the merge has to save first, and saving to the Word name
    // cannot work here.
    editor.RichEditControl->insertPlainText(QStringLiteral("neu"));
    // Two answers in the order they are used: Yes to the merge question, then OK for the message
    // about the failed save.
    ui.answer(mrYes);
    ui.answer(mrOk);
    EXPECT_FALSE(editor.ActMergeToPDFsExecute());
    EXPECT_EQ(ui.dialogs().back().text, word + QStringLiteral(": Dieses Dateiformat kann ohne LibreOffice nicht gespeichert werden."));
    // Still the one window of the successful run, so the merge stopped before creating any letter.
    EXPECT_EQ(ui.progressWindows().size(), 1u);
}

// Opening another file over a modified document asks the save question first: Cancel keeps the
// document and shows no open dialog, "Nicht speichern" opens the chosen file, "Speichern" saves
// the document before.
TEST_F(FormMailMergeTest, OpeningAnotherFileAsksTheSaveQuestion)
{
    const QString other = disc.place.dir.filePath(QStringLiteral("Andere.htm"));
    {
        // The block closes the file when it ends, so its content is written before the editor
        // reads it.
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p>Andere Vorlage</p>");
    }
    // One row per answer to the save question: the text shown afterwards, how many open dialogs
    // appeared and whether the old document was written.
    const struct {
        int answer;
        QString text;
        int openDialogs;
        bool saved;
    } cases[] = {
        {mrCancel, QStringLiteral("geändert"), 0, false},
        {mrNo, QStringLiteral("Andere Vorlage"), 1, false},
        {mrYes, QStringLiteral("Andere Vorlage"), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // New scripts for each case, so the dialog and request counts start at zero.
        test::ScriptedSeams ui;
        test::ScriptedFileDialog openDialog(other);
        TFormMailMerge editor(&contacts);
        editor.FileName = editor.FFilePath + QStringLiteral("Geaendert.htm");
        // A file left from before would make the check for an unwanted save meaningless.
        QFile::remove(editor.FileName);
        editor.RichEditControl->insertPlainText(QStringLiteral("geändert"));
        ui.answer(c.answer);
        // Runs the whole command. With Yes it saves "Geaendert.htm", shows the open dialog and
        // loads the other file; with Cancel it ends after the question.
        editor.ActFileOpen->trigger();
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Möchten Sie die Änderungen speichern?"));
        // Text typed into the editor stays after Cancel and is replaced by the other file's text
        // otherwise.
        EXPECT_EQ(editor.RichEditControl->toPlainText(), c.text);
        ASSERT_EQ(int(openDialog.requests.size()), c.openDialogs);
        EXPECT_EQ(QFileInfo::exists(editor.FFilePath + QStringLiteral("Geaendert.htm")), c.saved);
        // After Cancel there is no request, and index 0 would be out of range.
        if (c.openDialogs) {
            const TOpenFileDialogRequest& request = openDialog.requests[0];
            EXPECT_EQ(request.title, QStringLiteral("Serienbrief-Vorlage"));
            EXPECT_EQ(request.filter, TFormMailMerge::GetOpenDlgFilter());
            EXPECT_EQ(request.initialDir, editor.FFilePath);
            EXPECT_TRUE(request.fileMustExist);
            EXPECT_EQ(editor.FileName, other);
        }
    }
}

// Save-as proposes the template in the templates folder in the filter entry of its kind; a
// name of a kind without fields gets the chosen entry's extension, and an existing file of that
// name is replaced only after the question.
TEST_F(FormMailMergeTest, SaveAsTakesTheChosenKindAndAsksBeforeReplacing)
{
    const QString outside = disc.place.dir.filePath(QStringLiteral("Brief.docx"));
    // The dialog returns "Brief.txt" each time. The extension of the chosen entry is appended and
    // does not replace the typed one: entry 4 gives "Brief.txt.odt", entry 1 gives
    // "Brief.txt.htm".
    const struct {
        int filter;
        QString existing;   // a file of the final name before, "" for none
        int overwrite;      // the answer to the question, 0 for none asked
        QString saved;      // the file name afterwards, "" for not saved
    } cases[] = {
        {4, QString(), 0, QStringLiteral("Brief.txt.odt")},
        {1, QStringLiteral("Brief.txt.htm"), mrNo, QString()},
        {1, QStringLiteral("Brief.txt.htm"), mrYes, QStringLiteral("Brief.txt.htm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        test::ScriptedSeams ui;
        TFormMailMerge editor(&contacts);
        const QString folder = editor.FFilePath;
        // The cases write to the same folder, so both possible results are removed before each
        // one.
        for (const char* name : {"Brief.txt.odt", "Brief.txt.htm"})
            QFile::remove(folder + QLatin1String(name));
        if (!c.existing.isEmpty()) {
            QFile file(folder + c.existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Known bytes that tell afterwards whether the file was kept or replaced.
            file.write("bisher");
        }
        editor.FileName = outside;
        editor.RichEditControl->insertPlainText(QStringLiteral("Text"));
        test::ScriptedFileDialog saveDialog(folder + QStringLiteral("Brief.txt"));
        saveDialog.answerFilter = c.filter;
        // An answer is queued only where the question is expected; the count of dialogs further
        // down checks the other case.
        if (c.overwrite)
            ui.answer(c.overwrite);
        EXPECT_EQ(editor.SaveDocumentAs(), !c.saved.isEmpty());
        ASSERT_EQ(saveDialog.requests.size(), 1u);
        const TOpenFileDialogRequest& request = saveDialog.requests[0];
        EXPECT_TRUE(request.save);
        // The document lies outside the templates folder, but the dialog starts in that folder and
        // keeps just the file name. The Word extension selects entry 2.
        EXPECT_EQ(request.initialDir, folder);
        EXPECT_EQ(request.fileName, QStringLiteral("Brief.docx"));
        EXPECT_EQ(request.filterIndex, 2);
        EXPECT_EQ(ui.dialogs().size(), c.overwrite ? 1u : 0u);
        if (c.saved.isEmpty()) {
            // Refusing to replace leaves both sides alone: the document keeps its old name and the
            // existing file its old bytes.
            EXPECT_EQ(editor.FileName, outside);
            EXPECT_EQ(test::bytesOf(folder + c.existing), QByteArray("bisher"));
        } else {
            EXPECT_EQ(editor.FileName, folder + c.saved);
            EXPECT_NE(test::bytesOf(folder + c.saved), QByteArray("bisher"));
            // A successful save clears the modified mark, so closing will not ask again.
            EXPECT_FALSE(editor.RichEditControl->document()->isModified());
        }
    }
}

// Closing the editor closes its result windows first, each with its own save question; when one
// stays open, so does the editor.
TEST_F(FormMailMergeTest, ClosingTheEditorAsksForItsResultWindows)
{
    test::ScriptedSeams ui;
    TFormMailMerge editor(&contacts);
    // The window must be shown, since the test tells by isVisible whether closing was refused.
    editor.show();
    editor.InsertFieldAtCaret(QStringLiteral("calcADDRESS1"));
    // With the mark cleared the editor has nothing to ask itself, so the one question counted
    // below belongs to the result window.
    editor.RichEditControl->document()->setModified(false);
    // The guarded pointer becomes null when the window is deleted, which the last check uses.
    QPointer<TFormMailMerge> result = editor.MergeToNewDocument();
    result->RichEditControl->insertPlainText(QStringLiteral("korrigiert "));
    ui.answer(mrCancel);
    // Cancel in the result window's question stops the closing of both windows.
    EXPECT_FALSE(editor.close());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(result->isVisible());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Möchten Sie die Änderungen speichern?"));
    ui.answer(mrNo);
    EXPECT_TRUE(editor.close());
    EXPECT_EQ(ui.dialogs().size(), 2u);
    // The closed window is deleted through a deferred event. No event loop runs here to handle it,
    // so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(result.isNull());
}

// The paragraph dialog shows and sets the indent in centimetres and the spacing in points.
TEST_F(FormMailMergeTest, ParagraphDialogWorksInItsUnits)
{
    TFormMailMerge editor(&contacts);
    editor.show();
    QTextBlockFormat format;
    // The document measures in pixels at 96 per inch. One inch is 2.54 cm, so this margin is 1 cm;
    // the spacings of 16 and 8 pixels are 12 and 6 points, since a point is 0.75 pixel units here
    // counted the other way round.
    format.setLeftMargin(96.0 / 2.54);
    format.setTopMargin(16);
    format.setBottomMargin(8);
    editor.RichEditControl->textCursor().setBlockFormat(format);
    QList<double> shown;
    // Queued before the trigger, because the dialog is modal and the trigger returns only after it
    // has closed.
    QTimer::singleShot(0, &editor, [&shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        const QList<QDoubleSpinBox*> boxes = dialog->findChildren<QDoubleSpinBox*>();
        // The boxes are addressed by position: indent, spacing before, spacing after. The fatal
        // check prevents access beyond the list if the dialog changes.
        ASSERT_EQ(boxes.size(), 3);
        for (QDoubleSpinBox* box : boxes)
            shown << box->value();
        // 24 points must come back as 32 pixels in the document, while 6 points stay 8 pixels.
        boxes[1]->setValue(24);
        boxes[2]->setValue(6);
        static_cast<QDialog*>(dialog)->accept();
    });
    editor.ActParagraphDialog->trigger();
    // The values are those read when the dialog opened, before the step changed them.
    EXPECT_EQ(shown, (QList<double>{1, 12, 6}));
    const QTextBlockFormat applied = editor.RichEditControl->textCursor().blockFormat();
    EXPECT_DOUBLE_EQ(applied.topMargin(), 32);
    EXPECT_DOUBLE_EQ(applied.bottomMargin(), 8);
}

TEST_F(FormMailMergeTest, TextTypedAfterInsertedFieldsStaysTheUsersText)
{
    TFormMailMerge editor(&contacts);
    // Shown before key presses are sent to its text field.
    editor.show();
    editor.InsertAddressAtCaret();
    // Typed directly behind the last address field. If the text took on that field's format, it
    // would count as part of the field and vanish in the merge.
    QTest::keyClicks(editor.RichEditControl, QStringLiteral(", den 1."));
    editor.InsertFieldAtCaret(QStringLiteral("matchcode"));
    QTest::keyClicks(editor.RichEditControl, QStringLiteral(" Ende"));
    QTextDocument& document = *editor.RichEditControl->document();
    // Gives each field's own name in capitals as its value, so the result shows exactly which text
    // was replaced.
    MergeRecord(document, [](const QString& name) { return name.toUpper(); });
    // The last address field became CALCADDRESS6 and "matchcode" became MATCHCODE, while the typed
    // pieces behind them are unchanged.
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("CALCADDRESS6, den 1.MATCHCODE Ende")))
        << document.toPlainText().toStdString();
}

TEST_F(FormMailMergeTest, ContactRowsReadTheSearchAgainWithTheCalculatedFields)
{
    TFDConnection connection;
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Params().SetValue(QStringLiteral("Database"), disc.place.dir.filePath(QStringLiteral("Kontakte.zesl")));
    connection.Open();
    connection.ExecSQL(QStringLiteral("CREATE TABLE contact (contactguid VARCHAR(38), matchcode VARCHAR(40), salut "
                                      "VARCHAR(10), honorific VARCHAR(10), firstname VARCHAR(20), middlename VARCHAR(20), "
                                      "lastname VARCHAR(40), company VARCHAR(40), street VARCHAR(40), zip VARCHAR(10), "
                                      "city VARCHAR(40), country VARCHAR(40))"));
    connection.ExecSQL(QStringLiteral("INSERT INTO contact VALUES ('{00000000-0000-0000-0000-0000000000a1}', 'MEIER', "
                                      "'Herr', 'Dr.', 'Hans', '', 'Meier', '', 'Ahornweg 1', '11111', 'Aue', '')"));
    connection.ExecSQL(QStringLiteral("INSERT INTO contact VALUES ('{00000000-0000-0000-0000-0000000000b2}', 'LANGE', "
                                      "'Frau', '', 'Eva', '', 'Lange', 'Lange GmbH', 'Birkenweg 2', '22222', 'Bern', "
                                      "'Schweiz')"));
    TFDQuery search(&connection);
    // The parameter matters: reading the search again has to carry its value over as well as the
    // SQL text. Both zip codes sort after "0", so both rows match.
    search.SetSQL(QStringLiteral("SELECT * FROM contact WHERE zip > :parZip ORDER BY matchcode"));
    search.ParamByName(QStringLiteral("parZip")).SetAsWideString(QStringLiteral("0"));
    search.Open();
    // Moves off the first row, so a ContactRows that started at the current row or changed the
    // position would be noticed.
    search.Next();
    ASSERT_EQ(search.RecNo(), 2);

    QList<QPair<QString, QString>> fields;
    const QList<TMailMergeRow> rows = TFormMailMerge::ContactRows(search, &fields);
    // The search keeps its row.
    EXPECT_EQ(search.RecNo(), 2);
    ASSERT_EQ(rows.size(), 2);
    // Sorted by matchcode as in the search, so LANGE comes before MEIER although it was inserted
    // later.
    EXPECT_EQ(rows[0].value("matchcode"), QStringLiteral("LANGE"));
    EXPECT_EQ(rows[0].value("calcsalutation"), QStringLiteral("Sehr geehrte Frau Lange"));
    // This contact has a company and a country, which fill five lines: company, person, street,
    // town, country. The sixth stays empty.
    const QStringList lange{rows[0].value("calcaddress1"), rows[0].value("calcaddress2"), rows[0].value("calcaddress3"),
                            rows[0].value("calcaddress4"), rows[0].value("calcaddress5"), rows[0].value("calcaddress6")};
    EXPECT_EQ(lange, (QStringList{"Lange GmbH", "Frau Eva Lange", "Birkenweg 2", "22222 Bern", "Schweiz", ""}));
    // Without a company the person moves up to the first line, so no blank line opens the address.
    EXPECT_EQ(rows[1].value("calcaddress1"), QStringLiteral("Herrn Dr. Hans Meier"));
    EXPECT_EQ(rows[1].value("calcdate"), DateToText(QDate::currentDate()));
    // The picker offers every column and the calculated fields by their labels.
    ASSERT_EQ(fields.size(), 12 + 9);
    // The columns come first in table order, so index 1 is the second of 12. The nine calculated
    // fields follow from index 12.
    EXPECT_EQ(fields[1], (QPair<QString, QString>{"matchcode", "matchcode (matchcode)"}));
    EXPECT_EQ(fields[12], (QPair<QString, QString>{"calcSALUT", "Anrede (Frau/Herrn Dr.  Name)"}));
    EXPECT_EQ(fields.last(), (QPair<QString, QString>{"calcADDRESS6", "Adresszeile 6 von 6"}));
}

TEST_F(FormMailMergeTest, LettersAreQueuedWithTheirContactOrWithout)
{
    // Holds both import profiles. It is declared before the importer and so outlives it, which
    // matters because the queued items point to these profiles.
    const TFormMailMerge::TMailMergeProfiles profiles =
        TFormMailMerge::MailMergeImportProfiles({QStringLiteral("project=Rundschreiben")});
    const QString folder = disc.place.dir.filePath(QStringLiteral("MailMerge")) + u'/';
    // The first name is a contact's GUID, the second is not; that difference decides which profile
    // a letter gets.
    const QStringList pdfs{folder + "{00000000-0000-0000-0000-0000000000a1}.pdf", folder + "ohne-Kontakt-2.pdf"};
    // The importer makes the program's profiles on first use.
    test::RestoreInstallPoints points{"ImportProfiles"};
    TImporter importer;
    TFormMailMerge::QueueMailMergePdfs(importer, pdfs, profiles);
    ASSERT_EQ(importer.ItemCount(), 2);
    // The contact profile has one more default, which takes the contact's GUID from the file name.
    // The other must not have it, or "ohne-Kontakt-2" would end up as a contact.
    const struct {
        TImportProfile* profile;
        QStringList defaults;
    } expected[] = {
        {profiles.withContact.get(), {"project=Rundschreiben", "contactguid={Source:Name}"}},
        {profiles.withoutContact.get(), {"project=Rundschreiben"}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(importer.Items(i)->SourceName(), pdfs[i]);
        // Compares addresses: the item must use the very profile handed in and not a copy.
        EXPECT_EQ(importer.Items(i)->ImpSetting(), expected[i].profile);
        const TImportProfile& profile = *expected[i].profile;
        EXPECT_EQ(profile.DefaultFields(), expected[i].defaults);
        EXPECT_EQ(profile.Name(), QStringLiteral("tmpmailmerge"));
        EXPECT_EQ(profile.DialogCaption(), QStringLiteral("Serienbrief"));
        // Moving takes the letters out of the work folder once they are imported.
        EXPECT_EQ(profile.ImpFileMove(), ifoMove);
        EXPECT_FALSE(profile.OnlyNewFiles());
    }
}

TEST_F(FormMailMergeTest, MergeIntoANewDocumentGivesEveryContactsLetter)
{
    TFormMailMerge editor(&contacts);
    QTextCursor cursor = editor.RichEditControl->textCursor();
    cursor.insertText(QStringLiteral("An "));
    // textCursor returns a copy, so the caret has to be set back; otherwise the field would not be
    // sure to land behind "An ".
    editor.RichEditControl->setTextCursor(cursor);
    editor.InsertFieldAtCaret(QStringLiteral("calcADDRESS1"));
    TFormMailMerge* result = editor.MergeToNewDocument();
    ASSERT_NE(result, nullptr);
    // The result is a finished letter and not a template, which also shows in that no merge fields
    // are left in it.
    EXPECT_FALSE(result->FMailMerge);
    // One letter per contact in list order, each with the fixed text and its own value.
    EXPECT_EQ(result->RichEditControl->toPlainText(), QStringLiteral("An Herrn Albers\nAn Frau Brandt"));
    EXPECT_TRUE(MergeFieldNames(*result->RichEditControl->document()).isEmpty());
    // As a child of the editor the result window is deleted together with it.
    EXPECT_EQ(result->parent(), &editor);
}

TEST_F(FormMailMergeTest, SaveProposesTheTemplatesFolderAndAKindWithFields)
{
    const QString folder = disc.place.dir.filePath(QStringLiteral("Vorlagen")) + u'/';
    QDir().mkpath(folder + QStringLiteral("Kunden"));
    const QString outside = disc.place.dir.filePath(QStringLiteral("Ablage")) + u'/';
    // A text file cannot hold fields, so "Brief.txt" is proposed as "Brief.htm", while htm, html
    // and docx keep their extension. Files outside move to the templates folder, files in its
    // subfolders stay there, and no name gives no proposal.
    const struct {
        QString file;
        QString proposal;
    } cases[] = {
        {outside + "Brief.htm", folder + "Brief.htm"},
        {outside + "Brief.txt", folder + "Brief.htm"},
        {outside + "Brief.docx", folder + "Brief.docx"},
        {folder + "Kunden/Brief.txt", folder + "Kunden/Brief.htm"},
        {folder + "Brief.html", folder + "Brief.html"},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormMailMerge::SaveProposal(c.file, folder), c.proposal) << c.file.toStdString();
}

// Answers the properties dialog once it runs modally and records what it was given; a dialog the
// answer leaves open is a failure and closes with the cancel result.
class PropertiesDialogScript : public QObject {
public:
    // Watches the dialog through an event filter, so the test needs no change in the dialog
    // itself. The dialog is held by reference and must outlive the script.
    PropertiesDialogScript(TFormDBEdit& form, std::function<void(TFormDBEdit&)> answer)
        : m_form(form), m_answer(std::move(answer))
    {
        form.installEventFilter(this);
    }

    int showings = 0;
    // Starts with a mode other than the expected demMailMerge, so the check fails if the dialog
    // was never shown.
    TDBEditMode mode = demEdit;
    TDataSet* dataSet = nullptr;
    bool editing = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show events from the window system, as after minimizing, are left out. The answer is put
        // off by a zero timer, because at the show event the modal loop is not yet running and a
        // close would come too early.
        if (watched == &m_form && event->type() == QEvent::Show && !event->spontaneous())
            QTimer::singleShot(0, this, [this] {
                ++showings;
                mode = m_form.DBEditMode;
                dataSet = m_form.DBEditDataSource.DataSet();
                // Read before the answer runs, since OK and Cancel end the editing; a missing data
                // set counts as not editing.
                editing = dataSet && dataSet->State() == dsEdit;
                m_answer(m_form);
                // An open dialog would keep the modal loop and so the whole test waiting, so it is
                // reported and closed.
                if (m_form.isVisible()) {
                    ADD_FAILURE() << "the properties dialog stayed open";
                    m_form.CloseWithResult(mrCancel);
                }
            });
        // Nothing is swallowed; the dialog handles its events as usual.
        return false;
    }

private:
    TFormDBEdit& m_form;
    std::function<void(TFormDBEdit&)> m_answer;
};

// The import step of "Fertigstellen und PDF archivieren" over an archive: the index fields the
// properties dialog gives (kept per template) go to every letter, each letter carries its
// contact; a cancel of the dialog and an error of the step leave the letters in the work folder,
// say so and open it; the dialog is bound to nothing and the template query closed afterwards.
TEST(MailMergeImportTest, LettersAreImportedWithTheTemplatesFieldsAndTheirContacts)
{
    const QString a = QStringLiteral("{00000000-0000-0000-0000-0000000000A1}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-0000000000B2}");
    // The third contact has no GUID, so its letter must be imported without a contact.
    const QList<TMailMergeRow> contacts{
        {{"contactguid", a}, {"matchcode", "ALBERS"}, {"calcaddress1", "Herrn Albers"}},
        {{"contactguid", b}, {"matchcode", "BRANDT"}, {"calcaddress1", "Frau Brandt"}},
        {{"contactguid", ""}, {"matchcode", "CLAASEN"}, {"calcaddress1", "Herrn Claasen"}},
    };
    // The name is a required field; the document type is the user's choice.
    const auto projectAndOk = [](TFormDBEdit& f) {
        // The values go into the dialog's data set, the template row being edited, and OK then
        // posts them.
        f.DBEditDataSource.DataSet()->FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("PDF"));
        f.DBEditDataSource.DataSet()->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Einladung"));
        f.DBEditDataSource.DataSet()->FieldByName(QStringLiteral("project")).SetAsString(QStringLiteral("Rundschreiben"));
        f.BtnOk->click();
    };
    const auto cancel = [](TFormDBEdit& f) { f.BtnCancel->click(); };
    const QString canceled = LoadResString(rsMailMergeImportCanceled);
    // Each row gives the number of contacts, the answer to the dialog and what must remain: the
    // documents by contact, the project kept with the template, the PDFs left over and the
    // messages in order. A refused template row ends like a cancel, but with the database's
    // message before it.
    const struct {
        const char* label;
        int contacts;
        std::function<void(TFormDBEdit&)> answer;
        bool templateRefused;  // the database refuses to write the template row
        bool done;
        QStringList documents;  // the contact of each new document
        QString templateProject;
        int pdfsLeft;
        QStringList messages;
    } cases[] = {
        {"OK with a project", 3, projectAndOk, false, true, {a, b, ""}, "Rundschreiben", 0, {}},
        {"Abbrechen", 3, cancel, false, false, {}, "", 3, {canceled}},
        {"no contacts", 0, projectAndOk, false, true, {}, "Rundschreiben", 0, {}},
        {"template row refused", 3, projectAndOk, true, false, {}, "", 3, {"Vorlage gesperrt", canceled}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new archive for each case, so documents and template rows of the previous one do not
        // count.
        test::ImportPlace p;
        ASSERT_TRUE(p.ready());
        TFormDBEdit dialog(TFormDBEditDatabases{p.archive.get(), &p.place.applDB, nullptr});
        TFormDBEdit* const previousDialog = SetFormDBEdit(&dialog);
        // The guard puts the old dialog back even when a fatal check leaves the test early.
        const auto restoreDialog = qScopeGuard([previousDialog] { SetFormDBEdit(previousDialog); });
        PropertiesDialogScript script(dialog, c.answer);
        QStringList opened;
        // The comma expression records the folder and then returns true, which tells the caller
        // that opening worked. No real file manager is started.
        const DesktopUrlOpener previousOpener =
            InstallDesktopUrlOpener([&opened](const QUrl& url) { return opened << url.toLocalFile(), true; });
        const auto restoreOpener = qScopeGuard([&previousOpener] { InstallDesktopUrlOpener(previousOpener); });

        // Takes the first contacts of the list, none for 0. The editor keeps a pointer to it, so
        // it is a named local declared before the editor.
        const QList<TMailMergeRow> rows = contacts.mid(0, c.contacts);
        TFormMailMerge editor(&rows);
        // The archive is what adds the import step; without one the letters just stay in the work
        // folder.
        editor.DocArchive = p.archive.get();
        editor.InsertAddressAtCaret();
        editor.FileName = editor.FFilePath + QStringLiteral("Rundbrief.htm");
        ASSERT_TRUE(editor.SaveDocument());
        // The trigger lets the template row be inserted but makes each update of it fail, so the
        // error arises when the dialog's values are posted.
        if (c.templateRefused)
            p.archive->Connection().ExecSQL(QStringLiteral(
                "CREATE TRIGGER gesperrt BEFORE UPDATE ON fldtempl BEGIN SELECT RAISE(ABORT, 'Vorlage gesperrt'); END"));
        // Remembers how many dialogs there were, so that only those of the merge are compared.
        const size_t dialogsBefore = p.place.ui.dialogs().size();
        // First the answer to the merge question, then one OK for each message the case expects.
        p.place.ui.answer(mrYes);
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            p.place.ui.answer(mrOk);
        EXPECT_EQ(editor.ActMergeToPDFsExecute(), c.done);

        // The dialog appears once per run and not once per letter, and also when there are no
        // contacts.
        EXPECT_EQ(script.showings, 1);
        EXPECT_EQ(script.mode, demMailMerge);
        EXPECT_EQ(script.dataSet, &p.archive->QueryFldTempl());
        EXPECT_TRUE(script.editing);
        // The dialog is shared, so after each outcome it must let go of the template query, which
        // has to be closed as well.
        EXPECT_EQ(dialog.DBEditDataSource.DataSet(), nullptr);
        EXPECT_FALSE(p.archive->QueryFldTempl().Active());
        QStringList documents;
        for (const int docID : p.documents()) {
            // Collects the stored contact of each new document. The order is compared too, so the
            // letters must be imported in the order of the contacts.
            documents << p.stored(docID, QStringLiteral("contactguid"));
            EXPECT_EQ(p.stored(docID, QStringLiteral("name")), QStringLiteral("Einladung"));
            EXPECT_EQ(p.stored(docID, QStringLiteral("project")), QStringLiteral("Rundschreiben"));
        }
        EXPECT_EQ(documents, c.documents);
        TFDQuery row(&p.archive->Connection());
        row.Open(QStringLiteral("SELECT templatename, project FROM fldtempl WHERE templatetype='MAILMERGE'"));
        // The row exists after a cancel too, but then its project is empty, because the values of
        // the dialog were not kept.
        ASSERT_EQ(row.RecordCount(), 1);
        EXPECT_TRUE(row.Fields(0).AsString().endsWith(QStringLiteral("Rundbrief.htm")));
        EXPECT_EQ(row.Fields(1).AsString(), c.templateProject);
        const QString workFolder = QDir(GetProgramTempDir()).filePath(QStringLiteral("MailMerge"));
        // After a successful import the files have been moved away; after a cancel or an error all
        // three are still there.
        EXPECT_EQ(QDir(workFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), c.pdfsLeft);
        QStringList messages;
        // Starts one later to skip the merge question itself.
        for (size_t i = dialogsBefore + 1; i < p.place.ui.dialogs().size(); ++i)
            messages << p.place.ui.dialogs()[i].text;
        ASSERT_EQ(messages.size(), c.messages.size()) << messages.join(u'|').toStdString();
        for (qsizetype i = 0; i < messages.size(); ++i)
            EXPECT_TRUE(messages[i].contains(c.messages[i])) << messages[i].toStdString();
        // The work folder is opened once when letters were left behind, and not at all after
        // success.
        EXPECT_EQ(opened, c.messages.isEmpty() ? QStringList() : QStringList{workFolder});
    }
}

}  // namespace
}  // namespace zv
