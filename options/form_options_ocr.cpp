// The OCR page of the options dialog: the recognition software and its parameters, the file
// and folder choosers, the macro and cloud buttons and the recognition test.

#include "options/form_options.h"

namespace zv {

void TFormOptions::UpdateOcrControls(bool askQuestions)
{
    Q_UNUSED(askQuestions);
    const int software = m_model.Int(QStringLiteral("CoboxOcrSoftware"));
    const bool macro = software == 9;
    m_model.SetVisible(QStringLiteral("EditOcrMacroName"), macro);
    m_model.SetVisible(QStringLiteral("BtnOcrMacro"), macro);
    m_model.SetVisible(QStringLiteral("EditOcrExeName"), !macro);
    for (const char* name : {"CoboxOcrLanguage", "EditOcrExeName", "EditOcrPathName", "CoboxOcrValidFormats",
                             "CBOcrIndirectMode", "CoboxOcrExecuteTime", "EditOcrOnComputer"})
        m_model.SetEnabled(QLatin1String(name), software > 0);
}

}  // namespace zv
