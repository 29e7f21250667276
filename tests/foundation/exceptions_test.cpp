// Covers ShowCaughtException: which caught exceptions reach the central error routine, and with
// which text.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Runs a table of raisers through one handler and counts the dialogs each leaves. A text in the
// table means exactly one dialog with that text; an empty text means none.
TEST(ShowCaughtExceptionTest, SilentKindsShowNothingOthersTheirText)
{
    const struct {
        const char* name;
        std::function<void()> raise;
        QString shown;  // empty: nothing shown
    } cases[] = {
        {"abort", [] { Abort(); }, {}},
        {"user cancel", [] { throw EUserCancel(); }, {}},
        {"program terminated", [] { throw EProgramTerminated(); }, {}},
        {"ze error", [] { throw EZeError(QStringLiteral("Die Akte ist gesperrt.")); },
         QStringLiteral("Die Akte ist gesperrt.")},
        {"developer error", [] { throw EDeveloperError(QStringLiteral("Ordinal 7")); },
         QStringLiteral("Entwickler: Ordinal 7")},
        {"std exception", [] { throw std::runtime_error("Speicher voll"); }, QStringLiteral("Speicher voll")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the dialogs counted below come from this case alone.
        test::ScriptedSeams ui;
        ui.allowUnscripted();
        try {
            c.raise();
        } catch (const std::exception&) {
            // The call gets no argument, so it can only learn of the exception while this handler
            // is active. Outside the catch block nothing would be left to show.
            ShowCaughtException();
        }
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(ui.dialogs().empty());
        } else {
            ASSERT_EQ(ui.dialogs().size(), 1u);
            EXPECT_EQ(ui.dialogs().at(0).text, c.shown);
        }
    }
}

}  // namespace
}  // namespace zv
