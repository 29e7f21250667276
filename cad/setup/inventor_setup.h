#pragma once

// The Inventor document type and the reading of an Inventor file's property.
//
// Inventor's automation does not exist on this system: reading a property checks the file and
// then ends with "Inventor ist auf diesem System nicht verfügbar.".
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

#include "cad/setup/cad_setup_rows.h"

namespace zv {

inline constexpr char kInventorIntern[] = "Inventor.DrawingDocument";
// The document image of the Inventor type.
inline constexpr int kInventorImageIndex = 9;

// The macro text of the Inventor type's "print" command, lines ended by CR LF.
QString InventorPrintMacro();

// Sets the Inventor type up after asking the user: its program (an empty or missing one is the
// program of ".idw" files), its template drawing in the common files' template folder, the type
// row, its five commands and six extensions, the option "InventorSubDir" and the configuration
// flag. Each row is posted on its own; a failure part-way raises with the rows before it kept.
// Without an Inventor program the error "Inventor wurde nicht gefunden." is shown and nothing
// is written.
void CreateInventorDocType(const TCadSetupContext& context, const QString& inventorExe);
// The same on the run's databases.
void CreateInventorDocType(const QString& inventorExe);

}  // namespace zv
