/*
 * Sets up a query on its owner database's connection and widens search conditions by a list of
 * pinned record keys. The owner's category fixes the key column and whether keys are GUIDs, which
 * later decides how AddFixedRecordsToWhere turns a pinned key into an SQL literal. AddKeysToWhere
 * then joins the literals to the condition and leaves longer lists to KeysInListCondition. Asking
 * about the current record goes through currentKey, so the query must then be open.
 */
#include "database/query_master.h"

#include <algorithm>

#include "database/custom_ze_database.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsFixedRecordNoKey, "\"%s\" ist kein gültiger Datensatzschlüssel.");

TCustomZeDatabase* checkedOwner(QObject* owner)
{
    auto* database = dynamic_cast<TCustomZeDatabase*>(owner);
    if (!database)
        throw EZeError(QStringLiteral("TFDQueryMaster.Create: Owner must be TCustomZeDatabase"));
    return database;
}

}  // namespace

QString KeysInListCondition(const QString& keyColumn, const QStringList& keyLiterals, TDBDriver driver)
{
    // Firebird refuses IN lists of more than 1,500 values.
    const qsizetype chunk = driver == dbdFBSrv ? kFirebirdMaxInListKeys : std::max<qsizetype>(keyLiterals.size(), 1);
    QStringList lists;
    // 3,200 keys on Firebird give three lists of 1,500, 1,500 and 200 keys, as mid stops at the
    // end of the list. Elsewhere the first pass takes them all.
    for (qsizetype start = 0; start < keyLiterals.size(); start += chunk)
        lists << keyColumn + QStringLiteral(" IN (") + keyLiterals.mid(start, chunk).join(u',') + u')';
    return lists.join(QStringLiteral(" OR "));
}

QString AddKeysToWhere(const QString& where, const QString& keyColumn, const QStringList& keyLiterals,
                       TDBDriver driver)
{
    const QString condition = where.trimmed();
    // An empty condition sets no limit on the rows, so adding keys to it would narrow the result
    // to the pinned records.
    if (condition.isEmpty() || keyLiterals.isEmpty())
        return condition;
    if (keyLiterals.size() == 1)
        return condition + QStringLiteral(" OR ") + keyColumn + u'=' + keyLiterals.first();
    return condition + QStringLiteral(" OR ") + KeysInListCondition(keyColumn, keyLiterals, driver);
}

TFDQueryMaster::TFDQueryMaster(QObject* owner)
{
    TCustomZeDatabase* database = checkedOwner(owner);
    switch (database->DatabaseCategory()) {
    case dbcatDocument:
        m_idFieldName = QStringLiteral("docid");
        m_guidField = false;
        break;
    case dbcatAppl:
        m_idFieldName = QStringLiteral("rowguid");
        m_guidField = true;
        break;
    case dbcatContact:
        m_idFieldName = QStringLiteral("contactguid");
        m_guidField = true;
        break;
    case dbcatNone:
        throw EZeError(QStringLiteral("TFDQueryMaster.Create: unknown owner"));
    }
    m_owner = database;
    SetConnection(&m_owner->Connection());
    FetchOptions().Mode = fmAll;
    FetchOptions().RecordCountMode = cmFetched;
}

QString TFDQueryMaster::currentKey()
{
    return FieldByName(m_idFieldName).AsString();
}

void TFDQueryMaster::AddFixedRecord(const QString& id)
{
    const QString key = id.isEmpty() ? currentKey() : id;
    if (!RecordIsFixed(key))
        m_fixedRecords << key;
}

bool TFDQueryMaster::RecordIsFixed(const QString& id)
{
    if (m_fixedRecords.isEmpty())
        return false;
    const QString key = id.isEmpty() ? currentKey() : id;
    return m_fixedRecords.contains(key, Qt::CaseInsensitive);
}

void TFDQueryMaster::RemoveFixedRecord(const QString& id)
{
    if (id == u"-2") {
        m_fixedRecords.clear();
        return;
    }
    // An empty id does not stand for the current record here, unlike in AddFixedRecord and
    // RecordIsFixed; it is compared as it is.
    const QString key = id == u"-1" ? currentKey() : id;
    for (qsizetype i = 0; i < m_fixedRecords.size(); ++i) {
        if (m_fixedRecords[i].compare(key, Qt::CaseInsensitive) == 0) {
            // One removal is enough, because AddFixedRecord refuses a key that differs from a
            // pinned one in case alone.
            m_fixedRecords.removeAt(i);
            return;
        }
    }
}

QString TFDQueryMaster::AddFixedRecordsToWhere(const QString& where) const
{
    if (m_fixedRecords.isEmpty() || where.trimmed().isEmpty())
        return where.trimmed();
    QStringList literals;
    literals.reserve(m_fixedRecords.size());
    for (const QString& key : m_fixedRecords) {
        if (m_guidField) {
            // Raises for anything that is not a GUID, so no other text reaches the condition.
            literals << m_owner->FormatGuidSearchStr(QString(), key);
            continue;
        }
        bool ok = false;
        // The number is written out anew instead of copying the key, so " 42 " becomes 42 and "42
        // OR 1=1" raises the error below.
        const qlonglong number = key.trimmed().toLongLong(&ok);
        if (!ok)
            throw EZeError(SafeFormat(LoadResString(rsFixedRecordNoKey), {key}));
        literals << QString::number(number);
    }
    return AddKeysToWhere(where, m_idFieldName, literals, m_owner->DBDriver());
}

}  // namespace zv
