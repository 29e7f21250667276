#pragma once

// The mask search and the keyword value of automatic field capture, which the macro commands
// "ftifindmask" and "ftigetkeywordvalue" call on a document's text too.
//
// The mask language: "*" matches any run of characters, "?" any one character, "[...]" one
// character of the set (ranges such as "0-9", "!" first for the complement; a "[" without a "]"
// after it, once the first "]" follows the first "[", is a character of its own); the letters a to z
// match without regard to case, every other character exactly; a mask matches a whole
// candidate. A bracketed set counts as one character of the mask's length.
//
// Thread rule: the functions run on any thread; the developer files are written and opened only
// on the main thread.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsCaptMaskError, "Fehler in Maske \"%s\".");

// Whether the mask matches the whole text. Raises EZeError "Fehler in Maske "<mask>"." when the
// mask's first "]" does not come after its first "[".
bool CaptMaskMatches(const QString& mask, const QString& text);

// The mask search. `params` holds, separated by commas: start (1-based; below 1 is 1), end
// (above the text's length or not above 0: the length), blanks ("1": blanks of the mask and the
// text are skipped), word ("0": none; "1": the match stands as a whole word; else a prefix mask
// that must precede the match and is cut off the result) and the mask (the rest, commas
// included). Returns the found text; `foundAtPos` the 1-based start of the matching window (-1
// when none) and `nearText` the text from 30 characters before it for the result's length plus
// 60 (empty when none). Raises EZeError "'<text>' ist kein gültiger Integerwert" for a start or
// end that is no number and the mask error above. With developer mode on, the text is written to
// "Macro_FtiFindMask-DevTest.txt" in the work folder (Windows-1252) and opened with its program.
QString Macro_FtiFindMask(const QString& text, const QString& params, int& foundAtPos, QString& nearText);

// The keyword value. `cmdTokens`: keywords separated by "." ("ZIZedVarPoint" and
// "ZIZedVarComma" stand for "." and ","), the length of the value, "1" to stop at the line end
// (the default), "1" to compare with case (default without), then the characters to delete
// (more than six elements add ",", a blank adds a tab). Returns the value right behind the
// first occurrence of the first keyword found, cut, cleaned and trimmed; empty when no keyword
// is found. Raises EZeError "'<text>' ist kein gültiger Integerwert" for a length that is no
// number. With developer mode on, the text goes to "Macro_FtiGetKeywordValue-DevTest.txt" as
// above.
QString Macro_FtiGetKeywordValue(const QString& text, const QStringList& cmdTokens);

}  // namespace zv
