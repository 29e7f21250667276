#include "database/dataaccess/connection_registry.h"

#include <algorithm>
#include <mutex>

namespace zv {

namespace {

struct DataSetEntry {
    const void* dataSet;
    TDataSetSnapshot record;
};

struct Entry {
    const void* connection;
    TConnectionSnapshot state;  // without datasets and reference count: those come from the records
    std::vector<DataSetEntry> dataSets;
};

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Only under the lock.
std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

Entry* find(const void* connection)
{
    auto it = std::find_if(entries().begin(), entries().end(), [connection](const Entry& e) { return e.connection == connection; });
    return it == entries().end() ? nullptr : &*it;
}

}  // namespace

std::vector<TConnectionSnapshot> ConnectionRegistrySnapshot()
{
    std::lock_guard lock(registryMutex());
    std::vector<TConnectionSnapshot> result;
    result.reserve(entries().size());
    for (const Entry& entry : entries()) {
        TConnectionSnapshot snapshot = entry.state;
        snapshot.refCount = 0;
        snapshot.dataSets.clear();
        for (const DataSetEntry& ds : entry.dataSets) {
            snapshot.dataSets.push_back(ds.record);
            if (ds.record.active)
                ++snapshot.refCount;
        }
        result.push_back(std::move(snapshot));
    }
    return result;
}

namespace da {

void RegistryAdd(const void* connection)
{
    std::lock_guard lock(registryMutex());
    if (!find(connection))
        entries().push_back({connection, {}, {}});
}

void RegistryUpdate(const void* connection, int tag, const QString& driverID, bool connected, int dataSetCount)
{
    std::lock_guard lock(registryMutex());
    if (Entry* entry = find(connection)) {
        entry->state.tag = tag;
        entry->state.driverID = driverID;
        entry->state.connected = connected;
        entry->state.dataSetCount = dataSetCount;
    }
}

void RegistryTouch(const void* connection)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::lock_guard lock(registryMutex());
    if (Entry* entry = find(connection))
        entry->state.lastUsed = now;
}

void RegistryRemove(const void* connection)
{
    std::lock_guard lock(registryMutex());
    std::erase_if(entries(), [connection](const Entry& e) { return e.connection == connection; });
}

void RegistryPublishDataSet(const void* connection, const void* dataSet, TDataSetSnapshot record)
{
    std::lock_guard lock(registryMutex());
    Entry* entry = find(connection);
    if (!entry)
        return;
    auto it = std::find_if(entry->dataSets.begin(), entry->dataSets.end(), [dataSet](const DataSetEntry& e) { return e.dataSet == dataSet; });
    if (it == entry->dataSets.end())
        entry->dataSets.push_back({dataSet, std::move(record)});
    else
        it->record = std::move(record);
}

void RegistryRemoveDataSet(const void* connection, const void* dataSet)
{
    std::lock_guard lock(registryMutex());
    if (Entry* entry = find(connection))
        std::erase_if(entry->dataSets, [dataSet](const DataSetEntry& e) { return e.dataSet == dataSet; });
}

}  // namespace da

}  // namespace zv
