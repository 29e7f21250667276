#include "tests/support/local_http_server.h"

#include <algorithm>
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
    m_port = m_server->serverPort();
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

QByteArray LocalHttpServer::Request::header(const QByteArray& name) const
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

void LocalHttpServer::route(const QByteArray& path, int status, const QByteArray& body,
                            const QByteArray& contentType, const QByteArray& location)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    answer.location = location;
    script(path, {answer});
}

void LocalHttpServer::requireBasicAuth(const QByteArray& user, const QByteArray& password)
{
    m_authorization = "Basic " + (user + ':' + password).toBase64();
}

void LocalHttpServer::stop()
{
    m_server->close();
}

void LocalHttpServer::listenAgain()
{
    m_server->listen(QHostAddress::LocalHost, m_port);
}

void LocalHttpServer::script(const QByteArray& path, QList<Answer> answers)
{
    m_routes[path] = Route{std::move(answers), 0};
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}

LocalHttpServer::Answer LocalHttpServer::answerFor(const QByteArray& path)
{
    const auto it = m_routes.find(path);
    if (it == m_routes.end() || it->second.answers.isEmpty()) {
        Answer missing;
        missing.status = 404;
        missing.body = "nicht da";
        return missing;
    }
    Route& route = it->second;
    const Answer answer = route.answers.at(std::min(route.played, route.answers.size() - 1));
    ++route.played;
    return answer;
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        request.head = buffer->left(headEnd);
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer->size() < headEnd + 4 + length)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        const QList<QByteArray> requestLine = request.head.left(request.head.indexOf("\r\n")).split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        const QByteArray whole = buffer->left(headEnd + 4 + length);
        buffer->clear();

        if (m_hold) {
            m_requests << whole;
            m_received << request;
            return;
        }
        Answer answer;
        if (!m_authorization.isEmpty() && request.header("Authorization") != m_authorization) {
            ++m_challenges;
            answer.status = 401;
            answer.reason = "Unauthorized";
            answer.headers << std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"jsonrpc\"");
        } else {
            m_requests << whole;
            m_received << request;
            answer = m_responder ? m_responder(request) : answerFor(request.path);
        }
        QByteArray head = "HTTP/1.0 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        for (const auto& [name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n" + answer.body);
        socket->disconnectFromHost();
    });
}

}  // namespace zv::test
