#include "app/zevara_application.h"

#include "foundation/exceptions.h"
#include "foundation/platform/app_event.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"

namespace zv {

ZevaraApplication::ZevaraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZevaraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EProgramTerminated&) {
    } catch (const EAbort&) {
    } catch (const EUserCancel&) {
    } catch (const std::exception& e) {
        // The main window's handler once it is installed, the central error routine before; off
        // the main thread always the central routine, which hands the message on deferred.
        if (!IsMainThread() || !HandleApplicationException(e))
            ShowCaughtException();
    } catch (...) {
        // Nothing to show of it, but the program runs on.
        WriteErrorLog(QStringLiteral("Unbekannte Ausnahme in der Ereignisverarbeitung"));
        Beep();
    }
    return false;
}

}  // namespace zv
