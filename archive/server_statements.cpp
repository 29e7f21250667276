/*
 * Routes an archive's server statements either to the connection itself or to an object made by an
 * installed factory. CreateServerStatements asks the factory held in installedFactory first and
 * falls back to TConnectionStatements, which runs its calls on a connection it refers to but does
 * not own. The factory is one slot for the whole program, so installing one affects the objects
 * made afterwards, not those already handed out.
 */
#include "archive/server_statements.h"

#include <utility>

#include "database/dataaccess/dataset.h"

namespace zv {

namespace {

class TConnectionStatements final : public IServerStatements {
public:
    TConnectionStatements(TFDConnection& connection, TDBDriver driver) : m_connection(connection), m_driver(driver) {}

    TDBDriver Driver() const override { return m_driver; }

    void Execute(const QString& sql) override { m_connection.ExecSQLRaw(sql); }

    QVariant Scalar(const QString& sql) override { return m_connection.ExecSQLScalar(sql); }

    std::vector<TFDFieldDef> Columns(const QString& sql) override
    {
        TFDQuery query(&m_connection);
        query.Open(sql);
        std::vector<TFDFieldDef> columns;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const TField& field = query.Fields(i);
            columns.push_back({field.FieldName(), field.DataType(), field.Size(), field.Required(), field.IsKeyField()});
        }
        return columns;
    }

    TServerRow FirstRow(const QString& sql, const QVariantMap& params) override
    {
        TFDQuery query(&m_connection);
        query.SetSQL(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.ParamByName(it.key()).SetValue(it.value());
        query.Open();
        TServerRow row;
        // The names are taken even when no row came back, so empty `values` next to filled
        // `columns` mean a query without rows.
        for (int i = 0; i < query.FieldCount(); ++i)
            row.columns << query.Fields(i).FieldName();
        if (!query.Eof()) {
            for (int i = 0; i < query.FieldCount(); ++i)
                row.values << query.Fields(i).Value();
        }
        return row;
    }

private:
    TFDConnection& m_connection;
    TDBDriver m_driver;
};

TServerStatementsFactory& installedFactory()
{
    static TServerStatementsFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<IServerStatements> CreateServerStatements(TFDConnection& connection, TDBDriver driver)
{
    if (installedFactory())
        return installedFactory()(connection, driver);
    return std::make_unique<TConnectionStatements>(connection, driver);
}

TServerStatementsFactory InstallServerStatementsFactory(TServerStatementsFactory factory)
{
    // The returned previous factory lets a caller put it back later.
    return std::exchange(installedFactory(), std::move(factory));
}

}  // namespace zv
