/*
 * Drives the real document dialog with its File tab installed, against an archive and files on
 * disk, and checks widgets, the stored file name and the files themselves. A test puts the record
 * into edit or append state, shows the dialog in a mode, queues the answers for coming messages
 * and then triggers an action or a drop. The answers have to be queued first, because the messages
 * come up while the action is still running. Handlers and extensions are program-wide, so TearDown
 * puts back what a test replaced.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QDropEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_tab.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui/context_help.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;
using test::WebAddressWindow;

// The dialog over document 1 (an existing text file) and 2 (an internal note) with the File
// tab's unit installed.
class FormDBEditFileTab : public ::testing::Test {
protected:
    // If the fixture is not ready, the ASSERT ends SetUp and googletest skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        InstallFormDBEditFileTab();
    }
    void TearDown() override
    {
        // The dialog goes first, so that the record is not cancelled underneath an open window.
        if (f.form->isVisible())
            f.form->hide();
        // Tests may end in the middle of an edit or append; Cancel throws those changes away and
        // is needed only when the query is not browsing.
        if (query().State() != dsBrowse)
            query().Cancel();
        // Several tests protect the file; none may leave it read-only behind.
        SetFileReadOnly(f.file, false, false);
        FormDBEditExtensions() = m_saved;
        InstallOpenFileDialogHandler(m_previousFileDialog);
    }

    TFDQueryDocument& query() { return f.archive->QueryDoc(); }
    TFormDBEdit& form() { return *f.form; }
    // Asks the database with a statement of its own, so it sees what has been posted and not the
    // values still pending in the edited record.
    QString storedFileName(int docID)
    {
        return f.archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT filename FROM document WHERE docid = %1").arg(docID))
            .toString();
    }
    // The file dialog answers with the name and records what it was asked.
    void chooseInFileDialog(const QString& fileName)
    {
        // The name is captured by value because the handler outlives this call. An empty name
        // stands for a cancelled dialog. Call this at most once per test: a second call would save
        // the test's own handler as the previous one, and TearDown would then reinstall a lambda
        // that refers to a destroyed fixture.
        m_previousFileDialog = InstallOpenFileDialogHandler([this, fileName](const TOpenFileDialogRequest& request) {
            asked = request;
            return TFileDialogAnswer(fileName);
        });
    }

    // Holds the latest request only; a second dialog overwrites it.
    TOpenFileDialogRequest asked;

    DBEditPlace f;

private:
    // Stays empty in tests that never call chooseInFileDialog, and TearDown then installs the
    // empty handler.
    OpenFileDialogHandler m_previousFileDialog;
    // Initialised when the fixture object is built, before SetUp installs the File tab, so it
    // holds the extensions as they were without it.
    TFormDBEditExtensions m_saved = FormDBEditExtensions();
};

TEST_F(FormDBEditFileTab, AnInternalNoteShowsInternesDokumentAndNoFileControls)
{
    // The document must be current before Edit, since Edit works on the current record.
    f.showDocument(2);
    query().Edit();
    f.showIn(demEdit);
    // isHidden tells whether the widget itself was hidden. isVisible would also be false for a
    // shown widget on a tab page that is not in front.
    EXPECT_TRUE(form().EditFileName->isHidden());
    EXPECT_FALSE(form().EditZEText->isHidden());
    EXPECT_EQ(form().EditZEText->text(), QStringLiteral("(internes Dokument)"));
    EXPECT_EQ(form().FieldCaptionFileName->toolTip(), QStringLiteral("Dokument ist in der Datenbank gespeichert"));
    EXPECT_FALSE(form().ActFileSearchBtn->isEnabled());
    EXPECT_FALSE(form().ActFileProperties->isVisible());
    EXPECT_TRUE(form().CBReadOnly->isHidden()) << "no file";
    EXPECT_TRUE(form().CBCompressed->isHidden());
}

TEST_F(FormDBEditFileTab, AFileDocumentShowsItsNameAndAttributes)
{
    // No showDocument call is needed here: the fixture already stands on document 1.
    query().Edit();
    f.showIn(demEdit);
    EXPECT_FALSE(form().EditFileName->isHidden());
    EXPECT_TRUE(form().EditZEText->isHidden());
    EXPECT_TRUE(form().EditFileName->isReadOnly());
    EXPECT_EQ(form().FieldCaptionFileName->text(), QStringLiteral("Dateiname"));
    EXPECT_EQ(HelpContextOf(form().EditFileName), 1013);
    EXPECT_TRUE(form().ActFileProperties->isVisible());
    EXPECT_TRUE(form().ActFileProperties->isEnabled());
    EXPECT_FALSE(form().BtnFileDlg->isHidden());
    EXPECT_FALSE(form().CBReadOnly->isHidden());
    EXPECT_EQ(form().CBReadOnly->text(), QStringLiteral("&Schreibschutz"));
    EXPECT_FALSE(form().CBReadOnly->isChecked());
    EXPECT_FALSE(form().CBCompressed->isHidden());
    EXPECT_FALSE(form().CBCompressed->isEnabled()) << "the volume has no compression flag";
}

TEST_F(FormDBEditFileTab, OkWritesTheReadOnlyBoxToTheFile)
{
    query().Edit();
    f.showIn(demEdit);
    form().CBReadOnly->setChecked(true);
    // setChecked also works on a disabled box, so this tick reaches the OK code although a user
    // could not set it.
    form().CBCompressed->setChecked(true);
    form().ActOK->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(IsFileReadOnly(f.file));
    EXPECT_FALSE(IsFileCompressed(f.file)) << "nothing changes without a compression flag";

    // OK ended the first edit, so the second round starts with a new one. The box is now filled
    // from the file and has to be ticked without the test's help.
    query().Edit();
    f.showIn(demEdit);
    EXPECT_TRUE(form().CBReadOnly->isChecked());
    form().CBReadOnly->setChecked(false);
    form().ActOK->trigger();
    EXPECT_FALSE(IsFileReadOnly(f.file));
}

TEST_F(FormDBEditFileTab, AnAuditProofArchiveKeepsAProtectedFileProtected)
{
    f.archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    // The archive is closed and opened again so that it takes up the option just written; the
    // ASSERT below stops the test if the mode did not change.
    f.archive->Close();
    f.archive->Open();
    ASSERT_EQ(f.archive->WormMode(), wormAuditProof);
    // Protection must be set before the dialog is shown. With a writable file the box would stay
    // enabled even in an audit-proof archive.
    SetFileReadOnly(f.file, true, false);
    f.showDocument(1);
    query().Edit();
    f.showIn(demEdit);
    EXPECT_TRUE(form().CBReadOnly->isChecked());
    EXPECT_FALSE(form().CBReadOnly->isEnabled());
    EXPECT_FALSE(form().ActFileProperties->isVisible()) << "GoBD mode";
}

TEST_F(FormDBEditFileTab, AFailedWriteProtectionKeepsTheDialogOpenAndShowsTheFilesState)
{
    // Protection until the end of retention needs the receipt date, which the document lacks.
    f.archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("RdxRetention"));
    f.archive->Close();
    f.archive->Open();
    ASSERT_EQ(f.archive->WormMode(), wormRdxRetention);
    // This statement goes past the open query, so it has to run before the document is loaded and
    // edited.
    f.exec(QStringLiteral("UPDATE document SET receiptdate = NULL WHERE docid = 1"));
    f.showDocument(1);
    query().Edit();
    f.showIn(demEdit);
    // The file is still writable, so the retention mode leaves the box usable; without that the
    // failure on OK could not be reached.
    ASSERT_TRUE(form().CBReadOnly->isEnabled());
    form().CBReadOnly->setChecked(true);
    f.place.ui.answer(mrOk);
    form().ActOK->trigger();
    EXPECT_TRUE(form().isVisible());
    // A result other than mrNone would mean that the dialog counts as answered although the
    // protection failed.
    EXPECT_EQ(form().ModalResult(), mrNone);
    EXPECT_FALSE(form().CBReadOnly->isChecked()) << "the file's real state";
    EXPECT_FALSE(IsFileReadOnly(f.file));
    EXPECT_EQ(f.place.ui.dialogs().size(), 1u) << "the error reaches the user";
}

// ---------------------------------------------------------------- renaming by the file dialog

TEST_F(FormDBEditFileTab, RenamingByTheFileDialogMovesTheFileOnlyOnYes)
{
    const QString renamed = f.place.dir.filePath(QStringLiteral("Akte/Neu.txt"));
    chooseInFileDialog(renamed);
    query().Edit();
    f.showIn(demEdit);

    f.place.ui.answer(mrNo);
    form().ActFileOpenDlg->trigger();
    EXPECT_EQ(asked.title, QStringLiteral("Dokumentdatei"));
    // The dialog is offered the bare name, while the edit holds the full path.
    EXPECT_EQ(asked.fileName, QStringLiteral("Brief.txt"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(form().EditFileName->text(), f.file) << "No keeps the old name";
    EXPECT_TRUE(QFileInfo::exists(f.file));
    ASSERT_FALSE(f.place.ui.dialogs().empty());
    EXPECT_EQ(f.place.ui.dialogs().back().text, QStringLiteral("Dokumentdatei verschieben?"));
    EXPECT_EQ(f.place.ui.dialogs().back().helpContext, 1020);

    // The same choice is made again, so the answer to the question is the only difference from the
    // first round.
    f.place.ui.answer(mrYes);
    form().ActFileOpenDlg->trigger();
    EXPECT_EQ(form().EditFileName->text(), renamed);
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(f.file));
    EXPECT_EQ(storedFileName(1), renamed) << "posted at once";
    // Posting ends the edit state. The dialog is still open and needs an editable record, so the
    // edit has to be resumed after the new name is stored.
    EXPECT_EQ(query().State(), dsEdit);
}

TEST_F(FormDBEditFileTab, AFailedMoveLeavesTheOldNamePostedAndTheRecordInEditState)
{
    // A folder under a file cannot be made.
    chooseInFileDialog(f.file + QStringLiteral("/Unter/Neu.txt"));
    query().Edit();
    f.showIn(demEdit);
    // Answers are used up in the order they are queued: Yes agrees to the move, the next declines
    // the retry, the last closes a message.
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrCancel);  // no retry of the failed move
    f.place.ui.answer(mrOk);
    form().ActFileOpenDlg->trigger();
    EXPECT_EQ(form().EditFileName->text(), f.file);
    EXPECT_EQ(storedFileName(1), f.file);
    EXPECT_EQ(query().State(), dsEdit);
    EXPECT_TRUE(QFileInfo::exists(f.file));
    EXPECT_TRUE(f.dialogTexts().contains(QStringLiteral("\"%1\" konnte nicht kopiert/verschoben werden.").arg(f.file)));
}

TEST_F(FormDBEditFileTab, TheFileDialogLeavesTheTypeTableWhereItStood)
{
    chooseInFileDialog(QString());  // cancelled
    query().Edit();
    f.showIn(demEdit);
    TApplDatabase& applDB = *form().Databases().applDB;
    // The type table is moved away from the document's own type on purpose. The filter lookup
    // needs the Text entry, so it has to find that and then return to PDF, even though the dialog
    // is cancelled.
    ASSERT_TRUE(applDB.LocateApplication(QStringLiteral("PDF")));
    form().ActFileOpenDlg->trigger();
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("txt")) << "the filter of the document's type";
    EXPECT_EQ(applDB.CurrApplName(), QStringLiteral("PDF"));
}

TEST_F(FormDBEditFileTab, WhoMayGiveTheDocumentAnotherFile)
{
    struct Case {
        const char* what;
        bool renameAllowed;
        bool fileExists;
        TDocTableSource table;
        bool allowed;
        const char* message;  // part of the refusal; none: no message
        int help;
    };
    const Case cases[] = {
        {"rename allowed", true, true, dtsDocument, true, nullptr, 0},
        {"rename locked", false, true, dtsDocument, false, "Das Umbenennen von Dokumentdateien ist gesperrt.", -1},
        {"locked, but the file is missing", false, false, dtsDocument, true, nullptr, 0},
        {"archive view", true, true, dtsDocArchive, false, nullptr, 2502},
    };
    // The missing-file row parks the file under this name and brings it back at the end of its
    // pass, so the next row finds it again.
    const QString moved = f.file + QStringLiteral(".weg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings always change together, so the table does not show which of the two
        // decides.
        f.place.config.generalAllowEditFilename = c.renameAllowed;
        f.place.config.archiveAllowEditFilename = c.renameAllowed;
        if (!c.fileExists)
            QFile::rename(f.file, moved);
        // The table source is not set back afterwards, so a row with another table has to stay at
        // the end; a later dtsDocument row would still run on the archive table.
        if (c.table != dtsDocument)
            f.archive->SetDocTableSource(c.table);
        query().Edit();
        f.showIn(demEdit);
        // The list of dialogs grows over all rows, so each row compares with the count it started
        // from.
        const size_t shown = f.place.ui.dialogs().size();
        // Queued only where a refusal is due; an unused answer could be taken by a dialog of a
        // later row.
        if (!c.allowed)
            f.place.ui.answer(mrOk);
        EXPECT_EQ(CanChangeFile(form(), true), c.allowed);
        // Each refusal shows exactly one dialog, and stopping here on a wrong count keeps back()
        // below from reading an empty list. The archive view row has no text to compare and is
        // recognised by help number 2502.
        ASSERT_EQ(f.place.ui.dialogs().size(), shown + (c.allowed ? 0 : 1));
        if (c.message) {
            EXPECT_TRUE(f.place.ui.dialogs().back().text.contains(QString::fromUtf8(c.message)));
        }
        // Both 0 and -1 mean that the help number is not checked.
        if (c.help > 0) {
            EXPECT_EQ(f.place.ui.dialogs().back().helpContext, c.help);
        }
        form().hide();
        query().Cancel();
        if (!c.fileExists)
            QFile::rename(moved, f.file);
    }
}

TEST_F(FormDBEditFileTab, AnImportRefusesAnExistingTargetName)
{
    // The chosen target is the file of document 1, which exists.
    chooseInFileDialog(f.file);
    query().Append();
    // The marker is entered before the dialog is shown, as the value that must survive the
    // refusal.
    form().SetEditFieldValue(QStringLiteral("filename"), QStringLiteral("[automatisch].txt"));
    f.showIn(demImport);
    f.place.ui.answer(mrOk);
    form().ActFileOpenDlg->trigger();
    EXPECT_EQ(f.dialogTexts().last(), QStringLiteral("\"%1\" ist bereits vorhanden.").arg(f.file));
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), QStringLiteral("[automatisch].txt"));
}

// ---------------------------------------------------------------- the search button

TEST_F(FormDBEditFileTab, TheSearchButtonEditsAWebAddressAndLogsTheChange)
{
    f.place.addDocumentType(QStringLiteral("Web"), QString(), "W");
    // Turns the note into a web document. The change has to be made before showDocument loads the
    // record.
    f.exec(QStringLiteral("UPDATE document SET applname='Web', doctype='W', filename='https://alt.de' WHERE docid=2"));
    WebAddressWindow window;
    window.archive = f.archive.get();
    // The main window is registered by the address of a local object, so the last line must put
    // the previous one back before this object goes. For that reason the test uses EXPECT
    // throughout: a failing ASSERT would return early and leave a dangling pointer.
    IFormDBEditMainWindow* previous = InstallFormDBEditMainWindow(&window);
    const auto countEntries = [this] {
        return f.archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE prtcltype = %1").arg(int(jtLinkChangedFrom)))
            .toInt();
    };
    f.showDocument(2);
    query().Edit();
    f.showIn(demEdit);
    EXPECT_EQ(form().FieldCaptionFileName->text(), QStringLiteral("Adresse"));
    EXPECT_FALSE(form().EditFileName->isReadOnly()) << "the address is typed";

    window.answer = QStringLiteral("https://neu.de");
    form().ActFileSearchBtn->trigger();
    EXPECT_EQ(window.shown, (QStringList{QStringLiteral("https://alt.de"), QStringLiteral("Zum Beispiel: \"https://www.zevara.de\"")}));
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), QStringLiteral("https://neu.de"));
    EXPECT_EQ(countEntries(), 1);
    const QString entry = f.archive->Connection()
                              .ExecSQLScalar(QStringLiteral("SELECT protocol FROM history WHERE prtcltype = %1")
                                                 .arg(int(jtLinkChangedFrom)))
                              .toString();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("https://alt.de"))) << entry.toStdString();
    EXPECT_TRUE(entry.endsWith(QStringLiteral("https://neu.de"))) << "the new address on a line of its own";
    EXPECT_NE(entry.indexOf(u'\n'), -1);

    // The dialog is already open, so the hint must read this setting at the time of the click.
    f.place.config.MakerWebAddress = QStringLiteral("https://www.beispiel.de");
    form().SetEditFieldValue(QStringLiteral("filename"), QStringLiteral("https://www."));
    form().ActFileSearchBtn->trigger();
    EXPECT_EQ(countEntries(), 1) << "no entry for the bare prefix";
    EXPECT_EQ(window.shown.last(), QStringLiteral("Zum Beispiel: \"https://www.beispiel.de\"")) << "the product's home page";
    InstallFormDBEditMainWindow(previous);
}

TEST_F(FormDBEditFileTab, TheSearchButtonOpensTheFileNameMenuForAnExistingFile)
{
    query().Edit();
    f.showIn(demEdit);
    form().ActFileSearchBtn->trigger();
    // The trigger returns while the menu is still open, so the menu must not run a blocking loop;
    // it is closed below so that it does not stay open into the next test.
    EXPECT_TRUE(form().PopupDocFilename->isVisible());
    EXPECT_TRUE(form().ActFileSetToAuto->isEnabled()) << "the file exists";
    form().PopupDocFilename->hide();
}

TEST_F(FormDBEditFileTab, AutomaticOutsideEditModeSetsTheMarker)
{
    query().Append();
    f.showIn(demInsert);
    // No answer is queued: a new record has no file to move, so the marker is set without a
    // question.
    form().ActFileSetToAuto->trigger();
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), QStringLiteral("[automatisch]"));
}

TEST_F(FormDBEditFileTab, AutomaticInEditModeMovesTheFileToTheArchivesFreeName)
{
    query().Edit();
    f.showIn(demEdit);
    // Asks for the name the archive would give now, so that the test can occupy it before the
    // dialog wants it. The ASSERT excludes a file that already has this name and would not need to
    // move.
    const QString automatic = f.archive->CreateDefaultFileNameForDocument(dtsDocument, QStringLiteral("txt"), true);
    ASSERT_FALSE(SamePath(automatic, f.file));
    {
        // The block closes the file, so its content is written out before the move starts.
        QFile occupied(automatic);  // another document's file under the archive's name
        ASSERT_TRUE(occupied.open(QIODevice::WriteOnly));
        occupied.write("anderes");
    }
    f.place.ui.answer(mrYes);
    form().ActFileSetToAuto->trigger();
    const QString moved = form().GetEditFieldValue(QStringLiteral("filename"));
    EXPECT_FALSE(SamePath(moved, automatic)) << "made unique";
    EXPECT_TRUE(QFileInfo::exists(moved));
    EXPECT_FALSE(QFileInfo::exists(f.file));
    EXPECT_EQ(storedFileName(1), moved);
    QFile occupied(automatic);
    ASSERT_TRUE(occupied.open(QIODevice::ReadOnly));
    // The untouched content proves that the move did not overwrite the other file.
    EXPECT_EQ(occupied.readAll(), QByteArray("anderes"));

    // This count hides the fixture member of the same name. The unique name made above still
    // counts as automatic, so a second trigger must neither ask nor move.
    const size_t asked = f.place.ui.dialogs().size();
    form().ActFileSetToAuto->trigger();
    EXPECT_EQ(f.place.ui.dialogs().size(), asked) << "a numbered form of the name is left as it is";
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), moved);
}

// ---------------------------------------------------------------- dropped files

// Drops the files at the widget's centre as a Qt drop of file URLs.
void dropOn(QWidget* form, QWidget* at, const QStringList& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    // The events go to the form and not to the target widget, so the position has to be in the
    // form's coordinates for the form to tell which part was hit.
    const QPoint position = at->mapTo(form, at->rect().center());
    // The order enter, move, drop has to be kept: Qt passes the later events to the widget that
    // accepted the enter. The events only point to the data, which works because sendEvent returns
    // after handling.
    QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &enter);
    QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &move);
    QDropEvent drop(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &drop);
}

TEST_F(FormDBEditFileTab, DroppedFilesInANewDocument)
{
    const QString other = f.place.dir.filePath(QStringLiteral("Akte/Zweiter.txt"));
    // The temporary object closes at the end of the statement and leaves an empty file, which is
    // enough for a drop.
    QFile(other).open(QIODevice::WriteOnly);
    query().Append();
    f.showIn(demInsert);
    ASSERT_TRUE(form().acceptDrops());
    const QString before = form().GetEditFieldValue(QStringLiteral("filename"));

    f.place.ui.answer(mrOk);
    dropOn(&form(), form().EditFileName, {f.file, other});
    EXPECT_EQ(f.dialogTexts().last(),
              QStringLiteral("Drag&&Drop: Im Eigenschaften-Fenster können Sie nur eine einzelne Datei ablegen, es "
                             "wurden aber mehrere abgelegt."));
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), before) << "two files change nothing";

    // No answer is queued here, as a dropped folder is expected to be ignored without a message.
    dropOn(&form(), form().EditFileName, {f.place.dir.filePath(QStringLiteral("Akte"))});
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), before) << "a folder is no file";

    dropOn(&form(), form().EditFileName, {other});
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), other);
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("applname")), QStringLiteral("Text")) << "the registered type";
}

TEST_F(FormDBEditFileTab, AFileDroppedInEditModeIsLinkedAndTheBoxesShowItsAttributes)
{
    const QString other = f.place.dir.filePath(QStringLiteral("Akte/Zweiter.txt"));
    QFile(other).open(QIODevice::WriteOnly);
    // The old file is protected and the new one writable, so the box has to change visibly when it
    // is filled from the new file.
    SetFileReadOnly(f.file, true, false);
    query().Edit();
    f.showIn(demEdit);
    ASSERT_TRUE(form().CBReadOnly->isChecked());

    f.place.ui.allowUnscripted();  // the link's confirmation
    dropOn(&form(), form().EditFileName, {other});
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("filename")), other);
    EXPECT_FALSE(form().CBReadOnly->isChecked()) << "the new file is writable";
    form().ActOK->trigger();
    EXPECT_FALSE(IsFileReadOnly(other)) << "OK leaves the new file's attributes alone";
    // The box is unticked at OK. Writing it to the former file would have lifted that file's
    // protection.
    EXPECT_TRUE(IsFileReadOnly(f.file));
}

TEST_F(FormDBEditFileTab, AVersionDropNeedsTheRightToCreateVersions)
{
    f.mainWindow.actions[QStringLiteral("ActDocVersNew")] = {false, QStringLiteral("Neue Version"), QString()};
    query().Edit();
    f.showIn(demEdit);
    // The drop target is found by position, so the page with the version grid has to be in front.
    form().PageControl->setCurrentWidget(form().TabShDocVers);
    f.place.ui.answer(mrOk);
    dropOn(&form(), form().cxDBGridDocVers->viewport(), {f.file});
    ASSERT_FALSE(f.place.ui.dialogs().empty());
    EXPECT_TRUE(f.place.ui.dialogs().back().text.contains(QStringLiteral("Neue Version")));
    EXPECT_EQ(f.place.ui.dialogs().back().helpContext, 16100);
    EXPECT_EQ(storedFileName(1), f.file) << "no link";
}

TEST_F(FormDBEditFileTab, TwoFilesDroppedOnTheVersionGridBecomeTwoVersionsThroughTheDialog)
{
    f.mainWindow.actions[QStringLiteral("ActDocVersNew")] = {true, QStringLiteral("Neue Version"), QString()};
    f.importer.fileOperation = ifoCopy;
    f.expandVersionFileNames();
    QStringList dropped;
    for (const char* name : {"Entwurf1.txt", "Entwurf2.txt"}) {
        dropped << f.place.dir.filePath(QLatin1String(name));
        QFile file(dropped.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Entwurf");
    }
    query().Edit();
    f.showIn(demEdit);
    form().PageControl->setCurrentWidget(form().TabShDocVers);
    QList<bool> readOnlyPreset;
    // Each version dialog shows write protection on and compression off and is left with OK.
    std::function<void()> okOnDialog = [&] {
        // The version dialog blocks inside the drop, so this function runs from a timer in the
        // dialog's own event loop and looks for it among the top-level windows. If none is
        // visible, it ends without setting a new timer.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->objectName() == QLatin1String("FormDocVers") && dialog->isVisible()) {
                readOnlyPreset << dialog->findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->isChecked();
                EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("CBCompress"))->isChecked());
                // The next timer must be set before the click, because the click closes this
                // dialog and the second one opens within the same drop. After two recorded dialogs
                // no further timer is set.
                if (readOnlyPreset.size() < 2)
                    QTimer::singleShot(0, okOnDialog);
                dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
                // The window list was taken before the click and may be out of date after it, so
                // the search stops here.
                return;
            }
    };
    // Must be set before the drop, which does not return until both dialogs are closed.
    QTimer::singleShot(0, okOnDialog);
    dropOn(&form(), form().cxDBGridDocVers->viewport(), dropped);
    // Checks the number of dialogs as well as the preset: one dialog or three would give a list of
    // another length.
    EXPECT_EQ(readOnlyPreset, (QList<bool>{true, true}));
    EXPECT_EQ(f.archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docvers WHERE docid = 1")).toInt(),
              2);
    TFDQuery versions(&f.archive->Connection());
    versions.SetSQL(QStringLiteral("SELECT filename FROM docvers WHERE docid = 1"));
    versions.Open();
    for (; !versions.Eof(); versions.Next()) {
        const QString file = versions.FieldByName(QStringLiteral("filename")).AsString();
        EXPECT_TRUE(IsFileReadOnly(file)) << file.toStdString();
        // TearDown lifts the protection of the document's file only, so the version files are made
        // writable here.
        SetFileReadOnly(file, false, false);
    }
    EXPECT_EQ(storedFileName(1), f.file) << "the document keeps its file";
}

}  // namespace
}  // namespace zv
