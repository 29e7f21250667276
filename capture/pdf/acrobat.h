#pragma once

// Two PDF tasks through Adobe Acrobat's automation ("AcroExch.App", "AcroExch.PDDoc",
// "AcroExch.Rect"): the text inside a rectangle of a page, and merging PDF files into one. The
// objects are made for one call and let go at its end; Acrobat itself is neither closed nor told
// to exit. This system has no Acrobat: every call raises "Acrobat ist auf diesem System nicht
// verfügbar." before anything else happens (see capture/automation/automation_object.h).
//
// Thread rule: main thread only (the check display; the automation objects of one call).

#include <QString>
#include <QStringList>

#include "capture/pdf/pdf_text_rect.h"

namespace zv {

// The name of the program in the automation's refusal.
inline constexpr char kAcrobatProgramName[] = "Acrobat";

// The text inside the rectangle (as in pdf_text_rect.h) on `page` (from 1; negative counts from
// the end) by Acrobat's text selection, its pieces joined without separators and not trimmed.
// The unit converts the rectangle against the page size Acrobat reports (only for a unit above
// 0). Empty when Acrobat cannot open the file (the check display still follows when asked) or
// when the page does not exist (no check display then). With showCheck ShowTextRectCheck follows
// with the rectangle in points (for a file Acrobat could not open, the page and the rectangle's
// numbers as given, taken as points). Raises EZeError with the automation's message (Acrobat missing,
// a failed call); the objects are let go on every path.
QString AcroTextFromRect(const QString& fileName, int page, const TRect& rect, int relative, bool showCheck);

// The macro command's form of AcroTextFromRect: the parameters read as TextFromRectByParams
// reads them.
QString AcroTextFromRectParams(const QStringList& params);

// Merges the source files, in order, into a new document saved as the target. The target is
// replaced only by a complete merge: the merged document is saved beside it first and moved over
// it then. Raises EZeError with the automation's message, "<source> konnte nicht geöffnet
// werden." when Acrobat cannot open a source, and "Fehler beim Speichern in "<target>"." when it
// refuses to create the document, to insert a source or to save; the target then stays as it
// was.
void AcroMergePdfFiles(const QString& targetFile, const QStringList& sourceFiles);

}  // namespace zv
