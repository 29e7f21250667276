#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/engine_backend.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

TEST(MySqlMode, FlagsThatChangeQuotingAreDropped)
{
    struct Case {
        const char* mode;
        const char* kept;
    };
    const Case cases[] = {
        {"STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION", "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"},
        {"NO_BACKSLASH_ESCAPES", ""},
        {"ANSI_QUOTES,STRICT_ALL_TABLES,no_backslash_escapes", "STRICT_ALL_TABLES"},
        {"REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI", "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(da::MySqlModeForLiterals(QString::fromLatin1(c.mode)), QString::fromLatin1(c.kept)) << c.mode;
}

// A server whose mode reads backslashes and double quotes otherwise still gets the literals the
// program writes as they are meant: each connection drops those flags for its session.
TEST(DataAccessMariaDB, SessionReadsLiteralsAsTheProgramWritesThem)
{
    QTemporaryDir dir;
    TFDConnection admin;
    ASSERT_TRUE(test::setUpConnection(test::Engine::MariaDB, dir, admin));
    admin.Open();
    const QString global = admin.ExecSQLScalar(QStringLiteral("SELECT @@GLOBAL.sql_mode")).toString();
    admin.ExecSQL(QStringLiteral("SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES,ANSI_QUOTES'"));
    struct Restore {
        TFDConnection& c;
        QString mode;
        ~Restore() { c.ExecSQL(QStringLiteral("SET GLOBAL sql_mode = :m"), {mode.isEmpty() ? QStringLiteral("") : mode}); }
    } restore{admin, global};

    TFDConnection c;
    c.Params().SetText(admin.Params().Text());
    c.Open();
    const QString session = c.ExecSQLScalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString();
    EXPECT_FALSE(session.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"))) << session.toStdString();
    EXPECT_FALSE(session.contains(QStringLiteral("ANSI_QUOTES"))) << session.toStdString();
    // 'a\'b' is one text with a quote only when backslashes escape.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT 'a\\'b'")).toString(), QStringLiteral("a'b"));
    c.Close();
    test::cleanUp(test::Engine::MariaDB, admin);
}

}  // namespace
}  // namespace zv
