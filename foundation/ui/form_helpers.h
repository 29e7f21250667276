#pragma once

// Routines that give every window the same look and behaviour: grid options from the
// configuration, fonts stored as one line of text, information labels, header fonts, panels,
// icon sizes, bringing the main window to the front, controls protected by the configuration,
// and setting a check box without running its handlers. None keeps state.
//
// Thread rule: main thread only.

#include <functional>
#include <optional>

#include <QFont>
#include <QString>

#include "foundation/colour_text.h"
#include "foundation/enum_set.h"

class QAbstractButton;
class QAbstractItemView;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class QWidget;

namespace zv {

class TConfiguration;

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = EnumSet<TFontStyle>;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// A font as the program stores it: the Qt font and what a Qt font does not hold (a three-way
// pitch, the colour and the character-set number, which is only kept).
struct TZeFont {
    QFont Font;
    TFontPitch Pitch = TFontPitch::fpDefault;
    TColor Color = clWindowText;
    int Charset = 1;
    // Called once after StringToFont changed the font.
    std::function<void()> OnChange;
};

// What the grid options of the configuration make of a grid view.
struct TGridViewOptions {
    bool HorzGridLines = true;
    bool VertGridLines = true;
    bool OddEvenStyles = false;
    int CellMaxLineCount = 1;
    bool CellAutoHeight = false;
    bool NavigatorHints = true;
    // Set only with the group options: whether groups are always expanded.
    std::optional<bool> GroupsAlwaysExpanded;
};

// The options for the configuration: with GridOddEven only vertical lines and odd/even rows,
// else both lines; at most CellTextLineCount lines per cell, cells growing with their text when
// that is above 1; navigator hints when the program shows hints
// (ApplicationShowHint); with groupOptions GroupsAlwaysExpand.
TGridViewOptions GridViewOptionsFor(const TConfiguration& config, bool groupOptions);

// Applies the options to a table or tree view.
void ApplyGridViewOptions(QAbstractItemView* view, const TGridViewOptions& options);
// Applies the run's configuration to the view; nothing without a configuration.
void ApplyGridViewOptions(QAbstractItemView* view, bool groupOptions);

// "name,size,styles,pitch,colour,charset" (pattern "%s,%d,%s,%d,%s,%d").
QString FontToString(const TZeFont& font);

// Sets the font from its text form, split at every "," or ";", parts trimmed: name, size,
// style letters (any case and order), pitch, colour, character set. A part that cannot be read
// keeps the font's value; missing parts leave the rest; parts beyond the sixth are ignored.
// OnChange runs once at the end.
void StringToFont(const QString& text, TZeFont& font);

// "B", "I", "U", "S" in this order, those that apply.
QString FontStyleToLetters(TFontStyles style);
// The styles of the letters, without case, in any order; other characters count for nothing.
TFontStyles FontStyleFromLetters(const QString& letters);
// The styles a Qt font has, and setting them.
TFontStyles FontStyleOf(const QFont& font);
void SetFontStyle(QFont& font, TFontStyles style);

// clGrayText when grayed, clWindowText otherwise.
void SetFontGrayed(TZeFont& font, bool grayed);

// The header font of a control: its font name, its size + 2 points, colour RGB(0, 51, 153).
void SetHeaderFont(const QWidget* control, TZeFont& font);
// Gives the control itself its header font.
void SetHeaderFont(QWidget* control);

// Shows the font on the control: the Qt font and the colour as the text colour.
void ApplyFont(QWidget* control, const TZeFont& font);

// The background of information labels (cl3DLight).
TColor InfoLabelColor();

// Turns the label into an information label: hidden, opaque in InfoLabelColor, sized to its
// text, with `width` when it is 0 or more, shown only when the text is not empty; one blank is
// appended to the text as a margin.
void SetupInfoLabel(QLabel* label, int width, const QString& text);
// SetupInfoLabel with the label's own text.
void SetupInfoLabelKeepText(QLabel* label, int width);

// Takes the panel's frame away; with the style "Native" the panel gets its own background in
// the window colour. Nothing for a null panel.
void AdjustPanelToStyle(QWidget* form, QFrame* panel);

// The icon size for the pixels per inch: 16 scaled from 96 (rounded), then 32 above 30, 24
// above 22, else 16.
int IconSizeForPPI(int ppi);
// The same for the form's current pixels per inch.
int IconSizeForPPI(const QWidget* form);

// Restores the main window when it is minimised, else brings it to the front.
void BringMainFormToFront();

// Stops the flashing of the form's task-bar entry that a demand for attention started (on an
// X11 desktop; elsewhere the window system stops it when the window is activated).
void StopWindowFlashing(QWidget* form);

// The control's path: its object name after the names of its parents up to its window, joined
// by ".". Parents without a name and Qt's own inner widgets ("qt_..."), which a form's designer never names,
// are left out, so a tab page's path is "<form>.<tab control>.<page>".
QString ControlPath(const QWidget* control);

// Whether the configuration's ProtectedControls ("path=visibility setting" lines) withhold the
// control from the current user: the first line whose path equals the control's (without case)
// decides through SecureSettingAllowsUser. False without a matching line or configuration.
bool IsControlProtected(const QWidget* control);

// Sets the check state with the button's signals held back (also when setting raises).
void SetCheckedSilently(QAbstractButton* checkBox, bool checked);

// The automatic expansion of trees (the user setting TreeAutoExpand) for the item the user
// moved to: it opens, and every item of its tree off its path closes.
void AutoExpandTreeItem(QTreeWidgetItem* item);

// The button row of a dialog: help on the left, OK (the default button) and Cancel on the
// right, named BtnHelp, BtnOk and BtnCancel and owned by the form.
QHBoxLayout* CreateOkCancelHelpRow(QWidget* form, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);

}  // namespace zv
