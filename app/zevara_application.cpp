#include "app/zevara_application.h"

#include "foundation/exceptions.h"
#include "foundation/platform/app_event.h"
#include "foundation/settings/configuration.h"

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
        // The main window's handler once it is installed, the central error routine before.
        if (!HandleApplicationException(e))
            ShowCaughtException();
    }
    return false;
}

}  // namespace zv
