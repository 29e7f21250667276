/*
 * Runs the audit dialog against a real SQLite archive with scripted message boxes and checks its
 * counts, links, buttons and texts. The fixture builds documents whose audit rows and files put
 * them into known classes; each test then changes the search, the mode or the tables and drives
 * the form through its public handlers. A run processes events while it works, so tests reach into
 * it by posting a queued call before they start it; modal showings are reached by a zero timer.
 * Answers to message boxes must be queued before the step that asks. The dialog's static instance
 * and the global AdminActive outlive a form, so TearDown resets both.
 */
#include "output/forms/form_auditing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "capture/import/import_hooks.h"
#include "database/audit_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/history_writer.h"
#include "database/query_document.h"
#include "foundation/settings/configuration.h"
#include "tests/output/disc_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Gives the 16 hash bytes as 32 upper-case hex digits. The docaudit and docvers rows of the
// fixture both use this form, so their hashes can be compared as text.
QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The main window as the dialog meets it: the selection calls, as "<clear>".
class SelectionRecorder : public TImportMainWindow {
public:
    // The one override that records something; the others do nothing or return fixed values
    // because the interface demands them.
    void SelectFocusedRecord(bool clearSelection) override { calls << clearSelection; }
    void BringToFront() override {}
    bool IsActiveForm() const override { return true; }
    bool MainFormReady() const override { return false; }
    void ActDocExplorer() override {}
    QString ActOptionsLoadAllRecordsCaption() const override { return {}; }
    void SetDocumentGridAttached(bool) override {}
    void SetGridLoadAllRecords(bool, bool) override {}
    void PickListChanged(TFieldAttr*) override {}

    // One entry for each call in order, so a test can check both how often the selection was set
    // and with which flag.
    QList<bool> calls;
};

// The order by docid makes the navigation predictable: document 1 is first and the next button
// leads to 2, then 3.
const QString kSearch = QStringLiteral("SELECT * FROM document ORDER BY docid");

// An open SQLite archive in audit-proof mode whose search holds four documents: 1 without audit
// rows (a violation), 2 with its file replaced and the old one kept as a version (a traceable
// edit), 3 with changed attributes (a hint) and 4 unchanged since it was added.
class FormAuditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        // The mode is set before documents and search are made, because setting it closes and
        // reopens the archive.
        setWormMode(QStringLiteral("AuditProof"));
        ASSERT_EQ(archive().WormMode(), wormAuditProof);
        // The returned file names are kept in order, so files[0] belongs to document 1 and
        // files[3] to document 4. No audit row is written for document 1 below, which is what
        // makes it the violation.
        for (int id = 1; id <= 4; ++id)
            files << disc.addDocument(id, QStringLiteral("P"), QStringLiteral("d%1.txt").arg(id), "eins");
        const QString a = md5Of("eins");
        // Document 2 starts with the hash of "eins"; the replacement row further down names this
        // same hash as its previous one.
        write(2, adlNew, files[1], a);
        const QString version = disc.place.dir.filePath(QStringLiteral("v2.txt"));
        QFile v(version);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("eins");
        v.close();
        // The version row carries the hash of the old content, so the file that was replaced can
        // still be found: "eins" in v2.txt, "zwei" in the document's own file.
        connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, name, filename, filehashmd5) "
                                            "VALUES (2, 1, 'Version', :parFileName, :parHash)"),
                             {version, a});
        // The file must really change on disc, since the audit row written next states the hash of
        // "zwei" as the current one.
        QFile f(files[1]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("zwei");
        f.close();
        // This row links both states: the new hash belongs to the file as it is now, the previous
        // hash to the stored version. That chain makes the edit traceable instead of a violation.
        write(2, adlFileReplaced, files[1], md5Of("zwei"), a);
        write(3, adlNew, files[2], a);
        // The hash is the same as in the first row, because only attributes changed and the file
        // did not.
        write(3, adlAttrMod, files[2], a);
        write(4, adlNew, files[3], a);
        // The search runs last, so the query the dialog works on sees the finished documents.
        archive().ExecuteQueryDoc(kSearch, semOpen);
    }
    void TearDown() override
    {
        // Drops the instance that ShowFormAuditing may have left, before the archive of this
        // fixture is destroyed and the next test builds its own.
        TFormAuditing::ArchiveClosed();
        AdminActive = m_adminActive;
    }

    // Writes the option and reopens the archive so that the new mode is in force. The document
    // query does not survive this in a usable state for the tests, so callers execute the search
    // again afterwards.
    void setWormMode(const QString& mode)
    {
        archive().WriteOption(QStringLiteral("WORM-Mode"), mode);
        archive().Close();
        archive().Open();
    }
    // Writes one row directly, without the dialog. The row is written in audit-proof mode whatever
    // mode the archive has; prev stays empty for rows that follow no earlier file.
    void write(int docID, TAuditLogType type, const QString& file, const QString& hash, const QString& prev = {})
    {
        THistoryWriter::WriteDocAuditRecord(connection(), wormAuditProof, docID, type, file, hash, prev, {}, {}, {},
                                            0);
    }
    // Asks the table itself and not the dialog, so a test can prove that a refused activation
    // wrote nothing.
    int auditRows(int docID)
    {
        return connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docaudit WHERE docid=:p"), {docID}).toInt();
    }
    TArchiveDB& archive() { return *disc.archive; }
    TFDConnection& connection() { return archive().Connection(); }
    test::ScriptedSeams& ui() { return disc.place.ui; }
    int currentDocID() { return archive().CurrDocument().DocID(); }

    test::DiscPlace disc;
    QStringList files;
    // Initialised when the fixture is constructed, so it holds the value from before the test body
    // changes the global.
    bool m_adminActive = AdminActive;
};

// Follows one complete run and then the links, in an order that matters: each link click changes
// the search that the next step starts from.
TEST_F(FormAuditingTest, RunCountsClassesAndLinksNarrowAndRestoreTheSearch)
{
    TFormAuditing form(archive());
    form.show();
    EXPECT_EQ(form.PageControl->currentWidget(), form.TabShAuditing);
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_EQ(form.BtnExecute->text(), QStringLiteral("&GoBD-Prüfung ausführen"));
    EXPECT_TRUE(form.LinkLabelInfo->text().contains(QStringLiteral("<a href=\"helpcontext:2311\">Programmhilfe</a>")));
    EXPECT_TRUE(form.LinkLabelInfo->text().contains(QStringLiteral("Klicken Sie bitte auf &quot;GoBD-Prüfung "
                                                                   "ausführen&quot;")));
    EXPECT_FALSE(form.LinkLabelAllDocs->isVisibleTo(&form));

    form.BtnExecuteClick();
    // A reference to the form's own result, not a copy. Each class keeps its documents as a text
    // of ids; document 4 is unchanged and appears in none of the lists checked here.
    const TAuditRunResult& run = form.LastRun();
    EXPECT_EQ(run.total, 4);
    EXPECT_EQ(run.IDs(kAuditLinkViolation), QStringLiteral("1"));
    EXPECT_EQ(run.IDs(kAuditLinkComprehensible), QStringLiteral("2"));
    EXPECT_EQ(run.IDs(kAuditLinkHint), QStringLiteral("3"));
    EXPECT_EQ(run.IDs(kAuditLinkJBig2), QString());
    EXPECT_EQ(form.LinkLabelAllDocs->text(), QStringLiteral("<a href=\"-1\">4 Dokumente überprüft</a>"));
    // The href holds the number that LinkLabelResultLinkClick gets as text: 6 for violations, 3
    // for traceable edits, 5 for hints and -1 for all documents.
    EXPECT_EQ(form.LinkLabelViolation->text(),
              QStringLiteral("<a href=\"6\">1 Fehler oder nicht nachvollziehbare Bearbeitungen</a> \u26A0"));
    EXPECT_EQ(form.LinkLabelComprehensible->text(), QStringLiteral("<a href=\"3\">1 nachvollziehbare Bearbeitungen</a>"));
    EXPECT_EQ(form.LinkLabelHint->text(), QStringLiteral("<a href=\"5\">1 Hinweise</a>"));
    // A class without documents gets plain text instead of a link, so there is nothing to click.
    EXPECT_EQ(form.LinkLabelJBig2->text(), QStringLiteral("0 Dokumente mit ungeeigneter Kompression"));
    EXPECT_FALSE(form.LinkLabelJBig2->isVisibleTo(&form));
    EXPECT_FALSE(form.LinkLabelDocTrash->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnCancel->isVisibleTo(&form));
    EXPECT_FALSE(form.ProgressAudit->isVisibleTo(&form));
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_EQ(TFormAuditing::PictureOf(form.ImageResArchive), 84);
    // The text contains the moment of the run, so only its beginning and its end can be compared.
    const QString summary = form.LabelResArchive->text();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Prüfungsdurchlauf vom "))) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" für 4 Dokumente.\nGoBD-Test mit Warnungen. Fehler oder nicht "
                                                "nachvollziehbare Dokumentenänderungen vorhanden.")))
        << summary.toStdString();

    // The violations link narrows the main grid's search to that document and shows it.
    form.LinkLabelResultLinkClick(QStringLiteral("6"));
    EXPECT_EQ(archive().QueryDoc().RecordCount(), 1);
    EXPECT_EQ(currentDocID(), 1);
    EXPECT_EQ(form.PageControl->currentWidget(), form.TabShDoc);
    EXPECT_EQ(form.DocumentStatus(), auditViolation);
    EXPECT_EQ(TFormAuditing::PictureOf(form.ImageResultDoc), 100);
    EXPECT_EQ(form.LabelResultDoc->text(), QStringLiteral("GoBD-Test fehlgeschlagen. Fehler oder nicht "
                                                          "nachvollziehbare Dokumentenänderungen vorhanden."));
    EXPECT_TRUE(form.MemoAuditing->toPlainText().contains(QStringLiteral("Das Dokument wurde im Revisions-Log nicht erfasst.")));
    EXPECT_TRUE(form.BtnDocActivateAuditProof->isVisibleTo(&form));
    EXPECT_TRUE(form.BtnOverview->isVisibleTo(&form));

    // The total link brings the stored search back before it shows the first document.
    form.LinkLabelResultLinkClick(QStringLiteral("-1"));
    // The narrowed query is gone: the SQL is again the one the form has stored, and the count
    // rises from 1 to 4.
    EXPECT_EQ(archive().QueryDoc().SQL(), form.StoredSQL());
    EXPECT_EQ(archive().QueryDoc().RecordCount(), 4);
    EXPECT_EQ(currentDocID(), 1);
    // Document 1 is the first of four, so there is nothing before it and something after it.
    EXPECT_FALSE(form.BtnPrevDoc->isEnabled());
    EXPECT_TRUE(form.BtnNextDoc->isEnabled());

    // The next document: the traceable edit, with its audit trail in the grid; the main grid
    // selects it alone.
    SelectionRecorder mainWindow;
    // The recorder is a local object, so the previous window is put back straight after the click
    // and before any check can leave the test.
    TImportMainWindow* previous = InstallImportMainWindow(&mainWindow);
    form.BtnNextDocClick();
    InstallImportMainWindow(previous);
    EXPECT_EQ(mainWindow.calls, QList<bool>{true});
    EXPECT_EQ(currentDocID(), 2);
    EXPECT_EQ(form.DocumentStatus(), auditComprehens);
    EXPECT_EQ(TFormAuditing::PictureOf(form.ImageResultDoc), 28);
    EXPECT_FALSE(form.BtnDocActivateAuditProof->isVisibleTo(&form));
    QStandardItemModel* log = form.AuditLogModel();
    // The two rows written for document 2 in SetUp: the first entry and the replacement.
    ASSERT_EQ(log->rowCount(), 2);
    EXPECT_EQ(log->columnCount(), 15);
    EXPECT_EQ(log->item(0, 1)->text(), QStringLiteral("Neues Dokument"));
    EXPECT_EQ(log->item(1, 1)->text(), QStringLiteral("Dokumentdatei ersetzt"));
    EXPECT_EQ(log->headerData(14, Qt::Horizontal).toString(), QStringLiteral("Schlüssel"));
    // The event cell of the replacement and its comment are marked as warnings; the first row's are not.
    EXPECT_EQ(log->item(1, 1)->background(), log->item(1, 4)->background());
    EXPECT_NE(log->item(1, 1)->background(), log->item(0, 1)->background());

    // A class link whose list is empty does nothing; the execute button restores the search first.
    form.LinkLabelResultLinkClick(QStringLiteral("4"));
    // Document 2 is still current, which shows that the empty class neither changed the search nor
    // moved the record.
    EXPECT_EQ(currentDocID(), 2);
    form.LinkLabelResultLinkClick(QStringLiteral("5"));
    EXPECT_EQ(archive().QueryDoc().RecordCount(), 1);
    form.BtnOverviewClick();
    EXPECT_FALSE(form.BtnOverview->isVisibleTo(&form));
    form.BtnExecuteClick();
    // Four again, although the hint link had narrowed the search to document 3 just before.
    EXPECT_EQ(form.LastRun().total, 4);

    // A link that is no number names itself in the conversion error.
    EXPECT_EQ(test::errorOf([&] { form.LinkLabelResultLinkClick(QStringLiteral("x6")); }),
              QStringLiteral("'x6' ist kein gültiger Integerwert"));
}

TEST_F(FormAuditingTest, CancelledRunKeepsTheCountsReachedAndTellsTheWholeSearch)
{
    // Lets the compression line appear after the run; the first test leaves the setting alone and
    // finds the line hidden.
    disc.place.config.AuditJBig2Warning = true;
    connection().ExecSQL(QStringLiteral("INSERT INTO doctrash (docid, applname, name) VALUES (9, 'Rechnung', 'alt')"));
    TFormAuditing form(archive());
    form.show();
    // The cancel button is pressed while the first document is checked.
    QMetaObject::invokeMethod(
        &form,
        [&] {
            // The answer is queued first, because the click asks its question at once and needs it
            // ready.
            ui().answer(mrYes);
            form.BtnCancelClick();
        },
        Qt::QueuedConnection);
    // The posted call can only be delivered by the run itself, as control does not return to an
    // event loop before the run ends.
    form.BtnExecuteClick();
    EXPECT_TRUE(form.Canceled());
    ASSERT_EQ(ui().dialogs().size(), 1u);
    EXPECT_EQ(ui().dialogs().at(0).text, QStringLiteral("Möchten Sie wirklich abbrechen?"));
    // The document being checked is still finished and counted; the run stops before document 2.
    EXPECT_EQ(form.LastRun().total, 1);
    EXPECT_EQ(form.LinkLabelAllDocs->text(), QStringLiteral("<a href=\"-1\">1 Dokumente überprüft</a>"));
    EXPECT_TRUE(form.LinkLabelJBig2->isVisibleTo(&form));
    // The summary names the size of the search, 4, while the link above it names the 1 document
    // that was reached.
    EXPECT_TRUE(form.LabelResArchive->text().contains(QStringLiteral(" für 4 Dokumente.\n")));
    EXPECT_TRUE(form.LinkLabelDocTrash->isVisibleTo(&form));
    EXPECT_EQ(form.LinkLabelDocTrash->text(), QStringLiteral("Der Archiv-Papierkorb beinhaltet insgesamt 1 Dokumente"));
    EXPECT_EQ(form.LinkLabelDocTrash->toolTip(), QStringLiteral("1 Dokumente im Papierkorb"));
    EXPECT_FALSE(form.BtnCancel->isVisibleTo(&form));
}

// While a run goes, the close button is disabled, and Esc and the window's close ask to cancel
// the run as the cancel button does; the dialog stays with the counts reached.
TEST_F(FormAuditingTest, ClosingDuringARunCancelsItInstead)
{
    const struct {
        const char* name;
        // Called twice per case: during the run, where it must only cancel, and after it, where it
        // must close the dialog.
        std::function<void(TFormAuditing&)> close;
    } cases[] = {
        {"reject", [](TFormAuditing& form) { form.reject(); }},
        {"window close", [](TFormAuditing& form) { form.close(); }},
        {"Esc",
         [](TFormAuditing& form) {
             // Sent straight to the form, so it needs no keyboard focus; QDialog turns Esc into a
             // reject.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&form, &key);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormAuditing form(archive());
        form.show();
        // Starts as true, so the later check for false also proves that the posted call ran.
        bool closeEnabled = true;
        QMetaObject::invokeMethod(
            &form,
            [&] {
                closeEnabled = form.BtnClose->isEnabled();
                ui().answer(mrYes);
                c.close(form);
            },
            Qt::QueuedConnection);
        form.BtnExecuteClick();
        EXPECT_FALSE(closeEnabled);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.Canceled());
        EXPECT_EQ(form.LastRun().total, 1);
        ASSERT_FALSE(ui().dialogs().empty());
        // The recorded dialogs add up over the three cases, so the last one is the one that
        // belongs to this run.
        EXPECT_EQ(ui().dialogs().back().text, QStringLiteral("Möchten Sie wirklich abbrechen?"));
        EXPECT_EQ(form.LinkLabelAllDocs->text(), QStringLiteral("<a href=\"-1\">1 Dokumente überprüft</a>"));
        // Once the run has ended the dialog closes again.
        EXPECT_TRUE(form.BtnClose->isEnabled());
        // No answer is queued for this call: without a run the dialog closes without asking.
        c.close(form);
        EXPECT_FALSE(form.isVisible());
    }
}

// The archive closing during a run (a macro line arriving while the run processes messages):
// the reference goes at once, the run stops, and the dialog is freed only after the run.
TEST_F(FormAuditingTest, ClosingTheArchiveDuringARunFreesTheDialogAfterIt)
{
    // Becomes null by itself when the dialog is destroyed, which makes the moment of the deletion
    // visible.
    QPointer<TFormAuditing> shown;
    bool keptDuringTheRun = false;
    // The timer can fire only once ShowFormAuditing runs its event loop, when the instance exists.
    QTimer::singleShot(0, [&] {
        shown = TFormAuditing::Instance();
        ASSERT_FALSE(shown.isNull());
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                TFormAuditing::ArchiveClosed();
                EXPECT_EQ(TFormAuditing::Instance(), nullptr);
                archive().Close();
                // Delivers deletions that are already pending. If closing the archive had posted
                // one for the dialog, the pointer would be null on the next line while the run is
                // still using the form.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                keptDuringTheRun = !shown.isNull();
            },
            Qt::QueuedConnection);
        shown->BtnExecute->click();
    });
    TFormAuditing::ShowFormAuditing(archive(), nullptr);
    EXPECT_TRUE(keptDuringTheRun);
    // The test has no event loop of its own here, so a deletion still pending after the run is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(TFormAuditing::Instance(), nullptr);
    // The run must undo its disabling of the query's controls even though the archive closed
    // underneath it.
    EXPECT_FALSE(archive().QueryDoc().ControlsDisabled());
}

// A run over an empty search does only the clean-up, and one that an error ends keeps the counts
// of the documents done; either way the document query's controls are enabled again.
TEST_F(FormAuditingTest, RunsEndedByAnEmptySearchOrAnError)
{
    TFormAuditing form(archive());
    form.show();
    // No document has the id 77, so the run starts with no record at all.
    archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=77"), semOpen);
    form.RunAudit();
    EXPECT_EQ(form.LastRun().total, 0);
    // The counts are shown even for zero documents, as plain text, while the summary below them
    // stays hidden.
    EXPECT_TRUE(form.LinkLabelAllDocs->isVisibleTo(&form));
    EXPECT_EQ(form.LinkLabelAllDocs->text(), QStringLiteral("0 Dokumente überprüft"));
    EXPECT_EQ(form.LinkLabelViolation->text(), QStringLiteral("0 Fehler oder nicht nachvollziehbare Bearbeitungen"));
    EXPECT_FALSE(form.LabelResArchive->isVisibleTo(&form));
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_FALSE(archive().QueryDoc().ControlsDisabled());

    // The audit table goes after the first document: the second one's trail cannot be read.
    archive().ExecuteQueryDoc(kSearch, semOpen);
    // An exception must not pass through Qt's event delivery, so a failure of the drop is kept as
    // text and checked after the run.
    QString dropFailure;
    QMetaObject::invokeMethod(
        &form,
        [&] {
            try {
                connection().ExecSQL(QStringLiteral("DROP TABLE docaudit"));
            } catch (const std::exception& e) {
                dropFailure = QString::fromUtf8(e.what());
            }
        },
        Qt::QueuedConnection);
    const QString error = test::errorOf([&] { form.RunAudit(); });
    ASSERT_EQ(dropFailure, QString());
    EXPECT_TRUE(error.contains(QStringLiteral("docaudit"))) << error.toStdString();
    // Document 1 was already classed as a violation when the table went; reading the trail of
    // document 2 then raised the error.
    EXPECT_EQ(form.LastRun().total, 1);
    EXPECT_EQ(form.LastRun().IDs(kAuditLinkViolation), QStringLiteral("1"));
    // The text with the colon and without a link: the run broke off before the results were turned
    // into links.
    EXPECT_EQ(form.LinkLabelAllDocs->text(), QStringLiteral("1 Dokumente überprüft:"));
    EXPECT_EQ(form.LinkLabelViolation->text(), QStringLiteral("1 Fehler oder nicht nachvollziehbare Bearbeitungen"));
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_TRUE(form.BtnClose->isEnabled());
    EXPECT_FALSE(form.BtnCancel->isVisibleTo(&form));
    EXPECT_FALSE(form.ProgressAudit->isVisibleTo(&form));
    EXPECT_FALSE(form.LabelResArchive->isVisibleTo(&form));
    // The clean-up also has to take back the wait cursor, or it would stay for the whole
    // application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(archive().QueryDoc().ControlsDisabled());
}

// A showing whose audit trail cannot be read reports the error and still shows the dialog.
TEST_F(FormAuditingTest, AFailingShowingIsReported)
{
    archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=1"), semOpen);
    connection().ExecSQL(QStringLiteral("DROP TABLE docaudit"));
    TFormAuditing form(archive());
    // Must be set before showing, because in this mode the showing itself reads the document's
    // audit trail.
    form.SetSingleDocMode(true);
    // Answers the error message that the showing puts up instead of letting the exception out.
    ui().answer(mrOk);
    EXPECT_NO_THROW(form.show());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui().dialogs().size(), 1u);
    EXPECT_TRUE(ui().dialogs().at(0).text.contains(QStringLiteral("docaudit"))) << ui().dialogs().at(0).text.toStdString();
}

// Covers the way from a one-document search through a refused and an accepted password to the
// initial audit row, all inside one modal showing.
TEST_F(FormAuditingTest, SingleDocumentActivatedOnlyWithTheAdministratorPassword)
{
    // Date and user go into the window title that is checked below.
    connection().ExecSQL(QStringLiteral("UPDATE document SET createdate=:d, username='meier' WHERE docid=1"),
                         {QDateTime(QDate(2024, 3, 5), QTime(9, 0))});
    // One hit is enough for ShowFormAuditing to choose the single document mode by itself; the
    // test does not set it.
    archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=1"), semOpen);
    disc.place.config.SetAdminPass(QStringLiteral("Chef1"));
    // With a password set and the administrator level inactive, the activation has to ask.
    // TearDown restores the global.
    AdminActive = false;
    // The title writes the date in the current locale, so it is fixed here to get 05.03.2024 on
    // every machine.
    test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));

    // Shows after the modal call that the checks inside the timer really ran.
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        TFormAuditing* form = TFormAuditing::Instance();
        ASSERT_NE(form, nullptr);
        inspected = true;
        EXPECT_TRUE(form->SingleDocMode());
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabShDoc);
        EXPECT_FALSE(form->BtnPrevDoc->isVisibleTo(form));
        EXPECT_FALSE(form->BtnNextDoc->isVisibleTo(form));
        EXPECT_FALSE(form->BtnOverview->isVisibleTo(form));
        EXPECT_EQ(form->windowTitle().toStdString(),
                  QStringLiteral("GoBD-Prüfung: Dokument R-1, erstellt am 05.03.2024 von meier").toStdString());
        ASSERT_TRUE(form->BtnDocActivateAuditProof->isVisibleTo(form));

        // A wrong password writes nothing.
        ui().answer(mrYes);
        // The answers are used in the order of the questions: yes to the activation, the wrong
        // password, then OK on the refusal.
        ui().answerPassword(QStringLiteral("falsch"));
        ui().answer(mrOk);
        form->BtnDocActivateAuditProofClick();
        EXPECT_EQ(auditRows(1), 0);
        EXPECT_EQ(ui().dialogs().at(0).title, QStringLiteral("GoBD-Modus"));
        EXPECT_EQ(ui().dialogs().at(0).text, QStringLiteral("Möchten Sie das Dokument jetzt im Revisions-Log erfassen?"));
        EXPECT_EQ(ui().dialogs().at(1).text, QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!"));

        // With it the initial row is written and the document passes.
        ui().answer(mrYes);
        // Accepted although the password was set as "Chef1": upper and lower case make no
        // difference here.
        ui().answerPassword(QStringLiteral("chef1"));
        form->BtnDocActivateAuditProofClick();
        EXPECT_EQ(auditRows(1), 1);
        // The file has not changed since the new row was written, so the status is brought up to
        // date at once without a new run.
        EXPECT_EQ(form->DocumentStatus(), auditOk);
        EXPECT_EQ(TFormAuditing::PictureOf(form->ImageResultDoc), 97);
        EXPECT_FALSE(form->BtnDocActivateAuditProof->isVisibleTo(form));
        // Ends the modal showing; without it ShowFormAuditing would not return to the test.
        form->reject();
    });
    TFormAuditing::ShowFormAuditing(archive(), nullptr);
    EXPECT_TRUE(inspected);
    // The instance is kept until the archive closes.
    EXPECT_NE(TFormAuditing::Instance(), nullptr);
    TFormAuditing::ArchiveClosed();
    EXPECT_EQ(TFormAuditing::Instance(), nullptr);

    // An empty search shows nothing and makes no instance.
    archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=77"), semOpen);
    TFormAuditing::ShowFormAuditing(archive(), nullptr);
    // ArchiveClosed has cleared the instance just before, so a null here means that the empty
    // search created none.
    EXPECT_EQ(TFormAuditing::Instance(), nullptr);
}

TEST_F(FormAuditingTest, ArchiveWithoutAuditProofModeAndTheBlockchainButton)
{
    setWormMode(QStringLiteral("None"));
    archive().ExecuteQueryDoc(kSearch, semOpen);
    connection().ExecSQL(QStringLiteral("UPDATE document SET blockchain='error' WHERE docid=1"));
    connection().ExecSQL(QStringLiteral("UPDATE document SET blockchain='ixatestnet:%1' WHERE docid=2")
                             .arg(QString(64, u'a')));
    // Run again after both updates, so that the loaded records carry the new blockchain values.
    archive().ExecuteQueryDoc(kSearch, semOpen);
    TFormAuditing form(archive());
    form.show();
    EXPECT_FALSE(form.BtnExecute->isEnabled());
    EXPECT_EQ(form.LabelResArchive->text(), QStringLiteral("GoBD-Modus nicht aktiviert."));
    EXPECT_EQ(TFormAuditing::PictureOf(form.ImageResArchive), 0);

    // The total link works without any run before it and leads to the first document.
    form.LinkLabelResultLinkClick(QStringLiteral("-1"));
    EXPECT_EQ(form.DocumentStatus(), auditNone);
    EXPECT_EQ(form.LabelResultDoc->text(), QStringLiteral("GoBD-Modus nicht aktiviert."));
    // "error" in the blockchain field shows no button; a transaction id does.
    EXPECT_FALSE(form.BtnBlockchain->isVisibleTo(&form));
    form.BtnNextDocClick();
    EXPECT_TRUE(form.BtnBlockchain->isVisibleTo(&form));
    EXPECT_EQ(form.BtnBlockchain->text(), QStringLiteral("Blo&ckchain-Revision..."));
    form.BtnNextDocClick();
    // Document 3 was given no blockchain value in this test. The handler checks the data itself
    // and does not rely on the state of its button.
    EXPECT_EQ(test::errorOf([&] { form.BtnBlockchainClick(); }),
              QStringLiteral("Für das Dokument sind keine Blockchain-Daten bekannt."));
}

}  // namespace
}  // namespace zv
