#pragma once

// Database engines by name and file kind, the default connection parameters of each engine, the
// access files through which server databases are opened, and the few settings of the
// configuration that decide how a database is connected.

#include <functional>

#include <QString>

#include "database/dataaccess/fd_params.h"
#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDbServer, "Server");
ZV_RESTEXT(rsDbOther, "anderer");
ZV_RESTEXT(rsDbUnknownDriver, "unbekannter Treiber");
ZV_RESTEXT(rsDbOrPattern, "%0:s oder %1:s");

// The product's web site: the access files' format page and the driver support page lie below it.
inline constexpr char kProductSite[] = "https://www.zevara.de/";

// The configuration's settings that the database objects read when they connect. By default
// they come from the run's configuration object and the machine settings; tests install their
// own provider.
struct TDBConnectSettings {
    // Several programs use the files at once: the mobile service is active or the program runs
    // in terminal-server mode.
    bool MultiUserForced = false;
    // The common files folder with trailing "/" (where "firedac.ini" lies); empty: none.
    QString CommonFilesPath;
    // The administrator's extra text shown as footer of error dialogs.
    QString ErrorMessageEx;
    // Letters outside ASCII and punctuation in search texts match any one character.
    bool SysChar2WildCard = false;
};

using TDBConnectSettingsProvider = std::function<TDBConnectSettings()>;

// Installs the provider and returns the previous one; an empty provider restores the default.
TDBConnectSettingsProvider InstallDBConnectSettingsProvider(TDBConnectSettingsProvider provider);

// The settings from the installed provider.
TDBConnectSettings DBConnectSettings();

// The server administrator's password put into a new Firebird parameter set: the machine
// setting "FirebirdPassword" below the settings key, stored enciphered. Empty by default (the
// new-database wizard asks) and when it does not decipher. Never logged.
QString FirebirdDefaultPassword();

// The driver ID of an engine ("MSAcc", "SQLite", "FB", "MSSQL", "MySQL"). For dbdOther and
// dbdUnknown: raises EZeError "FireDACDriverID: unknown Driver" when `raise`, else "Unbekannt".
QString FireDACDriverID(TDBDriver driver, bool raise);

// The display name of an engine ("Firebird Server", "Anderer" for dbdOther). For dbdUnknown:
// raises EZeError "FriendlyDriverName: unknown Driver" when `raise`, else "Unbekannt".
QString FriendlyDriverName(TDBDriver driver, bool raise);

// The display name of any driver ID (compared without case). An unknown ID raises EZeError
// "FireDACFriendlyDriverName: unknown DriverID" when `raise`, else comes back unchanged.
QString FireDACFriendlyDriverName(const QString& driverID, bool raise);

// The ADO connection string of an MS Access file (for importers of foreign archives).
QString AccessConnectionString(const QString& fileName);

// Clears `params` and fills the default parameter set of a driver (compared without case);
// false for a driver without a set (the list stays empty).
bool SetDefaultConnectionParams(const QString& driverID, const QString& server, const QString& database,
                                TFDConnectionParams& params);

// File kinds by extension, compared without case.
bool IsArchiveFileName(const QString& fileName);     // .rir .zesl .zeen .zecs
bool IsApplDBFileName(const QString& fileName);      // .apl .aplsl .aplcs
bool IsContactDBFileName(const QString& fileName);   // .crmac .crmsl .crmen .crmcs
bool IsAccessFileName(const QString& fileName);      // .zecs .aplcs .crmcs: access file of a server database
bool IsMSAccessFileName(const QString& fileName);    // .rir .apl .crmac
bool IsSQLiteFileName(const QString& fileName);      // .zesl .zeen .aplsl .crmen .crmsl
bool IsEncryptedFileName(const QString& fileName);   // .zeen .crmen

class TCustomIniFile;

// Writes every parameter into [ConnectionParams] of an access file, the password enciphered.
void WriteAccessFileParams(TCustomIniFile& ini, const TFDConnectionParams& params);

// Writes (creates or updates) an access file: every parameter into [ConnectionParams], the
// password enciphered; [ConnectionOptions] LoginPrompt; [Database] Caption; [Info] Description
// and ZEClientVersion. Raises EIniFileError when the file cannot be written.
void WriteAccessFile(const QString& fileName, const QString& caption, bool loginPrompt,
                     const TFDConnectionParams& params);

}  // namespace zv
