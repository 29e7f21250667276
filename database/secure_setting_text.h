#pragma once

// The two text forms of a visibility setting. Stored, a setting is a token: empty or blanks only
// for everyone, "(zeAdmin)" for the program administrator, "(Nobody)" for nobody, anything else
// the comma text of account names. Shown in an editor, the first three are words; an account
// list is shown as it stands.

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsSecureForEveryone, "für jeden");
ZV_RESTEXT(rsSecureForZeAdmin, "nur für ZE-Administrator");
ZV_RESTEXT(rsSecureForNobody, "für niemanden");

// The stored tokens of the administrator and of nobody.
inline constexpr char kSecureTokenZeAdmin[] = "(zeAdmin)";
inline constexpr char kSecureTokenNobody[] = "(Nobody)";

// The display text of a token: "für jeden" for an empty token or one of blanks only, "nur für
// ZE-Administrator" for "(zeAdmin)", "für niemanden" for "(Nobody)" (both compared exactly, with
// case), any other token unchanged. Never fails.
QString SecureSettingToText(const QString& token);

// The token of a display text: the empty token for "für jeden", "(zeAdmin)" for "nur für
// ZE-Administrator", "(Nobody)" for "für niemanden" (compared exactly), any other text
// unchanged. Never fails.
QString TextToSecureSetting(const QString& text);

}  // namespace zv
