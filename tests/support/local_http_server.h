#pragma once

#include <map>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

namespace zv::test {

// A tiny HTTP/1.0 server on loopback, answering from a table of paths (404 "nicht da" for any
// other). It runs on the test's thread: the blocking download helpers spin an event loop that
// serves it.
class LocalHttpServer {
public:
    LocalHttpServer();

    // The answer for a path (with its query, as the request line has it).
    void route(const QByteArray& path, int status, const QByteArray& body,
               const QByteArray& contentType = "text/plain", const QByteArray& location = {});
    // "http://127.0.0.1:<port><path>".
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

    QTcpServer m_server;
    std::map<QByteArray, Answer> m_routes;
    QList<QByteArray> m_requests;
};

}  // namespace zv::test
