/*
 * Checks the texts and result codes of the system routines: processor and version, service errors
 * and states, control of services, firewall rules and the default printer. The service tests
 * replace the process-wide service manager with a fake that holds a table of systemd states and
 * logs start and stop requests, so no real service is touched. Each of them sets up the fake,
 * calls a routine, then compares the returned number, the text and what reached the fake. Dialogs
 * and error log lines are caught by ScriptedSeams, which needs an answer queued before a routine
 * shows a message.
 */
#include <gtest/gtest.h>

#include <map>

#include <QRegularExpression>

#include "foundation/platform/system_info.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The explicit calls pin the table: 8664 gives "X8664" with "x64", while type 0 with architecture
// 12 falls back to "Typ 0" and names no architecture. Values of the running machine differ, so
// only their form is checked: three groups of digits for the short version, and a long version
// that begins with it and has no blank at either end.
TEST(SysInfoTest, ProcessorAndVersionTexts)
{
    EXPECT_EQ(ProcessorText(8664, 9, 8), QStringLiteral("X8664 x64, 8 Prozessor(en)"));
    EXPECT_EQ(ProcessorText(586, 0, 1), QStringLiteral("Pentium x86, 1 Prozessor(en)"));
    EXPECT_EQ(ProcessorText(0, 12, 4), QStringLiteral("Typ 0, 4 Prozessor(en)"));
    EXPECT_TRUE(GetProcessorText().endsWith(QStringLiteral(" Prozessor(en)")));

    const QString plain = GetWindowsVersionText(false);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(plain).hasMatch()) << plain.toStdString();
    const QString full = GetWindowsVersionText(true);
    EXPECT_TRUE(full.startsWith(plain));
    EXPECT_EQ(full, full.trimmed());
    EXPECT_GT(GetProcessWorkingSet(), 0u);
}

// Codes without a text of their own fall back to the number, as 2 does with "Fehlercode: 2", and 0
// means no error and gives an empty text. For states the flag picks the form: false a sentence of
// its own with a capital, true the lower-case form that ShowServiceStatus puts after the name of
// the service.
TEST(SysServiceTextTest, ErrorAndStateTables)
{
    const std::pair<int, const char*> errors[] = {
        {0, ""},
        {2, "Fehlercode: 2"},
        {5, "Zugriff verweigert."},
        {1060, "Der Service ist nicht installiert."},
        {1073, "Der Service ist bereits installiert."},
        {1056, "An instance of the service is already running."},
    };
    for (const auto& [code, text] : errors)
        EXPECT_EQ(ServiceErrorCodeText(code), QString::fromUtf8(text)) << code;
    EXPECT_EQ(ServiceStateText(4, false), QStringLiteral("Wird ausgeführt (SERVICE_RUNNING)."));
    EXPECT_EQ(ServiceStateText(1, true), QStringLiteral("ist beendet (SERVICE_STOPPED)."));
    EXPECT_EQ(ServiceStateText(9, true), QStringLiteral("Status 9"));
}

// A service manager with a fixed set of units that records what it was asked to do.
class FakeServiceManager final : public IServiceManager {
public:
    bool reachable = true;
    // Returned by start and stop alike; 0 means the request is accepted.
    int refusal = 0;
    std::map<QString, QString> states;
    QStringList calls;

    bool connect() override { return reachable; }
    // Writes *error only for a unit missing from the table; for a known unit the caller's value
    // stays as it was.
    QString activeState(const QString& unit, int* error) override
    {
        const auto it = states.find(unit);
        if (it != states.end())
            return it->second;
        *error = ERROR_SERVICE_DOES_NOT_EXIST;
        return {};
    }
    // Logs the request even when it is refused and leaves the states alone, so one test can run
    // many requests against the same table.
    int start(const QString& unit) override
    {
        calls.append(QStringLiteral("start ") + unit);
        return refusal;
    }
    int stop(const QString& unit) override
    {
        calls.append(QStringLiteral("stop ") + unit);
        return refusal;
    }
};

class SysServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto manager = std::make_unique<FakeServiceManager>();
        // Taken before the move, which leaves the unique_ptr empty. The installed manager owns the
        // object, so m_manager may be used only until TearDown installs the previous one.
        m_manager = manager.get();
        m_manager->states = {{QStringLiteral("cups.service"), QStringLiteral("active")},
                             {QStringLiteral("zevara.service"), QStringLiteral("inactive")},
                             {QStringLiteral("spooler.service"), QStringLiteral("activating")},
                             {QStringLiteral("backup.timer"), QStringLiteral("deactivating")},
                             {QStringLiteral("crash.service"), QStringLiteral("failed")},
                             {QStringLiteral("reload.service"), QStringLiteral("reloading")}};
        m_previous = InstallServiceManager(std::move(manager));
    }
    void TearDown() override { InstallServiceManager(std::move(m_previous)); }

    FakeServiceManager* m_manager = nullptr;
    std::unique_ptr<IServiceManager> m_previous;
    test::ScriptedSeams m_ui;
};

// Several systemd states share a number: "failed" counts as stopped (1) like "inactive", and
// "reloading" as running (4) like "active". A bare name is looked up with ".service" added, while
// "backup.timer" keeps its own suffix.
TEST_F(SysServiceTest, StateNumbersFollowSystemdStates)
{
    const std::pair<const char*, int> cases[] = {
        {"cups", 4}, {"zevara", 1}, {"spooler", 2}, {"backup.timer", 3}, {"crash", 1}, {"reload", 4},
    };
    for (const auto& [service, state] : cases) {
        QString text;
        EXPECT_EQ(GetServiceStateText(QString(), QString::fromUtf8(service), text), state) << service;
        EXPECT_EQ(text, ServiceStateText(state, false)) << service;
    }
    QString text;
    EXPECT_EQ(GetServiceStateText(QString(), QStringLiteral("fehlt"), text), 0);
    EXPECT_EQ(text, QStringLiteral("Fehler beim Abfragen des Dienststatus: Der Service ist nicht installiert."));
    EXPECT_EQ(ServiceErrorText(), QStringLiteral("Der Service ist nicht installiert."));

    // Without a connection the result is 0 as for a missing unit, but the text is empty. It still
    // holds the message about "fehlt" here, so the check also shows that the routine clears it.
    m_manager->reachable = false;
    EXPECT_EQ(GetServiceStateText(QString(), QStringLiteral("cups"), text), 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(m_ui.dialogs().empty());
}

// Checks for each code both the result and what gets through to the manager. Requests that do not
// fit the state are answered beforehand: "crash" has failed and counts as stopped, so stopping it
// gives ERROR_SERVICE_NOT_ACTIVE and the log stays empty. SERVICE_CONTROL_INTERROGATE succeeds
// without any request.
TEST_F(SysServiceTest, ControlCodes)
{
    struct Case {
        const char* service;
        int code;
        int result;
        const char* call;  // what reaches the manager
    };
    const Case cases[] = {
        {"zevara", SERVICE_CONTROL_START, 0, "start zevara.service"},
        {"cups", SERVICE_CONTROL_START, ERROR_SERVICE_ALREADY_RUNNING, ""},
        {"cups", SERVICE_CONTROL_STOP, 0, "stop cups.service"},
        {"crash", SERVICE_CONTROL_STOP, ERROR_SERVICE_NOT_ACTIVE, ""},
        {"cups", SERVICE_CONTROL_INTERROGATE, 0, ""},
        {"cups", SERVICE_CONTROL_PAUSE, ERROR_INVALID_SERVICE_CONTROL, ""},
        {"cups", 200, ERROR_INVALID_SERVICE_CONTROL, ""},
        {"cups", 77, ERROR_INVALID_PARAMETER, ""},
        {"fehlt", SERVICE_CONTROL_START, ERROR_SERVICE_DOES_NOT_EXIST, ""},
    };
    for (const Case& c : cases) {
        // All cases share one fake, so a request left over from the case before would be counted
        // again.
        m_manager->calls.clear();
        EXPECT_EQ(ControlServiceState(QString(), QString::fromUtf8(c.service), c.code, false), c.result)
            << c.service << " " << c.code;
        EXPECT_EQ(m_manager->calls.join(QLatin1Char(',')), QString::fromUtf8(c.call)) << c.service << " " << c.code;
    }
    EXPECT_TRUE(m_ui.dialogs().empty());

    // A missing connection is reported as -1, which keeps it apart from the positive error codes
    // above.
    m_manager->reachable = false;
    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("cups"), SERVICE_CONTROL_STOP, false), -1);
    EXPECT_EQ(ControlServiceState(QStringLiteral("anderer-rechner"), QStringLiteral("cups"), 1, false), -1);
}

// The flag true adds a dialog, but the error code is still returned. A refused request shows the
// service name and the error text, whereas a unit that is not found gets the longer OpenService
// message.
TEST_F(SysServiceTest, FailuresShownWhenAsked)
{
    m_manager->refusal = ERROR_ACCESS_DENIED;
    m_ui.answer(mrOk);
    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("zevara"), SERVICE_CONTROL_START, true), 5);
    m_ui.answer(mrOk);
    EXPECT_EQ(ControlServiceState(QString(), QStringLiteral("fehlt"), SERVICE_CONTROL_STOP, true), 1060);
    m_ui.answer(mrOk);
    // The fake is reachable here, yet naming another computer still gives -1.
    EXPECT_EQ(ControlServiceState(QStringLiteral("srv9"), QStringLiteral("cups"), 1, true), -1);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(m_ui.dialogs().size(), 3u);
    EXPECT_EQ(m_ui.dialogs()[0].text, QStringLiteral("zevara: Zugriff verweigert."));
    EXPECT_EQ(m_ui.dialogs()[1].text,
              QStringLiteral("Fehler bei OpenService \"fehlt\". Meldung:\nDer Service ist nicht installiert."));
    EXPECT_TRUE(m_ui.dialogs()[2].text.startsWith(QStringLiteral("Keine Verbindung zum ServiceManager auf \"srv9\".\n")));
}

// An empty computer name appears as "Lokaler Computer". The result is the state number, 4 for the
// running service and 0 for the missing one, whose message carries the error text instead of a
// state.
TEST_F(SysServiceTest, StatusMessage)
{
    m_ui.answer(mrOk);
    EXPECT_EQ(ShowServiceStatus(QString(), QStringLiteral("cups")), 4);
    m_ui.answer(mrOk);
    EXPECT_EQ(ShowServiceStatus(QString(), QStringLiteral("fehlt")), 0);
    ASSERT_EQ(m_ui.dialogs().size(), 2u);
    EXPECT_EQ(m_ui.dialogs()[0].text,
              QStringLiteral("Das Dienstprogramm \"cups\" auf \"Lokaler Computer\" wird ausgeführt (SERVICE_RUNNING)."));
    EXPECT_EQ(m_ui.dialogs()[1].text, QStringLiteral("Das Dienstprogramm \"fehlt\" scheint nicht installiert, "
                                                     "Fehlermeldung:\nDer Service ist nicht installiert."));
}

// The routine reports by exception, and the lambda turns that into a text. With port 8443 the
// message names the port; with -1 it names the program path and must not mention a port.
TEST(SysFirewallTest, RuleIsNeverAddedButNamed)
{
    const auto messageOf = [](int port) {
        try {
            AddFirewallRule(QStringLiteral("Zevara Mobile Service"), QStringLiteral("Beschreibung"),
                            QStringLiteral("/opt/zevara/ZevaraMobile"), 7, port);
        } catch (const EZeError& error) {
            return error.message();
        }
        // Reached only if nothing was thrown; the empty text then fails the contains checks.
        return QString();
    };
    const QString withPort = messageOf(8443);
    EXPECT_TRUE(withPort.contains(QStringLiteral("\"Zevara Mobile Service\""))) << withPort.toStdString();
    EXPECT_TRUE(withPort.contains(QStringLiteral("TCP-Port 8443"))) << withPort.toStdString();
    const QString withoutPort = messageOf(-1);
    EXPECT_TRUE(withoutPort.contains(QStringLiteral("/opt/zevara/ZevaraMobile")));
    EXPECT_FALSE(withoutPort.contains(QStringLiteral("Port")));
}

// The failure shows in two places: the result false and exactly one error log line with the name
// of the printer.
TEST(SysPrinterTest, UnknownPrinterIsNotMadeDefault)
{
    test::ScriptedSeams ui;
    EXPECT_FALSE(MakePrinterDefault(QStringLiteral("zv-kein-drucker")));
    ASSERT_EQ(ui.errorLogLines().size(), 1);
    EXPECT_TRUE(ui.errorLogLines().first().contains(QStringLiteral("zv-kein-drucker")));
}

}  // namespace
}  // namespace zv
