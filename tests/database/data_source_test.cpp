// The data source's events: a whole-record change (open, scroll, refresh, post) without a field,
// a change of one field with that field, state changes apart.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "database/dataaccess/data_source.h"
#include "database/dataaccess/dataset.h"

namespace zv {
namespace {

class DModulDataSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("ds.zesl")));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER PRIMARY KEY, name TEXT(30))"));
        for (int id = 1; id <= 3; ++id)
            conn.ExecSQL(QStringLiteral("INSERT INTO docs (docid, name) VALUES (:id, 'Brief')"), {id});
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("SELECT * FROM docs ORDER BY docid"));
        source.OnDataChange = [this](TDataSource&, TField* field) {
            events << (field ? field->FieldName() : QStringLiteral("*"));
        };
        source.OnStateChange = [this](TDataSource& s) { events << QStringLiteral("state %1").arg(s.State()); };
        source.SetDataSet(&query);
    }

    QTemporaryDir dir;
    TFDConnection conn;
    TFDQuery query;
    TDataSource source;
    QStringList events;
};

TEST_F(DModulDataSource, TellsAWholeRecordFromOneField)
{
    struct Step {
        const char* name;
        void (*run)(TFDQuery&);
        bool fieldChange;  // some event names the field "name"
        bool recordChange; // some event has no field
    };
    const Step steps[] = {
        {"open", [](TFDQuery& q) { q.Open(); }, false, true},
        {"scroll", [](TFDQuery& q) { q.Next(); }, false, true},
        {"edit a field",
         [](TFDQuery& q) {
             q.Edit();
             q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Rechnung"));
         },
         true, false},
        {"post", [](TFDQuery& q) { q.Post(); }, false, true},
        {"refresh", [](TFDQuery& q) { q.Refresh(); }, false, true},
        {"close", [](TFDQuery& q) { q.Close(); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        events.clear();
        step.run(query);
        EXPECT_EQ(events.contains(QStringLiteral("name")), step.fieldChange) << events.join(u',').toStdString();
        EXPECT_EQ(events.contains(QStringLiteral("*")), step.recordChange) << events.join(u',').toStdString();
    }
}

TEST_F(DModulDataSource, ReportsStateChangesAndNothingOnceUnbound)
{
    query.Open();
    EXPECT_TRUE(events.contains(QStringLiteral("state %1").arg(dsBrowse)));
    events.clear();
    query.Edit();
    EXPECT_TRUE(events.contains(QStringLiteral("state %1").arg(dsEdit)));
    query.Cancel();

    source.SetDataSet(nullptr);
    EXPECT_EQ(source.State(), dsInactive);
    events.clear();
    query.Next();
    query.Close();
    EXPECT_TRUE(events.isEmpty());
}

// A client hears of every other dataset its source is bound to, and of the source's end; it may
// leave while it is told.
TEST_F(DModulDataSource, ClientsFollowTheDatasetAndTheSourcesEnd)
{
    struct Client : TDataSourceClient {
        void dataSetReplaced(TDataSource& s) override
        {
            told << (s.DataSet() ? QStringLiteral("dataset") : QStringLiteral("none"));
            if (leave)
                s.RemoveClient(this);
        }
        void dataSourceDestroyed(TDataSource&) override { told << QStringLiteral("gone"); }
        QStringList told;
        bool leave = false;
    };
    Client stays;
    Client leaves;
    leaves.leave = true;
    TFDQuery other;
    {
        TDataSource own;
        own.AddClient(&stays);
        own.AddClient(&stays);
        own.AddClient(&leaves);
        own.SetDataSet(&query);
        own.SetDataSet(&query);
        own.SetDataSet(&other);
        own.SetDataSet(nullptr);
    }
    EXPECT_EQ(stays.told, QStringList({"dataset", "dataset", "none", "gone"}));
    EXPECT_EQ(leaves.told, QStringList({"dataset"}));
}

}  // namespace
}  // namespace zv
