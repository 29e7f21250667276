/*
 * Feeds comma-separated layout lines to a TZeLayControl and checks what it keeps of them: type
 * number, scaled position, text, field names and flags. The control works against a
 * TLayoutPanelCore, which supplies the monitor resolution and passes questions about a field on to
 * an owner; LayoutOwnerDouble plays that owner and records what it was asked. The last tests cover
 * the panel's lookup of data sources by word and the naming of layout components.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QSet>

#include "database/dataaccess/data_source.h"
#include "forms/layout_panel_core.h"
#include "forms/ze_lay_control.h"
#include "layout_owner_double.h"

namespace zv {
namespace {

// Coordinates designed at 96 pixels per inch, shown on a monitor of 144.
struct ParseCase {
    const char* line;
    int tag;
    int left, top, width, height;
    TLayoutAlign align;
    const char* text;
    const char* field;
    const char* lookupField;
    bool transparent;
    bool groupHeader;
};

TEST(ZeLayControl, ParsesPositionsWithDefaultsAndScaling)
{
    TLayoutPanelCore panel;
    panel.MonitorPixelsPerInch = 144;
    test::LayoutOwnerDouble owner;
    owner.attach(panel);

    // Positions grow by 144/96 = 1.5, and halves round away from zero here: height 21 gives 31.5
    // and so 32, left -1 gives -1.5 and so -2. A type number that is empty or no number falls back
    // to 501, a position that is no number to 0. Field names come out in lower case, Ä included,
    // and the two flags at the end of a line hold for "1" but not for "2" or "yes".
    const ParseCase cases[] = {
        {"TLabel,501,10,20,100,21,Hinweis", 501, 15, 30, 150, 32, alNone, "Hinweis", "", "", false, false},
        {"TLabel,,1,1,1,1,x,,,,,1,1", 501, 2, 2, 2, 2, alNone, "x", "", "", true, true},
        {"TLabel,abc,a,b,c,d", 501, 0, 0, 0, 0, alNone, "", "", "", false, false},
        {"TDBMemo,120,-1,0,50,50,Notiz,DOC,NoTiz,Appl,KeyFIELD,2,yes", 120, -2, 0, 75, 75, alClient, "Notiz", "notiz",
         "keyfield", false, false},
        {"TDBEdit,110,0,0,0,0,,Doc,ÄnderungsGrund", 110, 0, 0, 0, 0, alNone, "", "änderungsgrund", "", false, false},
        {"", 501, 0, 0, 0, 0, alNone, "", "", "", false, false},
    };
    TZeLayControl control(&panel);
    for (const ParseCase& c : cases) {
        // One description serves every line: nothing of the line before may stay.
        control.SetVisible(false);
        // Hidden and memo style are the opposite of what each parse must leave, so the checks
        // below fail if a line does not reset them.
        control.SetEditStyle(dbesMemo);
        control.ParseLayoutLine(QString::fromUtf8(c.line));
        EXPECT_EQ(control.CompoTypeNo(), c.tag) << c.line;
        EXPECT_EQ(QList<int>({control.Left(), control.Top(), control.Width(), control.Height()}),
                  QList<int>({c.left, c.top, c.width, c.height}))
            << c.line;
        EXPECT_EQ(control.Align(), c.align) << c.line;
        EXPECT_EQ(control.Text(), QString::fromUtf8(c.text)) << c.line;
        EXPECT_EQ(control.DBFieldName(), QString::fromUtf8(c.field)) << c.line;
        EXPECT_EQ(control.LookupField(), QString::fromUtf8(c.lookupField)) << c.line;
        EXPECT_EQ(control.Transparent(), c.transparent) << c.line;
        EXPECT_EQ(control.GroupHeader(), c.groupHeader) << c.line;
        EXPECT_TRUE(control.Visible()) << c.line;
        EXPECT_EQ(control.EditStyle(), dbesEdit) << c.line;
    }

    // The Ini texts keep the columns as written, unscaled and even where they are no number. The
    // table keeps its capital letter, unlike the field name.
    control.ParseLayoutLine(QStringLiteral("TDBEdit,110,-1,7,x,9,,Doc,Name"));
    EXPECT_EQ(QStringList({control.IniLeft(), control.IniTop(), control.IniWidth(), control.IniHeight()}),
              QStringList({"-1", "7", "x", "9"}));
    EXPECT_EQ(control.Table(), QStringLiteral("Doc"));
}

TEST(ZeLayControl, AsksTheOwnerOnlyForLinesWithAField)
{
    TLayoutPanelCore panel;
    test::LayoutOwnerDouble owner;
    owner.add(QStringLiteral("project"), QStringLiteral("Projekt"), dbesComboList);
    owner.attach(panel);
    TZeLayControl control(&panel);

    // The owner knows the field in lower case, and its caption replaces the text "alt" of the
    // line.
    control.ParseLayoutLine(QStringLiteral("TDBComboBox,131,0,0,80,21,alt,Doc,PROJECT"));
    EXPECT_EQ(control.Text(), QStringLiteral("Projekt"));
    EXPECT_EQ(control.EditStyle(), dbesComboList);
    EXPECT_FALSE(control.FieldMissing());

    control.ParseLayoutLine(QStringLiteral("TDBEdit,110,0,0,80,21,,Doc,gone"));
    EXPECT_TRUE(control.FieldMissing());
    EXPECT_TRUE(control.InactiveInDesigner());

    control.ParseLayoutLine(QStringLiteral("TLabel,501,0,0,80,21,Text"));
    EXPECT_FALSE(control.FieldMissing());
    // Three lines were parsed but two questions asked, as the label names no field. "project" also
    // shows that the name is lowered before the owner sees it.
    EXPECT_EQ(owner.asked, QStringList({"project", "gone"}));

    // Without an owner to ask, every field counts as missing.
    panel.OnGetControlProperties = nullptr;
    control.ParseLayoutLine(QStringLiteral("TDBComboBox,131,0,0,80,21,alt,Doc,project"));
    EXPECT_TRUE(control.FieldMissing());

    // Without a panel nothing is parsed.
    TZeLayControl orphan(nullptr);
    orphan.ParseLayoutLine(QStringLiteral("TDBEdit,110,5,5,5,5,x,Doc,f"));
    // 501 is the number the control has before any parse; the 110 of the line was not taken.
    EXPECT_EQ(orphan.CompoTypeNo(), 501);
    EXPECT_TRUE(orphan.DBFieldName().isEmpty());
}

TEST(ZeLayControl, DataSourceByWord)
{
    TLayoutPanelCore panel;
    TDataSource doc, appl, contact;
    panel.DocDataSource = &doc;
    panel.ApplDataSource = &appl;
    panel.ContactDataSource = &contact;
    EXPECT_EQ(panel.GetDataSourceByName(QStringLiteral("Doc")), &doc);
    EXPECT_EQ(panel.GetDataSourceByName(QStringLiteral("APPL")), &appl);
    EXPECT_EQ(panel.GetDataSourceByName(QStringLiteral("contact")), &contact);
    // The whole word must match, though not its case: "docs" does not pass for "Doc".
    for (const char* word : {"", "docs", "Kontakt"})
        EXPECT_EQ(panel.GetDataSourceByName(QString::fromUtf8(word)), nullptr) << word;
}

TEST(ZeLayControl, LayoutComponentNames)
{
    QSet<QString> taken;
    // Captured by reference, so the name added below counts as taken in the next call and the
    // counter moves from 1 to 2.
    const auto isTaken = [&taken](const QString& name) { return taken.contains(name); };
    const QString first = UniqueLayoutName(QStringLiteral("LayoutPanelSearchFields"), 10, isTaken);
    EXPECT_EQ(first, QStringLiteral("ZeLayCompo_SearchFields_10_1"));
    taken << first;
    EXPECT_EQ(UniqueLayoutName(QStringLiteral("LayoutPanelSearchFields"), 10, isTaken),
              QStringLiteral("ZeLayCompo_SearchFields_10_2"));
    // Only the first "LayoutPanel" goes, and only in that spelling.
    EXPECT_EQ(UniqueLayoutName(QStringLiteral("PanelMainFields"), 501, isTaken),
              QStringLiteral("ZeLayCompo_PanelMainFields_501_1"));
    EXPECT_EQ(UniqueLayoutName(QStringLiteral("layoutpanelLayoutPanelX"), 1, isTaken),
              QStringLiteral("ZeLayCompo_layoutpanelX_1_1"));

    QObject component;
    component.setObjectName(QStringLiteral("ZeLayCompo_Main_110_3"));
    EXPECT_TRUE(IsLayoutComponent(&component));
    component.setObjectName(QStringLiteral("zelaycompo_Main_110_3"));
    EXPECT_FALSE(IsLayoutComponent(&component));
    EXPECT_FALSE(IsLayoutComponent(static_cast<const QObject*>(nullptr)));
}

}  // namespace
}  // namespace zv
