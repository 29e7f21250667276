// Covers database/install_points and registers its table for every test of this program.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "database/contacts_source.h"
#include "database/dmodul.h"
#include "database/doc_file_attributes.h"
#include "database/install_points.h"
#include "database/module_hooks.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the database's points from the first test.
const bool kDatabasePointsRegistered = (RegisterDatabaseInstallPoints(), true);

// Registration has already happened during static initialization, so the call in the body is a
// repeated one and must leave the list at its size. Each database point is then looked up by name
// in the global list.
TEST(DatabaseInstallPoints, RegisteredOnceAndRoundTrip)
{
    ASSERT_TRUE(kDatabasePointsRegistered);
    const size_t count = InstallPoints().size();
    RegisterDatabaseInstallPoints();
    EXPECT_EQ(InstallPoints().size(), count);
    for (const TInstallPoint& point : DatabaseInstallPoints()) {
        const auto registered = std::find_if(InstallPoints().begin(), InstallPoints().end(),
                                             [&point](const TInstallPoint& p) { return p.name == point.name; });
        EXPECT_NE(registered, InstallPoints().end()) << point.name;
    }
    test::ExpectInstallPointsRoundTrip();
}

TEST(DatabaseInstallPoints, GuardNamesAndRestoresLeaks)
{
    // The third DocFileHooks check below takes an empty converter as the restored state, so it
    // must be empty at the start.
    ASSERT_FALSE(DocFileHooks().CountTextWords) << "no converter before the test";
    // Each entry holds the name the guard must report, an action that changes the point and does
    // not undo it, and a check that is true once the old state is back. DocFileHooks appears twice
    // because a plain member and one nested in PdfApi must both be restored. The OpenDialogOptions
    // check captures its copy while the list is built, before any action runs, and so compares
    // with the untouched value.
    test::ExpectGuardNamesAndRestores({
        {"EventScriptCaller",
         [] {
             InstallEventScriptCaller([](const QString&, const QVariantList&) {
                 TEventScriptResult result;
                 result.FunctExists = true;
                 return result;
             });
         },
         [] { return !CallEventScript(QStringLiteral("OnProbe"), {}).FunctExists; }},
        {"ContactsFolder", [] { SetContactsFolder(QStringLiteral("/tmp/anders")); },
         [] { return GetContactManager().Folder() != QLatin1String("/tmp/anders"); }},
        {"DocFileHooks", [] { DocFileHooks().CountTextWords = [](const QString&) { return 7; }; },
         [] { return !DocFileHooks().CountTextWords; }},
        {"DocFileHooks",
         [] { DocFileHooks().PdfApi.ContainsJBig2Image = [](const QString&) { return true; }; },
         [] { return !DocFileHooks().PdfApi.ContainsJBig2Image(QString()); }},
        {"OpenDialogOptions", [] { OpenDialogOptions.insert(TOpenOption::ofReadOnly); },
         [options = OpenDialogOptions] { return OpenDialogOptions == options; }},
    });
}

}  // namespace
}  // namespace zv
