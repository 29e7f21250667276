/*
 * Drives an SQLite archive through its own query objects and checks what its handlers add around
 * opening, scrolling, appending, editing and posting. The shared fixture creates and opens the
 * archive, then lays down three rows by direct SQL, so the tests know which docids are taken. A
 * test sets switches in place.config or queues dialog answers in place.ui first, runs the query
 * next, and compares fields, table contents and recorded dialogs last. AdminActive lives outside
 * the fixture and has to be reset after a test.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QFile>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open SQLite archive with documents 5 and 7 and the archived document 9.
class ArchiveQueryEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against an archive
        // that was not created.
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        exec("INSERT INTO document (docid, applname, name) VALUES (5, 'Brief', 'fünf')");
        exec("INSERT INTO document (docid, applname, name) VALUES (7, 'Brief', 'sieben')");
        exec("INSERT INTO docarch (docid, applname, name) VALUES (9, 'Brief', 'neun')");
    }
    // gtest calls this even after a failed assertion, so administrator mode cannot leak from
    // FetchLimit into a later test and lift its limit.
    void TearDown() override { AdminActive = false; }

    void exec(const char* sql) { archive->Connection().ExecSQL(QString::fromUtf8(sql)); }
    int scalar(const char* sql) { return archive->Connection().ExecSQLScalar(QString::fromUtf8(sql)).toInt(); }
    void showDocuments() { archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen); }

    test::ArchivePlace place{test::Engine::SQLite};
    // Declared after place because its initializer uses it; members are destroyed in reverse
    // order, so the archive goes before its place does.
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_F(ArchiveQueryEvents, ScriptEventsCarryTheDatasetOnlyWhenAllowed)
{
    QStringList events;
    // A failed ASSERT_EQ leaves just this handler call, not the test; it still guards the access
    // to params[0].
    archive->OnExecuteCommand = [&](TCustomZeDatabase*, bool scripting, const QString& name,
                                    const QVariantList& params, bool&) {
        EXPECT_TRUE(scripting);
        ASSERT_EQ(params.size(), 1);
        EXPECT_EQ(params[0].value<TDataSet*>(), &archive->QueryDoc());
        events << name;
    };
    showDocuments();
    EXPECT_TRUE(events.isEmpty()) << "event scripts are off";
    place.config.AllowEventScripting = true;
    showDocuments();
    // Appending raises the third expected event; the two before it come from the second opening,
    // the first having left the list empty.
    archive->QueryDoc().Append();
    EXPECT_EQ(events, (QStringList{QStringLiteral("DatasetDocBeforeOpen"), QStringLiteral("DatasetDocAfterOpen"),
                                   QStringLiteral("DatasetDocBeforeInsert")}));
    archive->QueryDoc().Cancel();
}

TEST_F(ArchiveQueryEvents, NewRecordGetsTheMarkerAndScrollingCanBeStopped)
{
    int scrolls = 0;
    archive->AfterScrollQueryDoc = [&](TDataSet& d) {
        EXPECT_EQ(&d, &archive->QueryDoc());
        ++scrolls;
    };
    showDocuments();
    archive->QueryDoc().Append();
    EXPECT_EQ(archive->QueryDoc().FieldByName(QStringLiteral("filename")).AsString(), QStringLiteral("[automatisch]"));
    EXPECT_FALSE(archive->QueryDoc().FieldByName(QStringLiteral("favorite")).IsNull());
    EXPECT_FALSE(archive->QueryDoc().FieldByName(QStringLiteral("favorite")).AsBoolean());
    archive->QueryDoc().Cancel();

    archive->QueryDoc().First();
    // Opening, appending, cancelling and First may all have moved the cursor, so counting starts
    // again with the cursor on document 5.
    scrolls = 0;
    archive->SetQueryDocDisallowScroll(true);
    // The refused move has to leave no trace: the cursor stays on 5 and the scroll handler is not
    // called. Once scrolling is allowed again, the same Next reaches 7 and counts one scroll.
    EXPECT_THROW(archive->QueryDoc().Next(), EAbort);
    EXPECT_EQ(archive->CurrDocID(), 5);
    EXPECT_EQ(scrolls, 0);
    archive->SetQueryDocDisallowScroll(false);
    archive->QueryDoc().Next();
    EXPECT_EQ(archive->CurrDocID(), 7);
    EXPECT_EQ(scrolls, 1);
}

// Editing keeps the values before the edit and lets the state be changed only by who may unlock.
TEST_F(ArchiveQueryEvents, BeforeEditKeepsTheValuesBeforeTheEdit)
{
    exec("UPDATE document SET state='offen', notes='Notiz' WHERE docid=5");
    showDocuments();
    TFDQueryDocument& query = archive->QueryDoc();
    // An older line for the same field in other letter case; the edit has to drop it rather than
    // put name=fünf beside it.
    archive->FullTextRetrieval().FieldValues() = QStringList{QStringLiteral("NAME=alt")};
    query.Edit();
    const QStringList& values = archive->FullTextRetrieval().FieldValues();
    EXPECT_TRUE(values.contains(QStringLiteral("name=fünf"))) << values.join(u'|').toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("notes=Notiz")));
    EXPECT_FALSE(values.contains(QStringLiteral("NAME=alt"))) << "one line per field";
    EXPECT_FALSE(values.contains(QStringLiteral("docid=5"))) << "keys are no full-text fields";
    EXPECT_FALSE(query.FieldByName(QStringLiteral("state")).ReadOnly());
    query.Cancel();

    // Archived documents are never unlocked by their users.
    archive->SetDocTableSource(dtsDocArchive);
    // The table source was switched first, so the edit below is judged as one of archived document
    // 9.
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM docarch"), semOpen);
    query.Edit();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("state")).ReadOnly());
    query.Cancel();
}

// The fetch limit holds unless administrator mode or IgnoreMaxRecords lift it.
TEST_F(ArchiveQueryEvents, FetchLimit)
{
    exec("INSERT INTO document (docid, applname) VALUES (8, 'Brief')");
    // With document 8 added the table holds 5, 7 and 8, so a limit of 2 cuts off one row and 3
    // shows that the limit is lifted.
    place.config.DocMaxRecords = 2;
    showDocuments();
    EXPECT_EQ(archive->DocRecordCount(), 2);
    archive->SetIgnoreMaxRecords(true);
    showDocuments();
    EXPECT_EQ(archive->DocRecordCount(), 3);
    // Going back to 2 rows shows that the flag left no lasting effect, so the 3 rows further down
    // are due to AdminActive alone.
    archive->SetIgnoreMaxRecords(false);
    showDocuments();
    EXPECT_EQ(archive->DocRecordCount(), 2);
    AdminActive = true;
    showDocuments();
    EXPECT_EQ(archive->DocRecordCount(), 3);
}

// A new record whose docid is taken is stored under the next free one, and the counter goes
// beyond it.
TEST_F(ArchiveQueryEvents, DocIdCollisionIsRepaired)
{
    place.ui.answer(mrOk);
    showDocuments();
    TFDQueryDocument& query = archive->QueryDoc();
    query.Append();
    // Document 5 exists already, so the post collides.
    query.FieldByName(QStringLiteral("docid")).SetAsInteger(5);
    query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Brief"));
    query.Post();
    // Documents hold 5 and 7, but 9 is taken in docarch, so the next free number across both
    // tables is 10. The stored counter then stands one further, at 11.
    EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), 10);
    EXPECT_EQ(archive->NewDocID(), 10);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM document WHERE docid=10"), 1);
    EXPECT_EQ(scalar("SELECT nextid FROM identno WHERE idname='docid'"), 11);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.endsWith(QStringLiteral("\r\n(Fehler bei ID=5, korrigiert in 10)")));

    // A docid above every stored one is no counter fault: the error stands.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON document WHEN NEW.docid = 20 BEGIN SELECT RAISE(ABORT, 'nein'); END");
    // The trigger refuses docid 20 alone. As 10 is the highest number stored, this failure cannot
    // come from a taken docid.
    query.Append();
    query.FieldByName(QStringLiteral("docid")).SetAsInteger(20);
    query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Brief"));
    EXPECT_THROW(query.Post(), EDatabaseError);
    // The failed post leaves the record pending, so it is dropped before the counter is read; 11
    // shows that no repair was tried.
    query.Cancel();
    EXPECT_EQ(scalar("SELECT nextid FROM identno WHERE idname='docid'"), 11);
}

// A version whose file changed since its hash was stored gets the new hash and a history entry.
TEST_F(ArchiveQueryEvents, VersionHashFollowsItsFile)
{
    const QString file = place.dir.filePath(QStringLiteral("v1.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("Version eins");
    out.close();
    place.config.CreateProtocol = true;
    // Taken before the first post, so that entries written earlier do not count against it.
    const int historyRows = scalar("SELECT COUNT(*) FROM history");
    TFDQuery& versions = archive->QueryDocVers();
    versions.Open(QStringLiteral("SELECT * FROM docvers"));
    versions.Append();
    versions.FieldByName(QStringLiteral("docid")).SetAsInteger(5);
    versions.FieldByName(QStringLiteral("docvers")).SetAsInteger(1);
    versions.FieldByName(QStringLiteral("filename")).SetAsString(file);
    versions.Post();
    EXPECT_EQ(versions.FieldByName(QStringLiteral("filehashmd5")).AsString(), FileMD5Hex(file));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM history"), historyRows) << "no entry for the first hash";

    versions.Edit();
    // The file is untouched; a different stored hash makes the two disagree just as a changed file
    // would.
    versions.FieldByName(QStringLiteral("filehashmd5")).SetAsString(QStringLiteral("0123"));
    versions.Post();
    EXPECT_EQ(versions.FieldByName(QStringLiteral("filehashmd5")).AsString(), FileMD5Hex(file));
    archive->SelectProtocol(5);
    // Exactly one row for document 5: the second post wrote it, the first hash did not.
    ASSERT_EQ(archive->QueryHistory().RecordCount(), 1);
    EXPECT_TRUE(archive->QueryHistory()
                    .FieldByName(QStringLiteral("protocol"))
                    .AsString()
                    .startsWith(QStringLiteral("Datei der Dokumentenversion mit ID 1 wurde am ")));
}

}  // namespace
}  // namespace zv
