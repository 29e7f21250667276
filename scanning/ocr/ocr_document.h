#pragma once

// The OCR of a whole document file by the configured road: a text layer for the image-only
// pages of a PDF, the text of image files (a TIFF text tag or the extracted-text sidecar), or an
// outside road (OmniPage, a hot folder, an outside program or macro file). The archive's OCR
// task, the text extraction and the macro command reach it through the hooks of
// archive/ocr_hooks.h, which InstallOcrHooks fills.
//
// Thread rule: any thread; the in-thread flag tells a worker (see ocr_backup.h), which passes
// its settings snapshot. The pages of one file are recognised side by side on the OCR pool.

#include <QString>

#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"

namespace zv {

ZV_RESTEXT(rsOcrMacroVariableError, "Interpreterfehler bei Makro-Variable \"%s\".");
ZV_RESTEXT(rsOmniPageUnavailable, "OmniPage ist auf diesem System nicht verfügbar.");

namespace ocr {

// OCR of the document file; returns 0 done, 1 nothing to do (no page of a PDF lacked text, no
// page of an image file gave text), 2 partly done, 3 a PDF failed, 4 not written or the outside
// road failed (the hot folder: its result is not there yet). The road: a PDF, and an image file
// page by page, with the internal engines (Transym, Windows runtime, Tesseract, cloud) and no
// program given, an image file also with OmniPage; otherwise OmniPage (result 4 here), the hot
// folder (the task's GUID needed) or the program: the given one when that file exists, else
// OcrExeName. An image file's text goes, for a TIFF with FtiTiffOcrTag 1 to 19, to that TIFF text
// tag, else as index words to its sidecar; a failed page gives the error line "Seite <n>:
// <message>". Error lines are written to the error log after "ExecuteOcrToFile: ". Raises
// EZeError ""Fehler beim Ausführen von "OCR Hot Folder"" / ""GUID" ist leer"" for the hot folder
// without GUID, "Interpreterfehler bei Makro-Variable "{ExecuteOCR..}". Die Datei "<program>"
// wurde nicht gefunden." when no program exists, and the failures of backups and text tags.
// Settings null: the run's configuration (main thread only). The archive's ExecuteOcrToFile
// calls this through its hook.
int ExecuteOcrToFile(const QString& fileName, bool inThread, const QString& program, const QString& resultSuffix,
                     const QString& taskGUID, const TConfiguration* settings = nullptr);

}  // namespace ocr

// The pages of a TIFF file; -1 when the file cannot be read as TIFF.
int GetTiffPageCount(const QString& fileName);

// OmniPage's OCR of a whole PDF: OmniPage is not available on this system, so the failure
// "OCR konnte nicht ausgeführt werden." / "OmniPage ist auf diesem System nicht verfügbar." is
// shown (title "OCR", deferred in thread) and the result is false.
bool OcrPdfWithOmniPage(const QString& fileName, bool inThread);

// Installs the OCR of document files and the deletion of their backups into the archive's
// hooks. Main thread, at start-up.
void InstallOcrHooks();

}  // namespace zv
