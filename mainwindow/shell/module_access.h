#pragma once

// The databases of the central data module as the main window's state display reaches them.
//
// Thread rule: main thread only.

namespace zv {

class IModuleContactDB;
class TArchiveDB;

// The open archive while it is connected; null otherwise.
TArchiveDB* ConnectedArchive();

// The contact database's module while its database is connected; null otherwise.
IModuleContactDB* ConnectedContactDB();

}  // namespace zv
