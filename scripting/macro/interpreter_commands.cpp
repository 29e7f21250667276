#include "scripting/macro/interpreter_commands.h"

#include "scripting/macro/macro_conditions.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"

namespace zv::zeapi {

namespace {

// {zeapicsvparams:1} splits the parameters of every later token as comma text; any other value
// switches back.
void cmdZeApiCsvParams(TMacroToken& token)
{
    CsvParamMode = token.HeadParams == QLatin1String("1");
}

// {exit} or {exit:a=b}: ends the running macro, with a condition only when it holds.
void cmdExit(TMacroToken& token)
{
    if (token.HeadParams.isEmpty() || EvaluateMacroComparison(token.HeadParams, nullptr)) {
        MacroAborted = true;
        AddInfoLogLine(LoadResString(rsMacroExit));
    }
}

// {raiseerror:text} or {raiseerror:text,a=b}: the message reaches the caller of the line
// expansion as written (markers stay).
void cmdRaiseError(TMacroToken& token)
{
    if (token.TailParam.isEmpty() || EvaluateMacroComparison(token.TailParam, nullptr))
        throw EApiRaiseError(token.HeadParams);
}

// The preparation takes the file name from the expanded include line.
void cmdIncludeMacroFile(TMacroToken& token)
{
    token.Result = token.HeadParams;
}

}  // namespace

void RegisterInterpreterCommands()
{
    if (FindMacroCommand(QStringLiteral("exit")))
        return;
    RegisterMacroCommands({
        {QStringLiteral("zeapicsvparams"), &cmdZeApiCsvParams},
        {QStringLiteral("exit"), &cmdExit},
        {QStringLiteral("raiseerror"), &cmdRaiseError},
        {QStringLiteral("includemacrofile"), &cmdIncludeMacroFile},
    });
}

}  // namespace zv::zeapi
