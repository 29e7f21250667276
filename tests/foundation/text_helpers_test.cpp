/*
 * Pins the text helpers by tables of input and expected output: Delphi-style format patterns,
 * counts with nouns, captions, accelerators, hints, path sorting, language codes and number input.
 * The format tests run under a German default locale, because decimal comma and thousands point
 * come from there. Elsewhere the helpers are called directly, and the only shared state is the
 * language table, which the caption test fills and empties again. Failures take two forms:
 * SafeFormat hands back its pattern, while StrToInt throws EZeError.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// Runs a test under German number formats and restores the previous default locale.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is the current default, so it has to be taken before
        // setDefault replaces it.
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// One row for SafeFormat. Rows for patterns that cannot be filled leave `expected` null, since
// there the pattern itself is the expected result.
struct FormatCase {
    const char* pattern;
    FormatArgs args;
    const char* expected;
};

using SafeFormatTest = GermanLocale;

// An index also moves the running position: in "%d %d %0:d %d" with 10 and 20, the third
// placeholder returns to 10 and the fourth goes on with 20. The "*" takes its width from the
// arguments, so {5, 42} gives three blanks and 42.
TEST_F(SafeFormatTest, FillsTheGrammarOfTheTexts)
{
    // Precision depends on the type: for "d" it is the least number of digits without the sign
    // (-42 becomes -00042), for "s" the greatest length, for "f" and "n" the decimals, and for "e"
    // all significant digits (-0.00123 with .3 becomes -1,23E-003). Hexadecimal output of -1
    // follows the width of the argument: 8 digits for int, 16 for qint64. Only "n" sets thousands
    // points; "g" writes 1234567 without them.
    const FormatCase cases[] = {
        {"%s und %d", {"Akte", 7}, "Akte und 7"},
        {"%1:s vor %0:s", {"A", "B"}, "B vor A"},
        {"%d %d %0:d %d", {10, 20}, "10 20 10 20"},
        {"%1:d", {1, 2}, "2"},
        {"%.0n Bytes", {1234567.0}, "1.234.567 Bytes"},
        {"%.3n Sekunden", {1234.5678}, "1.234,568 Sekunden"},
        {"%1.2f", {3.14159}, "3,14"},
        {"%f", {-2.5}, "-2,50"},
        {"%.5d", {42}, "00042"},
        {"%.5d", {-42}, "-00042"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%6d|", {42}, "    42|"},
        {"%-6d|", {42}, "42    |"},
        {"%-f", {1.5}, "1,50"},
        {"%*d", {5, 42}, "   42"},
        {"%.2s", {"Dokument"}, "Do"},
        {"100%%", {}, "100%"},
        {"%g", {0.5}, "0,5"},
        {"%g", {1234567.0}, "1234567"},
        {"%g", {1e20}, "1E20"},
        {"%g", {0.000001}, "1E-6"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {-0.00123}, "-1,23E-003"},
        {"%S %D", {"x", 1}, "x 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFormat(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
}

// Types are not converted, so even the integer 1 is refused for "%f". One bad placeholder spoils
// the whole text: "%s und %s" with a single argument comes back untouched, not half filled.
TEST_F(SafeFormatTest, ReturnsThePatternUnchangedWhenItCannotBeFilled)
{
    const FormatCase cases[] = {
        {"%d Dokumente", {"drei"}, nullptr},     // text for an integer
        {"%s und %s", {"eins"}, nullptr},         // too few arguments
        {"%f", {1}, nullptr},                     // integer for a float
        {"%s", {1.5}, nullptr},                   // number for a text
        {"%q", {1}, nullptr},                     // unknown type
        {"offen %", {}, nullptr},                 // pattern ends in "%"
        {"%5", {1}, nullptr},                     // no type
        {"%3:s", {"a"}, nullptr},                 // index beyond the arguments
        {"%*d", {"x", 1}, nullptr},               // "*" needs an integer
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFormat(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.pattern)) << c.pattern;
}

// The singular pattern serves 1 and -1, the plural one everything else, 0 included. A plain "%d"
// gets the thousands point, so 1234 becomes "1.234"; writing "%0:d" is the way to keep the bare
// "1234".
TEST_F(SafeFormatTest, CountTextsShowThousandsSeparatorsOnlyForPlainPlaceholders)
{
    const struct {
        qint64 count;
        const char* plural;
        const char* expected;
    } cases[] = {
        {1, "%d Dokumente", "1 Dokument"},
        {-1, "%d Dokumente", "-1 Dokument"},
        {0, "%d Dokumente", "0 Dokumente"},
        {999, "%d Dokumente", "999 Dokumente"},
        {1234, "%d Dokumente", "1.234 Dokumente"},
        {-1000, "%d Dokumente", "-1.000 Dokumente"},
        {1234, "%0:d Dokumente", "1234 Dokumente"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCountText(c.count, QStringLiteral("%d Dokument"), QString::fromUtf8(c.plural)),
                  QString::fromUtf8(c.expected))
            << c.count << " " << c.plural;
}

TEST(TextHelpersTest, QuestionsCapitalsAndAccelerators)
{
    // The first letter is raised and a question mark added unless one is there. A lone percent
    // sign, as in "100% sicher", must survive when no arguments are given, and an empty text stays
    // empty.
    EXPECT_EQ(FormatQuestion(QStringLiteral("speichern")), QStringLiteral("Speichern?"));
    EXPECT_EQ(FormatQuestion(QStringLiteral("Fertig?")), QStringLiteral("Fertig?"));
    EXPECT_EQ(FormatQuestion(QStringLiteral("100% sicher")), QStringLiteral("100% sicher?"));
    EXPECT_EQ(FormatQuestion(QString()), QString());
    EXPECT_EQ(FormatQuestion(QStringLiteral("%s löschen"), {"Akte"}), QStringLiteral("Akte löschen?"));

    // Leading punctuation is skipped to find the letter, so the "o" after the bracket is raised. A
    // text without a letter stays as it is, as does "ß", which has no capital of one character in
    // the simple case mapping.
    EXPECT_EQ(UpperFirstChar(QStringLiteral("(ohne Projekt)")), QStringLiteral("(Ohne Projekt)"));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("[")), QStringLiteral("["));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("ärger")), QStringLiteral("Ärger"));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("ßig")), QStringLiteral("ßig"));
    EXPECT_EQ(Capitalize(QString()), QString());

    // Blanks and tabs at the ends go, and so does every "&", doubled ones too. Only the first
    // "..." is removed: "a...b..." keeps its second one.
    EXPECT_EQ(StripAccelerators(QStringLiteral("  Ö&ffnen...\t")), QStringLiteral("Öffnen"));
    EXPECT_EQ(StripAccelerators(QStringLiteral("Drag&&Drop")), QStringLiteral("DragDrop"));
    EXPECT_EQ(StripAccelerators(QStringLiteral("a...b...")), QStringLiteral("ab..."));
    // The split is at the first bar, so the long hint keeps any later bar. Without a bar both
    // functions return the whole text.
    EXPECT_EQ(GetShortHint(QStringLiteral("project|Suche nach|Projekt")), QStringLiteral("project"));
    EXPECT_EQ(GetLongHint(QStringLiteral("project|Suche nach|Projekt")), QStringLiteral("Suche nach|Projekt"));
    EXPECT_EQ(GetShortHint(QStringLiteral("Hilfe")), QStringLiteral("Hilfe"));
    EXPECT_EQ(GetLongHint(QStringLiteral("Hilfe")), QStringLiteral("Hilfe"));
    // The search respects case: "k" is found inside "Drucken", "K" is not, and then the mark goes
    // to the front.
    EXPECT_EQ(InsertAccelerator(QStringLiteral("Drucken"), QStringLiteral("k")), QStringLiteral("Druc&ken"));
    EXPECT_EQ(InsertAccelerator(QStringLiteral("Drucken"), QStringLiteral("K")), QStringLiteral("&Drucken"));

    EXPECT_EQ(CountWithNoun(0, QStringLiteral("Datei"), QStringLiteral("Dateien")), QStringLiteral("0 Dateien"));
    EXPECT_EQ(CountWithNoun(-1, QStringLiteral("Datei"), QStringLiteral("Dateien")), QStringLiteral("-1 Datei"));
}

// The replacement works in place and keeps the length: nulls at the start, doubled in the middle
// and at the end each become one character.
TEST(TextHelpersTest, NullCharactersAreReplacedEverywhere)
{
    struct Case {
        QString text;
        QChar replacement;
        const char* expected;
    };
    // A QChar is joined in piece by piece, because a null inside a C string would end it.
    const QChar nul(u'\0');
    const Case cases[] = {
        {QString(nul) + QStringLiteral("ab") + nul + nul + QStringLiteral("c") + nul, u' ', " ab  c "},
        {QStringLiteral("ohne"), u'_', "ohne"},
        {QString(3, nul), u'x', "xxx"},
        {QString(), u' ', ""},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        ReplaceNullChars(text, c.replacement);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
}

// Field names are found regardless of case. An unknown name becomes its own caption with only the
// first letter raised, as "MYFIELD" turns into "Myfield".
TEST(TextHelpersTest, FieldCaptionsFollowTheLanguageTable)
{
    EXPECT_EQ(FieldCaption(QStringLiteral("DocID")), QStringLiteral("Schlüssel"));
    EXPECT_EQ(FieldCaption(QStringLiteral("phonemobile")), QStringLiteral("Mobil"));
    EXPECT_EQ(FieldCaption(QStringLiteral("MYFIELD")), QStringLiteral("Myfield"));
    EXPECT_EQ(FieldCaption(QString()), QString());

    // Looked up when used: a language table replaces the caption at once, and by its own name.
    SetLanguageTexts({{QStringLiteral("rsFieldFileOwnerFull"), QStringLiteral("File owner (full)")}});
    EXPECT_EQ(FieldCaption(QStringLiteral("fileownerfull")), QStringLiteral("File owner (full)"));
    // Both fields have the same built-in caption, so this shows that the replacement follows the
    // name of the entry and not its text.
    EXPECT_EQ(FieldCaption(QStringLiteral("fileowner")), QStringLiteral("Dateibesitzer"));
    // The table outlives the test, so it has to be emptied for the built-in captions to return for
    // later tests.
    SetLanguageTexts({});
    EXPECT_EQ(FieldCaption(QStringLiteral("fileownerfull")), QStringLiteral("Dateibesitzer"));
}

// The backslash separates the levels of a path. Plain character order would not do: a blank sorts
// before a backslash, so "Projekte alt" would come between "Projekte" and "Projekte\2023".
TEST(TextHelpersTest, PathItemsSortParentsBeforeChildrenAndSiblings)
{
    QStringList items{QStringLiteral("B"), QStringLiteral("A\\x"), QStringLiteral("A")};
    SortPathItems(items);
    EXPECT_EQ(items, (QStringList{QStringLiteral("A"), QStringLiteral("A\\x"), QStringLiteral("B")}));

    // Whatever the locale does with the blank, a parent stands directly before its children.
    QStringList projects{QStringLiteral("Projekte\\2023"), QStringLiteral("Projekte alt"), QStringLiteral("Projekte"),
                         QStringLiteral("Projekte alt\\x")};
    SortPathItems(projects);
    // Only the neighbour of each parent is checked, so the order of the two groups stays open.
    const auto parent = projects.indexOf(QStringLiteral("Projekte"));
    EXPECT_EQ(projects.at(parent + 1), QStringLiteral("Projekte\\2023"));
    const auto oldParent = projects.indexOf(QStringLiteral("Projekte alt"));
    EXPECT_EQ(projects.at(oldParent + 1), QStringLiteral("Projekte alt\\x"));

    // The comparison functions take two positions in the list, not texts. Items that differ only
    // in case are equal, and Descend reverses the sign of Ascend.
    const QStringList pair{QStringLiteral("abc"), QStringLiteral("ABC")};
    EXPECT_EQ(ComparePathItemsAscend(pair, 0, 1), 0);
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_LT(ComparePathItemsAscend(ab, 0, 1), 0);
    EXPECT_GT(ComparePathItemsDescend(ab, 0, 1), 0);
}

// The second argument comes back for a code that is not in the table. Case does not matter ("deu"
// works), but the length does not decide either: "PL" is known and "de" is not.
TEST(TextHelpersTest, LanguageCodes)
{
    EXPECT_EQ(ProgramLanguageFromCode(QStringLiteral("ENU")), langENU);
    EXPECT_EQ(ProgramLanguageFromCode(QStringLiteral("FRA")), langUnknown);
    EXPECT_EQ(LanguageNameFromCode(QStringLiteral("PL"), QStringLiteral("?")), QStringLiteral("Polnisch (Polen)"));
    EXPECT_EQ(LanguageNameFromCode(QStringLiteral("deu"), QStringLiteral("?")), QStringLiteral("Deutsch (Deutschland)"));
    EXPECT_EQ(LanguageNameFromCode(QStringLiteral("de"), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(LanguageNameFromCode(QStringLiteral("XYZ"), QStringLiteral("keine")), QStringLiteral("keine"));
}

// What the user types as a number: a whole decimal number with blanks around it; anything else
// is the German conversion error naming the text.
TEST(TextHelpersTest, StrToIntReadsWholeNumbersOnly)
{
    // 2147483647 is the largest 32-bit int; the list below holds the next number, which must fail
    // instead of wrapping round.
    const std::pair<const char*, int> numbers[] = {{"12", 12}, {" -7 ", -7}, {"+3", 3}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(StrToInt(QString::fromUtf8(text)), value) << text;
    for (const char* bad : {"zwölf", "", "1,5", "12a", "- 1", "2147483648", "0x10"}) {
        try {
            StrToInt(QString::fromUtf8(bad));
            // Records the failure without leaving the loop, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' ist kein gültiger Integerwert").arg(QString::fromUtf8(bad)));
        }
    }
}

}  // namespace
}  // namespace zv
