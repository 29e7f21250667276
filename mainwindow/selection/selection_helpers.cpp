#include "mainwindow/selection/selection_helpers.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <QLocale>

#include "database/dataaccess/data_types.h"
#include "database/dataaccess/dataset.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"

namespace zv {

ZV_RESTEXT(rsSelNoColumn, "Die Ansicht \"%s\" zeigt das Feld \"%s\" nicht.");
ZV_RESTEXT(rsSelValueLeftOut, "Markierter Wert übergangen: %s");

namespace {

// The only selected row when it is also the focused row; invalid otherwise.
TGridRowInfo onlySelectedFocusedRow(TGridTableView& view)
{
    if (view.SelectedRowCount() != 1)
        return {};
    const TGridRowInfo focused = view.FocusedRow();
    const TGridRowInfo selected = view.SelectedRow(0);
    if (!focused.IsValid() || !selected.IsValid() || focused.Index != selected.Index)
        return {};
    return focused;
}

// Every "{" and "}" at either end of the text removed.
QString trimBraces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto brace = [](QChar c) { return c == u'{' || c == u'}'; };
    while (first < last && brace(text.at(first)))
        ++first;
    while (last > first && brace(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// The text before the list's name-value separator.
QString namePart(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

QString valuePart(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

template <class T>
int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

double localeFloat(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rsNoFloat), {text}));
    return value;
}

}  // namespace

TGridWalk::TGridWalk(TGridTableView& view, TDataSet& dataSet, bool waitCursor) : m_view(view), m_ds(dataSet)
{
    m_view.BeginUpdate();
    m_view.BeginLocate();
    m_ds.DisableControls();
    if (waitCursor)
        m_cursor.emplace();
}

TGridWalk::~TGridWalk()
{
    m_cursor.reset();
    m_ds.EnableControls();
    m_view.EndLocate();
    m_view.EndUpdate();
}

QString GridRowFieldText(const TGridTableView& view, const TGridRowInfo& row, const QString& fieldName)
{
    const TGridColumn* column = view.ColumnByFieldName(fieldName);
    TDataSet* ds = view.DataSet();
    TField* field = column && ds ? ds->FindField(column->FieldName()) : nullptr;
    if (!field)
        throw EZeError(SafeFormat(LoadResString(rsSelNoColumn), {view.objectName(), fieldName}));
    if (row.RecordIndex < 0)
        return {};
    return field->DisplayTextOf(ds->RowValue(row.RecordIndex, field->FieldNo() - 1));
}

int GridSelectedDataRowCount(TGridTableView& view)
{
    const int selected = view.SelectedRowCount();
    if (view.GroupingColumnCount() == 0)
        return selected;
    int count = 0;
    for (int i = 0; i < selected; ++i)
        if (view.SelectedRow(i).IsData)
            ++count;
    return count;
}

bool GridHasSelectedDataRow(TGridTableView& view)
{
    const int selected = view.SelectedRowCount();
    if (view.GroupingColumnCount() == 0)
        return selected > 0;
    for (int i = 0; i < selected; ++i)
        if (view.SelectedRow(i).IsData)
            return true;
    return false;
}

bool GridLocateSelectedRow(TGridTableView& view, TDataSet& dataSet, int index)
{
    try {
        if (!dataSet.Active())
            return false;
        const TGridRowInfo row = view.SelectedRow(index);
        if (view.GridMode()) {
            if (row.Bookmark.IsNull() || !dataSet.BookmarkValid(row.Bookmark))
                return false;
            dataSet.GotoBookmark(row.Bookmark);
            return true;
        }
        if (!row.IsData || row.Key.isNull())
            return false;
        // The row still shows the record it was selected with: reached directly, without a
        // search over the rows.
        if (row.RecordIndex >= 0 && view.DataSet() == &dataSet && view.RowInfo(row.Index).Key == row.Key) {
            dataSet.SetRecNo(row.RecordIndex + 1);
            return true;
        }
        return dataSet.Locate(view.KeyFieldNames(), row.Key);
    } catch (...) {
        return false;
    }
}

void GridSelectedFieldValues(TGridTableView& view, const QString& fieldName, QStringList& list)
{
    list.clear();
    if (const TGridRowInfo only = onlySelectedFocusedRow(view); only.IsValid()) {
        try {
            list.append(GridRowFieldText(view, only, fieldName));
        } catch (const std::exception&) {
        }
    }
    if (!list.isEmpty())
        return;
    const int selected = view.SelectedRowCount();
    if (view.GridMode()) {
        TDataSet* ds = view.DataSet();
        if (!ds)
            return;
        const TGridWalk walk(view, *ds);
        TField& field = ds->FieldByName(fieldName);
        for (int i = 0; i < selected; ++i)
            if (GridLocateSelectedRow(view, *ds, i))
                list.append(field.AsString());
        return;
    }
    for (int i = 0; i < selected; ++i)
        if (const TGridRowInfo row = view.SelectedRow(i); row.IsData)
            list.append(GridRowFieldText(view, row, fieldName));
}

TSelectionValueFormat IntegerSelectionValue(const QString& pattern)
{
    return [pattern](const QString& value) {
        return SafeFormat(pattern, {QString::number(StrToInt(value))});
    };
}

QString BuildSelectionWhereClause(TGridTableView& view, const QString& fieldName, const TSelectionValueFormat& format,
                                  bool wrap, const QString& sqlColumn)
{
    QStringList items;
    // One value that does not fit is told once, by the walk below.
    if (const TGridRowInfo only = onlySelectedFocusedRow(view); only.IsValid()) {
        try {
            items.append(format(trimBraces(GridRowFieldText(view, only, fieldName))));
        } catch (const std::exception&) {
        }
    }
    if (items.isEmpty()) {
        const auto add = [&](const QString& value) {
            try {
                items.append(format(trimBraces(value)));
            } catch (const std::exception& e) {
                WriteErrorLog(SafeFormat(LoadResString(rsSelValueLeftOut), {ErrorMessageOf(e)}));
            }
        };
        const int selected = view.SelectedRowCount();
        TDataSet* ds = view.DataSet();
        if (view.GridMode() && ds) {
            const TGridWalk walk(view, *ds);
            TField& field = ds->FieldByName(fieldName);
            for (int i = 0; i < selected; ++i)
                if (GridLocateSelectedRow(view, *ds, i))
                    add(field.AsString());
        } else {
            for (int i = 0; i < selected; ++i)
                if (const TGridRowInfo row = view.SelectedRow(i); row.IsData)
                    add(GridRowFieldText(view, row, fieldName));
        }
    }
    const QString list = items.join(u',');
    if (!wrap)
        return list;
    if (items.isEmpty())
        return QStringLiteral(" WHERE (1=2)");
    if (items.size() > 1)
        return QStringLiteral(" WHERE %1 IN (%2)").arg(sqlColumn, list);
    return QStringLiteral(" WHERE %1=%2").arg(sqlColumn, list);
}

void SelectionGetFieldValues(TGridTableView& view, TDataSet& dataSet, const QString& fieldName, QStringList& list,
                             const QString& sortedByField, bool waitCursor)
{
    QStringList work;
    {
        const TGridWalk walk(view, dataSet, waitCursor);
        TField& field = dataSet.FieldByName(fieldName);
        TField* sortField = sortedByField.isEmpty() ? nullptr : &dataSet.FieldByName(sortedByField);
        const int selected = view.SelectedRowCount();
        work.reserve(selected);
        // Appended from the last row and reversed afterwards: the selection order, without
        // inserting at the front of the list for every row.
        for (int i = selected - 1; i >= 0; --i) {
            if (!GridLocateSelectedRow(view, dataSet, i))
                continue;
            work.append(sortField ? sortField->AsString() + u'=' + field.AsString() : field.AsString());
        }
        std::reverse(work.begin(), work.end());
        if (sortField) {
            const TFieldType type = sortField->DataType();
            if (IsIntegerType(type) || IsFloatType(type))
                SortStringList(work, CompareNamesAsFloat);
            else if (type == ftDateTime || type == ftTimeStamp)
                SortStringList(work, CompareNamesAsDateTime);
            else
                SortStringList(work, [](const QString& a, const QString& b) {
                    return QString::localeAwareCompare(a.toLower(), b.toLower());
                });
            for (QString& line : work)
                line = valuePart(line);
        }
    }
    list.append(work);
}

int CompareItemsAsInteger(const QString& a, const QString& b)
{
    return compareValues(StrToInt(a), StrToInt(b));
}

int CompareNamesAsFloat(const QString& a, const QString& b)
{
    return compareValues(localeFloat(namePart(a)), localeFloat(namePart(b)));
}

int CompareNamesAsDateTime(const QString& a, const QString& b)
{
    return compareValues(TextToDateTime(namePart(a)), TextToDateTime(namePart(b)));
}

void SortStringList(QStringList& list, const std::function<int(const QString&, const QString&)>& compare)
{
    QStringList sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&compare](const QString& a, const QString& b) { return compare(a, b) < 0; });
    list.swap(sorted);
}

}  // namespace zv
