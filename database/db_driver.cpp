#include "database/db_driver.h"

#include <array>

#include <QStringList>

namespace zv {

namespace {

struct DriverName {
    const char* name;
    TDBDriver driver;
};

// Providers in the order they are searched; the first match decides.
constexpr std::array<DriverName, 4> kProviders{{
    {"provider=msdatashape.1", dbdAccess},
    {"provider=microsoft.jet.oledb.", dbdAccess},
    {"provider=sqloledb", dbdMSSQL},
    {"provider=mysql", dbdMySQL},
}};

// The entries of a connection string: split at ";" except inside double quotes.
QStringList splitEntries(const QString& text)
{
    QStringList entries;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            entries << current;
            current.clear();
            continue;
        }
        current += c;
    }
    entries << current;
    return entries;
}

}  // namespace

TDBDriver DriverFromDriverName(const QString& driverName)
{
    if (driverName.isEmpty())
        return dbdUnknown;
    return DriverFromEngine(EngineFromDriverID(driverName));
}

TDBDriver DriverFromEngine(TFDEngine engine)
{
    switch (engine) {
    case TFDEngine::SQLite: return dbdSQLite;
    case TFDEngine::MySQL: return dbdMySQL;
    case TFDEngine::Firebird: return dbdFBSrv;
    case TFDEngine::MSSQL: return dbdMSSQL;
    case TFDEngine::MSAccess: return dbdAccess;
    case TFDEngine::Unknown: return dbdOther;
    }
    return dbdOther;
}

TFDEngine EngineFromDriver(TDBDriver driver)
{
    switch (driver) {
    case dbdSQLite: return TFDEngine::SQLite;
    case dbdMySQL: return TFDEngine::MySQL;
    case dbdFBSrv: return TFDEngine::Firebird;
    case dbdMSSQL: return TFDEngine::MSSQL;
    case dbdAccess: return TFDEngine::MSAccess;
    case dbdUnknown: case dbdOther: return TFDEngine::Unknown;
    }
    return TFDEngine::Unknown;
}

TDBDriver DriverFromConnectionString(const QString& connectionString)
{
    const QString s = connectionString.toLower().remove(u' ');
    for (const DriverName& p : kProviders) {
        if (s.contains(QLatin1String(p.name)))
            return p.driver;
    }
    return s.contains(u"provider=") ? dbdOther : dbdUnknown;
}

QString ConnectionStringValue(const QString& key, const QString& connectionString)
{
    QString s = connectionString;
    s.replace(QStringLiteral(" ="), QStringLiteral("=")).replace(QStringLiteral("= "), QStringLiteral("="));
    for (const QString& entry : splitEntries(s)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0 || entry.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = entry.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString ConnectionStringDatabase(const QString& connectionString)
{
    switch (DriverFromConnectionString(connectionString)) {
    case dbdAccess:
    case dbdOther:
        return ConnectionStringValue(QStringLiteral("data source"), connectionString);
    case dbdMSSQL:
        return ConnectionStringValue(QStringLiteral("initial catalog"), connectionString);
    case dbdUnknown:
    case dbdSQLite:
    case dbdFBSrv:
    case dbdMySQL:
        return {};
    }
    return {};
}

QString FullyQualifiedTableName(const QString& tableName, TDBDriver driver)
{
    return driver == dbdMSSQL ? QStringLiteral("dbo.") + tableName : tableName;
}

}  // namespace zv
