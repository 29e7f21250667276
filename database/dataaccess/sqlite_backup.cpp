#include "database/dataaccess/sqlite_backup.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "database/dataaccess/db_errors.h"
#include "foundation/res_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaBackupFailed, "Die Sicherung der Datenbank \"%1\" nach \"%2\" ist fehlgeschlagen: %3");
ZV_RESTEXT(rsDaBackupSourceMissing, "Die Datenbank \"%1\" wurde nicht gefunden.");
ZV_RESTEXT(rsDaBackupLocked, "die Datenbank ist gesperrt");

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db openWithKey(const QString& path, const QString& key, int flags, QString* error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        *error = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        return nullptr;
    }
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        sqlite3_key(db.get(), k.constData(), static_cast<int>(k.size()));
    }
    return db;
}

}  // namespace

void TFDSQLiteBackup::Backup()
{
    auto fail = [&](const QString& why) {
        throw EDatabaseError(LoadResString(rsDaBackupFailed).arg(Database, DestDatabase, why));
    };
    if (!QFileInfo::exists(Database))
        throw EDatabaseError(LoadResString(rsDaBackupSourceMissing).arg(Database));
    QString error;
    Db src = openWithKey(Database, Password, SQLITE_OPEN_READONLY, &error);
    if (!src)
        fail(error);
    sqlite3_busy_timeout(src.get(), WaitForLocks ? BusyTimeout : 0);
    if (sqlite3_exec(src.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(src.get())));

    const QString tmp = DestDatabase + QStringLiteral(".part");
    QFile::remove(tmp);
    Db dst = openWithKey(tmp, Password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
    if (!dst)
        fail(error);
    sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!backup) {
        error = QString::fromUtf8(sqlite3_errmsg(dst.get()));
        dst.reset();
        QFile::remove(tmp);
        fail(error);
    }
    QElapsedTimer waited;
    waited.start();
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        if (rc == SQLITE_OK) {
            waited.restart();
            continue;
        }
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && WaitForLocks && waited.elapsed() < BusyTimeout) {
            QThread::msleep(20);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? LoadResString(rsDaBackupLocked)
                                                         : QString::fromUtf8(sqlite3_errstr(rc));
        dst.reset();
        QFile::remove(tmp);
        fail(error);
    }
    dst.reset();
    src.reset();
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(DestDatabase).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmp);
        fail(error);
    }
}

}  // namespace zv
