/*
 * Fills a menu whose items carry their position as a number and report it back when triggered.
 * Separators go through the same AddItem, which keeps the numbering in step with the positions.
 */
#include "foundation/ui/dynamic_popup_menu.h"

#include <QAction>

namespace zv {

TDynamicPopupMenu::TDynamicPopupMenu(QWidget* parent) : QMenu(parent) {}

QAction* TDynamicPopupMenu::AddItem(const QString& caption, const QString& hint, bool isDefault)
{
    auto* action = new QAction(caption, this);
    // Counted before addAction, hence the + 1: after two items and a separator the next item gets
    // tag 4.
    const int tag = static_cast<int>(actions().size()) + 1;
    action->setData(tag);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    if (caption == QLatin1String("-"))
        action->setSeparator(true);
    connect(action, &QAction::triggered, this, [this, tag] { m_lastItemTag = tag; });
    addAction(action);
    if (isDefault)
        setDefaultAction(action);
    return action;
}

QAction* TDynamicPopupMenu::AddSeparator()
{
    return AddItem(QStringLiteral("-"));
}

}  // namespace zv
