/*
 * Checks how a pick list entry travels between its stored text line and a TPickItemEx, in both
 * directions. Table rows feed the parsing constructor and GetStoredProperties, and a written line
 * is parsed again to prove that the two agree. The last test covers the backslash-separated path
 * levels and copying through a pointer.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QString>

#include "database/pick_item_ex.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

struct ParseCase {
    const char* line;
    const char* path;
    const char* hint;
    TColor font;
    TColor back;
    bool bold;
    bool italic;
    bool strikeOut;
    int image;
    int status;
};

TEST(FieldsPickItem, ParsesStoredLines)
{
    // After the "=" come image index, font colour, back colour, bold, italic, hint, strike-out and
    // status, in that order. In "A=0,$000000FF,255,0,0,,0,7" both the hexadecimal and the decimal
    // colour give clRed, the hint is empty and the status is 7. A line without "=" is a bare path
    // with default values.
    const ParseCase cases[] = {
        {"Kunden", "Kunden", "", clWindowText, clWindow, false, false, false, -1, 0},
        {"Projekte\\Alpha=3,clRed,clWindow,1,0,Frist,0,1", "Projekte\\Alpha", "Frist", clRed, clWindow, true,
         false, false, 3, 1},
        // Six values: no strike-out, no status; seven: no status.
        {"A=-1,clWindowText,clWindow,0,1,", "A", "", clWindowText, clWindow, false, true, false, -1, 0},
        {"A=-1,clWindowText,clWindow,0,0,x,1", "A", "x", clWindowText, clWindow, false, false, true, -1, 0},
        {"A=0,$000000FF,255,0,0,,0,7", "A", "", clRed, clRed, false, false, false, 0, 7},
        {"A=0,CLRED,clred,0,0,,0,x", "A", "", clRed, clRed, false, false, false, 0, 0},
        // Quoted hint with a comma and a doubled quote.
        {"A=-1,clWindowText,clWindow,0,0,\"a, \"\"b\"\"\",0,0", "A", "a, \"b\"", clWindowText, clWindow, false,
         false, false, -1, 0},
        // An unquoted blank splits the hint: strike-out reads its second word.
        {"A=-1,clWindowText,clWindow,0,0,zwei Worte,1,0", "A", "zwei", clWindowText, clWindow, false, false,
         false, -1, 1},
        // "True" only for exactly "1".
        {"A=-1,clWindowText,clWindow,T,01,,0,0", "A", "", clWindowText, clWindow, false, false, false, -1, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const TPickItemEx item(line);
        EXPECT_EQ(item.FullPath, QString::fromUtf8(c.path));
        EXPECT_EQ(item.Hint, QString::fromUtf8(c.hint));
        EXPECT_EQ(item.FontColor, c.font);
        EXPECT_EQ(item.BackColor, c.back);
        EXPECT_EQ(item.Bold, c.bold);
        EXPECT_EQ(item.Italic, c.italic);
        EXPECT_EQ(item.StrikeOut, c.strikeOut);
        EXPECT_EQ(item.ImageIndex, c.image);
        EXPECT_EQ(item.Status, c.status);
    }
    // No values, fewer than six, an unreadable image index or colour.
    for (const char* bad : {"A=", "A=-1,clWindowText,clWindow,0,0", "A=x,clWindowText,clWindow,0,0,",
                            "A=-1,rot,clWindow,0,0,"})
        EXPECT_THROW(TPickItemEx{QString::fromUtf8(bad)}, EZeError) << bad;
}

TEST(FieldsPickItem, WritesStoredLines)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*set)(TPickItemEx&);
        const char* expected;
    };
    // One value that differs from its default makes all eight appear; with defaults alone the line
    // is just the path.
    const Case cases[] = {
        {"defaults", [](TPickItemEx&) {}, "AB"},
        {"bold only", [](TPickItemEx& i) { i.Bold = true; }, "AB=-1,clWindowText,clWindow,1,0,,0,0"},
        {"image 0", [](TPickItemEx& i) { i.ImageIndex = 0; }, "AB=0,clWindowText,clWindow,0,0,,0,0"},
        {"status 1", [](TPickItemEx& i) { i.Status = 1; }, "AB=-1,clWindowText,clWindow,0,0,,0,1"},
        {"red, hint with quote",
         [](TPickItemEx& i) {
             i.FontColor = clRed;
             i.BackColor = 0x00C08040;
             // The line break stays as the literal text #13#10, while the quotes are doubled and
             // force quoting of the whole hint.
             i.Hint = QStringLiteral("Zeile 1#13#10\"2\"");
         },
         "AB=-1,clRed,$00C08040,0,0,\"Zeile 1#13#10\"\"2\"\"\",0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPickItemEx item;
        item.FullPath = QStringLiteral("A=B");
        c.set(item);
        // Must run before FullPath is checked, since this call is what removes the "=" from the
        // item's own path.
        const QString line = item.GetStoredProperties();
        EXPECT_EQ(line, QString::fromUtf8(c.expected));
        if (item.HasExtendedProperties()) {
            // "=" leaves the path for good, and the line reads back to the same item.
            EXPECT_EQ(item.FullPath, QStringLiteral("AB"));
            const TPickItemEx back(line);
            EXPECT_EQ(back.Hint, item.Hint);
            EXPECT_EQ(back.FontColor, item.FontColor);
            EXPECT_EQ(back.BackColor, item.BackColor);
            EXPECT_EQ(back.Status, item.Status);
        }
    }
}

TEST(FieldsPickItem, PathLevels)
{
    // The parent runs up to and including the last backslash, so a path that already ends in one
    // is returned unchanged and a path without one has an empty parent.
    EXPECT_EQ(TreePathParent(QStringLiteral("A\\B\\C")), QStringLiteral("A\\B\\"));
    EXPECT_EQ(TreePathParent(QStringLiteral("A\\B\\")), QStringLiteral("A\\B\\"));
    EXPECT_EQ(TreePathParent(QStringLiteral("A")), QString());
    EXPECT_EQ(TreePathParent(QString()), QString());

    TPickItemEx item;
    item.FullPath = QStringLiteral("Kunden\\Meier");
    EXPECT_EQ(item.Text(), QStringLiteral("Meier"));
    // Only the last level is replaced; "Kunden\" stays in front.
    item.SetText(QStringLiteral("Müller"));
    EXPECT_EQ(item.FullPath, QStringLiteral("Kunden\\Müller"));

    const TPickItemEx copy(&item);
    EXPECT_EQ(copy.FullPath, item.FullPath);
    // A null source gives an item with default values. The cast picks the pointer constructor.
    const TPickItemEx none(static_cast<const TPickItemEx*>(nullptr));
    EXPECT_FALSE(none.HasExtendedProperties());
}

}  // namespace
}  // namespace zv
