#pragma once

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsSqlNotAllowed, "%s ist nicht zulässig");
ZV_RESTEXT(rsSqlTableNotInView, "Die Tabelle %0:s darf in der Ansicht \"%1:s\" nicht verwendet werden.");
ZV_RESTEXT(rsSqlSecondStatement, "Mehrere SQL-Anweisungen in einem Text sind nicht zulässig.");

// Removes one dangling " AND", " AND ", "WHERE" or "WHERE " (tried in this order, without
// case) from the end of a condition.
void TrimWhereClauseEnd(QString& condition);

// The field names of a SELECT list before FROM, joined with "," ("a, b AS c" gives a,b,AS,c;
// "*" adds nothing).
QString GetSelectFieldNames(const QString& sql);

// True when the statement holds at most one SELECT (no sub-select, no UNION).
bool IsSingleSelect(const QString& sql);

// The WHERE part of a SELECT statement, from WHERE up to the next clause (or a nested SELECT),
// trimmed; empty without WHERE.
QString GetWhereClause(const QString& sql);

// The statement from its WHERE to the end, trimmed (GROUP BY, ORDER BY ... included); empty
// without WHERE.
QString GetSqlTailFromWhere(const QString& sql);

// The statement with " OR (<condition>)" after its WHERE part; a leading "WHERE" of the
// condition is dropped. A statement without WHERE is returned unchanged.
QString AppendOrToWhere(const QString& sql, const QString& condition);

// Which destructive words a statement holds, quoted ones included.
struct TDestructiveFlags {
    bool drop = false;    // DROP or TRUNCATE
    bool del = false;     // DELETE
    bool update = false;  // UPDATE
};
TDestructiveFlags ScanSqlForDestructive(const QString& sql);

// True when the statement reads from more than one table (or has no FROM clause). The pairs
// document/documentfts and docarch/docarchfts count as one table; an alias is allowed.
bool IsMultiTableSelect(const QString& sql);

// Refuses a statement typed by a user or a script, raising EZeError with the German message:
// a text of more than one statement; an UPDATE of the protected table; a multi-table statement
// unless allowMultiTable; a table other than the allowed one (named with the view caption).
// Empty allowed and protected tables are not checked. Table names compare without case and
// without a schema prefix. The text is read as every engine reads it: what one engine would
// take as a refused statement is refused.
void CheckSqlTableAccess(const QString& sql, const QString& allowedTable, const QString& viewCaption,
                         const QString& protectedTable, bool allowMultiTable);

}  // namespace zv
