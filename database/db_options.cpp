// The options table "dboption" of every database: reading and writing options, the information
// rows of a new database, the upgrade of the old table layout and the GUID of a file.

#include <QFileInfo>

#include "database/column_types.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/platform/accounts.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

constexpr int kOptNameSize = 100;
constexpr int kOptValueExSize = 250;

const QString kOptionTable = QStringLiteral("dboption");
const QString kOptName = QStringLiteral("optname");
const QString kOptValue = QStringLiteral("optvalue");
const QString kOptValueEx = QStringLiteral("optvalueex");

// Runs `work` on the given query, or on a temporary one of the database; the query is closed
// afterwards in every case.
template <typename Work>
auto withQuery(TCustomZeDatabase& db, TFDQuery* given, Work work)
{
    std::unique_ptr<TFDQuery> temporary;
    TFDQuery* query = given;
    if (!query) {
        temporary = db.CreateFDQuery();
        query = temporary.get();
    }
    query->Close();
    query->Params().Clear();
    try {
        auto result = work(*query);
        query->Close();
        return result;
    } catch (...) {
        query->Close();
        throw;
    }
}

void prepareOptionQuery(TFDQuery& query, const QString& columns, const QString& name)
{
    query.SetSQL(SafeFormat(QStringLiteral("SELECT %s FROM %s"), {columns, kOptionTable}) + QStringLiteral(" WHERE ") +
                 kOptName + QStringLiteral(" = :optname"));
    query.ParamByName(QStringLiteral("optname")).SetAsWideString(name.left(kOptNameSize));
    query.Open();
}

}  // namespace

QString TCustomZeDatabase::ReadOption(const QString& optionName, TFDQuery* query)
{
    return withQuery(*this, query, [&](TFDQuery& q) { return readOptionWith(q, optionName); });
}

QString TCustomZeDatabase::readOptionWith(TFDQuery& query, const QString& name)
{
    prepareOptionQuery(query, kOptValue, name);
    return query.IsEmpty() ? QString() : query.FieldByName(kOptValue).AsString();
}

void TCustomZeDatabase::WriteOption(const QString& optionName, const QString& value, TFDQuery* query)
{
    withQuery(*this, query, [&](TFDQuery& q) {
        writeOptionWith(q, optionName, value);
        return 0;
    });
}

void TCustomZeDatabase::writeOptionWith(TFDQuery& query, const QString& name, const QString& value)
{
    prepareOptionQuery(query, QStringLiteral("*"), name);
    if (query.IsEmpty())
        query.Append();
    else
        query.Edit();
    TField& field = query.FieldByName(kOptValue);
    QString stored = value;
    const int size = field.Size() > 0 ? field.Size() : kOptionValueSize;
    if (!IsMemoType(field.DataType()) && stored.size() > size) {
        ShowErrorMessage(SafeFormat(LoadResString(rsDbValueNotSaved), {u'\'' + value + u'\''}) + u' ' +
                         SafeFormat(LoadResString(rsDbFieldMaxChars), {kOptValue, size}));
        stored.truncate(size);
    }
    field.SetAsString(stored);
    query.FieldByName(kOptName).SetAsString(name.left(kOptNameSize));
    query.Post();
}

QDateTime TCustomZeDatabase::ReadOptionDT(const QString& optionName, TFDQuery* query)
{
    const QString text = ReadOption(optionName, query);
    // A missing option is the zero date, older than any real date.
    if (text.trimmed().isEmpty())
        return DayNumberToDateTime(0);
    // Options keep dates in the text form of the locale; a date parameter reads that form.
    TFDParam probe(optionName);
    probe.SetValue(text);
    probe.SetDataType(ftDateTime);
    const QVariant parsed = ParamBindValue(probe);
    if (parsed.typeId() != QMetaType::QDateTime)
        throw EZeError(SafeFormat(LoadResString(rsDbBadDateOption), {text, optionName}));
    return parsed.toDateTime();
}

void TCustomZeDatabase::WriteOptionDT(const QString& optionName, const QDateTime& value, TFDQuery* query)
{
    WriteOption(optionName, DateTimeDisplayText(value, ftDateTime), query);
}

void TCustomZeDatabase::CreateOptionTable(bool writeInfo)
{
    const QString sql = QStringLiteral("CREATE TABLE ") + FullyQualifiedTableName(kOptionTable) + QStringLiteral(" (") +
                        SqlColumnDefinition(kOptName, ftWideString, kOptNameSize, false, m_driver) + u',' +
                        SqlColumnDefinition(kOptValue, ftWideString, kOptionValueSize, true, m_driver) + u',' +
                        SqlColumnDefinition(kOptValueEx, ftWideMemo, kOptValueExSize, true, m_driver) + u',' +
                        QStringLiteral("PRIMARY KEY (optname)") + u')';
    m_connection->ExecSQL(sql);
    if (writeInfo)
        WriteDBInfoOptions(true);
}

void TCustomZeDatabase::WriteDBInfoOptions(bool tableCreated)
{
    auto query = CreateFDQuery();
    int version = 0;
    switch (m_category) {
    case dbcatDocument: version = kArchiveDBVersion; break;
    case dbcatAppl: version = kApplDBVersion; break;
    case dbcatContact: version = kContactDBVersion; break;
    case dbcatNone: break;
    }
    if (version > 0)
        WriteOption(QStringLiteral("DBVersion"), QString::number(version), query.get());
    WriteOption(QStringLiteral("IsRIR"), QStringLiteral("T"), query.get());
    WriteOption(QStringLiteral("ProgramName"), QStringLiteral("Zevara"), query.get());
    WriteOption(QStringLiteral("VersionLong"), ProcessIdentity().ProgramVersion, query.get());
    if (tableCreated)
        WriteOption(QStringLiteral("TableCreated"), GetSaveStamp(false), query.get());
    if (ReadOption(QStringLiteral("GUID"), query.get()).isEmpty())
        WriteOption(QStringLiteral("GUID"), GuidToText(QUuid::createUuid()), query.get());
}

void TCustomZeDatabase::UpgradeOptionTable(IProgressWindow* progress)
{
    auto step = [&] {
        if (progress)
            progress->Step();
    };
    TFDConnection& c = *m_connection;
    c.ExecSQL(SqlAlterTableAdd(kOptionTable, kOptValueEx, SqlColumnType(ftWideMemo, kOptValueExSize, m_driver)));
    step();

    const QString oldTable = QStringLiteral("old") + kOptionTable;
    bool renamed = false;
    bool created = false;
    bool copied = false;
    try {
        switch (m_driver) {
        case dbdAccess:
            c.ExecSQL(SqlAlterColumnType(kOptionTable, kOptName, SqlColumnType(ftWideString, kOptNameSize, m_driver),
                                         m_driver));
            step();
            break;
        case dbdFBSrv:
            widenFirebirdOptionName();
            step();
            break;
        case dbdMSSQL: case dbdMySQL: case dbdSQLite: case dbdOther: case dbdUnknown: {
            const QString pattern = m_driver == dbdMSSQL  ? QStringLiteral("sp_rename %0:s, old%0:s")
                                    : m_driver == dbdSQLite ? QStringLiteral("ALTER TABLE %0:s RENAME TO old%0:s")
                                                            : QStringLiteral("RENAME TABLE %0:s TO old%0:s");
            c.ExecSQL(SafeFormat(pattern, {kOptionTable}));
            renamed = true;
            step();
            CreateOptionTable(false);
            created = true;
            step();
            c.ExecSQL(SafeFormat(QStringLiteral("INSERT INTO %0:s (%1:s, %2:s) SELECT %1:s, %2:s FROM old%0:s"),
                                 {kOptionTable, kOptName, kOptValue}));
            copied = true;
            step();
            c.ExecSQL(SafeFormat(QStringLiteral("DROP TABLE old%s"), {kOptionTable}));
            step();
            break;
        }
        }
    } catch (const EZeError& e) {
        // Until the rows are copied, the old table is the only one with the options: it gets its
        // name back, so the database never stays without "dboption".
        if (renamed && !copied) {
            try {
                if (created)
                    c.ExecSQL(QStringLiteral("DROP TABLE ") + kOptionTable);
                const QString back = m_driver == dbdMSSQL  ? QStringLiteral("sp_rename old%0:s, %0:s")
                                     : m_driver == dbdSQLite ? QStringLiteral("ALTER TABLE old%0:s RENAME TO %0:s")
                                                             : QStringLiteral("RENAME TABLE old%0:s TO %0:s");
                c.ExecSQL(SafeFormat(back, {kOptionTable}));
            } catch (const EZeError& restoreError) {
                WriteErrorLog(QStringLiteral("UpgradeOptionTable: ") + restoreError.message());
            }
        }
        WriteErrorLog(QStringLiteral("UpgradeOptionTable: ") + e.message());
        ShowErrorMessage(SafeFormat(LoadResString(rsDbFieldLengthFailed), {kOptName, kOptionTable, kOptNameSize}));
    }
}

void TCustomZeDatabase::widenFirebirdOptionName()
{
    // Firebird cannot rename a table, and it refuses to change a column of a primary key: the
    // key is dropped, the column widened in place and the key added again. When the widening
    // fails, the old key comes back.
    TFDConnection& c = *m_connection;
    const QString key = c.ExecSQLScalar(QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                                                       "WHERE RDB$RELATION_NAME = :parTable AND "
                                                       "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                                        {kOptionTable.toUpper()})
                            .toString()
                            .trimmed();
    if (!key.isEmpty())
        c.ExecSQL(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT \"%2\"").arg(kOptionTable, key));
    try {
        c.ExecSQL(SqlAlterColumnType(kOptionTable, kOptName, SqlColumnType(ftWideString, kOptNameSize, m_driver),
                                     m_driver));
    } catch (const EZeError&) {
        if (!key.isEmpty())
            c.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(kOptionTable, kOptName));
        throw;
    }
    if (!key.isEmpty())
        c.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(kOptionTable, kOptName));
}

QUuid TCustomZeDatabase::GetDBGuid(const QString& fileName)
{
    TCustomZeDatabase db;
    db.SetDatabaseName(fileName);
    db.Open();
    const QUuid guid = db.DBGuid();
    db.Close();
    return guid;
}

}  // namespace zv
