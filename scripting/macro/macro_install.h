#pragma once

// Wires the macro interpreter into the program at start-up: the lower folders' line expansion,
// macro preparation and info-log hooks reach it, and the interpreter's own commands are in the
// command table.
//
// Thread rule: main thread, before any worker runs.

namespace zv {

// Installs ExecuteZeMacroLine, PrepareMacroLines and AddInfoLogLine as the hooks of the lower
// folders and registers the interpreter's commands.
void InstallMacroInterpreter();

// Registers the scripting folder's install points (its global state) for the test harness.
void RegisterScriptingInstallPoints();

}  // namespace zv
