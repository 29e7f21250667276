#include "app/session_end.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "mainwindow/shell/form_ze_main.h"

namespace zv {

namespace {

// The signal handler may only write to a descriptor; the event loop reads it.
int signalPipe[2] = {-1, -1};
bool sessionEndRequested = false;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

void QuitOnSessionEnd()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        sessionEndRequested = true;
        if (TFormZeMain* window = FormZeMain())
            window->SetWindowsEndSession(true);
        // Ends the main loop, or before it runs (quit() would do nothing then) the loop of the
        // open start-up dialog; later loops return at once.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool SessionEndRequested()
{
    return sessionEndRequested;
}

}  // namespace zv
