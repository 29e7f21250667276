// Units: archive_schema (full-text script), archive_db_create (companion rows through the triggers on SQLite).
#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// The triggers keep the full-text companions in step with their document tables: one row per
// document, holding its current words, gone with the document.
TEST(ArchiveFullText, CompanionRowsFollowInsertUpdateAndDelete)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Connect(true);
    // The statements below go straight to the connection, past the archive's own methods, so the
    // companion rows can come from nothing but what the database itself runs.
    TFDConnection& c = archive->Connection();

    for (const QString& table : {QStringLiteral("document"), QStringLiteral("docarch")}) {
        const QString fts = table + QStringLiteral("fts");
        // Joins the docids of the hits to one text such as 7,8. Without a hit group_concat yields
        // NULL, which toString turns into the empty string that the checks below expect.
        const auto matches = [&](const char* word) {
            return c.ExecSQLScalar(QStringLiteral("SELECT group_concat(docid) FROM %1 WHERE %1 MATCH :p").arg(fts),
                                   {QLatin1String(word)})
                .toString();
        };
        const auto rows = [&] { return c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(fts)).toInt(); };

        // The words are spread over the columns: Meier in name, bezahlt in notes, Zahlung in
        // contenttext, GUIDWORT in docguid. A hit therefore tells which column is indexed.
        c.ExecSQL(QStringLiteral("INSERT INTO %1 (docid,applname,name,notes,contenttext,docguid) "
                                 "VALUES (7,'PDF','Rechnung Meier','bezahlt','Volltext Zahlung','{GUIDWORT}')")
                      .arg(table));
        // Document 8 leaves notes and contenttext NULL and still has to get its companion row.
        c.ExecSQL(QStringLiteral("INSERT INTO %1 (docid,applname,name) VALUES (8,'PDF','Angebot Meier')").arg(table));
        EXPECT_EQ(matches("meier"), QStringLiteral("7,8")) << table.toStdString();
        EXPECT_EQ(matches("zahlung"), QStringLiteral("7")) << table.toStdString();
        EXPECT_EQ(matches("bezahlt"), QStringLiteral("7")) << table.toStdString();
        EXPECT_TRUE(matches("guidwort").isEmpty()) << "the GUID is no full-text column";

        // Just the name changes. Finding bezahlt afterwards shows that the untouched columns are
        // carried over, and a count of 2 that the old row was replaced and not joined by a second
        // one.
        c.ExecSQL(QStringLiteral("UPDATE %1 SET name='Rechnung Schulze' WHERE docid=7").arg(table));
        EXPECT_EQ(matches("meier"), QStringLiteral("8")) << table.toStdString();
        EXPECT_EQ(matches("schulze"), QStringLiteral("7")) << table.toStdString();
        EXPECT_EQ(matches("bezahlt"), QStringLiteral("7")) << table.toStdString();
        EXPECT_EQ(rows(), 2) << table.toStdString();

        c.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE docid=7").arg(table));
        EXPECT_TRUE(matches("schulze").isEmpty()) << table.toStdString();
        EXPECT_EQ(matches("meier"), QStringLiteral("8")) << table.toStdString();
        EXPECT_EQ(rows(), 1) << table.toStdString();
    }
    // The trash and the templates have no companion.
    c.ExecSQL(QStringLiteral("INSERT INTO doctrash (docid,applname,name) VALUES (9,'PDF','Meier')"));
    EXPECT_FALSE(archive->TableExists(QStringLiteral("doctrashfts")));
    EXPECT_FALSE(archive->TableExists(QStringLiteral("fldtemplfts")));
}

}  // namespace
}  // namespace zv
