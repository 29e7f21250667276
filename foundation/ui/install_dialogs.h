#pragma once

class QWidget;

namespace zv {

// Installs the real dialogs behind the seams: message dialogs, the password prompt, the input
// box, the pick-a-string dialog and the progress window. With a main window, deferred messages
// (from worker threads, or asked for) are posted to it as TZeAppEvents and shown there as
// balloons over its status bar, and it becomes the target of PostAppEvent (progress and task
// counts). Call once at start-up on the main thread; may be called again when the main window
// changes.
void InstallDialogHandlers(QWidget* mainWindow = nullptr);

// Makes `window` the target of PostAppEvent and the receiver of deferred messages, which are
// posted to it as TZeAppEvents with code 1165; null: none (deferred messages reach the error log
// only). The window handles the events itself. Main thread.
void InstallAppEventReceiver(QWidget* window);

}  // namespace zv
