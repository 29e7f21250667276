// Units: archive_db_versions (the version query: selecting, positioning, the current version)

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open SQLite archive whose document 7 has the versions 1, 3 and 2 and document 8 the
// version 1; document 9 has none.
class DocumentVersions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
        // test works on a half-built archive.
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Document 7 gets version 3 before version 2, so a lookup that took the last inserted row
        // as the highest version would answer 2 instead of 3.
        for (const auto& [docID, version] : {std::pair{7, 1}, std::pair{7, 3}, std::pair{7, 2}, std::pair{8, 1}})
            archive->Connection().ExecSQL(
                QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (:parID, :parVers, :parFile)"),
                {docID, version, fileOf(docID, version)});
    }

    static QString fileOf(int docID, int version) { return QStringLiteral("/ablage/%1_Vers%2.pdf").arg(docID).arg(version); }

    // (docid, version) of every row of the query.
    static QList<std::pair<int, int>> rowsOf(TFDQuery& query)
    {
        // Walks the query to its end, so the caller's query stands behind its last row afterwards.
        // The pairs are sorted because the selection has no ORDER BY that would fix their order.
        QList<std::pair<int, int>> rows;
        for (query.First(); !query.Eof(); query.Next())
            rows.append({query.FieldByName(QStringLiteral("docid")).AsInteger(),
                         query.FieldByName(QStringLiteral("docvers")).AsInteger()});
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Declared before the archive, which is created from it: members are initialised in this order
    // and destroyed in the reverse one, so the place outlives the archive.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_F(DocumentVersions, HighestVersion)
{
    // Document 9 has no versions and stands for the answer 0.
    const struct {
        int docID;
        int highest;
    } cases[] = {{7, 3}, {8, 1}, {9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(archive->GetMaxDocVersion(c.docID), c.highest) << c.docID;
    // Without the table the lookup cannot succeed, and again 0 comes back rather than an
    // exception. A caller cannot tell "no version" from "not readable" by the result.
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE docvers"));
    EXPECT_EQ(archive->GetMaxDocVersion(7), 0);
}

// The versions of one document, in the version query or in a query of the caller's; all
// versions; positioning and the current version's values.
TEST_F(DocumentVersions, SelectAndLocate)
{
    // One reference serves the whole test, since the selections below run in this same query
    // object.
    TFDQuery& versions = archive->QueryDocVers();
    EXPECT_EQ(archive->CurrDocVersionFileName(), QString()) << "closed";

    archive->SelectDocVersionsAll();
    EXPECT_EQ(rowsOf(versions).size(), 4);
    archive->SelectDocVersions(7, nullptr);
    EXPECT_EQ(versions.SQL(), QStringLiteral("SELECT * FROM docvers\nWHERE docid = 7"));
    EXPECT_EQ(rowsOf(versions), (QList<std::pair<int, int>>{{7, 1}, {7, 2}, {7, 3}}));

    TFDQuery own(&archive->Connection());
    // Given a query, the selection runs there. The version query still holds the 3 rows of
    // document 7 afterwards.
    archive->SelectDocVersions(8, &own);
    EXPECT_EQ(rowsOf(own), (QList<std::pair<int, int>>{{8, 1}}));
    EXPECT_EQ(rowsOf(versions).size(), 3) << "the version query is left alone";
    archive->SelectDocVersions(8, &own);
    EXPECT_TRUE(own.Active()) << "an open query is closed first";

    // Version 9 of document 7 is the miss: the document exists, the version does not, so a match
    // on the document alone is not enough.
    const struct {
        int docID;
        int version;
        bool found;
    } cases[] = {{7, 2, true}, {7, 3, true}, {7, 9, false}, {8, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.docID << "/" << c.version);
        archive->SelectDocVersionsAll();
        EXPECT_EQ(archive->LocateDocVersion(c.docID, c.version), c.found);
        if (c.found) {
            EXPECT_EQ(archive->CurrDocVersID(), c.version);
            EXPECT_EQ(archive->CurrDocVersionFileName(), fileOf(c.docID, c.version));
        }
    }

    // Document 9 leaves the query open but empty, a different state from the closed query at the
    // start of the test. The file name is an empty string in both.
    archive->SelectDocVersions(9, nullptr);
    EXPECT_TRUE(versions.Active());
    EXPECT_EQ(archive->CurrDocVersionFileName(), QString()) << "no row";
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());
}

// A failing selection is logged with its step and not passed on; the query stays closed.
TEST_F(DocumentVersions, SelectionErrorIsLogged)
{
    // The first selection succeeds and leaves the query open, so the closed query checked below is
    // the result of the failure.
    archive->SelectDocVersions(7, nullptr);
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE docvers"));
    archive->SelectDocVersions(7, nullptr);
    EXPECT_FALSE(archive->QueryDocVers().Active());
    const QStringList lines = place.ui.errorLogLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Fehler beim Abfragen der Dokumentversionen (Pos 4)"));
    EXPECT_TRUE(lines.join(u'\n').contains(QLatin1String("docvers"))) << "the engine's message follows";
    EXPECT_EQ(archive->CurrDocVersionFileName(), QString());
}

}  // namespace
}  // namespace zv
