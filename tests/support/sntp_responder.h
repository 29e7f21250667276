#pragma once

#include <functional>
#include <thread>

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

namespace zv::test {

// Answers one SNTP request on a loopback UDP port from its own thread, with `serverTime` as the
// server's clock; `shape` may spoil the answer. Nobody asking within five seconds ends it.
class SntpResponder {
public:
    // 1 January 2030, 12:00:00 UTC.
    static QDateTime defaultServerTime();

    explicit SntpResponder(std::function<void(QByteArray& answer)> shape = {},
                           const QDateTime& serverTime = defaultServerTime());
    ~SntpResponder();
    SntpResponder(const SntpResponder&) = delete;
    SntpResponder& operator=(const SntpResponder&) = delete;

    quint16 port() const { return m_port; }

private:
    std::function<void(QByteArray&)> m_shape;
    quint64 m_serverSeconds = 0;
    quint16 m_port = 0;
    std::thread m_thread;
};

// A loopback port on which nobody answers (it was bound and closed again).
quint16 ClosedUdpPort();

}  // namespace zv::test
