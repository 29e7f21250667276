/*
 * Cuts an SQL text into tokens in a single forward pass, without building a syntax tree. Each call
 * of Next() skips separators, then tries comment, Firebird quoting, comparison run, single symbol,
 * and last a quoted text or a word. What a call leaves behind steers the later ones: the position,
 * the bracket depth, a pending dot and the current clause, so tokens must be taken in order from
 * one scanner. Words get their kind from a dot beside them, then from the keywords, and otherwise
 * from the clause.
 */
#include "database/sql_scanner.h"

#include <algorithm>
#include <array>

namespace zv {

namespace {

// The clause matters only for kind Clause; the other entries carry None and leave the scanner's
// current clause alone.
struct Keyword {
    const char* word;
    TSqlTokenKind kind;
    TSqlClause clause;
};

// Words with a kind of their own. GROUP, ORDER, FOR and IS count only with the word that
// completes them and are handled apart.
constexpr std::array<Keyword, 13> kKeywords{{
    {"SELECT", TSqlTokenKind::Clause, TSqlClause::Select},
    {"FROM", TSqlTokenKind::Clause, TSqlClause::From},
    {"WHERE", TSqlTokenKind::Clause, TSqlClause::Where},
    {"HAVING", TSqlTokenKind::Clause, TSqlClause::Having},
    {"UNION", TSqlTokenKind::Clause, TSqlClause::Union},
    {"PLAN", TSqlTokenKind::Clause, TSqlClause::Plan},
    {"NULL", TSqlTokenKind::Null, TSqlClause::None},
    {"AND", TSqlTokenKind::And, TSqlClause::None},
    {"OR", TSqlTokenKind::Or, TSqlClause::None},
    {"LIKE", TSqlTokenKind::Like, TSqlClause::None},
    {"ASC", TSqlTokenKind::Asc, TSqlClause::None},
    {"DESC", TSqlTokenKind::Desc, TSqlClause::None},
    {"DISTINCT", TSqlTokenKind::Distinct, TSqlClause::None},
}};

// "$", "#" and "@" keep names such as RDB$RELATIONS or #temp in one piece. ":" is not among them,
// so ":par" arrives as the symbol ":" and the word "par".
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// "!" does not belong here: "!=" comes as the symbol "!" followed by the comparison "=".
bool isCompareChar(QChar c)
{
    return c == u'<' || c == u'=' || c == u'>';
}

bool sameWord(const QString& word, const char* keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

}  // namespace

TSqlScanner::TSqlScanner(const QString& sql, TSqlDialect dialect)
    : m_sql(sql), m_dialect(dialect)
{
}

// Opening brackets are counted here, but closing ones in Next(), because ")" is a token and "(" is
// not.
void TSqlScanner::skipSeparators()
{
    while (m_pos < m_sql.size()) {
        const QChar c = m_sql.at(m_pos);
        if (c == u',')
            m_commaSeen = true;
        else if (c == u'(')
            ++m_depth;
        else if (!c.isSpace())
            return;
        ++m_pos;
    }
}

// Moves only the caller's position, so looking ahead costs nothing when the word does not fit.
// Returns an empty text, which equals no keyword, when something other than a word follows.
QString TSqlScanner::peekWord(qsizetype& pos) const
{
    while (pos < m_sql.size() && m_sql.at(pos).isSpace())
        ++pos;
    const qsizetype start = pos;
    while (pos < m_sql.size() && isWordChar(m_sql.at(pos)))
        ++pos;
    return m_sql.mid(start, pos - start);
}

bool TSqlScanner::readComment(TSqlToken& token)
{
    const QStringView rest = QStringView(m_sql).mid(m_pos);
    if (rest.startsWith(u"/*")) {
        const qsizetype close = m_sql.indexOf(QStringLiteral("*/"), m_pos + 2);
        m_pos = close < 0 ? m_sql.size() : close + 2;
    } else if (rest.startsWith(u"//") || rest.startsWith(u"--") || (m_dialect == TSqlDialect::MySQL && rest.startsWith(u'#'))) {
        // The line break stays outside the token and is skipped as a blank by the next call.
        const qsizetype eol = m_sql.indexOf(u'\n', m_pos);
        m_pos = eol < 0 ? m_sql.size() : eol;
    } else {
        return false;
    }
    token.kind = TSqlTokenKind::Comment;
    token.end = m_pos;
    token.text = m_sql.mid(token.start, token.end - token.start);
    return true;
}

// Expects m_pos on the opening quote and leaves it behind the closing one, or at the end of the
// text when none comes.
void TSqlScanner::readQuoted(TSqlToken& token)
{
    const QChar open = m_sql.at(m_pos);
    const QChar close = open == u'[' ? QChar(u']') : open;
    const bool escapes = m_dialect == TSqlDialect::MySQL && (open == u'\'' || open == u'"');
    ++m_pos;
    while (m_pos < m_sql.size()) {
        const QChar c = m_sql.at(m_pos++);
        // Must come before the test for the closing quote: in MySQL's 'it\'s' the backslash is
        // dropped and the quote after it is taken as text, giving it's. A backslash that is the
        // very last character is kept.
        if (escapes && c == u'\\' && m_pos < m_sql.size()) {
            token.text += m_sql.at(m_pos++);
            continue;
        }
        if (c != close) {
            token.text += c;
            continue;
        }
        // In 'a''b' the second quote finds another one behind it, so one quote is added and
        // reading goes on: a'b. A single one ends the text.
        if (m_pos < m_sql.size() && m_sql.at(m_pos) == close) {
            token.text += close;
            ++m_pos;
            continue;
        }
        break;
    }
    token.quoted = true;
    token.end = m_pos;
    token.kind = TSqlTokenKind::Value;
}

// Firebird's q'<x>...<x>'' text: the character after the quote opens it, and the closing one
// ("(" ")", "[" "]", "{" "}", "<" ">" or the same character) directly before a quote ends it.
bool TSqlScanner::readAlternativeQuoted(TSqlToken& token)
{
    const qsizetype n = m_sql.size();
    const qsizetype p = m_pos;
    if (m_dialect != TSqlDialect::Firebird || p + 2 >= n || (m_sql.at(p) != u'q' && m_sql.at(p) != u'Q') ||
        m_sql.at(p + 1) != u'\'' || (p > 0 && isWordChar(m_sql.at(p - 1))))
        return false;
    const QChar open = m_sql.at(p + 2);
    const QChar close = open == u'(' ? QChar(u')') : open == u'[' ? QChar(u']') : open == u'{' ? QChar(u'}')
                        : open == u'<' ? QChar(u'>') : open;
    qsizetype end = p + 3;
    // In q'[it's]' the quote after "it" has no "]" before it and is passed over; the pair ]' stops
    // the loop, which leaves it's as the text.
    while (end + 1 < n && !(m_sql.at(end) == close && m_sql.at(end + 1) == u'\''))
        ++end;
    token.text = m_sql.mid(p + 3, std::min(end, n) - (p + 3));
    m_pos = std::min(end + 2, n);
    token.quoted = true;
    token.end = m_pos;
    token.kind = TSqlTokenKind::Value;
    return true;
}

void TSqlScanner::readWord(TSqlToken& token)
{
    while (m_pos < m_sql.size() && isWordChar(m_sql.at(m_pos)))
        ++m_pos;
    // A number may carry a decimal point ("1.5"); a name never swallows its dot.
    if (token.start < m_sql.size() && m_sql.at(token.start).isDigit()) {
        // For "1.5" the first loop stops at the dot and this one takes ".5". In "t1.x" the first
        // character is a letter, so the dot is left for Next().
        while (m_pos < m_sql.size() && (isWordChar(m_sql.at(m_pos)) || m_sql.at(m_pos) == u'.'))
            ++m_pos;
        token.kind = TSqlTokenKind::Number;
    }
    token.end = m_pos;
    token.text = m_sql.mid(token.start, token.end - token.start);
}

TSqlToken TSqlScanner::Next()
{
    skipSeparators();
    TSqlToken token;
    token.start = m_pos;
    token.end = m_pos;
    // Taken before a ")" lowers the count: in "(a) b" both "a" and ")" have depth 1, and "b" has
    // 0.
    token.depth = m_depth;
    token.afterComma = m_commaSeen;
    // Cleared at once, so that a comma marks just the one token after it.
    m_commaSeen = false;
    // The dot seen by the previous call counts for this token alone.
    const bool afterDot = m_afterDot;
    m_afterDot = false;
    if (m_pos >= m_sql.size())
        return token;

    const QChar c = m_sql.at(m_pos);
    // Comments go first, since "/" and "-" would otherwise become symbols and MySQL's "#" a word.
    // Firebird's q must be tried before readWord would take it as a name.
    if (readComment(token) || readAlternativeQuoted(token))
        return token;
    if (isCompareChar(c)) {
        while (m_pos < m_sql.size() && isCompareChar(m_sql.at(m_pos)))
            ++m_pos;
        token.kind = TSqlTokenKind::Compare;
        token.end = m_pos;
        token.text = m_sql.mid(token.start, token.end - token.start);
        return token;
    }
    const bool quote = c == u'\'' || c == u'"' || c == u'`' || c == u'[';
    if (!quote && !isWordChar(c)) {
        ++m_pos;
        // A surplus ")" leaves the depth at 0 instead of making it negative.
        if (c == u')' && m_depth > 0)
            --m_depth;
        token.kind = TSqlTokenKind::Symbol;
        token.end = m_pos;
        token.text = c;
        return token;
    }

    if (quote)
        readQuoted(token);
    else
        readWord(token);
    if (token.kind == TSqlTokenKind::Number)
        return token;

    // This test precedes the one for afterDot, so in "a.b.c" both "a" and "b" become table names
    // and only "c" a field name. Names beside a dot never reach the keyword search.
    if (m_pos < m_sql.size() && m_sql.at(m_pos) == u'.') {
        ++m_pos;
        token.dotAfter = true;
        m_afterDot = true;
        token.kind = TSqlTokenKind::TableName;
        return token;
    }
    if (afterDot) {
        token.kind = TSqlTokenKind::FieldName;
        return token;
    }
    // A quoted word is never a keyword and stays a Value, even in a FROM clause.
    if (quote)
        return token;

    // Keywords of two or three words.
    qsizetype pos = m_pos;
    // Works on a copy of the position and moves m_pos only on a match; "ORDER" without "BY" is
    // thus read as a plain word and the next word is not lost.
    const auto complete = [&](const char* second, TSqlTokenKind kind, TSqlClause clause) {
        qsizetype p = pos;
        if (!sameWord(peekWord(p), second))
            return false;
        m_pos = p;
        token.kind = kind;
        token.clause = clause;
        return true;
    };
    bool compound = false;
    if (sameWord(token.text, "GROUP"))
        compound = complete("BY", TSqlTokenKind::Clause, TSqlClause::GroupBy);
    else if (sameWord(token.text, "ORDER"))
        compound = complete("BY", TSqlTokenKind::Clause, TSqlClause::OrderBy);
    else if (sameWord(token.text, "FOR"))
        compound = complete("UPDATE", TSqlTokenKind::Clause, TSqlClause::ForUpdate);
    else if (sameWord(token.text, "IS")) {
        compound = complete("NULL", TSqlTokenKind::IsNull, TSqlClause::None);
        if (!compound) {
            qsizetype p = pos;
            if (sameWord(peekWord(p), "NOT")) {
                // The lambda holds pos by reference, so moving it past NOT makes the next call
                // look for NULL there. If that fails too, m_pos still stands behind IS and NOT
                // comes as the next token.
                pos = p;
                compound = complete("NULL", TSqlTokenKind::IsNotNull, TSqlClause::None);
            }
        }
    }
    if (compound) {
        token.end = m_pos;
        token.text = m_sql.mid(token.start, token.end - token.start);
    } else {
        // The default for words without a keyword entry, so after FROM even JOIN or ON is reported
        // as a table name.
        token.kind = m_clause == TSqlClause::From ? TSqlTokenKind::TableName : TSqlTokenKind::FieldName;
        for (const Keyword& k : kKeywords) {
            if (sameWord(token.text, k.word)) {
                token.kind = k.kind;
                token.clause = k.clause;
                break;
            }
        }
    }
    // Set only after the kind is chosen: the new clause applies from the next word on.
    if (token.kind == TSqlTokenKind::Clause)
        m_clause = token.clause;
    return token;
}

TSqlToken TSqlScanner::NextSignificant()
{
    bool comma = false;
    TSqlToken token = Next();
    while (token.kind == TSqlTokenKind::Comment) {
        comma = comma || token.afterComma;
        token = Next();
    }
    token.afterComma = token.afterComma || comma;
    return token;
}

// Call it directly after reading `first`, as it goes on from the current position. "t.*" gives
// "t.*"; a text ending in "t." gives "t", and `last` is then the End token.
QString TSqlScanner::ReadQualifiedName(const TSqlToken& first, TSqlToken* last)
{
    QString name = first.text;
    TSqlToken token = first;
    while (token.dotAfter) {
        token = Next();
        if (token.kind == TSqlTokenKind::End)
            break;
        name += u'.' + token.text;
    }
    if (last)
        *last = token;
    return name;
}

}  // namespace zv
