/*
 * Brings the details of contacts from an external SQL database into the contact database.
 * PrepareActConnection takes server and database from a pad file, has the user confirm or correct
 * them and fills the connection's parameters. SetActContactDetails then hooks
 * ImportActContactDetails into a mapped import, where it completes and posts each contact and adds
 * its history, notes and activities. The confirming step can be replaced through one process-wide
 * function guarded by a mutex. Source times are read as UTC and converted to local time just
 * before they are stored.
 */
#include "admin/import/act_import.h"

#include <mutex>

#include <QFile>
#include <QUuid>
#include <QXmlStreamReader>

#include "admin/import/act_connect_dialog.h"
#include "admin/import/db_import_map.h"
#include "archive/contact_db.h"
#include "capture/text/document_conversion.h"
#include "database/application/appl_database.h"
#include "database/application/appl_scheduler.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"
#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// An inner join: a contact appears once for each address row with its CONTACTID. The detail
// statements below share the parameter name parGUID, which openFor binds.
const char* const kActSourceQuery =
    "SELECT cont.*,addr.LINE1,addr.LINE2,addr.LINE3,addr.CITY,addr.STATE,addr.POSTALCODE,addr.COUNTRYNAME "
    "FROM TBL_CONTACT AS cont,TBL_ADDRESS AS addr WHERE cont.CONTACTID=addr.CONTACTID AND cont.TYPENUM<>2";
const char* const kActEmailQuery = "SELECT * FROM TBL_EMAIL WHERE CONTACTID=:parGUID";
const char* const kActPhoneQuery = "SELECT * FROM TBL_PHONE WHERE CONTACTID=:parGUID";
const char* const kActHistoryQuery =
    "SELECT hist.HISTORYID,hist.REGARDING,hist.DETAILS,hist.HISTORYTYPEID,hist.STARTTIME FROM TBL_CONTACT_HISTORY "
    "id, TBL_HISTORY hist WHERE (id.HISTORYID = hist.HISTORYID) AND (id.CONTACTID=:parGUID)";
const char* const kActNoteQuery =
    "SELECT note.NOTEID,note.NOTETEXT,note.DISPLAYDATE FROM TBL_CONTACT_NOTE id, TBL_NOTE note WHERE (id.NOTEID = "
    "note.NOTEID) AND (id.CONTACTID=:parGUID)";
const char* const kActActivityQuery =
    "SELECT act.ACTIVITYID,act.REGARDING,act.DETAILS,act.STARTTIME,act.DURATION,act.ACTIVITYTYPEID,acc.ACCESSORID,"
    "acc.ACTIVITYPRIORITYID,acc.ISALARMED,acc.LEADMINUTES,usr.NAME FROM TBL_CONTACT_ACTIVITY id, TBL_ACTIVITY act, "
    "TBL_ACCESSOR_ACTIVITY acc, TBL_ACCESSOR usr WHERE id.ACTIVITYID = act.ACTIVITYID AND id.ACTIVITYID = "
    "acc.ACTIVITYID AND acc.ACCESSORID = usr.ACCESSORID AND id.CONTACTID=:parGUID AND ISDELETED <> 1   AND "
    "(act.ACTIVITYID NOT IN (SELECT clrd.ACTIVITYID FROM TBL_ACCESSOR_ACTIVITY_CLEARED clrd))";

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

std::mutex& queryMutex()
{
    static std::mutex m;
    return m;
}

// Starts empty, which makes PrepareActConnection use the built-in dialog. Access it only while
// holding queryMutex.
TActConnectionQuery& installedQuery()
{
    static TActConnectionQuery query;
    return query;
}

// The rich text of an ACT! field as plain text, its lines joined by line breaks.
QString plainText(const TField& field)
{
    return RtfToPlainTextList(field.AsString()).join(kLineBreak);
}

// Opens one detail statement for the contact.
void openFor(TFDQuery& query, const char* sql, const QVariant& contactId)
{
    // The same query object serves one statement after another, and this ends the previous result,
    // so its rows must be used up before the next call.
    query.Close();
    query.SetSQL(QString::fromLatin1(sql));
    query.ParamByName(QStringLiteral("parGUID")).SetValue(contactId);
    query.Open();
}

// The first row's column goes into the contact field (empty without rows), every further row's
// into "recognition", each ended by a line break.
void takeFirstAndFurther(TFDQuery& query, const QString& column, TDataSet& contact, const QString& field)
{
    QString first;
    QString further;
    bool firstRow = true;
    // With the rows A, B and C the field gets A, and "recognition" gets B and C appended, each
    // with its line break. Text already in "recognition" stays in front, so further e-mail
    // addresses come before further phone numbers.
    for (query.First(); !query.Eof(); query.Next()) {
        const QString value = query.FieldByName(column).AsString();
        if (firstRow)
            first = value;
        else
            further += value + kLineBreak;
        firstRow = false;
    }
    contact.FieldByName(field).SetAsString(first);
    if (!further.isEmpty()) {
        TField& recognition = contact.FieldByName(QStringLiteral("recognition"));
        recognition.SetAsString(recognition.AsString() + further);
    }
}

}  // namespace

TActPadInfo ReadActPadFile(const QString& fileName)
{
    TActPadInfo info;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    // The stream reader reads document type definitions but resolves no external entity.
    QXmlStreamReader xml(&file);
    QString server;
    QString database;
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The top-level element of the document, the only one looked at.
            if (xml.name().compare(QLatin1String("ACTDatabase"), Qt::CaseInsensitive) == 0) {
                database = xml.attributes().value(QLatin1String("name")).toString();
                server = xml.attributes().value(QLatin1String("host")).toString();
                found = true;
            }
            xml.skipCurrentElement();
        }
    }
    // A syntax error anywhere discards the values, even if the element was found before it. The
    // caller then sees Read unset, as for a file that cannot be opened.
    if (xml.hasError() || !found)
        return info;
    info.Read = true;
    // Only a lone dot is replaced; a longer name that begins with a dot stays as written.
    info.Server = server == QLatin1String(".") ? QStringLiteral("localhost") : server;
    info.Database = database;
    return info;
}

void SetActConnectionParams(TFDConnectionParams& params, const QString& server, const QString& database)
{
    // Clearing first keeps settings of an earlier connection from mixing with the new defaults.
    params.Clear();
    SetDefaultConnectionParams(QStringLiteral("MSSQL"), server, database, params);
}

// Returns the function installed before, so a caller can put it back later. Installing an empty
// one brings back the built-in dialog.
TActConnectionQuery InstallActConnectionQuery(TActConnectionQuery query)
{
    std::lock_guard lock(queryMutex());
    std::swap(installedQuery(), query);
    return query;
}

bool PrepareActConnection(TFDConnection& connection, const QString& padFileName, QWidget* owner)
{
    const TActPadInfo info = ReadActPadFile(padFileName);
    // An unreadable pad file does not end the import: after the warning the user can still type
    // both values.
    if (!info.Read)
        MessageDlgText(owner, UpperFirstChar(LoadResString(rsActUnknownFormat)) + LoadResString(rsActEnterManually),
                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    QString server = info.Server;
    QString database = info.Database;
    const QString caption = QStringLiteral("ACT! ") + LoadResString(rsActContactDatabase);
    TActConnectionQuery query;
    {
        // The function is copied under the lock but called after its release. It may wait for the
        // user, and if it called InstallActConnectionQuery with the lock still held, the thread
        // would block on its own mutex.
        std::lock_guard lock(queryMutex());
        query = installedQuery();
    }
    const bool ok = query ? query(caption, LoadResString(rsDbServer), LoadResString(rsActDatabase), server, database)
                          : ActConnectionDialog(owner, caption, LoadResString(rsDbServer), LoadResString(rsActDatabase),
                                                server, database);
    // On refusal the connection's parameters are still untouched. On success they are only set;
    // nothing connects here.
    if (!ok)
        return false;
    SetActConnectionParams(connection.Params(), server, database);
    return true;
}

// The ranges include both ends, so 7 falls into 6 to 9 and gives jtTodo, and 102 gives
// jtFileSendTo. An id in none of the lists, such as 4, becomes jtComment, so its entry is still
// imported.
TJournalType ActHistoryJournalType(int id)
{
    auto in = [id](int from, int to) { return id >= from && id <= to; };
    if (in(0, 2) || in(6, 9) || id == 11 || id == 15 || id == 17 || in(24, 27) || in(32, 34) || id == 37 ||
        id == 39 || id == 54 || id == 55 || in(110, 112))
        return jtTodo;
    if (id == 3 || id == 13 || id == 14 || id == 18 || id == 53 || id == 65)
        return jtDataModified;
    if (id == 5 || id == 16 || id == 50 || id == 62 || in(101, 104))
        return jtFileSendTo;
    if (id == 56)
        return jtError;
    return jtComment;
}

// The type decides first, and the priority counts only for types other than 0 and 1: type 0 gives
// 0x74E6FC at any priority, type 2 gives 0x8496FC at priority 0 and -1 at priority 1.
int ActActivityColor(int activityTypeId, int priorityId)
{
    if (activityTypeId == 0)
        return 0x74E6FC;
    if (activityTypeId == 1)
        return 0x64DEA4;
    return priorityId == 0 ? 0x8496FC : -1;
}

QDateTime ActUtcTime(const TField& field)
{
    // The stored value has no zone of its own: its date and time are those of UTC. They are
    // taken as they stand, since read as local time a clock time in the local spring gap does
    // not exist (the data layer then keeps the column's text, or a date-time Qt marks invalid).
    const QVariant v = field.Value();
    if (v.isNull())
        return {};
    QDate date;
    QTime time;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        date = QDate::fromString(s.left(10), Qt::ISODate);
        // The first ten characters are the date; a blank or T after them introduces the time. A
        // text that is a date alone gets midnight.
        time = s.size() > 10 && (s.at(10) == u' ' || s.at(10) == u'T')
                   ? QTime::fromString(s.mid(11), Qt::ISODateWithMs)
                   : QTime(0, 0);
    } else {
        const QDateTime dt = v.toDateTime();
        date = dt.date();
        time = dt.time();
    }
    if (!date.isValid() || !time.isValid()) {
        // Other forms (the locale's) as the field reads them; raises on a text that is no date.
        const QDateTime dt = field.AsDateTime();
        date = dt.date();
        time = dt.time();
    }
    // Attaches UTC to the clock time without shifting it; callers convert with toLocalTime. A null
    // column or an invalid date gives an invalid QDateTime.
    return date.isValid() ? QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC) : QDateTime();
}

void ImportActContactDetails(TDataSet& source, TDataSet& contact, TFDConnection& actConnection, TContactDB& contacts)
{
    const TField& contactId = source.FieldByName(QStringLiteral("CONTACTID"));
    const QUuid guid = contactId.AsGuid();
    contact.FieldByName(QStringLiteral("contactguid")).SetAsGuid(guid);
    TField& salut = contact.FieldByName(QStringLiteral("salut"));
    if (salut.AsString() == QLatin1String("Herrn"))
        salut.SetAsString(QStringLiteral("Herr"));

    const QVariant id = contactId.Value();
    TFDQuery query(&actConnection);
    openFor(query, kActEmailQuery, id);
    takeFirstAndFurther(query, QStringLiteral("ADDRESS"), contact, QStringLiteral("email"));
    openFor(query, kActPhoneQuery, id);
    takeFirstAndFurther(query, QStringLiteral("NUMBERDISPLAY"), contact, QStringLiteral("phone"));
    contact.Post();

    openFor(query, kActHistoryQuery, id);
    for (query.First(); !query.Eof(); query.Next()) {
        QString text = query.FieldByName(QStringLiteral("REGARDING")).AsString();
        const QString details = plainText(query.FieldByName(QStringLiteral("DETAILS")));
        // Subject and details share one protocol text; without details no trailing line break is
        // added.
        if (!details.isEmpty())
            text += kLineBreak + details;
        contacts.WriteProtocol(guid, text,
                               ActHistoryJournalType(query.FieldByName(QStringLiteral("HISTORYTYPEID")).AsInteger()),
                               true, {}, ActUtcTime(query.FieldByName(QStringLiteral("STARTTIME"))).toLocalTime());
    }

    openFor(query, kActNoteQuery, id);
    for (query.First(); !query.Eof(); query.Next())
        contacts.WriteProtocol(guid, plainText(query.FieldByName(QStringLiteral("NOTETEXT"))), jtComment, true, {},
                               ActUtcTime(query.FieldByName(QStringLiteral("DISPLAYDATE"))).toLocalTime());

    openFor(query, kActActivityQuery, id);
    if (!query.IsEmpty()) {
        TApplDatabase* appl = contacts.ApplDB();
        if (!appl)
            throw EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ImportActContactDetails"));
        for (query.First(); !query.Eof(); query.Next()) {
            TTodoArgs todo;
            todo.dbGuid = contacts.DBGuid();
            todo.fkGuid = guid;
            todo.rowGuid = QUuid::createUuid();
            todo.category = contacts.DatabaseCategory();
            todo.caption = query.FieldByName(QStringLiteral("REGARDING")).AsString();
            todo.message = plainText(query.FieldByName(QStringLiteral("DETAILS")));
            todo.userName = query.FieldByName(QStringLiteral("NAME")).AsString();
            todo.labelColor = ActActivityColor(query.FieldByName(QStringLiteral("ACTIVITYTYPEID")).AsInteger(),
                                               query.FieldByName(QStringLiteral("ACTIVITYPRIORITYID")).AsInteger());
            todo.duration = query.FieldByName(QStringLiteral("DURATION")).AsInteger();
            // The lead minutes come off the UTC time, so that a clock change between reminder
            // and start moves neither of them.
            const QDateTime start = ActUtcTime(query.FieldByName(QStringLiteral("STARTTIME")));
            todo.start = start.toLocalTime();
            // With a start at 10:00 UTC and 15 lead minutes, 900 seconds come off, giving 09:45
            // UTC before the conversion. The qint64 factor keeps the product from overflowing an
            // int.
            todo.reminderDate =
                start.addSecs(-60 * qint64(query.FieldByName(QStringLiteral("LEADMINUTES")).AsInteger())).toLocalTime();
            todo.createDate = QDateTime::currentDateTime();
            todo.reminder = query.FieldByName(QStringLiteral("ISALARMED")).AsBoolean();
            appl->AddTodo(todo);
        }
    }
    query.Close();
}

// A destination that is not a TContactDB leaves the request as it was. The hook keeps a reference
// to the connection and a pointer to the contact database, so both must outlive its last call.
void SetActContactDetails(TMappedImportRequest& request, TFDConnection& actConnection)
{
    auto* contacts = dynamic_cast<TContactDB*>(request.Destination);
    if (!contacts)
        return;
    request.PostRecord = [&actConnection, contacts](TDataSet& source, TDataSet& destination) {
        ImportActContactDetails(source, destination, actConnection, *contacts);
    };
}

}  // namespace zv
