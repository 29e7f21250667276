// Units: appl_scheduler (resource and to-do statements on every engine).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/application/appl_scheduler.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "dataaccess_support.h"
#include "foundation/common_helpers.h"

namespace zv {
namespace {

using test::Engine;

// One entry of a table definition. The size matters for text and GUID columns, where 38 is the
// length of a GUID text in braces: 32 digits, 4 hyphens and 2 braces. Types without a length use
// 0.
struct Column {
    const char* name;
    int type;  // ftUnknown: the GUID type
    int size;
};

// The scheduler and resource tables with the columns the to-do statements use.
class ApplSchedulerRun : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        // An engine other than MariaDB and Firebird is taken as SQLite, so a further engine would
        // need its own branch here.
        driver = GetParam() == Engine::MariaDB ? dbdMySQL : GetParam() == Engine::Firebird ? dbdFBSrv : dbdSQLite;
        // The GUID columns are created with this type, and the tests pass the same value to the
        // functions under test. Both must agree, or stored and searched GUIDs could take different
        // forms.
        guidType = driver == dbdSQLite ? ftGuid : ftString;
        // resourceguid is a blob, unlike the other GUID columns; it is read back through
        // ResourceIdFromStored.
        createTable(QStringLiteral("scheduler"),
                    {{"dbguid", ftUnknown, 38}, {"fkguid", ftUnknown, 38}, {"rowguid", ftUnknown, 38},
                     {"resourceguid", ftBlob, 0}, {"dbcategory", ftSmallint, 0}, {"caption", ftWideString, 80},
                     {"eventtype", ftInteger, 0}, {"recurrenceidx", ftInteger, 0}, {"labelcolor", ftInteger, 0},
                     {"message", ftWideString, 250}, {"createdate", ftDateTime, 0}, {"starttime", ftDateTime, 0},
                     {"finish", ftDateTime, 0}, {"options", ftInteger, 0}, {"reminderdate", ftDateTime, 0},
                     {"reminderminbs", ftInteger, 0}});
        createTable(QStringLiteral("resource"),
                    {{"rowguid", ftUnknown, 38}, {"username", ftWideString, 60}, {"visible", ftBoolean, 0},
                     {"color", ftInteger, 0}, {"imageidx", ftInteger, 0}, {"workdays", ftInteger, 0},
                     {"workstart", ftDateTime, 0}, {"workfinish", ftDateTime, 0}});
    }

    void TearDown() override { test::cleanUp(GetParam(), connection); }

    void createTable(const QString& table, std::initializer_list<Column> columns)
    {
        QStringList defs;
        // ftUnknown is replaced here by the GUID type of the engine, which is known only at run
        // time. So one column list serves all engines.
        for (const Column& c : columns)
            defs << SqlColumnDefinition(QString::fromLatin1(c.name), c.type == ftUnknown ? guidType : c.type, c.size,
                                        true, driver);
        connection.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", "))));
    }

    // Each call makes a new row GUID, so two to-dos of one record are different rows. The times
    // are chosen for easy checks: start 10:00 plus 30 minutes ends at 10:30, and the reminder at
    // 9:45 lies 15 minutes before the start.
    TTodoArgs todo(const QUuid& fk, const QString& user)
    {
        TTodoArgs a;
        a.dbGuid = archive;
        a.fkGuid = fk;
        a.rowGuid = QUuid::createUuid();
        a.category = dbcatDocument;
        a.caption = QStringLiteral("Anrufen");
        a.userName = user;
        a.labelColor = -1;
        a.duration = 30;
        a.start = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        a.reminderDate = QDateTime(QDate(2026, 3, 2), QTime(9, 45));
        a.createDate = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
        a.reminder = true;
        return a;
    }

    QTemporaryDir dir;
    TFDConnection connection;
    TDBDriver driver = dbdSQLite;
    TFieldType guidType = ftGuid;
    // New for each test, as the fixture is built anew each time; rows under another database GUID
    // are not counted.
    const QUuid archive = QUuid::createUuid();
};

TEST_P(ApplSchedulerRun, ResourceRowIsMadeOnceWithItsDefaults)
{
    // With false the function only searches, and a null GUID means that there is no such user.
    // With true it adds the missing row and returns the new GUID.
    EXPECT_TRUE(FindOrAddUserResource(connection, guidType, QStringLiteral("meier"), false).isNull());
    const QUuid made = FindOrAddUserResource(connection, guidType, QStringLiteral("meier"), true);
    EXPECT_FALSE(made.isNull());
    EXPECT_EQ(FindOrAddUserResource(connection, guidType, QStringLiteral("meier"), true), made);
    // The name is found without regard to case, on each engine.
    EXPECT_EQ(FindOrAddUserResource(connection, guidType, QStringLiteral("MEIER"), false), made);
    // Names are texts, not patterns.
    EXPECT_TRUE(FindOrAddUserResource(connection, guidType, QStringLiteral("mei_r"), false).isNull());
    EXPECT_TRUE(FindOrAddUserResource(connection, guidType, QStringLiteral("%"), false).isNull());
    // Six calls, two of them with true, have left one row: the second one found the user instead
    // of adding it again.
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM resource")).toInt(), 1);
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT workdays FROM resource")).toInt(), 62);
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT color FROM resource")).toInt(), 536870912);
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT imageidx FROM resource")).toInt(), -1);
    // The column holds date and time; only the time is compared, so the stored date doesn't
    // matter.
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT workstart FROM resource")).toDateTime().time(),
              QTime(8, 0));
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT workfinish FROM resource")).toDateTime().time(),
              QTime(17, 0));
}

TEST_P(ApplSchedulerRun, TodosAreInsertedCountedAndDeletedPerRecord)
{
    const QUuid resource = FindOrAddUserResource(connection, guidType, QStringLiteral("meier"), true);
    const QUuid doc17 = DocIDToGuid(17);
    InsertTodo(connection, guidType, todo(doc17, QStringLiteral("meier")), resource);
    // A second to-do for the same record is allowed; it does not replace the first.
    InsertTodo(connection, guidType, todo(doc17, QStringLiteral("meier")), resource);
    InsertTodo(connection, guidType, todo(DocIDToGuid(18), QStringLiteral("meier")), resource);
    EXPECT_EQ(CountTodos(connection, guidType, archive, doc17), 2);
    // The same record GUID under a different database GUID gives 0: a record is identified by both
    // together.
    EXPECT_EQ(CountTodos(connection, guidType, QUuid::createUuid(), doc17), 0);

    // Record 18 has exactly one to-do, so the scalar query has one possible row. Record 17 would
    // give two.
    const QString where = QStringLiteral(" FROM scheduler WHERE fkguid=:parFK");
    auto value = [&](const char* column) {
        return connection.ExecSQLScalar(QStringLiteral("SELECT ") + QLatin1String(column) + where,
                                        {GuidToText(DocIDToGuid(18))});
    };
    // The label colour -1 means none and is stored as NULL, and so is an empty message.
    EXPECT_TRUE(value("labelcolor").isNull());
    EXPECT_TRUE(value("message").isNull());
    EXPECT_EQ(value("finish").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    EXPECT_EQ(value("reminderminbs").toInt(), 15);
    // The row was made with a reminder; a to-do without one has 0 here.
    EXPECT_EQ(value("options").toInt(), 4);
    EXPECT_EQ(value("recurrenceidx").toInt(), -1);
    // The GUID comes back unchanged from the blob, whatever the engine.
    EXPECT_EQ(ResourceIdFromStored(value("resourceguid").toByteArray()), resource);

    // Returns the number of deleted rows. The to-do of record 18 in the same database must
    // survive, which the last check confirms.
    EXPECT_EQ(DeleteTodosOf(connection, guidType, archive, doc17), 2);
    EXPECT_EQ(CountTodos(connection, guidType, archive, doc17), 0);
    EXPECT_EQ(CountTodos(connection, guidType, archive, DocIDToGuid(18)), 1);
}

// Runs each test once per engine. The engine's name becomes part of the test name, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ApplSchedulerRun,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
