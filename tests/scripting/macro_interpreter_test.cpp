/*
 * Tests how one macro line is expanded: tokens in braces are found from the inside out, cut into
 * command and parameters, run, and replaced by their results until no known token is left. A small
 * family of test commands provokes results, aborts, errors and endless growth on demand. Around
 * this core the tests cover the guard for dangerous commands, event script hooks, the monitor's
 * masking, command registration and ini values. The last test goes in through the installed hooks
 * instead of calling the interpreter directly. Abort flag, comma text mode and current token are
 * global, which is why several checks concern the state after a line.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "scripting/macro/macro_install.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"
#include "foundation/ui/info_form.h"
#include "tests/scripting/macro_support.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv::zeapi {
namespace {

// The comma expression turns the registration into an initialiser, so it is done during static
// initialisation, before a test asks for an install point by name.
const bool kPointsRegistered = (RegisterScriptingInstallPoints(), true);

// Commands of a test family: each shows one behaviour of the interpreter.
std::vector<TMacroCommand> testCommands(int* guardedRuns = nullptr)
{
    // Names are bound in lower case, while macros may write them in capitals. The number after
    // "connect" is the position of its secret parameter, counted from 1: the monitor shows
    // {CONNECT:host,geheim,x} with the second one masked.
    return {
        {QStringLiteral("doc"), [](TMacroToken& t) { t.Result = QStringLiteral("D(") + t.ParamText + u')'; }},
        {QStringLiteral("self"), [](TMacroToken& t) { t.Result = QStringLiteral("X"); }},
        {QStringLiteral("again"), [](TMacroToken& t) { t.Result = t.Token; }},
        {QStringLiteral("stop"), [](TMacroToken& t) {
             // Returning its own token would look like an endless loop if the abort flag were not
             // checked first.
             t.Result = t.Token;
             MacroAborted = true;
         }},
        {QStringLiteral("grow"), [](TMacroToken& t) { t.Result = QStringLiteral("x{grow}"); }},
        {QStringLiteral("data"), [](TMacroToken& t) { t.Result = MacroDataResult(QStringLiteral("Wert {exit} Ende")); }},
        {QStringLiteral("fail"), [](TMacroToken& t) {
             // Set before the throw so that tests can see what becomes of a half-finished result.
             t.Result = QStringLiteral("halb");
             throw EZeError(QStringLiteral("Boom"));
         }},
        {QStringLiteral("needs"), [](TMacroToken& t) { t.Result = t.Param(3); }},
        {QStringLiteral("yield"), [](TMacroToken& t) {
             // This text must never appear in a line: YieldNothing overrides a result that is
             // already set.
             t.Result = QStringLiteral("nie");
             t.YieldNothing();
         }},
        {QStringLiteral("params"), [](TMacroToken& t) { t.Result = t.ParamList.join(u'|'); }},
        {QStringLiteral("setp"), [](TMacroToken&) {
             // Writes past the end of the list, which has to grow for it, and then works through
             // the current token rather than the argument to show that both are the same object.
             SetMacroParam(4, QStringLiteral("z"));
             CurrentMacroToken()->Result = MacroParam(4) + MacroParam(1) + MacroParam(9, QStringLiteral("-"));
         }},
        {QStringLiteral("execsql"), [guardedRuns](TMacroToken& t) {
             // The counter is optional, as some tests take the commands without caring how often
             // the guarded one runs.
             if (guardedRuns)
                 ++*guardedRuns;
             t.Result = QStringLiteral("S");
         }},
        {QStringLiteral("connect"), [](TMacroToken&) {}, 2},
    };
}

class MacroInterpreter : public ::testing::Test {
protected:
    test::ScriptedSeams ui;
    // testCommands only captures the address of the counter, so it does no harm that the member is
    // declared and set to 0 after this one.
    test::ScopedMacroCommands commands{testCommands(&guardedRuns)};
    int guardedRuns = 0;

    void TearDown() override { MacroAborted = false; }
};

TEST_F(MacroInterpreter, ExpandsLinesInnermostFirstAndLeavesTheRestAsWritten)
{
    // Braces that form no known token come back unchanged, and a blank before the name is enough
    // to make it unknown. In {doc:{self}} the inner token becomes X first, then {doc:X} gives
    // D(X). The result of {data} contains {exit}, but its braces are masked as markers, so it is
    // not run and turns back into braces only when the line is finished.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"ohne Klammern", "ohne Klammern"},
        {"a{b", "a{b"},
        {"a}b", "a}b"},
        {"}{x}{", "}{x}{"},
        {"{Unknown:x}", "{Unknown:x}"},
        {"{x:{y}}", "{x:{y}}"},
        {"{ doc:name}", "{ doc:name}"},
        {"{DOC:name}", "D(name)"},
        {"{doc:name}", "D(name)"},
        {"{doc:{self}}", "D(X)"},
        {"a{doc:1}b{doc:2}c", "aD(1)bD(2)c"},
        // The unknown inner token reaches the outer one as markers and comes back as written.
        {"{doc:{x}}", "D({x})"},
        {"{data} und {doc:1}", "Wert {exit} Ende und D(1)"},
        {"{doc:ZIZedVarBraceBeginZIZedVarCommaZIZedVarBraceEnd}", "D({,})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExecuteZeMacroLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected));
        EXPECT_FALSE(MacroAborted);
    }
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(MacroInterpreter, CutsTheTokenViews)
{
    // The name ends at the first colon, so later colons belong to the parameters; blanks and case
    // in it are kept. HeadParams and TailParam split at the last comma, but a doubled comma is no
    // separator and becomes a single one in the head: "Fehler,, Datei" gives "Fehler, Datei" and
    // no tail. A comma in first place does not split either. The two After views simply cut behind
    // the first and second comma, doubled or not.
    const struct {
        const char* text;
        const char* command;
        const char* params;
        const char* head;
        const char* tail;
        const char* afterFirst;
        const char* afterSecond;
    } cases[] = {
        {"doc", "doc", "", "", "", "", ""},
        {"doc:a:b", "doc", "a:b", "a:b", "", "", ""},
        {" Doc:x", " Doc", "x", "x", "", "", ""},
        {"f:a,b", "f", "a,b", "a", "b", "b", ""},
        {"f:a,b,c", "f", "a,b,c", "a,b", "c", "b,c", "c"},
        {"format:1,5,,", "format", "1,5,,", "1,5,", "", "5,,", ","},
        {"f:Fehler,, Datei", "f", "Fehler,, Datei", "Fehler, Datei", "", ", Datei", " Datei"},
        {"f:,x", "f", ",x", ",x", "", "x", ""},
        {"f:a,", "f", "a,", "a", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TMacroToken t = CutMacroToken(QString::fromUtf8(c.text));
        EXPECT_EQ(t.CommandName, QString::fromUtf8(c.command));
        EXPECT_EQ(t.ParamText, QString::fromUtf8(c.params));
        EXPECT_EQ(t.HeadParams, QString::fromUtf8(c.head));
        EXPECT_EQ(t.TailParam, QString::fromUtf8(c.tail));
        EXPECT_EQ(t.ParamsAfterFirst, QString::fromUtf8(c.afterFirst));
        EXPECT_EQ(t.ParamsAfterSecond, QString::fromUtf8(c.afterSecond));
    }
}

TEST_F(MacroInterpreter, SplitsParametersPlainOrAsCommaText)
{
    // Empty text gives one empty parameter in plain mode but none as comma text. As comma text,
    // quotes protect commas and a doubled quote stands for one; blanks are kept in both modes.
    const struct {
        const char* text;
        QStringList plain;
        QStringList csv;
    } cases[] = {
        {"", {""}, {}},
        {"a", {"a"}, {"a"}},
        {"a,b,", {"a", "b", ""}, {"a", "b", ""}},
        {" a , b", {" a ", " b"}, {" a ", " b"}},
        {"\"a,b\",c", {"\"a", "b\"", "c"}, {"a,b", "c"}},
        {"\"x\"\"y\",z", {"\"x\"\"y\"", "z"}, {"x\"y", "z"}},
        {",", {"", ""}, {"", ""}},
        // Quotes count only at a parameter's start.
        {"a\"b,c\"", {"a\"b", "c\""}, {"a\"b", "c\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The old entry shows that the list is replaced, not added to.
        QStringList plain{QStringLiteral("alt")};
        SplitMacroParams(QString::fromUtf8(c.text), plain);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(SplitMacroCsvParams(QString::fromUtf8(c.text)), c.csv);
    }

    // The mode is switched by its command and holds for later tokens; item 0 is the lower-cased
    // command.
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{PARAMS:\"a,b\",c}")), QStringLiteral("params|\"a|b\"|c"));
    // Tokens side by side run from left to right, so the switch already applies to the second
    // token of the same line. It leaves no text of its own.
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{zeapicsvparams:1}{PARAMS:\"a,b\",c}")), QStringLiteral("params|a,b|c"));
    EXPECT_TRUE(CsvParamMode);
    // The mode set by the line before still holds: no parameters means just the command name. In
    // plain mode the same token gives "params|", with one empty parameter.
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{params}")), QStringLiteral("params"));
    // Switching back matters beyond this check, because TearDown does not reset the mode.
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{zeapicsvparams:0}{params}")), QStringLiteral("params|"));
    EXPECT_FALSE(CsvParamMode);
}

TEST_F(MacroInterpreter, HelpersReadAndSetTheCurrentTokensParameters)
{
    // The list holds "setp" and "a". Item 4 is set to "z", item 1 is "a" and item 9 does not
    // exist, so its default "-" is used: "za-".
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{setp:a}")), QStringLiteral("za-"));
    // No token is current once the line is done, so reading a parameter falls back to the default
    // instead of to leftovers.
    EXPECT_EQ(CurrentMacroToken(), nullptr);
    EXPECT_EQ(MacroParam(1, QStringLiteral("d")), QStringLiteral("d"));

    // Only the word itself counts, in any case; "1" or a leading blank makes it false.
    const struct {
        const char* text;
        bool expected;
    } truths[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"1", false}, {"", false}, {" true", false}};
    for (const auto& c : truths)
        EXPECT_EQ(IsTrueText(QString::fromUtf8(c.text)), c.expected) << c.text;

    EXPECT_EQ(RestoreMacroMarkers(QStringLiteral("ZIZedVarBraceBeginaZIZedVarCommabZIZedVarBraceEnd")),
              QStringLiteral("{a,b}"));
    // Each helper masks just its own characters: the comma helpers leave braces alone, and
    // MacroDataResult masks braces but leaves commas. A command that returns foreign text needs
    // the latter so that the text is not run as macro code.
    EXPECT_EQ(EscapeMacroCommas(QStringLiteral("a,b,")), QStringLiteral("aZIZedVarCommabZIZedVarComma"));
    EXPECT_EQ(UnescapeMacroCommas(QStringLiteral("aZIZedVarCommab{}")), QStringLiteral("a,b{}"));
    EXPECT_EQ(MacroDataResult(QStringLiteral("{x},")), QStringLiteral("ZIZedVarBraceBeginxZIZedVarBraceEnd,"));
    EXPECT_EQ(MacroFileParam(QStringLiteral("/tmp/aZIZedVarCommab")), QStringLiteral("/tmp/a,b"));
    EXPECT_EQ(MacroFileParam(QString()), QString());  // no archive open
}

TEST_F(MacroInterpreter, StopsEndlessExpansion)
{
    try {
        // The command gives back its own token, so the line would never change. The error quotes
        // the line as it stood.
        ExecuteZeMacroLine(QStringLiteral("a{again:1}b"));
        FAIL() << "no error";
    } catch (const EApiRaiseError&) {
        FAIL() << "wrong error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Endlosschleife abgebrochen. ZeAPI: \r\na{again:1}b"));
    }
    // A result that keeps adding a token is stopped after 100,000 tokens of one line.
    try {
        // Each round turns {grow} into x{grow}, so after three rounds the line reads xxx{grow}. At
        // the limit it holds one x per token run, with the last token still unexpanded, which is
        // what the end of the message shows.
        ExecuteZeMacroLine(QStringLiteral("{grow}"));
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Endlosschleife abgebrochen. ZeAPI: \r\n")));
        EXPECT_TRUE(e.message().endsWith(QString(kMaxTokensPerLine, u'x') + QStringLiteral("{grow}")));
    }
}

TEST_F(MacroInterpreter, GuardsDangerousCommandsWithoutAbortingTheLine)
{
    // One answer for each refused token; both show a dialog of their own.
    ui.answer(mrOk);
    ui.answer(mrOk);
    // A refused token becomes empty text and the line goes on: "a", "b" and D(1) remain. The guard
    // recognises the command in either spelling, while the dialog quotes it as written.
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("a{execsql:x}b{ExecSQL:y}{doc:1}")), QStringLiteral("abD(1)"));
    EXPECT_FALSE(MacroAborted);
    EXPECT_EQ(guardedRuns, 0);
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_TRUE(ui.dialogs().at(0).text.contains(QStringLiteral("\"execsql\"")));
    EXPECT_TRUE(ui.dialogs().at(1).text.contains(QStringLiteral("\"ExecSQL\"")));

    // The first argument permits guarded commands. The command now runs, and the dialog count
    // stays at two.
    test::ScopedMacroConfiguration allowed(true);
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{ExecSQL:y}")), QStringLiteral("S"));
    EXPECT_EQ(guardedRuns, 1);
    EXPECT_EQ(ui.dialogs().size(), 2u);
}

TEST_F(MacroInterpreter, ExitEndsTheLineWhenItsConditionHolds)
{
    // An exit discards the whole line, including text before it that was already expanded, such as
    // "a" and D(1) in the first case. Inner tokens are resolved before the condition is judged, so
    // {self}=X compares X with X.
    const struct {
        const char* line;
        const char* expected;
        bool aborted;
    } cases[] = {
        {"a{doc:1}{exit}b{doc:2}", "", true},
        {"a{exit:x=X}b", "", true},
        {"a{exit:x=y}b", "ab", false},
        {"a{exit:1<2}b", "", true},
        {"a{exit:{self}=X}b", "", true},
        // An aborting command's result is not looked at, not even when it is its own token.
        {"a{stop}b", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExecuteZeMacroLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected));
        // The third case follows two aborted ones and expects false, so the flag must be cleared
        // for each new line.
        EXPECT_EQ(MacroAborted, c.aborted);
    }
    // Ending a macro by exit is normal and must not show an error dialog.
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(MacroInterpreter, RaiseErrorReachesTheCallerUnchanged)
{
    // The text after the last single comma is an optional condition; when it fails, the token
    // vanishes and "xy" remains. A doubled comma belongs to the message. Comma markers in the
    // message are not turned back.
    const struct {
        const char* line;
        const char* message;  // null: no error
    } cases[] = {
        {"{raiseerror:Abbruch}", "Abbruch"},
        {"{raiseerror:Fehler,, Datei fehlt}", "Fehler, Datei fehlt"},
        {"{raiseerror:aZIZedVarCommab}", "aZIZedVarCommab"},
        {"{raiseerror:Abbruch,a=A}", "Abbruch"},
        {"x{raiseerror:Abbruch,a=b}y", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The error has to leave ExecuteZeMacroLine with its own type, unlike errors inside
        // commands, which are caught and shown there.
        try {
            const QString result = ExecuteZeMacroLine(QString::fromUtf8(c.line));
            EXPECT_EQ(c.message, nullptr) << "no error";
            EXPECT_EQ(result, QStringLiteral("xy"));
        } catch (const EApiRaiseError& e) {
            ASSERT_NE(c.message, nullptr);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(MacroInterpreter, AFailingCommandIsShownOnceAndAbortsTheMacro)
{
    const QString longParam(60, u'p');
    // In the second case the quoted token is cut to 42 characters: {fail: takes 6 and leaves room
    // for 36 of the 60 letters, then "..}" closes it. In the last case raiseerror never gets to
    // raise, because its condition fails to convert "a"; that counts as a failing command.
    const struct {
        QString line;
        QString message;
    } cases[] = {
        {QStringLiteral("a{fail}b{doc:1}"),
         QStringLiteral("Interpreterfehler bei Makro-Variable \"{fail}\".\r\nBoom")},
        {QStringLiteral("{fail:") + longParam + u'}',
         QStringLiteral("Interpreterfehler bei Makro-Variable \"{fail:") + QString(36, u'p') + QStringLiteral("..}\".\r\nBoom")},
        {QStringLiteral("{needs:a}"),
         QStringLiteral("Interpreterfehler bei Makro-Variable \"{needs:a}\".\r\nDer Makro-Parameter 3 ist nicht vorhanden.\r"
                        "Vermutlich wurde ein erforderlicher Parameter nicht angegeben.")},
        // A comparison without operator is the interpreter's to report.
        {QStringLiteral("{exit:abc}"),
         QStringLiteral("Interpreterfehler bei Makro-Variable \"{exit:abc}\".\r\nUngültiger Operator in Bedingung (= : < > erwartet).")},
        {QStringLiteral("{raiseerror:x,1<a}"),
         QStringLiteral("Interpreterfehler bei Makro-Variable \"{raiseerror:x,1<a}\".\r\n'a' ist kein gültiger Integerwert")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The recorded dialogs pile up over the cases, so each case compares with the count before
        // it and thus proves exactly one new dialog.
        const size_t before = ui.dialogs().size();
        ui.answer(mrOk);
        EXPECT_EQ(ExecuteZeMacroLine(c.line), QString());
        EXPECT_TRUE(MacroAborted);
        ASSERT_EQ(ui.dialogs().size(), before + 1);
        const TaskDialogRequest& shown = ui.dialogs().back();
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.title, QStringLiteral("Makro"));
        EXPECT_EQ(shown.helpContext, 20201);
        EXPECT_EQ(shown.type, TMsgDlgType::mtError);
    }
    // The token itself ends handled, with what the command had set.
    ui.answer(mrOk);
    QString result;
    // True means that the command was known, not that it succeeded. The partial result is kept
    // here, whereas a whole line that fails gives empty text.
    EXPECT_TRUE(InterpretMacroToken(QStringLiteral("{fail}"), result));
    EXPECT_EQ(result, QStringLiteral("halb"));
    // An unknown token gives false and comes back without its braces.
    EXPECT_FALSE(InterpretMacroToken(QStringLiteral("{nix:1}"), result));
    EXPECT_EQ(result, QStringLiteral("nix:1"));
    // The flag is down again although the last line of the loop had raised it, so callers must
    // read it before interpreting another token.
    EXPECT_FALSE(MacroAborted);
}

TEST_F(MacroInterpreter, EventScriptHooksSeeTheLiveParameterList)
{
    // The second argument turns event scripting on; without it the hooks are not called at all.
    test::ScopedMacroConfiguration config(false, true);
    test::RecordingEventScripts scripts([](const QString& event, const QVariantList& params) {
        TEventScriptResult r{true, {}, 0, false};
        if (event == QLatin1String("ZeApiBeforeInterpretToken")) {
            // The third hook parameter is a pointer to the interpreter's own list, not a copy, so
            // a change made here is what the command sees next. The size is checked first because
            // a token without parameters has only the name in it.
            auto* list = params.at(2).value<QStringList*>();
            if (list && list->size() > 1 && list->at(1) == QLatin1String("neu"))
                (*list)[1] = QStringLiteral("vom Skript");
            // Cancelling is tied to one command, so the other tokens in this test run as usual.
            r.CancelAct = params.at(0).toString() == QLatin1String("self");
        }
        return r;
    });

    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("<{PARAMS:neu,b}>")), QStringLiteral("<params|vom Skript|b>"));
    ASSERT_EQ(scripts.calls.size(), 2u);
    EXPECT_EQ(scripts.calls[0].event, QStringLiteral("ZeApiBeforeInterpretToken"));
    EXPECT_EQ(scripts.calls[0].params.at(0).toString(), QStringLiteral("params"));
    EXPECT_EQ(scripts.calls[0].params.at(1).toString(), QStringLiteral("PARAMS:neu,b"));
    // This is the list as it was when the hook was entered, still with "neu"; the result further
    // down shows the replacement.
    EXPECT_EQ(scripts.calls[0].paramListAtCall, (QStringList{"params", "neu", "b"}));
    EXPECT_EQ(scripts.calls[1].event, QStringLiteral("ZeApiAfterInterpretToken"));
    // The after-hook gets the command's result as a fourth parameter.
    EXPECT_EQ(scripts.calls[1].params.size(), 4);
    EXPECT_EQ(scripts.calls[1].params.at(3).toString(), QStringLiteral("params|vom Skript|b"));

    // A cancel gives an empty, handled token without the after-hook; so does a command that
    // yields nothing.
    scripts.calls.clear();
    // {self} would give X if it were not cancelled, and {yield} had set a text before giving it
    // up. Both leave nothing, so only the plain letters remain, and the two recorded calls are the
    // before-hooks.
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("a{self}b{yield}c")), QStringLiteral("abc"));
    ASSERT_EQ(scripts.calls.size(), 2u);
    EXPECT_EQ(scripts.calls[0].event, QStringLiteral("ZeApiBeforeInterpretToken"));
    EXPECT_EQ(scripts.calls[1].event, QStringLiteral("ZeApiBeforeInterpretToken"));
    EXPECT_FALSE(MacroAborted);

    // A failing command: the after-hook gets the shortened token with its braces.
    scripts.calls.clear();
    ui.answer(mrOk);
    const QString longToken = QStringLiteral("{fail:") + QString(60, u'q') + u'}';
    EXPECT_EQ(ExecuteZeMacroLine(longToken), QString());
    ASSERT_EQ(scripts.calls.size(), 2u);
    EXPECT_EQ(scripts.calls[1].event, QStringLiteral("ZeApiAfterInterpretToken"));
    // The same cut as in the error dialog, 42 characters and "..}", but here with the braces,
    // while a successful command's token is passed without them.
    EXPECT_EQ(scripts.calls[1].params.at(1).toString(), longToken.left(42) + QStringLiteral("..}"));
    EXPECT_EQ(scripts.calls[1].params.at(3).toString(), QStringLiteral("halb"));
}

TEST_F(MacroInterpreter, EventScriptHooksStayQuietWhileEventScriptingIsOff)
{
    // No configuration is set up here: recording scripts are present, yet scripting is off by
    // default.
    test::RecordingEventScripts scripts;
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{doc:1}")), QStringLiteral("D(1)"));
    EXPECT_TRUE(scripts.calls.empty());
}

TEST_F(MacroInterpreter, MonitorLineHidesPasswords)
{
    // Masking works in two ways. A value after a key ending in "password" or after "PWD=" is
    // hidden up to the next semicolon or comma, whatever the command. For a command bound with a
    // secret position, that parameter is hidden; if it is absent, the line stays as it is.
    const struct {
        const char* token;
        const char* line;
    } cases[] = {
        {"{doc:1}", "{doc:1}..."},
        {"{ado:Provider=x;Password=geheim;User ID=a}", "{ado:Provider=x;Password=***;User ID=a}..."},
        {"{ado:PWD=abc,def}", "{ado:PWD=***,def}..."},
        {"{ado:x;user_password=abc}", "{ado:x;user_password=***}..."},
        {"{CONNECT:host,geheim,x}", "{CONNECT:host,***,x}..."},
        {"{connect:host}", "{connect:host}..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacroMonitorTokenLine(QString::fromUtf8(c.token)), QString::fromUtf8(c.line)) << c.token;

    // As comma text a quoted comma before the secret parameter does not move the mask.
    CsvParamMode = true;
    // "a,b" in quotes is the first parameter, so "geheim" is the second and gets masked. Counting
    // bare commas would have hidden b" and shown the password.
    const QString csvLine = MacroMonitorTokenLine(QStringLiteral("{connect:\"a,b\",geheim,x}"));
    // Reset before the check, since the mode is global and would reach the following tests.
    CsvParamMode = false;
    EXPECT_EQ(csvLine, QStringLiteral("{connect:\"a,b\",***,x}..."));
}

TEST_F(MacroInterpreter, CommandNamesAreBoundOnce)
{
    EXPECT_THROW(RegisterMacroCommands({{QStringLiteral("doc"), [](TMacroToken&) {}}}), EZeError);
    // "exit" is not among the test commands, so this shows that the interpreter's own names are
    // taken as well.
    EXPECT_THROW(RegisterMacroCommands({{QStringLiteral("exit"), [](TMacroToken&) {}}}), EZeError);
    // Twice in one family's rows: the error, and neither row is bound.
    EXPECT_EQ(test::errorOf([] {
                  RegisterMacroCommands({{QStringLiteral("neu"), [](TMacroToken&) {}},
                                         {QStringLiteral("neu"), [](TMacroToken&) {}}});
              }),
              QStringLiteral("Der Makro-Befehl \"neu\" ist doppelt vergeben."));
    // A family is bound as a whole or not at all, so a clash halfway leaves no stray command
    // behind. The next line shows that earlier bindings survive the refusal.
    EXPECT_EQ(FindMacroCommand(QStringLiteral("neu")), nullptr);
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{doc:1}")), QStringLiteral("D(1)"));
}

TEST_F(MacroInterpreter, IniValuesOfTheCommonFilesFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The third argument is the common folder, with its closing slash; a bare file name such as
    // m.ini is placed there.
    test::ScopedMacroConfiguration config(false, false, dir.path() + u'/');
    const QString section = QStringLiteral("Werte");
    // A missing file gives an empty value, not the default. The default applies only when the file
    // exists and lacks the key, as the read of "andere" shows.
    EXPECT_EQ(ReadMacroIniValue(QStringLiteral("m.ini"), section, QStringLiteral("k"), QStringLiteral("def")), QString());
    WriteMacroIniValue(QStringLiteral("m.ini"), section, QStringLiteral("k"), QStringLiteral("Größe"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("m.ini"))));
    EXPECT_EQ(ReadMacroIniValue(QStringLiteral("m.ini"), section, QStringLiteral("k"), QStringLiteral("def")),
              QStringLiteral("Größe"));
    EXPECT_EQ(ReadMacroIniValue(QStringLiteral("m.ini"), section, QStringLiteral("andere"), QStringLiteral("def")),
              QStringLiteral("def"));
    // A name with a folder is taken as it stands.
    const QString other = dir.filePath(QStringLiteral("sub.ini"));
    WriteMacroIniValue(other, section, QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(ReadMacroIniValue(other, section, QStringLiteral("k"), {}), QStringLiteral("v"));
    // Without a file name the value could be kept nowhere.
    EXPECT_EQ(test::errorOf([&] { WriteMacroIniValue(QString(), section, QStringLiteral("k"), QStringLiteral("v")); }),
              QStringLiteral("Makro: Für die INI-Datei wurde kein Dateiname angegeben."));
}

TEST(MacroInterpreterHooks, InstalledHooksReachTheInterpreter)
{
    // Installing the interpreter replaces hooks shared by the whole program, so these three points
    // are put back when the test ends.
    test::RestoreInstallPoints restore({"MacroLineExpander", "MacroLinesPreparer", "InfoLogLineHook"});
    test::ScopedMacroCommands commands(testCommands());
    InstallMacroInterpreter();
    // The zv:: prefix matters: unqualified, the name would resolve to the interpreter's own
    // function in this namespace and bypass the hook under test.
    EXPECT_EQ(zv::ExecuteZeMacroLine(QStringLiteral("{doc:{self}}")), QStringLiteral("D(X)"));
    QStringList lines{QStringLiteral("# Kommentar"), QStringLiteral("{if:false}weg{endif}bleibt")};
    zv::PrepareMacroLines(lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("bleibt")});
    // One value each: the lower folders' names are the interpreter's state.
    EXPECT_EQ(&MacroAborted, &MacroFailed);
    EXPECT_EQ(&DdeTargetAlreadyRunning, &MacroAppAlreadyRunning);
    EXPECT_EQ(&MacroCurrentFile, &MacroCurrFileName);

    // The lower folders' log call reaches an open monitor.
    ShowMacroMonitor();
    // The line is only checked by its ending, as the monitor puts text of its own before it.
    zv::AddInfoLogLine(QStringLiteral("vom Import"));
    const QStringList logged = MacroMonitor()->Lines();
    FreeMacroMonitor();
    // Stops here when nothing was logged, because constLast must not be called on an empty list.
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.constLast().endsWith(QStringLiteral(" vom Import"))) << logged.constLast().toStdString();
}

}  // namespace
}  // namespace zv::zeapi
