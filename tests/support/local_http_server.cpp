#include "tests/support/local_http_server.h"

#include <memory>

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

#include "tests/support/test_paths.h"

namespace zv::test {

namespace {

QByteArray fixtureBytes(const QString& name)
{
    QFile file(FixturesDir() + QStringLiteral("/tls/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

LocalHttpServer::LocalHttpServer(Tls tls) : m_tls(tls == Tls::On)
{
    if (m_tls) {
        const QSslCertificate certificate(fixtureBytes(QStringLiteral("loopback.crt")), QSsl::Pem);
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(fixtureBytes(QStringLiteral("loopback.key")), QSsl::Rsa, QSsl::Pem));
        server->setSslConfiguration(config);
        m_server = std::move(server);
        // The clients of this process trust the certificate.
        m_previousDefault = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = m_previousDefault;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    m_server->listen(QHostAddress::LocalHost);
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

LocalHttpServer::~LocalHttpServer()
{
    if (m_tls)
        QSslConfiguration::setDefaultConfiguration(m_previousDefault);
}

void LocalHttpServer::route(const QByteArray& path, int status, const QByteArray& body,
                            const QByteArray& contentType, const QByteArray& location)
{
    m_routes[path] = Answer{status, body, contentType, location};
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_server->serverPort())
        .arg(path);
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (!buffer->contains("\r\n\r\n"))
            return;
        m_requests << *buffer;
        const QByteArray path = buffer->split(' ').value(1);
        const auto it = m_routes.find(path);
        const Answer answer = it != m_routes.end() ? it->second : Answer{404, "nicht da", "text/plain", {}};
        QByteArray head = "HTTP/1.0 " + QByteArray::number(answer.status) + " X\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        socket->write(head + "\r\n" + answer.body);
        socket->disconnectFromHost();
    });
}

}  // namespace zv::test
