#include "options/mobile_server_rules.h"

#include <QTcpSocket>

#include "foundation/files/ciphers.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/system_info.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// How long the port test waits for the connection.
constexpr int kPortTestTimeoutMs = 1000;

QString withoutAccelerator(const ResText& caption)
{
    return LoadResString(caption).remove(QLatin1Char('&'));
}

}  // namespace

namespace {

QString readOrCreatePassPhrase(const QString& adminIniFileName, bool create)
{
    if (adminIniFileName.isEmpty())
        throw EZeError(LoadResString(rsMobileKeyNoFile));
    const QString section = QString::fromLatin1(kMobileServerKeySection);
    const QString key = QString::fromLatin1(kMobileServerKeyName);
    TIniFile ini(adminIniFileName);
    QString stored = ini.ReadString(section, key, QString());
    if (stored.isEmpty()) {
        if (!create)
            return {};
        stored = ini.WriteStringIfEmpty(section, key, EncipherMarked(NewGuidText(false)));
    }
    return DecipherMarkedSetting(stored, adminIniFileName, QStringLiteral("[%1] %2").arg(section, key));
}

}  // namespace

QString ReadMobileServerPassPhrase(const QString& adminIniFileName)
{
    return readOrCreatePassPhrase(adminIniFileName, false);
}

QString ReadOrCreateMobileServerPassPhrase(const QString& adminIniFileName)
{
    return readOrCreatePassPhrase(adminIniFileName, true);
}

TMobileServerFields LoadMobileServerFields(const TConfiguration& cfg, QString& unreadable)
{
    TMobileServerFields fields;
    fields.AllowConnection = cfg.MobileConnectionMode() == mcmZEClient && cfg.MobileAllowConnection;
    fields.UserName = cfg.MobileUser;
    unreadable.clear();
    if (!cfg.MobilePasswordEncr.isEmpty()) {
        try {
            const QString phrase = ReadMobileServerPassPhrase(cfg.CurrAdminIniFileName);
            if (phrase.isEmpty())
                unreadable = LoadResString(rsMobilePasswordUnreadable);
            else
                fields.Password = DecryptText(cfg.MobilePasswordEncr, phrase);
        } catch (const EZeError& e) {
            unreadable = LoadResString(rsMobilePasswordUnreadable) + QLatin1Char(' ') + e.message();
        }
    }
    fields.Port = QString::number(cfg.MobilePort);
    fields.MaxListItemCount = QString::number(cfg.MobileComboItemsCount);
    return fields;
}

int MobilePortNumber(const QString& text)
{
    const int port = StrToInt(text);
    if (port < 1 || port > 65535)
        throw EZeError(SafeFormat(LoadResString(rsMobilePortOutOfRange), {withoutAccelerator(rsMobileLabelPort)}));
    return port;
}

void CheckMobileServerFields(const TMobileServerFields& fields)
{
    const std::pair<const QString*, const ResText*> required[] = {
        {&fields.UserName, &rsMobileLabelUserName},
        {&fields.Password, &rsMobileLabelPassword},
        {&fields.Port, &rsMobileLabelPort},
    };
    for (const auto& [text, caption] : required) {
        if (text->isEmpty())
            throw EZeError(SafeFormat(LoadResString(rsMobileFieldMissing), {withoutAccelerator(*caption)}));
    }
    MobilePortNumber(fields.Port);
    StrToInt(fields.MaxListItemCount);
}

void StoreMobileServerFields(TConfiguration& cfg, const TMobileServerFields& fields, const QString& passPhrase)
{
    CheckMobileServerFields(fields);
    const int port = MobilePortNumber(fields.Port);
    const int count = StrToInt(fields.MaxListItemCount);
    cfg.MobileAllowConnection = fields.AllowConnection;
    cfg.MobileUser = fields.UserName;
    cfg.MobilePasswordEncr = EncryptText(fields.Password, passPhrase);
    cfg.MobilePort = port;
    cfg.MobileZLib = true;
    cfg.MobilePC1 = true;
    cfg.MobileRSA = true;
    cfg.MobileComboItemsCount = count;
}

TMobilePortTest TestMobilePort(int port, bool serviceRunning, int configuredPort)
{
    if (port <= 0 || port > 65535)
        return TMobilePortTest::Free;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("Localhost"), quint16(port));
    if (!socket.waitForConnected(kPortTestTimeoutMs))
        return TMobilePortTest::Free;
    socket.disconnectFromHost();
    socket.close();
    return serviceRunning && port == configuredPort ? TMobilePortTest::UsedByMobileService : TMobilePortTest::Taken;
}

int TUnavailableMobileService::State()
{
    return kMobileServiceNotInstalled;
}

void TUnavailableMobileService::refuse() const
{
    throw EZeError(SafeFormat(LoadResString(rsMobileServiceNotAvailable), {m_port()}));
}

void TUnavailableMobileService::Install() { refuse(); }
void TUnavailableMobileService::Uninstall() { refuse(); }
void TUnavailableMobileService::Start() { refuse(); }
void TUnavailableMobileService::Stop() { refuse(); }
void TUnavailableMobileService::SendControlCode(int) { refuse(); }
void TUnavailableMobileService::AddFirewallRule() { refuse(); }
void TUnavailableMobileService::RunManagementProgram() { refuse(); }

void TUnavailableMobileService::ShowStatus()
{
    ShowServiceStatus(QString(), QString::fromLatin1(kMobileServiceName));
}

std::unique_ptr<IMobileService> CreateMobileService(std::function<int()> port)
{
    return std::make_unique<TUnavailableMobileService>(std::move(port));
}

}  // namespace zv
