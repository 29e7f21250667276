/*
 * Gives tests one window holding the box under test and a plain line edit, with direct access to
 * the box's tree. Tests fill the list through setLines, look nodes up by line and aim mouse events
 * at points worked out from node rectangles. Picks come back through the box's OnItemChange
 * callback and pile up in changes, in the order they were reported.
 */
#pragma once

// A shown window with a tree combo box and a second edit, and the events the tests send to the
// box and its tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "forms/pick_tree_items.h"
#include "forms/tree_combo_box.h"

namespace zv::test {

// Every pick the box reported.
struct ItemChange {
    QObject* sender;
    QString item;
};

// Box must be a widget with a parent constructor, Tree and an OnItemChange that takes sender and
// text.
template <typename Box>
class TreeComboWindow : public ::testing::Test {
protected:
    TreeComboWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        box = new Box(&window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->OnItemChange = [this](QObject* sender, const QString& item) { changes.push_back({sender, item}); };
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // Activation arrives asynchronously, so the focus is set only after the wait. EXPECT is
        // used because ASSERT contains a return that a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }

    TDropDownTree* tree() const { return box->Tree(); }

    // Fills the list and builds the tree.
    void setLines(const QStringList& lines)
    {
        tree()->OriItems.Assign(lines);
        tree()->Reset();
    }

    QTreeWidgetItem* node(int line) const { return tree()->NodeOfLine(line); }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(box, Qt::Key(key), modifiers);
    }

    // A press of the left button on the tree's viewport.
    void pressTree(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = tree()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(viewport, &press);
        // A release names its button as the cause, but no button is held any more.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &release);
    }

    void moveOverTree(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = tree()->viewport();
        QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &move);
    }

    // The rectangle is in viewport coordinates, matching pressTree and moveOverTree. An item under
    // a collapsed parent has none, so expand first.
    QPoint textOf(QTreeWidgetItem* item) const { return tree()->visualItemRect(item).center(); }

    QPoint checkBoxOf(QTreeWidgetItem* item) const
    {
        QStyleOptionViewItem option;
        // The style derives the indicator's place from the item's rectangle, and needs
        // HasCheckIndicator to reserve room for it.
        option.initFrom(tree()->viewport());
        option.rect = tree()->visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return tree()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree()).center();
    }

    QStringList checkedLines() const
    {
        QStringList lines;
        for (int i = 0; i < tree()->OriItems.Count(); ++i) {
            // Partly checked nodes do not count. Each line must have a node here.
            if (node(i)->checkState(0) == Qt::Checked)
                lines.append(tree()->OriItems.Strings(i));
        }
        return lines;
    }

    // Owns box and other, which are deleted with it.
    QWidget window;
    Box* box;
    QLineEdit* other;
    std::vector<ItemChange> changes;
};

}  // namespace zv::test
