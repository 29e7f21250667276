#include <memory>

#include <gtest/gtest.h>

#include "admin/install_points.h"
#include "tests/admin/admin_support.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

TEST(AdminInstallPoints, RegisteredAndRoundTrip)
{
    test::ExpectInstallPointsRoundTrip();
    // A window installed and left behind; the recording double takes itself back when it goes.
    auto owned = std::make_unique<test::RecordingAdminMainWindow>();
    test::RecordingAdminMainWindow* other = owned.get();
    InstallAdminMainWindow(nullptr);
    test::ExpectGuardNamesAndRestores({
        {"AdminMainWindow", [other] { InstallAdminMainWindow(other); }, [] { return AdminMainWindow() == nullptr; }},
    });
    owned.reset();
}

// Without a main window the dialogs get empty texts and nothing is done; with one they reach it.
TEST(AdminMainWindow, NoneInstalledGivesEmptyTextsAndDoesNothing)
{
    ASSERT_EQ(AdminMainWindow(), nullptr);
    EXPECT_TRUE(AdminCurrTableviewTablename().isEmpty());
    EXPECT_TRUE(AdminCurrTableviewCaption().isEmpty());
    EXPECT_TRUE(AdminGetCurrTableviewCaption().isEmpty());
    AdminSetSearchInfoDoc(QStringLiteral("x"));
    AdminRepaintMainWindow();
    AdminExecuteAdminLogin();
    AdminShowAbout(nullptr);

    test::RecordingAdminMainWindow window;
    EXPECT_EQ(AdminCurrTableviewTablename(), QStringLiteral("document"));
    AdminSetSearchInfoDoc(QStringLiteral("x"));
    AdminExecuteAdminLogin();
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("SearchInfoDoc:x"), QStringLiteral("UpdateMainGridInfo"),
                                         QStringLiteral("AdminLogin")}));
}

}  // namespace
}  // namespace zv
