#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

class TArchiveDocument;

// A detached copy of one document: its file, type, number, name, project and key, and when
// asked the text of every column. Operations that collect documents first and work on them after
// the document query has moved on (burning, reports, sending, exporting, macro commands) keep
// such copies; they hold texts only and outlive the archive.
class TCachedDocument {
public:
    // Copies the document on which the view stands: file name and key through the view,
    // "applname", "docno", "name" and "project" from the document query. With storeAllFields
    // every column of the query in column order as a "name=value" line (a column whose text is
    // empty gets no line); with boolToStr as well, a flag column (text of one character) reads
    // "Nein" for a text beginning with "F" or an empty one and "Ja" for one beginning with "T",
    // any other text staying as it is. Raises the data layer's field-not-found EDatabaseError when
    // the query lacks "applname", "docno", "name" or "project", and what the view raises.
    TCachedDocument(TArchiveDocument& document, bool storeAllFields, bool boolToStr);

    QString FileName;
    // "applname", the document type.
    QString ApplName;
    // "docno".
    QString Number;
    QString Name;
    QString Project;
    int DocID = 0;

    // The "name=value" lines of every column; null when they were not stored.
    const QStringList* FieldValues() const { return m_fieldValues ? &*m_fieldValues : nullptr; }
    // The value of the field (name without case): "filename", "applname", "docno", "name",
    // "project" and "docid" (in decimal) from the copy's own members, any other from the stored
    // lines; empty when the field has no line or no lines were stored.
    QString FieldValue(const QString& fieldName) const;

    // A copy whose every text value (the members and the stored lines' values) went through map;
    // DocID stays.
    TCachedDocument MappedCopy(const std::function<QString(const QString&)>& map) const;

private:
    std::optional<QStringList> m_fieldValues;
};

// The macro language's current cached document, which its command "cacheddoc" reads; null when
// none is set. Main thread only.
const TCachedDocument* MacroCachedDocument();

// Sets the current cached document (null clears it) and returns the previous one; the caller
// keeps the document and clears it again before the document goes. Main thread only.
const TCachedDocument* SetMacroCachedDocument(const TCachedDocument* document);

// A list of document copies. It frees its copies only when FreeObjectsOnDestroy is set (last to
// first, when it is destroyed); otherwise whoever made them keeps them. Index errors raise
// EZeError "Listenindex überschreitet das Maximum (%d).".
class TCachedDocuments {
public:
    TCachedDocuments() = default;
    ~TCachedDocuments();
    TCachedDocuments(const TCachedDocuments&) = delete;
    TCachedDocuments& operator=(const TCachedDocuments&) = delete;

    // Copies the document (as TCachedDocument's constructor does), appends the copy and returns
    // it. Errors of copying pass on and add nothing.
    TCachedDocument* Add(TArchiveDocument& document, bool storeAllFields, bool boolToStr);
    TCachedDocument* Get(int index) const;
    // Puts value at the index; the copy it replaces is not freed.
    void Put(int index, TCachedDocument* value);
    // Removes the entry; frees its copy only with freeObject.
    void Delete(int index, bool freeObject);
    int Count() const { return static_cast<int>(m_list.size()); }

    // False after creation.
    bool FreeObjectsOnDestroy = false;

private:
    void checkIndex(int index) const;

    QList<TCachedDocument*> m_list;
};

}  // namespace zv
