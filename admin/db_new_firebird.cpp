/*
 * Finds the path of the Firebird test database and drops a database through libfbclient. The
 * library is loaded at run time, so ibase.h serves here for types and constants while the calls go
 * through looked-up pointers. The drop attaches with the given login, drops on that same handle
 * and turns the client's status vector into the text of an EDatabaseError. Once loaded, the
 * library is unloaded on success and before each such error, and the error text has to be built
 * before that.
 */
#include "admin/db_new_firebird.h"

#include <dlfcn.h>
#include <ibase.h>

#include <QFileInfo>

#include "database/dataaccess/db_errors.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"

namespace zv {

ZV_RESTEXT(rsDbNewFbDropFailed, "Die Firebird-Testdatenbank \"%1\" konnte nicht gelöscht werden: %2");
ZV_RESTEXT(rsDbNewFbClientMissing, "Die Firebird-Client-Bibliothek (libfbclient) ist nicht vorhanden.");

QString DbNewFirebirdTestDatabase()
{
    const QString adminIni = ConfigurationOrDefaults().CurrAdminIniFileName;
    if (!adminIni.isEmpty() && QFileInfo::exists(adminIni)) {
        const QString path = TMemIniFile(adminIni)
                                 .ReadString(QStringLiteral("DbNew"), QStringLiteral("FirebirdTestDatabase"), QString())
                                 .trimmed();
        // An entry of blanks only is empty after trimming and falls through to the default path.
        if (!path.isEmpty())
            return path;
    }
    return QStringLiteral("/tmp/zeixa.fdb");
}

namespace {

void appendDpb(QByteArray& dpb, char item, const QByteArray& value)
{
    // A value longer than 255 bytes does not fit into the item's length byte.
    const QByteArray v = value.left(255);
    dpb.append(item);
    // The length takes one byte: 200 is stored as the char -56, which has the same bits.
    dpb.append(static_cast<char>(v.size()));
    dpb.append(v);
}

}  // namespace

void DbNewDropFirebirdDatabase(const TFDConnectionParams& params, const QString& database)
{
    void* lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        throw EDatabaseError(LoadResString(rsDbNewFbClientMissing));
    using Attach = decltype(&isc_attach_database);
    using Drop = decltype(&isc_drop_database);
    using Detach = decltype(&isc_detach_database);
    using Interpret = decltype(&fb_interpret);
    auto attach = reinterpret_cast<Attach>(dlsym(lib, "isc_attach_database"));
    auto drop = reinterpret_cast<Drop>(dlsym(lib, "isc_drop_database"));
    auto detach = reinterpret_cast<Detach>(dlsym(lib, "isc_detach_database"));
    auto interpret = reinterpret_cast<Interpret>(dlsym(lib, "fb_interpret"));
    if (!attach || !drop || !detach || !interpret) {
        dlclose(lib);
        throw EDatabaseError(LoadResString(rsDbNewFbClientMissing));
    }
    const QString server = params.Value(QStringLiteral("Server"));
    const QString port = params.Value(QStringLiteral("Port")).trimmed();
    QString target = database;
    // Server "srv" and port "3051" give "srv/3051:/tmp/zeixa.fdb". Without a server the bare path
    // is used and the port is ignored.
    if (!server.isEmpty())
        target = server + (port.isEmpty() ? QString() : u'/' + port) + u':' + database;
    const QByteArray name = target.toUtf8();
    QByteArray dpb;
    dpb.append(static_cast<char>(isc_dpb_version1));
    appendDpb(dpb, static_cast<char>(isc_dpb_user_name), params.UserName().toUtf8());
    appendDpb(dpb, static_cast<char>(isc_dpb_password), params.Password().toUtf8());
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // The status vector reports an error when its first element is 1 and its second is not zero.
    const auto failed = [&] { return status[0] == 1 && status[1]; };
    const auto message = [&] {
        QString msg;
        const ISC_STATUS* p = status;
        char buf[512];
        // Each call moves p on to the next message and returns 0 at the end of the vector.
        while (interpret(buf, sizeof buf, &p))
            msg += (msg.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromLocal8Bit(buf);
        return msg;
    };
    attach(status, static_cast<short>(name.size()), name.constData(), &db, static_cast<short>(dpb.size()),
           dpb.constData());
    if (!failed())
        drop(status, &db);
    // Covers both calls: after a failed attach the drop is skipped and the attach's status still
    // stands.
    if (failed()) {
        const QString msg = message();
        // A handle left here means that the attach worked and the drop did not.
        if (db) {
            ISC_STATUS_ARRAY ignored{};
            detach(ignored, &db);
        }
        dlclose(lib);
        throw EDatabaseError(LoadResString(rsDbNewFbDropFailed).arg(database, msg));
    }
    dlclose(lib);
}

}  // namespace zv
