// A program of its own for the event-loop guard, which needs its own application object: slots
// throw one exception of each kind, the central error routine prints what it would show, and
// a last slot prints "weiter" and ends the loop. Exit code 0 when the loop ran to its end.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <QTimer>

#include "app/zevara_application.h"
#include "foundation/settings/configuration.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"

namespace {

void printLine(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    zv::ZevaraApplication app(argc, argv);
    zv::InstallTaskDialogHandler([](const zv::TaskDialogRequest& request) {
        printLine(QStringLiteral("Meldung: ") + request.text);
        return zv::TaskDialogAnswer{zv::mrOk, false};
    });

    const std::function<void()> throwers[] = {
        [] { throw zv::EZeError(QStringLiteral("Die Akte ist gesperrt.")); },
        [] { throw zv::EAbort(); },
        [] { throw zv::EUserCancel(); },
        [] { throw std::runtime_error("Speicher voll"); },
        [] { throw zv::EProgramTerminated(); },
    };
    // Each slot is reached through the event loop: queued calls, and one through a signal.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &app, [] { throw zv::EZeError(QStringLiteral("Aus dem Signal.")); });
    for (const auto& thrower : throwers)
        QTimer::singleShot(0, &app, thrower);
    QTimer::singleShot(0, &app, [&timer] { timer.start(0); });
    QTimer::singleShot(50, &app, [] {
        printLine(QStringLiteral("weiter"));
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(10000, [] { std::_Exit(3); });
    return app.exec();
}
