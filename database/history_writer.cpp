/*
 * Builds and inserts the protocol rows of "history" and the revision rows of "docaudit". The
 * protocol methods form a chain: WriteProtocol decides whether an entry is wanted,
 * WriteProtocolRegardless turns a failed insert into a log line, and WriteProtocolOrRaise fills in
 * the defaults and inserts the row. They share the GUID column type, which the constructor derives
 * from the driver name and which must be known before a row is touched. Audit rows take a static
 * path without that type and are numbered per document. Both kinds get their digest from
 * ComputeAuditHash, so a change there affects both tables.
 */
#include "database/history_writer.h"

#include <utility>

#include <QCryptographicHash>
#include <QFileInfo>

#include "database/custom_ze_database.h"
#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/record_routines.h"
#include "foundation/platform/accounts.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Used by CreateTable; the INSERT and DELETE statements below spell the table name out, so a
// rename has to change them as well.
const QString kHistoryTable = QStringLiteral("history");
const QString kGuidTypeUnknown = QStringLiteral("THistoryWriter.CreateTable: GUID field type unknown");

// The digest's own constants. They are part of every stored digest: the audit check
// recomputes rows with exactly these, so they never change.
// Where the five parts of the date go, in the order they are inserted into the growing text.
constexpr int kDayPos = 5;
constexpr int kWeekPos = 13;
constexpr int kYearPos = 2;
constexpr int kHourPos = 21;
constexpr int kMonthPos = 9;
// The characters before the user name and before the details.
constexpr char16_t kUserSeparator = u'|';
constexpr char16_t kDetailsSeparator = u'~';

// How often a revision row is numbered again when another workstation took its number.
constexpr int kAuditAttempts = 5;

// Inserts the part at the position, or appends it when the text is not that long yet. The test is
// needed because QString::insert fills a gap beyond the end with spaces, and those spaces would
// change the digest.
void insertAt(QString& text, int pos, const QString& part)
{
    if (pos >= text.size())
        text += part;
    else
        text.insert(pos, part);
}

// The one clock slot shared by InstallRowClock and RowTimeNow. It is returned by reference so that
// it can be exchanged in place, and it is created on first use, empty until a clock is installed.
TRowClock& rowClock()
{
    static TRowClock clock;
    return clock;
}

// The text form of a GUID: braces and upper-case digits, 38 characters. It is both the value in
// text GUID columns and the key in a protocol row's SHA-256 digest, so another case or format
// would alter new digests and miss stored rows in a case-sensitive comparison.
QString guidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

}  // namespace

THistoryWriter::THistoryWriter(TFDConnection* connection, TDatabaseCategory dbType)
    : m_connection(connection), m_dbType(dbType), m_guidType(ftGuid)
{
    // A null connection is treated like one without a driver name: the type stays unknown, and the
    // methods that need it raise until SetGuidType supplies one.
    const QString driver = connection ? connection->DriverName() : QString();
    if (driver.isEmpty())
        m_guidType = ftUnknown;
    else if (driver.compare(u"MySQL", Qt::CaseInsensitive) == 0 || driver.compare(u"FB", Qt::CaseInsensitive) == 0)
        m_guidType = ftString;
}

void THistoryWriter::checkGuidType() const
{
    if (m_guidType == ftUnknown)
        throw EZeError(kGuidTypeUnknown);
}

// Gives a QUuid for ftGuid and the braced text for every other type, ftUnknown included. Callers
// therefore run checkGuidType first.
QVariant THistoryWriter::guidValue(const QUuid& guid) const
{
    return m_guidType == ftGuid ? QVariant(guid) : QVariant(guidText(guid));
}

QString THistoryWriter::ProtocolVersionText()
{
    const QString version = ProcessIdentity().ProgramVersion;
    return version.isEmpty() ? ProgramVersionText() : version;
}

TRowClock InstallRowClock(TRowClock clock)
{
    // Passing the returned clock back in restores the earlier state; an empty function brings the
    // system clock back.
    return std::exchange(rowClock(), std::move(clock));
}

QDateTime THistoryWriter::RowTimeNow()
{
    // The first pair of parentheses fetches the slot, the second calls the clock in it. Calling an
    // empty std::function would throw, hence the test before it.
    QDateTime now = rowClock() ? rowClock()() : QDateTime::currentDateTime();
    // Drops the milliseconds: 14:03:07.482 becomes 14:03:07.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

void THistoryWriter::CreateTable(TCustomZeDatabase& database)
{
    checkGuidType();
    const TDBDriver driver = database.DBDriver();
    struct Column {
        const char* name;
        TFieldType type;
        int size;
        bool allowNull;
    };
    // The sizes match what the writers produce: 38 for a braced GUID, 60 and 254 for the cuts that
    // ComputeAuditHash makes to user name and text, 64 for a SHA-256 in hexadecimal. A change on
    // one side needs the same change on the other.
    const Column columns[] = {
        {"fkguid", m_guidType, 38, false},  {"rowguid", m_guidType, 38, false},
        {"createdate", ftDateTime, 0, true}, {"username", ftWideString, 60, true},
        {"protocol", ftWideMemo, 254, true}, {"prtcltype", ftSmallint, 0, true},
        {"ixavers", ftWideString, 20, true}, {"hash", ftWideString, 64, true},
        {"revision", ftWideString, 64, true},
    };
    QStringList definitions;
    for (const Column& c : columns)
        definitions << SqlColumnDefinition(QString::fromLatin1(c.name), c.type, c.size, c.allowNull, driver);
    // The key pairs the record with a GUID of the row's own, so one record can have many entries.
    database.Connection().ExecSQL(QStringLiteral("CREATE TABLE ") + database.FullyQualifiedTableName(kHistoryTable) +
                                  QStringLiteral(" (") + definitions.join(u',') +
                                  QStringLiteral(",PRIMARY KEY (fkguid,rowguid))"));
}

void THistoryWriter::WriteProtocol(const QUuid& foreignKey, const QString& text, TJournalType type, bool important,
                                   const QString& hash, const QDateTime& date, const QString& programVersion,
                                   const QString& revision, const QString& userName)
{
    // Checked before the filter, so an unknown type raises even for an entry that would have been
    // skipped.
    checkGuidType();
    const TConfiguration* cfg = Configuration();
    // Without a configuration protocolling counts as off, and just the important entries are
    // written.
    if (!important && !(cfg && cfg->CreateProtocol))
        return;
    WriteProtocolRegardless(foreignKey, text, type, hash, date, programVersion, revision, userName);
}

void THistoryWriter::WriteProtocolRegardless(const QUuid& foreignKey, const QString& text, TJournalType type,
                                             const QString& hash, const QDateTime& date,
                                             const QString& programVersion, const QString& revision,
                                             const QString& userName)
{
    // Stays outside the try block: inside it, the EZeError for an unknown type would end up in the
    // error log instead of reaching the caller.
    checkGuidType();
    try {
        WriteProtocolOrRaise(foreignKey, text, type, hash, date, programVersion, revision, userName);
    } catch (const std::exception& e) {
        WriteErrorLog(LoadResString(rsProtocolNotWritten) + QStringLiteral(" (, Text=") + text +
                      QStringLiteral("), Fehler=") + QString::fromUtf8(e.what()));
    }
}

void THistoryWriter::WriteProtocolOrRaise(const QUuid& foreignKey, const QString& text, TJournalType type,
                                          const QString& hash, const QDateTime& date, const QString& programVersion,
                                          const QString& revision, const QString& userName)
{
    checkGuidType();
    {
        const QString version = programVersion.isEmpty() ? ProtocolVersionText() : programVersion;
        const QString user = userName.isEmpty() ? ProcessIdentity().ShortUserAtComputer : userName;
        QDateTime when = date.isValid() ? date : RowTimeNow();
        // A date handed in by the caller can carry milliseconds, so it is cut to the whole second
        // here too.
        when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
        // Cut once and used for both the digest and the column, so that the digest can be
        // recomputed from the stored row.
        const QString stored = text.left(254);
        // A revision passed in is stored unchanged, which lets copied rows keep their old digest.
        // Otherwise the digest is computed from the same values that are bound below, with the
        // record's GUID text as key.
        const QString rev = revision.isEmpty()
                                ? ComputeAuditHash(when, guidText(foreignKey), hash, user, stored, type, false)
                                : revision;
        TFDQuery query(m_connection);
        query.SetSQL(QStringLiteral("INSERT INTO history (fkguid,rowguid,createdate,username,protocol,prtcltype,"
                                    "ixavers,hash,revision) VALUES (:parFKID,:parPrtclID,:parDate,:parUserName,"
                                    ":parText,:parPrtclType,:parIxaVers,:parHash,:parRev)"));
        // Value and declared type have to agree: guidValue and m_guidType follow the same choice
        // between GUID and text.
        query.ParamByName(QStringLiteral("parFKID")).SetValue(guidValue(foreignKey));
        query.ParamByName(QStringLiteral("parFKID")).SetDataType(m_guidType);
        query.ParamByName(QStringLiteral("parPrtclID")).SetValue(guidValue(QUuid::createUuid()));
        query.ParamByName(QStringLiteral("parPrtclID")).SetDataType(m_guidType);
        query.ParamByName(QStringLiteral("parDate")).SetAsDateTime(when);
        query.ParamByName(QStringLiteral("parUserName")).SetAsWideString(user);
        query.ParamByName(QStringLiteral("parText")).SetAsWideString(stored);
        query.ParamByName(QStringLiteral("parPrtclType")).SetValue(int(type));
        query.ParamByName(QStringLiteral("parPrtclType")).SetDataType(ftSmallint);
        query.ParamByName(QStringLiteral("parIxaVers")).SetAsWideString(version);
        query.ParamByName(QStringLiteral("parHash")).SetAsWideString(hash);
        query.ParamByName(QStringLiteral("parRev")).SetAsWideString(rev);
        query.ExecSQL();
    }
}

void THistoryWriter::DeleteProtocol(const QUuid& foreignKey)
{
    checkGuidType();
    TFDQuery query(m_connection);
    // Creation and import entries survive. A row whose prtcltype is NULL stays as well, because in
    // SQL a comparison with NULL is not true.
    query.SetSQL(QStringLiteral("DELETE FROM history WHERE fkguid=:parGuid AND prtcltype<>:parCrt AND "
                                "prtcltype<>:parImp"));
    query.ParamByName(QStringLiteral("parGuid")).SetValue(guidValue(foreignKey));
    query.ParamByName(QStringLiteral("parGuid")).SetDataType(m_guidType);
    query.ParamByName(QStringLiteral("parCrt")).SetValue(int(jtCreated));
    query.ParamByName(QStringLiteral("parCrt")).SetDataType(ftSmallint);
    query.ParamByName(QStringLiteral("parImp")).SetValue(int(jtImportFrom));
    query.ParamByName(QStringLiteral("parImp")).SetDataType(ftSmallint);
    query.ExecSQL();
}

// Mixes the date parts into the base text, appends user and details, inserts the type and hashes
// the result. With base "abc" and 5 March 2024, 14 h (week 10), the text grows "abc5", "abc510",
// "ab2024c510", "ab2024c51014", "ab2024c513014". Each step shifts the positions for the next one,
// so the order is as much a part of the digest as the constants.
QString THistoryWriter::ComputeAuditHash(const QDateTime& date, const QString& key, const QString& base,
                                         const QString& userName, const QString& details, int type, bool md5)
{
    QString text = base;
    const QDate d = date.date();
    insertAt(text, kDayPos, QString::number(d.day()));
    // The ISO 8601 week, which can belong to the neighbouring year: 1 January 2021 gives 53, while
    // the year inserted next is still 2021.
    insertAt(text, kWeekPos, QString::number(d.weekNumber()));
    insertAt(text, kYearPos, QString::number(d.year()));
    insertAt(text, kHourPos, QString::number(date.time().hour()));
    insertAt(text, kMonthPos, QString::number(d.month()));
    text += QChar(kUserSeparator) + userName.left(60) + QChar(kDetailsSeparator) + details.left(254);
    // The position is a third of the length before the insertion, rounded down. Continuing the
    // example with user "u", details "d" and type 2: "ab2024c513014|u~d" has 17 characters, so the
    // 2 goes to position 5 and gives "ab20224c513014|u~d".
    insertAt(text, int(text.size() / 3), QString::number(type));
    if (md5)
        return MD5HexOfText(text);
    text += key;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void THistoryWriter::WriteDocAuditRecord(TFDConnection& connection, TWormMode wormMode, int docID,
                                         TAuditLogType type, const QString& fileName, const QString& fileHash,
                                         const QString& fileHashPrev, const QString& attrHash,
                                         const QString& comment, const QString& attrChange, int docVers)
{
    // Returns silently, so callers can call this for any mode and type without testing first.
    if (wormMode != wormAuditProof || type == adlFileMod)
        return;
    const QString where = QStringLiteral("WHERE docid=") + QString::number(docID);
    QString fileInfo;
    const QFileInfo info(fileName);
    // When the file does not exist the row is still written, just without date and size.
    if (info.exists())
        fileInfo = (GetFileDateText(fileName) + u' ' + FileSizeText(0, info.size())).left(30);
    const QString user = ProcessIdentity().ShortUserAtComputer;
    const QString version = ProtocolVersionText();
    // Taken once before the loop: a row that is numbered again keeps its time, and only its number
    // and digest change.
    const QDateTime now = RowTimeNow();

    QString lastError;
    for (int attempt = 1; attempt <= kAuditAttempts; ++attempt) {
        // Numbers run per document. If two workstations both read 7 as the highest, both try 8;
        // the one that fails finds 8 taken and starts over with 9.
        const int revID = GetMaxFieldValue(connection, QStringLiteral("docaudit"), QStringLiteral("revid"), where) + 1;
        // Has to be computed inside the loop because the revision number is part of the details.
        // The cut to 30 characters applies to the joined text: a two-digit number and 20
        // characters of file information leave room for the first 8 characters of attrChange.
        const QString digest =
            ComputeAuditHash(now, QString::number(docID), fileHash + fileHashPrev + attrHash, user,
                             (QString::number(revID) + fileInfo + attrChange).left(30), type, true);
        try {
            TFDQuery query(&connection);
            query.SetSQL(QStringLiteral("INSERT INTO docaudit (docid,revid,docvers,revtype,createdate,username,"
                                        "ixavers,filehashmd5,filehashprev,attrhashmd5,audithash,filename,fileinfo,"
                                        "comment,attrchange) VALUES (:par1,:par2,:par3,:par4,:par5,:par6,:par7,"
                                        ":par8,:par9,:par10,:par11,:par12,:par13,:par14,:par15)"));
            auto small = [&query](const char* name, int value) {
                TFDParam& p = query.ParamByName(QString::fromLatin1(name));
                p.SetValue(value);
                p.SetDataType(ftSmallint);
            };
            // The columns are NOT NULL: an empty text is stored as such, never as NULL.
            auto text = [&query](const char* name, const QString& value) {
                query.ParamByName(QString::fromLatin1(name)).SetAsWideString(value.isNull() ? QStringLiteral("") : value);
            };
            query.ParamByName(QStringLiteral("par1")).SetAsInteger(docID);
            small("par2", revID);
            small("par3", docVers);
            small("par4", int(type));
            query.ParamByName(QStringLiteral("par5")).SetAsDateTime(now);
            text("par6", user);
            text("par7", version);
            text("par8", fileHash);
            text("par9", fileHashPrev);
            text("par10", attrHash);
            text("par11", digest);
            text("par12", fileName);
            text("par13", fileInfo);
            text("par14", comment.left(32));
            text("par15", attrChange.left(250));
            query.ExecSQL();
            return;
        } catch (const std::exception& e) {
            lastError = QString::fromUtf8(e.what());
            // Another workstation took this number in the meantime: number the row again.
            // Any other failure does not go away by trying again.
            const int taken = GetMaxFieldValue(connection, QStringLiteral("docaudit"), QStringLiteral("revid"),
                                               where + QStringLiteral(" AND revid=") + QString::number(revID));
            if (taken != revID)
                break;
        }
    }
    // Reached after a failure that is no collision or after the last attempt. The message is
    // logged as well as raised, so it is on record even if the caller handles the exception
    // quietly.
    const QString message = LoadResString(rsAuditRowNotWritten) + QStringLiteral(" DocID=") + QString::number(docID) +
                            QStringLiteral(", Fehler=") + lastError;
    WriteErrorLog(message);
    throw EZeError(message);
}

}  // namespace zv
