#include "capture/compound_file_library.h"

#include <gsf/gsf-utils.h>

#include <mutex>

namespace zv {

void InitCompoundFileLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

}  // namespace zv
