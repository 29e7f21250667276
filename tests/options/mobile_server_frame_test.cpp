#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>

#include "foundation/files/ciphers.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "options/mobile_server_frame.h"
#include "options/mobile_server_rules.h"
#include "options_test_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

QString errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EZeError& e) {
        return e.message();
    }
    return QStringLiteral("<kein Fehler>");
}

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
    const struct {
        QString TMobileServerFields::*field;
        const char* value;
        const char* message;
    } cases[] = {
        {&TMobileServerFields::UserName, "", "Machen Sie bitte Angaben im Eingabefeld \"Benutzername\"."},
        {&TMobileServerFields::Password, "", "Machen Sie bitte Angaben im Eingabefeld \"Passwort\"."},
        {&TMobileServerFields::Port, "", "Machen Sie bitte Angaben im Eingabefeld \"Computer-Port\"."},
        {&TMobileServerFields::Port, "80a", "'80a' ist kein gültiger Integerwert"},
        {&TMobileServerFields::MaxListItemCount, "", "'' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        TConfiguration config;
        TMobileServerFields fields = completeFields();
        fields.*c.field = QString::fromUtf8(c.value);
        EXPECT_EQ(errorOf([&] { StoreMobileServerFields(config, fields, "{phrase}"); }), QString::fromUtf8(c.message));
        EXPECT_FALSE(config.MobileAllowConnection);
        EXPECT_TRUE(config.MobileUser.isEmpty());
        EXPECT_EQ(config.MobilePort, 211);
    }
    // The order: user name before password before port.
    TConfiguration config;
    EXPECT_EQ(errorOf([&] { StoreMobileServerFields(config, TMobileServerFields{}, "{phrase}"); }),
              "Machen Sie bitte Angaben im Eingabefeld \"Benutzername\".");
}

class MobileServerFrameTest : public ::testing::Test {
protected:
    QString machineValue(const QString& key) const
    {
        return TMemIniFile(home + "/Brevant/Zevara/registry-machine.ini")
            .ReadString("HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\MobileServer", key, "<fehlt>");
    }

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

    frame.ProtectActions(false);
    EXPECT_EQ(errorOf([&] { frame.SaveMobileSettings(); }), "Diese Funktion wurde vom Administrator gesperrt.");
    EXPECT_EQ(machineValue("ServerPort"), "<fehlt>");

    frame.ProtectActions(true);
    frame.SaveMobileSettings();
    EXPECT_EQ(machineValue("RemoteUserName"), "handy");
    EXPECT_EQ(machineValue("ServerPort"), "8080");
    EXPECT_EQ(machineValue("MaxComboItemsCount"), "75");
    EXPECT_TRUE(run.config.MobileZLib && run.config.MobilePC1 && run.config.MobileRSA);
    const QString stored = machineValue("RemoteUserPassword");
    EXPECT_FALSE(stored.contains("geheim"));
    EXPECT_NE(stored, "<fehlt>");
    // The key is kept enciphered in admin.ini; the default pass phrase does not read the password.
    const QString key = TMemIniFile(run.config.CurrAdminIniFileName).ReadString("Secure", "MobileServerKey", "");
    EXPECT_TRUE(key.startsWith("ENC:"));
    EXPECT_NE(stored, EncryptText("geheim"));

    // A new page reads the password back under the same key.
    TMobileServerFrame again(nullptr, &run.config);
    EXPECT_EQ(again.EditPassword->text(), "geheim");
    EXPECT_TRUE(again.CBMobileServiceActive->isChecked());
}

TEST_F(MobileServerFrameTest, WithoutConfigurationLoadingFails)
{
    TConfiguration* previous = SetConfiguration(nullptr);
    EXPECT_EQ(errorOf([] { TMobileServerFrame frame; }), "LoadMobileSettings, Cfg not assigned");
    SetConfiguration(previous);
}

TEST_F(MobileServerFrameTest, TheServiceIsNotAvailableHereAndNamesThePort)
{
    run.config.MobilePort = 8080;
    TMobileServerFrame frame(nullptr, &run.config);
    frame.CBMobileServiceActive->setChecked(true);
    frame.EditUserName->setText("handy");
    frame.EditPassword->setText("geheim");
    // Saving with connections allowed stores the settings, then installing the service fails.
    const QString message = errorOf([&] { frame.BtnSaveSettingsClick(); });
    EXPECT_TRUE(message.startsWith("Der Mobile-Dienst ist auf diesem System nicht verfügbar.")) << message.toStdString();
    EXPECT_TRUE(message.contains("8080"));
    EXPECT_EQ(machineValue("AllowConnection"), "1");

    frame.PopupMenuServicePopup();
    EXPECT_TRUE(frame.MenuInstall->isEnabled());
    EXPECT_FALSE(frame.MenuStart->isEnabled());
    EXPECT_FALSE(frame.MenuStop->isEnabled());
    EXPECT_FALSE(frame.MenuUninstall->isEnabled());
}

TEST(MobileServerRules, PortTestTellsFreeTakenAndTheServicesOwn)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int used = listener.serverPort();
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int free = probe.serverPort();
    probe.close();

    EXPECT_EQ(TestMobilePort(free, true, free), TMobilePortTest::Free);
    EXPECT_EQ(TestMobilePort(used, false, used), TMobilePortTest::Taken);
    EXPECT_EQ(TestMobilePort(used, true, used + 1), TMobilePortTest::Taken);
    EXPECT_EQ(TestMobilePort(used, true, used), TMobilePortTest::UsedByMobileService);
}

}  // namespace
}  // namespace zv
