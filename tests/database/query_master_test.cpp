/*
 * Runs the pinned-record handling of TFDQueryMaster from the bare text function up to real
 * queries. Two plain tests feed AddKeysToWhere with conditions and keys and compare the text;
 * another builds query masters on different owners. The fixture then connects m_db to a fresh
 * database on SQLite, MariaDB and Firebird in turn. Each of its tests sets the database category
 * before it creates the query master, since the key field and the GUID handling follow from that
 * category. Its search helper puts the pinned keys into the condition, opens the query and reads
 * the selected keys back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QTemporaryDir>
#include <QUuid>

#include "database/column_types.h"
#include "database/custom_ze_database.h"
#include "database/db_engines.h"
#include "database/query_master.h"
#include "foundation/ze_error.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

TEST(FixedRecordsText, KeysAddedToTheCondition)
{
    const QStringList two{QStringLiteral("12"), QStringLiteral("15")};
    struct Case {
        const char* where;
        QStringList keys;
        TDBDriver driver;
        const char* expected;
    };
    // Outer spaces are trimmed, one key is written with "=" and several with IN. A blank condition
    // already selects every row, so adding keys would narrow it: the result stays empty. Without
    // keys only the trimming is left.
    const Case cases[] = {
        {"  WHERE project='A'  ", two, dbdSQLite, "WHERE project='A' OR docid IN (12,15)"},
        {"WHERE a=1", {QStringLiteral("7")}, dbdFBSrv, "WHERE a=1 OR docid=7"},
        {"WHERE a=1 OR b=2", two, dbdMySQL, "WHERE a=1 OR b=2 OR docid IN (12,15)"},
        {"   ", two, dbdSQLite, ""},
        {" WHERE a=1 ", {}, dbdSQLite, "WHERE a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(AddKeysToWhere(QString::fromLatin1(c.where), QStringLiteral("docid"), c.keys, c.driver),
                  QString::fromLatin1(c.expected));
    }
}

TEST(FixedRecordsText, FirebirdListsAreSplitAt1500Keys)
{
    // 3001 keys are two full lists of 1500 and a rest of one. The rest is still written as IN
    // (3001), unlike a single key passed alone, which becomes "=".
    QStringList keys;
    for (int i = 1; i <= 3001; ++i)
        keys << QString::number(i);
    const QString firebird = AddKeysToWhere(QStringLiteral("WHERE a=1"), QStringLiteral("docid"), keys, dbdFBSrv);
    EXPECT_EQ(firebird.count(QStringLiteral(" IN (")), 3);
    EXPECT_TRUE(firebird.contains(QStringLiteral(",1500) OR docid IN (1501,")));
    EXPECT_TRUE(firebird.endsWith(QStringLiteral(" OR docid IN (3001)")));
    for (TDBDriver driver : {dbdMySQL, dbdMSSQL})
        EXPECT_EQ(AddKeysToWhere(QStringLiteral("WHERE a=1"), QStringLiteral("docid"), keys, driver)
                      .count(QStringLiteral(" IN (")),
                  1);
}

// The using-declaration makes the setter callable here, so that one object can play every kind of
// database without a file behind it.
class TestDb : public TCustomZeDatabase {
public:
    using TCustomZeDatabase::SetDatabaseCategory;
};

TEST(FixedRecordsQuery, OwnerMustBeAKnownDatabase)
{
    // Any QObject compiles as an owner, so the type is checked at run time.
    QObject plain;
    try {
        TFDQueryMaster query(&plain);
        // FAIL() leaves the test when the constructor does not throw, so the owner check cannot
        // pass by accident.
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "TFDQueryMaster.Create: Owner must be TCustomZeDatabase");
    }
    // The type is right this time, but no category has been set yet, and without one there is no
    // key field to choose.
    TestDb db;
    try {
        TFDQueryMaster query(&db);
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "TFDQueryMaster.Create: unknown owner");
    }
    struct Case {
        TDatabaseCategory category;
        const char* key;
        bool guid;
    };
    const Case cases[] = {{dbcatDocument, "docid", false}, {dbcatAppl, "rowguid", true},
                          {dbcatContact, "contactguid", true}};
    for (const Case& c : cases) {
        // The category must be in place before the constructor runs; each round therefore builds a
        // new query on the same db.
        db.SetDatabaseCategory(c.category);
        TFDQueryMaster query(&db);
        EXPECT_EQ(query.IDFieldName(), QString::fromLatin1(c.key));
        EXPECT_EQ(query.GuidField(), c.guid);
        EXPECT_EQ(query.Connection(), &db.Connection());
    }
}

// A document or contact database with a small record table on one engine.
class FixedRecordsOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // A failed ASSERT skips the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with a half-built fixture.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), m_dir, m_server));
        QString fileName = m_dir.filePath(QStringLiteral("Archiv.zesl"));
        if (GetParam() == Engine::SQLite) {
            // With SQLite the file is the database itself, so m_server opens it once under this
            // name and lets go of it before m_db connects.
            m_server.Params().SetValue(QStringLiteral("Database"), fileName);
            m_server.Open();
            m_server.Close();
        } else {
            fileName = m_dir.filePath(QStringLiteral("Archiv.zecs"));
            // With a server engine the file only carries the connection parameters, which m_db
            // reads to find the database that m_server was set up for.
            WriteAccessFile(fileName, QStringLiteral("Test"), false, m_server.Params());
        }
        m_db.SetDBFileName(fileName);
        m_db.Connect(true);
    }
    void TearDown() override
    {
        // m_db gives up its connection before m_server reopens to clean up, so the two never work
        // on the tables at once.
        if (m_db.GetConnected())
            m_db.Disconnect();
        if (GetParam() == Engine::MariaDB) {
            m_server.Open();
            test::cleanUp(GetParam(), m_server);
        }
    }

    // The keys the query selects with the condition and the pinned records.
    QStringList search(TFDQueryMaster& query, const QString& table, const QString& where)
    {
        // The query is closed before it gets a new text and stays open on return, so a test can go
        // on to locate a row in the result. The three-argument arg() replaces all markers in one
        // pass; a "%1" inside the condition would not be taken for a marker.
        query.Close();
        query.SetSQL(QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %1")
                         .arg(query.IDFieldName(), table, query.AddFixedRecordsToWhere(where)));
        query.Open();
        QStringList keys;
        for (query.First(); !query.Eof(); query.Next())
            keys << query.FieldByName(query.IDFieldName()).AsString();
        return keys;
    }

    // Members are destroyed in reverse order, so the directory goes last, after both connections
    // that may hold files in it.
    QTemporaryDir m_dir;
    test::ScriptedSeams m_ui;
    TFDConnection m_server;
    TestDb m_db;
};

TEST_P(FixedRecordsOnEngine, PinnedDocumentsStayInEveryResult)
{
    m_db.SetDatabaseCategory(dbcatDocument);
    test::dropTable(m_db.Connection(), QStringLiteral("docs"));
    m_db.Connection().ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER NOT NULL PRIMARY KEY, project VARCHAR(10))"));
    // One transaction around the 3200 inserts avoids a commit for each row.
    m_db.Connection().StartTransaction();
    // Every hundredth row belongs to project A. Below 300 these are 100 and 200, so 7 can only
    // come from the pin.
    for (int id = 1; id <= 3200; ++id)
        m_db.Connection().ExecSQL(QStringLiteral("INSERT INTO docs (docid, project) VALUES (:parId, :parProject)"),
                                  {id, id % 100 == 0 ? QStringLiteral("A") : QStringLiteral("B")});
    m_db.Connection().Commit();
    TFDQueryMaster query(&m_db);
    query.AddFixedRecord(QStringLiteral("7"));
    EXPECT_EQ(search(query, QStringLiteral("docs"), QStringLiteral("WHERE project='A' AND docid < 300")),
              QStringList({"7", "100", "200"}));

    // The current record pins itself; pins survive new texts and reopening; the same key twice
    // stays one entry.
    query.Locate(QStringLiteral("docid"), 100);
    // Without an argument the key is read from the row the cursor is on, here 100.
    query.AddFixedRecord();
    query.AddFixedRecord(QStringLiteral("100"));
    EXPECT_EQ(query.FixedRecords(), QStringList({"7", "100"}));
    EXPECT_TRUE(query.RecordIsFixed());
    EXPECT_EQ(search(query, QStringLiteral("docs"), QStringLiteral("WHERE docid=1")), QStringList({"1", "7", "100"}));
    EXPECT_EQ(search(query, QStringLiteral("docs"), QString()).size(), 3200) << "no condition selects every row";

    // Firebird refuses IN lists of more than 1,500 values: every pinned row must still come.
    for (int id = 1001; id <= 3000; ++id)
        query.AddFixedRecord(QString::number(id));
    // 2000 new pins, the older 7 and 100, and row 1 from the condition make 2003. On Firebird the
    // 2002 pins need two lists, of 1500 and 502 keys.
    EXPECT_EQ(search(query, QStringLiteral("docs"), QStringLiteral("WHERE docid=1")).size(), 2003);

    // The key "-2" does not name a row: it empties the whole list.
    query.RemoveFixedRecord(QStringLiteral("-2"));
    EXPECT_FALSE(query.HasFixedRecord());
    EXPECT_FALSE(query.RecordIsFixed()) << "an empty list answers without the current record";
}

TEST_P(FixedRecordsOnEngine, PinnedContactsAreWrittenAsGuidLiterals)
{
    m_db.SetDatabaseCategory(dbcatContact);
    test::dropTable(m_db.Connection(), QStringLiteral("contacts"));
    // A GUID text takes 38 characters: 32 hex digits, 4 hyphens and 2 braces. The column type
    // itself depends on the engine.
    m_db.Connection().ExecSQL(QStringLiteral("CREATE TABLE contacts (contactguid %1 NOT NULL PRIMARY KEY, name VARCHAR(20))")
                                  .arg(SqlColumnType(m_db.GuidType(), 38, m_db.DBDriver())));
    QStringList guids;
    for (int i = 0; i < 4; ++i) {
        guids << QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        m_db.Connection().ExecSQL(QStringLiteral("INSERT INTO contacts (contactguid, name) VALUES (:parGuid, :parName)"),
                                  {guids.last(), QStringLiteral("K%1").arg(i)});
    }
    TFDQueryMaster query(&m_db);
    query.AddFixedRecord(guids[1]);
    // One pin is given in upper and one in lower case, to show that the spelling of a key does not
    // decide whether its row is found.
    query.AddFixedRecord(guids[3].toLower());
    EXPECT_TRUE(query.RecordIsFixed(guids[3])) << "keys compare without case";
    QStringList found = search(query, QStringLiteral("contacts"), QStringLiteral("WHERE name='K0'"));
    // Engines may differ in the letter case they return and in how they order GUIDs. Both lists
    // are brought to one case and one order; guids[2], neither pinned nor matched, must be
    // missing.
    for (QString& key : found)
        key = key.toUpper();
    QStringList expected{guids[0], guids[1], guids[3]};
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);

    // Removal ignores case as well: this pin was added in upper case.
    query.RemoveFixedRecord(guids[1].toLower());
    query.RemoveFixedRecord(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(query.FixedRecords().size(), 1);
}

TEST_P(FixedRecordsOnEngine, KeysThatAreNoKeysNeverReachTheCondition)
{
    m_db.SetDatabaseCategory(dbcatDocument);
    TFDQueryMaster documents(&m_db);
    // Pinned keys end up as text in the statement, so they are checked when the condition is
    // built, not when they are pinned. This one begins with a valid number, which shows that the
    // whole key must be numeric.
    documents.AddFixedRecord(QStringLiteral("1 OR 1=1"));
    EXPECT_THROW(documents.AddFixedRecordsToWhere(QStringLiteral("WHERE a=1")), EZeError);

    m_db.SetDatabaseCategory(dbcatContact);
    TFDQueryMaster contacts(&m_db);
    // The outer braces alone do not make a GUID; the text between them is checked too.
    contacts.AddFixedRecord(QStringLiteral("{x' OR '1'='1}"));
    EXPECT_THROW(contacts.AddFixedRecordsToWhere(QStringLiteral("WHERE a=1")), EZeError);
}

// The lambda names each instance after its engine, so a failing run shows at once which engine it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, FixedRecordsOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
