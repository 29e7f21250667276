// Units: system_info (services through the systemd bus).
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "foundation/platform/system_info.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// One unit of the fake systemd, with the properties the service routines read.
class FakeUnit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString ActiveState READ activeState)
    Q_PROPERTY(QString LoadState READ loadState)

public:
    // Both states are fixed for the life of the unit, so a start or stop job never changes what a
    // later query reads.
    FakeUnit(QString active, QString load) : m_active(std::move(active)), m_load(std::move(load)) {}
    QString activeState() const { return m_active; }
    QString loadState() const { return m_load; }

private:
    QString m_active;
    QString m_load;
};

// The manager interface of systemd as far as the service routines use it. Runs in its own
// thread, so that the blocking calls of the routines under test get their answers.
class FakeSystemd : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

public:
    explicit FakeSystemd(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // Publishes a unit under a path numbered by the units already present: cups.service, added
    // first, gets .../u0 and maskiert.service .../u3. It has to run in this object's thread, as it
    // does from SetUp's queued call and from LoadUnit, because the new FakeUnit belongs to the
    // thread that creates it and is served from there.
    void addUnit(const QString& name, const QString& active, const QString& load = QStringLiteral("loaded"))
    {
        auto unit = std::make_unique<FakeUnit>(active, load);
        const QString path = QStringLiteral("/org/freedesktop/systemd1/unit/u%1").arg(m_units.size());
        // ExportAllProperties is needed because ActiveState and LoadState are plain properties;
        // without the flag they could not be read over the bus.
        m_bus.registerObject(path, unit.get(), QDBusConnection::ExportAllProperties);
        m_paths[name] = path;
        // The bus knows the unit by its address. The unique_ptr keeps that address stable when the
        // vector grows.
        m_units.push_back(std::move(unit));
    }

    QStringList calls() const
    {
        // The test thread reads while the slots append in the other thread, so the list is copied
        // under the mutex.
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    // An unknown name is no error here. "fehlt.service" gets a unit of its own, inactive and
    // "not-found", and keeps that path for later calls. Since zevara.service is inactive too, only
    // LoadState tells a missing unit from a stopped one.
    QDBusObjectPath LoadUnit(const QString& name)
    {
        record(QStringLiteral("LoadUnit ") + name);
        const auto it = m_paths.find(name);
        if (it != m_paths.end())
            return QDBusObjectPath(it->second);
        addUnit(name, QStringLiteral("inactive"), QStringLiteral("not-found"));
        return QDBusObjectPath(m_paths[name]);
    }
    // ExportAllSlots offers the slots under their C++ names, so these must be spelled exactly like
    // the D-Bus methods.
    QDBusObjectPath StartUnit(const QString& name, const QString& mode) { return job(QStringLiteral("StartUnit"), name, mode); }
    QDBusObjectPath StopUnit(const QString& name, const QString& mode) { return job(QStringLiteral("StopUnit"), name, mode); }

private:
    // Records the call before deciding the answer, so a refused job also shows up in calls().
    // message() belongs to the D-Bus call being handled, so this may only run below a slot called
    // through the bus.
    QDBusObjectPath job(const QString& method, const QString& name, const QString& mode)
    {
        record(QStringLiteral("%1 %2 %3 interactive=%4")
                   .arg(method, name, mode, message().isInteractiveAuthorizationAllowed() ? QStringLiteral("yes") : QStringLiteral("no")));
        // sendErrorReply answers the caller at once, and Qt D-Bus then ignores the job path
        // returned below. The test expects the first error as ERROR_ACCESS_DENIED and the second
        // as ERROR_SERVICE_DISABLED.
        if (name == QLatin1String("geschuetzt.service"))
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"), QStringLiteral("denied"));
        else if (name == QLatin1String("maskiert.service"))
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.UnitMasked"), QStringLiteral("masked"));
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }

    void record(const QString& call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(call);
    }

    QDBusConnection m_bus;
    std::map<QString, QString> m_paths;
    std::vector<std::unique_ptr<FakeUnit>> m_units;
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// A private message bus with the fake systemd on it.
class SysSystemdBusTest : public ::testing::Test {
protected:
    // The order matters: daemon, address, connections, thread, fake systemd, and last the service
    // manager that talks to it. A failed ASSERT leaves early, but GoogleTest still calls TearDown,
    // which therefore has to cope with a half-built fixture.
    void SetUp() override
    {
        // With --nofork the daemon stays the direct child of m_daemon, so kill() in TearDown
        // reaches it. --print-address=1 writes the bus address to standard output, where it is
        // read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        QElapsedTimer timer;
        timer.start();
        // Waits in slices of 200 ms, for about 10 s at most, until a complete line has arrived;
        // reading earlier could give a cut address.
        while (!m_daemon.canReadLine() && timer.elapsed() < 10000)
            m_daemon.waitForReadyRead(200);
        const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
        ASSERT_FALSE(address.isEmpty());

        // Two separate connections to the same bus, one for each side. Their names must match
        // those given to disconnectFromBus in TearDown.
        QDBusConnection serverBus = QDBusConnection::connectToBus(address, QStringLiteral("zv-fake-systemd"));
        QDBusConnection clientBus = QDBusConnection::connectToBus(address, QStringLiteral("zv-systemd-client"));
        ASSERT_TRUE(serverBus.isConnected());
        ASSERT_TRUE(clientBus.isConnected());
        m_thread.start();
        m_systemd = new FakeSystemd(serverBus);
        // Must be called from the thread the object still belongs to, and before anything is
        // registered, so that bus calls are delivered in m_thread while the test thread blocks.
        m_systemd->moveToThread(&m_thread);
        // The blocking call returns only when the units, the manager object and the service name
        // are registered, so the client never meets a half-filled bus.
        QMetaObject::invokeMethod(m_systemd, [this, serverBus]() mutable {
            m_systemd->addUnit(QStringLiteral("cups.service"), QStringLiteral("active"));
            m_systemd->addUnit(QStringLiteral("zevara.service"), QStringLiteral("inactive"));
            m_systemd->addUnit(QStringLiteral("geschuetzt.service"), QStringLiteral("inactive"));
            m_systemd->addUnit(QStringLiteral("maskiert.service"), QStringLiteral("inactive"));
            serverBus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), m_systemd, QDBusConnection::ExportAllSlots);
            // Claimed last: whoever sees the name also finds the object behind it.
            serverBus.registerService(QStringLiteral("org.freedesktop.systemd1"));
        }, Qt::BlockingQueuedConnection);
        m_previous = InstallServiceManager(CreateSystemdServiceManager(clientBus));
    }

    // Undoes SetUp from the top down. The earlier service manager goes back first, the fake is
    // deleted in its own thread while that still runs an event loop, and only then do the thread,
    // the connections and the daemon end.
    void TearDown() override
    {
        InstallServiceManager(std::move(m_previous));
        // Still null if SetUp stopped before creating it; there is then no running thread to wait
        // for.
        if (m_systemd)
            QMetaObject::invokeMethod(m_systemd, [this] { delete m_systemd; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("zv-fake-systemd"));
        QDBusConnection::disconnectFromBus(QStringLiteral("zv-systemd-client"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QProcess m_daemon;
    QThread m_thread;
    FakeSystemd* m_systemd = nullptr;
    std::unique_ptr<IServiceManager> m_previous;
    test::ScriptedSeams m_ui;
};

// Services are named without a suffix, yet the bus sees "cups.service", and jobs carry the mode
// "replace". The last argument false asks for no dialog, and the recorded "interactive=no" proves
// that systemd may not ask for a password either.
TEST_F(SysSystemdBusTest, StatesAndControlsReachSystemdWithoutInteractiveAuthorisation)
{
    QString text;
    EXPECT_EQ(GetServiceStateText(QString(), QStringLiteral("cups"), text), SERVICE_RUNNING);
    EXPECT_EQ(GetServiceStateText(QString(), QStringLiteral("fehlt"), text), 0);
    EXPECT_EQ(ServiceErrorText(), QStringLiteral("Der Service ist nicht installiert."));

    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("zevara"), SERVICE_CONTROL_START, false), 0);
    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("cups"), SERVICE_CONTROL_STOP, false), 0);
    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("geschuetzt"), SERVICE_CONTROL_START, false), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("maskiert"), SERVICE_CONTROL_START, false), ERROR_SERVICE_DISABLED);

    // Drops the LoadUnit lines, so the test pins the jobs and their order but not how often a unit
    // is looked up.
    const QStringList jobs = m_systemd->calls().filter(QRegularExpression(QStringLiteral("^(Start|Stop)Unit")));
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("StartUnit zevara.service replace interactive=no"),
                                 QStringLiteral("StopUnit cups.service replace interactive=no"),
                                 QStringLiteral("StartUnit geschuetzt.service replace interactive=no"),
                                 QStringLiteral("StartUnit maskiert.service replace interactive=no")}));
}

}  // namespace
}  // namespace zv

#include "system_info_systemd_bus_test.moc"
