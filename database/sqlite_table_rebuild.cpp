#include "database/sqlite_table_rebuild.h"

#include <utility>

#include <QRegularExpression>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/sql_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kRebuildSuffix = QStringLiteral("_rebuild");

void requireSqlName(const QString& name)
{
    if (!IsValidSqlName(name))
        throw EZeError(SafeFormat(LoadResString(rsSqlNameInvalid), {name}));
}

// The index and trigger statements of the table, as stored (automatic indexes have none).
QStringList dependentStatements(TFDConnection& connection, const QString& table)
{
    TFDQuery query(&connection);
    query.SetSQL(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND "
                                "lower(tbl_name)=lower(:parTable) AND sql IS NOT NULL ORDER BY type, name"));
    query.ParamByName(QStringLiteral("parTable")).SetValue(table);
    query.Open();
    QStringList statements;
    for (; !query.Eof(); query.Next())
        statements << query.Fields(0).AsString();
    return statements;
}

// Where the column's definition stands in a CREATE TABLE statement: from its name up to the next
// comma or the end of the column list; begin -1 when the statement defines no such column.
std::pair<qsizetype, qsizetype> columnDefinitionRange(const QString& createStatement, const QString& column)
{
    // The column's name stands after the opening bracket or a comma of the column list.
    const QRegularExpression start(QStringLiteral("[(,]\\s*\"?%1\"?\\s").arg(QRegularExpression::escape(column)),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = start.match(createStatement);
    if (!match.hasMatch())
        return {-1, -1};
    const qsizetype begin = match.capturedStart() + 1;
    qsizetype end = begin;
    int depth = 0;
    for (; end < createStatement.size(); ++end) {
        const QChar c = createStatement.at(end);
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth-- == 0)
            break;
        else if (c == u',' && depth == 0)
            break;
    }
    return {begin, end};
}

}  // namespace

QString SQLiteTableDefinition(TFDConnection& connection, const QString& table)
{
    return connection
        .ExecSQLScalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND lower(name)=lower(:parTable)"),
                       {table})
        .toString();
}

QString SQLiteColumnDefinition(const QString& createStatement, const QString& column)
{
    const auto [begin, end] = columnDefinitionRange(createStatement, column);
    return begin < 0 ? QString() : createStatement.mid(begin, end - begin).trimmed();
}

QString ReplaceSQLiteColumnDefinition(const QString& createStatement, const QString& column,
                                      const QString& replacement)
{
    const auto [begin, end] = columnDefinitionRange(createStatement, column);
    if (begin < 0)
        return {};
    QString result = createStatement;
    return result.replace(begin, end - begin, replacement);
}

void RebuildSQLiteTable(TFDConnection& connection, const QString& table, const QString& createStatement,
                        const QStringList& targetColumns, const QStringList& sourceExpressions)
{
    requireSqlName(table);
    for (const QString& column : targetColumns)
        requireSqlName(column);
    const QString temporary = table + kRebuildSuffix;
    // The new table is made under a name of its own; only its name in the statement changes.
    const QRegularExpression name(QStringLiteral("^(\\s*CREATE\\s+TABLE\\s+)\"?%1\"?").arg(QRegularExpression::escape(table)),
                                  QRegularExpression::CaseInsensitiveOption);
    QString create = createStatement;
    create.replace(name, QStringLiteral("\\1") + temporary);
    const QStringList dependents = dependentStatements(connection, table);

    OwnTransaction transaction(connection, QStringLiteral("RebuildSQLiteTable"));
    connection.ExecSQLRaw(create);
    if (targetColumns.isEmpty())
        connection.ExecSQLRaw(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(temporary, table));
    else
        connection.ExecSQLRaw(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                                  .arg(temporary, targetColumns.join(u','), sourceExpressions.join(u','), table));
    connection.ExecSQLRaw(QStringLiteral("DROP TABLE %1").arg(table));
    connection.ExecSQLRaw(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temporary, table));
    for (const QString& statement : dependents)
        connection.ExecSQLRaw(statement);
    transaction.Commit();
}

}  // namespace zv
