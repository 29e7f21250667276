// Covers mainwindow/install_points: the folder's points save, restore and are named by the guard.

#include <gtest/gtest.h>

#include "mainwindow/install_points.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// Registers the main window's install points, checks that they survive a save and restore, and
// then hands the guard four leftovers to name and undo. Each entry pairs a name with a step that
// leaves something behind and a check that returns true once it is gone. This counter links the
// two factory steps: the leaked factory raises it, so an unchanged count after a create call shows
// that another factory, or none, is installed.
int leakedFactoryCalls = 0;

// A delete dialog a test leaves behind.
struct LeftDeleteDialog : TFormDeleteFileDlg {
    int Execute(const QString&, const QString&, TZeMainDatasource, bool, bool, const QPixmap*) override { return 7; }
    int Execute(int, TZeMainDatasource, bool, bool) override { return 7; }
    bool UseTrash() const override { return true; }
    bool DeleteFiles() const override { return false; }
};

TEST(MainWindowInstallPoints, RegisteredAndRoundTrip)
{
    RegisterMainWindowInstallPoints();
    test::ExpectInstallPointsRoundTrip();
    test::ExpectGuardNamesAndRestores({
        {"ImportPathFromCommandLineHook", [] { InstallImportPathFromCommandLineHook([](const QString&) {}); },
         [] {
             // Installing returns the hook that was there before, so the check reads it by
             // swapping in an empty one and then puts it back.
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
        {"FormDeleteFileDlg", [] { SetFormDeleteFileDlg(std::make_unique<LeftDeleteDialog>()); },
         [] { return FormDeleteFileDlg() == nullptr; }},
        {"CurrDocEditPending", [] { CurrDocEditPending = true; }, [] { return !CurrDocEditPending; }},
    });
}

}  // namespace
}  // namespace zv
