/*
 * Checks what the program knows of its surroundings: its identity with the names derived from it,
 * the save stamp, account lists, file owners and the computer a path leads to. MakeProcessIdentity
 * builds an identity from given parts, while ProcessIdentity returns the one held for the whole
 * process, which GetSaveStamp reads. Account and owner tests ask the real system; the mount table
 * is handed in as text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/platform/accounts.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Sets the identity for one test and restores the process's own afterwards.
class IdentityScope {
public:
    explicit IdentityScope(const TProcessIdentity& identity) { SetProcessIdentity(identity); }
    // Builds the identity anew instead of putting a saved one back, so a scope inside another
    // would not bring back the outer one's values. As a destructor it also runs when a failed
    // ASSERT ends the test early.
    ~IdentityScope() { InitProcessIdentity(); }
};

TEST(SysIdentityTest, DerivedNamesFollowDomainUserAndComputer)
{
    struct Case {
        const char* domain;
        const char* user;
        const char* domainUser;
        const char* key;
        const char* atComputer;
    };
    // An empty domain drops its separator, but an empty user does not: "OFFICE1\" and ".OFFICE1"
    // keep theirs. With both empty the key is "Default".
    const Case cases[] = {
        {"OFFICE1", "user1", "OFFICE1\\user1", "user1.OFFICE1", "OFFICE1\\user1@PC17"},
        {"", "user1", "user1", "user1", "user1@PC17"},
        {"OFFICE1", "", "OFFICE1\\", ".OFFICE1", "OFFICE1\\@PC17"},
        {"", "", "", "Default", "@PC17"},
    };
    for (const Case& c : cases) {
        // The user is passed before the domain, the other way round than in the table above.
        const TProcessIdentity id = MakeProcessIdentity(QStringLiteral("/opt/zevara/"), QStringLiteral("PC17"),
                                                        QString::fromUtf8(c.user), QString::fromUtf8(c.domain),
                                                        {23, 4, 1, 12});
        EXPECT_EQ(id.DomainUserName, QString::fromUtf8(c.domainUser)) << c.domain << "/" << c.user;
        EXPECT_EQ(id.UserDomainKey, QString::fromUtf8(c.key)) << c.domain << "/" << c.user;
        // These names are far below the length limits, so the short and the long text agree.
        EXPECT_EQ(id.ShortUserAtComputer, QString::fromUtf8(c.atComputer));
        EXPECT_EQ(id.LongUserAtComputer, QString::fromUtf8(c.atComputer));
    }
}

TEST(SysIdentityTest, UserAtComputerShortensDomainFirstThenTheWholeText)
{
    const QString longDomain(70, QLatin1Char('D'));
    // The full text has 70 + 1 + 5 + 1 + 4 = 81 characters. As that is over 60, the domain shrinks
    // to two letters and two dots, even though more of it would fit.
    EXPECT_EQ(UserAtComputerText(longDomain, QStringLiteral("user1"), QStringLiteral("PC17"), 60),
              QStringLiteral("DD..\\user1@PC17"));
    // Within 180 characters the full text stays.
    EXPECT_EQ(UserAtComputerText(longDomain, QStringLiteral("user1"), QStringLiteral("PC17"), 180),
              longDomain + QStringLiteral("\\user1@PC17"));

    const QString longUser(100, QLatin1Char('u'));
    // Here shortening the domain is not enough: 5 + 100 + 5 = 110 characters. The text is cut to
    // 58 plus two dots, exactly 60, and the computer name is lost.
    const QString withDomain = UserAtComputerText(QStringLiteral("OFFICE1"), longUser, QStringLiteral("PC17"), 60);
    EXPECT_EQ(withDomain, (QStringLiteral("OF..\\") + longUser).left(58) + QStringLiteral(".."));
    const QString withoutDomain = UserAtComputerText(QString(), longUser, QStringLiteral("PC17"), 60);
    EXPECT_EQ(withoutDomain, longUser.left(58) + QStringLiteral(".."));
}

TEST(SysIdentityTest, VersionTextsAreEmptyWithoutAVersion)
{
    const TProcessIdentity with = MakeProcessIdentity({}, {}, {}, {}, {23, 4, 1, 12});
    EXPECT_EQ(with.ProgramVersion, QStringLiteral("23.4.1.12"));
    EXPECT_EQ(with.ProgramVersionShort, QStringLiteral("23.4"));
    const TProcessIdentity without = MakeProcessIdentity({}, {}, {}, {}, {0, 0, 0, 0});
    EXPECT_TRUE(without.ProgramVersion.isEmpty());
    EXPECT_TRUE(without.ProgramVersionShort.isEmpty());
}

TEST(SysIdentityTest, ProcessIdentityDescribesThisProcess)
{
    const TProcessIdentity& id = ProcessIdentity();
    EXPECT_EQ(id.WinUserName, GetWinUserName());
    EXPECT_FALSE(id.WinUserName.isEmpty());
    EXPECT_TRUE(id.ProgramPath.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(id.ProgramPath));
    // The name is held to the 15 characters of a NetBIOS name and carries no DNS domain.
    EXPECT_LE(GetWinComputerName().size(), 15);
    EXPECT_FALSE(GetWinComputerName().contains(QLatin1Char('.')));
    EXPECT_EQ(IsUserAdmin(), geteuid() == 0);
}

TEST(SysIdentityTest, SaveStampEndsWithComputerOrVersion)
{
    // GetSaveStamp takes user, computer and version from the process-wide identity, so the scope
    // must live until the last call.
    IdentityScope scope(MakeProcessIdentity({}, QStringLiteral("PC17"), QStringLiteral("Ruru"), {}, {23, 4, 1, 12}));
    const QString plain = GetSaveStamp(false);
    EXPECT_TRUE(plain.startsWith(QLatin1Char('['))) << plain.toStdString();
    EXPECT_TRUE(plain.endsWith(QStringLiteral(" Ruru an PC17]"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QString::number(QDate::currentDate().year()))) << plain.toStdString();
    EXPECT_TRUE(GetSaveStamp(true).endsWith(QStringLiteral(" Ruru an PC17, ZE 23.4.1.12]")));
}

TEST(SysElevationTest, NothingElevates)
{
    // Set up before the calls below, because it collects the error log they write to.
    test::ScriptedSeams ui;
    try {
        RegisterComServerElevated(nullptr, QStringLiteral("/opt/zevara/ZevaraServer"), true);
        FAIL() << "elevation must be refused";
    } catch (const EZeError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"/opt/zevara/ZevaraServer /regserver\"")))
            << error.message().toStdString();
    }
    // A value that is not null and is never followed, so the check below shows that the refusal
    // cleared it.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CreateElevatedComObject(nullptr, QUuid::createUuid(), QUuid::createUuid(), &object),
              kElevationRefused);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(ui.errorLogLines().size(), 1);
}

TEST(SysAccountsTest, ListsUsersAndGroupsOfTheRequestedTypes)
{
    QStringList users;
    // The words in braces are replaced whatever their case. Type 1 lists users and type 2 groups;
    // as both have a "root", the SID tells them apart: S-1-22-1 plus the user id, S-1-22-2 plus
    // the group id.
    ListWindowsAccounts(QStringLiteral("{name}|{SID}|{CAPTION}"), {1}, users);
    const QString computer = ProcessIdentity().WinComputerName;
    EXPECT_TRUE(users.contains(QStringLiteral("root|S-1-22-1-0|") + computer + QStringLiteral("\\root")))
        << users.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(users.contains(QStringLiteral("root|S-1-22-2-0|") + computer + QStringLiteral("\\root")));

    QStringList groups;
    ListWindowsAccounts(QStringLiteral("{Name}|{Sid}"), {2}, groups);
    EXPECT_TRUE(groups.contains(QStringLiteral("root|S-1-22-2-0")));
    EXPECT_FALSE(groups.contains(QStringLiteral("root|S-1-22-1-0")));

    QStringList none;
    ListWindowsAccounts(QStringLiteral("{Name}"), {3, 5}, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(SysAccountsTest, FileOwnerIsTheAccountThatOwnsTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    QFile(file).open(QIODevice::WriteOnly);
    // Filled beforehand, so the checks show that both are overwritten, and emptied when the file
    // is missing.
    QString domain = QStringLiteral("stale");
    QString user = QStringLiteral("stale");
    EXPECT_TRUE(GetFileOwner(file, domain, user, false));
    EXPECT_EQ(user, GetWinUserName());
    EXPECT_EQ(domain, ProcessIdentity().WinComputerName);

    EXPECT_FALSE(GetFileOwner(dir.filePath(QStringLiteral("missing.pdf")), domain, user, true));
    EXPECT_TRUE(domain.isEmpty());
    EXPECT_TRUE(user.isEmpty());
}

TEST(SysPathComputerTest, UncServerName)
{
    // A server counts only with a share behind it, so "\\srv" alone gives nothing. Either kind of
    // slash will do.
    const std::pair<const char*, const char*> cases[] = {
        {"\\\\srv\\share\\a.pdf", "srv"}, {"//srv/share/a.pdf", "srv"}, {"\\\\srv", ""},
        {"//srv", ""},                     {"/home/a.pdf", ""},           {"C:\\a.pdf", ""},
    };
    for (const auto& [path, server] : cases)
        EXPECT_EQ(GetUncServerName(QString::fromUtf8(path)), QString::fromUtf8(server)) << path;
}

TEST(SysPathComputerTest, ServerComesFromTheMountTable)
{
    // One mount per line in the form of /proc/mounts, where a blank inside a path is written as
    // \040. The closest mount point above the path decides: /mnt/nfs/local is a tmpfs and so
    // local, although /mnt/nfs belongs to srv1. Whole directory names must match, so /mnt/nfsx
    // falls to "/" and is local too.
    const QString table = QStringLiteral(
        "/dev/sda1 / ext4 rw 0 0\n"
        "srv1:/export /mnt/nfs nfs4 rw 0 0\n"
        "//fileserver/share /mnt/smb cifs rw 0 0\n"
        "user@host2:/data /mnt/ssh fuse.sshfs rw 0 0\n"
        "srv3:/x /mnt/with\\040blank nfs rw 0 0\n"
        "tmpfs /mnt/nfs/local tmpfs rw 0 0\n");
    const QString local = GetWinComputerName();
    const std::pair<const char*, QString> cases[] = {
        {"/mnt/nfs/archiv/a.pdf", QStringLiteral("srv1")},
        {"/mnt/nfsx/a.pdf", local},
        {"/mnt/nfs/local/a.pdf", local},
        {"/mnt/smb/a.pdf", QStringLiteral("fileserver")},
        {"/mnt/ssh/a.pdf", QStringLiteral("host2")},
        {"/mnt/with blank/a.pdf", QStringLiteral("srv3")},
        {"https://example.org/a.pdf", QStringLiteral("Internet")},
        {"relative/a.pdf", QString()},
        {"//srv/share/a.pdf", QStringLiteral("srv")},
    };
    for (const auto& [path, computer] : cases)
        EXPECT_EQ(GetPathComputerName(QString::fromUtf8(path), table), computer) << path;
    // With an empty table no mount covers the path, and the answer is empty instead of the local
    // name.
    EXPECT_EQ(GetPathComputerName(QStringLiteral("/mnt/nfs/a.pdf"), QString()), QString());
}

}  // namespace
}  // namespace zv
