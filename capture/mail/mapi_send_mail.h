#pragma once

// Hands an e-mail with file attachments to the desktop's mail program (xdg-email), which opens
// its own window for the user to complete and send the mail. Large attachments may be packed
// into one zip archive first.
//
// Thread rule: main thread only (warnings and the wait cursor).

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsMailZipName, "Dokumente");
ZV_RESTEXT(rsMailExitCode, "Rückgabewert %1");
ZV_RESTEXT(rsMailHandOverFailed, "Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden (%s).");

// Offers the mail to the mail program: the recipient (left out when empty), subject, body and
// the files as attachments, texts passed as UTF-8. With zip and more than 200000 bytes in the
// existing files, they are packed into "Dokumente.zip" in "SendMail/" of the per-process
// temporary folder (an older archive replaced; folder names kept only for clashing names), and
// the archive alone is attached when it is at most 90 % of the files' size. A missing file is
// warned of ("Die Datei "%s" wurde nicht gefunden.", OK) and skipped. True when the mail program
// took the mail over (xdg-email ended with 0); the mail program's window is not waited for, so
// true does not mean that the mail was sent. A missing or failing xdg-email gives false and one
// error-log line. Errors while packing raise (EZeError) and no mail is offered.
bool MapiSendMail(const QString& recipient, const QString& subject, const QString& body, const QStringList& files,
                  bool zip);

}  // namespace zv
