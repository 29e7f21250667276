#pragma once

// Reading an archive exchange package (".zeexc", a ZIP archive) into a document archive: its
// "Document.adb" and "Export.ini" are unpacked into a temporary folder when the source is
// opened; the import run unpacks the documents' files beside them and hands every document to
// the importer with its field values.
//
// Every entry is unpacked only below the temporary folder: an entry whose cleaned path would
// leave it (a ".." climbing out, an absolute path) is skipped with one error-log line naming
// it, and links, devices and other special entries are never created.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TArchiveDB;
class TDataSet;
class TImporter;

ZV_RESTEXT(rsExcArchiveWithFiles, "Archiv mit Dokumentdateien");
ZV_RESTEXT(rsExcBadRecordCount, "Ungültige Datensatzanzahl (%d)");
ZV_RESTEXT(rsExcComment, "Kommentar");
ZV_RESTEXT(rsExcFileCreated, "Datei erstellt");
ZV_RESTEXT(rsExcIncomplete, "Die Austauschdatei ist unvollständig oder beinhaltet fehlerhafte Dateiverknüpfungen.");
ZV_RESTEXT(rsExcExtract, "extrahieren");
ZV_RESTEXT(rsExcHandedOver, "%d Dateien an Importschnittstelle übergeben...");
ZV_RESTEXT(rsExcFileNotFound, "Die Dokumentdatei \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsExcOpenLog, "Möchten Sie die Logdatei \"%s\" jetzt öffnen?");
ZV_RESTEXT(rsExcSkipped, "übersprungen");
ZV_RESTEXT(rsExcFileOutside, "Die Dokumentdatei \"%0:s\" (%1:s) liegt nicht in der Austauschdatei und wird nicht übernommen.");
ZV_RESTEXT(rsExcEntryOutside, "Eintrag \"%0:s\" der Austauschdatei \"%1:s\" liegt außerhalb des Zielordners und wird übersprungen.");
ZV_RESTEXT(rsExcEntrySpecial, "Eintrag \"%0:s\" der Austauschdatei \"%1:s\" ist keine Datei und wird übersprungen.");

// The temporary folder of an exchange package: the program's temporary folder + "zeexc", made
// unique, created, with a trailing "/". Raises EZeError naming it when it cannot be made.
QString CreateExchangeTempFolder();

// Unpacks the package's entries into `targetFolder` (trailing "/"): with `onlyIndex` just
// "Document.adb" and "Export.ini", otherwise every other entry. Paths are cleaned and kept below
// the target (see above). `progress` gets the bytes unpacked so far and the total of the
// entries' sizes; returning true aborts with EZeError "Abbruch durch Benutzer". Raises
// EZeError naming the package when it cannot be read.
void ExtractExchangeEntries(const QString& packageFile, const QString& targetFolder, bool onlyIndex,
                            const std::function<bool(qint64 done, qint64 total)>& progress = {});

// What the exchange import needs from the dialog.
struct TExchangeImportRequest {
    QString FileName;              // the package
    QString TmpPath;               // its temporary folder with "Document.adb" and "Export.ini", trailing "/"
    TDataSet* Source = nullptr;    // "Document.adb" loaded (open)
    TArchiveDB* Destination = nullptr;
    QStringList Mappings;          // CollectMappings of the grid
    QString KeyFieldName = QStringLiteral("docid");
    TImporter* Importer = nullptr; // queues and imports the documents; null: the program's importer
    QWidget* Owner = nullptr;
};

// What one run did.
struct TExchangeImportResult {
    bool Started = false;   // the question was answered Yes
    int HandedOver = 0;     // items queued with the importer
    int Imported = 0;       // what the importer imported
    int Errors = 0;
    QString LogFileName;    // the "import-zeexc" log, empty when none
};

// The exchange import run. Raises EZeError "Ungültige Datensatzanzahl (%d)" before anything
// changes when "DocRecCnt" of "Export.ini" differs from the records; EZeError "Abbruch durch
// Benutzer" (shown like any other error) when the unpacking is cancelled (import mode off
// again); a developer error when the importer imports into another archive than Destination.
// Documents whose file is missing or whose type is unknown are logged to "import-zeexc" and the
// run goes on. A document's file must lie in the temporary folder once its "{temppath}" is
// resolved ("\" read as "/"): any other local file (an absolute path, a path climbing out, a
// web link naming a file elsewhere) is refused and logged the same way, so that the importer,
// which moves the files of a package, only ever takes the package's own. A web link whose file
// is the package's is imported as a file: its "doctype" and "applname" are left to the file's
// type then. When the log cannot be written the user is told its name and the error count.
TExchangeImportResult ImportArchiveExchange(const TExchangeImportRequest& request);

}  // namespace zv
