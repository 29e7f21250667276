#pragma once

// The field mapping of the database import and the mapped-table import, without widgets: the
// model behind the mapping grid (one row per source field, its destination chosen from the
// destination list), the default mapping by source kind, map files, copying one source record
// into the destination, and the record-by-record import run. The dialog fills the model and
// calls these; tests call them without a window.
//
// Thread rule: main thread only (the datasets' connections live there).

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include "admin/import/db_import_kinds.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TAdaptableDatabase;
class TDataSet;
class TFDConnection;

ZV_RESTEXT(rsDbImpSource, "Quelle");
ZV_RESTEXT(rsDbImpDestination, "Ziel");
ZV_RESTEXT(rsDbImpFolderStructure, "Ordner-Struktur");
ZV_RESTEXT(rsDbImpDescription, "Beschreibung");
ZV_RESTEXT(rsDbImpAllTags, "Alle Tags");
ZV_RESTEXT(rsDbImpNoRecords, "Die Importdatei \"%s\" enthält keine Datensätze.");
ZV_RESTEXT(rsDbImpMapFields, "Ordnen Sie bitte die Felder der Quell- und Zieldatenbank zu.");
ZV_RESTEXT(rsDbImpAskImport, "Möchten Sie jetzt die %0:d Datensätze aus \"%1:s\" importieren?");
ZV_RESTEXT(rsDbImpProgressCaption, "Daten importieren");
ZV_RESTEXT(rsDbImpScriptSkipped, "Event Scripting hat letzten Datensatz übersprungen.");
ZV_RESTEXT(rsDbImpErrorCount, "%d Fehler");
ZV_RESTEXT(rsDbImpSkipCount, "%d Datensätze von EventScripting übersprungen");
ZV_RESTEXT(rsDbImpProtocol, "Datenbankimport aus \"%0:s\", %1:d %2:s");
ZV_RESTEXT(rsDbImpContactProtocol, "Kontakt importiert von: %s");
ZV_RESTEXT(rsDbImpUnknownApplName, "(unbekannt)");
ZV_RESTEXT(rsDbImpStripHash,
           "Soll das führende und abschließende \"#\"-Zeichen aus dem Dateinamen entfernt werden?\n"
           "\"%0:s\"\nändern in:\n\"%1:s\"");
ZV_RESTEXT(rsDbImpErrorPrefix, "DB-Import Error: ");
ZV_RESTEXT(rsDbImpLogWriteError, "Die Logdatei \"%s\" kann nicht geschrieben werden.");

// The help context of the import dialog's questions.
inline constexpr int DbImportHelpContext = 5001;

// One row of the mapping: a source field and its destination (empty: not mapped).
struct TDbImportMapRow {
    QString Source;
    QString Destination;
};

// The model of the mapping grid: column 0 the source field (read-only), column 1 its
// destination, which takes only an item of the destination list (or empty). Rows are set by
// FillSourceFields only; the user cannot add or remove them.
class TDbImportMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDbImportMapModel(QObject* parent = nullptr);
    ~TDbImportMapModel() override;

    // The destination list: an empty item first, then every field of the destination dataset
    // but the key field (compared without case), sorted alphabetically without case. The
    // destination column's caption becomes "Ziel: " + the destination's caption.
    void FillDestinationFields(TDataSet& destination, const QString& keyFieldName, const QString& destinationCaption);
    // The destination list as the drop-down shows it (empty item first).
    const QStringList& DestinationFields() const;

    // Refills the rows from the source: ELOoffice the three bracketed rows then `eloKeyNames`;
    // Rack2-Filer Smart its eleven fixed rows; any other kind one row per field of `source`
    // (null: none) in field order, leaving out the names in `emptyFields`. The source column's
    // caption becomes "Quelle: " + the file's name without folder. All destinations are empty.
    void FillSourceFields(TzeimpSourceFileType kind, TDataSet* source, const QStringList& emptyFields,
                          const QString& sourceFileName, const QStringList& eloKeyNames = {});

    // Sets each row's destination by the source kind's name rules and the same-name rule (see
    // DefaultDestination).
    void ApplyDefaultMapping(TzeimpSourceFileType kind, TDatabaseCategory destinationCategory);
    // True when some row's destination equals the name (exactly).
    bool IsDestinationMapped(const QString& fieldName) const;
    // "source=destination" for every row whose destination is not empty, in row order.
    QStringList CollectMappings() const;
    // Every row's destination becomes the value the lines give for its source name (first "="
    // separates), or empty when they do not name it. Values are taken as written.
    void ApplyMappings(const QStringList& mappings);

    int RowCountOfMap() const;
    const TDbImportMapRow& Row(int row) const;
    // Sets a row's destination as written (no check against the list).
    void SetDestination(int row, const QString& destination);
    // Whether the destination column takes edits (off for the kinds with automatic mapping).
    void SetEditable(bool editable);
    bool Editable() const { return m_editable; }
    QString SourceCaption() const { return m_sourceCaption; }
    QString DestinationCaption() const { return m_destinationCaption; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Column 1 only: an item of the destination list (any case gives the list's spelling) or
    // empty; anything else is refused (false).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TDbImportMapRow> m_rows;
    QStringList m_destinations;
    QString m_sourceCaption;
    QString m_destinationCaption;
    bool m_editable = true;
};

// The destination a source field gets by default: the name after the kind's rules (ELOoffice
// and Rack2-Filer Smart rows, Quendra "EDITDATE", the ACT! names for a contact destination),
// looked up without case in the destination list; the list's spelling, or empty when it is
// missing or "ftiupdate". `keep` is set for the Quendra "APPLNAME", whose destination is not
// touched.
QString DefaultDestination(TzeimpSourceFileType kind, TDatabaseCategory destinationCategory, const QString& sourceName,
                           const QStringList& destinationFields, bool* keep = nullptr);

// The name of an ELOoffice pseudo source: the text in brackets ("[Alle Tags]").
QString BracketedSourceName(const ResText& text);

// The key names of an ELOoffice archive ("SELECT DISTINCT okeyname FROM objkeys") on its
// connection, in the order returned. Database errors pass on.
QStringList EloKeyNames(TFDConnection& connection);

// Reads a map file: its lines as name=value lines (byte-order mark decides, else UTF-8 when the
// bytes are valid UTF-8, else Windows-1252); empty lines dropped. Raises EZeError naming the
// file when it cannot be read.
QStringList LoadMapFile(const QString& fileName);
// Writes the lines as UTF-8 with a byte-order mark and CRLF line ends, atomically (an old file
// stays as it was on failure). Raises EZeError naming the file.
void SaveMapFile(const QString& fileName, const QStringList& mappings);

// Copies the current record's mapped values of `source` (fields in field order; `mappings` as
// source=destination lines) into the record being edited in `destination`, or, when `list` is
// given, into it as destination=value lines. A memo destination collects its values one per
// line; other fields take the value as it is. A destination field that is missing or refuses
// the value writes "DB-Import Error: " + the error text to the error log and the next field
// follows.
void TransferMappedFields(TDataSet& source, TDataSet& destination, const QStringList& mappings,
                          QStringList* list = nullptr);

// Writes an import run's log `fileName` atomically; true when it was written. Otherwise (also
// for an empty name, which stands for `defaultName`) the user is told through the central error
// routine that the log cannot be written, with its name and the error count.
bool WriteImportLogFile(const QString& fileName, const QString& defaultName, const QByteArray& bytes, int errorCount);

// What the mapped-table import needs from the dialog.
struct TMappedImportRequest {
    TzeimpSourceFileType Kind = sftNone;
    TDataSet* Source = nullptr;            // the source records (open)
    QString SourceFileName;                // the chosen file (shown, protocolled)
    QString SourceDatabaseName;            // the source database (script argument, log header)
    TAdaptableDatabase* Destination = nullptr;  // a TArchiveDB or a TContactDB
    TDataSet* DestinationDataSet = nullptr;     // its document query or contact query
    QStringList Mappings;                  // CollectMappings of the grid
    QWidget* Owner = nullptr;              // parent of the messages
    // For a contact destination: completes and posts each appended record (source, destination)
    // in place of the plain post; empty: the plain post.
    std::function<void(TDataSet& source, TDataSet& destination)> PostRecord;
};

// What one run did.
struct TMappedImportResult {
    bool Started = false;     // the run passed the refusals and the question
    int Imported = 0;
    int Errors = 0;
    int Skipped = 0;          // records the event script refused
    QString LogFileName;      // the "DBImport" log written, empty when none
};

// The mapped-table import: refuses an empty source and an empty mapping with their messages,
// asks, then appends one destination record per source record in import mode (the event
// "DBImportTableBeforeAppend" may skip a record; a failing record is cancelled, counted and
// logged, and the run goes on), writes the "DBImport" log when there were errors or skips and
// opens it (when it cannot be written, the user is told its name and the error count), and
// writes the destination's protocol entry. Import mode is off again and no record is left in
// edit whatever happens; EUserCancel and other errors outside a record pass on after that, and
// so does EProgramTerminated, which ends the run at the record where it comes.
TMappedImportResult ImportMappedTable(const TMappedImportRequest& request);

}  // namespace zv
