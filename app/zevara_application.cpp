#include "app/zevara_application.h"

#include "foundation/exceptions.h"

namespace zv {

ZevaraApplication::ZevaraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZevaraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    return false;
}

}  // namespace zv
