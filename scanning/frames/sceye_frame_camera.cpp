#include "scanning/frames/sceye_frame_camera.h"

#include "foundation/ze_error.h"

namespace zv {

namespace {

TSceyeCameraFactory& factory()
{
    static TSceyeCameraFactory f;
    return f;
}

} // namespace

TSceyeCameraFactory InstallSceyeCameraFactory(TSceyeCameraFactory f)
{
    return std::exchange(factory(), std::move(f));
}

std::unique_ptr<ISceyeCamera> CreateSceyeCamera(QWidget* parent)
{
    if (!factory())
        throw EZeError(LoadResString(rsSceyeNotAvailable));
    std::unique_ptr<ISceyeCamera> camera = factory()(parent);
    if (!camera)
        throw EZeError(LoadResString(rsSceyeNotAvailable));
    return camera;
}

} // namespace zv
