#pragma once

#include <functional>

#include <QString>

namespace zv::test {

// The message of the EZeError the call raises; empty when it raises none. Other exceptions
// pass on.
QString errorOf(const std::function<void()>& call);

}  // namespace zv::test
