#pragma once

#include <QMenu>
#include <QString>

namespace zv {

// A popup menu filled at run time: each item's tag is its 1-based position (separators count
// too); after the menu closes, LastItemTag tells which item was chosen (0 for none).
class TDynamicPopupMenu : public QMenu {
    Q_OBJECT

public:
    explicit TDynamicPopupMenu(QWidget* parent = nullptr);

    // Appends an item with caption, hint and default flag and returns it.
    QAction* AddItem(const QString& caption, const QString& hint = {}, bool isDefault = false);
    // Appends a separator; it takes a position number like an item.
    QAction* AddSeparator();

    int LastItemTag() const { return m_lastItemTag; }

private:
    int m_lastItemTag = 0;
};

}  // namespace zv
