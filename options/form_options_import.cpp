// The import pages of the options dialog: general import, import profiles, e-mail and fax.

#include "options/form_options.h"

namespace zv {

void TFormOptions::CoBoxFaxImportChange()
{
    const bool on = m_model.Int(QStringLiteral("CoBoxFaxImport")) > 0;
    for (const char* name : {"EditFaxImpFileMask", "CoBoxFaxImpUserOrComputer", "CBFaxImpCreateTodo",
                             "CBFaxExecuteOCR", "CBFaxAllowCancel", "CoBoxFaxImpApplName", "CoBoxFaxImpProject",
                             "CoBoxFaxImpStatus"})
        m_model.SetEnabled(QLatin1String(name), on);
}

bool TFormOptions::CheckFaxImportSettings()
{
    return true;
}

void TFormOptions::EditImpSoundFilePropertiesChange() {}

}  // namespace zv
