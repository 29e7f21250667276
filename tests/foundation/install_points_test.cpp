// Covers foundation/install_points and the test guard over it (tests/support/install_point_guard).

#include <functional>
#include <memory>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QUrl>

#include "foundation/addresses.h"
#include "foundation/exit_step.h"
#include "foundation/settings/configuration.h"
#include "foundation/install_points.h"
#include "foundation/res_text.h"
#include "foundation/platform/system_info.h"
#include "foundation/ui_seams.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

ZV_RESTEXT(rsInstallPointProbe, "Probe");

bool openNothing(const QUrl&)
{
    return false;
}

bool openEverything(const QUrl&)
{
    return true;
}

class FakeServiceManager : public IServiceManager {
public:
    bool connect() override { return true; }
    QString activeState(const QString&, int*) override { return QStringLiteral("active"); }
    int start(const QString&) override { return 0; }
    int stop(const QString&) override { return 0; }
};

TEST(InstallPoints, EveryPointHasOneNameAndRoundTrips)
{
    std::set<std::string> names;
    for (const TInstallPoint& point : InstallPoints())
        EXPECT_TRUE(names.insert(point.name).second) << "named twice: " << point.name;
    for (const char* name : {"TaskDialogHandler", "LogStampProvider", "ServiceManager", "LanguageTexts",
                             "ProcessIdentity", "ApplicationHintSettings", "Configuration", "WorkFolder"})
        EXPECT_EQ(names.count(name), 1U) << name;
    test::ExpectInstallPointsRoundTrip();
}

TEST(InstallPoints, FunctionFingerprintTellsTargets)
{
    const auto lambda = [](const QUrl&) { return true; };
    const auto otherLambda = [](const QUrl&) { return false; };
    const DesktopUrlOpener none;
    const DesktopUrlOpener nothing = &openNothing;
    const DesktopUrlOpener everything = &openEverything;
    EXPECT_EQ(FunctionFingerprint(none), "");
    EXPECT_EQ(FunctionFingerprint(nothing), FunctionFingerprint(DesktopUrlOpener(&openNothing)));
    EXPECT_NE(FunctionFingerprint(nothing), FunctionFingerprint(everything));
    EXPECT_EQ(FunctionFingerprint(DesktopUrlOpener(lambda)), FunctionFingerprint(DesktopUrlOpener(lambda)));
    EXPECT_NE(FunctionFingerprint(DesktopUrlOpener(lambda)), FunctionFingerprint(DesktopUrlOpener(otherLambda)));
    EXPECT_NE(FunctionFingerprint(DesktopUrlOpener(lambda)), FunctionFingerprint(none));
}

TEST(InstallPoints, SecretsShowOnlyAsDigest)
{
    const QString secret = QStringLiteral("Geheimnis-4711");
    EXPECT_THAT(SecretFingerprint(secret), ::testing::Not(HasSubstr("4711")));
    EXPECT_EQ(SecretFingerprint(secret), SecretFingerprint(QStringLiteral("Geheimnis-4711")));
    EXPECT_NE(SecretFingerprint(secret), SecretFingerprint(QStringLiteral("Geheimnis-4712")));
}

// Each case leaves one point changed: the guard names exactly that point and puts it back.
TEST(InstallPointGuard, NamesAndRestoresEveryLeak)
{
    TConfiguration otherConfig;
    const QString workFolder = WorkFolder;
    const QByteArray macroPhrase = MacroCipherPassPhrase();
    TConfiguration* const config = Configuration();
    test::ExpectGuardNamesAndRestores({
        {"TaskDialogHandler",
         [] { InstallTaskDialogHandler([](const TaskDialogRequest&) { return TaskDialogAnswer{mrYes, false}; }); },
         [] {
             TaskDialogRequest request;
             request.buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
             request.defaultButton = TMsgDlgBtn::mbNo;
             return ShowTaskDialog(request).modalResult == mrNo;
         }},
        {"DesktopUrlOpener", [] { InstallDesktopUrlOpener(&openEverything); },
         [] {
             const DesktopUrlOpener current = InstallDesktopUrlOpener({});
             InstallDesktopUrlOpener(current);
             return !current.target<bool (*)(const QUrl&)>();
         }},
        {"LanguageTexts", [] { SetLanguageTexts({{QStringLiteral("rsInstallPointProbe"), QStringLiteral("Sonde")}}); },
         [] { return LoadResString(rsInstallPointProbe) == QLatin1String("Probe"); }},
        {"ServiceManager", [] { InstallServiceManager(std::make_unique<FakeServiceManager>()); },
         [] { return InstallServiceManager(nullptr) == nullptr; }},
        {"Configuration", [&otherConfig] { SetConfiguration(&otherConfig); },
         [config] { return Configuration() == config; }},
        {"MacroCipherPassPhrase", [] { SetMacroCipherPassPhraseSource(QStringLiteral("anders")); },
         [macroPhrase] { return MacroCipherPassPhrase() == macroPhrase; }},
        {"WorkFolder", [] { WorkFolder = QStringLiteral("/tmp/anders/"); },
         [workFolder] { return WorkFolder == workFolder; }},
        {"AdminActive", [] { AdminActive = !AdminActive; }, [active = AdminActive] { return AdminActive == active; }},
        {"ExitStep", [] { ExitStep = 2001; }, [step = ExitStep] { return ExitStep == step; }},
        {"ExitStepWatcher", [] { InstallExitStepWatcher([](int) {}); },
         [] {
             const TExitStepWatcher current = InstallExitStepWatcher({});
             InstallExitStepWatcher(current);
             return !current;
         }},
    });
}

TEST(InstallPointGuard, QuietForPointsPutBack)
{
    EXPECT_THAT(test::InstallPointGuardFailures([] {
                    test::ScriptedSeams ui;
                    const DesktopUrlOpener previous = InstallDesktopUrlOpener(&openNothing);
                    InstallDesktopUrlOpener(previous);
                    const QString folder = WorkFolder;
                    WorkFolder = QStringLiteral("/tmp/anders/");
                    WorkFolder = folder;
                }),
                IsEmpty());
}

// The systemd manager made when none is installed is not an installed one, so asking for a
// service's state changes no point.
TEST(InstallPointGuard, DefaultServiceManagerIsNoLeak)
{
    EXPECT_THAT(test::InstallPointGuardFailures([] {
                    QString text;
                    GetServiceStateText({}, QStringLiteral("zevara-no-such-unit"), text);
                }),
                IsEmpty());
}

}  // namespace
}  // namespace zv
