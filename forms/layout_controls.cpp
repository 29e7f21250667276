/*
 * Keeps what a layout says about a widget in dynamic Qt properties of that widget, so plain Qt
 * controls serve without a common base class. The kind steers the rest: LayoutControlKind reads it
 * from its property or derives it from the Qt class, and the functions for text, transparency and
 * design colours branch on it before they cast to a concrete widget. The readers take a null
 * control and answer with a neutral value, while the property setters need a real one. Text goes
 * through widgetText and setWidgetText, which know the Qt classes but not the kinds.
 */
#include "forms/layout_controls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "forms/checked_date_edit.h"
#include "forms/layout_widgets.h"
#include "forms/tree_combo_box.h"
#include "foundation/date_text.h"

namespace zv {

namespace {

// A property that was never set reads as an invalid QVariant, which converts to 0, an empty string
// or false. Most readers below rely on that for their default; ShowsHint tests for it, because its
// default is true.
constexpr char kKindProperty[] = "zvLayoutKind";
constexpr char kTagProperty[] = "zvLayoutTag";
constexpr char kHelpKeywordProperty[] = "zvHelpKeyword";
constexpr char kAlignProperty[] = "zvLayoutAlign";
constexpr char kTransparentProperty[] = "zvTransparent";
constexpr char kShowHintProperty[] = "zvShowHint";

// The font colour of headings: 0x993300 in blue-green-red order.
constexpr TColor kHeadingColor = 10040064;
// Used only for a control that is itself the window and so has no form to take the size from.
constexpr int kHeadingPointSize = 11;

// The kind of a widget that no layout made, by its Qt class.
TLayoutControlKind kindOfClass(const QWidget* w)
{
    // qobject_cast also matches derived classes, so the narrower class has to be asked first: a
    // TImage is a QLabel as well, and a QCheckBox is a QAbstractButton. Swapping those tests would
    // turn pictures into labels and check boxes into buttons.
    if (qobject_cast<const TDateTimePicker*>(w))
        return TLayoutControlKind::DatePicker;
    if (qobject_cast<const TCustomTreeComboBox*>(w))
        return TLayoutControlKind::TreeComboBox;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return TLayoutControlKind::Edit;
    if (qobject_cast<const QComboBox*>(w))
        return TLayoutControlKind::PlainComboBox;
    if (qobject_cast<const QCheckBox*>(w))
        return TLayoutControlKind::CheckBox;
    if (qobject_cast<const TImage*>(w))
        return TLayoutControlKind::Picture;
    if (qobject_cast<const QLabel*>(w))
        return TLayoutControlKind::Label;
    if (qobject_cast<const QGroupBox*>(w))
        return TLayoutControlKind::GroupBox;
    if (qobject_cast<const QAbstractButton*>(w))
        return TLayoutControlKind::Button;
    if (qobject_cast<const TBevel*>(w))
        return TLayoutControlKind::Line;
    return TLayoutControlKind::Other;
}

// A date or time editor at its minimum shows an empty field.
bool isEmptyDateTime(const QDateTimeEdit& editor)
{
    // The minimum serves as the mark for "no value", so a real entry equal to the minimum reads as
    // empty too.
    return editor.dateTime() == editor.minimumDateTime();
}

// The text a widget shows or holds, by its Qt class.
QString widgetText(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return edit->toPlainText();
    if (auto* edit = qobject_cast<const QTextEdit*>(w))
        return edit->toPlainText();
    if (auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    // Has to stand before the QAbstractSpinBox test: a date editor is a spin box as well and would
    // otherwise return its minimum written out as a date.
    if (auto* editor = qobject_cast<const QDateTimeEdit*>(w); editor && isEmptyDateTime(*editor))
        return {};
    if (auto* editor = qobject_cast<const QAbstractSpinBox*>(w))
        return editor->text();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return {};
}

// The writing side of widgetText, for editors only: labels, buttons and group boxes are left
// alone. For a date editor the readings are tried in order, first a full date text, then
// "H:mm:ss", then "H:mm"; a text that fits none of them leaves the old value standing.
void setWidgetText(QWidget* w, const QString& value)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(value);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        edit->setPlainText(value);
    } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        edit->setPlainText(value);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // In a combo box that can't be edited this only selects an item with exactly that text;
        // without such an item the selection stays.
        box->setCurrentText(value);
    } else if (auto* editor = qobject_cast<QDateTimeEdit*>(w)) {
        // A date text in the user's format; a time editor also takes a time alone; an empty
        // text empties it.
        if (value.isEmpty())
            editor->setDateTime(editor->minimumDateTime());
        else if (const std::optional<QDateTime> value2 = TryTextToDateTime(value))
            editor->setDateTime(*value2);
        else if (const QTime time = QTime::fromString(value, QStringLiteral("H:mm:ss")); time.isValid())
            editor->setTime(time);
        else if (const QTime shortTime = QTime::fromString(value, QStringLiteral("H:mm")); shortTime.isValid())
            editor->setTime(shortTime);
    }
}

bool isLayoutLine(const QWidget* w)
{
    return LayoutControlKind(w) == TLayoutControlKind::Line;
}

// The top-most control among the parent's controls outside the tab order (lines, labels,
// pictures; disabled ones included) that contains the point; null for none.
const QWidget* nonWindowedControlAt(const QWidget* parent, const QPoint& point)
{
    const QObjectList& children = parent->children();
    // Qt keeps children in stacking order with the top-most last, hence the walk from the end.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* w = qobject_cast<const QWidget*>(*it);
        // isHidden instead of !isVisible, so that controls on a form that isn't showing yet still
        // count. Controls of the tab order are passed over and don't cover a line behind them.
        if (!w || w->isWindow() || w->isHidden() || IsWindowedKind(LayoutControlKind(w)))
            continue;
        if (w->geometry().contains(point))
            return w;
    }
    return nullptr;
}

}  // namespace

TLayoutControlKind LayoutControlKind(const QWidget* control)
{
    if (!control)
        return TLayoutControlKind::Other;
    // The stored kind wins over the class, since several kinds can share one Qt class and only the
    // layout knows which one was meant.
    const QVariant kind = control->property(kKindProperty);
    return kind.isValid() ? TLayoutControlKind(kind.toInt()) : kindOfClass(control);
}

void SetLayoutControlKind(QWidget* control, TLayoutControlKind kind)
{
    control->setProperty(kKindProperty, int(kind));
}

// The gate for reading, writing and clearing text. LookupComboBox is not in the list, so
// SetControlText and ClearControlText leave a lookup list alone, while GetControlText names that
// kind itself in order to read it.
bool IsTextEditorKind(TLayoutControlKind kind)
{
    switch (kind) {
    case TLayoutControlKind::TextEdit:
    case TLayoutControlKind::CalcEdit:
    case TLayoutControlKind::Memo:
    case TLayoutControlKind::ComboBox:
    case TLayoutControlKind::ContactLookup:
    case TLayoutControlKind::DateEdit:
    case TLayoutControlKind::TimeEdit:
        return true;
    default:
        return false;
    }
}

bool IsEditKind(TLayoutControlKind kind)
{
    return kind == TLayoutControlKind::Edit || kind == TLayoutControlKind::TreeComboBox;
}

// Whatever is not listed counts as windowed, Other included, so an unknown widget of an owner form
// is never taken for a mere drawing on its parent.
bool IsWindowedKind(TLayoutControlKind kind)
{
    switch (kind) {
    case TLayoutControlKind::Label:
    case TLayoutControlKind::FieldText:
    case TLayoutControlKind::Line:
    case TLayoutControlKind::Picture:
        return false;
    default:
        return true;
    }
}

int LayoutTag(const QWidget* control)
{
    return control ? control->property(kTagProperty).toInt() : 0;
}

void SetLayoutTag(QWidget* control, int tag)
{
    control->setProperty(kTagProperty, tag);
}

QString HelpKeyword(const QWidget* control)
{
    return control ? control->property(kHelpKeywordProperty).toString() : QString();
}

void SetHelpKeyword(QWidget* control, const QString& keyword)
{
    control->setProperty(kHelpKeywordProperty, keyword);
}

TLayoutAlign LayoutAlign(const QWidget* control)
{
    return control ? TLayoutAlign(control->property(kAlignProperty).toInt()) : alNone;
}

void SetLayoutAlign(QWidget* control, TLayoutAlign align)
{
    control->setProperty(kAlignProperty, int(align));
}

bool IsTransparent(const QWidget* control)
{
    return control && control->property(kTransparentProperty).toBool();
}

void SetTransparent(QWidget* control, bool on)
{
    // The property is what IsTransparent reads back; the background switch below is what Qt paints
    // by. Both have to change together.
    control->setProperty(kTransparentProperty, on);
    control->setAutoFillBackground(!on);
}

bool ShowsHint(const QWidget* control)
{
    const QVariant on = control ? control->property(kShowHintProperty) : QVariant();
    // A control nobody called SetShowsHint for shows its hint.
    return !on.isValid() || on.toBool();
}

void SetShowsHint(QWidget* control, bool on)
{
    control->setProperty(kShowHintProperty, on);
}

bool ControlHasText(const QWidget* control)
{
    const TLayoutControlKind kind = LayoutControlKind(control);
    return IsTextEditorKind(kind) || IsEditKind(kind) || kind == TLayoutControlKind::PlainComboBox
        || kind == TLayoutControlKind::LookupComboBox || kind == TLayoutControlKind::CheckBox;
}

QString GetControlText(const QWidget* control)
{
    const TLayoutControlKind kind = LayoutControlKind(control);
    if (kind == TLayoutControlKind::ContactLookup) {
        auto* lookup = qobject_cast<const TLookupComboBox*>(control);
        // The key counts only while a text is shown: with an emptied edit the result is empty,
        // whatever KeyValue still holds.
        return lookup && !lookup->currentText().isEmpty() ? lookup->KeyValue() : QString();
    }
    if (kind == TLayoutControlKind::CheckBox) {
        auto* box = qobject_cast<const QAbstractButton*>(control);
        return box && box->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    }
    if (IsTextEditorKind(kind) || IsEditKind(kind) || kind == TLayoutControlKind::PlainComboBox
        || kind == TLayoutControlKind::LookupComboBox)
        return widgetText(control);
    return {};
}

void SetControlText(QWidget* control, const QString& value)
{
    const TLayoutControlKind kind = LayoutControlKind(control);
    if (kind == TLayoutControlKind::CheckBox) {
        // Only an exact "T" checks the box; "t", "1" and an empty text uncheck it.
        if (auto* box = qobject_cast<QAbstractButton*>(control))
            box->setChecked(value == u"T");
        return;
    }
    if (IsTextEditorKind(kind) || IsEditKind(kind) || kind == TLayoutControlKind::PlainComboBox)
        setWidgetText(control, value);
}

void ClearControlText(QWidget* control)
{
    const TLayoutControlKind kind = LayoutControlKind(control);
    if (!IsTextEditorKind(kind) && !IsEditKind(kind))
        return;
    // An editable box can hold a typed text that belongs to no item, so dropping the selection is
    // followed by emptying its edit.
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->clearEditText();
    } else {
        // For a date or time editor the empty text sets the minimum, which widgetText then reads
        // back as empty.
        setWidgetText(control, QString());
    }
}

// Differs from GetControlText in what it takes: a contact lookup gives its shown text here and not
// its key, and a check box gives nothing instead of "T" or "F".
QString GetLayoutControlText(const QWidget* control)
{
    const TLayoutControlKind kind = LayoutControlKind(control);
    switch (kind) {
    case TLayoutControlKind::Picture:
        return HelpKeyword(control);
    case TLayoutControlKind::Label:
    case TLayoutControlKind::Edit:
    case TLayoutControlKind::Button:
    case TLayoutControlKind::GroupBox:
        return widgetText(control);
    default:
        return IsTextEditorKind(kind) ? widgetText(control) : QString();
    }
}

bool IsLabelOnBevelLine(const QWidget* label)
{
    const QWidget* parent = label ? label->parentWidget() : nullptr;
    if (!parent)
        return false;
    // With a label at left 20, top 10, width 40 and height 13 the tests fall on (40, 24) and (40,
    // 9). A frame whose top is at 16 and which spans x = 40 contains the first point but not the
    // second, so the label sits on its edge; a label well inside the frame finds it at both points
    // and gives false.
    const QRect r = label->geometry();
    const int x = r.left() + r.width() / 2;
    const QWidget* below = nonWindowedControlAt(parent, QPoint(x, r.top() + r.height() + 1));
    if (!below || !isLayoutLine(below))
        return false;
    return nonWindowedControlAt(parent, QPoint(x, r.top() - 1)) != below;
}

bool IsControlTransparent(const QWidget* control)
{
    switch (LayoutControlKind(control)) {
    case TLayoutControlKind::Label:
        // The stored transparency of a label is not asked; only its place decides.
        return !IsLabelOnBevelLine(control);
    case TLayoutControlKind::Picture:
        return IsTransparent(control);
    case TLayoutControlKind::Button: {
        // Only a QPushButton can be flat, so any other button class is saved as opaque.
        auto* button = qobject_cast<const QPushButton*>(control);
        return button && button->isFlat();
    }
    default:
        return false;
    }
}

void SetHeadingStyle(QWidget* control, bool on)
{
    // A default font and palette carry no settings of their own, which makes the control inherit
    // from its parent again.
    if (!on) {
        control->setFont(QFont());
        control->setPalette(QPalette());
        return;
    }
    const QWidget* form = control->window();
    QFont font = control->font();
    if (form && form != control) {
        // Only family and size come from the form; weight and slant of the control's own font
        // stay.
        font.setFamily(form->font().family());
        font.setPointSizeF(form->font().pointSizeF());
    } else {
        font.setFamily(QApplication::font().family());
        font.setPointSize(kHeadingPointSize);
    }
    control->setFont(font);
    QPalette palette = control->palette();
    const QColor color = ColorToQColor(kHeadingColor, palette);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

void SetControlColors(QWidget* control, TColor background, TColor font)
{
    QPalette palette = control->palette();
    const QColor back = ColorToQColor(background, palette);
    const QColor text = ColorToQColor(font, palette);
    if (back.isValid()) {
        // Widgets paint their background from different roles: labels from Window, editors from
        // Base, buttons from Button. Setting all three spares a look at the class; the text roles
        // below work the same way.
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, back);
    }
    if (text.isValid()) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, text);
    }
    control->setPalette(palette);
}

void PaintDesignerControl(QWidget* control, bool designMode, bool selected, bool inactive)
{
    if (!IsLayoutComponent(control))
        return;
    const TLayoutControlKind kind = LayoutControlKind(control);
    const bool label = kind == TLayoutControlKind::Label;
    const bool painted = label || IsTextEditorKind(kind) || kind == TLayoutControlKind::Edit
        || kind == TLayoutControlKind::LookupComboBox || kind == TLayoutControlKind::CheckBox
        || kind == TLayoutControlKind::GroupBox;
    if (!painted)
        return;
    // Remembered so that a change of height during the recolouring can be undone at the end.
    const int height = control->height();
    if (designMode) {
        // Selection outranks the inactive mark, and a label ignores the inactive mark altogether.
        TColor background = selected ? clHighlight : clAppWorkSpace;
        if (!label && !selected && inactive)
            background = clInactiveBorder;
        SetControlColors(control, background, clHighlightText);
    } else if (label) {
        // The design background has to go first: the clNone that follows leaves background roles
        // as they are and would keep it.
        control->setPalette(QPalette());
        SetControlColors(control, clNone, clWindowText);
    } else {
        SetControlColors(control, clWindow, clWindowText);
    }
    if (control->height() != height)
        control->resize(control->width(), height);
}

}  // namespace zv
