/*
 * Manages the life cycle of a database whose records carry user-defined fields, and builds the SQL
 * and lookups around those fields. Open connects through the base class, derives the caption,
 * registers with the application database and drops what an earlier opening left. The field
 * definitions exist only after CreateFieldAttrs has run, so the lookups test m_fieldAttrs first.
 * Protocol entries are written by the history writer and read back by a separate query, both on
 * the base class's connection. Macro expansion and pick-list changes are handed to handlers that
 * may be unset.
 */
#include "database/adaptable_database.h"

#include <algorithm>
#include <array>

#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/field_attrs.h"
#include "database/search_to_sql.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// One column of a CREATE TABLE statement. The tables below give size 0 to Boolean and
// small-integer columns, which have no length.
struct ColumnDef {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
};

// The field table: one row per field definition.
constexpr std::array<ColumnDef, 18> kFieldTableColumns{{
    {"fieldname", ftWideString, 30, false},
    {"caption", ftWideString, 30, true},
    {"visible", ftBoolean, 0, true},
    {"allowempty", ftBoolean, 0, true},
    {"uniqueval", ftBoolean, 0, true},
    {"showinsearchmenu", ftBoolean, 0, true},
    {"editstyle", ftSmallint, 0, true},
    {"styleex", ftWideString, 50, true},
    {"updatelist", ftBoolean, 0, true},
    {"filepath", ftWideString, 200, true},
    {"multiselect", ftBoolean, 0, true},
    {"globallist", ftBoolean, 0, true},
    {"zecase", ftSmallint, 0, true},
    {"valnew", ftWideString, 254, true},
    {"valedit", ftWideString, 254, true},
    {"seceditable", ftWideMemo, 240, true},
    {"secvisible", ftWideMemo, 240, true},
    {"comment", ftWideString, 254, true},
}};

// The local pick lists: the field name and the list's stored lines.
constexpr std::array<ColumnDef, 2> kItemListsColumns{{
    {"itmname", ftWideString, 30, false},
    {"itmlist", ftWideMemo, 240, true},
}};

// Every column definition ends in a comma, the last one too, because the primary key clause always
// follows. The table name is inserted as given, so callers qualify it first.
template <size_t N>
QString createTableSql(const QString& table, const std::array<ColumnDef, N>& columns, const char* key, TDBDriver driver)
{
    QString sql = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (");
    for (const ColumnDef& c : columns)
        sql += SqlColumnDefinition(QString::fromLatin1(c.name), c.type, c.size, c.allowNull, driver) + u',';
    return sql + QStringLiteral("PRIMARY KEY(") + QLatin1String(key) + QStringLiteral(") )");
}

// The one source shared by the whole process. As a function-local static it is built, empty, on
// first use and so does not depend on the initialisation order of other static objects.
TContactListSource& contactListSource()
{
    static TContactListSource source;
    return source;
}

}  // namespace

// The old source is moved out before the new one takes its place, so a caller can put it back
// later. An empty function removes the source.
TContactListSource InstallContactListSource(TContactListSource source)
{
    TContactListSource previous = std::move(contactListSource());
    contactListSource() = std::move(source);
    return previous;
}

// The reference is to the shared object itself: a later install changes what it shows, and it may
// be empty, so test it before calling.
const TContactListSource& ContactListSource()
{
    return contactListSource();
}

// The helpers take the address of the base class's connection, which is available because the base
// is constructed before any member.
TAdaptableDatabase::TAdaptableDatabase(TDatabaseCategory category, QObject* owner)
    : TCustomZeDatabase(owner), m_tableItemLists(std::make_unique<TFDTable>(&Connection()))
{
    SetDatabaseCategory(category);
    m_historyWriter = std::make_unique<THistoryWriter>(&Connection(), category);
    m_queryHistory = std::make_unique<TFDQuery>(&Connection());
    m_tableItemLists->SetTableName(QStringLiteral("itemlists"));
}

// Releases the helpers in a fixed order, definitions first, while the base class with the
// connection they point to still exists.
TAdaptableDatabase::~TAdaptableDatabase()
{
    m_fieldAttrs.reset();
    m_queryHistory.reset();
    m_historyWriter.reset();
    m_tableItemLists.reset();
}

void TAdaptableDatabase::Open()
{
    if (!m_applDatabase)
        throw EDeveloperError(LoadResString(rsApplDatabaseNotAssigned));
    TCustomZeDatabase::Open();
    const QString& fileName = DBFileName();
    // The last separator of any kind wins: in "C:\data\docs.db" they stand at 1, 2 and 7, so the
    // caption starts at 8, "docs.db". Without a separator cut stays -1 and the whole name is
    // taken.
    qsizetype cut = -1;
    for (const QChar separator : {u'\\', u'/', u':'})
        cut = std::max(cut, fileName.lastIndexOf(separator));
    m_caption = fileName.mid(cut + 1);
    // Registration receives this object, so it comes after the connection and the caption are
    // ready. Only EZeError is caught; other exceptions leave Open.
    try {
        m_applDatabase->RegisterDatabase(*this);
    } catch (const EZeError& e) {
        // The database works without its entry in the list of databases.
        ShowErrorMessage(QStringLiteral("TApplDatabase.RegisterDatabase\n") + e.message());
    }
    SearchLayoutFile();
    m_fieldAttrs.reset();
    m_recognitionPhrases.clear();
    m_recognitionPhrasesLoaded = false;
}

// SelectProtocol takes its parameter type from the writer, so this one call keeps writing and
// looking up record keys in the same GUID form.
void TAdaptableDatabase::GuidTypeSet()
{
    m_historyWriter->SetGuidType(GuidType());
}

void TAdaptableDatabase::Close()
{
    // The query and the table use the connection, so they are closed before the base class
    // disconnects.
    m_queryHistory->Close();
    m_tableItemLists->Close();
    TCustomZeDatabase::Close();
    m_caption.clear();
    m_recognitionPhrases.clear();
    m_fieldAttrs.reset();
}

void TAdaptableDatabase::CreateFieldAttrs()
{
    // Destroys the old list before the new one is built; the assignment alone would let both exist
    // for a moment. If loading throws, FieldAttrs() is null rather than outdated.
    m_fieldAttrs.reset();
    m_fieldAttrs = std::make_unique<TFieldAttrs>(this);
}

void TAdaptableDatabase::DBWriteProtocol(const QString& text, TJournalType type)
{
    m_historyWriter->WriteProtocol(QUuid(), text, type, true);
}

void TAdaptableDatabase::SelectProtocol(const QUuid& foreignKey)
{
    // The query object is reused for each record, so its previous result is closed before the SQL
    // and the parameter change.
    m_queryHistory->Close();
    m_queryHistory->SetSQL(QStringLiteral("SELECT * FROM %1 WHERE %2=:parGuid ORDER BY %3 DESC")
                               .arg(QStringLiteral("history"), QStringLiteral("fkguid"), QStringLiteral("createdate")));
    TFDParam& param = m_queryHistory->ParamByName(QStringLiteral("parGuid"));
    param.SetDataType(m_historyWriter->GuidType());
    param.SetValue(GuidToText(foreignKey));
    m_queryHistory->Open();
}

void TAdaptableDatabase::SelectProtocol(int foreignKey)
{
    SelectProtocol(DocIDToGuid(foreignKey));
}

QString TAdaptableDatabase::CreateSearchStrForField(const TField* field, const QString& text, bool ignoreFalseBoolean,
                                                    bool addAnd)
{
    if (!field)
        return {};
    const bool multiSelect = m_fieldAttrs && m_fieldAttrs->IsMultiSelectField(field->FieldName());
    QString condition = FormatSearchStrForField(*this, *field, text, multiSelect, ignoreFalseBoolean);
    // An empty condition gets no " AND ", so results can simply be joined. The " AND " after the
    // last condition is left for the caller to deal with.
    if (addAnd && !condition.isEmpty())
        condition += QStringLiteral(" AND ");
    return condition;
}

bool TAdaptableDatabase::UpdatePickListsFromRecord(TDataSet& dataSet)
{
    bool added = false;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        const QString text = field.AsString();
        if (text.isEmpty() || !m_fieldAttrs)
            continue;
        TFieldAttr* attr = m_fieldAttrs->GetDBFieldByName(field.FieldName());
        // PickListAddItem changes the list, so it stands last in the chain and runs only for a
        // defined field with UpdateList set.
        if (attr && attr->UpdateList && attr->PickListAddItem(text, true, nullptr, false))
            added = true;
    }
    return added;
}

// The result points into the field's definition and becomes invalid when the definitions are
// dropped by Open, Close or CreateFieldAttrs. extendedItems is set on both paths.
TPickItems* TAdaptableDatabase::GetPickListItems(const QString& fieldName, bool& extendedItems)
{
    TFieldAttr* field = m_fieldAttrs ? m_fieldAttrs->GetDBFieldByName(fieldName) : nullptr;
    if (!field) {
        extendedItems = false;
        WriteErrorLog(QStringLiteral("TAdaptableDatabase.GetPickListItems: ")
                      + SafeFormat(LoadResString(rsDbFieldNotFound), {fieldName}));
        return nullptr;
    }
    extendedItems = field->ExtendedItems;
    return &field->PickItems;
}

// Stops at the first positive status: with 0, 2 and 5 in definition order it returns 2. color is
// written only on such a hit, so the caller presets it.
int TAdaptableDatabase::CurrRecordHighestPickItemExStatus(TColor& color)
{
    TDataSet* record = CurrentRecordDataSet();
    if (!record || !m_fieldAttrs)
        return 0;
    for (int i = 0; i < m_fieldAttrs->Count(); ++i) {
        const TFieldAttr& attr = m_fieldAttrs->Items(i);
        if (!attr.ExtendedItems)
            continue;
        // A definition need not have a column in the current dataset; such a field is skipped.
        const TField* field = record->FindField(attr.FieldName);
        if (!field)
            continue;
        const TPickItemEx* item = attr.GetPickItemEx(field->AsString());
        if (item && item->Status > 0) {
            color = item->BackColor;
            return item->Status;
        }
    }
    return 0;
}

// The table name must have been set with SetFieldAttrsTableName before. The key on "fieldname"
// allows one definition per field.
void TAdaptableDatabase::CreateFieldAttrsTable()
{
    Connection().ExecSQL(
        createTableSql(FullyQualifiedTableName(m_fieldAttrsTableName), kFieldTableColumns, "fieldname", DBDriver()));
}

void TAdaptableDatabase::CreateItemListsTable()
{
    Connection().ExecSQL(
        createTableSql(FullyQualifiedTableName(QStringLiteral("itemlists")), kItemListsColumns, "itmname", DBDriver()));
}

// Only the value is bound as a parameter. The names become part of the statement as given and,
// unlike in the create methods, are not qualified here.
void TAdaptableDatabase::DeleteRowsByIntKey(const QString& tableName, const QString& columnName, int value)
{
    Connection().ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2=:parInt").arg(tableName, columnName), {value});
}

// False means that no handler is set and expanded is untouched; true says only that the handler
// ran.
bool TAdaptableDatabase::ExpandFieldMacros(const QString& value, QString& expanded)
{
    if (!OnConvertCmdStr)
        return false;
    OnConvertCmdStr(this, value, expanded);
    return true;
}

// During an import only OnConvertDataStr counts: if it is unset the text stays unexpanded, with no
// fallback to the macro handler.
bool TAdaptableDatabase::ExpandRecordText(const QString& value, QString& expanded)
{
    if (!DBImportRunning())
        return ExpandFieldMacros(value, expanded);
    if (!OnConvertDataStr)
        return false;
    OnConvertDataStr(this, value, expanded);
    return true;
}

void TAdaptableDatabase::FieldPickListChanged(TFieldAttr* field)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (AfterPickListChanged)
        AfterPickListChanged(this, field);
}

}  // namespace zv
