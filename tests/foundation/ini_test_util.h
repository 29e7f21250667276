#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv::test {

// Runs `body` on a thread whose file-permission checks apply even when the tests run as root
// (the override capabilities are dropped for that thread only). Exceptions are passed on.
void runWithFilePermissions(const std::function<void()>& body);

}  // namespace zv::test

namespace zv::test {

// Runs `body` on a thread whose effective user is "nobody" (65534) when the tests run as root,
// so that the program sees a user without administrator rights. Files it creates belong to that
// user; folders it must write need to be open to everyone. Exceptions are passed on.
void runAsOrdinaryUser(const std::function<void()>& body);

}  // namespace zv::test
