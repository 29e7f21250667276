#include "tests/support/local_http_server.h"

#include <memory>

#include <QHostAddress>
#include <QTcpSocket>

namespace zv::test {

LocalHttpServer::LocalHttpServer()
{
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

void LocalHttpServer::route(const QByteArray& path, int status, const QByteArray& body,
                            const QByteArray& contentType, const QByteArray& location)
{
    m_routes[path] = Answer{status, body, contentType, location};
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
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
