#pragma once

#include <map>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QSslConfiguration>
#include <QTcpServer>

namespace zv::test {

// A tiny HTTP/1.0 server on loopback, answering from a table of paths (404 "nicht da" for any
// other). It runs on the test's thread: the blocking download helpers spin an event loop that
// serves it. Made with Tls::On it speaks HTTPS with the fixtures' loopback certificate
// (tests/fixtures/tls, for 127.0.0.1), which the process trusts for as long as the server lives.
class LocalHttpServer {
public:
    enum class Tls { Off, On };
    explicit LocalHttpServer(Tls tls = Tls::Off);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // The answer for a path (with its query, as the request line has it).
    void route(const QByteArray& path, int status, const QByteArray& body,
               const QByteArray& contentType = "text/plain", const QByteArray& location = {});
    // "http://127.0.0.1:<port><path>", or "https://..." with Tls::On.
    QString url(const QString& path) const;
    // Every request received, head and all.
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        QByteArray location;  // for redirects
    };

    void serve(class QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QSslConfiguration m_previousDefault;
    std::map<QByteArray, Answer> m_routes;
    QList<QByteArray> m_requests;
};

}  // namespace zv::test
