#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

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

    // One answer.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        QByteArray location;     // for redirects
        QByteArray reason = "X";  // the reason phrase of the status line
        QList<std::pair<QByteArray, QByteArray>> headers;  // further header lines
    };

    // One request received, its body read by its Content-Length.
    struct Request {
        QByteArray method;
        QByteArray path;  // with its query
        QByteArray body;
        QByteArray head;  // request line and header lines
        // The value of a header (name without case); empty when it is missing.
        QByteArray header(const QByteArray& name) const;
    };

    explicit LocalHttpServer(Tls tls = Tls::Off);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // The answer for a path (with its query, as the request line has it).
    void route(const QByteArray& path, int status, const QByteArray& body,
               const QByteArray& contentType = "text/plain", const QByteArray& location = {});
    // Plays the answers for a path one per request, in turn; the last one answers every further
    // request.
    void script(const QByteArray& path, QList<Answer> answers);
    // Answers every request through the function instead of the path table (empty: the table
    // again).
    void respond(std::function<Answer(const Request&)> responder) { m_responder = std::move(responder); }
    // From now on a request without the basic-authentication header of user and password gets
    // 401 with a "Basic" challenge and is counted in challenges(), not recorded.
    void requireBasicAuth(const QByteArray& user, const QByteArray& password);
    int challenges() const { return m_challenges; }
    // From now on (while on) every request is read and recorded, but never answered: the
    // connection stays open and silent.
    void hold(bool on) { m_hold = on; }
    // Stops listening: connections to the port are refused from now on.
    void stop();
    // Listens again on the same port after stop().
    void listenAgain();
    // "http://127.0.0.1:<port><path>", or "https://..." with Tls::On.
    QString url(const QString& path) const;
    // Every request received, head and body.
    const QList<QByteArray>& requests() const { return m_requests; }
    // Every request received, taken apart.
    const QList<Request>& received() const { return m_received; }

private:
    struct Route {
        QList<Answer> answers;
        qsizetype played = 0;
    };

    void serve(class QTcpSocket* socket);
    Answer answerFor(const QByteArray& path);

    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    std::function<Answer(const Request&)> m_responder;
    QByteArray m_authorization;  // the expected header value; empty: none asked
    int m_challenges = 0;
    bool m_tls = false;
    bool m_hold = false;
    QSslConfiguration m_previousDefault;
    std::map<QByteArray, Route> m_routes;
    QList<QByteArray> m_requests;
    QList<Request> m_received;
};

}  // namespace zv::test
