// Units: sqlite_backend (files, keys, locks, row sets), sqlite_backup (online backup).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/dataaccess/sqlite_backup.h"
#include "foundation/exceptions.h"

namespace zv {
namespace {

// Runs connections, queries and the online backup against real SQLite files in a temporary
// directory that every test gets for itself. Most tests let makePlainFile() write a two-row table
// t, open it through params() with extra settings, then check the outcome through rows() or a
// further connection. Several connections on one file play the part of several users, so the order
// of opening, writing and committing is what these tests are about. Connections in inner blocks
// end there, so that the next one meets the finished file.
class DataAccessSqlite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Only fills in parameters and opens nothing, so a test can add its own settings before
    // Open(). An empty password sets no Password parameter at all, which is how the missing-key
    // cases are made.
    void params(TFDConnection& c, const QString& file, const QString& password = QString())
    {
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), dir.filePath(file));
        if (!password.isEmpty())
            c.Params().SetValue(QStringLiteral("Password"), password);
    }

    QString makePlainFile(const QString& file)
    {
        TFDConnection c;
        params(c, file);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT(20))"));
        // The rows get the ids 1 and 2; the counts of 2, 3 and 4 expected further down all start
        // from these two.
        c.ExecSQL(QStringLiteral("INSERT INTO t (name) VALUES ('eins'), ('zwei')"));
        // A value kept in the file header and not in a table, so a copy that carries over only
        // tables and rows would lose it.
        c.ExecSQL(QStringLiteral("PRAGMA user_version = 7"));
        return dir.filePath(file);
    }

    // Lets the exception from Open() pass through, so callers can use it both to count rows and to
    // prove that a key is refused.
    int rows(const QString& file, const QString& password)
    {
        TFDConnection c;
        params(c, file, password);
        c.Open();
        return c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt();
    }

    QByteArray digest(const QString& path)
    {
        QFile f(path);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Belongs to the fixture and so outlives the connections local to a test body; they are gone
    // before the directory is deleted.
    QTemporaryDir dir;
};

// A parameter value the connection cannot use refuses the connect, naming it, instead of being
// passed over.
TEST_F(DataAccessSqlite, ParameterValuesNotBuiltRefuseTheConnect)
{
    // Each value is close to a usable one or carries extra text, so accepting a matching prefix or
    // falling back to a default would show up as a connect.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"BusyTimeout", "zehn"}, {"Synchronous", "full; DROP TABLE t"}, {"JournalMode", "wal2"},
                 {"OpenMode", "ReadMostly"}, {"Encrypt", "aes-128"}, {"GUIDFormat", "Binary"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFDConnection conn;
        params(conn, QStringLiteral("p.zesl"));
        conn.Params().SetValue(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        try {
            conn.Open();
            ADD_FAILURE() << "connected";
        } catch (const EDeveloperError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name))) << e.message().toStdString();
        }
        EXPECT_FALSE(conn.Connected());
    }
    TFDConnection conn;
    params(conn, QStringLiteral("p.zesl"));
    conn.Params().SetValue(QStringLiteral("JournalMode"), QStringLiteral("WAL"));
    conn.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("2000"));
    conn.Params().SetValue(QStringLiteral("GUIDFormat"), QStringLiteral("String"));
    conn.Open();
    // Asks SQLite for the mode in force instead of reading the parameter back, which shows that
    // the setting reached the database.
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(DataAccessSqlite, MissingFileIsCreated)
{
    // No OpenMode is set, so creating a missing file is the default behaviour.
    TFDConnection c;
    params(c, QStringLiteral("sub.zesl"));
    c.Open();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub.zesl"))));
    EXPECT_TRUE(c.GetTableNames().isEmpty());
}

TEST_F(DataAccessSqlite, EncryptingAPlainFileReplacesItOnlyWithAWorkingCopy)
{
    const QString path = makePlainFile(QStringLiteral("a.zesl"));
    TFDConnection c;
    params(c, QStringLiteral("a.zesl"));
    c.Params().SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
    // NewPassword without Password means the file is plain now and shall be encrypted during
    // Open().
    c.Params().SetValue(QStringLiteral("NewPassword"), QStringLiteral("s3cret"));
    c.Open();
    // The same connection must go on working with the encrypted file, with no second Open().
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("PRAGMA user_version")).toInt(), 7);
    // The request is used up by the connect. If it stayed, reopening the connection or copying its
    // parameters would ask for the key change again.
    EXPECT_FALSE(c.Params().Contains(QStringLiteral("NewPassword")));
    c.Close();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".encrypting")));

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // A plain database starts with this text followed by a zero byte, 16 bytes together; in an
    // encrypted file it must not be readable.
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3")) << "the file is encrypted on disk";
    raw.close();
    EXPECT_EQ(rows(QStringLiteral("a.zesl"), QStringLiteral("s3cret")), 2);
}

TEST_F(DataAccessSqlite, WrongOrMissingKeyIsAClearErrorAndChangesNothing)
{
    makePlainFile(QStringLiteral("b.zesl"));
    {
        TFDConnection c;
        params(c, QStringLiteral("b.zesl"));
        // Encrypt is not set here; NewPassword alone is enough to give the file a key.
        c.Params().SetValue(QStringLiteral("NewPassword"), QStringLiteral("right"));
        c.Open();
    }
    // Taken after encryption and before the failed attempts, so any byte written by a refused
    // Open() changes the digest.
    const QByteArray before = digest(dir.filePath(QStringLiteral("b.zesl")));
    // The empty key makes params() leave Password out, so this loop covers a wrong key as well as
    // none.
    for (const QString& key : {QStringLiteral("wrong"), QString()}) {
        TFDConnection c;
        params(c, QStringLiteral("b.zesl"), key);
        try {
            c.Open();
            ADD_FAILURE() << "opened with key '" << key.toStdString() << "'";
        } catch (const EDatabaseError& e) {
            // The kind lets a caller tell a wrong key from other database errors without reading
            // the message.
            EXPECT_EQ(e.kind(), EDatabaseError::Kind::WrongKey);
            EXPECT_TRUE(e.message().contains(QStringLiteral("b.zesl")));
        }
        EXPECT_FALSE(c.Connected());
    }
    EXPECT_EQ(digest(dir.filePath(QStringLiteral("b.zesl"))), before);
}

TEST_F(DataAccessSqlite, RekeyingAnEncryptedFile)
{
    makePlainFile(QStringLiteral("c.zesl"));
    {
        TFDConnection c;
        params(c, QStringLiteral("c.zesl"));
        c.Params().SetValue(QStringLiteral("NewPassword"), QStringLiteral("alt"));
        c.Open();
    }
    {
        TFDConnection c;
        // Changing a key needs both values: Password opens the file as it is, NewPassword says
        // what it becomes.
        params(c, QStringLiteral("c.zesl"), QStringLiteral("alt"));
        c.Params().SetValue(QStringLiteral("NewPassword"), QStringLiteral("neu"));
        c.Open();
    }
    EXPECT_EQ(rows(QStringLiteral("c.zesl"), QStringLiteral("neu")), 2);
    EXPECT_THROW(rows(QStringLiteral("c.zesl"), QStringLiteral("alt")), EDatabaseError);
}

TEST_F(DataAccessSqlite, LoginHandlerSuppliesTheKeyAndCancelAborts)
{
    makePlainFile(QStringLiteral("d.zesl"));
    {
        TFDConnection c;
        params(c, QStringLiteral("d.zesl"));
        c.Params().SetValue(QStringLiteral("NewPassword"), QStringLiteral("pw"));
        c.Open();
    }
    TFDConnection c;
    params(c, QStringLiteral("d.zesl"));
    c.SetLoginPrompt(true);
    int asked = 0;
    // The handler writes the key into its reference argument and returns true to continue;
    // returning false cancels the connect.
    c.OnLogin = [&](TFDConnection&, QString&, QString& password) {
        ++asked;
        password = QStringLiteral("pw");
        return true;
    };
    c.Open();
    // The entered key is kept as a login value, which is what CopyFrom() can hand on to the worker
    // below.
    EXPECT_EQ(c.LoginPassword(), QStringLiteral("pw"));
    c.Close();

    // A worker's connection copies parameters and login values and connects without asking.
    TFDConnection worker;
    worker.CopyFrom(c);
    worker.Open();
    // Still 1 after the second connect, so the worker did not trigger the prompt again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(worker.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);

    TFDConnection cancelled;
    params(cancelled, QStringLiteral("d.zesl"));
    cancelled.SetLoginPrompt(true);
    cancelled.OnLogin = [](TFDConnection&, QString&, QString&) { return false; };
    // Cancelling raises EAbort and not a database error, so callers can end quietly instead of
    // reporting a failure.
    EXPECT_THROW(cancelled.Open(), EAbort);
}

TEST_F(DataAccessSqlite, OnlineBackupKeepsTheKeyAndWaitsForALockedSource)
{
    makePlainFile(QStringLiteral("e.zeen"));
    {
        TFDConnection c;
        params(c, QStringLiteral("e.zeen"));
        c.Params().SetValue(QStringLiteral("NewPassword"), QStringLiteral("k"));
        c.Open();
    }
    TFDConnection writer;
    params(writer, QStringLiteral("e.zeen"), QStringLiteral("k"));
    writer.Open();
    // This isolation keeps even readers out until the commit, unlike xiSnapshot in the busy
    // timeout test, where others can still read.
    writer.TxOptions().Isolation = xiSerializable;
    writer.StartTransaction();
    writer.ExecSQL(QStringLiteral("INSERT INTO t (name) VALUES ('drei')"));

    TFDSQLiteBackup backup;
    backup.Database = dir.filePath(QStringLiteral("e.zeen"));
    backup.Password = QStringLiteral("k");
    backup.DestDatabase = dir.filePath(QStringLiteral("e.zeen.backup1"));
    // Makes the locked source an immediate error instead of a wait.
    backup.WaitForLocks = false;
    EXPECT_THROW(backup.Backup(), EDatabaseError) << "an exclusive writer blocks the copy";
    // A failed backup leaves no destination file behind that could be mistaken for a usable copy.
    EXPECT_FALSE(QFile::exists(backup.DestDatabase));

    // The commit has to come before the waiting backup: both run on this thread, so Backup() would
    // wait for a lock that nobody could release.
    writer.Commit();
    backup.WaitForLocks = true;
    backup.Backup();
    // Two rows from makePlainFile() plus the committed 'drei'; the copy opens with the source's
    // key and, as the next line shows, not without it.
    EXPECT_EQ(rows(QStringLiteral("e.zeen.backup1"), QStringLiteral("k")), 3);
    EXPECT_THROW(rows(QStringLiteral("e.zeen.backup1"), QString()), EDatabaseError);
}

TEST_F(DataAccessSqlite, ReaderWaitsForAWriterUpToTheBusyTimeout)
{
    makePlainFile(QStringLiteral("f.zesl"));
    TFDConnection writer;
    params(writer, QStringLiteral("f.zesl"));
    // In normal locking mode SQLite gives up its file locks when a transaction ends, so the other
    // connection gets its turn after the commit.
    writer.Params().SetValue(QStringLiteral("LockingMode"), QStringLiteral("Normal"));
    writer.Open();
    TFDConnection other;
    params(other, QStringLiteral("f.zesl"));
    other.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("400"));
    other.Open();

    writer.TxOptions().Isolation = xiSnapshot;
    writer.StartTransaction();
    writer.ExecSQL(QStringLiteral("INSERT INTO t (name) VALUES ('drei')"));
    // A reader sees the committed state while the writer holds its reserved lock.
    EXPECT_EQ(other.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
    QElapsedTimer waited;
    waited.start();
    EXPECT_THROW(other.ExecSQL(QStringLiteral("INSERT INTO t (name) VALUES ('vier')")), EDatabaseError);
    // The limit is 400 ms; asking for only 350 leaves room for timer inaccuracy while still ruling
    // out an immediate failure.
    EXPECT_GE(waited.elapsed(), 350) << "the second writer waited for the busy timeout";
    writer.Commit();
    other.ExecSQL(QStringLiteral("INSERT INTO t (name) VALUES ('vier')"));
    // Two original rows, 'drei' and one 'vier': the attempt that timed out added nothing.
    EXPECT_EQ(writer.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 4);
}

TEST_F(DataAccessSqlite, AConnectionIsUsedOnlyOnItsOwnThread)
{
    makePlainFile(QStringLiteral("g.zesl"));
    TFDConnection mine;
    params(mine, QStringLiteral("g.zesl"));
    mine.Open();
    bool refused = false;
    // Starts at -1 so that a worker that never got as far as counting differs from an empty table.
    // Both results are read only after wait(), so they need no lock.
    int workerCount = -1;
    QThread* t = QThread::create([&] {
        // The refusal has to be caught inside the thread function, since an exception that leaves
        // it would end the process.
        try {
            mine.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t"));
        } catch (const EDatabaseError&) {
            refused = true;
        }
        TFDConnection own;
        // Copying from a connection of another thread is allowed where running SQL on it is not.
        // The owner is blocked in wait() meanwhile, so the parameters cannot change under the
        // copy.
        own.CopyFrom(mine);
        own.Open();
        workerCount = own.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt();
    });
    t->start();
    t->wait();
    // QThread::create() hands the thread object to the caller, and it may be deleted only once it
    // has finished.
    delete t;
    EXPECT_TRUE(refused);
    EXPECT_EQ(workerCount, 2);
}

TEST_F(DataAccessSqlite, UnsupportedEnginesAreClearErrors)
{
    TFDConnection access;
    access.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("MSAcc"));
    access.Params().SetValue(QStringLiteral("Database"), QStringLiteral("/tmp/x.rir"));
    try {
        access.Open();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Microsoft-Access")));
    }
    TFDConnection unknown;
    unknown.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    // An unknown driver is accepted as a parameter value and refused when the connection is
    // opened.
    EXPECT_THROW(unknown.Open(), EDatabaseError);
}

TEST_F(DataAccessSqlite, LowerAndUpperKnowUmlauts)
{
    TFDConnection c;
    params(c, QStringLiteral("h.zesl"));
    c.Open();
    // {lcase()} becomes LOWER(), and SQLite's own LOWER folds only ASCII letters, so the
    // connection has to supply a version that handles Ä, Ö and Ü. The ß is lower case already and
    // stays.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT {lcase('ÄÖÜ Straße')}")).toString(), QStringLiteral("äöü straße"));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(DataAccessSqlite, PessimisticLockHoldsTheRowUntilPost)
{
    makePlainFile(QStringLiteral("l.zesl"));
    // Both users need the same options, because the conflict shows only if each one takes its lock
    // at Edit().
    auto open = [&](TFDConnection& c) {
        params(c, QStringLiteral("l.zesl"));
        // Kept short because LockWait is on and the refused Edit() further down may wait this
        // long.
        c.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("200"));
        c.UpdateOptions().LockMode = lmPessimistic;
        c.UpdateOptions().LockPoint = lpImmediate;
        c.UpdateOptions().LockWait = true;
        c.Open();
    };
    TFDConnection first, second;
    open(first);
    open(second);
    TFDQuery a(&first), b(&second);
    a.Open(QStringLiteral("SELECT * FROM t ORDER BY id"));
    b.Open(QStringLiteral("SELECT * FROM t ORDER BY id"));
    // Both queries stand on their first row, id 1, so the two edits compete for the same record.
    a.Edit();
    try {
        b.Edit();
        ADD_FAILURE() << "two users edited the same row";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::LockFailed);
    }
    // A refused Edit() must leave the dataset browsing, otherwise the second try after the other
    // user's Post() could not start cleanly.
    EXPECT_EQ(b.State(), dsBrowse);
    a.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("erster"));
    a.Post();
    // Succeeds now because Post() on the first dataset released the row.
    b.Edit();
    b.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("zweiter"));
    b.Post();
    EXPECT_EQ(first.ExecSQLScalar(QStringLiteral("SELECT name FROM t WHERE id = 1")).toString(),
              QStringLiteral("zweiter"));
}

// An on-demand dataset resumes each row set after the last row read, by the select's ORDER BY
// columns and the rowid: rows inserted before that point and rows deleted from the part already
// read between two row sets neither shift the next set nor come twice, whatever NULLs,
// directions and collations the order has.
TEST_F(DataAccessSqlite, RowSetsResumeByOrderAndKeyAcrossChangesBeforeTheResumePoint)
{
    // The selects cover no order at all, NULLs sorting first, mixed directions, a collation that
    // overrides the column's own, and an order column (num) that is missing from the result.
    const QStringList selects = {
        QStringLiteral("SELECT id, grp, name FROM t"),
        QStringLiteral("SELECT id, grp, name FROM t ORDER BY grp"),
        QStringLiteral("SELECT id, grp, name FROM t ORDER BY grp DESC, name"),
        QStringLiteral("SELECT * FROM t x WHERE num > 0 OR num IS NULL ORDER BY x.name COLLATE BINARY DESC"),
        QStringLiteral("SELECT name AS label, id FROM t ORDER BY \"name\", num DESC;"),
    };
    for (const QString& select : selects) {
        SCOPED_TRACE(select.toStdString());
        const QString file = QStringLiteral("resume.zesl");
        // Each select starts from a new file, so ids begin at 1 again; the connection of the
        // previous round ended with its loop body.
        QFile::remove(dir.filePath(file));
        TFDConnection c;
        params(c, file);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, grp TEXT, name TEXT COLLATE NOCASE, "
                                 "num INTEGER)"));
        // Under NOCASE, B and b, d and D and the two a are ties, so the name alone cannot mark the
        // resume point. Ids are i + 1; grp is NULL for ids 1, 4 and 7, num for ids 1 and 5.
        const char* names[] = {"d", "B", "a", "c", "b", "E", "a", "D"};
        for (int i = 0; i < 8; ++i)
            c.ExecSQL(QStringLiteral("INSERT INTO t (grp, name, num) VALUES (:g, :n, :m)"),
                      {i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("g%1").arg(i % 2)),
                       QString::fromLatin1(names[i]), i % 4 == 0 ? QVariant() : QVariant(i)});

        TFDQuery q(&c);
        q.FetchOptions().Mode = fmOnDemand;
        // Three rows per set, so the three reads below use up exactly the first one.
        q.FetchOptions().RowsetSize = 3;
        q.Open(select);
        std::vector<qint64> read;
        for (int i = 0; i < 3; ++i) {
            read.push_back(q.FieldByName(QStringLiteral("id")).AsLargeInt());
            // No Next() after the third row: it would fetch the second set before the table has
            // been changed.
            if (i < 2)
                q.Next();
        }
        const qint64 resumeAfter = read.back();

        // Between the row sets: a row already read goes, rows that sort first and last come.
        c.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = :id"), {read.front()});
        c.ExecSQL(QStringLiteral("INSERT INTO t (grp, name, num) VALUES (NULL, 'A', NULL), ('g0', 'a', 1), "
                                 "('g9', 'Z', 2), (NULL, 'zz', 9), ('g1', 'B', 5)"));

        // What must follow: the rows after the last one read, in the same order, on the changed table.
        const TPlainSelect parts = ParsePlainSelect(select);
        ASSERT_TRUE(parts.ok);
        QString order;
        // Every entry ends in a comma because rowid always follows as the tie-breaker. The third
        // select gives "grp" DESC, "name", rowid; a select without an order gives rowid alone.
        for (const auto& o : parts.order)
            order += QStringLiteral("\"%1\"%2%3, ")
                         .arg(o.column, o.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + o.collation,
                              o.descending ? QStringLiteral(" DESC") : QString());
        TFDQuery all(&c);
        all.Open(QStringLiteral("SELECT id FROM t ") +
                 (parts.where.isEmpty() ? QString() : QStringLiteral("WHERE ") + parts.where) +
                 QStringLiteral(" ORDER BY ") + order + QStringLiteral("rowid"));
        // Begins with the rows already read, including the deleted one, since the dataset
        // delivered it before the change.
        std::vector<qint64> expected(read);
        // The row resumed after still exists, because only the first of the three was deleted;
        // without it there would be no starting point for the comparison.
        ASSERT_TRUE(all.Locate(QStringLiteral("id"), resumeAfter));
        for (all.Next(); !all.Eof(); all.Next())
            expected.push_back(all.Fields(0).AsLargeInt());

        // The first Next() leaves the last row of the first set and so brings in the second one
        // from the changed table.
        for (q.Next(); !q.Eof(); q.Next())
            read.push_back(q.FieldByName(QStringLiteral("id")).AsLargeInt());
        EXPECT_EQ(read, expected);
        // More than six rows means at least three sets of three, so resuming was exercised at
        // least twice and equal but short lists cannot pass.
        EXPECT_GT(read.size(), 6u);
    }
}

}  // namespace
}  // namespace zv
