// Covers mainwindow/install_points: the folder's points save, restore and are named by the guard.

#include <gtest/gtest.h>

#include "mainwindow/install_points.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

int leakedFactoryCalls = 0;

TEST(MainWindowInstallPoints, RegisteredAndRoundTrip)
{
    RegisterMainWindowInstallPoints();
    test::ExpectInstallPointsRoundTrip();
    test::ExpectGuardNamesAndRestores({
        {"ImportPathFromCommandLineHook", [] { InstallImportPathFromCommandLineHook([](const QString&) {}); },
         [] {
             const TImportPathFromCommandLineHook hook = InstallImportPathFromCommandLineHook({});
             InstallImportPathFromCommandLineHook(hook);
             return !hook;
         }},
        {"FormDeleteFileDlgFactory",
         [] {
             InstallFormDeleteFileDlgFactory([](QWidget*) -> std::unique_ptr<TFormDeleteFileDlg> {
                 ++leakedFactoryCalls;
                 return nullptr;
             });
         },
         [] {
             const int before = leakedFactoryCalls;
             CreateFormDeleteFileDlg(nullptr);
             return leakedFactoryCalls == before;
         }},
        {"CurrDocEditPending", [] { CurrDocEditPending = true; }, [] { return !CurrDocEditPending; }},
    });
}

}  // namespace
}  // namespace zv
