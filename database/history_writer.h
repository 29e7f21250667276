#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QUuid>

#include "database/audit_types.h"
#include "database/dataaccess/data_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TCustomZeDatabase;
class TFDConnection;

// The clock of the protocol and revision rows; none installed: the system clock. Tests install
// a fixed one to get rows and digests of a known time. Installed on the main thread while no
// row is written.
using TRowClock = std::function<QDateTime()>;
// Installs the clock and returns the previous one.
TRowClock InstallRowClock(TRowClock clock);

ZV_RESTEXT(rsProtocolNotWritten, "Der Protokolleintrag konnte nicht erstellt werden.");
ZV_RESTEXT(rsAuditRowNotWritten, "Der Revisionseintrag konnte nicht erstellt werden.");

// Writes the protocol of a database ("history", one row per event on a record) and the
// revision rows of an audit-proof archive ("docaudit"), each row sealed by a digest of its
// content. Used on the thread of its connection.
class THistoryWriter {
public:
    // The GUID columns are text on MySQL and Firebird, GUIDs elsewhere, and unknown while the
    // connection names no driver (the database sets the type when it connects).
    THistoryWriter(TFDConnection* connection, TDatabaseCategory dbType);

    TFieldType GuidType() const { return m_guidType; }
    void SetGuidType(TFieldType type) { m_guidType = type; }
    TDatabaseCategory DBType() const { return m_dbType; }

    // Creates "history" on the database. Raises EZeError while the GUID type is unknown and
    // passes the engine's error on.
    void CreateTable(TCustomZeDatabase& database);

    // Writes one entry when it is important or the configuration's CreateProtocol is on. An
    // invalid date means now, empty version, revision and user name the running program's
    // values (the copy of old rows passes the old ones). The text is cut to 254 characters.
    // Raises EZeError while the GUID type is unknown; any other failure is written to the
    // error log and the caller goes on.
    void WriteProtocol(const QUuid& foreignKey, const QString& text, TJournalType type, bool important,
                       const QString& hash = {}, const QDateTime& date = {}, const QString& programVersion = {},
                       const QString& revision = {}, const QString& userName = {});
    // Writes one entry as WriteProtocol does, whether or not protocolling is on: for entries
    // that are not important but must not be lost (the copy of an old archive's protocol).
    void WriteProtocolRegardless(const QUuid& foreignKey, const QString& text, TJournalType type,
                                 const QString& hash = {}, const QDateTime& date = {},
                                 const QString& programVersion = {}, const QString& revision = {},
                                 const QString& userName = {});
    // WriteProtocolRegardless that passes a failure to write the row on (EZeError or the
    // engine's error) instead of logging it: for a caller that deleted entries it must replace.
    void WriteProtocolOrRaise(const QUuid& foreignKey, const QString& text, TJournalType type,
                              const QString& hash = {}, const QDateTime& date = {}, const QString& programVersion = {},
                              const QString& revision = {}, const QString& userName = {});

    // Deletes a record's entries except those of types jtCreated and jtImportFrom. Raises
    // EZeError while the GUID type is unknown; database errors pass on.
    void DeleteProtocol(const QUuid& foreignKey);

    // The digest of a protocol or audit row: with md5 32 upper-case hexadecimal digits (the
    // key is not used), else the SHA-256 of the text with the key, 64 lower-case digits.
    static QString ComputeAuditHash(const QDateTime& date, const QString& key, const QString& base,
                                    const QString& userName, const QString& details, int type, bool md5);

    // Inserts one "docaudit" row for the document in an audit-proof archive (nothing in
    // another mode and nothing for adlFileMod): the next revision number, the file's date and
    // size, the digest. A row that collides with one written at the same moment by another
    // workstation is numbered again. Raises EZeError "Der Revisionseintrag konnte nicht erstellt
    // werden. DocID=..., Fehler=..." when the row cannot be written, so that the caller's
    // transaction does not keep a change without its revision row.
    static void WriteDocAuditRecord(TFDConnection& connection, TWormMode wormMode, int docID,
                                    TAuditLogType type, const QString& fileName, const QString& fileHash,
                                    const QString& fileHashPrev, const QString& attrHash, const QString& comment,
                                    const QString& attrChange, int docVers);

    // The program version written to "ixavers".
    static QString ProtocolVersionText();

    // The time of a new row: now (the installed row clock's time, when there is one), to the
    // whole second, so that the stored value and the one in its digest are the same.
    static QDateTime RowTimeNow();

private:
    void checkGuidType() const;
    QVariant guidValue(const QUuid& guid) const;

    TFDConnection* m_connection;
    TDatabaseCategory m_dbType;
    TFieldType m_guidType;
};

}  // namespace zv
