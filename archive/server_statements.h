#pragma once

// The statements an archive sends to its database server for the stored procedures and the SQL
// Server full-text setup, behind a small interface. The archive's connection serves it; where
// no server of an engine is at hand (SQL Server), a stand-in that records the statements and
// gives canned answers takes its place through the factory.
//
// Thread rule: an object is used on the thread of the connection it was made for.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "database/dataaccess/fd_connection.h"
#include "database/db_driver.h"

namespace zv {

// The first row of a query: its column names and, when a row came back, one value per column.
struct TServerRow {
    QStringList columns;
    QVariantList values;  // empty: no row
};

class IServerStatements {
public:
    virtual ~IServerStatements() = default;

    // The engine the statements go to.
    virtual TDBDriver Driver() const = 0;
    // Sends one statement text as it stands (no ":name" parameters, no split at ";"). Raises the
    // engine's error.
    virtual void Execute(const QString& sql) = 0;
    // The first value of the first row of a query; NULL without rows. Raises the engine's error.
    virtual QVariant Scalar(const QString& sql) = 0;
    // The columns of a query's result, in order, with type and size. Raises the engine's error.
    virtual std::vector<TFDFieldDef> Columns(const QString& sql) = 0;
    // Opens a query with its ":name" parameters bound by name (the keys of `params`) and gives
    // its first row. Raises the engine's error.
    virtual TServerRow FirstRow(const QString& sql, const QVariantMap& params) = 0;
};

// Makes the statements object for a connection to an engine.
using TServerStatementsFactory =
    std::function<std::unique_ptr<IServerStatements>(TFDConnection& connection, TDBDriver driver)>;

// The statements object of the installed factory; without one, the connection itself serves
// them. The connection must outlive the object.
std::unique_ptr<IServerStatements> CreateServerStatements(TFDConnection& connection, TDBDriver driver);

// Installs the factory and returns the previous one; an empty factory restores the connection.
TServerStatementsFactory InstallServerStatementsFactory(TServerStatementsFactory factory);

}  // namespace zv
