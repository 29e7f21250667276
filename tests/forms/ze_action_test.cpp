#include <QUrl>

#include "forms/ze_action.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using R = TAccessRole;

TEST(ZeActionTest, UpdateVisibilityFollowsUserBlockAndReadOnlyRoles)
{
    struct Case {
        bool userAllowed;
        bool blocked;
        bool readonly;
        TAccessRoles roles;
        bool granted;
    };
    const Case cases[] = {
        {true, false, false, {R::arRead}, true},
        {true, false, false, {R::arRead, R::arWrite, R::arAdmin}, true},
        {false, false, false, {R::arRead}, false},
        {true, true, false, {R::arRead}, false},
        {true, true, false, {}, false},
        {true, false, true, {}, true},
        {true, false, true, {R::arRead}, true},
        {true, false, true, {R::arRead, R::arWrite}, false},
        {true, false, true, {R::arWrite}, false},
        {true, false, true, {R::arDelete}, false},
        {true, false, true, {R::arAdmin}, false},
        {false, false, true, {}, false},
        {true, true, true, {R::arRead}, false},
    };
    // One action through every case: each call must recompute from scratch, in both directions.
    TZeAction action;
    EXPECT_TRUE(action.PermissionGranted());
    EXPECT_EQ(action.PermissionRules().AccessRoles, TAccessRoles{R::arRead});
    EXPECT_FALSE(action.PermissionRules().Blocked);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "allowed " << c.userAllowed << " blocked " << c.blocked << " readonly "
                                        << c.readonly << " roles " << c.roles.bits());
        action.PermissionRules().Blocked = c.blocked;
        action.PermissionRules().AccessRoles = c.roles;
        action.UpdateVisibility(c.userAllowed, c.readonly);
        EXPECT_EQ(action.PermissionGranted(), c.granted);
        EXPECT_EQ(action.isVisible(), c.granted);
    }
}

TEST(ZeActionTest, DisabledWhileWithoutHandler)
{
    TZeAction action(QStringLiteral("Öffnen"), nullptr);
    EXPECT_FALSE(action.isEnabled());
    action.setEnabled(true);
    EXPECT_FALSE(action.isEnabled());
    // Enabled while hidden, it must not come back enabled when shown.
    action.setVisible(false);
    action.setEnabled(true);
    action.setVisible(true);
    EXPECT_FALSE(action.isEnabled());
    action.trigger();

    int runs = 0;
    action.SetHandler([&runs] { ++runs; });
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(runs, 1);
    // A handler does not override a deliberate disabling.
    action.setEnabled(false);
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(runs, 1);

    action.SetHandler({});
    EXPECT_FALSE(action.isEnabled());
    action.setEnabled(true);
    action.trigger();
    EXPECT_EQ(runs, 1);
}

TEST(ZeActionTest, HandlerFailureGoesToErrorRoutineAndAbortStaysSilent)
{
    test::ScriptedSeams ui;
    TZeAction action;
    action.SetHandler([] { throw EZeError(QStringLiteral("Die Datei fehlt.")); });
    ui.answer(mrOk);
    EXPECT_TRUE(action.Execute());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Die Datei fehlt."));

    action.SetHandler([] { Abort(); });
    action.trigger();
    action.SetHandler([] { throw EUserCancel(); });
    action.trigger();
    action.SetHandler([] { throw EProgramTerminated(); });
    action.trigger();
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

TEST(ZeBrowseURLTest, EmptyAddressIsBlockedAndDisabled)
{
    QList<QUrl> opened;
    const DesktopUrlOpener previous = InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });

    TZeBrowseURL action;
    EXPECT_FALSE(action.isEnabled());
    action.UpdateVisibility(true, false);
    EXPECT_TRUE(action.PermissionRules().Blocked);
    EXPECT_FALSE(action.PermissionGranted());
    EXPECT_FALSE(action.isVisible());

    // A hidden action reports itself disabled, so enabling is checked while shown.
    action.SetURL(QStringLiteral("https://example.org/hilfe"));
    action.UpdateVisibility(true, false);
    EXPECT_FALSE(action.PermissionRules().Blocked);
    EXPECT_TRUE(action.isVisible());
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/hilfe"))});

    // With an address the rule of every action still holds.
    action.UpdateVisibility(false, false);
    EXPECT_FALSE(action.isVisible());
    action.UpdateVisibility(true, false);

    action.SetURL({});
    EXPECT_FALSE(action.isEnabled());
    action.UpdateVisibility(true, false);
    EXPECT_FALSE(action.isVisible());
    action.trigger();
    EXPECT_EQ(opened.size(), 1);

    InstallDesktopUrlOpener(previous);
}

}  // namespace
}  // namespace zv
