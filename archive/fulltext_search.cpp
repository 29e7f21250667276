// Full-text search: the text typed in the main window's search field turned into a condition on
// docid, by the archive's index technique.
#include "archive/fulltext_retrieval.h"

#include <set>

#include "archive/archive_db.h"
#include "database/contacts_source.h"
#include "database/dataaccess/fd_connection.h"
#include "database/letter_codes.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// Characters of "ftiword.word".
constexpr int kFtiWordColumnSize = 30;

// The help page of a refused full-text search.
constexpr int kFtiSearchHelpContext = 4503;
// Firebird takes at most this many ids in the list of the condition built from them.
constexpr int kFirebirdMaxSearchIDs = 1480;

// One place through which the searches below reach the settings; the reference is used within a
// call and not kept.
const TConfiguration& config()
{
    return ConfigurationOrDefaults();
}

// The collected ids (sorted as texts, no duplicates) as a condition.
QString docIDCondition(const std::set<QString>& ids)
{
    if (ids.empty())
        return QStringLiteral("docid=0");
    if (ids.size() == 1)
        return QStringLiteral("docid=") + *ids.begin();
    return QStringLiteral("docid IN (") + QStringList(ids.begin(), ids.end()).join(u',') + u')';
}

// Ends a client index search whose words are readable but cannot be combined. It always throws, so
// callers carry on without a return after it.
[[noreturn]] void refuseSearch(const QString& reason)
{
    throw EFtiSearchError(LoadResString(rsFtiInvalidQuery) + u'\n' + reason, kFtiSearchHelpContext);
}

// Ends a SQL Server search whose syntax cannot be read; `expected` shows the user the form that
// would be accepted.
[[noreturn]] void refuseInput(const QString& expected)
{
    throw EZeError(SafeFormat(LoadResString(rsBadInputExpected), {expected}));
}

// ---------------------------------------------------------------- SQL Server

enum class TokenKind { Word, And, Or, AndNot, Near, Infl, Syn, Col };

// The kind decides how a token is treated, not its text: a quoted `"AND"` keeps the kind Word and
// is searched for as a word.
struct Token {
    QString text;
    TokenKind kind = TokenKind::Word;
};

// The comparison is case-sensitive, so `and` in small letters is an ordinary search word. A column
// token carries its name behind the four characters `COL-`.
TokenKind tokenKind(const QString& token)
{
    if (token == u"AND" || token == u"&")
        return TokenKind::And;
    if (token == u"OR" || token == u"|")
        return TokenKind::Or;
    if (token == u"ANDNOT")
        return TokenKind::AndNot;
    if (token == u"NEAR")
        return TokenKind::Near;
    if (token == u"INFL" || token == u"~")
        return TokenKind::Infl;
    if (token == u"SYN" || token == u"~~")
        return TokenKind::Syn;
    if (token.startsWith(QLatin1String("COL-")))
        return TokenKind::Col;
    return TokenKind::Word;
}

// Split at blanks; a part in double quotes is one word token without its quotes.
std::vector<Token> tokenize(const QString& text)
{
    std::vector<Token> tokens;
    qsizetype pos = 0;
    const qsizetype length = text.size();
    while (pos < length) {
        if (text.at(pos) == u' ') {
            ++pos;
            continue;
        }
        if (text.at(pos) == u'"') {
            const qsizetype close = text.indexOf(u'"', pos + 1);
            // Without a closing quote the rest of the text becomes the word. `pos` may then end
            // one past the length, which the loop condition tolerates.
            const qsizetype end = close < 0 ? length : close;
            tokens.push_back({text.mid(pos + 1, end - pos - 1), TokenKind::Word});
            pos = end + 1;
            continue;
        }
        // A quote inside an unquoted part does not start a phrase: `3"x` stays one token, and its
        // quote is doubled later when the term is built.
        qsizetype end = text.indexOf(u' ', pos);
        if (end < 0)
            end = length;
        const QString token = text.mid(pos, end - pos);
        tokens.push_back({token, tokenKind(token)});
        pos = end;
    }
    return tokens;
}

// These kinds stand between two operands. Infl, Syn and Col are not links, as they apply to what
// follows them.
bool isLink(TokenKind kind)
{
    return kind == TokenKind::And || kind == TokenKind::Or || kind == TokenKind::AndNot || kind == TokenKind::Near;
}

// Brings the tokens into a form the term builder can walk through: a leading link and a trailing
// non-word are dropped, and words standing side by side get an explicit AND. `INFL haus garten`
// becomes `INFL haus AND garten`.
void normaliseTokens(std::vector<Token>& tokens)
{
    if (!tokens.empty() && isLink(tokens.front().kind))
        tokens.erase(tokens.begin());
    if (!tokens.empty() && tokens.back().kind != TokenKind::Word)
        tokens.pop_back();
    // Written as `i + 1 < size` because `size() - 1` would wrap around for an empty list. The size
    // is read again on each pass, since the insertion lengthens the list; the next pass then meets
    // the new AND and moves on.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Word && !isLink(tokens[i + 1].kind))
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, Token{QStringLiteral("AND"), TokenKind::And});
    }
}

QString tokenLines(const std::vector<Token>& tokens)
{
    QStringList lines;
    for (const Token& token : tokens)
        lines << token.text;
    return lines.join(u'\n');
}

// Doubling the closing bracket keeps it part of the name: `a]b` becomes `[a]]b]`.
QString bracketedName(const QString& name)
{
    return u'[' + QString(name).replace(u']', QLatin1String("]]")) + u']';
}

QString mssqlLiteral(const QString& text)
{
    return QuotedSqlStr(text, dbdMSSQL);
}

// A user's own predicates: NAME(COLUMNS, 'literal') joined by AND, OR or AND NOT, NAME being
// CONTAINS or FREETEXT, COLUMNS "*", a column name or a parenthesised list of them. Rebuilt from
// what was read, so that nothing but those predicates reaches the server.
class PredicateReader {
public:
    explicit PredicateReader(const QString& text) : m_text(text) {}

    // Reads the whole text or throws. After a predicate only AND, AND NOT, OR or the end is
    // accepted, so trailing text is refused rather than dropped.
    QString read()
    {
        QStringList parts;
        parts << predicate();
        skipBlanks();
        while (!atEnd()) {
            if (keyword(QStringLiteral("AND"))) {
                parts << (keyword(QStringLiteral("NOT")) ? QStringLiteral("AND NOT") : QStringLiteral("AND"));
            } else if (keyword(QStringLiteral("OR"))) {
                parts << QStringLiteral("OR");
            } else {
                fail();
            }
            parts << predicate();
            skipBlanks();
        }
        // Bracketed, so that an OR cannot reach past the condition the main window joins it to.
        return parts.size() == 1 ? parts.front() : u'(' + parts.join(u' ') + u')';
    }

private:
    [[noreturn]] static void fail()
    {
        refuseInput(QStringLiteral("CONTAINS(Spalte, 'Text')"));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end of the text this gives a null character, so callers can compare with an expected
    // character without checking the position first.
    QChar current() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    void skipBlanks()
    {
        while (!atEnd() && current().isSpace())
            ++m_pos;
    }

    void expect(QChar c)
    {
        skipBlanks();
        if (current() != c)
            fail();
        ++m_pos;
    }

    // May return an empty text when no letter, digit or underscore follows; the callers have to
    // check for it.
    QString identifier()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (!atEnd() && (current().isLetterOrNumber() || current() == u'_'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // A keyword standing alone (not the start of a longer word).
    bool keyword(const QString& word)
    {
        // Reads a whole identifier before comparing, so `ANDNOT` is not taken for AND. On a
        // mismatch the position goes back, which lets read() try the next keyword at the same
        // place.
        skipBlanks();
        const qsizetype start = m_pos;
        if (identifier().compare(word, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = start;
        return false;
    }

    // The text up to the closing character, which stands for itself when doubled; the
    // opening character has been read.
    QString enclosedText(QChar close)
    {
        QString text;
        for (;;) {
            if (atEnd())
                fail();
            if (current() == close) {
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == close) {
                    text += close;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return text;
            }
            text += current();
            ++m_pos;
        }
    }

    // Both spellings end up the same: `title` and `[title]` give `[title]`. A name with blanks or
    // a leading digit has to be typed in brackets.
    QString columnName()
    {
        skipBlanks();
        if (current() == u'[') {
            ++m_pos;
            const QString name = enclosedText(u']');
            if (name.isEmpty())
                fail();
            return bracketedName(name);
        }
        const QString name = identifier();
        if (name.isEmpty() || name.front().isDigit())
            fail();
        return bracketedName(name);
    }

    // The asterisk is accepted only on its own; inside a parenthesised list columnName() refuses
    // it. `(title,[my col])` becomes `([title], [my col])`.
    QString columns()
    {
        skipBlanks();
        if (current() == u'*') {
            ++m_pos;
            return QStringLiteral("*");
        }
        if (current() != u'(')
            return columnName();
        ++m_pos;
        QStringList names{columnName()};
        skipBlanks();
        while (current() == u',') {
            ++m_pos;
            names << columnName();
            skipBlanks();
        }
        expect(u')');
        return u'(' + names.join(QLatin1String(", ")) + u')';
    }

    QString literal()
    {
        expect(u'\'');
        return mssqlLiteral(enclosedText(u'\''));
    }

    QString predicate()
    {
        skipBlanks();
        // Upper-cased before the check, so later predicates may be typed in small letters,
        // although the first one must be in capitals for isUserPredicate() to lead here.
        const QString name = identifier().toUpper();
        if (name != u"CONTAINS" && name != u"FREETEXT")
            fail();
        expect(u'(');
        const QString cols = columns();
        expect(u',');
        const QString value = literal();
        expect(u')');
        return name + u'(' + cols + QLatin1String(", ") + value + u')';
    }

    // Held by reference: the text passed to the constructor must outlive the reader.
    const QString& m_text;
    // The next character to read. It moves forward except where keyword() takes back an attempt.
    qsizetype m_pos = 0;
};

// Decides between the user's own predicates and plain search words. The test is exact: a leading
// blank, small letters or a blank before the parenthesis make the text plain words. The two TABLE
// forms are recognised so that the caller can refuse them instead of searching for them as words.
bool isUserPredicate(const QString& text)
{
    for (const char* start : {"CONTAINS(", "FREETEXT(", "CONTAINSTABLE(", "FREETEXTTABLE("})
        if (text.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// A stored word begins with the search word: "%" follows unless the word fills the column
// already (a longer pattern is refused by engines that size the parameter to the column).
QString prefixPattern(const QString& word)
{
    return word.size() >= kFtiWordColumnSize ? word : word + u'%';
}

}  // namespace

// ---------------------------------------------------------------- the search

QString TFullTextRetrieval::GetDocuments(const QString& searchText, QStringList* ignoreMessages)
{
    if (searchText.trimmed().isEmpty() || m_owner.DocTableSource() == dtsDocTrash)
        return {};
    // A ligature or compatibility character typed finds the word the index holds.
    const QString normalised = NormalizedText(searchText);
    const bool typedDiffers = normalised != searchText;
    switch (m_ftiEngine) {
    case ftieClient:
        // The words of the index are normalised the same way: the typed form adds nothing.
        return BuildClientFtiSearchWhere(normalised, ignoreMessages);
    case ftieSQLite: {
        const QString found = BuildSqliteFtsSearchWhere(normalised);
        if (!typedDiffers)
            return found;
        const QString typed = BuildSqliteFtsSearchWhere(searchText);
        // A form without hits is left out of the OR. If neither form has hits, `found` is itself
        // `docid=0` and is returned.
        if (typed == u"docid=0")
            return found;
        if (found == u"docid=0")
            return typed;
        return u'(' + found + QLatin1String(" OR ") + typed + u')';
    }
    case ftieSqlEngine: {
        if (!typedDiffers)
            return ConvertToSqlServerFullText(normalised);
        // Both forms are built quietly; a developer is offered the joined condition once.
        const QString found = ConvertToSqlServerFullText(normalised, false);
        const QString typed = found.isEmpty() ? QString() : ConvertToSqlServerFullText(searchText, false);
        // Both texts go into a single arg() call, which fills the places in one pass; with chained
        // calls a `%2` typed by the user would be taken for a place to fill.
        const QString condition = typed.isEmpty() || typed == found
                                      ? found
                                      : QStringLiteral("((%1) OR (%2))").arg(found, typed);
        return DevActive && !condition.isEmpty()
                   ? InputBox(LoadResString(rsDeveloper), QStringLiteral("WHERE"), condition)
                   : condition;
    }
    }
    return {};
}

// Rewrites the operators to a `!` before the negated word and a blank for AND, has the text split
// into words and looks them up by prefix in the word index. `haus AND NOT garten` becomes `haus
// !garten`.
QString TFullTextRetrieval::BuildClientFtiSearchWhere(const QString& searchText, QStringList* messages)
{
    const TConfiguration& cfg = config();
    QString text = SearchTextToLikePattern(searchText);
    text.replace(QLatin1String(" NOT "), QLatin1String(" !"));
    // A hyphen negates only if it is not among the characters the index counts as part of a word.
    if (!cfg.FtiCharSetEx.test(u'-'))
        text.replace(QLatin1String(" -"), QLatin1String(" !"));
    text.replace(QLatin1String("! "), QLatin1String("!"));
    text.replace(QLatin1String(" AND "), QLatin1String(" "));

    const QString orOperator = u' ' + cfg.SearchOR + u' ';
    // One OR makes the whole search an OR: with `OR` as the configured operator, `a b OR c` finds
    // documents with any of the three words. An empty setting is excluded because it would turn
    // two blanks into the operator.
    const bool linkOr = !cfg.SearchOR.isEmpty() && text.contains(orOperator);
    if (linkOr)
        text.replace(orOperator, QLatin1String(" "));

    QString wordList = QStringLiteral(".");
    GetKeyWordsFromString(text, wordList, kwuSearch, messages);
    // The list arrives separated by dots and begins with one, hence the skipped empty parts.
    const QStringList words = wordList.split(u'.', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    // The first word supplies the base set of documents from which later words take away, so it
    // cannot be negated itself.
    if (words.front().startsWith(u'!'))
        refuseSearch(LoadResString(rsFtiFirstWordNot));
    // The OR statement has no negated branch, and the `!` would stay in the search pattern.
    if (linkOr && std::any_of(words.begin(), words.end(), [](const QString& w) { return w.startsWith(u'!'); }))
        refuseSearch(LoadResString(rsFtiNotWordWithOr));

    QStringList sql{QStringLiteral("SELECT id.docid FROM ftiwid id, ftiword w")};
    // Position i holds the value of parameter `searchword<i>`; both branches below must add values
    // in the order in which they number the parameters.
    QVariantList values;
    if (linkOr) {
        sql << QStringLiteral("WHERE (id.wordid = w.wordid) AND (") << QStringLiteral("(w.word LIKE :searchword0)");
        for (int i = 1; i < words.size(); ++i)
            sql << QStringLiteral("OR (w.word LIKE :searchword%1)").arg(i);
        sql << QStringLiteral(")");
        for (const QString& word : words)
            values << prefixPattern(word);
    } else {
        sql << QStringLiteral("WHERE (id.wordid = w.wordid) AND (w.word LIKE :searchword0)");
        values << prefixPattern(words.front());
        for (int i = 1; i < words.size(); ++i) {
            QString word = words.at(i);
            const bool negated = word.startsWith(u'!');
            if (negated)
                word = word.mid(1, 30);
            // Each further word narrows the result by a sub-select of its own. Its aliases `id`
            // and `w` hide the outer ones of the same name, so it runs independently of the outer
            // row. `haus garten !tor` gives one LIKE, one IN and one NOT IN.
            sql << QStringLiteral("AND id.docid %1IN").arg(negated ? QStringLiteral("NOT ") : QString())
                << QStringLiteral("(SELECT id.docid FROM ftiwid id, ftiword w WHERE (id.wordid = w.wordid) AND "
                                  "(w.word LIKE :searchword%1))")
                       .arg(i);
            values << prefixPattern(word);
        }
    }

    TFDQuery query(&m_connection);
    query.Params().Clear();
    query.SetSQL(sql.join(u'\n'));
    for (int i = 0; i < values.size(); ++i)
        query.ParamByName(QStringLiteral("searchword%1").arg(i)).SetAsString(values.at(i).toString());
    query.Open();
    const bool limited = m_owner.DBDriver() == dbdFBSrv;
    // A document comes back once for each of its words that matches the prefix, so the set also
    // removes duplicates; the limit below counts distinct ids.
    std::set<QString> ids;
    for (query.First(); !query.Eof(); query.Next()) {
        ids.insert(query.Fields(0).AsString());
        // Reading stops at the limit, and since the statement has no ORDER BY, which ids are kept
        // is up to the server. Without a message list the cut happens silently.
        if (limited && ids.size() >= static_cast<size_t>(kFirebirdMaxSearchIDs)) {
            if (messages)
                *messages << LoadResString(rsFtiTooManyHits);
            break;
        }
    }
    query.Close();
    return docIDCondition(ids);
}

// Passes the text to the MATCH operator of one or two full-text tables and merges their hits into
// one set of ids.
QString TFullTextRetrieval::BuildSqliteFtsSearchWhere(const QString& searchText)
{
    QString text = searchText;
    // An odd count means an unclosed phrase; dropping the last quote balances it: `"haus garten"
    // "tor` becomes `"haus garten" tor`.
    if (text.count(u'"') % 2 != 0)
        text.remove(text.lastIndexOf(u'"'), 1);

    const TConfiguration& cfg = config();
    QStringList tables;
    if (m_owner.DocTableSource() == dtsDocArchive) {
        tables << QStringLiteral("docarchfts");
        if (cfg.ShowDocCount && cfg.ShowDocCountAll)
            tables << QStringLiteral("documentfts");
    } else {
        tables << QStringLiteral("documentfts");
    }

    std::set<QString> ids;
    TFDQuery query(&m_connection);
    for (const QString& table : tables) {
        query.Close();
        query.Params().Clear();
        // A table name cannot be a parameter, so it is joined into the statement from the fixed
        // names above, while the typed text is bound.
        query.SetSQL(QStringList{QStringLiteral("SELECT docid"), QStringLiteral("FROM ") + table,
                                 QStringLiteral("WHERE ") + table + QStringLiteral(" MATCH :searchfor")}
                         .join(u'\n'));
        query.ParamByName(QStringLiteral("searchfor")).SetAsWideString(text);
        query.Open();
        for (query.First(); !query.Eof(); query.Next())
            ids.insert(query.Fields(0).AsString());
        query.Close();
    }
    return docIDCondition(ids);
}

// Own predicates are read and rebuilt; other text passes through operator replacement, tokens and
// normalising, and ends as one or more predicates joined by AND. With `developerDialogs` false it
// shows no dialog, so that it can be called twice for one search.
QString TFullTextRetrieval::ConvertToSqlServerFullText(const QString& searchText, bool developerDialogs)
{
    if (isUserPredicate(searchText)) {
        if (searchText.startsWith(QLatin1String("CONTAINSTABLE(")) || searchText.startsWith(QLatin1String("FREETEXTTABLE(")))
            refuseInput(QStringLiteral("CONTAINS(Spalte, 'Text')"));
        return PredicateReader(searchText).read();
    }

    const TConfiguration& cfg = config();
    QString text = searchText;
    // The order matters: `~~` has to be replaced before `~`, or it would become two INFL. The
    // added blanks separate operators typed without any, as in `a&b`.
    const std::pair<const char*, const char*> replacements[] = {
        {"DOCUMENT ", "COL contenttext "}, {"&", " AND "}, {"!", " NOT "},
        {"|", " OR "},                     {"~~", " SYN "}, {"~", " INFL "},
    };
    for (const auto& [from, to] : replacements)
        text.replace(QLatin1String(from), QLatin1String(to));
    // Repeated because one pass turns three blanks into two. The replacements below look for
    // operators with exactly one blank between them: `a & !b` is `a AND NOT b` by now and becomes
    // `a ANDNOT b`.
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    text.replace(QLatin1String(" AND NOT "), QLatin1String(" ANDNOT "));
    text.replace(QLatin1String(" COL "), QLatin1String(" COL-"));
    if (text.startsWith(QLatin1String("COL ")))
        text.replace(0, 4, QStringLiteral("COL-"));

    std::vector<Token> tokens = tokenize(text);
    const bool allWords =
        std::all_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == TokenKind::Word; });
    // The free-text form has no place for phrases, wildcards or operators, so a single one of them
    // sends the whole search to the CONTAINS form.
    if (cfg.FtiSqlAllowFreetext && !text.contains(u'"') && !text.contains(u'*') && allWords) {
        QStringList predicates;
        for (const Token& token : tokens)
            predicates << SafeFormat(cfg.FtiSqlEngineFreeText, {QStringLiteral("*"), mssqlLiteral(token.text)});
        return predicates.join(QLatin1String(" AND "));
    }

    const QString before = tokenLines(tokens);
    normaliseTokens(tokens);
    if (DevActive && developerDialogs)
        MessageDlgText(nullptr, before + QStringLiteral("\n-----\n") + tokenLines(tokens), TMsgDlgType::mtInformation,
                      TMsgDlgButtons{TMsgDlgBtn::mbOK});

    QStringList predicates;
    QString term;
    // A column stays in force for all following terms until another COL token replaces it.
    QString column = QStringLiteral("*");
    // Closes the collected term as one predicate on the current column. With nothing collected it
    // does nothing, so it may be called at any point.
    auto flush = [&] {
        if (term.isEmpty())
            return;
        predicates << SafeFormat(cfg.FtiSqlEngineContains, {column, mssqlLiteral(term)});
        term.clear();
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const bool hasNext = i + 1 < tokens.size();
        switch (token.kind) {
        case TokenKind::Word:
            term += u'"' + QString(token.text).replace(u'"', QLatin1String("\"\"")) + u'"';
            break;
        case TokenKind::And:
            // Over all columns each AND starts a new predicate, so the words may stand in
            // different columns; `haus garten OR tor` gives one predicate for `haus` and one for
            // `garten` or `tor`. For a named column the AND stays inside the term, unless a new
            // column follows: then the term must be closed before `column` changes.
            if (column == u"*" || (hasNext && tokens[i + 1].kind == TokenKind::Col))
                flush();
            else
                term += QLatin1String(" AND ");
            break;
        case TokenKind::Or:
            term += QLatin1String(" OR ");
            break;
        case TokenKind::AndNot:
            term += QLatin1String(" AND NOT ");
            break;
        case TokenKind::Near:
            term += QLatin1String(" NEAR ");
            break;
        case TokenKind::Col:
            column = bracketedName(token.text.mid(4));
            break;
        case TokenKind::Infl:
        case TokenKind::Syn: {
            const bool infl = token.kind == TokenKind::Infl;
            // Still possible after normalising, which removes one trailing token: `INFL SYN`
            // leaves INFL without a word.
            if (!hasNext)
                refuseInput((infl ? QStringLiteral("INFL ") : QStringLiteral("SYN ")) + LoadResString(rsFtiWord));
            // Takes the following token as the operand and steps over it, so the loop does not add
            // it a second time as a word.
            term += SafeFormat(infl ? QStringLiteral("FORMSOF(INFLECTIONAL, %s)") : QStringLiteral("FORMSOF(THESAURUS, %s)"),
                               {tokens[++i].text});
            break;
        }
        }
    }
    flush();
    const QString condition = predicates.join(QLatin1String(" AND "));
    // What the input box returns is used as the condition, so a developer's change to it takes
    // effect.
    return DevActive && developerDialogs ? InputBox(LoadResString(rsDeveloper), QStringLiteral("WHERE"), condition)
                                         : condition;
}

}  // namespace zv
