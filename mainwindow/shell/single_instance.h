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

// The socket's path: "zevara.socket" in the user's runtime folder ($XDG_RUNTIME_DIR).
QString CopyDataSocketName();

// Reads the user id of a connected peer from the socket's credentials; nothing when it cannot.
using TPeerUidReader = std::function<std::optional<uid_t>(qintptr descriptor)>;
// Installs the reader (empty: the socket's own credentials) and returns the previous one.
TPeerUidReader InstallPeerUidReader(TPeerUidReader reader);

// The receiving end, owned by its parent.
class TCopyDataServer : public QObject {
    Q_OBJECT
public:
    // `receiver` gets every text of a peer of this user, decoded as UTF-8 (invalid bytes
    // replaced).
    TCopyDataServer(std::function<void(const QString& text)> receiver, QObject* parent = nullptr);
    ~TCopyDataServer() override;

    // Listens on the socket; false when another instance of the user already listens there or
    // the socket cannot be made (written to the error log).
    bool Listen(const QString& name = CopyDataSocketName());

    // The most a peer may send; a longer text is dropped with an error-log line.
    static constexpr qint64 kMaxTextBytes = 1024 * 1024;

private:
    void accept();

    std::function<void(const QString& text)> m_receiver;
    QLocalServer* m_server;
};

// Hands the text to the running instance of the user: true when it was delivered; false with a
// German message in `error` when none runs or the delivery failed.
bool SendCopyData(const QString& text, QString& error, const QString& name = CopyDataSocketName());

}  // namespace zv
