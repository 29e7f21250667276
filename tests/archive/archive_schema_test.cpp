/*
 * Compares the SQL text produced by the archive schema functions with expected statements, across
 * several database drivers. Fixed-list tables, companion tables, the contact index and the
 * full-text script are built from names, driver and options alone. One test also opens a SQLite
 * file in a temporary directory, because the function it checks reads its columns from an open
 * dataset. The generated statements are compared and not executed, so a change in spacing, column
 * order or NULL wording makes a whole-text comparison fail even where an engine would accept both
 * forms.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "archive/archive_schema.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/exceptions.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// SQL Server has no server here: its statements are checked as text, whole, so that every
// column's type, size and NULL word and the schema prefix are seen at once.
TEST(ArchiveSchemaText, SqlServerDocumentTables)
{
    // The column run that the three expectations below share. It has no comma at either end, so
    // the text placed around it must supply the separators.
    const QString common = QStringLiteral(
        "docno VARCHAR(20) NULL,name VARCHAR(50) NULL,project VARCHAR(80) NULL,category VARCHAR(30) NULL,"
        "state VARCHAR(30) NULL,receiptdate DATETIME NULL,username VARCHAR(30) NULL,template VARCHAR(254) NULL,"
        "storemode VARCHAR(2) NULL,filename VARCHAR(254) NULL,favorite CHAR(1) NULL,doctype VARCHAR(2) NULL,"
        "accessrights VARCHAR(40) NULL,ftiwords VARCHAR(100) NULL,fileprotected CHAR(1) NULL,"
        "filepagecount INT NULL,createdate DATETIME NULL,ftiupdate DATETIME NULL,filehashmd5 VARCHAR(32) NULL,"
        "blockchain VARCHAR(80) NULL,lastremark VARCHAR(150) NULL,combincnt INT NULL,docguid VARCHAR(38) NULL,"
        "contactguid UNIQUEIDENTIFIER NULL,notes TEXT NULL,rtftext TEXT NULL");
    // With docid as the key, docid and applname are both NOT NULL and come ahead of the shared
    // columns.
    EXPECT_EQ(DocumentTableSql(QStringLiteral("document"), dbdMSSQL),
              QStringLiteral("CREATE TABLE dbo.document (docid INT NOT NULL,applname VARCHAR(40) NOT NULL,") + common +
                  QStringLiteral(",PRIMARY KEY (docid))"));
    // Differs from document by one column: deletedate follows the shared columns and stands before
    // the key clause.
    EXPECT_EQ(DocumentTableSql(QStringLiteral("doctrash"), dbdMSSQL),
              QStringLiteral("CREATE TABLE dbo.doctrash (docid INT NOT NULL,applname VARCHAR(40) NOT NULL,") + common +
                  QStringLiteral(",deletedate DATETIME NULL,PRIMARY KEY (docid))"));
    // The template table in any letter case: its block first, docid and applname nullable, its
    // own key.
    EXPECT_EQ(DocumentTableSql(QStringLiteral("FldTempl"), dbdMSSQL),
              QStringLiteral("CREATE TABLE dbo.FldTempl (templatename VARCHAR(50) NOT NULL,"
                             "templatetype VARCHAR(10) NOT NULL,secvisible TEXT NULL,showdlg CHAR(1) NULL,"
                             "mcbeforeappend VARCHAR(250) NULL,mcafterappend VARCHAR(250) NULL,"
                             "mcbeforepost VARCHAR(250) NULL,mcafterpost VARCHAR(250) NULL,docid INT NULL,"
                             "applname VARCHAR(40) NULL,") +
                  common + QStringLiteral(",PRIMARY KEY (templatename))"));
}

// Pins the full text of the companion tables, including composite keys such as (docid,docvers) and
// (parent,postop,posleft,name), whose column order is part of the comparison.
TEST(ArchiveSchemaText, SqlServerCompanionTables)
{
    struct Case {
        TArchiveCompanionTable table;
        // Passed as the option for engine-numbered word ids. In these cases it changes the text of
        // ftiword and leaves ftiwid without IDENTITY.
        bool autoInc;
        const char* expected;
    };
    // FtiWord appears twice so that the two results differ in the IDENTITY word alone. FtiWid is
    // built with the option on, yet its wordid stays a plain INT: it is half of the key
    // (wordid,docid), and one word id must be able to repeat for many documents. SysTask yields a
    // table called tmpsystask, so the enumerator is no guide to the table name.
    const Case cases[] = {
        {TArchiveCompanionTable::DocVers, false,
         "CREATE TABLE dbo.docvers (docid INT NOT NULL,docvers SMALLINT NOT NULL,name VARCHAR(80) NULL,"
         "filename VARCHAR(254) NULL,filehashmd5 VARCHAR(32) NULL,blockchain VARCHAR(80) NULL,"
         "createdate DATETIME NULL,username VARCHAR(30) NULL,cmdusage VARCHAR(30) NULL,notes TEXT NULL,"
         "PRIMARY KEY (docid,docvers))"},
        {TArchiveCompanionTable::DocAudit, false,
         "CREATE TABLE dbo.docaudit (docid INT NOT NULL,revid SMALLINT NOT NULL,docvers SMALLINT NOT NULL,"
         "revtype SMALLINT NOT NULL,createdate DATETIME NOT NULL,username VARCHAR(60) NOT NULL,"
         "ixavers VARCHAR(20) NOT NULL,filehashmd5 VARCHAR(32) NOT NULL,filehashprev VARCHAR(32) NOT NULL,"
         "attrhashmd5 VARCHAR(32) NOT NULL,audithash VARCHAR(32) NOT NULL,filename VARCHAR(254) NOT NULL,"
         "fileinfo VARCHAR(40) NOT NULL,comment VARCHAR(32) NULL,attrchange VARCHAR(250) NULL,"
         "PRIMARY KEY (docid,revid))"},
        {TArchiveCompanionTable::FtiWord, true,
         "CREATE TABLE dbo.ftiword (word VARCHAR(30) NOT NULL,wordid INT IDENTITY NOT NULL,PRIMARY KEY (word))"},
        {TArchiveCompanionTable::FtiWord, false,
         "CREATE TABLE dbo.ftiword (word VARCHAR(30) NOT NULL,wordid INT NOT NULL,PRIMARY KEY (word))"},
        {TArchiveCompanionTable::FtiWid, true,
         "CREATE TABLE dbo.ftiwid (wordid INT NOT NULL,docid INT NOT NULL,PRIMARY KEY (wordid,docid))"},
        {TArchiveCompanionTable::SysTask, false,
         "CREATE TABLE dbo.tmpsystask (tblguid VARCHAR(38) NOT NULL,docid INT NOT NULL,tasktype SMALLINT NOT NULL,"
         "taskdate DATETIME NULL,value1 VARCHAR(254) NULL,valuei INT NULL,createdate DATETIME NULL,"
         "trycount SMALLINT NOT NULL,ownername VARCHAR(254) NOT NULL,taskex SMALLINT NULL,"
         "lockedby VARCHAR(254) NULL,PRIMARY KEY (tblguid))"},
        {TArchiveCompanionTable::DocCombin, false,
         "CREATE TABLE dbo.doccombin (docid INT NOT NULL,linkid VARCHAR(38) NOT NULL,PRIMARY KEY (docid,linkid))"},
        {TArchiveCompanionTable::IdentNo, false,
         "CREATE TABLE dbo.identno (idname VARCHAR(50) NOT NULL,nextid INT NOT NULL,PRIMARY KEY (idname))"},
        {TArchiveCompanionTable::Layout, false,
         "CREATE TABLE dbo.layout (parent VARCHAR(40) NOT NULL,postop INT NOT NULL,posleft INT NOT NULL,"
         "name VARCHAR(40) NOT NULL,typename VARCHAR(30) NULL,typeno SMALLINT NULL,width INT NULL,"
         "height INT NULL,caption VARCHAR(40) NULL,tablename VARCHAR(20) NULL,fieldname VARCHAR(20) NULL,"
         "lookuptable VARCHAR(20) NULL,lookupfield VARCHAR(20) NULL,transparent CHAR(1) NULL,"
         "PRIMARY KEY (parent,postop,posleft,name))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionTableSql(c.table, dbdMSSQL, c.autoInc), QLatin1String(c.expected));
}

// Word ids are numbered by the engine only where the option asks for it and the engine is not
// SQLite.
TEST(ArchiveSchemaText, WordIdAutoIncrementByEngine)
{
    struct Case {
        TDBDriver driver;
        bool option;
        const char* wordId;
    };
    // SQLite is asked with the option on and still gets the plain column. MySQL requires an
    // AUTO_INCREMENT column to be a key, which UNIQUE provides. The other two drivers are tested
    // both ways, so the option's effect shows as a pair.
    const Case cases[] = {
        {dbdSQLite, true, "wordid INTEGER NOT NULL"},
        {dbdMySQL, true, "wordid INT AUTO_INCREMENT UNIQUE NOT NULL"},
        {dbdMySQL, false, "wordid INT NOT NULL"},
        {dbdFBSrv, true, "wordid INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL"},
        {dbdFBSrv, false, "wordid INTEGER NOT NULL"},
    };
    for (const Case& c : cases) {
        const QString sql = CompanionTableSql(TArchiveCompanionTable::FtiWord, c.driver, c.option);
        // The appended comma marks the end of the column definition. With the option off, "wordid
        // INT NOT NULL," must match in full, so extra words after NOT NULL would fail the check.
        // The whole statement is printed on failure.
        EXPECT_TRUE(sql.contains(QLatin1String(c.wordId) + u',')) << sql.toStdString();
    }
}

TEST(ArchiveSchemaText, AccessIndexOnContactColumn)
{
    // The index name stays the same for both tables; just the table after ON changes, and it
    // carries no schema prefix.
    EXPECT_EQ(AccessContactIndexSql(QStringLiteral("document")),
              QStringLiteral("CREATE INDEX indexcontactguid ON document(contactguid)"));
    EXPECT_EQ(AccessContactIndexSql(QStringLiteral("fldtempl")),
              QStringLiteral("CREATE INDEX indexcontactguid ON fldtempl(contactguid)"));
}

// Only SQLite tables carry the extracted text in the fixed list, in every document table.
TEST(ArchiveSchemaText, ContentTextOnlyOnSQLite)
{
    for (const char* table : {"document", "docarch", "doctrash", "fldtempl"}) {
        // The commas on both sides require a complete definition that is neither the first nor the
        // last item in the list.
        EXPECT_TRUE(DocumentTableSql(QLatin1String(table), dbdSQLite).contains(u",contenttext TEXT NULL,")) << table;
        // Here the bare column name is searched, so a mention with a different type or position
        // would fail too.
        for (TDBDriver driver : {dbdMySQL, dbdFBSrv, dbdMSSQL, dbdAccess})
            EXPECT_FALSE(DocumentTableSql(QLatin1String(table), driver).contains(u"contenttext")) << table;
    }
    // The comma directly after the type shows that this driver's nullable column is written
    // without the word NULL, unlike "notes TEXT NULL" on SQL Server.
    EXPECT_TRUE(DocumentTableSql(QStringLiteral("document"), dbdFBSrv).contains(u",notes BLOB(20,1),"));
}

// A template dataset: its columns in order with type and size (300 written as 254), docid
// first, applname required outside fldtempl, its content text only on SQL Server.
TEST(ArchiveSchemaText, TableCopiedFromATemplateDataset)
{
    // Declared before the connection and the query, so it is destroyed after them and the
    // directory is removed last.
    QTemporaryDir dir;
    TFDConnection connection;
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("t.zesl")));
    connection.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("Create"));
    connection.Open();
    // The source columns are chosen to make the rules visible: docid is not first, kunde exceeds
    // the 254 limit, and contenttext sits between two ordinary columns so that its place in the
    // result can be checked.
    connection.ExecSQL(QStringLiteral("CREATE TABLE t (applname TEXT(40) NOT NULL,kunde TEXT(300) NULL,"
                                      "docid INTEGER NOT NULL,contenttext TEXT NULL,betrag REAL NULL)"));
    // The table stays empty; the column descriptions of the open query are what the function
    // needs.
    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT * FROM t"));

    // docid moves to the front, the other columns keep their order, and REAL becomes FLOAT.
    // contenttext stays between kunde and betrag.
    EXPECT_EQ(DocumentTableSqlFromTemplate(query, QStringLiteral("document"), dbdMSSQL),
              QStringLiteral("CREATE TABLE dbo.document (docid INT NOT NULL,applname VARCHAR(40) NOT NULL,"
                             "kunde VARCHAR(254) NULL,contenttext TEXT NULL,betrag FLOAT NULL,PRIMARY KEY (docid))"));
    // contenttext from the source is left out, and deletedate is added because the target is
    // doctrash.
    EXPECT_EQ(DocumentTableSqlFromTemplate(query, QStringLiteral("doctrash"), dbdMySQL),
              QStringLiteral("CREATE TABLE doctrash (docid INT NOT NULL,applname VARCHAR(40) NOT NULL,"
                             "kunde VARCHAR(254) NULL,betrag FLOAT NULL,deletedate DATETIME NULL,"
                             "PRIMARY KEY (docid))"));
    // contenttext now follows betrag, although the source has it before: it is appended once as a
    // fixed column instead of being copied in place.
    EXPECT_EQ(DocumentTableSqlFromTemplate(query, QStringLiteral("docarch"), dbdSQLite),
              QStringLiteral("CREATE TABLE docarch (docid INTEGER NOT NULL,applname TEXT(40) NOT NULL,"
                             "kunde TEXT(254) NULL,betrag REAL NULL,contenttext TEXT NULL,PRIMARY KEY (docid))"));
    // This block differs from the fixed-list version: templatetype is nullable, showdlg precedes
    // secvisible, and no contenttext is added even on SQLite. docid and applname become nullable
    // although the source declares both NOT NULL.
    EXPECT_EQ(DocumentTableSqlFromTemplate(query, QStringLiteral("fldtempl"), dbdSQLite),
              QStringLiteral("CREATE TABLE fldtempl (templatename TEXT(50) NOT NULL,templatetype TEXT(10) NULL,"
                             "showdlg TEXT(1) NULL,secvisible TEXT NULL,mcbeforeappend TEXT(250) NULL,"
                             "mcafterappend TEXT(250) NULL,mcbeforepost TEXT(250) NULL,mcafterpost TEXT(250) NULL,"
                             "docid INTEGER NULL,applname TEXT(40) NULL,kunde TEXT(254) NULL,betrag REAL NULL,"
                             "PRIMARY KEY (templatename))"));

    // A quoted column name never reaches the statement.
    connection.ExecSQL(QStringLiteral("ALTER TABLE t ADD \"x TEXT);DROP TABLE t;--\" TEXT NULL"));
    // The query is reopened so that SELECT * picks up the column just added.
    query.Close();
    query.Open(QStringLiteral("SELECT * FROM t"));
    // The valid columns before it do not help: one unacceptable name rejects the whole statement.
    EXPECT_THROW(DocumentTableSqlFromTemplate(query, QStringLiteral("document"), dbdSQLite), EDeveloperError);
}

TEST(ArchiveSchemaText, FullTextScript)
{
    // The column list must appear alike in the virtual table and both insert triggers. With
    // content="docarch" the index keeps no copy of the text, and FTS4 reads the old values from
    // docarch to remove their terms. The deletes therefore run BEFORE the row changes, and the new
    // values are inserted AFTER. For an update of name from "a" to "b", "a" is removed while the
    // row still holds it, then "b" is added.
    EXPECT_EQ(FullTextTableScript(QStringLiteral("docarch"), {QStringLiteral("name"), QStringLiteral("notes")}),
              QStringLiteral("CREATE VIRTUAL TABLE docarchfts USING fts4(content=\"docarch\",name,notes, tokenize=simple);\n"
                             "\n"
                             "CREATE TRIGGER docarch_beforeupdate BEFORE UPDATE ON docarch BEGIN\n"
                             "  DELETE FROM docarchfts WHERE docid=old.docid;\n"
                             "END;\n"
                             "\n"
                             "CREATE TRIGGER docarch_beforedelete BEFORE DELETE ON docarch BEGIN\n"
                             "  DELETE FROM docarchfts WHERE docid=old.docid;\n"
                             "END;\n"
                             "\n"
                             "CREATE TRIGGER docarch_afterupdate AFTER UPDATE ON docarch BEGIN\n"
                             "  INSERT INTO docarchfts(docid,name,notes) VALUES(new.docid,new.name,new.notes);\n"
                             "END;\n"
                             "\n"
                             "CREATE TRIGGER docarch_afterinsert AFTER INSERT ON docarch BEGIN\n"
                             "  INSERT INTO docarchfts(docid,name,notes) VALUES(new.docid,new.name,new.notes);\n"
                             "END;"));
    EXPECT_THROW(FullTextTableScript(QStringLiteral("document"), {QStringLiteral("name) VALUES(1);DROP TABLE x;--")}),
                 EDeveloperError);
    // The first two are document tables that get no full-text script; "documents" shows that
    // beginning with an accepted name is not enough.
    for (const char* table : {"doctrash", "fldtempl", "documents"}) {
        // A try block is used instead of EXPECT_THROW because the message is compared as well as
        // the type.
        try {
            FullTextTableScript(QLatin1String(table), {QStringLiteral("name")});
            // Reached when nothing was thrown. It records a failure without leaving the loop, so
            // the remaining names are still tried.
            ADD_FAILURE() << table;
        } catch (const EZeError& e) {
            // The expected text names TArchiveDB.CreateDocumentTable, not the function called
            // here, so renaming either one does not by itself change this message.
            EXPECT_EQ(e.message(), QStringLiteral("TArchiveDB.CreateDocumentTable: FTS table name"));
        }
    }
}

}  // namespace
}  // namespace zv
