#include "foundation/platform/accounts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include "foundation/date_text.h"
#include "foundation/platform/mount_table.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsSaveStamp, "[%s %s an %s]");
ZV_RESTEXT(rsNoElevatedObject,
           "Das Objekt %s müsste mit Administratorrechten erzeugt werden. Zevara erhöht keine "
           "Rechte.");

namespace {

std::mutex& identityMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<TProcessIdentity>& identityStore()
{
    static std::unique_ptr<TProcessIdentity> identity;
    return identity;
}

QString programFolder()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

TProcessIdentity currentIdentity()
{
    const std::array<quint16, 4> version{quint16(kVersionMajor), quint16(kVersionMinor),
                                         quint16(kVersionRelease), quint16(kVersionBuild)};
    return MakeProcessIdentity(programFolder(), GetWinComputerName(), GetWinUserName(),
                               qEnvironmentVariable("USERDOMAIN"), version);
}

// The date and time of a stamp: the date by the date-text rule, the time in the locale's long
// form without the time zone (the stamp's own form, unlike the 24-hour time of date texts).
QString stampDateTime(const QDateTime& now)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return DateToText(now.date()) + QLatin1Char(' ') + locale.toString(now.time(), timeFormat.trimmed());
}

QString replaceNoCase(QString text, const QString& placeholder, const QString& value)
{
    return text.replace(placeholder, value, Qt::CaseInsensitive);
}

struct AccountValues {
    QString name;
    QString description;
    QString fullName;
    QString sid;
};

// Adds one template line per account, filling only the placeholders the template uses.
void addAccountLine(const QString& accountTemplate, const QString& domain,
                    const AccountValues& account, QStringList& target)
{
    QString line = accountTemplate;
    line = replaceNoCase(line, QStringLiteral("{Name}"), account.name);
    line = replaceNoCase(line, QStringLiteral("{Caption}"), domain + QLatin1Char('\\') + account.name);
    line = replaceNoCase(line, QStringLiteral("{Description}"), account.description);
    line = replaceNoCase(line, QStringLiteral("{Domain}"), domain);
    line = replaceNoCase(line, QStringLiteral("{FullName}"), account.fullName);
    line = replaceNoCase(line, QStringLiteral("{SID}"), account.sid);
    target.append(line);
}

// Accounts of this system get the identifiers that Unix accounts carry in Windows networks
// (S-1-22-1-uid for users, S-1-22-2-gid for groups), so that stored rights stay stable.
QString userSid(uid_t uid) { return QStringLiteral("S-1-22-1-%1").arg(uid); }
QString groupSid(gid_t gid) { return QStringLiteral("S-1-22-2-%1").arg(gid); }

}  // namespace

QString UserAtComputerText(const QString& domain, const QString& user, const QString& computer,
                           int maxLength)
{
    const QString domainUser = domain.isEmpty() ? user : domain + QLatin1Char('\\') + user;
    QString text = domainUser + QLatin1Char('@') + computer;
    if (text.size() <= maxLength)
        return text;
    if (!domain.isEmpty())
        text = domain.left(2) + QLatin1String("..\\") + user + QLatin1Char('@') + computer;
    if (text.size() <= maxLength)
        return text;
    return text.left(maxLength - 2) + QLatin1String("..");
}

TProcessIdentity MakeProcessIdentity(const QString& programPath, const QString& computer,
                                     const QString& user, const QString& domain,
                                     const std::array<quint16, 4>& version)
{
    TProcessIdentity id;
    id.ProgramPath = programPath;
    id.WinComputerName = computer;
    id.WinUserName = user;
    id.WinUserDomain = domain;
    id.DomainUserName = domain.isEmpty() ? user : domain + QLatin1Char('\\') + user;
    id.UserDomainKey = domain.isEmpty() ? user : user + QLatin1Char('.') + domain;
    if (id.UserDomainKey.isEmpty())
        id.UserDomainKey = QStringLiteral("Default");
    id.ShortUserAtComputer = UserAtComputerText(domain, user, computer, 60);
    id.LongUserAtComputer = UserAtComputerText(domain, user, computer, 180);
    id.ProgramVersionNumbers = version;
    const bool hasVersion = version != std::array<quint16, 4>{};
    if (hasVersion) {
        id.ProgramVersionShort = QStringLiteral("%1.%2").arg(version[0]).arg(version[1]);
        id.ProgramVersion = QStringLiteral("%1.%2.%3.%4")
                                .arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
    }
    return id;
}

const TProcessIdentity& ProcessIdentity()
{
    std::lock_guard lock(identityMutex());
    auto& store = identityStore();
    if (!store)
        store = std::make_unique<TProcessIdentity>(currentIdentity());
    return *store;
}

void InitProcessIdentity()
{
    SetProcessIdentity(currentIdentity());
}

void SetProcessIdentity(const TProcessIdentity& identity)
{
    std::lock_guard lock(identityMutex());
    auto& store = identityStore();
    if (store)
        *store = identity;  // keeps references handed out earlier valid
    else
        store = std::make_unique<TProcessIdentity>(identity);
}

bool IsUserAdmin()
{
    return geteuid() == 0;
}

QIcon GetShieldIcon(bool large)
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("security-high"));
    if (themed.isNull())
        return {};
    const int size = large ? 32 : 16;
    QIcon icon;
    icon.addPixmap(themed.pixmap(size, size));
    return icon;
}

void RunElevated(QWidget* /*owner*/, const QString& programFile, const QString& parameters,
                 int /*showCmd*/)
{
    const QString command = parameters.isEmpty() ? programFile
                                                 : programFile + QLatin1Char(' ') + parameters;
    throw EZeError(SafeFormat(LoadResString(rsNoElevation), {command}));
}

void RegisterComServerElevated(QWidget* owner, const QString& serverFile, bool doRegister)
{
    RunElevated(owner, serverFile,
                doRegister ? QStringLiteral("/regserver") : QStringLiteral("/unregserver"), 1);
}

std::int32_t CreateElevatedComObject(QWidget* /*owner*/, const QUuid& classId,
                                     const QUuid& /*interfaceId*/, void** outInterface)
{
    if (outInterface)
        *outInterface = nullptr;
    WriteErrorLog(SafeFormat(LoadResString(rsNoElevatedObject),
                             {classId.toString(QUuid::WithBraces).toUpper()}));
    return kElevationRefused;
}

QString GetWinUserName()
{
    const passwd* entry = getpwuid(geteuid());
    QString name = entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
    return name.left(250);
}

QString GetWinComputerName()
{
    QString host = QSysInfo::machineHostName();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        host.truncate(dot);
    return host.left(15);
}

QString GetSaveStamp(bool withVersion)
{
    const TProcessIdentity& id = ProcessIdentity();
    QString computer = id.WinComputerName;
    if (withVersion)
        computer += QLatin1String(", ZE ") + id.ProgramVersion;
    return SafeFormat(LoadResString(rsSaveStamp),
                      {stampDateTime(QDateTime::currentDateTime()), id.WinUserName, computer});
}

void ListWindowsAccounts(const QString& accountTemplate, const QList<int>& sidTypes,
                         QStringList& target)
{
    const WaitCursor cursor;
    const QString domain = ProcessIdentity().WinComputerName;

    if (sidTypes.contains(int(TSidType::User))) {
        setpwent();
        while (const passwd* entry = getpwent()) {
            const QString gecos = QString::fromLocal8Bit(entry->pw_gecos);
            addAccountLine(accountTemplate, domain,
                           {QString::fromLocal8Bit(entry->pw_name), gecos,
                            gecos.section(QLatin1Char(','), 0, 0), userSid(entry->pw_uid)},
                           target);
        }
        endpwent();
    }
    if (sidTypes.contains(int(TSidType::Group))) {
        setgrent();
        while (const group* entry = getgrent())
            addAccountLine(accountTemplate, domain,
                           {QString::fromLocal8Bit(entry->gr_name), {}, {}, groupSid(entry->gr_gid)},
                           target);
        endgrent();
    }
}

bool GetFileOwner(const QString& fileName, QString& domain, QString& user, bool /*allowGroups*/)
{
    domain.clear();
    user.clear();
    struct stat info {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return false;
    const passwd* entry = getpwuid(info.st_uid);
    if (!entry)
        return false;
    user = QString::fromLocal8Bit(entry->pw_name);
    domain = ProcessIdentity().WinComputerName;
    return true;
}

QString GetUncServerName(const QString& path)
{
    const bool unc = path.size() > 2
                     && (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")));
    if (!unc)
        return {};
    qsizetype end = -1;
    for (qsizetype i = 2; i < path.size(); ++i) {
        if (path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\')) {
            end = i;
            break;
        }
    }
    return end > 2 ? path.mid(2, end - 2) : QString();
}

QString GetPathComputerName(const QString& path)
{
    return GetPathComputerName(path, ReadMountTable());
}

QString GetPathComputerName(const QString& path, const QString& mountTable)
{
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"))
        || !path.startsWith(QLatin1Char('/'))) {
        const QString server = GetUncServerName(path);
        if (server.isEmpty() && path.contains(QLatin1String("://")))
            return QStringLiteral("Internet");
        return server;
    }
    const QFileInfo info(path);
    const QString absolute = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(path);
    TMountEntry mount;
    if (!FindMountOfPath(absolute, ParseMountTable(mountTable), mount))
        return {};
    if (IsNetworkFileSystemType(mount.type))
        return ServerOfMountSource(mount.source);
    return GetWinComputerName();
}

}  // namespace zv
