#include <gtest/gtest.h>

#include "foundation/settings/cfg_params.h"

namespace zv {
namespace {

TEST(CfgParamsTest, EmptyCommandLineKeepsInitialValues)
{
    const TCfgParams p({});
    EXPECT_FALSE(p.UseLocalFiles);
    EXPECT_FALSE(p.AuditorMode);
    EXPECT_TRUE(p.ShowLocalFilesMessage);
    EXPECT_TRUE(p.StartLogFile.isEmpty());
    EXPECT_TRUE(p.WriteErrorsToFile.isEmpty());
    EXPECT_TRUE(p.ImportPath.isEmpty());
    EXPECT_FALSE(p.HasMacroParam);
}

TEST(CfgParamsTest, SwitchesMatchWithoutCaseAndKeepTheRestAsItStands)
{
    const TCfgParams p({QStringLiteral("/USELOCALFILES"), QStringLiteral("/Audit"),
                        QStringLiteral("/STARTLOG=/tmp/Start Log.TXT"), QStringLiteral("importpath=/srv/Eingang "),
                        QStringLiteral("archiv.zesl")});
    EXPECT_TRUE(p.UseLocalFiles);
    EXPECT_TRUE(p.ShowLocalFilesMessage);
    EXPECT_TRUE(p.AuditorMode);
    EXPECT_EQ(p.StartLogFile, QStringLiteral("/tmp/Start Log.TXT"));
    EXPECT_EQ(p.ImportPath, QStringLiteral("/srv/Eingang "));
    EXPECT_FALSE(p.HasMacroParam);
}

TEST(CfgParamsTest, WholeArgumentSwitchesIgnoreAnythingAppended)
{
    const TCfgParams p({QStringLiteral("/uselocalfiles=1"), QStringLiteral("/auditor")});
    EXPECT_FALSE(p.UseLocalFiles);
    EXPECT_FALSE(p.AuditorMode);

    const TCfgParams quiet({QStringLiteral("/uselocalfilesnomsg")});
    EXPECT_TRUE(quiet.UseLocalFiles);
    EXPECT_FALSE(quiet.ShowLocalFilesMessage);
}

TEST(CfgParamsTest, LaterArgumentsOfTheSameKindWin)
{
    const TCfgParams p({QStringLiteral("/WriteErrorsToFile=/tmp/fehler.txt"), QStringLiteral("ShowErrorToFile=EventLog"),
                        QStringLiteral("/ImportPath=/a"), QStringLiteral("/ImportPath=")});
    EXPECT_EQ(p.WriteErrorsToFile, QStringLiteral("EventLog"));
    EXPECT_TRUE(p.ImportPath.isEmpty());
}

TEST(CfgParamsTest, MacroLinesBeginWithABrace)
{
    EXPECT_TRUE(TCfgParams({QStringLiteral("{showmessage,Hallo}")}).HasMacroParam);
    EXPECT_FALSE(TCfgParams({QStringLiteral(" {showmessage,Hallo}")}).HasMacroParam);
}

}  // namespace
}  // namespace zv
