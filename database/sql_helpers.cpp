#include "database/sql_helpers.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <QLocale>
#include <QRegularExpression>

#include "database/dataaccess/sql_preprocessor.h"
#include "database/sql_clauses.h"
#include "foundation/sql_quote_char.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The values a whole-number field type can hold.
struct IntegerRange {
    TFieldType type;
    qint64 min;
    qint64 max;
};

constexpr std::array<IntegerRange, 8> kIntegerRanges{{
    {ftSmallint, -32768, 32767},
    {ftWord, 0, 65535},
    {ftInteger, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()},
    {ftAutoInc, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()},
    {ftLargeint, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
    {ftLongWord, 0, std::numeric_limits<quint32>::max()},
    {ftShortint, -128, 127},
    {ftByte, 0, 255},
}};

// A field that takes any text as input (every field but the numeric ones).
bool takesText(TFieldType type)
{
    return !IsIntegerType(type) && !IsFloatType(type);
}

// The value as a number of the field's type; nothing when it is none.
std::optional<QVariant> parseNumber(TFieldType type, const QString& value)
{
    const QString s = value.trimmed();
    bool ok = false;
    if (IsIntegerType(type)) {
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        for (const IntegerRange& r : kIntegerRanges) {
            if (r.type == type)
                return n >= r.min && n <= r.max ? std::optional<QVariant>(n) : std::nullopt;
        }
        return QVariant(n);
    }
    double d = s.toDouble(&ok);
    if (!ok)
        d = QLocale().toDouble(s, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return QVariant(d);
}

struct ConditionParts {
    bool like = false;
    QVariant value;  // escaped text, or the number
};

ConditionParts conditionParts(const TField& field, const QString& value, TDBDriver driver)
{
    ConditionParts parts;
    if (takesText(field.DataType())) {
        parts.like = value.contains(u'_') || value.contains(u'%');
        QString text = value;
        EscapeSqlLiteral(text, parts.like, driver);
        parts.value = text;
        return parts;
    }
    const std::optional<QVariant> number = parseNumber(field.DataType(), value);
    if (!number)
        throw EZeError(SafeFormat(LoadResString(rsSqlValueNoNumber), {value, field.FieldName()}));
    parts.value = *number;
    return parts;
}

struct OemReplacement {
    char16_t found;
    char16_t replacement;
};

constexpr std::array<OemReplacement, 8> kOemUmlauts{{
    {0x201E, u'ä'},
    {0x201D, u'ö'},
    {0x0081, u'ü'},
    {0x017D, u'Ä'},
    {0x2122, u'Ö'},
    {0x0161, u'Ü'},
    {0x00E1, u'ß'},
    {0x009D, u'Ø'},
}};

QRegularExpression maskExpression(const QString& mask)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                              QRegularExpression::CaseInsensitiveOption);
}

// The statement that lists the tables, views and synonyms of the connection's own scope;
// empty where the data-access layer's list must do.
QString tableListSql(TDBDriver driver)
{
    switch (driver) {
    case dbdSQLite:
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    case dbdMySQL:
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = DATABASE() ORDER BY table_name");
    case dbdFBSrv:
        return QStringLiteral("SELECT TRIM(rdb$relation_name) FROM rdb$relations "
                              "WHERE COALESCE(rdb$system_flag, 0) = 0 ORDER BY 1");
    case dbdMSSQL:
        return QStringLiteral("SELECT table_schema + '.' + table_name FROM information_schema.tables "
                              "UNION SELECT SCHEMA_NAME(schema_id) + '.' + name FROM sys.synonyms ORDER BY 1");
    case dbdUnknown:
    case dbdAccess:
    case dbdOther:
        return {};
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------- literals

QString QuotedSqlStr(const QString& text, TDBDriver driver)
{
    const QChar quote = SqlQuoteChar();
    QString s = text;
    s.replace(quote, QString(2, quote));
    if (driver == dbdMySQL)
        s.replace(u'\\', QStringLiteral("\\\\"));
    return quote + s + quote;
}

QString LikeLiteral(const QString& text, TDBDriver driver)
{
    QString pattern;
    pattern.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_' || (c == u'[' && driver == dbdMSSQL))
            pattern += u'!';
        pattern += c;
    }
    return pattern;
}

void EscapeSqlLiteral(QString& text, bool isLike, TDBDriver driver)
{
    if (!isLike)
        return;
    // "&" stands for any one character, as the old search masks had it; "& " is kept as an
    // ampersand between words.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == u'&' && (i + 1 == text.size() || text.at(i + 1) != u' '))
            text[i] = u'_';
    }
    // Only SQL Server reads brackets in LIKE patterns as character sets.
    if (driver == dbdMSSQL)
        text.replace(u'[', QStringLiteral("[[]")).replace(u'^', QStringLiteral("[^]"));
    if (driver == dbdMySQL)
        text.replace(u'\\', QStringLiteral("\\\\"));
}

TFieldCondition BuildFieldConditionParam(const TField& field, const QString& value, TDBDriver driver)
{
    const ConditionParts parts = conditionParts(field, value, driver);
    TFieldCondition condition;
    condition.paramName = QStringLiteral("par") + field.FieldName();
    condition.text = field.FieldName() + (parts.like ? QStringLiteral(" LIKE :") : QStringLiteral("=:"))
                     + condition.paramName;
    condition.value = parts.value;
    condition.dataType = field.DataType();
    return condition;
}

QString BuildFieldCondition(const TField& field, const QString& value, TDBDriver driver)
{
    const ConditionParts parts = conditionParts(field, value, driver);
    if (!takesText(field.DataType())) {
        const QString number = parts.value.typeId() == QMetaType::Double
                                   ? QLocale::c().toString(parts.value.toDouble(), 'g',
                                                           QLocale::FloatingPointShortest)
                                   : QString::number(parts.value.toLongLong());
        return field.FieldName() + u'=' + number;
    }
    const QString literal = QuotedSqlStr(parts.value.toString(), driver);
    return field.FieldName() + (parts.like ? QStringLiteral(" LIKE ") : QStringLiteral("=")) + literal;
}

QString BoolToSqlFlag(bool value, bool quote)
{
    const QString flag = value ? QStringLiteral("T") : QStringLiteral("F");
    return quote ? QuotedSqlStr(flag, dbdUnknown) : flag;
}

QString SqlDateLiteral(const QDateTime& value)
{
    return QStringLiteral("{d ") + value.date().toString(u"yyyy-MM-dd") + u'}';
}

// ---------------------------------------------------------------- fields

QDateTime FieldAsDateTimeDef(const TField* field, const QDateTime& defaultValue)
{
    return field ? field->AsDateTime() : defaultValue;
}

bool FieldIsEmpty(const TField* field)
{
    if (!field)
        return false;
    try {
        return field->IsNull() || field->AsString().isEmpty()
               || (IsNumericField(*field) && field->AsLargeInt() == 0);
    } catch (const std::exception&) {
        return true;
    }
}

bool IsTextField(const TField& field)
{
    const TFieldType t = field.DataType();
    return IsMemoField(field) || ((t == ftString || t == ftWideString) && field.Size() > 1);
}

bool IsFlagField(const TField& field)
{
    const TFieldType t = field.DataType();
    return (t == ftString || t == ftWideString) && field.Size() == 1;
}

bool IsMemoField(const TField& field)
{
    const TFieldType t = field.DataType();
    return t == ftMemo || t == ftFmtMemo || t == ftWideMemo;
}

bool IsDateOrTimeField(const TField& field)
{
    const TFieldType t = field.DataType();
    return t == ftDate || t == ftTime || IsDateTimeField(field);
}

bool IsDateTimeField(const TField& field)
{
    const TFieldType t = field.DataType();
    return t == ftDateTime || t == ftTimeStamp || t == ftTimeStampOffset;
}

bool IsNumericField(const TField& field, bool withDateTime)
{
    switch (field.DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftSingle:
        return true;
    default:
        return withDateTime && IsDateOrTimeField(field);
    }
}

// ---------------------------------------------------------------- datasets

void LogValuesToBeCut(TDataSet& dataSet, const QString& table)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        if (IsStringType(field.DataType()) && !IsMemoType(field.DataType()) && field.Size() > 0 &&
            field.AsString().size() > field.Size())
            WriteErrorLogFmt(LoadResString(rsValueCut), {table, field.FieldName(), field.AsString()});
    }
}

int TruncateStringFields(TDataSet& dataSet, QStringList* list)
{
    int cut = 0;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        if (field.DataType() != ftString && field.DataType() != ftWideString)
            continue;
        const QString text = field.AsString();
        if (field.Size() <= 0 || text.size() <= field.Size())
            continue;
        const QString shortened = text.left(field.Size());
        field.SetAsString(shortened);
        if (list)
            list->append(text + u'=' + shortened);
        ++cut;
    }
    return cut;
}

bool LocateNoRaise(TDataSet& dataSet, const QString& keyFields, const QVariant& keyValues)
{
    try {
        return dataSet.Locate(keyFields, keyValues, loCaseInsensitive);
    } catch (const std::exception&) {
        return false;
    }
}

QString OemUmlautsToAnsi(const QString& text)
{
    QString s = text;
    for (const OemReplacement& r : kOemUmlauts)
        s.replace(QChar(r.found), QChar(r.replacement));
    return s;
}

void SetQueryFilter(TDataSet& dataSet, const QString& filter)
{
    dataSet.SetFiltered(false);
    dataSet.SetFilter(filter);
    if (!filter.isEmpty())
        dataSet.SetFiltered(true);
}

QString GetFieldListText(TDataSet& dataSet, const QString& what, const QString& typeMask,
                         const QString& nameMask, const QString& separator)
{
    const bool allTypes = typeMask == u"*";
    const bool allNames = nameMask == u"*";
    const QRegularExpression typeExpr = maskExpression(allTypes ? QStringLiteral("*") : typeMask);
    const QRegularExpression nameExpr = maskExpression(allNames ? QStringLiteral("*") : nameMask);
    QString result;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        const QString typeName = QString::fromLatin1(FieldTypeName(field.DataType()));
        if (!allTypes && !typeExpr.match(typeName).hasMatch())
            continue;
        if (!allNames && !nameExpr.match(field.FieldName()).hasMatch())
            continue;
        if (!result.isEmpty())
            result += separator;
        if (what.compare(u"FieldName", Qt::CaseInsensitive) == 0)
            result += field.FieldName();
        else if (what.compare(u"DataType", Qt::CaseInsensitive) == 0)
            result += typeName;
        else if (what.compare(u"Size", Qt::CaseInsensitive) == 0)
            result += QString::number(field.Size());
    }
    return result;
}

// ---------------------------------------------------------------- counts

int GetTableRecordCount(const QString& table, const QString& condition, TFDConnection& connection)
{
    return connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + u' ' + condition).toInt();
}

int GetQueryRecordCount(TFDQuery& query, const QString& table)
{
    try {
        if (!query.Connection())
            return -1;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table + u' ' + GetSqlTailFromWhere(query.SQL());
        // The tail keeps the query's parameter markers: they count with the query's values.
        QVariantList values;
        for (const QString& name : SqlParamNames(sql))
            values << ParamBindValue(query.ParamByName(name));
        return query.Connection()->ExecSQLScalar(sql, values).toInt();
    } catch (const std::exception&) {
        return -1;
    }
}

int CountRecordsByKey(TFDConnection& connection, const QString& table, const QStringList& keyFields,
                      const QVariantList& keyValues)
{
    try {
        if (keyFields.size() != keyValues.size())
            return -1;
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
        QStringList conditions;
        for (const QString& field : keyFields)
            conditions << field + QStringLiteral("=:par") + field;
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        return connection.ExecSQLScalar(sql, keyValues).toInt();
    } catch (const std::exception&) {
        return -1;
    }
}

// ---------------------------------------------------------------- names

QStringList GetTableAndViewNames(TFDConnection& connection)
{
    const QString sql = tableListSql(DriverFromDriverName(connection.DriverName()));
    if (sql.isEmpty())
        return connection.GetTableNames();
    QStringList names;
    TFDQuery query(&connection);
    query.Open(sql);
    for (; !query.Eof(); query.Next())
        names << query.Fields(0).AsString();
    return names;
}

QString SelectTableName(TFDConnection& connection)
{
    const QStringList names = GetTableAndViewNames(connection);
    QString choice = names.size() == 1 ? names.first() : QString();
    if (!SelectStringFromList(names, LoadResString(rsSelectTableCaption), choice, false, false))
        return {};
    return choice;
}

bool IsValidSqlName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace zv
