#include <gtest/gtest.h>

#include "database/json_token_reader.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// "kind path=text" per token, for comparing whole readings at a glance.
QStringList described(const QByteArray& json)
{
    static const char* const kinds[] = {"s", "i", "f", "b", "n"};
    QStringList out;
    for (const TJsonToken& token : ReadJsonTokens(json))
        out << QStringLiteral("%1 %2=%3").arg(QLatin1String(kinds[int(token.kind)]), token.path, token.text);
    return out;
}

// Values come in the order of the text (not sorted), with their paths, kinds and decoded texts.
TEST(JsonTokenReaderTest, ValuesInTextOrderWithPaths)
{
    EXPECT_EQ(described(R"({"z":{"b":[1, -2.5e3,{"c":true}],"a":null},"y":[[0],[]],"x":{},"w":"v"})"),
              (QStringList{"i z.b[0]=1", "f z.b[1]=-2.5e3", "b z.b[2].c=true", "n z.a=", "i y[0][0]=0",
                           "s w=v"}));
    EXPECT_EQ(described("\xEF\xBB\xBF [ \"a b\" ,\r\n\tfalse, -0, 7E+2 ]"),
              (QStringList{"s [0]=a b", "b [1]=false", "i [2]=-0", "f [3]=7E+2"}));
    EXPECT_EQ(described("\"oben\""), QStringList{"s =oben"});
    // Member names stand as they are, dots and brackets included.
    EXPECT_EQ(described(R"({"a.b":{"c[1]":2}})"), QStringList{"i a.b.c[1]=2"});

    const std::vector<TJsonToken> escaped =
        ReadJsonTokens(R"(["\"\\\/\b\f\n\r\t", "\u00e4\u20AC\ud83d\ude00", "Grüße"])");
    ASSERT_EQ(escaped.size(), 3u);
    EXPECT_EQ(escaped[0].text, QStringLiteral("\"\\/\b\f\n\r\t"));
    EXPECT_EQ(escaped[1].text, QString::fromUtf8("ä€\xF0\x9F\x98\x80"));
    EXPECT_EQ(escaped[2].text, QString::fromUtf8("Grüße"));
}

// Text that is not JSON is refused with the position where it stops being JSON.
TEST(JsonTokenReaderTest, SyntaxErrorsNameThePosition)
{
    const struct {
        QByteArray json;
        int position;
    } cases[] = {
        {"", 1},           {"{", 2},           {R"({"a":1,})", 8}, {"[1 2]", 4},       {R"({"a" 1})", 6},
        {R"("abc)", 5},    {"[01]", 3},        {"tru", 1},         {R"({"a":1} x)", 9}, {R"("\x")", 3},
        {"\"a\x01\"", 3},  {"[1,]", 4},        {R"({"a":-})", 7},  {"1.", 3},          {R"("\u12G4")", 6},
        {"<html>", 1},     {R"({1:2})", 2},    {"[}", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::errorOf([&] { ReadJsonTokens(c.json); }),
                  QStringLiteral("Die Antwort ist kein gültiges JSON (Zeichen %1).").arg(c.position))
            << c.json.constData();
}

}  // namespace
}  // namespace zv
