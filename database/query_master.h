#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "database/dataaccess/dataset.h"
#include "database/db_driver.h"

namespace zv {

class TCustomZeDatabase;

// Most keys Firebird takes in one IN list; longer pinned lists are split.
inline constexpr int kFirebirdMaxInListKeys = 1500;

// "<key> IN (<k1>,<k2>,...)" for the keys; on Firebird IN lists of at most kFirebirdMaxInListKeys
// keys, joined by " OR " and not bracketed. The keys are SQL literals already; empty for no keys.
QString KeysInListCondition(const QString& keyColumn, const QStringList& keyLiterals, TDBDriver driver);

// The search condition with the pinned keys added: "<where> OR <key>=<k>" for one key,
// "<where> OR <key> IN (<k1>,<k2>,...)" for several (on Firebird IN lists of at most
// kFirebirdMaxInListKeys keys, joined by OR). The keys are SQL literals already. The condition is
// trimmed; an empty condition, or no keys, returns the trimmed condition unchanged. The
// condition is not bracketed: callers pass a complete WHERE part.
QString AddKeysToWhere(const QString& where, const QString& keyColumn, const QStringList& keyLiterals,
                       TDBDriver driver);

// The query of the record lists users search (documents, contacts, scheduler entries). It keeps
// a list of pinned ("fixed") records whose keys a search adds to its condition, so that they
// stay in every result. The list lives as long as the query and survives closing, reopening and
// new SQL texts. Used on the thread of its database's connection.
class TFDQueryMaster : public TFDQuery {
public:
    // Raises EZeError "TFDQueryMaster.Create: Owner must be TCustomZeDatabase" when the owner is
    // no database object, and "TFDQueryMaster.Create: unknown owner" for a database that is
    // neither an archive, an application database nor a contact database. The query runs on the
    // owner's connection, fetching every row and counting the fetched rows.
    explicit TFDQueryMaster(QObject* owner);

    // "docid" (archive), "rowguid" (application database) or "contactguid" (contact database).
    const QString& IDFieldName() const { return m_idFieldName; }
    // True when the key is a GUID.
    bool GuidField() const { return m_guidField; }
    TCustomZeDatabase* Owner() const { return m_owner; }
    // The pinned keys as text, in the order they were added.
    const QStringList& FixedRecords() const { return m_fixedRecords; }

    // Pins a key; an empty key pins the current record's. A key already pinned (compared without
    // case) is not added again. Raises EDatabaseError when the current record's key is asked
    // for and the query is closed or has no key column.
    void AddFixedRecord(const QString& id = {});
    // At least one record is pinned.
    bool HasFixedRecord() const { return !m_fixedRecords.isEmpty(); }
    // Whether the key (empty: the current record's) is pinned; false without reading the
    // current record while nothing is pinned.
    bool RecordIsFixed(const QString& id = {});
    // Unpins a key: "-1" the current record's, "-2" every key. An unknown key is ignored.
    void RemoveFixedRecord(const QString& id);

    // The condition with the pinned keys added (see AddKeysToWhere). Integer keys are written
    // as numbers and GUID keys as the engine's GUID literal; a key of neither form raises
    // EZeError naming it.
    QString AddFixedRecordsToWhere(const QString& where) const;

private:
    QString currentKey();

    TCustomZeDatabase* m_owner = nullptr;
    QString m_idFieldName;
    bool m_guidField = false;
    QStringList m_fixedRecords;
};

}  // namespace zv
