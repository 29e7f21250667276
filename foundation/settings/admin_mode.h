#pragma once

// Administrator mode: whether a protected step needs the administrator password, and the
// password prompt. The mode itself is the module variable AdminActive (configuration.h).

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsAdminAccessDenied, "Zugriff auf die Administrator-Ebene verweigert!");
ZV_RESTEXT(rsAdminPasswordCaption, "Administrator-Kennwort");
ZV_RESTEXT(rsAdminPasswordPrompt, "Kennwort:");

// False in administrator mode; otherwise whether the run's configuration holds an
// administrator password (true when there is no configuration to ask).
bool AdminPasswordRequired();

// Asks for the administrator password (prompt: the label's text, empty for the standard one)
// and returns whether it matches the stored one, compared without case. A cancelled prompt
// returns false and shows nothing; a wrong password shows "Zugriff auf die Administrator-Ebene
// verweigert!" when showRefusal. An old scrambled password that matches is replaced by its
// hash in memory, which the next SaveAdminPasswordToIni writes. Does not change AdminActive.
bool AskAdminPassword(const QString& prompt, bool showRefusal);

}  // namespace zv
