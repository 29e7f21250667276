#pragma once

// Title blocks from text templates, without a drawing program: a copy of a DXF (line) template or
// a MegaCAD CDL template in the program's temporary folder, each "*DTM_" placeholder carrying the
// current document's field value.
//
// Thread rule: main thread only.

#include "foundation/res_text.h"

#include <QByteArray>
#include <QString>

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsFrameTemplateMissing, "Schriftkopf-Vorlagedatei \"%s\" nicht gefunden!");
ZV_RESTEXT(rsFrameCdlLength, "Fehler in CDL-Vorlage, Textlänge konnte nicht ermittelt werden.");

inline constexpr int kFrameTemplateHelpContext = 90004;

// The copy's path: the program's temporary folder and the template's file name.
QString FrameCopyFileName(const QString& templateFile);

// A placeholder's value: the document query's field of that name (without case); empty without
// such a field; a date and time as date text; else the field's text.
QString FrameFieldValue(TArchiveDB* archive, const QString& fieldName);

// Writes the copy of the DXF template: a line that begins with "*DTM_" becomes the value of the
// field named by the rest of the line. The template's encoding is decided as for every outside
// text file, and the copy is written in it. A missing template shows its message and writes
// nothing.
void DxfCreateFrame(TArchiveDB* archive, const QString& templateFile);

// Writes the copy of the CDL template (a bare name is looked up in "Template" of the common files
// folder when missing): "REM     Zevara <version>" first, the placeholders of each TEXT line's text
// replaced and its length recomputed, "POS     0,0,0" last, in the template's encoding. With
// charToOem the changed lines carry their OEM bytes (code page FrameOemCodePage). A missing template
// shows its message and writes nothing. The OEM bytes reach the drawing program as such only in a
// template written in Windows-1252: in a UTF-8 or UTF-16 template the characters they stand for
// as Windows-1252 are written in that encoding.
void MegaCreateFrame(TArchiveDB* archive, const QString& templateFile, bool charToOem);

// The code page of the OEM conversion: the configuration's OemCodePage, 850 without one.
int FrameOemCodePage();

// The bytes of a text in the OEM code page taken back as Windows-1252 characters; a character the
// code page lacks becomes "?". A code page the system's converter does not know counts as 850.
QString CharToOemAnsi(const QString& text, int codePage);

}  // namespace zv
