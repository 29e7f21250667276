#pragma once

// The macro language's interpreter: the expansion of one line of text with tokens of the form
// {command:param,param}, the interpretation of one token, the views of a token's parameters that
// every command family reads, the one table that binds command names to their handlers, and the
// interpreter's own commands "zeapicsvparams", "exit" and "raiseerror".
//
// Thread rule: main thread only. The state below is one set for the whole program and is not
// guarded; workers never expand macro lines.

#include <functional>
#include <vector>

#include <QMetaType>
#include <QString>
#include <QStringList>

#include "database/module_hooks.h"
#include "foundation/res_text.h"
#include "foundation/ze_error.h"

namespace zv {

class TDataSet;

namespace zeapi {

ZV_RESTEXT(rsMacroEndlessLoop, "Endlosschleife abgebrochen. ZeAPI: ");
ZV_RESTEXT(rsMacroInterpreterError, "Interpreterfehler bei Makro-Variable \"%s\".");
ZV_RESTEXT(rsMacroParamMissingHint, "Vermutlich wurde ein erforderlicher Parameter nicht angegeben.");
ZV_RESTEXT(rsMacroParamIndex, "Der Makro-Parameter %d ist nicht vorhanden.");
ZV_RESTEXT(rsMacroErrorTitle, "Makro");

// The help context of the interpreter's error message.
inline constexpr int kMacroErrorHelpContext = 20201;
// A line that has interpreted this many tokens is taken for an endless expansion.
inline constexpr int kMaxTokensPerLine = 100000;

// The marker words that stand for the three characters the grammar reserves; the line expansion
// turns them back into their characters at the very end.
inline const QString ZIZedVarBraceBegin = QStringLiteral("ZIZedVarBraceBegin");
inline const QString ZIZedVarBraceEnd = QStringLiteral("ZIZedVarBraceEnd");
inline const QString ZIZedVarComma = QStringLiteral("ZIZedVarComma");

// ---------------------------------------------------------------- interpreter state

// The running macro must stop. The same flag the document-type commands below see as MacroFailed.
inline bool& MacroAborted = MacroFailed;
// Parameters are split as comma text (quotes, strict "," delimiter) instead of at every comma.
extern bool CsvParamMode;
// The current document's file when the running macro began (the condition "fileexists").
inline QString& MacroCurrentFile = MacroCurrFileName;
// The DDE target was already running when the link opened (the condition "alreadyrunning").
inline bool& DdeTargetAlreadyRunning = MacroAppAlreadyRunning;

// ---------------------------------------------------------------- errors

// Raised by "raiseerror": leaves the token and the line expansion unchanged and reaches the
// caller of ExecuteZeMacroLine.
class EApiRaiseError : public EZeError {
public:
    explicit EApiRaiseError(const QString& message) : EZeError(message) {}
};

// A command read a parameter the token does not hold; the interpreter adds its hint to the
// message.
class EMacroParamIndex : public EZeError {
public:
    explicit EMacroParamIndex(int index);
};

// ---------------------------------------------------------------- one token

// The token being interpreted: its texts as cut from the braces, its parameter list (item 0 the
// lower-cased command name) and its result.
struct TMacroToken {
    QString Token;              // with its braces
    QString TokenText;          // without them
    QString CommandName;        // before the first ":", as written (lower-cased after the guard)
    QString ParamText;          // after the first ":"
    QString HeadParams;
    QString TailParam;
    QString ParamsAfterFirst;
    QString ParamsAfterSecond;
    QStringList ParamList;
    QString Result;
    // Set by a command that ended without a result (a cancelled dialog, a refused action): the
    // token is handled, its value empty, and the after-hook is not called.
    bool Yielded = false;

    // ParamList item `index`; raises EMacroParamIndex when the list does not hold it.
    const QString& Param(int index) const;
    // The command yields nothing (see Yielded); the result is cleared.
    void YieldNothing();
};

// Cuts CommandName, ParamText and the four derived views from a token text (without braces).
// The parameter list is left empty.
TMacroToken CutMacroToken(const QString& tokenText);

// ---------------------------------------------------------------- the command table

// Runs one command on the token: sets token.Result, may set MacroAborted or yield nothing.
// Raises its failures; the interpreter shows them.
using TMacroCommandHandler = std::function<void(TMacroToken& token)>;

// One row of the table: the lower-case command name, its handler, and the number of a parameter
// whose value the macro monitor shows as "***" (0: none).
struct TMacroCommand {
    QString Name;
    TMacroCommandHandler Handler;
    int SecretParam = 0;
};

// Adds a family's rows. A name already in the table, or twice among the rows, raises EZeError
// naming it and adds no row: every name is bound to exactly one handler.
void RegisterMacroCommands(const std::vector<TMacroCommand>& rows);
// Removes the rows of those names (for a family that goes, and for tests).
void UnregisterMacroCommands(const QStringList& names);
// The row of the lower-case name, or null.
const TMacroCommand* FindMacroCommand(const QString& name);

// ---------------------------------------------------------------- expansion

// The expanded line: every token replaced by its value, innermost first, each result scanned
// again; unknown tokens and stray braces stay as written. An empty text when the macro was
// aborted. Raises EZeError "Endlosschleife abgebrochen. ZeAPI: " + CRLF + the line when a step
// changes nothing or the line has interpreted kMaxTokensPerLine tokens; lets EApiRaiseError
// through.
QString ExecuteZeMacroLine(const QString& line);

// Interprets one token given with its braces; `result` is cleared first. Returns false only for
// a command name that no command has (the result is then the token text). A failing command is
// shown once and aborts the macro; lets EApiRaiseError through.
bool InterpretMacroToken(const QString& token, QString& result);

// False for one of the guarded names (without case) while dangerous macros are not allowed; it
// has then shown the locked message with the name as written.
bool IsMacroCommandAllowed(const QString& commandName);

// Clears the list and fills it with the pieces between the commas, blanks and quotes kept; an
// empty text gives one empty item.
void SplitMacroParams(const QString& paramText, QStringList& list);
// The pieces of comma text: only "," separates, blanks are kept, a piece that begins with a double
// quote may hold commas up to its closing quote and a doubled quote for one; an empty text gives
// none.
QStringList SplitMacroCsvParams(const QString& paramText);

// Every brace and comma marker turned back into its character.
QString RestoreMacroMarkers(const QString& s);
QString EscapeMacroCommas(const QString& s);
QString UnescapeMacroCommas(const QString& s);
// The form in which every command hands back data from outside (field values, cells, file
// text, ...): its braces as markers, so that a token inside the data reaches the line as plain
// characters and never runs.
QString MacroDataResult(const QString& text);

// The monitor line of a token: the token with "..." appended, the values after "password=",
// "pwd=" and "user_password=" (any case, up to the next ";" or ",") and the row's secret
// parameter shown as "***".
QString MacroMonitorTokenLine(const QString& token);

// ---------------------------------------------------------------- helpers of the commands

// The token being interpreted, or null outside a command.
TMacroToken* CurrentMacroToken();
// ParamList item `index` when the current token has it, else `def`.
QString MacroParam(int index, const QString& def = {});
// Sets ParamList item `index` of the current token, appending empty items as needed.
void SetMacroParam(int index, const QString& value);
// The markers restored in `s`, or the archive's current document's file when `s` is empty.
QString MacroFileParam(const QString& s);
// True for "true" in any case.
bool IsTrueText(const QString& s);
// A name without folder is taken from the common files folder. A missing file gives an empty
// text (not `def`); else the key's value or `def`.
QString ReadMacroIniValue(const QString& fileName, const QString& section, const QString& key, const QString& def);
// The same folder rule; writes the value and saves the file at once, creating it. Raises the INI
// class's error when the file cannot be written, and EZeError for an empty file name.
void WriteMacroIniValue(const QString& fileName, const QString& section, const QString& key, const QString& value);
// The file name of INI and other files given to commands: without folder, in the common files
// folder.
QString MacroCommonFileName(const QString& fileName);

}  // namespace zeapi
}  // namespace zv

Q_DECLARE_METATYPE(QStringList*)
