/*
 * Runs OK of the properties dialog against a real archive record and checks when it refuses, asks
 * or closes with mrOk. The fixture puts the archive's document query into edit state; a test
 * changes field definitions or field values, scripts the answer to an expected message box, and
 * lets ok() show the dialog and trigger OK. The outcome is read from three places: the dialog's
 * visibility and modal result, the recorded message boxes, and the record itself. Answers must be
 * scripted before OK is pressed. Hooks and providers that tests replace are process-wide, so they
 * are put back afterwards. A second, parameterized fixture repeats the unique-value check on three
 * database engines.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <QAction>
#include <QDateTime>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/application/appl_database.h"
#include "database/field_attr.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "foundation/ui_seams.h"
#include "tests/forms/form_db_edit_fixture.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::DBEditPlace;
using test::Engine;

const QString kFooter = QStringLiteral("Rufen Sie Ihren Administrator an.");

// The checks of OK on the archive's document query, which stands on document 1 in edit state.
class FormDBEditChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record has to exist before Edit() below; a fatal failure here leaves SetUp, and the
        // test body is not run.
        ASSERT_TRUE(f.ready());
        m_previousFooter = InstallErrorFooterProvider([] { return kFooter; });
        query().Edit();
    }
    void TearDown() override
    {
        // Cancels instead of posting, so what a test typed into the record is not written. Tests
        // that cancelled the query themselves arrive here in dsBrowse and skip this.
        if (query().State() != dsBrowse)
            query().Cancel();
        InstallErrorFooterProvider(m_previousFooter);
        FormDBEditExtensions() = m_savedExtensions;
    }

    TFDQueryDocument& query() { return f.archive->QueryDoc(); }
    TFormDBEdit& form() { return *f.form; }
    // Writes straight to the dataset field and not through an edit box, so the query must already
    // be in edit or insert state.
    void set(const char* field, const QVariant& value) { query().FieldByName(QLatin1String(field)).SetValue(value); }
    // Shows the dialog in the mode and presses OK; true when it closed with mrOk.
    bool ok(TDBEditMode mode)
    {
        // Shows the dialog anew on each call, so one test can press OK several times with
        // different modes or values on the same record.
        f.showIn(mode);
        form().ActOK->trigger();
        EXPECT_TRUE(form().ActOK->isEnabled()) << "OK is enabled again on every way out";
        // Both conditions are needed: a refused OK leaves the dialog visible, and a dialog closed
        // in another way would not carry mrOk.
        return !form().isVisible() && form().ModalResult() == mrOk;
    }
    // Needs at least one recorded dialog, as back() on an empty list is undefined. Tests call it
    // after an OK that was expected to ask.
    const TaskDialogRequest& lastDialog() const { return f.place.ui.dialogs().back(); }

    DBEditPlace f;

private:
    ErrorFooterProvider m_previousFooter;
    // A copy taken while the fixture is constructed, before a test body can replace a hook;
    // TearDown assigns it back. The hooks capture locals of the test by reference, so they must
    // not stay installed for the next one.
    TFormDBEditExtensions m_savedExtensions = FormDBEditExtensions();
};

// ---------------------------------------------------------------- required fields

TEST_F(FormDBEditChecks, ARequiredFieldLeftEmptyKeepsTheDialogOpenInTheModesThatCheckFields)
{
    set("name", QString());
    struct Case {
        TDBEditMode mode;
        bool checked;
    };
    // The first four modes refuse the empty name. Searching and designing the layout do not store
    // a finished document from these fields, so there OK closes despite the empty name.
    const Case cases[] = {{demEdit, true},     {demInsert, true},  {demImport, true},
                          {demMailMerge, true}, {demSearchEx, false}, {demLayDesign, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const size_t before = f.place.ui.dialogs().size();
        // An answer is queued just for the modes that will ask.
        if (c.checked)
            f.place.ui.answer(mrOk);
        EXPECT_EQ(ok(c.mode), !c.checked);
        if (!c.checked) {
            // An unchanged count shows that the dialog closed without asking. The message checks
            // below would otherwise read the box of an earlier pass.
            EXPECT_EQ(f.place.ui.dialogs().size(), before);
            continue;
        }
        const TaskDialogRequest& message = lastDialog();
        EXPECT_EQ(message.title, QStringLiteral("Pflichtfeld"));
        EXPECT_EQ(message.text, QStringLiteral("Das Feld \"Name\" ist ein Pflichtfeld. Geben Sie bitte die "
                                               "entsprechenden Daten ein."));
        EXPECT_EQ(message.footerText, kFooter);
        EXPECT_EQ(message.type, TMsgDlgType::mtInformation);
        EXPECT_EQ(message.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(message.helpContext, 8207);
        EXPECT_EQ(query().State(), dsEdit) << "the record stays as the caller left it";
        EXPECT_EQ(query().FieldByName(QStringLiteral("name")).AsString(), QString());
    }
}

TEST_F(FormDBEditChecks, TheTemplateIsRequiredOnlyWhileItsBoxIsUsed)
{
    // Makes the template required by definition. The same empty field then passes in demImport and
    // is refused in demInsert, so the requirement depends on the mode as well as on the
    // definition.
    f.definition("template").AllowEmpty = false;
    EXPECT_TRUE(ok(demImport)) << "an import hides the template box";
    f.place.ui.answer(mrOk);
    EXPECT_FALSE(ok(demInsert));
    EXPECT_EQ(lastDialog().text, QStringLiteral("Das Feld \"Vorlagedatei\" ist ein Pflichtfeld. Geben Sie bitte die "
                                                "entsprechenden Daten ein."));
}

TEST_F(FormDBEditChecks, AnImportPathRunMayIgnoreRequiredFieldsForTheRestOfTheRun)
{
    set("name", QString());
    // The import source, not the mode, brings the Ignore button and help topic 8209. A plain
    // demImport gets OK and Help with topic 8207, as the first test of this file shows.
    form().ImportSource = ipsImpPath;
    f.place.ui.answer(mrOk);
    EXPECT_FALSE(ok(demImport));
    EXPECT_EQ(lastDialog().buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(lastDialog().helpContext, 8209);
    // Answering with OK refuses this one attempt and must not switch the check off; that takes
    // Ignore, below.
    EXPECT_FALSE(form().ImportPathIgnorePflichtfeld);

    // Ignore lets this OK through and sets the flag that lasts for the following documents.
    f.place.ui.answer(mrIgnore);
    EXPECT_TRUE(ok(demImport));
    EXPECT_TRUE(form().ImportPathIgnorePflichtfeld);
    // Counted after the ignored question, so that the next OK can be shown to raise exactly one
    // box.
    const size_t asked = f.place.ui.dialogs().size();
    set("applname", QString());  // a second required field left empty, in the next document
    f.place.ui.answer(mrOk);
    EXPECT_FALSE(ok(demImport)) << "the document type is still checked";
    // The empty type is also a required field, but the flag suppresses that message. The one new
    // box comes from the document-type check, which the flag does not cover.
    EXPECT_EQ(f.place.ui.dialogs().size(), asked + 1);
    EXPECT_EQ(lastDialog().text, QStringLiteral("Wählen Sie bitte einen Dokumenttypen aus.\r\n") + kFooter);
}

// The import-path dialog files documents whatever their numbers hold: it skips the unique check.
TEST_F(FormDBEditChecks, OnlyTheImportPathDialogSkipsTheUniqueCheck)
{
    // Turns the unique check on for the number; the two values set below then collide with
    // document 2.
    f.definition("docno").UniqueVal = true;
    set("docno", QStringLiteral("R-2"));  // document 2's number in its project
    set("project", QStringLiteral("2023"));
    // The order matters for the last expectation: ipsFilePaste asks, ipsImpPath adds no box, so
    // the last dialog after the loop is still the one from the first pass.
    for (const TImpSource source : {ipsFilePaste, ipsImpPath}) {
        SCOPED_TRACE(int(source));
        form().ImportSource = source;
        const size_t before = f.place.ui.dialogs().size();
        if (source != ipsImpPath)
            f.place.ui.answer(mrOk);
        EXPECT_EQ(ok(demImport), source == ipsImpPath);
        EXPECT_EQ(f.place.ui.dialogs().size(), before + (source == ipsImpPath ? 0 : 1));
    }
    EXPECT_EQ(lastDialog().title, QStringLiteral("Eindeutiger Wert"));
}

// ---------------------------------------------------------------- receipt date

// A receipt date typed as a pure date on a new record reads 20:00 of that day, also on the days
// the clocks change; only a field edited as a pure date, and only once every check of OK passed.
TEST_F(FormDBEditChecks, APureReceiptDateOfANewRecordIsTheEndOfTheDay)
{
    // Fixes the zone because the two clock-change rows depend on it: in Berlin 2024-03-31 has 23
    // hours and 2024-10-27 has 25. Adding 20 hours to midnight would give 21:00 and 19:00 on those
    // days, while the expected value is 20:00 on both.
    const test::ScopedTimeZone berlin(QStringLiteral("Europe/Berlin"));
    // Ends the edit begun in SetUp, as this test points the dialog at a query of its own.
    query().Cancel();
    ASSERT_TRUE(f.place.applDB.LocateApplication(QStringLiteral("Text")));
    // The type makes no new documents: a new record needs its file.
    f.place.applDB.UpdateTableAppl(QStringLiteral("visiblecmds"), QStringLiteral("OP"));
    // One query serves both kinds of case: Append() on it gives a new record, Edit() changes the
    // existing row of document 1.
    TFDQuery fresh(&f.archive->Connection());
    fresh.Open(QStringLiteral("SELECT * FROM document WHERE docid=1"));
    form().DBEditDataSource.SetDataSet(&fresh);
    const QDate march5(2024, 3, 5);
    const QString missing = f.place.dir.filePath(QStringLiteral("Akte/fehlt.txt"));
    struct Case {
        const char* label;
        bool insert;
        QDate day;
        QTime typed;
        QTime stored;
        // The defaults describe an accepted date-only entry with an existing file, so a row names
        // just the values in which it differs.
        TDbEditStyle editStyle = dbesDate;
        const char* applName = "Text";
        bool fileExists = true;
        bool accepted = true;
    };
    // The first two rows show that midnight counts as "no time typed" while 14:15 is kept. In the
    // last two OK is refused and the date must still read 0:00, which proves that the time is set
    // after the checks and not before them.
    const Case cases[] = {
        {"new record, date only", true, march5, QTime(0, 0), QTime(20, 0)},
        {"new record with a time", true, march5, QTime(14, 15), QTime(14, 15)},
        {"existing record", false, march5, QTime(0, 0), QTime(0, 0)},
        {"the clocks go forward", true, QDate(2024, 3, 31), QTime(0, 0), QTime(20, 0)},
        {"the clocks go back", true, QDate(2024, 10, 27), QTime(0, 0), QTime(20, 0)},
        {"edited with its time", true, march5, QTime(0, 0), QTime(0, 0), dbesDateTime},
        {"unknown document type", true, march5, QTime(0, 0), QTime(0, 0), dbesDate, "Unbekannt", true, false},
        {"nothing to make the document from", true, march5, QTime(0, 0), QTime(0, 0), dbesDate, "Text", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set on each pass because the definition outlives it; otherwise dbesDateTime from one row
        // would carry over into the rows after it.
        f.definition("receiptdate").EditStyle = c.editStyle;
        if (c.insert) {
            fresh.Append();
            fresh.FieldByName(QStringLiteral("applname")).SetAsString(QLatin1String(c.applName));
            fresh.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Neu"));
            fresh.FieldByName(QStringLiteral("filename")).SetAsString(c.fileExists ? f.file : missing);
        } else {
            fresh.Edit();
        }
        fresh.FieldByName(QStringLiteral("receiptdate")).SetAsDateTime(QDateTime(c.day, c.typed));
        if (!c.accepted)
            f.place.ui.answer(mrOk);
        EXPECT_EQ(ok(c.insert ? demInsert : demEdit), c.accepted);
        EXPECT_EQ(fresh.FieldByName(QStringLiteral("receiptdate")).AsDateTime(), QDateTime(c.day, c.stored));
        // An accepted OK leaves the record unposted, so the new row or the edit is dropped here
        // and the next pass starts from the same data.
        fresh.Cancel();
    }
    // The form outlives the local query, so its data source must go back to the archive's query
    // before fresh is destroyed.
    form().DBEditDataSource.SetDataSet(&query());
}

// ---------------------------------------------------------------- document type

TEST_F(FormDBEditChecks, TheDocumentTypeMustBeKnownAndOwnTheFilesExtension)
{
    // Without this the empty type in the second loop would stop at the required-field message and
    // never reach the document-type check.
    f.definition("applname").AllowEmpty = true;
    const QString pdf = f.place.dir.filePath(QStringLiteral("Akte/Brief.pdf"));
    struct Case {
        const char* label;
        const char* applName;
        QString fileName;
        int answer;      // to the question, 0: none asked
        bool accepted;
    };
    // The question needs a foreign extension on a full path or on an automatic name. "Brief.pdf"
    // has the foreign extension but no path and passes silently, while "[automatisch].pdf" is
    // asked about. The answer decides: mrYes keeps the file, mrNo leaves the dialog open.
    const Case cases[] = {
        {"own extension", "Text", f.file, 0, true},
        {"automatic name", "Text", QStringLiteral("[automatisch]"), 0, true},
        {"automatic name of its kind", "Text", QStringLiteral("[automatisch].txt"), 0, true},
        {"not a full file name", "Text", QStringLiteral("Brief.pdf"), 0, true},
        {"foreign extension, kept", "Text", pdf, mrYes, true},
        {"foreign extension, declined", "Text", pdf, mrNo, false},
        {"automatic name of a foreign kind", "Text", QStringLiteral("[automatisch].pdf"), mrNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        set("applname", QLatin1String(c.applName));
        set("filename", c.fileName);
        const size_t before = f.place.ui.dialogs().size();
        if (c.answer)
            f.place.ui.answer(c.answer);
        EXPECT_EQ(ok(demImport), c.accepted);
        // Compares the count in both directions, so an unexpected question fails the row just as a
        // missing one does.
        EXPECT_EQ(f.place.ui.dialogs().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_TRUE(lastDialog().text.contains(
                QStringLiteral("\".pdf\"-Dateien sind für den Dokumenttyp \"Text\" nicht registriert.")))
                << lastDialog().text.toStdString();
        }
    }

    // An empty type and an unknown one are refused alike, with the same error text.
    for (const char* type : {"", "Unbekannt"}) {
        SCOPED_TRACE(type);
        set("applname", QLatin1String(type));
        f.place.ui.answer(mrOk);
        EXPECT_FALSE(ok(demImport));
        EXPECT_EQ(lastDialog().text, QStringLiteral("Wählen Sie bitte einen Dokumenttypen aus.\r\n") + kFooter);
        EXPECT_EQ(lastDialog().type, TMsgDlgType::mtError);
    }
}

// ---------------------------------------------------------------- new documents

TEST_F(FormDBEditChecks, ANewDocumentNeedsAFileATemplateOrANewCommand)
{
    const QString missing = f.place.dir.filePath(QStringLiteral("Akte/fehlt.txt"));
    struct Case {
        const char* label;
        QString fileName;
        QString templateFile;
        bool newCommand;
        bool accepted;
    };
    // Any one of the three sources is enough. The first row has none of them, and each later row
    // adds a single one.
    const Case cases[] = {
        {"nothing to start from", missing, QString(), false, false},
        {"the file exists", f.file, QString(), false, true},
        {"a template file", missing, f.file, false, true},
        {"the type makes new documents", missing, QString(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(f.place.applDB.LocateApplication(QStringLiteral("Text")));
        // The two values differ in the N alone: with "NOP" the type can make a new document, with
        // "OP" it needs a file or template. It is written on each pass so that no row inherits the
        // setting of the one before.
        f.place.applDB.UpdateTableAppl(QStringLiteral("visiblecmds"),
                                       c.newCommand ? QStringLiteral("NOP") : QStringLiteral("OP"));
        set("filename", c.fileName);
        set("template", c.templateFile);
        if (!c.accepted)
            f.place.ui.answer(mrOk);
        EXPECT_EQ(ok(demInsert), c.accepted);
        if (c.accepted)
            continue;
        EXPECT_EQ(lastDialog().title, QStringLiteral("Nicht möglich"));
        EXPECT_EQ(lastDialog().text, QStringLiteral("Mit dem Dokumenttyp \"Text\" können keine neuen Dokumente "
                                                    "erstellt, sondern nur bestehende übernommen werden."));
        EXPECT_EQ(lastDialog().type, TMsgDlgType::mtError);
        EXPECT_EQ(lastDialog().helpContext, 90007);
    }
}

// ---------------------------------------------------------------- the other modes' OK

TEST_F(FormDBEditChecks, MailMergeChecksTheFieldsButNotTheDocumentType)
{
    // The unknown type set below makes demImport refuse OK; here no answer is scripted and OK has
    // to pass without a question.
    f.definition("applname").AllowEmpty = true;
    set("applname", QStringLiteral("Unbekannt"));
    EXPECT_TRUE(ok(demMailMerge)) << "the mail merge sets the type itself";
}

TEST_F(FormDBEditChecks, ChangingRevisionFieldsInAGoBDArchiveNeedsConfirmation)
{
    // The record must leave edit state before the archive is closed. The option is written first
    // and the archive reopened afterwards, so that the mode is the one in force when WormMode() is
    // asserted.
    query().Cancel();
    f.archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    f.archive->Close();
    f.archive->Open();
    ASSERT_EQ(f.archive->WormMode(), wormAuditProof);
    // Closing the archive ended the query's position, so document 1 is loaded and put into edit
    // state again.
    f.showDocument(1);
    query().Edit();

    set("name", QStringLiteral("Neuer Name"));
    EXPECT_TRUE(ok(demEdit)) << "no revision field changed";
    set("project", QStringLiteral("2025"));
    f.place.ui.answer(mrNo);
    // Declining keeps the dialog open and leaves the new project in the record. The OK further
    // down therefore meets the same change and asks again.
    EXPECT_FALSE(ok(demEdit));
    const TaskDialogRequest& question = lastDialog();
    EXPECT_EQ(question.title, QStringLiteral("GoBD-Modus"));
    EXPECT_EQ(question.text,
              QStringLiteral("Sie möchten revisionsrelevante Daten ändern. Bei einer späteren Dokumentenrevision "
                             "(GoBD-Prüfung) wird auf die Änderung hingewiesen. Führen Sie derartige Änderungen "
                             "nur durch, um Fehler zu korrigieren.\r\nMöchten Sie fortfahren?"));
    EXPECT_EQ(question.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    // No is the default, so confirming with Enter by habit does not change audit-relevant data.
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(question.helpContext, 2311);
    f.place.ui.answer(mrYes);
    EXPECT_TRUE(ok(demEdit));
}

TEST_F(FormDBEditChecks, ReplacingValuesHoldsTheFullTextWorkerBack)
{
    EXPECT_FALSE(ok(demReplaceValues)) << "nothing replaces the values: the dialog stays";
    TFullTextRetrieval& fullText = f.archive->FullTextRetrieval();
    // Stays -1 if the hook is never called, which keeps that case apart from a real count of 0.
    int holds = -1;
    FormDBEditExtensions().ReplaceFieldValues = [&](TFormDBEdit&) {
        // Read while the replacement is running: one hold during the hook and none after OK show
        // that the hold is taken before the values change and released again.
        holds = fullText.DisableThreadCount();
        return mrOk;
    };
    EXPECT_TRUE(ok(demReplaceValues));
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(fullText.DisableThreadCount(), 0);
}

// A worker that only ends when told to.
class StubbornWorker : public QThread {
public:
    // Static because the factory creates the worker and the test never gets a pointer to it;
    // atomic because the test's thread writes it while the worker reads it.
    static inline std::atomic<bool> finish{false};

protected:
    void run() override
    {
        // Looks at nothing but the flag, so a request to interrupt the thread has no effect.
        while (!finish)
            QThread::msleep(5);
    }
};

TEST_F(FormDBEditChecks, AWorkerThatCannotBeHeldBackStopsTheReplacement)
{
    // The flag is static and is left true at the end of this test, so a repeated run in the same
    // process would otherwise get a worker that ends at once.
    StubbornWorker::finish = false;
    // Has to be installed before ExecuteUpdateThread(), which is what obtains the worker.
    const TUpdateFtiThreadFactory previous =
        InstallUpdateFtiThreadFactory([](TArchiveDB&, TFtiWorkerShared&) -> QThread* { return new StubbornWorker; });
    bool replaced = false;
    FormDBEditExtensions().ReplaceFieldValues = [&replaced](TFormDBEdit&) {
        replaced = true;
        return mrOk;
    };
    f.archive->FullTextRetrieval().ExecuteUpdateThread();
    f.place.ui.answer(mrOk);
    EXPECT_FALSE(ok(demReplaceValues));
    // The hook must not run at all: the worker is held back first, and values are replaced only
    // after that has succeeded.
    EXPECT_FALSE(replaced);
    EXPECT_EQ(lastDialog().title, QStringLiteral("Volltextindex"));
    EXPECT_EQ(lastDialog().text, QStringLiteral("Der Aktualisierungsprozess der Volltextindexierung konnte nicht "
                                                "angehalten werden. Versuchen Sie es bitte erneut."));
    // The flag goes first, since the loop ends on nothing else and the stop below could not
    // succeed while it runs.
    StubbornWorker::finish = true;
    f.archive->FullTextRetrieval().StopUpdateThread();
    InstallUpdateFtiThreadFactory(previous);
}

TEST_F(FormDBEditChecks, AcceptedFileAttributesAreAppliedBeforeTheDialogCloses)
{
    int applied = 0;
    FormDBEditExtensions().ApplyFileAttributes = [&applied](TFormDBEdit& form) {
        // Checked inside the hook, because after ok() returns the dialog is already hidden and the
        // order could no longer be seen.
        EXPECT_TRUE(form.isVisible());
        ++applied;
    };
    EXPECT_TRUE(ok(demEdit));
    EXPECT_EQ(applied, 1);
    set("filename", f.place.dir.filePath(QStringLiteral("Akte/fehlt.txt")));
    EXPECT_TRUE(ok(demEdit));
    // The missing file does not block OK in demEdit; just the hook is left out, so the count stays
    // at 1.
    EXPECT_EQ(applied, 1) << "not for a file that does not exist";
}

// ---------------------------------------------------------------- unique values on every engine

class FormDBEditUniqueOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // Builds the whole place on the engine under test, so the check's SQL runs on that engine's
    // own dialect.
    DBEditPlace f{GetParam()};
};

TEST_P(FormDBEditUniqueOnEngine, ADocumentNumberIsUniqueWithinItsProject)
{
    ASSERT_TRUE(f.ready());
    f.definition("docno").UniqueVal = true;
    // Number and project together repeat those of an existing document. The row is inserted by
    // SQL, past the dialog, since the dialog would refuse it.
    f.exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename, docno, project) VALUES "
                          "(3, 'Text', 'D', 'Kopie', :parFile, 'R-1', '2024')"),
           {f.file});
    f.showDocument(3);
    TFDQueryDocument& query = f.archive->QueryDoc();
    query.Edit();
    f.place.ui.answer(mrOk);
    f.showIn(demEdit);
    f.form->ActOK->trigger();
    EXPECT_TRUE(f.form->isVisible());
    const TaskDialogRequest& message = f.place.ui.dialogs().back();
    EXPECT_EQ(message.title, QStringLiteral("Eindeutiger Wert"));
    EXPECT_EQ(message.text, QStringLiteral("Das Feld \"Nummer\" muss eindeutig sein. Es ist aber bereits "
                                           "mindestens ein Dokument mit \"R-1\" als \"Nummer\" vorhanden."));
    EXPECT_EQ(message.helpContext, 8105);

    // The refused OK left the dialog open and the record in edit state, so changing the project is
    // enough for a second try. No further answer is queued, as none should be needed.
    query.FieldByName(QStringLiteral("project")).SetAsString(QStringLiteral("2023"));
    f.form->ActOK->trigger();
    EXPECT_FALSE(f.form->isVisible()) << "the same number in another year's project";
    EXPECT_EQ(f.form->ModalResult(), mrOk);
    // This fixture has no TearDown that ends the edit, and OK does not post the record, so the
    // test cancels it.
    query.Cancel();
}

// The generator's result becomes part of the test name, which GoogleTest limits to letters, digits
// and underscores and requires to be unique.
INSTANTIATE_TEST_SUITE_P(Engines, FormDBEditUniqueOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
