#pragma once

// The mapping grid of the database import dialog: a table view over TDbImportMapModel whose
// destination column edits with a drop-down of the destination list (only its items are
// accepted, items already mapped are drawn struck out), Delete empties the current
// destination, and typing searches the items incrementally.

#include <memory>

#include <QWidget>

class QTableView;

namespace zv {

class TDbImportMapModel;

class TMappingGrid : public QWidget {
    Q_OBJECT
public:
    // The grid owns its model.
    explicit TMappingGrid(QWidget* parent = nullptr);
    ~TMappingGrid() override;

    TDbImportMapModel& Model() const;
    QTableView& View() const;
    // Whether the destination column can be edited (the kinds with automatic mapping are not).
    void SetEditable(bool editable);
    // The text shown while the grid has no rows; empty restores the default (none).
    void SetEmptyText(const QString& text);
    QString EmptyText() const;
    // Rows shown by the drop-down.
    void SetDropDownCount(int count);
    int DropDownCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
