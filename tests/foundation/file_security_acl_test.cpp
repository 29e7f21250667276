// Units: file_security (file access lists).
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/ze_registry.h"
#include "ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The list as libacl writes it in short form, e.g. "u::rwx,u:nobody:r--,g::---,m::r--,o::---";
// empty when the file has none.
std::string aclText(const QString& fileName, acl_type_t type = ACL_TYPE_ACCESS)
{
    acl_t acl = acl_get_file(QFile::encodeName(fileName).constData(), type);
    if (!acl)
        return "<error>";
    char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    const std::string result = text;
    acl_free(text);
    acl_free(acl);
    return result;
}

void setAclText(const QString& fileName, const char* text, acl_type_t type = ACL_TYPE_ACCESS)
{
    acl_t acl = acl_from_text(text);
    ASSERT_NE(acl, nullptr) << text;
    ASSERT_EQ(acl_set_file(QFile::encodeName(fileName).constData(), type, acl), 0) << text;
    acl_free(acl);
}

// The message of the failure the body raises (texts compare as UTF-8 for readable failures).
std::string messageOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const EZeError& error) {
        return error.message().toStdString();
    }
    return "<no error>";
}

std::string str(const QString& text) { return text.toStdString(); }

std::vector<std::string> strs(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& item : list)
        result.push_back(item.toStdString());
    return result;
}

// A folder "Akte" and a file "brief.pdf" owned by the process user and its group, with a
// definition per test; the configuration and the machine registry are the test's own.
class SecurityFileRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("brief.pdf"));
        m_folder = m_dir.filePath(QStringLiteral("Akte"));
        test::writeBytes(m_file, "%PDF");
        ASSERT_TRUE(QDir().mkdir(m_folder));
        setAclText(m_file, "u::rw-,g::r--,o::r--");
        setAclText(m_folder, "u::rwx,g::r-x,o::r-x");
        m_owner = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
        m_prevConfig = SetConfiguration(&m_config);
    }
    void TearDown() override { SetConfiguration(m_prevConfig); }

    // The computer setting naming the group that GrantEveryoneAccess gives full access to.
    void setWorkgroupGroup(const QString& group)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        reg.WriteString(QLatin1String(kWorkgroupGroupValue), group);
    }

    void define(const QString& name, const QStringList& lines)
    {
        TFileSecurityAccessDefinition* definition = m_security.AddDefinition(name);
        for (const QString& line : lines)
            definition->SetAccountLine(line);
    }

    test::ScriptedSeams m_ui;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_folder;
    QString m_owner;
    test::ScopedEnv m_configHome{"XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config"))};
    TConfiguration m_config;
    TConfiguration* m_prevConfig = nullptr;
    TFileSecurity m_security{m_dir.filePath(QStringLiteral("access.ini"))};
};

TEST_F(SecurityFileRights, DefinitionsBecomeTheFilesList)
{
    struct Case {
        const char* title;
        QStringList lines;
        bool allAccess;
        bool folder;
        const char* expected;
    };
    const Case cases[] = {
        {"named user and group, current user full", {"nobody=R", "adm=1"}, true, false,
         "u::rwx,u:nobody:r--,g::---,g:adm:rwx,m::rwx,o::---"},
        {"value 0, letters without case", {"nobody=0", "staff=wX"}, false, false,
         "u::---,u:nobody:r-x,g::---,g:staff:-wx,m::rwx,o::---"},
        {"everyone counts for every account", {"nobody=W", "Everyone=R"}, false, false,
         "u::r--,u:nobody:rw-,g::r--,m::rw-,o::r--"},
        {"owner named by its SID", {"S-1-22-1-" + QString::number(geteuid()) + "=R"}, false, false,
         "u::r--,g::---,o::---"},
        {"rights without counterpart give an empty entry", {"nobody=DPO"}, false, false,
         "u::---,u:nobody:---,g::---,m::---,o::---"},
        {"folder: everyone never writes", {"Jeder=1", "adm=r"}, true, true,
         "u::rwx,g::r-x,g:adm:r-x,m::r-x,o::r-x"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Def%1").arg(n++);
        define(name, c.lines);
        const QString target = c.folder ? m_folder : m_file;
        m_security.SetFileAccessRights(target, name, c.allAccess);
        EXPECT_EQ(aclText(target), c.expected) << c.title;
        if (c.folder) {
            EXPECT_EQ(aclText(target, ACL_TYPE_DEFAULT), c.expected) << c.title << " (inherited list)";
        }
        EXPECT_TRUE(m_security.CompareFileAccessRights(target, name, c.allAccess)) << c.title;
    }
    const QStringList log = m_ui.errorLogLines();
    EXPECT_TRUE(log.filter(QStringLiteral("\"DPO\" haben unter Linux keine Entsprechung")).size() == 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("\"Jeder\" erhält auf den Ordner")).size() == 1) << log.join('\n').toStdString();
}

TEST_F(SecurityFileRights, ComparisonSeesEveryDifference)
{
    define(QStringLiteral("Lesen"), {"nobody=R", "adm=0"});
    define(QStringLiteral("Doppelt"), {"nobody=R", "S-1-22-1-65534=R"});
    define(QStringLiteral("Leer"), {});
    m_security.SetFileAccessRights(m_file, QStringLiteral("Lesen"), true);
    EXPECT_TRUE(m_security.CompareFileAccessRights(m_file, QStringLiteral("lesen"), true));
    EXPECT_FALSE(m_security.CompareFileAccessRights(m_file, QStringLiteral("Lesen"), false)) << "owner has more";

    struct Change {
        const char* acl;
        const char* what;
    };
    const Change changes[] = {
        {"u::rwx,u:nobody:rw-,g::---,g:adm:r-x,m::rwx,o::---", "named user has more"},
        {"u::rwx,u:nobody:r--,g::---,g:adm:r-x,m::r--,o::---", "mask takes from the group"},
        {"u::rwx,u:nobody:r--,u:daemon:r--,g::---,g:adm:r-x,m::rwx,o::---", "one entry more"},
        {"u::rwx,u:nobody:r--,g::---,g:adm:r-x,m::rwx,o::r--", "others may read"},
    };
    for (const Change& change : changes) {
        setAclText(m_file, change.acl);
        EXPECT_FALSE(m_security.CompareFileAccessRights(m_file, QStringLiteral("Lesen"), true)) << change.what;
    }
    EXPECT_FALSE(m_security.CompareFileAccessRights(m_file, QStringLiteral("Doppelt"), false));
    EXPECT_FALSE(m_security.CompareFileAccessRights(m_file, QStringLiteral("Leer"), true));
    EXPECT_FALSE(m_security.CompareFileAccessRights(m_file, QString(), true));
    EXPECT_FALSE(m_security.CompareFileAccessRights(m_file + "-fehlt", QStringLiteral("Lesen"), true));
    EXPECT_NE(messageOf([&] { m_security.CompareFileAccessRights(m_file, QStringLiteral("Fehlt"), true); })
                  .find("\"Fehlt\" wurde nicht gefunden."),
              std::string::npos);
}

TEST_F(SecurityFileRights, FailedCheckAfterWritingRestoresTheInheritedRights)
{
    m_config.CompareAccessRights = true;
    define(QStringLiteral("Doppelt"), {"nobody=R", "S-1-22-1-65534=W"});
    const QString inFolder = m_folder + "/notiz.txt";
    test::writeBytes(inFolder, "x");
    setAclText(inFolder, "u::rw-,g::r--,o::r--");

    // Without a default list on the folder only the owner, group and other entries stay.
    EXPECT_EQ(messageOf([&] { m_security.SetFileAccessRights(m_file, QStringLiteral("Doppelt"), true); }),
              str("Vergleich der Zugriffsrechte nach dem Setzen gescheitert: " + m_file
                  + "\nDie geerbten Berechtigungen werden wiederhergestellt."));
    EXPECT_EQ(aclText(m_file), "u::rwx,g::---,o::---");

    // With one, the file takes the folder's default list.
    setAclText(m_folder, "u::rwx,g::r-x,g:adm:rw-,m::rwx,o::---", ACL_TYPE_DEFAULT);
    EXPECT_THROW(m_security.SetFileAccessRights(inFolder, QStringLiteral("Doppelt"), true), EFileSecurityError);
    EXPECT_EQ(aclText(inFolder), "u::rwx,g::r-x,g:adm:rw-,m::rwx,o::---");
    EXPECT_EQ(m_ui.errorLogLines().filter("SecureSetFileAccessRights ErrorPos 560").size(), 2);
}

TEST_F(SecurityFileRights, FailuresBeforeWritingLeaveTheEarlierList)
{
    define(QStringLiteral("Fremde Domäne"), {"nobody=R", "ANDERE\\nobody=R"});
    define(QStringLiteral("Unbekannt"), {"niemand_xyz_42=1"});
    struct Case {
        const char* access;
        QString expected;
        const char* logPos;
    };
    const Case cases[] = {
        {"Fremde Domäne",
         "Fehler beim Setzen der Datei-Zugriffsrechte \"ANDERE\\nobody=R\" für Datei \"" + m_file + "\".", "1001"},
        {"Unbekannt", "Fehler beim Setzen der Datei-Zugriffsrechte \"niemand_xyz_42=1\" für Datei \"" + m_file + "\".",
         "1000"},
        {"Fehlt", "Datei-Zugriffsrechte konnten nicht gesetzt werden.\n\"Fehlt\" wurde nicht gefunden.", "510"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf([&] { m_security.SetFileAccessRights(m_file, QString::fromUtf8(c.access), true); }),
                  str(c.expected));
        EXPECT_EQ(aclText(m_file), "u::rw-,g::r--,o::r--") << c.access;
        EXPECT_EQ(str(m_ui.errorLogLines().last()), std::string("SecureSetFileAccessRights ErrorPos ") + c.logPos);
    }
    EXPECT_EQ(messageOf([&] { m_security.SetFileAccessRights(m_file + "x", QStringLiteral("Unbekannt"), true); }),
              str("Die Datei \"" + m_file + "x\" wurde nicht gefunden."));
}

TEST_F(SecurityFileRights, ForeignFileFailsWithTheSystemsReasonAndStaysAsItWas)
{
    define(QStringLiteral("Lesen"), {"nobody=R"});
    QString foreign = m_file;
    if (geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(m_file).constData(), 65534, gid_t(-1)), 0);
    else
        foreign = QStringLiteral("/etc/passwd");  // a file of root's: the call must fail
    const std::string before = aclText(foreign);
    std::string message;
    test::runWithFilePermissions(
        [&] { message = messageOf([&] { m_security.SetFileAccessRights(foreign, QStringLiteral("Lesen"), true); }); });
    const std::string head = str("Fehler beim Setzen der Datei-Zugriffsrechte \"Lesen\" für Datei \"" + foreign + "\".\n");
    EXPECT_EQ(message.substr(0, head.size()), head);
    EXPECT_GT(message.size(), head.size()) << "the system's reason follows";
    EXPECT_EQ(aclText(foreign), before);
}

TEST_F(SecurityFileRights, NoDefinitionRestoresInheritanceAndAnEmptyOneChangesNothing)
{
    define(QStringLiteral("Leer"), {});
    setAclText(m_file, "u::rw-,u:nobody:rwx,g::r--,m::rwx,o::---");
    m_security.SetFileAccessRights(m_file, QStringLiteral("Leer"), true);
    EXPECT_EQ(aclText(m_file), "u::rw-,u:nobody:rwx,g::r--,m::rwx,o::---");

    m_security.SetFileAccessRights(m_file, QStringLiteral("nicht definiert"), true);
    EXPECT_EQ(aclText(m_file), "u::rw-,g::r--,o::---");

    setAclText(m_folder, "u::rwx,u:nobody:rwx,g::r-x,m::rwx,o::---");
    setAclText(m_folder, "u::rwx,u:nobody:rwx,g::r-x,m::rwx,o::---", ACL_TYPE_DEFAULT);
    m_security.SetFileAccessRights(m_folder, QString(), false);
    EXPECT_EQ(aclText(m_folder), "u::rwx,g::r-x,o::---");
    EXPECT_EQ(aclText(m_folder, ACL_TYPE_DEFAULT), "");
}

TEST_F(SecurityFileRights, ReportListsEntriesAndOwner)
{
    define(QStringLiteral("Bericht"), {"nobody=R", "adm=0", "Everyone=X"});
    m_security.SetFileAccessRights(m_file, QStringLiteral("Bericht"), true);
    const QString group = QString::fromLocal8Bit(getgrgid(getegid())->gr_name);
    auto row = [](const QString& account, const char* type, const char* rights, const QString& sid) {
        return account.leftJustified(45) + QString::fromLatin1(type).leftJustified(19)
               + QStringLiteral("AccessAllowed").leftJustified(19) + QString::fromLatin1(rights).leftJustified(19) + sid;
    };
    const QStringList expected{
        QStringLiteral("Konto").leftJustified(45) + QStringLiteral("Typ").leftJustified(19)
            + QStringLiteral("Ace Typ").leftJustified(19) + QStringLiteral("Rechte").leftJustified(19) + "SID",
        QString(120, '-'),
        row(m_owner, "User", "A", "S-1-22-1-" + QString::number(geteuid())),
        row("nobody", "User", "RX", "S-1-22-1-65534"),
        row(group, "Group", "X", "S-1-22-2-" + QString::number(getegid())),
        row("adm", "Group", "RX", "S-1-22-2-4"),
        row("Everyone", "Well Known Group", "X", "S-1-1-0"),
        QString(),
        "Besitzer: " + m_owner,
    };
    EXPECT_EQ(strs(m_security.GetSecurityInfo(m_file)), strs(expected));

    setAclText(m_file, "u::---,g::---,o::---");
    EXPECT_EQ(str(m_security.GetSecurityInfo(m_file).at(2)),
              str(row(m_owner, "User", "No Access", "S-1-22-1-" + QString::number(geteuid()))));
}

TEST_F(SecurityFileRights, EveryoneAccessGoesToTheWorkgroupGroupOnly)
{
    setAclText(m_folder, "u::rwx,u:nobody:r-x,g::r-x,m::r-x,o::r-x", ACL_TYPE_DEFAULT);
    GrantEveryoneAccess(m_folder);
    EXPECT_EQ(aclText(m_folder), "u::rwx,g::r-x,o::r-x");
    setWorkgroupGroup(QStringLiteral("gruppe_gibt_es_nicht"));
    GrantEveryoneAccess(m_folder);
    EXPECT_EQ(aclText(m_folder), "u::rwx,g::r-x,o::r-x");
    const QStringList log = m_ui.errorLogLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains("WorkgroupGroup")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains("\"gruppe_gibt_es_nicht\"")) << log[1].toStdString();

    setWorkgroupGroup(QStringLiteral("adm"));
    GrantEveryoneAccess(m_folder);
    EXPECT_EQ(aclText(m_folder), "u::rwx,g::r-x,g:adm:rwx,m::rwx,o::r-x");
    EXPECT_EQ(aclText(m_folder, ACL_TYPE_DEFAULT), "u::rwx,u:nobody:r-x,g::r-x,g:adm:rwx,m::rwx,o::r-x");
    GrantEveryoneAccess(m_file);
    EXPECT_EQ(aclText(m_file), "u::rw-,g::r--,g:adm:rwx,m::rwx,o::r--");
}

TEST_F(SecurityFileRights, OwnerMustBeAUser)
{
    for (const char* invalid : {"adm", "niemand_xyz_42", "ANDERE\\nobody"})
        EXPECT_EQ(messageOf([&] { SetFileOwner(m_file, QString::fromLatin1(invalid)); }),
                  str(QStringLiteral("Ungültiges Konto \"%1\".").arg(QString::fromLatin1(invalid))));
    SetFileOwner(m_file);  // the process user: no change needed, allowed to everybody
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(m_file).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());
    if (geteuid() == 0) {
        SetFileOwner(m_file, QStringLiteral("nobody"));
        ASSERT_EQ(::stat(QFile::encodeName(m_file).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
    } else {
        EXPECT_EQ(messageOf([&] { SetFileOwner(m_file, QStringLiteral("nobody")); }).rfind("Der Besitzer der Datei", 0),
                  0u);
    }
}

}  // namespace
}  // namespace zv
