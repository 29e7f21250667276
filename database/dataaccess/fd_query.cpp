/*
 * Gives queries, tables and commands their SQL text and runs statements on their connection.
 * Assigning a text to a query or command rebuilds its parameter list from the names found in it.
 * During execution the connection asks back for each value by name through a callback. ExecSQL and
 * Execute open a closed connection first and raise an error when there is none.
 */
#include "database/dataaccess/dataset.h"

#include <QRegularExpression>

#include "database/dataaccess/dataset_private.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/res_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaBadTableName, "Ungültiger Tabellenname \"%1\".");

}  // namespace

void TFDQuery::SetSQL(const QString& sql)
{
    // An open result belongs to the old text, so it is closed before the text and the parameters
    // change.
    Close();
    m_sql = sql;
    m_params.Update(SqlParamNames(sql));
    publishRecord();
}

void TFDQuery::Open(const QString& sql)
{
    SetSQL(sql);
    TDataSet::Open();
}

// An unknown name gives an invalid QVariant, which means NULL, where ParamByName would raise.
QVariant TFDQuery::paramValue(const QString& name) const
{
    const TFDParam* p = m_params.FindParam(name);
    return p ? ParamBindValue(*p) : QVariant();
}

int TFDQuery::ExecSQL()
{
    if (!Connection())
        raise(LoadResString(rsDaNoConnection).arg(Name()));
    if (!Connection()->Connected())
        Connection()->Open();
    m_rowsAffected = static_cast<int>(
        Connection()->Execute(m_sql, [this](const QString& n) { return paramValue(n); }, nullptr).rowsAffected);
    return m_rowsAffected;
}

int TFDQuery::ExecSQL(const QString& sql)
{
    SetSQL(sql);
    return ExecSQL();
}

void TFDTable::SetTableName(const QString& table)
{
    // selectSql() appends the name unquoted, so the pattern takes one identifier with an optional
    // qualifier: "main.Orders" passes, "my table" and "a.b.c" are refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    if (!re.match(table).hasMatch())
        raise(LoadResString(rsDaBadTableName).arg(table));
    Close();
    m_table = table;
    publishRecord();
}

QString TFDTable::selectSql() const
{
    return QStringLiteral("SELECT * FROM ") + m_table;
}

void TFDCommand::SetCommandText(const QString& text)
{
    m_text = text;
    m_params.Update(SqlParamNames(text));
}

int TFDCommand::Execute()
{
    if (!m_connection)
        throw EDatabaseError(LoadResString(rsDaNoConnection).arg(QStringLiteral("TFDCommand")));
    if (!m_connection->Connected())
        m_connection->Open();
    return static_cast<int>(m_connection
                                ->Execute(m_text,
                                          [this](const QString& n) {
                                              const TFDParam* p = m_params.FindParam(n);
                                              return p ? ParamBindValue(*p) : QVariant();
                                          },
                                          nullptr)
                                .rowsAffected);
}

}  // namespace zv
