/*
 * Gives the option functions fixed results: the lookups find nothing, the loading and storing
 * leave model, context and files untouched, FtiModeFromCombo yields 0, AskRebuildFullTextIndex
 * false, and OptionsOkClick and LocalScopeWritable true.
 */
#include <QMessageBox>

#include "options/option_model.h"

namespace zv {

std::span<const TOptionDef> OptionTable()
{
    return {};
}

const TOptionDef* FindOptionDef(const QString&)
{
    return nullptr;
}

QString OptionCaption(const QString&)
{
    return {};
}

void LoadSettings(TOptionModel&, const TOptionContext&) {}
void StoreSettings(TOptionModel&, const TOptionContext&) {}
void StoreFtiSettings(TOptionModel&, const TOptionContext&, bool) {}
int FtiModeFromCombo(const TOptionModel&)
{
    return 0;
}
void WriteFtiModeToAccessFile(const TOptionContext&) {}
bool AskRebuildFullTextIndex(QWidget*)
{
    return false;
}
bool OptionsOkClick(TOptionModel&, const TOptionContext&)
{
    return true;
}
bool LocalScopeWritable()
{
    return true;
}

}  // namespace zv
