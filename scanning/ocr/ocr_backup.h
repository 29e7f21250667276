#pragma once

// The backup copy the OCR leaves beside a document before it changes it, the warning about a
// document that may still be open elsewhere, and the deletion of the backup together with the
// document's file.
//
// Thread rule: any thread. On a worker the in-thread flag is set: nothing is shown there, the
// main window gets a deferred message instead.

#include <functional>

#include <QString>

#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"

namespace zv {

ZV_RESTEXT(rsOcrBackupFailed, "Sicherungskopie für \"%s\" konnte nicht erstellt werden.");

// With OcrCreateBackup, copies the file to its tilde backup (Rechnung.pdf -> Rechnung.~pdf),
// replacing an older one. When that fails, warns (ShowOcrWarning) and tries once more; raises
// EZeError "Sicherungskopie für "<file>" konnte nicht erstellt werden." when that fails too.
void MakeOcrBackup(const QString& fileName, bool inThread, const TConfiguration& settings = ConfigurationOrDefaults());

// Warns that a file may still be open: the text gets CR LF and "Schließen Sie bitte die Datei,
// falls sie noch geöffnet ist." appended; an empty title becomes "OCR". In thread: posts the
// deferred message "{title:<title>}{icon:2}<text>" (1165) to the main window, pauses 30 seconds
// so that the user can close the file before the caller tries again, then posts 1166 to close
// the balloon. Otherwise shows the error dialog at once.
void ShowOcrWarning(const QString& title, const QString& text, bool inThread);

namespace ocr {

// Deletes the document's tilde backup when there is one. The archive reaches it through its
// DeleteTildeCopy hook when it deletes a document's file.
void DeleteTildeCopy(const QString& fileName);

}  // namespace ocr

// The pauses of the OCR's warnings and alarms, in milliseconds, on the calling thread. Tests
// install a recorder; empty restores sleeping. Returns the previous one. Main thread, while no
// OCR runs.
using TOcrPause = std::function<void(int ms)>;
TOcrPause InstallOcrPause(TOcrPause pause);
// Pauses the calling thread by the installed pause.
void OcrPause(int ms);

}  // namespace zv
