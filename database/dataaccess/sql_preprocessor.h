#pragma once

#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "database/dataaccess/data_types.h"

namespace zv {

// One statement ready for an engine: escapes expanded, every ":name" marker replaced by "?",
// and the parameter name of each "?" in order (a name used twice appears twice).
struct TSqlStatement {
    QString text;
    QStringList paramNames;
};

// Splits a command text into its statements (at ";" outside quoted strings, comments and the
// BEGIN ... END body of a procedure, trigger or block), expands the escapes {d ...}, {dt ...},
// {s ...}, {id {...}} and {lcase(...)} for the engine and turns ":name" markers into "?".
// Escapes and markers inside quoted strings and comments are left alone. Empty statements are
// dropped. Raises EDatabaseError naming the escape when one is malformed.
std::vector<TSqlStatement> PreprocessSql(const QString& sql, TFDEngine engine);

// The one table a plain "SELECT ... FROM t [WHERE|ORDER|GROUP ...]" reads from; empty for
// joins, several tables and other statements.
QString SingleSelectTable(const QString& sql);

// A select of the plain form "SELECT <list> FROM <table> [[AS] <alias>] [WHERE <condition>]
// [ORDER BY <column> [COLLATE <name>] [ASC|DESC], ...]" taken apart (SQLite's quoting). `ok` is
// false for every other statement: DISTINCT, GROUP BY, HAVING, LIMIT, WINDOW, WITH, compound
// selects, joins, sub-selects in FROM, and ORDER BY terms other than a (qualified) column name.
struct TPlainSelect {
    struct Order {
        QString column;     // the column's name, unquoted
        QString collation;  // the COLLATE written in the term, empty when none
        bool descending = false;
    };
    bool ok = false;
    QString list;   // "SELECT <list> ", up to FROM
    QString from;   // "FROM <table> [alias] "
    QString table;  // the table's name as written (unquoted; "schema.table" when qualified)
    QString where;  // the condition, empty when there is none
    std::vector<Order> order;
};
TPlainSelect ParsePlainSelect(const QString& sql);

// The distinct parameter names of a command text, in order of first appearance.
QStringList SqlParamNames(const QString& sql);

// A text as a string literal of the engine (quotes doubled; MySQL also doubles backslashes).
QString SqlStringLiteral(const QString& text, TFDEngine engine);

// A date-time as a literal of the engine; with dateOnly the time of day is left out where the
// engine has a date type (SQLite always writes the full stored form so that literals compare
// with stored values).
QString SqlDateTimeLiteral(const QDateTime& value, bool dateOnly, TFDEngine engine);

// A GUID as a literal of the engine: the braced upper-case text, unbraced on SQL Server.
QString SqlGuidLiteral(const QUuid& guid, TFDEngine engine);

// The braced upper-case text of a GUID, the form GUIDs take in getters and parameters.
QString GuidToText(const QUuid& guid);

// The stored text form of a date-time on SQLite: "yyyy-MM-dd hh:mm:ss.zzz".
QString SqliteDateTimeText(const QDateTime& value);

// Reads a stored date-time text ("yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.zzz]]", also with "T");
// an invalid QDateTime when the text has another form.
QDateTime ParseSqlDateTime(const char* text, int length);
QDateTime ParseSqlDateTime(const QString& text);

}  // namespace zv
