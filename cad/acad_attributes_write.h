#pragma once

// Writing the current document's fields into the title-block attributes of its drawing, or into
// the exchange file that another program picks up.
//
// Thread rule: main thread only.

#include "cad/cad_automation.h"
#include "foundation/res_text.h"

#include <QString>
#include <QStringList>

namespace zv {

class TArchiveDB;
class TCustomIniFile;

ZV_RESTEXT(rsCadWriteProgress, "Attribute in Zeichnung speichern");
ZV_RESTEXT(rsCadDrawingOpenInAcad, "Die Zeichnung ist im AutoCAD geöffnet. Bitte speichern, schließen und erneut "
                                   "öffnen, um die Attribute zu aktualisieren.");

// Writes the archive's current document's fields into the drawing (empty: the document's file)
// or into the exchange file, then stamps the document with the drawing's file date. A drawing
// that cannot be reached or opened is logged and left; an exchange file that cannot be written
// and a failing search raise.
void AcadUpdateDwgFromFields(TArchiveDB& archive, const QString& dwgFileName, const QString& iniFileName);

// Writes the "field=value" lines into the attributes of the open drawing as acad.ini says.
void AcadSetAttributes(const TCadDocument& document, const TCustomIniFile& ini, const QStringList& values);

}  // namespace zv
