/*
 * Tests the editor of document templates without its window. NewTemplate or OpenTemplate hands out
 * an input record and sets the editor's state, the test changes the record as a user would, and
 * Accept checks and stores it together with the field lines. Answers to message boxes are queued
 * in the place's user interface before the call that shows them, and file dialogs are answered by
 * a scripted one. The outcome is read from the stored rows, the record and the dialogs shown.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "database/document_templates.h"
#include "output/templates/document_template_editor.h"
#include "output/templates/document_template_list.h"
#include "tests/output/template_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// The types offered to OpenTemplate. They are compared with case, so a template stored with
// "brief" finds no match here.
const QStringList kDocTypes{QStringLiteral("Brief"), QStringLiteral("Link"), QStringLiteral("Notiz"),
                            QStringLiteral("Mail")};

// The place is declared before the editor because the editor is built from the place's archive. A
// failed ASSERT in SetUp keeps the test body from running.
class DocTemplateEditor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t.ready()); }

    // A file in the place's template folder.
    QString makeFile(const QString& name)
    {
        const QString folder = t.place.config.CommonFilesPath + QStringLiteral("Template/");
        QDir().mkpath(folder);
        QFile file(folder + name);
        // ASSERT needs a function that returns void, hence EXPECT. Opening for writing is enough
        // to create the file, which stays empty.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    test::TemplatePlace t;
    TDocumentTemplateEditor editor{*t.archive};
};

// Three conditions must hold together: a name, a template file that is either empty or exists, and
// either the dialog or a document type. The fourth case has a name but neither dialog nor type and
// fails; the last has everything except that its file does not exist.
TEST_F(DocTemplateEditor, OkNeedsANameAnExistingOrNoFileAndTheDialogOrADocumentType)
{
    const QString existing = makeFile(QStringLiteral("Vorlage.odt"));
    struct Case {
        const char* name;
        QString file;
        bool showDialog;
        const char* applName;
        bool enabled;
    } cases[] = {
        {"", {}, true, "Brief", false},
        {"Brief", {}, true, "", true},
        {"Brief", {}, false, "Brief", true},
        {"Brief", {}, false, "", false},
        {"Brief", existing, true, "", true},
        {"Brief", existing + QStringLiteral(".fehlt"), true, "Brief", false},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that no value of the case before remains.
        TDocumentTemplateInput input = editor.NewTemplate();
        input.Name = QString::fromUtf8(c.name);
        input.TemplateFile = c.file;
        input.ShowDialog = c.showDialog;
        input.ApplName = QString::fromUtf8(c.applName);
        EXPECT_EQ(TDocumentTemplateEditor::OkEnabled(input), c.enabled) << c.name << " " << c.applName;
    }
}

TEST_F(DocTemplateEditor, OnlyFileAndLinkTypesTakeATemplateFile)
{
    EXPECT_TRUE(editor.TemplateFileEnabled(QStringLiteral("Brief")));
    EXPECT_TRUE(editor.TemplateFileEnabled(QStringLiteral("Link")));
    EXPECT_FALSE(editor.TemplateFileEnabled(QStringLiteral("Notiz")));
    EXPECT_FALSE(editor.TemplateFileEnabled(QStringLiteral("Mail")));
    // An unknown type and an empty one are both answered with false, not with an error.
    EXPECT_FALSE(editor.TemplateFileEnabled(QStringLiteral("Unbekannt")));
    EXPECT_FALSE(editor.TemplateFileEnabled(QString()));
}

TEST_F(DocTemplateEditor, NewTemplateStartsEmptyVisibleForEveryone)
{
    const TDocumentTemplateInput input = editor.NewTemplate();
    // The caption belongs to the editor's state, so it is read after NewTemplate; OpenTemplate
    // sets another one.
    EXPECT_EQ(editor.Caption(), QStringLiteral("Dokumentvorlage hinzufügen"));
    EXPECT_TRUE(input.Name.isEmpty());
    EXPECT_TRUE(input.ApplName.isEmpty());
    EXPECT_TRUE(input.ShowDialog);
    EXPECT_EQ(input.SecureVisible, QStringLiteral("für jeden"));
    EXPECT_TRUE(input.DefaultFields.isEmpty());
}

TEST_F(DocTemplateEditor, OpeningAndStoringKeepsEveryValue)
{
    t.addTemplate(QStringLiteral("Angebot"), QStringLiteral("(Nobody)"),
                  {QStringLiteral("applname=Brief"), QStringLiteral("template=/v/angebot.odt"),
                   QStringLiteral("project=Angebot")});
    t.addTemplate(QStringLiteral("Klein"), {}, {QStringLiteral("applname=brief")});

    // As in the list dialog, the administrator edits templates hidden from him too.
    const TTemplateLoadAllScope all(*t.archive);
    // The name is found without regard to case, and OldName gives the stored spelling instead of
    // the one asked for.
    TDocumentTemplateInput input = editor.OpenTemplate(QStringLiteral("ANGEBOT"), kDocTypes);
    EXPECT_EQ(editor.Caption(), QStringLiteral("Dokumentvorlage bearbeiten"));
    EXPECT_EQ(editor.OldName(), QStringLiteral("Angebot"));
    EXPECT_EQ(input.ApplName, QStringLiteral("Brief"));
    EXPECT_EQ(input.TemplateFile, QStringLiteral("/v/angebot.odt"));
    // The record holds the visibility as display text while the row holds a code: "(Nobody)" is
    // shown as "für niemanden", and "nur für ZE-Administrator" is stored as "(zeAdmin)" below.
    EXPECT_EQ(input.SecureVisible, QStringLiteral("für niemanden"));
    EXPECT_TRUE(IndexOfValueName(input.DefaultFields, QStringLiteral("project")) >= 0);

    // The frame's lines are stored with the document type and file of the controls; an empty
    // file removes its line.
    input.Name = QStringLiteral("Angebot");
    input.ApplName = QStringLiteral("Link");
    input.TemplateFile.clear();
    input.SecureVisible = QStringLiteral("nur für ZE-Administrator");
    input.MacroAfterPost = QStringLiteral("{Doc:DocID}");
    input.ShowDialog = false;
    // The list passed here still has a template line, but the record's file was cleared and the
    // record wins, so "/alt.odt" must not reach the row.
    ASSERT_TRUE(editor.Accept(input, {QStringLiteral("project=neu"), QStringLiteral("template=/alt.odt")},
                              QStringLiteral("&Bezeichnung"), nullptr));
    // The parts of a row are name, visibility, T or F for the dialog, document type, template
    // file, project and macro. "Klein" is listed to show that storing one template leaves the
    // other as it was.
    EXPECT_EQ(t.rows(), QStringList({QStringLiteral("Angebot|(zeAdmin)|F|Link||neu|{Doc:DocID}"),
                                     QStringLiteral("Klein||T|brief|||")}));

    // A document type that matches no type exactly is not chosen.
    EXPECT_TRUE(editor.OpenTemplate(QStringLiteral("Klein"), kDocTypes).ApplName.isEmpty());
    EXPECT_EQ(test::errorOf([&] { editor.OpenTemplate(QStringLiteral("Weg"), kDocTypes); }),
              QStringLiteral("Die Dokumentvorlage \"Weg\" wurde nicht gefunden."));
}

// Accept first removes blanks around the name and dots at its end, warning only about the dots in
// these cases, and then looks for a template of that name without case. So "brief." brings the
// warning and afterwards the refusal. The name the template was opened with does not count as
// taken, which lets "Rechnung" become "RECHNUNG". On Cancel nothing is stored, yet the record
// already holds the cleaned name.
TEST_F(DocTemplateEditor, NamesThatEndInDotsOrExistAlready)
{
    struct Case {
        const char* opened;   // the template being edited; empty for a new one
        const char* entered;
        int answer;           // to the warning about removed characters; 0: none expected
        const char* error;    // the refusal; empty: none
        bool stored;
        const char* nameAfter;  // the name in the editor afterwards
        const char* rowsAfter;  // the template names stored afterwards
    } cases[] = {
        {"", "Rechnung", 0, "\"Rechnung\" ist bereits vorhanden.", false, "Rechnung", "Brief,Rechnung"},
        {"", "RECHNUNG", 0, "\"RECHNUNG\" ist bereits vorhanden.", false, "RECHNUNG", "Brief,Rechnung"},
        {"Rechnung", "RECHNUNG", 0, "", true, "RECHNUNG", "Brief,RECHNUNG"},
        {"Rechnung", "Brief", 0, "\"Brief\" ist bereits vorhanden.", false, "Brief", "Brief,Rechnung"},
        {"", "Neu..", mrOk, "", true, "Neu", "Brief,Neu,Rechnung"},
        {"", " Neu .", mrCancel, "", false, "Neu", "Brief,Rechnung"},
        {"", "brief.", mrOk, "\"brief\" ist bereits vorhanden.", false, "brief", "Brief,Rechnung"},
        {"Rechnung", "Rechnung.", mrOk, "", true, "Rechnung", "Brief,Rechnung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        // All cases share one archive and one editor, so the table starts anew each time with the
        // same two templates.
        t.archive->Connection().ExecSQL(QStringLiteral("DELETE FROM fldtempl"));
        t.addTemplate(QStringLiteral("Rechnung"));
        t.addTemplate(QStringLiteral("Brief"));
        // This choice also sets the editor's old name, which decides whether an equal name is the
        // template itself or a duplicate.
        TDocumentTemplateInput input = *c.opened ? editor.OpenTemplate(QString::fromUtf8(c.opened), kDocTypes)
                                                 : editor.NewTemplate();
        input.Name = QString::fromUtf8(c.entered);
        if (c.answer)
            t.place.ui.answer(c.answer);
        const size_t dialogsBefore = t.place.ui.dialogs().size();
        // A refusal arrives as an exception that errorOf turns into text; the assignment is then
        // skipped and the false set here remains.
        bool stored = false;
        const QString error =
            test::errorOf([&] { stored = editor.Accept(input, {}, QStringLiteral("&Bezeichnung"), nullptr); });
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(input.Name, QString::fromUtf8(c.nameAfter));
        // Comparing the count also catches a warning that appears where none is expected.
        ASSERT_EQ(t.place.ui.dialogs().size(), dialogsBefore + (c.answer ? 1 : 0));
        if (c.answer) {
            const TaskDialogRequest& warning = t.place.ui.dialogs().back();
            EXPECT_EQ(warning.title, QStringLiteral("Hinweis"));
            // The label is passed as "&Bezeichnung"; the text shows it without the accelerator
            // mark.
            EXPECT_EQ(warning.text, QStringLiteral("Ungültige Zeichen in \"Bezeichnung\" wurden entfernt."));
            EXPECT_EQ(warning.helpContext, 17000);
        }
        QStringList names;
        for (const QString& row : t.rows())
            names << row.section(u'|', 0, 0);
        EXPECT_EQ(names.join(u','), QString::fromUtf8(c.rowsAfter));
    }
}

TEST_F(DocTemplateEditor, TheTemplateFileMustBeOfTheDocumentType)
{
    const QString registered = makeFile(QStringLiteral("Brief.ott"));
    const QString other = makeFile(QStringLiteral("Tabelle.ods"));
    TDocumentTemplateInput input = editor.NewTemplate();

    t.place.ui.answer(mrOk);
    // Without a document type the call ends with a message before any file dialog opens, so no
    // scripted dialog is needed yet.
    EXPECT_FALSE(editor.ChooseTemplateFile(input, nullptr));
    EXPECT_EQ(t.place.ui.dialogs().back().text, QStringLiteral("Wählen Sie bitte einen Dokumenttypen aus."));

    input.ApplName = QStringLiteral("Brief");
    test::ScriptedFileDialog files(other);
    t.place.ui.answer(mrOk);
    EXPECT_FALSE(editor.ChooseTemplateFile(input, nullptr));
    // A file of the wrong type must leave the record untouched.
    EXPECT_TRUE(input.TemplateFile.isEmpty());
    const TaskDialogRequest& refusal = t.place.ui.dialogs().back();
    EXPECT_EQ(refusal.text, QStringLiteral("\".ods\"-Dateien sind für den Dokumenttyp \"Brief\" nicht registriert. "
                                           "Wählen Sie bitte eine andere Vorlagedatei oder registrieren Sie diese "
                                           "Dateiendung für den Dokumenttyp.\r\nKlicken Sie für weitere "
                                           "Informationen bitte auf \"Hilfe\"."));
    EXPECT_EQ(refusal.helpContext, 1102);
    EXPECT_TRUE(refusal.buttons.contains(TMsgDlgBtn::mbHelp));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, QStringLiteral("Vorlagedatei wählen"));
    EXPECT_EQ(files.requests[0].initialDir, t.place.config.CommonFilesPath + QStringLiteral("Template/"));
    EXPECT_TRUE(files.requests[0].fileMustExist);

    // An additional extension of the type counts; the next dialog starts at the chosen file.
    files.answer = registered;
    EXPECT_TRUE(editor.ChooseTemplateFile(input, nullptr));
    EXPECT_EQ(input.TemplateFile, registered);
    // An empty answer stands for a cancelled dialog: the call returns false, shows no message and
    // keeps the file chosen before.
    files.answer.clear();
    EXPECT_FALSE(editor.ChooseTemplateFile(input, nullptr));
    EXPECT_EQ(files.requests.back().fileName, QStringLiteral("Brief.ott"));
    EXPECT_EQ(input.TemplateFile, registered);
}

}  // namespace
}  // namespace zv
