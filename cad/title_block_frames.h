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
// The OEM code page of a German Windows system, which MegaCAD reads its converted texts in.
inline constexpr int kTitleBlockOemCodePage = 850;

// The copy's path: the program's temporary folder and the template's file name.
QString FrameCopyFileName(const QString& templateFile);

// A placeholder's value: the document query's field of that name (without case); empty without
// such a field; a date and time as date text; else the field's text.
QString FrameFieldValue(TArchiveDB* archive, const QString& fieldName);

// Writes the copy of the DXF template: a line that begins with "*DTM_" becomes the value of the
// field named by the rest of the line. A missing template shows its message and writes nothing.
void DxfCreateFrame(TArchiveDB* archive, const QString& templateFile);

// Writes the copy of the CDL template (a bare name is looked up in "Template" of the common files
// folder when missing): "REM     Zevara <version>" first, the placeholders of each TEXT line's text
// replaced and its length recomputed, "POS     0,0,0" last, in the template's encoding. With
// charToOem the changed lines carry their OEM bytes. A missing template shows its message and
// writes nothing.
void MegaCreateFrame(TArchiveDB* archive, const QString& templateFile, bool charToOem);

// The OEM bytes (code page 850) of a text taken back as Windows-1252 characters; a character the
// code page lacks becomes "?".
QString CharToOemAnsi(const QString& text);

}  // namespace zv
