#pragma once

// The selection of a data-bound grid table view as the commands see it: counted and walked over
// data rows only (group rows of a grouped view are left out), each selected row reached in the
// dataset by its bookmark (grid mode) or by its key, values of one field read from the selected
// rows, and the selection turned into a list of SQL values or a WHERE clause over them. The
// comparers sort name=value lists by their name part as numbers or dates.
//
// Thread rule: main thread only (the thread of the view's dataset).

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/wait_cursor.h"

namespace zv {

class TDataSet;
class TGridTableView;
struct TGridRowInfo;

// A walk over the selection: while it lives the view is not repainted, the dataset's controls
// are not told about each record, the view's locate bracket is open, so that the dataset returns
// to its record when the walk ends, and, when asked, the wait cursor shows. Closed in the reverse
// order (the cursor first), also when the walk raises.
class TGridWalk {
public:
    TGridWalk(TGridTableView& view, TDataSet& dataSet, bool waitCursor = false);
    ~TGridWalk();
    TGridWalk(const TGridWalk&) = delete;
    TGridWalk& operator=(const TGridWalk&) = delete;

private:
    TGridTableView& m_view;
    TDataSet& m_ds;
    std::optional<WaitCursor> m_cursor;
};

// The field's value in a row the view holds, as text (as the dataset's field gives it); empty
// for a group row. Raises EZeError when no column of the view is bound to the field.
QString GridRowFieldText(const TGridTableView& view, const TGridRowInfo& row, const QString& fieldName);

// The number of selected data rows: the selected count when the view is not grouped, else the
// selected rows at data level.
int GridSelectedDataRowCount(TGridTableView& view);
// True when a selected row is a data row.
bool GridHasSelectedDataRow(TGridTableView& view);
// Moves the dataset to the index-th selected row (0-based, in selection order): in grid mode by
// the row's bookmark, otherwise by locating the data row's key in the view's key fields. False
// for a group row, a row that cannot be reached, and whenever anything raises; never raises.
bool GridLocateSelectedRow(TGridTableView& view, TDataSet& dataSet, int index);

// Clears the list and fills it with the values, as text, of the field in the selected rows: the
// focused row's value when it is the only selected row, else every selected data row in
// selection order (grid mode: read from the dataset at each row, the grid frozen and the dataset's
// controls disabled, the dataset back on its record afterwards). Raises what reading a row raises.
void GridSelectedFieldValues(TGridTableView& view, const QString& fieldName, QStringList& list);

// The SQL text of one selected value (braces already trimmed from both its ends). Raises EZeError
// naming the value when it does not fit.
using TSelectionValueFormat = std::function<QString(const QString& value)>;
// The value as a whole number in the pattern (one "%s"); raises for anything but an integer.
TSelectionValueFormat IntegerSelectionValue(const QString& pattern);

// The values of the field in the selected rows, each trimmed of braces and formatted, joined
// with ","; the focused row's alone when it is the only selected row. A value that does not fit
// its format is left out with one error-log line naming it; a row that cannot be reached is
// skipped. With `wrap` the list becomes " WHERE (1=2)" (empty), " WHERE <column> IN (<list>)"
// (several) or " WHERE <column>=<value>" (one).
QString BuildSelectionWhereClause(TGridTableView& view, const QString& fieldName, const TSelectionValueFormat& format,
                                  bool wrap, const QString& sqlColumn);

// Appends to `list` the text of the field of every selected row that can be reached in the
// dataset, in selection order, or, with a sort field, ordered by that field (numerically for
// number fields, chronologically for date-time fields, else by the locale's collation without
// case). The rows are walked from the last to the first with the grid frozen, the dataset's
// controls disabled and its locate bracket open; every bracket is closed again and the dataset
// is back on its record in every outcome. On failure the list is unchanged and the error goes on.
// With `waitCursor` the wait cursor shows during the walk.
void SelectionGetFieldValues(TGridTableView& view, TDataSet& dataSet, const QString& fieldName, QStringList& list,
                             const QString& sortedByField, bool waitCursor = false);

// Comparers for sorting string lists; 1, 0 or -1. They raise EZeError when a text does not
// convert, which ends the sort.
// The whole items as integers.
int CompareItemsAsInteger(const QString& a, const QString& b);
// The name parts (before the first "=") as floating-point numbers in the locale's notation.
int CompareNamesAsFloat(const QString& a, const QString& b);
// The name parts as date-time values in the locale's date notation.
int CompareNamesAsDateTime(const QString& a, const QString& b);
// Sorts the list with a comparer (stable); what the comparer raises ends the sort and leaves the
// list as it was.
void SortStringList(QStringList& list, const std::function<int(const QString&, const QString&)>& compare);

}  // namespace zv
