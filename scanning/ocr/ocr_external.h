#pragma once

// OCR by an outside program or a macro file: the program gets the document's path and may leave
// its result in a file beside the document (the document's name with a suffix before the
// extension), which then replaces the document.
//
// Thread rule: any thread. On a worker the in-thread flag is set (see ocr_backup.h).

#include <QString>

#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"

namespace zv {

ZV_RESTEXT(rsOcrNotCopied, "\"%s\" konnte nicht kopiert werden.");
ZV_RESTEXT(rsOcrNotRenamed, "\"%0:s\" konnte nicht in \"%1:s\" umbenannt werden.");
ZV_RESTEXT(rsOcrDeletedDocument, "ACHTUNG: Die Datei wurde vermutlich von der OCR-Texterkennung gelöscht!");

// How long an outside OCR program may run, in milliseconds: 30 minutes.
inline constexpr int kOcrProgramWaitLimitMs = 30 * 60 * 1000;

// Runs the OCR program or macro file on the document. Raises EZeError "OCR wurde nicht
// gefunden." with the program's path on the next line when the program file does not exist;
// every later failure gives false without a message. Before it runs, an existing document that
// is not temporary gets its backup (MakeOcrBackup). With scan2Pdf (the scanner maker's converter)
// the suffix is "_OCR" and a converter above version 7 gets a list file (the document's path
// with ".ini", written when missing) in place of the document's path. An existing result file
// that is not temporary refuses the run: message "<file>" ist bereits vorhanden." with
// "OCR konnte nicht ausgeführt werden." (title "OCR"), false. A macro file (IsMacroFileName) runs
// with the public macro variable OcrCurrFileName set to the document's path, cleared afterwards
// also when it fails. A program is started directly, never through a shell, with the parameter
// as its one argument, and waited for at most kOcrProgramWaitLimitMs: one still running then is
// ended with everything it started, and the result is false. Its result file, when there is
// one, is copied over the document (a failed copy warns and is tried once more) and deleted.
// When the document was there before and is gone afterwards, four beeps and the alarm
// "Die Datei "<file>" wurde nicht gefunden." / "ACHTUNG: ..." with the administrator's text; the
// result stays.
bool RunExternalOcr(const QString& fileName, const QString& program, bool scan2Pdf, const QString& resultSuffix,
                    bool inThread, const TConfiguration& settings = ConfigurationOrDefaults());

// The wait limit of outside OCR programs (tests shorten it); returns the previous one.
int SetOcrProgramWaitLimit(int ms);
int OcrProgramWaitLimit();

}  // namespace zv
