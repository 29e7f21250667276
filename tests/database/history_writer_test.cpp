/*
 * Checks THistoryWriter in two layers: the digest as a pure function, and the rows it writes to
 * "history" and "docaudit" on real databases. The digest tests fix its form, its inputs and two
 * known values. The engine tests then recompute the digest from the columns read back, so writer
 * and stored row must agree. The fixture swaps in its own configuration object, connects db and
 * creates both tables before a test body runs. The last tests work without the fixture: one on a
 * connection with no driver, one with two threads writing to the same SQLite file.
 */
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/db_engines.h"
#include "database/history_writer.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_paths.h"
#include "foundation/ze_error.h"
#include "tests/database/dataaccess_support.h"
#include "tests/database/dbfiles_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// The time leaves room inside its hour: 40 minutes later is 14:47:09, still hour 14, while 3600
// seconds later is 15:07:09. The digest tests need both cases.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9));

TEST(AuditDigest, FormsAndWhatChangesIt)
{
    const QString key = QStringLiteral("{00000007-0000-0000-0000-000000000000}");
    // File hash "ABC" and the non-MD5 form are fixed here, so two calls differ just in the
    // arguments a check varies.
    const auto sha = [&](const QDateTime& d, const QString& k, const QString& user, const QString& details, int type) {
        return THistoryWriter::ComputeAuditHash(d, k, QStringLiteral("ABC"), user, details, type, false);
    };
    const QString base = sha(kWhen, key, QStringLiteral("meier@pc1"), QStringLiteral("Dokument erstellt"), 6);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(base).hasMatch()) << base.toStdString();
    EXPECT_EQ(base, sha(kWhen, key, QStringLiteral("meier@pc1"), QStringLiteral("Dokument erstellt"), 6));
    // Minutes and seconds are no part of the digest; hour, user, text, type and key are.
    EXPECT_EQ(base, sha(kWhen.addSecs(60 * 40), key, QStringLiteral("meier@pc1"), QStringLiteral("Dokument erstellt"), 6));
    // Each variant changes a single argument against base, so a match would name the input that
    // the digest ignores. The third one differs in the case of one letter.
    const QString variants[] = {
        sha(kWhen.addSecs(3600), key, QStringLiteral("meier@pc1"), QStringLiteral("Dokument erstellt"), 6),
        sha(kWhen, key, QStringLiteral("meier@pc2"), QStringLiteral("Dokument erstellt"), 6),
        sha(kWhen, key, QStringLiteral("meier@pc1"), QStringLiteral("Dokument erstellT"), 6),
        sha(kWhen, key, QStringLiteral("meier@pc1"), QStringLiteral("Dokument erstellt"), 7),
        sha(kWhen, QStringLiteral("{00000008-0000-0000-0000-000000000000}"), QStringLiteral("meier@pc1"),
            QStringLiteral("Dokument erstellt"), 6),
    };
    for (const QString& v : variants)
        EXPECT_NE(v, base);

    // With the last argument true the digest is 32 upper-case hex digits, against 64 lower-case
    // ones above. Stored values are compared as text, so the case of the letters counts too.
    const QString md5 = THistoryWriter::ComputeAuditHash(kWhen, QStringLiteral("7"), QStringLiteral("F00D"),
                                                         QStringLiteral("meier@pc1"), QStringLiteral("1"), 2, true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(md5).hasMatch()) << md5.toStdString();
    // The MD5 form leaves the key out.
    EXPECT_EQ(md5, THistoryWriter::ComputeAuditHash(kWhen, QStringLiteral("8"), QStringLiteral("F00D"),
                                                    QStringLiteral("meier@pc1"), QStringLiteral("1"), 2, true));
}

TEST(AuditDigest, StoredDigestsStayValid)
{
    // Digests already stored in archives are checked against these values: the digest's
    // constants must never change.
    EXPECT_EQ(THistoryWriter::ComputeAuditHash(kWhen, QStringLiteral("{00000007-0000-0000-0000-000000000000}"),
                                               QStringLiteral("ABC"), QStringLiteral("meier@pc1"),
                                               QStringLiteral("Dokument erstellt"), 6, false),
              QStringLiteral("236b5cf01a03dc39b0e80af087b94d35e9a56103a11a276085e5aa2381308c31"));
    // The Ä makes this value depend on how text is turned into bytes before hashing. The value
    // above uses ASCII text alone and would not notice a changed encoding.
    EXPECT_EQ(THistoryWriter::ComputeAuditHash(kWhen, QStringLiteral("7"), QStringLiteral("F00D"),
                                               QStringLiteral("meier@pc1"), QStringLiteral("1Ä"), 2, true),
              QStringLiteral("9A2EEF74F40A42B9E9C652D64D6DC53D"));
}

class TestDatabase : public TCustomZeDatabase {};

// A database on each engine with "history" and "docaudit", and a configuration object whose
// CreateProtocol switch the tests set.
class ProtocolOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // The order matters: configuration first, then the server connection, then the archive file,
    // then db, and the writer and tables last, because they need the open connection.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The previous object is kept for TearDown. The global pointer must not stay on config,
        // which dies with the fixture.
        oldConfig = SetConfiguration(&config);
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, server));
        // For SQLite the file name is that of the database itself. For the other engines it is an
        // access file carrying the server's connection parameters, which db reads to find its
        // database.
        if (GetParam() == Engine::SQLite) {
            fileName = dir.filePath(QStringLiteral("Archiv.zesl"));
        } else {
            fileName = dir.filePath(QStringLiteral("Archiv.zecs"));
            WriteAccessFile(fileName, QStringLiteral("Test"), false, server.Params());
        }
        db.SetDBFileName(fileName);
        // The permission is for the next connect, so it comes right before Connect; the fresh
        // folder holds no SQLite file yet.
        db.AllowFileCreationOnNextConnect();
        db.Connect(false);
        // Built after Connect, when the driver is known: the writer derives its GUID field type
        // from the driver and raises if it is unknown.
        writer = std::make_unique<THistoryWriter>(&db.Connection(), dbcatDocument);
        writer->CreateTable(db);
        test::createAuditTable(db.Connection(), test::driverOf(GetParam()));
    }
    void TearDown() override
    {
        // db lets go of the MariaDB database before the server connection is opened again to clean
        // it up.
        if (GetParam() == Engine::MariaDB) {
            db.Disconnect();
            server.Open();
            test::cleanUp(GetParam(), server);
        }
        SetConfiguration(oldConfig);
    }

    int count(const QString& sql) { return db.Connection().ExecSQLScalar(sql).toInt(); }

    test::ScriptedSeams ui;
    // Declared before server and db, so the folder is removed after both connections are
    // destroyed.
    QTemporaryDir dir;
    TConfiguration config;
    TConfiguration* oldConfig = nullptr;
    TFDConnection server;
    QString fileName;
    TestDatabase db;
    // Holds a pointer to db's connection. Members are destroyed in reverse order, so the writer
    // goes before db.
    std::unique_ptr<THistoryWriter> writer;
    const QUuid record = QUuid::fromString(QStringLiteral("{00000007-0000-0000-0000-000000000000}"));
};

TEST_P(ProtocolOnEngine, EntriesFollowTheSwitchAndCarryTheirDigest)
{
    // Switch off and not important: no row may appear.
    config.CreateProtocol = false;
    writer->WriteProtocol(record, QStringLiteral("unwichtig"), jtInfo, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM history")), 0);

    // 300 letters exceed the 254 that are kept. The letter takes two bytes in UTF-8, so the check
    // also shows that the cut counts characters and not bytes.
    const QString longText = QString(300, u'ä');
    // The fourth argument marks the entry as important, which gets it written although the switch
    // is still off.
    writer->WriteProtocol(record, longText, jtComment, true, QStringLiteral("HASH1"));
    config.CreateProtocol = true;
    writer->WriteProtocol(record, QStringLiteral("zweiter"), jtInfo, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM history")), 2);

    TFDQuery q(&db.Connection());
    // 4 is jtComment as stored in the column. Archives hold the number, so renumbering the
    // enumeration would make this query miss the row.
    q.Open(QStringLiteral("SELECT * FROM history WHERE prtcltype=4"));
    ASSERT_EQ(q.RecordCount(), 1);
    const QString stored = q.FieldByName(QStringLiteral("protocol")).AsString();
    EXPECT_EQ(stored, longText.left(254));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ixavers")).AsString(), THistoryWriter::ProtocolVersionText());
    const QString user = q.FieldByName(QStringLiteral("username")).AsString();
    EXPECT_EQ(user, ProcessIdentity().ShortUserAtComputer);
    const QDateTime date = q.FieldByName(QStringLiteral("createdate")).AsDateTime();
    // The time is stored in whole seconds.
    EXPECT_EQ(date.time().msec(), 0);
    // The row's stored time, text and key give back its digest.
    EXPECT_EQ(q.FieldByName(QStringLiteral("revision")).AsString(),
              THistoryWriter::ComputeAuditHash(date, record.toString(QUuid::WithBraces).toUpper(),
                                               QStringLiteral("HASH1"), user, stored, jtComment, false));

    // The copy of old protocol rows writes with the switch off, without being important.
    config.CreateProtocol = false;
    writer->WriteProtocolRegardless(record, QStringLiteral("alt"), jtInfo);
    writer->WriteProtocol(record, QStringLiteral("unwichtig"), jtInfo, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol='alt'")), 1);
    // Three rows: the long text, "zweiter" and "alt". The last WriteProtocol was neither important
    // nor switched on and added nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM history")), 3);
}

TEST_P(ProtocolOnEngine, DeleteKeepsCreatedAndImportedEntries)
{
    // A second record with one entry shows that the deletion is limited to the given key.
    const QUuid other = QUuid::createUuid();
    for (TJournalType type : {jtCreated, jtInfo, jtImportFrom, jtComment, jtFileModified})
        writer->WriteProtocol(record, QStringLiteral("x"), type, true);
    writer->WriteProtocol(other, QStringLiteral("x"), jtInfo, true);
    writer->DeleteProtocol(record);
    TFDQuery q(&db.Connection());
    q.Open(QStringLiteral("SELECT prtcltype FROM history ORDER BY prtcltype"));
    QList<int> left;
    for (; !q.Eof(); q.Next())
        left << q.Fields(0).AsInteger();
    // Of the five entries of record, jtCreated and jtImportFrom survive. The jtInfo in the list
    // belongs to other; the one of record is gone. The list follows the numeric order of the
    // types.
    EXPECT_EQ(left, (QList<int>{jtInfo, jtCreated, jtImportFrom}));
}

TEST_P(ProtocolOnEngine, AuditRowsNumberedCutAndSealed)
{
    // The known size of 1500 bytes comes back in the fileinfo column.
    const QString file = dir.filePath(QStringLiteral("Rechnung.pdf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1500, 'x'));
    }
    auto& c = db.Connection();
    // Neither call leaves a row: the first runs under wormNone, the second is an adlFileMod with
    // no previous hash given.
    THistoryWriter::WriteDocAuditRecord(c, wormNone, 5, adlNew, file, QStringLiteral("A"), {}, {}, {}, {}, 0);
    THistoryWriter::WriteDocAuditRecord(c, wormAuditProof, 5, adlFileMod, file, QStringLiteral("A"), {}, {}, {}, {}, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docaudit")), 0);

    // Comment (40 characters) and attribute change (300) are longer than what is kept of them; the
    // end of the test checks the cut.
    THistoryWriter::WriteDocAuditRecord(c, wormAuditProof, 5, adlNew, file, QStringLiteral("AAAA"), {}, {},
                                        QString(40, u'k'), QString(300, u'ä'), 0);
    // The file does not exist. The revision must still be recorded, just with an empty fileinfo.
    THistoryWriter::WriteDocAuditRecord(c, wormAuditProof, 5, adlOCR, dir.filePath(QStringLiteral("fehlt.pdf")),
                                        QStringLiteral("BBBB"), QStringLiteral("AAAA"), {}, {}, {}, 3);
    THistoryWriter::WriteDocAuditRecord(c, wormAuditProof, 6, adlNew, file, QStringLiteral("CCCC"), {}, {}, {}, {}, 0);

    TFDQuery q(&c);
    q.Open(QStringLiteral("SELECT * FROM docaudit ORDER BY docid, revid"));
    ASSERT_EQ(q.RecordCount(), 3);
    struct Expected {
        int docid, revid, docvers, revtype;
        bool hasFileInfo;
    };
    // revid counts per document: document 5 gets 1 and 2, document 6 starts again at 1. docvers is
    // the number passed by the caller, 3 for the OCR row.
    const Expected expected[] = {{5, 1, 0, adlNew, true}, {5, 2, 3, adlOCR, false}, {6, 1, 0, adlNew, true}};
    for (const Expected& e : expected) {
        // Names the row in a failure message: 52 is document 5, revision 2.
        SCOPED_TRACE(e.docid * 10 + e.revid);
        auto field = [&q](const char* name) -> TField& { return q.FieldByName(QString::fromLatin1(name)); };
        EXPECT_EQ(field("docid").AsInteger(), e.docid);
        EXPECT_EQ(field("revid").AsInteger(), e.revid);
        EXPECT_EQ(field("docvers").AsInteger(), e.docvers);
        EXPECT_EQ(field("revtype").AsInteger(), e.revtype);
        const QString info = field("fileinfo").AsString();
        // The date text and the size are joined by a blank and cut to 30 characters.
        if (e.hasFileInfo)
            EXPECT_EQ(info, (GetFileDateText(file) + QStringLiteral(" ") + FileSizeText(0, 1500)).left(30));
        else
            EXPECT_EQ(info, QString());
        const QString attrChange = field("attrchange").AsString();
        // The seal is recomputed from the row's own columns: the three hashes joined in this
        // order, and revision number, file info and attribute change joined and cut to 30. For
        // document 5, revision 2, the last two are empty and the text is just "2". Changing the
        // order or the cut in the writer would break the check of rows already stored.
        EXPECT_EQ(field("audithash").AsString(),
                  THistoryWriter::ComputeAuditHash(
                      field("createdate").AsDateTime(), QString::number(e.docid),
                      field("filehashmd5").AsString() + field("filehashprev").AsString() +
                          field("attrhashmd5").AsString(),
                      field("username").AsString(), (QString::number(e.revid) + info + attrChange).left(30),
                      e.revtype, true));
        q.Next();
    }
    // Back to document 5, revision 1, the row written with the overlong texts.
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("comment")).AsString(), QString(32, u'k'));
    EXPECT_EQ(q.FieldByName(QStringLiteral("attrchange")).AsString(), QString(250, u'ä'));
}

TEST_P(ProtocolOnEngine, FailuresOfProtocolAreLoggedButOfAuditRowsRaised)
{
    // Without the tables each insert fails in the engine, which brings out the two ways of
    // handling an error.
    test::dropTable(db.Connection(), QStringLiteral("history"));
    test::dropTable(db.Connection(), QStringLiteral("docaudit"));
    // A protocol entry is secondary to the work it reports, so its failure goes to the error log
    // and the caller carries on, even for an important entry.
    EXPECT_NO_THROW(writer->WriteProtocol(record, QStringLiteral("Notiz"), jtInfo, true));
    ASSERT_FALSE(ui.errorLogLines().isEmpty());
    EXPECT_TRUE(ui.errorLogLines().last().startsWith(
        QStringLiteral("Der Protokolleintrag konnte nicht erstellt werden. (, Text=Notiz), Fehler=")));
    // A revision row is evidence, so its loss must reach the caller as an EZeError that names the
    // document.
    try {
        THistoryWriter::WriteDocAuditRecord(db.Connection(), wormAuditProof, 9, adlNew, fileName, QStringLiteral("A"),
                                            {}, {}, {}, {}, 0);
        FAIL() << "a lost revision row must not pass silently";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Der Revisionseintrag konnte nicht erstellt werden. DocID=9, Fehler=")));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProtocolOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

TEST(ProtocolWriter, UnknownGuidTypeRaisesInEveryOperation)
{
    // Has no DriverID and is not opened, so the type check must come before the database is
    // touched; otherwise another error would appear.
    TFDConnection none;
    THistoryWriter writer(&none, dbcatDocument);
    EXPECT_EQ(writer.GuidType(), ftUnknown);
    TestDatabase db;
    // The three operations share one check, so the text names CreateTable for writing and deleting
    // as well.
    const QString message = QStringLiteral("THistoryWriter.CreateTable: GUID field type unknown");
    // WriteProtocol raises here too, unlike a failed insert, which it only logs.
    for (int op = 0; op < 3; ++op) {
        try {
            if (op == 0)
                writer.CreateTable(db);
            else if (op == 1)
                writer.WriteProtocol(QUuid::createUuid(), QStringLiteral("x"), jtInfo, true);
            else
                writer.DeleteProtocol(QUuid::createUuid());
            ADD_FAILURE() << "operation " << op << " did not raise";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // The type follows the driver: text for Firebird, a GUID field for SQLite.
    none.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("fb"));
    EXPECT_EQ(THistoryWriter(&none, dbcatDocument).GuidType(), ftString);
    none.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    EXPECT_EQ(THistoryWriter(&none, dbcatDocument).GuidType(), ftGuid);
}

// Two workstations write revision rows of one document at the same moment: every row is kept,
// numbered without gaps or doubles.
TEST(ProtocolWriter, ConcurrentAuditRowsOfOneDocumentAreAllKept)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Archiv.zesl"));
    {
        // The scope closes this connection before the threads open theirs.
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), file);
        c.Open();
        test::createAuditTable(c, dbdSQLite);
    }
    constexpr int kRows = 40;
    std::atomic<int> failures{0};
    // Lets one thread at a time open its connection; the writing itself is not serialized.
    std::mutex opening;
    // Holds both threads until both are connected, so that their writes overlap instead of running
    // one after the other.
    std::latch opened(2);
    auto work = [&]() {
        // One connection per thread, as two workstations would have.
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), file);
        {
            // The lock must end before the latch. Held while waiting, it would keep the other
            // thread from opening, and neither would go on.
            std::lock_guard lock(opening);
            c.Open();
        }
        opened.arrive_and_wait();
        for (int i = 0; i < kRows; ++i) {
            try {
                THistoryWriter::WriteDocAuditRecord(c, wormAuditProof, 1, adlAttrMod, file, QStringLiteral("A"), {},
                                                    {}, {}, {}, 0);
            } catch (const EZeError&) {
                // Counted instead of passed on, since an exception leaving a thread function ends
                // the program.
                ++failures;
            }
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), file);
    c.Open();
    // 80 rows with 80 as the highest number: a lost row lowers the count, and a number given twice
    // leaves the maximum below 80.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docaudit")).toInt(), 2 * kRows);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT MAX(revid) FROM docaudit")).toInt(), 2 * kRows);
}

}  // namespace
}  // namespace zv
