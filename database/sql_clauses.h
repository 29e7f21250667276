#pragma once

#include <QString>

#include "database/sql_scanner.h"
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
// document/documentfts and docarch/docarchfts count as one table; an alias (also after AS) is
// allowed.
bool IsMultiTableSelect(const QString& sql);

// How the guard reads the kind of one statement: its verb, the first word after any WITH
// prefix, in upper case ("WITH" itself when the prefix does not read to its end); the words that
// name the statement in a refusal ("UPDATE", "CREATE TRIGGER"); and where the verb begins. The
// verb is empty for a text without tokens.
struct TSqlStatementKind {
    QString verb;
    QString construct;
    qsizetype verbStart = 0;
};
TSqlStatementKind ReadSqlStatementKind(const QString& sql, TSqlDialect dialect);

// The one guard for statements typed by users and scripts. Contract: a caller passes every
// statement that is not a plain SELECT (and may pass those too). The text is read as the
// data-access layer hands it to each engine (SQLite, MySQL with its backslash escapes and "#"
// comments, Firebird with its q'<...>' texts, SQL Server); what one engine would take as a
// refused statement is refused. Raises EZeError with the German message for:
// - a text of more than one statement;
// - a text that no engine reads (a malformed escape such as "{d x}"), with the layer's message;
// - a statement that writes the protected table, named with the verb and the table ("UPDATE
//   docarch ist nicht zulässig"): the target of INSERT (also OR REPLACE), REPLACE, MERGE, UPDATE
//   (also several tables and UPDATE ... FROM) and DELETE (also DELETE t FROM ...), after any
//   WITH prefix, where a named part of the prefix that reads the table counts as the table;
//   any other statement (ALTER, CREATE ... ON, DROP, CREATE TRIGGER/PROCEDURE/FUNCTION, EXECUTE
//   BLOCK, ...) whose text names the table anywhere, quoted texts included; the table after
//   OUTPUT ... INTO counts as a target;
// - a statement that writes SQLite's catalog (sqlite_master, sqlite_schema and their temp
//   forms), judged as a write of the protected table, whether a table is protected or not;
// - with a protected table: a statement that runs SQL built at run time or a stored routine
//   (PREPARE, EXECUTE, EXEC, CALL, sp_executesql, also inside a block, procedure or trigger),
//   and SQLite's PRAGMA, ATTACH, DETACH and VACUUM, named by that construct ("EXECUTE
//   STATEMENT ist nicht zulässig");
// - a statement over several tables ("Multi Table Query") unless allowMultiTable; a statement
//   without FROM ("DROP TABLE t", "SELECT 1") reads no table and is none;
// - with an allowed table: a statement table other than it, named with the view caption, and
//   any sub-select, UNION or WITH part that reads another table than it or its full-text
//   companion (documentfts for document, docarchfts for docarch); a statement without any table
//   is refused by its verb.
// Empty allowed and protected tables are not checked. Table names compare without case and
// without a schema prefix.
void CheckSqlTableAccess(const QString& sql, const QString& allowedTable, const QString& viewCaption,
                         const QString& protectedTable, bool allowMultiTable);

}  // namespace zv
