/*
 * Follows recognition phrases from their normal form to the values they select.
 * AddItemRecognitionIndex normalises phrases, stores them for a field and value and adds them to a
 * sorted cache, which RecognitionPhrases returns and the next Open reloads from the table.
 * Renaming and deleting work on values that are paths separated by backslashes, with or without
 * the paths below them. ItemsFromRecognitionPhrase goes the opposite way and merges the values
 * found for a phrase into a list of name=value lines. The fixture provides the table and two field
 * definitions on each engine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "database/recognition_phrases.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

using test::Engine;

TEST(RecognitionText, Normalisation)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Letters become lower case, umlauts and ß are written out, and spaces are dropped, while "&"
    // stays. Tabs and line breaks go only at the ends: "a\tb\nc d" keeps both inside and loses
    // just the space, but "\t x y \n" shrinks to "xy".
    const Case cases[] = {
        {"  Bäckerei Süd & Co  ", "baeckereisued&co"},
        {"STRASSE", "strasse"},
        {"Straße", "strasse"},
        {"ÄRGER ÖL ÜBER", "aergeroelueber"},
        {"a\tb\nc d", "a\tb\nc" "d"},
        {"\t x y \n", "xy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanRegocnitionText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(RecognitionText, TreePatternsEscapeTheirWildcards)
{
    struct Case {
        const char* path;
        TDBDriver driver;
        const char* expected;
    };
    // The pattern ends in a backslash and "%", so it matches what lies below a path, neither the
    // path itself nor a longer name such as "Kundenliste". "!" is the escape sign, which leaves
    // the backslash an ordinary separator; "a_b!" therefore turns into "a!_b!!" before the ending.
    // "[" opens a character set in SQL Server's LIKE and is escaped for that driver, but not for
    // SQLite.
    const Case cases[] = {
        {"Kunden", dbdMySQL, "Kunden\\%"},
        {"Kunden\\Nord", dbdMySQL, "Kunden\\Nord\\%"},
        {"100%", dbdSQLite, "100!%\\%"},
        {"a_b!", dbdFBSrv, "a!_b!!\\%"},
        {"[x]", dbdMSSQL, "![x]\\%"},
        {"[x]", dbdSQLite, "[x]\\%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreePathLikePattern(QString::fromUtf8(c.path), c.driver), QString::fromUtf8(c.expected)) << c.path;
}

// An adaptable database with "itemrecognition" on one engine: field "sender" takes one value,
// "keywords" several.
class RecognitionOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.ready());
        // The table and the field definitions are made before fx.open(), so the opened database
        // already knows them.
        CreateItemRecognitionTable(*fx.db);
        TFieldDefValues keywords = test::fieldValues(QStringLiteral("keywords"), dbesCombo);
        // This flag is what later lets "keywords" collect values, while "sender" has its value
        // replaced.
        keywords.MultiSelect = true;
        fx.addField(test::fieldValues(QStringLiteral("sender"), dbesCombo));
        fx.addField(keywords);
        fx.open();
    }

    QStringList phrasesOf(const QString& field, const QString& item)
    {
        // The phrases arrive as one text with CR LF between them. Splitting an empty text would
        // give a list with one empty entry, so that case is handled apart.
        const QString text = GetItemRecognitionPhrasesForField(*fx.db, field, item);
        QStringList lines = text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Every stored value of the field, sorted.
    QStringList values(const QString& field)
    {
        // Reads the table directly instead of through the functions under test. A value appears
        // once for each phrase stored for it.
        TFDQuery query(&fx.db->Connection());
        query.SetSQL(QStringLiteral("SELECT itmvalue FROM itemrecognition WHERE fieldname=:parField"));
        query.ParamByName(QStringLiteral("parField")).SetAsString(field);
        query.Open();
        QStringList result;
        for (query.First(); !query.Eof(); query.Next())
            result << query.Fields(0).AsString();
        std::sort(result.begin(), result.end());
        return result;
    }

    // GetParam() is already valid here, because GoogleTest sets the parameter before it constructs
    // the fixture.
    test::FieldsFixture fx{GetParam()};
};

TEST_P(RecognitionOnEngine, PhrasesAreNormalisedCutAndCached)
{
    const QString longPhrase = QString(70, u'x');
    EXPECT_EQ(phrasesOf(QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord")), QStringList());
    EXPECT_TRUE(RecognitionPhrases(*fx.db).isEmpty());
    AddItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord"),
                            {QStringLiteral("Stadtwerke"), QStringLiteral("a b"), QStringLiteral("A b C"), longPhrase});
    // Four phrases go in and three come out: "a b" shrinks to the two characters "ab" and is not
    // stored, "A b C" just makes it with three, and the 70 characters are cut to 64.
    EXPECT_EQ(phrasesOf(QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord")),
              QStringList({"abc", "stadtwerke", QString(64, u'x')}));
    EXPECT_EQ(RecognitionPhrases(*fx.db), QStringList({"abc", "stadtwerke", QString(64, u'x')}));
    // SQLite's columns are declared without case; MariaDB's collation ignores case anyway.
    if (GetParam() != Engine::Firebird) {
        EXPECT_EQ(phrasesOf(QStringLiteral("SENDER"), QStringLiteral("STADTWERKE NORD")).size(), 3);
    }

    // Replacing the phrases deletes the old ones; the cache only grows until the next Open.
    AddItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord"),
                            {QStringLiteral("Werk Nord")});
    EXPECT_EQ(phrasesOf(QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord")), QStringList({"werknord"}));
    // The three phrases of the first call and "werknord" make four, although the table now holds a
    // single row.
    EXPECT_EQ(RecognitionPhrases(*fx.db).size(), 4);
    fx.db->Open();
    EXPECT_EQ(RecognitionPhrases(*fx.db), QStringList({"werknord"}));
    fx.db->Close();
    EXPECT_TRUE(RecognitionPhrases(*fx.db).isEmpty()) << "a closed database has no phrases";
}

TEST_P(RecognitionOnEngine, CacheIsLoadedSortedWithoutDuplicates)
{
    // These rows bypass AddItemRecognitionIndex, so "Zentrale" keeps its capital letter.
    // "zentrale" and "bank" each occur under two fields, which reduces six rows to four cache
    // entries.
    const std::pair<const char*, const char*> rows[] = {
        {"zentrale", "sender"}, {"Zentrale", "keywords"}, {"bank", "sender"},
        {"amt", "keywords"},    {"bank", "keywords"},     {"mitte", "sender"},
    };
    for (const auto& [phrase, field] : rows) {
        fx.db->Connection().ExecSQL(QStringLiteral("INSERT INTO itemrecognition (phrase,fieldname,itmvalue) "
                                                   "VALUES (:parPhrase,:parField,:parValue)"),
                                    {QString::fromUtf8(phrase), QString::fromUtf8(field), QStringLiteral("x")});
    }
    // Which of the two spellings of "zentrale" stays in the cache is left open, hence the
    // lower-casing before the comparison.
    QStringList cache = RecognitionPhrases(*fx.db);
    for (QString& phrase : cache)
        phrase = phrase.toLower();
    EXPECT_EQ(cache, QStringList({"amt", "bank", "mitte", "zentrale"}));

    // A phrase stored later takes its place in the loaded cache.
    AddItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Kasse"), {QStringLiteral("Kasse")});
    // "kasse" belongs after "amt" and "bank", which is index 2; appending it at the end would
    // break the order.
    EXPECT_EQ(RecognitionPhrases(*fx.db).at(2), QStringLiteral("kasse"));
    EXPECT_EQ(RecognitionPhrases(*fx.db).size(), 5);
}

TEST_P(RecognitionOnEngine, DuplicatePhraseIsReportedAndTheOthersAreStored)
{
    AddItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord"),
                            {QStringLiteral("Stadtwerke")});
    // The answer has to be queued before the call that opens the dialog.
    fx.ui.answer(mrOk);
    // "Stadtwerke" already selects "Stadtwerke Nord" in this field and is refused. It comes first
    // in the list, so the stored "werksued" proves that the loop goes on after the error.
    AddItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Stadtwerke Süd"),
                            {QStringLiteral("Stadtwerke"), QStringLiteral("Werk Süd")});
    ASSERT_EQ(fx.ui.dialogs().size(), 1u);
    const TaskDialogRequest& dialog = fx.ui.dialogs()[0];
    EXPECT_EQ(dialog.title, "Belegerkennung");
    // The message quotes the normalised phrase, not the text that was passed in.
    EXPECT_EQ(dialog.text, "'stadtwerke' konnte nicht gespeichert werden.");
    EXPECT_FALSE(dialog.expandedText.isEmpty());
    EXPECT_EQ(dialog.type, TMsgDlgType::mtError);
    EXPECT_EQ(dialog.helpContext, 1960);
    EXPECT_EQ(phrasesOf(QStringLiteral("sender"), QStringLiteral("Stadtwerke Süd")), QStringList({"werksued"}));
    EXPECT_EQ(phrasesOf(QStringLiteral("sender"), QStringLiteral("Stadtwerke Nord")), QStringList({"stadtwerke"}));
    // The same phrase may select a value of another field.
    AddItemRecognitionIndex(*fx.db, QStringLiteral("keywords"), QStringLiteral("Energie"),
                            {QStringLiteral("Stadtwerke")});
    EXPECT_EQ(phrasesOf(QStringLiteral("keywords"), QStringLiteral("Energie")), QStringList({"stadtwerke"}));
}

TEST_P(RecognitionOnEngine, TreeRenameAndDeleteTouchOnlyTheirOwnPaths)
{
    // One phrase per value; the look-alikes must survive every change of their neighbours.
    const QStringList tree{"Kunden", "Kunden\\Nord", "Kunden\\Nord\\Kunden", "Kundenliste", "100%", "100%\\x",
                           "1000\\y", "a_b", "a_b\\c", "axb\\c", "R&D", "R&D\\Süd", "RAD\\z"};
    // Numbered phrases keep the values from colliding, as a phrase may occur only once in a field.
    for (int i = 0; i < tree.size(); ++i)
        AddItemRecognitionIndex(*fx.db, QStringLiteral("sender"), tree[i], {QStringLiteral("phrase%1").arg(i)});
    // The same value under another field shows that renaming and deleting also compare the field
    // name.
    AddItemRecognitionIndex(*fx.db, QStringLiteral("keywords"), QStringLiteral("Kunden"), {QStringLiteral("anderes")});

    // The last argument extends the change to all paths below the given one.
    RenameItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Kunden"), QStringLiteral("Klienten"), true);
    RenameItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("100%"), QStringLiteral("Hundert"), true);
    RenameItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("a_b"), QStringLiteral("ab"), true);
    DeleteItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("R&D"), true);
    // Thirteen values become eleven, as "R&D" and "R&D\Süd" are gone. In "Kunden\Nord\Kunden" only
    // the leading part is renamed. "1000\y" and "axb\c" would have changed too if "%" and "_" in
    // the old names had acted as wildcards.
    QStringList expected{"Klienten", "Klienten\\Nord", "Klienten\\Nord\\Kunden", "Kundenliste", "Hundert",
                         "Hundert\\x", "1000\\y", "ab", "ab\\c", "axb\\c", "RAD\\z"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values(QStringLiteral("sender")), expected);
    EXPECT_EQ(values(QStringLiteral("keywords")), QStringList({"Kunden"})) << "other fields stay";

    DeleteItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Klienten"), true);
    // With false only the exact value is touched: "ab" becomes "ba" while "ab\c" keeps its name,
    // and below the deleted "Hundert" the value "Hundert\x" remains.
    RenameItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("ab"), QStringLiteral("ba"), false);
    DeleteItemRecognitionIndex(*fx.db, QStringLiteral("sender"), QStringLiteral("Hundert"), false);
    // std::sort compares code units, so digits come before capitals and capitals before small
    // letters.
    EXPECT_EQ(values(QStringLiteral("sender")),
              QStringList({"1000\\y", "Hundert\\x", "Kundenliste", "RAD\\z", "ab\\c", "axb\\c", "ba"}));
}

TEST_P(RecognitionOnEngine, PhraseSelectsFieldValues)
{
    const auto add = [this](const char* field, const char* value, const char* phrase) {
        AddItemRecognitionIndex(*fx.db, QString::fromLatin1(field), QString::fromLatin1(value),
                                {QString::fromLatin1(phrase)});
    };
    add("keywords", "B", "rechnung");
    add("sender", "Stadtwerke", "rechnung");
    add("keywords", "C", "mahnung");
    add("sender", "Inkasso", "mahnung");
    // "ohnedef" has no field definition in SetUp; its value is delivered all the same.
    add("ohnedef", "X", "mahnung");

    QStringList values{QStringLiteral("keywords=A; B")};
    // The list is both input and output. "B" is already among the keywords and is not added twice,
    // while "sender" gets a new line.
    ItemsFromRecognitionPhrase(*fx.db, QStringLiteral("rechnung"), QString(), values);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, QStringList({"keywords=A; B", "sender=Stadtwerke"}));
    ItemsFromRecognitionPhrase(*fx.db, QStringLiteral("mahnung"), QString(), values);
    std::sort(values.begin(), values.end());
    // A field with several values gains "C" after "; ", whereas the single value "Stadtwerke"
    // gives way to "Inkasso".
    EXPECT_EQ(values, QStringList({"keywords=A; B; C", "ohnedef=X", "sender=Inkasso"}));

    QStringList onlySender;
    // The third argument limits the search to one field. It is matched without case, yet the line
    // carries the name in lower case.
    ItemsFromRecognitionPhrase(*fx.db, QStringLiteral("mahnung"), QStringLiteral("SENDER"), onlySender);
    EXPECT_EQ(onlySender, QStringList({"sender=Inkasso"}));
    QStringList emptyMulti;
    // Starting from an empty list, the first value is written without a separator.
    ItemsFromRecognitionPhrase(*fx.db, QStringLiteral("rechnung"), QStringLiteral("keywords"), emptyMulti);
    EXPECT_EQ(emptyMulti, QStringList({"keywords=B"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecognitionOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
