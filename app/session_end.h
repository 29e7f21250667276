#pragma once

namespace zv {

// Ends the program as a closed main window would when the session ends or the user stops the
// program from a terminal (SIGTERM, SIGINT, SIGHUP), so that shutdown runs and settings are
// saved. Call once after the application object exists. While the main event loop runs, the
// signal asks it to quit; before it runs (a dialog of the start-up), the signal ends the open
// dialog and every later one at once, as if cancelled, and SessionEndRequested() tells the
// entry not to start the main window.
void QuitOnSessionEnd();

// Whether one of those signals arrived.
bool SessionEndRequested();

}  // namespace zv
