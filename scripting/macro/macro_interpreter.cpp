#include "scripting/macro/macro_interpreter.h"

#include <unordered_map>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>

#include "database/adaptable_database.h"
#include "database/application/appl_archive.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "foundation/comma_text.h"
#include "foundation/confirmations.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "scripting/macro/macro_monitor.h"

namespace zv::zeapi {

bool CsvParamMode = false;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

ZV_RESTEXT(rsMacroCommandTwice, "Der Makro-Befehl \"%s\" ist doppelt vergeben.");
ZV_RESTEXT(rsMacroIniNoFileName, "Makro: Für die INI-Datei wurde kein Dateiname angegeben.");

// The command names that run only while the administrator allows dangerous macros.
const char* const kGuardedCommands[] = {
    "AdoOperation",     "AdoSetField",      "CreateKey",  "DeleteFile", "ExecSQL",  "FileSecureTakeOwnership",
    "InifileOperation", "MoveFile",         "RegistryWriteInt", "RegistryWriteStr", "ScriptControl", "SendKey",
    "SetControl",
};

std::unordered_map<QString, TMacroCommand>& commandTable()
{
    static std::unordered_map<QString, TMacroCommand> table;
    return table;
}

TMacroToken* g_currentToken = nullptr;

// Makes the token the current one for the commands' helpers while it runs; a command that
// expands a line of its own interprets further tokens in between.
class CurrentTokenScope {
public:
    explicit CurrentTokenScope(TMacroToken* token) : m_previous(std::exchange(g_currentToken, token)) {}
    ~CurrentTokenScope() { g_currentToken = m_previous; }
    CurrentTokenScope(const CurrentTokenScope&) = delete;
    CurrentTokenScope& operator=(const CurrentTokenScope&) = delete;

private:
    TMacroToken* m_previous;
};

// Command names are lower-cased in the letters A to Z only.
QString asciiLower(QString text)
{
    for (QChar& ch : text) {
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    }
    return text;
}

// Longer tokens are shown as their first 42 characters, ".." and their last character.
QString shortenedToken(const QString& token)
{
    if (token.size() <= 50)
        return token;
    return token.left(42) + QStringLiteral("..") + token.right(1);
}

[[noreturn]] void raiseEndlessLoop(const QString& line)
{
    throw EZeError(LoadResString(rsMacroEndlessLoop) + kCrLf + line);
}

QVariant paramListObject(TMacroToken& token)
{
    return QVariant::fromValue(&token.ParamList);
}

// The parameters as the current mode splits them.
QStringList splitParams(const QString& paramText)
{
    if (CsvParamMode)
        return SplitMacroCsvParams(paramText);
    QStringList list;
    SplitMacroParams(paramText, list);
    return list;
}

}  // namespace

// ---------------------------------------------------------------- errors and tokens

EMacroParamIndex::EMacroParamIndex(int index) : EZeError(SafeFormat(LoadResString(rsMacroParamIndex), {index})) {}

const QString& TMacroToken::Param(int index) const
{
    if (index < 0 || index >= ParamList.size())
        throw EMacroParamIndex(index);
    return ParamList.at(index);
}

void TMacroToken::YieldNothing()
{
    Yielded = true;
    Result.clear();
}

TMacroToken CutMacroToken(const QString& tokenText)
{
    TMacroToken t;
    t.TokenText = tokenText;
    const qsizetype colon = tokenText.indexOf(u':');
    if (colon < 0) {
        t.CommandName = tokenText;
    } else {
        t.CommandName = tokenText.left(colon);
        t.ParamText = tokenText.mid(colon + 1);
    }
    const QString& p = t.ParamText;
    const qsizetype first = p.indexOf(u',');
    if (first >= 0) {
        t.ParamsAfterFirst = p.mid(first + 1);
        const qsizetype second = t.ParamsAfterFirst.indexOf(u',');
        if (second >= 0)
            t.ParamsAfterSecond = t.ParamsAfterFirst.mid(second + 1);
    }
    const qsizetype last = p.lastIndexOf(u',');
    if (last < 1) {
        t.HeadParams = p;
    } else if (p.at(last - 1) == u',') {
        // Parameters ending in ",,x": the doubled comma stands for one comma of the text.
        t.HeadParams = p.left(last) + p.mid(last + 1);
    } else {
        t.HeadParams = p.left(last);
        t.TailParam = p.mid(last + 1);
    }
    return t;
}

// ---------------------------------------------------------------- the command table

void RegisterMacroCommands(const std::vector<TMacroCommand>& rows)
{
    auto& table = commandTable();
    QStringList names;
    for (const TMacroCommand& row : rows) {
        if (table.count(row.Name) || names.contains(row.Name))
            throw EZeError(SafeFormat(LoadResString(rsMacroCommandTwice), {row.Name}));
        names << row.Name;
    }
    for (const TMacroCommand& row : rows)
        table.emplace(row.Name, row);
}

void UnregisterMacroCommands(const QStringList& names)
{
    for (const QString& name : names)
        commandTable().erase(name);
}

const TMacroCommand* FindMacroCommand(const QString& name)
{
    const auto& table = commandTable();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- expansion

QString ExecuteZeMacroLine(const QString& input)
{
    if (input.isEmpty())
        return {};
    QString line = input;
    // Before the innermost token nothing changes and no "}" stands, so each search for the next
    // "}" starts where the last token began.
    qsizetype from = 0;
    int tokens = 0;
    for (;;) {
        const qsizetype close = line.indexOf(u'}', from);
        if (close < 0)
            break;
        const qsizetype open = line.lastIndexOf(u'{', close);
        if (open < 0) {
            line.replace(close, 1, ZIZedVarBraceEnd);
            from = close;
            continue;
        }
        if (tokens == kMaxTokensPerLine)
            raiseEndlessLoop(line);
        ++tokens;
        const QString token = line.mid(open, close - open + 1);
        QString result;
        const bool handled = InterpretMacroToken(token, result);
        if (MacroAborted)
            return {};
        if (handled) {
            // A result that is its own token would leave the line as it was, for ever.
            if (result == token)
                raiseEndlessLoop(line);
            line.replace(open, token.size(), result);
        } else {
            line.replace(close, 1, ZIZedVarBraceEnd);
            line.replace(open, 1, ZIZedVarBraceBegin);
        }
        from = open;
    }
    return RestoreMacroMarkers(line);
}

bool InterpretMacroToken(const QString& token, QString& result)
{
    result.clear();
    if (MacroMonitorActive())
        AddInfoLogLine(MacroMonitorTokenLine(token));
    MacroAborted = false;

    TMacroToken t = CutMacroToken(token.mid(1, token.size() - 2));
    t.Token = token;
    if (!IsMacroCommandAllowed(t.CommandName))
        return true;
    t.CommandName = asciiLower(t.CommandName);
    t.ParamList = splitParams(t.ParamText);
    t.ParamList.prepend(t.CommandName);

    const CurrentTokenScope scope(&t);
    const bool eventScripts = ConfigurationOrDefaults().AllowEventScripting;
    bool handled = true;
    bool afterHookCalled = false;
    try {
        if (eventScripts) {
            const TEventScriptResult before = CallEventScript(
                QStringLiteral("ZeApiBeforeInterpretToken"), {t.CommandName, t.TokenText, paramListObject(t)});
            if (before.CancelAct)
                return true;
        }
        if (const TMacroCommand* command = FindMacroCommand(t.CommandName)) {
            command->Handler(t);
            if (t.Yielded)
                return true;
        } else {
            handled = false;
            t.Result = t.TokenText;
        }
        result = t.Result;
        if (eventScripts) {
            afterHookCalled = true;
            CallEventScript(QStringLiteral("ZeApiAfterInterpretToken"),
                            {t.CommandName, t.TokenText, paramListObject(t), result});
        }
    } catch (const EApiRaiseError&) {
        throw;
    } catch (const std::exception& e) {
        const QString shown = shortenedToken(token);
        QString message = SafeFormat(LoadResString(rsMacroInterpreterError), {shown}) + kCrLf + ErrorMessageOf(e);
        if (dynamic_cast<const EMacroParamIndex*>(&e))
            message += QLatin1Char('\r') + LoadResString(rsMacroParamMissingHint);
        ShowErrorMessage(message, LoadResString(rsMacroErrorTitle), kMacroErrorHelpContext, false,
                         TMsgDlgType::mtError);
        MacroAborted = true;
        handled = true;
        result = t.Result;
        if (eventScripts && !afterHookCalled) {
            try {
                CallEventScript(QStringLiteral("ZeApiAfterInterpretToken"),
                                {t.CommandName, shown, paramListObject(t), result});
            } catch (const EApiRaiseError&) {
                throw;
            } catch (const std::exception&) {
                // The failure was reported once; a failing hook adds nothing to it.
            }
        }
    }
    return handled;
}

bool IsMacroCommandAllowed(const QString& commandName)
{
    if (ConfigurationOrDefaults().AllowDangerousZeAPI)
        return true;
    for (const char* guarded : kGuardedCommands) {
        if (commandName.compare(QLatin1String(guarded), Qt::CaseInsensitive) == 0) {
            ShowMacroFunctionLocked(commandName);
            return false;
        }
    }
    return true;
}

void SplitMacroParams(const QString& paramText, QStringList& list)
{
    list = paramText.split(u',');
}

QStringList SplitMacroCsvParams(const QString& paramText)
{
    return SplitStrictCommaText(paramText, TCommaQuotes::ItemStart);
}

QString RestoreMacroMarkers(const QString& s)
{
    if (!s.contains(u'Z'))
        return s;
    QString out = s;
    out.replace(ZIZedVarBraceBegin, QStringLiteral("{"));
    out.replace(ZIZedVarBraceEnd, QStringLiteral("}"));
    out.replace(ZIZedVarComma, QStringLiteral(","));
    return out;
}

QString EscapeMacroCommas(const QString& s)
{
    QString out = s;
    return out.replace(u',', ZIZedVarComma);
}

QString UnescapeMacroCommas(const QString& s)
{
    QString out = s;
    return out.replace(ZIZedVarComma, QStringLiteral(","));
}

QString MacroDataResult(const QString& text)
{
    QString out = text;
    out.replace(u'{', ZIZedVarBraceBegin);
    out.replace(u'}', ZIZedVarBraceEnd);
    return out;
}

QString MacroMonitorTokenLine(const QString& token)
{
    QString shown = token;
    if (token.size() >= 2) {
        const TMacroToken t = CutMacroToken(token.mid(1, token.size() - 2));
        const TMacroCommand* command = FindMacroCommand(asciiLower(t.CommandName));
        if (command && command->SecretParam > 0) {
            // The parameter counts as the command will read it, so in comma-text mode a quoted
            // comma before it does not shift the mask.
            QStringList params = splitParams(t.ParamText);
            if (command->SecretParam <= params.size()) {
                params[command->SecretParam - 1] = QStringLiteral("***");
                const QString shownParams = CsvParamMode ? JoinCommaText(params) : params.join(u',');
                shown = u'{' + t.CommandName + u':' + shownParams + u'}';
            }
        }
    }
    // Connection texts hand their passwords to commands: the monitor never shows them.
    static const QRegularExpression passwords(QStringLiteral("((?:user_password|password|pwd)=)[^;,}]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    shown.replace(passwords, QStringLiteral("\\1***"));
    return shown + QStringLiteral("...");
}

// ---------------------------------------------------------------- helpers of the commands

TMacroToken* CurrentMacroToken()
{
    return g_currentToken;
}

QString MacroParam(int index, const QString& def)
{
    const TMacroToken* t = g_currentToken;
    if (!t || index < 0 || index >= t->ParamList.size())
        return def;
    return t->ParamList.at(index);
}

void SetMacroParam(int index, const QString& value)
{
    TMacroToken* t = g_currentToken;
    if (!t || index < 0)
        return;
    while (t->ParamList.size() < index + 1)
        t->ParamList << QString();
    t->ParamList[index] = value;
}

QString MacroFileParam(const QString& s)
{
    if (!s.isEmpty())
        return RestoreMacroMarkers(s);
    TDModul* module = DModul();
    IModuleArchive* archive = module ? module->DocArchive() : nullptr;
    return archive ? archive->ApplArchive().CurrentDocFileName() : QString();
}

bool IsTrueText(const QString& s)
{
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString MacroCommonFileName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'/'))
        return fileName;
    return ConfigurationOrDefaults().CommonFilesPath + fileName;
}

QString ReadMacroIniValue(const QString& fileName, const QString& section, const QString& key, const QString& def)
{
    const QString path = MacroCommonFileName(fileName);
    if (!QFileInfo(path).isFile())
        return {};
    const TMemIniFile ini(path);
    return ini.ReadString(section, key, def);
}

void WriteMacroIniValue(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    // The INI class keeps a file without name in memory only: the value would be lost unseen.
    if (fileName.isEmpty())
        throw EZeError(LoadResString(rsMacroIniNoFileName));
    TIniFile ini(MacroCommonFileName(fileName));
    ini.WriteString(section, key, value);
}

}  // namespace zv::zeapi
