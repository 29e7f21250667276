/*
 * Cuts a control's short hint out of its tool tip, empty for null.
 */
#include "forms/layout_panel_access.h"

#include <QWidget>

#include "foundation/text_helpers.h"

namespace zv {

QString ControlShortHint(const QWidget* control)
{
    return control ? GetShortHint(control->toolTip()) : QString();
}

}  // namespace zv
