#pragma once

namespace zv {

// Ends the event loop as a closed main window would when the session ends or the user stops the
// program from a terminal (SIGTERM, SIGINT, SIGHUP), so that shutdown runs and settings are
// saved. Call once after the application object exists.
void QuitOnSessionEnd();

}  // namespace zv
