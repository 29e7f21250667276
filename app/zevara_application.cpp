#include "app/zevara_application.h"

#include "foundation/settings/configuration.h"
#include "foundation/exceptions.h"
#include "foundation/platform/app_event.h"
#include "foundation/ui_seams.h"

namespace zv {

void ShowCaughtException()
{
    try {
        throw;
    } catch (const EProgramTerminated&) {
    } catch (const EAbort&) {
    } catch (const EUserCancel&) {
        // The user cancelled: no failure to report.
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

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
