/*
 * Checks the helpers that turn values, fields and names into SQL, first as plain string functions
 * and then against a small SQLite database. A value passes through escaping, quoting and the
 * building of a condition, and some of the resulting conditions are also executed. Text for other
 * engines is only compared, since the connection here is SQLite. The quote character is
 * process-wide state, so tests that change it hold a guard that puts it back. The database tests
 * each start from a fresh file with the same three rows, and their expected counts rest on those
 * rows. The table choice is answered from a script that must be filled before the call.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/sql_helpers.h"
#include "foundation/sql_quote_char.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Restores the process-wide quote character after a test changed it.
class QuoteCharGuard {
public:
    QuoteCharGuard() : m_saved(SqlQuoteChar()) {}
    // Running in the destructor, the reset also happens when a test leaves early through a fatal
    // assertion or an exception.
    ~QuoteCharGuard() { SetSqlQuoteChar(m_saved); }

private:
    QChar m_saved;
};

TEST(SqlLiterals, QuotedSqlStrDoublesQuoteCharAndMySqlBackslashes)
{
    struct Case {
        char16_t quote;
        TDBDriver driver;
        const char* text;
        const char* expected;
    };
    // Only the active quote character is doubled: a'b stays as it is when the quote is a double
    // quote. Backslashes are doubled for MySQL alone. The C++ source doubles them once more, so
    // the MySQL case "C:\\a" means the text C:\a becoming 'C:\\a'.
    const Case cases[] = {
        {u'\'', dbdSQLite, "O'Neil", "'O''Neil'"},
        {u'\'', dbdSQLite, "", "''"},
        {u'\'', dbdSQLite, "a'b", "'a''b'"},
        {u'"', dbdSQLite, "a'b", "\"a'b\""},
        {u'"', dbdFBSrv, "a\"b", "\"a\"\"b\""},
        {u'\'', dbdSQLite, "C:\\a", "'C:\\a'"},
        {u'\'', dbdFBSrv, "C:\\a", "'C:\\a'"},
        {u'\'', dbdMySQL, "C:\\a", "'C:\\\\a'"},
        // A backslash before the closing quote can no longer swallow it.
        {u'\'', dbdMySQL, "x\\", "'x\\\\'"},
        {u'\'', dbdMySQL, "x\\'; DROP", "'x\\\\''; DROP'"},
    };
    // Has to exist before the loop, as each round sets its own quote character.
    QuoteCharGuard guard;
    for (const Case& c : cases) {
        SetSqlQuoteChar(QChar(c.quote));
        EXPECT_EQ(QuotedSqlStr(QString::fromUtf8(c.text), c.driver), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(SqlLiterals, EscapeSqlLiteralByUseAndEngine)
{
    struct Case {
        TDBDriver driver;
        bool like;
        const char* text;
        const char* expected;
    };
    // With like set, "&" becomes the one-character wildcard "_", so "R&&" gives "R__", but an "&"
    // between spaces stays. MSSQL patterns also get "[" and "^" wrapped in brackets, while "]"
    // needs nothing. For MySQL a backslash is doubled only in patterns, because quoting doubles it
    // again later. The wildcard "%" passes through in each mode.
    const Case cases[] = {
        // "!" is never doubled: "Hallo!" must find "Hallo!".
        {dbdSQLite, false, "Hallo!", "Hallo!"},
        {dbdSQLite, false, "A\\!B", "A\\!B"},
        {dbdSQLite, false, "R&D", "R&D"},
        {dbdSQLite, true, "R&D", "R_D"},
        {dbdSQLite, true, "R & D", "R & D"},
        {dbdSQLite, true, "R&&", "R__"},
        {dbdSQLite, true, "A!B%", "A!B%"},
        {dbdMSSQL, true, "[x]^", "[[]x][^]"},
        {dbdMSSQL, false, "[x]^", "[x]^"},
        {dbdSQLite, true, "[x]^", "[x]^"},
        {dbdFBSrv, true, "[x]^", "[x]^"},
        {dbdMySQL, true, "[x]^", "[x]^"},
        {dbdMySQL, false, "C:\\a", "C:\\a"},
        {dbdMySQL, true, "C:\\a", "C:\\\\a"},
        {dbdSQLite, true, "C:\\a", "C:\\a"},
    };
    for (const Case& c : cases) {
        // EscapeSqlLiteral changes its argument in place, so each case works on its own copy.
        QString text = QString::fromUtf8(c.text);
        EscapeSqlLiteral(text, c.like, c.driver);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text << " like=" << c.like << " driver=" << c.driver;
    }
}

TEST(SqlLiterals, EscapeThenQuoteOnMySqlGivesTwoAndFourBackslashes)
{
    QuoteCharGuard guard;
    SetSqlQuoteChar(u'\'');
    QString plain = QStringLiteral("C:\\a");
    // Escaping comes first, quoting second. The plain text keeps its one backslash here and gets
    // two from quoting.
    EscapeSqlLiteral(plain, false, dbdMySQL);
    EXPECT_EQ(QuotedSqlStr(plain, dbdMySQL), QStringLiteral("'C:\\\\a'"));
    QString like = QStringLiteral("C:\\a");
    // In a pattern, escaping makes two backslashes and quoting makes four. MySQL's string parser
    // reduces them to two, and LIKE then reads those two as one literal backslash.
    EscapeSqlLiteral(like, true, dbdMySQL);
    EXPECT_EQ(QuotedSqlStr(like, dbdMySQL), QStringLiteral("'C:\\\\\\\\a'"));
}

TEST(SqlLiterals, BoolFlagAndDateLiteral)
{
    // The second argument asks for the surrounding quotes: the bare flag is T, the quoted one 'F'.
    EXPECT_EQ(BoolToSqlFlag(true, false), QStringLiteral("T"));
    EXPECT_EQ(BoolToSqlFlag(false, true), QStringLiteral("'F'"));
    // The time of day is dropped, not rounded: 23:59:58 still gives the 5th. Month and day are
    // padded to two digits.
    EXPECT_EQ(SqlDateLiteral(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58))), QStringLiteral("{d 2024-03-05}"));
}

TEST(SqlNames, IsValidSqlName)
{
    struct Case {
        const char* name;
        bool valid;
    };
    // A name may start with a letter or an underscore, and digits are accepted after that. Empty
    // text, a leading digit, a hyphen, a space and the non-ASCII "ß" are refused.
    const Case cases[] = {
        {"", false}, {"1abc", false}, {"doc-nr", false}, {"doc nr", false}, {"straße", false},
        {"_a1", true}, {"docid", true}, {"A_b_9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidSqlName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(SqlNames, OemUmlautsToAnsiRepairsEveryLetter)
{
    // Eight misread characters each become one letter in the same order, while the space and the x
    // pass unchanged, so the text keeps its length of ten.
    const QString oem = QString::fromUtf8("\u201E\u201D\u0081\u017D\u2122\u0161\u00E1\u009D x");
    EXPECT_EQ(OemUmlautsToAnsi(oem), QString::fromUtf8("äöüÄÖÜßØ x"));
}

TEST(SqlFieldTests, ClassifyByTypeAndSize)
{
    struct Case {
        TFieldType type;
        int size;
        bool text, memo, dateOrTime, dateTime, numeric, numericWithDates;
    };
    // Strings count as text only from size 2 on, so a one-character flag column does not. Memos
    // are text even with size 0, and ftFixedChar is not text even with size 30. Types such as
    // ftFMTBcd, ftLongWord and ftExtended are not treated as numeric, though they hold numbers.
    const Case cases[] = {
        {ftString, 1, false, false, false, false, false, false},
        {ftWideString, 1, false, false, false, false, false, false},
        {ftString, 2, true, false, false, false, false, false},
        {ftWideString, 30, true, false, false, false, false, false},
        {ftFixedChar, 30, false, false, false, false, false, false},
        {ftMemo, 0, true, true, false, false, false, false},
        {ftFmtMemo, 0, true, true, false, false, false, false},
        {ftWideMemo, 0, true, true, false, false, false, false},
        {ftDate, 0, false, false, true, false, false, true},
        {ftTime, 0, false, false, true, false, false, true},
        {ftDateTime, 0, false, false, true, true, false, true},
        {ftTimeStamp, 0, false, false, true, true, false, true},
        {ftTimeStampOffset, 0, false, false, true, true, false, true},
        {ftSmallint, 0, false, false, false, false, true, true},
        {ftInteger, 0, false, false, false, false, true, true},
        {ftAutoInc, 0, false, false, false, false, true, true},
        {ftBCD, 0, false, false, false, false, true, true},
        {ftSingle, 0, false, false, false, false, true, true},
        {ftFMTBcd, 0, false, false, false, false, false, false},
        {ftLongWord, 0, false, false, false, false, false, false},
        {ftByte, 0, false, false, false, false, false, false},
        {ftExtended, 0, false, false, false, false, false, false},
        {ftBoolean, 0, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The field belongs to no dataset. Type and size are all that varies between the cases.
        const TField f(nullptr, 0, QStringLiteral("f"), c.type, c.size, fkData);
        SCOPED_TRACE(FieldTypeName(c.type));
        EXPECT_EQ(IsTextField(f), c.text);
        EXPECT_EQ(IsMemoField(f), c.memo);
        EXPECT_EQ(IsDateOrTimeField(f), c.dateOrTime);
        EXPECT_EQ(IsDateTimeField(f), c.dateTime);
        EXPECT_EQ(IsNumericField(f), c.numeric);
        // The optional second argument also admits date and time types: ftDate is refused without
        // it and accepted with it.
        EXPECT_EQ(IsNumericField(f, true), c.numericWithDates);
    }
}

// A small SQLite database with one table of mixed columns and three rows.
class SqlHelpersDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("helpers.zesl")));
        conn.Open();
        // The rows cover the edge cases used below: docid 1 occurs twice, so only docid and fileid
        // together identify a row, and there are an empty string, a zero amount, NULLs and a name
        // with "&". The declared lengths matter as well: name has size 5 and flag size 1, while
        // notes has none and is treated as a memo.
        conn.ExecSQL(QStringLiteral(
            "CREATE TABLE item (docid INTEGER, fileid INTEGER, name TEXT(5), flag TEXT(1), amount REAL, "
            "notes TEXT, created DATETIME);"
            "INSERT INTO item VALUES (1, 1, 'Abc', 'T', 0.0, NULL, NULL);"
            "INSERT INTO item VALUES (1, 2, '', 'F', 2.5, 'x', NULL);"
            "INSERT INTO item VALUES (2, 1, 'R&D', NULL, 7.0, NULL, NULL);"));
    }

    // Declared before conn and therefore destroyed after it, so the connection is gone before the
    // folder with its database file is removed.
    QTemporaryDir dir;
    TFDConnection conn;
};

TEST_F(SqlHelpersDb, BuildFieldConditionAsLiteral)
{
    TFDQuery q(&conn);
    // The query only supplies fields with their names and types. The engine comes from each case,
    // so MySQL text can be built from an SQLite field.
    q.Open(QStringLiteral("SELECT * FROM item"));
    struct Case {
        const char* field;
        const char* value;
        TDBDriver driver;
        const char* expected;
    };
    // A "%" or "_" in the value switches from "=" to LIKE, but "&" alone does not: "R&D" is
    // compared exactly, and "R&D%" becomes 'R_D%'. The flag column is quoted even for "5", since
    // its type is a string. Numbers are parsed and written anew without quotes, so " -12 " gives
    // -12 and "1e3" gives 1000.
    const Case cases[] = {
        {"name", "AB%", dbdSQLite, "name LIKE 'AB%'"},
        {"name", "A_B", dbdSQLite, "name LIKE 'A_B'"},
        {"name", "AB", dbdSQLite, "name='AB'"},
        {"name", "R&D", dbdSQLite, "name='R&D'"},
        {"name", "R&D%", dbdSQLite, "name LIKE 'R_D%'"},
        {"name", "O'Neil", dbdSQLite, "name='O''Neil'"},
        {"name", "C:\\a", dbdMySQL, "name='C:\\\\a'"},
        {"name", "C:\\a%", dbdMySQL, "name LIKE 'C:\\\\\\\\a%'"},
        {"flag", "5", dbdSQLite, "flag='5'"},
        {"docid", "5", dbdSQLite, "docid=5"},
        {"docid", " -12 ", dbdSQLite, "docid=-12"},
        {"amount", "2.5", dbdSQLite, "amount=2.5"},
        {"amount", "1e3", dbdSQLite, "amount=1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildFieldCondition(q.FieldByName(QString::fromUtf8(c.field)), QString::fromUtf8(c.value), c.driver),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(SqlHelpersDb, BuildFieldConditionRefusesValuesThatAreNoNumberOfTheFieldsType)
{
    TFDQuery q(&conn);
    q.Open(QStringLiteral("SELECT * FROM item"));
    // The item table has no smallint column, so this field is made by hand to test the range of
    // that type.
    TField small(nullptr, 0, QStringLiteral("small"), ftSmallint, 0, fkData);
    // Numbers enter the SQL unquoted, so the whole value must parse: "5 OR 1=1" fails although it
    // starts with a number. An integer field refuses "1.5", a float field refuses "inf", and 40000
    // lies above the smallint limit of 32767. Empty text is an error too, not a zero or NULL.
    const std::pair<TField*, const char*> cases[] = {
        {&q.FieldByName(QStringLiteral("docid")), "5 OR 1=1"},
        {&q.FieldByName(QStringLiteral("docid")), ""},
        {&q.FieldByName(QStringLiteral("docid")), "1.5"},
        {&q.FieldByName(QStringLiteral("amount")), "2,5;DROP TABLE item"},
        {&q.FieldByName(QStringLiteral("amount")), "inf"},
        {&small, "40000"},
    };
    for (const auto& [field, value] : cases) {
        // Caught by hand because the message is compared as well, with the refused value and the
        // field name in it.
        try {
            BuildFieldCondition(*field, QString::fromUtf8(value), dbdSQLite);
            ADD_FAILURE() << "no error for " << value;
        } catch (const EZeError& e) {
            // Passing both texts to one arg call fills the placeholders in a single pass, so a
            // "%2" inside the value would not be replaced again.
            EXPECT_EQ(e.message(), QStringLiteral("Der Wert \"%1\" ist für das Feld \"%2\" keine gültige Zahl.")
                                       .arg(QString::fromUtf8(value), field->FieldName()));
        }
        // Binding does not relax the check: the parameter form refuses the same values.
        EXPECT_THROW(BuildFieldConditionParam(*field, QString::fromUtf8(value), dbdSQLite), EZeError);
    }
}

TEST_F(SqlHelpersDb, BuildFieldConditionParamBindsTypedValues)
{
    TFDQuery q(&conn);
    q.Open(QStringLiteral("SELECT * FROM item"));
    const TFieldCondition byNumber = BuildFieldConditionParam(q.FieldByName(QStringLiteral("docid")), QStringLiteral("1"), dbdSQLite);
    // The parameter name is "par" followed by the field name, and paramName holds it without the
    // colon.
    EXPECT_EQ(byNumber.text, QStringLiteral("docid=:pardocid"));
    EXPECT_EQ(byNumber.paramName, QStringLiteral("pardocid"));
    // The text "1" arrives as a 64-bit integer, so the engine compares numbers. Two rows have
    // docid 1.
    EXPECT_EQ(byNumber.value, QVariant(qint64(1)));
    EXPECT_EQ(byNumber.dataType, q.FieldByName(QStringLiteral("docid")).DataType());
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM item WHERE ") + byNumber.text, {byNumber.value}).toInt(), 2);

    const TFieldCondition byPattern = BuildFieldConditionParam(q.FieldByName(QStringLiteral("name")), QStringLiteral("R&%"), dbdSQLite);
    EXPECT_EQ(byPattern.text, QStringLiteral("name LIKE :parname"));
    // The wildcard conversion is applied to the bound value, not to the SQL text. "R_%" needs an R
    // and at least one more character, which only "R&D" has.
    EXPECT_EQ(byPattern.value, QVariant(QStringLiteral("R_%")));
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM item WHERE ") + byPattern.text, {byPattern.value}).toInt(), 1);
}

TEST_F(SqlHelpersDb, FieldIsEmptyAndDateDefault)
{
    TFDQuery q(&conn);
    // The order is fixed because the checks read the row (1, 1) first and, after Next, the row (1,
    // 2).
    q.Open(QStringLiteral("SELECT * FROM item ORDER BY docid, fileid"));
    // A missing field does not count as empty, so a caller cannot take false as proof that the
    // field exists.
    EXPECT_FALSE(FieldIsEmpty(nullptr));
    EXPECT_FALSE(FieldIsEmpty(&q.FieldByName(QStringLiteral("name"))));   // "Abc"
    // A numeric zero counts as empty, just as NULL and an empty string do.
    EXPECT_TRUE(FieldIsEmpty(&q.FieldByName(QStringLiteral("amount"))));  // 0.0
    EXPECT_TRUE(FieldIsEmpty(&q.FieldByName(QStringLiteral("notes"))));   // NULL
    q.Next();
    EXPECT_TRUE(FieldIsEmpty(&q.FieldByName(QStringLiteral("name"))));    // ""
    EXPECT_FALSE(FieldIsEmpty(&q.FieldByName(QStringLiteral("amount")))); // 2.5
    EXPECT_FALSE(FieldIsEmpty(&q.FieldByName(QStringLiteral("docid"))));  // 1

    const QDateTime fallback(QDate(2020, 1, 2), QTime(3, 4));
    // Without a field the given default comes back unchanged.
    EXPECT_EQ(FieldAsDateTimeDef(nullptr, fallback), fallback);
}

TEST_F(SqlHelpersDb, TruncateStringFieldsCutsToFieldSizeAndListsTheCuts)
{
    TFDQuery q(&conn);
    q.Open(QStringLiteral("SELECT * FROM item WHERE docid=2"));
    // The row must be in edit mode before values are assigned, and Post writes it only after the
    // cuts are made.
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Abcdefgh"));
    q.FieldByName(QStringLiteral("notes")).SetAsString(QStringLiteral("a long memo text stays"));
    QStringList cuts;
    // The return value is the number of fields cut: name goes from eight characters to its size of
    // 5, and the memo stays whole. The list gets one "old=new" entry for each cut.
    EXPECT_EQ(TruncateStringFields(q, &cuts), 1);
    EXPECT_EQ(cuts, QStringList{QStringLiteral("Abcdefgh=Abcde")});
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Abcde"));
    // A second run finds nothing left to cut. The list is optional, so null is accepted.
    EXPECT_EQ(TruncateStringFields(q, nullptr), 0);
    q.Post();
}

TEST_F(SqlHelpersDb, LocateNoRaiseIgnoresCaseAndSwallowsErrors)
{
    TFDQuery q(&conn);
    q.Open(QStringLiteral("SELECT * FROM item"));
    // Here "&" is an ordinary character, not a wildcard, and only case is ignored. On success the
    // query stands on the found row, which the next check reads.
    EXPECT_TRUE(LocateNoRaise(q, QStringLiteral("name"), QStringLiteral("r&d")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("docid")).AsInteger(), 2);
    // The beginning of a value is not enough, the whole text has to match.
    EXPECT_FALSE(LocateNoRaise(q, QStringLiteral("name"), QStringLiteral("R&")));
    // An unknown field gives false like a value that is not found, so the caller cannot tell the
    // two apart.
    EXPECT_FALSE(LocateNoRaise(q, QStringLiteral("nosuchfield"), QStringLiteral("x")));
}

TEST_F(SqlHelpersDb, GetFieldListTextByWhatAndMasks)
{
    TFDQuery q(&conn);
    q.Open(QStringLiteral("SELECT docid, name, flag, notes FROM item"));
    struct Case {
        const char* what;
        const char* typeMask;
        const char* nameMask;
        const char* expected;
    };
    // The first column picks the property to list, and the masks select fields by type name and
    // field name. Both ignore case, and a field has to pass both masks. "FTWIDESTRING" without a
    // star leaves out the memo, so only the sizes 5 and 1 remain. No match gives an empty text.
    const Case cases[] = {
        {"FieldName", "*", "*", "docid,name,flag,notes"},
        {"fieldname", "ftWide*", "*", "name,flag,notes"},
        {"DataType", "*", "?ame", "ftWideString"},
        {"Size", "FTWIDESTRING", "*", "5,1"},
        {"FieldName", "*", "x*", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFieldListText(q, QString::fromUtf8(c.what), QString::fromUtf8(c.typeMask),
                                   QString::fromUtf8(c.nameMask), QStringLiteral(",")),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(SqlHelpersDb, RecordCounts)
{
    // The condition is passed with its WHERE keyword, and an empty one counts the whole table.
    EXPECT_EQ(GetTableRecordCount(QStringLiteral("item"), QStringLiteral("WHERE docid=1"), conn), 2);
    EXPECT_EQ(GetTableRecordCount(QStringLiteral("item"), QString(), conn), 3);
    // This count raises on a database error, while the two functions below report it as -1.
    EXPECT_THROW(GetTableRecordCount(QStringLiteral("nosuchtable"), QString(), conn), EDatabaseError);

    TFDQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT name FROM item WHERE amount > :paramount ORDER BY name"));
    q.ParamByName(QStringLiteral("paramount")).SetAsFloat(1.0);
    // The query is counted without being opened here, and its bound parameter takes part: only the
    // amounts 2.5 and 7.0 exceed 1.0.
    EXPECT_EQ(GetQueryRecordCount(q, QStringLiteral("item")), 2);
    q.SetSQL(QStringLiteral("SELECT * FROM item"));
    EXPECT_EQ(GetQueryRecordCount(q, QStringLiteral("item")), 3);
    q.SetSQL(QStringLiteral("SELECT * FROM item WHERE nosuchcolumn=1"));
    EXPECT_EQ(GetQueryRecordCount(q, QStringLiteral("item")), -1);

    const QStringList keys{QStringLiteral("docid"), QStringLiteral("fileid")};
    // Without key fields every row counts.
    EXPECT_EQ(CountRecordsByKey(conn, QStringLiteral("item"), {}, {}), 3);
    EXPECT_EQ(CountRecordsByKey(conn, QStringLiteral("item"), keys, {1, 2}), 1);
    // The values bind in the order of the fields: docid 2 with fileid 1 exists, docid 1 with
    // fileid 2 as well, docid 2 with fileid 2 does not.
    EXPECT_EQ(CountRecordsByKey(conn, QStringLiteral("item"), keys, {2, 1}), 1);
    EXPECT_EQ(CountRecordsByKey(conn, QStringLiteral("item"), keys, {2, 2}), 0);
    // Two fields with one value cannot be paired, so the result is -1 and not a count over the
    // first field.
    EXPECT_EQ(CountRecordsByKey(conn, QStringLiteral("item"), keys, {1}), -1);
    EXPECT_EQ(CountRecordsByKey(conn, QStringLiteral("nosuchtable"), {}, {}), -1);
}

TEST_F(SqlHelpersDb, SelectTableNameOffersTablesAndViews)
{
    conn.ExecSQL(QStringLiteral("CREATE VIEW itemview AS SELECT name FROM item"));
    test::ScriptedSeams ui;
    // The answer has to be queued before the call, because the choice is requested while
    // SelectTableName runs.
    ui.answerSelect({true, QStringLiteral("itemview"), -1, {}});
    EXPECT_EQ(SelectTableName(conn), QStringLiteral("itemview"));
    // Fatal on purpose, since the next lines index the first request.
    ASSERT_EQ(ui.selectRequests().size(), 1u);
    EXPECT_EQ(ui.selectRequests()[0].title, QStringLiteral("Tabelle wählen"));
    EXPECT_EQ(ui.selectRequests()[0].strings, (QStringList{QStringLiteral("item"), QStringLiteral("itemview")}));
    // With two names on offer, none is suggested.
    EXPECT_TRUE(ui.selectRequests()[0].preselected.isEmpty());

    // The first value is false, meaning the choice was not confirmed. The result is then empty
    // even though the answer carries a name.
    ui.answerSelect({false, QStringLiteral("item"), -1, {}});
    EXPECT_EQ(SelectTableName(conn), QString());
}

TEST_F(SqlHelpersDb, SelectTableNamePreselectsTheOnlyTable)
{
    test::ScriptedSeams ui;
    ui.answerSelect({true, QStringLiteral("item"), -1, {}});
    // A single table is suggested but not taken silently: the request is still made and its answer
    // decides.
    EXPECT_EQ(SelectTableName(conn), QStringLiteral("item"));
    ASSERT_EQ(ui.selectRequests().size(), 1u);
    EXPECT_EQ(ui.selectRequests()[0].preselected, QStringLiteral("item"));
}

}  // namespace
}  // namespace zv
