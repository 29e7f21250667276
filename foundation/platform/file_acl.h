#pragma once

// POSIX access control lists as the stand-in for the access lists of Windows files, and the
// accounts they name. Accounts are local users and groups ("name" or "<computer>\name"), their
// SID texts "S-1-22-1-<uid>" and "S-1-22-2-<gid>", and the Everyone group ("Everyone",
// "Jeder", "S-1-1-0"), which stands for the list's "other" entry.

#include <sys/types.h>

#include <optional>
#include <vector>

#include <QString>

namespace zv {

// Permission bits of an entry.
inline constexpr unsigned kPermRead = 4;
inline constexpr unsigned kPermWrite = 2;
inline constexpr unsigned kPermExecute = 1;
inline constexpr unsigned kPermAll = 7;

// The kinds of accounts, numbered as the Windows account types: 0 for a name the lookup
// does not know.
enum class TAccountKind { None = 0, User = 1, Group = 2, Everyone = 5 };

struct TPosixAccount {
    TAccountKind kind = TAccountKind::None;
    unsigned id = 0;   // uid or gid
    QString name;      // the account's own name
    QString domain;    // always empty: local accounts have no domain here

    bool IsValid() const { return kind != TAccountKind::None; }
    // The Windows account type number (1 user, 2 group, 5 well-known group, 0 unknown).
    int SidType() const { return int(kind); }
    // "S-1-22-1-<uid>", "S-1-22-2-<gid>", "S-1-1-0"; empty for an unknown account.
    QString Sid() const;
    // Domain, backslash and name when there is a domain, else the name.
    QString DisplayName() const;
};

// Looks an account up by name or SID text (without case for the Everyone names and SIDs). A
// "domain\" prefix is accepted when the domain is `computerName` or `userDomain` (without
// case); any other domain names no local account.
TPosixAccount LookupAccount(const QString& name, const QString& computerName, const QString& userDomain);

// The user account of the process (effective uid).
TPosixAccount ProcessAccount();

// The name of a user or group id; empty when unknown.
QString UserNameOf(uid_t uid);
QString GroupNameOf(gid_t gid);

// An access list in memory: the entries of the file's owner, owning group and others, the
// named users and groups, and the mask (set on writing when there are named entries).
struct TPosixAcl {
    unsigned ownerPerms = 0;
    unsigned groupPerms = 0;
    unsigned otherPerms = 0;
    std::optional<unsigned> mask;
    std::vector<std::pair<unsigned, unsigned>> users;   // uid, permissions
    std::vector<std::pair<unsigned, unsigned>> groups;  // gid, permissions

    bool IsEmpty() const { return ownerPerms == 0 && groupPerms == 0 && otherPerms == 0 && !mask && users.empty() && groups.empty(); }
    bool HasNamedEntries() const { return !users.empty() || !groups.empty(); }
    // Adds the permissions to the named user's / group's entry (made when missing).
    void GrantUser(unsigned uid, unsigned perms);
    void GrantGroup(unsigned gid, unsigned perms);
    // What a named or owning-group entry gives after the mask.
    unsigned Effective(unsigned perms) const { return mask ? perms & *mask : perms; }
};

// Reads the file's access list, or its default list when `defaultAcl` (a folder without one
// gives an empty list). False with `error` set to the system's reason when it cannot be read.
bool ReadPosixAcl(const QString& fileName, bool defaultAcl, TPosixAcl& acl, QString& error);

// Writes the access list and, when given, the default list (folders only), each in one call;
// the mask becomes the union of the group-class entries. When the default list cannot be
// written the earlier access list is put back. False with `error` set to the system's reason.
bool WritePosixAcl(const QString& fileName, const TPosixAcl& access, const TPosixAcl* defaultAcl, QString& error);

// Removes a folder's default list. False with `error` set to the system's reason.
bool DeleteDefaultPosixAcl(const QString& fileName, QString& error);

}  // namespace zv
