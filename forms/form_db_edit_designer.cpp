#include "forms/form_db_edit_designer.h"

#include "forms/layout_designer.h"
#include "forms/layout_panel.h"

namespace zv {

bool DBEditLayoutDesignerActive()
{
    return LayoutDesignerActive();
}

QWidget& DBEditLayoutDesigner()
{
    return CreateFormLayoutDesigner();
}

void ShowDBEditLayoutDesigner(TLayoutPanel& panel)
{
    TFormLayoutDesigner& designer = CreateFormLayoutDesigner();
    designer.SetCurrLayoutPanel(&panel);
    designer.show();
}

}  // namespace zv
