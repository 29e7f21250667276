#pragma once

// The cloud recognition settings as the settings dialog carries them over the clipboard: a
// block of name=value lines whose first line names the dialog, so that the values of one
// profile or engine can be pasted into another.
//
// Thread rule: none (no state).

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsOptRestApiNoBoolean, "'%s' ist kein gültiger Boolescher Wert");

// The three values the dialog edits.
struct TOptRestApiValues {
    QString ApiUrl;
    QString ApiKey;
    bool ShowResults = false;
};

// The marker value of the first line: "Zevara-" and the dialog's name.
QString OptRestApiClipboardName();

// The clipboard block: "name=Zevara-FormOptRestApi", "ApiUrl=..." and "ApiKey=..." (each left
// out when empty) and "ShowResults=-1" or "=0", lines joined by CR LF.
QString OptRestApiCopyText(const TOptRestApiValues& values);

// Whether a clipboard text is such a block: it starts with "name=Zevara-FormOptRestApi"
// (with case).
bool OptRestApiPasteEnabled(const QString& clipboardText);

// Takes a block over into the values: nothing unless its name is exactly the marker; then the
// address, the key (each empty when its line is missing) and last the flag. A missing or
// unreadable flag raises EZeError "'<value>' ist kein gültiger Boolescher Wert" with address
// and key already taken over. Returns whether the block was the dialog's.
bool OptRestApiPaste(const QString& clipboardText, TOptRestApiValues& values);

// A Boolean text: a number is true when it is not 0, "True" and "False" in any case. Raises
// EZeError "'<text>' ist kein gültiger Boolescher Wert" for anything else.
bool OptRestApiTextToBool(const QString& text);

}  // namespace zv
