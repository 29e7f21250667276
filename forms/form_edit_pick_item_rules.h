#pragma once

// What the pick-item dialog decides, without widgets: the check of an item text, the close
// check of the dialog, the retention period as the period page shows it and reads it back, the
// hint as the description memo shows it, and whether an item's display properties changed.

#include <QString>

#include "database/pick_item_ex.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsPickItemTrimmed, "Leer- und Steuerzeichen am Anfang oder Ende werden entfernt.");
ZV_RESTEXT(rsPickItemInvalidChar, "Ungültiges Zeichen \"%s\".");
ZV_RESTEXT(rsPickItemCurlyBraces,
           "Geschweifte Klammern \"{}\" sollten vermieden und nur für Makrovariablen verwendet werden.");
ZV_RESTEXT(rsPickItemMultiSeparator,
           "Vermeiden Sie \"; \" im Text, weil dies auch als Trennung für die Mehrfachauswahl dient.");
ZV_RESTEXT(rsPickItemContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsPickItemTooLong,
           "Das Datenbankfeld hat eine maximale Länge von %d Zeichen. Der eingegebene Eintrag ist zu lang.");
ZV_RESTEXT(rsPickItemWildcards,
           "Vermeiden Sie möglichst die Zeichen \"_%?*\", da diese als Platzhalter (Joker) in "
           "Datenbankabfragen verwendet werden.");

// Help topics of the dialog's pages and questions.
inline constexpr int kHelpPickItemGeneral = 1904;
inline constexpr int kHelpPickItemExtended = 1961;
inline constexpr int kHelpPickItemPeriod = 5916;
inline constexpr int kHelpPickItemMultiSeparator = 8210;
inline constexpr int kHelpPickItemReset = 5908;

// Checks a new item text below `path` (the parent path with its trailing "\"): trims blanks and
// control characters at both ends after telling so, refuses "\", asks about "{" "}" and "; ",
// refuses "=" with `extended` and a leading "(*" always, then, with a positive `fieldSize`, a
// path and text longer than the field. Every refusal is shown; false then.
bool VerifyEntry(const QString& fieldName, const QString& path, QString& entry, int fieldSize, bool extended);

// The dialog's check before it closes with OK: VerifyEntry with extended true, then, for a text
// with "_", "%", "?" or "*", the warning about placeholders, where only Ignore lets it close.
bool PickItemCloseCheck(const QString& fieldName, const QString& parentPath, QString& text, int fieldSize);

// The retention period as the period page shows it.
struct TPeriodPage {
    enum Button { PeriodNone, PeriodDays, PeriodYears, PeriodInfinity };
    Button Checked = PeriodYears;
    int Days = 90;
    int Years = 10;
};
// The page for a value; without the period page (or for 10) the years button with 10.
TPeriodPage PeriodPageOf(int value, bool periods);
// The value the page gives; without the period page 10.
int PeriodValueOf(const TPeriodPage& page, bool periods);

// The hint as the memo shows it: "#10" a line feed, "#13" a carriage return.
QString HintToMemoText(const QString& hint);
// The hint of the memo's lines: every line followed by "#13#10" (a one-line hint therefore
// ends in "#13#10"); empty for an empty memo.
QString HintFromMemoText(const QString& memoText);

// Whether the display properties of the dialog differ from the item's: colours, styles, image,
// hint, and the warning state against the item's status (1 checked, 0 not).
bool PickItemPropertiesDiffer(const TPickItemEx& item, const TPickItemEx& edited, bool warning);

}  // namespace zv
