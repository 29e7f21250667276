// Units: dataset_fetch (on-demand row sets), dataset_edit (writes while a cursor is open),
// sqlite_backend and qtsql_backend (cursors)
#include <gtest/gtest.h>

#include <tuple>

#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "foundation/exceptions.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

using test::Engine;

// How SQLite's cursor resumes a row set: by the ORDER BY columns and the key of the last row
// read (a plain select), or by re-running the statement with OFFSET (any other select).
enum class Resume { Keyed, Offset };

// Ten rows (ids 1–10) read on demand three at a time, on every engine and both ways of resuming.
class DataSetOnDemand : public ::testing::TestWithParam<std::tuple<Engine, Resume>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(std::get<0>(GetParam()), dir, conn));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE zvrows (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30))"));
        q.SetConnection(&conn);
        q.SetName(QStringLiteral("QueryRows"));
        q.SetSQL(std::get<1>(GetParam()) == Resume::Keyed
                     ? QStringLiteral("SELECT id, name FROM zvrows ORDER BY id")
                     : QStringLiteral("SELECT DISTINCT id, name FROM zvrows ORDER BY id"));
        q.UpdateOptions().UpdateTableName = QStringLiteral("zvrows");
        q.FetchOptions().Mode = fmOnDemand;
        q.FetchOptions().RowsetSize = 3;
    }
    void TearDown() override { test::cleanUp(std::get<0>(GetParam()), conn); }

    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            conn.ExecSQL(QStringLiteral("INSERT INTO zvrows (id, name) VALUES (:id, :n)"),
                         {i, QStringLiteral("Zeile %1").arg(i)});
    }
    // The ids of every row of the dataset, in its order (fetches the rest).
    QList<int> ids()
    {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("id")).AsInteger();
        return out;
    }
    QString nameInTable(int id)
    {
        return conn.ExecSQLScalar(QStringLiteral("SELECT name FROM zvrows WHERE id = :id"), {id}).toString();
    }

    QTemporaryDir dir;
    TFDConnection conn;
    TFDQuery q;
};

// A transaction of the connection ends only the row sets read inside it: a grid opened before
// keeps reading on demand after a commit, and one opened inside still gets its rows after it.
TEST_P(DataSetOnDemand, ATransactionEndsOnlyTheRowSetsReadInsideIt)
{
    addRows(10);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    conn.StartTransaction();
    conn.ExecSQL(QStringLiteral("UPDATE zvrows SET name = 'neu' WHERE id = 10"));
    conn.Commit();
    EXPECT_EQ(q.RecordCount(), 3) << "the commit read the whole result";
    EXPECT_EQ(ids().size(), 10);

    TFDQuery inside(&conn);
    inside.SetSQL(q.SQL());
    inside.FetchOptions().Mode = fmOnDemand;
    inside.FetchOptions().RowsetSize = 3;
    conn.StartTransaction();
    inside.Open();
    conn.Rollback();
    QList<int> seen;
    for (inside.First(); !inside.Eof(); inside.Next())
        seen << inside.FieldByName(QStringLiteral("id")).AsInteger();
    EXPECT_EQ(seen, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_P(DataSetOnDemand, AnEmptyResultOpensRefreshesAndEnds)
{
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.CanFetchMore());
    EXPECT_EQ(q.FetchMore(), 0);
    q.Refresh();
    EXPECT_TRUE(q.IsEmpty());
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);

    q.Append();
    q.FieldByName(QStringLiteral("id")).SetAsInteger(1);
    q.Post();
    q.Refresh();
    q.Last();
    EXPECT_EQ(ids(), QList<int>({1}));
}

TEST_P(DataSetOnDemand, ARowPostedWhileRowsAreLeftShowsOnce)
{
    // A new row that sorts after the rows read, and one that sorts before them (it moves the
    // rows after it one place on). The new row stays where it was posted.
    const struct {
        int id;
        bool append;
        QList<int> expected;
    } cases[] = {{11, true, {1, 2, 3, 11, 4, 5, 6, 7, 8, 9, 10}},
                 {0, false, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    addRows(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        q.Open();
        q.Next();
        c.append ? q.Append() : q.Insert();
        q.FieldByName(QStringLiteral("id")).SetAsInteger(c.id);
        q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("neu"));
        q.Post();
        q.Last();
        EXPECT_EQ(q.RecordCount(), 11);
        EXPECT_EQ(ids(), c.expected);
        q.Close();
        conn.ExecSQL(QStringLiteral("DELETE FROM zvrows WHERE id = :id"), {c.id});
    }
}

TEST_P(DataSetOnDemand, DeletingARowLosesNoOtherRow)
{
    addRows(10);
    // The first row, and the last row of the first row set (the next set comes in to follow it).
    for (const int recNo : {1, 3}) {
        SCOPED_TRACE(recNo);
        q.Open();
        q.SetRecNo(recNo);
        const int gone = q.FieldByName(QStringLiteral("id")).AsInteger();
        q.Delete();
        EXPECT_EQ(q.RecNo(), recNo);
        EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), gone + 1);
        q.Last();
        EXPECT_EQ(q.RecordCount(), 9);
        QList<int> expected;
        for (int id = 1; id <= 10; ++id)
            if (id != gone)
                expected << id;
        EXPECT_EQ(ids(), expected);
        q.Close();
        conn.ExecSQL(QStringLiteral("INSERT INTO zvrows (id, name) VALUES (:id, 'wieder')"), {gone});
    }
}

TEST_P(DataSetOnDemand, AUnidirectionalEditIsWrittenToItsOwnRow)
{
    addRows(10);
    q.FetchOptions().RowsetSize = 2;
    q.FetchOptions().Unidirectional = true;
    q.Open();
    q.MoveBy(2);
    ASSERT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), 3);
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("geändert"));
    // The rows passed go while the edit is open.
    q.FetchMore();
    q.FetchMore();
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("geändert"));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), 3);
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ(nameInTable(id), id == 3 ? QStringLiteral("geändert") : QStringLiteral("Zeile %1").arg(id)) << id;

    q.Append();
    q.FieldByName(QStringLiteral("id")).SetAsInteger(11);
    q.FetchMore();
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), 11);
    EXPECT_EQ(nameInTable(11), QString());
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM zvrows")).toInt(), 11);
}

TEST_P(DataSetOnDemand, TheCountOfTheWholeResultFollowsPostAndDelete)
{
    addRows(10);
    q.FetchOptions().RecordCountMode = cmTotal;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 10);
    q.Append();
    q.FieldByName(QStringLiteral("id")).SetAsInteger(11);
    q.Post();
    EXPECT_EQ(q.RecordCount(), 11);
    q.First();
    q.Delete();
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 9);
    EXPECT_TRUE(q.CanFetchMore());
    q.Last();
    EXPECT_EQ(q.RecordCount(), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, DataSetOnDemand,
    ::testing::Combine(::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                       ::testing::Values(Resume::Keyed, Resume::Offset)),
    [](const auto& info) {
        return test::engineName(std::get<0>(info.param)).toStdString() +
               (std::get<1>(info.param) == Resume::Keyed ? "Keyed" : "Offset");
    });

}  // namespace
}  // namespace zv
