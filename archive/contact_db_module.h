#pragma once

#include <memory>

namespace zv {

class IModuleContactDB;
class TDModul;

// Makes the contact database of the central data module: a closed TContactDB whose deleted
// contacts take their to-dos out of the module's application database. The module links it and
// wires its events itself. The program installs it as the module's contact-database factory at
// start-up.
std::unique_ptr<IModuleContactDB> CreateModuleContactDB(TDModul& module);

}  // namespace zv
