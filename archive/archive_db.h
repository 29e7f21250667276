#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "archive/operation_undo.h"
#include "archive/retention_periods.h"
#include "archive/sync_progress.h"
#include "database/adaptable_database.h"
#include "database/application/appl_archive.h"
#include "database/audit_types.h"
#include "database/dataaccess/dataset.h"
#include "database/letter_codes.h"
#include "database/module_links.h"
#include "database/query_document.h"
#include "foundation/enum_set.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

enum class TArchiveCompanionTable;
class TApplDatabase;
class TArchiveDocument;
class TDocumentTemplates;
class TFullTextRetrieval;
class TConfiguration;
class TFileSecurity;
class TSysTaskThread;

ZV_RESTEXT(rsArchiveDocuments, "Dokumente");
ZV_RESTEXT(rsArchiveCreateTableFailed, "Fehler beim Erstellen der Tabelle \"%s\".");
ZV_RESTEXT(rsArchiveOverwritesItself, "Datenbank %s versucht sich selbst zu überschreiben.");
ZV_RESTEXT(rsArchiveTemplateBadFieldName, "Der Feldname \"%s\" der Vorlage %s ist ungültig.\n"
                                          "Mögliche Zeichen: 'A'-'Z', '_', '0'-'9', keine Zahl am Anfang.");
ZV_RESTEXT(rsArchiveHasDocumentTable,
           "Das neue Archiv beinhaltet bereits die Dokumenttabelle, es werden keine Tabellen erzeugt.");
ZV_RESTEXT(rsArchiveDatabase, "Archivdatenbank");
// Asks for the maintenance run that fills the file attributes of the documents.
ZV_RESTEXT(rsRunDataMaintenance,
           "Führen Sie bitte eine Datenaktualisierung durch: Menü \"Datei | Datenbank | Pflege | <a "
           "href=\"helpcontext:5500\">Datenbankpflege</a>\", markieren Sie \"Daten-Integrität sicherstellen\" und "
           "\"Dateiattribute aktualisieren\".");
ZV_RESTEXT(rsArchiveUnknownVersion,
           "Dieses Archiv wurde mit einer unbekannten (ev. neueren) Ixa-Version erstellt. Es ist möglich, dass die "
           "Daten nicht kompatibel sind. Schließen Sie das Archiv bitte! Datei:");
ZV_RESTEXT(rsArchiveRestoreLastSearch, "Die letzte Suche wird wiederhergestellt.");
ZV_RESTEXT(rsArchiveCannotBeSaved, "%s kann nicht gespeichert werden.");
ZV_RESTEXT(rsArchiveDocRecordNotFound, "Der Dokumentdatensatz wurde nicht gefunden.");
ZV_RESTEXT(rsArchiveQueuedSysTasks, "%d Systemaufgabe(n) in Warteschleife");
ZV_RESTEXT(rsBrokenFileLinks, "%d fehlerhafte Dateiverknüpfung(en)");
ZV_RESTEXT(rsWormUpdatingTable, "Aktualisiere %s...");
ZV_RESTEXT(rsArchiveProceduresCreated, "%0:s \"%1:s\" erstellt.");
ZV_RESTEXT(rsAuditCheckNoGoBD, "GoBD-Modus nicht aktiviert.");
// The name of audit-proof mode in user texts.
ZV_RESTEXT(rsWormGoBD, "GoBD");
ZV_RESTEXT(rsExchangeCopyIncomplete, "Der Kopiervorgang wurde abgebrochen oder ist unvollständig.");
ZV_RESTEXT(rsSynchronArchivedViewOpen,
           "Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" geöffnet ist.");

class TArchiveDB;

// Which side wins when a record of an archive and of its synchronised copy differ.
enum TSyncDataPriority { sdpMainDB, sdpSyncDB };
// How the current document may be deleted: not at all, to the trash, or for good.
enum TDocDeleteMode { ddmNone, ddmMoveToTrash, ddmPermanently };
// Which file wins when a document file of an archive and of its synchronised copy differ: the
// user decides, the newer one, the archive's or the copy's.
enum TSyncFilePriority { sfpUserDlg, sfpNewest, sfpMainDB, sfpSyncDB };

// Events of the archive; the owner installs handlers for them.
using TArchiveNotifyEvent = std::function<void(TArchiveDB* sender)>;
// Asks the owner to select the grid's focused row (first clearing the selection when asked).
using TSelectFocusedNotifyEvent = std::function<void(TArchiveDB* sender, bool clearSelection)>;
using TChangeDocTableSourceNotifyEvent = std::function<void(TArchiveDB* sender, TDocTableSource newDocTableSource)>;
// Called for the documents of one table; false stops the run.
using TProcessDocumentsCallback =
    std::function<bool(TArchiveDB* sender, TDocTableSource docTableSource, TFDQuery* query)>;

// The document archive: one database object over one connection that holds the document
// records in "document", "docarch" and "doctrash", the field templates and the archive's
// companion tables. Its document query shows one of the three document tables at a time. The
// data module keeps one for the whole run and opens other archives with it; imports and
// administration make short-lived ones. Main thread only.
class TArchiveDB : public TAdaptableDatabase,
                   public IDocumentQueryOwner,
                   public IModuleArchive,
                   public IApplArchive {
public:
    explicit TArchiveDB(QObject* owner = nullptr);
    // Closes the archive first.
    ~TArchiveDB() override;

    // The application database the archive asks for document types and the contact database;
    // not owned. Open refuses to run without it.
    TApplDatabase* ApplDB() const { return m_applDB; }
    void SetApplDB(TApplDatabase* applDB) { m_applDB = applDB; }

    // ---- queries and owned objects

    // The query whose rows the user interface shows; its columns serve as the column template
    // when another archive is made after this one.
    TFDQueryDocument& QueryDoc() { return *m_queryDoc; }
    TDataSet* CurrentRecordDataSet() override { return m_queryDoc.get(); }
    // The query on the field templates ("fldtempl").
    TFDQuery& QueryFldTempl() { return *m_queryFldTempl; }
    // The counter table "identno", locked pessimistically as soon as a row goes into edit.
    TFDTable& TableID() { return *m_tableID; }
    // The query on the document versions ("docvers").
    TFDQuery& QueryDocVers() { return *m_queryDocVers; }
    // The view on the current row of the document query.
    TArchiveDocument& CurrDocument() { return *m_currDocument; }
    TFullTextRetrieval& FullTextRetrieval() { return *m_fullTextRetrieval; }
    TRetentionPeriods& RetentionPeriods() { return *m_retentionPeriods; }
    // The document templates of the open archive; null while closed.
    TDocumentTemplates* DocumentTemplates() const { return m_documentTemplates.get(); }
    // The undo list of the document commands; null while closed or when none is installed.
    TOperationUndoList* OperationUndoList() const { return m_operationUndoList.get(); }

    // ---- state of the open archive

    // Write-once mode: wormUnknown while closed. Also read by the task thread.
    TWormMode WormMode() const { return m_wormMode; }
    // Row access rights are in force (set by Open).
    bool DefineAccessRights() const { return m_defineAccessRights; }
    // While set, the document query opens without fetch limit. False after Open.
    bool IgnoreMaxRecords() const { return m_ignoreMaxRecords; }
    void SetIgnoreMaxRecords(bool value) { m_ignoreMaxRecords = value; }
    // The docid given to the last new document record; -1 when none.
    int NewDocID() const { return m_newDocID; }
    // Docids of the documents created since Open, in order of creation.
    const QList<int>& NewDocIDsSinceOpen() const { return m_newDocIDsSinceOpen; }
    // Opens a document import; imports nest. While one runs, the docid of every new document
    // and a comma are appended to DocImpNewIDs.
    void BeginDocImport() { ++m_docImportRunning; }
    bool DocImportRunning() const { return m_docImportRunning > 0; }
    // The docids of the documents created during the running import, each followed by a comma.
    const QString& DocImpNewIDs() const { return m_docImpNewIDs; }
    // Document queries run since Open.
    int SearchCount() const { return m_searchCount; }
    // The SQL text the document query held before the last query ran.
    const QString& LastDocumentSearch() const { return m_lastDocumentSearch; }
    // While set the document query may neither move nor post.
    bool QueryDocDisallowScroll() const { return m_queryDocDisallowScroll; }
    void SetQueryDocDisallowScroll(bool value) { m_queryDocDisallowScroll = value; }
    // Read by the task worker before it runs tasks (any thread); true after creation.
    bool SysTaskThreadAllowExec() const { return m_sysTaskThreadAllowExec; }
    void SetSysTaskThreadAllowExec(bool value) { m_sysTaskThreadAllowExec = value; }
    // Whether the task worker object exists.
    bool SysTaskThreadIsRunning() const { return m_sysTaskThread != nullptr; }
    // The opening the archive is in, changed as Close begins: a call queued to the main thread
    // during one opening compares it to tell whether the archive was closed since. Main thread.
    quint64 OpenGeneration() const { return m_openGeneration; }

    // ---- the current document row

    // "docid" of the current row as an integer.
    int CurrDocID() const;
    // "docguid" of the current row as text.
    QString CurrDocGUID() const;
    // Whether the current document's file name is a web or FTP address.
    bool CurrDocFileIsURL() const;
    // Whether the application database is connected and its current document type is the
    // "applname" of the current document row (exact comparison); false on any error.
    bool ApplDBIsSynchron();

    // ---- table source

    // The document table the archive shows ("document" after creation and after Open).
    TDocTableSource DocTableSource() const override { return m_docTableSource; }
    // "document", "docarch" or "doctrash".
    const QString& DocTableName() const { return m_docTableName; }
    // Switches the shown table and raises OnChangeDocTableSource.
    void SetDocTableSource(TDocTableSource value) { ChangeDocTableSource(value, true); }
    // Switches the shown table: the table after FROM in the query's text becomes the new one,
    // the select list gains or loses "deletedate," when the trash is involved and the content
    // text is left out, the last search is forgotten, and an open query opens again (between
    // BeforeExecuteQuery and AfterExecuteQuery with raiseEvents). With raiseEvents, then
    // OnChangeDocTableSource. Nothing when the table is the shown one. Errors of reopening pass
    // on.
    void ChangeDocTableSource(TDocTableSource newSource, bool raiseEvents);

    // ---- counts

    // The record count of the document query as the data-access layer reports it.
    int DocRecordCount();
    // Rows of the other table ("docarch" while "document" is shown, else "document") that match
    // the query's condition; -1 on error.
    int DocRecordCountOtherTable();
    // All rows of "document" and of "docarch"; -1 on error.
    int DocCountTotal();
    int DocArchCountTotal();
    // All rows of "docvers"; 0 when the table does not exist, -1 on another error.
    int DocVersCountTotal();

    // ---- running queries on the document query

    // Runs a text on the document query (counted in SearchCount): a text holding "{" is first
    // expanded through OnConvertCmdStr when that is set; semAuto opens a text that
    // holds "SELECT" and executes any other. An opening that fails shows the error with "Die
    // letzte Suche wird wiederhergestellt.", reopens the last search and does not raise; an
    // executed statement reopens the query's text afterwards and its error passes on.
    // BeforeExecuteQuery and AfterExecuteQuery (also after an error) enclose the run. Returns
    // false when the last search was reopened in place of the text, true otherwise.
    bool ExecuteQueryDoc(const QString& sql, TSqlExecuteMode execMode);
    // Counts the rows of "document", "docarch" and "doctrash" (each only when its switch is set;
    // 0 for a table not asked for) whose column equals the value, or is LIKE it with
    // likeOperator; the value is bound with the column's type. The name must be a column of
    // "document": any other raises the data layer's field-not-found error before a statement is
    // built. Engine errors pass on.
    void GetDocumentCount(const QString& fieldName, const QString& value, int& countDocument, int& countDocArch,
                          int& countTrash, bool doCountDocument, bool doCountDocArch, bool doCountTrash,
                          bool likeOperator);
    // Queued system tasks: those of the document when docID is above 0, only the OCR kinds when
    // onlyOCR. Engine errors pass on.
    int SysTaskCount(int docID, bool onlyOCR);

    // ---- searches, widening a search by docids, imports, moving rows, existence tests

    // Opens "SELECT <FieldNamesForSelect> FROM <shown table> <where>" with the pinned records
    // added to the condition (`where` holds its keyword WHERE; empty: every row), as
    // ExecuteQueryDoc opens a text; false when the last search was reopened in its place.
    bool SearchDocuments(const QString& where);
    // Opens every column of the shown table, as ExecuteQueryDoc opens a text, while the query's
    // AllFieldsRequired is set (reset afterwards, also on error).
    void SelectAllDocumentsAndFields();
    // Moves the document query to the row of the docid; true when it stands on it. Never raises:
    // an error gives false and the error-log line "Exception LocateDocID, ID=<docid>".
    bool LocateDocID(int docID);
    // Moves to the document in the current result. When it is not there and the search is
    // filtered or the document required, the search is widened by the docid; a required document
    // still missing becomes the only row ("WHERE docid=<docid>"). True when it is the current
    // row. A docid missing from an unfiltered result that is not required gives false without a
    // query.
    bool FindDocByID(int docID, bool isRequired);
    // The current SQL text with " OR " and DocIDsToSqlCondition after its WHERE part; the text
    // unchanged for an empty list or a text without WHERE. Raises as DocIDsToSqlCondition.
    QString AddDocIDToCurrentWhere(const QString& docIDs);
    // The condition on "docid" for a comma list of docids: "docid=<id>" for one id, "docid IN
    // (<list>)" (the ids written anew) for a list under 100 characters, "((docid >= <first>) AND
    // (docid <= <last>))" for a longer run of ids each one above the one before, else the IN
    // list; on Firebird an IN list of more than kFirebirdMaxInListKeys ids is split into lists
    // joined by OR in one pair of brackets. Raises EZeError "Der Wert "<item>" ist für das Feld
    // "docid" keine gültige Zahl." for an item that is no whole number of the int range, so that
    // no other text reaches a statement and no id is cut.
    QString DocIDsToSqlCondition(const QString& docIDs);
    // The same for docids already read (not empty).
    QString DocIDsToSqlCondition(const QList<int>& docIDs);
    // The docids of the texts (each may be a comma list); raises as DocIDsToSqlCondition.
    static QList<int> ParseDocIDs(const QStringList& docIDs);
    // Keeps documents in the current search: widens it by the docids (one trailing comma is
    // dropped; nothing for an empty list), goes to NewDocID and raises AfterAddDocsToSearch with
    // the list. With the configuration's AddNewDocidToSqlWhere off only the event is raised. An
    // error writes "AddDocsToCurrentSearch: " and the SQL text built to the error log and passes
    // on.
    void AddDocsToCurrentSearch(const QString& docIDs);
    // Keeps the document just stored in a filtered search (nothing for an unfiltered one): widens
    // the search by NewDocID when AddNewDocidToSqlWhere is on and goes to it, then raises
    // AfterAddDocsToSearch with it. Raises EDocumentNotFound when the new document is not the
    // current row afterwards.
    void AddNewDocIDToCurrentSearch();
    // Closes a document import of BeginDocImport. The outermost end widens a filtered search by
    // the documents made during the import, empties DocImpNewIDs and raises AfterImportDocuments
    // once, also after an error. An end without a begin only writes "BUG? in
    // TArchiveDB.EndDocImport: FDocImportRunning = -1" to the error log.
    void EndDocImport();
    // Calls back for the rows that meet the condition (a WHERE part) in each of the tables, in
    // the order "document", "docarch", "doctrash", switched without events; in each table from
    // its first row until its end or until the callback answers false. The query's SQL text, the
    // shown table and the query's controls are restored afterwards, also on error; errors pass on.
    void ProcessDocuments(const QString& sqlWhere, TDocTableSources tables, const TProcessDocumentsCallback& callback);
    // Moves the document's row between two document tables: its columns of "document" copied
    // into the target, then the row deleted from the source, through the document query when it
    // is the query's current row (the query then stands on the next row). Both in one
    // transaction of the connection, begun only when none is open; a failure rolls back what it
    // began and passes on. The trash's "deletedate" is left to the caller.
    void MoveDocumentRow(int docID, TDocTableSource from, TDocTableSource to);
    // Whether the document table of the source holds a row of the docid. Database errors pass on.
    bool DocTableHoldsDocument(TDocTableSource source, int docID);
    // Whether a file of the same bytes is stored in "document", "docarch" or "docvers" (rows with
    // the file's MD5 whose file has the same content, counted per table); when none is and the
    // configuration reads mail files, whether a mail of the file's Message-ID is in "document" or
    // "docarch" (those rows counted, onlySameMessageID set). False for a file that does not exist;
    // raises EZeError naming a file that cannot be read; database errors pass on.
    bool FileExistsInArchive(const QString& fileName, int& countDocument, int& countDocArch, int& countVersion,
                             bool& onlySameMessageID);
    bool FileExistsInArchive(const QString& fileName);
    // Whether rows of the tables asked for name the file, by the name given or by its canonical
    // path, and their file has its content (counted per table). False for a file that does not
    // exist; database errors pass on.
    bool FileNameExistsInArchive(const QString& fileName, int& countDocument, int& countDocArch, int& countTrash,
                                 int& countVersion, bool doCountDocument, bool doCountDocArch, bool doCountTrash,
                                 bool doCountVersion);
    // The same over "document", "docarch" and "docvers", and "doctrash" with inclTrash.
    bool FileNameExistsInArchive(const QString& fileName, bool inclTrash);
    // Whether another document (docid not docID) of "document" or "docarch" holds the field's
    // value. For "docno" (without case) a project of at least four characters whose first four
    // form a whole number of 0 or more limits the test to documents of that four-character
    // project. Database errors pass on.
    bool FieldValueExistsInArchive(const TField& field, const QString& project, int docID);
    // The same for a value of a field not yet written: the field's name (a column of the
    // document tables, never outside input), its type and the value as the field would store it.
    bool FieldValueExistsInArchive(const QString& name, TFieldType type, const QVariant& value,
                                   const QString& project, int docID);
    // Whether the document query holds as many rows as its fetch limit lets it (false without a
    // limit); with showMessage a true answer is shown as a warning (help context 1927).
    bool MaxLoadedDocRecordsReached(bool showMessage);
    // The document query is open and has the column (name without case).
    bool HasDocField(const QString& fieldName);

    // ---- versions (the version query QueryDocVers on "docvers")

    // The highest version number of the document; 0 when it has none or on error.
    int GetMaxDocVersion(int docID);
    // Moves the version query to the version of the document; true when it is there. Errors of
    // a closed query pass on.
    bool LocateDocVersion(int docID, int version);
    // Opens the versions of the document in the query (the version query when null), closed
    // first. An error is written to the error log ("Fehler beim Abfragen der Dokumentversionen
    // (Pos <step>)" and its message) and not passed on; the query may then stay closed.
    void SelectDocVersions(int docID, TFDQuery* query);
    // Opens every version in the version query. Errors pass on.
    void SelectDocVersionsAll();
    // "filename" of the version query's current row; empty without a row and on any error.
    QString CurrDocVersionFileName();
    // "docvers" of the version query's current row. Errors pass on.
    int CurrDocVersID();

    // ---- execute events, documents added since Open, system tasks

    // Runs what the current document's type binds to the event: when the application database's
    // current type has bound commands or does not stand on the document's type, the command
    // GetCmdNameForExecEvent names (through OnExecuteCommand, without parameters); then, when
    // the configuration allows event scripting, the script event of that name with the
    // parameters. False when the last call vetoed; true and nothing run without OnExecuteCommand.
    bool ExecuteExecEvent(const QString& eventName, const QVariantList& params);
    // Whether the document was stored since Open. -1 asks for the current document, whose row
    // counts as added while it is being inserted with docid 0.
    bool DocRecentlyAdded(int docID);
    // Queues a system task of the kind for the document, due at taskDate, with its two values,
    // for the owning instance (empty: the default one), on the archive's connection. The task
    // worker is not woken. Errors of writing pass on.
    void AddSysTask(int type, int docID, const QDateTime& taskDate, const QString& value1, int valueI,
                    const QString& ownerName);

    // ---- ident counters

    // The next value of the named counter of "identno" (name lower-cased), the counter advanced
    // by one in the same step; a missing counter hands out 1 and stores 2. Raises after more
    // than 20 failed attempts.
    int GetNextIdent(const QString& idName);
    // Sets the next value of the named counter (name lower-cased, found without case) through
    // TableID, whose row lock is taken at the edit; a missing counter is appended. A failing edit
    // is tried again every 150 ms: the second failure is logged, the eleventh (and every tenth
    // after Retry) asks the user, and Cancel raises the edit's error. False when the post failed
    // (the error was shown). The row lock is released before it returns or raises.
    bool WriteIdentValue(const QString& idName, int value);
    // Sets "docid" to one above the highest docid of the three document tables and "ftiwordid"
    // to one above the highest word id, on a table component of its own (no lock). Database
    // errors pass on.
    void UpdateIdentTable();

    // ---- document history and preview

    // Writes one protocol entry of the document (key: the GUID form of its docid), now: the text,
    // followed by CR LF and text2 when text2 is not empty. Nothing for a docid of 0 or less.
    // Written only when important or protocolling is on; failures go to the error log.
    void WriteProtocol(int docID, const QString& text, TJournalType type, bool important,
                       const QString& text2 = {}, const QString& hash = {});

    // Nesting suppression of the document preview: the preview is enabled while the number of
    // DisablePreview calls minus the number of EnablePreview calls is below 1.
    void DisablePreview() { ++m_previewDisableCount; }
    void EnablePreview() { --m_previewDisableCount; }
    bool PreviewEnabled() const { return m_previewDisableCount < 1; }

    // ---- archive-specific options

    // Whether the archive overrides general settings: one of the configuration's three group
    // switches (document files, archived files, protected actions) or the file-security object's
    // archive switch is on.
    bool HasArchiveSpecificCfg() const;
    // Reads the archive's own settings from "dboption" into the configuration and the
    // file-security object: a switch is on only for "T"; the file operation is 0, 1 or 2, anything
    // else counts as 2; folders get a trailing "/" (an empty folder stays empty); the "AS." rows
    // replace the protected actions, the "FS." rows the archive's access definitions (none clear
    // them). Raises EZeError when the archive is not connected; database errors pass on.
    void LoadArchiveSpecificCfg();
    // Puts this archive's choices into what every archive of the program shares: its own
    // settings in the configuration and the file security (LoadArchiveSpecificCfg, then the row
    // access rights), the text extraction's word-count switch (on when the document table has
    // "filewordcount") and the contact fields its "contactguid" field names in the contact
    // database. Open calls it; a caller that opened and closed another archive in the meantime
    // calls it to put them back. Raises EZeError when the archive is not connected; database
    // errors pass on.
    void ApplySharedSettings();
    // Writes the archive's own settings back into "dboption", the "AS." and "FS." rows deleted and
    // rewritten, all in one transaction. Raises EZeError when the archive is not connected;
    // database errors pass on, with nothing written.
    void SaveArchiveSpecificCfg();
    // The same from the given configuration and file-security object (either may be null: its
    // rows are then left as they are).
    void SaveArchiveSpecificCfg(const TConfiguration* config, TFileSecurity* security);

    // ---- write-once modes

    // Audit-proof mode (GoBD) is on. With showMessage and a true answer the user is told, in an
    // information dialog "Gesperrt", that the function is not possible in a GoBD archive.
    bool HasGoBDMode(bool showMessage);
    bool HasGoBDMode() const override { return m_wormMode == wormAuditProof; }
    // Retention periods are in use: switched on in the configuration, or the archive is in RDX
    // WORM retention mode.
    bool UseRetentionPeriods() const;
    // A standard field may not be deleted, nor "filelastaccess" (without case) under RDX WORM
    // retention, where it holds the retention end of archived files.
    bool AllowDeleteField(const QString& fieldName) override;
    // Switches on RDX WORM retention: true when switched. Refusals are dialogs with false (already
    // on, a pending edit that does not post, background work running, a wrong or cancelled
    // administrator password); a "filelastaccess" that is no date-time column raises "Das
    // Datenfeld "filelastaccess" ist bereits vorhanden.", all before anything is written. Adds
    // "filelastaccess" ("Archiviert bis") when missing, else clears its dates and rewrites its
    // definition, writes the option and the protocol entry. A failure rolls back what is not
    // committed, reopens the document query and passes on.
    bool ActivateRdxWormRetentionMode();
    // Switches RDX WORM retention off (the field, its dates and read-only files stay): true when
    // switched; false after a dialog when it is not on, or without the administrator password.
    bool DeactivateRdxWormRetentionMode();
    // Switches on audit-proof mode for good, giving every document of "document" and "docarch"
    // its initial audit row: true when switched. Raises "Das Deaktivieren und erneute Aktivieren
    // ist nicht zulässig." when "docaudit" has a row and "nicht möglich" outside wormNone; false
    // after a dialog for queued system tasks, a mode already on, a wrong or cancelled
    // administrator password or a declined confirmation, all before anything is written. A
    // failure after the option was written leaves it written and passes on; the document query
    // gets its table and text back in every case.
    bool ActivateAuditProofMode();
    // Writes the initial audit row (adlExisting) of the current document with its content
    // digest, first bringing its file columns up to date outside audit-proof mode; the comment
    // tells of an empty digest or of a stored digest that still differs. Leaves the archive in
    // audit-proof mode, also when the update fails. Errors of the audit writer pass on.
    void ActivateAuditProofMode_CurrDoc();
    // Adds an index column to "document", "fldtempl", "docarch" and "doctrash" and its field
    // definition (to the loaded field list, else only its row of the field table); true. In a
    // transaction begun here unless the caller has one (MariaDB commits each ALTER TABLE by
    // itself: the columns then stay when a later step fails). Raises "Der Feldname "<name>" ist
    // ungültig." for a name that is no plain SQL name before any statement; engine errors roll
    // back what was begun here and pass on.
    bool AddDocumentField(const QString& fieldName, const QString& caption, TFieldType fieldType, int size,
                          TDbEditStyle editStyle, const QString& secureVisible, const QString& secureEditable,
                          bool showInSearchMenu);

    // ---- document files

    // Takes every write permission bit from the file (readOnly) or gives its owner write
    // permission back; nothing when the file already is so or does not exist. A failed change is
    // shown. Under RDX WORM retention protecting a file first stamps the current document's
    // retention end as its last-access time: an end already reached sets nothing and shows a hint
    // through OnShowHintPopup; a stamp that does not read back to the millisecond raises and the
    // file stays writable. Errors of reading the retention end pass on.
    void FileSetReadOnly(const QString& fileName, bool readOnly);
    // Whether the file exists (asked by posting before it renames a file to its default name).
    bool FileExistsForDefaultName(const QString& fileName);
    // Copies or moves the document's file and its version files into newPath (nothing moves with
    // an empty newPath, ifoNone or a file already there), one transaction per file (the caller's
    // when one is open): newPath is cleaned as a path before it is made, each file keeps its own
    // name cleaned as a name (made unique), the copy is made without overwriting, every row naming
    // the file follows with a protocol entry and "OnDocumentFileMoved", and with ifoMove the old
    // file is deleted once this call has committed its transaction; inside a caller's
    // transaction the old files are kept, so that a rollback there finds them. A failure deletes
    // only the new copy. Then read-only and compression are set, failures written to the error
    // log; retentionDate is the retention stamp under RDX WORM retention (an invalid one counts as
    // an end already reached: no protection, the hint). Raises for a missing row, an uncreatable
    // folder, a missing main file (when asked, or cancelled) and a failed copy of the main file;
    // missing or uncopyable version files are only reported.
    void MoveDocumentFile(const QString& fileName, const QString& newPath, TImpFileOperation fileOperation,
                          TBoolEx setReadOnly, TBoolEx setCompress, const QDateTime& retentionDate,
                          bool exceptOnMissingMainFile);
    // Points the current document at another existing file (a post of its own unless the row is
    // being edited); another file gets the history entries, is marked for indexing and processed
    // as a replaced file. False for a note, without the attribute permission, for the same name,
    // when the user declines (confirm), and, shown as errors, for a clone and for another
    // extension of a file or mail. Errors of the post pass on.
    bool LinkCurrDocumentToNewFile(const QString& newFileName, bool confirm);
    // Replaces the current document's file by a copy of srcFileName (with createBackup a copy
    // "<name>_Copy<ext>" of the old one first), with history entries and the processing of a
    // replaced file; the document's own file under another name is linked instead. True when the
    // file was replaced or relinked; false for a note, without the file permission or when the
    // copy failed or was declined. Raises "Sicherungskopie für "<file>" konnte nicht erstellt
    // werden." when the backup cannot be made, before the file is touched.
    bool OverwriteDocumentFile(const QString& srcFileName, bool confirm, bool createBackup);

    // ---- archiving and recovering

    // Archives the current document (docID) interactively: open to-dos are asked about (default
    // No; anything but Yes ends), a changed file is processed first, then file and row move into
    // "docarch" as MoveDocumentBetweenTables does with its dialogs.
    void ArchiveDocument(int docID);
    // Moves the archived document back into "document" interactively (MoveDocumentBetweenTables
    // with its dialogs).
    void RecoverArchivedDocument(int docID);
    // Archives or recovers for macros and scripts: raises "Der Dokumentdatensatz wurde nicht
    // gefunden." with the key when the shown table lacks the docid and "Sie haben keine
    // Berechtigung, dieses Dokument zu bearbeiten." without the permission (archiving: editing
    // attributes and file; recovering: the recover permission); every later refusal raises too.
    void MacroArchiveOrRecoverDocument(int docID, bool archive);
    // Moves the row from "doctrash" back into "document" and records it (an important entry
    // without digest); the file stays where it is and the caller checks the permission. Raises
    // "Der Dokumentdatensatz wurde nicht gefunden." with the key when the trash lacks the docid;
    // errors of the row move pass on.
    void RecoverDocumentFromTrash(int docID);

    // ---- default folders and file names of document files

    // The folder for files of the table, with a trailing "/": the configuration's DocumentPath
    // for "document" and "doctrash", ArchFilePath for "docarch", expanded through
    // OnConvertCmdStr, cleaned as a path and kept inside the base of its syntax
    // (ConfinePathToFolder; the base is the text before the first token that reads the document,
    // or the user's documents folder when the syntax begins with one). Errors of the expansion
    // and the refusal of a path outside its base pass on. Touches no folder.
    QString GetDefaultFilePathForDocument(TDocTableSource forDocTable);
    // The file name of the current document from FileNameSyntax, expanded and cleaned as a name
    // ("1" when nothing is left, the docid when that is blank or only "." or ".."). A non-empty
    // ext (with or without its dot) replaces the text after the name's last "." or is appended;
    // without it the current document type's extension is appended when it has one. Without
    // withPath the name alone, and no folder is touched. With it, the table's default folder
    // before the name (when that folder cannot be had, its error is shown and the user's
    // documents folder is used), "/ " and " /" collapsed to "/", and the file's folder created:
    // raises "Verzeichnis "<folder>" konnte nicht erstellt werden." when it cannot be. The name
    // is not made unique.
    QString CreateDefaultFileNameForDocument(TDocTableSource forDocTable, const QString& ext, bool withPath);
    // The full name of a new version file of the current document from FileNameSyntaxVers,
    // expanded, cleaned as a path, kept inside the base of its syntax (the folder of the
    // document's file when the syntax begins with a token that reads the document) and made
    // unique; its folder is created when missing (a failure is not reported here). Errors of the
    // expansion, the refusal of a path outside its base and of MakeFileNameUnique pass on.
    QString CreateDefaultFileNameForDocVers();
    // Gives the current document's file the new full name (another folder moves it) and updates
    // every row of the shown table and of "doctrash" that names it, with a "jtRenamedFrom" entry
    // per document; version files follow (named after the document: the new name in its place,
    // else into the new folder), made unique. True at once for the same name; false when the
    // file is missing, "docarch" is shown or an archived document names the file (no message),
    // when the user declines (with confirmMultiFiles and several rows), when the new file exists
    // (shown) or the move is cancelled. When the rows cannot be updated the file goes back to its
    // old name; the error is shown and the answer is false, or, inside a caller's transaction,
    // raised.
    virtual bool RenameCurrDocumentFile(const QString& newFileName, bool confirmMultiFiles);

    // ---- locked states and the unlock permission

    // Whether the configuration's LockedDocuments locks one of the actions (names without case)
    // for the document state (without case). False when no state is locked.
    bool DocStateLockedFor(const QStringList& actionNames, const QString& state) const;
    // Whether the user may change the current document's state: never in read-only mode or while
    // "docarch" is shown, always in administrator mode, always when the state locks neither
    // editing the state nor the attributes, otherwise only for the user's own document (its
    // "username" is the account name, compared by SameTextLocale) while AllowOwnerToUnlock is on.
    // Errors of reading the row pass on.
    bool AllowUserToUnlockCurrDoc();

    // The permissions below ask the event OnGetActionProtect whether the action is protected;
    // without a handler only deleting counts as protected. "Own document" compares the row's
    // "username" with the account name by SameTextLocale. Row rights are checked against the
    // row's "accessrights" only while DBRowAccessRights is on; without a file-security object
    // no row right is held then. Errors of reading the row pass on.

    // Whether the user may edit the current document's attributes: only while "document" is
    // shown, the attributes action is not protected and the archive is writable; unless in
    // administrator mode or AllowEditAll, only the own document; not in a state that locks the
    // attributes; with DBRowAccessRights only with the write right on the row.
    bool AllowUserToEditCurrDocAttr();
    // Whether the user may edit the current document's file: as AllowUserToEditCurrDocAttr with
    // the file action, without the row-right test.
    bool AllowUserToEditCurrDocFile();
    // Whether the user may change the current document's file name: never in audit-proof or
    // read-only mode, always in administrator mode, else the configuration's AllowEditFilename.
    bool AllowUserToChangeFileName();
    // Whether the user may bring the current document back from the archive: never in
    // audit-proof or read-only mode nor while the attributes action is protected; unless in
    // administrator mode or AllowEditAll, only the own document; not in a state that locks the
    // attributes. The shown table is not tested.
    bool AllowUserToRecoverCurrDoc();
    // How the user may delete the current document: not in read-only mode, while deleting is
    // protected, in a state that locks it, another's document (unless administrator mode or
    // AllowDeleteAll) or, with DBRowAccessRights, without the delete right on the row. An ended
    // retention allows deleting for good; else "document" allows it for good (in audit-proof
    // mode only to the trash unless stored since Open), "doctrash" for good (in audit-proof mode
    // not at all unless stored since Open), "docarch" not at all. Deleting for good becomes
    // deleting to the trash unless AllowDeletePermanently or administrator mode. The retention
    // question's errors (confirmedTimeNeeded asks the time server) pass on.
    TDocDeleteMode AllowUserToDeleteCurrDoc(bool confirmedTimeNeeded);

    // ---- document combinations and duplicate files

    // A combination links documents under a link id ("doccombin": one row per document and
    // link id); "combincnt" of a document row counts its combinations. Docids come as decimal
    // texts: one that is no whole number raises "Der Wert "<item>" ist für das Feld "docid"
    // keine gültige Zahl." before any statement runs. Database errors pass on.

    // Adds the distinct link ids of the documents to linkNames (its content stays): every link
    // id for null, none for an empty list.
    void GetCombinationLinkNames(QStringList& linkNames, const QStringList* docIDs);
    // Searches the documents combined with the document (the document alone when it has no
    // combination), joined to the current search with OR when addToCurrentSearch (the search
    // becomes unrestricted when the current one has no condition). True.
    bool SearchCombinedDocuments(int docID, bool addToCurrentSearch);
    // Puts the documents into the combination of the link id; a member already there is skipped
    // and keeps its count. The counts are rewritten in the shown table. Raises "Interner
    // Fehler. LinkDocumentsTogether: ALinkName=""" for an empty link id and ""<link id>" kann
    // nicht gespeichert werden. Das Datenfeld linkid kann maximal 38 Zeichen aufnehmen." for a
    // longer one, before any statement runs. All in one transaction unless the caller has one
    // open.
    void CombineDocumentsTogether(const QStringList& docIDs, const QString& linkName);
    // Takes the documents out of the combination of the link id, or out of every combination
    // with an empty link id; unless deleteDocs their counts are rewritten in the shown table. A
    // combination of a link id left with one member is dissolved and that member's count
    // rewritten in "document", "docarch" and "doctrash". Nothing for an empty list. All in one
    // transaction unless the caller has one open.
    void UncombineDocuments(const QStringList& docIDs, const QString& linkName, bool deleteDocs);
    // Combines the documents of the shown table (restricted by sqlWhere, a condition with its
    // word WHERE, when not empty) that share a value of the field, under the MD5 digest of the
    // value's text as link id; a value held by one document only, and NULL, make none. Under a
    // progress window whose cancel keeps the combinations made so far. Raises "Das Datenbankfeld
    // "<name>" wurde nicht gefunden." for a field that is no column of the shown table, and the
    // refusal of a condition that holds a second statement, before any statement runs.
    void AutoCreateDocCombinations(const QString& fieldName, const QString& sqlWhere);
    // Shows the documents of "document" whose stored content digest another row shares (clones
    // of one file not counted as duplicates), after checking each digest against its content
    // under a progress window (cancel raises EUserCancel). Files that are missing are counted and
    // told. False when none is found or when a stored digest is out of date (the user is sent to
    // the database maintenance); true when the duplicates are shown.
    bool SearchDuplicateFiles();

    // ---- field templates: rows of "fldtempl" under a kind and a name

    // Opens QueryFldTempl on the row of the kind and the name; the kinds "SEARCHEX", "REPLACE" and
    // "MAILMERGE" (without case) put their prefix before the name, and the stored name is cut to
    // 40 characters. With canCreate a missing row is appended and posted. Raises "Datensatz
    // <name> konnte in fldtempl nicht erstellt werden." when the query does not stand on the row.
    void SelectFieldTemplate(const QString& templateType, const QString& templateName, bool canCreate);
    // Sets every field of QueryFldTempl to NULL except the template-only columns; the caller has
    // put the query into edit state and decides whether to post.
    void ClearFieldTemplate();
    // Checks the file links of the loaded result (a warning first when the fetch limit cut it):
    // each document's link (LinkOk) and the file of each of its versions for the document's type,
    // with a warning for every existing file in or below the user's temporary folder or the
    // program's work folder. Bad versions count per version row. Ends with a report (help
    // context 506); when links are broken, the affected documents become the result. True when
    // all links are valid; cancel ends the walk and reports what was checked.
    bool CheckFileLinks();
    // Imports the rows of a saved-dataset file (".adb") as new documents after asking (help
    // context 5001), with progress and cancel after the current row: each row's fields by name
    // except docid, a file name holding "{" expanded through OnConvertDataStr, posted under the
    // import mark. Writes the number of imported rows to the protocol however the loop ended.
    // Never raises: errors are shown as "Fehler beim Import." and the reason; rows posted before
    // an error stay stored.
    void ImportDataFile(const QString& fileName);

    // ---- synchronised copies

    // The option "SyncSource": the database file of the archive this one is a synchronised copy
    // of; empty for any other archive and while closed. Database errors pass on.
    QString SyncSource();
    // SyncSource is not empty.
    bool IsSynchronArchive() { return !SyncSource().isEmpty(); }

    // ---- deleting documents and versions, renaming projects

    // Deletes the current document of the document query: to the trash ("doctrash", stamped
    // with "deletedate") with useTrash, else for good with its versions, to-dos, index entries,
    // combinations and protocol (creation, import and the erasure entry stay). A data-protection
    // deletion (dsgvo, with useTrash) needs the administrator level and deletes for good, leaving
    // one stub row in the trash with the reason in "name" (cut to the column) and "(*Data
    // Protection*)" in "state". With deleteFiles the document's file goes to the desktop's trash
    // first, unless it is missing, shared by a clone group of two or more, named by another row
    // or kept by the script event "OnFileDelete" (which stops a data-protection deletion with
    // EZeError); a file the trash cannot take stays and is logged. False and nothing changed
    // without a current row, or when the permission (AllowUserToDeleteCurrDoc, asking the time
    // server) allows no deletion or only the trash without useTrash. Shown in the trash, a
    // normal deletion ignores useTrash (for good or not at all), and a data-protection deletion
    // replaces the trash row by its stub. A data-protection deletion without the administrator
    // level or without useTrash raises EZeError "Administrative Löschung: Löschen verweigert".
    // The rows change in one transaction: an error (also versions that cannot be read) rolls
    // them back and passes on, the files deleted before stay in the trash. Once committed, the
    // deletion stands: an error in handing its words to the index worker is only logged.
    bool DeleteCurrDocument(bool useTrash, bool deleteFiles, bool dsgvo, const QString& dsgvoReason);
    // Deletes the current row of the version query; with deleteFiles its file first goes to the
    // desktop's trash unless the script event "OnFileDelete" keeps it or another row of
    // "document", "docarch", "doctrash" or "docvers" names it too (a failure is logged). A
    // version file that is already missing is passed over quietly: no event, no log line.
    // Database errors pass on.
    void DeleteCurrDocVersion(bool deleteFiles);
    // Gives the project oldPrj and every project below it ("<oldPrj>\...") the name newPrj in
    // "document" and "docarch" (the trash stays): in each row the first occurrence of oldPrj,
    // found without case, is replaced; an empty oldPrj renames the rows without project (empty
    // or NULL). Every row is posted through the document query, so its posting events run.
    // Nothing when both names are equal. Stops at the first row that cannot be posted (its
    // error passes on, the rows before stay renamed); the document query gets its table and
    // text back and opens again in every case.
    void RenameProject(const QString& oldPrj, const QString& newPrj);

    // ---- templates, new documents, type changes and the gates of the document commands

    // The template of the current document for its new file, for the application database's
    // current type: the row's "template" when it names an existing file; else the type's
    // template entry of that name (its missing file is shown and stays the answer; an unknown
    // name gives empty); without a "template" value the type's "shellnewvalue" ("NullFile",
    // "Data", or "FileName" giving "shellnewdata"; without case; anything else empty). A named
    // file that does not exist is replaced by the desktop's template for the type's extension
    // ("NullFile" or that file); when there is none either, "<type>: Die Vorlagedatei "<file>"
    // konnte nicht kopiert werden." is shown and the answer is empty. Never raises for a missing
    // file; database errors pass on.
    QString GetTemplateFileName();
    // Makes the current document's file from the template indicator, only when the application
    // database's current type is a file or e-mail type (else false and nothing done): creates
    // the file's folder, then, when the indicator is not empty and the file does not exist yet,
    // an empty file for "NullFile" (the system's error shown), nothing for "Data" (the desktop
    // keeps no data bytes for a new file: false), else a copy of the template file without
    // overwriting (no error shown). An existing file is left alone and gives true. When the
    // answer is true and the file exists, the processing of a new document's file follows
    // (without full-text queue).
    bool CopyTemplateFileForCurrDoc(const QString& templateIndicator);
    // Stores the new document row the caller appended and filled, then makes its file: an
    // automatic file name takes the template's extension (file and e-mail types), the row is
    // posted (errors of the post pass on, nothing else is done then), kept in the current
    // search (see AddNewDocIDToCurrentSearch, whose error passes on), announced through
    // DirWatchAddIgnoredFile, its file made from the template and given its owner's write
    // permission. A file that could not be made is not reported beyond the system's message for
    // an empty file.
    void CreateNewDocument();
    // Whether the current document may become of the named type. False when the application
    // database has no such type (else it is left standing on it). Allowed when the type is of the
    // document's kind and, for a file, has the file's extension as its main or an additional
    // one; otherwise, with confirm, when the user answers Yes to the unregistered file type.
    bool CurrDocAllowChangeAppl(const QString& newApplName, bool confirm);
    // Gives the current document the named type ("applname" and "doctype") when allowed, in an
    // edit of its own (posted) unless the row is being edited or inserted. False when not
    // allowed; errors of the post pass on.
    bool CurrDocChangeAppl(const QString& newApplName, bool confirm);
    // Posts (dsoPost) or cancels (dsoCancel) a pending edit of the document query; true when the
    // query is open and browsing afterwards. Errors of the post pass on.
    bool QueryDocCheckBrowseState(TDatasetOperation operation);
    // The document query is browsing and shows "document".
    bool CanAppendNewDocument();
    // Whether the document-type command may run for the current document: the application
    // database's answer when it stands on the document's type, else true for new, open and
    // print only.
    bool CurrDocCanExecute(TCommandName cmd, const QString& otherCmd);
    // Replaces the list with the current document's file name and, with inclVers, the file
    // names of its versions: sorted, each name once. A failed selection of the versions is only
    // logged (see SelectDocVersions); other database errors pass on.
    void GetCurrDocFileNames(QStringList& list, bool inclVers);
    // Shows the document of the GUID (case does not matter) as the only row of the current
    // search in the shown table; true when it was found. A failing search is shown and the last
    // one restored (false); without a last search its error passes on.
    bool SelectDocByGuid(const QString& guid);

    // ---- synchronisation settings and log

    bool SyncCreateBackup = false;
    TSyncDataPriority SyncDataPriority = sdpMainDB;
    TSyncFilePriority SyncFilePriority = sfpUserDlg;
    bool SyncCancel = false;
    QStringList SyncLog;

    // ---- events (each raised only when set)

    TZeDBNotifyEvent AfterAddDocsToSearch;
    TZeDBNotifyEvent AfterImportDocuments;
    TDataSet::TNotifyEvent AfterScrollQueryDoc;
    TDataSet::TNotifyEvent BeforePostDocument;
    TArchiveNotifyEvent OnCaptionChange;
    TArchiveNotifyEvent OnCreateNewDocument;
    TGetValueExNotifyEvent OnGetApplicationCaption;
    TSelectFocusedNotifyEvent OnGridSelectFocusedRow;
    TChangeDocTableSourceNotifyEvent OnChangeDocTableSource;
    TZeDBNotifyEvent AfterFileCreate;
    TDataSet::TNotifyEvent AfterPostDocument;
    TZeDBNotifyEvent DirWatchAddIgnoredFile;

    // ---- the data module's view

    // The archive as the central data module and the application database reach it. QueryDoc,
    // QueryDocVers and QueryFldTempl above answer the module's accessors too.
    TAdaptableDatabase& Database() override { return *this; }
    IApplArchive& ApplArchive() override { return *this; }
    TFDQuery& QueryHistory() override { return TAdaptableDatabase::QueryHistory(); }
    bool Connected() const override { return GetConnected(); }
    // "applname" of the current document row; empty while closed, without a row or without the
    // column.
    QString CurrentDocApplName() override;
    // The file name of the current document row; empty while closed or without a row.
    QString CurrentDocFileName() override;
    // The documents of the type in "document" (active) and "docarch" (archived). Database errors
    // pass on.
    void GetDocumentCount(const QString& applName, int& active, int& archived) override;
    TFDQuery& DocumentQuery() override { return *m_queryDoc; }
    // Reloads the pick list of the field's definition and raises AfterPickListChanged with it.
    // Raises EZeError "Das Datenbankfeld "%s" wurde nicht gefunden." when the open archive has no
    // such definition; errors of loading pass on.
    void RefreshPickList(const QString& fieldName) override;

    // ---- lifecycle

    // Opens the archive named by DBFileName: the table source back to "document" and the run's
    // counters reset, the inherited Open, the schema and the server procedures brought up to
    // date, write-once mode, retention periods, field list, the document query's columns,
    // access rights, full-text engine, templates, task worker, undo list and the contact lookup
    // fields. On an archive already connected only IgnoreMaxRecords is reset. Raises
    // EDeveloperError without an application database, and "Archivdatenbank wurde nicht
    // vollständig konvertiert." (with a line "Stored Procedure" for the procedures) after closing
    // again when the archive cannot be brought up to date; other errors pass on.
    void Open() override;
    // False while background work of the archive still runs or waits (starting the full-text
    // worker for waiting items); the caller retries later.
    bool CanClose() override;
    // Rolls back an unfinished post, frees the undo list, stops the task worker (showing a wait
    // text in the status bar), holds the full-text worker back until it has ended and drops the
    // waiting index updates (one error-log line), and, when connected, closes the connection,
    // resets the archive's configuration overrides and frees the templates. Errors of stopping
    // the task worker are swallowed.
    void Close() override;
    // Sets LayoutFileName to the first layout file that exists: the configuration's LayoutFile
    // (unless automatic), the option "LayoutFile", its name in the layouts folder, the database
    // file's name with ".lay" beside it and in the layouts folder, "Layout_<language>.lay" and
    // "Layout.lay" in the layouts folder; else the program folder's "default.lay".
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

    // Writes the procedures procGetNextIdent (counter values) and procFtiAddWord (a full-text
    // word) on MariaDB/MySQL, Firebird and SQL Server, replacing existing ones (SQL Server: ALTER
    // where OBJECT_ID finds the procedure, else CREATE), each text sent as it stands through the
    // server statements (server_statements.h); notes whether "ftiword.wordid" is auto-increment.
    // With showMessage the user reads "Stored procedure(s) "<engine>" erstellt." or, on an engine
    // without procedures, "In <engine> werden keine gespeicherten Prozeduren installiert.". Then
    // the option StoredProzedureVersion "1" on every engine. Raises "CreateOrAlterStoredProcedures:
    // Archive not connected" on a closed connection; an engine error passes on and writes no option.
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

    // ---- schema upgrade

    // Converts the open archive of an old schema version (5 to 15) to the current one after the
    // user agreed (with the administrator password where one is required): every step of the
    // version and the later ones, in one transaction except on MS Access and Firebird, then the
    // protocol entry, the fill-in of the new receipt dates and a reconnect. Raises "Datenbank
    // "<file>" hat veraltetes Format." when the user declines, "Anwendungsdatenbank: Die
    // Datenbank ist nicht verbunden." without an application database of version 10 or higher,
    // "TArchiveDB.ConvertOldDB invalid OldDBVersion" for another version, and the error of a
    // failing step (the transaction rolled back) unless the user let a tolerant one pass. Returns
    // without converting when the user does not go on past the old note documents ("docblobs").
    void ConvertOldDB(quint8 version);
    // Copies every row of the old protocol table "docprtcl" into "history" (key: the GUID form of
    // its docid; its text, type, date, program version and user), whether or not protocolling is
    // on, in one transaction of its own unless the caller's is open. With deleteBadRecords (the
    // repair of a converted archive) it first asks for the administrator password where one is
    // required (a wrong or cancelled entry ends it), finds the upgrade's own protocol entry,
    // asks, and deletes the entries from before the upgrade; "No" ends it unchanged. Raises
    // EZeError "Update-Datensatz in history nicht gefunden, SQL:" with the statement, before
    // deleting anything, unless there is exactly one upgrade entry; database errors pass on and
    // roll back what it began.
    void CopyDocprtclToHistory(bool deleteBadRecords);

    // ---- SQL Server full-text search

    // Prepares an archive on SQL Server for the server's own full-text search, through the
    // server statements (server_statements.h): adds "contenttext" to the document tables where
    // "document" lacks it (AddDocumentField, the document query then knows the column), creates
    // the catalog FtiDocument and, on "document", "docarch" and "doctrash", a full-text index over
    // the table's full-text columns on its primary-key index. With inExistingArchive it asks
    // first: the administrator login and password where one is required, the confirmation (a task
    // dialog with help and web links under the German texts, else "SQL Server Volltextindex
    // aktivieren?") and, when "contenttext" exists, whether to go on; without it nothing is asked.
    // True when done, false when the user declined (nothing changed). Raises "Diese Funktion
    // erfordert Microsoft SQL Server" on any other engine before any question, "Datenbank konnte
    // nicht ermittelt werden." without a database name, "SQL Server Fulltext Component ist nicht
    // installiert.", "Zugriff auf die Administrator-Ebene verweigert!" for a wrong password, the
    // missing or empty key-index name, and the server's errors; what was done before a failure
    // stays.
    bool ActivateMsSqlFulltextIndex(bool inExistingArchive);

    // ---- exchange package and comma-text import

    // Writes the exchange package (a ZIP file, ".zeexc") of the document query's rows: the rows
    // as "Document.adb" with each file name rewritten to "{temppath}/<path in Document>" (empty
    // for a missing file of a type that needs one), the files as "<docid>-<name>" below
    // "Document/<project>/", "Export.ini", "Error.log" and "Readme.txt". An empty comment is asked
    // for. The package is assembled in a work folder, which is removed in every case; it replaces
    // an existing file only once complete. Missing files and copy failures are asked about (No:
    // EUserCancel). Raises "Datei "<file>" konnte nicht erstellt werden." or "Verzeichnis
    // "<folder>" konnte nicht erstellt werden.", EUserCancel on a cancel, and passes on failures
    // of saving and packing; a package file this call created is then deleted again.
    void CreateArchiveExchange(const QString& fileName, const QString& comment);
    // Imports the comma text file as new records of "document", one per line, in two passes: a
    // check that warns about values too long for their fields and columns that nothing takes,
    // then the import of the values into the fields the map file beside it (the same name with
    // ".map") names, by column number or by a macro expression that reads the values as private
    // variables (OnSetPrivVar, then OnConvertCmdStr). Warnings offer OK and Cancel; Cancel there
    // or in the progress window stops, and the records posted before stay. A line that cannot be
    // stored is reported and left out. Runs under the import mark. Raises the file error when
    // either file is missing or unreadable, nothing imported; without OnConvertCmdStr, or
    // without an OnSetPrivVar that stores the values, a map expression shows an internal error
    // and stops the import.
    void ImportCommaText(const QString& fileName);

    // ---- importing another archive, synchronous and auditor archives

    // Copies the content of the open source archive into this archive (normally a new, empty
    // one), connected for the run and under the import mark, both undone on every way out. The
    // rows keep their keys: the three document tables (by field copy, only the target's columns,
    // when the source has an engine index and the target its own word tables), versions,
    // combinations, the audit trail (audit-proof target only), protocol, the word tables (both
    // archives with their own word tables and a target word id not numbered by the engine), pick
    // lists, field templates, layouts, options (the source's GUID included; the information
    // options and "WORM-Mode" stay this archive's) and counters, then repaired. Tables are read
    // forward in row sets of 1,000. A row that cannot be written is listed by its first column in
    // `log` (may be null), document rows also in the dialog "Fehlende Daten"; a table that fails
    // as a whole is shown and skipped, with the rows it wrote so far in the log. A confirmed
    // cancel in the progress window stops each copy by fields (pick lists, field templates,
    // options, counters, and the document tables copied by fields) after its current row, noted
    // in the log. Asks for a new index where it was not copied. Raises Connect's error (a
    // missing file among them) before anything is copied; other errors pass on after the
    // clean-up, and the rows copied stay.
    void ImportDocArchive(TArchiveDB& source, QStringList* log);
    // Sees the two copying queries of ImportDocArchive each time the source rows of a table are
    // open, before any row is copied (tests watch how the rows are fetched); empty: none. Main
    // thread only.
    using TImportTableHook = std::function<void(const QString& table, TFDQuery& source, TFDQuery& target)>;
    // Installs the hook and returns the previous one.
    static TImportTableHook InstallImportTableHook(TImportTableHook hook);
    // Creates the archive syncDatabaseName (a file, or the access file of a server database) as
    // a synchronous copy of this archive, or with auditorArchive as an auditor archive of an
    // audit-proof one: a new database with this archive as template (plain word ids), the rows of
    // the current search's condition in "document" (auditor archive also "docarch", "doctrash",
    // their versions and audit rows) with their combinations, word links where both archives keep
    // word tables, the pick lists (the auditor archive's project list only from its documents),
    // protocol entries and the options "SyncSource"/"LastSyncDB-<computer>" or "WORM-Mode",
    // "AuditSyncSource" and "ReadOnly". Files that exist are copied in one batch below the local
    // common files' "Dokumente/<copy's base name>/<project>/" as "<docid>-<name>" or
    // "<docid>v<version>-<name>"; a missing one keeps its name. Returns the number of missing
    // files of file and e-mail documents; -1 after the dialogs "Ansicht wechseln" (the archived
    // view is shown) and "Quelle und Ziel verweisen auf dieselbe Datei.". Raises "GoBD-Modus nicht
    // aktiviert.", "Standardarchiv ohne GoBD-Modus" (both before anything is made), "Datenbank
    // konnte nicht erstellt werden." and "Das Archiv "<file>" beinhaltet bereits Daten."; any
    // other error passes on, and what was copied stays.
    int CreateSynchronArchive(const QString& syncDatabaseName, bool auditorArchive);
    // Synchronises this archive (open, its current search) with its synchronous copy (open) by
    // the documents' GUIDs: pairs compared and aligned by SyncDataPriority and SyncFilePriority,
    // documents of one side only appended to the other through its document query, with their
    // files; changes go to both protocols and SyncLog. Raises "Synchronisierung ist nicht
    // möglich, weil die Ansicht "Archivierte Dokumente" geöffnet ist." before anything changes;
    // an error with one document is offered with Cancel, Retry and Ignore. A run that ends
    // without cancel writes "LastSyncDB-<computer>". progress may be null.
    void Synchronize(TArchiveDB& synchronArchive, ISyncProgress* progress);

    // ---- bookkeeping synchronisation

    // True when the document query has "receiptdate", "amount", "costcentre1", "postingtxt" and
    // "bcsyncdate". With canCreate and a missing field the user is asked (OK, Cancel); on OK the
    // missing ones are made through AddDocumentField in the order "postingtxt", "receiptdate",
    // "amount", "costcentre1", "bcsyncdate" and the result is true (the archive must be reopened
    // to show them); Cancel gives false. Raises "Eine Aktualisierung des Gesamtindex läuft noch im
    // Hintergrund." before anything is made when the archive cannot close now.
    bool BookkeepingFieldsExists(bool canCreate);
    // The bookkeeping program whose export is read; only Lexware's split postings are handled
    // apart.
    enum TBookkeepingSoftware { bksOther, bksDatev, bksLexware };
    // Takes the postings of the export sourceFileName back into the receipts of one posting year,
    // as the mapping INI iniFileName describes (sourceDescription names the program in texts,
    // idFieldName is the field holding the voucher number). The mapping INI is iniFileName itself
    // when it exists and holds a "/", else the file of that name beside the export, else in the
    // common files folder. The posting year is picked from the project field's pick list; Cancel
    // ends without a change. While it runs the flag of the running synchronisation is set; the
    // flag, the document query's SQL text, its controls and its open state are restored on every
    // way out. Raises "Synchronisierung ist nicht möglich, weil die Ansicht "Archivierte
    // Dokumente" geöffnet ist." in the archived view and "Die Datei "<name>" wurde nicht
    // gefunden." without a mapping INI, both before anything changes. The export is read whole
    // (a byte-order mark, else Windows-1252); raises ""<export>" ist keine gültige
    // <sourceDescription>-Datei." + CR LF + "Exportieren Sie die Datei bitte mit dem Zevara-Profil."
    // when its first line is not CheckFieldsRow, and "Das Datenbankfeld "<idFieldName>" wurde nicht
    // gefunden." when the mapping lacks the voucher number's field.
    // Each export line's receipts (project = the year, the voucher number's field = the number,
    // with CommaSeparatedVoucherNo also inside a comma list; both bound as values) get the mapped
    // fields, the posting text, the personal account and "bcsyncdate", shown for confirmation
    // unless switched off, and are posted one by one with a protocol entry; a summary follows
    // and the lines not found go to the user's log, which the desktop opens. Fields that decide
    // the file, type, owner or rights and the read-only ones are never written (one error-log
    // line each); a receipt the user may not edit is passed over after a warning. A short line,
    // a date or number that does not convert, and a continuation line after a plain posting
    // ("Interner Fehler. splitNone") raise after the restore, the receipts posted before kept;
    // the user's cancel ends without summary.
    void SynchronizeWithBookkeeping(TBookkeepingSoftware bookSoftware, const QString& sourceFileName,
                                    const QString& iniFileName, const QString& sourceDescription,
                                    const QString& idFieldName);

protected:
    // The schema version from option "DBVersion", else from the program version that last wrote
    // the archive; an unknown or newer version is shown as a warning.
    quint8 ReadDBVersion() override;

private:
    // The common worker of archiving and recovering. Raises for a docid the shown table lacks and
    // for a target equal to the shown table. Refusals of archiving (queued OCR tasks, a missing
    // file, in audit-proof mode a file the audit trail does not vouch for) are an error dialog
    // with showMessages, else an exception; with a file operation the target's default folder is
    // determined (a failure asked about with showMessages: Yes archives without moving the file),
    // then MoveDocumentFile (its failure shown or passed on; the row stays), the row move and an
    // important history entry with the file's digest taken before the move. A docid the target
    // already holds is refused before anything moves; when the row move fails, a moved file goes
    // back into its folder and the write protection is undone before the failure is shown (with
    // the closing text) or raised.
    void MoveDocumentBetweenTables(int docID, TDocTableSource target, bool showMessages);
    // Writes the number of "doccombin" rows of the document into "combincnt" of its row in the
    // table and returns it; a count that fails raises the database error and writes nothing.
    int UpdateCombinationCount(int docID, const QString& tableName);
    // Closes the connection and raises "Archivdatenbank wurde nicht vollständig konvertiert."
    // with `detail` on a line of its own when given.
    [[noreturn]] void closeNotConverted(const QString& detail);
    void readWormMode();
    void readDocTableColumns();
    void setFullTextEngine();
    void passContactLookupFields();
    void stopSysTaskThread();
    void installSharedRules();
    int countAll(const QString& tableName);

    // Steps of posting a document record.
    void cutOverlongValues(TDataSet& dataSet);
    void numberNewDocument(TDataSet& dataSet);
    void completeNewDocument(TDataSet& dataSet);
    void checkEditedDocument(TDataSet& dataSet);
    void renameToDefaultName(TDataSet& dataSet);
    void warnOfTemporaryFile(TDataSet& dataSet);
    // The warning that the file lies in a temporary folder.
    static void showFileInTempFolder(const QString& fileName);
    // The folders whose files count as temporary: the user's temporary folder and the program's
    // work folder (which lies outside it on Linux). Asked once per run of a check.
    static QStringList temporaryFolders();
    // An existing file in or below one of the folders.
    static bool isTemporaryFile(const QString& fileName, const QStringList& folders);
    void auditChangedAttributes();
    // The transaction that keeps the audit rows of a post with its record: begun when none is
    // open, committed after the write, rolled back when the write or the audit fails.
    void beginPostTransaction();
    void commitPostTransaction();
    void rollbackPostTransaction();

    // Handlers of the document query and the version query.
    void QueryDocBeforeOpen(TDataSet& dataSet);
    void QueryDocAfterOpen(TDataSet& dataSet);
    void QueryDocBeforeInsert(TDataSet& dataSet);
    void QueryDocAfterInsert(TDataSet& dataSet);
    void QueryDocBeforeEdit(TDataSet& dataSet);
    void QueryDocBeforePost(TDataSet& dataSet);
    void QueryDocAfterPost(TDataSet& dataSet);
    void QueryDocPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    void QueryDocBeforeScroll(TDataSet& dataSet);
    void QueryDocAfterScroll(TDataSet& dataSet);
    void handleDocPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    void QueryDocVersBeforePost(TDataSet& dataSet);
    void QueryDocVersPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    void QueryDocVersAfterPost(TDataSet& dataSet);

    // The template archive's open document query, or null.
    static TFDQuery* columnTemplateOf(TArchiveDB* templateDB);
    // Raises rsArchiveTemplateBadFieldName for the first column of the template's open document
    // query that is no plain SQL name.
    static void checkTemplateColumnNames(TArchiveDB* templateDB);
    void execSchemaStatement(const QString& sql);
    void createCompanionTable(TArchiveCompanionTable table);
    void createFullTextTable(const QString& tableName);
    QString layoutFileOf(const QString& databaseFileName) const;

    TApplDatabase* m_applDB = nullptr;
    TDocTableSource m_docTableSource = dtsDocument;
    std::unique_ptr<TRetentionPeriods> m_retentionPeriods;
    std::unique_ptr<TFDQueryDocument> m_queryDoc;
    std::unique_ptr<TFDQuery> m_queryFldTempl;
    std::unique_ptr<TFDTable> m_tableID;
    std::unique_ptr<TFDQuery> m_queryDocVers;
    std::unique_ptr<TArchiveDocument> m_currDocument;
    std::unique_ptr<TFullTextRetrieval> m_fullTextRetrieval;
    std::unique_ptr<TDocumentTemplates> m_documentTemplates;
    QString m_docTableName = QStringLiteral("document");
    std::unique_ptr<TOperationUndoList> m_operationUndoList;
    std::unique_ptr<TSysTaskThread> m_sysTaskThread;
    quint64 m_openGeneration = 0;
    // Both are read by the task thread without a lock.
    std::atomic<bool> m_sysTaskThreadAllowExec = true;
    std::atomic<TWormMode> m_wormMode = wormUnknown;
    bool m_defineAccessRights = false;
    QString m_accessRightOld;
    bool m_ignoreMaxRecords = false;
    int m_newDocID = -1;
    bool m_lastPostedDocIsNewDoc = false;
    int m_lastPostedDocID = -1;
    QList<int> m_newDocIDsSinceOpen;
    int m_searchCount = 0;
    QString m_lastDocumentSearch;
    QString m_stateBeforeEdit;
    int m_docImportRunning = 0;
    bool m_synchronizeWithBookkeepingRunning = false;
    bool m_queryDocDisallowScroll = false;
    int m_previewDisableCount = 0;
    QString m_docImpNewIDs;
    QString m_applNameBeforeEdit;
    bool m_postTransaction = false;
    bool m_ftiWordIdAutoInc = false;
};

}  // namespace zv
