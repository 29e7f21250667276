#include "foundation/exit_step.h"

namespace zv {

int ExitStep = -1;

}  // namespace zv
