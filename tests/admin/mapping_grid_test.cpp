#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTest>

#include "admin/import/db_import_map.h"
#include "admin/import/mapping_grid.h"
#include "database/dataaccess/saved_dataset.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

// A grid over two source fields and the destinations "", "betrag", "name".
class MappingGrid : public ::testing::Test {
public:
    void SetUp() override
    {
        TFDConnection connection;
        ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, connection));
        connection.Open();
        connection.ExecSQL(QStringLiteral("CREATE TABLE t (docid INTEGER, name VARCHAR(20), betrag VARCHAR(20))"));
        TFDQuery query(&connection);
        query.Open(QStringLiteral("SELECT * FROM t"));
        SaveDataSetToFile(query, dir.filePath(QStringLiteral("t.adb")));
        query.Close();
        table.LoadFromFile(dir.filePath(QStringLiteral("t.adb")));
        grid.Model().FillDestinationFields(table, QStringLiteral("docid"), QStringLiteral("Archiv"));
        grid.Model().FillSourceFields(sftZeCSV, &table, {QStringLiteral("docid")}, QStringLiteral("quelle.csv"));
        grid.resize(400, 300);
        grid.show();
    }

    QComboBox* editorAt(int row)
    {
        QTableView& view = grid.View();
        // Editors closed before are gone once their deferred deletion ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.setCurrentIndex(grid.Model().index(row, 1));
        view.edit(grid.Model().index(row, 1));
        return view.viewport()->findChild<QComboBox*>();
    }

    QTemporaryDir dir;
    TFDMemTable table;
    TMappingGrid grid;
};

// The destination's drop-down offers exactly the destination list and writes the chosen item;
// Delete empties the cell, and a grid that is not editable opens no editor.
TEST_F(MappingGrid, DropDownChoosesAndDeleteEmpties)
{
    QComboBox* combo = editorAt(0);
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"", "betrag", "name"}));
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(1);
    grid.View().setCurrentIndex(grid.Model().index(1, 0));  // leaving the cell commits it
    EXPECT_EQ(grid.Model().Row(0).Destination, QStringLiteral("betrag"));

    grid.View().setCurrentIndex(grid.Model().index(0, 0));
    QTest::keyClick(&grid.View(), Qt::Key_Delete);
    EXPECT_EQ(grid.Model().Row(0).Destination, QString());

    grid.SetEditable(false);
    grid.Model().SetDestination(1, QStringLiteral("name"));
    grid.View().setCurrentIndex(grid.Model().index(1, 0));
    QTest::keyClick(&grid.View(), Qt::Key_Delete);
    EXPECT_EQ(grid.Model().Row(1).Destination, QStringLiteral("name"));
    grid.View().setCurrentIndex(grid.Model().index(0, 0));
    EXPECT_EQ(editorAt(1), nullptr);
}

}  // namespace
}  // namespace zv
