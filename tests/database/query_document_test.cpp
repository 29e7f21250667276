/*
 * Tests TFDQueryDocument, the query that shows the documents of an archive, against a SQLite file.
 * Its owner tells through DocTableSource which table is on show, and the configuration tells
 * whether the content text is selected with the rows. From these follow the select list, the
 * fetching of large values, and the place where a value is read or written. The tests compare what
 * the query reports with what a separate SELECT finds in the table, which separates a change in
 * the edit buffer from a stored one.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDateTime>
#include <QTemporaryDir>

#include "database/custom_ze_database.h"
#include "database/dataaccess/db_errors.h"
#include "database/query_document.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// An archive as the document query sees it: a document database that tells which table it shows.
class DocOwner : public TCustomZeDatabase, public IDocumentQueryOwner {
public:
    // The category alone does not make an owner acceptable, as PlainDb shows; the interface
    // IDocumentQueryOwner is needed too.
    DocOwner() { SetDatabaseCategory(dbcatDocument); }
    TDocTableSource DocTableSource() const override { return source; }
    // Public and changeable, so that a test can switch the table on show while a query is open.
    TDocTableSource source = dtsDocument;
};

// Has the same category as DocOwner but lacks the interface, so the query must refuse it.
class PlainDb : public TCustomZeDatabase {
public:
    PlainDb() { SetDatabaseCategory(dbcatDocument); }
};

TEST(QueryDocumentOwner, MustBeAnArchive)
{
    QObject plain;
    PlainDb database;
    // The cast gives both elements the same pointer type, which the braced list needs for its type
    // to be deduced.
    for (QObject* owner : {&plain, static_cast<QObject*>(&database)}) {
        try {
            TFDQueryDocument query(owner);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), "TFDQueryDocument.Create: Owner must be TArchiveDB");
        }
    }
}

// A SQLite archive with two documents in "document" and one in "doctrash"; document 2 has no
// content text.
class QueryDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The previous configuration is kept and put back in TearDown, because m_config goes away
        // with the fixture.
        m_previousConfig = SetConfiguration(&m_config);
        ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, m_dir, m_server));
        const QString fileName = m_dir.filePath(QStringLiteral("Archiv.zesl"));
        m_server.Params().SetValue(QStringLiteral("Database"), fileName);
        // SQLite creates the file on opening, so m_db finds a database to connect to below.
        m_server.Open();
        m_server.Close();
        m_db.SetDBFileName(fileName);
        m_db.Connect(true);
        const QString columns = QStringLiteral(
            "docid INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), notes TEXT, contenttext TEXT, receiptdate TIMESTAMP");
        exec(QStringLiteral("CREATE TABLE document (%1)").arg(columns));
        exec(QStringLiteral("CREATE TABLE doctrash (%1, deletedate TIMESTAMP)").arg(columns));
        exec("INSERT INTO document (docid, name, contenttext) VALUES (1, 'Rechnung', 'Text eins')");
        exec("INSERT INTO document (docid, name, contenttext) VALUES (2, 'Brief', NULL)");
        // The docid 1 occurs in both tables with different values, so a result shows which table
        // it came from.
        exec("INSERT INTO doctrash (docid, name, contenttext) VALUES (1, 'Alt', 'Text Papierkorb')");
    }
    void TearDown() override
    {
        // The query works on the connection of m_db and has to go before that is closed.
        m_query.reset();
        if (m_db.GetConnected())
            m_db.Disconnect();
        SetConfiguration(m_previousConfig);
    }

    void exec(const QString& sql) { m_db.Connection().ExecSQL(sql); }
    // Reads the table with a statement of its own, so values that are only in the query's edit
    // buffer do not show up here.
    QVariant stored(const QString& column, int docID, const QString& table = QStringLiteral("document"))
    {
        return m_db.Connection().ExecSQLScalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE docid=%3").arg(column, table).arg(docID));
    }
    // The query on the table with the select list, positioned on the document.
    TFDQueryDocument& open(const QString& selectList, int docID, const QString& table = QStringLiteral("document"))
    {
        // Replaces the query of an earlier call and destroys it; references returned before are no
        // longer valid.
        m_query = std::make_unique<TFDQueryDocument>(&m_db);
        m_query->SetSQL(QStringLiteral("SELECT %1 FROM %2 ORDER BY docid").arg(selectList, table));
        m_query->Open();
        EXPECT_TRUE(m_query->Locate(QStringLiteral("docid"), docID));
        return *m_query;
    }

    QTemporaryDir m_dir;
    test::ScriptedSeams m_ui;
    TConfiguration m_config;
    TConfiguration* m_previousConfig = nullptr;
    TFDConnection m_server;
    DocOwner m_db;
    std::unique_ptr<TFDQueryDocument> m_query;
};

TEST_F(QueryDocument, SelectListLeavesOutTheContentTextOnlyWhenAllowed)
{
    struct Case {
        bool contentTextExists;
        bool selectContentText;
        bool allFieldsRequired;
        TDocTableSource source;
        const char* expected;
    };
    // The short list is used only if the table has a content text, the configuration does not ask
    // for it and not all fields are required. If one of these fails, the result is "*". For the
    // trash, "deletedate" is put in front of the short list.
    const Case cases[] = {
        {true, false, false, dtsDocument, "docid,name"},
        {true, false, false, dtsDocArchive, "docid,name"},
        {true, false, false, dtsDocTrash, "deletedate,docid,name"},
        {true, false, true, dtsDocument, "*"},
        {true, true, false, dtsDocTrash, "*"},
        {false, false, false, dtsDocTrash, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        m_config.SelectContentText = c.selectContentText;
        m_db.source = c.source;
        TFDQueryDocument query(&m_db);
        // Takes whether the content text exists, then the columns with it and the columns without
        // it.
        query.SetDocTableColumns(c.contentTextExists, QStringLiteral("docid,name,contenttext"),
                                 QStringLiteral("docid,name"));
        query.SetAllFieldsRequired(c.allFieldsRequired);
        EXPECT_EQ(query.FieldNamesForSelect(), QString::fromLatin1(c.expected));
    }
}

TEST_F(QueryDocument, LargeValuesAreFetchedOnDemandOnlyWithSelectContentText)
{
    // Blobs true: large values come with the rows.
    struct Case {
        bool selectContentText;
        bool blobsAfterCreate;
        bool blobsAllRequired;
        bool blobsAllRequiredOff;
    };
    // With SelectContentText on, Blobs runs false, false, true through creation, all fields
    // required and back again. The last value is thus not the one after creation. With the setting
    // off it stays true throughout.
    const Case cases[] = {{true, false, false, true}, {false, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectContentText);
        m_config.SelectContentText = c.selectContentText;
        TFDQueryDocument query(&m_db);
        EXPECT_FALSE(query.AllFieldsRequired());
        EXPECT_EQ(query.FetchOptions().Blobs, c.blobsAfterCreate);
        // AllFieldsRequired is false already, so this must do nothing. In the first case, running
        // the setter's work anyway would turn Blobs on, as the last step of the loop does.
        query.SetAllFieldsRequired(false);
        EXPECT_EQ(query.FetchOptions().Blobs, c.blobsAfterCreate) << "an unchanged value changes nothing";
        query.SetAllFieldsRequired(true);
        EXPECT_EQ(query.FetchOptions().Blobs, c.blobsAllRequired);
        query.SetAllFieldsRequired(false);
        EXPECT_EQ(query.FetchOptions().Blobs, c.blobsAllRequiredOff);
    }
    // Fetched on demand, the content text still reads as stored, row by row.
    m_config.SelectContentText = true;
    TFDQueryDocument& query = open(QStringLiteral("*"), 2);
    ASSERT_FALSE(query.FetchOptions().Blobs);
    EXPECT_TRUE(query.FieldByName("contenttext").IsNull());
    // Moving from a NULL to a filled value shows that the text is fetched for the current row and
    // not kept from the previous one.
    ASSERT_TRUE(query.Locate(QStringLiteral("docid"), 1));
    EXPECT_EQ(query.FieldByName("contenttext").AsString(), "Text eins");
    EXPECT_EQ(query.ContentText(), "Text eins");
}

TEST_F(QueryDocument, ContentTextFromTheColumnOrTheCurrentTable)
{
    EXPECT_EQ(open(QStringLiteral("*"), 1).ContentText(), "Text eins");
    exec("UPDATE document SET contenttext='geändert' WHERE docid=1");
    EXPECT_EQ(m_query->ContentText(), "Text eins") << "the column of the result, not the table";

    // The result has no content text column, so the text is read from the table at the time of the
    // call and shows the UPDATE.
    EXPECT_EQ(open(QStringLiteral("docid,name"), 1).ContentText(), "geändert");
    EXPECT_EQ(open(QStringLiteral("docid,name"), 2).ContentText(), QString()) << "NULL";
    // The owner decides which table is read. Left on dtsDocument, docid 1 would give the text from
    // "document" instead.
    m_db.source = dtsDocTrash;
    EXPECT_EQ(open(QStringLiteral("docid,name"), 1, QStringLiteral("doctrash")).ContentText(), "Text Papierkorb");
}

TEST_F(QueryDocument, StoreFieldValueUsesTheEditBufferOnlyForTheEditedDocument)
{
    TFDQueryDocument& query = open(QStringLiteral("*"), 1);
    query.Edit();
    // Document 1 is the one being edited and "name" is a column of the result, so the value waits
    // in the buffer until the record is posted.
    query.StoreFieldValue(1, QStringLiteral("name"), QStringLiteral("Gutschrift"));
    EXPECT_EQ(query.FieldByName("name").AsString(), "Gutschrift");
    EXPECT_EQ(stored("name", 1).toString(), "Rechnung") << "no UPDATE for the edited document";
    const QDateTime received(QDate(2024, 3, 5), QTime(14, 30, 0));
    query.StoreFieldValue(1, QStringLiteral("receiptdate"), received);
    EXPECT_EQ(query.FieldByName("receiptdate").AsDateTime(), received);
    EXPECT_TRUE(stored("receiptdate", 1).isNull()) << "a date goes to the edit buffer too";

    query.StoreFieldValue(2, QStringLiteral("name"), QStringLiteral("Mahnung"));
    EXPECT_EQ(stored("name", 2).toString(), "Mahnung") << "another document is updated in the table";
    EXPECT_TRUE(query.CanStoreContentText());
    // Drops "Gutschrift" and the date from the buffer, so document 1 is still called "Rechnung" in
    // the checks that follow.
    query.Cancel();

    // In browse state the value goes to the table; the query's row is not refreshed.
    query.SetContentText(QStringLiteral("neuer Text"));
    EXPECT_EQ(stored("contenttext", 1).toString(), "neuer Text");
    EXPECT_EQ(query.FieldByName("contenttext").AsString(), "Text eins");
    // The spelling of the column name does not matter: the table has it in lower case.
    query.StoreFieldValue(2, QStringLiteral("RECEIPTDATE"), received);
    query.StoreFieldValue(2, QStringLiteral("Notes"), QStringLiteral("lange Notiz"));
    // The values went past the query, so its rows have to be read again before they can show them.
    query.Refresh();
    ASSERT_TRUE(query.Locate(QStringLiteral("docid"), 2));
    EXPECT_EQ(query.FieldByName("receiptdate").AsDateTime(), received);
    EXPECT_EQ(query.FieldByName("notes").AsString(), "lange Notiz");

    // Without the column in the result the edited document is updated in the table too.
    TFDQueryDocument& narrow = open(QStringLiteral("docid,name"), 1);
    narrow.Edit();
    // With no such column in the result there is no buffer to hold the value, even though document
    // 1 is being edited.
    narrow.StoreFieldValue(1, QStringLiteral("receiptdate"), received);
    EXPECT_FALSE(stored("receiptdate", 1).isNull());
    narrow.Cancel();

    // The trash table takes the value while the archive shows it.
    m_db.source = dtsDocTrash;
    // The query itself still selects from "document"; the owner's setting alone sends the value to
    // "doctrash".
    narrow.StoreFieldValue(1, QStringLiteral("name"), QStringLiteral("Papierkorb"));
    EXPECT_EQ(stored("name", 1, QStringLiteral("doctrash")).toString(), "Papierkorb");
    EXPECT_EQ(stored("name", 1).toString(), "Rechnung");
}

TEST_F(QueryDocument, StoreFieldValueRefusesBadInput)
{
    TFDQueryDocument& query = open(QStringLiteral("*"), 1);
    query.Append();
    EXPECT_FALSE(query.CanStoreContentText()) << "an inserted record has no stored row yet";
    query.Cancel();

    struct Case {
        int docID;
        const char* field;
        const char* message;
    };
    // A document number has to be above 0. The field name becomes part of the statement's text and
    // cannot be passed as a parameter, so a name with quotes or blanks is refused before a
    // statement is run.
    const Case cases[] = {
        {0, "name", "StoreFieldValue"},
        {-1, "name", "StoreFieldValue"},
        {1, "name='x' WHERE 1=1; --", "Der Feldname \"name='x' WHERE 1=1; --\" ist ungültig."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        try {
            query.StoreFieldValue(c.docID, QString::fromLatin1(c.field), QStringLiteral("x"));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError&) {
            // Getting here would mean that the bad input was turned into a statement and only the
            // database objected.
            ADD_FAILURE() << "reached the database";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(stored("name", 1).toString(), "Rechnung");
    // The condition inside the bad field name holds for every row, so document 2 is checked as
    // well.
    EXPECT_EQ(stored("name", 2).toString(), "Brief");
    // A well-formed name passes the check of the name; that the column does not exist is found out
    // by the database.
    EXPECT_THROW(query.StoreFieldValue(1, QStringLiteral("nosuchcolumn"), QStringLiteral("x")), EDatabaseError);
}

}  // namespace
}  // namespace zv
