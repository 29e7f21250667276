#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"

namespace zv {

class TArchiveDB;
class TField;
class TFDQueryDocument;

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

private:
    TArchiveDB& m_owner;
    TFDQueryDocument& m_query;
};

}  // namespace zv
