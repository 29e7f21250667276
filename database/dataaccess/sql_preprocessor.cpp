/*
 * Turns SQL text into what the drivers take and reads facts out of it. PreprocessSql cuts a script
 * into statements, then an Expander replaces named parameters by "?" and brace escapes by literals
 * of the engine. Both steps ask SqlScanner what is quoted or commented, so they agree on where
 * code lies. ParsePlainSelect works apart from them, on tokens of its own, and takes a simple
 * SELECT to pieces. Literal and date helpers serve the escapes, and parsed selects and parameter
 * names are kept in a cache for each thread.
 */
#include "database/dataaccess/sql_preprocessor.h"

#include <QHash>
#include <QRegularExpression>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/text_memo.h"
#include "foundation/res_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaBadEscape, "Ungültige Escape-Sequenz \"%1\" im SQL-Text.");

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
// Digits and "$" may continue a name but not start it, so ":1" is no parameter.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Walks a SQL text and tells for every position whether it lies in code (outside quoted
// strings, quoted identifiers and comments). The engine decides whether a backslash escapes
// the next character inside a string (MySQL) and whether "#" starts a comment.
class SqlScanner {
public:
    // Holds only a view, so the text must outlive the scanner.
    SqlScanner(QStringView text, TFDEngine engine) : m_text(text), m_engine(engine) {}

    // Length of the quoted string, identifier or comment starting at i; 0 when code starts there.
    qsizetype skipLength(qsizetype i) const
    {
        // Position i must lie inside the text and not within a quoted part, since a closing quote
        // would be taken for an opening one.
        const QChar c = m_text[i];
        const qsizetype n = m_text.size();
        if (c == u'\'' || c == u'"' || c == u'`') {
            qsizetype j = i + 1;
            while (j < n) {
                // In MySQL 'it\'s' is one string. Backticks are left out because a backslash is an
                // ordinary character there. The jump may pass the end, which then counts as
                // unterminated.
                if (m_engine == TFDEngine::MySQL && m_text[j] == u'\\' && c != u'`') {
                    j += 2;
                    continue;
                }
                if (m_text[j] == c) {
                    // A doubled quote stands for itself and does not close: 'a''b' is one string
                    // of length 6.
                    if (j + 1 < n && m_text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    return j + 1 - i;
                }
                ++j;
            }
            // An unterminated quote reaches to the end of the text, so nothing after it is read as
            // code.
            return n - i;
        }
        if ((c == u'-' && i + 1 < n && m_text[i + 1] == u'-') ||
            (c == u'#' && m_engine == TFDEngine::MySQL)) {
            // The line break is not part of the length; it is scanned next, as code.
            qsizetype j = i;
            while (j < n && m_text[j] != u'\n')
                ++j;
            return j - i;
        }
        if (c == u'/' && i + 1 < n && m_text[i + 1] == u'*') {
            const qsizetype end = m_text.indexOf(u"*/", i + 2);
            return (end < 0 ? n : end + 2) - i;
        }
        return 0;
    }

private:
    QStringView m_text;
    TFDEngine m_engine;
};

// A statement whose body holds ";" between BEGIN and END: procedures, triggers, blocks.
bool isBlockStatement(QStringView head)
{
    // Looks only at the opening words: CREATE OR ALTER TRIGGER matches, CREATE TABLE does not. The
    // DEFINER part is MySQL's, EXECUTE BLOCK is Firebird's.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(?:CREATE|RECREATE|ALTER)\\s+(?:OR\\s+(?:ALTER|REPLACE)\\s+)?"
                       "(?:DEFINER\\s*=\\s*\\S+\\s+)?(?:PROCEDURE|TRIGGER|FUNCTION|PACKAGE)"
                       "|EXECUTE\\s+BLOCK)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(head).hasMatch();
}

// Returns views into sql, which must outlive them. The piece after the last semicolon is added
// even when empty, so "A;" gives "A" and "", and callers have to cope with blank pieces.
std::vector<QStringView> splitStatements(QStringView sql, TFDEngine engine)
{
    std::vector<QStringView> out;
    const SqlScanner scanner(sql, engine);
    qsizetype start = 0;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (const qsizetype skip = scanner.skipLength(i)) {
            i += skip;
            continue;
        }
        const QChar c = sql[i];
        // Words are taken whole, so BEGINNING does not count as BEGIN. CASE raises the depth as
        // well because it is also closed by END.
        if (isIdentStart(c) && (i == 0 || !isIdentChar(sql[i - 1]))) {
            qsizetype j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QStringView word = sql.mid(i, j - i);
            if (word.compare(u"BEGIN", Qt::CaseInsensitive) == 0 ||
                word.compare(u"CASE", Qt::CaseInsensitive) == 0)
                ++depth;
            else if (word.compare(u"END", Qt::CaseInsensitive) == 0 && depth > 0)
                --depth;
            i = j;
            continue;
        }
        // Inside a trigger, "BEGIN UPDATE t SET a = 1; END;" keeps its first semicolon at depth 1
        // and is cut at the second, at depth 0. A plain "BEGIN;" that starts a transaction also
        // has depth 1 but is no block statement, so it is cut at once.
        if (c == u';' && (depth == 0 || !isBlockStatement(sql.mid(start, i - start)))) {
            out.push_back(sql.mid(start, i - start));
            start = i + 1;
            // The BEGIN of a transaction has no END in its own statement; its depth must not carry
            // over into the next one.
            depth = 0;
        }
        ++i;
    }
    out.push_back(sql.mid(start));
    return out;
}

QString quotedOrPlain(QStringView content)
{
    // Makes 'abc' and abc the same. The size test keeps a single quote character from counting as
    // both ends.
    QString s = content.trimmed().toString();
    if (s.size() >= 2 && s.front() == u'\'' && s.back() == u'\'')
        s = s.mid(1, s.size() - 2);
    return s;
}

// Appends to the statement it is given and keeps no state but the engine. It can therefore call
// itself for nested content, and one object serves many statements.
class Expander {
public:
    Expander(TFDEngine engine) : m_engine(engine) {}

    void expand(QStringView text, TSqlStatement& st)
    {
        const SqlScanner scanner(text, m_engine);
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            if (const qsizetype skip = scanner.skipLength(i)) {
                // Comments are dropped: some drivers look for markers in them.
                const QChar c = text[i];
                // Since skipLength found something here, these characters can only begin a
                // comment; the remaining cases are quotes, which are copied whole, so ":x" in a
                // string stays text.
                const bool comment = c == u'-' || c == u'/' || c == u'#';
                st.text += comment ? QStringView(u" ") : text.mid(i, skip);
                if (comment && text.mid(i, skip).endsWith(u'\n'))
                    st.text += u'\n';
                i += skip;
                continue;
            }
            const QChar c = text[i];
            // Both colons of a cast such as a::int are copied together, otherwise the second one
            // would start a parameter named int.
            if (c == u':' && i + 1 < n && text[i + 1] == u':') {
                st.text += u"::";
                i += 2;
                continue;
            }
            // A colon directly after a name or digit, as in a:b, is copied as it stands.
            if (c == u':' && i + 1 < n && isIdentStart(text[i + 1]) &&
                (i == 0 || !isIdentChar(text[i - 1]))) {
                qsizetype j = i + 1;
                while (j < n && isIdentChar(text[j]))
                    ++j;
                // A name is added for each occurrence, so ":id ... :id" gives two "?" and two
                // entries, and the entry at a position belongs to the marker at that position.
                st.paramNames << text.mid(i + 1, j - i - 1).toString();
                st.text += u'?';
                i = j;
                continue;
            }
            if (c == u'{') {
                const qsizetype end = matchingBrace(text, i, isTextEscape(text.mid(i + 1)));
                // When the braces are unclosed or hold no known escape, only "{" is copied and
                // scanning goes on behind it, so parameters inside are still found.
                if (end > 0 && expandEscape(text.mid(i, end - i + 1), st)) {
                    i = end + 1;
                    continue;
                }
            }
            st.text += c;
            ++i;
        }
    }

private:
    // True for "{s text}": its text is taken as it stands, quotes included.
    static bool isTextEscape(QStringView rest)
    {
        // The blank after the letter is required, so a longer word starting with s is not taken
        // for this escape.
        const QStringView t = rest.trimmed();
        return t.size() > 1 && (t[0] == u's' || t[0] == u'S') && t[1].isSpace();
    }

    // Returns the position of the brace that closes the one at open, counting nested pairs, or -1.
    // With raw set, quotes mean nothing: the apostrophe in {s it's} would otherwise open a string
    // that swallows the closing brace.
    qsizetype matchingBrace(QStringView text, qsizetype open, bool raw) const
    {
        const SqlScanner scanner(text, m_engine);
        int depth = 0;
        for (qsizetype i = open; i < text.size(); ++i) {
            if (const qsizetype skip = raw ? 0 : scanner.skipLength(i)) {
                // One less than the length, because the loop adds the last step itself.
                i += skip - 1;
                continue;
            }
            if (text[i] == u'{')
                ++depth;
            else if (text[i] == u'}' && --depth == 0)
                return i;
        }
        return -1;
    }

    [[noreturn]] void bad(QStringView escape) const
    {
        throw EDatabaseError(LoadResString(rsDaBadEscape).arg(escape.toString()));
    }

    // Expands one escape "{kind content}"; false when the braces hold no escape of ours.
    bool expandEscape(QStringView escape, TSqlStatement& st)
    {
        const QStringView inner = escape.mid(1, escape.size() - 2);
        qsizetype k = 0;
        while (k < inner.size() && inner[k].isSpace())
            ++k;
        qsizetype w = k;
        while (w < inner.size() && inner[w].isLetter())
            ++w;
        // The kind is the run of letters only, in any case. For {ucase(x)} it ends at the bracket,
        // and the content is "(x)".
        const QString kind = inner.mid(k, w - k).toString().toLower();
        const QStringView content = inner.mid(w);
        if (kind == u"d" || kind == u"dt") {
            const QString v = quotedOrPlain(content);
            QDateTime dt = ParseSqlDateTime(v);
            // A "d" must be exactly the ten characters of a date. A "dt" may leave out the time,
            // which then is midnight.
            if (!dt.isValid() || (kind == u"d" && v.size() != 10))
                bad(escape);
            st.text += SqlDateTimeLiteral(dt, kind == u"d", m_engine);
            return true;
        }
        if (kind == u"s") {
            QStringView v = content;
            if (!v.isEmpty() && v.front().isSpace())
                v = v.mid(1);
            // Blanks at both ends are lost, and the content is not expanded further. {s it's}
            // gives 'it''s'.
            st.text += SqlStringLiteral(v.trimmed().toString(), m_engine);
            return true;
        }
        if (kind == u"id") {
            const QUuid guid(quotedOrPlain(content));
            // QUuid is null both for unreadable text and for the GUID of zeros. The second is let
            // through by counting: 32 zeros must be left once braces and hyphens are gone.
            if (guid.isNull() && quotedOrPlain(content).remove(u'{').remove(u'}').remove(u'-')
                                         .count(u'0') != 32)
                bad(escape);
            st.text += SqlGuidLiteral(guid, m_engine);
            return true;
        }
        if (kind == u"lcase" || kind == u"ucase") {
            const QStringView args = content.trimmed();
            if (!args.startsWith(u'(') || !args.endsWith(u')'))
                bad(escape);
            st.text += kind == u"lcase" ? u"LOWER(" : u"UPPER(";
            // The argument is expanded into the same statement, so {ucase(:name)} gives UPPER(?)
            // with "name" added in its turn, and escapes may be nested.
            expand(args.mid(1, args.size() - 2), st);
            st.text += u')';
            return true;
        }
        // Nothing has been added to st on this path, so the caller can copy the brace as ordinary
        // text.
        return false;
    }

    TFDEngine m_engine;
};

// Does no checking: both characters must have passed allDigits.
int twoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// True for n = 0, which ParseSqlDateTime relies on for a fraction with a point but no digits.
bool allDigits(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

}  // namespace

std::vector<TSqlStatement> PreprocessSql(const QString& sql, TFDEngine engine)
{
    std::vector<TSqlStatement> out;
    Expander expander(engine);
    for (QStringView part : splitStatements(sql, engine)) {
        // Drops the empty pieces that splitting leaves, so "A;;B" gives two statements.
        if (part.trimmed().isEmpty())
            continue;
        TSqlStatement st;
        st.text.reserve(part.size());
        expander.expand(part, st);
        out.push_back(std::move(st));
    }
    return out;
}

QString SingleSelectTable(const QString& sql)
{
    // The name must be followed by the end or one of the listed clauses. "SELECT a FROM s.t WHERE
    // b = 1" gives "s.t", while "SELECT a FROM t1, t2" gives an empty text. The dot option lets
    // the column list span several lines.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s.*?\\sFROM\\s+([A-Za-z_][\\w$]*(?:\\.[A-Za-z_][\\w$]*)?)\\s*"
                       "(?:$|;|WHERE\\b|ORDER\\b|GROUP\\b|FOR\\b|WITH\\b|LIMIT\\b|ROWS\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

// A token of a SQLite text at the level of clauses: words (keywords and names, quoted names
// unquoted), numbers, texts in quotes and single characters; comments are left out.
struct SelectToken {
    // Quoted names are kept apart from words so that a column called "order" is not mistaken for
    // the keyword.
    enum Kind { Word, Name, Number, Text, Char } kind;
    QString text;
    qsizetype at;     // position in the statement
    int depth;        // brackets open before it
};

// Follows SQLite's quoting, which also allows [name]. Quoted texts lose their quotes, but "at"
// still points at the opening one, so clauses can be cut from the original text.
std::vector<SelectToken> selectTokens(const QString& sql)
{
    std::vector<SelectToken> out;
    const qsizetype n = sql.size();
    int depth = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString content;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    // A doubled quote adds one quote to the content. Square brackets have no such
                    // form, so the first "]" closes.
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        content += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                content += sql[j];
            }
            out.push_back({c == u'\'' ? SelectToken::Text : SelectToken::Name, content, i, depth});
            // For an unterminated quote this lands past the end, which ends the loop.
            i = j + 1;
            continue;
        }
        if (isIdentStart(c) || c.isDigit()) {
            qsizetype j = i;
            // A dot belongs to a number but not to a word: 1.5 is one token, a.b is three.
            while (j < n && (isIdentChar(sql[j]) || (c.isDigit() && sql[j] == u'.')))
                ++j;
            out.push_back({c.isDigit() ? SelectToken::Number : SelectToken::Word, sql.mid(i, j - i), i, depth});
            i = j;
            continue;
        }
        // Lowered before the token is added and raised after an opening one, so both brackets
        // carry the outer depth. In f(a) only the a has depth 1.
        if (c == u')')
            --depth;
        out.push_back({SelectToken::Char, QString(c), i, depth});
        if (c == u'(')
            ++depth;
        ++i;
    }
    return out;
}

bool isWord(const SelectToken& t, const char* word)
{
    return t.kind == SelectToken::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPlainName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

}  // namespace

namespace {

// Each early return leaves ok at its default while table or order may already be filled, so a
// caller has to test ok before using the rest.
TPlainSelect parsePlainSelect(const QString& text)
{
    TPlainSelect out;
    QString sql = text.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    const std::vector<SelectToken> t = selectTokens(sql);
    if (t.empty() || !isWord(t[0], "SELECT") || (t.size() > 1 && isWord(t[1], "DISTINCT")))
        return out;
    // The clauses at the top level.
    qsizetype from = -1, where = -1, order = -1;
    // From here on from, where and order are token indexes, not text positions. Words inside
    // brackets are passed over, so the clauses of a subquery do not count.
    for (size_t i = 1; i < t.size(); ++i) {
        const SelectToken& k = t[i];
        if (k.depth != 0 || k.kind != SelectToken::Word)
            continue;
        if (isWord(k, "GROUP") || isWord(k, "HAVING") || isWord(k, "LIMIT") || isWord(k, "UNION") ||
            isWord(k, "INTERSECT") || isWord(k, "EXCEPT") || isWord(k, "WINDOW") || isWord(k, "JOIN"))
            return out;
        if (isWord(k, "FROM") && from < 0)
            from = static_cast<qsizetype>(i);
        else if (isWord(k, "WHERE") && from >= 0 && where < 0 && order < 0)
            where = static_cast<qsizetype>(i);
        else if (isWord(k, "ORDER") && from >= 0 && order < 0)
            order = static_cast<qsizetype>(i);
    }
    if (from < 0)
        return out;
    const qsizetype fromEnd = where >= 0 ? where : order >= 0 ? order : static_cast<qsizetype>(t.size());
    // FROM <name> [. <name>] [[AS] <alias>]
    std::vector<const SelectToken*> f;
    for (qsizetype i = from + 1; i < fromEnd; ++i)
        f.push_back(&t[static_cast<size_t>(i)]);
    const auto isName = [](const SelectToken* k) { return k->kind == SelectToken::Word || k->kind == SelectToken::Name; };
    size_t p = 0;
    // An empty FROM or a subquery in brackets ends here.
    if (p >= f.size() || !isName(f[p]))
        return out;
    out.table = f[p++]->text;
    if (p + 1 < f.size() && f[p]->kind == SelectToken::Char && f[p]->text == u"." && isName(f[p + 1])) {
        out.table += u'.' + f[p + 1]->text;
        p += 2;
    }
    if (p < f.size() && isWord(*f[p], "AS"))
        ++p;
    // INDEXED and NOT begin an index hint, not an alias. They are left standing, so the next test
    // refuses the select.
    if (p < f.size() && isName(f[p]) && !isWord(*f[p], "INDEXED") && !isWord(*f[p], "NOT"))
        ++p;
    // Anything left over, such as a comma and a second table, means that this is not a select from
    // one table.
    if (p != f.size())
        return out;
    // ORDER BY <column> [COLLATE <name>] [ASC|DESC], ...
    if (order >= 0) {
        size_t i = static_cast<size_t>(order) + 1;
        if (i >= t.size() || !isWord(t[i], "BY"))
            return out;
        ++i;
        while (true) {
            TPlainSelect::Order term;
            // Sorting by a number is refused here. For lower(a) the word passes as a column, but
            // the bracket behind it fails the comma test below.
            if (i >= t.size() || !(t[i].kind == SelectToken::Word || t[i].kind == SelectToken::Name))
                return out;
            term.column = t[i++].text;
            // A qualified name: the column is its last part.
            while (i + 1 < t.size() && t[i].kind == SelectToken::Char && t[i].text == u"." &&
                   (t[i + 1].kind == SelectToken::Word || t[i + 1].kind == SelectToken::Name)) {
                term.column = t[i + 1].text;
                i += 2;
            }
            // The term "t.a COLLATE NOCASE DESC" ends as column a, collation NOCASE, descending.
            if (i < t.size() && isWord(t[i], "COLLATE")) {
                if (i + 1 >= t.size() || !isPlainName(t[i + 1].text))
                    return out;
                term.collation = t[i + 1].text;
                i += 2;
            }
            if (i < t.size() && (isWord(t[i], "ASC") || isWord(t[i], "DESC"))) {
                term.descending = isWord(t[i], "DESC");
                ++i;
            }
            out.order.push_back(term);
            if (i == t.size())
                break;
            // Only a comma may follow a term, so additions like NULLS FIRST refuse the select.
            // After a trailing comma the test at the top of the loop does so.
            if (t[i].kind != SelectToken::Char || t[i].text != u",")
                return out;
            ++i;
        }
    }
    // Maps a token index to its place in the text; the index behind the last token stands for the
    // end of the text.
    const auto at = [&t, &sql](qsizetype i) { return i < static_cast<qsizetype>(t.size()) ? t[static_cast<size_t>(i)].at : sql.size(); };
    // The list keeps the word SELECT and from keeps the word FROM, but where loses its keyword,
    // five letters long. "SELECT a FROM t WHERE b = 1 ORDER BY a" gives "SELECT a ", "FROM t " and
    // "b = 1".
    out.list = sql.left(at(from));
    out.from = sql.mid(at(from), at(fromEnd) - at(from));
    if (where >= 0) {
        const qsizetype start = at(where) + 5;
        out.where = sql.mid(start, at(order >= 0 ? order : static_cast<qsizetype>(t.size())) - start).trimmed();
    }
    out.ok = true;
    return out;
}

}  // namespace

TPlainSelect ParsePlainSelect(const QString& text)
{
    // Each on-demand open of a select parses it: the texts a program opens repeat.
    thread_local QHash<QString, TPlainSelect> cache;
    return da::MemoByText(cache, text, [&] { return parsePlainSelect(text); });
}

namespace {

// Only the names are used and the expanded text is dropped. A malformed escape raises
// EDatabaseError here just as it does in PreprocessSql.
QStringList sqlParamNames(const QString& sql)
{
    QStringList names;
    Expander expander(TFDEngine::SQLite);
    TSqlStatement st;
    for (QStringView part : splitStatements(sql, TFDEngine::SQLite))
        expander.expand(part, st);
    for (const QString& n : std::as_const(st.paramNames)) {
        // Names differing only in case are one parameter, and the first spelling stays: ":Id, :ID,
        // :x" gives Id and x.
        bool seen = false;
        for (const QString& m : std::as_const(names))
            seen = seen || m.compare(n, Qt::CaseInsensitive) == 0;
        if (!seen)
            names << n;
    }
    return names;
}

}  // namespace

QStringList SqlParamNames(const QString& sql)
{
    // Setting a query's text reads its parameters; the texts a program sets repeat.
    thread_local QHash<QString, QStringList> cache;
    return da::MemoByText(cache, sql, [&] { return sqlParamNames(sql); });
}

QString SqlStringLiteral(const QString& text, TFDEngine engine)
{
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    // MySQL reads a backslash in a string as an escape, so it is doubled there; for the other
    // engines it stays single.
    if (engine == TFDEngine::MySQL)
        s.replace(u'\\', QStringLiteral("\\\\"));
    return u'\'' + s + u'\'';
}

QString SqlDateTimeLiteral(const QDateTime& value, bool dateOnly, TFDEngine engine)
{
    const QDate d = value.date();
    const QTime t = dateOnly ? QTime(0, 0) : value.time();
    switch (engine) {
    case TFDEngine::SQLite:
        // Written with time and milliseconds even for a date alone, because SQLite compares these
        // values as text and both sides need the same form.
        return u'\'' + SqliteDateTimeText(QDateTime(d, t)) + u'\'';
    case TFDEngine::MySQL:
        return dateOnly ? u'\'' + d.toString(u"yyyy-MM-dd") + u'\''
                        : u'\'' + QDateTime(d, t).toString(u"yyyy-MM-dd hh:mm:ss") + u'\'';
    case TFDEngine::Firebird:
        return dateOnly ? QStringLiteral("DATE '") + d.toString(u"yyyy-MM-dd") + u'\''
                        : QStringLiteral("TIMESTAMP '") + QDateTime(d, t).toString(u"yyyy-MM-dd hh:mm:ss") + u'\'';
    case TFDEngine::MSSQL:
        // Both forms are read the same whatever the server's language setting.
        return dateOnly ? u'\'' + d.toString(u"yyyyMMdd") + u'\''
                        : u'\'' + QDateTime(d, t).toString(u"yyyy-MM-ddThh:mm:ss") + u'\'';
    case TFDEngine::MSAccess:
    case TFDEngine::Unknown:
        break;
    }
    return u'\'' + QDateTime(d, t).toString(u"yyyy-MM-dd hh:mm:ss") + u'\'';
}

QString GuidToText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

QString SqlGuidLiteral(const QUuid& guid, TFDEngine engine)
{
    // SQL Server gets the GUID without braces, the other engines get the form of GuidToText.
    if (engine == TFDEngine::MSSQL)
        return u'\'' + guid.toString(QUuid::WithoutBraces).toUpper() + u'\'';
    return u'\'' + GuidToText(guid) + u'\'';
}

QString SqliteDateTimeText(const QDateTime& value)
{
    // Built by hand: this runs for every stored date-time and QDateTime::toString is slow.
    const QDate d = value.date();
    const QTime t = value.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second(), t.msec());
    // Ten characters of date, a blank and twelve of time make 23, which holds for years of four
    // digits.
    return QString::fromLatin1(buf, 23);
}

// Accepts a date alone (10 characters), with minutes (16), with seconds (19) or with a point and
// up to three digits (20 to 23); anything else gives an invalid QDateTime. No read goes past n, so
// p needs no closing zero.
QDateTime ParseSqlDateTime(const char* p, int n)
{
    if (n < 10 || !allDigits(p, 4) || p[4] != '-' || !allDigits(p + 5, 2) || p[7] != '-' ||
        !allDigits(p + 8, 2))
        return {};
    // QDate checks the ranges, so a month of 13 is refused although its digits passed.
    const QDate date((p[0] - '0') * 1000 + (p[1] - '0') * 100 + twoDigits(p + 2), twoDigits(p + 5),
                     twoDigits(p + 8));
    if (!date.isValid())
        return {};
    if (n == 10)
        return QDateTime(date, QTime(0, 0));
    if (n < 16 || (p[10] != ' ' && p[10] != 'T') || !allDigits(p + 11, 2) || p[13] != ':' ||
        !allDigits(p + 14, 2))
        return {};
    int sec = 0;
    int msec = 0;
    if (n >= 19) {
        if (p[16] != ':' || !allDigits(p + 17, 2))
            return {};
        sec = twoDigits(p + 17);
        if (n > 19) {
            if (p[19] != '.' || n > 23 || !allDigits(p + 20, n - 20))
                return {};
            // Missing digits count as zeros: ".5" runs through 5, 50 and 500 and gives 500
            // milliseconds.
            for (int i = 20; i < 23; ++i)
                msec = msec * 10 + (i < n ? p[i] - '0' : 0);
        }
    } else if (n != 16) {
        // Lengths 17 and 18 would be half a seconds part.
        return {};
    }
    const QTime time(twoDigits(p + 11), twoDigits(p + 14), sec, msec);
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

QDateTime ParseSqlDateTime(const QString& text)
{
    // Characters outside Latin-1 turn into "?", which no position accepts, so such a text comes
    // out invalid.
    const QByteArray l = text.trimmed().toLatin1();
    return ParseSqlDateTime(l.constData(), static_cast<int>(l.size()));
}

}  // namespace zv
