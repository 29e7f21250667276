#pragma once

#include <functional>
#include <memory>

namespace zv {

class TFDConnection;

// The undo list of the document commands' operations on one archive connection. The document
// commands fill and use it; the archive only creates it when it opens and frees it when it
// closes.
class TOperationUndoList {
public:
    virtual ~TOperationUndoList() = default;
};

// Makes the undo list of an archive's connection. The main window's document commands install
// it at start-up; while none is installed an archive opens without an undo list.
using TOperationUndoListFactory =
    std::function<std::unique_ptr<TOperationUndoList>(TFDConnection& archiveConnection)>;

// Installs the factory (empty: none) and returns the previous one. Main thread only.
TOperationUndoListFactory InstallOperationUndoListFactory(TOperationUndoListFactory factory);

// The undo list for the connection from the installed factory; null while none is installed.
std::unique_ptr<TOperationUndoList> CreateOperationUndoList(TFDConnection& archiveConnection);

}  // namespace zv
