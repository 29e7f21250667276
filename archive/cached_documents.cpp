/*
 * Copies the current row of the document query into strings, once, in the constructor; lookups and
 * mapped copies then work on those strings alone. The macro pointer refers to a copy without
 * owning it. The list holds raw pointers, and ownership depends on a flag and on the arguments of
 * each removal.
 */
#include "archive/cached_documents.h"

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/custom_create_doc_setting.h"
#include "database/field_attr.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// A flag column's text as a yes/no word: "T…" is yes, "F…" and empty are no, anything else stays.
QString flagText(const QString& text)
{
    // The test is case-sensitive and looks at the first letter only, so "True" becomes the yes
    // word while "t" stays.
    if (text.isEmpty() || text.startsWith(u'F'))
        return YesNoText(false, true);
    if (text.startsWith(u'T'))
        return YesNoText(true, true);
    return text;
}

}  // namespace

TCachedDocument::TCachedDocument(TArchiveDocument& document, bool storeAllFields, bool boolToStr)
{
    TDataSet& query = document.Owner().QueryDoc();
    FileName = document.FileName();
    ApplName = query.FieldByName(QStringLiteral("applname")).AsString();
    Number = query.FieldByName(QStringLiteral("docno")).AsString();
    Name = query.FieldByName(QStringLiteral("name")).AsString();
    Project = query.FieldByName(QStringLiteral("project")).AsString();
    DocID = document.DocID();
    if (!storeAllFields)
        return;
    QStringList lines;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField& field = query.Fields(i);
        QString text = field.AsString();
        // The flag is translated before the test for empty text, so an empty flag still gets a
        // line with the no word, whereas other empty columns are dropped.
        if (boolToStr && IsFlagField(field))
            text = flagText(text);
        if (!text.isEmpty())
            lines << field.FieldName() + u'=' + text;
    }
    // Set even when no column had text, which keeps "stored but empty" apart from "not stored".
    m_fieldValues = std::move(lines);
}

QString TCachedDocument::FieldValue(const QString& fieldName) const
{
    const struct {
        const char* name;
        const QString& value;
    } own[] = {{"filename", FileName}, {"applname", ApplName}, {"docno", Number}, {"name", Name}, {"project", Project}};
    // The members win over the stored lines, so a member changed after copying is what the caller
    // sees.
    for (const auto& entry : own)
        if (fieldName.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    if (fieldName.compare(QLatin1String("docid"), Qt::CaseInsensitive) == 0)
        return QString::number(DocID);
    if (!m_fieldValues)
        return {};
    for (const QString& line : *m_fieldValues)
        if (NameOfValueLine(line).compare(fieldName, Qt::CaseInsensitive) == 0)
            return ValueOfValueLine(line);
    return {};
}

TCachedDocument TCachedDocument::MappedCopy(const std::function<QString(const QString&)>& map) const
{
    TCachedDocument copy(*this);
    for (QString* value : {&copy.FileName, &copy.ApplName, &copy.Number, &copy.Name, &copy.Project})
        *value = map(*value);
    // Field names stay as they are. A stored "docid" line is mapped like the others, although the
    // member DocID is not.
    if (copy.m_fieldValues)
        for (QString& line : *copy.m_fieldValues)
            line = NameOfValueLine(line) + u'=' + map(ValueOfValueLine(line));
    return copy;
}

namespace {

const TCachedDocument* g_macroCachedDocument = nullptr;

}  // namespace

const TCachedDocument* MacroCachedDocument()
{
    return g_macroCachedDocument;
}

const TCachedDocument* SetMacroCachedDocument(const TCachedDocument* document)
{
    // Returning the previous pointer lets nested callers restore it afterwards.
    const TCachedDocument* previous = g_macroCachedDocument;
    g_macroCachedDocument = document;
    return previous;
}

// ---------------------------------------------------------------- the list

TCachedDocuments::~TCachedDocuments()
{
    if (!FreeObjectsOnDestroy)
        return;
    for (auto it = m_list.crbegin(); it != m_list.crend(); ++it)
        delete *it;
}

void TCachedDocuments::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EZeError(SafeFormat(LoadResString(rsPickListIndexOutOfRange), {index}));
}

TCachedDocument* TCachedDocuments::Add(TArchiveDocument& document, bool storeAllFields, bool boolToStr)
{
    // If the constructor throws, the memory is released and the list is still unchanged.
    auto* item = new TCachedDocument(document, storeAllFields, boolToStr);
    m_list.append(item);
    return item;
}

TCachedDocument* TCachedDocuments::Get(int index) const
{
    checkIndex(index);
    return m_list.at(index);
}

void TCachedDocuments::Put(int index, TCachedDocument* value)
{
    checkIndex(index);
    // The old pointer is overwritten, so a caller who owns that copy must fetch it first.
    m_list[index] = value;
}

void TCachedDocuments::Delete(int index, bool freeObject)
{
    checkIndex(index);
    // Taken out before it is freed, so the list never holds a dangling pointer.
    TCachedDocument* item = m_list.takeAt(index);
    if (freeObject)
        delete item;
}

}  // namespace zv
