#include "archive/operation_undo.h"

#include <utility>

namespace zv {

namespace {

TOperationUndoListFactory& factory()
{
    static TOperationUndoListFactory installed;
    return installed;
}

}  // namespace

TOperationUndoListFactory InstallOperationUndoListFactory(TOperationUndoListFactory newFactory)
{
    return std::exchange(factory(), std::move(newFactory));
}

std::unique_ptr<TOperationUndoList> CreateOperationUndoList(TFDConnection& archiveConnection)
{
    if (!factory())
        return nullptr;
    return factory()(archiveConnection);
}

}  // namespace zv
