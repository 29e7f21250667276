#pragma once

// The commands that steer the interpreter itself ("zeapicsvparams", "exit", "raiseerror") and the
// include command of the macro preparation ("includemacrofile").
//
// Thread rule: main thread only.

#include "foundation/res_text.h"

namespace zv::zeapi {

ZV_RESTEXT(rsMacroExit, "Exit: Makro wird beendet");

// Registers the four commands in the command table once.
void RegisterInterpreterCommands();

}  // namespace zv::zeapi
