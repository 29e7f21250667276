/*
 * Runs the document dialog as an import would and checks captions, buttons, file names, type lists
 * and what is handed to the importer. A test sets the importer double and the configuration, calls
 * showImport, triggers buttons or actions and then reads the dialog, the record and the recorded
 * message texts. Answers to message boxes are queued before the action that raises them, and modal
 * windows are operated by a zero timer started beforehand. The record stays in its appended state
 * across several showings, so a file name set by a test carries over. The last test runs the
 * apply-to-all question on its own, without an archive.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "database/custom_import_setting.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_import.h"
#include "forms/form_doc_edit_imp_all.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/info_form.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;

// The main window's context menu of a file: answers as told and records the files.
class ContextMenuWindow : public test::MainWindowDouble {
public:
    TFileContextMenuResult ShowFileContextMenu(const QString& fileName, const QPoint&) override
    {
        // Nothing is done to the file here. A test that answers Rename or Delete has to arrange
        // the rest itself.
        menuFiles << fileName;
        return menuResult;
    }
    TFileContextMenuResult menuResult = TFileContextMenuResult::NotShown;
    QStringList menuFiles;
};

// The dialog as the import drives it: the import mode, source, file and profile set, the
// record appended with the file name the pipeline presets, then shown.
class FormDBEditImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the lines below use the archive, which exists only after a
        // successful setup.
        ASSERT_TRUE(f.ready());
        InstallFormDBEditImport();
        InstallFormDBEditFileTab();
        // This window replaces the fixture's own double and needs its own archive pointer; without
        // it the layout controls would be marked as missing fields.
        window.archive = f.archive.get();
        m_previousWindow = InstallFormDBEditMainWindow(&window);
        importFile = f.place.dir.filePath(QStringLiteral("Eingang/Rechnung.txt"));
        // Opening a file for writing does not create its folder, so the folder has to be there
        // first.
        QDir().mkpath(QFileInfo(importFile).path());
        writeFile(importFile);
    }
    void TearDown() override
    {
        if (f.form && f.form->isVisible())
            f.form->hide();
        // showImport leaves an appended record pending; it is dropped here while the archive is
        // still open.
        if (record().State() != dsBrowse)
            record().Cancel();
        // The dialog goes before the extensions and the window are put back, so it ends with the
        // same hooks it ran with. The reset in the fixture's destructor then finds nothing left to
        // do.
        f.form.reset();
        FormDBEditExtensions() = m_saved;
        // Puts back the fixture's own double; the fixture's destructor later restores the window
        // from before that one, so the two replacements unwind in reverse order.
        InstallFormDBEditMainWindow(m_previousWindow);
        InstallOpenFileDialogHandler(m_previousFileDialog);
    }

    // A static void function, as ASSERT_TRUE requires a void return. A failed open leaves this
    // helper alone, not the test that called it. The content does not matter; the tests need the
    // file to exist.
    static void writeFile(const QString& name)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Shows the dialog for one import item of the source with `waiting` items in the queue.
    void showImport(TImpSource source, int waiting, const QString& file)
    {
        f.importer.count = waiting;
        // A record is appended on the first call only. Later calls in the same test find it
        // pending and keep its file name, so `file` then changes just the import source. Tests
        // rely on this to combine a source that does not exist with a file name that is already in
        // the record.
        if (record().State() == dsBrowse) {
            record().Append();
            record().FieldByName(QStringLiteral("filename")).SetAsString(file);
        }
        // Hidden first so that show() sends a show event and the dialog sets itself up again for
        // the values below.
        form().hide();
        form().DBEditMode = demImport;
        form().ImportSource = source;
        form().ImportSourceFile = file;
        form().ImportSetting = &setting;
        // Clears the operation that an earlier showing or a menu choice in the same test has left
        // behind.
        form().SetImpFileOperation(ifoNone);
        form().show();
    }

    TFormDBEdit& form() { return *f.form; }
    TDataSet& record() { return f.archive->QueryDoc(); }

    // Declared before the window and the setting, so it is destroyed after them. TearDown must
    // therefore delete the dialog and take the window out of the hook, or both would be left
    // pointing at destroyed members.
    DBEditPlace f;
    ContextMenuWindow window;
    TCustomImportSetting setting;
    QString importFile;
    OpenFileDialogHandler m_previousFileDialog = InstallOpenFileDialogHandler({});

private:
    IFormDBEditMainWindow* m_previousWindow = nullptr;
    // Copied while the test object is built, before SetUp installs the import and file tab parts,
    // so TearDown returns to the state without them.
    TFormDBEditExtensions m_saved = FormDBEditExtensions();
};

// source × waiting items × administrator mode × DwAllowCancel / AllowCancel → caption, help,
// buttons and their states.
TEST_F(FormDBEditImportTest, SetUpBySourceWaitingItemsAndCancelRights)
{
    // One row of the table. `allowCancel` is fed into the setting that belongs to the row's
    // source, while `cancelEnabled` is what the buttons must show after administrator mode is
    // taken into account.
    struct Case {
        TImpSource source;
        int waiting;
        bool admin;
        bool allowCancel;
        const char* caption;
        int help;
        QStringList buttons;
        bool cancelEnabled;
        int cancelHelp;
    };
    // The two buttons for the whole queue appear from two waiting items on: the rows with 0 and 1
    // expect the short list, those with 2 and 3 the long one.
    const QStringList one{"BtnOk", "BtnImportNo", "BtnHelp"};
    const QStringList all{"BtnOk", "BtnImportNo", "BtnImportAll", "BtnImpCancelAll", "BtnHelp"};
    const Case cases[] = {
        {ipsFilePaste, 1, false, true, "Dokument aus Zwischenablage oder Drag&Drop importieren", 1000, one, true, 2120},
        {ipsMacro, 3, false, true, "Dokument importieren", 1000, all, true, 2120},
        {ipsDirWatch, 3, false, false, "Dokument aus überwachtem Verzeichnis importieren", 4001, all, false, 4407},
        {ipsDirWatch, 3, true, false, "Dokument aus überwachtem Verzeichnis importieren", 4001, all, true, 2120},
        {ipsDirWatch, 2, false, true, "Dokument aus überwachtem Verzeichnis importieren", 4001, all, true, 2120},
        {ipsFax, 1, false, false, "Eingegangenes Fax importieren", 1000, one, false, 4407},
        {ipsFax, 1, false, true, "Eingegangenes Fax importieren", 1000, one, true, 2120},
        {ipsImpPath, 0, false, true, "Dokument importieren", 2150, one, true, 2120},
    };
    // AdminActive is global, so its value is kept and put back after the loop.
    const bool admin = AdminActive;
    for (const Case& c : cases) {
        AdminActive = c.admin;
        // Sends the one allowCancel column to the right place. For a fax row with false,
        // DwAllowCancel is true and faxAllowsCancel is false, so the refusal can come from the fax
        // setting alone. For a watched folder it is the other way round, and there administrator
        // mode overrides the refusal.
        f.place.config.DwAllowCancel = c.source != ipsDirWatch || c.allowCancel;
        f.importer.settingFacts.faxAllowsCancel = c.source == ipsFax && c.allowCancel;
        showImport(c.source, c.waiting, importFile);
        SCOPED_TRACE(testing::Message() << "source " << c.source << " waiting " << c.waiting << " admin " << c.admin);
        EXPECT_EQ(form().windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form().State.FHelpContext, c.help);
        EXPECT_EQ(f.shownButtons(), c.buttons);
        EXPECT_EQ(form().BtnImportNo->isEnabled(), c.cancelEnabled);
        EXPECT_EQ(form().BtnImpCancelAll->isEnabled(), c.cancelEnabled);
        EXPECT_EQ(HelpContextOf(form().BtnImportNo), c.cancelHelp);
        // The two buttons have separate help topics while cancelling is allowed, 2120 and 2130,
        // but share 4407 when it is forbidden.
        EXPECT_EQ(HelpContextOf(form().BtnImpCancelAll), c.cancelHelp == 2120 ? 2130 : c.cancelHelp);
    }
    // Reached even after a mismatch, because the checks in the loop are EXPECT and do not leave
    // the test.
    AdminActive = admin;
}

TEST_F(FormDBEditImportTest, ImportLineProfileCaptionPagesAndAnUnknownSource)
{
    showImport(ipsFilePaste, 1, importFile);
    EXPECT_EQ(form().LabelFileImport->text(), QStringLiteral("Dokumentdatei \"Rechnung.txt\" importieren"));
    EXPECT_EQ(form().LabelFileImport->toolTip(), importFile);
    EXPECT_TRUE(form().LabelFileImport->isVisibleTo(&form()));
    showImport(ipsFilePaste, 1, importFile + QStringLiteral(".weg"));
    EXPECT_EQ(form().LabelFileImport->text(), QStringLiteral("Datei importieren")) << "a file that no longer exists";

    // The extension is in capitals on purpose: the page count must still be asked for and end up
    // in the caption.
    const QString pdf = f.place.dir.filePath(QStringLiteral("Eingang/Scan.PDF"));
    writeFile(pdf);
    f.importer.pages = 3;
    showImport(ipsScanProfile, 1, pdf);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Dokument mit Profil scannen (3 Seiten)"));

    // An import profile brings its help (a number, or a file) and its caption, macros expanded.
    const TMacroLineExpander previous =
        InstallMacroLineExpander([](const QString& line) { return QString(line).replace("{x}", "Eingang"); });
    // "4711" reads as a number and becomes the help context; "Profil {x}" goes through the
    // expander above and becomes "Profil Eingang".
    f.importer.settingFacts = {true, QStringLiteral("4711"), QStringLiteral("Profil {x}"), false};
    showImport(ipsMacro, 1, importFile);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Profil Eingang"));
    EXPECT_EQ(form().State.FHelpContext, 4711);
    f.importer.settingFacts.helpContext = QStringLiteral("/hilfe/profil.html");
    showImport(ipsMacro, 1, importFile);
    // A help text that is no number gives context -1, and the text itself is kept as the help
    // file.
    EXPECT_EQ(form().State.FHelpContext, -1);
    EXPECT_EQ(form().State.FHelpContextFile, QStringLiteral("/hilfe/profil.html"));
    // The expander is global and would otherwise also change the captions in later tests.
    InstallMacroLineExpander(previous);

    // An unknown source changes nothing but the error log.
    f.importer.settingFacts = {};
    // Taken after the profile facts are cleared but before the next showing, so it is the caption
    // the previous showing left on the dialog.
    const QString caption = form().windowTitle();
    showImport(ipsNone, 1, importFile);
    EXPECT_EQ(form().windowTitle(), caption);
    EXPECT_TRUE(f.place.ui.errorLogLines().join(u'\n').contains(QStringLiteral("DBEdit.ImportSource not defined")));
}

TEST_F(FormDBEditImportTest, TheFileOperationSetsTheFileNameAndTheSystemMenuFollowsTheFile)
{
    AdminActive = true;
    showImport(ipsFilePaste, 1, importFile);
    EXPECT_TRUE(form().PopupDocFilenameImpFileOp->isEnabled());
    EXPECT_TRUE(form().ActImportSystemPopup->isVisible());
    EXPECT_FALSE(form().BtnImpSystemPopup->isHidden());
    EXPECT_FALSE(form().ActFileSearchBtn->isVisible());
    form().PopupImpFileMove->trigger();
    // Moving replaces the name by a placeholder that keeps the source's extension: "Rechnung.txt"
    // becomes "[automatisch].txt". Leaving the file puts the full source path back.
    EXPECT_EQ(record().FieldByName(QStringLiteral("filename")).AsString(), QStringLiteral("[automatisch].txt"));
    EXPECT_EQ(form().GetImpFileOperation(), ifoMove);
    form().PopupImpFileLeave->trigger();
    EXPECT_EQ(record().FieldByName(QStringLiteral("filename")).AsString(), importFile);
    form().PopupImpFileHelp->trigger();
    EXPECT_EQ(f.helpTopics, QList<int>{4405});

    // A pasted e-mail keeps its file name; so does a temporary file.
    showImport(ipsEMailPaste, 1, importFile);
    EXPECT_FALSE(form().PopupDocFilenameImpFileOp->isEnabled());
    // The record is still pending, so the next showImport does not overwrite this name. The menu
    // action follows the record's file name and disappears although the import source exists.
    record().FieldByName(QStringLiteral("filename")).SetAsString(QStringLiteral("[automatisch].txt"));
    showImport(ipsFilePaste, 1, importFile);
    EXPECT_FALSE(form().ActImportSystemPopup->isVisible()) << "the file name is no file";
    AdminActive = false;
}

TEST_F(FormDBEditImportTest, TheSystemMenuRenamesOnlyWithinTheExtension)
{
    showImport(ipsFilePaste, 1, importFile);
    QString chosen;
    // `chosen` is captured by reference, so the test changes the answer between two triggers
    // without installing a new handler. Title, filter and suggested name are checked whenever the
    // dialog is asked for; the filter comes from the extension of the current file.
    m_previousFileDialog = InstallOpenFileDialogHandler([&chosen](const TOpenFileDialogRequest& request) {
        EXPECT_EQ(request.title, QStringLiteral("Dokumentdatei umbenennen"));
        EXPECT_EQ(request.filter, QStringLiteral("txt-Dateien|*.txt"));
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.fileName, QStringLiteral("Rechnung.txt"));
        return TFileDialogAnswer(chosen);
    });
    window.menuResult = TFileContextMenuResult::Rename;
    // Going from .txt to .pdf would change the extension, so a message is expected and neither the
    // file nor the record may change.
    chosen = f.place.dir.filePath(QStringLiteral("Eingang/Rechnung.pdf"));
    f.place.ui.answer(mrOk);
    form().ActImportSystemPopup->trigger();
    EXPECT_EQ(f.dialogTexts(), QStringList{"Die Dateiendung darf nicht geändert werden."});
    EXPECT_TRUE(QFile::exists(importFile));
    EXPECT_EQ(record().FieldByName(QStringLiteral("filename")).AsString(), importFile);

    // "TXT" against "txt" counts as the same extension, so the comparison must ignore case and the
    // renaming goes through.
    chosen = f.place.dir.filePath(QStringLiteral("Eingang/Rechnung-2024.TXT"));
    form().ActImportSystemPopup->trigger();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(importFile));
    EXPECT_EQ(record().FieldByName(QStringLiteral("filename")).AsString(), chosen);
    // The dialog imports the renamed file from now on: its line, and leaving it in its folder.
    EXPECT_EQ(form().ImportSourceFile, chosen);
    EXPECT_EQ(form().LabelFileImport->text(), QStringLiteral("Dokumentdatei \"Rechnung-2024.TXT\" importieren"));
    EXPECT_EQ(form().LabelFileImport->toolTip(), chosen);
    // Moving first overwrites the record's name with the placeholder, so leaving has to rebuild
    // the path from the import source. The old path would come back if the renaming had updated
    // the record alone.
    form().PopupImpFileMove->trigger();
    form().PopupImpFileLeave->trigger();
    EXPECT_EQ(record().FieldByName(QStringLiteral("filename")).AsString(), chosen);

    // Deleted through the menu: the file is gone, the item is discarded.
    window.menuResult = TFileContextMenuResult::Delete;
    // The menu double only reports the deletion, so the test removes the file before triggering
    // the action.
    QFile::remove(chosen);
    form().ActImportSystemPopup->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().ModalResult(), mrNo);

    // Without a menu: the central error.
    showImport(ipsFilePaste, 1, importFile);
    window.menuResult = TFileContextMenuResult::NotShown;
    f.place.ui.answer(mrOk);
    form().ActImportSystemPopup->trigger();
    // The list still holds the message about the extension from the start of the test, hence the
    // last entry.
    EXPECT_EQ(f.dialogTexts().last(), QStringLiteral("System-Kontextmenü kann nicht geöffnet werden"));
}

// The user changes the project and clears the name of one of three files and presses "A&lle OK":
// the apply-to-all question lists the two changes, and the importer gets them for the rest.
TEST_F(FormDBEditImportTest, AllOkHandsTheChangedFieldsToTheImporter)
{
    showImport(ipsFilePaste, 3, importFile);
    // Set after showing, so that the value differs from the snapshot the dialog compares with.
    record().FieldByName(QStringLiteral("project")).SetAsString(QStringLiteral("2025"));
    // The name the item came with, cleared by the user.
    QStringList& snapshot = form().State.FImpAllModifiedFields;
    // The snapshot holds lines of the form "field=value". Writing "name=Rechnung" into it makes
    // the empty name below count as a change, as if the user had cleared a given name.
    for (QString& line : snapshot)
        if (line.startsWith(QLatin1String("name=")))
            line = QStringLiteral("name=Rechnung");
    record().FieldByName(QStringLiteral("name")).SetAsString(QString());
    const QString projectKey = f.definition("project").GetCaption() + QStringLiteral(" (project)");
    const QString nameKey = f.definition("name").GetCaption() + QStringLiteral(" (name)");
    QStringList rows;
    QString message;
    bool answerYes = false;
    // Runs inside the question's modal loop and copies the message and the ticked rows into
    // locals, so that they can be checked once the question is closed. Column 0 holds the check
    // box, 1 the field and 2 the value.
    const auto answer = [&] {
        TFormDocEditImpAll* question = FormDocEditImpAll();
        ASSERT_NE(question, nullptr);
        message = question->LabelMessage->text();
        rows.clear();
        for (int row = 0; row < question->GridFields->rowCount(); ++row)
            if (question->GridFields->item(row, 0)->checkState() == Qt::Checked)
                rows << question->GridFields->item(row, 1)->text() + u'=' + question->GridFields->item(row, 2)->text();
        (answerYes ? question->BtnYes : question->BtnNo)->click();
    };
    // Queued before the click, because click() does not return until the question has been
    // answered.
    QTimer::singleShot(0, &form(), answer);
    form().BtnImportAll->click();
    EXPECT_TRUE(form().isVisible()) << "not confirmed: the dialog stays open";
    EXPECT_TRUE(f.importer.modified.isEmpty());
    EXPECT_EQ(message, QStringLiteral("Es sind noch mindestens 3 Dateien zu importieren.\n"
                                      "Sollen alle Dokumente ohne weitere Bearbeitung importiert werden?"));
    // A cleared value is written as "<<LEER>>" so that it can be told from an unchanged one. The
    // name row comes first although the project was set first.
    EXPECT_EQ(rows, (QStringList{nameKey + QStringLiteral("=<<LEER>>"), projectKey + QStringLiteral("=2025")}));

    answerYes = true;
    QTimer::singleShot(0, &form(), answer);
    form().BtnImportAll->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().ModalResult(), mrAll);
    // The importer gets the plain field names: the caption and the brackets of a row such as "…
    // (project)=2025" are removed, which leaves "project=2025".
    EXPECT_EQ(f.importer.modified, (QStringList{"name=<<LEER>>", "project=2025"}));
}

TEST_F(FormDBEditImportTest, CancellingTheImportAndTheFileList)
{
    showImport(ipsFilePaste, 1, importFile);
    // With one item waiting no question is asked; the check of the dialog texts below would
    // otherwise find a second entry.
    EXPECT_TRUE(form().CloseWithResult(mrCancel)) << "closing by the window's close box";

    showImport(ipsFilePaste, 3, importFile);
    f.place.ui.answer(mrNo);
    form().BtnImpCancelAll->click();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(f.dialogTexts(), QStringList{"Es sind noch mindestens 3 Dateien zu importieren.\r\n"
                                           "Möchten Sie den Import der Dokumente abbrechen?"});
    f.place.ui.answer(mrYes);
    form().BtnImpCancelAll->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().ModalResult(), mrCancel);

    // Shown without showImport, so mode, source and record stay as they were and the lower count
    // alone makes the difference. No answer is queued, since no question is expected.
    f.importer.count = 1;
    form().show();
    form().BtnImpCancelAll->click();
    EXPECT_EQ(form().ModalResult(), mrCancel) << "fewer than two waiting: at once";
}

TEST_F(FormDBEditImportTest, AForbiddenCancelIsRefusedByTheCloseBox)
{
    f.place.config.DwAllowCancel = false;
    showImport(ipsDirWatch, 3, importFile);
    // Answers the refusal message that close() raises.
    f.place.ui.answer(mrOk);
    form().close();
    EXPECT_TRUE(form().isVisible());
    ASSERT_EQ(f.place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(f.place.ui.dialogs().at(0).text.startsWith(
        QStringLiteral("Der Administrator hat den Abbruch der automatischen Dokumentübernahme verboten.\r\n")));
    // Asked in the same state in which closing was just refused, so the result passed in makes the
    // difference.
    EXPECT_TRUE(form().CloseWithResult(mrOk)) << "OK is never refused";
}

// A fax discarded with No goes to "Verworfen" beside it under a unique name; Yes leaves it.
TEST_F(FormDBEditImportTest, ADiscardedFaxLandsInVerworfen)
{
    const QString fax = f.place.dir.filePath(QStringLiteral("Fax/fax.tif"));
    QDir().mkpath(f.place.dir.filePath(QStringLiteral("Fax")));
    writeFile(fax);
    // Without this right the No button would be disabled, and click() does nothing on a disabled
    // button.
    f.importer.settingFacts.faxAllowsCancel = true;

    showImport(ipsFax, 1, fax);
    // The question has three outcomes: Yes closes and keeps the file, Cancel leaves the dialog
    // open, and No discards the file.
    f.place.ui.answer(mrYes);
    form().BtnImportNo->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(QFile::exists(fax)) << "imported later";
    EXPECT_EQ(f.place.ui.dialogs().at(0).text, QStringLiteral("Soll die Datei \"%1\" später importiert werden?").arg(fax));
    EXPECT_EQ(f.place.ui.dialogs().at(0).helpContext, 4702);

    showImport(ipsFax, 1, fax);
    f.place.ui.answer(mrCancel);
    form().BtnImportNo->click();
    EXPECT_TRUE(form().isVisible());

    // The first one discarded makes the folder; the next of the same name gets a unique one.
    for (const char* kept : {"Fax/Verworfen/fax.tif", "Fax/Verworfen/fax1.tif"}) {
        // The first round uses the dialog and the file left over from the cancelled question. By
        // the second round the file has been moved and the dialog closed, so both are made anew.
        if (!form().isVisible()) {
            writeFile(fax);
            showImport(ipsFax, 1, fax);
        }
        f.place.ui.answer(mrNo);
        form().BtnImportNo->click();
        EXPECT_FALSE(form().isVisible());
        EXPECT_FALSE(QFile::exists(fax));
        // The second fax finds "fax.tif" already in the folder and becomes "fax1.tif", so the
        // earlier one is not overwritten.
        EXPECT_TRUE(QFile::exists(f.place.dir.filePath(QLatin1String(kept)))) << kept;
    }
}

// ---------------------------------------------------------------- the document-type list

TEST_F(FormDBEditImportTest, TheDocumentTypeListByMode)
{
    const auto shownTypes = [this] {
        QStringList types;
        for (int i = 0; i < form().CoboxApplName->count(); ++i)
            types << form().CoboxApplName->itemText(i);
        // Sorted so that the checks do not depend on the order in which the list is filled.
        types.sort();
        return types;
    };
    const QString pdf = f.place.dir.filePath(QStringLiteral("Eingang/Scan.pdf"));
    writeFile(pdf);
    showImport(ipsFilePaste, 1, pdf);
    EXPECT_EQ(shownTypes(), QStringList{"PDF"});
    showImport(ipsFilePaste, 1, pdf + QStringLiteral(".weg"));
    EXPECT_EQ(shownTypes(), (QStringList{"Notiz", "PDF", "Text"})) << "no file, no automatic name: all";
    // With an automatic name the extension in the record decides, even though the source file is
    // missing: ".txt" leaves the type "Text".
    record().FieldByName(QStringLiteral("filename")).SetAsString(QStringLiteral("[automatisch].txt"));
    showImport(ipsFilePaste, 1, pdf + QStringLiteral(".weg"));
    EXPECT_EQ(shownTypes(), QStringList{"Text"});
    showImport(ipsEMailPaste, 1, pdf);
    EXPECT_EQ(shownTypes(), QStringList{}) << "no e-mail types";
    form().ActCoboxApplShowAll->trigger();
    EXPECT_EQ(shownTypes(), (QStringList{"Notiz", "PDF", "Text"})) << "Alle zeigen";
    // The action works as a switch: a second trigger brings back the filtered list, which is empty
    // for a pasted e-mail.
    form().ActCoboxApplShowAll->trigger();
    EXPECT_EQ(shownTypes(), QStringList{});
    // Ends the appended record before the query moves to document 1.
    record().Cancel();

    f.showDocument(1);
    record().Edit();
    f.showIn(demMailMerge);
    EXPECT_EQ(shownTypes(), QStringList{"PDF"});
    f.showIn(demEdit);
    EXPECT_EQ(shownTypes(), (QStringList{"Notiz", "PDF", "Text"}));
    f.showIn(demInsert);
    EXPECT_EQ(shownTypes(), QStringList{"Text"}) << "the types of the record's existing file";
}

// The scan modes show the types of the formats the page list can write, and the format box
// keeps the last format chosen (else its first).
TEST_F(FormDBEditImportTest, TheScanModesFollowThePageListsFormats)
{
    // The two lists run in parallel: the caption and the extension at the same position describe
    // one format.
    FormDBEditExtensions().GetValidImageFormats = [](TFormDBEdit&, QStringList& captions, QStringList& extensions) {
        captions = QStringList{"TIFF (*.tif)", "PDF (*.pdf)"};
        extensions = QStringList{".tif", ".pdf"};
    };
    // The format box tells the dialog the format the user picks; refilling it is no pick.
    QObject::connect(form().CoBoxImageFormat, &QComboBox::currentTextChanged, &form(),
                     [this](const QString& text) { form().State.FLastImageFormat = text; });
    // The fixture has already placed the query on document 1, so that is the record being edited.
    record().Edit();
    form().State.FLastImageFormat = QStringLiteral("PDF (*.pdf)");
    f.showIn(demTwainScan);
    // Filling the box during the showing must not reach the handler connected above; otherwise the
    // first entry, TIFF, would replace the remembered PDF.
    EXPECT_EQ(form().State.FLastImageFormat, QStringLiteral("PDF (*.pdf)"));
    EXPECT_EQ(form().CoBoxImageFormat->currentText(), QStringLiteral("PDF (*.pdf)"));
    // The formats are .tif and .pdf, but the application database has no type for .tif, so one
    // type remains.
    EXPECT_EQ(form().CoboxApplName->count(), 1);
    EXPECT_EQ(form().CoboxApplName->itemText(0), QStringLiteral("PDF"));
    // JPEG is not among the offered formats, so the box falls back to the first entry.
    form().State.FLastImageFormat = QStringLiteral("JPEG (*.jpg)");
    f.showIn(demSceyeScan);
    EXPECT_EQ(form().CoBoxImageFormat->currentText(), QStringLiteral("TIFF (*.tif)"));
}

// "Import-Dateiliste" shows the importer's lines in the read-only info window.
TEST_F(FormDBEditImportTest, TheImportFileListShowsTheWaitingFiles)
{
    f.importer.items = QStringList{"a.pdf (Datei)", "b.pdf (Datei)"};
    showImport(ipsFilePaste, 2, importFile);
    QString shown;
    bool readOnly = false;
    // Queued before the trigger, which blocks while the info window is open. Closing the window at
    // the end lets the trigger return; title and lines are copied before that.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TInfoForm*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shown = window->windowTitle() + u':' + window->Lines().join(u',');
        readOnly = window->InfoMemo->isReadOnly();
        window->close();
    });
    form().ActImportShowFileList->trigger();
    EXPECT_EQ(shown, QStringLiteral("Import-Dateiliste:a.pdf (Datei),b.pdf (Datei)"));
    EXPECT_TRUE(readOnly);
}

// ---------------------------------------------------------------- the apply-to-all question

// Runs the question with what `act` does to it before it answers.
bool askApplyToAll(QStringList& modified, const QStringList& withList, const std::function<void(TFormDocEditImpAll&)>& act)
{
    // The timer fires inside the modal loop that Execute starts, so `act` works on the open
    // question. It has to click Yes or No itself, or Execute would not return.
    QTimer::singleShot(0, [act] {
        TFormDocEditImpAll& question = *FormDocEditImpAll();
        act(question);
    });
    // `modified` is both input and output: it brings the changed rows as "Caption (field)=value"
    // and returns the accepted ones as "field=value". The result is true for Yes and false for No.
    return TFormDocEditImpAll::Execute(nullptr, 2, modified, withList);
}

TEST(FormDocEditImpAll, TheQuestionAndItsGrid)
{
    // Both lists empty: no check box, line or grid, the small height, and nothing returned even
    // with the box checked.
    QStringList modified;
    int smallHeight = 0;
    EXPECT_TRUE(askApplyToAll(modified, {}, [&smallHeight](TFormDocEditImpAll& q) {
        EXPECT_EQ(q.windowTitle(), QStringLiteral("Bestätigen"));
        EXPECT_TRUE(q.CBForceModifiedFields->isHidden());
        EXPECT_TRUE(q.Bevel->isHidden());
        EXPECT_TRUE(q.GridFields->isHidden());
        EXPECT_TRUE(q.CBForceModifiedFields->isChecked());
        smallHeight = q.height();
        q.BtnYes->click();
    }));
    EXPECT_TRUE(modified.isEmpty());
    // The question can still be reached after it has closed, so the height and the state of its
    // check box carry over to the next run.
    EXPECT_EQ(smallHeight, FormDocEditImpAll()->FSmallHeight);

    // Modified rows ticked, list rows not; a cleared value comes back as "<<LEER>>"; a later
    // row of a field replaces an earlier one; No still fills the list.
    modified = QStringList{"Projekt (project)=2025", "Betrag (netto) (betrag)=12", "Name (name)=x"};
    // The rows are numbered 0 to 4: project=2025, betrag=12, name=x, kategorie=A, project=2026.
    // Clearing the value in row 2 gives "<<LEER>>", and ticking row 4 replaces the 2025 of row 0
    // in its place. Row 3 stays unticked and is left out. For "Betrag (netto) (betrag)" the last
    // brackets give the field name.
    EXPECT_FALSE(askApplyToAll(modified, {"Kategorie (kategorie)=A", "Projekt (project)=2026"},
                               [](TFormDocEditImpAll& q) {
                                   EXPECT_EQ(q.height(), q.FFullHeight);
                                   ASSERT_EQ(q.GridFields->rowCount(), 5);
                                   EXPECT_EQ(q.GridFields->item(3, 0)->checkState(), Qt::Unchecked);
                                   EXPECT_FALSE(q.GridFields->item(0, 1)->flags() & Qt::ItemIsEditable);
                                   q.GridFields->item(2, 2)->setText(QString());
                                   q.GridFields->item(4, 0)->setCheckState(Qt::Checked);
                                   q.BtnNo->click();
                               }));
    EXPECT_EQ(modified, (QStringList{"project=2026", "betrag=12", "name=<<LEER>>"}));

    // Unchecking the box shrinks the dialog and returns nothing; the box keeps its state.
    modified = QStringList{"Projekt (project)=2025"};
    EXPECT_TRUE(askApplyToAll(modified, {}, [](TFormDocEditImpAll& q) {
        q.CBForceModifiedFields->click();
        // The layout keeps its own minimum, which depends on the fonts at hand.
        EXPECT_LT(q.height(), q.FFullHeight);
        EXPECT_GE(q.height(), q.FSmallHeight);
        EXPECT_TRUE(q.GridFields->isHidden());
        q.BtnYes->click();
    }));
    EXPECT_TRUE(modified.isEmpty());
    EXPECT_FALSE(FormDocEditImpAll()->CBForceModifiedFields->isChecked());
    // Ticked again because the shared question keeps the box's state and later runs expect it
    // checked.
    FormDocEditImpAll()->CBForceModifiedFields->setChecked(true);
}

}  // namespace
}  // namespace zv
