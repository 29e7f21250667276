#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "database/dataaccess/dataset_model.h"
#include "database/dataaccess/field_binding.h"

namespace zv {
namespace {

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
}

}  // namespace
}  // namespace zv
