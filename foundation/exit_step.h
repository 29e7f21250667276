#pragma once

// The process-wide shutdown step: closing and destroying code sets it to the number of the step
// it is in, so that an error raised on the way names that step. The application's exception
// handler appends " (on exit <n>)" to a logged error while it is above 0; -1 while the program
// runs normally.
//
// Thread rule: main thread only.

#include <functional>

namespace zv {

extern int ExitStep;

// Told of every step entered, after ExitStep holds it; none by default (tests install one to
// follow a routine's steps). Returns the watcher from before.
using TExitStepWatcher = std::function<void(int step)>;
TExitStepWatcher InstallExitStepWatcher(TExitStepWatcher watcher);

// Marks the steps of one closing or destroying routine: every Enter sets ExitStep; leaving the
// scope puts the value from before back, so a window that closes while the program runs leaves
// no step behind.
class TExitStepScope {
public:
    TExitStepScope() : m_previous(ExitStep) {}
    ~TExitStepScope() { ExitStep = m_previous; }
    TExitStepScope(const TExitStepScope&) = delete;
    TExitStepScope& operator=(const TExitStepScope&) = delete;

    void Enter(int step);

private:
    int m_previous;
};

}  // namespace zv
