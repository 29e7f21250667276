#pragma once

// The preparation of a macro of several lines before it runs (comments and empty lines dropped,
// included macro files spliced in, conditional blocks kept or cut), the conditions of those
// blocks and the simple comparison of "exit", "raiseerror", "ifthen" and the dataset check.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

class TDataSet;

namespace zeapi {

ZV_RESTEXT(rsMacroPreparing, "Makro wird vorbereitet...");
ZV_RESTEXT(rsMacroRemovingComments, "entferne Kommentare und Leerzeilen");
ZV_RESTEXT(rsMacroIncludeFile, "IncludeMacroFile, Datei: ");
ZV_RESTEXT(rsMacroConditionMet, "IF-Bedingung erfüllt: ");
ZV_RESTEXT(rsMacroConditionNotMet, "IF-Bedingung nicht erfüllt: ");
ZV_RESTEXT(rsMacroUnknownCondition, "Makro: unbekannte Bedingung \"%s\" in IF-Anweisung");
ZV_RESTEXT(rsMacroInvalidOperator, "Ungültiger Operator in Bedingung (= : < > erwartet).");
ZV_RESTEXT(rsMacroRecursiveInclude, "Makro: Datei \"%s\" wird rekursiv eingebunden.");
ZV_RESTEXT(rsMacroEndifMissing, "Makro: {endif} fehlt nach \"%s\".");

// Include chains deeper than this are taken for a recursive inclusion.
inline constexpr int kMaxIncludeDepth = 32;

// Prepares the lines in place: comment lines ("#" after leading blanks) and empty lines removed
// (a line of blanks stays), include lines replaced by the prepared lines of their file (read by
// byte-order mark, else as Windows-1252), conditional blocks {if:...}...{endif} kept or cut on
// the joined text; lines that held only block markers stay as empty lines. Raises, before any
// line runs: the file error of an include file that cannot be read, "Makro: Datei "%s" wird
// rekursiv eingebunden." for a file already on the include chain or a chain deeper than
// kMaxIncludeDepth, the unknown-condition error, and "Makro: {endif} fehlt nach "%s"." for a
// false condition without its "{endif}"; the lines are then left as they were.
void PrepareMacroLines(QStringList& lines);

// The condition of a conditional block ("not ", "alreadyrunning", "fileexists[,file]",
// "doctableexists,table", "messagedlg,text", "a=b", "true", "false", "a like mask"). Raises
// "Makro: unbekannte Bedingung "%s" in IF-Anweisung" for any other name.
bool EvaluateMacroCondition(const QString& condition);

// The comparison "left op right" with the first of "=", "<>", "<", ">" found in the text; with a
// dataset the left side names a field of its current record. Raises "Ungültiger Operator in
// Bedingung (= : < > erwartet)." without operator, the number conversion error for "<" and ">"
// on operands that are no integers, and the data layer's error for an unknown field.
bool EvaluateMacroComparison(const QString& text, TDataSet* dataSet);

// True when the whole text matches the mask: "*" any run of characters, "?" one character,
// "[...]" one character of the set (ranges such as a-z allowed); letter case ignored.
bool MatchesMacroMask(const QString& text, const QString& mask);

}  // namespace zeapi
}  // namespace zv
