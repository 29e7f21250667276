#include "tests/support/sntp_responder.h"

#include <future>

#include <QHostAddress>
#include <QUdpSocket>
#include <QtEndian>

namespace zv::test {

namespace {

// Seconds from the NTP era (1900) to the Unix epoch.
constexpr quint64 kNtpToUnixSeconds = 2208988800ULL;

}  // namespace

QDateTime SntpResponder::defaultServerTime()
{
    return QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);
}

SntpResponder::SntpResponder(std::function<void(QByteArray& answer)> shape, const QDateTime& serverTime)
    : m_shape(std::move(shape))
    , m_serverSeconds(quint64(serverTime.toSecsSinceEpoch()) + kNtpToUnixSeconds)
{
    std::promise<quint16> bound;
    auto port = bound.get_future();
    // The socket lives on the responder's thread only.
    m_thread = std::thread([this, &bound] {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        bound.set_value(socket.localPort());
        if (!socket.waitForReadyRead(5000))
            return;
        QByteArray request(int(socket.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        socket.readDatagram(request.data(), request.size(), &from, &fromPort);
        QByteArray answer(48, '\0');
        answer[0] = char(0x24);  // version 4, server
        answer[1] = 2;           // stratum
        auto* data = reinterpret_cast<uchar*>(answer.data());
        qToBigEndian<quint64>(qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(request.constData()) + 40),
                              data + 24);
        qToBigEndian<quint64>(m_serverSeconds << 32, data + 32);
        qToBigEndian<quint64>(m_serverSeconds << 32, data + 40);
        if (m_shape)
            m_shape(answer);
        socket.writeDatagram(answer, from, fromPort);
    });
    m_port = port.get();
}

SntpResponder::~SntpResponder()
{
    m_thread.join();
}

quint16 ClosedUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

}  // namespace zv::test
