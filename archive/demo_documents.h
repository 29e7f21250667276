#pragma once

// The demo and test documents of the central data module, done on the archive: the sample
// documents of the definition file and any number of generated test documents.

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TDataSource;

ZV_RESTEXT(rsImportNamedCaption, "%s importieren");
ZV_RESTEXT(rsDemoDocuments, "Beispiel-Dokumente");
ZV_RESTEXT(rsDemoImportFailed, "Fehler beim Import.");
ZV_RESTEXT(rsDemoListEmpty, "\"%s\" ist leer");
ZV_RESTEXT(rsDemoProject, "Projekt");
ZV_RESTEXT(rsDemoDocType, "Dokumenttyp");
ZV_RESTEXT(rsCreateTestDocs, "Erzeuge %d Testdokumente");
ZV_RESTEXT(rsDocCreated, "Dokument erstellt");
ZV_RESTEXT(rsDemoDataSuffix, " (Demo-Daten)");
ZV_RESTEXT(rsTestDataValue, "Testdaten (auto)");

// The contact every sample document but "Bsp 19" and "Bsp 20" is linked to.
inline constexpr char kDemoContactGuid[] = "{AAAA0B02-06B8-4749-A7A3-DE833716CC48}";

// Inserts the sample documents of the definition file (GetDemoImportFileName) into the module's
// archive, copying their files into it. A missing definition file shows the file-not-found
// notice; one that cannot be read raises its error before anything is inserted. The definition
// file is never written.
void InsertDemoDocuments(TApplDatabase& appl, TArchiveDB& archive);

// Creates docCount test documents after the user agreed: types cycling over the application
// database's types but "[alle]", projects cycling over the project pick list. Raises ""%s" ist
// leer" with "Projekt" or "Dokumenttyp" before anything is created when either has no entry.
// The document data source is unbound during the run and bound again to the document query
// however it ends.
void InsertTestDocuments(TApplDatabase& appl, TArchiveDB& archive, TDataSource& dataSourceDoc, int docCount);

// Installs both as the data module's demo-document operations (on its archive, when that is an
// archive of this subsystem).
void InstallDemoDocuments();

}  // namespace zv
