/*
 * Feeds tables of SQL texts and connection strings to the functions that cut, extend, classify and
 * refuse them, and compares each result with the one written in the table. Most of the tests work
 * on text alone and need no database. The test of CheckSqlTableAccess goes further: it opens a
 * SQLite database in a temporary folder, runs the accepted statements marked for it and compares
 * the protected table with a snapshot taken beforehand. Its statements share that database and run
 * in table order, so a row may build on what an earlier one left behind.
 */
#include <string>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/dataaccess/fd_connection.h"
#include "database/db_driver.h"
#include "database/sql_clauses.h"
#include "foundation/ze_error.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

// The tables hold narrow literals with umlauts, as in "zulässig"; decoding them explicitly as
// UTF-8 keeps the comparison with the functions' QString results exact.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(SqlClauses, GetWhereClauseAndTail)
{
    struct Case {
        const char* sql;
        // The condition alone: it ends before ORDER BY, GROUP BY, UNION or FOR UPDATE, and is
        // empty when the statement has no WHERE.
        const char* where;
        // Everything from WHERE to the end of the statement, later clauses included. It is empty
        // without a WHERE, even if an ORDER BY follows.
        const char* tail;
    };
    // The word WHERE inside a quoted text or a comment does not count, so 'x where y' stays part
    // of the condition and the commented WHERE x=1 is passed over. A nested SELECT ends the clause
    // too: for docid IN (SELECT docid FROM u) the clause is cut to "WHERE docid IN (" with its
    // bracket left open, while the tail keeps the whole sub-select. Callers that need the complete
    // condition there have to use the tail.
    const Case cases[] = {
        {"SELECT * FROM document WHERE docid=1 ORDER BY name", "WHERE docid=1", "WHERE docid=1 ORDER BY name"},
        {"SELECT * FROM document", "", ""},
        {"SELECT * FROM document ORDER BY name", "", ""},
        {"SELECT * FROM document, documentfts WHERE document.docid=documentfts.docid",
         "WHERE document.docid=documentfts.docid", "WHERE document.docid=documentfts.docid"},
        {"select a from t where b = 'x where y' group by a having count(*) > 1",
         "where b = 'x where y'", "where b = 'x where y' group by a having count(*) > 1"},
        {"SELECT * FROM t /* WHERE x=1 */ WHERE a IS NOT NULL\r\nAND b LIKE 'q%' UNION SELECT * FROM u",
         "WHERE a IS NOT NULL\r\nAND b LIKE 'q%'", "WHERE a IS NOT NULL\r\nAND b LIKE 'q%' UNION SELECT * FROM u"},
        {"SELECT * FROM t WHERE docid IN (SELECT docid FROM u)", "WHERE docid IN (",
         "WHERE docid IN (SELECT docid FROM u)"},
        {"SELECT * FROM t WHERE a=1 FOR UPDATE", "WHERE a=1", "WHERE a=1 FOR UPDATE"},
    };
    for (const Case& c : cases) {
        // Both functions read the same statement, so a row shows where the clause stops and the
        // tail goes on.
        EXPECT_EQ(GetWhereClause(u8(c.sql)), u8(c.where)) << c.sql;
        EXPECT_EQ(GetSqlTailFromWhere(u8(c.sql)), u8(c.tail)) << c.sql;
    }
}

TEST(SqlClauses, AppendOrToWhere)
{
    struct Case {
        const char* sql;
        // May start with its own WHERE in either case and may have blanks around it; both are
        // taken off before the condition is put in brackets.
        const char* condition;
        const char* expected;
    };
    // The new condition goes in right after the existing one and before ORDER BY: a=1 ORDER BY c
    // with b=2 becomes a=1 OR (b=2) ORDER BY c. Just a leading WHERE is removed, so the letters in
    // 'Nowhere' survive. A statement without a WHERE comes back unchanged, which means the
    // condition is dropped and not added as a new clause.
    const Case cases[] = {
        {"SELECT * FROM t WHERE a=1", "WHERE b=2", "SELECT * FROM t WHERE a=1 OR (b=2)"},
        {"SELECT * FROM t WHERE a=1 ORDER BY c", "where b=2", "SELECT * FROM t WHERE a=1 OR (b=2) ORDER BY c"},
        {"SELECT * FROM t WHERE a=1", "  b=2 ", "SELECT * FROM t WHERE a=1 OR (b=2)"},
        {"SELECT * FROM t WHERE a=1", "city='Nowhere'", "SELECT * FROM t WHERE a=1 OR (city='Nowhere')"},
        {"SELECT * FROM t ORDER BY c", "b=2", "SELECT * FROM t ORDER BY c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendOrToWhere(u8(c.sql), u8(c.condition)), u8(c.expected)) << c.sql;
}

TEST(SqlClauses, TrimWhereClauseEndRemovesOneConnector)
{
    // One trailing AND or WHERE is removed, in either case, and only as a whole word at the end:
    // the letters "and" in brand stay. With AND, one blank before it goes as well, so "WHERE a=1
    // AND  AND" loses the last word and one of the two blanks and keeps "WHERE a=1 AND ". With
    // WHERE the blank in front stays, as "x where " giving "x " shows.
    const std::pair<const char*, const char*> cases[] = {
        {"WHERE a=1 AND ", "WHERE a=1"},
        {"WHERE a=1 and", "WHERE a=1"},
        {"WHERE", ""},
        {"x where ", "x "},
        {"WHERE a=1 AND  AND", "WHERE a=1 AND "},
        {"WHERE a=1", "WHERE a=1"},
        {"WHERE brand='x'", "WHERE brand='x'"},
    };
    for (const auto& [in, out] : cases) {
        // The function edits its argument in place, so every row works on a fresh copy.
        QString s = u8(in);
        TrimWhereClauseEnd(s);
        EXPECT_EQ(s, u8(out)) << in;
    }
}

TEST(SqlClauses, SelectListAndSingleSelect)
{
    // The list is split into words and not into columns: the alias keyword comes out as an entry
    // of its own, and b AS c yields the three entries b, AS and c.
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT a, b AS c FROM t")), u8("a,b,AS,c"));
    // A star names no fields, so the result is empty; a caller cannot take the empty list to mean
    // that nothing is selected.
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT * FROM t")), QString());
    // DISTINCT, the qualifier t. and the commented-out x all disappear, leaving the bare field
    // names.
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT DISTINCT t.docid,name/*,x*/ FROM t")), u8("docid,name"));
    // The list may also end with the statement, without a FROM.
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT a")), u8("a"));

    // The word SELECT inside a quoted text is not counted as a second select.
    EXPECT_TRUE(IsSingleSelect(u8("SELECT * FROM t WHERE a='SELECT'")));
    // Also true for a statement with no SELECT at all: the answer is "not more than one", so it
    // does not prove that the text is a query.
    EXPECT_TRUE(IsSingleSelect(u8("UPDATE t SET a=1")));
    // A sub-select counts just as a UNION does in the next line.
    EXPECT_FALSE(IsSingleSelect(u8("SELECT * FROM t WHERE a IN (SELECT a FROM u)")));
    EXPECT_FALSE(IsSingleSelect(u8("SELECT a FROM t UNION SELECT a FROM u")));
}

TEST(SqlGuards, ScanSqlForDestructive)
{
    struct Case {
        const char* sql;
        // Flags are independent of each other: DELETE FROM t; UPDATE u SET a=1 sets both del and
        // update, because the scan goes on past the first statement.
        bool drop, del, update;
    };
    // The scan errs on the side of reporting: a verb inside a quoted text counts, so name='update'
    // sets the update flag on a plain query. Comments are left out, and a verb must be a whole
    // word, so dropped and deleted set nothing. TRUNCATE is reported as drop, and the UPDATE of
    // FOR UPDATE is ignored because it locks rows and changes none.
    const Case cases[] = {
        {"SELECT * FROM t WHERE name='update'", false, false, true},
        {"SELECT * FROM t WHERE name='Drop'", true, false, false},
        {"drop table t", true, false, false},
        {"TRUNCATE TABLE t", true, false, false},
        {"DELETE FROM t; UPDATE u SET a=1", false, true, true},
        {"SELECT dropped, deleted FROM t /* drop */", false, false, false},
        {"SELECT * FROM t FOR UPDATE", false, false, false},
    };
    for (const Case& c : cases) {
        // All three flags are compared for every row, so a flag raised by mistake fails the test
        // as well as a missing one.
        const TDestructiveFlags f = ScanSqlForDestructive(u8(c.sql));
        EXPECT_EQ(f.drop, c.drop) << c.sql;
        EXPECT_EQ(f.del, c.del) << c.sql;
        EXPECT_EQ(f.update, c.update) << c.sql;
    }
}

TEST(SqlGuards, IsMultiTableSelect)
{
    // A table followed by its full-text companion, the same name with fts added in any case, still
    // counts as one table. The order matters: documentfts, document is reported as two. An alias,
    // quotes or the prefix main. do not make a second table. Where no plain table name follows
    // FROM, as in SELECT 1 or a sub-select in brackets, the answer is true, so a caller that wants
    // exactly one table refuses these too.
    const std::pair<const char*, bool> cases[] = {
        {"SELECT * FROM document", false},
        {"SELECT * FROM document d WHERE d.docid=1", false},
        {"SELECT * FROM document, documentfts WHERE documentfts MATCH 'x'", false},
        {"SELECT * FROM DocArch ,DocArchFts", false},
        {"SELECT * FROM document, contact", true},
        {"SELECT * FROM document,contact", true},
        {"SELECT * FROM document, documentfts, contact", true},
        {"SELECT * FROM documentfts, document", true},
        // A comma after more blanks, a line break or a comment is still a second table.
        {"SELECT * FROM document  , contact", true},
        {"SELECT * FROM document\n, contact", true},
        {"SELECT * FROM document/**/,contact", true},
        {"SELECT * FROM document d inner join contact c ON d.a=c.a", true},
        {"SELECT * FROM document JOIN contact ON 1=1", true},
        {"SELECT * FROM document LEFT OUTER JOIN contact ON 1=1", true},
        {"SELECT * FROM document d, contact c", true},
        {"SELECT 1", true},
        {"SELECT * FROM (SELECT * FROM document)", true},
        {"SELECT * FROM \"document\" WHERE a=1", false},
        {"SELECT * FROM main.document WHERE a=1", false},
        {"SELECT * FROM document AS d WHERE d.docid=1", false},
        {"SELECT * FROM document AS d, contact", true},
    };
    for (const auto& [sql, multi] : cases)
        EXPECT_EQ(IsMultiTableSelect(u8(sql)), multi) << sql;
}

// The statement's own verb is its first word after any WITH prefix, never a verb word inside it.
TEST(SqlGuards, ReadSqlStatementKind)
{
    struct Case {
        const char* sql;
        // Decides how quoted names are read; the backticks around e belong to MySQL, so that row
        // is given with the MySQL dialect.
        TSqlDialect dialect;
        const char* verb;
        // The verb with the kind of object it acts on, such as CREATE TRIGGER; for UPDATE and
        // DELETE it equals the verb.
        const char* construct;
        // Index in the original text, counted from 0, with the WITH prefix included. In the MySQL
        // row the prefix and the blank after it take 47 characters, so DELETE starts at 47.
        int verbStart;
    };
    // The DELETE in the trigger's body and the SELECT after CREATE TABLE k AS do not change the
    // verb. A text holding nothing but a comment gives empty strings and position 0, so a position
    // of 0 alone does not show that a verb was found.
    const Case cases[] = {
        {"update document SET a=1", TSqlDialect::Standard, "UPDATE", "UPDATE", 0},
        {"CREATE TRIGGER t AFTER UPDATE ON document BEGIN DELETE FROM x; END", TSqlDialect::Standard, "CREATE",
         "CREATE TRIGGER", 0},
        {"CREATE TABLE k AS SELECT * FROM document", TSqlDialect::Standard, "CREATE", "CREATE TABLE", 0},
        {"WITH d AS (SELECT 1 FROM t), `e` AS (SELECT 2) DELETE FROM t", TSqlDialect::MySQL, "DELETE", "DELETE", 47},
        {"WITH \"u\" (a) AS (SELECT 1) CREATE VIEW v AS SELECT 1", TSqlDialect::Firebird, "CREATE", "CREATE VIEW",
         27},
        // A prefix that does not read to its end leaves WITH as the verb.
        {"WITH d (SELECT 1) UPDATE t SET a=1", TSqlDialect::Standard, "WITH", "WITH", 0},
        {"  /* nur */ ", TSqlDialect::Standard, "", "", 0},
    };
    for (const Case& c : cases) {
        const TSqlStatementKind kind = ReadSqlStatementKind(u8(c.sql), c.dialect);
        EXPECT_EQ(kind.verb, u8(c.verb)) << c.sql;
        EXPECT_EQ(kind.construct, u8(c.construct)) << c.sql;
        EXPECT_EQ(kind.verbStart, c.verbStart) << c.sql;
    }
}

// One table of statements typed by users and scripts, hostile ones included. Every statement is
// checked as each engine would receive it; the accepted ones that SQLite parses run against a
// database holding the view's table, its full-text companion and the protected table, and must
// leave the protected table as it was.
TEST(SqlGuards, CheckSqlTableAccess)
{
    struct Case {
        const char* sql;
        // The view's table, the one table the statement may use besides its full-text companion;
        // empty lifts that limit and leaves the other checks in force.
        const char* allowed;
        // With false, a statement over several tables is refused even if no view table is set; the
        // companion does not count as a second one.
        bool allowMulti;
        const char* error;  // empty: passes
        bool runs = false;  // accepted and run on SQLite
        const char* protectedTable = "docarch";
    };
    const char* multi = "Multi Table Query ist nicht zulässig";
    const char* second = "Mehrere SQL-Anweisungen in einem Text sind nicht zulässig.";
    // The view name in this text has to match the one the loop passes to CheckSqlTableAccess, or
    // each row expecting this message fails.
    const auto notInView = [](const char* table) {
        return "Die Tabelle " + std::string(table) + " darf in der Ansicht \"Archivierte Dokumente\" nicht verwendet werden.";
    };
    // Kept as named strings because the rows store their c_str() pointers; a temporary would be
    // gone before the loop reads the message.
    const std::string contactNotInView = notInView("contact");
    // This message repeats the name with its qualifier, whereas the one for the protected table
    // drops it: UPDATE main.docarch is reported as UPDATE docarch.
    const std::string mainContactNotInView = notInView("main.contact");
    const std::string docarchNotInView = notInView("docarch");
    // Each row expects one message, so the table also fixes which check answers first. A second
    // statement is reported before the tables are looked at: DELETE FROM document; DELETE FROM
    // docarch gives the message about several statements. The join of document and contact gives
    // the multi-table message while allowMulti is false, and the message about contact once it is
    // true and document is the view's table. A write to the protected table is named as such even
    // where several tables are not allowed.
    const Case cases[] = {
        // UPDATE of the protected table, however it is written
        {"UPDATE docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"update DOCARCH set a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE main.docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE dbo.[docarch] SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE `docarch` SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"/* x */ UPDATE /* y */ docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE IGNORE docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE TOP (5) docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE OR REPLACE docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE document, docarch SET docarch.a=1", "", true, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE document d JOIN docarch a ON d.docid=a.docid SET a.a=1", "", true, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE a SET a=1 FROM document d JOIN docarch a ON d.docid=a.docid", "", true,
         "UPDATE docarch ist nicht zulässig"},
        {"WITH x AS (SELECT 1) UPDATE docarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        {"UPDATE OR INSERT INTO docarch (docid) VALUES (9) MATCHING (docid)", "", false,
         "UPDATE docarch ist nicht zulässig"},
        // a named part of WITH may carry a verb's name, a column list and MATERIALIZED
        {"WITH replace AS (SELECT 1) DELETE FROM docarch", "", true, "DELETE docarch ist nicht zulässig"},
        {"WITH update AS (SELECT 1), delete (n) AS NOT MATERIALIZED (SELECT 2) UPDATE docarch SET a=1", "", true,
         "UPDATE docarch ist nicht zulässig"},
        {"WITH RECURSIVE insert (n) AS MATERIALIZED (SELECT 1) DELETE FROM docarch WHERE docid IN (SELECT n FROM insert)",
         "", true, "DELETE docarch ist nicht zulässig"},
        {"WITH \"replace\" AS (SELECT 1) /* , */ , x AS (SELECT 2) REPLACE INTO docarch VALUES (1, 'x', 1, 1)", "", true,
         "REPLACE docarch ist nicht zulässig"},
        {"WITH replace AS (SELECT 9 AS n) DELETE FROM document WHERE docid IN (SELECT n FROM replace)", "", false, "",
         true},
        // the other writing statements
        {"INSERT OR REPLACE INTO docarch SELECT * FROM document", "document", false, "INSERT docarch ist nicht zulässig"},
        {"INSERT INTO main.\"docarch\" (docid) VALUES (3)", "", false, "INSERT docarch ist nicht zulässig"},
        {"REPLACE INTO docarch VALUES (1, 'x', 1, 1)", "", false, "REPLACE docarch ist nicht zulässig"},
        {"MERGE INTO docarch t USING document s ON t.docid=s.docid WHEN MATCHED THEN UPDATE SET a=1", "", true,
         "MERGE docarch ist nicht zulässig"},
        {"DELETE FROM docarch WHERE docid=1", "document", false, "DELETE docarch ist nicht zulässig"},
        {"DELETE a FROM docarch a JOIN document d ON a.docid=d.docid", "", true, "DELETE docarch ist nicht zulässig"},
        {"DELETE docarch WHERE docid=1", "", false, "DELETE docarch ist nicht zulässig"},
        // the rows a statement hands on through OUTPUT ... INTO land in that table
        {"DELETE FROM document OUTPUT deleted.docid INTO docarch (docid) WHERE docid=1", "", true,
         "DELETE docarch ist nicht zulässig"},
        {"UPDATE document SET a=1 OUTPUT inserted.* INTO dbo.[docarch]", "document", false,
         "UPDATE docarch ist nicht zulässig"},
        {"INSERT INTO document (docid) OUTPUT (inserted.docid) INTO docarch (docid) VALUES (4)", "", true,
         "INSERT docarch ist nicht zulässig"},
        {"MERGE INTO document t USING contact s ON t.docid=s.id WHEN MATCHED THEN DELETE OUTPUT deleted.* INTO docarch",
         "", true, "MERGE docarch ist nicht zulässig"},
        {"DELETE FROM document OUTPUT deleted.docid INTO contact (id)", "document", true, contactNotInView.c_str()},
        // a named part of WITH that reads the table stands for it on some engines
        {"WITH c AS (SELECT * FROM docarch) DELETE FROM c", "", true, "DELETE docarch ist nicht zulässig"},
        {"ALTER TABLE docarch ADD COLUMN z INTEGER", "", false, "ALTER TABLE docarch ist nicht zulässig"},
        {"CREATE INDEX i ON docarch (name)", "", false, "CREATE INDEX docarch ist nicht zulässig"},
        {"CREATE TEMP TABLE docarch (x INTEGER)", "", false, "CREATE TABLE docarch ist nicht zulässig"},
        {"DROP TABLE docarch", "", false, "DROP TABLE docarch ist nicht zulässig"},
        {"CREATE TRIGGER t AFTER INSERT ON document BEGIN DELETE FROM docarch; END", "", false,
         "CREATE TRIGGER docarch ist nicht zulässig"},
        {"CREATE PROCEDURE p AS BEGIN EXEC('DELETE FROM ' + 'docarch'); END", "", false,
         "CREATE PROCEDURE docarch ist nicht zulässig"},
        {"EXECUTE BLOCK AS BEGIN UPDATE docarch SET a=1; END", "", false, "EXECUTE BLOCK docarch ist nicht zulässig"},
        // statements built or routines called at run time could write any table
        {"PREPARE s FROM @q", "", true, "PREPARE ist nicht zulässig"},
        {"EXECUTE s USING @a", "", true, "EXECUTE ist nicht zulässig"},
        {"EXEC('UPDATE doc' + 'arch SET a=1')", "", true, "EXEC ist nicht zulässig"},
        {"EXEC sp_executesql N'DELETE FROM doc' + N'arch'", "", true, "EXEC ist nicht zulässig"},
        {"sp_executesql N'DELETE FROM doc' + N'arch'", "", true, "SP_EXECUTESQL ist nicht zulässig"},
        {"EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'UPDATE doc' || 'arch SET a=1'; END", "", true,
         "EXECUTE STATEMENT ist nicht zulässig"},
        {"CREATE TRIGGER t AFTER INSERT ON document BEGIN EXECUTE STATEMENT 'DELETE FROM doc' || 'arch'; END", "",
         true, "EXECUTE STATEMENT ist nicht zulässig"},
        {"CREATE PROCEDURE p AS EXEC('DELETE FROM doc' + 'arch')", "", true, "EXEC ist nicht zulässig"},
        {"EXECUTE PROCEDURE p", "", true, "EXECUTE PROCEDURE ist nicht zulässig"},
        {"call p()", "", true, "CALL ist nicht zulässig"},
        {"EXECUTE BLOCK AS BEGIN UPDATE document SET a=1; END", "", true, ""},
        // SQLite's ways around the statement: its settings, other database files, its catalog
        {"PRAGMA writable_schema=ON", "", true, "PRAGMA ist nicht zulässig"},
        {"ATTACH DATABASE '/tmp/x.db' AS x", "", true, "ATTACH ist nicht zulässig"},
        {"DETACH x", "", true, "DETACH ist nicht zulässig"},
        {"VACUUM INTO '/tmp/copy.db'", "", true, "VACUUM ist nicht zulässig"},
        {"PRAGMA table_info(document)", "", true, "", true, ""},
        {"UPDATE sqlite_master SET sql='x' WHERE name='docarch'", "", true, "UPDATE sqlite_master ist nicht zulässig",
         false, ""},
        {"DELETE FROM main.sqlite_schema WHERE name='i'", "", true, "DELETE sqlite_schema ist nicht zulässig"},
        {"SELECT name FROM sqlite_master", "", true, "", true},
        {"CALL p()", "", true, "", false, ""},
        // the protected table named where nothing is written to it
        {"UPDATE /* docarch */ document SET name='docarch' WHERE a=1 -- docarch", "", false, "", true},
        {"UPDATE document SET a=(SELECT MAX(a) FROM docarch)", "", false, "", true},
        {"INSERT INTO document (docid, name) VALUES (5, 'docarch')", "document", false, "", true},
        {"SELECT * FROM docarch", "", false, "", true},
        // the view's table
        {"UPDATE document SET a=1", "document", false, "", true},
        {"UPDATE contact SET a=1", "document", false, contactNotInView.c_str()},
        {"UPDATE document d JOIN contact c ON d.a=c.a SET d.x=1", "", false, multi},
        {"UPDATE document d JOIN contact c ON d.a=c.a SET d.x=1", "document", true, contactNotInView.c_str()},
        {"INSERT INTO document (docid) VALUES (8)", "document", false, "", true},
        {"INSERT OR REPLACE INTO document (docid, name) VALUES (6, 'x')", "document", false, "", true},
        {"REPLACE INTO document (docid, name) VALUES (7, 'x')", "document", false, "", true},
        {"INSERT INTO document SELECT * FROM document WHERE docid=5", "document", false, "", true},
        {"INSERT INTO contact (id) VALUES (1)", "document", false, contactNotInView.c_str()},
        {"INSERT INTO document (docid) SELECT id FROM contact", "document", false, multi},
        {"INSERT INTO document (docid) SELECT id FROM contact", "document", true, contactNotInView.c_str()},
        {"DELETE FROM main.document WHERE docid=1", "document", false, "", true},
        {"DELETE FROM document WHERE docid=1;", "document", false, "", true},
        {"DELETE FROM document WHERE docid=1; -- done\n/* end */", "document", false, "", true},
        {"WITH k AS (SELECT docid FROM document) DELETE FROM document WHERE docid IN (SELECT docid FROM k)", "", false,
         "", true},
        {"SELECT * FROM document, documentfts WHERE a=1", "", false, "", true},
        {"SELECT * FROM document, contact", "", false, multi},
        {"SELECT * FROM document, contact", "", true, "", true},
        {"SELECT * FROM document WHERE name='a;b'", "", false, "", true},
        {"DROP TABLE contact", "document", true, "DROP TABLE ist nicht zulässig"},
        // a statement without any table is no query over several tables
        {"CREATE TABLE scratch (x INTEGER)", "", false, "", true},
        {"DROP TABLE scratch", "", false, "", true},
        {"SELECT 1", "", false, "", true},
        {"SELECT * FROM document AS d WHERE d.docid=1", "document", false, "", true},
        // sub-selects and unions read the view's table or its full-text companion only
        {"UPDATE document SET a=(SELECT MAX(a) FROM docarch)", "document", false, docarchNotInView.c_str()},
        {"DELETE FROM document WHERE docid IN (SELECT docid FROM documentfts WHERE documentfts MATCH 'x')", "document",
         false, "", true},
        {"DELETE FROM document WHERE docid IN (SELECT docid FROM document WHERE a IN (SELECT a FROM (contact)))",
         "document", false, contactNotInView.c_str()},
        {"UPDATE document SET a=(SELECT a FROM main.contact)", "document", false, mainContactNotInView.c_str()},
        {"INSERT INTO document (docid) VALUES ((SELECT MAX(docid) FROM docarch))", "document", false,
         docarchNotInView.c_str()},
        {"SELECT name FROM document UNION SELECT name FROM docarch", "document", false, docarchNotInView.c_str()},
        {"(SELECT docid FROM document) UNION (SELECT docid FROM docarch)", "document", false, docarchNotInView.c_str()},
        {"SELECT docid FROM document UNION ALL SELECT docid FROM documentfts", "document", false, "", true},
        {"SELECT * FROM document WHERE docid IN (TABLE docarch)", "document", false, docarchNotInView.c_str()},
        {"DELETE FROM document WHERE docid IN (SELECT d.docid FROM document d JOIN docarch a ON a.docid=d.docid)",
         "document", false, docarchNotInView.c_str()},
        // texts an engine reads differently: MySQL's backslash escapes and "#" comments, Firebird's
        // q'<...>' quotes
        {"DELETE FROM document WHERE name='\\'' OR docid IN (SELECT docid FROM docarch) -- '", "document", false,
         docarchNotInView.c_str()},
        {"DELETE FROM document # x\nWHERE docid IN (SELECT docid FROM docarch)", "document", false,
         docarchNotInView.c_str()},
        {"DELETE FROM document WHERE name=q'<'>' OR docid IN (SELECT docid FROM docarch) OR name=q'<'>'", "document",
         false, docarchNotInView.c_str()},
        {"UPDATE #x\ndocarch SET a=1", "", false, "UPDATE docarch ist nicht zulässig"},
        // a text that no engine would run is not let through unread
        {"UPDATE docarch SET a=1 {d bogus}", "", true, "Ungültige Escape-Sequenz \"{d bogus}\" im SQL-Text."},
        {"SELECT * FROM document WHERE name = '{d bogus}'", "", true, "", true},
        {"SELECT * FROM document WHERE a='\\'';DROP TABLE docarch; -- '", "", false, second},
        // one statement at a time
        {"DELETE FROM document; DELETE FROM docarch", "document", false, second},
        {"SELECT * FROM document; /* c */ UPDATE docarch SET a=1", "", false, second},
    };

    // Declared before the connection, so the connection is destroyed first and the folder with its
    // files afterwards.
    QTemporaryDir dir;
    TFDConnection db;
    // Without a working connection the rest means nothing, so the test stops here.
    ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, db));
    db.Open();
    // document and docarch have the same four columns, which lets SELECT * and the VALUES lists of
    // the rows fit. documentfts must be a real full-text table, since an accepted row uses MATCH
    // on it. No table has a key, so repeated docid values do not make an INSERT fail.
    for (const char* sql :
         {"CREATE TABLE document (docid INTEGER, name VARCHAR(40), a INTEGER, x INTEGER)",
          "CREATE VIRTUAL TABLE documentfts USING fts4(content)",
          "CREATE TABLE docarch (docid INTEGER, name VARCHAR(40), a INTEGER, x INTEGER)",
          "CREATE TABLE contact (id INTEGER, a INTEGER, name VARCHAR(40))",
          "INSERT INTO document VALUES (1, 'neu', 1, 1)", "INSERT INTO docarch VALUES (1, 'alt', 1, 1)",
          "INSERT INTO docarch VALUES (2, 'alt', 2, 2)"})
        db.ExecSQL(QString::fromUtf8(sql));
    // Folds the protected rows into one string, here 1alt11 and 2alt22 joined by a semicolon, so
    // one comparison shows a changed value or a lost row.
    const QString archived = QStringLiteral("SELECT group_concat(docid || name || a || x, ';') FROM docarch");
    // Taken after the setup and before the first case; every later comparison refers to this
    // state.
    const QString before = db.ExecSQLScalar(archived).toString();

    // The database is not reset between cases. DROP TABLE scratch works because the row before it
    // created that table, so such rows must keep their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Starts empty for each case; staying empty means that the statement was accepted.
        QString message;
        try {
            // Refuses by throwing EZeError and accepts by returning, so the catch below turns a
            // refusal into a text that can be compared.
            CheckSqlTableAccess(u8(c.sql), u8(c.allowed), u8("Archivierte Dokumente"), u8(c.protectedTable),
                                c.allowMulti);
        } catch (const EZeError& e) {
            message = e.message();
        }
        // Compared as std::string, which checks the characters against the C string of the row and
        // prints both texts readably on failure.
        EXPECT_EQ(message.toStdString(), c.error);
        // Accepted rows meant for other engines, such as CALL p() or EXECUTE BLOCK, have runs
        // unset, because SQLite cannot parse them. A row that is refused against expectation is
        // not run either.
        if (c.runs && message.isEmpty()) {
            EXPECT_NO_THROW(db.ExecSQL(u8(c.sql)));
            // Checked after each statement and not once at the end, so the trace names the
            // statement that changed the table.
            EXPECT_EQ(db.ExecSQLScalar(archived).toString(), before);
        }
    }
}

TEST(SqlEngineDetection, DriverFromDriverName)
{
    // The short names are fixed words, not product names: FB stands for the Firebird server
    // driver. Ora gives dbdOther, a driver that is named but has no value of its own, while an
    // empty name gives dbdUnknown.
    const std::pair<const char*, TDBDriver> cases[] = {
        {"MSAcc", dbdAccess}, {"sqlite", dbdSQLite}, {"FB", dbdFBSrv}, {"mssql", dbdMSSQL},
        {"MySQL", dbdMySQL}, {"Ora", dbdOther}, {"", dbdUnknown},
    };
    for (const auto& [name, driver] : cases)
        EXPECT_EQ(DriverFromDriverName(u8(name)), driver) << name;
}

TEST(SqlEngineDetection, ConnectionStrings)
{
    struct Case {
        const char* text;
        TDBDriver driver;
        // Which key supplies the name depends on the driver, so this is checked together with it;
        // empty means that the string names no database.
        const char* database;
    };
    // For SQLOLEDB the database is Initial Catalog and Data Source is just the server; for Jet it
    // is the file in Data Source. A MySQL string with a Data Source alone therefore gives no
    // database. A quoted value may contain a semicolon: "orcl;eu" stays whole and loses its
    // quotes. Without a Provider the driver is unknown, and Data Source is not taken as a
    // database.
    const Case cases[] = {
        {"Provider = SQLOLEDB.1;Initial Catalog = Archiv;Data Source=srv", dbdMSSQL, "Archiv"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Daten\\archiv.mdb", dbdAccess, "C:\\Daten\\archiv.mdb"},
        {"Provider=MSDataShape.1;Data Source=x.mdb", dbdAccess, "x.mdb"},
        {"Provider=MySQLProv;Data Source=db1", dbdMySQL, ""},
        {"Provider=OraOLEDB.Oracle;Data Source=\"orcl;eu\"", dbdOther, "orcl;eu"},
        {"Data Source=x", dbdUnknown, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriverFromConnectionString(u8(c.text)), c.driver) << c.text;
        EXPECT_EQ(ConnectionStringDatabase(u8(c.text)), u8(c.database)) << c.text;
    }
    // Has blanks around one equals sign and keys of several words, to show that neither disturbs
    // the lookup.
    const QString s = u8("Provider=SQLOLEDB.1;Persist Security Info=False;User ID = sa;Initial Catalog=Archiv");
    // Keys are found regardless of case, and the blanks around the equals sign do not become part
    // of the value.
    EXPECT_EQ(ConnectionStringValue(u8("user id"), s), u8("sa"));
    EXPECT_EQ(ConnectionStringValue(u8("PERSIST SECURITY INFO"), s), u8("False"));
    // A key that does not occur gives an empty string and no error.
    EXPECT_EQ(ConnectionStringValue(u8("password"), s), QString());
}

}  // namespace
}  // namespace zv
