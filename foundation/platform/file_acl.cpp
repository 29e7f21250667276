#include "foundation/platform/file_acl.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <QFile>

namespace zv {
namespace {

constexpr char kEveryoneSid[] = "S-1-1-0";
constexpr char kUserSidPrefix[] = "S-1-22-1-";
constexpr char kGroupSidPrefix[] = "S-1-22-2-";

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QByteArray nativeName(const QString& fileName) { return QFile::encodeName(fileName); }

struct AclFree {
    void operator()(acl_t acl) const { acl_free(acl); }
};
using AclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

TPosixAccount userAccount(const passwd& entry)
{
    return {TAccountKind::User, unsigned(entry.pw_uid), QString::fromLocal8Bit(entry.pw_name), {}};
}

TPosixAccount groupAccount(const group& entry)
{
    return {TAccountKind::Group, unsigned(entry.gr_gid), QString::fromLocal8Bit(entry.gr_name), {}};
}

TPosixAccount everyone() { return {TAccountKind::Everyone, 0, QStringLiteral("Everyone"), {}}; }

// The id after a SID prefix, or nothing.
std::optional<unsigned> sidId(const QString& text, const char* prefix)
{
    if (!text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const unsigned id = text.mid(int(std::strlen(prefix))).toUInt(&ok);
    return ok ? std::optional<unsigned>(id) : std::nullopt;
}

TPosixAccount lookupBareName(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (name.compare(QLatin1String("Everyone"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Jeder"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String(kEveryoneSid), Qt::CaseInsensitive) == 0)
        return everyone();
    if (const auto uid = sidId(name, kUserSidPrefix)) {
        if (const passwd* entry = getpwuid(uid_t(*uid)))
            return userAccount(*entry);
        return {};
    }
    if (const auto gid = sidId(name, kGroupSidPrefix)) {
        if (const group* entry = getgrgid(gid_t(*gid)))
            return groupAccount(*entry);
        return {};
    }
    const QByteArray local = name.toLocal8Bit();
    if (const passwd* entry = getpwnam(local.constData()))
        return userAccount(*entry);
    if (const group* entry = getgrnam(local.constData()))
        return groupAccount(*entry);
    return {};
}

void addEntry(acl_t* acl, acl_tag_t tag, const unsigned* qualifier, unsigned perms)
{
    acl_entry_t entry = nullptr;
    if (acl_create_entry(acl, &entry) != 0)
        return;
    acl_set_tag_type(entry, tag);
    if (qualifier) {
        if (tag == ACL_USER) {
            const uid_t uid = uid_t(*qualifier);
            acl_set_qualifier(entry, &uid);
        } else {
            const gid_t gid = gid_t(*qualifier);
            acl_set_qualifier(entry, &gid);
        }
    }
    acl_permset_t permset = nullptr;
    acl_get_permset(entry, &permset);
    acl_clear_perms(permset);
    if (perms & kPermRead)
        acl_add_perm(permset, ACL_READ);
    if (perms & kPermWrite)
        acl_add_perm(permset, ACL_WRITE);
    if (perms & kPermExecute)
        acl_add_perm(permset, ACL_EXECUTE);
    acl_set_permset(entry, permset);
}

// The list as libacl builds it; the mask is computed from the group-class entries.
AclPtr toAcl(const TPosixAcl& model, QString& error)
{
    // libacl may move the list while entries are added, so it stays a raw handle until done.
    acl_t acl = acl_init(int(5 + model.users.size() + model.groups.size()));
    if (!acl) {
        error = systemError(errno);
        return nullptr;
    }
    addEntry(&acl, ACL_USER_OBJ, nullptr, model.ownerPerms);
    for (const auto& [uid, perms] : model.users)
        addEntry(&acl, ACL_USER, &uid, perms);
    addEntry(&acl, ACL_GROUP_OBJ, nullptr, model.groupPerms);
    for (const auto& [gid, perms] : model.groups)
        addEntry(&acl, ACL_GROUP, &gid, perms);
    addEntry(&acl, ACL_OTHER, nullptr, model.otherPerms);
    if (model.HasNamedEntries() && acl_calc_mask(&acl) != 0) {
        error = systemError(errno);
        acl_free(acl);
        return nullptr;
    }
    AclPtr owned(acl);
    if (acl_valid(acl) != 0) {
        error = systemError(EINVAL);
        return nullptr;
    }
    return owned;
}

unsigned permsOf(acl_entry_t entry)
{
    acl_permset_t permset = nullptr;
    if (acl_get_permset(entry, &permset) != 0)
        return 0;
    unsigned perms = 0;
    if (acl_get_perm(permset, ACL_READ) == 1)
        perms |= kPermRead;
    if (acl_get_perm(permset, ACL_WRITE) == 1)
        perms |= kPermWrite;
    if (acl_get_perm(permset, ACL_EXECUTE) == 1)
        perms |= kPermExecute;
    return perms;
}

void grant(std::vector<std::pair<unsigned, unsigned>>& entries, unsigned id, unsigned perms)
{
    for (auto& entry : entries) {
        if (entry.first == id) {
            entry.second |= perms;
            return;
        }
    }
    entries.emplace_back(id, perms);
}

}  // namespace

QString TPosixAccount::Sid() const
{
    switch (kind) {
    case TAccountKind::None:
        return {};
    case TAccountKind::User:
        return QLatin1String(kUserSidPrefix) + QString::number(id);
    case TAccountKind::Group:
        return QLatin1String(kGroupSidPrefix) + QString::number(id);
    case TAccountKind::Everyone:
        return QLatin1String(kEveryoneSid);
    }
    return {};
}

QString TPosixAccount::DisplayName() const { return domain.isEmpty() ? name : domain + u'\\' + name; }

TPosixAccount LookupAccount(const QString& name, const QString& computerName, const QString& userDomain)
{
    const QString trimmed = name.trimmed();
    const qsizetype slash = trimmed.indexOf(u'\\');
    if (slash < 0)
        return lookupBareName(trimmed);
    const QString domain = trimmed.left(slash);
    const bool local = (!computerName.isEmpty() && domain.compare(computerName, Qt::CaseInsensitive) == 0)
                       || (!userDomain.isEmpty() && domain.compare(userDomain, Qt::CaseInsensitive) == 0);
    // A name of another domain must not be taken for a local account of the same name.
    if (!local)
        return {};
    return lookupBareName(trimmed.mid(slash + 1));
}

TPosixAccount ProcessAccount()
{
    const uid_t uid = geteuid();
    if (const passwd* entry = getpwuid(uid))
        return userAccount(*entry);
    return {TAccountKind::User, unsigned(uid), QString::number(uid), {}};
}

QString UserNameOf(uid_t uid)
{
    const passwd* entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString GroupNameOf(gid_t gid)
{
    const group* entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
}

void TPosixAcl::GrantUser(unsigned uid, unsigned perms) { grant(users, uid, perms); }

void TPosixAcl::GrantGroup(unsigned gid, unsigned perms) { grant(groups, gid, perms); }

bool ReadPosixAcl(const QString& fileName, bool defaultAcl, TPosixAcl& acl, QString& error)
{
    acl = {};
    AclPtr list(acl_get_file(nativeName(fileName).constData(), defaultAcl ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS));
    if (!list) {
        error = systemError(errno);
        return false;
    }
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_get_tag_type(entry, &tag);
        const unsigned perms = permsOf(entry);
        switch (tag) {
        case ACL_USER_OBJ:
            acl.ownerPerms = perms;
            break;
        case ACL_GROUP_OBJ:
            acl.groupPerms = perms;
            break;
        case ACL_OTHER:
            acl.otherPerms = perms;
            break;
        case ACL_MASK:
            acl.mask = perms;
            break;
        case ACL_USER:
        case ACL_GROUP: {
            void* qualifier = acl_get_qualifier(entry);
            if (!qualifier)
                break;
            const unsigned id = tag == ACL_USER ? unsigned(*static_cast<uid_t*>(qualifier))
                                                : unsigned(*static_cast<gid_t*>(qualifier));
            acl_free(qualifier);
            (tag == ACL_USER ? acl.users : acl.groups).emplace_back(id, perms);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool WritePosixAcl(const QString& fileName, const TPosixAcl& access, const TPosixAcl* defaultAcl, QString& error)
{
    const QByteArray path = nativeName(fileName);
    AclPtr newAccess = toAcl(access, error);
    if (!newAccess)
        return false;
    AclPtr newDefault;
    if (defaultAcl) {
        newDefault = toAcl(*defaultAcl, error);
        if (!newDefault)
            return false;
    }
    AclPtr earlier(acl_get_file(path.constData(), ACL_TYPE_ACCESS));
    if (acl_set_file(path.constData(), ACL_TYPE_ACCESS, newAccess.get()) != 0) {
        error = systemError(errno);
        return false;
    }
    if (newDefault && acl_set_file(path.constData(), ACL_TYPE_DEFAULT, newDefault.get()) != 0) {
        error = systemError(errno);
        if (earlier)
            acl_set_file(path.constData(), ACL_TYPE_ACCESS, earlier.get());
        return false;
    }
    return true;
}

bool DeleteDefaultPosixAcl(const QString& fileName, QString& error)
{
    if (acl_delete_def_file(nativeName(fileName).constData()) != 0) {
        error = systemError(errno);
        return false;
    }
    return true;
}

}  // namespace zv
