/*
 * Sends document proofs from an SQLite archive to a loopback HTTP server that plays the web
 * service, and checks what each call leaves behind. Two plain tests pin down the prefix rules and
 * the settings lookup; the fixture tests then follow a proof from the posted form through the
 * returned transaction id to "<prefix>:<txid>" in the row's blockchain column. The running
 * configuration, the document fee and the installed sender are shared by the whole process, so
 * whatever changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/blockchain_sender.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "output/blockchain/blockchain_proof.h"
#include "output/blockchain/custom_wallet.h"
#include "output/blockchain/wallet_ixa_core.h"
#include "tests/output/disc_support.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// 64 hex digits. The length matters: cut to 63 digits, the same id is refused and nothing is
// stored.
const QString kTxid = QStringLiteral("ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12");

TEST(BlockchainNames, PrefixesCaptionsAndTheStoreRule)
{
    EXPECT_EQ(BlockchainPrefix(bcnwIxaMainnet), QStringLiteral("ixa"));
    EXPECT_EQ(BlockchainPrefix(bcnwIxaTestnet), QStringLiteral("ixatestnet"));
    EXPECT_EQ(BlockchainApiCaption(bcnwIxaTestnet, true), QStringLiteral("Ledgeron (Testnet), Web-API"));
    EXPECT_EQ(BlockchainApiCaption(bcnwIxaMainnet, false), QStringLiteral("Ledgeron, Lokales Wallet"));
    EXPECT_EQ(test::errorOf([] { BlockchainPrefix(bcnwNone); }), QStringLiteral("Blockchain unbekannt"));
    EXPECT_EQ(test::errorOf([] { BlockchainCaption(bcnwNone); }), QStringLiteral("Blockchain unbekannt"));

    // The mainnet and testnet columns say whether a new proof for that network may replace the
    // value. A testnet proof gives way to mainnet but not to another testnet proof, and a mainnet
    // proof gives way to neither. A value without a known prefix counts as no proof: "ixatest:abc"
    // matches neither name, and "IXA:abc" fails because case counts.
    const struct {
        const char* value;
        bool mainnet;
        bool testnet;
        TBlockchainNetwork network;
    } cases[] = {
        {"", true, true, bcnwNone},
        {"error", true, true, bcnwNone},
        {"ixa:abc", false, false, bcnwIxaMainnet},
        {"ixatestnet:abc", true, false, bcnwIxaTestnet},
        {"ixatest:abc", true, true, bcnwNone},
        {"IXA:abc", true, true, bcnwNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromUtf8(c.value);
        // The first argument is the prefix of the network to be written, the second the value the
        // field holds now.
        EXPECT_EQ(CanStoreProof(QStringLiteral("ixa"), value), c.mainnet);
        EXPECT_EQ(CanStoreProof(QStringLiteral("ixatestnet"), value), c.testnet);
        EXPECT_EQ(BlockchainOfField(value), c.network);
    }
}

TEST(BlockchainSettings, ConnectionAndFee)
{
    TConfiguration config;
    // The getters read this local object from here on, so the previous configuration must be back
    // in place before the function returns.
    TConfiguration* previous = SetConfiguration(&config);
    TWalletConfiguration conf;
    conf.rpcuser = QStringLiteral("dateiuser");
    conf.rpcpassword = QStringLiteral("dateipw");
    EXPECT_EQ(GetRPCURL(true), QStringLiteral("http://127.0.0.1:41420"));
    EXPECT_EQ(GetRPCURL(false), QStringLiteral("http://127.0.0.1:41320"));
    EXPECT_EQ(GetRPCUser(conf), QStringLiteral("dateiuser"));
    EXPECT_EQ(GetRPCPassword(conf), QStringLiteral("dateipw"));
    // Once set, the values of the configuration win over those of the wallet file, although conf
    // still holds its own.
    config.BlockchainRPCURL = QStringLiteral("https://wallet.example:1");
    config.BlockchainRPCUser = QStringLiteral("u");
    config.BlockchainRPCPW = QStringLiteral("p");
    EXPECT_EQ(GetRPCURL(true), QStringLiteral("https://wallet.example:1"));
    EXPECT_EQ(GetRPCUser(conf), QStringLiteral("u"));
    EXPECT_EQ(GetRPCPassword(conf), QStringLiteral("p"));

    const int before = DocumentFee();
    // The rows build on each other, so their order matters. A setting from 1000 to 10000000, both
    // included, is taken over; any other leaves the fee as it was. So 999 keeps the 5000 of the
    // first row, and -1 keeps the 10000000 of the row before it.
    const struct {
        int setting;
        int fee;
    } fees[] = {{5000, 5000}, {999, 5000}, {10000001, 5000}, {1000, 1000}, {10000000, 10000000}, {-1, 10000000}};
    for (const auto& f : fees) {
        SCOPED_TRACE(f.setting);
        config.BlockchainDocFeeDocz = f.setting;
        ApplyDocumentFee();
        EXPECT_EQ(DocumentFee(), f.fee);
    }
    SetDocumentFee(before);
    SetConfiguration(previous);
}

// An open SQLite archive with documents and a web service on a loopback port that answers every
// post with a transaction id.
class BlockchainProof : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        // The send code finds the server only through this setting, so it has to be set before a
        // test sends anything.
        disc.place.config.BlockchainWebAPIURL = server.url(QStringLiteral("/api"));
        answerTxid(kTxid);
        m_previousFee = DocumentFee();
    }
    // Sending through the proof sender can change the process-wide fee, as the worker test shows;
    // without this the next test would start with it.
    void TearDown() override { SetDocumentFee(m_previousFee); }

    // A later call replaces the reply that SetUp installed, which is how a test makes the service
    // return a bad id.
    void answerTxid(const QString& txid)
    {
        server.route("/api", 200, QStringLiteral(R"({"txid":"%1"})").arg(txid).toUtf8(), "application/json");
    }
    TArchiveDB& archive() { return *disc.archive; }
    // Bundles the connection, the table to look in first and the dataset of the document grid. The
    // dataset is part of it because a pending edit there takes the new value instead of the table.
    TBlockchainArchive context(TDocTableSource source = dtsDocument)
    {
        return {archive().Connection(), source, &archive().QueryDoc()};
    }
    // Reads with its own SQL statement, past QueryDoc, so a value that only sits in an unsaved
    // edit does not show up. The table name goes into the text because SQL cannot bind it as a
    // parameter.
    QString fieldOf(const char* table, int docID)
    {
        return archive()
            .Connection()
            .ExecSQLScalar(QStringLiteral("SELECT blockchain FROM %1 WHERE docid=:p").arg(QLatin1String(table)), {docID})
            .toString();
    }
    void setField(const char* table, int docID, const QString& value)
    {
        // The values are given in the order in which :v and :p occur in the statement.
        archive().Connection().ExecSQL(
            QStringLiteral("UPDATE %1 SET blockchain=:v WHERE docid=:p").arg(QLatin1String(table)), {value, docID});
    }
    // The blockchain protocol entries as "<docid>|<text>|<hash>|<important>".
    QStringList protocols()
    {
        auto q = archive().CreateFDQuery();
        q->SetSQL(QStringLiteral("SELECT fkguid, protocol, hash FROM history WHERE prtcltype=:parType"));
        // Limits the result to blockchain entries, so history rows of other types cannot disturb
        // the comparisons.
        q->ParamByName(QStringLiteral("parType")).SetValue(static_cast<int>(jtBlockchain));
        q->Open();
        QStringList rows;
        // The document number is read from the first 32-bit group of the GUID in fkguid:
        // 00000007-... gives 7. Text and hash follow, each after a bar.
        for (; !q->Eof(); q->Next())
            rows << QString::number(QUuid(q->Fields(0).AsString()).data1) + u'|' + q->Fields(1).AsString() + u'|' +
                        q->Fields(2).AsString();
        return rows;
    }
    // The count covers the whole test, so a test with several sends has to compare the difference
    // before and after.
    qsizetype posts() const { return server.received().size(); }

    // The wallet program's settings of a temporary registry: none.
    QTemporaryDir registry;
    // Members are built in the order of declaration: the folder must exist before its path goes
    // into the variable, and the variable must be set before disc is built.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", registry.path()};
    test::DiscPlace disc;
    test::LocalHttpServer server;
    int m_previousFee = 0;
};

TEST_F(BlockchainProof, StoresWritesTheFieldTheProtocolAndMakesTheFileReadOnly)
{
    const QString file = disc.addDocument(7, QStringLiteral("P"), QStringLiteral("a.txt"), "Inhalt");
    const QString value = SendToBlockchain(context(), bcnwIxaTestnet, true, 7);
    EXPECT_EQ(value, QStringLiteral("ixatestnet:") + kTxid);
    EXPECT_EQ(fieldOf("document", 7), value);
    // Fatal on purpose, since last() below must not be called on an empty list.
    ASSERT_EQ(posts(), 1);
    const QUrlQuery form(QString::fromUtf8(server.received().last().body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("api")), QStringLiteral("post"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("testnet")), QStringLiteral("1"));
    EXPECT_FALSE(form.queryItemValue(QStringLiteral("raw")).isEmpty());
    // The protocol entry carries the MD5 of the file's content in upper-case hex, so it is
    // computed here from the same bytes that addDocument wrote.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash("Inhalt", QCryptographicHash::Md5).toHex().toUpper());
    // Comparing the whole list also proves that exactly one entry was written. Both placeholders
    // are filled by one arg call, so the inserted id is not searched for placeholders again.
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("7|Dokumenteninformationen in Blockchain \"ixatestnet\" "
                                                      "gespeichert, Transaktions-ID %1|%2")
                                           .arg(kTxid, md5)});
    // None of the three write bits may be left, neither for the owner nor for the group or others.
    EXPECT_FALSE(QFileInfo(file).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

TEST_F(BlockchainProof, TheFieldDecidesWhetherToStore)
{
    disc.addDocument(1, QStringLiteral("P"), QStringLiteral("a.txt"), "eins");
    const struct {
        const char* before;
        TBlockchainNetwork network;
        bool stored;
    } cases[] = {
        {"error", bcnwIxaMainnet, true},
        {"ixatestnet:alt", bcnwIxaMainnet, true},
        {"ixatestnet:alt", bcnwIxaTestnet, false},
        {"ixa:alt", bcnwIxaTestnet, false},
        {"ixa:alt", bcnwIxaMainnet, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " on " + std::to_string(c.network));
        // All rows use the same document, so the field is set anew each time; otherwise a proof
        // stored by one row would decide the next.
        setField("document", 1, QString::fromUtf8(c.before));
        const qsizetype before = posts();
        const QString value = SendToBlockchain(context(), c.network, true, 1);
        // An empty result means that nothing was stored. In these cases no post goes out either,
        // and the field keeps its earlier value.
        EXPECT_EQ(!value.isEmpty(), c.stored);
        EXPECT_EQ(posts() - before, c.stored ? 1 : 0);
        EXPECT_EQ(fieldOf("document", 1), c.stored ? value : QString::fromUtf8(c.before));
    }
}

TEST_F(BlockchainProof, AnInvalidIdWritesNothingAndAMissingDocumentRaises)
{
    disc.addDocument(1, QStringLiteral("P"), QStringLiteral("a.txt"), "eins");
    answerTxid(kTxid.left(63));
    // The bad id is noticed only in the reply. The caller gets the same empty result as for a
    // skipped document, and neither field nor protocol is touched.
    EXPECT_EQ(SendToBlockchain(context(), bcnwIxaMainnet, true, 1), QString());
    EXPECT_EQ(fieldOf("document", 1), QString());
    EXPECT_TRUE(protocols().isEmpty());
    // A document that does not exist is an error, unlike one that is merely skipped.
    EXPECT_THROW(SendToBlockchain(context(), bcnwIxaMainnet, true, 99), EDocumentNotFound);
}

TEST_F(BlockchainProof, TheTrashViewLooksInDocumentsThenInTheArchivedOnes)
{
    disc.addDocument(3, QStringLiteral("P"), QStringLiteral("c.txt"), "drei");
    // Moves the row by copying and deleting it, so that document 3 exists in docarch alone. SELECT
    // * works only because the columns of both tables match.
    archive().Connection().ExecSQL(QStringLiteral("INSERT INTO docarch SELECT * FROM document WHERE docid=3"));
    archive().Connection().ExecSQL(QStringLiteral("DELETE FROM document WHERE docid=3"));
    const QString value = SendToBlockchain(context(dtsDocTrash), bcnwIxaMainnet, true, 3);
    EXPECT_EQ(value, QStringLiteral("ixa:") + kTxid);
    EXPECT_EQ(fieldOf("docarch", 3), value);
}

TEST_F(BlockchainProof, AFieldThatCannotBeWrittenAfterPayingNamesTheTransaction)
{
    disc.addDocument(4, QStringLiteral("P"), QStringLiteral("d.txt"), "vier");
    // The trigger fires on updates of the blockchain column alone, so everything up to the reply
    // of the service succeeds and just the final write fails. By then the transaction exists, and
    // the message must carry its id because the field does not.
    archive().Connection().ExecSQL(QStringLiteral(
        "CREATE TRIGGER locked BEFORE UPDATE OF blockchain ON document BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    const QString error = test::errorOf([&] { SendToBlockchain(context(), bcnwIxaMainnet, true, 4); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Blockchain-Transaktion ixa:%1 für Dokument 4 gespeichert, "
                                                "Datenfeld konnte nicht geschrieben werden: ")
                                     .arg(kTxid)))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("gesperrt"))) << error.toStdString();
    // The complete message also goes to the error log, so the id remains on record after the
    // exception has been handled.
    EXPECT_TRUE(disc.place.ui.errorLogLines().join(u'\n').contains(error)) << error.toStdString();
}

TEST_F(BlockchainProof, TheFieldWriterUsesThePendingEditThenTheOtherTable)
{
    disc.addDocument(5, QStringLiteral("P"), QStringLiteral("e.txt"), "fünf");
    disc.addDocument(6, QStringLiteral("P"), QStringLiteral("f.txt"), "sechs");
    archive().Connection().ExecSQL(QStringLiteral("INSERT INTO docarch SELECT * FROM document WHERE docid=6"));
    archive().Connection().ExecSQL(QStringLiteral("DELETE FROM document WHERE docid=6"));

    // Nothing for an empty value without clearing.
    StoreTransactionField(context(), 5, QString(), false);
    StoreTransactionField(context(), 5, QStringLiteral("ixa:x"), false);
    EXPECT_EQ(fieldOf("document", 5), QStringLiteral("ixa:x"));
    // With the last argument true the field is cleared and the passed value ignored.
    StoreTransactionField(context(), 5, QStringLiteral("egal"), true);
    EXPECT_EQ(fieldOf("document", 5), QString());
    // Document 6 is not in the table of the context, so the write falls through to docarch.
    StoreTransactionField(context(), 6, QStringLiteral("ixa:y"), false);
    EXPECT_EQ(fieldOf("docarch", 6), QStringLiteral("ixa:y"));
    // Exactly one row has to be changed. Starting from the trash view the writer does not reach
    // document 6 and raises instead of losing the id silently.
    EXPECT_EQ(test::errorOf([&] { StoreTransactionField(context(dtsDocTrash), 6, QStringLiteral("ixa:z"), false); }),
              QStringLiteral("Fehler beim Speichern der Transaktions-ID im Archiv, betroffene Datensätze <> 1."));

    TFDQuery& grid = archive().QueryDoc();
    grid.Open(QStringLiteral("SELECT * FROM document WHERE docid=5"));
    grid.Edit();
    // While the grid is editing this row the value goes into the edit buffer. The table still
    // holds the cleared value until the edit is posted, as the two checks below show.
    StoreTransactionField(context(), 5, QStringLiteral("ixa:grid"), false);
    EXPECT_EQ(grid.FieldByName(QStringLiteral("blockchain")).AsString(), QStringLiteral("ixa:grid"));
    EXPECT_EQ(fieldOf("document", 5), QString());
    grid.Cancel();
}

// The task's call through the installed sender reads the task's snapshot of the settings: the
// running configuration changed afterwards (another web service, another fee) is not used.
TEST_F(BlockchainProof, TheWorkerStoresOnItsOwnConnectionWithItsSnapshot)
{
    disc.addDocument(8, QStringLiteral("P"), QStringLiteral("g.txt"), "acht");
    TFDQuery& grid = archive().QueryDoc();
    grid.Open(QStringLiteral("SELECT * FROM document"));
    disc.place.config.BlockchainDocFeeDocz = 2000;
    const TConfigurationSnapshot snapshot = disc.place.config.Snapshot();
    disc.place.config.BlockchainWebAPIURL = server.url(QStringLiteral("/other"));
    disc.place.config.BlockchainDocFeeDocz = 3000;
    // Installing returns the sender that was active, so an empty one is installed first just to
    // get hold of it.
    const TBlockchainSender previous = InstallBlockchainSender({});
    InstallBlockchainProofSender();
    TFDConnection own;
    // The settings are copied here, but the connection is opened, used and closed inside the
    // worker.
    own.CopyFrom(archive().Connection());
    QString value;
    QString error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception must not leave the thread function, as that would end the program, so its
        // text is handed to the test instead.
        try {
            own.Open();
            value = SendToBlockchain(bcnwIxaMainnet, true, 8, own, *snapshot);
            own.Close();
        } catch (const std::exception& e) {
            error = ErrorMessageOf(e);
        }
    }));
    worker->start();
    // Keeps this thread's event loop going while the worker runs; a bare wait() would stall
    // whatever depends on it.
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Joins the thread before value and error are read and before the QThread object is destroyed.
    worker->wait();
    InstallBlockchainSender(previous);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(value, QStringLiteral("ixa:") + kTxid);
    EXPECT_EQ(DocumentFee(), 2000);
    // The worker stored through its own connection and left the open grid out of edit mode.
    EXPECT_EQ(grid.State(), dsBrowse);
    EXPECT_EQ(fieldOf("document", 8), value);
    EXPECT_EQ(protocols().size(), 1);
}

TEST_F(BlockchainProof, TheMacroCommandReadsItsParameters)
{
    disc.addDocument(9, QStringLiteral("P"), QStringLiteral("h.txt"), "neun");
    // The parameters arrive as text in the order network, web service flag, document number; "2"
    // selects the testnet.
    EXPECT_EQ(StoreHashesOnBlockchainCommand(archive(), {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("9")}),
              QStringLiteral("ixatestnet:") + kTxid);
    EXPECT_EQ(test::errorOf([&] {
                  StoreHashesOnBlockchainCommand(archive(), {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("9")});
              }),
              QStringLiteral("'x' ist kein gültiger Integerwert"));
    // These convert to numbers but name no network, so they fail later than "x" does and with the
    // text for an unknown network.
    for (const char* network : {"0", "3", "-1"}) {
        SCOPED_TRACE(network);
        EXPECT_EQ(test::errorOf([&] {
                      StoreHashesOnBlockchainCommand(archive(), {QString::fromLatin1(network), QStringLiteral("1"),
                                                                 QStringLiteral("9")});
                  }),
                  QStringLiteral("Blockchain unbekannt"));
    }
    // The proof of the first call is still there after all the refused ones.
    EXPECT_EQ(fieldOf("document", 9), QStringLiteral("ixatestnet:") + kTxid);
}

}  // namespace
}  // namespace zv
