#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "foundation/exceptions.h"

namespace zv {
namespace {

// A SQLite file with five documents; the behaviour of datasets does not depend on the engine.
class DataAccessDataSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("ds.zesl")));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER PRIMARY KEY, name TEXT(30), project TEXT(20), "
                                    "accessrights TEXT(10), amount REAL, created DATETIME)"));
        const char* rows[][4] = {{"1", "Angebot", "Alpha", nullptr},
                                 {"2", "Rechnung", "Alpha", "X"},
                                 {"3", "rechnung 2", "Beta", "R"},
                                 {"4", "Lieferschein", "Beta", nullptr},
                                 {"5", "O'Neil Brief", "Gamma", "X"}};
        for (const auto& r : rows)
            conn.ExecSQL(QStringLiteral("INSERT INTO docs (docid, name, project, accessrights, amount, created) "
                                        "VALUES (:id, :n, :p, :a, :id * 1.5, {dt 2024-01-02 10:00:00})"),
                         {QString::fromLatin1(r[0]).toInt(), QString::fromUtf8(r[1]), QString::fromLatin1(r[2]),
                          r[3] ? QVariant(QString::fromLatin1(r[3])) : QVariant()});
        q.SetConnection(&conn);
        q.SetName(QStringLiteral("QueryDoc"));
        q.SetSQL(QStringLiteral("SELECT * FROM docs ORDER BY docid"));
    }

    QStringList names()
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("name")).AsString();
        return out;
    }

    QTemporaryDir dir;
    TFDConnection conn;
    TFDQuery q;
};

TEST_F(DataAccessDataSet, NavigationCountsAndPositions)
{
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecNo(), 1);
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 5);
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsInteger(), 4);
    EXPECT_EQ(q.MoveBy(-10), -3);
    EXPECT_TRUE(q.Bof());
    q.SetRecNo(3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsInteger(), 3);
    EXPECT_EQ(names().size(), 5);
    // The farthest moves stop at the ends.
    q.SetRecNo(2);
    EXPECT_EQ(q.MoveBy(std::numeric_limits<int>::max()), 3);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 5);
    EXPECT_EQ(q.MoveBy(std::numeric_limits<int>::min()), -4);
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 1);

    q.Close();
    q.FetchOptions().RecsMax = 2;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);

    q.Close();
    q.FetchOptions().RecsMax = -1;
    q.FetchOptions().Mode = fmManual;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0) << "manual fetching opens with the fields only";
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).Size(), 30);
    q.FetchAll();
    EXPECT_EQ(q.RecordCount(), 5);
}

TEST_F(DataAccessDataSet, LargeValuesAreReadWhenFirstAskedFor)
{
    conn.ExecSQL(QStringLiteral("ALTER TABLE docs ADD contenttext TEXT"));
    conn.ExecSQL(QStringLiteral("UPDATE docs SET contenttext = 'alt ' || docid"));
    q.FetchOptions().Blobs = false;
    q.Open();
    conn.ExecSQL(QStringLiteral("UPDATE docs SET contenttext = 'neu ' || docid"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("contenttext")).AsString(), QStringLiteral("neu 1"))
        << "the value was not fetched with the row";
    conn.ExecSQL(QStringLiteral("UPDATE docs SET contenttext = 'später'"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("contenttext")).AsString(), QStringLiteral("neu 1")) << "read once";
    ASSERT_TRUE(q.Locate(QStringLiteral("contenttext"), QStringLiteral("später")));
    EXPECT_EQ(q.RecNo(), 2);
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("x"));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("contenttext")).AsString(), QStringLiteral("später"));
}

TEST_F(DataAccessDataSet, EventsFireInOrderAndBeforeEventsAbortSilently)
{
    QStringList log;
    auto rec = [&](const char* name) { return [&log, name](TDataSet&) { log << QString::fromLatin1(name); }; };
    q.BeforeOpen = rec("BeforeOpen");
    q.AfterOpen = rec("AfterOpen");
    q.BeforeInsert = rec("BeforeInsert");
    q.OnNewRecord = [&](TDataSet& ds) {
        log << QStringLiteral("OnNewRecord");
        ds.FieldByName(QStringLiteral("project")).SetAsString(QStringLiteral("Neu"));
    };
    q.AfterInsert = rec("AfterInsert");
    q.BeforePost = rec("BeforePost");
    q.AfterPost = rec("AfterPost");
    q.BeforeEdit = rec("BeforeEdit");
    q.AfterEdit = rec("AfterEdit");
    q.BeforeDelete = rec("BeforeDelete");
    q.AfterDelete = rec("AfterDelete");
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("neu"));
    q.Post();
    q.Edit();
    q.Post();
    q.Delete();
    EXPECT_EQ(log.join(u','), QStringLiteral("BeforeOpen,AfterOpen,BeforeInsert,OnNewRecord,AfterInsert,BeforePost,"
                                             "AfterPost,BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeDelete,"
                                             "AfterDelete"));

    // A before-event handler aborts: state and row stay, nothing is written.
    q.First();
    q.BeforePost = [](TDataSet&) { Abort(); };
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("geändert"));
    EXPECT_THROW(q.Post(), EAbort);
    EXPECT_EQ(q.State(), dsEdit);
    q.Cancel();
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Angebot"));

    // A handler that cancels the record ends the post without writing.
    q.BeforePost = [](TDataSet& ds) { ds.Cancel(); };
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("verworfen"));
    q.Post();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Angebot"));

    q.BeforeScroll = [](TDataSet&) { Abort(); };
    EXPECT_THROW(q.Next(), EAbort);
    EXPECT_EQ(q.RecNo(), 1);

    // Detached handlers stay silent; re-attached ones run again.
    auto saved = q.BeforeScroll;
    q.BeforeScroll = nullptr;
    q.Next();
    EXPECT_EQ(q.RecNo(), 2);
    q.BeforeScroll = saved;
    EXPECT_THROW(q.Next(), EAbort);
}

TEST_F(DataAccessDataSet, PostErrorActionsFailAbortAndRetry)
{
    q.Open();
    struct Case {
        TDataAction action;
        bool expectAbort;
    };
    for (const Case c : {Case{daFail, false}, Case{daAbort, true}}) {
        q.OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& a) { a = c.action; };
        q.Edit();
        q.FieldByName(QStringLiteral("project")).SetAsString(QString(21, u'p'));
        if (c.expectAbort)
            EXPECT_THROW(q.Post(), EAbort);
        else
            EXPECT_THROW(q.Post(), EDatabaseError);
        EXPECT_EQ(q.State(), dsEdit);
        q.Cancel();
    }
    // A duplicate key on insert: the handler corrects the key and the write is repeated.
    int afterPost = 0;
    q.AfterPost = [&](TDataSet&) { ++afterPost; };
    q.OnPostError = [&](TDataSet& ds, EDatabaseError&, TDataAction& a) {
        ds.FieldByName(QStringLiteral("docid")).SetAsInteger(10);
        a = daRetry;
    };
    q.Append();
    q.FieldByName(QStringLiteral("docid")).SetAsInteger(5);
    q.Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docs WHERE docid = 10")).toInt(), 1);
}

TEST_F(DataAccessDataSet, LocateOnOneOrSeveralFields)
{
    q.Open();
    struct Case {
        const char* fields;
        QVariant values;
        TLocateOptions options;
        int expectedId;  // 0 = not found
    };
    const Case cases[] = {
        {"docid", 3, {}, 3},
        {"name", QStringLiteral("rechnung"), {}, 0},
        {"name", QStringLiteral("rechnung"), loCaseInsensitive, 2},
        {"name", QStringLiteral("rech"), loCaseInsensitive | loPartialKey, 2},
        {"name", QStringLiteral("Rech"), loPartialKey, 2},
        {"project;name", QVariantList{QStringLiteral("Beta"), QStringLiteral("Lieferschein")}, {}, 4},
        {"project;accessrights", QVariantList{QStringLiteral("Beta"), QVariant()}, {}, 4},
        {"amount", 4.5, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        q.First();
        EXPECT_EQ(q.Locate(QString::fromLatin1(c.fields), c.values, c.options), c.expectedId != 0);
        EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsInteger(), c.expectedId ? c.expectedId : 1);
    }
    EXPECT_THROW(q.Locate(QStringLiteral("nosuch"), 1), EDatabaseError);
}

TEST_F(DataAccessDataSet, BookmarksSurviveInsertsAndFailForDeletedRows)
{
    q.Open();
    q.SetRecNo(3);
    const TBookmark mark = q.GetBookmark();
    q.First();
    q.Insert();
    q.FieldByName(QStringLiteral("docid")).SetAsInteger(20);
    q.Post();
    EXPECT_EQ(q.RecNo(), 1) << "Insert puts the new row before the current one";
    q.GotoBookmark(mark);
    EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsInteger(), 3);
    q.Delete();
    EXPECT_FALSE(q.BookmarkValid(mark));
    EXPECT_THROW(q.GotoBookmark(mark), EDatabaseError);
}

TEST_F(DataAccessDataSet, FilterExpressions)
{
    q.Open();
    struct Case {
        const char* filter;
        int count;
    };
    const Case cases[] = {
        {"accessrights <> 'X'", 3},
        {"accessrights = 'X'", 2},
        {"accessrights IS NULL", 2},
        {"accessrights IS NOT NULL AND project = 'Beta'", 1},
        {"NOT (project = 'Alpha' OR project = 'Beta')", 1},
        {"name LIKE 'Rech%' OR name LIKE '%Brief'", 2},
        {"name NOT LIKE '%e%'", 0},
        {"docid >= 2 AND docid < 4", 2},
        {"amount > 6", 1},
        {"name = 'O''Neil Brief'", 1},
        {"created >= '2024-01-02' AND created < '2024-01-03'", 5},
        {"(docid = 1)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        q.SetFilter(QString::fromUtf8(c.filter));
        q.SetFiltered(true);
        EXPECT_EQ(q.RecordCount(), c.count);
    }
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 5);

    const struct {
        const char* filter;
        const char* named;
    } bad[] = {{"nosuch = 1", "nosuch"}, {"name = 'x' AND", "Ende"}, {"name ? 1", "?"}, {"name = 'open", "'open"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.filter);
        q.SetFilter(QString::fromUtf8(b.filter));
        try {
            q.SetFiltered(true);
            ADD_FAILURE();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(b.named))) << e.message().toStdString();
        }
    }
}

TEST_F(DataAccessDataSet, CalculatedFieldsAndRecordRefresh)
{
    q.AddCalcField(QStringLiteral("label"), ftWideString, 60);
    q.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("label"))
            .SetAsString(ds.FieldByName(QStringLiteral("project")).AsString() + u'/' +
                         ds.FieldByName(QStringLiteral("name")).AsString());
    };
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("label")).AsString(), QStringLiteral("Alpha/Angebot"));
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Auftrag"));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("label")).AsString(), QStringLiteral("Alpha/Auftrag"));

    conn.ExecSQL(QStringLiteral("UPDATE docs SET project = 'Delta' WHERE docid = 1"));
    q.RefreshRecord();
    EXPECT_EQ(q.FieldByName(QStringLiteral("project")).AsString(), QStringLiteral("Delta"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("label")).AsString(), QStringLiteral("Delta/Auftrag"));

    // A full refresh keeps the position and the field objects callers hold.
    TField& project = q.FieldByName(QStringLiteral("project"));
    q.SetRecNo(4);
    conn.ExecSQL(QStringLiteral("UPDATE docs SET project = 'Epsilon' WHERE docid = 4"));
    conn.ExecSQL(QStringLiteral("DELETE FROM docs WHERE docid = 2"));
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsInteger(), 4);
    EXPECT_EQ(project.AsString(), QStringLiteral("Epsilon"));
}

TEST_F(DataAccessDataSet, FieldsRefuseWritesOutsideEditAndReadOnlyFields)
{
    q.Open();
    EXPECT_THROW(q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("x")), EDatabaseError);
    q.FieldByName(QStringLiteral("name")).SetReadOnly(true);
    q.Edit();
    EXPECT_THROW(q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(q.FieldByName(QStringLiteral("docid")).SetAsString(QStringLiteral("zwölf")), EDatabaseError);
    q.Cancel();

    TFDQuery join(&conn);
    join.Open(QStringLiteral("SELECT d.docid, COUNT(*) AS n FROM docs d JOIN docs e ON e.project = d.project "
                             "GROUP BY d.docid"));
    EXPECT_EQ(join.FieldByName(QStringLiteral("n")).DataType(), ftLargeint);
    EXPECT_EQ(join.FieldByName(QStringLiteral("n")).AsInteger(), 2);
}

TEST_F(DataAccessDataSet, ControlsAreToldOnceAfterEnableControls)
{
    struct Counter : TDataLink {
        int events = 0;
        void dataEvent(Event) override { ++events; }
        void dataSetDestroyed() override {}
    } link;
    q.Open();
    q.AddDataLink(&link);
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
    }
    EXPECT_EQ(link.events, 0);
    q.EnableControls();
    EXPECT_EQ(link.events, 1);
    q.First();
    EXPECT_GT(link.events, 1);
    q.RemoveDataLink(&link);
}

// An option the dataset does not build refuses the open, naming the option; nothing opens.
TEST_F(DataAccessDataSet, OptionsNotBuiltRefuseTheOpen)
{
    struct Case {
        std::function<void(TFDQuery&)> set;
        const char* named;
    };
    const Case cases[] = {
        {[](TFDQuery& ds) { ds.FetchOptions().RowsetSize = 0; }, "RowsetSize"},
        {[](TFDQuery& ds) { ds.FetchOptions().Unidirectional = true; }, "Unidirectional"},
        {[](TFDQuery& ds) { ds.UpdateOptions().LockMode = lmOptimistic; }, "lmOptimistic"},
        {[](TFDQuery& ds) { ds.FetchOptions().Mode = fmExactRecsMax; }, "fmExactRecsMax"},
        {[](TFDQuery& ds) { ds.UpdateOptions().LockMode = lmPessimistic; }, "LockWait"},
        {[](TFDQuery& ds) { ds.FetchOptions().RecordCountMode = cmVisible; }, "cmVisible"},
        {[](TFDQuery& ds) { ds.UpdateOptions().KeyFields = QStringLiteral("docid;gibtsnicht"); }, "gibtsnicht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        TFDQuery ds(&conn);
        ds.SetSQL(QStringLiteral("SELECT * FROM docs"));
        c.set(ds);
        try {
            ds.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDeveloperError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named))) << e.message().toStdString();
        }
        EXPECT_FALSE(ds.Active());
    }
    // Exactly RecsMax rows, or the open fails.
    q.FetchOptions().Mode = fmExactRecsMax;
    q.FetchOptions().RecsMax = 5;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    q.Close();
    q.FetchOptions().RecsMax = 4;
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());
    // A refresh is held to the same count.
    q.FetchOptions().RecsMax = 5;
    q.Open();
    conn.ExecSQL(QStringLiteral("DELETE FROM docs WHERE docid = 5"));
    EXPECT_THROW(q.Refresh(), EDatabaseError);
    EXPECT_FALSE(q.Active());
}

TEST_F(DataAccessDataSet, ADataSetJoinsAConnectionOnlyOnTheConnectionsThread)
{
    bool refused = false;
    std::thread other([&] {
        TFDQuery elsewhere;
        try {
            elsewhere.SetConnection(&conn);
        } catch (const EDatabaseError&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5) << "the connection still serves its own datasets";
}

// Every row of a large fetch stays where it belongs while other datasets come and go and the
// rows grow by inserts and shrink by deletes.
TEST_F(DataAccessDataSet, LargeFetchesKeepEveryRowWhileOtherDataSetsComeAndGo)
{
    conn.ExecSQL(QStringLiteral("INSERT INTO docs (docid, name, amount) WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL "
                                "SELECT i + 1 FROM n WHERE i < 30000) SELECT i, 'Dok ' || i, i * 0.5 FROM n"));
    q.FetchOptions().RecsMax = 10000;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 10000);
    q.Close();
    q.FetchOptions().RecsMax = -1;
    q.Open();
    TFDQuery other(&conn);
    other.Open(QStringLiteral("SELECT docid, name FROM docs WHERE docid > 15000 ORDER BY docid"));
    ASSERT_EQ(q.RecordCount(), 30000);
    ASSERT_EQ(other.RecordCount(), 15000);

    q.Append();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("angehängt"));
    q.Post();
    q.SetRecNo(3);
    q.Delete();
    other.Close();
    TFDQuery small(&conn);
    small.Open(QStringLiteral("SELECT docid FROM docs WHERE docid <= 20000"));
    EXPECT_EQ(small.RecordCount(), 19999) << "the third row was deleted";

    EXPECT_EQ(q.RecordCount(), 30000);
    qint64 expected = 1;
    for (q.First(); q.RecNo() < 30000; q.Next(), ++expected) {
        if (expected == 3)
            ++expected;
        ASSERT_EQ(q.FieldByName(QStringLiteral("docid")).AsLargeInt(), expected) << "row " << q.RecNo();
        if (expected > 5) {
            ASSERT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Dok %1").arg(expected));
        }
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("angehängt"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsLargeInt(), 30001);
}

// Texts of one fetch are decoded one by one: a broken sequence at the end of one value shows as
// a replacement character there and does not reach into the next value.
TEST_F(DataAccessDataSet, EachTextIsDecodedOnItsOwn)
{
    conn.ExecSQL(QStringLiteral("DELETE FROM docs"));
    conn.ExecSQL(QStringLiteral("INSERT INTO docs (docid, name) VALUES (1, 'Grüße'), (2, CAST(x'41C3' AS TEXT)), "
                                "(3, 'äb'), (4, ''), (5, NULL)"));
    q.Open();
    const QStringList expected = {QStringLiteral("Grüße"), QStringLiteral("A\uFFFD"), QStringLiteral("äb"),
                                  QString(), QString()};
    EXPECT_EQ(names(), expected);
    q.Last();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("name")).IsNull());
    q.Prior();
    EXPECT_FALSE(q.FieldByName(QStringLiteral("name")).IsNull());
}

}  // namespace
}  // namespace zv
