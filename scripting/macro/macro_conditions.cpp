#include "scripting/macro/macro_conditions.h"

#include <utility>

#include <QFileInfo>

#include "archive/text_file_lines.h"
#include "database/adaptable_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/automation.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"

namespace zv::zeapi {

namespace {

const QString kIncludeToken = QStringLiteral("{includemacrofile:");
const QString kIfToken = QStringLiteral("{if:");
const QString kEndifToken = QStringLiteral("{endif}");

bool isCommentLine(const QString& line)
{
    for (const QChar ch : line) {
        if (ch == u' ' || ch == u'\t')
            continue;
        return ch == u'#';
    }
    return false;
}

QString includeKey(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void prepareLines(QStringList& lines, QStringList& chain)
{
    AddInfoLogLine(LoadResString(rsMacroPreparing));
    AddInfoLogLine(LoadResString(rsMacroRemovingComments));

    int includes = 0;
    bool blocks = false;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines.at(i);
        if (line.isEmpty() || isCommentLine(line)) {
            lines.removeAt(i);
            continue;
        }
        if (line.contains(kIncludeToken, Qt::CaseInsensitive))
            ++includes;
        if (line.contains(kIfToken, Qt::CaseInsensitive))
            blocks = true;
    }

    for (int n = 0; n < includes; ++n) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(kIncludeToken, Qt::CaseInsensitive)) {
                at = i;
                break;
            }
        }
        if (at < 0)
            break;
        AddInfoLogLine(LoadResString(rsMacroIncludeFile) + lines.at(at));
        const QString fileName = ExecuteZeMacroLine(lines.at(at).trimmed());
        const QString key = includeKey(fileName);
        if (chain.contains(key) || chain.size() >= kMaxIncludeDepth)
            throw EZeError(SafeFormat(LoadResString(rsMacroRecursiveInclude), {fileName}));
        QStringList included = ReadAnsiTextLines(fileName);
        chain << key;
        prepareLines(included, chain);
        chain.removeLast();
        lines.removeAt(at);
        for (qsizetype k = 0; k < included.size(); ++k)
            lines.insert(at + k, included.at(k));
    }

    if (!blocks)
        return;
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    for (;;) {
        const qsizetype at = text.indexOf(kIfToken, 0, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const QString before = text.left(at);
        QString rest = text.mid(at);
        const qsizetype close = rest.indexOf(u'}');
        const QString condition = close < 0 ? QString() : rest.mid(4, close - 4);
        if (EvaluateMacroCondition(condition)) {
            AddInfoLogLine(LoadResString(rsMacroConditionMet) + condition);
            rest.remove(0, close + 1);
            const qsizetype endif = rest.indexOf(kEndifToken, 0, Qt::CaseInsensitive);
            if (endif >= 0)
                rest.remove(endif, kEndifToken.size());
        } else {
            AddInfoLogLine(LoadResString(rsMacroConditionNotMet) + condition);
            const qsizetype endif = rest.indexOf(kEndifToken, 0, Qt::CaseInsensitive);
            if (endif < 0)
                throw EZeError(SafeFormat(LoadResString(rsMacroEndifMissing), {condition}));
            rest.remove(0, endif + kEndifToken.size());
        }
        text = before + rest;
    }
    lines = SplitTextLines(text);
}

QChar folded(QChar ch)
{
    return ch.toCaseFolded();
}

// Whether `ch` is in the set of mask[from..] ("[...]"); `end` receives the position after "]".
// False with end -1 when the set is not closed.
bool inSet(QChar ch, const QString& mask, qsizetype from, qsizetype& end)
{
    const QChar c = folded(ch);
    bool found = false;
    qsizetype i = from;
    while (i < mask.size() && mask.at(i) != u']') {
        const QChar low = folded(mask.at(i));
        if (i + 2 < mask.size() && mask.at(i + 1) == u'-' && mask.at(i + 2) != u']') {
            const QChar high = folded(mask.at(i + 2));
            if (c >= low && c <= high)
                found = true;
            i += 3;
            continue;
        }
        if (c == low)
            found = true;
        ++i;
    }
    if (i >= mask.size()) {
        end = -1;
        return false;
    }
    end = i + 1;
    return found;
}

bool currentArchiveHasTable(const QString& table)
{
    TDModul* module = DModul();
    IModuleArchive* archive = module ? module->DocArchive() : nullptr;
    return archive && archive->Database().TableExists(table);
}

}  // namespace

void PrepareMacroLines(QStringList& lines)
{
    // A failing preparation leaves the caller's lines as they were.
    QStringList work = lines;
    QStringList chain;
    prepareLines(work, chain);
    lines = std::move(work);
}

bool MatchesMacroMask(const QString& text, const QString& mask)
{
    // Every mask element but "*" takes exactly one character, so on a mismatch it is enough to
    // let the last "*" take one character more: the work stays within text times mask, however
    // many stars the mask holds.
    qsizetype t = 0;
    qsizetype m = 0;
    qsizetype afterStar = -1;  // mask position after the last "*" met
    qsizetype starText = 0;    // text position that "*" was first tried against
    while (t < text.size()) {
        if (m < mask.size()) {
            const QChar mc = mask.at(m);
            if (mc == u'*') {
                afterStar = ++m;
                starText = t;
                continue;
            }
            qsizetype next = -1;
            if (mc == u'[') {
                qsizetype end = 0;
                const bool hit = inSet(text.at(t), mask, m + 1, end);
                if (end >= 0)
                    next = hit ? end : -1;
                else if (folded(text.at(t)) == folded(mc))  // an open "[" without "]" is a plain character
                    next = m + 1;
            } else if (mc == u'?' || folded(text.at(t)) == folded(mc)) {
                next = m + 1;
            }
            if (next >= 0) {
                ++t;
                m = next;
                continue;
            }
        }
        if (afterStar < 0)
            return false;
        m = afterStar;
        t = ++starText;
    }
    while (m < mask.size() && mask.at(m) == u'*')
        ++m;
    return m == mask.size();
}

bool EvaluateMacroCondition(const QString& condition)
{
    QString c = condition;
    QString name;
    QString argument;
    bool hasArgument = false;
    const qsizetype comma = c.indexOf(u',');
    if (comma >= 0) {
        name = c.left(comma).toLower();
        argument = c.mid(comma + 1);
        hasArgument = true;
    } else {
        name = c.toLower();
    }
    bool negate = false;
    if (name.startsWith(QLatin1String("not "))) {
        negate = true;
        name.remove(0, 4);
        c.remove(0, 4);
    }
    name = name.trimmed();

    bool result = false;
    if (name == QLatin1String("alreadyrunning")) {
        result = DdeTargetAlreadyRunning;
    } else if (name == QLatin1String("fileexists")) {
        const QString fileName = hasArgument ? argument : MacroCurrentFile;
        // A folder of the name, or one that matches the mask, is no file.
        result = !fileName.isEmpty() && QFileInfo(fileName).isFile();
        if (!result && HasWildcards(fileName)) {
            QStringList files;
            ListFiles(fileName, faAnyFileNoFolders, files, false);
            result = !files.isEmpty();
        }
    } else if (name == QLatin1String("doctableexists")) {
        result = currentArchiveHasTable(argument);
    } else if (name == QLatin1String("messagedlg")) {
        result = ConfirmMessageBox(QStringLiteral("Zevara"), argument);
    } else if (const qsizetype eq = c.indexOf(u'='); eq >= 0) {
        result = SameTextLocale(c.left(eq), c.mid(eq + 1));
    } else if (const qsizetype like = c.indexOf(QLatin1String(" like ")); like >= 0) {
        result = MatchesMacroMask(c.left(like), c.mid(like + 6));
    } else if (name == QLatin1String("true")) {
        result = true;
    } else if (name == QLatin1String("false")) {
        result = false;
    } else {
        throw EZeError(SafeFormat(LoadResString(rsMacroUnknownCondition), {name}));
    }
    return negate ? !result : result;
}

bool EvaluateMacroComparison(const QString& text, TDataSet* dataSet)
{
    static const QString operators[] = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">")};
    const QString* op = nullptr;
    qsizetype at = -1;
    for (const QString& candidate : operators) {
        at = text.indexOf(candidate);
        if (at >= 0) {
            op = &candidate;
            break;
        }
    }
    if (!op)
        throw EZeError(LoadResString(rsMacroInvalidOperator));
    QString left = text.left(at);
    const QString right = text.mid(at + op->size());
    if (dataSet)
        left = dataSet->FieldByName(left).AsString();

    if (*op == QLatin1String("<"))
        return StrToInt(left) < StrToInt(right);
    if (*op == QLatin1String(">"))
        return StrToInt(left) > StrToInt(right);

    bool equal = HasWildcards(right) ? MatchesMacroMask(left, right) : SameTextLocale(left, right);
    if (!equal && left.compare(QLatin1String("IsAutoFileName"), Qt::CaseInsensitive) == 0)
        equal = IsAutomaticMarker(right, true);
    return *op == QLatin1String("<>") ? !equal : equal;
}

}  // namespace zv::zeapi
