// Units: dataset_model (grid model), field_binding (form binding).
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include "database/dataaccess/dataset_model.h"
#include "database/dataaccess/field_binding.h"
#include "foundation/ui_seams.h"

namespace zv {
namespace {

// Runs Qt's model tester over a model while it lives; each fault it finds (rows counted or data
// read out of step with the begin/end signals) fails the test instead of ending the program.
class ModelChecker {
public:
    explicit ModelChecker(QAbstractItemModel* model)
    {
        m_previous = qInstallMessageHandler(&ModelChecker::handle);
        m_tester = std::make_unique<QAbstractItemModelTester>(model,
                                                              QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelChecker()
    {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category) == "qt.modeltest")
            ADD_FAILURE() << "model tester: " << message.toStdString();
    }

    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

class DataAccessModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("m.zesl")));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT(10), done TEXT(1), "
                                    "created DATETIME)"));
        conn.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 'eins', 'T', {dt 2024-03-01 00:00:00}), "
                                    "(2, 'zwei', 'F', NULL)"));
        q.SetConnection(&conn);
        q.SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
    }

    QTemporaryDir dir;
    TFDConnection conn;
    TFDQuery q;
};

TEST_F(DataAccessModel, GridShowsAndEditsRows)
{
    TDataSetModel model(&q);
    EXPECT_EQ(model.rowCount(), 0);
    q.Open();
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("zwei"));
    EXPECT_TRUE(model.data(model.index(1, 3)).toString().isEmpty());
    EXPECT_TRUE(model.data(model.index(0, 3)).toString().contains(QStringLiteral("2024")));

    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("ZWEI")));
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT name FROM t WHERE id = 2")).toString(), QStringLiteral("ZWEI"));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("viel zu lang")));
    EXPECT_TRUE(model.lastError().contains(QStringLiteral("name")));
    EXPECT_EQ(q.State(), dsBrowse);
}

TEST_F(DataAccessModel, BindingFollowsTheRecordAndEditsTheField)
{
    q.Open();
    QLineEdit edit;
    QCheckBox check;
    TFieldBinding nameBinding(&q, QStringLiteral("name"), &edit);
    TFieldBinding doneBinding(&q, QStringLiteral("done"), &check);
    EXPECT_EQ(edit.text(), QStringLiteral("eins"));
    EXPECT_TRUE(check.isChecked());
    q.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("zwei"));
    EXPECT_FALSE(check.isChecked());

    edit.setText(QStringLiteral("neu"));
    emit edit.textEdited(edit.text());
    check.setChecked(true);
    EXPECT_EQ(q.State(), dsEdit);
    q.Post();
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT name || done FROM t WHERE id = 2")).toString(),
              QStringLiteral("neuT"));

    // A widget knows its binding while the binding lives; clearing empties field and widget.
    EXPECT_EQ(TFieldBinding::bindingOf(&edit), &nameBinding);
    nameBinding.clearField();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("name")).IsNull());
    EXPECT_TRUE(edit.text().isEmpty());
    QLineEdit other;
    std::make_unique<TFieldBinding>(&q, QStringLiteral("name"), &other).reset();
    EXPECT_EQ(TFieldBinding::bindingOf(&other), nullptr);
}


// A widget whose value is not what its class shows goes through the binding's own showing and
// storing: a combo box that shows a caption and stands for a key.
TEST_F(DataAccessModel, BindingShowsAndStoresThroughCustomAccess)
{
    q.Open();
    QComboBox box;
    box.addItem(QStringLiteral("Eins"), QStringLiteral("eins"));
    box.addItem(QStringLiteral("Zwei"), QStringLiteral("zwei"));
    TFieldBinding binding(&q, QStringLiteral("name"), &box);
    binding.setFieldAccess([&box](TField* f) { box.setCurrentIndex(f ? box.findData(f->AsString()) : -1); },
                           [&box](TField& f) { f.SetAsString(box.currentData().toString()); });
    EXPECT_EQ(box.currentText(), QStringLiteral("Eins"));
    q.Next();
    EXPECT_EQ(box.currentText(), QStringLiteral("Zwei"));
    box.setCurrentIndex(0);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("eins"));
    q.Cancel();

    // Without storing, the widget's changes stay in the widget.
    binding.setFieldAccess([&box](TField*) { box.setCurrentIndex(1); }, {});
    box.setCurrentIndex(0);
    EXPECT_EQ(q.State(), dsBrowse);
}


// Editing one record of a large grid changes that row only: the view keeps its selection and
// its scroll position, and inserting or cancelling moves rows without a reset.
TEST_F(DataAccessModel, EditingOneRecordKeepsTheGridsSelectionAndScrollPosition)
{
    conn.ExecSQL(QStringLiteral("DELETE FROM t"));
    conn.ExecSQL(QStringLiteral("INSERT INTO t (id, name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 10000) SELECT i, 'Zeile ' || i FROM n"));
    q.Open();
    TDataSetModel model(&q);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    const QModelIndex row500 = model.index(500, 1);
    view.selectionModel()->setCurrentIndex(row500, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(row500, QAbstractItemView::PositionAtCenter);
    const int scroll = view.verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    q.SetRecNo(501);
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("geändert"));
    q.Post();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).value<QModelIndex>().row(), 500);
    EXPECT_EQ(model.data(model.index(500, 1)).toString(), QStringLiteral("geändert"));
    EXPECT_EQ(view.verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view.selectionModel()->currentIndex().row(), 500);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(500, QModelIndex()));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    q.Insert();
    EXPECT_EQ(model.rowCount(), 10001);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 500);
    q.Cancel();
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(removed.count(), 1);
    q.Delete();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(model.rowCount(), 9999);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), scroll);
}

TEST_F(DataAccessModel, OnDemandGridFetchesAsTheViewAsksAndEmptiesWhenTheDataSetGoes)
{
    conn.ExecSQL(QStringLiteral("INSERT INTO t (id, name) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 120) SELECT i, 'Zeile ' || i FROM n"));
    auto ds = std::make_unique<TFDQuery>(&conn);
    ds->SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
    ds->FetchOptions().Mode = fmOnDemand;
    ds->Open();
    TDataSetModel model(ds.get());
    QTableView view;
    view.setModel(&model);
    EXPECT_EQ(model.rowCount(), 50);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.data(model.index(99, 1)).toString(), QStringLiteral("Zeile 100"));

    QLineEdit edit;
    TFieldBinding binding(ds.get(), QStringLiteral("name"), &edit);
    EXPECT_EQ(edit.text(), QStringLiteral("eins"));
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    EXPECT_TRUE(edit.text().isEmpty());
}

// While a record is edited only its own row takes values from the grid.
TEST_F(DataAccessModel, AnEditedRecordTakesNoValueFromAnotherRow)
{
    q.Open();
    TDataSetModel model(&q);
    q.Edit();
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("fremd")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("eins"));
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("EINS")));
    q.Insert();
    EXPECT_FALSE(model.setData(model.index(2, 1), QStringLiteral("fremd")));
    q.Cancel();
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT group_concat(name) FROM t")).toString(),
              QStringLiteral("EINS,zwei"));
}

// A value read when the grid first shows it can fail: the cell stays empty, the error log gets
// one line, and nothing is thrown into Qt.
TEST_F(DataAccessModel, AValueThatFailsToReadLeavesAnEmptyCellAndOneLogLine)
{
    conn.ExecSQL(QStringLiteral("ALTER TABLE t ADD notes TEXT"));
    conn.ExecSQL(QStringLiteral("UPDATE t SET notes = 'Notiz ' || id"));
    const QString log = dir.filePath(QStringLiteral("Error.log"));
    const auto previous = InstallErrorLogFileNameProvider([log] { return log; });
    q.FetchOptions().Blobs = false;
    q.Open();
    TDataSetModel model(&q);
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), QStringLiteral("Notiz 1"));
    conn.ExecSQL(QStringLiteral("ALTER TABLE t RENAME TO t_alt"));
    EXPECT_NO_THROW({
        EXPECT_FALSE(model.data(model.index(1, 4)).isValid());
        EXPECT_FALSE(model.data(model.index(1, 4)).isValid());
    });
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("zwei"));
    InstallErrorLogFileNameProvider(previous);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 1);
}

// Every row change reaches a view as a begin/end pair around it, fetched row sets included;
// the removal of the last fetched row comes before the row set fetched to follow it, and a fetch
// during an append keeps the new record last.
TEST_F(DataAccessModel, RowChangesReachTheGridBetweenTheirBeginAndEnd)
{
    conn.ExecSQL(QStringLiteral("INSERT INTO t (id, name) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 40) SELECT i, 'Zeile ' || i FROM n"));
    q.FetchOptions().Mode = fmOnDemand;
    q.FetchOptions().RowsetSize = 10;
    q.Open();
    TDataSetModel model(&q);
    QStringList order;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int) { order << QStringLiteral("entfernt %1").arg(first); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int) { order << QStringLiteral("eingefügt %1").arg(first); });
    const auto name = [&](int row) { return model.data(model.index(row, 1)).toString(); };

    q.SetRecNo(10);
    q.Delete();
    EXPECT_EQ(order, QStringList({QStringLiteral("entfernt 9"), QStringLiteral("eingefügt 9")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), 11);
    EXPECT_EQ(model.rowCount(), 19);

    q.Append();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("neu"));
    model.fetchMore(QModelIndex());
    ASSERT_EQ(model.rowCount(), 30);
    EXPECT_EQ(name(29), QStringLiteral("neu"));
    q.Post();
    EXPECT_EQ(name(28), QStringLiteral("Zeile 30"));
    EXPECT_EQ(name(29), QStringLiteral("neu")) << "the appended record stays last";
    EXPECT_EQ(q.RecNo(), 30);

    // Qt's model tester (it may fetch further row sets itself).
    ModelChecker checker(&model);
    q.SetRecNo(3);
    q.Insert();
    q.Cancel();
    q.Delete();
    EXPECT_EQ(name(2), QStringLiteral("Zeile 4"));
    q.Append();
    model.fetchMore(QModelIndex());
    q.Post();
    q.SetRecNo(5);
    q.Insert();
    model.fetchMore(QModelIndex());
    EXPECT_EQ(name(4), QString());
    EXPECT_EQ(name(5), QStringLiteral("Zeile 6"));
    q.Cancel();
    EXPECT_EQ(name(4), QStringLiteral("Zeile 6"));
    q.Last();
    EXPECT_EQ(model.rowCount(), q.RecordCount());
}

}  // namespace
}  // namespace zv
