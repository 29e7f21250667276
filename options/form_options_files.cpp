// The file access, file type, autostart and update pages of the options dialog.

#include "options/form_options.h"

namespace zv {

void TFormOptions::UpdateEnabledControls()
{
    m_model.SetEnabled(QStringLiteral("UpdStandardCBAutoCheck"), m_model.Bool(QStringLiteral("UpdRBStandard")));
    m_model.SetEnabled(QStringLiteral("UpdLanCreateINF"), m_model.Bool(QStringLiteral("UpdRBLan")));
}

}  // namespace zv
