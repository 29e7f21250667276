#pragma once

// Reading the title-block attributes of the current document's drawing (or of the exchange file
// that stands for it) into the document's fields, with the drawing's words for the full-text
// index, its file date and its layout names.
//
// Thread rule: main thread only.

#include "cad/cad_automation.h"
#include "foundation/res_text.h"

#include <QString>
#include <QStringList>

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsCadInvalidOption, "Ungültige oder unvollständige Angabe in der Option \"%s\".");
ZV_RESTEXT(rsCadRecordChanged, "Der Dokumentdatensatz wurde zwischenzeitlich gewechselt.");
ZV_RESTEXT(rsCadReadProgress, "Attribute aus Zeichnung lesen");

// Reads the attributes of the archive's current document's drawing (or its exchange file) into
// the document's template fields. A drawing that cannot be reached or opened is logged and changes
// nothing; UseINI 1 without its exchange file, an invalid UseINI and a failing search raise.
void AcadUpdateFieldsFromDwg(TArchiveDB& archive, const QString& iniFileName);

// Searches the open drawing as the INI file says and adds a "field=text" line per mapped
// attribute to `values`; writes the drawing's extracted-text file when documents are indexed
// through such files. False when the INI file does not exist.
bool AcadGetTextAndAttributes(const TCadDocument& document, const QString& fileName, const QString& iniFileName,
                              QStringList& values);

// Sets the value of the name in a list of "name=value" lines (names without case): the first
// line of that name is replaced, else a line is added.
void SetListValue(QStringList& values, const QString& name, const QString& value);
// The value of the first line of the name (without case); false when the list has none.
bool FindListValue(const QStringList& values, const QString& name, QString& value);

}  // namespace zv
