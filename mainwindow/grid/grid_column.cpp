/*
 * Turns stored cell values into what a grid cell shows and decides whether a column sorts by that
 * text. DisplayText and ImageIndexOf choose by the editor kind and rest on two linear searches,
 * one over the rows of a lookup's dataset and one over the entries of an image list. Both searches
 * compare values as text, and the first match wins.
 */
#include "mainwindow/grid/grid_column.h"

#include <QLocale>

#include "database/dataaccess/dataset.h"

namespace zv {

namespace {

// The list row of a lookup whose key field holds the value; -1 when none.
int lookupRow(const TGridEditProperties& p, const QVariant& value)
{
    if (!p.ListSource || !p.ListSource->Active() || value.isNull())
        return -1;
    const TField* key = p.ListSource->FindField(p.KeyFieldNames);
    if (!key)
        return -1;
    // GUIDs are braced texts whose letter case differs between engines.
    const QString wanted = value.toString();
    const int rows = p.ListSource->ViewRowCount();
    // FieldNo counts from 1 and the row's columns from 0, hence the minus one.
    for (int r = 0; r < rows; ++r)
        if (p.ListSource->RowValue(r, key->FieldNo() - 1).toString().compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// The result points into ImageItems, so it holds only until that vector changes. A null value
// reads as the empty text and matches an entry whose value is empty.
const TImageComboItem* imageItemOf(const TGridEditProperties& p, const QVariant& value)
{
    const QString text = value.toString();
    for (const TImageComboItem& item : p.ImageItems)
        if (item.Value.toString() == text)
            return &item;
    return nullptr;
}

}  // namespace

QString TGridEditProperties::DisplayText(const QVariant& value, const QString& text) const
{
    switch (Kind) {
    case TGridEditorKind::ImageCombo: {
        if (!ShowDescriptions)
            return {};
        const TImageComboItem* item = imageItemOf(*this, value);
        return item ? item->Description : DefaultDescription;
    }
    case TGridEditorKind::LookupCombo: {
        const int row = lookupRow(*this, value);
        if (row < 0 || ListFieldNames.isEmpty())
            return {};
        // An index outside the list is clamped: with two list fields, 5 becomes 1 and -1 becomes
        // 0.
        const int shown = qBound(0, ListFieldIndex, int(ListFieldNames.size()) - 1);
        const TField* field = ListSource->FindField(ListFieldNames.at(shown));
        return field ? ListSource->RowDisplayText(row, field->FieldNo() - 1) : QString();
    }
    case TGridEditorKind::CheckBox:
    case TGridEditorKind::Image:
        return {};
    case TGridEditorKind::Calc: {
        // A null amount or another display format leaves the switch and shows the text passed in.
        if (DisplayFormat != kCurrencyDisplayFormat || value.isNull())
            break;
        bool ok = false;
        const double amount = value.toDouble(&ok);
        return ok ? QLocale().toCurrencyString(amount) : text;
    }
    case TGridEditorKind::None:
    case TGridEditorKind::Text:
    case TGridEditorKind::Currency:
    case TGridEditorKind::Combo:
    case TGridEditorKind::Memo:
    case TGridEditorKind::Date:
    case TGridEditorKind::Time:
    case TGridEditorKind::DateTime:
        break;
    }
    return text;
}

int TGridEditProperties::ImageIndexOf(const QVariant& value) const
{
    if (Kind != TGridEditorKind::ImageCombo)
        return -1;
    const TImageComboItem* item = imageItemOf(*this, value);
    return item ? item->ImageIndex : DefaultImageIndex;
}

bool TGridColumn::SortsByDisplayText() const
{
    switch (SortByDisplayText) {
    case TSortByDisplayText::On:
        return true;
    case TSortByDisplayText::Off:
        return false;
    case TSortByDisplayText::Default:
        break;
    }
    if (OnGetDisplayText)
        return true;
    return Properties &&
           (Properties->Kind == TGridEditorKind::ImageCombo || Properties->Kind == TGridEditorKind::LookupCombo);
}

QString TGroupSummaryItem::Text(int count) const
{
    // The first 0 anywhere in the format is replaced: "0 Dokumente" with 12 gives "12 Dokumente".
    // A format without a 0 comes back unchanged, with no number.
    const qsizetype zero = Format.indexOf(u'0');
    if (zero < 0)
        return Format;
    return Format.left(zero) + QString::number(count) + Format.mid(zero + 1);
}

}  // namespace zv
