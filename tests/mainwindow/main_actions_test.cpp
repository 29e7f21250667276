// Covers mainwindow/shell/main_actions: the designed action list and its access roles.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QAction>

#include "mainwindow/shell/main_actions.h"

namespace zv {
namespace {

using enum TAccessRole;

// The two tables agree: no name twice, and every row of roles names a designed action.
TEST(MainActions, TablesNameEachActionOnce)
{
    std::set<std::string> designed;
    for (const TMainActionDef& def : MainActionDefs())
        EXPECT_TRUE(designed.insert(def.name).second) << def.name;
    std::set<std::string> withRoles;
    for (const TDesignedAccessRoles& row : DesignedAccessRolesTable()) {
        EXPECT_TRUE(withRoles.insert(std::string(row.name)).second) << row.name;
        EXPECT_TRUE(designed.contains(std::string(row.name))) << row.name;
    }
}

// Each designed action is made with its class, name and roles, and stays disabled without a
// handler; the list finds actions without case.
TEST(MainActions, ListHoldsTheDesignedActions)
{
    TMainActionList list;
    list.CreateDesignedActions();
    ASSERT_EQ(size_t(list.Actions().size()), MainActionDefs().size());
    for (QAction* action : list.Actions())
        EXPECT_FALSE(action->isEnabled()) << qPrintable(action->objectName());

    const struct {
        const char* name;
        TAccessRoles roles;
    } cases[] = {
        {"ActFileDbClose", {}},
        {"ActDocDelete", {arRead, arDelete}},
        {"ActFileDBFields", {arRead, arDelete, arAdmin}},
        {"ActSearchSQLExecute", {arRead, arWrite, arDelete, arAdmin}},
        {"ActHiddenFileMobileServer", {arAdmin}},
        {"ActDocOpen", {arRead}},  // no row: the default
        {"ActFileDbInfo", {arRead}},
        {"ActMacroExecuteFile", {arRead}},
    };
    for (const auto& c : cases) {
        TZeAction* action = list.FindZeAction(QString::fromLatin1(c.name).toLower());
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->objectName(), QLatin1String(c.name));
        EXPECT_EQ(action->PermissionRules().AccessRoles, c.roles) << c.name;
        EXPECT_TRUE(action->PermissionGranted());
    }
    EXPECT_NE(qobject_cast<TZeBrowseURL*>(list.Find(QStringLiteral("ActHelpWebHome"))), nullptr);
    QAction* plain = list.Find(QStringLiteral("ActContactMailMergeOthers"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(qobject_cast<TZeAction*>(plain), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("ActNoSuchCommand")), nullptr);
}

}  // namespace
}  // namespace zv
