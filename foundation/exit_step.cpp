#include "foundation/exit_step.h"

#include <utility>

namespace zv {

int ExitStep = -1;

namespace {

TExitStepWatcher& installedWatcher()
{
    static TExitStepWatcher installed;
    return installed;
}

}  // namespace

TExitStepWatcher InstallExitStepWatcher(TExitStepWatcher watcher)
{
    return std::exchange(installedWatcher(), std::move(watcher));
}

void TExitStepScope::Enter(int step)
{
    ExitStep = step;
    if (const TExitStepWatcher& watching = installedWatcher())
        watching(step);
}

}  // namespace zv
