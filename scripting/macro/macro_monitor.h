#pragma once

// The macro monitor: the info window in which a macro author watches a macro run, and the one
// entry, AddInfoLogLine, through which the interpreter, the preparation, event scripting, the
// import and scanning write their lines into it.
//
// Thread rule: AddInfoLogLine from any thread; everything else on the main thread.

#include <atomic>

#include <QString>

namespace zv {

class TInfoForm;

namespace zeapi {

namespace detail {
// Set while the monitor exists and the program is not ending: the one test of a log call.
extern std::atomic<bool> MonitorLogActive;
void AppendInfoLogLine(const QString& text);
}  // namespace detail

// True while a monitor exists and the program is not ending, so lines are written.
inline bool MacroMonitorActive()
{
    return detail::MonitorLogActive.load(std::memory_order_relaxed);
}

// Appends the call's time (the locale's long time format), a blank and the text to the monitor.
// Costs one test while no monitor exists or the program is ending. On another thread the line is
// built at the call and handed to the main thread, which appends it later; the caller never
// waits, and lines of one thread keep their order. A hidden monitor still collects lines. Never
// raises.
inline void AddInfoLogLine(const QString& text)
{
    // Most calls find no monitor: that path falls through without a jump.
    if (!MacroMonitorActive()) [[likely]]
        return;
    detail::AppendInfoLogLine(text);
}

// The monitor window, or null until ShowMacroMonitor first made it.
TInfoForm* MacroMonitor();

// Creates the monitor window once and shows it as macro monitor. It stays until the program
// ends; closing only hides it.
void ShowMacroMonitor();

// The program is ending (set when the application is about to quit): no line is written any
// more.
void SetMacroMonitorEnding(bool ending);

// Destroys the monitor window (the program's end, and tests that opened one).
void FreeMacroMonitor();

// The line AddInfoLogLine writes for the text at the time (without the time zone the locale's
// long format may name).
QString MacroLogLine(const QString& text, const class QTime& time);

}  // namespace zeapi
}  // namespace zv
