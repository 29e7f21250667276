#pragma once

// One column of a grid table view: what it shows (the field it is bound to, its caption, header
// and content style), how its values are grouped and sorted, and how a cell is edited (the
// editor properties, the validation of an edit and the cell's display text).
//
// Thread rule: main thread only.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "database/field_attr.h"

namespace zv {

class TDataSet;
class TSvgImageList;

// The editors a column can have; None keeps the grid's default text editor.
enum class TGridEditorKind {
    None, Text, Calc, Currency, Combo, CheckBox, Memo, Date, Time, DateTime, Image, LookupCombo, ImageCombo
};

// List styles of the combo editors: free text with a list, a fixed list, and a fixed list whose
// text box shows the chosen entry.
enum TComboListStyle { lsEditList, lsFixedList, lsEditFixedList };

// How the values of a date-time column form groups.
enum class TDateTimeGrouping { Default, ByDate, ByHour };

// Whether a column sorts by the text it shows or by its values; Default: by the text for the
// columns whose text is not the value (image lists, lookups, a display-text handler).
enum class TSortByDisplayText { Default, On, Off };

// One entry of an image list box: the text shown, the stored value and the image's index.
struct TImageComboItem {
    QString Description;
    QVariant Value;
    int ImageIndex = -1;
};

// The display format of a calculator column that shows amounts in the locale's currency.
inline const QString kCurrencyDisplayFormat = QStringLiteral("currency");

// The settings of a column's editor. Which settings count depends on Kind.
struct TGridEditProperties {
    TGridEditorKind Kind = TGridEditorKind::None;
    bool ReadOnly = false;
    TEditCharCase CharCase = ecNormal;

    // Combo boxes and lookups.
    TComboListStyle ListStyle = lsEditList;
    int DropDownRows = 8;
    QStringList Items;

    // Check boxes: the stored values, whether a third (grey) state exists, and whether an empty
    // value shows unchecked.
    QString ValueChecked = QStringLiteral("T");
    QString ValueUnchecked = QStringLiteral("F");
    bool AllowGrayed = true;
    bool NullAsUnchecked = false;

    // Calculator and currency editors.
    bool QuickClose = false;       // the calculator closes on its first result
    bool AllowEmptyValue = false;  // an emptied currency editor stores NULL
    bool HideSingleButton = false;
    QString DisplayFormat;         // kCurrencyDisplayFormat: the locale's currency format

    // Date and time editors.
    bool ShowDate = true;
    bool ShowTime = false;
    bool SaveTime = false;
    bool WeekNumbers = false;

    // Image editor.
    bool Stretch = true;
    bool ShowFocusRect = true;

    // Lookup combo box: the rows of ListSource, the key field whose value is stored, the list
    // fields and the one of them shown in the cell.
    TDataSet* ListSource = nullptr;
    QString KeyFieldNames;
    QStringList ListFieldNames;
    int ListFieldIndex = 0;

    // Image list box.
    std::vector<TImageComboItem> ImageItems;
    const TSvgImageList* Images = nullptr;  // not owned
    bool ShowDescriptions = true;
    QString DefaultDescription;
    int DefaultImageIndex = -1;
    bool VertCentered = false;

    // The text a value shows in a cell: the entry's description of an image list box (the
    // default description for a value without entry), the list field of a lookup, nothing for a
    // check box, the amount in the locale's currency for a calculator with that display format;
    // otherwise `text`.
    QString DisplayText(const QVariant& value, const QString& text) const;
    // The image index a value shows in an image list box; -1 for none.
    int ImageIndexOf(const QVariant& value) const;
};

// The validation of an edit: the record the edit is committed to (the row of the view's dataset;
// -1 when unknown), the entered value, the error text and the error flag, which the handler sets
// to refuse the value.
using TGridValidateHandler =
    std::function<void(int recordIndex, const QVariant& value, QString& errorText, bool& error)>;
// The display text of a cell of a record (the row of the view's dataset); the handler changes
// `text`, which holds the default text when called.
using TGridDisplayTextHandler = std::function<void(int recordIndex, QString& text)>;

// A column of a grid table view. Made, bound and freed by its view.
class TGridColumn {
public:
    explicit TGridColumn(const QString& name) : Name(name) {}

    QString Name;
    QString Caption;
    bool Visible = true;
    bool VisibleForCustomization = true;
    int Width = -1;  // -1: the view's default
    Qt::Alignment HeaderAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool HeaderCaptionVisible = true;
    int HeaderImageIndex = -1;
    // The content style is the read-only column style (greyed text).
    bool ReadOnlyStyle = false;
    bool GroupingAllowed = true;
    TDateTimeGrouping DateTimeGrouping = TDateTimeGrouping::Default;
    TSortByDisplayText SortByDisplayText = TSortByDisplayText::Default;
    // The editor; null: the default editor of the view.
    std::unique_ptr<TGridEditProperties> Properties;
    TGridValidateHandler OnValidate;
    TGridDisplayTextHandler OnGetDisplayText;

    // The field the column shows, as bound by the view; empty when unbound.
    const QString& FieldName() const { return m_fieldName; }
    // Position among the grouping columns of the view; -1 when not grouped.
    int GroupIndex() const { return m_groupIndex; }
    // True when the editor is set and not read-only.
    bool HasEditableEditor() const
    {
        return Properties && Properties->Kind != TGridEditorKind::None && !Properties->ReadOnly;
    }
    // Whether the column sorts by its display text.
    bool SortsByDisplayText() const;

private:
    friend class TGridTableView;
    QString m_fieldName;
    int m_groupIndex = -1;
};

// The columns of a view in their order.
using TGridColumnList = std::vector<std::unique_ptr<TGridColumn>>;

// The kind of a summary of a group.
enum class TGroupSummaryKind { Count };

// A summary shown at every group row: the kind and the number format ("0 Dokumente").
struct TGroupSummaryItem {
    TGroupSummaryKind Kind = TGroupSummaryKind::Count;
    QString Format;

    // The summary text of a group of `count` rows: the format's leading "0" replaced by the
    // number.
    QString Text(int count) const;
};

}  // namespace zv
