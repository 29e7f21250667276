#pragma once

#include <memory>

namespace zv {

class IModuleArchive;
class TDModul;

// Makes the archive of the central data module: a closed TArchiveDB on the module's application
// database, with the synchronisation defaults (no backup, the main database's data first, files
// by user dialog) and the archive's own events wired to the module's handlers of the same names.
// The module itself wires the events of the base classes. The program installs it as the
// module's archive factory at start-up.
std::unique_ptr<IModuleArchive> CreateModuleArchive(TDModul& module);

}  // namespace zv
