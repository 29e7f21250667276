#pragma once

// A database server behind IServerStatements that records every statement and answers from
// canned values, for the steps written for an engine without a server here (SQL Server). The
// columns of a query come from the archive's own database, so that they match its tables.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "archive/server_statements.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "tests/support/install_point_guard.h"

namespace zv::test {

struct FakeServer {
    TDBDriver driver = dbdMSSQL;
    // Every request in order, as "<kind>: <text>" with the kinds exec, scalar, columns, row.
    QStringList log;
    // The texts sent with Execute.
    QStringList executed;
    // The answer of Scalar by statement text; NULL for any other.
    std::map<QString, QVariant> scalars;
    // The parameters of every FirstRow, and its answer (no columns when unset).
    std::vector<QVariantMap> rowParams;
    std::function<TServerRow(const QVariantMap& params)> firstRow;
    // Execute raises EDatabaseError for a text beginning with this (empty: never).
    QString failingPrefix;
};

class FakeServerStatements final : public IServerStatements {
public:
    FakeServerStatements(std::shared_ptr<FakeServer> server, TFDConnection& connection)
        : m_server(std::move(server)), m_connection(connection)
    {
    }

    TDBDriver Driver() const override { return m_server->driver; }

    void Execute(const QString& sql) override
    {
        m_server->log << QStringLiteral("exec: ") + sql;
        if (!m_server->failingPrefix.isEmpty() && sql.startsWith(m_server->failingPrefix))
            throw EDatabaseError(QStringLiteral("Server: refused"));
        m_server->executed << sql;
    }

    QVariant Scalar(const QString& sql) override
    {
        m_server->log << QStringLiteral("scalar: ") + sql;
        const auto it = m_server->scalars.find(sql);
        return it == m_server->scalars.end() ? QVariant() : it->second;
    }

    std::vector<TFDFieldDef> Columns(const QString& sql) override
    {
        m_server->log << QStringLiteral("columns: ") + sql;
        TFDQuery query(&m_connection);
        query.Open(sql);
        std::vector<TFDFieldDef> columns;
        for (int i = 0; i < query.FieldCount(); ++i)
            columns.push_back({query.Fields(i).FieldName(), query.Fields(i).DataType(), query.Fields(i).Size()});
        return columns;
    }

    TServerRow FirstRow(const QString& sql, const QVariantMap& params) override
    {
        m_server->log << QStringLiteral("row: ") + sql;
        m_server->rowParams.push_back(params);
        return m_server->firstRow ? m_server->firstRow(params) : TServerRow{};
    }

private:
    std::shared_ptr<FakeServer> m_server;
    TFDConnection& m_connection;
};

// Puts the fake in place of every archive's server statements while the object lives.
class FakeServerInstalled {
public:
    FakeServerInstalled() : server(std::make_shared<FakeServer>())
    {
        InstallServerStatementsFactory([s = server](TFDConnection& connection, TDBDriver) {
            return std::make_unique<FakeServerStatements>(s, connection);
        });
    }

    std::shared_ptr<FakeServer> server;

private:
    RestoreInstallPoints m_restore{"ServerStatementsFactory"};
};

}  // namespace zv::test
