#pragma once

// Operations on a database as a whole: creating an empty server database before its tables,
// encrypting a SQLite file, and the daily online backup of a SQLite file.

#include <QString>

#include "foundation/res_text.h"
#include "foundation/files/zip_archive.h"

namespace zv {

class TCustomZeDatabase;
class TFDSQLiteBackup;

ZV_RESTEXT(rsDbCreateFailed, "Datenbank konnte nicht erstellt werden.");
ZV_RESTEXT(rsDbNoAccessCreate,
           "MS-Access-Datenbanken können auf diesem System nicht erstellt werden. Wählen Sie bitte SQLite oder "
           "einen Datenbankserver.");
ZV_RESTEXT(rsEncryptOnlySQLite, "Verschlüsseln ist nur in SQLite-Datenbanken möglich");
ZV_RESTEXT(rsEncryptNow, "Die Datenbank wird jetzt verschlüsselt.");
ZV_RESTEXT(rsEncryptRepeatHint, "Bitte geben Sie das Kennwort zur Bestätigung im folgenden Dialog erneut ein.");
ZV_RESTEXT(rsEncryptForgotten, "Wenn Sie das Kennwort vergessen, können Sie nicht mehr auf die Daten zugreifen.");
ZV_RESTEXT(rsEncryptNewPassword, "Neues Passwort eingeben:");
ZV_RESTEXT(rsEncryptRepeatPassword, "Neues Passwort wiederholen:");
ZV_RESTEXT(rsEncryptRepeatInvalid, "Passwortwiederholung ist ungültig.");
ZV_RESTEXT(rsPassword, "Passwort");
ZV_RESTEXT(rsDirNotCreated, "Verzeichnis \"%s\" konnte nicht erstellt werden.");

// The help page of the encryption question.
inline constexpr int kEncryptHelpContext = 12052;

// Makes sure the database exists before its tables are created: a SQLite file comes into being
// at the database's next connect (true at once; no other connect creates a file); a server database named by an access file is created
// when a connect fails (Firebird through its client library, MySQL with CREATE DATABASE ...
// CHARACTER SET utf8mb4). True when the database exists afterwards. A server error is shown
// through the central error routine and gives false, with the connection's parameters as they
// were; a cancelled login (EAbort) gives the same without a message. Raises EZeError for a file that is neither, for an access file without a database
// name, and for an MS Access file, which cannot be made here.
bool CreateEmptyDatabase(TCustomZeDatabase& database);

// Encrypts (or re-keys) the SQLite file with a new password after a confirmation and, without a
// password passed in, its entry; always asks for the repetition. False when the user cancels.
// Raises EZeError for another engine, a repetition that differs and an empty password; the file
// and the connection stay untouched until then.
bool EncryptSQLite(TCustomZeDatabase& database, const QString& password = {});

// Backs the SQLite file up into the configuration's archive folder + "Backup/" when more than
// 23 whole hours lie since the option LastBackup: into <file name>.backup1 or .backup2,
// whichever is missing or older; an encrypted file's copy keeps its key. Then LastBackup
// becomes now. Errors of the backup pass on and leave LastBackup as it was; a folder that cannot
// be made raises EZeError.
void AutoBackup(TCustomZeDatabase& database, TFDSQLiteBackup& backup);

}  // namespace zv
