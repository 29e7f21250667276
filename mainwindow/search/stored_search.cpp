/*
 * Hands out one search list for the whole run, created at the first call and shared by every
 * caller.
 */
#include "mainwindow/search/stored_search.h"

namespace zv {

TStoredSearch* TStoredSearchList::AddSearch(const QString&, const QString&, const QString&, const QString&,
                                            const QUuid&, TZeMainDatasource)
{
    return nullptr;
}

TStoredSearchList& StoredSearchList()
{
    static TStoredSearchList list;
    return list;
}

}  // namespace zv
