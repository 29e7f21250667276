#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "database/audit_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TFDConnection;
class TField;
class TFDQuery;
class TFDQueryDocument;

// The refusal of a change that breaks audit-proof archiving; %s is what was refused.
ZV_RESTEXT(rsDocModificationRefused,
           "Dokumentenänderung erkannt. %s wurde wegen Verstoßes gegen Revisionssicherheit verweigert.");

// The file hash of the document's newest revision row that records a state of its file; empty
// when it has none. Works on the connection it is given (the task thread passes its own).
// Database errors pass on.
QString NewestFileStateAuditHash(TFDConnection& connection, int docID);

// The document on which an archive's document query currently stands, read at the moment it is
// asked from whichever document table the query shows; it keeps no copy of the data. Each
// archive owns exactly one. Members that need a column raise the data layer's field-not-found
// error when the query lacks it (also on a closed query); FileName, Blockchain, HasClone and
// GetFieldValue take a missing column as empty. Main thread only.
class TArchiveDocument {
public:
    // Stores the owner and its document query.
    TArchiveDocument(TArchiveDB& owner, TFDQueryDocument& query);
    TArchiveDocument(const TArchiveDocument&) = delete;
    TArchiveDocument& operator=(const TArchiveDocument&) = delete;

    TArchiveDB& Owner() const { return m_owner; }

    // ---- identity and file

    // "docid" of the current row as an integer.
    int DocID() const;
    // The first letter of "storemode" in either case; dsmNone for an empty value or another
    // letter.
    TDocStoreMode StoreMode() const;
    // The first letter of "doctype" in either case; dctUnknown for an empty value or another
    // letter.
    TDocType DocType() const;
    // "filename" of the current row; empty when the query has no such column.
    QString FileName() const;
    bool FileExists() const;
    // For files, web addresses and mails: the name is a web address or an existing file (for a
    // web address document also a folder); true for every other document type.
    bool LinkOk() const;
    // The file exists and has no write permission bit.
    bool FileReadOnly() const;
    // Through the archive's FileSetReadOnly.
    void SetFileReadOnly(bool value);
    // The folder of the file name with a trailing "/"; empty when the name has no folder.
    QString FilePath() const;
    // The extension with its dot; empty when there is none.
    QString FileExt() const;
    // The MD5 (upper-case hex) of the note text for an internal note, else of the file; empty
    // when the file is missing.
    QString RealFileHash() const;

    // ---- state

    // The query has a "clonegrp" column whose value is neither NULL, an empty text nor zero.
    bool HasClone() const;
    // Rows of "document", "docarch" and "doctrash" in the clone group of this row (itself
    // included); 0 without a clone.
    int CloneCount() const;
    // "blockchain" of the current row; empty when the query has no such column.
    QString Blockchain() const;
    // System tasks of any kind are queued for the document.
    bool HasSysTask() const;
    // "combincnt" is above 0.
    bool IsCombined() const;
    // Scheduler entries of the document in the application database; 0 without one.
    int ActiveTodoCount() const;

    // ---- field values

    TField& GetField(const QString& fieldName) const;
    // The field's text; empty when the query has no such column.
    QString GetFieldValue(const QString& fieldName) const;
    // Sets "name=value" in the list (names without case; a line of that name is replaced, others
    // stay) for every column of the current row whose value is neither NULL nor empty; with
    // returnFieldCaptions each set entry then shows the field's caption in place of its name.
    void GetFieldValueList(QStringList& fieldList, bool returnFieldCaptions) const;
    // `<docid> "<name>"`; cut to exactly maxChar characters, with "..." before the closing
    // quote, when it would have maxChar or more. Empty without a current row.
    QString InfoDescription(int maxChar) const;

    // ---- retention

    // The end of the document's retention from its category and receipt date. Raises "Machen
    // Sie bitte Angaben im Eingabefeld "<receipt date caption>"." when the receipt date is empty.
    QDateTime GetRetentionDate() const;
    // Whether the retention has ended: false unless the archive uses retention periods and the
    // row has a receipt date and a category. With confirmedTimeNeeded against the time server's
    // date and time (asked only when the last answer does not fall on today; its failure passes
    // on), else against the local clock.
    bool RetentionPeriodExpired(bool confirmedTimeNeeded) const;
    // A sentence about the retention end for the user; empty when it cannot be computed.
    QString RetentionPeriodInfo() const;

    // ---- protocol, audit and file changes

    // One protocol entry of the document through the archive's WriteProtocol: nothing for a
    // docid of 0 or less; text2 follows on a line of its own when it is not empty.
    void WriteProtocol(const QString& text, TJournalType type, bool important, const QString& text2 = {},
                       const QString& hash = {});
    // One revision row of the document through the audit writer (docvers 0): nothing for a
    // docid of 0 or less, outside audit-proof mode and for adlFileMod. Raises the writer's
    // EZeError when the row cannot be written.
    void WriteAuditLog(TAuditLogType type, const QString& fileHash, const QString& fileHashPrev,
                       const QString& attrHash, const QString& comment, const QString& attrChange);
    // Whether a revision field of the row being edited differs from its stored value; only in
    // audit-proof mode and for a document not added since Open. Empty stored values count only
    // with checkFillEmpty; floating numbers compare by their integer part, dates by calendar
    // day. With a list every change adds a line `name "old"=>"new"`; without one the walk stops
    // at the first change.
    bool RevisionFieldModified(bool checkFillEmpty, QStringList* changes);
    // Whether the hash (empty: the file's real hash) equals the stored "filehashmd5" (read again
    // from the table when the row differs) and, in audit-proof mode, the hash of the document's
    // newest audit row that records a file state. Database errors pass on.
    bool FileHashSynchrone(const QString& currentFileHash);
    // Whether a system function of the kind may change the file now: always outside audit-proof
    // mode; in it only OCR, signing, encryption and comments, and only while FileHashSynchrone
    // holds. currFileHash receives the file's real hash in every case. A refusal raises EZeError
    // "Dokumentenänderung erkannt. <caption> wurde wegen Verstoßes gegen Revisionssicherheit
    // verweigert." when raiseException, else gives false.
    bool AuditAllowFileModification(TAuditLogType type, QString& currFileHash, bool raiseException);
    // Brings the row's file columns up to date from the file (with updateFtiUpdate also
    // "ftiupdate"; currFileHash empty: computed), writing no audit row. False at once while a
    // call runs on this document view (a call from within the update); else whether a column
    // changed. Never raises.
    bool UpdateAttributesFromFile(const QString& debug, bool updateFtiUpdate, const QString& currFileHash,
                                  bool ignoreInAuditLog);
    // Sets a numeric "versioncount" to the number of the document's rows in "docvers": in the
    // edit buffer while editing or inserting, else by an UPDATE of the shown table. Nothing
    // without the column, for a docid of 0 or less, or when the count fails. Errors of the
    // UPDATE pass on.
    void UpdateAttributesFromDetail();
    // Applies the row's "accessrights" to the file, showing the step in the status bar. True
    // when the archive defines no access rights, without a file-security object, or without
    // force for empty rights. A failure (a missing file whose link is broken, or rights the
    // system cannot apply) with rights given is shown with the caption "Zugriffsrechte"; the
    // row keeps its rights. Rows sharing the file (a clone) in "document" and "docarch" get the
    // row's rights; a failure there is shown and gives false.
    bool SetFileAccessRights(bool force);
    // Everything that follows the creation or replacement of the document's file: a broken link
    // is shown, the warning that an encrypted archive leaves files readable, the access rights,
    // the audit row of a new document, the full-text queue, the attribute update, the execute
    // event "AfterCreateDocFile", AfterFileCreate and the automatic blockchain proof task. A
    // revision row that cannot be written is shown and the remaining steps still run.
    void ProcessAfterFileCreated(bool isNewDocument, bool addToFTI);
    // Whether the document's file content changed since its attributes were stored (false for a
    // broken link, and for files and mails whose time still matches "ftiupdate" within 5 seconds
    // or an hour's shift). A file whose time alone changed gets its time stored in "ftiupdate".
    // A changed file raises "OnFileChange", is queued for the full-text index (the file name
    // appended to logFile when given; a failure is logged and shown as a hint), gets its
    // attributes stored and posted, and a revision row of the kind with fileHashPrev; a revision
    // row that cannot be written is shown.
    bool ProcessFileIfModified(const QString& logFile, TAuditLogType auditLogType, const QString& fileHashPrev);

    // ---- audit check

    // Checks the document's revision trail in an audit-proof archive: every row's seal, the
    // chain of file hashes, the stored versions the rows name, the single initial capture, the
    // trail's completeness, and the file now on disk against the last state the trail vouched
    // for. Appends one line per finding to output (a status symbol first where the finding has
    // a status) and a closing verdict, and gives the worst status found: auditNone outside
    // audit-proof mode and for a web address, auditViolation for a document the trail does
    // not know. auditLog holds the document's "docaudit" rows in ascending "revid" order; the
    // check may refresh and move it. An archived document whose file changed since it was
    // archived (a PDF the program protected, or any file while the marker "repairgobd.fix" is
    // in the common files folder) gets a revision row with the hash of its newest archiving
    // entry when that entry agrees with the trail. Any error during the check ends it with a
    // violation line carrying the message and auditUnknown, without a verdict.
    TAuditStatus Auditing(QStringList& output, TFDQuery& auditLog);

    // ---- export of the document's content

    // Writes the content to dstFileName: the file of a file or mail document (and the stored
    // shortcut file of a web address) by the shell copy, which shows its errors and replaces an
    // existing target; a note's "rtftext" in Windows-1252; a web address as an Internet shortcut.
    // With confirmExisting an existing target is only replaced when the user agrees to overwrite
    // it. False when declined, when there is nothing to write (a missing file, an unknown type,
    // a web address document that names neither a file nor an address) or when writing fails.
    bool SaveFileAs(const QString& dstFileName, bool confirmExisting);
    // Writes the content into the folder dstPath (a text with "{" expanded through the archive's
    // OnConvertCmdStr) under the name the expanded dstFileNameSyntax gives (no name without a
    // handler), else the file's base name (the docid when it has none) or, without a file, the
    // document name cleaned as a file name. The file's own extension is always appended; without
    // a file a note gets ".rtf" and a web address ".url". Every name is kept inside the folder
    // ("." and ".." levels dropped); a name of which nothing is left counts as no name. The
    // file's folder is made and the name made unique. Returns the full name written; empty when
    // a file or mail document's file is missing (no folder is made) or SaveFileAs fails. Raises
    // EZeError when the folder is empty or cannot be made; errors of the expansion and of
    // MakeFileNameUnique pass on.
    QString CopyFileTo(const QString& dstPath, const QString& dstFileNameSyntax);
    // A file that stands for the document: its own file when that exists; for a note (".rtf")
    // or a web address (".url") a file in the program's work folder named tempName (empty: the
    // document name cleaned as a file name; kept inside the work folder), numbered when
    // changeToNotExisting and it exists, written (replacing) without a check of the result;
    // otherwise the missing file's name.
    QString GetDocumentAsExternalFile(const QString& tempName, bool changeToNotExisting);

private:
    TArchiveDB& m_owner;
    TFDQueryDocument& m_query;
    // Set while UpdateAttributesFromFile runs, so that a call from within returns at once.
    bool m_updateAttrFromFileRunning = false;
};

}  // namespace zv
