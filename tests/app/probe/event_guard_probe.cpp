// A program of its own for the event-loop guard, which needs its own application object: slots
// throw one exception of each kind, the central error routine prints what it would show, and
// a last slot prints "weiter" and ends the loop. Exit code 0 when the loop ran to its end.
// With the argument "handler" a window's exception handler is installed, and slots throw on
// the main thread, on a worker thread, and something that is no std::exception; the error log's
// lines are printed before "weiter".

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/zevara_application.h"
#include "foundation/settings/configuration.h"
#include "foundation/exceptions.h"
#include "foundation/platform/app_event.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace {

void printLine(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int runWithHandler(zv::ZevaraApplication& app)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("fehler.log"));
    zv::InstallErrorLogFileNameProvider([log] { return log; });
    zv::InstallLogStampProvider([] { return QStringLiteral("[P]"); });
    zv::InstallBeepHandler([] { printLine(QStringLiteral("Piep")); });
    zv::InstallDeferredMessageReceiver([](const QString& text) { printLine(QStringLiteral("Später: ") + text); });
    zv::InstallApplicationExceptionHandler(
        [](const std::exception& e) { printLine(QStringLiteral("Handler: ") + zv::ErrorMessageOf(e)); });

    QThread worker;
    worker.start();
    QObject onWorker;
    onWorker.moveToThread(&worker);
    QTimer::singleShot(0, &app, [] { throw zv::EZeError(QStringLiteral("Im Hauptfaden.")); });
    QTimer::singleShot(0, &app, [] { throw zv::EAbort(); });
    QTimer::singleShot(0, &app, [] { throw 42; });
    QTimer::singleShot(0, &app, [&onWorker] {
        QMetaObject::invokeMethod(
            &onWorker, [] { throw zv::EZeError(QStringLiteral("Im Arbeitsfaden.")); }, Qt::BlockingQueuedConnection);
    });
    QTimer::singleShot(200, &app, [log] {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(
                     QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                printLine(QStringLiteral("Log: ") + line);
        printLine(QStringLiteral("weiter"));
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(10000, [] { std::_Exit(3); });
    const int result = app.exec();
    worker.quit();
    worker.wait();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    zv::ZevaraApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("handler")))
        return runWithHandler(app);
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
