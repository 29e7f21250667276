/*
 * Appends to, counts and empties the update queue under its non-recursive mutex; calling these
 * methods while holding LockList on the same thread would deadlock.
 */
#include "archive/fti_update_queue.h"

namespace zv {

void TUpdateFtiList::Add(std::unique_ptr<TUpdateFtiItem> item)
{
    QMutexLocker lock(&m_mutex);
    m_items.push_back(std::move(item));
}

int TUpdateFtiList::Count()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_items.size());
}

int TUpdateFtiList::Clear()
{
    QMutexLocker lock(&m_mutex);
    const int count = static_cast<int>(m_items.size());
    m_items.clear();
    return count;
}

}  // namespace zv
