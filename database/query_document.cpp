/*
 * Chooses the select list for an archive's document rows and reads or writes single field values
 * apart from those rows. The archive is asked for its table again whenever a statement is built
 * here, so a switch of table takes effect with the next call. Until SetDocTableColumns has run,
 * FieldNamesForSelect returns "*". A store first tries the row being edited through bufferFieldFor
 * and otherwise goes to updateField, which writes straight to the table.
 */
#include "database/query_document.h"

#include "database/sql_helpers.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kContentText = QStringLiteral("contenttext");

// Runs inside the base class initializer, so a wrong owner is refused before TFDQueryMaster is
// constructed. The cast that fills m_archive therefore cannot give null, and the other methods use
// that pointer without a test.
QObject* checkedArchive(QObject* owner)
{
    if (!dynamic_cast<IDocumentQueryOwner*>(owner))
        throw EZeError(QStringLiteral("TFDQueryDocument.Create: Owner must be TArchiveDB"));
    return owner;
}

bool selectContentText()
{
    const TConfiguration* config = Configuration();
    return config && config->SelectContentText;
}

}  // namespace

TFDQueryDocument::TFDQueryDocument(QObject* owner)
    : TFDQueryMaster(checkedArchive(owner)), m_archive(dynamic_cast<IDocumentQueryOwner*>(owner))
{
    if (selectContentText())
        FetchOptions().Blobs = false;
}

void TFDQueryDocument::SetDocTableColumns(bool contentTextExists, const QString& allFieldNames,
                                          const QString& selectFieldNames)
{
    m_contentTextExists = contentTextExists;
    m_allFieldNames = allFieldNames;
    m_selectFieldNames = selectFieldNames;
}

void TFDQueryDocument::SetAllFieldsRequired(bool value)
{
    // An unchanged value leaves FetchOptions alone, so the constructor's choice for Blobs holds
    // until the first real change.
    if (value == m_allFieldsRequired)
        return;
    m_allFieldsRequired = value;
    FetchOptions().Blobs = !(selectContentText() && value);
}

QString TFDQueryDocument::FieldNamesForSelect() const
{
    if (!m_contentTextExists || selectContentText() || m_allFieldsRequired)
        return QStringLiteral("*");
    // Only the trash table has the deletion date.
    if (m_archive->DocTableSource() == dtsDocTrash)
        return QStringLiteral("deletedate,") + m_selectFieldNames;
    return m_selectFieldNames;
}

QString TFDQueryDocument::currentDocTable() const
{
    return DocTableNameFromType(m_archive->DocTableSource());
}

QString TFDQueryDocument::ContentText()
{
    if (TField* field = FindField(kContentText))
        return field->AsString();
    // Column and table names cannot be bound as parameters, so they go into the text, while the
    // key is bound.
    const QVariant value =
        Connection()->ExecSQLScalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:parDocID")
                                        .arg(kContentText, currentDocTable(), IDFieldName()),
                                    {FieldByName(IDFieldName()).AsInteger()});
    return value.isNull() ? QString() : value.toString();
}

void TFDQueryDocument::SetContentText(const QString& value)
{
    StoreFieldValue(FieldByName(IDFieldName()).AsInteger(), kContentText, value);
}

TField* TFDQueryDocument::bufferFieldFor(int docID, const QString& fieldName)
{
    if (docID < 1)
        throw EZeError(QStringLiteral("StoreFieldValue"));
    TField* field = FindField(fieldName);
    if (!field || (State() != dsEdit && State() != dsInsert))
        return nullptr;
    // With document 5 in edit and docID 7, the buffer belongs to another record, so the value for
    // 7 goes to the table by UPDATE.
    if (FieldByName(IDFieldName()).AsInteger() != docID)
        return nullptr;
    return field;
}

void TFDQueryDocument::updateField(int docID, const QString& fieldName, const QVariant& value, TFieldType type)
{
    // The name goes into the statement's text (macro commands pass names from outside).
    if (!IsValidSqlName(fieldName))
        throw EZeError(SafeFormat(LoadResString(rsStoreFieldBadName), {fieldName}));
    Connection()->ExecSQL(QStringLiteral("UPDATE %1 SET %2=:padValue WHERE %3=:parDocID")
                              .arg(currentDocTable(), fieldName, IDFieldName()),
                          {value, docID}, {type, ftInteger});
}

void TFDQueryDocument::StoreFieldValue(int docID, const QString& fieldName, const QString& fieldValue)
{
    if (TField* field = bufferFieldFor(docID, fieldName)) {
        field->SetAsString(fieldValue);
        return;
    }
    // These two columns are bound as memo instead of plain string. The name is compared without
    // case because it comes in the caller's spelling.
    const bool memo = fieldName.compare(kContentText, Qt::CaseInsensitive) == 0 ||
                      fieldName.compare(QLatin1String("notes"), Qt::CaseInsensitive) == 0;
    updateField(docID, fieldName, fieldValue, memo ? ftWideMemo : ftWideString);
}

void TFDQueryDocument::StoreFieldValue(int docID, const QString& fieldName, const QDateTime& fieldValue)
{
    if (TField* field = bufferFieldFor(docID, fieldName)) {
        field->SetAsDateTime(fieldValue);
        return;
    }
    updateField(docID, fieldName, fieldValue, ftDateTime);
}

bool TFDQueryDocument::CanStoreContentText() const
{
    return State() != dsInsert;
}

}  // namespace zv
