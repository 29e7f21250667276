#pragma once

// The versions of the libraries the data-access layer reaches its databases through.
//
// Thread rule: any thread.

#include <QString>

namespace zv {

// "SQLCipher <version> (SQLite <version>)": SQLCipher's own version as it reports it on a
// connection of its own in memory, and the SQLite core it is built on. Without an answer the
// SQLCipher part is "?".
QString SqlCipherVersionText();

}  // namespace zv
