/*
 * Asks SQLCipher for its version on a throwaway in-memory database and joins it with the SQLite
 * library's version, so no database file or key is needed.
 */
#include "database/dataaccess/engine_versions.h"

#include <sqlite3.h>

namespace zv {

namespace {

QString cipherVersion()
{
    sqlite3* db = nullptr;
    QString version;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    // Outside the if because a failed open can still leave a handle to release; closing null does
    // nothing.
    sqlite3_close(db);
    return version.isEmpty() ? QStringLiteral("?") : version;
}

}  // namespace

QString SqlCipherVersionText()
{
    return QStringLiteral("SQLCipher %1 (SQLite %2)").arg(cipherVersion(), QString::fromLatin1(sqlite3_libversion()));
}

}  // namespace zv
