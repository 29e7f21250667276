/*
 * Turns named sets of "account=rights letters" lines into POSIX access lists on files and into
 * record rights for the current user. The definitions live in two lists, a general one read from
 * an ini file and an archive one read from strings, and the current source setting picks the list
 * that lookups use. Setting rights runs from the definition's lines through the account lookup and
 * AclBuilder to WritePosixAcl, optionally followed by a comparison that puts inherited rights back
 * on a mismatch. InitDBRowAccessRights has to run before UserHasDBRowAccessRight, which only reads
 * the stored result. The registered TFileSecurity and the user's group list are shared
 * process-wide.
 */
#include "foundation/files/file_security.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <QFile>
#include <QFileInfo>

#include "foundation/platform/accounts.h"
#include "foundation/comma_text.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/platform/file_acl.h"
#include "foundation/files/file_paths.h"
#include "foundation/filter_literal.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/settings/ze_registry.h"

namespace zv {
namespace {

ZV_RESTEXT(rsNoPosixCounterpart,
           "Datei-Zugriffsrechte \"%0:s\" für \"%1:s\": die Rechte \"%2:s\" haben unter Linux keine Entsprechung "
           "und werden nicht gesetzt.");
ZV_RESTEXT(rsEveryoneNoFolderWrite,
           "Datei-Zugriffsrechte \"%0:s\": \"%1:s\" erhält auf den Ordner \"%2:s\" kein Schreibrecht.");
ZV_RESTEXT(rsNoWorkgroupGroup,
           "GrantEveryoneAccess: keine Gruppe für den gemeinsamen Zugriff eingestellt (WorkgroupGroup), "
           "\"%s\" bleibt unverändert.");
ZV_RESTEXT(rsUnknownWorkgroupGroup,
           "GrantEveryoneAccess: die Gruppe \"%0:s\" (WorkgroupGroup) ist unbekannt, \"%1:s\" bleibt unverändert.");
ZV_RESTEXT(rsUnknownAccountSid, "kein Konto für %s");

// Column name at the head of each condition that InitDBRowAccessRights puts into the row filter.
constexpr char kAccessRightsColumn[] = "accessrights";
// Widths in characters of the padded columns in the GetSecurityInfo report; heading and entry
// lines must use the same ones to stay aligned.
constexpr int kAccountWidth = 45;
constexpr int kColumnWidth = 19;

// What each rights letter means: the Windows access mask it stands for, the POSIX
// permissions that carry it here (none for D, P and O, which POSIX lists cannot hold), and
// the record right it gives (0 for none).
struct RightLetter {
    char letter;
    quint32 mask;
    unsigned posix;
    bool hasPosix;
    char rowRight;
};

constexpr std::array<RightLetter, 7> kRightLetters{{
    {'A', 0x10000000, kPermAll, true, 'A'},
    {'R', 0x80000000, kPermRead, true, 'R'},
    {'W', 0x40000000, kPermWrite, true, 0},
    {'X', 0x20000000, kPermExecute, true, 0},
    {'D', 0x00010000, 0, false, 'D'},
    {'P', 0x00040110, 0, false, 'P'},
    {'O', 0x00080000, 0, false, 0},
}};

// The same bits as kMaskFileRead | kMaskFileExecute (0x00120089 | 0x001200A0 = 0x001200A9), so "0"
// means read and execute here as it does in RightsToPosixPerms.
constexpr quint32 kMaskReadExecute = 0x001200A9;  // value "0"
constexpr quint32 kMaskFullControl = 0x001F01FF;  // value "1"

// The specific access masks that the POSIX bits stand for when a list is reported.
constexpr quint32 kMaskFileRead = 0x00120089;
constexpr quint32 kMaskFileWrite = 0x00120116;
constexpr quint32 kMaskFileExecute = 0x001200A0;

// Finds the table row of a rights letter in either case. Null for any other character; the callers
// skip those, so unknown characters in a rights text have no effect.
const RightLetter* findLetter(QChar ch)
{
    const QChar upper = ch.toUpper();
    for (const RightLetter& letter : kRightLetters) {
        if (upper == QLatin1Char(letter.letter))
            return &letter;
    }
    return nullptr;
}

struct Globals {
    // Not owned: SetFileSecurity only swaps the pointer, and the destructor of the registered
    // object resets it.
    TFileSecurity* fileSecurity = nullptr;
    // Without a value until GetUserGroups has run; an empty list means that the lookup was made
    // and found nothing.
    std::optional<QStringList> userGroups;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other translation units.
Globals& globals()
{
    static Globals g;
    return g;
}

// The text before the first "="; a line without "=" is all name.
QString nameOfLine(const QString& line) { return line.section(u'=', 0, 0); }

// Everything after the first "=", further "=" included. The archive lines rely on this:
// "Secret=user1=RW,user2=R" splits into "Secret" and "user1=RW,user2=R", whose parts are split
// again the same way.
QString valueOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

bool listContainsText(const QStringList& list, const QString& text)
{
    // An empty text never matches, so an unset user name cannot hit an empty item in a list.
    if (text.isEmpty())
        return false;
    return std::any_of(list.begin(), list.end(),
                       [&](const QString& item) { return item.compare(text, Qt::CaseInsensitive) == 0; });
}

// Orders by name without case. Only the owning pointers move, so definition pointers handed out
// earlier stay valid.
void sortList(TAccessDefinitionList& list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a->AccessName().compare(b->AccessName(), Qt::CaseInsensitive) < 0;
    });
}

// The returned pointer stays owned by the list; null when no name matches without case.
TFileSecurityAccessDefinition* findIn(const TAccessDefinitionList& list, const QString& name)
{
    for (const auto& definition : list) {
        if (definition->AccessName().compare(name, Qt::CaseInsensitive) == 0)
            return definition.get();
    }
    return nullptr;
}

bool dbRowAccessRightsOn()
{
    // Without a configuration object the option counts as off.
    const TConfiguration* config = Configuration();
    return config && config->DBRowAccessRights;
}

bool compareAccessRightsOn()
{
    const TConfiguration* config = Configuration();
    return config && config->CompareAccessRights;
}

// The configured group name, trimmed. A settings key that cannot be opened gives an empty text,
// which GrantEveryoneAccess treats the same as a group that is not set.
QString workgroupGroupSetting()
{
    TZeRegistry reg(HKEY_LOCAL_MACHINE, false);
    if (!reg.OpenKeyReadOnly(SettingsKey))
        return {};
    return reg.ReadString(QLatin1String(kWorkgroupGroupValue), QString()).trimmed();
}

// Never returns. DeleteDefinition and GetAccessDefinition depend on that, because they go on to
// use the iterator or pointer without another check.
[[noreturn]] void raiseNotFoundDefinition(const QString& name)
{
    throw EFileSecurityError(LoadResString(rsAccessRightsNotSet) + u'\n'
                             + SafeFormat(LoadResString(rsNotFoundQuoted), {name}));
}

// Resolves an account name with the computer and domain names of the process identity. An unknown
// name is not raised here: callers test IsValid() or the kind themselves.
TPosixAccount lookup(const QString& name)
{
    const TProcessIdentity& identity = ProcessIdentity();
    return LookupAccount(name, identity.WinComputerName, identity.WinUserDomain);
}

// The owner, owning group and kind of an existing file.
struct FileFacts {
    unsigned uid = 0;
    unsigned gid = 0;
    bool isDir = false;
};

// No value for an empty name or when stat fails. stat follows symbolic links, so owner, group and
// kind are those of the link's target.
std::optional<FileFacts> factsOf(const QString& fileName)
{
    struct stat info {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return std::nullopt;
    return FileFacts{unsigned(info.st_uid), unsigned(info.st_gid), S_ISDIR(info.st_mode)};
}

// The account key that decides which entry of a list an account gets.
struct AccountKey {
    // Kind and id together are needed because user and group numbers overlap: user 1000 and group
    // 1000 are different accounts.
    TAccountKind kind;
    unsigned id;
    bool operator==(const AccountKey&) const = default;
};

// The list a definition means for a file: each account's permissions go to the owner entry,
// the owning-group entry, the "other" entry (Everyone) or a named entry. Everyone's
// permissions count for every entry, as an Everyone grant does for every account.
class AclBuilder {
public:
    explicit AclBuilder(const FileFacts& facts) : m_facts(facts) {}

    // Permissions are only ever added, so the order of grants does not matter and two grants to
    // one account add up.
    void grant(const TPosixAccount& account, unsigned perms)
    {
        switch (account.kind) {
        case TAccountKind::None:
            return;
        case TAccountKind::User:
            // POSIX judges a file's owner by the owner entry alone; a named entry for the same
            // user id would never be consulted.
            if (account.id == m_facts.uid)
                m_acl.ownerPerms |= perms;
            else
                m_acl.GrantUser(account.id, perms);
            return;
        case TAccountKind::Group:
            // The owning group has an entry of its own in a POSIX list, so its permissions go
            // there and not into an additional named entry.
            if (account.id == m_facts.gid)
                m_acl.groupPerms |= perms;
            else
                m_acl.GrantGroup(account.id, perms);
            return;
        case TAccountKind::Everyone:
            // Write for everybody on a folder would let anyone plant files in a document folder.
            if (m_facts.isDir)
                perms &= ~kPermWrite;
            // On a folder "RW" for Everyone arrives here as read only; SetFileAccessRights logs
            // the dropped write permission.
            m_acl.otherPerms |= perms;
            return;
        }
    }

    // Merges Everyone's permissions into each other entry, on a copy, after all grants are in. It
    // is needed because a POSIX check does not fall back to the "other" entry once the owner, a
    // named user or a group matches: with Everyone=R and user1=W, user1's entry must hold read and
    // write or user1 could not read.
    TPosixAcl result() const
    {
        TPosixAcl acl = m_acl;
        acl.ownerPerms |= acl.otherPerms;
        acl.groupPerms |= acl.otherPerms;
        for (auto& entry : acl.users)
            entry.second |= acl.otherPerms;
        for (auto& entry : acl.groups)
            entry.second |= acl.otherPerms;
        return acl;
    }

private:
    FileFacts m_facts;
    TPosixAcl m_acl;
};

// Compares named entries by id and by what remains of them after each list's own mask. The vectors
// come by value because they are sorted here, so the order in which the entries were granted or
// read plays no part.
bool sameNamedEntries(std::vector<std::pair<unsigned, unsigned>> expected, const TPosixAcl& expectedAcl,
                      std::vector<std::pair<unsigned, unsigned>> actual, const TPosixAcl& actualAcl)
{
    if (expected.size() != actual.size())
        return false;
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].first != actual[i].first
            || expectedAcl.Effective(expected[i].second) != actualAcl.Effective(actual[i].second))
            return false;
    }
    return true;
}

// Whether the file's list gives every account what the expected list gives (named and
// owning-group entries after their mask).
bool sameAcl(const TPosixAcl& expected, const TPosixAcl& actual)
{
    TPosixAcl withMask = expected;
    if (withMask.HasNamedEntries()) {
        // The expected mask is the union of the owning-group and named entries, so it takes
        // nothing away from any of them. A narrower mask on the file then shows up as a
        // difference: an entry with read and write under a read-only mask counts as read only and
        // does not match.
        unsigned mask = withMask.groupPerms;
        for (const auto& entry : withMask.users)
            mask |= entry.second;
        for (const auto& entry : withMask.groups)
            mask |= entry.second;
        withMask.mask = mask;
    }
    // The mask does not apply to the owner and "other" entries, so these are compared as they
    // stand.
    return withMask.ownerPerms == actual.ownerPerms && withMask.otherPerms == actual.otherPerms
           && withMask.Effective(withMask.groupPerms) == actual.Effective(actual.groupPerms)
           && sameNamedEntries(withMask.users, withMask, actual.users, actual)
           && sameNamedEntries(withMask.groups, withMask, actual.groups, actual);
}

// Translates POSIX bits into the mask that AccessMaskToRights reads, for the report.
quint32 posixPermsToMask(unsigned perms)
{
    // Full permissions need this case of their own: adding up the three masks gives 0x001201BF,
    // which would be reported as "RWX" instead of "A".
    if (perms == kPermAll)
        return kMaskFullControl;
    quint32 mask = 0;
    if (perms & kPermRead)
        mask |= kMaskFileRead;
    if (perms & kPermWrite)
        mask |= kMaskFileWrite;
    if (perms & kPermExecute)
        mask |= kMaskFileExecute;
    return mask;
}

// Puts back the rights the file would have inherited: the parent folder's default list, or,
// when it has none, the owner, owning-group and other entries alone.
bool restoreInherited(const QString& fileName, QString& error)
{
    const std::optional<FileFacts> facts = factsOf(fileName);
    if (!facts) {
        error = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    TPosixAcl parentDefault;
    QString ignored;
    // Only the direct parent is asked; its default list is what a new entry in it would receive.
    const QString parent = QFileInfo(fileName).absolutePath();
    // For a folder the parent's default list becomes both its access list and its own default
    // list, so that inheritance continues below it. A default list that is empty or cannot be read
    // leads to the fallback below.
    if (ReadPosixAcl(parent, true, parentDefault, ignored) && !parentDefault.IsEmpty())
        return WritePosixAcl(fileName, parentDefault, facts->isDir ? &parentDefault : nullptr, error);

    TPosixAcl current;
    if (!ReadPosixAcl(fileName, false, current, error))
        return false;
    // Copies only the three basic entries, so writing this list drops the named users and groups.
    TPosixAcl base;
    base.ownerPerms = current.ownerPerms;
    base.groupPerms = current.groupPerms;
    base.otherPerms = current.otherPerms;
    if (!WritePosixAcl(fileName, base, nullptr, error))
        return false;
    // A folder must lose its default list as well, or new files in it would go on receiving the
    // old named entries.
    return !facts->isDir || DeleteDefaultPosixAcl(fileName, error);
}

// Builds the exception and leaves throwing to the caller. The first text is either the
// definition's name or the single account line that failed; the reason, when there is one, goes on
// a second line.
EFileSecurityError setRightsError(const QString& what, const QString& fileName, const QString& reason = {})
{
    QString text = SafeFormat(LoadResString(rsErrSetFileAccessRights), {what, fileName});
    if (!reason.isEmpty())
        text += u'\n' + reason;
    return EFileSecurityError(text);
}

}  // namespace

// ---------------------------------------------------------------- one definition

TFileSecurityAccessDefinition::TFileSecurityAccessDefinition(const QString& name) : m_name(name) {}

// The rights of the first line whose account matches without case; empty when the account has no
// line.
QString TFileSecurityAccessDefinition::AccountRights(const QString& account) const
{
    for (const QString& line : m_items) {
        if (nameOfLine(line).compare(account, Qt::CaseInsensitive) == 0)
            return valueOfLine(line);
    }
    return {};
}

// Keeps one line per account, compared without case. Empty rights remove the line. A replaced line
// keeps its position but takes the new spelling of the name: "User1=R" set with "user1" and "RW"
// becomes "user1=RW".
void TFileSecurityAccessDefinition::SetAccountRights(const QString& account, const QString& rights)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (nameOfLine(m_items.at(i)).compare(account, Qt::CaseInsensitive) != 0)
            continue;
        if (rights.isEmpty())
            m_items.removeAt(i);
        else
            m_items[i] = account + u'=' + rights;
        return;
    }
    if (!rights.isEmpty())
        m_items.append(account + u'=' + rights);
}

// A line without "=" has empty rights and therefore removes the account.
void TFileSecurityAccessDefinition::SetAccountLine(const QString& line)
{
    SetAccountRights(nameOfLine(line), valueOfLine(line));
}

// ---------------------------------------------------------------- the definitions

TFileSecurity::TFileSecurity(const QString& generalIniFileName) : m_generalIniFileName(generalIniFileName)
{
    LoadFromIni_General();
}

// A deep copy: the new object gets its own definitions, and it does not become the registered one.
TFileSecurity::TFileSecurity(const TFileSecurity& copyFrom) { CopyFrom(copyFrom); }

// Clears the registration if it points to this object, so that FileSecurity() does not hand out a
// dangling pointer.
TFileSecurity::~TFileSecurity()
{
    if (globals().fileSecurity == this)
        globals().fileSecurity = nullptr;
}

void TFileSecurity::LoadFromIni_General()
{
    m_general.clear();
    // A missing ini file is no error and simply means no general definitions.
    if (!QFileInfo::exists(m_generalIniFileName))
        return;
    TMemIniFile ini(m_generalIniFileName);
    for (const QString& section : ini.ReadSections()) {
        auto definition = std::make_unique<TFileSecurityAccessDefinition>(section);
        // Each section is a definition and each of its lines an account. If an account occurs
        // twice, the later line replaces the earlier one.
        for (const QString& line : ini.ReadSectionValues(section))
            definition->SetAccountLine(line);
        m_general.push_back(std::move(definition));
    }
}

void TFileSecurity::SaveToIni_General()
{
    TMemIniFile ini(m_generalIniFileName);
    // Starts from empty contents, otherwise definitions and accounts deleted from the list would
    // survive in the file.
    ini.SetStrings({});
    sortList(m_general);
    for (const auto& definition : m_general) {
        // A definition without account lines writes nothing, so it is gone after the next load.
        for (const QString& line : definition->AccessItems())
            ini.WriteString(definition->AccessName(), nameOfLine(line), valueOfLine(line));
    }
    // The writes above only change the copy in memory; this call puts them into the file.
    ini.UpdateFile();
}

void TFileSecurity::LoadFromStrings_Archive(const QStringList& lines)
{
    m_archive.clear();
    for (const QString& line : lines) {
        // The archive list is named explicitly because the current source may select the general
        // one. A repeated name raises an error, and the lines before it stay loaded.
        TFileSecurityAccessDefinition* definition = AddDefinition(nameOfLine(line), &m_archive);
        for (const QString& item : SplitCommaText(valueOfLine(line)))
            definition->SetAccountLine(item);
    }
}

// The counterpart of LoadFromStrings_Archive, one "name=account=rights,..." line per definition.
// It sorts the archive list itself, and a definition without account lines is left out.
QStringList TFileSecurity::SaveToStrings_Archive()
{
    QStringList lines;
    sortList(m_archive);
    for (const auto& definition : m_archive) {
        const QString commaText = JoinCommaText(definition->AccessItems());
        if (!commaText.isEmpty())
            lines.append(definition->AccessName() + u'=' + commaText);
    }
    return lines;
}

// Destroys the definitions, so pointers obtained from AddDefinition or GetAccessDefinition for a
// cleared list must no longer be used.
void TFileSecurity::ClearAccessLists(bool clearGeneral, bool clearArchive)
{
    if (clearGeneral)
        m_general.clear();
    if (clearArchive)
        m_archive.clear();
}

void TFileSecurity::SortAccessLists(bool sortGeneral, bool sortArchive)
{
    if (sortGeneral)
        sortList(m_general);
    if (sortArchive)
        sortList(m_archive);
}

void TFileSecurity::CopyDefinitionList(const TAccessDefinitionList& source, TAccessDefinitionList& dest)
{
    // Without this check, clearing the target would also empty the source.
    if (&source == &dest)
        return;
    dest.clear();
    // Each definition is cloned, so later changes in one list do not reach the other.
    for (const auto& definition : source)
        dest.push_back(std::make_unique<TFileSecurityAccessDefinition>(*definition));
}

void TFileSecurity::CopyDefinitionList(bool fromGeneralToArchive)
{
    if (fromGeneralToArchive)
        CopyDefinitionList(m_general, m_archive);
    else
        CopyDefinitionList(m_archive, m_general);
}

// Copies the settings and both lists, but not the record rights or the row filter. These depend on
// the current user and are filled by InitDBRowAccessRights on the object that needs them.
void TFileSecurity::CopyFrom(const TFileSecurity& source)
{
    if (&source == this)
        return;
    m_useArchiveOpt = source.m_useArchiveOpt;
    m_currCfgSource = source.m_currCfgSource;
    m_generalIniFileName = source.m_generalIniFileName;
    CopyDefinitionList(source.m_general, m_general);
    CopyDefinitionList(source.m_archive, m_archive);
}

// Adds to the given list, or to the current one when toList is null. Names are unique without case
// within a list. The list owns the result, and the pointer survives later additions because each
// definition is allocated on its own.
TFileSecurityAccessDefinition* TFileSecurity::AddDefinition(const QString& name, TAccessDefinitionList* toList)
{
    TAccessDefinitionList& list = toList ? *toList : GetAccessDefinitionList();
    if (findIn(list, name))
        throw EFileSecurityError(LoadResString(rsAccessRightsNotSet) + u'\n'
                                 + SafeFormat(LoadResString(rsAlreadyExists), {name}));
    list.push_back(std::make_unique<TFileSecurityAccessDefinition>(name));
    return list.back().get();
}

void TFileSecurity::DeleteDefinition(const QString& name)
{
    TAccessDefinitionList& list = GetAccessDefinitionList();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& definition) {
        return definition->AccessName().compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == list.end())
        raiseNotFoundDefinition(name);
    list.erase(it);
}

// Never returns null: an unknown name raises EFileSecurityError.
TFileSecurityAccessDefinition* TFileSecurity::GetAccessDefinition(const QString& name) const
{
    TFileSecurityAccessDefinition* definition = findIn(GetAccessDefinitionList(), name);
    if (!definition)
        raiseNotFoundDefinition(name);
    return definition;
}

TAccessDefinitionList* TFileSecurity::listOf(TConfigurationSource source)
{
    switch (source) {
    case cfsGeneral:
        return &m_general;
    case cfsArchive:
        return &m_archive;
    case cfsAuto:
        // Decided anew at each call, so a change of m_useArchiveOpt takes effect at once.
        return m_useArchiveOpt ? &m_archive : &m_general;
    }
    throw EFileSecurityError(LoadResString(rsInternalError) + QStringLiteral(" TFileSecurity.GetAccessDefinitionList"));
}

TAccessDefinitionList& TFileSecurity::GetAccessDefinitionList() { return *listOf(m_currCfgSource); }

const TAccessDefinitionList& TFileSecurity::GetAccessDefinitionList() const
{
    // Casting const away is harmless here because listOf only selects a member and changes
    // nothing.
    return *const_cast<TFileSecurity*>(this)->listOf(m_currCfgSource);
}

QStringList TFileSecurity::accountLinesOf(const QString& accessName) const
{
    return GetAccessDefinition(accessName)->AccessItems();
}

// ---------------------------------------------------------------- record rights

void TFileSecurity::InitDBRowAccessRights()
{
    // The old results go first, so with the option switched off both the rights and the filter end
    // up empty.
    m_rowRights.clear();
    m_rowFilter.clear();
    if (!dbRowAccessRightsOn())
        return;
    const TProcessIdentity& identity = ProcessIdentity();
    const QStringList& groups = GetUserGroups();
    for (const auto& definition : GetAccessDefinitionList()) {
        QString letters;
        for (const QString& line : definition->AccessItems()) {
            const QString account = nameOfLine(line);
            // A line counts when it names the user, with or without domain, or one of the user's
            // groups. The letters of all counting lines add up: "user1=RW" plus "D" for one of the
            // groups gives "RD", since W plays no part in record rights.
            const bool counts = (!account.isEmpty()
                                 && (account.compare(identity.WinUserName, Qt::CaseInsensitive) == 0
                                     || account.compare(identity.DomainUserName, Qt::CaseInsensitive) == 0))
                                || listContainsText(groups, account);
            if (!counts)
                continue;
            for (const QChar ch : valueOfLine(line)) {
                // "A" includes the other letters and replaces what was collected. This break
                // leaves only the loop over the characters; the check after it ends the loop over
                // the lines.
                if (ch == u'A') {
                    letters = QStringLiteral("A");
                    break;
                }
                if ((ch == u'R' || ch == u'P' || ch == u'D') && !letters.contains(ch))
                    letters += ch;
            }
            if (letters == QLatin1String("A"))
                break;
        }
        if (!letters.isEmpty())
            m_rowRights.append(definition->AccessName() + u'=' + letters);
        // Records of a definition the user may not read are excluded; having only P or D does not
        // make them visible. With definitions Public (R) and Secret (nothing), the filter is the
        // single condition "accessrights <> " followed by the literal for Secret.
        if (!letters.contains(u'R') && !letters.contains(u'A')) {
            if (!m_rowFilter.isEmpty())
                m_rowFilter += QStringLiteral(" AND ");
            m_rowFilter += QLatin1String(kAccessRightsColumn) + QStringLiteral(" <> ") + FilterStringLiteral(definition->AccessName());
        }
    }
}

bool TFileSecurity::UserHasDBRowAccessRight(const QString& accessName, TDBRowAccessRight right) const
{
    // An active administrator may do everything, and a record without an access name is open to
    // everyone.
    if (AdminActive || accessName.isEmpty())
        return true;
    for (const QString& line : m_rowRights) {
        if (nameOfLine(line).compare(accessName, Qt::CaseInsensitive) != 0)
            continue;
        const QString letters = valueOfLine(line);
        QChar wanted;
        switch (right) {
        case dbraRead:
            wanted = u'R';
            break;
        case dbraWrite:
            // Writing to a record hangs on the letter P, not on W, which InitDBRowAccessRights
            // does not collect.
            wanted = u'P';
            break;
        case dbraDelete:
            wanted = u'D';
            break;
        }
        return letters.contains(u'A') || letters.contains(wanted);
    }
    // A name with no collected rights, an unknown one included, is refused.
    return false;
}

// ---------------------------------------------------------------- files

void TFileSecurity::SetFileAccessRights(const QString& fileName, const QString& accessName, bool allAccessForCurrUser)
{
    // Marks the step reached, for the error log below. From 1000 on it gives the account line:
    // 1002 is the third line of the definition.
    int position = 500;
    try {
        const std::optional<FileFacts> facts = factsOf(fileName);
        if (!facts)
            throw EFileSecurityError(SafeFormat(LoadResString(rsFileNotFound), {fileName}));
        // No definition, or the "not defined" text, means the file goes back to its inherited
        // rights.
        if (accessName.isEmpty() || accessName == LoadResString(rsNotDefined)) {
            QString reason;
            if (!restoreInherited(fileName, reason))
                throw setRightsError(accessName, fileName, reason);
            return;
        }
        position = 510;
        const QStringList lines = accountLinesOf(accessName);
        // A definition without accounts leaves the file as it is; an empty list would otherwise
        // take everybody's access away.
        if (lines.isEmpty())
            return;
        position = 520;
        AclBuilder builder(*facts);
        position = 540;
        if (allAccessForCurrUser)
            builder.grant(ProcessAccount(), kPermAll);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            position = 1000 + int(i);
            const QString& line = lines.at(i);
            const TPosixAccount account = lookup(nameOfLine(line));
            // One unknown account stops the whole operation. Nothing has been written at this
            // point, so the file keeps its previous rights.
            if (!account.IsValid())
                throw setRightsError(line, fileName);
            const QString value = valueOfLine(line);
            // Letters without a POSIX counterpart are logged only and the rest of the line still
            // applies: "RD" logs D and grants read.
            const QString lost = RightsWithoutPosixCounterpart(value);
            if (!lost.isEmpty())
                WriteErrorLogFmt(LoadResString(rsNoPosixCounterpart), {accessName, nameOfLine(line), lost});
            const unsigned perms = RightsToPosixPerms(value);
            // Logged here because AclBuilder drops the write permission without a word.
            if (account.kind == TAccountKind::Everyone && facts->isDir && (perms & kPermWrite))
                WriteErrorLogFmt(LoadResString(rsEveryoneNoFolderWrite), {accessName, nameOfLine(line), fileName});
            builder.grant(account, perms);
        }
        position = 550;
        const TPosixAcl acl = builder.result();
        QString reason;
        // A folder gets the same list as its default list too, so that new files and folders in it
        // start with these rights.
        if (!WritePosixAcl(fileName, acl, facts->isDir ? &acl : nullptr, reason))
            throw setRightsError(accessName, fileName, reason);
        position = 560;
        // Reads the list back when the option is on. On a mismatch the inherited rights are
        // restored before the error is raised, so the file does not stay with half-applied rights.
        if (compareAccessRightsOn()
            && !CompareFileAccessRights(fileName, accessName, allAccessForCurrUser)) {
            QString ignored;
            restoreInherited(fileName, ignored);
            throw EFileSecurityError(SafeFormat(LoadResString(rsCompareAccessRightsFailed), {fileName}) + u'\n'
                                     + LoadResString(rsInheritedRightsRestored));
        }
    } catch (const EZeError&) {
        WriteErrorLogFmt(QStringLiteral("SecureSetFileAccessRights ErrorPos %d"), {position});
        // Passes the same exception on; the handler only adds the step number to the log.
        throw;
    }
}

// Rebuilds the expected list the way SetFileAccessRights does and compares it with the file's.
// False also for a missing file, an empty name or definition, an unknown account or a list that
// cannot be read; an unknown definition name raises an error.
bool TFileSecurity::CompareFileAccessRights(const QString& fileName, const QString& accessName,
                                            bool allAccessForCurrUser)
{
    const std::optional<FileFacts> facts = factsOf(fileName);
    if (!facts || accessName.isEmpty())
        return false;
    // A copy, so that the extra line for the current user does not end up in the stored
    // definition.
    TFileSecurityAccessDefinition copy = *GetAccessDefinition(accessName);
    if (copy.AccessItems().isEmpty())
        return false;
    if (allAccessForCurrUser)
        copy.SetAccountRights(ProcessAccount().DisplayName(), QStringLiteral("A"));

    AclBuilder builder(*facts);
    std::vector<AccountKey> seen;
    for (const QString& line : copy.AccessItems()) {
        const TPosixAccount account = lookup(nameOfLine(line));
        if (!account.IsValid())
            return false;
        // Two lines for one account cannot both be matched by the file's single entry.
        const AccountKey key{account.kind, account.id};
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return false;
        seen.push_back(key);
        builder.grant(account, RightsToPosixPerms(valueOfLine(line)));
    }
    TPosixAcl actual;
    QString ignored;
    // Only the access list is read; the default list of a folder is not compared.
    if (!ReadPosixAcl(fileName, false, actual, ignored))
        return false;
    return sameAcl(builder.result(), actual);
}

// Reports success or failure only; the reason for a failure is discarded.
bool TFileSecurity::SetInheritedAccessRights(const QString& fileName)
{
    QString ignored;
    return restoreInherited(fileName, ignored);
}

// Builds a text report: heading, one line per entry in the order owner, named users, owning group,
// named groups, Everyone, then the owner. A missing file raises an error, whereas a list that
// cannot be read becomes a line of the report.
QStringList TFileSecurity::GetSecurityInfo(const QString& fileName) const
{
    const std::optional<FileFacts> facts = factsOf(fileName);
    if (!facts)
        throw EFileSecurityError(SafeFormat(LoadResString(rsFileNotFound), {fileName}));
    QStringList report;
    report.append(PadRight(LoadResString(rsSecurityInfoAccount), u' ', kAccountWidth)
                  + PadRight(LoadResString(rsSecurityInfoType), u' ', kColumnWidth)
                  + PadRight(QStringLiteral("Ace ") + LoadResString(rsSecurityInfoType), u' ', kColumnWidth)
                  + PadRight(LoadResString(rsSecurityInfoRights), u' ', kColumnWidth) + QStringLiteral("SID"));
    report.append(QString(120, u'-'));

    TPosixAcl acl;
    QString error;
    if (!ReadPosixAcl(fileName, false, acl, error)) {
        report.append(LoadResString(rsSecurityInfoError) + QStringLiteral(": ") + error);
    } else {
        auto addLine = [&](const TPosixAccount& account, const QString& sid, unsigned perms) {
            if (!account.IsValid()) {
                report.append(LoadResString(rsSecurityInfoError) + QStringLiteral(": ")
                              + SafeFormat(LoadResString(rsUnknownAccountSid), {sid}));
                return;
            }
            // The letters come by way of a mask: read and write give 0x00120089 | 0x00120116 =
            // 0x0012019F, which reads as "RW".
            QString rights = AccessMaskToRights(posixPermsToMask(perms));
            if (rights.isEmpty())
                rights = QStringLiteral("No Access");
            // The entry type is always 0, access allowed, because POSIX lists have no entries that
            // deny.
            report.append(PadRight(account.DisplayName(), u' ', kAccountWidth)
                          + PadRight(AccountTypeToText(account.SidType()), u' ', kColumnWidth)
                          + PadRight(AceTypeToText(0), u' ', kColumnWidth) + PadRight(rights, u' ', kColumnWidth)
                          + account.Sid());
        };
        auto user = [](unsigned uid) {
            // An id without a name in the system gives an empty account, for which addLine reports
            // the SID text instead.
            const QString name = UserNameOf(uid_t(uid));
            return name.isEmpty() ? TPosixAccount{} : TPosixAccount{TAccountKind::User, uid, name, {}};
        };
        auto group = [](unsigned gid) {
            const QString name = GroupNameOf(gid_t(gid));
            return name.isEmpty() ? TPosixAccount{} : TPosixAccount{TAccountKind::Group, gid, name, {}};
        };
        // User ids are shown as S-1-22-1-<uid> and group ids as S-1-22-2-<gid>. Named and
        // owning-group entries are reported after the mask, the owner entry without it, as POSIX
        // applies them.
        addLine(user(facts->uid), QStringLiteral("S-1-22-1-%1").arg(facts->uid), acl.ownerPerms);
        for (const auto& [uid, perms] : acl.users)
            addLine(user(uid), QStringLiteral("S-1-22-1-%1").arg(uid), acl.Effective(perms));
        addLine(group(facts->gid), QStringLiteral("S-1-22-2-%1").arg(facts->gid), acl.Effective(acl.groupPerms));
        for (const auto& [gid, perms] : acl.groups)
            addLine(group(gid), QStringLiteral("S-1-22-2-%1").arg(gid), acl.Effective(perms));
        // S-1-1-0 is the well-known SID of Everyone, here standing for the "other" entry.
        addLine(lookup(QStringLiteral("S-1-1-0")), QStringLiteral("S-1-1-0"), acl.otherPerms);
    }
    report.append(QString());
    QString owner = UserNameOf(uid_t(facts->uid));
    if (owner.isEmpty())
        owner = QString::number(facts->uid);
    report.append(LoadResString(rsSecurityInfoOwner) + QStringLiteral(": ") + owner);
    return report;
}

TFileSecurity* FileSecurity() { return globals().fileSecurity; }

// Returns the previously registered object so that the caller can restore or delete it. Ownership
// stays with the caller for both objects.
TFileSecurity* SetFileSecurity(TFileSecurity* security) { return std::exchange(globals().fileSecurity, security); }

// ---------------------------------------------------------------- visibility and accounts

bool SecureSettingAllowsUser(const QString& setting)
{
    // An empty setting restricts nobody. The two words in parentheses are compared without case,
    // and any other text is a comma list of users and groups.
    if (setting.isEmpty())
        return true;
    if (setting.compare(QLatin1String("(Nobody)"), Qt::CaseInsensitive) == 0)
        return false;
    if (setting.compare(QLatin1String("(zeAdmin)"), Qt::CaseInsensitive) == 0)
        return AdminActive;
    return UserOrGroupInList(setting);
}

bool UserOrGroupInList(const QString& commaList)
{
    const QStringList names = SplitCommaText(commaList);
    const TProcessIdentity& identity = ProcessIdentity();
    if (listContainsText(names, identity.DomainUserName))
        return true;
    // Skipped when both forms of the name are equal, since the search above has already covered
    // it.
    if (identity.WinUserName.compare(identity.DomainUserName, Qt::CaseInsensitive) != 0
        && listContainsText(names, identity.WinUserName))
        return true;
    const QStringList& groups = GetUserGroups();
    // The groups carry the "DOMAIN\" prefix whenever a domain is known, so the list has to name
    // them in that form.
    return std::any_of(groups.begin(), groups.end(),
                       [&](const QString& group) { return listContainsText(names, group); });
}

// Looks the groups up once per process and keeps them. The arguments therefore count only in the
// first call; later calls return the same list whatever they pass.
const QStringList& GetUserGroups(const QString& domain, const QString& user)
{
    std::optional<QStringList>& kept = globals().userGroups;
    if (kept)
        return *kept;
    // Set before the lookup, so a failed lookup is kept too, as an empty list, and its error is
    // logged only once.
    kept.emplace();
    const TProcessIdentity& identity = ProcessIdentity();
    const QString userDomain = domain.isEmpty() ? identity.WinUserDomain : domain;
    const QString userName = user.isEmpty() ? identity.WinUserName : user;
    const QString prefix = userDomain.isEmpty() ? QString() : userDomain + u'\\';
    const QByteArray local = userName.toLocal8Bit();
    // The result lies in storage owned by the C library that later calls may overwrite, so it is
    // used at once and not kept.
    const passwd* entry = getpwnam(local.constData());
    if (!entry) {
        WriteErrorLog(QStringLiteral("NetUserGetGroups, NetUserGetLocalGroups:\n")
                      + SafeFormat(LoadResString(rsInvalidAccount), {userName}));
        return *kept;
    }
    std::vector<gid_t> ids(32);
    int count = int(ids.size());
    // When the buffer is too small, getgrouplist returns a negative value and puts the number
    // needed into count. With 40 groups the first call fails with count 40, and the second fills
    // the enlarged buffer.
    if (getgrouplist(local.constData(), entry->pw_gid, ids.data(), &count) < 0) {
        ids.resize(size_t(count));
        getgrouplist(local.constData(), entry->pw_gid, ids.data(), &count);
    }
    // Cuts the buffer to the groups actually delivered: with 5 groups, 27 of the 32 places go.
    ids.resize(size_t(std::max(count, 0)));
    for (const gid_t gid : ids) {
        const QString name = GroupNameOf(gid);
        // Groups without a name and repeated names are left out.
        if (!name.isEmpty() && !kept->contains(prefix + name))
            kept->append(prefix + name);
    }
    return *kept;
}

QString GetAnyDomainControllerName(const QString&) { return {}; }

// An empty account name means the account of the process. Groups and Everyone are refused, because
// only a user can own a file under POSIX.
void SetFileOwner(const QString& fileName, const QString& accountName)
{
    const TPosixAccount account = accountName.isEmpty() ? ProcessAccount() : lookup(accountName);
    if (account.kind != TAccountKind::User)
        throw EFileSecurityError(SafeFormat(LoadResString(rsInvalidAccount), {accountName}));
    // The group id -1 tells chown to leave the owning group unchanged. Giving a file to another
    // user normally needs special privileges, so a refusal is to be expected for ordinary
    // accounts.
    if (::chown(QFile::encodeName(fileName).constData(), uid_t(account.id), gid_t(-1)) != 0)
        throw EFileSecurityError(SafeFormat(LoadResString(rsSetFileOwnerFailed), {fileName}) + u'\n'
                                 + QString::fromLocal8Bit(std::strerror(errno)));
}

// Gives full access to the configured workgroup group and leaves the "other" entry alone. A group
// that is not set or unknown is only logged and the file stays unchanged; a missing file or a list
// that cannot be read or written raises an error.
void GrantEveryoneAccess(const QString& fileName)
{
    const QString groupName = workgroupGroupSetting();
    if (groupName.isEmpty()) {
        WriteErrorLogFmt(LoadResString(rsNoWorkgroupGroup), {fileName});
        return;
    }
    const TPosixAccount group = lookup(groupName);
    if (group.kind != TAccountKind::Group) {
        WriteErrorLogFmt(LoadResString(rsUnknownWorkgroupGroup), {groupName, fileName});
        return;
    }
    const std::optional<FileFacts> facts = factsOf(fileName);
    if (!facts)
        throw EFileSecurityError(SafeFormat(LoadResString(rsFileNotFound), {fileName}));
    QString reason;
    TPosixAcl access;
    if (!ReadPosixAcl(fileName, false, access, reason))
        throw setRightsError(groupName, fileName, reason);
    // Adds to the entries already there, so existing accounts keep their permissions. The owning
    // group is widened in its own entry, as in AclBuilder.
    const auto grant = [&](TPosixAcl& acl) {
        if (group.id == facts->gid)
            acl.groupPerms |= kPermAll;
        else
            acl.GrantGroup(group.id, kPermAll);
        // The mask is computed anew from the entries when the list is written.
        acl.mask.reset();
    };
    TPosixAcl inherited;
    if (facts->isDir) {
        if (!ReadPosixAcl(fileName, true, inherited, reason))
            throw setRightsError(groupName, fileName, reason);
        // A default list needs owner, group and "other" entries of its own, so a folder without
        // one starts from its access list. That copy is taken before the group is added, which is
        // why both lists are granted separately.
        if (inherited.IsEmpty())
            inherited = access;
        grant(inherited);
    }
    grant(access);
    if (!WritePosixAcl(fileName, access, facts->isDir ? &inherited : nullptr, reason))
        throw setRightsError(groupName, fileName, reason);
}

// ---------------------------------------------------------------- masks and texts

quint32 RightsToAccessMask(const QString& rights)
{
    // The digits count only as the whole text. Otherwise the masks of the letters are combined:
    // "RW" gives 0x80000000 | 0x40000000 = 0xC0000000.
    if (rights == QLatin1String("0"))
        return kMaskReadExecute;
    if (rights == QLatin1String("1"))
        return kMaskFullControl;
    quint32 mask = 0;
    for (const QChar ch : rights) {
        if (const RightLetter* letter = findLetter(ch))
            mask |= letter->mask;
    }
    return mask;
}

// Reads the specific bits, not the generic ones RightsToAccessMask returns for letters: 0x001200A9
// gives "RX", while 0x80000000 gives an empty text.
QString AccessMaskToRights(quint32 mask)
{
    if (mask == kMaskFullControl)
        return QStringLiteral("A");
    struct Part {
        quint32 bits;
        bool all;
        char letter;
    };
    constexpr std::array<Part, 6> parts{{
        {0x00100089, true, 'R'},
        {0x00100116, true, 'W'},
        {0x001000A0, true, 'X'},
        {0x00010000, false, 'D'},
        {0x00040000, false, 'P'},
        {0x00080000, false, 'O'},
    }};
    QString letters;
    for (const Part& part : parts) {
        // All bits of a part must be present. R, W and X share 0x00100000, so a test for any
        // common bit would report all three as soon as one of them is set.
        if ((mask & part.bits) == part.bits)
            letters += QLatin1Char(part.letter);
    }
    return letters;
}

// Accepts the same texts as RightsToAccessMask. D, P and O add nothing, so "RD" is read only and
// "D" alone gives no permission at all.
unsigned RightsToPosixPerms(const QString& rights)
{
    if (rights == QLatin1String("0"))
        return kPermRead | kPermExecute;
    if (rights == QLatin1String("1"))
        return kPermAll;
    unsigned perms = 0;
    for (const QChar ch : rights) {
        if (const RightLetter* letter = findLetter(ch))
            perms |= letter->posix;
    }
    return perms;
}

// Names the letters RightsToPosixPerms cannot carry, in upper case, once each and in order of
// appearance: "rdod" gives "DO". Empty for "0" and "1".
QString RightsWithoutPosixCounterpart(const QString& rights)
{
    QString lost;
    for (const QChar ch : rights) {
        const RightLetter* letter = findLetter(ch);
        if (letter && !letter->hasPosix && !lost.contains(QLatin1Char(letter->letter)))
            lost += QLatin1Char(letter->letter);
    }
    return lost;
}

QString AccountTypeToText(int accountType)
{
    // The position in the table is the Windows SID type (1 user, 2 group, 5 well-known group), so
    // the order must not change.
    static constexpr std::array<const char*, 9> texts{"Unknown Type",  "User",           "Group",
                                                      "Domain",        "Alias",          "Well Known Group",
                                                      "Deleted Acount", "Invalid Type",  "Unknown Type 2"};
    return accountType >= 0 && accountType < int(texts.size()) ? QString::fromLatin1(texts[size_t(accountType)])
                                                                : QString();
}

QString AceTypeToText(int aceType)
{
    // Indexed by the Windows entry type, 0 being access allowed; a value outside the table gives
    // an empty text.
    static constexpr std::array<const char*, 9> texts{"AccessAllowed",     "AccessDenied",     "SystemAudit",
                                                      "SystemAlarm",       "AllowedCompound",  "AllowedObject",
                                                      "DeniedObject",      "SystemAuditObject", "SystemAlarmObject"};
    return aceType >= 0 && aceType < int(texts.size()) ? QString::fromLatin1(texts[size_t(aceType)]) : QString();
}

}  // namespace zv
