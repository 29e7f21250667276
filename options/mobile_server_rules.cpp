#include "options/mobile_server_rules.h"

#include <QTcpSocket>

#include "foundation/files/ciphers.h"
#include "foundation/platform/shell_ops.h"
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

QString ReadOrCreateMobileServerPassPhrase(const QString& adminIniFileName)
{
    if (adminIniFileName.isEmpty())
        throw EZeError(LoadResString(rsMobileKeyNoFile));
    const QString section = QString::fromLatin1(kMobileServerKeySection);
    const QString key = QString::fromLatin1(kMobileServerKeyName);
    TIniFile ini(adminIniFileName);
    QString stored = ini.ReadString(section, key, QString());
    if (stored.isEmpty())
        stored = ini.WriteStringIfEmpty(section, key, EncipherMarked(NewGuidText(false)));
    return DecipherMarkedSetting(stored, adminIniFileName, QStringLiteral("[%1] %2").arg(section, key));
}

TMobileServerFields LoadMobileServerFields(const TConfiguration& cfg, const QString& passPhrase)
{
    TMobileServerFields fields;
    fields.AllowConnection = cfg.MobileConnectionMode() == mcmZEClient && cfg.MobileAllowConnection;
    fields.UserName = cfg.MobileUser;
    fields.Password = DecryptText(cfg.MobilePasswordEncr, passPhrase);
    fields.Port = QString::number(cfg.MobilePort);
    fields.MaxListItemCount = QString::number(cfg.MobileComboItemsCount);
    return fields;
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
}

void StoreMobileServerFields(TConfiguration& cfg, const TMobileServerFields& fields, const QString& passPhrase)
{
    CheckMobileServerFields(fields);
    const int port = StrToInt(fields.Port);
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
    throw EZeError(SafeFormat(LoadResString(rsMobileServiceNotAvailable), {m_port}));
}

void TUnavailableMobileService::Install() { refuse(); }
void TUnavailableMobileService::Uninstall() { refuse(); }
void TUnavailableMobileService::Start() { refuse(); }
void TUnavailableMobileService::Stop() { refuse(); }
void TUnavailableMobileService::SendControlCode(int) { refuse(); }
void TUnavailableMobileService::AddFirewallRule() { refuse(); }
void TUnavailableMobileService::RunManagementProgram() { refuse(); }

std::unique_ptr<IMobileService> CreateMobileService(int port)
{
    return std::make_unique<TUnavailableMobileService>(port);
}

}  // namespace zv
