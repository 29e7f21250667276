/*
 * Decides which actions the user may run and which entries the command search shows.
 * ApplyActionProtection looks up each action's setting by object name, has UserAllowedBySetting
 * judge it and passes the verdict to the action; ActionIsProtected later reads the permission back
 * from the action, so it depends on that state being up to date. FilterCommandSearchResults works
 * separately, from the fixed name lists below.
 */
#include "mainwindow/shell/protect_actions.h"

#include <QAction>
#include <QMenu>

#include "database/custom_create_doc_setting.h"
#include "forms/ze_action.h"
#include "foundation/files/file_security.h"

namespace zv {

namespace {

constexpr const char* kSearchHiddenActions[] = {
    "ActAdminOpenCommonFiles", "ActAdminOpenIni",     "ActAutoCadOpenIni",       "ActSearchDefineSQL",
    "ActSearchSQLExecute",     "ActDocOpenFolder",    "ActFileDbChangeFilePath",
};
constexpr char kLayoutDesignerPrefix[] = "ActOptionsLayout_";
constexpr const char* kSearchHiddenSubMenus[] = {
    "MFileSubMacro", "MMacroMenuItems", "MSearchSubSql", "MSearchSqlMenuItems", "MMainMenuDev",
};

}  // namespace

bool UserAllowedBySetting(const QString& setting, const TActionProtection& protection)
{
    // No setting means no restriction. The two reserved words must be tested before the rest,
    // which would otherwise be looked up as user or group names.
    if (setting.isEmpty())
        return true;
    if (setting == QLatin1String(kProtectAdminOnly))
        return protection.adminMode;
    if (setting == QLatin1String(kProtectNobody))
        return false;
    return protection.userOrGroupTest ? protection.userOrGroupTest(setting) : UserOrGroupInList(setting);
}

void ApplyActionProtection(const QList<QAction*>& actions, const TActionProtection& protection)
{
    for (QAction* action : actions) {
        auto* zeAction = qobject_cast<TZeAction*>(action);
        if (!zeAction)
            continue;
        // An empty list gives every TZeAction an empty setting, so running this again after the
        // list was cleared lifts the earlier restrictions.
        const QString setting = protection.protectedActions.isEmpty()
                                    ? QString()
                                    : ValueOfName(protection.protectedActions, zeAction->objectName());
        zeAction->PermissionRules().AccessRights = setting;
        zeAction->UpdateVisibility(UserAllowedBySetting(setting, protection), protection.readOnlyAccess);
    }
}

bool ActionIsProtected(const QList<QAction*>& actions, const QStringList& protectedActions, const QString& name)
{
    if (protectedActions.isEmpty())
        return false;
    for (QAction* action : actions) {
        if (action->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const auto* zeAction = qobject_cast<const TZeAction*>(action);
        // The first action of that name decides, and a plain QAction is never protected.
        return zeAction && !zeAction->PermissionGranted();
    }
    return false;
}

bool CommandSearchHidesAction(const QString& actionName)
{
    for (const char* name : kSearchHiddenActions)
        if (actionName == QLatin1String(name))
            return true;
    // Matches the text anywhere in the name, not just at its start.
    return actionName.contains(QLatin1String(kLayoutDesignerPrefix));
}

bool CommandSearchHidesSubMenu(const QString& menuName)
{
    for (const char* name : kSearchHiddenSubMenus)
        if (menuName == QLatin1String(name))
            return true;
    return false;
}

void FilterCommandSearchResults(QMenu& results, bool adminMode, const std::function<void(QAction* action)>& updateAction)
{
    if (adminMode)
        return;
    // This list is a copy, so removing entries from the menu does not disturb the loop.
    const QList<QAction*> entries = results.actions();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        QAction* entry = *it;
        if (entry->isSeparator())
            continue;
        // An entry that opens a submenu is judged by the object name of its menu, not by its own.
        const bool hidden = entry->menu() ? CommandSearchHidesSubMenu(entry->menu()->objectName())
                                          : CommandSearchHidesAction(entry->objectName());
        if (hidden)
            results.removeAction(entry);
        else if (!entry->menu() && updateAction)
            updateAction(entry);
    }
}

}  // namespace zv
