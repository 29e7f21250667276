/*
 * Puts the record routines to work on a small SQLite file: finding a maximum, posting single
 * fields, ending an edit, passing rows on as name=value lists and copying them between tables.
 * SetUp fills "src" and leaves "dst" empty. The tests change rows through an open query and then
 * check them with column(), which runs a statement of its own and so sees what reached the table,
 * not what a dataset still holds in its buffer. Dialogs are recorded by the ui member, where tests
 * count them.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "database/record_routines.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A SQLite file with a source table "src" of three rows and an empty "dst" of the same shape.
class RecordRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, c));
        c.Open();
        for (const char* table : {"src", "dst"})
            c.ExecSQL(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), note TEXT, "
                                     "datum TIMESTAMP, num INTEGER)")
                          .arg(QString::fromLatin1(table)));
        // The rows differ on purpose: the first has every field filled, with characters beyond
        // Latin-1, the second has only nulls after its name, and the third mixes both.
        c.ExecSQL(QStringLiteral("INSERT INTO src VALUES (1, 'Meier', 'Grüße € ☃', '2024-03-05 10:11:12', 7)"));
        c.ExecSQL(QStringLiteral("INSERT INTO src VALUES (2, 'Schulz', NULL, NULL, NULL)"));
        c.ExecSQL(QStringLiteral("INSERT INTO src VALUES (3, 'Ölmann', 'x', NULL, 9)"));
        // From here on a dialog without a prepared answer is accepted and merely recorded.
        ui.allowUnscripted();
    }
    // The predicate is not part of the fixture object, so without this reset the rule of one test
    // would reach the next.
    void TearDown() override { InstallTemplateFieldPredicate({}); }

    std::unique_ptr<TFDQuery> query(const QString& sql)
    {
        auto q = std::make_unique<TFDQuery>(&c);
        q->SetSQL(sql);
        q->Open();
        return q;
    }
    // Joins the first column of all rows with "|", so three rows of 5 read "5|5|5". The query
    // lives in the loop head and is gone before the text is returned.
    QString column(const QString& sql)
    {
        QStringList values;
        for (auto q = query(sql); !q->Eof(); q->Next())
            values << q->Fields(0).AsString();
        return values.join(u'|');
    }

    test::ScriptedSeams ui;
    // The connection is declared after the directory and so destroyed before it, which closes the
    // database file before it is removed.
    QTemporaryDir dir;
    TFDConnection c;
};

TEST_F(RecordRoutines, MaximumIsZeroWhenEmptyOrFailing)
{
    // An empty table and a missing one both give 0, so a caller cannot tell them apart by the
    // result. Nulls are passed over: of 7, NULL and 9 the maximum is 9, and with id<3 it is 7.
    EXPECT_EQ(GetMaxFieldValue(c, QStringLiteral("dst"), QStringLiteral("id"), QString()), 0);
    EXPECT_EQ(GetMaxFieldValue(c, QStringLiteral("src"), QStringLiteral("num"), QString()), 9);
    EXPECT_EQ(GetMaxFieldValue(c, QStringLiteral("src"), QStringLiteral("num"), QStringLiteral("WHERE id<3")), 7);
    EXPECT_EQ(GetMaxFieldValue(c, QStringLiteral("fehlt"), QStringLiteral("id"), QString()), 0);
}

TEST_F(RecordRoutines, SetFieldPostsWithHandlersDetachedAndReportsErrors)
{
    auto q = query(QStringLiteral("SELECT * FROM src ORDER BY id"));
    int posts = 0;
    q->BeforePost = [&posts](TDataSet&) { ++posts; };
    // With true as last argument BeforePost is taken off for the duration of the post, so the
    // counter stays at 0; the next call passes false and raises it to 1.
    EXPECT_TRUE(SetFieldValuePosted(*q, QStringLiteral("name"), QStringLiteral("Maier"), true));
    EXPECT_EQ(posts, 0);
    ASSERT_TRUE(q->BeforePost) << "handler attached again";
    EXPECT_TRUE(SetFieldValuePosted(*q, QStringLiteral("num"), 8, false));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(column(QStringLiteral("SELECT name || num FROM src WHERE id=1")), QStringLiteral("Maier8"));

    // The dataset is already being edited, so the routine only sets the value and leaves posting
    // to whoever began the edit. Cancel then discards "offen".
    q->Edit();
    EXPECT_TRUE(SetFieldValuePosted(*q, QStringLiteral("name"), QStringLiteral("offen"), false));
    EXPECT_EQ(q->State(), dsEdit) << "an open edit is left to its owner";
    q->Cancel();

    // The unknown field raises an error inside the routine, which turns it into false and one
    // dialog.
    EXPECT_FALSE(SetFieldValuePosted(*q, QStringLiteral("gibtsnicht"), 1, true));
    EXPECT_EQ(ui.dialogs().size(), 1u);
    ASSERT_TRUE(q->BeforePost) << "handler attached again after an error";

    EXPECT_TRUE(SetFieldValueForAllRecords(*q, QStringLiteral("num"), 5));
    EXPECT_EQ(column(QStringLiteral("SELECT num FROM src ORDER BY id")), QStringLiteral("5|5|5"));
}

// A handler that aborts (EAbort) has said all there is: the routines give false without a message.
TEST_F(RecordRoutines, SetFieldStaysSilentWhenAHandlerAborts)
{
    auto q = query(QStringLiteral("SELECT * FROM src ORDER BY id"));
    // The exception leaves Post before anything is written, so the dataset remains in its edit.
    // Each Cancel below ends that state before the next step.
    q->BeforePost = [](TDataSet&) { Abort(); };
    EXPECT_FALSE(SetFieldValuePosted(*q, QStringLiteral("name"), QStringLiteral("Maier"), false));
    q->Cancel();
    EXPECT_FALSE(SetFieldValueForAllRecords(*q, QStringLiteral("num"), 5));
    q->Cancel();
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT name || num FROM src WHERE id=1")), QStringLiteral("Meier7"));
}

TEST_F(RecordRoutines, FinishEditByState)
{
    // Neither a missing nor a closed dataset counts as finished, whatever action is asked for.
    EXPECT_FALSE(FinishDataSetEdit(nullptr, dsoPost));
    TFDQuery closed(&c);
    EXPECT_FALSE(FinishDataSetEdit(&closed, dsoPost));
    auto q = query(QStringLiteral("SELECT * FROM src ORDER BY id"));
    // With no edit open there is nothing to finish, and even dsoNone gives true.
    EXPECT_TRUE(FinishDataSetEdit(q.get(), dsoNone));
    q->Edit();
    q->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("verworfen"));
    // dsoNone refuses to decide about an open edit: it returns false and leaves the edit as it is,
    // so the next call still has something to cancel.
    EXPECT_FALSE(FinishDataSetEdit(q.get(), dsoNone));
    EXPECT_TRUE(FinishDataSetEdit(q.get(), dsoCancel));
    q->Edit();
    q->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("gespeichert"));
    EXPECT_TRUE(FinishDataSetEdit(q.get(), dsoPost));
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM src WHERE id=1")), QStringLiteral("gespeichert"));
}

TEST_F(RecordRoutines, NameValueListsRoundTripAndFollowTheTemplateRule)
{
    auto src = query(QStringLiteral("SELECT * FROM src WHERE id=2"));
    QStringList all;
    // The last argument decides about empty fields: with false a null is written as "note=", with
    // true the line is left out.
    StoreFieldsInStringList(*src, all, true, false, false);
    EXPECT_EQ(all, (QStringList{QStringLiteral("id=2"), QStringLiteral("name=Schulz"), QStringLiteral("note="),
                                QStringLiteral("datum="), QStringLiteral("num=")}));
    QStringList filled;
    StoreFieldsInStringList(*src, filled, true, false, true);
    EXPECT_EQ(filled, (QStringList{QStringLiteral("id=2"), QStringLiteral("name=Schulz")}));

    // The predicate rejects "id", so four of the five fields remain and "note" and "datum" move to
    // positions 1 and 2.
    InstallTemplateFieldPredicate([](const QString& name) { return name != u"id"; });
    auto first = query(QStringLiteral("SELECT * FROM src WHERE id=1"));
    QStringList templ;
    StoreFieldsInStringList(*first, templ, false, true, true);
    ASSERT_EQ(templ.size(), 4);
    EXPECT_EQ(templ.at(1), QStringLiteral("note=Grüße € ☃"));
    // The stored time 10:11:12 is dropped: a template keeps only the date, in display form.
    EXPECT_EQ(templ.at(2), QStringLiteral("datum=") + DateTimeDisplayText(QDateTime(QDate(2024, 3, 5), QTime()), ftDate));

    // Into the other row: the template rule keeps the key, empty values stay unless allowed.
    auto other = query(QStringLiteral("SELECT * FROM src WHERE id=3"));
    // "id=99" is ignored because the predicate rejects that name, so the row keeps key 3. "name="
    // comes after "name=Meier" but does not clear it, as empty values are not allowed in this
    // call.
    SetFieldValuesFromList(*other, templ + QStringList{QStringLiteral("id=99"), QStringLiteral("name=")}, false, false);
    // The routine posts by itself, so no edit is left open for the caller.
    EXPECT_EQ(other->State(), dsBrowse);
    EXPECT_EQ(column(QStringLiteral("SELECT id || name || note || num FROM src WHERE id=3")),
              QStringLiteral("3MeierGrüße € ☃7"));
    SetFieldValuesFromList(*other, {QStringLiteral("note=")}, false, true);
    EXPECT_NE(column(QStringLiteral("SELECT COALESCE(note, '<null>') FROM src WHERE id=3")), QStringLiteral("x"));
}

TEST_F(RecordRoutines, CopyTableAppendsOrUpdatesByKey)
{
    TFDQuery source(&c);
    source.SetSQL(QStringLiteral("SELECT * FROM src ORDER BY id"));
    TFDQuery dest(&c);
    dest.SetSQL(QStringLiteral("SELECT * FROM dst ORDER BY id"));
    QStringList errors;
    // "dst" is still empty, so all three rows are appended; the result counts the rows that were
    // written.
    EXPECT_EQ(CopyTableRecords(source, dest, nullptr, &errors, QStringLiteral("id")), 3);
    // The routine closes the source when it is done, and the next call opens it again from its
    // text.
    EXPECT_FALSE(source.Active());
    EXPECT_EQ(column(QStringLiteral("SELECT note FROM dst WHERE id=1")), QStringLiteral("Grüße € ☃"));

    c.ExecSQL(QStringLiteral("UPDATE src SET name='neu' WHERE id=2"));
    c.ExecSQL(QStringLiteral("INSERT INTO src VALUES (4, 'Vier', NULL, NULL, NULL)"));
    // Three ids are found in "dst" and updated, and id 4 is appended, which makes 4 rows and no
    // key violation.
    EXPECT_EQ(CopyTableRecords(source, dest, nullptr, &errors, QStringLiteral("id")), 4);
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM dst ORDER BY id")), QStringLiteral("Meier|neu|Ölmann|Vier"));
    EXPECT_TRUE(errors.isEmpty());

    // Without a key every row is appended: the key violations are listed by their first field.
    EXPECT_EQ(CopyTableRecords(source, dest, nullptr, &errors, QString()), 0);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

TEST_F(RecordRoutines, CopyFieldsSkipsTheNamedFieldWithoutCase)
{
    auto source = query(QStringLiteral("SELECT * FROM src WHERE id=1"));
    auto dest = query(QStringLiteral("SELECT * FROM dst"));
    // The copy only fills fields: the caller opens the new row beforehand and posts it afterwards.
    dest->Append();
    CopyRecordFields(*source, *dest, QStringLiteral("NAME"));
    dest->Post();
    // In SQL a null operand makes the whole "||" result null, so COALESCE is needed to show the
    // skipped name as "-".
    EXPECT_EQ(column(QStringLiteral("SELECT id || COALESCE(name, '-') || note || num FROM dst")),
              QStringLiteral("1-Grüße € ☃7"));
}

TEST_F(RecordRoutines, InsertBySqlRefusesNamesThatAreNoIdentifiers)
{
    TFDQuery source(&c);
    // The alias gives the third column a name that is itself SQL text. Column names go into the
    // INSERT statement, so only plain identifiers may pass.
    source.SetSQL(QStringLiteral("SELECT id, name, num AS \"num) VALUES (1); DROP TABLE src; --\" FROM src"));
    QStringList errors;
    // The refused column is left out and listed once, not once for each row; the rows are still
    // inserted with "id" and "name".
    EXPECT_EQ(InsertRecordsIntoTable(source, c, QStringLiteral("dst"), nullptr, &errors), 3);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(u"DROP TABLE src")) << errors.first().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM dst ORDER BY id")), QStringLiteral("Meier|Schulz|Ölmann"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM src")), QStringLiteral("3"));

    errors.clear();
    // A table name that is no identifier leaves nothing to insert into, so the call ends with one
    // error and a count of 0.
    EXPECT_EQ(InsertRecordsIntoTable(source, c, QStringLiteral("dst; DROP TABLE src"), nullptr, &errors), 0);
    EXPECT_EQ(errors.size(), 1);
    // A second run hits the keys: each failed row is listed.
    errors.clear();
    // The source is cut down to valid columns, so the three errors that follow can only come from
    // the ids already in "dst".
    source.SetSQL(QStringLiteral("SELECT id, name FROM src"));
    EXPECT_EQ(InsertRecordsIntoTable(source, c, QStringLiteral("dst"), nullptr, &errors), 0);
    EXPECT_EQ(errors.size(), 3);
}

}  // namespace
}  // namespace zv
