/*
 * Exercises the functions that treat widgets by their layout kind: reading and writing text,
 * judging transparency, colouring for the designer and drawing combo box items. Widgets are made
 * with a parent on the stack and tagged with a kind, since one Qt class can stand for several
 * kinds; owner controls without a tag are covered too. Colours are compared through palettes or
 * through pixels of an off-screen image, so no window has to be shown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "database/pick_item_ex.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_controls.h"
#include "forms/layout_widgets.h"
#include "forms/pick_tree_items.h"
#include "forms/tree_combo_box.h"
#include "foundation/ui/image_lists.h"

namespace zv {
namespace {

using Kind = TLayoutControlKind;

// A widget of a kind as a layout makes it.
template <typename W>
W* make(QWidget& parent, Kind kind)
{
    // The parent owns the widget and deletes it at the end of the test. The kind has to be set
    // separately because QLabel, for one, serves as label, field caption and picture.
    auto* w = new W(&parent);
    SetLayoutControlKind(w, kind);
    return w;
}

TEST(LayoutControls, TextAccessFollowsTheKind)
{
    QWidget parent;
    auto* edit = make<QLineEdit>(parent, Kind::TextEdit);
    auto* memo = make<QPlainTextEdit>(parent, Kind::Memo);
    auto* combo = make<QComboBox>(parent, Kind::ComboBox);
    combo->setEditable(true);
    auto* tree = make<TTreeComboBox>(parent, Kind::TreeComboBox);
    auto* check = make<QCheckBox>(parent, Kind::CheckBox);
    auto* dbCheck = make<QCheckBox>(parent, Kind::DBCheckBox);
    auto* date = make<QDateEdit>(parent, Kind::DateEdit);
    auto* label = make<QLabel>(parent, Kind::Label);
    auto* caption = make<QLabel>(parent, Kind::FieldCaption);
    auto* picker = make<TDateTimePicker>(parent, Kind::DatePicker);
    auto* button = make<QPushButton>(parent, Kind::Button);
    auto* box = make<QGroupBox>(parent, Kind::GroupBox);
    auto* ownerEdit = new QLineEdit(&parent);     // an owner form's edit: kind by its class
    auto* ownerCombo = new QComboBox(&parent);
    ownerCombo->addItems({"eins", "zwei"});

    // An empty `saved` means that the saved text is not compared for that row, not that an empty
    // text is expected. Kinds with hasText false must swallow the value and read back as empty.
    const struct {
        QWidget* control;
        bool hasText;
        const char* set;       // the value given
        const char* got;       // the text read back
        const char* saved;     // the text a save writes
    } cases[] = {
        {edit, true, "Miete", "Miete", "Miete"},
        {memo, true, "zwei\nZeilen", "zwei\nZeilen", "zwei\nZeilen"},
        {combo, true, "Brief", "Brief", "Brief"},
        {tree, true, "Bau\\Nord", "Bau\\Nord", ""},
        {check, true, "T", "T", ""},
        {dbCheck, false, "T", "", ""},
        {date, true, "03.04.2026", "03.04.2026", "03.04.2026"},
        {label, false, "x", "", ""},
        {caption, false, "x", "", ""},
        {picker, false, "x", "", ""},
        {button, false, "x", "", ""},
        {box, false, "x", "", ""},
        {ownerEdit, true, "frei", "frei", "frei"},
        {ownerCombo, true, "zwei", "zwei", ""},
    };
    const QLocale previous;
    // The date row is typed and read as 03.04.2026, so locale and display format are fixed before
    // the loop.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    date->setDisplayFormat("dd.MM.yyyy");
    // These captions are set before the loop writes "x" to the same controls. Finding them
    // unchanged afterwards shows that SetControlText leaves captions alone, while
    // GetLayoutControlText does return them.
    label->setText("Hinweis");
    button->setText("Los");
    box->setTitle("Anschrift");
    for (const auto& c : cases) {
        const std::string name = c.control->metaObject()->className();
        EXPECT_EQ(ControlHasText(c.control), c.hasText) << name;
        SetControlText(c.control, QString::fromUtf8(c.set));
        EXPECT_EQ(GetControlText(c.control), QString::fromUtf8(c.got)) << name;
        if (QByteArray(c.saved).isEmpty())
            continue;
        EXPECT_EQ(GetLayoutControlText(c.control), QString::fromUtf8(c.saved)) << name;
    }
    QLocale::setDefault(previous);
    EXPECT_EQ(GetLayoutControlText(label), "Hinweis");
    EXPECT_EQ(GetLayoutControlText(button), "Los");
    EXPECT_EQ(GetLayoutControlText(box), "Anschrift");
    // The loop gave this box a "T" as well; it must not have been ticked by it.
    EXPECT_FALSE(dbCheck->isChecked());
    // The loop left this box ticked. Only the capital "T" means ticked, so a small "t" clears it.
    SetControlText(check, "t");
    EXPECT_FALSE(check->isChecked());

    ClearControlText(edit);
    ClearControlText(combo);
    ClearControlText(tree);
    // Joining the three texts lets one comparison show that each of them is empty.
    EXPECT_EQ(GetControlText(edit) + GetControlText(combo) + GetControlText(tree), "");
}

TEST(LayoutControls, TransparencyWhenSaved)
{
    // The frame's top edge lies at y = 50. The label `edge` covers 44 to 55 and so crosses it,
    // `inside` starts at 70 within the frame, and `below` starts at 300, past the frame's end.
    QWidget panel;
    auto* frame = make<TBevel>(panel, Kind::Line);
    frame->setGeometry(10, 50, 200, 100);
    auto* edge = make<QLabel>(panel, Kind::Label);
    edge->setGeometry(20, 44, 80, 12);
    auto* inside = make<QLabel>(panel, Kind::Label);
    inside->setGeometry(20, 70, 80, 12);
    auto* below = make<QLabel>(panel, Kind::Label);
    below->setGeometry(20, 300, 80, 12);
    auto* flat = make<QPushButton>(panel, Kind::Button);
    flat->setFlat(true);
    auto* picture = make<QLabel>(panel, Kind::Picture);
    SetTransparent(picture, true);
    auto* edit = make<QLineEdit>(panel, Kind::TextEdit);

    EXPECT_TRUE(IsLabelOnBevelLine(edge));
    EXPECT_FALSE(IsLabelOnBevelLine(inside));
    EXPECT_FALSE(IsLabelOnBevelLine(below));
    // A label that sits on a frame's line is not transparent, although a plain label elsewhere is.
    EXPECT_FALSE(IsControlTransparent(edge));
    EXPECT_TRUE(IsControlTransparent(inside));
    EXPECT_TRUE(IsControlTransparent(flat));
    EXPECT_TRUE(IsControlTransparent(picture));
    EXPECT_FALSE(IsControlTransparent(edit));
    // A line that is hidden is no edge.
    frame->hide();
    EXPECT_FALSE(IsLabelOnBevelLine(edge));
}

TEST(LayoutControls, HeadingStyleAndDesignColours)
{
    QWidget form;
    form.setFont(QFont("Sans", 14));
    auto* label = make<QLabel>(form, Kind::Label);
    label->setObjectName("ZeLayCompo_Main_501_1");
    SetHeadingStyle(label, true);
    // The dark blue of the colour 10040064, never the brown #993300.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 51, 153));
    EXPECT_EQ(label->font().pointSize(), 14);
    SetHeadingStyle(label, false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), form.palette().color(QPalette::WindowText));

    // The label in the form had its 14 points; one without a parent comes out at 11.
    QLabel alone;
    SetHeadingStyle(&alone, true);
    EXPECT_EQ(alone.font().pointSize(), 11);

    auto* edit = make<QLineEdit>(form, Kind::Edit);
    // The name prefix marks a control made by a layout. `foreign` has the same class and kind but
    // another name, so that name alone decides whether it is painted.
    edit->setObjectName("ZeLayCompo_Main_10_1");
    auto* foreign = make<QLineEdit>(form, Kind::Edit);
    foreign->setObjectName("BtnName");
    auto* button = make<QPushButton>(form, Kind::Button);
    button->setObjectName("ZeLayCompo_Main_602_1");
    const QPalette before = foreign->palette();
    const QPalette buttonBefore = button->palette();
    const auto background = [](const QWidget* w) { return w->palette().color(QPalette::Base); };
    // System colours are resolved against the control's own palette, so the expected values hold
    // on every desktop theme.
    const auto colour = [](TColor c, const QWidget* w) { return ColorToQColor(c, w->palette()); };
    const int height = edit->height();

    // The second argument turns the design colours on, the third marks the selected control, and
    // the fourth chooses between the two colours of an unselected edit. With all three false the
    // edit returns to the window colour.
    PaintDesignerControl(edit, true, true, true);
    EXPECT_EQ(background(edit), colour(clHighlight, edit));
    EXPECT_EQ(edit->palette().color(QPalette::Text), colour(clHighlightText, edit));
    PaintDesignerControl(edit, true, false, true);
    EXPECT_EQ(background(edit), colour(clInactiveBorder, edit));
    PaintDesignerControl(edit, true, false, false);
    EXPECT_EQ(background(edit), colour(clAppWorkSpace, edit));
    PaintDesignerControl(edit, false, false, false);
    EXPECT_EQ(background(edit), colour(clWindow, edit));
    // Painting changes the palette and must not resize the control.
    EXPECT_EQ(edit->height(), height);
    PaintDesignerControl(label, true, false, true);
    EXPECT_EQ(label->palette().color(QPalette::Window), colour(clAppWorkSpace, label));

    // Controls that no layout made, and buttons, keep their colours.
    PaintDesignerControl(foreign, true, true, false);
    PaintDesignerControl(button, true, true, false);
    EXPECT_EQ(foreign->palette(), before);
    EXPECT_EQ(button->palette(), buttonBefore);
}

// Draws one combo box item into an image and returns it.
QImage drawItem(QStandardItemModel& model, int row, const TSvgImageList* images, bool selected)
{
    QImage image(120, 20, QImage::Format_ARGB32);
    // Black differs from the expected colours, so a pixel that was never drawn fails the
    // comparison. The fixed palette below keeps the result independent of the desktop theme.
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Highlight, Qt::darkGreen);
    option.palette.setColor(QPalette::Text, Qt::black);
    if (selected)
        option.state |= QStyle::State_Selected;
    DrawPickListItem(painter, option, model.index(row, 0), images);
    return image;
}

TEST(LayoutControls, ExtendedPickItemsAreDrawnInTheirColoursWithTheirImage)
{
    TSvgImageList images(16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // An empty icon takes index 0, so the red one is reached only if ImageIndex 1 is really used.
    images.Add(QIcon());
    images.Add(QIcon(red));
    auto yellow = std::make_shared<TPickItemEx>();
    yellow->BackColor = clYellow;
    yellow->ImageIndex = 1;
    yellow->Bold = true;
    QStandardItemModel model;
    model.appendRow(new QStandardItem("neu"));
    // The extended item travels in the model under its own role; the second row has none and is
    // drawn plainly.
    model.setData(model.index(0, 0), PickItemData(yellow), PickItemRole());
    model.appendRow(new QStandardItem("alt"));

    const QImage item = drawItem(model, 0, &images, false);
    // The row is 120 by 20 pixels. The image takes the square from 0 to 19, and x = 110 lies far
    // to the right of it, where the background shows.
    EXPECT_EQ(QColor(item.pixel(110, 10)), QColor(Qt::yellow));
    // The image fills a square as high as the row.
    EXPECT_EQ(QColor(item.pixel(10, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(item.pixel(19, 19)), QColor(Qt::red));
    // Selected, the highlight wins over the item's colour.
    EXPECT_EQ(QColor(drawItem(model, 0, &images, true).pixel(110, 10)), QColor(Qt::darkGreen));
    // Without an item, the window colours.
    EXPECT_EQ(QColor(drawItem(model, 1, &images, false).pixel(110, 10)), QColor(Qt::white));
    // Without images, no image.
    EXPECT_EQ(QColor(drawItem(model, 0, nullptr, false).pixel(1, 1)), QColor(Qt::yellow));
}

TEST(LayoutControls, CalculatorEditComputesWhenTheUserIsDone)
{
    TCalcEdit edit;
    QStringList edited;
    // setText does not emit textEdited, so the one entry expected below can come only from the
    // calculation.
    QObject::connect(&edit, &QLineEdit::textEdited, [&edited](const QString& text) { edited << text; });
    edit.setText("12*3+4");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "40");
    EXPECT_EQ(edited, QStringList({"40"}));
    edit.setText("Brief");
    // A text that is no sum returns false and stays as typed.
    EXPECT_FALSE(edit.Calculate());
    EXPECT_EQ(edit.text(), "Brief");
}

}  // namespace
}  // namespace zv
