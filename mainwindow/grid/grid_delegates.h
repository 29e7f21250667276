#pragma once

// The cell editors of grid columns, one item delegate per editor kind: text, calculator,
// currency, combo box, check box, memo, date (also date and time), time, image, lookup combo box
// and image list box. Every delegate writes an edit through the column's validation: a refused
// value shows the validation's error text and is not written.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QStyledItemDelegate>

#include "mainwindow/grid/grid_column.h"

namespace zv {

// Called for every cell a column's delegate paints, with the cell's style option set up: the
// handler may change its font and colours, and returns true when it drew the cell itself.
using TGridCustomDrawCell =
    std::function<bool(QPainter& painter, QStyleOptionViewItem& option, const QModelIndex& index)>;

// A view that hands its cell-drawing handler to the delegates painting its cells.
class IGridCustomDrawSource {
public:
    virtual const TGridCustomDrawCell& CustomDrawCell() const = 0;

protected:
    ~IGridCustomDrawSource() = default;
};

// The text a letter case makes of an entered text.
QString ApplyCharCase(const QString& text, TEditCharCase charCase);

// The common part of the column editors.
class TGridEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGridEditDelegate(const TGridColumn& column, QObject* parent = nullptr);

    // Loads the editor with the cell's value and notes the value the editor then holds.
    void setEditorData(QWidget* editor, const QModelIndex& index) const final;
    // Writes the editor's value through CommitValue, unless the editor holds the value it was
    // loaded with or holds no choice (a fixed list whose entries lack the stored value): then the
    // stored value stays.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Validates the value with the column's handler and writes it. A refused value shows the
    // error text (a dialog) and returns false; so does a value the model refuses (its reason
    // from the dataset).
    bool CommitValue(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const;
    const TGridColumn& Column() const { return m_column; }
    // Draws the cell; a grid table view's cell-drawing handler may change the cell's font and
    // colours first or draw the cell itself.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Shows the cell's value in the editor; by default in the editor's user property.
    virtual void loadEditor(QWidget* editor, const QModelIndex& index) const;
    // The value the editor holds, as it is written to the cell; none when the editor holds no
    // choice.
    virtual std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex& index) const;
    const TGridEditProperties* props() const { return m_column.Properties.get(); }

private:
    const TGridColumn& m_column;
};

// The editor of a column's properties; the default text editor for a column without.
std::unique_ptr<TGridEditDelegate> CreateGridEditDelegate(const TGridColumn& column, QObject* parent = nullptr);

}  // namespace zv
