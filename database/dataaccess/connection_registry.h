#pragma once

// The registry of open connections: every TFDConnection enters itself with its kind tag,
// driver, datasets, last use and connected state, and keeps its entry up to date on its own
// thread. Any thread reads a snapshot of all entries; nobody touches another thread's
// connection to report on it.
//
// Thread rule: any thread; the entries are guarded by one lock.

#include <vector>

#include <QDateTime>
#include <QString>

namespace zv {

// What a dataset looked like when its connection last published.
struct TDataSetSnapshot {
    enum Kind { Table, Query, Other };
    QString className;   // "TFDTable", "TFDQuery" or "TDataSet"
    Kind kind = Other;
    bool active = false;
    QString tableName;   // for a table component
    QString sql;         // for a query component
};

// One connection, as it published itself.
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

// Every registered connection in the order they were made.
std::vector<TConnectionSnapshot> ConnectionRegistrySnapshot();

namespace da {

// Called by TFDConnection only.
void RegistryPublish(const void* connection, TConnectionSnapshot snapshot);
void RegistryTouch(const void* connection);
void RegistryRemove(const void* connection);

}  // namespace da

}  // namespace zv
