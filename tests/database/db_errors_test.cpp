/*
 * Checks that messages made from a failed statement carry none of its values. Two tables test the
 * cutting of the statement and of the engine's text separately, and an EDatabaseError then shows
 * both at work in one message.
 */
#include <gtest/gtest.h>

#include "database/dataaccess/db_errors.h"

namespace zv {
namespace {

// What an engine error shows of the statement: its first words up to a literal, and the
// engine's text without the part where the engine quotes the statement from the error onward.
TEST(DbErrors, NoValueOfTheStatementReachesTheMessage)
{
    struct HeadCase {
        const char* statement;
        const char* head;
    };
    // Runs of white space shrink to one space. A quote, a placeholder, a number, a brace or a
    // comment ends the head, while the digit in the name t2 does not. The last case has no literal
    // and is cut at 40 characters.
    const HeadCase heads[] = {
        {"SELECT  *\n FROM docs WHERE name = 'geheim'", "SELECT * FROM docs WHERE name ="},
        {"UPDATE users SET pass = ? WHERE id = 7", "UPDATE users SET pass ="},
        {"DELETE FROM t2 WHERE id = 42", "DELETE FROM t2 WHERE id ="},
        {"INSERT INTO log VALUES ({d '2024-01-01'})", "INSERT INTO log VALUES ("},
        {"SELECT a FROM b -- 'x'", "SELECT a FROM b"},
        {"SELECT verylongcolumnname, anotherlongcolumnname FROM t", "SELECT verylongcolumnname, anotherlongco"},
    };
    for (const HeadCase& c : heads)
        EXPECT_EQ(StatementHead(QString::fromUtf8(c.statement)), QString::fromUtf8(c.head)) << c.statement;

    struct TextCase {
        const char* engine;
        const char* shown;
    };
    const TextCase texts[] = {
        {"MySQL: You have an error in your SQL syntax; check the manual that corresponds to your MariaDB "
         "server version for the right syntax to use near 'geheim' x' at line 1",
         "MySQL: You have an error in your SQL syntax; check the manual that corresponds to your MariaDB "
         "server version for the right syntax to use near … at line 1"},
        {"SQLite: near \"geheim\": syntax error", "SQLite: near …: syntax error"},
        {"SQLite: unrecognized token: \"'geheim\"", "SQLite: unrecognized token: …"},
        {"SQLite: no such table: docs", "SQLite: no such table: docs"},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(EngineTextWithoutStatement(QString::fromUtf8(c.engine)), QString::fromUtf8(c.shown)) << c.engine;

    // Described changes what message() shows; EngineMessage() keeps the engine's full text, value
    // included. Once described, the error reports that it can't be described again.
    const EDatabaseError e = EDatabaseError::FromEngine(QStringLiteral("SQLite: near \"geheim\": syntax error"),
                                                        EDatabaseError::Kind::General, 1)
                                 .Described(QString(), QStringLiteral("SELECT * FROM docs WHERE x = 'geheim' geheim"));
    EXPECT_EQ(e.message(), QStringLiteral("Fehler beim Ausführen von \"SELECT * FROM docs WHERE x =…\": "
                                          "SQLite: near …: syntax error"));
    EXPECT_EQ(e.EngineMessage(), QStringLiteral("SQLite: near \"geheim\": syntax error"));
    EXPECT_FALSE(e.CanDescribe());
}

}  // namespace
}  // namespace zv
