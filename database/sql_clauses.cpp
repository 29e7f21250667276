#include "database/sql_clauses.h"

#include <algorithm>
#include <vector>

#include <QRegularExpression>
#include <QStringList>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/sql_scanner.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

using Kind = TSqlTokenKind;

bool isClause(const TSqlToken& token, TSqlClause clause)
{
    return token.kind == Kind::Clause && token.clause == clause;
}

bool isWord(const TSqlToken& token, const char* word)
{
    return !token.quoted && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A token that can start a table name: a word in a FROM clause, a qualified name, a quoted name.
bool isTableToken(const TSqlToken& token)
{
    return token.kind == Kind::TableName || (token.kind == Kind::Value && token.quoted);
}

// Reads up to and including the first token of the clause; End when the text has none.
TSqlToken skipTo(TSqlScanner& scanner, TSqlClause clause)
{
    TSqlToken token;
    do
        token = scanner.NextSignificant();
    while (token.kind != Kind::End && !isClause(token, clause));
    return token;
}

// The place of the WHERE part: [start, end) of the text; start < 0 without WHERE.
std::pair<qsizetype, qsizetype> whereSpan(const QString& sql)
{
    TSqlScanner scanner(sql);
    TSqlToken token = skipTo(scanner, TSqlClause::Where);
    if (token.kind == Kind::End)
        return {-1, -1};
    const qsizetype start = token.start;
    do
        token = scanner.NextSignificant();
    while (token.kind != Kind::End && token.kind != Kind::Clause);
    return {start, token.kind == Kind::End ? sql.size() : token.start};
}

// The name without its schema or database prefix ("main.docarch" is docarch).
QString unqualified(const QString& name)
{
    return name.mid(name.lastIndexOf(u'.') + 1);
}

bool sameTable(const QString& a, const QString& b)
{
    return unqualified(a).compare(unqualified(b), Qt::CaseInsensitive) == 0;
}

bool isFullTextPair(const QString& first, const QString& second)
{
    const auto is = [](const QString& name, const char* table) {
        return unqualified(name).compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
    };
    return (is(first, "document") && is(second, "documentfts")) || (is(first, "docarch") && is(second, "docarchfts"));
}

bool isMultiTable(const QString& sql, TSqlDialect dialect)
{
    TSqlScanner scanner(sql, dialect);
    if (skipTo(scanner, TSqlClause::From).kind == Kind::End)
        return true;
    TSqlToken token = scanner.NextSignificant();
    if (!isTableToken(token))
        return true;
    const QString first = scanner.ReadQualifiedName(token);

    token = scanner.NextSignificant();
    if (isWord(token, "AS") && !token.afterComma)
        token = scanner.NextSignificant();  // the alias follows
    if (token.afterComma) {
        if (!isTableToken(token) || !isFullTextPair(first, scanner.ReadQualifiedName(token)))
            return true;
        token = scanner.NextSignificant();
        if (token.kind == Kind::TableName)
            return true;
    }
    const QStringView rest = QStringView(sql).mid(token.start);
    if (rest.contains(u"inner join ") || rest.contains(u"outer join "))
        return true;
    return scanner.NextSignificant().kind == Kind::TableName;
}

bool hasFromClause(const QString& sql, TSqlDialect dialect)
{
    TSqlScanner scanner(sql, dialect);
    return skipTo(scanner, TSqlClause::From).kind != Kind::End;
}

// The first table of the FROM clause with its qualifying parts; empty when there is none.
QString firstFromTable(const QString& sql, TSqlDialect dialect)
{
    TSqlScanner scanner(sql, dialect);
    if (skipTo(scanner, TSqlClause::From).kind == Kind::End)
        return {};
    const TSqlToken token = scanner.NextSignificant();
    return isTableToken(token) ? scanner.ReadQualifiedName(token) : QString();
}

[[noreturn]] void refuse(const QString& what)
{
    throw EZeError(SafeFormat(LoadResString(rsSqlNotAllowed), {what}));
}

[[noreturn]] void refuseTable(const QString& table, const QString& viewCaption)
{
    throw EZeError(SafeFormat(LoadResString(rsSqlTableNotInView), {table, viewCaption}));
}

// ---- the guard's reading of one statement

// A significant token with its qualified name read whole ("main.docarch").
struct TGuardToken {
    TSqlToken token;
    QString name;  // the parts joined with "."; quotes removed
};

std::vector<TGuardToken> readTokens(const QString& sql, TSqlDialect dialect)
{
    TSqlScanner scanner(sql, dialect);
    std::vector<TGuardToken> tokens;
    for (TSqlToken t = scanner.NextSignificant(); t.kind != Kind::End; t = scanner.NextSignificant())
        tokens.push_back({t, t.dotAfter ? scanner.ReadQualifiedName(t) : t.text});
    return tokens;
}

bool isAnyWord(const TSqlToken& token, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (isWord(token, word))
            return true;
    }
    return false;
}

// A token that can name a table: a word that is no keyword of the scanner, or a quoted name.
bool isNameToken(const TSqlToken& token)
{
    return token.kind == Kind::TableName || token.kind == Kind::FieldName || (token.kind == Kind::Value && token.quoted);
}

// Words between a keyword and the table it introduces ("INSERT OR REPLACE INTO t",
// "UPDATE TOP (5) t", "DELETE LOW_PRIORITY QUICK FROM t", "FROM ONLY t").
bool isTableModifier(const TSqlToken& token)
{
    return token.kind == Kind::Number ||
           isAnyWord(token, {"OR", "REPLACE", "ROLLBACK", "ABORT", "FAIL", "IGNORE", "INTO", "LOW_PRIORITY",
                             "DELAYED", "HIGH_PRIORITY", "QUICK", "TOP", "PERCENT", "ONLY", "LATERAL", "NATURAL"});
}

// The verbs whose target the guard finds; any other statement is judged by every name it holds.
enum class TVerb { Select, Insert, Update, Delete, Merge, Other };

TVerb verbOf(const TSqlToken& token)
{
    if (isClause(token, TSqlClause::Select) || isAnyWord(token, {"VALUES", "TABLE"}))
        return TVerb::Select;
    if (isAnyWord(token, {"INSERT", "REPLACE"}))
        return TVerb::Insert;
    if (isWord(token, "UPDATE"))
        return TVerb::Update;
    if (isWord(token, "DELETE"))
        return TVerb::Delete;
    if (isWord(token, "MERGE"))
        return TVerb::Merge;
    return TVerb::Other;
}

// A table named in the statement where a table is read or written: after FROM, JOIN, APPLY,
// USING, INTO, TABLE and the verb of INSERT, UPDATE, DELETE and MERGE, and after a comma in a
// list of tables. `main` is false inside brackets, in the WITH part and after a UNION.
struct TTableRef {
    QString name;
    bool main = false;
    bool updateTarget = false;  // UPDATE: a table before SET
};

class TStatementReading {
public:
    TStatementReading(const QString& sql, TSqlDialect dialect)
        : m_tokens(readTokens(sql, dialect))
    {
        findVerb();
        collectTableRefs();
    }

    bool isEmpty() const { return m_tokens.empty(); }
    TVerb verb() const { return m_verb; }
    // The verb as written.
    const QString& verbText() const { return m_tokens[size_t(m_verbAt)].token.text; }
    // Where the statement proper begins, after any WITH prefix.
    qsizetype verbStart() const { return m_tokens[size_t(m_verbAt)].token.start; }
    const std::vector<TTableRef>& tableRefs() const { return m_refs; }

    // The words that name a refused statement: the verb, and for other statements the kind of
    // object as well ("CREATE TRIGGER", "EXECUTE BLOCK").
    QString construct() const
    {
        const TSqlToken& verbToken = m_tokens[size_t(m_verbAt)].token;
        QString text = verbToken.text.toUpper();
        if (m_verb != TVerb::Other)
            return text;
        for (size_t i = size_t(m_verbAt) + 1; i < m_tokens.size() && i <= size_t(m_verbAt) + 4; ++i) {
            const TSqlToken& t = m_tokens[i].token;
            if (isAnyWord(t, {"TABLE", "INDEX", "VIEW", "TRIGGER", "PROCEDURE", "FUNCTION", "BLOCK", "PACKAGE"}))
                return text + u' ' + t.text.toUpper();
        }
        return text;
    }

    // True when the statement writes the table: a name in the part of the statement that names
    // the target, or for other statements any name or quoted text that holds the table.
    bool writes(const QString& table) const
    {
        const QStringList names = namesStandingFor(table);
        const qsizetype n = qsizetype(m_tokens.size());
        const int depth = m_tokens[size_t(m_verbAt)].token.depth;
        const auto endAt = [&](qsizetype from, auto isEnd) {
            for (qsizetype i = from; i < n; ++i) {
                if (isEnd(m_tokens[size_t(i)].token, depth))
                    return i;
            }
            return n;
        };
        if (m_verb != TVerb::Select && m_verb != TVerb::Other && outputWrites(depth, names))
            return true;
        switch (m_verb) {
        case TVerb::Select:
            return false;
        case TVerb::Insert:
            return namesAny(names, m_verbAt + 1, endAt(m_verbAt + 1, [](const TSqlToken& t, int) {
                return isClause(t, TSqlClause::Select) ||
                       isAnyWord(t, {"VALUES", "VALUE", "DEFAULT", "SET", "OUTPUT", "ON", "RETURNING", "WITH"});
            }));
        case TVerb::Merge:
            return namesAny(names, m_verbAt + 1, endAt(m_verbAt + 1, [](const TSqlToken& t, int d) {
                return t.depth == d && isWord(t, "USING");
            }));
        case TVerb::Update: {
            const qsizetype set = endAt(m_verbAt + 1, [](const TSqlToken& t, int d) { return t.depth == d && isWord(t, "SET"); });
            if (namesAny(names, m_verbAt + 1, set))
                return true;
            // UPDATE alias SET ... FROM t alias: the target may be any table of that FROM.
            const qsizetype from = endAt(set, [](const TSqlToken& t, int d) { return t.depth == d && isClause(t, TSqlClause::From); });
            return namesAny(names, from, endAt(from + 1, [](const TSqlToken& t, int d) {
                return t.depth == d && t.kind == Kind::Clause;
            }));
        }
        case TVerb::Delete:
            // DELETE t FROM t JOIN u ... USING ...: every table before the condition.
            return namesAny(names, m_verbAt + 1, endAt(m_verbAt + 1, [](const TSqlToken& t, int d) {
                return t.depth == d && ((t.kind == Kind::Clause && t.clause != TSqlClause::From) ||
                                        isAnyWord(t, {"LIMIT", "OUTPUT", "RETURNING"}));
            }));
        case TVerb::Other:
            break;
        }
        const QRegularExpression inText(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                        QRegularExpression::CaseInsensitiveOption);
        for (const TGuardToken& t : m_tokens) {
            if (isNamed(t, names) || (t.token.kind == Kind::Value && inText.match(t.token.text).hasMatch()))
                return true;
        }
        return false;
    }

    // The words of a statement whose effect on a table the guard cannot see, which may therefore
    // write any table: PREPARE, EXECUTE, EXEC, CALL and sp_executesql run a statement built at
    // run time or a stored routine, as the statement itself or inside the body of a block,
    // procedure or trigger ("EXECUTE STATEMENT", "EXEC('...')"); SQLite's PRAGMA (a writable
    // catalog), ATTACH, DETACH and VACUUM (other database files) as the statement itself.
    // EXECUTE BLOCK is judged by its body. Empty when the statement has none of them.
    QString opaqueConstruct() const
    {
        if (m_verb != TVerb::Other)
            return {};
        if (isAnyWord(m_tokens[size_t(m_verbAt)].token, {"PRAGMA", "ATTACH", "DETACH", "VACUUM"}))
            return m_tokens[size_t(m_verbAt)].token.text.toUpper();
        for (size_t i = size_t(m_verbAt); i < m_tokens.size(); ++i) {
            const TSqlToken& t = m_tokens[i].token;
            if (!isAnyWord(t, {"PREPARE", "EXECUTE", "EXEC", "CALL", "SP_EXECUTESQL"}))
                continue;
            const TSqlToken* next = i + 1 < m_tokens.size() ? &m_tokens[i + 1].token : nullptr;
            if (next && isWord(*next, "BLOCK") && i == size_t(m_verbAt))
                continue;
            QString text = t.text.toUpper();
            if (next && isAnyWord(*next, {"STATEMENT", "PROCEDURE", "IMMEDIATE"}))
                text += u' ' + next->text.toUpper();
            return text;
        }
        return {};
    }

private:
    static bool isNamed(const TGuardToken& t, const QStringList& names)
    {
        if (!isNameToken(t.token))
            return false;
        for (const QString& name : names) {
            if (sameTable(t.name, name))
                return true;
        }
        return false;
    }

    bool namesAny(const QStringList& names, qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to; ++i) {
            if (isNamed(m_tokens[size_t(i)], names))
                return true;
        }
        return false;
    }

    // "OUTPUT <columns> INTO <table>" after INSERT, UPDATE, DELETE or MERGE writes the changed
    // rows to that table as well.
    bool outputWrites(int depth, const QStringList& names) const
    {
        bool output = false;
        for (size_t i = size_t(m_verbAt) + 1; i + 1 < m_tokens.size(); ++i) {
            const TSqlToken& t = m_tokens[i].token;
            if (t.depth != depth)
                continue;
            if (isWord(t, "OUTPUT"))
                output = true;
            else if (output && isWord(t, "INTO") && isNamed(m_tokens[i + 1], names))
                return true;
        }
        return false;
    }

    // The verb follows any "WITH [RECURSIVE] name [(columns)] AS [NOT] [MATERIALIZED] (...), ..."
    // prefix at the statement's own level. The names of that prefix are any words, verbs
    // included ("WITH replace AS ..."), so the prefix is read by its form. A prefix that does
    // not read to its end leaves the whole text as one statement of no known verb, which is
    // judged by every name it holds.
    void findVerb()
    {
        if (m_tokens.empty())
            return;
        const TSqlToken& first = m_tokens.front().token;
        m_verb = verbOf(first);
        if (!isWord(first, "WITH"))
            return;
        m_verb = TVerb::Other;
        const int depth = first.depth;
        const size_t n = m_tokens.size();
        const auto at = [&](size_t i) -> const TSqlToken& { return m_tokens[i].token; };
        const auto skipInner = [&](size_t i) {
            while (i < n && at(i).depth > depth)
                ++i;
            return i;
        };
        size_t i = 1;
        if (i < n && isWord(at(i), "RECURSIVE"))
            ++i;
        while (i < n) {
            TWithPart part;
            part.name = m_tokens[i].name;
            i = skipInner(i + 1);
            if (i >= n || !isWord(at(i), "AS"))
                return;
            for (++i; i < n && isAnyWord(at(i), {"NOT", "MATERIALIZED"}); ++i) {
            }
            part.bodyFrom = qsizetype(i);
            i = skipInner(i);
            part.bodyTo = qsizetype(i);
            if (part.bodyFrom == part.bodyTo || i >= n)
                return;
            m_withParts.push_back(part);
            if (!at(i).afterComma)
                break;
        }
        m_verbAt = qsizetype(i);
        m_verb = verbOf(at(i));
    }

    // The table and every named part of the WITH prefix that reads it: some engines write
    // through such a name to its table.
    QStringList namesStandingFor(const QString& table) const
    {
        QStringList names{table};
        for (const TWithPart& part : m_withParts) {
            if (namesAny(names, part.bodyFrom, part.bodyTo))
                names << part.name;
        }
        return names;
    }

    void collectTableRefs()
    {
        std::vector<char> inList;  // per bracket depth: inside a list of tables
        const auto listAt = [&inList](int depth) -> char& {
            if (size_t(depth) >= inList.size())
                inList.resize(size_t(depth) + 1, 0);
            return inList[size_t(depth)];
        };
        const int mainDepth = m_tokens.empty() ? 0 : m_tokens[size_t(m_verbAt)].token.depth;
        bool expect = false;
        bool afterUnion = false;
        bool beforeSet = true;
        int previousDepth = mainDepth;
        for (qsizetype i = 0; i < qsizetype(m_tokens.size()); ++i) {
            const TGuardToken& g = m_tokens[size_t(i)];
            const TSqlToken& t = g.token;
            if (t.depth < previousDepth && size_t(t.depth) + 1 < inList.size())
                std::fill(inList.begin() + t.depth + 1, inList.end(), 0);
            previousDepth = t.depth;
            if (t.depth <= mainDepth && i > m_verbAt &&
                (isClause(t, TSqlClause::Union) || isAnyWord(t, {"EXCEPT", "INTERSECT", "MINUS"})))
                afterUnion = true;
            if (t.kind == Kind::Clause) {
                const bool from = t.clause == TSqlClause::From;
                listAt(t.depth) = from ? 1 : 0;
                expect = from;
                continue;
            }
            if (i == m_verbAt && m_verb != TVerb::Select && m_verb != TVerb::Other) {
                expect = true;
                listAt(t.depth) = m_verb == TVerb::Update ? 1 : 0;
                continue;
            }
            if (isAnyWord(t, {"JOIN", "APPLY", "USING", "INTO", "TABLE"})) {
                expect = true;
                continue;
            }
            if (isAnyWord(t, {"SET", "UPDATE", "LIMIT", "RETURNING", "OUTPUT", "WINDOW", "VALUES", "VALUE", "DEFAULT"})) {
                if (t.depth == mainDepth && isWord(t, "SET"))
                    beforeSet = false;
                listAt(t.depth) = 0;
                expect = false;
                continue;
            }
            const bool table = isNameToken(t) && (expect || (t.afterComma && listAt(t.depth)));
            if (expect && isTableModifier(t))
                continue;
            expect = false;
            if (table && !isWord(t, "WITH")) {
                const bool main = t.depth == mainDepth && i > m_verbAt && !afterUnion;
                m_refs.push_back({g.name, main, main && m_verb == TVerb::Update && beforeSet});
            }
        }
    }

    // One named part of the WITH prefix: its name and the tokens of its body [bodyFrom, bodyTo).
    struct TWithPart {
        QString name;
        qsizetype bodyFrom = 0;
        qsizetype bodyTo = 0;
    };

    std::vector<TGuardToken> m_tokens;
    std::vector<TWithPart> m_withParts;
    qsizetype m_verbAt = 0;
    TVerb m_verb = TVerb::Other;
    std::vector<TTableRef> m_refs;
};

// The full-text companion reads as the table itself.
bool isAllowedTable(const QString& table, const QString& allowedTable)
{
    return sameTable(table, allowedTable) || isFullTextPair(allowedTable, table);
}

void checkStatement(const QString& sql, TSqlDialect dialect, const QString& allowedTable, const QString& viewCaption,
                    const QString& protectedTable, bool allowMultiTable)
{
    const TStatementReading reading(sql, dialect);
    if (reading.isEmpty())
        return;
    if (!protectedTable.isEmpty() && reading.writes(protectedTable))
        refuse(reading.construct() + u' ' + protectedTable);
    // SQLite's catalog holds every table's definition: whoever writes it can change any table.
    for (const char* catalog : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"}) {
        if (reading.writes(QLatin1String(catalog)))
            refuse(reading.construct() + u' ' + QLatin1String(catalog));
    }
    if (!protectedTable.isEmpty()) {
        if (const QString opaque = reading.opaqueConstruct(); !opaque.isEmpty())
            refuse(opaque);
    }

    // The statement's own tables: of a changing statement every table it names at its own
    // level (the target first), of any other the first table of its FROM clause.
    QStringList tables;
    const std::vector<TTableRef>& refs = reading.tableRefs();
    if (reading.verb() == TVerb::Select || reading.verb() == TVerb::Other) {
        const QString statement = sql.mid(reading.verbStart());
        tables << firstFromTable(statement, dialect);
        // A statement without FROM ("DROP TABLE t", "SELECT 1") reads no table at all.
        if (!allowMultiTable && hasFromClause(statement, dialect) && isMultiTable(statement, dialect))
            refuse(QStringLiteral("Multi Table Query"));
        if (tables.front().isEmpty() && !allowedTable.isEmpty())
            refuse(reading.construct());
    } else {
        int targets = 0;
        bool joined = false;
        for (const TTableRef& ref : refs) {
            if (!ref.main)
                continue;
            if (!tables.isEmpty() && !sameTable(ref.name, tables.front()) && !isFullTextPair(tables.front(), ref.name))
                joined = true;
            tables << ref.name;
            targets += ref.updateTarget ? 1 : 0;
        }
        if (tables.isEmpty())
            refuse(reading.construct());
        // UPDATE a, b and UPDATE a JOIN b name two targets even when both are the same table.
        if (!allowMultiTable && (joined || targets > 1))
            refuse(QStringLiteral("Multi Table Query"));
    }
    if (allowedTable.isEmpty())
        return;
    for (const QString& table : std::as_const(tables)) {
        if (!sameTable(table, allowedTable))
            refuseTable(table, viewCaption);
    }
    // Sub-selects, unions and the WITH part may read only the table of the view.
    for (const TTableRef& ref : refs) {
        if (!ref.main && !isAllowedTable(ref.name, allowedTable))
            refuseTable(ref.name, viewCaption);
    }
}

}  // namespace

void TrimWhereClauseEnd(QString& condition)
{
    for (const char* ending : {" AND", " AND ", "WHERE", "WHERE "}) {
        const QLatin1String e(ending);
        if (condition.endsWith(e, Qt::CaseInsensitive)) {
            condition.chop(e.size());
            return;
        }
    }
}

QString GetSelectFieldNames(const QString& sql)
{
    TSqlScanner scanner(sql);
    QStringList names;
    for (TSqlToken t = scanner.NextSignificant(); t.kind != Kind::End && !isClause(t, TSqlClause::From);
         t = scanner.NextSignificant()) {
        if (t.kind == Kind::FieldName)
            names << t.text;
    }
    return names.join(u',');
}

bool IsSingleSelect(const QString& sql)
{
    TSqlScanner scanner(sql);
    int selects = 0;
    for (TSqlToken t = scanner.Next(); t.kind != Kind::End; t = scanner.Next())
        selects += isClause(t, TSqlClause::Select) ? 1 : 0;
    return selects <= 1;
}

QString GetWhereClause(const QString& sql)
{
    const auto [start, end] = whereSpan(sql);
    return start < 0 ? QString() : sql.mid(start, end - start).trimmed();
}

QString GetSqlTailFromWhere(const QString& sql)
{
    const auto [start, end] = whereSpan(sql);
    return start < 0 ? QString() : sql.mid(start).trimmed();
}

QString AppendOrToWhere(const QString& sql, const QString& condition)
{
    const auto [start, end] = whereSpan(sql);
    if (start < 0)
        return sql;
    const QString where = sql.mid(start, end - start).trimmed();
    QString cond = condition.trimmed();
    // Only a leading keyword goes: "WHERE" inside a value ("Nowhere") is part of the condition.
    if (cond.startsWith(u"WHERE", Qt::CaseInsensitive) && (cond.size() == 5 || !cond.at(5).isLetterOrNumber()))
        cond = cond.mid(5).trimmed();
    return sql.left(start) + where + QStringLiteral(" OR (") + cond + u')' + sql.mid(start + where.size());
}

TDestructiveFlags ScanSqlForDestructive(const QString& sql)
{
    TDestructiveFlags flags;
    TSqlScanner scanner(sql);
    for (TSqlToken t = scanner.Next(); t.kind != Kind::End; t = scanner.Next()) {
        const auto is = [&t](const char* word) { return t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
        flags.drop = flags.drop || is("DROP") || is("TRUNCATE");
        flags.del = flags.del || is("DELETE");
        flags.update = flags.update || is("UPDATE");
    }
    return flags;
}

TSqlStatementKind ReadSqlStatementKind(const QString& sql, TSqlDialect dialect)
{
    const TStatementReading reading(sql, dialect);
    if (reading.isEmpty())
        return {};
    return {reading.verbText().toUpper(), reading.construct(), reading.verbStart()};
}

bool IsMultiTableSelect(const QString& sql)
{
    return isMultiTable(sql, TSqlDialect::Standard) || isMultiTable(sql, TSqlDialect::MySQL);
}

void CheckSqlTableAccess(const QString& sql, const QString& allowedTable, const QString& viewCaption,
                         const QString& protectedTable, bool allowMultiTable)
{
    // The text as each engine would receive it from the data-access layer: split into
    // statements, escapes expanded, comments gone. A text the layer refuses for an engine runs
    // nowhere there.
    struct Reading {
        TFDEngine engine;
        TSqlDialect dialect;
    };
    constexpr Reading kReadings[] = {{TFDEngine::SQLite, TSqlDialect::Standard},
                                     {TFDEngine::MySQL, TSqlDialect::MySQL},
                                     {TFDEngine::Firebird, TSqlDialect::Firebird},
                                     {TFDEngine::MSSQL, TSqlDialect::Standard}};
    std::vector<std::pair<QString, TSqlDialect>> statements;
    bool readable = false;
    QString unreadable;
    for (const Reading& reading : kReadings) {
        try {
            QStringList texts;
            for (const TSqlStatement& st : PreprocessSql(sql, reading.engine)) {
                if (!st.text.trimmed().isEmpty())
                    texts << st.text;
            }
            if (texts.size() > 1)
                throw EZeError(LoadResString(rsSqlSecondStatement));
            if (texts.size() == 1)
                statements.emplace_back(texts.front(), reading.dialect);
            readable = true;
        } catch (const EDatabaseError& e) {
            // A malformed escape: the layer runs none of the text on this engine.
            unreadable = e.message();
        }
    }
    // A text no engine reads is refused unchecked, with the layer's message naming the escape.
    if (!readable)
        throw EZeError(unreadable);
    for (const auto& [text, dialect] : statements)
        checkStatement(text, dialect, allowedTable, viewCaption, protectedTable, allowMultiTable);
}

}  // namespace zv
