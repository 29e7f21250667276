// Units: archive_db_open, archive_db_query, archive_db_events, fulltext_retrieval, systask_thread

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/systask_thread.h"
#include "database/doc_file_attributes.h"
#include "database/letter_codes.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/document_templates.h"
#include "database/record_routines.h"
#include "foundation/exceptions.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

// The schema version as the archive reads it at opening.
class VersionReader : public TArchiveDB {
public:
    using TArchiveDB::ReadDBVersion;
};

// A new archive on the engine, closed, and what its events reported.
class ArchiveOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        // The handlers are set after the creation, so what the tests count and list stems from
        // their own calls alone. The query events carry the mode as a number: 1 for an opened
        // query, 2 for an executed statement.
        archive->OnCaptionChange = [this](TArchiveDB*) { ++captionChanges; };
        archive->OnChangeDocTableSource = [this](TArchiveDB*, TDocTableSource s) { tableEvents.push_back(s); };
        archive->BeforeExecuteQuery = [this](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode m) {
            queryEvents.push_back(QStringLiteral("before %1").arg(int(m)));
        };
        archive->AfterExecuteQuery = [this](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode m) {
            queryEvents.push_back(QStringLiteral("after %1").arg(int(m)));
        };
    }

    // Runs statements on the archive's database while it is closed.
    void onDatabase(const QStringList& statements)
    {
        // Connect(true) reaches the database without the conversion that Open insists on; that way
        // a test can prepare an archive that Open would refuse, and change it again afterwards.
        archive->Connect(true);
        for (const QString& sql : statements)
            archive->Connection().ExecSQL(sql);
        archive->Disconnect();
    }

    void writeOption(const QString& name, const QString& value)
    {
        archive->Connect(true);
        archive->WriteOption(name, value);
        archive->Disconnect();
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    int captionChanges = 0;
    std::vector<TDocTableSource> tableEvents;
    QStringList queryEvents;
};

TEST_P(ArchiveOnEngine, OpenCloseAndReopenWithAnotherFile)
{
    archive->Open();
    ASSERT_TRUE(archive->GetConnected());
    EXPECT_EQ(archive->WormMode(), wormNone);
    EXPECT_EQ(archive->DBVersion(), kArchiveDBVersion);
    EXPECT_EQ(captionChanges, 1);
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);
    EXPECT_EQ(archive->DocTableName(), QStringLiteral("document"));
    // The column query of the opening ran on the document query and left it open, without rows.
    EXPECT_EQ(archive->SearchCount(), 1);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_EQ(archive->DocRecordCount(), 0);
    EXPECT_EQ(archive->QueryDoc().AllFieldNames(), archive->QueryDoc().FieldNames().join(u','));
    EXPECT_TRUE(archive->QueryDoc().AllFieldNames().startsWith(QLatin1String("docid,applname,")));
    EXPECT_EQ(archive->NewDocID(), -1);
    EXPECT_EQ(archive->FullTextRetrieval().FtiEngine(), GetParam() == Engine::SQLite ? ftieSQLite : ftieClient);
    ASSERT_NE(archive->DocumentTemplates(), nullptr);
    EXPECT_FALSE(archive->SysTaskThreadIsRunning());
    EXPECT_EQ(archive->OperationUndoList(), nullptr);
    EXPECT_TRUE(archive->DefineAccessRights());
    // The rules every archive shares are in force.
    EXPECT_TRUE(IsTemplateFieldName(QStringLiteral("project")));
    EXPECT_FALSE(IsTemplateFieldName(QStringLiteral("docid")));
    // Installing returns the hook that was in force. An empty one is put in just to get hold of
    // it, and the next line puts it back before anything can ask for it.
    const TSpecialFieldHook specialFields = InstallSpecialFieldHook({});
    InstallSpecialFieldHook(specialFields);
    ASSERT_TRUE(specialFields);
    EXPECT_TRUE(specialFields(QStringLiteral("DeleteDate")));
    EXPECT_TRUE(specialFields(QStringLiteral("showdlg")));
    EXPECT_FALSE(specialFields(QStringLiteral("project")));
    ASSERT_TRUE(DocFileHooks().DocumentContentText);

    // Leaves the trash selected at closing, so that the reopening further down has something to
    // reset: it must return to document and report that as a second table event.
    archive->SetDocTableSource(dtsDocTrash);
    archive->Close();
    EXPECT_FALSE(archive->GetConnected());
    // wormUnknown stands for a closed archive, wormNone for an open one without a mode.
    EXPECT_EQ(archive->WormMode(), wormUnknown);
    EXPECT_EQ(archive->DocumentTemplates(), nullptr);
    EXPECT_EQ(captionChanges, 2);
    EXPECT_TRUE(IsTemplateFieldName(QStringLiteral("project"))) << "the shared rules stay after Close";
    archive->Close();
    EXPECT_EQ(captionChanges, 2) << "closing a closed archive does nothing more";

    // A SQLite file in either run, so on MariaDB the same object also moves from a server to a
    // file. Its one document, 7, makes the total of 1 below prove that the new database is the one
    // being read.
    auto second = place.sqliteArchive(QStringLiteral("Zweites.zesl"));
    ASSERT_TRUE(second->CreateNewDatabase(nullptr));
    second->Connect(true);
    second->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname) VALUES (7, 'Brief')"));
    second->Disconnect();
    archive->SetDBFileName(second->DBFileName());
    archive->Open();
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);
    EXPECT_EQ(tableEvents, (std::vector<TDocTableSource>{dtsDocTrash, dtsDocument}));
    EXPECT_EQ(archive->FullTextRetrieval().FtiEngine(), ftieSQLite);
    EXPECT_EQ(archive->DocCountTotal(), 1);
    archive->Close();
}

// Opening a connected archive again only resets IgnoreMaxRecords.
TEST_P(ArchiveOnEngine, OpenOnAConnectedArchiveKeepsItsCounters)
{
    archive->Open();
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semAuto);
    archive->SetIgnoreMaxRecords(true);
    archive->Open();
    // One search from the opening and one from ExecuteQueryDoc; a second real opening would have
    // added a third.
    EXPECT_EQ(archive->SearchCount(), 2);
    // The last search is the one before the current query, here still the column query of the
    // opening.
    EXPECT_EQ(archive->LastDocumentSearch(), QStringLiteral("SELECT * FROM document WHERE docid=0"));
    EXPECT_FALSE(archive->IgnoreMaxRecords());
}

// The schema version from the options, for the archives that were written before the version
// had an option of its own.
TEST_P(ArchiveOnEngine, VersionMap)
{
    struct Case {
        const char* dbVersion;  // nullptr: no option
        const char* versionLong;
        int expected;
        const char* written;  // DBVersion afterwards; nullptr: none
        bool warning;
    };
    // A DBVersion option wins: 17 is returned as it stands but with a warning, and text that is no
    // number gives 0 with one. Without the option the part of VersionLong before the first dot
    // decides: 13 to 15 give 11, which is also written back as DBVersion, 12 gives 10, 11 gives 9,
    // 10 and 9 give 8, 8 gives 7, 7 and 6 give 6. The texts 16.0, x.6 and the empty one give 0 and
    // a warning.
    const Case cases[] = {
        {"16", "", 16, "16", false},       {"17", "", 17, "17", true},        {"keine", "", 0, "keine", true},
        {nullptr, "13.2.1", 11, "11", false}, {nullptr, "15", 11, "11", false}, {nullptr, "14.0", 11, "11", false},
        {nullptr, "12.3", 10, nullptr, false}, {nullptr, "11", 9, nullptr, false}, {nullptr, "10.1", 8, nullptr, false},
        {nullptr, "9", 8, nullptr, false},  {nullptr, "8.0", 7, nullptr, false}, {nullptr, "7", 6, nullptr, false},
        {nullptr, "6.5", 6, nullptr, false}, {nullptr, "16.0", 0, nullptr, true}, {nullptr, "", 0, nullptr, true},
        {nullptr, "x.6", 0, nullptr, true},
    };
    place.ui.allowUnscripted();
    // A second object on the same database, whose using-declaration lets the test call
    // ReadDBVersion directly, without an Open that would act on the result.
    VersionReader reader;
    reader.SetDBFileName(place.fileName);
    reader.Connect(true);
    const auto option = [&] {
        return reader.Connection().ExecSQLScalar(QStringLiteral("SELECT optvalue FROM dboption WHERE optname='DBVersion'"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbVersion ? c.dbVersion : "-") + " / " + c.versionLong);
        // The option must go first: a case before may have left one, and it would hide the
        // VersionLong of this case.
        reader.Connection().ExecSQL(QStringLiteral("DELETE FROM dboption WHERE optname='DBVersion'"));
        if (c.dbVersion)
            reader.WriteOption(QStringLiteral("DBVersion"), QString::fromUtf8(c.dbVersion));
        reader.WriteOption(QStringLiteral("VersionLong"), QString::fromUtf8(c.versionLong));
        const size_t dialogsBefore = place.ui.dialogs().size();
        EXPECT_EQ(reader.ReadDBVersion(), c.expected);
        const QVariant written = option();
        EXPECT_EQ(written.isNull() ? QString() : written.toString(), QString::fromUtf8(c.written ? c.written : ""));
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + (c.warning ? 1 : 0));
        if (c.warning) {
            EXPECT_EQ(place.ui.dialogs().back().text,
                      LoadResString(rsArchiveUnknownVersion) + QStringLiteral("\r\n") + place.fileName);
            EXPECT_EQ(place.ui.dialogs().back().type, TMsgDlgType::mtWarning);
        }
    }
    // Version 6 archives without the multiple-choice column in the field table are version 5.
    reader.Connection().ExecSQL(QStringLiteral("DELETE FROM dboption WHERE optname='DBVersion'"));
    // Same major version as the 6.5 that gave 6 above, so the result depends on the field table
    // alone, which is replaced by one with a single column.
    reader.WriteOption(QStringLiteral("VersionLong"), QStringLiteral("6.0"));
    reader.Connection().ExecSQL(QStringLiteral("DROP TABLE docfld"));
    reader.Connection().ExecSQL(QStringLiteral("CREATE TABLE docfld (fieldname VARCHAR(40))"));
    EXPECT_EQ(reader.ReadDBVersion(), 5);
}

TEST_P(ArchiveOnEngine, WormModeIsReadWithoutCase)
{
    // The whole value has to match apart from case: the trailing blank already makes it wormNone.
    // An unknown word is no error but means no mode.
    const std::pair<const char*, TWormMode> cases[] = {
        {"", wormNone},
        {"auditproof", wormAuditProof},
        {"RDXRETENTION", wormRdxRetention},
        {"RdxRetention ", wormNone},
        {"WORM", wormNone},
    };
    for (const auto& [value, mode] : cases) {
        SCOPED_TRACE(value);
        writeOption(QStringLiteral("WORM-Mode"), QString::fromUtf8(value));
        archive->Open();
        EXPECT_EQ(archive->WormMode(), mode);
        archive->Close();
    }
}

// An archive that is not brought up to date (the conversion declined: the question's default)
// is closed again with the conversion's error; the procedures are needed only on the servers.
TEST_P(ArchiveOnEngine, ArchiveThatCannotBeConvertedIsClosed)
{
    place.ui.allowUnscripted();
    writeOption(QStringLiteral("DBVersion"), QStringLiteral("11"));
    try {
        archive->Open();
        ADD_FAILURE() << "an old archive opened";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Datenbank \"%1\" hat veraltetes Format.").arg(place.fileName));
    }
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_EQ(archive->WormMode(), wormUnknown);

    // Without the word table the procedures cannot be written.
    writeOption(QStringLiteral("DBVersion"), QStringLiteral("16"));
    // With their version at 0 the procedures are due to be written anew on the servers, which then
    // fails for lack of the table dropped next. The DBVersion of 16 keeps the conversion of the
    // first part from stepping in.
    writeOption(QStringLiteral("StoredProzedureVersion"), QStringLiteral("0"));
    onDatabase({QStringLiteral("DROP TABLE ftiword")});
    if (GetParam() == Engine::SQLite) {
        archive->Open();
        EXPECT_TRUE(archive->GetConnected());
        return;
    }
    try {
        archive->Open();
        ADD_FAILURE() << "an archive without procedures opened";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Archivdatenbank wurde nicht vollständig konvertiert.\r\nStored Procedure"));
    }
    EXPECT_FALSE(archive->GetConnected());
}

// The table after FROM and, while the content text is left out, the trash's deletion date in
// the select list follow the table switch.
TEST_P(ArchiveOnEngine, TableSwitchEditsTheQueryText)
{
    if (GetParam() != Engine::SQLite) {
        // Only SQLite archives are made with the content-text column.
        QStringList statements;
        // The switch edits the select list on account of the content text, so the server's three
        // document tables need that column as well; added while the archive is closed, it is there
        // when Open reads the columns.
        for (const char* table : {"document", "docarch", "doctrash"})
            statements << QStringLiteral("ALTER TABLE %1 ADD contenttext %2")
                              .arg(QLatin1String(table), GetParam() == Engine::MariaDB ? QStringLiteral("LONGTEXT")
                                                                                       : QStringLiteral("BLOB SUB_TYPE TEXT"));
        onDatabase(statements);
    }
    struct Case {
        TDocTableSource from;
        const char* sql;
        TDocTableSource to;
        const char* expected;
        bool allFieldsRequired;
    };
    // The alias documentid and the literal 'document' are left alone while the name after FROM
    // changes. The deletion date goes in at the front on the way to the trash and out again on the
    // way back. It is not added for docarch, for a SELECT * or when all fields are required.
    const Case cases[] = {
        {dtsDocument, "SELECT docid AS documentid,name FROM document WHERE name<>'document'", dtsDocTrash,
         "SELECT deletedate,docid AS documentid,name FROM doctrash WHERE name<>'document'", false},
        {dtsDocTrash, "select deletedate,docid AS documentid FROM doctrash", dtsDocument,
         "SELECT docid AS documentid FROM document", false},
        {dtsDocument, "SELECT * FROM document WHERE docid>0", dtsDocTrash, "SELECT * FROM doctrash WHERE docid>0", false},
        {dtsDocTrash, " select\n *  from doctrash", dtsDocument, " select\n *  from document", false},
        {dtsDocument, "SELECT docid,name from document", dtsDocArchive, "SELECT docid,name from docarch", false},
        {dtsDocArchive, "SELECT docid FROM docarch ORDER BY docid", dtsDocTrash,
         "SELECT deletedate,docid FROM doctrash ORDER BY docid", false},
        {dtsDocument, "SELECT docid FROM document", dtsDocTrash, "SELECT docid FROM doctrash", true},
    };
    archive->Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The starting table is set with the query closed and without events. ExecuteQueryDoc does
        // report its events, so the lists are emptied after it to leave those of the switch.
        archive->QueryDoc().Close();
        archive->ChangeDocTableSource(c.from, false);
        archive->QueryDoc().SetAllFieldsRequired(c.allFieldsRequired);
        archive->ExecuteQueryDoc(QString::fromUtf8(c.sql), semOpen);
        tableEvents.clear();
        queryEvents.clear();
        archive->SetDocTableSource(c.to);
        EXPECT_EQ(archive->QueryDoc().SQL(), QString::fromUtf8(c.expected));
        EXPECT_TRUE(archive->QueryDoc().Active());
        EXPECT_EQ(archive->DocTableName(), DocTableNameFromType(c.to));
        // The switch also forgets the last search, whose text names the former table.
        EXPECT_TRUE(archive->LastDocumentSearch().isEmpty());
        EXPECT_EQ(tableEvents, std::vector<TDocTableSource>{c.to});
        EXPECT_EQ(queryEvents, (QStringList{QStringLiteral("before 1"), QStringLiteral("after 1")}));
    }
    archive->QueryDoc().SetAllFieldsRequired(false);

    // Without events, and nothing at all for the shown table.
    tableEvents.clear();
    queryEvents.clear();
    // The last case ended on the trash, so this first call does edit the text, though without
    // events. The second one names the table already shown and changes nothing, even with events
    // asked for.
    archive->ChangeDocTableSource(dtsDocument, false);
    archive->ChangeDocTableSource(dtsDocument, true);
    EXPECT_EQ(archive->QueryDoc().SQL(), QStringLiteral("SELECT docid FROM document"));
    EXPECT_TRUE(tableEvents.empty());
    EXPECT_TRUE(queryEvents.isEmpty());
}

TEST_P(ArchiveOnEngine, Counts)
{
    // Documents number 3, archived ones 2 and versions 1, and the name 'a' occurs twice in
    // document and once in docarch, so a count taken from the wrong table or without the condition
    // shows up.
    onDatabase({
        QStringLiteral("INSERT INTO document (docid, applname, name, docguid) VALUES (1, 'Brief', 'a', '{G1}')"),
        QStringLiteral("INSERT INTO document (docid, applname, name) VALUES (2, 'Brief', 'b')"),
        QStringLiteral("INSERT INTO document (docid, applname, name) VALUES (3, 'Brief', 'a')"),
        QStringLiteral("INSERT INTO docarch (docid, applname, name) VALUES (4, 'Brief', 'a')"),
        QStringLiteral("INSERT INTO docarch (docid, applname, name) VALUES (5, 'Brief', 'c')"),
        QStringLiteral("INSERT INTO docvers (docid, docvers) VALUES (1, 1)"),
    });
    archive->Open();
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE name='a' ORDER BY docid"), semAuto);
    EXPECT_EQ(archive->DocRecordCount(), 2);
    // The other table is docarch while document is shown, and the reverse after the switch; the
    // same condition is counted there.
    EXPECT_EQ(archive->DocRecordCountOtherTable(), 1);
    EXPECT_EQ(archive->DocCountTotal(), 3);
    EXPECT_EQ(archive->DocArchCountTotal(), 2);
    EXPECT_EQ(archive->DocVersCountTotal(), 1);
    EXPECT_EQ(archive->CurrDocID(), 1);
    EXPECT_EQ(archive->CurrDocGUID(), QStringLiteral("{G1}"));

    archive->SetDocTableSource(dtsDocArchive);
    EXPECT_EQ(archive->DocRecordCount(), 1);
    EXPECT_EQ(archive->DocRecordCountOtherTable(), 2);
    archive->SetDocTableSource(dtsDocTrash);
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM doctrash WHERE deletedate IS NULL"), semOpen);
    // For the trash the other table is document. A condition it cannot answer gives -1, to be told
    // from a true count of 0.
    EXPECT_EQ(archive->DocRecordCountOtherTable(), -1) << "document has no deletion date";

    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE docvers"));
    // A missing versions table counts as no versions rather than as an error.
    EXPECT_EQ(archive->DocVersCountTotal(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Open and Close on Firebird.
TEST(ArchiveOnFirebird, OpenAndClose)
{
    test::ArchivePlace place{Engine::Firebird};
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    EXPECT_EQ(archive->WormMode(), wormNone);
    EXPECT_EQ(archive->FullTextRetrieval().FtiEngine(), ftieClient);
    EXPECT_EQ(archive->DocCountTotal(), 0);
    EXPECT_EQ(archive->DocVersCountTotal(), 0);
    archive->Close();
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_EQ(archive->WormMode(), wormUnknown);
}

// The encrypted place's archive is a file of ciphertext that opens only with its key: a wrong key
// is refused (the archive asks again until the prompt is cancelled) and leaves it closed.
TEST(ArchiveOnEncryptedSQLite, FileIsEncryptedAndOpensOnlyWithItsKey)
{
    test::ArchivePlace place{Engine::SQLiteEncrypted};
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    // The file is read raw below, so the archive must have let go of it first.
    ASSERT_FALSE(archive->GetConnected());

    QFile file(place.fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(16);
    file.close();
    // Without the size check an empty or shortened file would pass the comparison too.
    EXPECT_EQ(head.size(), 16);
    // An unencrypted SQLite file begins with these 16 bytes. The length is given because the last
    // of them is a zero byte, where a plain C string would end.
    EXPECT_NE(head, QByteArray("SQLite format 3\0", 16));

    TFDConnection wrongKey;
    // All parameters are the archive's own and the password alone is changed, so the refusal can
    // be put down to the key.
    wrongKey.Params().SetText(archive->Connection().Params().Text());
    wrongKey.Params().SetValue(QStringLiteral("Password"), QStringLiteral("falsch"));
    try {
        wrongKey.Open();
        ADD_FAILURE() << "opened with a wrong key";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::WrongKey) << e.message().toStdString();
    }
    EXPECT_FALSE(wrongKey.Connected());

    const size_t promptsBefore = place.ui.passwordPrompts().size();
    // The first prompt gets a wrong key and the archive asks again; the second is cancelled, which
    // ends Open with EAbort. That makes the 2 prompts counted below.
    place.ui.answerPassword(QStringLiteral("falsch"));
    place.ui.answerPassword(QString());  // cancelled
    EXPECT_THROW(archive->Open(), EAbort);
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_EQ(place.ui.passwordPrompts().size(), promptsBefore + 2);

    archive->Open();
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_EQ(archive->DBVersion(), kArchiveDBVersion);
    archive->Close();
}

// ---------------------------------------------------------------- SQLite only

class ArchiveOnSQLite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    }

    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_F(ArchiveOnSQLite, OpenWithoutApplicationDatabaseIsADeveloperError)
{
    // Removed after the creation, so it is Open itself that insists on the application database.
    archive->SetApplDB(nullptr);
    EXPECT_THROW(archive->Open(), EDeveloperError);
    EXPECT_FALSE(archive->GetConnected());
}

// The content text is selected only while its field is shown.
TEST_F(ArchiveOnSQLite, HiddenContentTextIsLeftOutOfTheSelectList)
{
    archive->Open();
    EXPECT_TRUE(archive->QueryDoc().ContentTextExists());
    EXPECT_TRUE(archive->QueryDoc().AllFieldNames().contains(QLatin1String(",contenttext")));
    // remove works in place, hence the copy. In a new archive the field is hidden, so the list to
    // expect is all columns but this one.
    EXPECT_EQ(archive->QueryDoc().SelectFieldNames(),
              QString(archive->QueryDoc().AllFieldNames()).remove(QStringLiteral(",contenttext")));
    // An empty secvisible counts as shown. The archive is closed and opened anew so that the
    // change reaches the select list.
    archive->Connection().ExecSQL(QStringLiteral("UPDATE docfld SET secvisible='' WHERE fieldname='contenttext'"));
    archive->Close();
    archive->Open();
    EXPECT_EQ(archive->QueryDoc().SelectFieldNames(), archive->QueryDoc().AllFieldNames());
}

// Only the content-text column itself leaves the select list, not one whose name begins alike.
TEST_F(ArchiveOnSQLite, SelectListKeepsColumnsNamedLikeTheContentText)
{
    archive->Connect(true);
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document RENAME TO document_alt"));
    // The lookalike comes first in the table. Cutting the plain text ",contenttext" out of the
    // list would turn docid,contenttextalt,contenttext,name into docidalt,name, which names a
    // column that does not exist.
    archive->Connection().ExecSQL(QStringLiteral(
        "CREATE TABLE document (docid INTEGER PRIMARY KEY, contenttextalt VARCHAR(10), contenttext TEXT, name VARCHAR(50))"));
    archive->Disconnect();
    archive->Open();
    EXPECT_EQ(archive->QueryDoc().SelectFieldNames(), QStringLiteral("docid,contenttextalt,name"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT %1 FROM document").arg(archive->QueryDoc().FieldNamesForSelect()),
                             semOpen);
    EXPECT_TRUE(archive->QueryDoc().Active());
}

// Whatever fails while opening, the archive is left closed and a second Open opens it anew.
TEST_F(ArchiveOnSQLite, FailuresWhileOpeningLeaveTheArchiveClosed)
{
    place.ui.allowUnscripted();
    // The version check of an old archive reads the field table, which is missing.
    archive->Connect(true);
    // Without DBVersion the check falls back on VersionLong, and for a version 6 it looks into
    // docfld for a column; with the table renamed, that lookup raises.
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM dboption WHERE optname='DBVersion'"));
    archive->WriteOption(QStringLiteral("VersionLong"), QStringLiteral("6.1"));
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE docfld RENAME TO docfld_alt"));
    archive->Disconnect();
    EXPECT_THROW(archive->Open(), EDatabaseError);
    EXPECT_FALSE(archive->GetConnected());

    // Without the document table the column query fails with its own error: there is no last
    // search to go back to.
    archive->Connect(true);
    // Undoes the first failure, so that the missing document table is the one thing left to fail
    // on.
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE docfld_alt RENAME TO docfld"));
    archive->WriteOption(QStringLiteral("DBVersion"), QStringLiteral("16"));
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document RENAME TO document_alt"));
    archive->Disconnect();
    const size_t dialogs = place.ui.dialogs().size();
    try {
        archive->Open();
        ADD_FAILURE() << "opened without a document table";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("document"))) << e.message().toStdString();
    }
    EXPECT_EQ(place.ui.dialogs().size(), dialogs) << "no restore message";
    EXPECT_FALSE(archive->GetConnected());
}

// Opening runs one query; a failing one is shown and the last search comes back; a statement is
// executed and the last search reopened, its error passing on after that.
TEST_F(ArchiveOnSQLite, ExecuteQueryDoc)
{
    QStringList events;
    archive->BeforeExecuteQuery = [&](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode m) {
        events << QStringLiteral("before %1").arg(int(m));
    };
    archive->AfterExecuteQuery = [&](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode m) {
        events << QStringLiteral("after %1").arg(int(m));
    };
    archive->Open();
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name) VALUES (1, 'Brief', 'a')"));
    // In lower case, so semAuto has to recognise a query in this spelling too, and the comparisons
    // below show that the text is kept as given.
    const QString all = QStringLiteral("select * from document");
    events.clear();
    archive->ExecuteQueryDoc(all, semAuto);
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 1"), QStringLiteral("after 1")}));
    EXPECT_EQ(archive->LastDocumentSearch(), QStringLiteral("SELECT * FROM document WHERE docid=0"));
    EXPECT_EQ(archive->DocRecordCount(), 1);

    place.ui.answer(mrOk);
    events.clear();
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM nirgends"), semAuto);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs().back().text.endsWith(QStringLiteral("\r\nDie letzte Suche wird wiederhergestellt.")));
    EXPECT_TRUE(place.ui.dialogs().back().text.contains(QLatin1String("nirgends")));
    // The search from before is back and open. Putting it back reports no events, so the failed
    // query's pair is the only one.
    EXPECT_EQ(archive->QueryDoc().SQL(), all);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 1"), QStringLiteral("after 1")}));

    events.clear();
    // semAuto takes this for a statement, mode 2. The search is opened again afterwards, which is
    // why the current record already shows the new name.
    archive->ExecuteQueryDoc(QStringLiteral("UPDATE document SET name='b'"), semAuto);
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 2"), QStringLiteral("after 2")}));
    EXPECT_EQ(archive->QueryDoc().SQL(), all);
    ASSERT_TRUE(archive->QueryDoc().Active());
    EXPECT_EQ(archive->QueryDoc().FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("b"));

    events.clear();
    // The error reaches the caller after the search is open again and the closing event was sent,
    // so both can be checked here.
    EXPECT_THROW(archive->ExecuteQueryDoc(QStringLiteral("DELETE FROM nirgends"), semExecSQL), EDatabaseError);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_EQ(archive->QueryDoc().SQL(), all);
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 2"), QStringLiteral("after 2")}));
    // The opening, the search, the failed query, the UPDATE and the failed DELETE make 5; putting
    // the search back is not counted.
    EXPECT_EQ(archive->SearchCount(), 5);
}

TEST_F(ArchiveOnSQLite, ApplDBIsSynchronIsFalseWithoutConnectedApplicationDatabase)
{
    archive->Open();
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname) VALUES (1, 'Brief')"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    // Checked once with a current document and once with the query closed: both give false and no
    // error.
    EXPECT_FALSE(archive->ApplDBIsSynchron());
    archive->QueryDoc().Close();
    EXPECT_FALSE(archive->ApplDBIsSynchron());
}

// ---------------------------------------------------------------- the task worker

// What a fake task worker saw; the test keeps it after the archive freed the worker.
struct WorkerState {
    // Atomic, as the flags may be set on one thread and read on another. The two plain bools
    // further down are set before the worker is made and not changed after that.
    std::atomic<bool> woken{false};
    std::atomic<bool> terminated{false};
    std::atomic<bool> served{false};
    std::atomic<bool> executing{false};
    bool askMainThread = true;
    bool failWait = false;
};

// A task worker on a thread of its own: when told to end it asks the main thread for something
// through a queued call and waits for the answer before it ends.
class FakeTaskWorker : public TSysTaskThread {
public:
    explicit FakeTaskWorker(std::shared_ptr<WorkerState> state) : m_state(std::move(state))
    {
        // The thread holds its own reference to the state but just a pointer to m_answer. That
        // pointer stays good because the destructor waits for the thread to end before the members
        // go.
        m_thread.reset(QThread::create([s = m_state, answer = &m_answer] {
            while (!s->terminated)
                QThread::msleep(2);
            if (!s->askMainThread)
                return;
            // The call lands in the main thread's event loop and runs only if that loop is served.
            // If Close merely blocked, tryAcquire would give up after 10 seconds and served would
            // stay false.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [answer] { answer->release(); },
                                      Qt::QueuedConnection);
            s->served = answer->tryAcquire(1, 10000);
        }));
        m_thread->start();
    }
    ~FakeTaskWorker() override
    {
        // Told to end here too, since the worker may be freed without a successful WaitFor.
        // Waiting is needed because destroying a QThread that still runs ends the program.
        m_state->terminated = true;
        m_thread->wait();
    }

    void Wake() override { m_state->woken = true; }
    void Terminate() override { m_state->terminated = true; }
    bool WaitFor(int msecs) override
    {
        // Stands for a wait that goes wrong. The thread is then still to be joined, which the
        // destructor does.
        if (m_state->failWait)
            throw EZeError(QStringLiteral("Warten fehlgeschlagen"));
        // Gives false when the thread is still running at the deadline, so a caller can serve
        // events and ask again.
        return m_thread->wait(QDeadlineTimer(msecs));
    }
    bool ExecutingTask() const override { return m_state->executing; }

private:
    std::shared_ptr<WorkerState> m_state;
    QSemaphore m_answer;
    std::unique_ptr<QThread> m_thread;
};

class ArchiveTaskWorker : public ArchiveOnSQLite {
protected:
    void SetUp() override
    {
        ArchiveOnSQLite::SetUp();
        // Has to be in place before Open, which makes the worker through it. Installing returns
        // the former factory, which TearDown puts back so that other tests do not get the fake.
        m_previous = InstallSysTaskThreadFactory([this](TArchiveDB&) {
            ++workersMade;
            return std::make_unique<FakeTaskWorker>(state);
        });
        archive->OnWriteStatusBar = [this](TCustomZeDatabase*, const QString& text) {
            statusTexts << text;
            // Notes the state at the first text alone: had the worker been woken after that, the
            // flag would stay false.
            wokenAtFirstText = wokenAtFirstText || (statusTexts.size() == 1 && state->woken);
        };
    }
    void TearDown() override { InstallSysTaskThreadFactory(m_previous); }

    std::shared_ptr<WorkerState> state = std::make_shared<WorkerState>();
    int workersMade = 0;
    QStringList statusTexts;
    bool wokenAtFirstText = false;

private:
    TSysTaskThreadFactory m_previous;
};

TEST_F(ArchiveTaskWorker, CloseStopsTheWorkerAndServesItsCallMeanwhile)
{
    archive->Open();
    ASSERT_EQ(workersMade, 1);
    EXPECT_TRUE(archive->SysTaskThreadIsRunning());
    EXPECT_TRUE(archive->CanClose());
    // A worker busy with a task forbids closing; the flag is taken back before the Close below.
    state->executing = true;
    EXPECT_FALSE(archive->CanClose());
    state->executing = false;

    archive->Close();
    EXPECT_TRUE(wokenAtFirstText) << "woken and told to end before the wait text";
    EXPECT_TRUE(state->served) << "the worker's call to the main thread was served while Close waited";
    EXPECT_FALSE(archive->SysTaskThreadIsRunning());
    EXPECT_FALSE(archive->GetConnected());
    // The wait text is followed by an empty one, which clears the status bar.
    EXPECT_EQ(statusTexts, (QStringList{QStringLiteral("Bitte warten (SysTaskThread.WaitFor)..."), QString()}));
}

TEST_F(ArchiveTaskWorker, ErrorsOfStoppingTheWorkerAreSwallowed)
{
    // The worker must not ask here: with WaitFor failing, the destructor joins the thread while
    // blocking the main thread, and the unanswered call would hold it up for its full 10 seconds.
    state->askMainThread = false;
    state->failWait = true;
    archive->Open();
    ASSERT_EQ(workersMade, 1);
    EXPECT_NO_THROW(archive->Close());
    EXPECT_FALSE(archive->SysTaskThreadIsRunning());
    EXPECT_FALSE(archive->GetConnected());
    // The text is cleared even though the wait has failed.
    EXPECT_EQ(statusTexts.last(), QString());
}

}  // namespace
}  // namespace zv
