#pragma once

// What decides whether a command of the main window runs, how update handlers report their
// failures, and the shared key handler of the grids, the scheduler and the project navigator.
//
// Thread rule: main thread only.

#include <exception>

#include <QString>
#include <QStringList>
#include <Qt>

#include "foundation/ze_error.h"

class QObject;

namespace zv {

class TZeAction;

// Help context of the notice that the administrator locked a command.
inline constexpr int kHelpContextLockedAction = 16100;

// The action list's execute hook: true (handled, the action's own handler does not run) while
// the layout designer is open; for a hidden action while the protected-actions list is not
// empty, after telling the user that the administrator locked it; and when the script event
// "OnExecuteAction" (with `mainWindow` and the action) cancels. What the script raises passes on.
bool MainActionListExecute(QObject* mainWindow, TZeAction& action);

// An update handler's failure as reported by ActionUpdateError, raised to be shown.
class EActionUpdateError : public EZeError {
public:
    using EZeError::EZeError;
};

// Reports the failure of the update handler `name` once per run (`reported` holds the names
// already reported): the message, CR LF and "(name)" is raised as EActionUpdateError when the
// administrator asks for update errors to be shown, otherwise written to the error log. A
// second failure of the same name does nothing.
void ActionUpdateError(QStringList& reported, const QString& name, const std::exception& e);

// What sent a released key to the shared key handler.
enum class TKeyUpSender { Other, GridView, Scheduler, ProjectNavigator };

// The state the key handler decides on.
struct TKeyUpState {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    TKeyUpSender sender = TKeyUpSender::Other;
    bool searchOthersEnabled = false;       // ActSearchOthers
    bool choiceListsVisible = false;        // ActOptionsChoiceLists
    bool navigatorNodeSelected = false;
    bool navigatorFirstNodeSelected = false;  // the selected node is the navigator's first node
    bool navRefreshUsable = false;          // ActProjectNavRefresh visible and enabled
};

// What a released key does.
enum class TKeyUpCommand {
    None,
    SearchOthers,           // ActSearchOthers
    ProjectSearchPrj,       // ActProjectSearchPrj
    ViewGridEditing,        // ActViewGridEditing
    ProjectEdit,            // ActProjectEdit
    RefreshDocumentSearch,  // the shown table read again, keeping the focused record
    ProjectNavRefresh,      // ActProjectNavRefresh
};

// Ctrl+F (exactly Ctrl), F2 and F5 (any modifiers) by sender and state; None for every other key.
TKeyUpCommand KeyUpExtendedCommand(const TKeyUpState& state);

// The action a command runs; empty for None and RefreshDocumentSearch.
QString KeyUpCommandAction(TKeyUpCommand command);

}  // namespace zv
