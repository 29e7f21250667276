/*
 * Checks that a recordset edited in the table viewer comes back with the new values, and that the
 * return value tells whether anything changed. The user's part is queued with whenShown before
 * each call, because the viewer blocks the test's own code until the form is closed.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "admin/admin_hooks.h"
#include "admin/form_db_table_info.h"
#include "database/ado_recordset.h"
#include "database/dataaccess/dataset.h"
#include "tests/admin/admin_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

TAdoRecordset sampleDefinitions()
{
    TAdoRecordset data;
    data.columns = {TAdoColumn{QStringLiteral("name"), QStringLiteral("string"), 40},
                    TAdoColumn{QStringLiteral("pages"), QStringLiteral("int")}};
    data.rows = {{QStringLiteral("Rechnung"), qint64(2)}, {QStringLiteral("Vertrag"), QVariant()}};
    return data;
}

// The sample definitions are edited in the viewer and come back changed; unchanged ones stay
// as they were.
TEST(RecordsetViewer, EditedRowsComeBackIntoTheRecordset)
{
    test::ScriptedSeams ui;
    TAdoRecordset data = sampleDefinitions();
    QString caption;
    test::whenShown([&] {
        TFormDbTableInfo& form = *TFormDbTableInfo::Instance();
        caption = form.windowTitle();
        TDataSet& ds = *form.Info().DataSet();
        // Record numbers count from 1, so 2 is the "Vertrag" row, whose null page count becomes 7
        // while "Rechnung" keeps its 2. The edit gets no explicit post here: closing the form has
        // to carry it into the recordset all the same.
        ds.SetRecNo(2);
        ds.Edit();
        ds.FieldByName(QStringLiteral("pages")).SetAsInteger(7);
        form.BtnClose->click();
    });
    EXPECT_TRUE(ShowRecordsetInTableViewer(data, QStringLiteral("Import_deu.xml")));
    EXPECT_EQ(caption, QStringLiteral("Import_deu.xml, 2 Datensätze"));
    const QList<QList<QVariant>> expected{{QStringLiteral("Rechnung"), qint64(2)}, {QStringLiteral("Vertrag"), qint64(7)}};
    EXPECT_EQ(data.rows, expected);

    test::whenShown([] { TFormDbTableInfo::Instance()->BtnClose->click(); });
    TAdoRecordset unchanged = sampleDefinitions();
    EXPECT_FALSE(ShowRecordsetInTableViewer(unchanged, QStringLiteral("x")));
    EXPECT_EQ(unchanged, sampleDefinitions());
}

}  // namespace
}  // namespace zv
