/*
 * Finds text by mask or by keyword. A mask is parsed into tokens, and one matcher compares the
 * tokens with a whole candidate: a single text for CaptMaskMatches, or a window moved along the
 * document for Macro_FtiFindMask. Macro_FtiGetKeywordValue uses no masks; it looks for plain
 * keywords and cuts out the text behind them. Both macro functions first hand their text to the
 * developer file helper, which does nothing outside developer mode or off the main thread. No
 * state is kept between calls.
 */
#include "capture/fieldcapture/capture_masks.h"

#include <algorithm>
#include <vector>

#include <QFile>

#include "foundation/addresses.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// One element of a parsed mask.
struct MaskToken {
    enum Kind { Literal, AnyOne, AnyRun, Set } kind = Literal;
    // Used by Literal only.
    QChar ch;
    // Set: single characters and ranges as pairs (first, last).
    std::vector<std::pair<QChar, QChar>> ranges;
    bool negated = false;
};

// Case is folded for ASCII letters alone, so "ä" and "Ä" are different characters to a mask.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The other case of an ASCII letter; any other character as it is.
QChar otherCase(QChar c)
{
    if (c >= u'a' && c <= u'z')
        return QChar(c.unicode() - 32);
    if (c >= u'A' && c <= u'Z')
        return QChar(c.unicode() + 32);
    return c;
}

bool sameChar(QChar a, QChar b)
{
    return a == b || (isAsciiLetter(a) && otherCase(a) == b);
}

bool inSet(const MaskToken& token, QChar c)
{
    const auto contains = [&token](QChar x) {
        return std::any_of(token.ranges.begin(), token.ranges.end(),
                           [x](const auto& r) { return x >= r.first && x <= r.second; });
    };
    // The letter is tried in both cases before the negation applies. "[A-Z]" therefore takes "m",
    // and "[!a-z]" refuses "M".
    const bool found = contains(c) || (isAsciiLetter(c) && contains(otherCase(c)));
    return found != token.negated;
}

// Compares only the first "[" with the first "]". "[ab" and "ab]" raise, as a missing bracket
// gives -1, while "[a][b" passes and leaves its second "[" to parseMask.
void checkBrackets(const QString& mask)
{
    const qsizetype open = mask.indexOf(u'[');
    const qsizetype close = mask.indexOf(u']');
    if (open < 0 && close < 0)
        return;
    if (open < 0 || close < open)
        throw EZeError(SafeFormat(LoadResString(rsCaptMaskError), {mask}));
}

std::vector<MaskToken> parseMask(const QString& mask)
{
    checkBrackets(mask);
    std::vector<MaskToken> tokens;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        MaskToken token;
        const QChar c = mask.at(i);
        if (c == u'*') {
            token.kind = MaskToken::AnyRun;
        } else if (c == u'?') {
            token.kind = MaskToken::AnyOne;
        } else if (c == u'[') {
            // The set ends at the first "]" after the "[", so "]" cannot be a member of a set.
            const qsizetype close = mask.indexOf(u']', i + 1);
            if (close < 0) {
                // After a first pair that is in order, a "[" left open is a character of its own.
                token.ch = c;
                tokens.push_back(std::move(token));
                continue;
            }
            token.kind = MaskToken::Set;
            qsizetype j = i + 1;
            if (j < close && mask.at(j) == u'!') {
                token.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                // A range needs a character on both sides of "-" within the brackets. "[A-Z0-9]"
                // gives the pairs (A,Z) and (0,9); in "[a-]" the "-" is a member of its own. The
                // test for "!" comes first, so that it is not taken as a member.
                if (j + 2 < close && mask.at(j + 1) == u'-') {
                    token.ranges.emplace_back(mask.at(j), mask.at(j + 2));
                    j += 2;
                } else {
                    token.ranges.emplace_back(mask.at(j), mask.at(j));
                }
            }
            // Moves to the "]"; the loop's own step then goes past it.
            i = close;
        } else {
            token.ch = c;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool tokenMatches(const MaskToken& token, QChar c)
{
    switch (token.kind) {
    case MaskToken::Literal:
        return sameChar(token.ch, c);
    case MaskToken::Set:
        return inSet(token, c);
    case MaskToken::AnyOne:
    case MaskToken::AnyRun:
        break;
    }
    // "?" takes any character. "*" is listed only to complete the switch, as matches() handles it
    // before asking here.
    return true;
}

// Every token but "*" takes one character, so the last "*" met is the only point to go back to:
// a later "*" can take whatever an earlier one would have taken. Time: text length times mask
// length at most.
bool matches(const std::vector<MaskToken>& tokens, QStringView text)
{
    size_t t = 0;
    qsizetype p = 0;
    size_t starToken = tokens.size();  // none yet
    qsizetype starText = 0;
    while (p < text.size()) {
        // Must come before tokenMatches, which would let "*" take exactly one character. The "*"
        // starts with an empty run, and its place is noted for going back.
        if (t < tokens.size() && tokens[t].kind == MaskToken::AnyRun) {
            starToken = t++;
            starText = p;
        } else if (t < tokens.size() && tokenMatches(tokens[t], text[p])) {
            ++t;
            ++p;
        } else if (starToken < tokens.size()) {
            // Lets the last "*" take one more character and tries again behind it. For "*ab" on
            // "aab", "b" fails at index 1, so the run grows to one character and "ab" then matches
            // from index 1.
            t = starToken + 1;
            p = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up; only "*" can still match nothing. An empty mask matches an empty text.
    while (t < tokens.size() && tokens[t].kind == MaskToken::AnyRun)
        ++t;
    return t == tokens.size();
}

bool isLetterOrDigit(QChar c)
{
    return c.isLetterOrNumber();
}

// The searched text for the developer, written and opened on the main thread only.
void writeDevTestFile(const QString& fileName, const QString& text)
{
    if (!DevActive || !IsMainThread())
        return;
    const QString path = GetProgramTempDir() + fileName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(toAnsi(text));
    // Closed before it is opened elsewhere, so that the other program sees the complete content.
    file.close();
    OpenAddress(path);
}

}  // namespace

bool CaptMaskMatches(const QString& mask, const QString& text)
{
    return matches(parseMask(mask), text);
}

QString Macro_FtiFindMask(const QString& text, const QString& params, int& foundAtPos, QString& nearText)
{
    foundAtPos = -1;
    nearText.clear();
    const QStringList parts = params.split(u',');
    const auto part = [&parts](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    int start = StrToInt(part(0));
    int end = StrToInt(part(1));
    const bool skipBlanks = part(2).trimmed() == QLatin1String("1");
    const QString word = part(3);
    // The parameters were split at commas, so the rest is joined again to give the mask back its
    // own.
    QString mask = parts.mid(4).join(u',');
    QString prefix;
    const bool wholeWord = word == QLatin1String("1");
    // A word that is neither "0" nor "1" is the prefix mask; an empty one means no prefix.
    if (!wholeWord && word != QLatin1String("0"))
        prefix = word;
    // The window built below holds no blanks, so a blank left in the mask could never match.
    if (skipBlanks) {
        mask.remove(u' ');
        prefix.remove(u' ');
    }
    // Parsed once for all windows, and before the test for an empty text, so a faulty mask raises
    // even then.
    const std::vector<MaskToken> prefixTokens = parseMask(prefix);
    const std::vector<MaskToken> maskTokens = parseMask(mask);

    writeDevTestFile(QStringLiteral("Macro_FtiFindMask-DevTest.txt"), text);

    const qsizetype length = text.size();
    if (start < 1)
        start = 1;
    if (end > length || end <= 0)
        end = int(length);
    if (length == 0 || start > length)
        return {};

    const qsizetype prefixLength = qsizetype(prefixTokens.size());
    // One window character for each token, "*" included. Prefix "Nr" with mask "[0-9][0-9]" makes
    // 2 + 2 = 4.
    const qsizetype windowLength = prefixLength + qsizetype(maskTokens.size());
    if (windowLength == 0)
        return {};
    // Declared outside the loop because the window is only a view into it; the result is copied
    // out before the next round.
    QString gathered;
    for (qsizetype p = start - 1; p < length; ++p) {
        // The window from p; skipped blanks make room for the characters after them.
        QStringView window;
        qsizetype q = p;
        if (skipBlanks) {
            gathered.clear();
            // With a window of 4, "Nr 4 2" is gathered as "Nr42"; the prefix takes "Nr" and "42"
            // is the result. q ends behind the last character read, not at p + 4.
            while (gathered.size() < windowLength && q < length) {
                const QChar c = text.at(q++);
                if (c != u' ')
                    gathered.append(c);
            }
            window = gathered;
        } else {
            q = std::min(length, p + windowLength);
            window = QStringView(text).mid(p, q - p);
        }
        // Later starts have even less text left, so none of them could fill the window.
        if (window.size() < windowLength)
            break;
        bool found = matches(prefixTokens, window.left(prefixLength)) && matches(maskTokens, window.mid(prefixLength));
        if (found && wholeWord) {
            const qsizetype after = p + windowLength;
            // The start and the end of the text count as word borders too.
            found = (p == 0 || !isLetterOrDigit(text.at(p - 1)))
                    && (after >= length || !isLetterOrDigit(text.at(after)));
        }
        if (found) {
            const QString result = window.mid(prefixLength).toString();
            // Points to the start of the window, so a prefix is included in the position though
            // not in the result.
            foundAtPos = int(p + 1);
            const qsizetype nearStart = std::max<qsizetype>(0, p - 30);
            // For a match at index 100 with 2 characters this is 62 characters from index 70;
            // mid() stops at the end of the text.
            nearText = text.mid(nearStart, result.size() + 60);
            return result;
        }
        // Tested after the match, so the window that reaches `end` is still tried and is the last
        // one.
        if (q >= end)
            break;
    }
    return {};
}

QString Macro_FtiGetKeywordValue(const QString& text, const QStringList& cmdTokens)
{
    const auto token = [&cmdTokens](int i) { return i < cmdTokens.size() ? cmdTokens.at(i) : QString(); };
    QStringList keywords;
    // Element 0 is not read. The placeholders are replaced after the split, so
    // "NrZIZedVarPoint.Nummer" gives the keywords "Nr." and "Nummer". Empty parts are skipped,
    // since an empty keyword would be found at position 0.
    for (QString keyword : token(1).split(u'.', Qt::SkipEmptyParts)) {
        keyword.replace(QLatin1String("ZIZedVarPoint"), QLatin1String("."));
        keyword.replace(QLatin1String("ZIZedVarComma"), QLatin1String(","));
        keywords << keyword;
    }
    const int valueLength = StrToInt(token(2));
    // The default holds only when the element is absent; one that is present but empty turns the
    // stop off.
    const bool stopAtLineEnd = cmdTokens.size() <= 3 || token(3) == QLatin1String("1");
    const bool withCase = token(4) == QLatin1String("1");
    QString deleteChars = cmdTokens.mid(5).join(QString());
    // ":" and ";" as elements 5 and 6 make seven elements, so the characters deleted are ":;,".
    if (cmdTokens.size() > 6)
        deleteChars += u',';
    if (deleteChars.contains(u' '))
        deleteChars += u'\t';

    writeDevTestFile(QStringLiteral("Macro_FtiGetKeywordValue-DevTest.txt"), text);

    const Qt::CaseSensitivity cs = withCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString value;
    // The order of the keywords decides, not their position in the text.
    for (const QString& keyword : keywords) {
        const qsizetype at = text.indexOf(keyword, 0, cs);
        if (at < 0)
            continue;
        // The length counts the characters before cleaning: keyword "Nr.", length 6 and ":" to
        // delete turn "Nr.: 4711 vom" into ": 4711" and then "4711". A negative length counts as
        // 0.
        value = text.mid(at + keyword.size(), std::max(0, valueLength));
        break;
    }
    if (stopAtLineEnd) {
        // Cut before the trimming at the end, which would otherwise remove a leading line break
        // and let the next line through. The two cuts together stop at whichever of CR and LF
        // comes first.
        value = value.left(value.indexOf(u'\r') < 0 ? value.size() : value.indexOf(u'\r'));
        value = value.left(value.indexOf(u'\n') < 0 ? value.size() : value.indexOf(u'\n'));
    }
    for (const QChar c : deleteChars)
        value.remove(c);
    return value.trimmed();
}

}  // namespace zv
