// Units: archive_db_create (a new archive on every engine: tables, rows, counters).
#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_db.h"
#include "database/column_types.h"
#include "database/dataaccess/engine_backend.h"
#include "database/dataaccess/fd_connection.h"
#include "database/record_routines.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// The name is written in lower case because the test lowers what the engine reports before
// comparing. The sizes given for memo columns, such as 20 for notes and 240 for rtftext, take no
// part in the check, as memos are compared with size 0.
struct ExpectedColumn {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
};

struct ExpectedTable {
    const char* name;
    std::vector<ExpectedColumn> columns;
    // Lower-case names of the key columns joined by commas, in the order the columns stand in the
    // table, because the test collects them while it walks the columns. A key declared in another
    // order would still read this way.
    const char* key;
};

// The document columns every document table has, in order (docid and applname are required).
std::vector<ExpectedColumn> documentColumns(bool sqlite, bool trash)
{
    // The order counts, since the test compares columns by position: one entry moved here also
    // fails the entries it shifts. The list has 28 entries, the number of docfld rows that
    // FirstContentsAndCounterProcedure expects on the servers.
    std::vector<ExpectedColumn> columns{
        {"docid", ftInteger, 0, false},          {"applname", ftWideString, 40, false},
        {"docno", ftWideString, 20, true},       {"name", ftWideString, 50, true},
        {"project", ftWideString, 80, true},     {"category", ftWideString, 30, true},
        {"state", ftWideString, 30, true},       {"receiptdate", ftDateTime, 0, true},
        {"username", ftWideString, 30, true},    {"template", ftWideString, 254, true},
        {"storemode", ftWideString, 2, true},    {"filename", ftWideString, 254, true},
        {"favorite", ftBoolean, 0, true},        {"doctype", ftWideString, 2, true},
        {"accessrights", ftWideString, 40, true}, {"ftiwords", ftWideString, 100, true},
        {"fileprotected", ftBoolean, 0, true},   {"filepagecount", ftInteger, 0, true},
        {"createdate", ftDateTime, 0, true},     {"ftiupdate", ftDateTime, 0, true},
        {"filehashmd5", ftWideString, 32, true}, {"blockchain", ftWideString, 80, true},
        {"lastremark", ftWideString, 150, true}, {"combincnt", ftInteger, 0, true},
        {"docguid", ftWideString, 38, true},     {"contactguid", ftGuid, 0, true},
        {"notes", ftWideMemo, 20, true},         {"rtftext", ftFmtMemo, 240, true},
    };
    // Stands behind rtftext and exists on SQLite alone, which makes 29 columns there and leads to
    // the 29 docfld rows expected further down.
    if (sqlite)
        columns.push_back({"contenttext", ftWideMemo, 0, true});
    // Has to come last, after contenttext: deletedate is the 30th column of doctrash on SQLite and
    // the 29th on the servers.
    if (trash)
        columns.push_back({"deletedate", ftDateTime, 0, true});
    return columns;
}

std::vector<ExpectedTable> expectedTables(TDBDriver driver)
{
    const bool sqlite = driver == dbdSQLite;
    // The eight columns of fldtempl itself come first and the document columns follow, so the
    // table has 36 columns, or 37 on SQLite.
    std::vector<ExpectedColumn> templateColumns{
        {"templatename", ftWideString, 50, false}, {"templatetype", ftWideString, 10, false},
        {"secvisible", ftWideMemo, 240, true},     {"showdlg", ftBoolean, 0, true},
        {"mcbeforeappend", ftWideString, 250, true}, {"mcafterappend", ftWideString, 250, true},
        {"mcbeforepost", ftWideString, 250, true}, {"mcafterpost", ftWideString, 250, true},
    };
    for (ExpectedColumn column : documentColumns(sqlite, false)) {
        // The loop variable is a copy, so docid and applname become optional in fldtempl while the
        // document tables keep them required.
        column.allowNull = true;
        templateColumns.push_back(column);
    }
    return {
        {"document", documentColumns(sqlite, false), "docid"},
        {"fldtempl", templateColumns, "templatename"},
        {"docarch", documentColumns(sqlite, false), "docid"},
        {"doctrash", documentColumns(sqlite, true), "docid"},
        {"docvers",
         {{"docid", ftInteger, 0, false}, {"docvers", ftSmallint, 0, false}, {"name", ftWideString, 80, true},
          {"filename", ftWideString, 254, true}, {"filehashmd5", ftWideString, 32, true},
          {"blockchain", ftWideString, 80, true}, {"createdate", ftDateTime, 0, true},
          {"username", ftWideString, 30, true}, {"cmdusage", ftWideString, 30, true}, {"notes", ftWideMemo, 20, true}},
         "docid,docvers"},
        {"docaudit",
         {{"docid", ftInteger, 0, false}, {"revid", ftSmallint, 0, false}, {"docvers", ftSmallint, 0, false},
          {"revtype", ftSmallint, 0, false}, {"createdate", ftDateTime, 0, false},
          {"username", ftWideString, 60, false}, {"ixavers", ftWideString, 20, false},
          {"filehashmd5", ftWideString, 32, false}, {"filehashprev", ftWideString, 32, false},
          {"attrhashmd5", ftWideString, 32, false}, {"audithash", ftWideString, 32, false},
          {"filename", ftWideString, 254, false}, {"fileinfo", ftWideString, 40, false},
          {"comment", ftWideString, 32, true}, {"attrchange", ftWideString, 250, true}},
         "docid,revid"},
        // The configuration's default lets the servers number the words.
        {"ftiword", {{"word", ftWideString, 30, false}, {"wordid", sqlite ? ftInteger : ftAutoInc, 0, false}}, "word"},
        {"ftiwid", {{"wordid", ftInteger, 0, false}, {"docid", ftInteger, 0, false}}, "wordid,docid"},
        {"tmpsystask",
         {{"tblguid", ftWideString, 38, false}, {"docid", ftInteger, 0, false}, {"tasktype", ftSmallint, 0, false},
          {"taskdate", ftDateTime, 0, true}, {"value1", ftWideString, 254, true}, {"valuei", ftInteger, 0, true},
          {"createdate", ftDateTime, 0, true}, {"trycount", ftSmallint, 0, false},
          {"ownername", ftWideString, 254, false}, {"taskex", ftSmallint, 0, true},
          {"lockedby", ftWideString, 254, true}},
         "tblguid"},
        {"doccombin", {{"docid", ftInteger, 0, false}, {"linkid", ftWideString, 38, false}}, "docid,linkid"},
        {"identno", {{"idname", ftWideString, 50, false}, {"nextid", ftInteger, 0, false}}, "idname"},
        {"layout",
         {{"parent", ftWideString, 40, false}, {"postop", ftInteger, 0, false}, {"posleft", ftInteger, 0, false},
          {"name", ftWideString, 40, false}, {"typename", ftWideString, 30, true}, {"typeno", ftSmallint, 0, true},
          {"width", ftInteger, 0, true}, {"height", ftInteger, 0, true}, {"caption", ftWideString, 40, true},
          {"tablename", ftWideString, 20, true}, {"fieldname", ftWideString, 20, true},
          {"lookuptable", ftWideString, 20, true}, {"lookupfield", ftWideString, 20, true},
          {"transparent", ftBoolean, 0, true}},
         "parent,postop,posleft,name"},
    };
}

class NewArchiveOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // A fatal assertion cannot stand in a constructor, so the place is built with the fixture and
    // checked here. If it fails, the test body does not run.
    void SetUp() override { ASSERT_TRUE(place.ready()); }

    ArchivePlace place{GetParam()};
};

TEST_P(NewArchiveOnEngine, TablesColumnsAndKeysFollowTheSchema)
{
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    // Creating an archive leaves it disconnected, so the test has to connect before it can ask for
    // field definitions.
    EXPECT_FALSE(archive->GetConnected());
    archive->Connect(true);
    TFDConnection& c = archive->Connection();
    const TDBDriver driver = place.driver();
    for (const ExpectedTable& table : expectedTables(driver)) {
        const std::vector<TFDFieldDef> defs = c.GetFieldDefs(QLatin1String(table.name));
        // Fatal because the loop below uses the same index for both lists; with unequal lengths it
        // would read past the end of the expected columns. A failure here also ends the check of
        // the tables that follow.
        ASSERT_EQ(defs.size(), table.columns.size()) << table.name;
        QStringList key;
        for (size_t i = 0; i < defs.size(); ++i) {
            const ExpectedColumn& column = table.columns[i];
            const std::string where = std::string(table.name) + "." + column.name;
            EXPECT_EQ(defs[i].Name.toLower(), QLatin1String(column.name)) << where;
            // Keeps 0 for memo and counter columns, which skip the conversion below, so for them
            // the engine has to report size 0 as well.
            int declaredSize = 0;
            // Every engine reads its text-blob types back as memos and knows its own numbering.
            TFieldType declaredType = column.type == ftAutoInc ? ftAutoInc : ftWideMemo;
            // The expected type takes the way through the engine's own declaration: for docno,
            // SqlColumnType turns ftWideString with 20 into the column type of this driver, and
            // FieldTypeFromDecl turns that back into a field type and a size. A type that the
            // engine stores as another one is thereby compared with what can really be read back.
            if (column.type != ftWideMemo && column.type != ftFmtMemo && column.type != ftAutoInc)
                declaredType = da::FieldTypeFromDecl(SqlColumnType(column.type, column.size, driver), &declaredSize);
            EXPECT_EQ(defs[i].DataType, declaredType) << where << " " << FieldTypeToStr(defs[i].DataType).toStdString();
            EXPECT_EQ(defs[i].Size, declaredSize) << where;
            EXPECT_EQ(defs[i].Required, !column.allowNull) << where;
            if (defs[i].InPrimaryKey)
                key << defs[i].Name.toLower();
        }
        EXPECT_EQ(key.join(u','), QLatin1String(table.key)) << table.name;
    }
}

// The first contents: options, counter (through the server procedure where there is one), the
// standard field definitions and the creation entry.
TEST_P(NewArchiveOnEngine, FirstContentsAndCounterProcedure)
{
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    const TDBDriver driver = place.driver();
    // Agrees with the wordid column in expectedTables: numbered by the server where there is one,
    // a plain integer on SQLite.
    EXPECT_EQ(archive->FtiWordIdIsAutoInc(), driver != dbdSQLite);
    archive->Connect(true);
    TFDConnection& c = archive->Connection();
    EXPECT_EQ(archive->ReadOption(QStringLiteral("StoredProzedureVersion")), QStringLiteral("1"));
    EXPECT_EQ(archive->ReadOption(QStringLiteral("DBVersion")), QStringLiteral("16"));
    if (driver != dbdSQLite) {
        EXPECT_TRUE(archive->GetStoredProcedureNames().contains(QStringLiteral("procGetNextIdent"), Qt::CaseInsensitive));
    }
    // Both spellings draw from one counter, so the second call gets 2. A name that was not used
    // before starts its own counter at 1.
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("docid"), driver, c), 1);
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("DocID"), driver, c), 2);
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("Rechnung"), driver, c), 1);
    // nextid holds the number to be handed out next, not the last one given: after the single draw
    // of 1 it stands at 2. The row is looked up by the lower-case name although the draw used a
    // capital letter.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname='rechnung'")).toInt(), 2);

    // One row for each document column of the engine, with contenttext as the 29th on SQLite.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld")).toInt(), driver == dbdSQLite ? 29 : 28);
    // Reads one column of a field definition as text. The column name goes into the SQL text
    // because a name cannot be a bound parameter; the field name is bound.
    const auto row = [&c](const char* field, const char* column) {
        return c.ExecSQLScalar(QStringLiteral("SELECT %1 FROM docfld WHERE fieldname=:p").arg(QLatin1String(column)),
                               {QLatin1String(field)})
            .toString();
    };
    EXPECT_EQ(row("docno", "valnew"), QStringLiteral("{Doc:DocID}"));
    EXPECT_EQ(row("receiptdate", "valnew"), QStringLiteral("{Doc:CreateDate}"));
    EXPECT_EQ(row("contactguid", "filepath"), QStringLiteral("matchcode"));
    EXPECT_EQ(row("contactguid", "editstyle"), QString::number(dbesContacts));
    EXPECT_EQ(row("applname", "allowempty") + row("applname", "globallist"), QStringLiteral("FT"));
    EXPECT_EQ(row("storemode", "secvisible") + row("storemode", "seceditable"), QStringLiteral("(Nobody)(Nobody)"));
    // The separator shows which of the two values is empty: secvisible is filled and seceditable
    // reads as empty text.
    EXPECT_EQ(row("ftiupdate", "secvisible") + u'|' + row("ftiupdate", "seceditable"), QStringLiteral("(Nobody)|"));
    EXPECT_EQ(row("doctype", "caption"), QStringLiteral("Typ"));
    EXPECT_EQ(row("project", "caption") + row("project", "updatelist") + row("project", "showinsearchmenu"),
              QStringLiteral("{resstr:rsdfcProject}TT"));

    const auto protocol = archive->CreateFDQuery();
    protocol->Open(QStringLiteral("SELECT protocol,prtcltype FROM history"));
    // Fatal, as the field reads below need a row to stand on. The creation entry carries the file
    // name of the archive as its text.
    ASSERT_FALSE(protocol->Eof());
    EXPECT_EQ(protocol->Fields(0).AsString(), place.fileName);
    EXPECT_EQ(protocol->Fields(1).AsInteger(), int(jtCreated));
    protocol->Close();

    // Writing the rows again rewrites them; the content text is written when named.
    archive->CreateDefaultDocFields();
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld")).toInt(), driver == dbdSQLite ? 29 : 28);
    EXPECT_EQ(row("docno", "valnew"), QStringLiteral("{Doc:DocID}"));
    archive->CreateDefaultDocFields(QStringLiteral("ContentText"));
    // On the servers the named call adds contenttext as a 29th row. On SQLite the row is there
    // already, so the count stays at 29.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld")).toInt(), 29);
    EXPECT_EQ(row("contenttext", "secvisible"), QStringLiteral("(Nobody)"));
}

// The lambda turns the engine into the last part of the test name. GoogleTest needs these names to
// be unique and made of letters, digits or underscores, so a new engine must have such a name too.
INSTANTIATE_TEST_SUITE_P(Engines, NewArchiveOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
