// Units: sql_preprocessor (escapes, markers, statements, plain selects).
#include <gtest/gtest.h>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/sql_preprocessor.h"

namespace zv {
namespace {

// Checks the SQL text layer without opening a connection: PreprocessSql turns source text into
// statements with engine-specific literals and ? markers, and ParsePlainSelect cuts a simple
// select into reusable parts. Two smaller helpers convert between date texts and QDateTime. Inputs
// sit in tables walked by loops that report the failing text, so a new rule is usually covered by
// adding a row. The tests share no state and depend on no order.
struct ExpandCase {
    TFDEngine engine;
    const char* sql;
    // The whole statement text, blanks included: a dropped comment leaves one space and keeps its
    // line break, hence the two spaces before \n in the comment case.
    const char* expected;
};

// The escape forms and markers as each engine receives them; SQL Server has no server here,
// so its text is checked only in this table.
TEST(DataAccessSqlText, EscapesAndMarkersExpandPerEngine)
{
    // SQLite compares these dates as text, so {d} is padded to the 23-character form
    // SqliteDateTimeText writes; a bare '2024-01-02' would sort before the stored midnight of that
    // day. Quotes are doubled for every engine shown, but backslashes only matter to MySQL, where
    // a\'b must become 'a\\''b' because the server reads a backslash as an escape.
    const ExpandCase cases[] = {
        {TFDEngine::SQLite, "SELECT * FROM t WHERE d >= {d 2024-01-02}",
         "SELECT * FROM t WHERE d >= '2024-01-02 00:00:00.000'"},
        {TFDEngine::MySQL, "SELECT * FROM t WHERE d >= {d 2024-01-02}", "SELECT * FROM t WHERE d >= '2024-01-02'"},
        {TFDEngine::Firebird, "SELECT * FROM t WHERE d >= {d 2024-01-02}",
         "SELECT * FROM t WHERE d >= DATE '2024-01-02'"},
        {TFDEngine::MSSQL, "SELECT * FROM t WHERE d >= {d 2024-01-02}", "SELECT * FROM t WHERE d >= '20240102'"},
        {TFDEngine::SQLite, "x = {dt 2024-01-02 10:11:12}", "x = '2024-01-02 10:11:12.000'"},
        {TFDEngine::Firebird, "x = {dt 2024-01-02 10:11:12}", "x = TIMESTAMP '2024-01-02 10:11:12'"},
        {TFDEngine::MSSQL, "x = {dt 2024-01-02 10:11:12}", "x = '2024-01-02T10:11:12'"},
        {TFDEngine::SQLite, "type={s p}", "type='p'"},
        {TFDEngine::SQLite, "g = {s {abc}}", "g = '{abc}'"},
        {TFDEngine::SQLite, "n = {s O'Neil}", "n = 'O''Neil'"},
        {TFDEngine::MySQL, "n = {s a\\'b}", "n = 'a\\\\''b'"},
        {TFDEngine::SQLite, "g = {id {6f9619ff-8b86-d011-b42d-00c04fc964ff}}",
         "g = '{6F9619FF-8B86-D011-B42D-00C04FC964FF}'"},
        {TFDEngine::Firebird, "g = {id {6F9619FF-8B86-D011-B42D-00C04FC964FF}}",
         "g = '{6F9619FF-8B86-D011-B42D-00C04FC964FF}'"},
        {TFDEngine::MSSQL, "g = {id {6F9619FF-8B86-D011-B42D-00C04FC964FF}}",
         "g = '6F9619FF-8B86-D011-B42D-00C04FC964FF'"},
        {TFDEngine::MSSQL, "{lcase(name)} LIKE {s %x%}", "LOWER(name) LIKE '%x%'"},
        {TFDEngine::SQLite, "{lcase({lcase(a)})} = :parA", "LOWER(LOWER(a)) = ?"},
        // Inside quoted strings and comments nothing is touched (comments are dropped).
        {TFDEngine::SQLite, "SELECT '{d 2024-01-02} :x' FROM t", "SELECT '{d 2024-01-02} :x' FROM t"},
        {TFDEngine::SQLite, "SELECT \"a:b\" FROM t -- :par {d 1}\nWHERE a = :p", "SELECT \"a:b\" FROM t  \nWHERE a = ?"},
        {TFDEngine::MySQL, "SELECT 'it\\'s :x' FROM t WHERE a = :p", "SELECT 'it\\'s :x' FROM t WHERE a = ?"},
        {TFDEngine::SQLite, "SELECT a::int, b FROM t", "SELECT a::int, b FROM t"},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto st = PreprocessSql(QString::fromUtf8(c.sql), c.engine);
        // Fatal on purpose, because st[0] is read next.
        ASSERT_EQ(st.size(), 1u);
        EXPECT_EQ(st[0].text, QString::fromUtf8(c.expected));
    }
}

TEST(DataAccessSqlText, StatementsSplitOutsideStringsAndBlocks)
{
    // Only two of the semicolons separate statements with content: the one inside ';' is data, and
    // the doubled one at the end must not yield an empty third statement.
    const auto st = PreprocessSql(
        QStringLiteral("UPDATE identno SET nextid=nextid+1 WHERE idname=:parname; SELECT ';' , nextid FROM identno "
                       "WHERE idname=:parname;;"),
        TFDEngine::SQLite);
    ASSERT_EQ(st.size(), 2u);
    // Names are kept per statement, so a marker used in both halves is listed in both and each can
    // be bound on its own.
    EXPECT_EQ(st[0].paramNames, QStringList{QStringLiteral("parname")});
    EXPECT_EQ(st[1].paramNames, QStringList{QStringLiteral("parname")});
    EXPECT_TRUE(st[1].text.contains(QStringLiteral("';'")));

    // The END that closes CASE must not be taken for the END of the body. If it were, the text
    // would be cut at the semicolon after :RESULT.
    const auto proc = PreprocessSql(
        QStringLiteral("CREATE PROCEDURE procGetNextIdent (IDNAME VARCHAR(40)) RETURNS (RESULT INTEGER) AS BEGIN "
                       "UPDATE identno SET nextid = nextid + 1 WHERE idname = :IDNAME; SELECT CASE WHEN 1=1 THEN 1 "
                       "END FROM RDB$DATABASE INTO :RESULT; SUSPEND; END"),
        TFDEngine::Firebird);
    EXPECT_EQ(proc.size(), 1u) << "a procedure body stays one statement";

    // Names match without regard to case and the first spelling wins, so :PARA adds nothing to
    // parA.
    EXPECT_EQ(SqlParamNames(QStringLiteral("a=:parA OR b=:PARA OR c=:parC")),
              (QStringList{QStringLiteral("parA"), QStringLiteral("parC")}));
}

TEST(DataAccessSqlText, MalformedEscapeIsAnErrorNamingIt)
{
    // Each text has the right outline but an impossible value, such as month 13, so recognising
    // the escape is not enough; its content must be checked too.
    for (const char* sql : {"x = {d 2024-13-01}", "x = {dt yesterday}", "x = {id {not-a-guid}}"}) {
        SCOPED_TRACE(sql);
        try {
            PreprocessSql(QString::fromUtf8(sql), TFDEngine::SQLite);
            ADD_FAILURE();
        } catch (const EDatabaseError& e) {
            // "x = " is four characters long, so mid(4) is the escape itself, for example {d
            // 2024-13-01}, which the message must quote in full.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(sql).mid(4)));
        }
    }
}

TEST(DataAccessSqlText, StoredDateTimeTextsParse)
{
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // The digits after the point are a fraction of a second, so .5 means 500 ms and not 5 ms.
    // Anything unreadable gives an invalid QDateTime: 2023 had no 29 February, and day-first order
    // is not accepted.
    const Case cases[] = {
        {"2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2024-02-29 13:45", QDateTime(QDate(2024, 2, 29), QTime(13, 45))},
        {"2024-02-29 13:45:10", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))},
        {"2024-02-29T13:45:10.5", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 500))},
        {"2024-02-29 13:45:10.123", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123))},
        {"2023-02-29", QDateTime()},
        {"29.02.2024", QDateTime()},
        {"2024-02-29 25:00", QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSqlDateTime(QString::fromLatin1(c.text)), c.expected);
    }
    // Milliseconds are zero-padded to three digits (6 becomes .006), which keeps text order equal
    // to time order.
    EXPECT_EQ(SqliteDateTimeText(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))),
              QStringLiteral("2024-01-02 03:04:05.006"));
}

// Only a plain select over one table with an ORDER BY of column names is taken apart; the parts
// keep the select's own text (markers, quoting, comments) for the statements built from them.
TEST(DataAccessSqlText, PlainSelectsAreTakenApartAndOthersRefused)
{
    // Packs the awkward cases into one select: a subselect with its own FROM and WHERE, a schema
    // prefix, an alias, a trailing comment, three quoting styles and a final semicolon.
    const TPlainSelect p = ParsePlainSelect(QStringLiteral(
        "SELECT a, (SELECT max(b) FROM u WHERE u.k = t.k) AS m FROM main.\"t\" AS x WHERE a = ? -- c\n"
        "ORDER BY x.[a] COLLATE NOCASE DESC, `b`, \"c\" ;"));
    ASSERT_TRUE(p.ok);
    // The FROM and WHERE inside the parentheses do not end the list; only the outer FROM does.
    EXPECT_EQ(p.list, QStringLiteral("SELECT a, (SELECT max(b) FROM u WHERE u.k = t.k) AS m "));
    EXPECT_EQ(p.from, QStringLiteral("FROM main.\"t\" AS x "));
    // Schema and table come without quotes here, while from keeps them together with the alias.
    EXPECT_EQ(p.table, QStringLiteral("main.t"));
    // The keyword is removed but the comment stays, without its line break. Text appended on the
    // same line would become part of that comment.
    EXPECT_EQ(p.where, QStringLiteral("a = ? -- c"));
    ASSERT_EQ(p.order.size(), 3u);
    // The alias prefix and the brackets are stripped, leaving the bare column name.
    EXPECT_EQ(p.order[0].column, QStringLiteral("a"));
    EXPECT_EQ(p.order[0].collation, QStringLiteral("NOCASE"));
    EXPECT_TRUE(p.order[0].descending);
    EXPECT_EQ(p.order[1].column, QStringLiteral("b"));
    EXPECT_EQ(p.order[2].column, QStringLiteral("c"));
    EXPECT_FALSE(p.order[2].descending);

    // Refused are forms whose rows do not map one to one to rows of a single table, and orders
    // that are not plain column names, such as an expression, a position or a string literal. A
    // quoted collation name and an INDEXED BY clause are refused as well.
    const char* refused[] = {
        "SELECT DISTINCT a FROM t",
        "SELECT a FROM t, u",
        "SELECT a FROM t JOIN u ON t.k = u.k",
        "SELECT a FROM (SELECT a FROM t)",
        "SELECT count(*) FROM t GROUP BY a",
        "SELECT a FROM t LIMIT 5",
        "SELECT a FROM t UNION SELECT a FROM u",
        "WITH x AS (SELECT 1) SELECT * FROM x",
        "SELECT a FROM t ORDER BY upper(a)",
        "SELECT a FROM t ORDER BY 1",
        "SELECT a FROM t ORDER BY 'a'",
        "SELECT a FROM t ORDER BY a COLLATE \"x y\"",
        "SELECT a FROM t INDEXED BY i",
        "UPDATE t SET a = 1",
    };
    for (const char* sql : refused)
        EXPECT_FALSE(ParsePlainSelect(QString::fromLatin1(sql)).ok) << sql;
}

}  // namespace
}  // namespace zv
