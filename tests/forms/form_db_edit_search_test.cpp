/*
 * Runs the field search and field replacement against real archives and checks three things: the
 * WHERE text built from a template row, the values written to the selected documents, and the
 * traces of a run (dialogs, history, undo entry). The first fixture calls the functions directly,
 * once per database engine; the second goes through the dialog's buttons. In both, a test fills
 * the template row, names the selected docids, and queues the user's answers before the run,
 * because the dialogs consume them in that order. Results are mostly read back by separate SQL, so
 * that an edit only held in a dataset does not pass for a stored one. Hooks that a test installs
 * are put back before it ends.
 */
#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QPushButton>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/operation_undo.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_links.h"
#include "database/sql_helpers.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_install_points.h"
#include "forms/form_db_edit_search.h"
#include "foundation/settings/configuration.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

// The comma expression runs the registration while the program initialises its globals, before a
// test builds a dialog. SetUp asserts the constant, which also keeps it in use.
const bool kPointsRegistered = (RegisterFormDBEditInstallPoints(), true);

using test::DBEditPlace;
using test::Engine;

// The dialog over an archive of twelve documents (1 and 2 of the fixture, 3 to 12 "Dok <n>" of
// type "Text" in project "2020"), the document query on all of them in docid order, the main
// window's grid selecting the given docids, and the "REPLACE" template row in edit state, empty.
class FieldValues : public ::testing::TestWithParam<Engine> {
protected:
    FieldValues() : f(GetParam()) {}

    // The extra documents must be in the table before prepare() opens the document query, or the
    // query would not hold them.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(f.ready());
        for (int id = 3; id <= 12; ++id)
            f.exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project, username) "
                                  "VALUES (:parID, 'Text', 'D', :parName, '2020', 'meier')"),
                   {id, QStringLiteral("Dok %1").arg(id)});
        // Switched on before any run, because several tests count the history entries a
        // replacement writes.
        f.place.config.CreateProtocol = true;
        prepare();
    }
    // The document query and the empty template row (again after the archive was reopened).
    void prepare()
    {
        openDocuments();
        // The row stays in edit state afterwards, so set() can assign fields at once. Running this
        // again drops whatever values a test had set.
        f.archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("test"), true);
        values().Edit();
        f.archive->ClearFieldTemplate();
    }
    // A test usually ends with the template row still being edited, so the edit is dropped before
    // the archive goes away. AdminActive is not a member of the fixture and would otherwise carry
    // over into the next test.
    void TearDown() override
    {
        if (values().State() != dsBrowse)
            values().Cancel();
        AdminActive = false;
    }

    void openDocuments()
    {
        // Closing and opening reads the rows afresh. A test that changes "document" by direct SQL
        // calls this afterwards, otherwise the replacement would compare against the old values.
        // The fixed order by docid lets tests predict the sequence of a run.
        TDataSet& query = f.archive->QueryDoc();
        query.Close();
        static_cast<TFDQuery&>(query).Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    }
    TDataSet& values() { return f.archive->QueryFldTempl(); }
    // Values add up within a test: a field set for one run is still set in the next unless it is
    // cleared or overwritten.
    void set(const char* field, const QString& text) { values().FieldByName(QLatin1String(field)).SetAsString(text); }
    TFieldValuesContext context() { return {*f.archive, &f.place.applDB, values(), f.form.get()}; }
    int replace() { return ReplaceFieldValues(context()); }
    // Replaces the earlier selection by the docids from first to last, both included, in ascending
    // order. A replacement starts at the end of this list, so select(3, 7) begins with 7.
    void select(int first, int last)
    {
        f.mainWindow.selected.clear();
        for (int id = first; id <= last; ++id)
            f.mainWindow.selected << id;
    }
    // Reads the stored value with its own statement, past the open document query. The column name
    // is pasted into the text because an identifier cannot be bound as a parameter; the docid is
    // bound. NULL and empty text both come back equal to QString(), so this cannot tell them
    // apart.
    QString column(const char* column, int docID)
    {
        return f.archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM document WHERE docid=:parID").arg(QLatin1String(column)),
                           {docID})
            .toString();
    }
    int protocolEntries(int docID)
    {
        // The history query shows one document at a time, so it has to be pointed at docID before
        // counting.
        f.archive->SelectProtocol(docID);
        TDataSet& history = f.archive->QueryHistory();
        int entries = 0;
        // Each comparison adds 1 or 0. Entries with another text are ignored, so the count covers
        // edits only.
        for (history.First(); !history.Eof(); history.Next())
            entries += history.FieldByName(QStringLiteral("protocol")).AsString() == QStringLiteral("Datensatz bearbeitet");
        return entries;
    }
    // The docids the WHERE text finds in "document".
    QList<int> found(const QString& where)
    {
        // The text is placed between the table name and ORDER BY, so it must be a complete
        // condition starting with WHERE, or empty, which finds every document.
        TFDQuery query(&f.archive->Connection());
        query.Open(QStringLiteral("SELECT docid FROM document ") + where + QStringLiteral(" ORDER BY docid"));
        QList<int> ids;
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("docid")).AsInteger();
        return ids;
    }
    std::vector<TaskDialogRequest> dialogs() { return f.place.ui.dialogs(); }
    // Returns null when the archive has no undo list, when the list is empty, or when its first
    // entry is of another kind. Tests therefore assert the pointer before using it.
    TEditDatasetOperationUndo* newestUndo()
    {
        TOperationUndoList* list = f.archive->OperationUndoList();
        if (!list || list->Count() == 0)
            return nullptr;
        return dynamic_cast<TEditDatasetOperationUndo*>(&list->Operation(0));
    }
    void useUndoList()
    {
        // The factory only has to be in place while the archive opens, so the previous one returns
        // right after Open(). Reopening also makes the document query and the template row stale,
        // which is why prepare() follows. Call this before set(), since prepare() empties the
        // template.
        m_previousUndoFactory = InstallOperationUndoListFactory(
            [](TFDConnection& connection) { return std::make_unique<TOperationUndoList>(connection); });
        f.archive->Close();
        f.archive->Open();
        InstallOperationUndoListFactory(m_previousUndoFactory);
        prepare();
    }

    DBEditPlace f;

private:
    TOperationUndoListFactory m_previousUndoFactory;
};

// ---------------------------------------------------------------- the WHERE text

TEST_P(FieldValues, TheWhereTextFindsEachValueAsItStandsAndNothingElse)
{
    // An empty result, not a bare "WHERE", lets the caller append the text to a SELECT unchanged.
    EXPECT_EQ(SearchOthersCreateSqlWhere(*f.archive, values()), QString()) << "no values: no condition";

    // Each text would change the statement if it were only put between quotes. The second aims at
    // engines that read a backslash as an escape: with the quote merely doubled, MariaDB by
    // default would take \' as a literal quote, let the next quote end the text and run OR 1=1 as
    // a condition.
    const QString hostile[] = {QStringLiteral("O'Brien"), QStringLiteral("a\\' OR 1=1 OR 'x"),
                               QStringLiteral("x'--"), QStringLiteral("y'; DELETE FROM document; --"),
                               QStringLiteral("50%")};
    // Entry i becomes the name of document i + 3, so the five texts belong to documents 3 to 7.
    for (int i = 0; i < 5; ++i)
        f.exec(QStringLiteral("UPDATE document SET name=:parName WHERE docid=:parID"), {hostile[i], i + 3});
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(hostile[i].toStdString());
        set("name", hostile[i]);
        const QString where = SearchOthersCreateSqlWhere(*f.archive, values());
        EXPECT_TRUE(where.startsWith(QLatin1String("WHERE "))) << where.toStdString();
        // Comparing the whole list catches both kinds of error: a condition that became always
        // true would return twelve docids, a text escaped too much would return none.
        const QList<int> ids = found(where);
        // "50%" is a pattern: it finds every name beginning with "50", here the one document.
        EXPECT_EQ(ids, QList<int>{i + 3}) << where.toStdString();
    }
    EXPECT_EQ(found(QString()).size(), 12) << "no statement slipped through a value";
}

TEST_P(FieldValues, TwoValuesAreJoinedAndAFalseBooleanAddsNothing)
{
    set("project", QStringLiteral("2020"));
    set("name", QStringLiteral("Dok 4"));
    // Project "2020" alone fits documents 3 to 12 and the name fits only 4, so a single hit shows
    // that the conditions are joined with AND.
    EXPECT_EQ(found(SearchOthersCreateSqlWhere(*f.archive, values())), QList<int>{4});

    // Both fields have to be empty again, otherwise their conditions would hide whether the flag
    // adds one.
    values().FieldByName(QStringLiteral("project")).Clear();
    values().FieldByName(QStringLiteral("name")).Clear();
    // Takes the first flag field that is not one of the template table's own, so the test does not
    // depend on a field name.
    TField* flag = nullptr;
    for (int i = 0; i < values().FieldCount() && !flag; ++i)
        if (IsFlagField(values().Fields(i)) && !TArchiveDB::IsSpecialFieldInTemplateTable(values().Fields(i).FieldName()))
            flag = &values().Fields(i);
    ASSERT_NE(flag, nullptr) << "the archive has a flag field";
    // An unset flag and a false one look the same in a search, so "F" must not restrict the result
    // to documents without the flag.
    flag->SetAsString(QStringLiteral("F"));
    EXPECT_EQ(SearchOthersCreateSqlWhere(*f.archive, values()), QString());
    flag->SetAsString(QStringLiteral("T"));
    EXPECT_TRUE(SearchOthersCreateSqlWhere(*f.archive, values()).startsWith(QLatin1String("WHERE "))) << "true is a condition";
}

// ---------------------------------------------------------------- applying values

TEST_P(FieldValues, ApplyingEmptiesWithTheMarkerExpandsMacrosAndLeavesEqualValues)
{
    // The expander reads the current docid at the moment of the call, so its result depends on
    // where the document query stands.
    const TMacroLineExpander previous = InstallMacroLineExpander([this](const QString& line) {
        QString text = line;
        return text.replace(QStringLiteral("{Doc:DocID}"), QString::number(f.archive->CurrDocID()));
    });
    // The expander is global and this one captures the fixture. The guard puts the old one back
    // even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&previous] { InstallMacroLineExpander(previous); });
    TDataSet& query = f.archive->QueryDoc();
    // ApplyReplaceValues works on the current record, so the query is moved to document 5 first.
    ASSERT_TRUE(query.Locate(QStringLiteral("docid"), 5));

    set("project", QStringLiteral("2020"));
    EXPECT_EQ(ApplyReplaceValues(context(), true), 0) << "the value it has already";

    set("project", QStringLiteral("  <<leer>> "));
    set("docno", QStringLiteral("N-{Doc:DocID}"));
    // Two fields differ: project would go from "2020" to empty, with the marker recognised despite
    // small letters and surrounding blanks, and docno from empty to "N-5".
    EXPECT_EQ(ApplyReplaceValues(context(), true), 2);
    EXPECT_EQ(query.State(), dsBrowse) << "checking only changes nothing";
    // When it really writes, the function expects the record in edit state and leaves posting to
    // its caller; the count is the same as in the check.
    query.Edit();
    EXPECT_EQ(ApplyReplaceValues(context(), false), 2);
    query.Post();
    EXPECT_EQ(column("project", 5), QString());
    EXPECT_EQ(column("docno", 5), QStringLiteral("N-5"));
}

// ---------------------------------------------------------------- the replacement

TEST_P(FieldValues, ReplacingWritesEveryChangedDocumentFromTheLastToTheFirst)
{
    // Comes first because it reopens the archive and empties the template row.
    useUndoList();
    select(3, 7);
    // Document 5 already has the value the run would write. The query is reopened below so that it
    // sees this.
    f.exec(QStringLiteral("UPDATE document SET project=NULL WHERE docid=5"));
    openDocuments();
    set("project", QStringLiteral("<<LEER>>"));
    // The first answer goes to the question with the change list, the second to the result
    // message.
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrOk);

    for (int id = 3; id <= 7; ++id)
        EXPECT_EQ(column("project", id), QString()) << id;
    EXPECT_EQ(protocolEntries(5), 0) << "empty already: not counted, no entry";
    EXPECT_EQ(protocolEntries(6), 1);
    EXPECT_EQ(column("project", 8), QStringLiteral("2020")) << "not selected";

    const auto shown = dialogs();
    // An ASSERT, because the lines below index both dialogs. The question counts the 5 selected
    // documents, the result the 4 changed ones.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Folgende Daten von 5 Datensätzen werden geändert:\r\n"
                                            "- project = <<LEER>>\r\nMöchten Sie fortfahren?"));
    EXPECT_EQ(shown[0].defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(shown[0].helpContext, 320);
    EXPECT_EQ(shown[1].text, QStringLiteral("Ersetzungen durchgeführt. 4 Datensätze wurden geändert."))
        << "the document empty already is counted nowhere";

    const auto& progress = f.place.ui.progressWindows();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]->captions.value(0), QStringLiteral("Felder ersetzen..."));
    EXPECT_EQ(progress[0]->topLabels.last(), QStringLiteral("4 von 5"));

    TEditDatasetOperationUndo* undo = newestUndo();
    ASSERT_NE(undo, nullptr);
    // The list keeps the order of the run, last selected first, and lacks 5 because nothing was
    // written there.
    EXPECT_EQ(undo->DocIDs(), (QList<int>{7, 6, 4, 3}));
    EXPECT_EQ(undo->Caption(), QStringLiteral("Eigenschaften von 4 Dokumenten ändern"));
}

TEST_P(FieldValues, AllChangedShowsTheResultThatCanBeSwitchedOff)
{
    const TMacroLineExpander previous = InstallMacroLineExpander([this](const QString& line) {
        QString text = line;
        return text.replace(QStringLiteral("{Doc:DocID}"), QString::number(f.archive->CurrDocID()));
    });
    const auto restore = qScopeGuard([&previous] { InstallMacroLineExpander(previous); });
    // Both documents change in both fields, so nothing is left out and the result is the plain
    // success message. It carries a dialog name, by which it can be switched off.
    select(3, 4);
    set("project", QStringLiteral("2099"));
    set("docno", QStringLiteral("N-{Doc:DocID}"));
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrOk);
    const TaskDialogRequest result = dialogs().back();
    EXPECT_EQ(result.title, QStringLiteral("Fertig"));
    EXPECT_EQ(result.text, QStringLiteral("Ersetzungen durchgeführt. 2 Datensätze wurden geändert."));
    EXPECT_EQ(result.dialogName, QLatin1String(kReplaceResultDialog));
    EXPECT_EQ(column("project", 3), QStringLiteral("2099"));
    // One template text gives "N-3" and "N-4", which works only if the run makes each document
    // current before the macro is expanded.
    for (int id : {3, 4})
        EXPECT_EQ(column("docno", id), QStringLiteral("N-%1").arg(id)) << "expanded for each document";
}

// The return value steers the dialog: mrOk lets it close, mrNone keeps it open for another try.
// The template is not reset between the runs, so the last one holds both project and filename.
TEST_P(FieldValues, QuestionsDeclinedOrRefusedLeaveTheDialogOpenAndTheDocumentsAlone)
{
    select(3, 4);
    // No values: nothing to do, the dialog closes.
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrOk);
    EXPECT_EQ(dialogs().back().text, QStringLiteral("Es werden keine Änderungen durchgeführt."));

    set("project", QStringLiteral("2099"));
    f.place.ui.answer(mrNo);
    EXPECT_EQ(replace(), mrNone);

    set("filename", QStringLiteral("/tmp/x.txt"));
    // Yes to the warning about file names is not enough; without administrator rights the refusal
    // follows and the run stops before the change list.
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrNone);
    const auto shown = dialogs();
    // The dialogs of all runs in this test are collected in one list, so the warning is addressed
    // from the end, just before the refusal.
    EXPECT_EQ(shown[shown.size() - 2].text,
              QStringLiteral("Sie versuchen den Dateinamen aller markierten Dokumente zu ändern! Möchten Sie trotzdem "
                             "fortfahren?\r\n(Tipp: Siehe auch Funktion \"Dateipfade ändern\")"));
    EXPECT_EQ(shown.back().title, QStringLiteral("Verweigert"));
    EXPECT_EQ(shown.back().text, QStringLiteral("Für diese Funktion benötigen Sie Administrator-Rechte.\r\n"
                                                "(Tipp: Siehe auch Funktion \"Dateipfade ändern\")"));
    EXPECT_EQ(shown.back().helpContext, 5400);
    EXPECT_EQ(column("project", 3), QStringLiteral("2020"));
    // No progress window in any of the runs: each ended before the first document was touched.
    EXPECT_TRUE(f.place.ui.progressWindows().empty());
}

TEST_P(FieldValues, CancellingAfterThreeDocumentsKeepsThemInOneUndoEntry)
{
    useUndoList();
    select(3, 12);
    set("project", QStringLiteral("2099"));
    // The third check reports the cancel, and the document in hand is still finished. With 3 to 12
    // selected, three documents from the end are changed and seven stay as they were.
    f.place.ui.cancelProgressAtCheck(3);
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    // A cancelled run still shows its result and returns mrOk, hence the second queued answer.
    EXPECT_EQ(replace(), mrOk);
    int changed = 0;
    for (int id = 3; id <= 12; ++id)
        changed += column("project", id) == QStringLiteral("2099");
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(column("project", 12), QStringLiteral("2099")) << "the last selected comes first";
    ASSERT_NE(newestUndo(), nullptr);
    // One entry for the whole run, so a single undo takes back all three documents.
    EXPECT_EQ(f.archive->OperationUndoList()->Count(), 1);
    EXPECT_EQ(newestUndo()->Caption(), QStringLiteral("Eigenschaften von 3 Dokumenten ändern"));
}

TEST_P(FieldValues, AGoBDArchiveAsksOnceAndNotForDocumentsAddedSinceOpening)
{
    // The pending edit of the template row is dropped before the archive is closed beneath it.
    values().Cancel();
    // The mode takes effect through reopening; the ASSERT below makes sure of it, since in another
    // mode the question would not come and the queued answers would no longer fit.
    f.archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    f.archive->Close();
    f.archive->Open();
    ASSERT_EQ(f.archive->WormMode(), wormAuditProof);
    prepare();
    select(3, 12);
    set("project", QStringLiteral("2099"));
    f.place.ui.answer(mrYes);  // the change list
    f.place.ui.answer(mrYes);  // GoBD
    f.place.ui.answer(mrOk);   // result
    EXPECT_EQ(replace(), mrOk);
    const auto shown = dialogs();
    int goBD = 0;
    for (const TaskDialogRequest& dialog : shown)
        goBD += dialog.title == QStringLiteral("GoBD-Modus");
    // Ten documents need the consent, but one answer covers the run.
    EXPECT_EQ(goBD, 1);
    for (int id = 3; id <= 12; ++id)
        EXPECT_EQ(column("project", id), QStringLiteral("2099")) << id;

    // A document added since the archive was opened is changed without the question, also when
    // it comes first among documents that need it.
    f.definition("receiptdate").ValNew.clear();
    // Documents 3 to 12 were inserted with docids given by hand, so the counter is moved on before
    // a record is appended through the dataset. The docid it really got is read back below.
    ASSERT_TRUE(f.archive->WriteIdentValue(QStringLiteral("docid"), 13));
    TDataSet& query = f.archive->QueryDoc();
    query.Append();
    query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Text"));
    query.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Neu"));
    query.Post();
    const int added = f.archive->CurrDocID();
    ASSERT_TRUE(f.archive->NewDocIDsSinceOpen().contains(added));
    // The run starts at the end of the list, so the new document is changed before 12 raises the
    // question.
    f.mainWindow.selected = {12, added};
    set("project", QStringLiteral("2101"));
    f.place.ui.answer(mrYes);  // the change list
    f.place.ui.answer(mrNo);   // GoBD, for document 12 only
    // mrNone although one document was changed: the refusal decides the result, and what was
    // written before it stays.
    EXPECT_EQ(replace(), mrNone);
    EXPECT_EQ(column("project", added), QStringLiteral("2101"));
    EXPECT_EQ(column("project", 12), QStringLiteral("2099"));
    EXPECT_EQ(dialogs().back().title, QStringLiteral("GoBD-Modus"));
    select(3, 12);

    // Declined: the run ends at once, without result message; the dialog stays open.
    set("project", QStringLiteral("2100"));
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrNo);
    // The list holds the dialogs of the earlier runs too, so only the growth is compared: the
    // change list and the GoBD question.
    const size_t before = dialogs().size();
    EXPECT_EQ(replace(), mrNone);
    EXPECT_EQ(dialogs().size(), before + 2);
    EXPECT_EQ(column("project", 12), QStringLiteral("2099"));
}

TEST_P(FieldValues, ADocumentWhosePostFailsIsCountedAndLeftOutOfTheUndoEntry)
{
    useUndoList();
    select(3, 4);
    // The database refuses every change of document 3.
    const std::map<Engine, QString> refusal{
        {Engine::SQLite, QStringLiteral("CREATE TRIGGER refuse3 BEFORE UPDATE ON document WHEN NEW.docid = 3 "
                                        "BEGIN SELECT RAISE(ABORT, 'nein'); END")},
        {Engine::MariaDB, QStringLiteral("CREATE TRIGGER refuse3 BEFORE UPDATE ON document FOR EACH ROW BEGIN IF "
                                         "NEW.docid = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'nein'; END "
                                         "IF; END")},
        {Engine::Firebird, QStringLiteral("CREATE TRIGGER refuse3 FOR document BEFORE UPDATE AS BEGIN IF (NEW.docid = "
                                          "3) THEN NEW.docid = 1 / 0; END")},
    };
    f.archive->Connection().ExecSQLRaw(refusal.at(GetParam()));
    set("project", QStringLiteral("2099"));
    set("docno", QStringLiteral("N-1"));
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrOk);
    EXPECT_EQ(column("project", 3), QStringLiteral("2020"));
    EXPECT_EQ(column("project", 4), QStringLiteral("2099"));
    // The run begins with document 4, which succeeds, and fails at 3. History and undo must follow
    // the successful post, not the attempt.
    EXPECT_EQ(protocolEntries(3), 0) << "no history of a change that never happened";
    EXPECT_EQ(protocolEntries(4), 2) << "one entry per changed field";
    // The failed edit must be cancelled; a record left in edit state would be carried into
    // whatever uses the query next.
    EXPECT_EQ(f.archive->QueryDoc().State(), dsBrowse);
    TEditDatasetOperationUndo* undo = newestUndo();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->DocIDs(), QList<int>{4}) << "undoing must not write over the document that never changed";
    EXPECT_EQ(undo->Caption(), QStringLiteral("Eigenschaften von 1 Dokumenten ändern"));
    // The result names the failures out of the selected documents: 1 of 2.
    EXPECT_TRUE(dialogs().back().text.startsWith(QStringLiteral("1 von 2 "))) << dialogs().back().text.toStdString();
}

// The access-rights rule asks each document's own type: a type that fixes its rights keeps them,
// a type missing from the application database judges nothing and the rights stay too. The
// application database is back on its type afterwards.
TEST_P(FieldValues, AccessRightsFollowEachDocumentsOwnType)
{
    // Moves the application database to the given type and changes its record. The ASSERT leaves
    // only this lambda, not the test, when the type is not found.
    const auto typeRights = [this](const char* applName, const char* rights, bool editRights) {
        ASSERT_TRUE(f.place.applDB.LocateApplication(QLatin1String(applName)));
        TFDQuery& type = f.place.applDB.TableAppl();
        type.Edit();
        type.FieldByName(QStringLiteral("accessrights")).SetAsString(QLatin1String(rights));
        type.FieldByName(QStringLiteral("editrights")).SetAsBoolean(editRights);
        type.Post();
    };
    typeRights("Text", "Alle", true);
    typeRights("Notiz", "Lesen", false);
    // A common start value makes it visible which documents were left alone.
    f.exec(QStringLiteral("UPDATE document SET accessrights='Alt'"));
    // Documents 3 and 6 keep "Text", whose rights may be edited; 4 gets a type that forbids it and
    // 5 one that the application database does not have.
    f.exec(QStringLiteral("UPDATE document SET applname='Notiz' WHERE docid=4"));
    f.exec(QStringLiteral("UPDATE document SET applname='Fehlt' WHERE docid=5"));
    openDocuments();
    // None of the selected documents is of this type, so finding it current at the end shows that
    // the run put the position back.
    ASSERT_TRUE(f.place.applDB.LocateApplication(QStringLiteral("PDF")));
    select(3, 6);
    set("accessrights", QStringLiteral("Chef"));
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrOk);
    const struct {
        int docID;
        const char* rights;
    } expected[] = {{3, "Chef"}, {4, "Alt"}, {5, "Alt"}, {6, "Chef"}};
    for (const auto& e : expected)
        EXPECT_EQ(column("accessrights", e.docID), QLatin1String(e.rights)) << e.docID;
    EXPECT_EQ(f.place.applDB.CurrApplName(), QStringLiteral("PDF"));
}

// A document whose state forbids editing its properties is passed over and left alone.
TEST_P(FieldValues, ADocumentTheUserMayNotEditIsPassedOver)
{
    useUndoList();
    // Ties the state given to document 4 below to a ban on editing its properties; the other
    // selected documents do not have this state.
    f.place.config.LockedDocuments = {QStringLiteral("gesperrt=.acthiddendoceditatt.")};
    f.exec(QStringLiteral("UPDATE document SET state='gesperrt' WHERE docid=4"));
    openDocuments();
    select(3, 5);
    set("project", QStringLiteral("2099"));
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    EXPECT_EQ(replace(), mrOk);
    // Lifted before the checks, so that the lock does not affect them.
    f.place.config.LockedDocuments.clear();
    EXPECT_EQ(column("project", 4), QStringLiteral("2020"));
    EXPECT_EQ(column("project", 5), QStringLiteral("2099"));
    EXPECT_EQ(protocolEntries(4), 0);
    ASSERT_NE(newestUndo(), nullptr);
    EXPECT_EQ(newestUndo()->DocIDs(), (QList<int>{5, 3}));
    // A document passed over is reported like a failed one: 1 of the 3 selected.
    EXPECT_TRUE(dialogs().back().text.startsWith(QStringLiteral("1 von 3 "))) << dialogs().back().text.toStdString();
}

// Whatever a document raises, also what is no standard exception, counts that document as failed:
// the run goes on and the documents changed before and after stay in the undo entry.
TEST_P(FieldValues, AnyErrorOfOneDocumentIsCountedAndTheUndoEntryKept)
{
    useUndoList();
    select(3, 6);
    // Throws an int, which a handler for std::exception does not catch; only a catch-all in the
    // run can hold it. Testing the current docid limits the error to document 4.
    const TMacroLineExpander previous = InstallMacroLineExpander([this](const QString& line) {
        if (f.archive->CurrDocID() == 4)
            throw 4;
        return line;
    });
    const auto restore = qScopeGuard([&previous] { InstallMacroLineExpander(previous); });
    set("project", QStringLiteral("2099"));
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    // Starts at mrNone so that an exception escaping from replace() cannot look like success.
    int result = mrNone;
    EXPECT_NO_THROW(result = replace());
    EXPECT_EQ(result, mrOk);
    // The order is 6, 5, 4, 3, so document 3 is the one handled after the error.
    EXPECT_EQ(column("project", 3), QStringLiteral("2099")) << "the run went on";
    EXPECT_EQ(column("project", 4), QStringLiteral("2020"));
    TEditDatasetOperationUndo* undo = newestUndo();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->DocIDs(), (QList<int>{6, 5, 3}));
    EXPECT_TRUE(dialogs().back().text.startsWith(QStringLiteral("1 von 4 "))) << dialogs().back().text.toStdString();
}

// ---------------------------------------------------------------- through the dialog

// The dialog's buttons and OK with the search and replacement installed.
class FormDBEditSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(f.ready());
    }
    // Gives the dialog an empty template row of the given kind as its data source, already in edit
    // state. The tests call it before showIn(), fill the values in between, and cancel the edit at
    // the end.
    void bindTemplate(const char* kind)
    {
        f.archive->SelectFieldTemplate(QLatin1String(kind), QStringLiteral("test"), true);
        TDataSet& values = f.archive->QueryFldTempl();
        values.Edit();
        f.archive->ClearFieldTemplate();
        f.form->DBEditDataSource.SetDataSet(&values);
    }
    TDataSet& values() { return f.archive->QueryFldTempl(); }

    // Declared before f, so the extension is installed before the dialog is built and outlives it.
    test::InstalledExtensions installed{&InstallFormDBEditSearch};
    DBEditPlace f;
};

TEST_F(FormDBEditSearch, TheSqlButtonHandsTheSearchToTheSqlWindowWhoseOkClosesTheDialog)
{
    QStringList lines;
    // Stands in for the SQL window: it keeps the lines handed over and answers as if the user had
    // pressed OK.
    const TSqlQueryWindow previous = InstallSqlQueryWindow([&lines](QWidget*, const QStringList& preset) {
        lines = preset;
        return int(mrOk);
    });
    // Declared after "lines", so it runs first on leaving and removes the hook before the list it
    // refers to is gone.
    const auto restore = qScopeGuard([&previous] { InstallSqlQueryWindow(previous); });
    // Entered before the dialog is shown, since the button must be visible by then; the ASSERT
    // below checks that it is.
    f.mainWindow.actions[QStringLiteral("ActSearchDefineSQL")] = {true, {}, {}};
    bindTemplate("SEARCHEX");
    values().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Brief"));
    f.showIn(demSearchEx);
    ASSERT_FALSE(f.form->BtnMakeSQL->isHidden());
    f.form->BtnMakeSQL->click();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("SELECT * FROM document"));
    // The button must hand over the same condition the search itself builds, as a second line
    // after the SELECT.
    EXPECT_EQ(lines[1], SearchOthersCreateSqlWhere(*f.archive, values()));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("WHERE ")));
    EXPECT_FALSE(f.form->isVisible());
    // The dialog closes, but not as confirmed: the SQL window has taken over the search, so mrOk
    // must not be reported.
    EXPECT_NE(f.form->ModalResult(), mrOk);
    values().Cancel();
}

TEST_F(FormDBEditSearch, ClearingAsksFirstAndEmptiesTheValues)
{
    bindTemplate("SEARCHEX");
    values().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Brief"));
    f.showIn(demSearchEx);
    // No comes first, to show that the value survives; the second click then gets Yes and empties
    // it.
    f.place.ui.answer(mrNo);
    f.form->BtnClearEdits->click();
    EXPECT_EQ(values().FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Brief"));
    const TaskDialogRequest question = f.place.ui.dialogs().back();
    EXPECT_EQ(question.text, QStringLiteral("Alle Eingabefelder löschen?"));
    // Yes is the default here, unlike the question before a replacement, where it is No.
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);
    f.place.ui.answer(mrYes);
    f.form->BtnClearEdits->click();
    EXPECT_EQ(values().FieldByName(QStringLiteral("name")).AsString(), QString());
    EXPECT_TRUE(f.form->isVisible());
    values().Cancel();
}

TEST_F(FormDBEditSearch, OkInFieldReplacementChangesTheSelectedDocumentsAndCloses)
{
    TFDQuery& documents = f.archive->QueryDoc();
    documents.Close();
    documents.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    f.mainWindow.selected = {1, 2};
    bindTemplate("REPLACE");
    values().FieldByName(QStringLiteral("project")).SetAsString(QStringLiteral("2099"));
    f.showIn(demReplaceValues);
    // Queued before OK is triggered, because both dialogs appear while trigger() is still running.
    f.place.ui.answer(mrYes);
    f.place.ui.answer(mrOk);
    f.form->ActOK->trigger();
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_EQ(f.form->ModalResult(), mrOk);
    // Read from the table, so the check shows that the dialog's OK posted the changes and did not
    // merely close.
    for (int id : {1, 2})
        EXPECT_EQ(f.archive->Connection()
                      .ExecSQLScalar(QStringLiteral("SELECT project FROM document WHERE docid=:parID"), {id})
                      .toString(),
                  QStringLiteral("2099"));
    values().Cancel();
}

// Each FieldValues test runs once per engine, and the engine's name becomes part of the test name,
// so a failure shows which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, FieldValues, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
