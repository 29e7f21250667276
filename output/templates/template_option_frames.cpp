#include "output/templates/template_option_frames.h"

#include <utility>

namespace zv {

namespace {

DefaultFieldsFrameFactory& frameFactory()
{
    static DefaultFieldsFrameFactory factory;
    return factory;
}

SecureUserRightsFormFactory& rightsFactory()
{
    static SecureUserRightsFormFactory factory;
    return factory;
}

}  // namespace

DefaultFieldsFrameFactory InstallDefaultFieldsFrameFactory(DefaultFieldsFrameFactory factory)
{
    return std::exchange(frameFactory(), std::move(factory));
}

std::unique_ptr<IDefaultFieldsFrame> CreateDefaultFieldsFrame(QWidget* parent, TArchiveDB& archive)
{
    return frameFactory() ? frameFactory()(parent, archive) : nullptr;
}

SecureUserRightsFormFactory InstallSecureUserRightsFormFactory(SecureUserRightsFormFactory factory)
{
    return std::exchange(rightsFactory(), std::move(factory));
}

bool SecureUserRightsFormAvailable()
{
    return static_cast<bool>(rightsFactory());
}

std::unique_ptr<ISecureUserRightsForm> CreateSecureUserRightsForm(QWidget* popupParent)
{
    return rightsFactory() ? rightsFactory()(popupParent) : nullptr;
}

}  // namespace zv
