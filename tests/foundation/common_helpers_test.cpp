#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include "foundation/common_helpers.h"
#include "foundation/ui/dynamic_popup_menu.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

TEST(CommonHelpersTest, SplittingAndJoining)
{
    EXPECT_EQ(SplitToStringList(QStringLiteral("a;;b;"), u';', false),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(SplitToStringList(QStringLiteral("a;;b;"), u';', true), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    QString left = QStringLiteral("x"), right = QStringLiteral("y");
    SplitAtChar(QStringLiteral("key=a=b"), u'=', left, right);
    EXPECT_EQ(left, QStringLiteral("key"));
    EXPECT_EQ(right, QStringLiteral("a=b"));
    SplitAtChar(QStringLiteral("ohne"), u'=', left, right);
    EXPECT_TRUE(left.isEmpty() && right.isEmpty());

    EXPECT_EQ(JoinNonEmpty(QStringLiteral(", "), {QString(), QStringLiteral("b"), QString(), QStringLiteral("d")}),
              QStringLiteral("b, d"));
    EXPECT_EQ(JoinNonEmpty(QStringLiteral(", "), {QString(), QString()}), QString());

    const QStringList list{QStringLiteral("a")};
    EXPECT_EQ(ListItemOrDefault(list, 0, QStringLiteral("-")), QStringLiteral("a"));
    EXPECT_EQ(ListItemOrDefault(list, 1, QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(ListItemOrDefault(list, -1, QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), u'.', 4), QStringLiteral("ab.."));
    EXPECT_EQ(PadRight(QStringLiteral("abcde"), u'.', 4), QStringLiteral("abcde"));
    EXPECT_EQ(FirstCharOrBlank(QString()), QChar(u' '));
    EXPECT_EQ(LastCharOrBlank(QStringLiteral("xyz")), QChar(u'z'));
}

TEST(CommonHelpersTest, DocumentIdsAndGuids)
{
    const QUuid guid = DocIDToGuid(42);
    EXPECT_EQ(guid.toString(QUuid::WithBraces).toUpper(), QStringLiteral("{0000002A-0000-0000-0000-000000000000}"));
    EXPECT_EQ(GuidToDocID(guid), 42);
    EXPECT_EQ(GuidToDocID(DocIDToGuid(-7)), -7);
}

TEST(CommonHelpersTest, SafeIdentifiers)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Größe 1", "Groesse-1"},
        {"a---b", "a--b"},  // one pass only
        {"%%%", "1"},
        {"Ärger_-über", "Aerger_ueber"},
        {"a b.c", "a-bc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeSafeIdentifier(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(CommonHelpersTest, MarkersAndReadMacros)
{
    EXPECT_TRUE(IsAutomaticMarker(QStringLiteral("[Automatisch]"), false));
    EXPECT_FALSE(IsAutomaticMarker(QStringLiteral("[automatic].pdf"), false));
    EXPECT_TRUE(IsAutomaticMarker(QStringLiteral("[automatic].pdf"), true));
    EXPECT_TRUE(IsInternalDocumentMarker(QStringLiteral("(Internal Document)")));
    EXPECT_FALSE(IsInternalDocumentMarker(QStringLiteral("(internes Dokument) ")));
    EXPECT_TRUE(ContainsReadMacros(QStringLiteral("Nr. {ReadIdentNo,Rechnung}")));
    EXPECT_FALSE(ContainsReadMacros(QStringLiteral("{readlnfile,datei.txt}")));
    EXPECT_EQ(YesNoText(true, true), QStringLiteral("Ja"));
    EXPECT_EQ(ActivatedText(false), QStringLiteral("deaktiviert"));
}

TEST(CommonHelpersTest, FitSizeKeepsTheAspect)
{
    const struct {
        int boxW, boxH, w, h;
        bool enlarge;
        QSize expected;
    } cases[] = {
        {100, 100, 50, 50, false, {50, 50}},
        {100, 100, 50, 50, true, {100, 100}},
        {100, 50, 400, 100, false, {100, 25}},
        {100, 100, 50, 200, false, {25, 100}},
        {100, 10, 200, 100, false, {20, 10}},   // width first, then the height limits
        {100, 100, 3, 2, true, {100, 67}},
        {10, 10, 4, 8, true, {5, 10}},
        {10, 10, 0, 50, false, {0, 10}},
        {10, 10, 0, 0, true, {10, 10}},         // no height: the ratio counts as 1
        {-10, 10, 0, 5, true, {0, 0}},          // a ratio over zero width cannot be formed
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitSizeKeepAspect(c.boxW, c.boxH, c.w, c.h, c.enlarge), c.expected)
            << c.boxW << "x" << c.boxH << " " << c.w << "x" << c.h;
}

TEST(CommonHelpersTest, TimeSpans)
{
    const struct {
        const char* text;
        int minutes;
    } cases[] = {
        {"90", 90}, {"", 0}, {" 2 Stunden ", 120}, {"3 Tage", 4320}, {"1 Woche", 10080}, {"15 min", 15},
        {"1 Tag", 1440}, {"5 Minuten", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTimeSpanMinutes(QString::fromUtf8(c.text), 0), c.minutes) << c.text;

    EXPECT_EQ(ParseTimeSpanMinutes(QStringLiteral("15min"), 15), 15);
    try {
        ParseTimeSpanMinutes(QStringLiteral("15min"), 0);
        FAIL() << "no failure";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"15min\" ist keine gültige Zeitangabe."));
    }
    EXPECT_THROW(ParseTimeSpanMinutes(QStringLiteral("-1 Tag"), 0), EZeError);
    EXPECT_THROW(ParseTimeSpanMinutes(QStringLiteral("2 Monate"), 0), EZeError);
}

TEST(CommonHelpersTest, ThousandsAndLocaleTexts)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatThousands(Q_INT64_C(1234567890123456789)), QStringLiteral("1.234.567.890.123.456.789"));
    EXPECT_EQ(FormatThousands(-999), QStringLiteral("-999"));
    EXPECT_TRUE(SameTextLocale(QStringLiteral("ÄRGER"), QStringLiteral("ärger")));
    QStringList names{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("Ärger")};
    SortStrings(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Ärger"), QStringLiteral("beta")}));
    QLocale::setDefault(previous);
}

TEST(CommonHelpersTest, InsertedTextsKeepTheSortOrder)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* text;
        bool added;
        const char* expected;  // the list afterwards, joined by "|"
    };
    const Case cases[] = {
        {"mitte", true, "mitte"},
        {"Zentrale", true, "mitte|Zentrale"},
        {"amt", true, "amt|mitte|Zentrale"},
        {"Ärger", true, "amt|Ärger|mitte|Zentrale"},
        {"arger", true, "amt|arger|Ärger|mitte|Zentrale"},
        {"ZENTRALE", false, "amt|arger|Ärger|mitte|Zentrale"},
        {"ärger", false, "amt|arger|Ärger|mitte|Zentrale"},
        {"zz", true, "amt|arger|Ärger|mitte|Zentrale|zz"},
        {"", true, "|amt|arger|Ärger|mitte|Zentrale|zz"},
    };
    QStringList list;
    QStringList appended;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(InsertSortedString(list, text), c.added) << c.text;
        EXPECT_EQ(list.join(u'|'), QString::fromUtf8(c.expected)) << c.text;
        if (c.added)
            appended << text;
        QStringList sorted = appended;
        SortStrings(sorted);
        EXPECT_EQ(list, sorted) << c.text;
    }
    QLocale::setDefault(previous);
}

TEST(CommonHelpersTest, StopwatchShowsItsSecondsThroughTheMessageSeam)
{
    test::ScriptedSeams ui;
    ui.answer(1);
    StartDevStopwatch();
    StopDevStopwatch(true);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QStringLiteral("Entwickler-Stoppuhr\r\n")));
    EXPECT_TRUE(ui.dialogs()[0].text.endsWith(QStringLiteral(" Sekunden")));
}

TEST(CommonHelpersTest, ControlsFoundByDottedPath)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    auto* panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("PanelTop"));
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("EditName"));

    EXPECT_EQ(FindControlByPath(QStringLiteral("formmain.PANELTOP.editname")), edit);
    EXPECT_EQ(FindControlByPath(QStringLiteral("FormMain")), &form);
    EXPECT_EQ(FindControlByPath(QStringLiteral("FormMain.EditName")), nullptr);  // not a direct child
    EXPECT_EQ(FindControlByPath(QStringLiteral("Unbekannt.PanelTop")), nullptr);
}

TEST(CommonHelpersTest, PopupMenuTagsArePositions)
{
    TDynamicPopupMenu menu;
    menu.AddItem(QStringLiteral("Eins"));
    QAction* second = menu.AddItem(QStringLiteral("Zwei"), QStringLiteral("Hinweis"), true);
    menu.AddSeparator();
    QAction* third = menu.AddItem(QStringLiteral("Drei"));
    EXPECT_EQ(menu.LastItemTag(), 0);
    second->trigger();
    EXPECT_EQ(menu.LastItemTag(), 2);
    third->trigger();
    EXPECT_EQ(menu.LastItemTag(), 4);
    EXPECT_EQ(menu.defaultAction(), second);
    EXPECT_TRUE(menu.actions().at(2)->isSeparator());
}

}  // namespace
}  // namespace zv
