#include "database/field_attrs.h"

#include <QFileInfo>
#include <QLocale>
#include <QVariant>

#include "database/dataaccess/data_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/db_driver.h"
#include "foundation/exceptions.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsFieldListBadFormat, "Format \"%s\" ungültig oder nicht kompatibel mit Argument");
ZV_RESTEXT(rsFieldListFieldError, "Feld \"%s\": %s");

const QString kColumns = QStringLiteral(
    "fieldname,caption,allowempty,uniqueval,showinsearchmenu,editstyle,styleex,updatelist,filepath,multiselect,"
    "globallist,valnew,valedit,zecase,secvisible,seceditable,comment");
const QString kParams = QStringLiteral(
    ":parFieldName,:parCaption,:parAllowEmpty,:parUniqueVal,:parShowMenu,:parEditStyle,:parStyleEx,"
    ":parUpdateList,:parSyntax,:parMultiSelect,:parGlobalList,:parValNew,:parValEdit,:parCharCase,"
    ":parSecureVisible,:parSecureEditable,:parComment");

QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

QString asciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

bool isDateTimeField(const TField& field)
{
    return field.DataType() == ftDateTime || field.DataType() == ftTimeStamp;
}

bool isTextField(const TField& field)
{
    switch (field.DataType()) {
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo: return true;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar: return field.Size() > 1;
    default: return false;
    }
}

}  // namespace

TFieldAttrs::TFieldAttrs(TFieldAttrsOwner* owner) : m_owner(owner)
{
    LoadFromDBTable();
}

TFieldAttrs::~TFieldAttrs() = default;

TFieldAttr& TFieldAttrs::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EZeError(SafeFormat(LoadResString(rsPickListIndexOutOfRange), {index}));
    return *m_fields[static_cast<size_t>(index)];
}

int TFieldAttrs::GetDBFieldIndex(const QString& fieldName) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TFieldAttr* TFieldAttrs::GetDBFieldByName(const QString& fieldName) const
{
    const int index = GetDBFieldIndex(fieldName);
    return index < 0 ? nullptr : m_fields[static_cast<size_t>(index)].get();
}

TFieldAttr* TFieldAttrs::GetDBFieldByNameOrCaption(const QString& fieldNameOrCaption) const
{
    if (TFieldAttr* field = GetDBFieldByName(fieldNameOrCaption))
        return field;
    const QString wanted = asciiLower(fieldNameOrCaption);
    for (const auto& field : m_fields) {
        if (asciiLower(field->GetCaption()) == wanted)
            return field.get();
    }
    return nullptr;
}

QString TFieldAttrs::GetDBFieldCaption(const QString& fieldName) const
{
    const TFieldAttr* field = GetDBFieldByName(fieldName);
    return field ? field->GetCaption() : fieldName;
}

void TFieldAttrs::GetFieldListFmt(QStringList& list, const QString& format, bool ignoreVisible) const
{
    list.clear();
    for (const auto& field : m_fields) {
        if (!ignoreVisible && !field->Visible())
            continue;
        QString line;
        if (!TryFormat(format, {field->FieldName, field->GetCaption()}, line))
            throw EZeError(SafeFormat(LoadResString(rsFieldListBadFormat), {format}));
        list.append(line);
    }
}

bool TFieldAttrs::IsMultiSelectField(const QString& fieldName) const
{
    const TFieldAttr* field = GetDBFieldByName(fieldName);
    return field && field->MultiSelect;
}

void TFieldAttrs::LoadFromDBTable()
{
    m_fieldNames.clear();
    m_fields.clear();
    m_projectField = nullptr;
    TFDQuery query(&m_owner->FieldAttrsConnection());
    query.Open(QStringLiteral("SELECT * FROM ") + m_owner->FieldAttrsTableName());
    for (query.First(); !query.Eof(); query.Next()) {
        TFieldDefValues v;
        v.FieldName = query.FieldByName(QStringLiteral("fieldname")).AsString();
        v.Caption = query.FieldByName(QStringLiteral("caption")).AsString();
        v.Syntax = query.FieldByName(QStringLiteral("filepath")).AsString();
        v.Comment = query.FieldByName(QStringLiteral("comment")).AsString();
        v.AllowEmpty = query.FieldByName(QStringLiteral("allowempty")).AsBoolean();
        v.ShowInSearchMenu = query.FieldByName(QStringLiteral("showinsearchmenu")).AsBoolean();
        v.UniqueVal = query.FieldByName(QStringLiteral("uniqueval")).AsBoolean();
        const int style = query.FieldByName(QStringLiteral("editstyle")).AsInteger();
        v.EditStyle = style >= dbesEdit && style <= dbesCalcEdit ? static_cast<TDbEditStyle>(style) : dbesEdit;
        v.StyleEx = query.FieldByName(QStringLiteral("styleex")).AsString();
        v.MultiSelect = query.FieldByName(QStringLiteral("multiselect")).AsBoolean();
        v.UpdateList = query.FieldByName(QStringLiteral("updatelist")).AsBoolean();
        v.GlobalList = query.FieldByName(QStringLiteral("globallist")).AsBoolean();
        v.ValNew = query.FieldByName(QStringLiteral("valnew")).AsString();
        v.ValEdit = query.FieldByName(QStringLiteral("valedit")).AsString();
        v.SecureVisible = query.FieldByName(QStringLiteral("secvisible")).AsString();
        v.SecureEditable = query.FieldByName(QStringLiteral("seceditable")).AsString();
        v.CharCase = query.FieldByName(QStringLiteral("zecase")).AsInteger();
        TFieldAttr& field = AddDBField(v, nullptr);
        if (field.FieldName == u"project")
            m_projectField = &field;
    }
}

TFieldAttr& TFieldAttrs::AddDBField(const TFieldDefValues& values, TFDConnection* addToFldTable,
                                    TStringListSortOrder sortOrder)
{
    Q_UNUSED(sortOrder);  // definitions always start in ascending order
    TFieldDefValues v = values;
    v.FieldName = QLocale().toLower(v.FieldName);
    v.Caption = StandardCaptionToken(v.Caption);
    auto field = std::make_unique<TFieldAttr>(m_owner, m_nextFieldID, v.FieldName, v.Caption, v.Syntax, v.Comment,
                                              v.AllowEmpty, v.ShowInSearchMenu, v.MultiSelect, v.UpdateList,
                                              v.GlobalList, v.UniqueVal, v.EditStyle, v.StyleEx, v.ValNew, v.ValEdit,
                                              v.SecureVisible, v.SecureEditable, v.CharCase, slsoAscend);
    TFieldAttr& added = *field;
    m_fields.push_back(std::move(field));
    m_fieldNames.append(v.FieldName);
    ++m_nextFieldID;
    if (addToFldTable)
        WriteFieldDefRecord(*addToFldTable, m_owner->FieldAttrsTableName(), {}, v);
    return added;
}

void TFieldAttrs::EditDBField(int objIndex, const TFieldDefValues& values, TFDConnection* editInFldTable)
{
    TFieldDefValues v = values;
    v.FieldName = QLocale().toLower(v.FieldName);
    v.Caption = StandardCaptionToken(v.Caption);
    TFieldAttr& field = Items(objIndex);
    const bool switching = v.GlobalList != field.IsGlobalList;
    if (switching && field.HasEditablePickList())
        field.SavePickItems();

    field.Name = QStringLiteral("ZeDBField_") + v.FieldName;
    const QString oldName = field.FieldName;
    field.FieldName = v.FieldName;
    field.m_caption = v.Caption;
    field.Comment = v.Comment;
    field.AllowEmpty = v.AllowEmpty;
    field.ShowInSearchMenu = v.ShowInSearchMenu;
    field.UniqueVal = v.UniqueVal;
    field.EditStyle = v.EditStyle;
    field.StyleEx = v.StyleEx;
    field.MultiSelect = v.MultiSelect;
    field.UpdateList = v.UpdateList;
    field.Syntax = v.Syntax;
    field.IsGlobalList = v.GlobalList;
    field.ValNew = v.ValNew;
    field.ValEdit = v.ValEdit;
    field.m_charCase = CharCaseFromOrdinal(v.CharCase);
    field.m_secureVisible = v.SecureVisible;
    field.m_secureEditable = v.SecureEditable;

    if (switching && field.HasEditablePickList()) {
        // The list's store now carries the field's new name; the old store keeps its content.
        try {
            switchListStore(field);
        } catch (const EZeError& e) {
            ShowErrorMessage(LoadResString(rsFieldListSwitchFailed) + u'\n' + e.message());
        }
    }
    m_fieldNames[objIndex] = v.FieldName;
    if (editInFldTable)
        WriteFieldDefRecord(*editInFldTable, m_owner->FieldAttrsTableName(), oldName, v);
    if (oldName.compare(v.FieldName, Qt::CaseInsensitive) != 0)
        renameInLayoutFile(oldName, v.FieldName);
}

void TFieldAttrs::switchListStore(TFieldAttr& field)
{
    if (field.IsGlobalList) {
        const QFileInfo file(field.GlobalListFileName());
        if (file.exists() && file.size() > 0)
            field.LoadPickItems();
        else
            field.SavePickItems();
        return;
    }
    // The table's row wins when it holds a list.
    if (!field.readStoredLines().isEmpty())
        field.LoadPickItems();
    else
        field.SavePickItems();
}

void TFieldAttrs::renameInLayoutFile(const QString& oldName, const QString& newName)
{
    const QString fileName = m_owner->LayoutFileName();
    // A database without panel layout has nothing to rename.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    QString text;
    bool ok = LoadTextFromFile(fileName, text);
    if (ok) {
        text.replace(QStringLiteral(",Doc,%1,").arg(oldName), QStringLiteral(",Doc,%1,").arg(newName),
                     Qt::CaseInsensitive);
        MakeTildeBackup(fileName, false);
        try {
            WriteAnsiStringToFile(QByteArray("\xEF\xBB\xBF") + text.toUtf8(), fileName, true);
        } catch (const EZeError&) {
            ok = false;
        }
    }
    if (!ok)
        ShowErrorMessageFmt(LoadResString(rsFieldListLayoutUpdateFailed), {fileName});
}

void TFieldAttrs::DeleteDBField(const QString& fieldName, bool deleteFromDB)
{
    const QString name = QLocale().toLower(fieldName);
    const int index = GetDBFieldIndex(name);
    if (index >= 0) {
        if (m_fields[static_cast<size_t>(index)].get() == m_projectField)
            m_projectField = nullptr;
        m_fields.erase(m_fields.begin() + index);
        m_fieldNames.removeAt(index);
    }
    if (!deleteFromDB)
        return;
    const QString table = m_owner->FieldAttrsTableName();
    try {
        TFDConnection& connection = m_owner->FieldAttrsConnection();
        connection.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE fieldname=:parFieldName").arg(table), {name});
        const QString itemLists = m_owner->FieldAttrsQualifiedTableName(QStringLiteral("itemlists"));
        const int rows =
            connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE {lcase(itmname)}=:parName").arg(itemLists),
                                     {name})
                .toInt();
        if (rows > 0 && ConfirmDelete(nullptr, LoadResString(rsFieldListDeletePickList), TMsgDlgType::mtConfirmation, 0, true))
            connection.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE {lcase(itmname)}=:parName").arg(itemLists), {name});
    } catch (const EZeError&) {
        WriteErrorLog(QStringLiteral("Error deleting from ") + table + QStringLiteral(" or ITEMLISTS"));
    }
}

TFieldDefValues StandardFieldDefValues(const TStandardFieldDef& row)
{
    const QString nobody = QStringLiteral("(Nobody)");
    TFieldDefValues v;
    v.FieldName = QLatin1String(row.fieldName);
    v.Caption = QString::fromUtf8(row.caption);
    v.EditStyle = row.editStyle;
    v.AllowEmpty = row.allowEmpty;
    v.ShowInSearchMenu = row.showInSearchMenu;
    v.UniqueVal = row.uniqueVal;
    v.UpdateList = row.updateList;
    v.GlobalList = row.globalList;
    v.SecureVisible = row.hidden ? nobody : QString();
    v.SecureEditable = row.readOnly ? nobody : QString();
    v.ValNew = QString::fromUtf8(row.valNew);
    v.Syntax = QString::fromUtf8(row.syntax);
    return v;
}

void TFieldAttrs::WriteFieldDefRecord(TFDConnection& connection, const QString& tableName, const QString& oldFieldName,
                                      const TFieldDefValues& values)
{
    const QString fieldName = QLocale().toLower(values.FieldName);
    const QString oldName = oldFieldName.isEmpty() ? fieldName : QLocale().toLower(oldFieldName);
    const int rows = connection
                         .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE {lcase(fieldname)}=:parOldFieldName")
                                            .arg(tableName),
                                        {oldName})
                         .toInt();
    QVariantList args{fieldName,
                      values.Caption,
                      flag(values.AllowEmpty),
                      flag(values.UniqueVal),
                      flag(values.ShowInSearchMenu),
                      static_cast<int>(values.EditStyle),
                      values.StyleEx,
                      flag(values.UpdateList),
                      values.Syntax,
                      flag(values.MultiSelect),
                      flag(values.GlobalList),
                      values.ValNew,
                      values.ValEdit,
                      values.CharCase,
                      values.SecureVisible,
                      values.SecureEditable,
                      values.Comment};
    if (rows == 0) {
        connection.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableName, kColumns, kParams), args);
        return;
    }
    const QStringList columns = kColumns.split(u',');
    const QStringList params = kParams.split(u',');
    QStringList assignments;
    for (int i = 0; i < columns.size(); ++i)
        assignments.append(columns.at(i) + u'=' + params.at(i));
    args.append(oldName);
    connection.ExecSQL(QStringLiteral("UPDATE %1 SET %2 WHERE {lcase(fieldname)}=:parOldFieldName")
                           .arg(tableName, assignments.join(u',')),
                       args);
}

void TFieldAttrs::SaveToDBTable(TFDConnection& connection, bool raiseErrors)
{
    // The connection may belong to another database than the owner: the table is the owner's,
    // qualified for the connection's engine.
    const QString table =
        FullyQualifiedTableName(m_owner->FieldAttrsTableName(), DriverFromEngine(connection.Engine()));
    QString current;
    try {
        WaitCursor wait;
        connection.StartTransaction();
        connection.ExecSQL(QStringLiteral("DELETE FROM ") + table);
        for (const auto& field : m_fields) {
            current = field->FieldName;
            TFieldDefValues v;
            v.FieldName = field->FieldName;
            v.Caption = field->StoredCaption();
            v.Syntax = field->Syntax;
            v.Comment = field->Comment;
            v.AllowEmpty = field->AllowEmpty;
            v.ShowInSearchMenu = field->ShowInSearchMenu;
            v.UniqueVal = field->UniqueVal;
            v.EditStyle = field->EditStyle;
            v.StyleEx = field->StyleEx;
            v.MultiSelect = field->MultiSelect;
            v.UpdateList = field->UpdateList;
            v.GlobalList = field->IsGlobalList;
            v.ValNew = field->ValNew;
            v.ValEdit = field->ValEdit;
            v.SecureVisible = field->SecureVisibleValue();
            v.SecureEditable = field->SecureEditableValue();
            v.CharCase = field->CharCase();
            WriteFieldDefRecord(connection, table, {}, v);
        }
        connection.Commit();
    } catch (const EZeError& e) {
        if (connection.InTransaction())
            connection.Rollback();
        const QString text = SafeFormat(LoadResString(rsFieldListSaveFailed), {current, table})
                             + QStringLiteral("(Pos 1)\n") + e.message();
        if (raiseErrors)
            throw EZeError(text);
        ShowErrorMessage(text);
    }
}

void TFieldAttrs::SetDefaultValues(TDataSet& dataSet, bool isNew)
{
    QStringList errors;
    for (const auto& fieldAttr : m_fields) {
        try {
            TField* field = dataSet.FindField(fieldAttr->FieldName);
            if (!field) {
                if (fieldAttr->FieldName.compare(u"contenttext", Qt::CaseInsensitive) != 0) {
                    WriteErrorLog(QStringLiteral("TFieldAttrs.SetDefaultValues: Eintrag \"docfld.") + fieldAttr->FieldName
                                  + QStringLiteral("\" in document nicht gefunden."));
                }
                continue;
            }
            bool hasValue = false;
            bool ownText = false;
            QString value;
            if (!fieldAttr->ValEdit.isEmpty()) {
                value = fieldAttr->ValEdit;
                hasValue = true;
            } else if (isNew) {
                value = field->AsString();
                ownText = !value.isEmpty();
                if (!ownText)
                    value = fieldAttr->ValNew;
                hasValue = true;
            }
            // A binary field's text is its bytes decoded, so a "{" in a picture is no macro:
            // only the texts of the other fields are expanded.
            QString expanded;
            if (hasValue && !IsBlobType(field->DataType()) && value.contains(u'{')
                && (ownText ? m_owner->ExpandRecordText(value, expanded)
                            : m_owner->ExpandFieldMacros(value, expanded))) {
                ownText = ownText && expanded == value;
                value = expanded;
            }
            // A field whose value is its own text is left alone: writing the text back would
            // turn the bytes of a picture or any other binary value into UTF-8.
            if (hasValue && !ownText) {
                if (isDateTimeField(*field)) {
                    if (!value.isEmpty())
                        field->SetAsString(value);
                } else {
                    field->SetAsString(value);
                }
            }
            if (isTextField(*field)) {
                if (fieldAttr->CharCase() == ecUpperCase)
                    field->SetAsString(QLocale().toUpper(field->AsString()));
                else if (fieldAttr->CharCase() == ecLowerCase)
                    field->SetAsString(QLocale().toLower(field->AsString()));
            }
        } catch (const EAbort&) {
            throw;
        } catch (const EZeError& e) {
            errors.append(SafeFormat(LoadResString(rsFieldListFieldError), {fieldAttr->FieldName, e.message()}));
        }
    }
    if (!errors.isEmpty())
        ShowErrorMessage(LoadResString(rsFieldListDefaultsFailed) + u'\n' + errors.join(u'\n'), {}, 8004);
}

void TFieldAttrs::LoadPickListItems()
{
    for (const auto& field : m_fields) {
        if (field->HasEditablePickList())
            field->LoadPickItems();
    }
}

void TFieldAttrs::UpdateFileListPickItems()
{
    for (const auto& field : m_fields) {
        if (field->EditStyle == dbesMacroFileList)
            field->LoadPickItems();
    }
}

}  // namespace zv
