// Units: search_to_sql (search texts to conditions), sqlite_backend (LIKE beyond ASCII).
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/search_to_sql.h"
#include "foundation/ze_error.h"
#include "tests/database/base_support.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// German dates and decimal commas for the time of one test.
class GermanLocale {
public:
    GermanLocale() : m_old(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

TSearchTarget targetFor(TDBDriver driver)
{
    TSearchTarget target;
    target.Driver = driver;
    target.GuidCondition = [](const QString& field, const QString& guid) {
        return field + QStringLiteral("=<") + guid + u'>';
    };
    return target;
}

TSearchGrammar grammar(TSearchMode mode)
{
    TSearchGrammar g;
    g.DefaultMode = mode;
    return g;
}

TEST(SearchGrammar, TextFieldAlternativesAnchorsNegationAndEmptyWords)
{
    struct Case {
        TSearchMode mode;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {smBeginsWith, "Meier", "name LIKE 'Meier%'"},
        {smBeginsWith, "Meier$", "name = 'Meier'"},
        {smBeginsWith, "$Meier", "name LIKE 'Meier%'"},
        {smBeginsWith, "!Meier", "name NOT LIKE 'Meier%'"},
        {smBeginsWith, "Meier OR Schulz", "((name LIKE 'Meier%') OR (name LIKE 'Schulz%'))"},
        {smBeginsWith, "Meier OR ", "((name LIKE 'Meier%'))"},
        {smBeginsWith, "Meier OR  OR Schulz$", "((name LIKE 'Meier%') OR (name = 'Schulz'))"},
        // The OR word counts only as written.
        {smBeginsWith, "Meier or Schulz", "name LIKE 'Meier or Schulz%'"},
        {smBeginsWith, "*", "(NOT (name = '') AND (name IS NOT NULL))"},
        {smBeginsWith, "!*", "(name = '' OR name IS NULL)"},
        {smBeginsWith, "<<leer>>", "(name = '' OR name IS NULL)"},
        {smBeginsWith, "!<<Leer>>", "(NOT (name = '') AND (name IS NOT NULL))"},
        {smBeginsWith, "Hallo!", "name LIKE 'Hallo!%'"},
        {smBeginsWith, "Hallo!$", "name = 'Hallo!'"},
        {smBeginsWith, "[x]", "name LIKE '[x]%'"},
        {smBeginsWith, "O'Brien$", "name = 'O''Brien'"},
        {smBeginsWith, "100%", "name LIKE '100%'"},
        {smBeginsWith, "", ""},
        {smContains, "Meier", "name LIKE '%Meier%'"},
        {smContains, "$Meier", "name LIKE 'Meier%'"},
        {smContains, "Meier$", "name LIKE '%Meier'"},
        {smContains, "$Meier$", "name = 'Meier'"},
        {smEndsWith, "Meier", "name LIKE '%Meier'"},
        {smEndsWith, "$Meier", "name = 'Meier'"},
        {smExact, "Meier", "name = 'Meier'"},
        {smExact, "!Meier", "name != 'Meier'"},
        {smExact, "Mei*", "name LIKE 'Mei%'"},
        {smExact, "!Mei*", "name NOT LIKE 'Mei%'"},
        {smExact, "Mei?er", "name LIKE 'Mei_er'"},
    };
    const TField name(nullptr, 0, QStringLiteral("name"), ftWideString, 50, fkData);
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSearchStrForField(targetFor(dbdSQLite), name, QString::fromUtf8(c.text), false, false,
                                          grammar(c.mode)),
                  QString::fromUtf8(c.expected))
            << c.text << " in mode " << c.mode;
    }
}

TEST(SearchGrammar, ConditionPerFieldTypeAndEngine)
{
    GermanLocale german;
    struct Case {
        TDBDriver driver;
        const char* field;
        TFieldType type;
        int size;
        bool multiSelect;
        bool ignoreFalse;
        TSearchMode mode;
        const char* text;
        const char* expected;
    };
    const char* guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    const Case cases[] = {
        // one-character flags
        {dbdSQLite, "flag", ftString, 1, false, true, smBeginsWith, "f", ""},
        {dbdSQLite, "flag", ftString, 1, false, false, smBeginsWith, "F", "flag = 'F'"},
        {dbdSQLite, "flag", ftWideString, 1, false, true, smBeginsWith, "!T", "flag != 'T'"},
        // multi-select lists "a; b; c"
        {dbdSQLite, "tags", ftWideString, 200, true, false, smBeginsWith, "Rech",
         "(tags LIKE 'Rech%' OR tags LIKE '%; Rech%')"},
        {dbdSQLite, "tags", ftWideString, 200, true, false, smBeginsWith, "^Rech", "tags LIKE 'Rech%'"},
        {dbdSQLite, "tags", ftWideString, 200, true, false, smBeginsWith, "Rech$",
         "(tags = 'Rech' OR tags LIKE '%; Rech')"},
        {dbdSQLite, "tags", ftWideString, 200, true, false, smBeginsWith, "!Rech",
         "(tags NOT LIKE 'Rech%' AND tags NOT LIKE '%; Rech%')"},
        {dbdSQLite, "tags", ftWideString, 200, true, false, smEndsWith, "Rech",
         "(tags LIKE '%Rech' OR tags LIKE '%Rech; %')"},
        {dbdSQLite, "tags", ftWideString, 200, true, false, smContains, "Rech", "tags LIKE '%Rech%'"},
        // engines: Firebird compares upper case, MySQL escapes backslashes, SQL Server brackets
        {dbdFBSrv, "name", ftWideString, 50, false, false, smContains, "meier", "UPPER(name) LIKE '%MEIER%'"},
        {dbdFBSrv, "name", ftWideString, 50, false, false, smBeginsWith, "müller$", "UPPER(name) = 'MÜLLER'"},
        {dbdMySQL, "name", ftWideString, 50, false, false, smBeginsWith, "a\\'b$", "name = 'a\\\\''b'"},
        {dbdMySQL, "name", ftWideString, 50, false, false, smBeginsWith, "a\\b", "name LIKE 'a\\\\\\\\b%'"},
        {dbdMySQL, "tags", ftWideString, 200, true, false, smExact, "a\\b",
         "(tags = 'a\\\\b' OR tags LIKE '%; a\\\\\\\\b')"},
        {dbdMSSQL, "name", ftWideString, 50, false, false, smBeginsWith, "[x]", "name LIKE '[[]x]%'"},
        // numbers are written as converted
        {dbdSQLite, "num", ftInteger, 0, false, false, smBeginsWith, " 12 ", "num = 12"},
        {dbdSQLite, "num", ftInteger, 0, false, false, smBeginsWith, "!12", "num != 12"},
        {dbdSQLite, "num", ftLargeint, 0, false, false, smBeginsWith, "12 OR 13",
         "((num = 12) OR (num = 13))"},
        {dbdSQLite, "num", ftInteger, 0, false, false, smBeginsWith, "*", "num IS NOT NULL"},
        {dbdSQLite, "num", ftInteger, 0, false, false, smBeginsWith, "<<LEER>>", "num IS NULL"},
        {dbdSQLite, "amount", ftFloat, 0, false, false, smBeginsWith, "1,5", "amount = 1.5"},
        {dbdSQLite, "amount", ftFloat, 0, false, false, smBeginsWith, "2.25", "amount = 2.25"},
        // dates in the German order, four- and two-digit years
        {dbdSQLite, "datum", ftDateTime, 0, false, false, smBeginsWith, "01.02.2023",
         "(datum>={d 2023-02-01} AND datum<{d 2023-02-02})"},
        {dbdSQLite, "datum", ftDate, 0, false, false, smBeginsWith, "1.2.23",
         "(datum>={d 2023-02-01} AND datum<{d 2023-02-02})"},
        {dbdSQLite, "datum", ftDateTime, 0, false, false, smBeginsWith, "!31.12.2023",
         "NOT (datum>={d 2023-12-31} AND datum<{d 2024-01-01})"},
        // "60" is 2060 from 2011 to 2109; the last day has no day after it to compare with
        {dbdSQLite, "datum", ftDate, 0, false, false, smBeginsWith, "01.01.60",
         "(datum>={d 2060-01-01} AND datum<{d 2060-01-02})"},
        {dbdSQLite, "datum", ftDateTime, 0, false, false, smBeginsWith, "31.12.9999", "(datum>={d 9999-12-31})"},
        {dbdSQLite, "datum", ftDateTime, 0, false, false, smBeginsWith, "5.3.2024 10:00",
         "(datum>={d 2024-03-05} AND datum<{d 2024-03-06})"},
        // memos always search inside the text
        {dbdSQLite, "memo", ftWideMemo, 0, false, false, smExact, "Rech", "memo LIKE '%Rech%'"},
        {dbdSQLite, "memo", ftMemo, 0, false, false, smBeginsWith, "!Rech", "memo NOT LIKE '%Rech%'"},
        {dbdSQLite, "memo", ftWideMemo, 0, false, false, smBeginsWith, "*",
         "(NOT (memo = '') AND (memo IS NOT NULL))"},
        // GUIDs only as GUIDs; other types give nothing
        {dbdSQLite, "docguid", ftGuid, 0, false, false, smBeginsWith, "Meier", ""},
        {dbdSQLite, "docguid", ftGuid, 0, false, false, smBeginsWith, guid,
         "docguid=<{6F9619FF-8B86-D011-B42D-00C04FC964FF}>"},
        // the all-zero GUID keys the database's own protocol entries
        {dbdSQLite, "fkguid", ftGuid, 0, false, false, smBeginsWith, "{00000000-0000-0000-0000-000000000000}",
         "fkguid=<{00000000-0000-0000-0000-000000000000}>"},
        {dbdSQLite, "fkguid", ftGuid, 0, false, false, smBeginsWith, "00000000-0000-0000-0000-000000000000",
         "fkguid=<00000000-0000-0000-0000-000000000000>"},
        {dbdSQLite, "fkguid", ftGuid, 0, false, false, smBeginsWith, "{00000000-0000-0000-0000-00000000000}", ""},
        {dbdSQLite, "bild", ftBlob, 0, false, false, smBeginsWith, "x", ""},
    };
    for (const Case& c : cases) {
        const TField field(nullptr, 0, QString::fromUtf8(c.field), c.type, c.size, fkData);
        EXPECT_EQ(FormatSearchStrForField(targetFor(c.driver), field, QString::fromUtf8(c.text), c.multiSelect,
                                          c.ignoreFalse, grammar(c.mode)),
                  QString::fromUtf8(c.expected))
            << c.text << " on " << c.field << " (driver " << c.driver << ")";
    }
}

TEST(SearchGrammar, DatabaseGivesEngineAndGuidLiteral)
{
    QTemporaryDir dir;
    TCustomZeDatabase db;
    db.SetDBFileName(dir.filePath(QStringLiteral("Archiv.zesl")));
    db.AllowFileCreationOnNextConnect();
    db.Connect(false);
    const QString guid = QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
    const TField docguid(nullptr, 0, QStringLiteral("docguid"), ftGuid, 0, fkData);
    EXPECT_EQ(FormatSearchStrForField(db, docguid, guid, false, false),
              db.FormatGuidSearchStr(QStringLiteral("docguid"), guid));
    const TField name(nullptr, 0, QStringLiteral("name"), ftWideString, 50, fkData);
    EXPECT_EQ(FormatSearchStrForField(db, name, QStringLiteral("Meier OR Schulz"), false, false),
              QStringLiteral("((name LIKE 'Meier%') OR (name LIKE 'Schulz%'))"));
}

TEST(SearchGrammar, BadNumberIsReportedAndOnlyItsAlternativeDropped)
{
    test::ScriptedSeams ui;
    ui.allowUnscripted();
    const TField num(nullptr, 0, QStringLiteral("num"), ftInteger, 0, fkData);
    EXPECT_EQ(FormatSearchStrForField(targetFor(dbdSQLite), num, QStringLiteral("12a"), false, false, grammar(smExact)),
              QString());
    EXPECT_EQ(FormatSearchStrForField(targetFor(dbdSQLite), num, QStringLiteral("12a OR 5"), false, false,
                                      grammar(smExact)),
              QStringLiteral("((num = 5))"));
    // "; DROP" never reaches the condition of a number field.
    EXPECT_EQ(FormatSearchStrForField(targetFor(dbdSQLite), num, QStringLiteral("1; DROP TABLE s"), false, false,
                                      grammar(smExact)),
              QString());
    ASSERT_EQ(ui.dialogs().size(), 3u);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Datenfeld num: \"12a\" ist kein gültiger Zahlwert."));
}

TEST(SearchGrammar, NonFiniteNumbersAndNulCharactersAreRefused)
{
    GermanLocale german;
    test::ScriptedSeams ui;
    ui.allowUnscripted();
    struct Case {
        const char* field;
        TFieldType type;
        QString text;
        const char* message;
    };
    const QString nul(QChar(0));
    const Case cases[] = {
        {"amount", ftFloat, QStringLiteral("inf"), "Datenfeld amount: \"inf\" ist kein gültiger Zahlwert."},
        {"amount", ftFloat, QStringLiteral("-inf"), "Datenfeld amount: \"-inf\" ist kein gültiger Zahlwert."},
        {"amount", ftFloat, QStringLiteral("nan"), "Datenfeld amount: \"nan\" ist kein gültiger Zahlwert."},
        {"amount", ftSingle, QStringLiteral("1e999"), "Datenfeld amount: \"1e999\" ist kein gültiger Zahlwert."},
        {"name", ftWideString, QStringLiteral("Mei") + nul + QStringLiteral("er"),
         "Datenfeld name: Der Suchtext enthält ein unzulässiges Zeichen."},
        {"memo", ftWideMemo, nul, "Datenfeld memo: Der Suchtext enthält ein unzulässiges Zeichen."},
        {"num", ftInteger, QStringLiteral("5") + nul, "Datenfeld num: Der Suchtext enthält ein unzulässiges Zeichen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TField field(nullptr, 0, QString::fromUtf8(c.field), c.type, 50, fkData);
        const size_t before = ui.dialogs().size();
        EXPECT_EQ(FormatSearchStrForField(targetFor(dbdSQLite), field, c.text, false, false, grammar(smBeginsWith)),
                  QString());
        ASSERT_EQ(ui.dialogs().size(), before + 1);
        EXPECT_EQ(ui.dialogs().back().text, QString::fromUtf8(c.message));
    }
}

// With system characters as wildcards only texts turn into patterns: dates, numbers and GUIDs
// are read as typed.
TEST(SearchGrammar, SystemCharacterWildcardsOnlyInTexts)
{
    GermanLocale german;
    TDBConnectSettings settings;
    settings.SysChar2WildCard = true;
    test::DBSettingsScope scope(settings);
    struct Case {
        const char* field;
        TFieldType type;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"name", ftWideString, "Müller", "name LIKE 'M_ller%'"},
        {"memo", ftWideMemo, "Müller", "memo LIKE '%M_ller%'"},
        {"datum", ftDateTime, "01.02.2023", "(datum>={d 2023-02-01} AND datum<{d 2023-02-02})"},
        {"num", ftInteger, "-12", "num = -12"},
        {"amount", ftFloat, "-1,5", "amount = -1.5"},
        {"docguid", ftGuid, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
         "docguid=<{6F9619FF-8B86-D011-B42D-00C04FC964FF}>"},
        {"num", ftInteger, "*", "num IS NOT NULL"},
    };
    for (const Case& c : cases) {
        const TField field(nullptr, 0, QString::fromUtf8(c.field), c.type, 50, fkData);
        EXPECT_EQ(FormatSearchStrForField(targetFor(dbdSQLite), field, QString::fromUtf8(c.text), false, false,
                                          grammar(smBeginsWith)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(SearchGrammar, BadDateRaises)
{
    GermanLocale german;
    const TField datum(nullptr, 0, QStringLiteral("datum"), ftDateTime, 0, fkData);
    for (const char* text : {"31.02.2023", "29.02.23", "1.2.2023x", "gestern", "1.2.123"}) {
        try {
            FormatSearchStrForField(targetFor(dbdSQLite), datum, QString::fromUtf8(text), false, false,
                                    grammar(smBeginsWith));
            ADD_FAILURE() << text << " gave no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), u'"' + QString::fromUtf8(text) + QStringLiteral("\" ist kein gültiges Datum."));
        }
    }
}

// The same hostile texts on every engine: each condition runs, matches only its own row and
// leaves the table as it was.
class SearchOnEngine : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        test::dropTable(connection, QStringLiteral("s"));
        connection.ExecSQL(QStringLiteral("CREATE TABLE s (id INTEGER NOT NULL, name VARCHAR(60))"));
        for (qsizetype i = 0; i < rows.size(); ++i)
            connection.ExecSQL(QStringLiteral("INSERT INTO s (id, name) VALUES (:parId, :parName)"),
                               {int(i + 1), rows[i]});
    }
    void TearDown() override { test::cleanUp(GetParam(), connection); }

    TDBDriver driver() const
    {
        switch (GetParam()) {
        case test::Engine::MariaDB: return dbdMySQL;
        case test::Engine::Firebird: return dbdFBSrv;
        case test::Engine::SQLite:
        case test::Engine::SQLiteEncrypted: return dbdSQLite;
        }
        return dbdUnknown;
    }

    QList<int> matches(const QString& condition)
    {
        TFDQuery q(&connection);
        q.Open(QStringLiteral("SELECT id FROM s WHERE ") + condition + QStringLiteral(" ORDER BY id"));
        QList<int> ids;
        for (; !q.Eof(); q.Next())
            ids << q.Fields(0).AsInteger();
        return ids;
    }

    QTemporaryDir dir;
    TFDConnection connection;
    const QStringList rows = {QStringLiteral("O'Brien"),    QStringLiteral("a\\'b"),
                              QStringLiteral("x'--"),       QStringLiteral("y'; DROP TABLE s; --"),
                              QStringLiteral("Hallo!"),     QStringLiteral("[x]"),
                              QStringLiteral("Müller"),     QStringLiteral("Hallo Welt"),
                              QStringLiteral("a\\b"),       QStringLiteral("ÄRGER")};
};

TEST_P(SearchOnEngine, HostileTextsStayInsideTheirLiterals)
{
    struct Case {
        const char* text;
        QList<int> ids;
    };
    const Case cases[] = {
        {"O'Brien$", {1}},   {"O'", {1}},         {"a\\'b$", {2}},   {"a\\'", {2}},
        {"x'--$", {3}},      {"x'--", {3}},       {"y'; DROP TABLE s; --$", {4}},
        {"y';", {4}},        {"Hallo!", {5}},     {"Hallo!$", {5}},  {"Hallo", {5, 8}},
        {"[x]", {6}},        {"[x]$", {6}},       {"müller", {7}},   {"ärger", {10}},   {"a\\b$", {9}},
        {"a\\", {2, 9}},     {"!Hallo", {1, 2, 3, 4, 6, 7, 9, 10}},
    };
    const TField name(nullptr, 0, QStringLiteral("name"), ftWideString, 60, fkData);
    TSearchTarget target;
    target.Driver = driver();
    for (const Case& c : cases) {
        const QString condition = FormatSearchStrForField(target, name, QString::fromUtf8(c.text), false, false,
                                                          grammar(smBeginsWith));
        EXPECT_EQ(matches(condition), c.ids) << c.text << " -> " << condition.toStdString();
    }
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM s")).toInt(), rows.size());
}

// SQLite's own LIKE folds ASCII only; the connection's like() compares as the servers do.
TEST(SearchLikeOnSqlite, FoldsCaseBeyondAsciiAndKeepsTheEscape)
{
    QTemporaryDir dir;
    TFDConnection c;
    ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, c));
    c.Open();
    struct Case {
        const char* value;
        const char* condition;
        bool matches;
    };
    const Case cases[] = {
        {"ÄRGER", "x LIKE 'ärger'", true},         {"Straße", "x LIKE 'STRASSE'", false},
        {"Öl", "x LIKE '_l'", true},               {"Öl", "x LIKE 'öl%'", true},
        {"Öl", "x NOT LIKE 'öl'", false},          {"a%b", "x LIKE 'a!%b' ESCAPE '!'", true},
        {"axb", "x LIKE 'a!%b' ESCAPE '!'", false}, {"a_b", "x LIKE 'A!_%' ESCAPE '!'", true},
        {"abc", "x LIKE '%b%c%'", true},           {"abc", "x LIKE '%c%b'", false},
    };
    for (const Case& k : cases) {
        const QVariant v = c.ExecSQLScalar(QStringLiteral("SELECT CASE WHEN ") + QString::fromUtf8(k.condition) +
                                               QStringLiteral(" THEN 1 ELSE 0 END FROM (SELECT :p AS x)"),
                                           {QString::fromUtf8(k.value)});
        EXPECT_EQ(v.toInt() == 1, k.matches) << k.value << " " << k.condition;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchOnEngine,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
