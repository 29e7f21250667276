/*
 * Plugs the real dialogs into the hooks of the foundation layer and routes deferred messages to a
 * window as posted events. InstallDialogHandlers ends by passing its window to
 * InstallAppEventReceiver, which can also be called alone to change or clear the receiver.
 */
#include "foundation/ui/install_dialogs.h"

#include <QCoreApplication>
#include <QPointer>

#include "foundation/platform/app_event.h"
#include "foundation/ui/form_balloon_hint.h"
#include "foundation/ui/form_input_box.h"
#include "foundation/ui/form_password.h"
#include "foundation/ui/form_progress.h"
#include "foundation/ui/form_select_string.h"
#include "foundation/ui/form_task_message_dlg.h"
#include "foundation/ui_seams.h"

namespace zv {

void InstallDialogHandlers(QWidget* mainWindow)
{
    InstallTaskDialogHandler(ExecTaskMessageDlg);
    InstallPasswordHandler(ExecPasswordDialog);
    InstallInputBoxHandler(ExecInputBox);
    InstallProgressWindowFactory(MakeFormProgress);
    InstallSelectStringDialog();
    if (!mainWindow)
        return;
    // A repeated call with the same window finds the presenter among its direct children and adds
    // no second one.
    if (!mainWindow->findChild<TDeferredMessagePresenter*>(QString(), Qt::FindDirectChildrenOnly))
        new TDeferredMessagePresenter(mainWindow);
    InstallAppEventReceiver(mainWindow);
}

void InstallAppEventReceiver(QWidget* window)
{
    SetAppEventTarget(window);
    if (!window) {
        InstallDeferredMessageReceiver({});
        return;
    }
    // The installed handler can outlive the window; the guarded pointer turns null with it, and
    // later messages are dropped.
    QPointer<QWidget> target(window);
    InstallDeferredMessageReceiver([target](const QString& markedText) {
        if (target)
            QCoreApplication::postEvent(target, new TZeAppEvent(kAppMsgDeferredMessage, markedText));
    });
}

}  // namespace zv
