#pragma once

// The protection of the main window's actions, apart from the window: which actions the current
// user may see (the protected-actions list of the configuration, administrator mode, the user's
// accounts and a read-only archive), whether a named action is protected, and which results the
// command search box may offer.
//
// Thread rule: main thread only.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace zv {

// The visibility settings of the two special kinds, compared exactly.
inline constexpr char kProtectAdminOnly[] = "(zeAdmin)";
inline constexpr char kProtectNobody[] = "(Nobody)";

// Whether the current user is named by a comma list of users and groups.
using TUserOrGroupTest = std::function<bool(const QString& commaList)>;

// What the protection of the actions depends on.
struct TActionProtection {
    // "name=setting" lines; the name is looked up without case.
    QStringList protectedActions;
    bool adminMode = false;
    // The archive is connected and was opened read-only.
    bool readOnlyAccess = false;
    // Empty: the foundation's test of the process's user (UserOrGroupInList).
    TUserOrGroupTest userOrGroupTest;
};

// Whether a visibility setting lets the current user use an action: everyone for an empty
// setting, administrator mode for "(zeAdmin)", no one for "(Nobody)", otherwise the users and
// groups it names. The two special words count only as spelled here; any other spelling is a
// user or group name.
bool UserAllowedBySetting(const QString& setting, const TActionProtection& protection);

// Gives every TZeAction of the list, in order, its visibility setting as AccessRights and
// updates its visibility for the user and the archive's read-only state. With an empty list of
// protected actions every user is allowed.
void ApplyActionProtection(const QList<QAction*>& actions, const TActionProtection& protection);

// Whether the named action (without case; the first of that name) is a TZeAction that is not
// granted. False with an empty list of protected actions and for a name no action has.
bool ActionIsProtected(const QList<QAction*>& actions, const QStringList& protectedActions, const QString& name);

// Whether the command search box keeps the action out of its results outside administrator
// mode: the SQL, INI and folder commands and the layout designers.
bool CommandSearchHidesAction(const QString& actionName);
// The same for a sub-menu (the macro, SQL and developer menus).
bool CommandSearchHidesSubMenu(const QString& menuName);

// Removes from the search box's result menu, outside administrator mode, the entries of the
// actions and sub-menus above; separators and every other entry stay. Walking from the last entry
// to the first, each action that stays is handed to `updateAction`, which brings its enabled
// state up to date.
void FilterCommandSearchResults(QMenu& results, bool adminMode,
                                const std::function<void(QAction* action)>& updateAction = {});

}  // namespace zv
