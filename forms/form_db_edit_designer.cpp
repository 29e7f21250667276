#include "forms/form_db_edit_designer.h"

namespace zv {

bool DBEditLayoutDesignerActive()
{
    return false;
}

QWidget* StartDBEditLayoutDesigner(TLayoutPanel&)
{
    return nullptr;
}

}  // namespace zv
