#pragma once

#include <QApplication>

namespace zv {

// Reports the exception being handled the way every catch point of the main thread does:
// nothing for EAbort and for EProgramTerminated (the user was told already), the German
// message of any other EZeError, the text of any other std::exception, through the central
// error routine. Call it only inside a catch block; an exception of no standard type passes
// on.
void ShowCaughtException();

// The program's application object. Its event loop guards every event: an exception that
// leaves a slot or an event handler is reported through the main window's exception handler
// once it is installed (ShowCaughtException before; EAbort, a cancel and a reported termination
// stay silent) and the loop runs on, where it would otherwise end the program. Worker threads catch in their own loop; one
// that slips through there still ends here and is reported the deferred way.
class ZevaraApplication : public QApplication {
public:
    ZevaraApplication(int& argc, char** argv);

    // Delivers the event; false when an exception left its handler.
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zv
