// Units: colour_text (colours as text), form_helpers (fonts as text, controls, grid options).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include "foundation/colour_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

TEST(FormsColourText, WritesIdentifiersElseEightHexDigits)
{
    struct Case {
        TColor color;
        const char* text;
    };
    const Case cases[] = {
        {clRed, "clRed"},           {clWindowText, "clWindowText"}, {0x00C08040, "$00C08040"},
        {TColor(0xFF000019), "$FF000019"}, {clNone, "clNone"},      {clBlack, "clBlack"},
        {0x7FFFFFFF, "$7FFFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToString(c.color), c.text) << c.text;
}

TEST(FormsColourText, ReadsIdentifiersInAnyCaseAndNumbers)
{
    struct Case {
        const char* text;
        TColor color;
    };
    const Case cases[] = {
        {"$000000FF", clRed}, {"255", clRed},  {"clRed", clRed},         {"CLRED", clRed},
        {"$ff", clRed},       {" clwindow ", clWindow}, {"-16777208", clWindowText}, {"$FF000008", clWindowText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;

    for (const char* bad : {"rot", "$", "$123456789", "12x", "", "clRedd"}) {
        try {
            StringToColor(QString::fromLatin1(bad));
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EZeError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("\"%1\" ist kein gültiger Farbwert.").arg(QString::fromLatin1(bad)));
        }
    }
}

TEST(FormsColourText, SystemColoursComeFromThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(clWindowText, palette), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clGrayText, palette), QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(0x00C08040, palette), QColor(0x40, 0x80, 0xC0));
    EXPECT_FALSE(ColorToQColor(clNone, palette).isValid());
    EXPECT_EQ(QColorToColor(QColor(0x40, 0x80, 0xC0)), 0x00C08040);
}

TEST(FormsFontText, FontBecomesSixFields)
{
    TZeFont font;
    font.Font = QFont(QStringLiteral("Arial"), 10);
    SetFontStyle(font.Font, {TFontStyle::fsBold, TFontStyle::fsItalic});
    EXPECT_EQ(FontToString(font), "Arial,10,BI,0,clWindowText,1");

    font.Pitch = TFontPitch::fpFixed;
    font.Color = 0x00C08040;
    font.Charset = 238;
    SetFontStyle(font.Font, {TFontStyle::fsStrikeOut, TFontStyle::fsUnderline});
    EXPECT_EQ(FontToString(font), "Arial,10,US,2,$00C08040,238");

    TZeFont back;
    StringToFont(FontToString(font), back);
    EXPECT_EQ(FontToString(back), FontToString(font));
}

TEST(FormsFontText, ReadingKeepsWhatItCannotRead)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each starts from Arial 10 bold, fixed pitch, red, character set 0.
    const Case cases[] = {
        {"Tahoma;12;u", "Tahoma,12,U,2,clRed,0"},
        {"Tahoma , 12 , sBi", "Tahoma,12,BIS,2,clRed,0"},
        {"Arial,x,,5,rot,abc,extra", "Arial,10,,2,clRed,0"},
        {"Verdana,8,I,1,clNavy,1,9,9", "Verdana,8,I,1,clNavy,1"},
        {",11", "Arial,11,B,2,clRed,0"},
    };
    for (const Case& c : cases) {
        TZeFont font;
        font.Font = QFont(QStringLiteral("Arial"), 10);
        font.Font.setBold(true);
        font.Pitch = TFontPitch::fpFixed;
        font.Color = clRed;
        font.Charset = 0;
        int changes = 0;
        font.OnChange = [&] { ++changes; };
        StringToFont(QString::fromLatin1(c.text), font);
        EXPECT_EQ(FontToString(font), c.expected) << c.text;
        EXPECT_EQ(changes, 1) << c.text;
    }
}

TEST(FormsHelpers, IconSizeFollowsPixelsPerInch)
{
    const std::pair<int, int> cases[] = {{96, 16}, {120, 16}, {144, 24}, {168, 24}, {192, 32}, {72, 16}, {288, 32}};
    for (const auto& [ppi, size] : cases)
        EXPECT_EQ(IconSizeForPPI(ppi), size) << ppi;
}

TEST(FormsHelpers, InfoLabelsShowOnlyWithText)
{
    QWidget form;
    QLabel empty(&form);
    SetupInfoLabel(&empty, -1, QString());
    EXPECT_TRUE(empty.isHidden());
    EXPECT_EQ(empty.text(), " ");

    QLabel info(QStringLiteral("Hinweis"), &form);
    info.hide();
    SetupInfoLabelKeepText(&info, 120);
    EXPECT_FALSE(info.isHidden());
    EXPECT_EQ(info.text(), "Hinweis ");
    EXPECT_EQ(info.width(), 120);
    EXPECT_TRUE(info.autoFillBackground());
    EXPECT_EQ(info.palette().color(QPalette::Window), info.palette().color(QPalette::Active, QPalette::Midlight));
}

TEST(FormsHelpers, HeaderFontPanelsAndSilentCheckBoxes)
{
    QLabel header;
    QFont font = header.font();
    font.setPointSize(9);
    header.setFont(font);
    SetHeaderFont(&header);
    EXPECT_EQ(header.font().pointSize(), 11);
    EXPECT_EQ(header.palette().color(QPalette::WindowText), QColor(0, 51, 153));

    TZeFont grayed;
    SetFontGrayed(grayed, true);
    EXPECT_EQ(grayed.Color, clGrayText);

    TConfiguration config;
    TConfiguration* previous = SetConfiguration(&config);
    QFrame panel;
    panel.setFrameStyle(QFrame::Panel | QFrame::Raised);
    AdjustPanelToStyle(nullptr, &panel);
    EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(panel.autoFillBackground());
    SetConfiguration(previous);

    QCheckBox box;
    int emitted = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++emitted; });
    QObject::connect(&box, &QCheckBox::stateChanged, [&] { ++emitted; });
    SetCheckedSilently(&box, true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(emitted, 0);
    box.setChecked(false);
    EXPECT_GT(emitted, 0) << "signals work again afterwards";
}

class FormsConfigured : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetConfiguration(&m_config);
        m_admin = AdminActive;
    }
    void TearDown() override
    {
        SetConfiguration(m_previous);
        AdminActive = m_admin;
    }
    TConfiguration m_config;
    TConfiguration* m_previous = nullptr;
    bool m_admin = false;
};

TEST_F(FormsConfigured, GridOptionsFollowTheConfiguration)
{
    QStandardItemModel model(3, 2);
    QTableView table;
    table.setModel(&model);

    m_config.GridOddEven = true;
    m_config.CellTextLineCount = 1;
    ApplyGridViewOptions(&table, false);
    EXPECT_TRUE(table.alternatingRowColors());
    EXPECT_FALSE(table.showGrid()) << "only vertical lines";
    EXPECT_FALSE(table.styleSheet().isEmpty());
    EXPECT_FALSE(table.wordWrap());
    EXPECT_EQ(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    m_config.GridOddEven = false;
    m_config.CellTextLineCount = 3;
    ApplyGridViewOptions(&table, false);
    EXPECT_FALSE(table.alternatingRowColors());
    EXPECT_TRUE(table.showGrid());
    EXPECT_TRUE(table.styleSheet().isEmpty());
    EXPECT_TRUE(table.wordWrap());
    EXPECT_EQ(table.verticalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);

    QTreeView tree;
    m_config.GroupsAlwaysExpand = true;
    ApplyGridViewOptions(&tree, false);
    EXPECT_TRUE(tree.itemsExpandable()) << "groups are left alone without the group options";
    ApplyGridViewOptions(&tree, true);
    EXPECT_FALSE(tree.itemsExpandable());
    m_config.GroupsAlwaysExpand = false;
    ApplyGridViewOptions(&tree, true);
    EXPECT_TRUE(tree.itemsExpandable());
}

TEST_F(FormsConfigured, ProtectionMatchesExactlyOneControlPath)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormDBEdit"));
    auto* pages = new QTabWidget(&form);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("TabSheetNotes"));
    auto* second = new QWidget;
    second->setObjectName(QStringLiteral("TabSheetFiles"));
    pages->addTab(first, QStringLiteral("Notizen"));
    pages->addTab(second, QStringLiteral("Dateien"));
    EXPECT_EQ(ControlPath(first), "FormDBEdit.PageControl.TabSheetNotes");

    EXPECT_FALSE(IsControlProtected(first)) << "no entries";
    m_config.ProtectedControls = {QStringLiteral("formdbedit.PAGECONTROL.tabsheetnotes=(Nobody)"),
                                  QStringLiteral("FormDBEdit.PageControl.TabSheetFiles=(zeAdmin)"),
                                  QStringLiteral("FormDBEdit.PageControl.TabSheetFiles=")};
    EXPECT_TRUE(IsControlProtected(first));
    EXPECT_FALSE(IsControlProtected(pages));
    EXPECT_FALSE(IsControlProtected(&form));
    AdminActive = false;
    EXPECT_TRUE(IsControlProtected(second)) << "the first matching line decides";
    AdminActive = true;
    EXPECT_FALSE(IsControlProtected(second));
}

}  // namespace
}  // namespace zv
