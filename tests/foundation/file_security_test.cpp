#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/files/file_security.h"
#include "foundation/settings/ini_file.h"
#include "ini_test_util.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

using test::errorOf;

class SecurityDefinitions : public ::testing::Test {
protected:
    QString iniName() const { return m_dir.filePath(QStringLiteral("access.ini")); }
    QTemporaryDir m_dir;
};

TEST_F(SecurityDefinitions, AccessIniIsReadAndRewrittenSortedWithoutEmptyDefinitions)
{
    test::writeBytes(iniName(), "; written by hand\r\n"
                                "[Vertrieb]\r\n"
                                "FIRMA\\Vertrieb=R\r\n"
                                "anna=\r\n"
                                "[buchhaltung]\r\n"
                                "FIRMA\\Buchhaltung=RPD\r\n"
                                "Everyone=0\r\n"
                                "[Leer]\r\n");
    TFileSecurity security(iniName());
    const TAccessDefinitionList& list = security.AccessListGeneral();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->AccessName(), "Vertrieb");
    EXPECT_EQ(list[0]->AccessItems(), QStringList{"FIRMA\\Vertrieb=R"});  // the empty value is dropped
    EXPECT_EQ(list[1]->AccessItems(), (QStringList{"FIRMA\\Buchhaltung=RPD", "Everyone=0"}));
    EXPECT_TRUE(list[2]->AccessItems().isEmpty());

    security.GetAccessDefinition(QStringLiteral("VERTRIEB"))->SetAccountRights(QStringLiteral("bernd"), QStringLiteral("1"));
    security.SaveToIni_General();

    TMemIniFile written(iniName());
    EXPECT_EQ(written.ReadSections(), (QStringList{"buchhaltung", "Vertrieb"}));
    EXPECT_EQ(written.ReadSectionValues(QStringLiteral("Vertrieb")),
              (QStringList{"FIRMA\\Vertrieb=R", "bernd=1"}));
    EXPECT_FALSE(written.GetStrings().join(u'\n').contains(QLatin1String("written by hand")));
}

TEST_F(SecurityDefinitions, MissingAccessIniGivesNoDefinitionsAndSavingCreatesIt)
{
    TFileSecurity security(iniName());
    EXPECT_TRUE(security.AccessListGeneral().empty());
    security.AddDefinition(QStringLiteral("Alle"))->SetAccountRights(QStringLiteral("Everyone"), QStringLiteral("1"));
    security.SaveToIni_General();
    TFileSecurity reloaded(iniName());
    ASSERT_EQ(reloaded.AccessListGeneral().size(), 1u);
    EXPECT_EQ(reloaded.AccessListGeneral()[0]->AccessItems(), QStringList{"Everyone=1"});
}

TEST_F(SecurityDefinitions, ArchiveLinesRoundTripWithCommaTextQuoting)
{
    TFileSecurity security(iniName());
    security.LoadFromStrings_Archive({QStringLiteral("Projekt=\"FIRMA\\Domain Users=R\",anna=A"),
                                      QStringLiteral("Chef=\"say \"\"hi\"\"=1\""),
                                      QStringLiteral("Alt=")});
    const TAccessDefinitionList& list = security.AccessListArchive();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->AccessItems(), (QStringList{"FIRMA\\Domain Users=R", "anna=A"}));
    EXPECT_EQ(list[1]->AccessItems(), QStringList{"say \"hi\"=1"});

    // Sorted, quoted where a line holds a blank or a quote, and the empty definition is gone.
    EXPECT_EQ(security.SaveToStrings_Archive(),
              (QStringList{"Chef=\"say \"\"hi\"\"=1\"", "Projekt=\"FIRMA\\Domain Users=R\",anna=A"}));
}

TEST_F(SecurityDefinitions, DefinitionsWhoseAccountsAllHaveEmptyRightsDisappear)
{
    TFileSecurity security(iniName());
    TFileSecurityAccessDefinition* definition = security.AddDefinition(QStringLiteral("Kurz"));
    definition->SetAccountRights(QStringLiteral("anna"), QStringLiteral("R"));
    definition->SetAccountRights(QStringLiteral("ANNA"), QString());
    EXPECT_TRUE(definition->AccessItems().isEmpty());
    security.SaveToIni_General();
    EXPECT_TRUE(TFileSecurity(iniName()).AccessListGeneral().empty());

    security.CopyDefinitionList(true);
    EXPECT_TRUE(security.SaveToStrings_Archive().isEmpty());
}

TEST_F(SecurityDefinitions, NamesAreUniqueWithoutCaseAndUnknownNamesFail)
{
    TFileSecurity security(iniName());
    security.AddDefinition(QStringLiteral("buchhaltung"));
    EXPECT_EQ(errorOf([&] { security.AddDefinition(QStringLiteral("Buchhaltung")); }),
              "Datei-Zugriffsrechte konnten nicht gesetzt werden.\n\"Buchhaltung\" ist bereits vorhanden.");
    EXPECT_EQ(errorOf([&] { security.GetAccessDefinition(QStringLiteral("Fehlt")); }),
              "Datei-Zugriffsrechte konnten nicht gesetzt werden.\n\"Fehlt\" wurde nicht gefunden.");
    EXPECT_EQ(errorOf([&] { security.DeleteDefinition(QStringLiteral("Fehlt")); }),
              "Datei-Zugriffsrechte konnten nicht gesetzt werden.\n\"Fehlt\" wurde nicht gefunden.");
    security.DeleteDefinition(QStringLiteral("BUCHHALTUNG"));
    EXPECT_TRUE(security.AccessListGeneral().empty());
    // Loading archive lines with one name twice fails like adding it.
    EXPECT_NE(errorOf([&] { security.LoadFromStrings_Archive({"A=x=1", "a=y=1"}); }).indexOf("ist bereits vorhanden"),
              -1);
}

TEST_F(SecurityDefinitions, ListInForceFollowsTheSourceAndTheArchiveSwitch)
{
    TFileSecurity security(iniName());
    security.AddDefinition(QStringLiteral("Allgemein"), nullptr);
    security.SetUseArchiveOpt(true);
    security.AddDefinition(QStringLiteral("Archiv"), nullptr);

    struct Case {
        TConfigurationSource source;
        bool useArchive;
        const char* expected;
    };
    const Case cases[] = {
        {cfsAuto, false, "Allgemein"}, {cfsAuto, true, "Archiv"},       {cfsGeneral, true, "Allgemein"},
        {cfsArchive, false, "Archiv"}, {cfsGeneral, false, "Allgemein"},
    };
    for (const Case& c : cases) {
        security.SetCurrCfgSource(c.source);
        security.SetUseArchiveOpt(c.useArchive);
        ASSERT_EQ(security.GetAccessDefinitionList().size(), 1u);
        EXPECT_EQ(security.GetAccessDefinitionList()[0]->AccessName(), c.expected) << int(c.source) << c.useArchive;
    }
}

TEST_F(SecurityDefinitions, CopiesAreDeepAndLeaveTheRecordRights)
{
    TFileSecurity original(iniName());
    original.AddDefinition(QStringLiteral("Alle"))->SetAccountRights(QStringLiteral("anna"), QStringLiteral("R"));
    original.SetUseArchiveOpt(true);
    original.AddDefinition(QStringLiteral("Akte"))->SetAccountRights(QStringLiteral("bernd"), QStringLiteral("A"));

    TFileSecurity copy(original);
    EXPECT_TRUE(copy.UseArchiveOpt());
    EXPECT_EQ(copy.GeneralIniFileName(), iniName());
    copy.GetAccessDefinition(QStringLiteral("Akte"))->SetAccountRights(QStringLiteral("bernd"), QStringLiteral("R"));
    EXPECT_EQ(original.GetAccessDefinition(QStringLiteral("Akte"))->AccountRights(QStringLiteral("BERND")), "A");

    original.CopyFrom(copy);
    EXPECT_EQ(original.GetAccessDefinition(QStringLiteral("Akte"))->AccountRights(QStringLiteral("bernd")), "R");
    EXPECT_TRUE(copy.DBRowAccessRights().isEmpty());
}

TEST(SecurityRights, MasksAndLettersFollowTheRightsTable)
{
    struct Case {
        const char* rights;
        quint32 mask;
        unsigned posix;
        const char* lost;
    };
    const Case cases[] = {
        {"0", 0x001200A9, 5, ""},          {"1", 0x001F01FF, 7, ""},
        {"A", 0x10000000, 7, ""},          {"r", 0x80000000, 4, ""},
        {"RWX", 0xE0000000, 7, ""},        {"wx", 0x60000000, 3, ""},
        {"D", 0x00010000, 0, "D"},         {"pPo", 0x000C0110, 0, "PO"},
        {"R?D", 0x80010000, 4, "D"},       {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RightsToAccessMask(QString::fromLatin1(c.rights)), c.mask) << c.rights;
        EXPECT_EQ(RightsToPosixPerms(QString::fromLatin1(c.rights)), c.posix) << c.rights;
        EXPECT_EQ(RightsWithoutPosixCounterpart(QString::fromLatin1(c.rights)), c.lost) << c.rights;
    }

    struct MaskCase {
        quint32 mask;
        const char* letters;
    };
    const MaskCase masks[] = {
        {0x001F01FF, "A"},  {0x001200A9, "RX"}, {0x00120116, "W"}, {0x00100089, "R"},
        {0x000D0000, "DPO"}, {0x00000089, ""},  {0x10000000, ""},
    };
    for (const MaskCase& c : masks)
        EXPECT_EQ(AccessMaskToRights(c.mask), c.letters) << std::hex << c.mask;

    EXPECT_EQ(AccountTypeToText(5), "Well Known Group");
    EXPECT_EQ(AccountTypeToText(6), "Deleted Acount");
    EXPECT_EQ(AccountTypeToText(9), "");
    EXPECT_EQ(AceTypeToText(1), "AccessDenied");
    EXPECT_EQ(AceTypeToText(-1), "");
}

}  // namespace
}  // namespace zv
