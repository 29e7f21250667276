#include "scripting/macro/macro_install.h"

#include "database/install_points.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/install_points.h"
#include "scripting/macro/macro_conditions.h"
#include "scripting/macro/interpreter_commands.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"

namespace zv {

namespace {

TInstallPointTable scriptingInstallPoints()
{
    return {
        VariableInstallPoint("CsvParamMode", zeapi::CsvParamMode,
                             [](bool value) { return std::string(value ? "1" : "0"); }),
        MakeInstallPoint<bool>(
            "MacroMonitor", [] { return zeapi::MacroMonitor() != nullptr; },
            [](bool open) {
                if (!open)
                    zeapi::FreeMacroMonitor();
            },
            [](bool open) { return std::string(open ? "open" : "none"); }),
    };
}

}  // namespace

void InstallMacroInterpreter()
{
    zeapi::RegisterInterpreterCommands();
    InstallMacroLineExpander(&zeapi::ExecuteZeMacroLine);
    InstallMacroLinesPreparer(&zeapi::PrepareMacroLines);
    InstallGatedInfoLogLineHook(&zeapi::AddInfoLogLine);
}

void RegisterScriptingInstallPoints()
{
    RegisterDatabaseInstallPoints();
    RegisterInstallPoints("scripting", &scriptingInstallPoints);
}

}  // namespace zv
