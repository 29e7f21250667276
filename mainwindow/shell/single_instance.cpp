#include "mainwindow/shell/single_instance.h"

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

constexpr int kConnectTimeoutMs = 2000;

std::optional<uid_t> socketPeerUid(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

TPeerUidReader& peerUidReader()
{
    static TPeerUidReader reader;
    return reader;
}

std::optional<uid_t> peerUid(qintptr descriptor)
{
    return peerUidReader() ? peerUidReader()(descriptor) : socketPeerUid(descriptor);
}

}  // namespace

QString CopyDataSocketName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("zevara.socket"));
}

TPeerUidReader InstallPeerUidReader(TPeerUidReader reader)
{
    return std::exchange(peerUidReader(), std::move(reader));
}

TCopyDataServer::TCopyDataServer(std::function<void(const QString& text)> receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TCopyDataServer::accept);
}

TCopyDataServer::~TCopyDataServer() = default;

bool TCopyDataServer::Listen(const QString& name)
{
    {
        // A socket that answers belongs to a running instance: it stays that instance's.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return false;
        }
    }
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        return true;
    WriteErrorLog(QStringLiteral("TCopyDataServer.Listen %1: %2").arg(name, m_server->errorString()));
    return false;
}

void TCopyDataServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const std::optional<uid_t> uid = peerUid(socket->socketDescriptor());
        if (!uid || *uid != ::getuid()) {
            WriteErrorLog(QStringLiteral("TCopyDataServer: Verbindung eines anderen Benutzers abgewiesen (uid %1)")
                              .arg(uid ? QString::number(*uid) : QStringLiteral("?")));
            socket->abort();
            continue;
        }
        auto bytes = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        // Takes what arrived; false (and the connection dropped) once the text is too long.
        const auto take = [socket, bytes, done] {
            *bytes += socket->readAll();
            if (bytes->size() <= kMaxTextBytes)
                return true;
            WriteErrorLog(QStringLiteral("TCopyDataServer: Text mit mehr als %1 Bytes verworfen").arg(kMaxTextBytes));
            *done = true;
            socket->abort();
            return false;
        };
        const auto finish = [this, take, bytes, done] {
            if (*done || !take())
                return;
            *done = true;
            m_receiver(QString::fromUtf8(*bytes));
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        connect(socket, &QLocalSocket::disconnected, this, finish);
        if (socket->state() != QLocalSocket::ConnectedState) {
            finish();
            socket->deleteLater();
        }
    }
}

bool SendCopyData(const QString& text, QString& error, const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        error = SafeFormat(LoadResString(rsCopyDataNoInstance), {text});
        return false;
    }
    socket.write(text.toUtf8());
    if (!socket.waitForBytesWritten(kConnectTimeoutMs) && socket.bytesToWrite() > 0) {
        error = SafeFormat(LoadResString(rsCopyDataSendFailed), {socket.errorString()});
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

}  // namespace zv
