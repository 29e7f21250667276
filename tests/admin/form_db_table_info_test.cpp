#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>

#include "admin/form_db_table_info.h"
#include "database/dataaccess/dataset_model.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/ze_error.h"
#include "tests/admin/admin_support.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// A table "document" of twelve rows (docid 1..12, name "Name <docid>") on a fresh database of
// the engine.
class TableViewer : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        test::dropTable(connection, QStringLiteral("document"));
        connection.ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))"));
        for (int id = 1; id <= 12; ++id)
            connection.ExecSQL(QStringLiteral("INSERT INTO document (docid, name) VALUES (:id, :name)"),
                               {id, QStringLiteral("Name %1").arg(id)});
    }
    void TearDown() override
    {
        if (connection.Connected())
            test::dropTable(connection, QStringLiteral("document"));
        test::cleanUp(GetParam(), connection);
    }

    QString nameOf(int docid)
    {
        return connection.ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid = :id"), {docid}).toString();
    }

    // The document table opened by docid.
    std::unique_ptr<TFDQuery> openDocuments()
    {
        auto query = std::make_unique<TFDQuery>(&connection);
        query->Open(QStringLiteral("SELECT docid, name FROM document ORDER BY docid"));
        return query;
    }

    // Runs `act` on the shown viewer, then closes it with its close button.
    static void onViewer(std::function<void(TFormDbTableInfo&)> act)
    {
        test::whenShown([act] {
            TFormDbTableInfo* form = TFormDbTableInfo::Instance();
            if (!form || !form->isVisible()) {
                ADD_FAILURE() << "the table viewer is not shown";
                return;
            }
            act(*form);
            form->BtnClose->click();
        });
    }

    QTemporaryDir dir;
    TFDConnection connection;
    test::ScriptedSeams ui;
};

TEST_P(TableViewer, ShowsTheTableCaptionedWithItsRecordCountReadOnly)
{
    QString caption;
    bool editable = true;
    bool sorting = true;
    onViewer([&](TFormDbTableInfo& form) {
        caption = form.windowTitle();
        editable = form.tvGrid->editTriggers() != QAbstractItemView::NoEditTriggers;
        sorting = form.tvGrid->isSortingEnabled();
        EXPECT_FALSE(form.BtnSQL->isVisible());
        EXPECT_EQ(form.BtnClose->text(), QStringLiteral("&Schließen"));
    });
    ShowTableInfo(QStringLiteral("document"), connection, nullptr, true);
    EXPECT_EQ(caption, QStringLiteral("Tabelle document, 12 Datensätze"));
    EXPECT_FALSE(editable);
    EXPECT_FALSE(sorting);
    EXPECT_EQ(TFormDbTableInfo::Instance(), nullptr);
}

TEST_P(TableViewer, RefreshReadsTheTableAgain)
{
    QString caption;
    onViewer([&](TFormDbTableInfo& form) {
        connection.ExecSQL(QStringLiteral("INSERT INTO document (docid, name) VALUES (13, 'Neu')"));
        form.BtnRefreshDB->click();
        caption = form.windowTitle();
        EXPECT_EQ(form.BtnRefreshDB->text(), QStringLiteral("Aktua&lisieren"));
    });
    ShowTableInfo(QStringLiteral("document"), connection, nullptr, true);
    EXPECT_EQ(caption, QStringLiteral("Tabelle document, 13 Datensätze"));
}

// A name from a script must never bring its own statement along: only the connection's own
// tables and views are opened.
TEST_P(TableViewer, ANameThatIsNoTableOfTheConnectionRunsNothing)
{
    for (const QString& name : {QStringLiteral("document; DELETE FROM document"), QStringLiteral("docfld"),
                               QStringLiteral("")}) {
        SCOPED_TRACE(name.toStdString());
        try {
            ShowTableInfo(name, connection, nullptr, false);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"%1\" wurde nicht gefunden.").arg(name));
        }
        EXPECT_EQ(TFormDbTableInfo::Instance(), nullptr);
    }
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(), 12);
    // Any case of a real name is that table.
    onViewer([](TFormDbTableInfo&) {});
    EXPECT_NO_THROW(ShowTableInfo(QStringLiteral("DOCUMENT"), connection, nullptr, true));
}

// A real table whose name needs quotes opens; where two names differ only in case, the one
// spelt as asked is meant.
TEST_P(TableViewer, TheTableIsTheOneNamedEvenWhereItsNameNeedsQuotes)
{
    const auto quoted = [this](const QString& name) {
        return GetParam() == Engine::MariaDB ? u'`' + name + u'`' : u'"' + name + u'"';
    };
    const auto captionOf = [this](const QString& name) {
        QString caption;
        onViewer([&caption](TFormDbTableInfo& form) { caption = form.windowTitle(); });
        ShowTableInfo(name, connection, nullptr, true);
        return caption;
    };
    const QStringList tables{QStringLiteral("Meine Tabelle"), QStringLiteral("Document")};
    const auto dropTables = qScopeGuard([&] {
        for (const QString& table : tables)
            test::dropTable(connection, quoted(table));
    });
    for (const QString& table : tables)
        test::dropTable(connection, quoted(table));
    connection.ExecSQL(QStringLiteral("CREATE TABLE %1 (nr INTEGER)").arg(quoted(tables[0])));
    connection.ExecSQL(QStringLiteral("INSERT INTO %1 (nr) VALUES (1)").arg(quoted(tables[0])));
    EXPECT_EQ(captionOf(tables[0]), QStringLiteral("Tabelle Meine Tabelle, 1 Datensätze"));
    // SQLite knows no two names that differ only in case.
    if (GetParam() == Engine::SQLite)
        return;
    connection.ExecSQL(QStringLiteral("CREATE TABLE %1 (nr INTEGER)").arg(quoted(tables[1])));
    connection.ExecSQL(QStringLiteral("INSERT INTO %1 (nr) VALUES (1)").arg(quoted(tables[1])));
    EXPECT_EQ(captionOf(QStringLiteral("Document")), QStringLiteral("Tabelle Document, 1 Datensätze"));
    EXPECT_EQ(captionOf(QStringLiteral("document")), QStringLiteral("Tabelle document, 12 Datensätze"));
}

TEST_P(TableViewer, AHalfEditedRowIsCancelledReadOnlyAndPostedEditable)
{
    struct Case {
        bool readOnly;
        bool posted;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.readOnly ? "read-only" : "editable");
        auto query = openDocuments();
        query->SetRecNo(2);
        query->Edit();
        query->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Geändert"));
        onViewer([](TFormDbTableInfo&) {});
        EXPECT_EQ(ShowDataSetInfo(*query, QStringLiteral("Probe"), nullptr, c.readOnly), c.posted);
        EXPECT_EQ(query->State(), dsBrowse);
        EXPECT_TRUE(query->Active());
        EXPECT_EQ(nameOf(2), c.posted ? QStringLiteral("Geändert") : QStringLiteral("Name 2"));
        connection.ExecSQL(QStringLiteral("UPDATE document SET name = 'Name 2' WHERE docid = 2"));
    }
}

// The caller's after-post handler is not called while the viewer runs and is back afterwards;
// posting then no longer reaches the closed viewer.
TEST_P(TableViewer, TheCallersAfterPostHandlerIsPutBack)
{
    auto query = openDocuments();
    int callerPosts = 0;
    query->AfterPost = [&callerPosts](TDataSet&) { ++callerPosts; };
    QString caption;
    onViewer([&](TFormDbTableInfo& form) {
        TDataSet& ds = *form.Info().DataSet();
        ds.Edit();
        ds.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Im Fenster"));
        ds.Post();
        caption = form.windowTitle();
    });
    EXPECT_TRUE(ShowDataSetInfo(*query, QStringLiteral("Probe"), nullptr, false));
    EXPECT_EQ(caption, QStringLiteral("Probe, 12 Datensätze"));
    EXPECT_EQ(callerPosts, 0);
    query->Edit();
    query->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Danach"));
    query->Post();
    EXPECT_EQ(callerPosts, 1);
}

TEST_P(TableViewer, SelectDataSetRecordJoinsTheFocusedRecordsFields)
{
    struct Case {
        const char* names;
        const char* separator;
        const char* expected;
    };
    const Case cases[] = {
        {"docid,name", "|", "5|Name 5"},
        {"name", "; ", "Name 5"},
        {"", "|", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        auto query = openDocuments();
        QString closeCaption;
        onViewer([&](TFormDbTableInfo& form) {
            closeCaption = form.BtnClose->text();
            form.tvGrid->setCurrentIndex(form.tvGrid->model()->index(4, 1));
        });
        QString names = QString::fromUtf8(c.names);
        EXPECT_FALSE(SelectDataSetRecord(*query, QStringLiteral("Auswahl"), nullptr, true, names,
                                         QString::fromUtf8(c.separator)));
        EXPECT_EQ(names, QString::fromUtf8(c.expected));
        EXPECT_EQ(closeCaption, QStringLiteral("&OK"));
    }
    auto query = openDocuments();
    onViewer([](TFormDbTableInfo&) {});
    QString names = QStringLiteral("docid,gibtsnicht");
    EXPECT_THROW(SelectDataSetRecord(*query, QStringLiteral("Auswahl"), nullptr, true, names, QStringLiteral("|")),
                 EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Engines, TableViewer, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- grid mode and all records

class TableViewerGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::setUpConnection(Engine::SQLite, dir, connection));
        connection.Open();
        connection.ExecSQL(QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
        connection.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                          "INSERT INTO big SELECT i, 'Zeile ' || i FROM n"));
    }
    QTemporaryDir dir;
    TFDConnection connection;
    test::ScriptedSeams ui;
};

TEST_F(TableViewerGrid, AGridOverManyRowsFetchesOnlyItsFirstRowSets)
{
    int fetched = 0;
    bool more = false;
    test::whenShown([&] {
        TFormDbTableInfo& form = *TFormDbTableInfo::Instance();
        fetched = form.Info().DataSet()->RecordCount();
        more = form.Info().DataSet()->CanFetchMore();
        form.BtnClose->click();
    });
    ShowTableInfo(QStringLiteral("big"), connection, nullptr, true);
    EXPECT_GT(fetched, 0);
    EXPECT_LT(fetched, 1000);
    EXPECT_TRUE(more);
}

TEST_F(TableViewerGrid, LoadingAllRecordsPutsASortingProxyInBetweenAndSwitchingBackDropsIt)
{
    test::whenShown([&] {
        TFormDbTableInfo& form = *TFormDbTableInfo::Instance();
        form.CBLoadAllRecords->click();
        EXPECT_EQ(form.Info().DataSet()->RecordCount(), 100000);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Tabelle big, 100000 Datensätze"));
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(form.tvGrid->model());
        ASSERT_NE(proxy, nullptr);
        EXPECT_TRUE(form.tvGrid->isSortingEnabled());
        form.tvGrid->sortByColumn(0, Qt::DescendingOrder);
        EXPECT_EQ(proxy->index(0, 0).data().toString(), QStringLiteral("100000"));
        form.CBLoadAllRecords->click();
        EXPECT_EQ(form.tvGrid->model(), form.Model());
        EXPECT_FALSE(form.tvGrid->isSortingEnabled());
        form.BtnClose->click();
    });
    ShowTableInfo(QStringLiteral("big"), connection, nullptr, true);
}

}  // namespace
}  // namespace zv
