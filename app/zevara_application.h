#pragma once

#include <QApplication>

namespace zv {

// The program's application object. Its event loop guards every event: an exception that
// leaves a slot or an event handler is reported through the main window's exception handler
// once it is installed (ShowCaughtException before; EAbort, a cancel and a reported termination
// stay silent) and the loop runs on, where it would otherwise end the program. Worker threads
// catch in their own loop; one that slips through there still ends here and is reported the
// deferred way of the central error routine, never through the window's handler. Something that
// is no std::exception is written to the error log with a beep.
class ZevaraApplication : public QApplication {
public:
    ZevaraApplication(int& argc, char** argv);

    // Delivers the event; false when an exception left its handler.
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zv
