#pragma once

// What the context menus of a layout panel need of the panel: its two pick-list events, its
// button images, whether the layout designer works on it, and its controls in child and tab
// order. The layout panel implements it; the menus know the panel only through it.
//
// Thread rule: main thread only.

#include <functional>

#include <QList>
#include <QString>

class QWidget;

namespace zv {

class TSvgImageList;

class TLayoutPanelAccess {
public:
    // An event about the pick list of a control's field: the panel, the control, the field name.
    using TPickListEvent = std::function<void(TLayoutPanelAccess& panel, QWidget* component, const QString& fieldName)>;

    virtual ~TLayoutPanelAccess() = default;

    // Asks the owner to read the field's pick list again (other users may have changed it).
    TPickListEvent OnRefreshList;
    // Asks the owner to let the user edit the field's pick list. The edit menu offers both list
    // commands only when this is set.
    TPickListEvent OnEditList;

    // The images of the panel's buttons, which its menus take too; null when it has none.
    virtual const TSvgImageList* ButtonImages() const = 0;
    // True while the layout designer works on the panel.
    virtual bool DesignMode() const = 0;
    // The panel's controls in child order.
    virtual QList<QWidget*> Controls() const = 0;
    // The control's place in the panel's tab order: the lower number comes first.
    virtual int TabOrderOf(const QWidget* control) const = 0;
};

// The short part of a control's hint (its tool tip up to the first "|"): the lower-case field
// name for the field controls of a layout panel.
QString ControlShortHint(const QWidget* control);

}  // namespace zv
