#pragma once

// Keeps a text document in step with a rich-text field of a dataset's current record, as the
// note editor needs it: the field is read into the document when the record changes as a whole
// or someone else sets the field; a change of the document puts the dataset into edit state;
// the document is written back into the field, as rich text, only when it was changed.
//
// Thread rule: main thread only (on the dataset's and the document's thread).

#include <QObject>
#include <QString>

#include "database/dataaccess/data_source.h"

class QTextDocument;

namespace zv {

class TDataSet;

class TNoteTextLink : public QObject {
    Q_OBJECT
public:
    // A link of the document (not owned; it must outlive the link) to the field of that name.
    explicit TNoteTextLink(QTextDocument* document, const QString& fieldName = QStringLiteral("rtftext"),
                           QObject* parent = nullptr);
    ~TNoteTextLink() override;

    // Binds to the dataset (null unbinds) and reads its current record.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return m_source.DataSet(); }
    TDataSetState State() const { return m_source.State(); }

    // Reads the field into the document: rich text as such, any other value as plain text, an
    // empty document without a record or field. The document counts as unchanged afterwards and
    // has no undo history.
    void Load();

    // True while Load replaces the document's text.
    bool Loading() const { return m_loading; }

    // Puts the dataset into edit state when it is browsing. Database errors pass on.
    void Edit();

    // Writes the document into the field as rich text when it was changed since it was read or
    // last written (its modified mark), putting the dataset into edit state first. Database
    // errors pass on.
    void UpdateRecord();

    // UpdateRecord, then posts the dataset. Database errors pass on; the dataset stays in edit
    // state then.
    void Post();

    // Called (with the message) when a change of the document could not put the dataset into
    // edit state; the default shows the error.
    std::function<void(const QString& message)> OnEditError;

signals:
    // Load replaced the document's text.
    void loaded();

private:
    void documentChanged();

    QTextDocument* m_document;
    QString m_fieldName;
    TDataSource m_source;
    bool m_loading = false;
    int m_writing = 0;
};

}  // namespace zv
