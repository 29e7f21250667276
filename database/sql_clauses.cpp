#include "database/sql_clauses.h"

#include <array>

#include <QStringList>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/sql_scanner.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

using Kind = TSqlTokenKind;

// The two readings of a text the guards check: every engine but MySQL, and MySQL with its
// backslash escapes and "#" comments.
constexpr std::array<bool, 2> kDialects{false, true};

bool isClause(const TSqlToken& token, TSqlClause clause)
{
    return token.kind == Kind::Clause && token.clause == clause;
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

bool isMultiTable(const QString& sql, bool mysqlDialect)
{
    TSqlScanner scanner(sql, mysqlDialect);
    if (skipTo(scanner, TSqlClause::From).kind == Kind::End)
        return true;
    TSqlToken token = scanner.NextSignificant();
    if (!isTableToken(token))
        return true;
    const QString first = scanner.ReadQualifiedName(token);

    token = scanner.NextSignificant();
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

// The first table of the FROM clause with its qualifying parts; empty when there is none.
QString firstFromTable(const QString& sql, bool mysqlDialect)
{
    TSqlScanner scanner(sql, mysqlDialect);
    if (skipTo(scanner, TSqlClause::From).kind == Kind::End)
        return {};
    const TSqlToken token = scanner.NextSignificant();
    return isTableToken(token) ? scanner.ReadQualifiedName(token) : QString();
}

// True when a text holds more than one statement that does something, split as the
// data-access layer splits it for any engine.
bool hasSecondStatement(const QString& sql)
{
    for (const TFDEngine engine : {TFDEngine::SQLite, TFDEngine::MySQL, TFDEngine::Firebird, TFDEngine::MSSQL}) {
        try {
            int statements = 0;
            for (const TSqlStatement& st : PreprocessSql(sql, engine))
                statements += st.text.trimmed().isEmpty() ? 0 : 1;
            if (statements > 1)
                return true;
        } catch (const EDatabaseError&) {
            // A malformed escape: the layer runs none of the text on this engine.
        }
    }
    return false;
}

bool isWord(const TSqlToken& token, const char* word)
{
    return !token.quoted && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void refuse(const QString& what)
{
    throw EZeError(SafeFormat(LoadResString(rsSqlNotAllowed), {what}));
}

// The tables an UPDATE writes to: the first name after UPDATE and every name after a comma or
// JOIN, up to SET. Some engines take modifiers (IGNORE, TOP (n)) and further tables in that
// part, so every name in it is compared with the protected table.
QStringList updateTargets(TSqlScanner& scanner, const QString& protectedTable)
{
    QStringList targets;
    bool expectTable = true;
    for (TSqlToken t = scanner.NextSignificant(); t.kind != Kind::End && !isWord(t, "SET");
         t = scanner.NextSignificant()) {
        const QString name = scanner.ReadQualifiedName(t);
        if (!protectedTable.isEmpty() && sameTable(name, protectedTable))
            refuse(QStringLiteral("UPDATE ") + protectedTable);
        if (expectTable || t.afterComma)
            targets << name;
        expectTable = isWord(t, "JOIN");
    }
    return targets;
}

void checkTableAccess(const QString& sql, const QString& allowedTable, const QString& viewCaption,
                      const QString& protectedTable, bool allowMultiTable, bool mysqlDialect)
{
    TSqlScanner scanner(sql, mysqlDialect);
    QStringList tables;
    if (isWord(scanner.NextSignificant(), "UPDATE")) {
        tables = updateTargets(scanner, protectedTable);
        if (!allowMultiTable && tables.size() > 1)
            refuse(QStringLiteral("Multi Table Query"));
    } else {
        tables << firstFromTable(sql, mysqlDialect);
        if (!allowMultiTable && isMultiTable(sql, mysqlDialect))
            refuse(QStringLiteral("Multi Table Query"));
    }
    if (tables.isEmpty())
        tables << QString();
    for (const QString& table : std::as_const(tables)) {
        if (!allowedTable.isEmpty() && !sameTable(table, allowedTable))
            throw EZeError(SafeFormat(LoadResString(rsSqlTableNotInView), {table, viewCaption}));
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

bool IsMultiTableSelect(const QString& sql)
{
    return isMultiTable(sql, false) || isMultiTable(sql, true);
}

void CheckSqlTableAccess(const QString& sql, const QString& allowedTable, const QString& viewCaption,
                         const QString& protectedTable, bool allowMultiTable)
{
    if (hasSecondStatement(sql))
        throw EZeError(LoadResString(rsSqlSecondStatement));
    for (const bool mysqlDialect : kDialects)
        checkTableAccess(sql, allowedTable, viewCaption, protectedTable, allowMultiTable, mysqlDialect);
}

}  // namespace zv
