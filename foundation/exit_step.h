#pragma once

// The process-wide shutdown step: closing and destroying code sets it to the number of the step
// it is in, so that an error raised on the way names that step. The application's exception
// handler appends " (on exit <n>)" to a logged error while it is above 0; -1 while the program
// runs normally.
//
// Thread rule: main thread only.

namespace zv {

extern int ExitStep;

// Marks the steps of one closing or destroying routine: every Enter sets ExitStep; leaving the
// scope puts the value from before back, so a window that closes while the program runs leaves
// no step behind.
class TExitStepScope {
public:
    TExitStepScope() : m_previous(ExitStep) {}
    ~TExitStepScope() { ExitStep = m_previous; }
    TExitStepScope(const TExitStepScope&) = delete;
    TExitStepScope& operator=(const TExitStepScope&) = delete;

    void Enter(int step) { ExitStep = step; }

private:
    int m_previous;
};

}  // namespace zv
