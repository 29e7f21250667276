#include "database/application/appl_scheduler.h"

#include <cmath>

#include <QRegularExpression>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

// Two-digit years within fifty years after this one count in this century.
constexpr int kTwoDigitYearWindow = 50;

// Current holds database, record, caption, user, start, duration, message, label colour and
// reminder at items 1 to 9. Old has the caption at 1, the user at 3, the document id at 5, the
// start at 7, the reminder at 8 and the duration at 9.
enum class TTodoLayout { Current, Old };

// An item that must be there.
QString requiredItem(const QStringList& params, int index)
{
    if (index >= params.size())
        throw EZeError(SafeFormat(LoadResString(rserrTodoParamMissing), {index}));
    return params.at(index);
}

int readInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rserrTodoNoInteger), {text}));
    return value;
}

QUuid readGuid(const QString& text)
{
    const QUuid guid(text.trimmed());
    // QUuid turns unreadable text into the null guid, so a guid of zeros is refused along with it.
    if (guid.isNull())
        throw EZeError(SafeFormat(LoadResString(rserrTodoNoGuid), {text}));
    return guid;
}

// Gives null instead of an error: ParseTodoParams takes that as the sign that the text belongs to
// the old layout.
QUuid guidOfBracedText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')))
        return {};
    return QUuid(trimmed);
}

// The reminder time: empty = the start; "-n" = n days (fractions allowed) before the start;
// anything else a date and time.
QDateTime readReminder(const QString& text, const QDateTime& start)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return start;
    if (trimmed.startsWith(QLatin1Char('-'))) {
        QString number = trimmed;
        const qsizetype dot = number.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            number[dot] = QLatin1Char('.');
        const qsizetype comma = number.indexOf(QLatin1Char(','));
        if (comma >= 0)
            number[comma] = QLatin1Char('.');
        bool ok = false;
        const double days = number.toDouble(&ok);
        if (!ok || !std::isfinite(days))
            throw EZeError(SafeFormat(LoadResString(rserrTodoNoNumber), {text}));
        // The minus sign is still in days, so adding goes back in time: "-1,5" is -129600000 ms,
        // and a start on 10 May at 12:00 gives 9 May at 0:00.
        return start.addMSecs(static_cast<qint64>(std::llround(days * kMsPerDay)));
    }
    QDateTime value;
    if (!ReadLocalDateTime(trimmed, value))
        throw EZeError(SafeFormat(LoadResString(rserrTodoNoDateTime), {text}));
    return value;
}

// Values converted to the data types they bind as.
QVariantList typedValues(const QVariantList& values, const std::vector<TFieldType>& types)
{
    QVariantList typed;
    for (qsizetype i = 0; i < values.size(); ++i) {
        TFDParam param(QString::number(i));
        param.SetValue(values[i]);
        if (static_cast<size_t>(i) < types.size() && types[static_cast<size_t>(i)] != ftUnknown)
            param.SetDataType(types[static_cast<size_t>(i)]);
        typed << ParamBindValue(param);
    }
    return typed;
}

// A time of day as a date-time value: on the day that stands for "no date".
QDateTime timeOfDay(int hour)
{
    return QDateTime(QDate(1899, 12, 30), QTime(hour, 0));
}

}  // namespace

int CountTodos(TFDConnection& connection, TFieldType guidType, const QUuid& dbGuid, const QUuid& fkGuid)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=:parDBGuid AND %3=:parFKGuid")
                            .arg(QStringLiteral("scheduler"), QStringLiteral("dbguid"), QStringLiteral("fkguid"));
    return connection
        .ExecSQLScalar(sql, typedValues({GuidToText(dbGuid), GuidToText(fkGuid)}, {guidType, guidType}))
        .toInt();
}

int DeleteTodosOf(TFDConnection& connection, TFieldType guidType, const QUuid& dbGuid, const QUuid& fkGuid)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2=:parDB AND %3=:parFK")
                            .arg(QStringLiteral("scheduler"), QStringLiteral("dbguid"), QStringLiteral("fkguid"));
    return connection.ExecSQL(sql, {GuidToText(dbGuid), GuidToText(fkGuid)}, {guidType, guidType});
}

QUuid FindOrAddUserResource(TFDConnection& connection, TFieldType guidType, const QString& userName, bool create)
{
    // User names compare as equal texts without case: "_" and "%" in a name are no patterns.
    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT rowguid, username FROM resource"));
    for (query.First(); !query.Eof(); query.Next()) {
        // The comparison runs in Qt, so "ÄNNE" finds "Änne". Blanks are not trimmed, and the first
        // match read wins.
        if (query.FieldByName(QStringLiteral("username")).AsString().compare(userName, Qt::CaseInsensitive) == 0)
            return query.FieldByName(QStringLiteral("rowguid")).AsGuid();
    }
    if (!create)
        return {};
    const QUuid guid = QUuid::createUuid();
    connection.ExecSQL(
        QStringLiteral("INSERT INTO resource (rowguid,username,visible,color,imageidx,workdays,workstart,workfinish) "
                       "VALUES(:par1,:par2,:par3,:par4,:par5,:par6,:par7,:par8)"),
        {GuidToText(guid), userName, false, kResourceDefaultColor, kResourceDefaultImageIdx, kResourceDefaultWorkDays,
         timeOfDay(kResourceWorkStartHour), timeOfDay(kResourceWorkFinishHour)},
        {guidType, ftWideString, ftBoolean, ftInteger, ftInteger, ftInteger, ftDateTime, ftDateTime});
    return guid;
}

void InsertTodo(TFDConnection& connection, TFieldType guidType, const TTodoArgs& args, const QUuid& resourceGuid)
{
    const TTodoRowValues row = TodoRowValues(args);
    connection.ExecSQL(
        QStringLiteral("INSERT INTO scheduler (dbguid,fkguid,rowguid,resourceguid,dbcategory,caption,eventtype,"
                       "recurrenceidx,labelcolor,message,createdate,starttime,finish,options,reminderdate,"
                       "reminderminbs) VALUES(:parDBG,:parFKG,:parRG,:parResGuid,:parDBC,:parCap,:parET,:parRecIdx,"
                       ":parColor,:parMsg,:parCDt,:parStart,:parFin,:parOpt,:parRDate,:parRMBS)"),
        {GuidToText(args.dbGuid), GuidToText(args.fkGuid), GuidToText(args.rowGuid), ResourceIdToStored(resourceGuid),
         static_cast<int>(args.category), row.caption, 0, -1, row.labelColor, row.message, args.createDate,
         args.start, row.finish, row.options, args.reminderDate, row.reminderMinutes},
        {guidType, guidType, guidType, ftBlob, ftSmallint, ftWideString, ftInteger, ftInteger, ftInteger,
         ftWideString, ftDateTime, ftDateTime, ftDateTime, ftInteger, ftDateTime, ftInteger});
}

// The resource column is bound as a blob and holds the guid's text as UTF-8 bytes, unlike the
// other guid columns, so a search has to compare with this form.
QByteArray ResourceIdToStored(const QUuid& resourceGuid)
{
    return GuidToText(resourceGuid).toUtf8();
}

QUuid ResourceIdFromStored(const QByteArray& stored)
{
    return QUuid(QString::fromUtf8(stored).trimmed());
}

TTodoRowValues TodoRowValues(const TTodoArgs& args)
{
    TTodoRowValues row;
    // Trimmed before the cut, so leading blanks use up none of the caption's room.
    row.caption = args.caption.trimmed().left(kTodoCaptionSize);
    // A negative colour means no label. The null carries the type int, so that it still binds as
    // an integer.
    if (args.labelColor >= 0)
        row.labelColor = args.labelColor;
    else
        row.labelColor = QVariant(QMetaType::fromType<int>());
    if (args.message.isEmpty())
        row.message = QVariant(QMetaType::fromType<QString>());
    else
        row.message = args.message.left(kTodoMessageSize);
    // Widened before multiplying: 40000000 minutes are 2400000000 seconds, more than a 32-bit int
    // holds.
    row.finish = args.start.addSecs(qint64(args.duration) * kSecondsPerMinute);
    row.options = args.reminder ? kTodoOptionReminder : 0;
    // The distance has no sign and counts whole minutes: a reminder one day before the start gives
    // 86400 / 60 = 1440, 90 seconds give 1, and a reminder at the start gives 0.
    row.reminderMinutes = static_cast<int>(std::llabs(args.start.secsTo(args.reminderDate)) / kSecondsPerMinute);
    return row;
}

TTodoArgs ParseTodoParams(const QStringList& params, const TTodoParamContext& context)
{
    const QString first = requiredItem(params, 1);
    TTodoLayout layout = TTodoLayout::Old;
    QUuid dbGuid;
    // A single "2" stands for the archive, a single "3" for the contacts, and 38 characters are
    // the length of a guid in braces. A text of that length that starts with "{" but is no guid
    // leaves the layout Old.
    if ((first.size() == 1 || first.size() == 38)
        && (first.startsWith(QLatin1Char('2')) || first.startsWith(QLatin1Char('3'))
            || first.startsWith(QLatin1Char('{')))) {
        if (first.startsWith(QLatin1Char('2'))) {
            layout = TTodoLayout::Current;
            dbGuid = context.archiveGuid;
        } else if (first.startsWith(QLatin1Char('3'))) {
            layout = TTodoLayout::Current;
            dbGuid = context.contactGuid;
        } else {
            dbGuid = guidOfBracedText(first);
            if (!dbGuid.isNull())
                layout = TTodoLayout::Current;
        }
    }
    const bool current = layout == TTodoLayout::Current;
    // An old list names its database indirectly: a document id other than "0" at item 5 means the
    // archive.
    if (!current && requiredItem(params, 5) != QLatin1String("0"))
        dbGuid = context.archiveGuid;

    TTodoArgs args;
    args.dbGuid = dbGuid;
    int category = 0;
    // Without a database the category stays 0 and nothing is looked up; for a known guid, an empty
    // answer raises the error of readInteger.
    if (!dbGuid.isNull())
        category = readInteger(context.registeredCategory ? context.registeredCategory(dbGuid) : QString());
    args.category = EnumFromStoredOrdinal<TDatabaseCategory>(category, dbcatNone);

    switch (category) {
    case dbcatDocument: {
        const QString docId = current ? ListItemOrDefault(params, 2, QStringLiteral("0")) : requiredItem(params, 5);
        args.fkGuid = DocIDToGuid(readInteger(docId));
        break;
    }
    case dbcatContact: {
        QString text = requiredItem(params, 2);
        // The guid may come with the macro placeholders in place of its braces; they are put back
        // before it is read.
        text.replace(QLatin1String(kMacroBraceBegin), QStringLiteral("{"));
        text.replace(QLatin1String(kMacroBraceEnd), QStringLiteral("}"));
        args.fkGuid = readGuid(text);
        break;
    }
    default:
        break;
    }

    auto item = [&](int currentIndex, int oldIndex, const QString& def = {}) {
        return ListItemOrDefault(params, current ? currentIndex : oldIndex, def);
    };
    QDateTime start;
    // A missing or unreadable start falls back to now, while an unreadable reminder raises an
    // error.
    if (!ReadLocalDateTime(item(5, 7), start))
        start = context.now;
    args.start = start;
    args.caption = item(3, 1);
    args.message = current ? ListItemOrDefault(params, 7, {}) : QString();
    args.userName = item(4, 3);
    args.labelColor = current ? readInteger(ListItemOrDefault(params, 8, QStringLiteral("-1"))) : -1;
    args.duration = readInteger(item(6, 9, QStringLiteral("10")));
    const QString reminderText = item(9, 8);
    args.reminder = !reminderText.trimmed().isEmpty();
    args.reminderDate = readReminder(reminderText, start);
    args.createDate = context.now;
    return args;
}

// Reads day, month and year in that order, with an optional time: "5.3.2024 14:30" is 5 March. On
// failure value keeps its old content, so callers must test the result.
bool ReadLocalDateTime(const QString& text, QDateTime& value)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{1,2})[./-](\d{1,2})[./-](\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        const int thisYear = QDate::currentDate().year();
        year += thisYear - thisYear % 100;
        // Seen from 2025, "75" becomes 2075 and stays, as it is not beyond the window; "76"
        // becomes 2076 and drops to 1976.
        if (year > thisYear + kTwoDigitYearWindow)
            year -= 100;
    }
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time = m.captured(4).isEmpty()
                           ? QTime(0, 0)
                           : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits, not the calendar: "31.2.2024" or a time of 25:00 matches it and
    // is refused here.
    if (!date.isValid() || !time.isValid())
        return false;
    value = QDateTime(date, time);
    return true;
}

}  // namespace zv
