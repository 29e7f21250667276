#include "tests/support/error_message.h"

#include "foundation/ze_error.h"

namespace zv::test {

QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EZeError& e) {
        return e.message();
    }
    return {};
}

}  // namespace zv::test
