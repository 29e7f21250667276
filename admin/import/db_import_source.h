#pragma once

// The sources of the database import, without widgets: recognising the kind of a chosen file,
// the open-dialog filters of each destination, which kinds a destination accepts, and opening a
// source (its connection and the dataset that delivers its records). The dialog
// (admin/import/form_db_import.h) drives this; tests use it without a window.
//
// Thread rule: main thread only (the connections live there, the questions are dialogs).

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "admin/import/db_import_kinds.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TDataSet;
class TFDConnection;
class TFDMemTable;
class TFDQuery;

ZV_RESTEXT(rsDbImpCaption, "%s importieren");
ZV_RESTEXT(rsDbImpUnknownFileType, "unbekannter Dateityp");
ZV_RESTEXT(rsDbImpUnknownFormat, "unbekanntes Datenformat");
ZV_RESTEXT(rsDbImpNotPossible, "Import nicht möglich.");
ZV_RESTEXT(rsDbImpIntoItself, "Die Datenbank \"%s\" kann nicht in sich selbst importiert werden.");
ZV_RESTEXT(rsDbImpNoValidFile, "\"%0:s\" ist keine gültige %1:s-Datei.");
ZV_RESTEXT(rsDbImpFormatUnsupported, "Format \"%s\" wird nicht unterstützt.");
ZV_RESTEXT(rsDbImpArchive, "Archiv");
ZV_RESTEXT(rsDbImpUpTo, "bis");
ZV_RESTEXT(rsDbImpOpenNow, "\"%s\" jetzt öffnen");
ZV_RESTEXT(rsDbImpSupportedFormats, "Unterstütze Formate");
ZV_RESTEXT(rsDbImpExchangeFiles, "Austauschdateien");
ZV_RESTEXT(rsDbImpDocArchives, "Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs");
ZV_RESTEXT(rsDbImpQuendraFilter, "Quendra (*.qdr)|*.qdr");
ZV_RESTEXT(rsDbImpAllFiles, "Alle Dateien (*.*)|*.*");
ZV_RESTEXT(rsDbImpContacts, "Kontakte");
ZV_RESTEXT(rsDbImpAutomatic, "automatisch");
ZV_RESTEXT(rsDbImpTextDriverMissing,
           "Textdateien können auf diesem System nicht über den Windows-Texttreiber gelesen werden. Bitte wählen "
           "Sie die Datei \"%s\" mit dem Eintrag \"Textdateien, interne Funktion (*.csv;*.txt)\".");

// The open-dialog filter of a destination and the positions (from 1) of its entries for the
// ELOoffice archives, the Rack2-Filer Smart storage and the Windows text driver (-1: none).
struct TDbImportFilter {
    QString Filter;  // "description|masks|description|masks..."
    int IdxELO = -1;
    int IdxR2F = -1;
    int IdxAdoCSV = -1;
};

// The filter for a document archive (dbcatDocument) or a contact database (every other
// category).
TDbImportFilter DbImportSourceFilter(TDatabaseCategory category);

// Whether the kind's fields are mapped by name without the user (grid not editable).
bool HasAutomaticMapping(TzeimpSourceFileType kind);

// Whether the destination's import button takes the kind.
bool DestinationAcceptsKind(TDatabaseCategory category, TzeimpSourceFileType kind);

// The unknown-type refusal "Quelle: unbekannter Dateityp" and the unknown-format refusal
// "Unbekanntes Datenformat. Import nicht möglich.".
QString UnknownFileTypeText();
QString UnknownFormatText();

// The file beside `fileName` with its base name and the extension (".ept"), found in any case
// (archives copied from other systems often have their names in capitals), the exact spelling
// first; empty when there is none.
QString CompanionFile(const QString& fileName, const QString& extension);

// Whether the file is an ELOoffice archive. The full check wants the extension ".mdb" (any
// case) and the files of the same base name with ".edc", ".eky" and ".ept" beside it, then the
// tables "activity", "actopt", "alerts", "destman", "dochistory", "elocolor", "objekte",
// "objkeys", "relation" and "swl"; the quick one only the tables "objekte" and "objkeys".
// Raises the data-access layer's errors when the file cannot be opened (EDriverMissing without
// the MS Access driver).
bool IsEloOfficeDatabase(const QString& fileName, bool quick);

// How DetermineSourceFileType asks about ELOoffice archives (tests install their own).
using TEloCheck = std::function<bool(const QString& fileName, bool quick)>;

// The kind of the file (see the kinds): the extension in lower case decides, in this order: none,
// ".zeexc", the name "rk_storage.xml" (any case), ".adb", ".rir", ".zesl", ".zeen", ".zecs",
// ".qdr", ".mdb" (ELOoffice or MS Access), ".accdb", ".tks", ".csv"/".txt" (by the filter entry
// chosen), ".pad" (contact destination only), anything else unknown. For ".mdb" chosen under the
// ELOoffice entry the quick check must pass, else EZeError ""<file>" ist keine gültige
// ELOoffice-Datei."; otherwise an archive that passes the full check is offered as ELOoffice
// (Yes), as MS Access (No) or not at all (Cancel: EUserCancel).
TzeimpSourceFileType DetermineSourceFileType(const QString& fileName, int filterIndex, TDatabaseCategory category,
                                             const TDbImportFilter& filter, const TEloCheck& eloCheck = {},
                                             QWidget* owner = nullptr);

// One chosen source: its kind, where it is and the dataset that delivers its records. Holds
// the two access paths of the dialog: the database connection with its query (own archives,
// server archives, MS Access files), the memory table (saved datasets, exchange packages, the
// internal text reader), and the second connection of the kinds read like MS Access files of
// other programs.
class TDbImportSource {
public:
    TDbImportSource();
    ~TDbImportSource();
    TDbImportSource(const TDbImportSource&) = delete;
    TDbImportSource& operator=(const TDbImportSource&) = delete;

    TzeimpSourceFileType FSrcFileType = sftNone;
    bool FUseADO = false;
    QString FFileName;          // the chosen file
    QString FSrcDatabaseName;   // database file (or folder) of the source
    QString FSrcTableName;      // table (or file) of the source
    QString FTmpPath;           // temporary folder of an exchange package, trailing "/"; empty when none
    QStringList FEmptyFields;   // columns of a text file empty in every row
    TDataSet* FSrcDataset = nullptr;
    QWidget* Owner = nullptr;   // parent of the questions and messages

    TFDConnection& SrcConnectionFD();
    TFDConnection& SrcConnectionADO();
    TFDQuery& SrcQueryFD();
    TFDMemTable& SrcMemTableFD();

    // How the table of an MS Access file is chosen; empty: the table list "Tabelle wählen".
    std::function<QString(TFDConnection&)> ChooseTable;

    // Starts over with a new file: deletes the former temporary folder, closes both
    // connections and the memory table and empties the list of empty columns.
    void Reset(const QString& fileName);
    // Deletes the temporary folder (when there is one) and clears FTmpPath.
    void DeleteTmpPath();
    // Closes both connections and the memory table.
    void CloseConnections();

    // Sets the database and table names and the access path of the kind; false for a kind that
    // is not opened here, and for an MS Access file whose table the user did not choose (the
    // database is then opened already), and for an ACT! contact database whose connection the
    // user cancelled. Raises the errors of opening.
    bool PrepareSource();
    // Prepares and opens the connection of the kind; true when the source is ready, false when
    // the user cancelled the connection dialog of an ACT! contact database. Sources are only read: SQLite files and
    // the database of a server access file open read-only and are never created. Raises
    // EZeError "Format ".zecs Archiv bis V 13.0" wird nicht unterstützt." for a server access
    // file without [ConnectionParams], the text-driver refusal for kind sftAdoCSV, and the
    // data-access layer's errors (EDriverMissing, EDatabaseError, EAbort for a cancelled login).
    bool OpenSourceDatabase();
    // Opens the dataset of the kind: the memory table (exchange package, saved dataset, text
    // file through the internal reader), the contact query of an ACT! database, else
    // "SELECT * FROM <table>" on the connection. True
    // when it is active. Raises the errors of reading.
    bool OpenSourceTable();
    // Whether the connection of the access path is connected.
    bool IsSourceConnected() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
