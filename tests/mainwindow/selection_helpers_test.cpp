// Unit: selection_helpers (counting, walking and reading the selection of a grid view)
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>

#include "database/dataaccess/dataset.h"
#include "foundation/date_text.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/selection/selection_helpers.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Ten documents keyed by docid, with a type, a receipt date in reverse order of the docids (whose
// texts sort in another order) and a GUID text; shown grouped by type (all records loaded) or in
// grid mode.
class SelectionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("sel.db")));
        connection.Open();
        connection.ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY, applname TEXT(40), "
                                          "receiptdate DATETIME, docguid TEXT(38), note TEXT)"));
        for (int id = 1; id <= 10; ++id)
            connection.ExecSQL(QStringLiteral("INSERT INTO document VALUES (:a, :b, :c, :d, :e)"),
                               {id, id % 2 ? QStringLiteral("Rechnung") : QStringLiteral("Brief"),
                                QDateTime(QDate(2024, 1, 1).addDays(40 * (10 - id)), QTime(8, 0)),
                                QStringLiteral("{0000000%1-0000-0000-0000-000000000000}").arg(id % 10),
                                QStringLiteral("Notiz %1").arg(id)});
        // One GUID text that came in from elsewhere and would close the literal.
        connection.ExecSQL(QStringLiteral("UPDATE document SET docguid = '{x'') OR (''1''=''1}' WHERE docid = 4"));
    }
    // grouped: all records loaded, grouped by applname; otherwise grid mode.
    void show(bool grouped)
    {
        view.SetKeyFieldNames(QStringLiteral("docid"));
        view.SetDataSet(&query);
        view.SetLoadAllRecords(grouped, false);
        query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
        view.BeginUpdate();
        for (const QString& name : query.FieldNames())
            view.BindColumn(view.CreateColumn(QStringLiteral("col_") + name), name);
        view.EndUpdate();
        if (grouped) {
            ASSERT_TRUE(view.GroupBy(*view.ColumnByFieldName(QStringLiteral("applname"))));
        }
        view.SetGroupsAlwaysExpanded(true);
        view.resize(400, 300);
        view.show();
    }
    void select(std::initializer_list<int> ids)
    {
        for (int id : ids)
            view.SelectRow(view.FindRowByKey(id));
    }
    void focus(int id) { view.SetFocusedRow(view.FindRowByKey(id)); }
    int currentDocID() { return query.FieldByName(QStringLiteral("docid")).AsInteger(); }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFDConnection connection;
    TFDQuery query{&connection};
    TGridTableView view{QStringLiteral("tvDocument")};
};

class SelectionModes : public SelectionFixture, public ::testing::WithParamInterface<bool> {};

// The same cases on a grouped view and on a grid-mode view: counts over data rows only, the
// selected rows' values and WHERE clause in selection order, the focused row alone only when it
// is the only selected row, and the dataset back on its record afterwards.
TEST_P(SelectionModes, CountsValuesAndClauses)
{
    const bool grouped = GetParam();
    show(grouped);
    const struct {
        const char* what;
        std::initializer_list<int> selected;
        int focused;
        int count;
        QStringList values;
        const char* clause;
    } cases[] = {
        {"nothing selected", {}, 5, 0, {}, " WHERE (1=2)"},
        {"three in selection order", {7, 3, 9}, 3, 3, {"7", "3", "9"}, " WHERE docid IN (7,3,9)"},
        {"the first alone and focused", {7}, 7, 1, {"7"}, " WHERE docid=7"},
        {"one selected, another focused", {9}, 2, 1, {"9"}, " WHERE docid=9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.ClearRowSelection();
        focus(c.focused);
        select(c.selected);
        EXPECT_EQ(GridSelectedDataRowCount(view), c.count);
        EXPECT_EQ(GridHasSelectedDataRow(view), c.count > 0);
        QStringList values{QStringLiteral("stale")};
        GridSelectedFieldValues(view, QStringLiteral("docid"), values);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(BuildSelectionWhereClause(view, QStringLiteral("docid"), IntegerSelectionValue(QStringLiteral("%s")),
                                            true, QStringLiteral("docid")),
                  QString::fromLatin1(c.clause));
        EXPECT_EQ(currentDocID(), c.focused);
        EXPECT_FALSE(view.Locating());
        EXPECT_FALSE(view.UpdateLocked());
        EXPECT_FALSE(query.ControlsDisabled());
    }
    if (!grouped)
        return;
    // Only group rows selected: nothing counts, nothing is located.
    view.ClearRowSelection();
    const QModelIndex group = view.Proxy()->index(0, 0);
    ASSERT_FALSE(view.Proxy()->IsDataRow(group));
    view.selectionModel()->select(group, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.SelectedRowCount(), 1);
    EXPECT_EQ(GridSelectedDataRowCount(view), 0);
    EXPECT_FALSE(GridHasSelectedDataRow(view));
    EXPECT_FALSE(GridLocateSelectedRow(view, query, 0));
    EXPECT_FALSE(GridLocateSelectedRow(view, query, 5));
}

INSTANTIATE_TEST_SUITE_P(Views, SelectionModes, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Grouped" : "GridMode"; });

// A selected value that does not fit its pattern never reaches the SQL text: it is left out with
// one error-log line naming it, in both clause forms.
TEST_F(SelectionFixture, ValueThatDoesNotFitIsLeftOut)
{
    show(false);
    const TSelectionValueFormat guid = [](const QString& value) {
        if (!QUuid::fromString(u'{' + value + u'}').isNull() && value.size() == 36)
            return QStringLiteral("'{%1}'").arg(value.toUpper());
        throw EZeError(QStringLiteral("\"%1\" ist keine gültige GUID.").arg(value));
    };
    select({2, 4});
    EXPECT_EQ(BuildSelectionWhereClause(view, QStringLiteral("docguid"), guid, true, QStringLiteral("docguid")),
              QStringLiteral(" WHERE docguid='{00000002-0000-0000-0000-000000000000}'"));
    const QStringList lines = ui.errorLogLines();
    ASSERT_EQ(lines.filter(QStringLiteral("x') OR")).size(), 1) << lines.join(u'\n').toStdString();

    view.ClearRowSelection();
    focus(4);
    select({4});
    EXPECT_EQ(BuildSelectionWhereClause(view, QStringLiteral("docguid"), guid, true, QStringLiteral("docguid")),
              QStringLiteral(" WHERE (1=2)"));
    EXPECT_EQ(ui.errorLogLines().filter(QStringLiteral("x') OR")).size(), 2);
    // A text over docid is no integer either.
    EXPECT_EQ(BuildSelectionWhereClause(view, QStringLiteral("applname"), IntegerSelectionValue(QStringLiteral("%s")),
                                        false, QStringLiteral("docid")),
              QString());
}

// Sorted by a date field the values come in chronological order (the reverse of the docids here,
// and not the order of the date texts); unsorted in selection order, appended to the caller's
// list. A walk that fails half-way, in the sort or while reading a row, leaves the caller's list
// and the dataset's record unchanged and closes every bracket.
TEST_P(SelectionModes, FieldValuesSortedByDateAndFailingWalk)
{
    // The notes are read from the table when first asked for, which can fail during the walk.
    query.FetchOptions().Blobs = false;
    show(GetParam());
    view.DeleteColumn(view.ColumnByFieldName(QStringLiteral("note")));
    const auto expectClosed = [&](const char* when) {
        EXPECT_EQ(currentDocID(), 5) << when;
        EXPECT_FALSE(view.Locating()) << when;
        EXPECT_FALSE(view.UpdateLocked()) << when;
        EXPECT_FALSE(query.ControlsDisabled()) << when;
    };
    focus(5);
    select({1, 10, 4, 7});
    QStringList list{QStringLiteral("vorher")};
    SelectionGetFieldValues(view, query, QStringLiteral("docid"), list, {});
    EXPECT_EQ(list, (QStringList{"vorher", "1", "10", "4", "7"}));
    list = QStringList{QStringLiteral("vorher")};
    SelectionGetFieldValues(view, query, QStringLiteral("docid"), list, QStringLiteral("receiptdate"));
    EXPECT_EQ(list, (QStringList{"vorher", "10", "7", "4", "1"}));
    expectClosed("read");

    // The walk goes from the last selected row to the first: the notes of 7 and 4 are read, that
    // of 10 fails.
    for (int id : {7, 4}) {
        ASSERT_TRUE(query.Locate(QStringLiteral("docid"), id));
        ASSERT_EQ(query.FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("Notiz %1").arg(id));
    }
    focus(5);
    connection.ExecSQL(QStringLiteral("ALTER TABLE document RENAME TO document_alt"));
    list = QStringList{QStringLiteral("vorher")};
    EXPECT_ANY_THROW(SelectionGetFieldValues(view, query, QStringLiteral("note"), list, {}));
    EXPECT_EQ(list, QStringList{QStringLiteral("vorher")});
    expectClosed("failed read");
    connection.ExecSQL(QStringLiteral("ALTER TABLE document_alt RENAME TO document"));

    // A date that does not read ends the sort.
    connection.ExecSQL(QStringLiteral("UPDATE document SET receiptdate = NULL WHERE docid = 4"));
    query.Refresh();
    focus(5);
    view.ClearRowSelection();
    select({1, 10, 4, 7});
    EXPECT_THROW(SelectionGetFieldValues(view, query, QStringLiteral("docid"), list, QStringLiteral("receiptdate")),
                 EZeError);
    EXPECT_EQ(list, QStringList{QStringLiteral("vorher")});
    expectClosed("failed sort");
    // A field the dataset lacks fails before anything moves.
    EXPECT_ANY_THROW(SelectionGetFieldValues(view, query, QStringLiteral("nofield"), list, {}));
    EXPECT_FALSE(view.UpdateLocked());
}

TEST(SelectionComparers, ConvertOrRaise)
{
    const struct {
        const char* a;
        const char* b;
        int integer;
    } cases[] = {{"2", "10", -1}, {"10", "2", 1}, {" 5", "5", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareItemsAsInteger(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.integer) << c.a;
    EXPECT_EQ(CompareNamesAsFloat(QStringLiteral("2=x"), QStringLiteral("10=a")), -1);
    const QString jan2 = DateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    const QString dec10 = DateTimeToText(QDateTime(QDate(2023, 12, 10), QTime(17, 0)));
    EXPECT_EQ(CompareNamesAsDateTime(jan2 + QStringLiteral("=a"), dec10 + QStringLiteral("=b")), 1);
    EXPECT_THROW(CompareItemsAsInteger(QStringLiteral("x"), QStringLiteral("1")), EZeError);
    EXPECT_THROW(CompareNamesAsFloat(QStringLiteral("eins=1"), QStringLiteral("1=1")), EZeError);
    EXPECT_THROW(CompareNamesAsDateTime(QStringLiteral("=1"), jan2 + QStringLiteral("=1")), EZeError);
    QStringList list{QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("1")};
    EXPECT_THROW(SortStringList(list, CompareItemsAsInteger), EZeError);
    EXPECT_EQ(list, (QStringList{"3", "x", "1"}));
}

}  // namespace
}  // namespace zv
