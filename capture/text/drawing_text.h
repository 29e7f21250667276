#pragma once

// The text of CAD drawings: DXF files read line by line, and DWG drawings through the drawing
// program's automation interface (which this system does not have: there the route ends at the
// program's creation), and the automation class name of the installed drawing program.
//
// Thread rule: any thread. GetAcadComName works out the name once per run under a lock; an
// automation object is used on the thread that made it.

#include <functional>

#include <QString>

#include "capture/automation/automation_object.h"

namespace zv {

// The text of one DXF text value (group code 1 of a TEXT or MTEXT entity): its bytes (the line
// as read in Windows-1252) decoded as UTF-8, the escapes "\\", "\{" and "\}" kept as the
// characters they stand for, the paragraph and formatting codes "\L", "\O", "\K" (any case) and
// "\P", "\pxi", "\X", "\~" made blanks, and every code from a backslash to its ";" removed, the
// innermost first. Never raises: a failure writes "DXFTextToText("<value>"): <message>" to the
// error log and gives the text reached so far.
QString DXFTextToText(const QString& value);

// The text values of the DXF file's TEXT and MTEXT entities, each after one blank: after a line
// "TEXT" or "MTEXT", the line after the first "  1" within the next 50 lines. False when the file
// cannot be read.
bool ConvertDxf2Txt(const QString& fileName, QString& text);

// The text of a DWG drawing read through the drawing program's automation: the TEXT and MTEXT
// objects of model space (a "\P" in any case made a blank), every model-space entity's
// TextString and every paper-space attribute's TextString, each followed by one blank, with
// the steps written to the info log. With `document` null the program is created under
// GetAcadComName, the drawing opened and afterwards closed without saving and the program quit;
// otherwise the given open drawing is read and left open. False when the program cannot be
// created (here always: "TFileConverter.ExtractTxtFromDwg, CreateOleObject: " + the name is the
// last info-log line) or the drawing not opened ("Exception" is logged and the program quit).
// Failures while the text is read raise, after the drawing is closed and the program quit.
// `stepProgress` moves the progress on by its argument.
bool ExtractTxtFromDwg(const QString& fileName, const TAutomationObject& document, QString& text,
                       const std::function<void(int)>& stepProgress);

// The automation class name of the drawing program: "AutoCAD.Application" when it is registered
// (HKEY_CLASSES_ROOT "<name>\CLSID"), else "AutoCAD.Application.<n>" of the highest registered
// n from 30 down to 11, else "AutoCAD.Application". Worked out once per run; never raises (a
// failure gives "AutoCAD.Application" and the error-log line "Exception in GetAcadComName, auf
// AutoCAD.Application gesetzt").
QString GetAcadComName();

// The remembered name (empty until GetAcadComName has worked it out), and setting it: start-up
// and tests; empty makes the next GetAcadComName look again.
QString RememberedAcadComName();
void SetRememberedAcadComName(const QString& name);

}  // namespace zv
