// Units: column_types (schema per engine), sql_helpers (literals and conditions per engine).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/column_types.h"
#include "database/sql_helpers.h"
#include "foundation/sql_quote_char.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

using test::Engine;

// Runs the schema and literal routines against a fresh database of each engine.
class SqlOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // A failed assertion here skips the test body, while TearDown still runs. The driver is read
    // from the open connection, and the routines under test build their SQL for it. The quote
    // character is process-wide, so it is set before each test rather than relied on.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, conn));
        conn.Open();
        driver = DriverFromDriverName(conn.DriverName());
        SetSqlQuoteChar(u'\'');
    }
    void TearDown() override { test::cleanUp(GetParam(), conn); }

    // Keeps the column order but lowers the names, because Firebird stores unquoted identifiers in
    // upper case. The expected lists can then be written in lower case for each engine.
    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const QString& n : conn.GetFieldNames(table))
            names << n.toLower();
        return names;
    }
    // The result points into defs, so the caller must keep that vector alive. It is null when no
    // name matches, which is why the tests assert on the pointer before they read Size.
    const TFDFieldDef* fieldDef(const std::vector<TFDFieldDef>& defs, const QString& name)
    {
        for (const TFDFieldDef& d : defs) {
            if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &d;
        }
        return nullptr;
    }
    QString selectLiteral(const QString& literal)
    {
        // Firebird accepts no SELECT without a FROM clause, and RDB$DATABASE is its system table
        // with exactly one row. The other engines select the bare literal.
        const QString from = driver == dbdFBSrv ? QStringLiteral(" FROM RDB$DATABASE") : QString();
        return conn.ExecSQLScalar(QStringLiteral("SELECT ") + literal + from).toString();
    }

    QTemporaryDir dir;
    TFDConnection conn;
    TDBDriver driver = dbdUnknown;
};

TEST_P(SqlOnEngine, CreateTableWithEveryColumnTypeOfTheEngine)
{
    // The key is declared not nullable, as a primary key needs, and the collation text is appended
    // after the complete definition.
    QStringList columns{SqlColumnDefinition(QStringLiteral("Keyname"), ftWideString, 30, false, driver)
                        + SqlCollateNoCase(driver)};
    QStringList names{QStringLiteral("keyname")};
    for (int type = 0; type <= 60; ++type) {
        // SQLite numbers a column itself only as its INTEGER PRIMARY KEY, and here keyname already
        // is the key.
        if (type == ftAutoInc && driver == dbdSQLite)
            continue;
        const QString typeText = SqlColumnType(type, 40, driver);
        if (typeText.isEmpty())
            continue;
        // Firebird 3 keeps the blob sub-types 2 and 4 for itself.
        if (driver == dbdFBSrv && (typeText.endsWith(u",2)") || typeText.endsWith(u",4)")))
            continue;
        // The name carries the type number, so type 3 becomes c3. The inserts and queries below
        // address columns by these names.
        const QString name = QStringLiteral("c%1").arg(type);
        // Every column but the auto-increment one is nullable, which lets the inserts below leave
        // it out.
        columns << SqlColumnDefinition(name, type, 40, type != ftAutoInc, driver);
        names << name;
    }
    conn.ExecSQL(QStringLiteral("CREATE TABLE alltypes (%1, PRIMARY KEY(keyname))").arg(columns.join(u", ")));
    EXPECT_EQ(columnNames(QStringLiteral("alltypes")), names);

    // Nullable columns take a row that names only the key; the NOT NULL key refuses NULL.
    conn.ExecSQL(QStringLiteral("INSERT INTO alltypes (keyname) VALUES ('Abc')"));
    conn.ExecSQL(QStringLiteral("INSERT INTO alltypes (keyname) VALUES ('Xyz')"));
    // This row names c3 but not the key. c3 has to exist on each engine, or the exception would
    // come from the unknown column instead of the missing key.
    EXPECT_THROW(conn.ExecSQL(QStringLiteral("INSERT INTO alltypes (c3) VALUES (1)")), EDatabaseError);

    if (driver != dbdSQLite) {
        // The engine numbers the auto-increment column itself.
        TFDQuery q(&conn);
        // Neither insert gave a value for c14. The rows come as Abc, then Xyz, and the test asks
        // only that the second number is present and differs from the first, not which numbers the
        // engine chose.
        q.Open(QStringLiteral("SELECT c14 FROM alltypes ORDER BY keyname"));
        const qint64 first = q.Fields(0).AsLargeInt();
        q.Next();
        EXPECT_FALSE(q.Fields(0).IsNull());
        EXPECT_NE(q.Fields(0).AsLargeInt(), first);
    } else {
        // COLLATE NOCASE makes the key compare without case.
        EXPECT_EQ(GetTableRecordCount(QStringLiteral("alltypes"), QStringLiteral("WHERE keyname='abc'"), conn), 1);
    }
}

TEST_P(SqlOnEngine, AlterTableAddsAColumn)
{
    conn.ExecSQL(QStringLiteral("CREATE TABLE addto (%1)").arg(SqlColumnDefinition(QStringLiteral("id"), ftInteger, 0, false, driver)));
    // SqlAlterTableAdd gets no driver, so whatever differs between engines has to be in the type
    // text already.
    conn.ExecSQL(SqlAlterTableAdd(QStringLiteral("addto"), QStringLiteral("extra"), SqlColumnType(ftWideString, 20, driver)));
    conn.ExecSQL(SqlAlterTableAdd(QStringLiteral("addto"), QStringLiteral("notes"), SqlColumnType(ftWideMemo, 80, driver)));
    EXPECT_EQ(columnNames(QStringLiteral("addto")),
              (QStringList{QStringLiteral("id"), QStringLiteral("extra"), QStringLiteral("notes")}));
    const auto defs = conn.GetFieldDefs(QStringLiteral("addto"));
    ASSERT_NE(fieldDef(defs, QStringLiteral("extra")), nullptr);
    // The size is read back from the database, so it shows what the engine made of the type text.
    EXPECT_EQ(fieldDef(defs, QStringLiteral("extra"))->Size, 20);
}

TEST_P(SqlOnEngine, LiteralsAndConditionsKeepHostileValues)
{
    // Each value would change the statement or the match if handled wrongly: a quote or trailing
    // backslash could end or extend the literal, "--" starts a comment, a semicolon separates
    // statements, and "&" acts as a wildcard in patterns.
    const QStringList values{QStringLiteral("O'Neil"), QStringLiteral("a\\'b"), QStringLiteral("x\\"),
                             QStringLiteral("C:\\a\\b"), QStringLiteral("--x"), QStringLiteral("a;b"),
                             QStringLiteral("Hallo!"), QStringLiteral("R&D")};
    // The engine's own parser reads the literal and must give back the same characters, so this
    // checks the escaping by its effect and not by its spelling.
    for (const QString& v : values)
        EXPECT_EQ(selectLiteral(QuotedSqlStr(v, driver)), v);

    conn.ExecSQL(QStringLiteral("CREATE TABLE lit (%1)").arg(SqlColumnDefinition(QStringLiteral("name"), ftWideString, 40, true, driver)));
    // Storing through a parameter keeps the rows independent of the literal quoting that the
    // conditions below depend on.
    for (const QString& v : values)
        conn.ExecSQL(QStringLiteral("INSERT INTO lit (name) VALUES (:parname)"), {v});
    TFDQuery q(&conn);
    q.Open(QStringLiteral("SELECT name FROM lit"));
    // The conditions take column name and type from this field, which belongs to q, so q has to
    // outlive the reference.
    const TField& name = q.FieldByName(QStringLiteral("name"));
    const auto count = [&](const QString& condition) {
        return GetTableRecordCount(QStringLiteral("lit"), QStringLiteral("WHERE ") + condition, conn);
    };
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        // The values are all different, so equality finds exactly one row. The pattern checks ask
        // for at least one, since a wildcard may match further rows.
        EXPECT_EQ(count(BuildFieldCondition(name, v, driver)), 1);
        // As a pattern the value with "%" finds itself: the backslash stands for itself on
        // MySQL too, "&" matches any one character.
        EXPECT_GE(count(BuildFieldCondition(name, v + u'%', driver)), 1);
        // The parameter carries the converted pattern: for "R&D%" the bound value is "R_D%".
        const TFieldCondition bound = BuildFieldConditionParam(name, v + u'%', driver);
        EXPECT_GE(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM lit WHERE ") + bound.text, {bound.value}).toInt(), 1);
    }
}

// Runs each test above once per engine. The lambda supplies the test name suffix, which must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, SqlOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Changing and replacing columns, which SQLite cannot do in place.
class SqlOnServer : public SqlOnEngine {};

TEST_P(SqlOnServer, AlterColumnTypeCopyAndDrop)
{
    conn.ExecSQL(QStringLiteral("CREATE TABLE fields (%1, %2)")
                     .arg(SqlColumnDefinition(QStringLiteral("id"), ftInteger, 0, false, driver),
                          SqlColumnDefinition(QStringLiteral("name"), ftWideString, 10, true, driver)));
    conn.ExecSQL(QStringLiteral("INSERT INTO fields (id, name) VALUES (1, 'kurz')"));

    conn.ExecSQL(SqlAlterColumnType(QStringLiteral("fields"), QStringLiteral("name"), SqlColumnType(ftWideString, 60, driver), driver));
    const auto defs = conn.GetFieldDefs(QStringLiteral("fields"));
    ASSERT_NE(fieldDef(defs, QStringLiteral("name")), nullptr);
    EXPECT_EQ(fieldDef(defs, QStringLiteral("name"))->Size, 60);
    // Fifty characters exceed the old width of 10 and fit the new one of 60, so the insert tests
    // the change beyond the reported size.
    conn.ExecSQL(QStringLiteral("INSERT INTO fields (id, name) VALUES (2, :parname)"), {QString(50, u'x')});

    // Renaming a column: add the new one, copy the values, drop the old one.
    conn.ExecSQL(SqlAlterTableAdd(QStringLiteral("fields"), QStringLiteral("caption"), SqlColumnType(ftWideString, 60, driver)));
    // The copy has to come before the drop, which discards the old values. Row 1 must still read
    // "kurz" afterwards, now from caption.
    conn.ExecSQL(SqlCopyColumnValues(QStringLiteral("fields"), QStringLiteral("name"), QStringLiteral("caption")));
    conn.ExecSQL(SqlAlterTableDrop(QStringLiteral("fields"), QStringLiteral("name"), driver));
    EXPECT_EQ(columnNames(QStringLiteral("fields")), (QStringList{QStringLiteral("id"), QStringLiteral("caption")}));
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT caption FROM fields WHERE id=1")).toString(), QStringLiteral("kurz"));
}

INSTANTIATE_TEST_SUITE_P(Servers, SqlOnServer, ::testing::Values(Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
