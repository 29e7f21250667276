#include "admin/sys_info_environment_pages.h"

#include <QDateTime>
#include <QDir>

#include "admin/sys_info_report.h"
#include "foundation/date_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/system_info.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/web_helpers.h"

namespace zv {

void ShowOperatingSystemInfo(TSysInfoReport& report, const TConfiguration& config, int screenDpi)
{
    const TProcessIdentity& identity = ProcessIdentity();
    report.AddHeading(QStringLiteral("Betriebssystem"), 1);
    report.AddInfoLine(QStringLiteral("%1-Version").arg(QStringLiteral("Windows")), GetWindowsVersionText(true));
    if (IsWindows64())
        report.AddInfoLine({}, QStringLiteral("64 Bit"));
    QString documents = GetSpecialFolder(CSIDL_PERSONAL);
    if (!documents.isEmpty() && !documents.endsWith(QLatin1Char('/')))
        documents += QLatin1Char('/');
    report.AddInfoLine(QStringLiteral("Eigene Dateien"), documents);
    report.AddInfoLine(UpperFirstChar(QStringLiteral("aktuelles Verzeichnis")), QDir::currentPath());

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Domäne"), identity.WinUserDomain);
    QString user = identity.WinUserName;
    if (!identity.DomainUserName.isEmpty() && identity.DomainUserName != identity.WinUserName)
        user += QStringLiteral(" (") + identity.DomainUserName + QStringLiteral(")");
    report.AddInfoLine(QStringLiteral("Benutzer"), user);
    report.AddInfoLine(QStringLiteral("Computer"), identity.WinComputerName);
    const QString addresses = GetLocalIPAddresses(false);
    if (!addresses.isEmpty())
        report.AddInfoLine(QStringLiteral("IP"), addresses);

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Prozessor"), GetProcessorText());
    report.AddInfoLine(QStringLiteral("Bildschirm"), QStringLiteral("%1 dpi").arg(screenDpi));

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Uhrzeit"), DateTimeToText(QDateTime::currentDateTime()));
    if (!config.RetentionPeriod)
        return;
    QString time;
    try {
        time = DateTimeToText(GetSntpDateTimeFrom(config.TimeServer));
    } catch (...) {
        time = QStringLiteral("Verbindung zu %1 konnte nicht hergestellt werden.").arg(QStringLiteral("Zeitserver"));
    }
    report.AddInfoLine(QStringLiteral("Zeitserver"), time);
}

}  // namespace zv
