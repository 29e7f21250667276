/*
 * Checks how the mobile server settings are validated and stored, and how the options page edits
 * them and steers a service behind IMobileService. The rule tests call StoreMobileServerFields and
 * TestMobilePort directly, while the page tests build a TMobileServerFrame on a configuration in a
 * temporary directory and read back from the ini files what a save has written. Where the service
 * matters, the frame is given a FakeMobileService whose log stays with the test, so the order of
 * commands and the final state can be compared. Failures arrive as EZeError, which errorOf turns
 * into text.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QToolButton>

#include "foundation/files/ciphers.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "options/mobile_server_frame.h"
#include "options/mobile_server_rules.h"
#include "options_test_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Runs the work and returns the message of the EZeError it throws. The marker "<kein Fehler>"
// keeps a run without an error from matching an expected message, and an exception of another type
// passes through and fails the test.
QString errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EZeError& e) {
        return e.message();
    }
    return QStringLiteral("<kein Fehler>");
}

// A set of values that passes validation, so a test that spoils one of them knows which field the
// message must come from.
TMobileServerFields completeFields()
{
    TMobileServerFields fields;
    fields.AllowConnection = true;
    fields.UserName = "handy";
    fields.Password = "geheim";
    fields.Port = "8080";
    fields.MaxListItemCount = "50";
    return fields;
}

TEST(MobileServerRules, EmptyOrBadFieldsNameTheFieldAndChangeNothing)
{
    // An empty port is caught before it is converted and is named by its field, whereas an empty
    // list count goes straight to the conversion and gives "'' ist kein gültiger Integerwert". The
    // range check comes after the conversion, so "80a" never reaches it.
    const struct {
        QString TMobileServerFields::*field;
        const char* value;
        const char* message;
    } cases[] = {
        {&TMobileServerFields::UserName, "", "Machen Sie bitte Angaben im Eingabefeld \"Benutzername\"."},
        {&TMobileServerFields::Password, "", "Machen Sie bitte Angaben im Eingabefeld \"Passwort\"."},
        {&TMobileServerFields::Port, "", "Machen Sie bitte Angaben im Eingabefeld \"Computer-Port\"."},
        {&TMobileServerFields::Port, "80a", "'80a' ist kein gültiger Integerwert"},
        {&TMobileServerFields::Port, "0", "Im Eingabefeld \"Computer-Port\" ist nur eine Zahl von 1 bis 65535 möglich."},
        {&TMobileServerFields::Port, "70000",
         "Im Eingabefeld \"Computer-Port\" ist nur eine Zahl von 1 bis 65535 möglich."},
        {&TMobileServerFields::MaxListItemCount, "", "'' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        // A new configuration for each row, so the checks below compare with untouched defaults.
        TConfiguration config;
        TMobileServerFields fields = completeFields();
        // Replaces the one field the row is about; the others stay valid.
        fields.*c.field = QString::fromUtf8(c.value);
        EXPECT_EQ(errorOf([&] { StoreMobileServerFields(config, fields, "{phrase}"); }), QString::fromUtf8(c.message));
        EXPECT_FALSE(config.MobileAllowConnection);
        EXPECT_TRUE(config.MobileUser.isEmpty());
        // 211 is the port of a fresh configuration. In the last row the port 8080 is valid and
        // only the list count is bad, yet 211 remains, so all fields are checked before the first
        // one is stored.
        EXPECT_EQ(config.MobilePort, 211);
    }
    // The order: user name before password before port.
    TConfiguration config;
    // User name, password and port are all empty here; only the first complaint is reported.
    EXPECT_EQ(errorOf([&] { StoreMobileServerFields(config, TMobileServerFields{}, "{phrase}"); }),
              "Machen Sie bitte Angaben im Eingabefeld \"Benutzername\".");
}

class MobileServerFrameTest : public ::testing::Test {
protected:
    // Opens the file again on each call, so it sees what a save has put on disk and not what the
    // frame holds in memory. "<fehlt>" tells a missing key from an empty value.
    QString machineValue(const QString& key) const
    {
        return TMemIniFile(home + "/Brevant/Zevara/registry-machine.ini")
            .ReadString("HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\MobileServer", key, "<fehlt>");
    }

    // The order of these members matters: home is computed from run.dir and configHome takes home,
    // and members are initialised in the order they are declared. The environment is thereby set
    // before a test body builds its first frame.
    test::RunConfiguration run;
    QString home = run.dir.filePath("home");
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", home};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", run.dir.filePath("etc")};
};

TEST_F(MobileServerFrameTest, SavingIsLockedThenStoresEncipheredUnderItsOwnKey)
{
    TMobileServerFrame frame(nullptr, &run.config);
    frame.CBMobileServiceActive->setChecked(true);
    frame.EditUserName->setText("handy");
    frame.EditPassword->setText("geheim");
    frame.EditPort->setText("8080");
    frame.EditMaxListItemCount->setText("75");
    frame.CBFilterZLib->setChecked(false);

    // The fields are already complete at this point, so the lock is the only thing that can stop
    // the save. It must act before anything is written, which the missing port in the machine file
    // shows.
    frame.ProtectActions(false);
    EXPECT_EQ(errorOf([&] { frame.SaveMobileSettings(); }), "Diese Funktion wurde vom Administrator gesperrt.");
    EXPECT_EQ(machineValue("ServerPort"), "<fehlt>");

    frame.ProtectActions(true);
    frame.SaveMobileSettings();
    EXPECT_EQ(machineValue("RemoteUserName"), "handy");
    EXPECT_EQ(machineValue("ServerPort"), "8080");
    EXPECT_EQ(machineValue("MaxComboItemsCount"), "75");
    // The ZLib box was cleared above, yet after saving all three flags read true: the outcome does
    // not depend on that box.
    EXPECT_TRUE(run.config.MobileZLib && run.config.MobilePC1 && run.config.MobileRSA);
    const QString stored = machineValue("RemoteUserPassword");
    EXPECT_FALSE(stored.contains("geheim"));
    EXPECT_NE(stored, "<fehlt>");
    // The key is kept enciphered in admin.ini; the default pass phrase does not read the password.
    const QString key = TMemIniFile(run.config.CurrAdminIniFileName).ReadString("Secure", "MobileServerKey", "");
    EXPECT_TRUE(key.startsWith("ENC:"));
    // EncryptText without a second argument uses the default pass phrase. A different result shows
    // that the stored password was enciphered with another one.
    EXPECT_NE(stored, EncryptText("geheim"));

    // A new page reads the password back under the same key.
    TMobileServerFrame again(nullptr, &run.config);
    EXPECT_EQ(again.EditPassword->text(), "geheim");
    EXPECT_TRUE(again.CBMobileServiceActive->isChecked());
}

// A first save also creates the key in admin.ini. These saves fail on a number, so the test pins
// down that both numbers are checked before the key is written.
TEST_F(MobileServerFrameTest, BadNumbersWriteNotEvenTheKey)
{
    TMobileServerFrame frame(nullptr, &run.config);
    frame.EditUserName->setText("handy");
    frame.EditPassword->setText("geheim");
    // One number outside the range and one text that is no number, since the two are refused at
    // different checks.
    for (const char* port : {"70000", "80a"}) {
        frame.EditPort->setText(QString::fromLatin1(port));
        EXPECT_THROW(frame.SaveMobileSettings(), EZeError);
    }
    // The port is made valid again so that the empty list count is the only reason left for the
    // third failure.
    frame.EditPort->setText("8080");
    frame.EditMaxListItemCount->setText("");
    EXPECT_THROW(frame.SaveMobileSettings(), EZeError);
    EXPECT_EQ(TMemIniFile(run.config.CurrAdminIniFileName).ReadString("Secure", "MobileServerKey", "<fehlt>"), "<fehlt>");
    EXPECT_EQ(machineValue("ServerPort"), "<fehlt>");
}

TEST_F(MobileServerFrameTest, UnreadablePasswordLeavesThePageUsableAndWritesNothing)
{
    // A well-formed key, so in the third row the password text is the only thing that cannot be
    // read.
    const QString validKey = EncipherMarked("{11111111-2222-3333-4444-555555555555}");
    const struct {
        const char* name;
        // In the first two rows the password is enciphered under "{anderer}", a phrase that is not
        // stored anywhere the page could find it.
        QString key;  // empty: none stored
        QString password;
    } cases[] = {
        {"no key", QString(), EncryptText("geheim", "{anderer}")},
        {"damaged key", "ENC:kaputt", EncryptText("geheim", "{anderer}")},
        {"damaged password", validKey, "%%kaputt%%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own configuration and admin.ini, so a key written for one row cannot
        // turn up in the next.
        test::RunConfiguration local;
        // Skipped for the first row, so that the key is really absent there and not merely empty.
        if (!c.key.isEmpty())
            TMemIniFile(local.config.CurrAdminIniFileName).WriteString("Secure", "MobileServerKey", c.key);
        TMemIniFile before(local.config.CurrAdminIniFileName);
        // Read before the frame exists. For the first row this is "<fehlt>", and the same value
        // afterwards proves that opening the page neither creates a key nor replaces a damaged
        // one.
        const QString keyBefore = before.ReadString("Secure", "MobileServerKey", "<fehlt>");
        local.config.MobileUser = "handy";
        local.config.MobilePasswordEncr = c.password;

        // The constructor loads the settings, so an unreadable password must be dealt with in
        // there without an exception getting out.
        TMobileServerFrame frame(nullptr, &local.config);
        // Only the password is given up; the user name is still shown, and the label explains the
        // empty password field.
        EXPECT_EQ(frame.EditUserName->text(), "handy");
        EXPECT_TRUE(frame.EditPassword->text().isEmpty());
        EXPECT_FALSE(frame.LinkLabelServiceError->isHidden());
        EXPECT_TRUE(frame.LinkLabelServiceError->text().startsWith(
            "Das gespeicherte Kennwort für die mobile App kann nicht gelesen werden."))
            << frame.LinkLabelServiceError->text().toStdString();
        EXPECT_EQ(TMemIniFile(local.config.CurrAdminIniFileName).ReadString("Secure", "MobileServerKey", "<fehlt>"),
                  keyBefore);
    }
}

TEST_F(MobileServerFrameTest, WithoutConfigurationLoadingFails)
{
    // With no configuration set and none passed to the constructor, the frame has nothing to load
    // from. The former pointer is put back below, before the fixture is torn down.
    TConfiguration* previous = SetConfiguration(nullptr);
    EXPECT_EQ(errorOf([] { TMobileServerFrame frame; }), "LoadMobileSettings, Cfg not assigned");
    SetConfiguration(previous);
}

TEST_F(MobileServerFrameTest, TheServiceIsNotAvailableHereAndNamesTheSavedPort)
{
    run.config.MobilePort = 8080;
    // No service is passed in, so the frame falls back on one that reports the service as
    // unavailable.
    TMobileServerFrame frame(nullptr, &run.config);
    frame.CBMobileServiceActive->setChecked(true);
    frame.EditUserName->setText("handy");
    frame.EditPassword->setText("geheim");
    // The service is asked before the port changes; the message names the port saved after.
    frame.PopupMenuServicePopup();
    frame.EditPort->setText("9090");
    // Saving with connections allowed stores the settings, then installing the service fails.
    const QString message = errorOf([&] { frame.BtnSaveSettingsClick(); });
    EXPECT_EQ(message, "Der Mobile-Dienst ist auf diesem System nicht verfügbar. Ein Administrator muss für den "
                       "Zugriff mobiler Geräte den TCP-Port 9090 in der Firewall freigeben. Die Einstellungen wurden "
                       "gespeichert.");
    // The value is on disk although the click ended in an exception: storing comes before
    // installing, which is what the last sentence of the message relies on.
    EXPECT_EQ(machineValue("AllowConnection"), "1");
    // A command that saves nothing does not claim so.
    TUnavailableMobileService unavailable([] { return 8080; });
    EXPECT_FALSE(errorOf([&] { unavailable.Start(); }).contains("gespeichert"));

    // The failed installation leaves the service not installed, so installing is still the one
    // command offered.
    frame.PopupMenuServicePopup();
    EXPECT_TRUE(frame.MenuInstall->isEnabled());
    EXPECT_FALSE(frame.MenuStart->isEnabled());
    EXPECT_FALSE(frame.MenuStop->isEnabled());
    EXPECT_FALSE(frame.MenuUninstall->isEnabled());
}

// A service that records the commands and moves through the states as a real one would.
struct FakeServiceLog {
    int state = kMobileServiceNotInstalled;
    QStringList calls;
};

// Installing leads to the stopped state, not to the running one, so a caller that wants the
// service to run has to start it as well.
class FakeMobileService : public IMobileService {
public:
    explicit FakeMobileService(FakeServiceLog& log) : m_log(log) {}
    // Reads the state the last command left, so the frame sees the effect of its own commands. The
    // query itself is not logged.
    int State() override { return m_log.state; }
    void Install() override { record("install", kMobileServiceStopped); }
    void Uninstall() override { record("uninstall", kMobileServiceNotInstalled); }
    void Start() override { record("start", kMobileServiceRunning); }
    void Stop() override { record("stop", kMobileServiceStopped); }
    // This and the three methods below only log the call; the state stays as it is.
    void SendControlCode(int code) override { m_log.calls << QStringLiteral("code %1").arg(code); }
    void AddFirewallRule() override { m_log.calls << "firewall"; }
    void RunManagementProgram() override { m_log.calls << "management"; }
    void ShowStatus() override { m_log.calls << "status"; }

private:
    // Logs the command and enters the next state at once, without checking whether the command
    // fits the present state. A wrong order therefore shows up in the logged calls, not as an
    // error.
    void record(const char* call, int next)
    {
        m_log.calls << QLatin1String(call);
        m_log.state = next;
    }
    // A reference, so the log has to outlive the fake; the tests declare it before the frame.
    FakeServiceLog& m_log;
};

TEST_F(MobileServerFrameTest, SavingBringsTheServiceInLineWithTheAllowBox)
{
    // With connections allowed, a missing service goes through firewall, install (now stopped) and
    // start (now running), while a running one is only sent code 130. With connections refused, a
    // running service gets the code and is then stopped, and one that is not installed is left
    // alone, without a firewall rule.
    const struct {
        bool allowed;
        int state;
        const char* calls;
        int finalState;
        bool uninstallHint;
    } cases[] = {
        {true, kMobileServiceNotInstalled, "firewall,install,start", kMobileServiceRunning, false},
        {true, kMobileServiceStopped, "firewall,start", kMobileServiceRunning, false},
        {true, kMobileServiceRunning, "firewall,code 130", kMobileServiceRunning, false},
        {false, kMobileServiceRunning, "code 130,stop", kMobileServiceStopped, true},
        {false, kMobileServiceNotInstalled, "", kMobileServiceNotInstalled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        FakeServiceLog log;
        log.state = c.state;
        TMobileServerFrame frame(nullptr, &run.config, std::make_unique<FakeMobileService>(log));
        frame.CBMobileServiceActive->setChecked(c.allowed);
        frame.EditUserName->setText("handy");
        frame.EditPassword->setText("geheim");
        QStringList texts;
        // Collects the message texts and answers mrOk. The former handler is put back within the
        // same pass, because this one refers to the local list.
        const TaskDialogHandler previous = InstallTaskDialogHandler([&texts](const TaskDialogRequest& request) {
            texts << request.text;
            return TaskDialogAnswer{mrOk};
        });
        frame.BtnSaveSettingsClick();
        InstallTaskDialogHandler(previous);
        EXPECT_EQ(log.calls.join(','), QLatin1String(c.calls));
        EXPECT_EQ(log.state, c.finalState);
        // In the fourth row exactly one message must appear and mention "deinstallieren"; in the
        // other rows no such single message may.
        EXPECT_EQ(texts.size() == 1 && texts.first().contains("deinstallieren"), c.uninstallHint) << texts.join('|').toStdString();
    }
}

TEST_F(MobileServerFrameTest, ServiceMenuFollowsTheStateAndTheButtonShowsIt)
{
    // A stopped service can be started or removed, a running one only stopped, so removing it
    // takes a stop first. The last row passes a bare 2 and expects no command to be offered.
    const struct {
        int state;
        bool install, uninstall, start, stop;
    } cases[] = {
        {kMobileServiceNotInstalled, true, false, false, false},
        {kMobileServiceStopped, false, true, true, false},
        {kMobileServiceRunning, false, false, false, true},
        {2, false, false, false, false},
    };
    for (const auto& c : cases) {
        FakeServiceLog log;
        log.state = c.state;
        TMobileServerFrame frame(nullptr, &run.config, std::make_unique<FakeMobileService>(log));
        // The entries are set when the menu is about to open, so this call has to come before they
        // are checked.
        frame.PopupMenuServicePopup();
        EXPECT_EQ(frame.MenuInstall->isEnabled(), c.install) << c.state;
        EXPECT_EQ(frame.MenuUninstall->isEnabled(), c.uninstall) << c.state;
        EXPECT_EQ(frame.MenuStart->isEnabled(), c.start) << c.state;
        EXPECT_EQ(frame.MenuStop->isEnabled(), c.stop) << c.state;
        frame.BtnShowServiceState->click();
        // The comparison covers the whole log, so it also shows that opening the menu sent no
        // command to the service.
        EXPECT_EQ(log.calls, QStringList{"status"});
    }
}

TEST_F(MobileServerFrameTest, WithoutSupportAddressNoSupportLinkIsShown)
{
    // Without an address the label drops the support link but keeps the link to the help topic.
    run.config.MakerSupportSearchUrl.clear();
    TMobileServerFrame frame(nullptr, &run.config);
    EXPECT_FALSE(frame.LinkLabelHelp->text().contains("Support-Seiten"));
    EXPECT_TRUE(frame.LinkLabelHelp->text().contains("helpcontext:15200"));
    run.config.MakerSupportSearchUrl = "https://support.example/?a=1&b=2";
    TMobileServerFrame with(nullptr, &run.config);
    // The label text is HTML, so the ampersand between the two query parameters has to appear
    // escaped inside the href.
    EXPECT_TRUE(with.LinkLabelHelp->text().contains("href=\"https://support.example/?a=1&amp;b=2\">Support-Seiten"))
        << with.LinkLabelHelp->text().toStdString();
}

TEST(MobileServerRules, PortTestTellsFreeTakenAndTheServicesOwn)
{
    // Listening without naming a port lets the system choose a free one; this listener stays open,
    // so its port is taken for the whole test.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int used = listener.serverPort();
    // Listens for a moment to learn a port and closes again. It was open at the same time as the
    // listener, so the two ports differ.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int free = probe.serverPort();
    probe.close();

    // A free port is reported as free even if the other two arguments match. A taken one counts as
    // the service's own only when the flag is true and the third argument is the same port; used +
    // 1 there is enough to make it Taken.
    EXPECT_EQ(TestMobilePort(free, true, free), TMobilePortTest::Free);
    EXPECT_EQ(TestMobilePort(used, false, used), TMobilePortTest::Taken);
    EXPECT_EQ(TestMobilePort(used, true, used + 1), TMobilePortTest::Taken);
    EXPECT_EQ(TestMobilePort(used, true, used), TMobilePortTest::UsedByMobileService);
}

}  // namespace
}  // namespace zv
