#include "capture/fieldcapture/capture_masks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "foundation/addresses.h"
#include "foundation/settings/configuration.h"
#include "tests/support/install_point_guard.h"

#include "tests/support/error_message.h"

namespace zv {
namespace {

TEST(CaptureMasksTest, MaskLanguage)
{
    const struct {
        const char* mask;
        const char* text;
        bool matches;
    } cases[] = {
        {"[0-3][0-9].[0-1][0-9].[12][90][0-9][0-9]", "12.03.2023", true},
        {"[0-3][0-9].[0-1][0-9].[12][90][0-9][0-9]", "12.03.2023x", false},  // whole text
        {"[0-3][0-9].[0-1][0-9].[12][90][0-9][0-9]", "42.03.2023", false},
        {"re*nr", "RECHNUNGSNR", true},        // letters a to z without case
        {"re*nr", "re", false},
        {"?x", "äx", true},
        {"ä", "Ä", false},                     // other letters exactly
        {"[!0-9]b", "ab", true},
        {"[!0-9]b", "1b", false},
        {"[A-Z0-9]*[A-Z0-9]@[A-Z0-9]*[A-Z0-9].[A-Z0-9]*", "max.muster@firma.de", true},
        {"[A-Z0-9]*[A-Z0-9]@[A-Z0-9]*[A-Z0-9].[A-Z0-9]*", "@firma.de", false},
        {"[.,]", ",", true},
        {"*", "", true},
        {"a*b*c", "axbxbc", true},             // a star gives back what a later term needs
        {"a*b?", "abxb", false},
        {"**x", "x", true},
        {"[0-9]x[", "1x[", true},              // a "[" left open after a valid pair: a character
        {"[0-9]x[", "1xa", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptMaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.text)), c.matches)
            << c.mask << " / " << c.text;

    // A mask of several stars over a long text without a match ends at once instead of trying
    // every split of the text among the stars.
    const QString text = QStringLiteral("er").repeated(50000);
    EXPECT_FALSE(CaptMaskMatches(QStringLiteral("*e*r*e*r*x*"), text));
    EXPECT_TRUE(CaptMaskMatches(QStringLiteral("*e*r*e*r*"), text));
}

TEST(CaptureMasksTest, FindMaskParametersAndResults)
{
    const QString text = QStringLiteral("Rechnung (12.03.2023) und x12.03.2024, Nr: 4711 am 1 2.0 3.2025");
    const struct {
        const char* label;
        QString params;
        QString found;
        int pos;
    } cases[] = {
        {"whole word inside brackets", QStringLiteral("1,0,0,1,[0-9][0-9].[0-9][0-9].[0-9][0-9][0-9][0-9]"),
         QStringLiteral("12.03.2023"), 11},
        {"not glued to a letter", QStringLiteral("22,0,0,1,[0-9][0-9].[0-9][0-9].[0-9][0-9][0-9][0-9]"), QString(), -1},
        {"no word rule", QStringLiteral("22,0,0,0,[0-9][0-9].[0-9][0-9].[0-9][0-9][0-9][0-9]"),
         QStringLiteral("12.03.2024"), 28},
        {"prefix mask cut off", QStringLiteral("1,0,0,Nr: ,[0-9][0-9][0-9][0-9]"), QStringLiteral("4711"), 40},
        {"blanks skipped", QStringLiteral("52,0,1,0,[0-9][0-9].[0-9] [0-9].[0-9][0-9][0-9][0-9]"),
         QStringLiteral("12.03.2025"), 52},
        {"end before the match", QStringLiteral("1,19,0,1,[0-9][0-9].[0-9][0-9].[0-9][0-9][0-9][0-9]"), QString(), -1},
        {"start below 1 and end beyond the text", QStringLiteral("-5,999,0,0,Nr[:]"), QStringLiteral("Nr:"), 40},
        {"start beyond the text", QStringLiteral("999,0,0,0,*"), QString(), -1},
        {"comma inside the mask", QStringLiteral("1,0,0,0,[0-9][0-9][,.][0-9][0-9]"), QStringLiteral("12.03"), 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int pos = 0;
        QString near = QStringLiteral("?");
        EXPECT_EQ(Macro_FtiFindMask(text, c.params, pos, near), c.found);
        EXPECT_EQ(pos, c.pos);
        if (c.pos < 0)
            EXPECT_TRUE(near.isEmpty());
        else
            EXPECT_EQ(near, text.mid(std::max(0, c.pos - 31), c.found.size() + 60));
    }
}

TEST(CaptureMasksTest, FindMaskErrors)
{
    int pos = 0;
    QString near;
    const QString text = QStringLiteral("abc");
    EXPECT_EQ(test::errorOf([&] { Macro_FtiFindMask(text, QStringLiteral("x,0,0,0,a"), pos, near); }),
              QStringLiteral("'x' ist kein gültiger Integerwert"));
    EXPECT_EQ(test::errorOf([&] { Macro_FtiFindMask(text, QStringLiteral("1,zwei,0,0,a"), pos, near); }),
              QStringLiteral("'zwei' ist kein gültiger Integerwert"));
    EXPECT_EQ(test::errorOf([&] { Macro_FtiFindMask(text, QStringLiteral("1,0,0,0,a]b[c"), pos, near); }),
              QStringLiteral("Fehler in Maske \"a]b[c\"."));
    EXPECT_EQ(test::errorOf([&] { Macro_FtiFindMask(text, QStringLiteral("1,0,0,[x,a"), pos, near); }),
              QStringLiteral("Fehler in Maske \"[x\"."));
}

TEST(CaptureMasksTest, KeywordValue)
{
    const QString text = QStringLiteral("Kunde: K-77\r\nRechnungsnummer: 4711\r\nDatum 12.03.2023\r\n"
                                        "Betrag:\t1.234,50 EUR\nUSt.-Id. DE 123");
    const auto tokens = [](std::initializer_list<const char*> rest) {
        QStringList list{QStringLiteral("ftigetkeywordvalue")};
        for (const char* t : rest)
            list << QString::fromUtf8(t);
        return list;
    };
    const struct {
        const char* label;
        QStringList tokens;
        QString value;
    } cases[] = {
        {"stops at the line end by default", tokens({"rechnungsnummer:", "10"}), QStringLiteral("4711")},
        {"the first keyword found decides", tokens({"fehlt.kunde:", "5"}), QStringLiteral("K-77")},
        {"line end kept", tokens({"rechnungsnummer:", "12", "0"}), QStringLiteral("4711\r\nDatum")},
        {"with case", tokens({"rechnungsnummer:", "10", "1", "1"}), QString()},
        {"without case", tokens({"RECHNUNGSNUMMER:", "10", "1", "0"}), QStringLiteral("4711")},
        {"characters deleted, a blank deletes tabs too", tokens({"betrag:", "15", "1", "0", " E."}),
         QStringLiteral("1234,50UR")},
        {"more than six elements delete commas", tokens({"betrag:", "15", "1", "0", "E", "."}),
         QStringLiteral("123450 UR")},
        {"point in a keyword", tokens({"ustZIZedVarPoint-id", "6"}), QStringLiteral(". DE 1")},
        {"no keyword", tokens({"nichts", "5"}), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Macro_FtiGetKeywordValue(text, c.tokens), c.value) << c.label;
    EXPECT_EQ(test::errorOf([&] { Macro_FtiGetKeywordValue(text, tokens({"kunde:", "zehn"})); }),
              QStringLiteral("'zehn' ist kein gültiger Integerwert"));
}

// In developer mode the searched text goes to a file of the work folder in Windows-1252, which is
// opened with its program.
TEST(CaptureMasksDevTest, SearchedTextGoesToTheWorkFolder)
{
    test::RestoreInstallPoints points{"DesktopUrlOpener", "WorkFolder"};
    QTemporaryDir dir;
    WorkFolder = dir.path() + u'/';
    QStringList opened;
    InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const bool wasActive = DevActive;
    DevActive = true;
    int pos = 0;
    QString near;
    Macro_FtiFindMask(QStringLiteral("Grüße 4711"), QStringLiteral("1,0,0,0,4711"), pos, near);
    Macro_FtiGetKeywordValue(QStringLiteral("Maß: 3"), {QStringLiteral("kw"), QStringLiteral("maß:"), QStringLiteral("2")});
    DevActive = wasActive;
    const QString mask = WorkFolder + QStringLiteral("Macro_FtiFindMask-DevTest.txt");
    const QString keyword = WorkFolder + QStringLiteral("Macro_FtiGetKeywordValue-DevTest.txt");
    EXPECT_EQ(opened, (QStringList{mask, keyword}));
    QFile file(mask);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Gr\xFC\xDF" "e 4711"));
}

}  // namespace
}  // namespace zv
