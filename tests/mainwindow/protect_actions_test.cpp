// Covers mainwindow/shell/protect_actions: who sees an action, whether a name is protected, and
// what the command search box may offer.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "forms/ze_action.h"
#include "mainwindow/shell/protect_actions.h"

namespace zv {
namespace {

using enum TAccessRole;

// The current user is "maria", in the group "buchhaltung".
bool mariaInList(const QString& commaList)
{
    for (const QString& name : commaList.split(u','))
        if (name.trimmed() == QLatin1String("maria") || name.trimmed() == QLatin1String("buchhaltung"))
            return true;
    return false;
}

// One action under one setting (none: an empty list of protected actions), administrator mode,
// read-only archive, roles and block: whether it ends visible and granted.
TEST(ProtectActions, SettingAdminReadOnlyAndRoles)
{
    const TAccessRoles read{arRead};
    const TAccessRoles none{};
    const TAccessRoles readWrite{arRead, arWrite};
    const TAccessRoles readDelete{arRead, arDelete};
    const struct {
        const char* setting;  // null: no protected actions at all
        bool admin;
        bool readOnly;
        TAccessRoles roles;
        bool blocked;
        bool granted;
    } cases[] = {
        {nullptr, false, false, readWrite, false, true},
        {nullptr, false, true, readDelete, false, false},   // read-only hides more than reading
        {nullptr, false, true, none, false, true},
        {nullptr, false, true, read, false, true},
        {"", false, true, readWrite, false, false},
        {"", false, false, read, true, false},              // blocked
        {"(zeAdmin)", false, false, read, false, false},
        {"(zeAdmin)", true, false, read, false, true},
        {"(zeAdmin)", true, true, readWrite, false, false},
        {"(Nobody)", true, false, read, false, false},     // not even the administrator
        {"(zeadmin)", true, false, read, false, false},    // other spelling: a user or group name
        {"(nobody)", false, false, read, false, false},
        {"peter, maria", false, false, read, false, true},
        {"buchhaltung", false, true, none, false, true},
        {"peter,unbekannt", true, false, read, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.setting ? c.setting : "<no list>") << " admin " << c.admin
                                        << " readOnly " << c.readOnly << " blocked " << c.blocked);
        TZeAction action(QStringLiteral("Löschen"), nullptr);
        action.setObjectName(QStringLiteral("ActDocDelete"));
        action.PermissionRules().AccessRoles = c.roles;
        action.PermissionRules().Blocked = c.blocked;
        TZeAction other(QStringLiteral("Öffnen"), nullptr);
        other.setObjectName(QStringLiteral("ActDocOpen"));
        TActionProtection protection;
        if (c.setting)
            protection.protectedActions = {QStringLiteral("ActFileExit=(Nobody)"),
                                           QStringLiteral("actdocdelete=") + QString::fromUtf8(c.setting)};
        protection.adminMode = c.admin;
        protection.readOnlyAccess = c.readOnly;
        protection.userOrGroupTest = &mariaInList;
        ApplyActionProtection({&other, &action}, protection);
        EXPECT_EQ(action.PermissionGranted(), c.granted);
        EXPECT_EQ(action.isVisible(), c.granted);
        EXPECT_EQ(action.PermissionRules().AccessRights, QString::fromUtf8(c.setting ? c.setting : ""));
        // An action without an entry is allowed to everyone.
        EXPECT_EQ(other.PermissionGranted(), true);
        EXPECT_TRUE(other.PermissionRules().AccessRights.isEmpty());
    }
}

TEST(ProtectActions, ActionIsProtected)
{
    TZeAction hidden(QStringLiteral("Löschen"), nullptr);
    hidden.setObjectName(QStringLiteral("ActDocDelete"));
    hidden.UpdateVisibility(false, false);
    TZeAction shown(QStringLiteral("Öffnen"), nullptr);
    shown.setObjectName(QStringLiteral("ActDocOpen"));
    QAction plain(QStringLiteral("Andere..."), nullptr);
    plain.setObjectName(QStringLiteral("ActContactMailMergeOthers"));
    const QList<QAction*> actions{&shown, &hidden, &plain};
    const QStringList list{QStringLiteral("ActDocDelete=(Nobody)")};

    EXPECT_TRUE(ActionIsProtected(actions, list, QStringLiteral("actdocdelete")));
    EXPECT_FALSE(ActionIsProtected(actions, list, QStringLiteral("ActDocOpen")));
    EXPECT_FALSE(ActionIsProtected(actions, list, QStringLiteral("ActContactMailMergeOthers")));
    EXPECT_FALSE(ActionIsProtected(actions, list, QStringLiteral("ActNoSuchCommand")));
    // Without protected actions nothing is protected, even an action hidden by a read-only
    // archive.
    EXPECT_FALSE(ActionIsProtected(actions, {}, QStringLiteral("ActDocDelete")));
}

// Outside administrator mode the result menu loses the SQL, INI and folder commands, the layout
// designers and the macro, SQL and developer sub-menus; everything else stays in its order.
TEST(ProtectActions, CommandSearchFilter)
{
    const auto fill = [](QMenu& results) {
        for (const char* name : {"ActSearchDefineSQL", "ActDocOpen", "ActOptionsLayout_Preview", "ActAdminOpenIni",
                                 "ActDocOpenFolder", "ActFileDbChangeFilePath", "ActSearchSQLExecute",
                                 "ActAutoCadOpenIni", "ActAdminOpenCommonFiles", "ActFileDbClose"})
            results.addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
        results.addSeparator();
        for (const char* name : {"MSearchSubSql", "MFileSubMacro", "MMacroMenuItems", "MSearchSqlMenuItems",
                                 "MMainMenuDev", "MDocOpenwithSub"})
            results.addMenu(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    };
    const auto names = [](const QMenu& results) {
        QStringList list;
        for (const QAction* entry : results.actions())
            list << (entry->isSeparator() ? QStringLiteral("-")
                     : entry->menu()      ? entry->menu()->objectName()
                                          : entry->objectName());
        return list;
    };
    // The actions that stay are asked to update themselves, from the last to the first.
    QStringList updated;
    const auto update = [&updated](QAction* action) { updated << action->objectName(); };
    QMenu user;
    fill(user);
    FilterCommandSearchResults(user, false, update);
    EXPECT_EQ(names(user), (QStringList{"ActDocOpen", "ActFileDbClose", "-", "MDocOpenwithSub"}));
    EXPECT_EQ(updated, (QStringList{"ActFileDbClose", "ActDocOpen"}));
    updated.clear();
    QMenu admin;
    fill(admin);
    const QStringList before = names(admin);
    FilterCommandSearchResults(admin, true, update);
    EXPECT_EQ(names(admin), before);
    EXPECT_EQ(updated, QStringList{});
}

}  // namespace
}  // namespace zv
