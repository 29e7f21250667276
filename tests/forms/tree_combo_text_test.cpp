// Unit: tree_combo_text (style names, the selection text, marking lines, the typed search).
#include <gtest/gtest.h>

#include "forms/pick_tree_building.h"
#include "forms/tree_combo_text.h"

namespace zv {
namespace {

TEST(TreeComboText, StyleNamesRoundTrip)
{
    for (const TComboBoxStyle style : {csDropDown, csSimple, csDropDownList})
        EXPECT_EQ(TreeComboStyleByName(TreeComboStyleName(style)), style);
    EXPECT_EQ(TreeComboStyleName(csDropDownList), QStringLiteral("tcsDropDownList"));
    // The lookup is case-sensitive and wants the full name, so a lower-case spelling and the name
    // without its leading t are both refused.
    EXPECT_FALSE(TreeComboStyleByName(QStringLiteral("tcsdropdownlist")));
    EXPECT_FALSE(TreeComboStyleByName(QStringLiteral("csDropDown")));
}

// Lines are taken in order as long as text, separator and line still fit. With a maximum of 5,
// AAAAAA is too long and counts as left out, B fits, CCCCCC would bring the text to 9, and D
// brings it to 4, giving "B; D" with 2 left out. A maximum of 0 means no limit; empty lines vanish
// without being counted.
TEST(TreeComboText, SelectionTextStaysWithinTheMaximumLength)
{
    struct Case {
        QStringList lines;
        int maxLength;
        const char* text;
        int leftOut;
    } cases[] = {
        {{"AAA", "BBB"}, 5, "AAA", 1},
        {{"AAA", "BBB"}, 0, "AAA; BBB", 0},
        {{"AAA", "B"}, 6, "AAA; B", 0},
        {{"AAAAAA", "B", "CCCCCC", "D"}, 5, "B; D", 2},
        {{"", "A", ""}, 0, "A", 0},
        {{}, 5, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        const TSelectionText result = JoinSelectionLines(c.lines, QStringLiteral("; "), c.maxLength);
        EXPECT_EQ(result.Text.toStdString(), c.text);
        EXPECT_EQ(result.LeftOut, c.leftOut);
    }
}

// Matching ignores case. Check boxes mark every equal line, so B marks both 2 and 4; rows take the
// first equal line, so B marks 2. Results are in line order without repeats: C, a\b and c give 1
// and 3. Single mode reads the whole text as one line, so "A; C" matches nothing.
TEST(TreeComboText, LinesThatATextMarks)
{
    TPickLines lines;
    lines.Assign({"A", "A\\B", "b", "C", "B"});
    struct Case {
        TTreeSelectMode mode;
        const char* text;
        std::vector<int> marked;
    } cases[] = {
        {TTreeSelectMode::CheckBoxes, "a; B", {0, 2, 4}},
        {TTreeSelectMode::CheckBoxes, "X", {}},
        {TTreeSelectMode::Rows, "C; a\\b; c", {1, 3}},
        {TTreeSelectMode::Rows, "B", {2}},
        {TTreeSelectMode::Single, "a\\B", {1}},
        {TTreeSelectMode::Single, "A; C", {}},
        {TTreeSelectMode::Single, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LinesOfText(lines, QString::fromUtf8(c.text), QStringLiteral("; "), c.mode), c.marked);
    }
}

TEST(TreeComboText, AutoSelectItemCompletesFromTheFirstMatchingLine)
{
    TPickLines lines;
    lines.Assign({"Lieferanten", "Kunden", "Kunden\\Nord"});
    auto found = AutoSelectItem(QStringLiteral("ku"), lines, csDropDown);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Line, 1);
    EXPECT_EQ(found->Text, QStringLiteral("kunden"));
    EXPECT_EQ(found->SelStart, 2);
    EXPECT_EQ(found->SelLength, 4);

    // csDropDownList takes the line's own spelling and selects nothing.
    found = AutoSelectItem(QStringLiteral("LIEF"), lines, csDropDownList);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Text, QStringLiteral("Lieferanten"));
    EXPECT_EQ(found->SelLength, 0);

    EXPECT_FALSE(AutoSelectItem(QStringLiteral("X"), lines, csSimple));

    // A line longer than the box takes is passed over.
    lines.Assign({"Kunden\\Nord", "Kunden"});
    // Kunden\Nord has 11 characters and is skipped at a maximum of 6, while Kunden just fits.
    found = AutoSelectItem(QStringLiteral("k"), lines, csDropDownList, 6);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Line, 1);
    EXPECT_FALSE(AutoSelectItem(QStringLiteral("kunden\\"), lines, csDropDown, 6));
}

// The csDropDownList search collects characters typed within 500 ms of each other; the other
// styles search the box's text, cut where a selection starts.
TEST(TreeComboText, TypedSearchPrefix)
{
    quint32 now = 10000;
    TTreeComboSearch search([&now] { return now; });
    // The steps share one search and depend on their order. E comes 499 ms after R and extends it
    // to RE, while the next E comes 500 ms later and starts anew. Ex is not kept, so i extends E
    // to Ei. At 20001 the selection starts at 1, leaving K before the typed u.
    struct Step {
        quint32 time;
        TComboBoxStyle style;
        const char* boxText;
        // -1 stands for no selection.
        int selStart;
        int selEnd;
        QChar ch;
        std::optional<QString> candidate;
        bool found;  // a csDropDownList search keeps the candidate as its prefix
    } steps[] = {
        {10000, csDropDownList, "", -1, -1, u'R', QStringLiteral("R"), true},
        {10499, csDropDownList, "Rechnungen", -1, -1, u'E', QStringLiteral("RE"), true},
        {10999, csDropDownList, "Rechnungen", -1, -1, u'E', QStringLiteral("E"), true},
        {11100, csDropDownList, "Eingang", -1, -1, u'x', QStringLiteral("Ex"), false},
        {11200, csDropDownList, "Eingang", -1, -1, u'i', QStringLiteral("Ei"), true},
        {11300, csDropDownList, "Eingang", -1, -1, u'\t', std::nullopt, false},
        {11400, csDropDownList, "Eingang", 0, 7, u'n', QStringLiteral("n"), false},
        {20000, csDropDown, "", -1, -1, u'K', QStringLiteral("K"), false},
        {20001, csDropDown, "Kunden", 1, 6, u'u', QStringLiteral("Ku"), false},
        {20002, csSimple, "Ku", -1, -1, u'n', QStringLiteral("Kun"), false},
        {20003, csSimple, "Ku", -1, -1, QChar(0x1B), std::nullopt, false},
        {20004, csDropDown, "Ku", -1, -1, QChar(), std::nullopt, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.time);
        // The search reads its time through the lambda, so the clock is set before the call.
        now = s.time;
        const auto candidate = search.Candidate(s.style, QString::fromUtf8(s.boxText), s.selStart, s.selEnd, s.ch);
        EXPECT_EQ(candidate, s.candidate);
        // Candidate only proposes a prefix; it is carried to the next character once KeepPrefix is
        // called.
        if (candidate && s.found)
            search.KeepPrefix(*candidate);
    }
}

}  // namespace
}  // namespace zv
