#pragma once

// Texts that other programs of the same user hand to the running program: a per-user local
// socket in the user's runtime folder (owner-only), whose peers are checked by their user id.
// A peer writes the text as UTF-8 and closes the connection; the text is then handed on.
//
// Thread rule: main thread only.

#include <functional>
#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "foundation/res_text.h"

class QLocalServer;
class QLocalSocket;

namespace zv {

ZV_RESTEXT(rsCopyDataNoInstance, "Zevara läuft nicht: der Text \"%s\" konnte nicht übergeben werden.");
ZV_RESTEXT(rsCopyDataSendFailed, "Der Text konnte nicht an Zevara übergeben werden: %s");
ZV_RESTEXT(rsCopyDataNoRuntimeFolder, "Der Laufzeitordner des Benutzers (XDG_RUNTIME_DIR) fehlt oder ist kein absoluter Pfad.");
ZV_RESTEXT(rsCopyDataUnsafeRuntimeFolder,
           "Der Laufzeitordner \"%s\" ist kein eigener Ordner des Benutzers, der nur ihm zugänglich ist (Modus 0700).");
ZV_RESTEXT(rsCopyDataForeignServer, "Die Gegenstelle gehört einem anderen Benutzer (uid %s).");

// The socket's path in `runtimeFolder`: "zevara.socket" there when the folder is given as an
// absolute path and is a folder (not a link) of this user that only the user may enter (mode
// 0700). Otherwise empty, with the German reason in `reason`: a socket anywhere else could be
// another user's.
QString CopyDataSocketPath(const QString& runtimeFolder, QString* reason = nullptr);

// The socket's path in the user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback when
// that is not set); empty with the reason when the folder is unusable (see CopyDataSocketPath).
QString CopyDataSocketName(QString* reason = nullptr);

// Reads the user id of a connected peer from the socket's credentials; nothing when it cannot.
using TPeerUidReader = std::function<std::optional<uid_t>(qintptr descriptor)>;
// Installs the reader (empty: the socket's own credentials) and returns the previous one.
TPeerUidReader InstallPeerUidReader(TPeerUidReader reader);

// The receiving end, owned by its parent.
class TCopyDataServer : public QObject {
    Q_OBJECT
public:
    // `receiver` gets every text of a peer of this user, decoded as UTF-8 (invalid bytes
    // replaced); a connection that sent nothing hands nothing on. What the receiver raises is
    // shown through the central error routine.
    TCopyDataServer(std::function<void(const QString& text)> receiver, QObject* parent = nullptr);
    ~TCopyDataServer() override;

    // Listens on the socket in the user's runtime folder; false when another instance of the user
    // already listens there, or (written to the error log) the runtime folder is unusable or the
    // socket cannot be made.
    bool Listen();

    // The most a peer may send; a longer text is dropped with an error-log line.
    static constexpr qint64 kMaxTextBytes = 1024 * 1024;

private:
    void accept();

    std::function<void(const QString& text)> m_receiver;
    QLocalServer* m_server;
};

// Hands the text to the running instance of the user: true when it was delivered; false with a
// German message in `error` when the runtime folder is unusable, none runs, the listening end
// belongs to another user (its credentials read by the installed reader) or the delivery failed.
bool SendCopyData(const QString& text, QString& error);

}  // namespace zv
