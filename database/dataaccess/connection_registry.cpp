#include "database/dataaccess/connection_registry.h"

#include <algorithm>
#include <mutex>

namespace zv {

namespace {

struct Entry {
    const void* connection;
    TConnectionSnapshot snapshot;
};

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

}  // namespace

std::vector<TConnectionSnapshot> ConnectionRegistrySnapshot()
{
    std::lock_guard lock(registryMutex());
    std::vector<TConnectionSnapshot> result;
    result.reserve(entries().size());
    for (const Entry& entry : entries())
        result.push_back(entry.snapshot);
    return result;
}

namespace da {

void RegistryPublish(const void* connection, TConnectionSnapshot snapshot)
{
    std::lock_guard lock(registryMutex());
    auto it = std::find_if(entries().begin(), entries().end(), [connection](const Entry& e) { return e.connection == connection; });
    if (it == entries().end()) {
        entries().push_back({connection, std::move(snapshot)});
        return;
    }
    const QDateTime lastUsed = it->snapshot.lastUsed;
    it->snapshot = std::move(snapshot);
    if (!it->snapshot.lastUsed.isValid())
        it->snapshot.lastUsed = lastUsed;
}

void RegistryTouch(const void* connection)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::lock_guard lock(registryMutex());
    for (Entry& entry : entries())
        if (entry.connection == connection)
            entry.snapshot.lastUsed = now;
}

void RegistryRemove(const void* connection)
{
    std::lock_guard lock(registryMutex());
    std::erase_if(entries(), [connection](const Entry& e) { return e.connection == connection; });
}

}  // namespace da

}  // namespace zv
