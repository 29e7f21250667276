// TFileSecurity's record filter (foundation/file_security) set on a dataset and read by the
// data-access layer's filter (database/dataaccess/filter_expression), on every engine it runs on.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_security.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

class FileSecurityRowFilter : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_prevConfig = SetConfiguration(&m_config);
        m_prevAdmin = AdminActive;
        AdminActive = false;
        m_config.DBRowAccessRights = true;
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        test::dropTable(connection, QStringLiteral("doc"));
        connection.ExecSQL(QStringLiteral("CREATE TABLE doc (docid INTEGER NOT NULL, accessrights VARCHAR(60))"));
    }
    void TearDown() override
    {
        test::cleanUp(GetParam(), connection);
        SetConfiguration(m_prevConfig);
        AdminActive = m_prevAdmin;
    }

    QTemporaryDir dir;
    TFDConnection connection;
    TConfiguration m_config;
    TConfiguration* m_prevConfig = nullptr;
    bool m_prevAdmin = false;
};

// Definitions whose names an attacker might choose, each without read right, hide exactly the
// records that name them; look-alike names and records without a definition stay visible.
TEST_P(FileSecurityRowFilter, HidesExactlyTheRecordsOfDefinitionsWithoutReadRight)
{
    const QString user = ProcessIdentity().WinUserName;
    TFileSecurity security(dir.filePath(QStringLiteral("access.ini")));
    const QString hidden[] = {QStringLiteral("x\\"), QStringLiteral("O'Brien"), QStringLiteral("OR 1=1 #")};
    for (const QString& name : hidden)
        security.AddDefinition(name)->SetAccountLine(user + QStringLiteral("=W"));
    security.AddDefinition(QStringLiteral("Frei"))->SetAccountLine(user + QStringLiteral("=R"));
    security.InitDBRowAccessRights();
    ASSERT_FALSE(security.DBRowAccessFilter().isEmpty());

    // docid: stored accessrights (NULL for none)
    const QVariant rows[] = {
        QStringLiteral("x\\"),     QStringLiteral("O'Brien"), QStringLiteral("OR 1=1 #"),
        QStringLiteral("Frei"),    QVariant(),                QStringLiteral("x"),
        QStringLiteral("x\\\\"),   QStringLiteral("O''Brien"), QStringLiteral("OR 1=1"),
    };
    for (int i = 0; i < int(std::size(rows)); ++i)
        connection.ExecSQL(QStringLiteral("INSERT INTO doc (docid, accessrights) VALUES (:parDocId, :parRights)"),
                           {i + 1, rows[i]}, {ftInteger, ftWideString});

    // As the document query sets it: the filter text, then filtering on.
    TFDQuery query(&connection);
    query.SetSQL(QStringLiteral("SELECT docid, accessrights FROM doc ORDER BY docid"));
    query.Open();
    query.SetFilter(security.DBRowAccessFilter());
    query.SetFiltered(true);
    QList<int> visible;
    for (query.First(); !query.Eof(); query.Next())
        visible << query.FieldByName(QStringLiteral("docid")).AsInteger();
    EXPECT_EQ(visible, (QList<int>{4, 5, 6, 7, 8, 9})) << security.DBRowAccessFilter().toStdString();
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM doc")).toInt(), int(std::size(rows)));
}

INSTANTIATE_TEST_SUITE_P(Engines, FileSecurityRowFilter,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
