#include <gtest/gtest.h>

#include "forms/layout_line.h"

namespace zv {
namespace {

struct SplitCase {
    const char* line;
    QStringList positions;
};

TEST(LayoutLine, SplitsByTheCommaTextRules)
{
    const SplitCase cases[] = {
        {"TLabel,1,8,8,120,17,\"Name, Vorname\",Doc,name",
         {"TLabel", "1", "8", "8", "120", "17", "Name, Vorname", "Doc", "name"}},
        {"TLabel,501,0,0,0,0,\"Sag \"\"Hallo\"\"\"", {"TLabel", "501", "0", "0", "0", "0", "Sag \"Hallo\""}},
        // An unquoted blank ends a position: the rest is the next one.
        {"TLabel,501,0,0,0,0,Vor Name,x", {"TLabel", "501", "0", "0", "0", "0", "Vor", "Name", "x"}},
        {"\t  TEdit , 10 ,,\x01x", {"TEdit", "10", "", "x"}},
        // The seven positions of a free text; the absent ones are simply not there.
        {"TLabel,501,8,8,120,17,Hinweis", {"TLabel", "501", "8", "8", "120", "17", "Hinweis"}},
        // An empty last position after a final comma reads like an absent one.
        {"TBevel,520,", {"TBevel", "520", ""}},
        {"\"ohne Ende", {"ohne Ende"}},
        {"", {}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitLayoutLine(QString::fromUtf8(c.line)), c.positions) << c.line;
}

TEST(LayoutLine, JoinsSoThatSplittingGivesTheValuesBack)
{
    const struct {
        QStringList values;
        const char* line;
    } cases[] = {
        {{"Name, Vorname", "Doc", "name"}, "\"Name, Vorname\",Doc,name"},
        {{"Sag \"Hallo\"", "", ""}, "\"Sag \"\"Hallo\"\"\",,"},
        {{"Straße Nr", "a\tb", "x=y"}, "\"Straße Nr\",\"a\tb\",x=y"},
        {{"{3,Drucken starten}Drucken", "{HelpContext:1559}"}, "\"{3,Drucken starten}Drucken\",{HelpContext:1559}"},
    };
    for (const auto& c : cases) {
        const QString line = JoinLayoutValues(c.values);
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        QStringList back = SplitLayoutLine(line);
        while (back.size() < c.values.size())
            back.append(QString());
        EXPECT_EQ(back, c.values) << c.line;
    }
}

}  // namespace
}  // namespace zv
