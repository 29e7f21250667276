#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "database/letter_codes.h"
#include "database/query_master.h"
#include "foundation/res_text.h"

namespace zv {

// The refusal of a field name that is no plain SQL name.
ZV_RESTEXT(rsStoreFieldBadName, "Der Feldname \"%s\" ist ungültig.");

// What the document query asks of the archive that owns it. The archive implements it; being
// one is what makes an object an archive for the document query.
class IDocumentQueryOwner {
public:
    // The document table the archive currently shows.
    virtual TDocTableSource DocTableSource() const = 0;

protected:
    ~IDocumentQueryOwner() = default;
};

// The query through which an archive shows its document records (key docid). The content text
// column can be large: the query may leave it out of its select list and read or write it on its
// own, and it stores single field values either in the row being edited or straight in the
// current document table. Used on the thread of its archive's connection.
class TFDQueryDocument : public TFDQueryMaster {
public:
    // Raises EZeError "TFDQueryDocument.Create: Owner must be TArchiveDB" before anything is
    // made when the owner is no archive. With the configuration's SelectContentText on, large
    // values are fetched when first read rather than with the rows.
    explicit TFDQueryDocument(QObject* owner);

    // The columns of the archive's document table, set by the archive at each opening: whether
    // it has contenttext, every column as a comma list, and the columns to select when the
    // content text is left out.
    void SetDocTableColumns(bool contentTextExists, const QString& allFieldNames, const QString& selectFieldNames);
    bool ContentTextExists() const { return m_contentTextExists; }
    const QString& AllFieldNames() const { return m_allFieldNames; }
    const QString& SelectFieldNames() const { return m_selectFieldNames; }

    // Whether the next statements must select every column (false after creation). Changing it
    // fetches large values on demand when it becomes true with SelectContentText on, else with
    // the rows.
    bool AllFieldsRequired() const { return m_allFieldsRequired; }
    void SetAllFieldsRequired(bool value);

    // The select list for the next document statement: "*" without a contenttext column, with
    // SelectContentText on or with AllFieldsRequired; otherwise the select columns, preceded by
    // "deletedate," while the archive shows its trash.
    QString FieldNamesForSelect() const;

    // The content text of the current row: the column when the result has it, else read by its
    // own statement from the current document table (NULL: empty). Database errors pass on.
    QString ContentText();
    // Stores the content text of the current row through StoreFieldValue.
    void SetContentText(const QString& value);

    // Stores one field value of a document: in the edit buffer when the query has that column
    // and edits or inserts that document (posting is the caller's business), else by one UPDATE
    // of the current document table (the query's row is not refreshed). Raises EZeError
    // "StoreFieldValue" for a key below 1 and "Der Feldname "<name>" ist ungültig." for a name
    // that is no plain SQL name before it would reach the UPDATE; database errors of the UPDATE
    // pass on.
    void StoreFieldValue(int docID, const QString& fieldName, const QString& fieldValue);
    void StoreFieldValue(int docID, const QString& fieldName, const QDateTime& fieldValue);

    // False while a record is being inserted: it has no stored row to take a text yet.
    bool CanStoreContentText() const;

private:
    QString currentDocTable() const;
    // The field to set in the edit buffer, or null when the value goes to the table.
    TField* bufferFieldFor(int docID, const QString& fieldName);
    void updateField(int docID, const QString& fieldName, const QVariant& value, TFieldType type);

    IDocumentQueryOwner* m_archive = nullptr;
    bool m_contentTextExists = false;
    QString m_allFieldNames;
    bool m_allFieldsRequired = false;
    QString m_selectFieldNames;
};

}  // namespace zv
