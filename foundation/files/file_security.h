#pragma once

// The program's model of access rights: named access definitions (access.ini and the open
// archive's own set), applying a definition to a document file or folder as its access list,
// the current user's rights on document records and the filter that hides the others, and the
// visibility settings of commands, controls, templates and profiles.
//
// Files and folders carry POSIX access lists here. What a rights value means on them:
//
//   value   on a file or folder                         as a record right
//   "0"     r-x                                         none
//   "1"     rwx                                         none
//   A       rwx                                         read, write and delete
//   R       r                                           read
//   W       w                                           none
//   X       x                                           none
//   D       (no POSIX counterpart, not set)             delete
//   P       (no POSIX counterpart, not set)             write
//   O       (no POSIX counterpart, not set)             none
//
// Letters on files are read without case; record rights count only the capitals A, R, P, D.
// On folders the list is also the folder's default list, so new files and folders inherit it.
// The Everyone group is the list's "other" entry; it never gets write on a folder. The file's
// owner and owning group are the list's owner and group entries; everyone else named gets a
// named entry.
//
// Thread rule: main thread only.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsAccessRightsNotSet, "Datei-Zugriffsrechte konnten nicht gesetzt werden.");
ZV_RESTEXT(rsAlreadyExists, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsNotFoundQuoted, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsInternalError, "Interner Fehler.");
ZV_RESTEXT(rsErrSetFileAccessRights, "Fehler beim Setzen der Datei-Zugriffsrechte \"%0:s\" für Datei \"%1:s\".");
ZV_RESTEXT(rsCompareAccessRightsFailed, "Vergleich der Zugriffsrechte nach dem Setzen gescheitert: %s");
ZV_RESTEXT(rsInheritedRightsRestored, "Die geerbten Berechtigungen werden wiederhergestellt.");
ZV_RESTEXT(rsInvalidAccount, "Ungültiges Konto \"%s\".");
ZV_RESTEXT(rsSetFileOwnerFailed, "Der Besitzer der Datei \"%s\" konnte nicht gesetzt werden.");
ZV_RESTEXT(rsNotDefined, "nicht definiert");
ZV_RESTEXT(rsSecurityInfoAccount, "Konto");
ZV_RESTEXT(rsSecurityInfoType, "Typ");
ZV_RESTEXT(rsSecurityInfoRights, "Rechte");
ZV_RESTEXT(rsSecurityInfoError, "Fehler");
ZV_RESTEXT(rsSecurityInfoOwner, "Besitzer");

// A failure of the access-rights module; carries the German message.
class EFileSecurityError : public EZeError {
public:
    using EZeError::EZeError;
};

enum TDBRowAccessRight { dbraRead, dbraWrite, dbraDelete };

// The name of the computer setting (machine registry, Settings key) that names the group
// GrantEveryoneAccess gives full access to; empty or missing: GrantEveryoneAccess changes nothing.
inline constexpr char kWorkgroupGroupValue[] = "WorkgroupGroup";

// One named definition: a name and one "account=rights" line per account.
class TFileSecurityAccessDefinition {
public:
    explicit TFileSecurityAccessDefinition(const QString& name);

    const QString& AccessName() const { return m_name; }
    // The "account=rights" lines in list order.
    const QStringList& AccessItems() const { return m_items; }
    // The rights of the account (name compared without case); empty when it has no line.
    QString AccountRights(const QString& account) const;
    // Replaces the account's line, appends one when it has none; an empty value removes the line.
    void SetAccountRights(const QString& account, const QString& rights);
    // Sets one "account=rights" line as above.
    void SetAccountLine(const QString& line);

private:
    QString m_name;
    QStringList m_items;
};

using TAccessDefinitionList = std::vector<std::unique_ptr<TFileSecurityAccessDefinition>>;

// The program's access definitions and what follows from them for the current user.
class TFileSecurity {
public:
    // Loads the installation's definitions from the file (a missing file: none).
    explicit TFileSecurity(const QString& generalIniFileName);
    // A copy for editing: options, file name and both lists (not the record rights).
    explicit TFileSecurity(const TFileSecurity& copyFrom);
    ~TFileSecurity();

    TFileSecurity& operator=(const TFileSecurity&) = delete;

    bool UseArchiveOpt() const { return m_useArchiveOpt; }
    void SetUseArchiveOpt(bool value) { m_useArchiveOpt = value; }
    TConfigurationSource CurrCfgSource() const { return m_currCfgSource; }
    void SetCurrCfgSource(TConfigurationSource value) { m_currCfgSource = value; }
    const QString& GeneralIniFileName() const { return m_generalIniFileName; }
    const TAccessDefinitionList& AccessListGeneral() const { return m_general; }
    const TAccessDefinitionList& AccessListArchive() const { return m_archive; }
    // "definition=letters" per definition that grants the current user anything.
    const QStringList& DBRowAccessRights() const { return m_rowRights; }
    // The filter that hides the records the user may not read; empty when none is hidden. It is a
    // client-side filter text for a dataset (names written by FilterStringLiteral), never SQL.
    const QString& DBRowAccessFilter() const { return m_rowFilter; }

    // Replaces the general list from access.ini: one section per definition, one key per
    // account; empty values are dropped.
    void LoadFromIni_General();
    // Rewrites access.ini from the general list (sorted by name, without case); a definition
    // without accounts writes no section. Raises EIniFileError when the file cannot be written.
    void SaveToIni_General();
    // Replaces the archive list from "name=account=rights,account=rights" lines.
    void LoadFromStrings_Archive(const QStringList& lines);
    // The archive list (sorted) as such lines; a definition without accounts gives none.
    QStringList SaveToStrings_Archive();

    // Frees the definitions of the chosen lists.
    void ClearAccessLists(bool clearGeneral, bool clearArchive);
    // Sorts the chosen lists by name without case.
    void SortAccessLists(bool sortGeneral, bool sortArchive);
    // Replaces `dest` by copies of the definitions of `source`, in source order.
    static void CopyDefinitionList(const TAccessDefinitionList& source, TAccessDefinitionList& dest);
    // General to archive when true, else archive to general.
    void CopyDefinitionList(bool fromGeneralToArchive);
    // Takes options, file name and copies of both lists of `source`.
    void CopyFrom(const TFileSecurity& source);

    // Adds an empty definition to `toList` (null: the list in force) and returns it. Raises
    // EFileSecurityError "... "<name>" ist bereits vorhanden." when the name exists (without case).
    TFileSecurityAccessDefinition* AddDefinition(const QString& name, TAccessDefinitionList* toList = nullptr);
    // Removes the named definition of the list in force; raises when it is not there.
    void DeleteDefinition(const QString& name);
    // The named definition of the list in force (without case); raises
    // "... "<name>" wurde nicht gefunden." when it is not there.
    TFileSecurityAccessDefinition* GetAccessDefinition(const QString& name) const;
    // The list in force: the archive list for cfsArchive, and for cfsAuto with UseArchiveOpt;
    // else the general list.
    TAccessDefinitionList& GetAccessDefinitionList();
    const TAccessDefinitionList& GetAccessDefinitionList() const;

    // Recomputes the record rights and the record filter for the current user (both empty
    // while the configuration's DBRowAccessRights is off).
    void InitDBRowAccessRights();
    // Whether the current user holds the right on records whose access value is `accessName`:
    // always in administrator mode and for an empty value; never for a name without an entry.
    bool UserHasDBRowAccessRight(const QString& accessName, TDBRowAccessRight right) const;

    // Makes the file's access list the named definition (the current user with full access
    // when asked). An empty name or "nicht definiert" restores the inherited rights; a
    // definition without accounts changes nothing. Raises EFileSecurityError: a missing file,
    // an unknown definition, an account that is no user or group (naming the account line),
    // a list the system refuses (with the system's reason; nothing changed), or, with the
    // configuration's CompareAccessRights, a list that does not read back as set (inherited
    // rights restored).
    void SetFileAccessRights(const QString& fileName, const QString& accessName, bool allAccessForCurrUser);
    // Whether the file's list holds exactly the definition's accounts with the permissions
    // their rights mean. False for a missing file, an empty name or a definition without
    // accounts; raises for a name not in the list in force.
    bool CompareFileAccessRights(const QString& fileName, const QString& accessName, bool allAccessForCurrUser);
    // Restores the inherited rights: the parent folder's default list, else the owner, group
    // and other entries alone. False when the system refuses.
    bool SetInheritedAccessRights(const QString& fileName);
    // The report of the file's access list and owner. Raises for a missing file.
    QStringList GetSecurityInfo(const QString& fileName) const;

private:
    TAccessDefinitionList* listOf(TConfigurationSource source);
    QStringList accountLinesOf(const QString& accessName) const;

    bool m_useArchiveOpt = false;
    TConfigurationSource m_currCfgSource = cfsAuto;
    QString m_generalIniFileName;
    TAccessDefinitionList m_general;
    TAccessDefinitionList m_archive;
    QStringList m_rowRights;
    QString m_rowFilter;
};

// The run's object, or null before the data module made it (not owned).
TFileSecurity* FileSecurity();
// Makes `security` the run's object (not owned; null clears it); returns the previous one.
TFileSecurity* SetFileSecurity(TFileSecurity* security);

// Whether the current user may use what the visibility setting guards: empty allows everyone,
// "(Nobody)" no one, "(zeAdmin)" only administrator mode (both without case), anything else
// is a list of accounts (UserOrGroupInList).
bool SecureSettingAllowsUser(const QString& setting);

// Whether the comma list names the current user (long or short form) or one of the user's
// groups, without case. An unknown name matches nobody.
bool UserOrGroupInList(const QString& commaList);

// The user's groups, each as domain, backslash and name (the name alone without a domain).
// Built on the first call, from the given or the process's user, and kept for the run.
const QStringList& GetUserGroups(const QString& domain = {}, const QString& user = {});

// The name of a domain controller of the domain: always empty here (no domains).
QString GetAnyDomainControllerName(const QString& domain = {});

// Makes the account (empty: the process user) the file's owner. Raises EFileSecurityError
// "Ungültiges Konto "<name>"." for a name that is no user, and names the system's reason when
// the system refuses.
void SetFileOwner(const QString& fileName, const QString& accountName = {});

// Gives the group of the computer setting WorkgroupGroup full access to the file or folder (folders: also
// as default list), keeping the other entries. Without a workgroup group, or for an unknown
// one, nothing changes and the error log gets one line. The "other" entry is never widened.
// Raises EFileSecurityError with the system's reason when the system refuses.
void GrantEveryoneAccess(const QString& fileName);

// The Windows access mask of rights letters (letters without case; "0" and "1" as their
// values); other characters add nothing.
quint32 RightsToAccessMask(const QString& rights);
// The letters of an access mask: "A" for full control, else R, W, X, D, P, O as set.
QString AccessMaskToRights(quint32 mask);
// The POSIX permission bits a rights value means (see the table above).
unsigned RightsToPosixPerms(const QString& rights);
// The letters of D, P and O in the value, each once: the rights POSIX lists cannot hold.
QString RightsWithoutPosixCounterpart(const QString& rights);
// "User", "Group", ... by Windows account type number; empty for others.
QString AccountTypeToText(int accountType);
// "AccessAllowed", "AccessDenied", ... by entry type number; empty for others.
QString AceTypeToText(int aceType);

}  // namespace zv
