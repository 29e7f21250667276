#pragma once

// The controls of a layout panel as the panel, the search history and scripts see them: the kind
// of each control (which decides how its text is read and written, whether it is cleared, and
// how its search value is remembered), the values a layout line gave it (tag, picture file or
// macro, alignment), its text, its transparency when saved, and its looks (heading style,
// design-mode colours, read-only colours).
//
// Main thread only.

#include <QString>

#include "forms/ze_lay_control.h"
#include "foundation/colour_text.h"

class QWidget;

namespace zv {

// The kinds of control a layout makes, and the plain Qt widgets an owner form places on a panel.
enum class TLayoutControlKind {
    Other,           // anything else (a widget of an owner form of no kind below)
    Label,           // free text, and the design placeholders of labels and field texts
    FieldCaption,    // the caption label of a field (tag 1)
    FieldText,       // the read-only text of a field (tag 101)
    TextEdit,        // single-line text editor (tags 10, 110, 201)
    CalcEdit,        // calculator edit (tags 11, 111)
    Memo,            // multi-line text editor (tags 20, 120)
    ComboBox,        // combo box with its pick list (tags 30, 31, 130, 131)
    LookupComboBox,  // lookup list (tags 40, 41, 140, 141)
    ContactLookup,   // contact lookup with its column pop-up (tags 45, 145)
    TreeComboBox,    // tree combo box (tags 50, 51, 150, 151)
    CheckBox,        // unbound check box (tag 70)
    DBCheckBox,      // check box of a field (tag 170)
    DatePicker,      // date or time picker with a check mark (tags 90, 91)
    DateEdit,        // date, or date and time, of a field (tags 190, 192)
    TimeEdit,        // time of a field (tag 191)
    Image,           // picture of a field (tag 180)
    Line,            // line or frame (tags 520 to 524)
    GroupBox,        // box with a heading (tag 540)
    Picture,         // picture from a file (tag 550), an owner's TImage
    Button,          // button that runs a macro (tag 602)
    Edit,            // a plain line edit: the design placeholders of editors, an owner's edit
    PlainComboBox,   // a plain combo box of an owner form
};

// The kind of a control: the one a layout gave it, else the kind of its Qt class (a label,
// picture (TImage), line edit, combo box, check box, date picker, button or group box of an
// owner form); Other for null.
TLayoutControlKind LayoutControlKind(const QWidget* control);
void SetLayoutControlKind(QWidget* control, TLayoutControlKind kind);

// The text editors: single- and multi-line text, calculator, combo, contact lookup, date and time
// editors.
bool IsTextEditorKind(TLayoutControlKind kind);
// The edits: plain line edits and tree combo boxes.
bool IsEditKind(TLayoutControlKind kind);
// Controls that take part in the tab order; labels, field texts, lines and pictures do not.
bool IsWindowedKind(TLayoutControlKind kind);

// The tag of a layout control (its line's type number); 0 for any other widget.
int LayoutTag(const QWidget* control);
void SetLayoutTag(QWidget* control, int tag);

// A picture's file name, a button's macro.
QString HelpKeyword(const QWidget* control);
void SetHelpKeyword(QWidget* control, const QString& keyword);

// The alignment of a control in its panel.
TLayoutAlign LayoutAlign(const QWidget* control);
void SetLayoutAlign(QWidget* control, TLayoutAlign align);

// A label's, picture's or field text's transparency (labels draw no background when transparent).
bool IsTransparent(const QWidget* control);
void SetTransparent(QWidget* control, bool on);

// Whether the control shows its hint as a tool tip; the hint itself is its tool tip text
// ("short|long").
bool ShowsHint(const QWidget* control);
void SetShowsHint(QWidget* control, bool on);

// Controls with a text: text editors, edits (tree combo boxes included), plain combo boxes,
// lookup lists and unbound check boxes.
bool ControlHasText(const QWidget* control);
// The text of a control: a contact lookup's key value, an editor's or edit's text, a lookup
// list's shown text, "T" or "F" for an unbound check box; empty for anything else.
QString GetControlText(const QWidget* control);
// Sets the text of a text editor, edit or plain combo box; checks an unbound check box exactly
// for "T"; other controls are left.
void SetControlText(QWidget* control, const QString& value);
// Empties a text editor or edit.
void ClearControlText(QWidget* control);

// The text a save writes for the control: the caption or text of labels, edits, text editors and
// buttons, a box's heading, a picture's file name; empty for anything else.
QString GetLayoutControlText(const QWidget* control);

// True when a label's horizontal middle, one pixel below it, is on a line or frame of its parent
// and one pixel above it is not on the same one: the label straddles the edge of that line.
bool IsLabelOnBevelLine(const QWidget* label);

// The transparency a save writes: a label unless it is on a line's edge, a picture as set, a
// button when flat; every other control is opaque.
bool IsControlTransparent(const QWidget* control);

// The heading style of a label: on, the font of the owner form (size 11 and the application's
// font without one) in dark blue (colour 10040064: red 0, green 51, blue 153); off, the
// parent's font and colours again.
void SetHeadingStyle(QWidget* control, bool on);

// The look of a layout control in the designer: in design mode a highlight, inactive-border or
// workspace background (labels: highlight or workspace) with the highlight-text font colour;
// outside design mode labels take their parent's colours and other controls the window colours.
// Only labels, edits, text editors, lookup lists, check boxes and group boxes change; every
// other control and any control that no layout made keep theirs. The height stays.
void PaintDesignerControl(QWidget* control, bool designMode, bool selected, bool inactive);

// The background and font colour of a control (an invalid or clNone colour leaves the role).
void SetControlColors(QWidget* control, TColor background, TColor font);

}  // namespace zv
