#pragma once

// Widgets of a layout panel that Qt has no class for: lines and frames, the calculator edit, the
// lookup lists over a dataset (with a column pop-up for contacts), and the drawing of a combo
// box's extended pick items.
//
// Main thread only.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyledItemDelegate>

#include "database/dataaccess/data_source.h"

class QSortFilterProxyModel;

namespace zv {

class TDataSetModel;
class TPickLines;
class TSvgImageList;

// The shapes of a line: a frame around its rectangle, or one line along one of its edges.
enum TBevelShape { bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };

// The shape a line tag (520 to 524) stands for.
TBevelShape BevelShapeOfTag(int tag);

// A sunken line or frame.
class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape m_shape = bsFrame;
};

// A picture: a layout's picture from a file, and the class an owner form gives its own pictures,
// so that the panel tells them from text labels (a layout line sets a picture's transparency).
class TImage : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A line edit that computes: an arithmetic text ("12*3+4") becomes its result when the user
// presses Enter or leaves the edit. The result counts as the user's edit.
class TCalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCalcEdit(QWidget* parent = nullptr);

    // Replaces an arithmetic text by its value; false (text kept) when it is no arithmetic.
    bool Calculate();
};

// A list of the records of a list source: the key field is the value, the first list field is
// the text shown. With columns, the pop-up is a table of every list field under its caption,
// sorted by the first. The list follows the list source to another dataset.
class TLookupComboBox : public QComboBox, private TDataSourceClient {
    Q_OBJECT
public:
    explicit TLookupComboBox(QWidget* parent = nullptr);
    ~TLookupComboBox() override;

    // The source of the list (null: an empty list), the key field, the list fields (none: the key
    // field) and whether the pop-up shows them as columns.
    void SetListSource(TDataSource* source, const QString& keyField, const QStringList& listFields, bool columns);
    TDataSource* ListSource() const { return m_source; }
    const QString& KeyField() const { return m_keyField; }
    const QStringList& ListFields() const { return m_listFields; }

    // The key of the chosen record; the shown text when the list has no key field; empty
    // without a choice.
    QString KeyValue() const;
    // Chooses the record of the key; no record for a key the list does not hold.
    void SetKeyValue(const QString& key);

    // The table of the pop-up; null without columns.
    QAbstractItemView* ColumnView() const;

private:
    void dataSetReplaced(TDataSource& source) override;
    void dataSourceDestroyed(TDataSource& source) override;
    void rebuild();
    void showColumns(int shownColumn);
    int columnOf(const QString& fieldName) const;

    TDataSource* m_source = nullptr;
    QString m_keyField;
    QStringList m_listFields;
    bool m_columns = false;
    TDataSetModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
};

// Data role of a combo box item that gives the item's pick item (PickItemOf), null without one;
// the role the pick-list trees use.
int PickItemRole();

// Gives a combo box the lines of a pick list, each with its item, and selects the text it showed
// before when the list still holds it (an editable box keeps its text in any case).
void SetComboItems(QComboBox& box, const TPickLines& lines);

// SetComboItems, and with extended items the box draws them with DrawPickListItem and the
// images; without, plainly. The box keeps the images for the next list.
void SetComboPickList(QComboBox& box, const TPickLines& lines, bool extendedItems, const TSvgImageList* images);

// The images a combo box got with its pick list; null without.
const TSvgImageList* ComboPickImages(const QComboBox& box);

// Draws one item of an extended pick list into the option's rectangle: in the highlight colours
// when selected, else the item's font and background colours where they are not the window's;
// bold, italic and strike-out as the item says; its image, when it has one, scaled into a square
// as high as the row, with the text 6 pixels behind it; the text 3 pixels from the left
// otherwise. An item without display properties is drawn in the window colours. Raises what
// painting raises.
void DrawPickListItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const TSvgImageList* images);

// The item drawing of a combo box with an extended pick list; after a failure it draws every
// item plainly.
class TPickListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TPickListItemDelegate(const TSvgImageList* images, QObject* parent);

    bool OwnerDrawing() const { return m_ownerDrawing; }
    const TSvgImageList* Images() const { return m_images; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TSvgImageList* m_images;
    mutable bool m_ownerDrawing = true;
};

}  // namespace zv
