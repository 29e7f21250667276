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
ZV_RESTEXT(rsMailExitCode, "Rückgabewert %d");
ZV_RESTEXT(rsMailProgramCrashed, "ohne Rückgabewert beendet");
ZV_RESTEXT(rsMailHandOverFailed, "Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden (%s).");

// Offers the mail to the mail program: the recipient (left out when empty; passed so that
// xdg-email reads it as an address only), subject and body (each left out when empty) and the
// files as attachments, each file once, texts passed as UTF-8. With zip and more than 200000
// bytes in the existing files, they are packed into "Dokumente.zip" in "SendMail/" of the
// per-process temporary folder (an older archive replaced; files with a name of their own stored
// under that name, files whose names clash under their folders), and the archive alone is
// attached when it is at most 90 % of the files' size. A missing file is warned of ("Die Datei
// "%s" wurde nicht gefunden.", OK) and skipped.
// True when the mail program took the mail over: xdg-email ended with 0, or it was still running
// after the wait limit (it may run the mail program in the foreground); it is then left running.
// Events are processed while waiting. The mail program's window is not waited for, so true does
// not mean that the mail was sent. A missing or failing xdg-email gives false and one error-log
// line. Errors while packing raise (EZeError) and no mail is offered.
bool MapiSendMail(const QString& recipient, const QString& subject, const QString& body, const QStringList& files,
                  bool zip);

// How long MapiSendMail waits for xdg-email to end (20 s unless set); returns the previous limit.
int SetMailHandOverWaitLimitMs(int limitMs);

}  // namespace zv
