#include "database/sqlite_table_rebuild.h"

#include <utility>

#include <QRegularExpression>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/sql_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCopyPrefix = QStringLiteral("old_");

void requireSqlName(const QString& name)
{
    if (!IsValidSqlName(name))
        throw EZeError(SafeFormat(LoadResString(rsSqlNameInvalid), {name}));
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

// The statement with the table's name after CREATE TABLE replaced by `replacement`.
QString withTableName(const QString& createStatement, const QString& table, const QString& replacement)
{
    const QRegularExpression name(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?%1\"?").arg(QRegularExpression::escape(table)),
                                  QRegularExpression::CaseInsensitiveOption);
    QString result = createStatement;
    return result.replace(name, replacement);
}

// The word as a whole name in SQL text (not a part of a longer name), without case.
QRegularExpression nameExpression(const QString& name)
{
    return QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])\"?%1\"?(?![A-Za-z0-9_])").arg(QRegularExpression::escape(name)),
                              QRegularExpression::CaseInsensitiveOption);
}

// Where the indexed columns begin in an index statement (after "ON <table> ("); -1 when the
// statement has no such part.
qsizetype indexColumnsStart(const QString& statement)
{
    static const QRegularExpression on(QStringLiteral("\\sON\\s+\"?[A-Za-z0-9_]+\"?\\s*\\("),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = on.match(statement);
    return match.hasMatch() ? match.capturedEnd() : -1;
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

SQLiteTableSchema ReadSQLiteTableSchema(TFDConnection& connection, const QString& table)
{
    requireSqlName(table);
    SQLiteTableSchema schema;
    schema.table = table;
    TFDQuery query(&connection);
    query.SetSQL(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE lower(tbl_name)=lower(:parTable) "
                                "ORDER BY rowid"));
    query.ParamByName(QStringLiteral("parTable")).SetValue(table);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const QString type = query.Fields(0).AsString();
        const QString sql = query.Fields(2).AsString();
        if (type == u"table")
            schema.definition = sql;
        else if (type == u"trigger")
            schema.triggers << sql;
        else if (type == u"index" && !sql.isEmpty()) {
            schema.indexNames << query.Fields(1).AsString();
            schema.indexes << sql;
        }
    }
    query.Close();
    TFDQuery columns(&connection);
    columns.Open(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table));
    for (int i = 0; i < columns.FieldCount(); ++i)
        schema.columns << columns.Fields(i).FieldName();
    return schema;
}

QStringList SQLiteRebuildScript(const SQLiteTableSchema& schema, const SQLiteRebuildPlan& plan)
{
    const QString& table = schema.table;
    requireSqlName(table);
    for (const QString& column : plan.targetColumns)
        requireSqlName(column);
    const QString copy = kCopyPrefix + table;
    // The copy has the table's own definition, so "*" names every column in its order; SQLite
    // then moves the rows without decoding them, which halves the time of a large table. Back
    // into the new table "*" holds whenever the columns keep their places (a rename or a new
    // type): the insert is by position, and SQLite converts where the types differ.
    const QString sourceList = QStringLiteral("*");
    const QString backList = plan.sourceExpressions.isEmpty() ? sourceList : plan.sourceExpressions.join(u',');
    const QString target = plan.targetColumns.isEmpty()
                               ? table : table + QStringLiteral(" (") + plan.targetColumns.join(u',') + u')';

    QStringList script;
    script << withTableName(schema.definition, table, QStringLiteral("CREATE TEMPORARY TABLE ") + copy);
    script << SafeFormat(QStringLiteral("INSERT INTO %0:s SELECT %1:s FROM %2:s"), {copy, sourceList, table});
    script << SafeFormat(QStringLiteral("DROP TABLE %s"), {table});
    script << plan.createStatement;
    script << SafeFormat(QStringLiteral("INSERT INTO %0:s SELECT %1:s FROM %2:s"), {target, backList, copy});
    script << SafeFormat(QStringLiteral("DROP TABLE %s"), {copy});
    script << schema.triggers;
    for (qsizetype i = 0; i < schema.indexes.size(); ++i) {
        QString statement = schema.indexes.at(i);
        const qsizetype columnsStart = indexColumnsStart(statement);
        if (columnsStart >= 0 && !plan.droppedColumn.isEmpty()
            && nameExpression(plan.droppedColumn).match(statement, columnsStart).hasMatch()) {
            WriteErrorLogFmt(QStringLiteral("Der Index \"%0:s\" der Tabelle \"%1:s\" wird nicht wieder angelegt: "
                                            "die Spalte \"%2:s\" wurde gelöscht."),
                             {schema.indexNames.at(i), table, plan.droppedColumn});
            continue;
        }
        if (columnsStart >= 0 && !plan.renamedColumn.isEmpty()) {
            QString columnsPart = statement.mid(columnsStart);
            columnsPart.replace(nameExpression(plan.renamedColumn), plan.renamedTo);
            statement = statement.left(columnsStart) + columnsPart;
        }
        script << statement;
    }
    return script;
}

void RunSQLiteRebuildScript(TFDConnection& connection, const QStringList& script)
{
    OwnTransaction transaction(connection, QStringLiteral("RebuildSQLiteTable"));
    for (const QString& statement : script)
        connection.ExecSQLRaw(statement);
    transaction.Commit();
}

void RebuildSQLiteTable(TFDConnection& connection, const QString& table, const QString& createStatement,
                        const QStringList& targetColumns, const QStringList& sourceExpressions)
{
    const SQLiteTableSchema schema = ReadSQLiteTableSchema(connection, table);
    SQLiteRebuildPlan plan;
    plan.createStatement = createStatement;
    plan.targetColumns = targetColumns;
    plan.sourceExpressions = sourceExpressions;
    RunSQLiteRebuildScript(connection, SQLiteRebuildScript(schema, plan));
}

}  // namespace zv
