// Units: grid_grouping_proxy, grid_table_view, main_grid (the grid views over a dataset)
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "foundation/exceptions.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A SQLite table of documents: docid, document type, receipt date and amount.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("grid.db")));
        connection.Open();
        connection.ExecSQL(QStringLiteral(
            "CREATE TABLE document (docid INTEGER PRIMARY KEY, applname TEXT(40), receiptdate DATETIME, amount REAL)"));
    }
    void insert(int docid, const char* applname, const QDateTime& date, double amount)
    {
        connection.ExecSQL(QStringLiteral("INSERT INTO document VALUES (:a, :b, :c, :d)"),
                           {docid, QString::fromLatin1(applname), date, amount});
    }
    void insertFive()
    {
        const QDate d1(2024, 3, 1);
        const QDate d2(2024, 3, 2);
        insert(1, "Rechnung", QDateTime(d1, QTime(8, 15)), 10);
        insert(2, "Brief", QDateTime(d1, QTime(9, 40)), 5);
        insert(3, "Rechnung", QDateTime(d2, QTime(8, 5)), 7);
        insert(4, "Rechnung", QDateTime(d1, QTime(17, 30)), 3);
        insert(5, "Brief", QDateTime(d2, QTime(8, 55)), 1);
    }
    // The view with one bound column per field, in field order.
    void bindView(TGridTableView& view)
    {
        view.SetDataSet(&query);
        view.BeginUpdate();
        for (const QString& name : query.FieldNames()) {
            TGridColumn& c = view.CreateColumn(QStringLiteral("col_") + name);
            c.Caption = name;
            view.BindColumn(c, name);
        }
        view.EndUpdate();
    }
    // The rows as text: data rows by docid, groups as "{...}", siblings separated by blanks.
    QString dump(const TGridGroupingProxy& proxy, const QModelIndex& parent = {})
    {
        QStringList parts;
        for (int r = 0; r < proxy.rowCount(parent); ++r) {
            const QModelIndex row = proxy.index(r, 0, parent);
            if (proxy.IsDataRow(row)) {
                EXPECT_EQ(proxy.Level(row), proxy.GroupingColumnCount());
                parts << QString::number(query.RowValue(proxy.RecordIndex(row), 0).toInt());
            } else {
                EXPECT_LT(proxy.Level(row), proxy.GroupingColumnCount());
                EXPECT_EQ(proxy.RecordIndex(row), -1);
                parts << u'{' + dump(proxy, row) + u'}';
            }
        }
        return parts.join(u' ');
    }

    // A grid-mode view over `count` documents fetched 40 at a time, shown, with every row
    // fetched when asked.
    void openGridMode(TGridTableView& view, int count, bool fetchAll)
    {
        connection.StartTransaction();
        for (int i = 1; i <= count; ++i)
            insert(i, i % 2 ? "Rechnung" : "Brief", QDateTime(QDate(2024, 1, 1), QTime(8, 0)), i);
        connection.Commit();
        view.SetKeyFieldNames(QStringLiteral("docid"));
        view.SetDataSet(&query);
        view.SetLoadAllRecords(false, false);
        query.FetchOptions().RowsetSize = 40;
        query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
        bindView(view);
        view.resize(400, 200);
        view.show();
        while (fetchAll && view.Proxy()->canFetchMore({}))
            view.Proxy()->fetchMore({});
    }
    // Counts the dataset's AfterScroll events from now on.
    void countScrolls(int& scrolls)
    {
        query.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };
    }

    QTemporaryDir dir;
    TFDConnection connection;
    TFDQuery query{&connection};
};

struct ArrangeCase {
    const char* what;
    QList<int> groupColumns;  // 1 applname, 2 receiptdate
    TDateTimeGrouping dateGrouping;
    int sortColumn;           // 3 amount
    Qt::SortOrder order;
    const char* rows;
};

// Groups in the order of their values, nested in the order of the grouping columns, data rows at
// the level of the number of grouping columns; date-time grouping by date and by hour; sorting
// inside the groups.
TEST_F(GridFixture, GroupsAndSortsTheRows)
{
    insertFive();
    query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    TGridTableView view(QStringLiteral("tvDocument"));
    bindView(view);
    const ArrangeCase cases[] = {
        {"none", {}, TDateTimeGrouping::Default, -1, Qt::AscendingOrder, "1 2 3 4 5"},
        {"type", {1}, TDateTimeGrouping::Default, -1, Qt::AscendingOrder, "{2 5} {1 3 4}"},
        {"type, date", {1, 2}, TDateTimeGrouping::ByDate, -1, Qt::AscendingOrder, "{{2} {5}} {{1 4} {3}}"},
        {"hour", {2}, TDateTimeGrouping::ByHour, -1, Qt::AscendingOrder, "{1} {2} {4} {3 5}"},
        {"amount down", {}, TDateTimeGrouping::Default, 3, Qt::DescendingOrder, "1 3 2 4 5"},
        {"type, amount up", {1}, TDateTimeGrouping::Default, 3, Qt::AscendingOrder, "{5 2} {4 3 1}"},
    };
    for (const ArrangeCase& c : cases) {
        view.UngroupAll();
        view.ClearSorting();
        view.Column(2).DateTimeGrouping = c.dateGrouping;
        for (int g : c.groupColumns)
            ASSERT_TRUE(view.GroupBy(view.Column(g)));
        if (c.sortColumn >= 0)
            view.SortBy(&view.Column(c.sortColumn), c.order);
        EXPECT_EQ(view.GroupingColumnCount(), c.groupColumns.size()) << c.what;
        EXPECT_EQ(dump(*view.Proxy()), QString::fromLatin1(c.rows)) << c.what;
    }
}

// A group row shows the grouping column, its value and the count summary; grouped columns are
// hidden and show again when ungrouped.
TEST_F(GridFixture, GroupRowShowsCountAndGroupedColumnHides)
{
    insertFive();
    query.Open(QStringLiteral("SELECT * FROM document"));
    TGridTableView view(QStringLiteral("tvDocument"));
    view.DefaultGroupSummaryItems().push_back({TGroupSummaryKind::Count, QStringLiteral("0 Dokumente")});
    bindView(view);
    view.Column(1).Caption = QStringLiteral("Dokumenttyp");
    ASSERT_TRUE(view.GroupBy(view.Column(1)));
    EXPECT_EQ(view.Proxy()->index(0, 0).data().toString(), QStringLiteral("Dokumenttyp : Brief (2 Dokumente)"));
    EXPECT_EQ(view.Proxy()->DataRowCount(view.Proxy()->index(1, 0)), 3);
    EXPECT_TRUE(view.isColumnHidden(1));
    view.UngroupAll();
    EXPECT_FALSE(view.isColumnHidden(1));
}

// The key finds its row inside a collapsed group; selecting it opens the group; the selection
// keeps the order of selecting, group rows included, and counts their levels.
TEST_F(GridFixture, FindByKeyInCollapsedGroupAndSelectionOrder)
{
    insertFive();
    query.Open(QStringLiteral("SELECT * FROM document"));
    TGridTableView view(QStringLiteral("tvDocument"));
    view.SetKeyFieldNames(QStringLiteral("docid"));
    bindView(view);
    ASSERT_TRUE(view.GroupBy(view.Column(1)));
    view.collapseAll();

    const QModelIndex four = view.FindRowByKey(4);
    ASSERT_TRUE(four.isValid());
    EXPECT_FALSE(view.isExpanded(four.parent()));
    view.SelectRow(four);
    EXPECT_TRUE(view.isExpanded(four.parent()));
    view.SelectRow(view.FindRowByKey(2));
    view.SelectRow(view.Proxy()->index(0, 0));  // the group "Brief"
    EXPECT_FALSE(view.FindRowByKey(99).isValid());
    // Several keys at once: one row for each, in their order, invalid where there is none.
    EXPECT_EQ(view.FindRowsByKeys({4, 99, 2, 4}),
              (QModelIndexList{four, QModelIndex(), view.FindRowByKey(2), four}));
    EXPECT_TRUE(view.IsRowSelected(four.sibling(four.row(), 2)));
    EXPECT_FALSE(view.IsRowSelected(view.FindRowByKey(1)));

    ASSERT_EQ(view.SelectedRowCount(), 3);
    EXPECT_EQ(view.SelectedRow(0).Key.toInt(), 4);
    EXPECT_EQ(view.SelectedRow(1).Key.toInt(), 2);
    EXPECT_TRUE(view.SelectedRow(1).IsData);
    EXPECT_EQ(view.SelectedRow(1).Level, 1);
    EXPECT_FALSE(view.SelectedRow(2).IsData);
    EXPECT_EQ(view.SelectedRow(2).Level, 0);
}

// Grid mode: rows come on demand, the record count is the server's, the selection holds
// bookmarks that lead to their rows as more rows arrive and after a refresh, and a posted edit
// keeps selection and scroll position.
TEST_F(GridFixture, GridModeKeepsBookmarkedSelection)
{
    TGridTableView view(QStringLiteral("tvDocument"));
    openGridMode(view, 300, false);
    EXPECT_FALSE(view.GroupBy(view.Column(1)));
    EXPECT_EQ(view.RecordCount(), 300);
    EXPECT_LT(view.Proxy()->rowCount(), 300);

    view.SetFocusedRow(view.Proxy()->index(7, 0));
    view.SelectFocusedRecord(true);
    view.SelectRow(view.Proxy()->index(2, 0));
    EXPECT_EQ(query.RecNo(), 8) << "collecting bookmarks returns to the focused record";
    const auto docidAt = [&](const TBookmark& b) {
        query.GotoBookmark(b);
        return query.FieldByName(QStringLiteral("docid")).AsInteger();
    };
    const auto expectSelection = [&](const char* when) {
        ASSERT_EQ(view.SelectedRowCount(), 2) << when;
        EXPECT_EQ(docidAt(view.SelectedRow(0).Bookmark), 8) << when;
        EXPECT_EQ(docidAt(view.SelectedRow(1).Bookmark), 3) << when;
        EXPECT_TRUE(view.selectionModel()->isRowSelected(7, {})) << when;
        EXPECT_TRUE(view.selectionModel()->isRowSelected(2, {})) << when;
    };

    while (view.Proxy()->canFetchMore({}))
        view.Proxy()->fetchMore({});
    expectSelection("after fetching on");

    view.verticalScrollBar()->setValue(3);
    ASSERT_TRUE(view.Proxy()->setData(view.Proxy()->index(4, 3), 99.5));
    EXPECT_EQ(view.verticalScrollBar()->value(), 3);
    expectSelection("after posting");

    query.Refresh();
    expectSelection("after a refresh");
}

// Grid mode: a selected record that a refresh does not fetch again stays selected and shows as
// selected when its row arrives; its bookmark leads to it.
TEST_F(GridFixture, GridModeKeepsSelectionBeyondTheFirstRows)
{
    TGridTableView view(QStringLiteral("tvDocument"));
    openGridMode(view, 300, true);
    view.SelectRow(view.Proxy()->index(2, 0));
    view.SelectRow(view.Proxy()->index(250, 0));

    query.Refresh();
    ASSERT_LT(view.Proxy()->rowCount(), 251);
    EXPECT_EQ(view.SelectedRowCount(), 2);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(2, {}));
    while (view.Proxy()->canFetchMore({}))
        view.Proxy()->fetchMore({});
    EXPECT_TRUE(view.selectionModel()->isRowSelected(250, {}));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 2);

    query.Refresh();
    const TGridRowInfo far = view.SelectedRow(1);
    EXPECT_EQ(far.Key.toInt(), 251);
    query.GotoBookmark(far.Bookmark);
    EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), 251);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(250, {})) << "fetched on to the row";
}

// Grid mode: selecting all rows selects the rows not fetched yet too, without moving the record.
TEST_F(GridFixture, GridModeSelectAllFetchesTheRest)
{
    TGridTableView view(QStringLiteral("tvDocument"));
    openGridMode(view, 300, false);
    ASSERT_LT(view.Proxy()->rowCount(), 300);
    view.SetFocusedRow(view.Proxy()->index(4, 0));
    view.SelectAllRows();
    EXPECT_EQ(view.SelectedRowCount(), 300);
    EXPECT_EQ(query.RecNo(), 5);
}

// Grid mode: selecting moves no record; a bookmark is taken when asked for, and the dataset
// returns to the focused record; a locate bracket without a move makes none.
TEST_F(GridFixture, GridModeSelectsWithoutMovingTheRecord)
{
    TGridTableView view(QStringLiteral("tvDocument"));
    openGridMode(view, 300, true);
    view.SetFocusedRow(view.Proxy()->index(4, 0));
    int scrolls = 0;
    countScrolls(scrolls);
    view.SelectAllRows();
    view.ClearRowSelection();
    view.SelectRow(view.Proxy()->index(9, 0));
    view.BeginLocate();
    view.EndLocate();
    EXPECT_EQ(scrolls, 0);

    query.GotoBookmark(view.SelectedRow(0).Bookmark);
    EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), 10);
    query.SetRecNo(5);
    view.SelectedRow(0);
    EXPECT_EQ(query.RecNo(), 5) << "asked again: the bookmark is held";
}

// A move the dataset refuses leaves the focus on its record and reaches the error routine,
// unless it was aborted silently.
TEST_F(GridFixture, RefusedMoveIsShown)
{
    const struct {
        const char* what;
        bool silent;
    } cases[] = {{"refused", false}, {"aborted", true}};
    insertFive();
    query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    TGridTableView view(QStringLiteral("tvDocument"));
    bindView(view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedSeams ui;
        ui.allowUnscripted();
        query.SetRecNo(1);
        query.BeforeScroll = [&c](TDataSet&) {
            if (c.silent)
                Abort();
            throw EDatabaseError(QStringLiteral("Der Datensatz ist gesperrt."));
        };
        view.setCurrentIndex(view.Proxy()->index(3, 0));
        query.BeforeScroll = nullptr;
        EXPECT_EQ(query.RecNo(), 1);
        EXPECT_EQ(view.currentIndex().row(), 0);
        ASSERT_EQ(ui.dialogs().size(), c.silent ? 0u : 1u);
        if (!c.silent) {
            EXPECT_EQ(ui.dialogs().front().text, QStringLiteral("Der Datensatz ist gesperrt."));
        }
    }
}

// Switching to grid mode removes sorting and grouping and shows the grouped column again.
TEST_F(GridFixture, GridModeUngroupsAndUnsorts)
{
    insertFive();
    query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    TGridTableView view(QStringLiteral("tvDocument"));
    bindView(view);
    ASSERT_TRUE(view.GroupBy(view.Column(1)));
    ASSERT_TRUE(view.SortBy(&view.Column(3), Qt::DescendingOrder));
    view.SetLoadAllRecords(false, true);
    EXPECT_EQ(dump(*view.Proxy()), QStringLiteral("1 2 3 4 5"));
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_FALSE(view.ColumnFilteringAllowed());
    EXPECT_FALSE(view.SortBy(&view.Column(3)));
    EXPECT_EQ(query.FetchOptions().Mode, fmOnDemand);
    EXPECT_EQ(query.FetchOptions().RecordCountMode, cmTotal);
    view.SetLoadAllRecords(true, true);
    EXPECT_TRUE(view.ColumnFilteringAllowed());
    EXPECT_EQ(query.FetchOptions().Mode, fmAll);
}

// The remembered document is selected again after a new search; an id the result lacks, and
// -1 without a remembered one, focus the first row. Only while the grid shows documents.
// A new record becomes the focused row, so selecting the focused row selects it; once posted it
// is selected under its key. A cancelled insert gives the focus back to the record before; the
// view's focus leaving a row that goes away does not move the dataset.
TEST_F(GridFixture, NewRecordIsFocusedAndSelectedUnderItsKey)
{
    insertFive();
    TGridTableView view(QStringLiteral("tvDocument"));
    view.SetKeyFieldNames(QStringLiteral("docid"));
    query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    bindView(view);
    query.SetRecNo(2);
    ASSERT_EQ(view.FocusedRow().Key.toInt(), 2);

    query.Append();
    EXPECT_EQ(view.currentIndex().row(), 5);
    view.SelectFocusedRecord(true);
    query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Neu"));
    query.Post();
    ASSERT_EQ(view.SelectedRowCount(), 1);
    EXPECT_EQ(view.SelectedRow(0).Key.toInt(), 6);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 6);

    query.SetRecNo(2);
    query.Append();
    EXPECT_EQ(view.currentIndex().row(), 6);
    query.Cancel();
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 2);
    query.Insert();
    EXPECT_EQ(view.currentIndex().row(), 1);
    query.Cancel();
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 2);
    EXPECT_EQ(query.RecNo(), 2);
    EXPECT_EQ(query.RecordCount(), 6) << "a cancelled record is not posted";

    // A deleted record hands the focus to the record after it, where the dataset stands.
    query.SetRecNo(3);
    query.Delete();
    EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), 4);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 4);
}

TEST_F(GridFixture, RemembersAndSelectsDocumentByID)
{
    insertFive();
    query.Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    TMainGrid grid;
    TGridTableView& view = grid.tvDocument();
    bindView(view);
    view.SetFocusedRow(view.FindRowByKey(4));
    grid.RememberSelectedDocID();
    EXPECT_EQ(grid.LastSelectedDocID(), 4);

    query.Close();
    query.Open(QStringLiteral("SELECT * FROM document ORDER BY amount"));
    grid.SelectDocumentByID(-1);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 4);
    ASSERT_EQ(view.SelectedRowCount(), 1);
    EXPECT_EQ(view.SelectedRow(0).Key.toInt(), 4);
    EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), 4);

    grid.SelectDocumentByID(42);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 5) << "first row of the amount order";
    EXPECT_EQ(view.SelectedRowCount(), 1);

    grid.SetActiveView(&grid.tvContact());
    grid.RememberSelectedDocID();
    EXPECT_EQ(grid.LastSelectedDocID(), 4) << "other views leave it";
    grid.SelectDocumentByID(2);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 5);

    grid.SetActiveView(&view);
    // A sorted or grouped view: its own first row, and the dataset stands on it.
    ASSERT_TRUE(view.SortBy(&view.Column(3), Qt::DescendingOrder));
    grid.SelectDocumentByID(42);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), 1);
    ASSERT_TRUE(view.GroupBy(view.Column(1)));
    grid.SelectDocumentByID(42);
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 2) << "the largest amount of the first group";
    ASSERT_EQ(view.SelectedRowCount(), 1);
    EXPECT_EQ(view.SelectedRow(0).Key.toInt(), 2);
}

}  // namespace
}  // namespace zv
