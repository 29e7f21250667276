#pragma once

#include <array>
#include <cstdint>

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

// The error of every routine that would need administrator rights.
ZV_RESTEXT(rsNoElevation,
           "Das Programm \"%s\" müsste mit Administratorrechten gestartet werden. Zevara "
           "erhöht keine Rechte: bitte starten Sie es als Administrator selbst.");

// Kinds of accounts as the rights editors name them (the numbers are stored).
enum class TSidType : int {
    User = 1,
    Group = 2,
    Domain = 3,
    Alias = 4,
    WellKnownGroup = 5,
    DeletedAccount = 6,
    Invalid = 7,
    Unknown = 8,
    Computer = 9,
};

// Who runs the program and which program it is. Computed once at start-up, before any
// thread exists, and only read afterwards.
struct TProcessIdentity {
    QString ProgramPath;            // folder of the program file, with a trailing "/"
    QString WinComputerName;        // empty when it cannot be read
    QString WinUserName;            // empty when it cannot be read
    QString WinUserDomain;          // environment variable USERDOMAIN, usually empty here
    QString DomainUserName;         // "domain\user", or the user alone without a domain
    QString UserDomainKey;          // "user.domain", or the user alone; "Default" when empty
    QString ShortUserAtComputer;    // user-at-computer text of at most 60 characters
    QString LongUserAtComputer;     // the same of at most 180 characters
    std::array<quint16, 4> ProgramVersionNumbers{};  // major, minor, release, build
    QString ProgramVersionShort;    // "major.minor"; empty without a version
    QString ProgramVersion;         // "major.minor.release.build"; empty without a version
};

// Builds the identity from its raw parts (the derived texts follow from them).
TProcessIdentity MakeProcessIdentity(const QString& programPath, const QString& computer,
                                     const QString& user, const QString& domain,
                                     const std::array<quint16, 4>& version);

// The process identity; computed from the running process on first use.
const TProcessIdentity& ProcessIdentity();

// Recomputes the identity from the running process (start-up calls it before any thread).
void InitProcessIdentity();

// Replaces the identity, for tests and for start-up code that knows better.
void SetProcessIdentity(const TProcessIdentity& identity);

// "domain\user@computer" shortened to at most maxLength characters: first the domain is cut
// to its first two characters followed by "..\", then the whole text is cut, ending "..".
QString UserAtComputerText(const QString& domain, const QString& user, const QString& computer,
                           int maxLength);

// Whether the process runs as root. Membership in an administrators' group does not count.
bool IsUserAdmin();

// The theme's icon for actions that need administrator rights; a null icon when the theme
// has none.
QIcon GetShieldIcon(bool large);

// The program never elevates: raises EZeError naming the program that would need it.
void RunElevated(QWidget* owner, const QString& programFile, const QString& parameters,
                 int showCmd);

// Never elevates: raises the error of RunElevated for "/regserver" or "/unregserver".
void RegisterComServerElevated(QWidget* owner, const QString& serverFile, bool doRegister);

// Status code of a refused elevated object (access denied).
inline constexpr std::int32_t kElevationRefused = static_cast<std::int32_t>(0x80070005u);

// Never elevates: sets *outInterface to null, writes one error-log line and returns
// kElevationRefused. Never raises.
std::int32_t CreateElevatedComObject(QWidget* owner, const QUuid& classId,
                                     const QUuid& interfaceId, void** outInterface);

// The name of the account the process runs under (up to 250 characters); empty on failure.
QString GetWinUserName();

// The computer's short host name (up to 15 characters, without the domain part); empty on
// failure.
QString GetWinComputerName();

// "[<date time> <user> an <computer>]", with ", ZE <version>" after the computer on request.
QString GetSaveStamp(bool withVersion);

// Adds one line per account of the system's user database whose type is listed (users 1,
// groups 2), made from the template by replacing "{Name}", "{Caption}", "{Description}",
// "{Domain}", "{FullName}" and "{SID}" without regard to case.
void ListWindowsAccounts(const QString& accountTemplate, const QList<int>& sidTypes,
                         QStringList& target);

// The owner of a file: true with domain (the computer) and user set when the owner is a known
// account; false with both empty for a missing file or an owner unknown to the system.
// A file's owner is always a user here, so allowGroups changes nothing. Never raises.
bool GetFileOwner(const QString& fileName, QString& domain, QString& user, bool allowGroups);

// The server of a network path "//srv/share/..." (also written with "\"): "srv"; empty for
// other paths and when no separator follows the server.
QString GetUncServerName(const QString& path);

// The computer a path lies on: the local computer for local file systems, the server of a
// network mount (from the mount table), "Internet" for an address with "://", empty when it
// cannot be told.
QString GetPathComputerName(const QString& path);

// The same against a given mount table (the text of /proc/self/mounts).
QString GetPathComputerName(const QString& path, const QString& mountTable);

}  // namespace zv
