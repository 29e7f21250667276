/*
 * Separates deciding from doing: the key handler's state goes in as a plain struct, a command
 * comes out, and a second function maps that command to an action name for the caller to run. The
 * execute hook and the update error report work on their own and read the current configuration at
 * each call.
 */
#include "mainwindow/shell/command_dispatch.h"

#include <QVariant>

#include "database/module_hooks.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/confirmations.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

bool MainActionListExecute(QObject* mainWindow, TZeAction& action)
{
    // Comes first, so neither the lock notice nor the script runs while the designer is open.
    if (LayoutDesignerActive())
        return true;
    const TConfiguration& config = ConfigurationOrDefaults();
    // A protected action is hidden from its menus; this stops its shortcut and macros too.
    if (!config.ProtectedActions().isEmpty() && !action.isVisible()) {
        ShowLockedByAdmin(action.text(), kHelpContextLockedAction);
        return true;
    }
    if (config.AllowEventScripting) {
        const QVariantList params{QVariant::fromValue(mainWindow), QVariant::fromValue<QObject*>(&action)};
        // Reached by actions that were not locked above; the script's cancel flag becomes the
        // "handled" answer.
        return CallEventScript(QStringLiteral("OnExecuteAction"), params).CancelAct;
    }
    return false;
}

void ActionUpdateError(QStringList& reported, const QString& name, const std::exception& e)
{
    if (reported.contains(name))
        return;
    // Recorded before the throw below, otherwise a shown failure would be raised again at every
    // update.
    reported.append(name);
    const QString text = ErrorMessageOf(e) + QStringLiteral("\r\n(") + name + u')';
    if (ConfigurationOrDefaults().ShowActUpdException)
        throw EActionUpdateError(text);
    // Reached just when nothing was thrown, so a failure is either shown or logged here.
    WriteErrorLog(text);
}

TKeyUpCommand KeyUpExtendedCommand(const TKeyUpState& state)
{
    const bool grid = state.sender == TKeyUpSender::GridView;
    const bool navigator = state.sender == TKeyUpSender::ProjectNavigator;
    switch (state.key) {
    case Qt::Key_F:
        // The keypad flag is masked out before the comparison. Ctrl+F passes, Ctrl+Shift+F does
        // not.
        if ((state.modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return TKeyUpCommand::None;
        if (grid && state.searchOthersEnabled)
            return TKeyUpCommand::SearchOthers;
        return navigator ? TKeyUpCommand::ProjectSearchPrj : TKeyUpCommand::None;
    case Qt::Key_F2:
        if (grid || state.sender == TKeyUpSender::Scheduler)
            return TKeyUpCommand::ViewGridEditing;
        // Editing needs a selected node other than the first one, besides visible choice lists.
        if (navigator && state.choiceListsVisible && state.navigatorNodeSelected && !state.navigatorFirstNodeSelected)
            return TKeyUpCommand::ProjectEdit;
        return TKeyUpCommand::None;
    case Qt::Key_F5:
        // The grid refreshes without a further condition; the navigator needs its refresh action
        // to be usable.
        if (grid)
            return TKeyUpCommand::RefreshDocumentSearch;
        return navigator && state.navRefreshUsable ? TKeyUpCommand::ProjectNavRefresh : TKeyUpCommand::None;
    default:
        return TKeyUpCommand::None;
    }
}

QString KeyUpCommandAction(TKeyUpCommand command)
{
    switch (command) {
    case TKeyUpCommand::None:
    // An empty name does not always mean nothing to do: the caller has to carry out
    // RefreshDocumentSearch itself.
    case TKeyUpCommand::RefreshDocumentSearch:
        return {};
    case TKeyUpCommand::SearchOthers:
        return QStringLiteral("ActSearchOthers");
    case TKeyUpCommand::ProjectSearchPrj:
        return QStringLiteral("ActProjectSearchPrj");
    case TKeyUpCommand::ViewGridEditing:
        return QStringLiteral("ActViewGridEditing");
    case TKeyUpCommand::ProjectEdit:
        return QStringLiteral("ActProjectEdit");
    case TKeyUpCommand::ProjectNavRefresh:
        return QStringLiteral("ActProjectNavRefresh");
    }
    return {};
}

}  // namespace zv
