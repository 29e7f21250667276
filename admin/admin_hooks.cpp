/*
 * Lays a recordset held in memory out as a SQLite table, lets the user edit it in the table viewer
 * and reads the rows back when something was posted. Column names become declarations and insert
 * markers, and the rows go in within one transaction. The caller's rows are replaced in a single
 * step at the very end, so an error on the way leaves them as they were. The second entry point
 * runs the SQL window and turns its dialog result into mrOk or mrCancel.
 */
#include "admin/admin_hooks.h"

#include <QDateTime>
#include <QTemporaryDir>

#include "admin/form_db_table_info.h"
#include "admin/form_sql_query.h"
#include "database/ado_recordset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kTable = QStringLiteral("recordset");

QString quotedName(const QString& name)
{
    // Doubling the inner quotes keeps any name a single SQL identifier: a"b becomes "a""b".
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The column's declared type in the scratch table, so that the viewer edits it as its kind.
QString declaredType(const TAdoColumn& column)
{
    const QString type = column.type.toLower();
    if (type == u"boolean")
        return QStringLiteral("BOOLEAN");
    if (type == u"int" || type == u"i1" || type == u"i2" || type == u"i4" || type == u"ui1" || type == u"ui2")
        return QStringLiteral("INTEGER");
    // An unsigned 32-bit value reaches 4294967295, past the signed limit of 2147483647, so ui4
    // goes with the 64-bit kinds; ui2 ends at 65535 and fits an INTEGER.
    if (type == u"i8" || type == u"ui4" || type == u"ui8")
        return QStringLiteral("BIGINT");
    if (type == u"float" || type == u"r4" || type == u"r8" || type == u"number")
        return QStringLiteral("DOUBLE");
    if (type == u"datetime" || type == u"date")
        return QStringLiteral("TIMESTAMP");
    if (column.longText || column.maxLength <= 0)
        return QStringLiteral("TEXT");
    return QStringLiteral("VARCHAR(%1)").arg(column.maxLength);
}

}  // namespace

bool ShowRecordsetInTableViewer(TAdoRecordset& data, const QString& caption)
{
    // CREATE TABLE needs at least one column.
    if (data.columns.isEmpty())
        return false;
    // The rows are shown and edited in a scratch SQLite table that goes with the viewer.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EZeError(dir.errorString());
    // Declared after the directory and so destroyed before it: the connection goes first, then the
    // folder with its file.
    TFDConnection connection;
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("recordset.adb")));
    connection.Open();
    QStringList defs;
    QStringList columns;
    QStringList markers;
    for (int i = 0; i < data.columns.size(); ++i) {
        defs << quotedName(data.columns[i].name) + u' ' + declaredType(data.columns[i]);
        columns << quotedName(data.columns[i].name);
        markers << QStringLiteral(":v%1").arg(i);
    }
    // The two-argument arg() fills both places in one pass, so a %1 inside a column name stays as
    // it is.
    connection.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(kTable, defs.join(QStringLiteral(", "))));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(kTable, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    connection.StartTransaction();
    for (const QList<QVariant>& row : data.rows)
        connection.ExecSQL(insert, QVariantList(row.begin(), row.end()));
    connection.Commit();

    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), kTable));
    const bool modified = ShowDataSetInfo(query, caption, nullptr, false);
    query.Close();
    if (!modified)
        return false;

    QList<QList<QVariant>> rows;
    TFDQuery back(&connection);
    // rowid follows the insertion order, so kept rows come back in their old order.
    back.Open(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), kTable));
    for (; !back.Eof(); back.Next()) {
        QList<QVariant> row;
        for (int i = 0; i < back.FieldCount(); ++i)
            row << (back.Fields(i).IsNull() ? QVariant() : back.Fields(i).Value());
        rows << row;
    }
    data.rows = rows;
    return true;
}

int ShowSqlQueryWindowWithLines(QWidget* owner, const QStringList& lines)
{
    TFormSqlQuery form(owner);
    form.SetLines(lines);
    return form.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace zv
