// Units: file_security (record rights, secured settings).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_security.h"

namespace zv {
namespace {

// Runs as the process's own user, under a domain "FIRMA" when asked, with a configuration of
// the test's own.
class SecurityUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ProcessIdentity();
        // The group list is built once per run, from the real process user.
        m_group = GetUserGroups().value(0);
        ASSERT_FALSE(m_group.isEmpty()) << "the process user belongs to no group";
        m_user = m_saved.WinUserName;
        m_prevConfig = SetConfiguration(&m_config);
        m_prevAdmin = AdminActive;
    }
    void TearDown() override
    {
        SetProcessIdentity(m_saved);
        SetConfiguration(m_prevConfig);
        AdminActive = m_prevAdmin;
    }
    void useDomain(const QString& domain)
    {
        SetProcessIdentity(MakeProcessIdentity(m_saved.ProgramPath, m_saved.WinComputerName, m_user, domain,
                                               m_saved.ProgramVersionNumbers));
    }

    TProcessIdentity m_saved;
    QString m_user;
    QString m_group;
    TConfiguration m_config;
    TConfiguration* m_prevConfig = nullptr;
    bool m_prevAdmin = false;
    QTemporaryDir m_dir;
};

using SecurityRowRights = SecurityUser;

TEST_F(SecurityRowRights, LettersAndFilterFollowTheCountingLines)
{
    useDomain(QStringLiteral("FIRMA"));
    TFileSecurity security(m_dir.filePath(QStringLiteral("access.ini")));
    struct Def {
        const char* name;
        QStringList lines;
    };
    const QString group = m_group.toUpper();
    const Def defs[] = {
        {"Alle", {m_user + "=A"}},
        {"Gemischt", {group + "=R", "FIRMA\\" + m_user.toUpper() + "=PRP", "fremd=D"}},
        {"Nur W", {m_user + "=WXO"}},
        {"Klein", {m_user + "=rpda"}},
        {"Spät A", {m_user + "=RD", group + "=xA", "x=R"}},
        {"Fremd", {"anderer=A"}},
        {"O'Brien", {"anderer=R"}},
    };
    for (const Def& def : defs) {
        TFileSecurityAccessDefinition* definition = security.AddDefinition(QString::fromUtf8(def.name));
        for (const QString& line : def.lines)
            definition->SetAccountLine(line);
    }

    security.InitDBRowAccessRights();
    EXPECT_TRUE(security.DBRowAccessRights().isEmpty()) << "record rights are off";
    EXPECT_TRUE(security.DBRowAccessFilter().isEmpty());

    m_config.DBRowAccessRights = true;
    security.InitDBRowAccessRights();
    EXPECT_EQ(security.DBRowAccessRights(), (QStringList{"Alle=A", "Gemischt=RP", "Spät A=A"}));
    EXPECT_EQ(security.DBRowAccessFilter(),
              "accessrights <> 'Nur W' AND accessrights <> 'Klein' AND accessrights <> 'Fremd' AND "
              "accessrights <> 'O''Brien'");
}

TEST_F(SecurityRowRights, UserHasRightOnlyWhereTheLettersGiveIt)
{
    TFileSecurity security(m_dir.filePath(QStringLiteral("access.ini")));
    security.AddDefinition(QStringLiteral("Lesen"))->SetAccountLine(m_user + "=RD");
    security.AddDefinition(QStringLiteral("Alles"))->SetAccountLine(m_group + "=A");
    security.AddDefinition(QStringLiteral("Nichts"))->SetAccountLine(m_user + "=W");
    m_config.DBRowAccessRights = true;
    security.InitDBRowAccessRights();

    struct Case {
        const char* access;
        TDBRowAccessRight right;
        bool admin;
        bool expected;
    };
    const Case cases[] = {
        {"lesen", dbraRead, false, true},    {"Lesen", dbraWrite, false, false}, {"Lesen", dbraDelete, false, true},
        {"Alles", dbraWrite, false, true},   {"Nichts", dbraRead, false, false}, {"Unbekannt", dbraRead, false, false},
        {"", dbraDelete, false, true},       {"Nichts", dbraWrite, true, true},  {"Unbekannt", dbraRead, true, true},
    };
    for (const Case& c : cases) {
        AdminActive = c.admin;
        EXPECT_EQ(security.UserHasDBRowAccessRight(QString::fromUtf8(c.access), c.right), c.expected)
            << c.access << " " << c.right << " admin " << c.admin;
    }
    // A record naming no definition is not hidden by the filter.
    EXPECT_EQ(security.DBRowAccessFilter(), "accessrights <> 'Nichts'");
}

using SecurityVisibility = SecurityUser;

TEST_F(SecurityVisibility, SettingsAllowByTokenUserOrGroup)
{
    useDomain(QStringLiteral("FIRMA"));
    struct Case {
        QString setting;
        bool admin;
        bool expected;
    };
    const Case cases[] = {
        {"", false, true},
        {"(NOBODY)", true, false},
        {"(zeadmin)", false, false},
        {"(zeadmin)", true, true},
        {"FIRMA\\" + m_user.toUpper(), false, true},
        {"jemand, " + m_user, false, true},          // the short name counts when it differs
        {"\"Domain Users\"," + m_group.toUpper(), false, true},
        {"unbekannt_xyz,(Nobody)", false, false},
        {"FIRMA\\unbekannt_xyz", false, false},
        {",,", false, false},                         // empty names match nobody
    };
    for (const Case& c : cases) {
        AdminActive = c.admin;
        EXPECT_EQ(SecureSettingAllowsUser(c.setting), c.expected) << c.setting.toStdString() << " admin " << c.admin;
    }
}

}  // namespace
}  // namespace zv
