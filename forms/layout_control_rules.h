#pragma once

// The texts and small rules behind the controls of a layout panel, without widgets: the hints
// of field controls, the caption of a layout button, the old help button of search layouts, the
// hints of the design-mode placeholders, the line of a control the designer inserts, and the
// arithmetic of a calculator edit.

#include <optional>

#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TZeLayControl;

ZV_RESTEXT(rsLaySearchFor, "Suche nach %s");
ZV_RESTEXT(rsLayDataField, "Datenfeld");
ZV_RESTEXT(rsLayLocalMenu, "Rechte Maustaste öffnet das lokale Menü");
ZV_RESTEXT(rsLayMacro, "Makro");
ZV_RESTEXT(rsLayType, "Typ");
ZV_RESTEXT(rsLayLeft, "links");
ZV_RESTEXT(rsLayTop, "oben");
ZV_RESTEXT(rsLayText, "Text");
ZV_RESTEXT(rsLayDBField, "DB-Feld");
ZV_RESTEXT(rsLayCaption, "Bezeichnung");
ZV_RESTEXT(rsLayFieldHidden, "Das Datenbankfeld \"%s\" ist verborgen (s.a. \"Felder definieren\")");
ZV_RESTEXT(rsLayChooseField, "bitte Datenfeld wählen");

// The line break between the lines of a hint.
inline constexpr QChar kHintLineBreak = u'\n';

// The hint of a field control (tag below 200): in a search panel the field name, "|" and
// "Suche nach <text>"; elsewhere the field name, "|" and "<text> (Datenfeld <field name>)".
QString FieldControlHint(bool searchPanel, const QString& fieldName, const QString& text);

// The hint with the extra text appended and its first ".." replaced by ".".
QString FinishControlHint(const QString& hint, const QString& extraHint);

// What a control with the panel's edit menu, or a search panel's date picker, adds to its hint:
// ". Rechte Maustaste öffnet das lokale Menü".
QString LocalMenuHint();

// The caption of a check box: in a search panel the fields "username" and "favorite" say
// "Private Suche" and "Nur Favoriten", every other check box its text.
QString CheckBoxCaption(bool searchPanel, const QString& fieldName, const QString& text);

// The separator between several values of a tree combo box: in a search panel a blank, the
// search's "or" word and a blank; elsewhere "; ".
QString MultiSelectSeparatorFor(bool searchPanel, const QString& searchOR);

// The parts of a layout button's text "{<index>,<hint>}<caption>", "{<index>}<caption>" or
// "<caption>".
struct TLayoutButtonText {
    QString caption;
    int imageIndex = -1;  // -1: no image
    QString hintText;     // empty: the button shows no hint of its own
};

// Splits a button's text. Raises EZeError "'<part>' ist kein gültiger Integerwert" when the
// part before the comma (or the whole part in braces) is no integer.
TLayoutButtonText ParseButtonText(const QString& text);

// True for the help button of old search layouts, which is no longer created: a layout saved by
// build 567 or before, a caption beginning with "{115,Hilfethema " (with case) and one of the
// two help macros "{HelpContext:FTIHelp}" and "{HelpContext:1559}".
bool IsOldSearchHelpButton(int buildNumber, const QString& caption, const QString& macro);

// The hint of a layout button: "Makro: <macro>", behind "<hint text>|" when the button has a
// hint text of its own and hints are shown.
QString ButtonHint(const QString& macro, const QString& hintText, bool showHints);

// The kind text a design-mode placeholder shows after its "|" ("Datenbank-Eingabefeld", ...);
// empty for a tag without a placeholder. A picture's kind text is its file name, which the
// caller gives.
QString DesignerKindText(int tag);

// True for the tags whose placeholder shows a database field: 1, 10 to 99, 101, 110 to 199.
bool IsFieldPlaceholderTag(int tag);

// The lines of a placeholder's hint: its class, position and text; for a field placeholder its
// source and field, and the notes that the field is hidden or was not found (the latter not for
// the placeholder field "bitte Datenfeld wählen").
QString DesignerHint(const TZeLayControl& description, bool showsField);

// What the owner says of a field the designer shows, for the hint of its placeholder.
struct TDesignerFieldInfo {
    QString caption;
    TDbEditStyle editStyle = dbesEdit;
};

// The short hint of a placeholder after the designer moved it or gave it a text or field: line
// 2 its position, line 3 the text, line 4 the field ("DB-Feld: DOC.<field>"); for a field the
// owner knows, line 3 its caption and line 1 its edit style. Raises EZeError for an edit style
// without a description.
QString UpdatedDesignerShortHint(const QString& shortHint, int left, int top, const QString& fieldName,
                                 const QString& text, const std::optional<TDesignerFieldInfo>& field);

// The height the designer gives a new control on a monitor of that resolution: 0.15 inch for
// labels and field texts, 150 for lines, boxes and pictures, 0.22 inch otherwise, rounded to the
// nearest integer with halves to the even neighbour.
int NewDesignerControlHeight(int tag, int monitorPixelsPerInch);

// The value of an arithmetic text as a calculator edit reads it: numbers in the user's locale,
// "+", "-", "*", "/", signs and parentheses; nullopt for anything else or a division by zero.
std::optional<double> EvaluateCalcText(const QString& text);

}  // namespace zv
