#pragma once

// The registry of open connections: every TFDConnection enters itself with its kind tag,
// driver, dataset count, last use and connected state, and each dataset on it enters its own
// small record (class, active state, table name or SQL text) under the connection's entry. Each
// writes only its own record, on its own thread, at its own events; nobody walks another
// object to fill the registry. Any thread reads a snapshot of all entries and never touches a
// connection or dataset to report on it.
//
// Thread rule: any thread; the entries are guarded by one lock.

#include <vector>

#include <QDateTime>
#include <QString>

namespace zv {

// What a dataset looked like when it last published itself.
struct TDataSetSnapshot {
    enum Kind { Table, Query, Other };
    QString className;   // the dataset's own class, e.g. "TFDTable" or "TFDQueryDocument"
    Kind kind = Other;
    bool active = false;
    QString tableName;   // for a table component
    QString sql;         // for a query component
};

// One connection, as it and its datasets published themselves.
struct TConnectionSnapshot {
    int tag = 0;
    QString driverID;
    int dataSetCount = 0;
    QDateTime lastUsed;
    // The datasets open on the connection: what holds it in use.
    int refCount = 0;
    bool connected = false;
    std::vector<TDataSetSnapshot> dataSets;
};

// Every registered connection in the order they were made, its datasets in the order they
// were attached.
std::vector<TConnectionSnapshot> ConnectionRegistrySnapshot();

namespace da {

// Called by TFDConnection for itself only: enters it, renews its own values, marks its use,
// takes it out with its dataset records.
void RegistryAdd(const void* connection);
void RegistryUpdate(const void* connection, int tag, const QString& driverID, bool connected, int dataSetCount);
void RegistryTouch(const void* connection);
void RegistryRemove(const void* connection);

// Called by a dataset for itself only: enters or renews its record under its connection's
// entry (nothing when the connection has none), or takes it out.
void RegistryPublishDataSet(const void* connection, const void* dataSet, TDataSetSnapshot record);
void RegistryRemoveDataSet(const void* connection, const void* dataSet);

}  // namespace da

}  // namespace zv
