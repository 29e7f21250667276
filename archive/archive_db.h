#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "archive/archive_document.h"
#include "database/adaptable_database.h"
#include "database/dataaccess/dataset.h"
#include "database/letter_codes.h"
#include "database/query_document.h"
#include "foundation/res_text.h"

namespace zv {

enum class TArchiveCompanionTable;

ZV_RESTEXT(rsArchiveDocuments, "Dokumente");
ZV_RESTEXT(rsArchiveCreateTableFailed, "Fehler beim Erstellen der Tabelle \"%s\".");
ZV_RESTEXT(rsArchiveOverwritesItself, "Datenbank %s versucht sich selbst zu überschreiben.");
ZV_RESTEXT(rsArchiveTemplateBadFieldName, "Der Feldname \"%s\" der Vorlage %s ist ungültig.\n"
                                          "Mögliche Zeichen: 'A'-'Z', '_', '0'-'9', keine Zahl am Anfang.");
ZV_RESTEXT(rsArchiveHasDocumentTable,
           "Das neue Archiv beinhaltet bereits die Dokumenttabelle, es werden keine Tabellen erzeugt.");

class TArchiveDB;

// Which side wins when a record of an archive and of its synchronised copy differ.
enum TSyncDataPriority { sdpMainDB, sdpSyncDB };
// Which file wins when a document file of an archive and of its synchronised copy differ: the
// user decides, the newer one, the archive's or the copy's.
enum TSyncFilePriority { sfpUserDlg, sfpNewest, sfpMainDB, sfpSyncDB };

// Events of the archive; the owner installs handlers for them.
using TArchiveNotifyEvent = std::function<void(TArchiveDB* sender)>;
using TArchiveDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
// Asks the owner to select the grid's focused row (first clearing the selection when asked).
using TSelectFocusedNotifyEvent = std::function<void(TArchiveDB* sender, bool clearSelection)>;
using TChangeDocTableSourceNotifyEvent = std::function<void(TArchiveDB* sender, TDocTableSource newDocTableSource)>;
// Called for the documents of one table; false stops the run.
using TProcessDocumentsCallback =
    std::function<bool(TArchiveDB* sender, TDocTableSource docTableSource, TFDQuery* query)>;

// The document archive: one database object over one connection that holds the document
// records in "document", "docarch" and "doctrash", the field templates and the archive's
// companion tables. This outline creates new archives and answers the field classes; opening
// an archive is the inherited Open followed by a fresh field list. Main thread only.
class TArchiveDB : public TAdaptableDatabase, public IDocumentQueryOwner {
public:
    explicit TArchiveDB(QObject* owner = nullptr);
    ~TArchiveDB() override;

    // The query whose rows the user interface shows; its columns serve as the column template
    // when another archive is made after this one.
    TFDQueryDocument& QueryDoc() { return *m_queryDoc; }
    // The view on the current row of the document query.
    TArchiveDocument& CurrDocument() { return *m_currDocument; }
    // Whether the current document's file name is a web or FTP address.
    bool CurrDocFileIsURL() const;
    // The document table the archive shows ("document" after creation).
    TDocTableSource DocTableSource() const override { return m_docTableSource; }

    // ---- document history and preview

    // Writes one protocol entry of the document (key: the GUID form of its docid), now: the text,
    // followed by CR LF and text2 when text2 is not empty. Nothing for a docid of 0 or less.
    // Written only when important or protocolling is on; failures go to the error log.
    void WriteProtocol(int docID, const QString& text, TJournalType type, bool important,
                       const QString& text2 = {}, const QString& hash = {});

    // Nesting suppression of the document preview: the preview is enabled while fewer
    // DisablePreview calls are open than EnablePreview calls have closed.
    void DisablePreview() { ++m_previewDisableCount; }
    void EnablePreview() { --m_previewDisableCount; }
    bool PreviewEnabled() const { return m_previewDisableCount < 1; }

    // ---- synchronisation settings and log

    bool SyncCreateBackup = false;
    TSyncDataPriority SyncDataPriority = sdpMainDB;
    TSyncFilePriority SyncFilePriority = sfpUserDlg;
    bool SyncCancel = false;
    QStringList SyncLog;

    // ---- events (each raised only when set)

    TZeDBNotifyEvent AfterAddDocsToSearch;
    TZeDBNotifyEvent AfterImportDocuments;
    TArchiveDataSetNotifyEvent AfterScrollQueryDoc;
    TArchiveDataSetNotifyEvent BeforePostDocument;
    TArchiveNotifyEvent OnCaptionChange;
    TArchiveNotifyEvent OnCreateNewDocument;
    TGetValueExNotifyEvent OnGetApplicationCaption;
    TSelectFocusedNotifyEvent OnGridSelectFocusedRow;
    TChangeDocTableSourceNotifyEvent OnChangeDocTableSource;
    TZeDBNotifyEvent AfterFileCreate;
    TArchiveDataSetNotifyEvent AfterPostDocument;
    TZeDBNotifyEvent DirWatchAddIgnoredFile;

    // ---- lifecycle

    // The inherited Open, then the field definitions of "docfld"; nothing when connected. Errors
    // pass on; when the field definitions cannot be read the archive is closed again.
    void Open() override;
    // The archive's own layout file in the layouts folder of the common files.
    void SearchLayoutFile() override;

    // ---- field classes: rules on a column name (compared without case) that need no archive

    // "docno", "project", "category", "receiptdate": changes the audit trail records.
    static bool IsRevisionField(const QString& fieldName);
    // Columns filled from the document's file.
    static bool IsFileAttributeField(const QString& fieldName);
    // "versioncount", computed from the document's versions.
    static bool IsDetailAttributeField(const QString& fieldName);
    // Copyable columns that may get a default value.
    static bool IsValidDefaultField(const QString& fieldName);
    // The template-only columns of "fldtempl".
    static bool IsSpecialFieldInTemplateTable(const QString& fieldName);
    // "deletedate", the column only "doctrash" has.
    static bool IsSpecialFieldInTrashTable(const QString& fieldName);

    // These four also answer the virtual members of the adaptable database below. C++ allows no
    // static member beside a virtual one of the same name and parameters, so the rules stand in
    // this struct and the members forward to them.
    struct FieldClass {
        // The 26 columns every archive has.
        static bool IsStandardField(const QString& fieldName);
        // Keys, counters, computed and file-attribute columns the user never edits.
        static bool IsReadonlyField(const QString& fieldName);
        // Columns a field template may set.
        static bool IsTemplateField(const QString& fieldName);
        // Columns a copy of a document takes over; the configuration's AddCopyableFields
        // (".name." entries, lower case) adds any column.
        static bool IsCopyableField(const QString& fieldName);
    };
    bool IsStandardField(const QString& fieldName) override { return FieldClass::IsStandardField(fieldName); }
    bool IsReadonlyField(const QString& fieldName) override { return FieldClass::IsReadonlyField(fieldName); }
    bool IsTemplateField(const QString& fieldName) override { return FieldClass::IsTemplateField(fieldName); }
    bool IsCopyableField(const QString& fieldName) override { return FieldClass::IsCopyableField(fieldName); }
    bool IsArchiveDatabase() const override { return true; }

    // ---- schema (on the open connection; no transaction is started)

    // CREATE TABLE of a document-shaped table from the fixed column list, for this engine.
    QString CreateDocumentTableSql(const QString& tableName) const;
    // Creates "document", "docarch", "doctrash" or "fldtempl" (name without case, created in
    // lower case): from the column template when it is given and open, else from the fixed list;
    // in developer mode the statement is shown first. On SQLite "document" and "docarch" get their
    // full-text companion table and triggers. Raises EDeveloperError for any other name before
    // anything is made; engine errors pass on.
    void CreateDocumentTable(TDataSet* columnTemplate, const QString& tableName);
    // Each creates its table; engine errors pass on.
    void CreateVersionTable();
    void CreateAuditTable();
    // "ftiword", then "ftiwid".
    void CreateFtiTables();
    void CreateSysTaskTable();
    void CreateCombinationTable();
    void CreateLayoutTable();
    // Creates "identno" with the counter row ("docid", 1). When the table cannot be made (it
    // exists), one error-log line and nothing is inserted; never raises for that.
    void CreateIdentTable();

    // Writes the procedure that hands out counter values on MariaDB/MySQL, Firebird and SQL
    // Server (replacing an existing one), then the option StoredProzedureVersion "1" on every
    // engine. Raises "CreateOrAlterStoredProcedures: Archive not connected" on a closed
    // connection; an engine error passes on and writes no option.
    void CreateOrAlterStoredProcedures(bool showMessage);
    // Whether "ftiword.wordid" was an auto-increment column when the procedures were last
    // written.
    bool FtiWordIdIsAutoInc() const { return m_ftiWordIdAutoInc; }

    // ---- new archive

    // Creates the database named by DBFileName with every table, the standard field
    // definitions (or the template's), the counter, the options, the procedures and the protocol
    // entry, and leaves it disconnected; copies the template's layout file when the new archive
    // has none. The object opens exclusively meanwhile. False without a file name or when the
    // empty database could not be made (the reason was shown). Raises "Datenbank %s versucht sich
    // selbst zu überschreiben." when the template is the same file and "Der Feldname "<column>"
    // der Vorlage <file> ist ungültig. …" for a template column that is no plain SQL name, both
    // before anything is made; every other error passes on with the connection left open.
    bool CreateNewDatabase(TArchiveDB* templateDB);
    // Creates every table on the open connection, in a fixed order, the column template being
    // the template archive's document query when it is open; the template's field definitions
    // (loaded first when its list is not) are then written whole. Raises the invalid-column error of
    // CreateNewDatabase before any step. When "document" exists already it says so and creates
    // nothing. A failing step raises "Fehler beim Erstellen der Tabelle
    // "<step>".:" + line break + the error's message, an engine error keeping its kind, number
    // and engine text; the tables made before it stay. True.
    bool CreateArchiveTables(TArchiveDB* templateDB);
    // Writes the standard field definitions into "docfld" (all with an empty name, else only
    // that field's, without case); "contenttext" only on SQLite or when named. Writing them again
    // rewrites the same rows. Engine errors pass on.
    void CreateDefaultDocFields(const QString& fieldName = {});

private:
    // The template archive's open document query, or null.
    static TFDQuery* columnTemplateOf(TArchiveDB* templateDB);
    // Raises rsArchiveTemplateBadFieldName for the first column of the template's open document
    // query that is no plain SQL name.
    static void checkTemplateColumnNames(TArchiveDB* templateDB);
    void execSchemaStatement(const QString& sql);
    void createCompanionTable(TArchiveCompanionTable table);
    void createFullTextTable(const QString& tableName);
    QString layoutFileOf(const QString& databaseFileName) const;

    std::unique_ptr<TFDQueryDocument> m_queryDoc;
    std::unique_ptr<TArchiveDocument> m_currDocument;
    TDocTableSource m_docTableSource = dtsDocument;
    bool m_ftiWordIdAutoInc = false;
    int m_previewDisableCount = 0;
};

}  // namespace zv
