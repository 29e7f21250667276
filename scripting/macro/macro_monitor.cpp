#include "scripting/macro/macro_monitor.h"

#include <memory>

#include <QCoreApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTime>

#include "database/module_hooks.h"
#include "foundation/ui/info_form.h"

namespace zv::zeapi {

namespace detail {
std::atomic<bool> MonitorLogActive = false;
}  // namespace detail

namespace {

// Owned here; the pointer is read from any thread, so it is atomic.
std::atomic<TInfoForm*> g_monitor = nullptr;
bool g_ending = false;

// Lines are written exactly while this holds, so the lower folders' log call reaches the monitor
// then and stops at its own inline test otherwise.
void updateActive()
{
    const bool active = g_monitor.load() && !g_ending;
    detail::MonitorLogActive.store(active, std::memory_order_relaxed);
    SetInfoLogLineWanted(active);
}

// The locale's long time format without its time-zone field.
QString longTimeFormat()
{
    static const QRegularExpression zone(QStringLiteral("^\\s*t+\\s*|\\s*t+\\s*$"));
    return QLocale().timeFormat(QLocale::LongFormat).remove(zone);
}

void appendOnMainThread(const QString& line)
{
    TInfoForm* monitor = g_monitor.load();
    if (!monitor || g_ending)
        return;
    try {
        monitor->InfoMemo->appendPlainText(line);
    } catch (...) {
        // A line that cannot be appended is dropped: logging never fails its caller.
    }
}

}  // namespace

QString MacroLogLine(const QString& text, const QTime& time)
{
    return QLocale().toString(time, longTimeFormat()) + QLatin1Char(' ') + text;
}

void detail::AppendInfoLogLine(const QString& text)
{
    try {
        QString line = MacroLogLine(text, QTime::currentTime());
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        if (QThread::currentThread() == app->thread()) {
            appendOnMainThread(line);
            return;
        }
        // Events posted from one thread to one receiver arrive in the order they were posted.
        QMetaObject::invokeMethod(app, [line = std::move(line)] { appendOnMainThread(line); }, Qt::QueuedConnection);
    } catch (...) {
    }
}

TInfoForm* MacroMonitor()
{
    return g_monitor.load();
}

void ShowMacroMonitor()
{
    TInfoForm* monitor = g_monitor.load();
    if (!monitor) {
        monitor = new TInfoForm(nullptr);
        g_monitor.store(monitor);
        static bool connected = false;
        if (!connected && QCoreApplication::instance()) {
            connected = true;
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
                SetMacroMonitorEnding(true);
                FreeMacroMonitor();
            });
        }
        updateActive();
    }
    monitor->ShowAsMacroMonitor();
}

void SetMacroMonitorEnding(bool ending)
{
    g_ending = ending;
    updateActive();
}

void FreeMacroMonitor()
{
    std::unique_ptr<TInfoForm> monitor(g_monitor.exchange(nullptr));
    updateActive();
}

}  // namespace zv::zeapi
