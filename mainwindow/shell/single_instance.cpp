/*
 * Passes a text from one process of a user to another over a local socket in that user's runtime
 * folder. Both ends get the path from CopyDataSocketName and compare the peer's user id with their
 * own before a text is read or sent. The sender connects, writes UTF-8 and disconnects. The
 * disconnect marks the end of the text, so the server collects bytes until then and calls its
 * receiver once.
 */
#include "mainwindow/shell/single_instance.h"

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// Applies to each of the sender's waits on its own: connecting, writing and disconnecting can
// together block the caller for about 6 seconds (3 x 2000 ms).
constexpr int kConnectTimeoutMs = 2000;

std::optional<uid_t> socketPeerUid(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // The kernel supplies these credentials for a connected Unix socket, so the user id does not
    // rest on anything the peer sends.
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

QString CopyDataSocketPath(const QString& runtimeFolder, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    // An empty or relative folder would put the socket in the working folder, /tmp among others.
    if (runtimeFolder.isEmpty() || QDir::isRelativePath(runtimeFolder))
        return refuse(LoadResString(rsCopyDataNoRuntimeFolder));
    // Cleaned, so that a trailing "/" does not make lstat follow a link.
    const QString folder = QDir::cleanPath(runtimeFolder);
    struct stat info {};
    // lstat looks at the name itself, so a link to a folder fails the folder test. The mask 07777
    // includes the setuid, setgid and sticky bits: 0700 passes, 0750 and 01700 are refused.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 07777) != 0700)
        return refuse(SafeFormat(LoadResString(rsCopyDataUnsafeRuntimeFolder), {folder}));
    return QDir(folder).filePath(QStringLiteral("zevara.socket"));
}

QString CopyDataSocketName(QString* reason)
{
    return CopyDataSocketPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), reason);
}

TPeerUidReader InstallPeerUidReader(TPeerUidReader reader)
{
    return std::exchange(peerUidReader(), std::move(reader));
}

TCopyDataServer::TCopyDataServer(std::function<void(const QString& text)> receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_server(new QLocalServer(this))
{
    // Has to be set before listen, since it takes effect when the socket is created.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TCopyDataServer::accept);
}

TCopyDataServer::~TCopyDataServer() = default;

bool TCopyDataServer::Listen()
{
    QString reason;
    const QString name = CopyDataSocketName(&reason);
    if (name.isEmpty()) {
        WriteErrorLog(QStringLiteral("TCopyDataServer.Listen: ") + reason);
        return false;
    }
    {
        // A socket that answers belongs to a running instance: it stays that instance's.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return false;
        }
    }
    // Reached only when nothing answered within 200 ms. A socket file left by a crashed process
    // would make listen fail; removing it before the probe would cut off a running instance.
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
            // The flag is set first because abort can emit disconnected at once: finish then
            // returns early instead of testing and logging the same text again.
            socket->abort();
            return false;
        };
        // Runs when the peer has closed. Its call to take fetches bytes not yet read, and the flag
        // keeps a second run from handing the text on twice.
        const auto finish = [this, take, bytes, done] {
            if (*done || !take())
                return;
            *done = true;
            // A connection that sent nothing (another instance's probe) hands nothing on.
            if (bytes->isEmpty())
                return;
            // What the receiver raises must not unwind through the socket's signal.
            try {
                m_receiver(QString::fromUtf8(*bytes));
            } catch (const std::exception&) {
                ShowCaughtException();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        connect(socket, &QLocalSocket::disconnected, this, finish);
        // A quick sender may have closed before the slots were connected, and that signal will not
        // come again; so the text is finished and the socket released here.
        if (socket->state() != QLocalSocket::ConnectedState) {
            finish();
            socket->deleteLater();
        }
    }
}

bool SendCopyData(const QString& text, QString& error)
{
    QString reason;
    const QString name = CopyDataSocketName(&reason);
    if (name.isEmpty()) {
        error = SafeFormat(LoadResString(rsCopyDataSendFailed), {reason});
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        error = SafeFormat(LoadResString(rsCopyDataNoInstance), {text});
        return false;
    }
    // The text goes only to a server of this user.
    if (const std::optional<uid_t> uid = peerUid(socket.socketDescriptor()); !uid || *uid != ::getuid()) {
        socket.abort();
        const QString who = uid ? QString::number(*uid) : QStringLiteral("?");
        const QString foreign = SafeFormat(LoadResString(rsCopyDataForeignServer), {who});
        error = SafeFormat(LoadResString(rsCopyDataSendFailed), {foreign});
        return false;
    }
    socket.write(text.toUtf8());
    // The wait also returns false when there is nothing left to write, as with an empty text, so
    // only bytes still pending count as a failure.
    if (!socket.waitForBytesWritten(kConnectTimeoutMs) && socket.bytesToWrite() > 0) {
        error = SafeFormat(LoadResString(rsCopyDataSendFailed), {socket.errorString()});
        return false;
    }
    socket.disconnectFromServer();
    // The result of this wait is not used: true means that the bytes were written, not that the
    // receiver has handled them.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

}  // namespace zv
