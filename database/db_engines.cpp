#include "database/db_engines.h"

#include <array>
#include <mutex>

#include <QFileInfo>

#include "foundation/platform/accounts.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

std::mutex& providerMutex()
{
    static std::mutex m;
    return m;
}

TDBConnectSettingsProvider& provider()
{
    static TDBConnectSettingsProvider p;
    return p;
}

// The settings of the run's configuration.
TDBConnectSettings configuredSettings()
{
    TDBConnectSettings settings;
    if (const TConfiguration* config = Configuration()) {
        settings.MultiUserForced = config->MobileConnectionMode() != mcmNone || config->TerminalServerMode;
        settings.CommonFilesPath = config->CommonFilesPath;
        settings.ErrorMessageEx = config->ErrorMessageEx;
        settings.SysChar2WildCard = config->SysChar2WildCard;
    }
    return settings;
}

QString unknownText()
{
    return UpperFirstChar(LoadResString(rsUnknown));
}

struct FriendlyName {
    const char* driverID;
    const char* name;  // nullptr: built from texts
};

constexpr std::array<FriendlyName, 19> kFriendlyNames{{
    {"TDBX", "dbExpress 4"},
    {"ODBC", "ODBC"},
    {"MSSQL", "Microsoft SQL-Server"},
    {"MSAcc", "Microsoft Access"},
    {"DB2", "IBM DB2 Server"},
    {"MySQL", nullptr},
    {"Ora", "Oracle"},
    {"ASA", "Sybase SQL Anywhere"},
    {"ADS", "Advantage Database Server"},
    {"IB", "InterBase"},
    {"IBLite", "InterBase lite"},
    {"FB", "Firebird"},
    {"PG", "PostgreSQL"},
    {"SQLite", "SQLite"},
    {"Nexus", "Nexus Database"},
    {"DS", "DataSnap"},
    {"Infx", "Informix"},
    {"TData", "TData"},
    {"Mongo", "MongoDB"},
}};

// Where a value of a default parameter set comes from.
enum class ParamSource { Fixed, Server, Database, FirebirdPassword };

struct DefaultParam {
    const char* name;  // nullptr ends the set
    ParamSource source;
    const char* value;
};

struct DefaultParamSet {
    const char* driverID;
    std::array<DefaultParam, 12> params;
};

constexpr DefaultParam fixed(const char* name, const char* value)
{
    return {name, ParamSource::Fixed, value};
}
constexpr DefaultParam from(const char* name, ParamSource source)
{
    return {name, source, nullptr};
}

// The default parameter sets, each in the order its entries are written.
constexpr std::array<DefaultParamSet, 5> kDefaultParamSets{{
    {"MSAcc", {fixed("DriverID", "MSAcc"), from("Database", ParamSource::Database)}},
    {"SQLite",
     {fixed("DriverID", "SQLite"), from("Database", ParamSource::Database), fixed("GUIDFormat", "String")}},
    {"FB",
     {fixed("DriverID", "FB"), from("Database", ParamSource::Database), fixed("CharacterSet", "utf8"),
      fixed("OSAuthent", "No"), fixed("RoleName", "Admin"), fixed("SQLDialect", "3"),
      fixed("ExtendedMetadata", "True"), from("Server", ParamSource::Server), fixed("Port", "3050"),
      fixed("Protocol", "TCPIP"), fixed("User_Name", "sysdba"), from("Password", ParamSource::FirebirdPassword)}},
    {"MSSQL",
     {fixed("DriverID", "MSSQL"), from("Server", ParamSource::Server), from("Database", ParamSource::Database),
      fixed("MetaDefSchema", "dbo"), fixed("MetaCurSchema", "dbo"), fixed("OSAuthent", "Yes"),
      fixed("ApplicationName", "Zevara"), fixed("MARS", "Yes")}},
    {"MySQL",
     {fixed("DriverID", "MySQL"), from("Server", ParamSource::Server), from("Database", ParamSource::Database),
      fixed("Port", "3306"), fixed("CharacterSet", "utf8")}},
}};

bool hasExtension(const QString& fileName, std::initializer_list<const char*> extensions)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return false;
    for (const char* ext : extensions) {
        if (suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

TDBConnectSettingsProvider InstallDBConnectSettingsProvider(TDBConnectSettingsProvider p)
{
    std::lock_guard lock(providerMutex());
    std::swap(provider(), p);
    return p;
}

TDBConnectSettings DBConnectSettings()
{
    TDBConnectSettingsProvider p;
    {
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    return p ? p() : configuredSettings();
}

QString FirebirdDefaultPassword()
{
    TZeRegistry registry(HKEY_LOCAL_MACHINE, false);
    if (!registry.OpenKeyReadOnly(SettingsKey))
        return {};
    try {
        return DecryptText(registry.ReadString(QStringLiteral("FirebirdPassword"), QString()));
    } catch (const EZeError&) {
        return {};
    }
}

QString FireDACDriverID(TDBDriver driver, bool raise)
{
    const QString id = DriverIDOfEngine(EngineFromDriver(driver));
    if (!id.isEmpty())
        return id;
    if (raise)
        throw EZeError(QStringLiteral("FireDACDriverID: unknown Driver"));
    return unknownText();
}

QString FriendlyDriverName(TDBDriver driver, bool raise)
{
    switch (driver) {
    case dbdAccess: return QStringLiteral("Microsoft Access");
    case dbdSQLite: return QStringLiteral("SQLite");
    case dbdFBSrv: return QStringLiteral("Firebird ") + LoadResString(rsDbServer);
    case dbdMSSQL: return QStringLiteral("Microsoft SQL Server");
    case dbdMySQL: return QStringLiteral("MySQL");
    case dbdOther: return UpperFirstChar(LoadResString(rsDbOther));
    case dbdUnknown: break;
    }
    if (raise)
        throw EZeError(QStringLiteral("FriendlyDriverName: unknown Driver"));
    return unknownText();
}

QString FireDACFriendlyDriverName(const QString& driverID, bool raise)
{
    for (const FriendlyName& f : kFriendlyNames) {
        if (driverID.compare(QLatin1String(f.driverID), Qt::CaseInsensitive) != 0)
            continue;
        if (f.name)
            return QString::fromUtf8(f.name);
        return SafeFormat(LoadResString(rsDbOrPattern), {"MySQL", "MariaDB"});
    }
    if (raise)
        throw EZeError(QStringLiteral("FireDACFriendlyDriverName: unknown DriverID"));
    return driverID;
}

QString AccessConnectionString(const QString& fileName)
{
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1").arg(fileName);
}

bool SetDefaultConnectionParams(const QString& driverID, const QString& server, const QString& database,
                                TFDConnectionParams& params)
{
    params.Clear();
    for (const DefaultParamSet& set : kDefaultParamSets) {
        if (driverID.compare(QLatin1String(set.driverID), Qt::CaseInsensitive) != 0)
            continue;
        for (const DefaultParam& p : set.params) {
            if (!p.name)
                break;
            QString value;
            switch (p.source) {
            case ParamSource::Fixed: value = QString::fromLatin1(p.value); break;
            case ParamSource::Server: value = server; break;
            case ParamSource::Database: value = database; break;
            // The server's administrator password is a computer setting, never a value in the code.
            case ParamSource::FirebirdPassword: value = FirebirdDefaultPassword(); break;
            }
            params.SetValue(QString::fromLatin1(p.name), value);
        }
        return true;
    }
    return false;
}

bool IsArchiveFileName(const QString& fileName)
{
    return hasExtension(fileName, {"rir", "zesl", "zeen", "zecs"});
}

bool IsApplDBFileName(const QString& fileName)
{
    return hasExtension(fileName, {"apl", "aplsl", "aplcs"});
}

bool IsContactDBFileName(const QString& fileName)
{
    return hasExtension(fileName, {"crmac", "crmsl", "crmen", "crmcs"});
}

bool IsAccessFileName(const QString& fileName)
{
    return hasExtension(fileName, {"zecs", "aplcs", "crmcs"});
}

bool IsMSAccessFileName(const QString& fileName)
{
    return hasExtension(fileName, {"rir", "apl", "crmac"});
}

bool IsSQLiteFileName(const QString& fileName)
{
    return hasExtension(fileName, {"zesl", "zeen", "aplsl", "crmen", "crmsl"});
}

bool IsEncryptedFileName(const QString& fileName)
{
    return hasExtension(fileName, {"zeen", "crmen"});
}

void WriteAccessFileParams(TCustomIniFile& ini, const TFDConnectionParams& params)
{
    const QString section = QStringLiteral("ConnectionParams");
    for (const QString& name : params.Names()) {
        const QString value = params.Value(name);
        if (name.compare(u"Password", Qt::CaseInsensitive) == 0)
            ini.WriteString(section, name, EncryptText(value));
        else
            ini.WriteString(section, name, value);
    }
}

void WriteAccessFile(const QString& fileName, const QString& caption, bool loginPrompt,
                     const TFDConnectionParams& params)
{
    TMemIniFile ini(fileName);
    WriteAccessFileParams(ini, params);
    ini.WriteBool(QStringLiteral("ConnectionOptions"), QStringLiteral("LoginPrompt"), loginPrompt);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Caption"), caption);
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("Description"),
                    QString::fromLatin1(kProductSite) + QStringLiteral("handbuch/formatcsfile.html"));
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("ZEClientVersion"), ProcessIdentity().ProgramVersion);
    ini.UpdateFile();
}

}  // namespace zv
