/*
 * Turns what database engines deliver into the layer's own terms: a display name per engine, a
 * field type and size from a declared column type, and a value in the stored form of such a type.
 * Type lookup goes through a cache per thread in front of the keyword parser. Value conversion
 * branches on the field type first and on the variant's own type second. Integer, float, date-time
 * and GUID values that do not convert come back unchanged.
 */
#include "database/dataaccess/engine_backend.h"

#include <QRegularExpression>
#include <QUuid>

#include "database/dataaccess/text_memo.h"

namespace zv::da {

QString EngineName(TFDEngine engine)
{
    switch (engine) {
    case TFDEngine::SQLite: return QStringLiteral("SQLite");
    case TFDEngine::MySQL: return QStringLiteral("MySQL");
    case TFDEngine::Firebird: return QStringLiteral("Firebird");
    case TFDEngine::MSSQL: return QStringLiteral("SQL Server");
    case TFDEngine::MSAccess: return QStringLiteral("Microsoft Access");
    case TFDEngine::Unknown: break;
    }
    return QStringLiteral("?");
}

namespace {

struct DeclType {
    TFieldType type;
    int size;
};

DeclType fieldTypeFromDecl(const QString& declaredType);

}  // namespace

TFieldType FieldTypeFromDecl(const QString& declaredType, int* size)
{
    // Every open describes its columns: the few declared types of a database are read once.
    thread_local QHash<QString, DeclType> cache;
    // The key is the text as declared, before trimming and upper-casing, so "int" and "INT" are
    // two entries with the same result.
    const DeclType t = MemoByText(cache, declaredType, [&] { return fieldTypeFromDecl(declaredType); });
    if (size)
        *size = t.size;
    return t.type;
}

namespace {

DeclType fieldTypeFromDecl(const QString& declaredType)
{
    // Takes the first number after a parenthesis only: "DECIMAL(10,2)" gives 10, which the float
    // branch then sets back to 0.
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const QString d = declaredType.trimmed().toUpper();
    int n = 0;
    if (const auto m = sizeRe.match(d); m.hasMatch())
        n = m.captured(1).toInt();
    auto has = [&](const char16_t* word) { return d.contains(QStringView(word)); };
    // The words are searched anywhere in the text, so the order decides: DATETIME must come before
    // DATE and TIME, BIGINT and SMALLINT before INT. "VARCHAR(30)" becomes ftWideString with size
    // 30, while "TEXT" without a size becomes ftWideMemo.
    TFieldType t = ftUnknown;
    // A GUID is kept as braced text: 36 characters and two braces, whatever size was declared.
    if (has(u"GUID") || has(u"UNIQUEIDENTIFIER"))
        t = ftGuid, n = 38;
    else if (has(u"DATETIME") || has(u"TIMESTAMP"))
        t = ftDateTime, n = 0;
    else if (has(u"DATE"))
        t = ftDate, n = 0;
    else if (has(u"TIME"))
        t = ftTime, n = 0;
    else if (has(u"BIGINT") || has(u"INT64") || has(u"LARGEINT"))
        t = ftLargeint, n = 0;
    else if (has(u"SMALLINT") || has(u"TINYINT"))
        t = ftSmallint, n = 0;
    else if (has(u"INT") || has(u"COUNTER"))
        t = ftInteger, n = 0;
    else if (has(u"CHAR") || has(u"TEXT") || has(u"CLOB") || has(u"MEMO") || has(u"STRING"))
        t = n > 0 && !has(u"LONGTEXT") && !has(u"MEDIUMTEXT") ? ftWideString : ftWideMemo;
    else if (has(u"BLOB") || has(u"IMAGE") || has(u"BINARY") || has(u"GRAPHIC"))
        t = ftBlob, n = 0;
    else if (has(u"REAL") || has(u"FLOA") || has(u"DOUB") || has(u"NUMERIC") || has(u"DECIMAL") ||
             has(u"MONEY") || has(u"CURRENCY"))
        t = ftFloat, n = 0;
    else if (has(u"BOOL") || has(u"BIT"))
        t = ftBoolean, n = 0;
    // A LONGTEXT or MEDIUMTEXT declared with a number still has it in n here; a memo reports no
    // size.
    if (t == ftWideMemo)
        n = 0;
    return {t, n};
}

}  // namespace

QVariant StoredValue(const QVariant& value, TFieldType type)
{
    // A typed null becomes an invalid variant, so NULL has one form for every field type.
    if (!value.isValid() || value.isNull())
        return {};
    if (IsStringType(type)) {
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        // The boolean branch below reads "T" back as true and "F" as false.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        if (value.typeId() == QMetaType::QUuid)
            return GuidToText(value.toUuid());
        if (value.typeId() == QMetaType::QDateTime)
            return SqliteDateTimeText(value.toDateTime());
        return value.toString();
    }
    if (IsIntegerType(type)) {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (ok)
            return v;
        // Text such as "12.7" fails as an integer but converts as a double; the cast cuts it to
        // 12.
        const double f = value.toDouble(&ok);
        return ok ? QVariant(qint64(f)) : value;
    }
    if (IsFloatType(type)) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? QVariant(v) : value;
    }
    if (IsDateTimeType(type)) {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        // A bare time needs a day to become a date-time: 08:30 is stored as 1899-12-30 08:30.
        if (value.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), value.toTime());
        const QDateTime dt = ParseSqlDateTime(value.toString());
        return dt.isValid() ? QVariant(dt) : value;
    }
    if (type == ftGuid) {
        // Only 16 bytes count as a binary GUID, read in RFC 4122 byte order; other lengths are
        // tried as text.
        if (value.typeId() == QMetaType::QByteArray && value.toByteArray().size() == 16)
            return GuidToText(QUuid::fromRfc4122(value.toByteArray()));
        const QUuid g(value.toString());
        return g.isNull() ? value : QVariant(GuidToText(g));
    }
    if (type == ftBoolean) {
        if (value.typeId() == QMetaType::Bool)
            return value;
        const QString s = value.toString().trimmed().toUpper();
        return QVariant(s == u"T" || s == u"1" || s == u"TRUE" || s == u"Y" || s == u"J");
    }
    if (IsBlobType(type)) {
        // Text goes in as UTF-8, the encoding the string branch uses to read bytes.
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    }
    return value;
}

}  // namespace zv::da
