/*
 * Runs the TLedgeron client against a local HTTP server that plays either the wallet's RPC or the
 * web service, and checks what it sends, returns and throws. The helpers build a record as hex,
 * wrap it in a script output and place the outputs in a getrawtransaction answer, which a test
 * registers under the method's name before it calls GetDocument. The last two tests stop the
 * server first, to see when a refused connection starts the wallet program and when it is only
 * reported. Wait times and the progress window factory live outside the fixture, so a test that
 * changes them has to put the old values back.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QThread>

#include "output/blockchain/ledgeron.h"
#include "output/blockchain/wallet_ixa_core.h"
#include "output/blockchain/wallet_web_api.h"
#include "tests/output/wallet_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// 64 characters, the length that ValidTransactionID accepts. rawTx repeats it as the txid of each
// answer.
const QString kTxid = QString(64, u'e');
const QString kGuid = QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

QString recordHex(const QString& ownerDigit)
{
    // FillData does the encoding, so the reading tests decode what the program itself would write.
    // Only the owner hash varies: "1" becomes 64 ones, which later tells which of two records was
    // read. The argument must not be empty, since at(0) takes its first character.
    TBlockchainDocument record;
    record.FillData(kGuid, QString(32, u'a'), {}, {}, QString(128, u'b'), QString(64, u'c'), QString(64, ownerDigit.at(0)));
    return record.FDocDataHex;
}

QString payment() { return QStringLiteral(R"({"value":0.5,"n":0,"scriptPubKey":{"asm":"OP_DUP OP_HASH160 ab","type":"pubkeyhash"}})"); }
// The assembly text goes into the JSON unescaped, so it must not hold quotes or backslashes. n
// stays 1 even when two such outputs are listed, which leaves their order in vout as the only
// difference in position.
QString data(const QString& assembly, const QString& type = QStringLiteral("nulldata"))
{
    return QStringLiteral(R"({"value":0,"n":1,"scriptPubKey":{"asm":"%1","type":"%2"}})").arg(assembly, type);
}

// A getrawtransaction answer with the outputs.
QString rawTx(const QStringList& outputs, const QString& confirmations = QStringLiteral(R"("confirmations":3,)"))
{
    // The confirmations argument brings its own trailing comma. Passing an empty string therefore
    // removes the whole key and still leaves valid JSON, which is how a transaction outside any
    // block is played.
    return test::WalletFixture::result(
        QStringLiteral(R"({"txid":"%1",%2"time":1709733729,"blocktime":1709733700,"height":4711,"blockhash":"bh4711","vout":[%3]})")
            .arg(kTxid, confirmations, outputs.join(u',')));
}

class Ledgeron : public ::testing::Test, public test::WalletFixture {
protected:
    // The second constructor argument chooses the web service. With false the client talks to the
    // fixture's server as a wallet, with the URL, user and password given here.
    std::unique_ptr<TLedgeron> local()
    {
        return std::make_unique<TLedgeron>(nullptr, false, true, QStringLiteral("unused"), url(),
                                           QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    }
};

TEST_F(Ledgeron, TransactionIdsAndClients)
{
    // Length alone decides: 64 dashes pass although they are no hex digits, while 63 or 65 letters
    // fail.
    EXPECT_FALSE(TLedgeron::ValidTransactionID(QString(63, u'a')));
    EXPECT_TRUE(TLedgeron::ValidTransactionID(QString(64, u'-')));
    EXPECT_FALSE(TLedgeron::ValidTransactionID(QString(65, u'a')));

    // The client below gets an empty URL argument, so the address that Wallet() reports has to
    // come from this setting.
    config.BlockchainWebAPIURL = server.url(QStringLiteral("/api"));
    QObject owner;
    auto* web = new TLedgeron(&owner, true, true, QStringLiteral("K1"), QString(), QString(), QString());
    EXPECT_TRUE(web->IsWebAPI());
    EXPECT_EQ(web->Wallet().URL(), config.BlockchainWebAPIURL);
    EXPECT_FALSE(local()->IsWebAPI());
}

TEST_F(Ledgeron, ReadingTransactions)
{
    // An empty error means that GetDocument must return. loaded then says whether a record was
    // found, and ownerHash which one. A transaction without a usable data output is no error: it
    // comes back with its block data and Loaded false. Hex digits may be in lower case, as the
    // first row shows, but the OP_RETURN prefix may not.
    const struct {
        const char* name;
        QString answer;
        QString error;
        bool loaded = false;
        QString ownerHash = {};
    } cases[] = {
        {"data output after a payment", rawTx({payment(), data(QStringLiteral("OP_RETURN ") + recordHex(QStringLiteral("1")).toLower())}),
         {}, true, QString(64, u'1')},
        {"only the first data output counts",
         rawTx({data(QStringLiteral("OP_RETURN ") + recordHex(QStringLiteral("1"))), data(QStringLiteral("OP_RETURN ") + recordHex(QStringLiteral("2")))}),
         {}, true, QString(64, u'1')},
        {"data in another output type", rawTx({data(QStringLiteral("OP_RETURN ") + recordHex(QStringLiteral("1")), QStringLiteral("pubkeyhash"))}),
         {}, false},
        {"prefix in other case", rawTx({data(QStringLiteral("op_return ") + recordHex(QStringLiteral("1")))}), {}, false},
        {"no data output", rawTx({payment()}), {}, false},
        {"not yet in a block", rawTx({payment()}, QString()),
         QStringLiteral("Dokumentdaten konnten nicht aus der Blockchain geladen werden. Falsche Transaktions-ID oder "
                        "der Block wurde noch nicht bestätigt (gemined). Bitte etwas warten.")},
        {"empty answer", QString(),
         QStringLiteral("Dokumentdaten konnten nicht aus der Blockchain geladen werden. Falsche Transaktions-ID oder "
                        "der Block wurde noch nicht bestätigt (gemined). Bitte etwas warten. (empty raw tx)")},
        {"result not an object", result(QStringLiteral("\"0100\"")),
         QStringLiteral("Dokumentdaten konnten nicht aus der Blockchain geladen werden. Falsche Transaktions-ID oder "
                        "der Block wurde noch nicht bestätigt (gemined). Bitte etwas warten.")},
        {"broken record", rawTx({data(QStringLiteral("OP_RETURN 4958240009"))}),
         QStringLiteral("Daten können nicht konvertiert werden, falsche Blockchain-Datenversion.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        on(QStringLiteral("getrawtransaction"), {c.answer});
        // A new client for each row, so nothing a client remembers can pass from one answer to the
        // next.
        const auto ledgeron = local();
        TBlockchainDocument document;
        try {
            document = ledgeron->GetDocument(kTxid);
            // Reached only if nothing was thrown, so a row that expects an error fails here and
            // shows the text it was waiting for.
            EXPECT_EQ(QString(), c.error);
        } catch (const EBlockchainError& e) {
            EXPECT_EQ(e.message(), c.error);
            // Only the conversion error starts with "Daten"; the other texts start with
            // "Dokumentdaten" and must carry the help context.
            if (!c.error.startsWith(u"Daten")) {
                EXPECT_EQ(e.HelpContext(), 2718);
            }
            // After an error the document is still the default one, so the field checks below do
            // not apply.
            continue;
        }
        // The true after the txid asks the wallet for the decoded JSON form instead of bare hex.
        EXPECT_EQ(bodyOf(QStringLiteral("getrawtransaction")),
                  QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"getrawtransaction","params":[")") +
                      kTxid + QStringLiteral(R"(",true]})"));
        EXPECT_EQ(document.Loaded, c.loaded);
        EXPECT_EQ(document.FConfirms, 3);
        EXPECT_EQ(document.FHeight, 4711);
        EXPECT_EQ(document.FBlockHash, QStringLiteral("bh4711"));
        // 1709733729 seconds after the start of 1970 are 14:02:09 UTC on 6 March 2024; the
        // blocktime 1709733700 is 29 seconds earlier.
        EXPECT_EQ(document.FTimeUTC, QDateTime(QDate(2024, 3, 6), QTime(14, 2, 9), Qt::UTC));
        EXPECT_EQ(document.FBlockTimeUTC, QDateTime(QDate(2024, 3, 6), QTime(14, 1, 40), Qt::UTC));
        // Comparing two QDateTime values compares moments, so a local time for the same moment
        // would pass the checks above. The time spec has to be checked by itself.
        EXPECT_EQ(document.FTimeUTC.timeSpec(), Qt::UTC);
        EXPECT_EQ(document.FBlockTimeUTC.timeSpec(), Qt::UTC);
        if (c.loaded) {
            EXPECT_EQ(document.FGUID, kGuid);
            EXPECT_EQ(document.FOwnerHashSHA256, c.ownerHash);
        } else {
            EXPECT_EQ(document.FBCDataVersion, 0);
            EXPECT_EQ(document.FZEDataVersion, 0);
            // Even against itself a document without a record is refused, because its data version
            // is still 0.
            EXPECT_EQ(test::errorOf([&] { CompareDocuments(document, document, nullptr, false); }),
                      QStringLiteral("Unknown Blockchain data version"));
        }
    }
}

TEST_F(Ledgeron, StoringThroughTheWebServiceHasNoRetry)
{
    test::LocalHttpServer web;
    config.BlockchainWebAPIURL = web.url(QStringLiteral("/api"));
    web.route("/api", 200, R"({"txid":"7x"})", "application/json");
    TLedgeron ledgeron(nullptr, true, false, QStringLiteral("K1"), QString(), QString(), QString());
    TBlockchainDocument record;
    record.FDocDataHex = QStringLiteral("AB");
    // The txid is handed on as the service sent it; "7x" would not pass ValidTransactionID.
    EXPECT_EQ(ledgeron.StoreDocumentInfo(record), QStringLiteral("7x"));
    EXPECT_EQ(web.received().last().body, "api=post&raw=AB&account=K1");

    web.route("/api", 500, "", "application/json");
    EXPECT_THROW(ledgeron.GetDocument(kTxid), EWalletRequestError);
    // One request for the storing and one for the failed reading: the 500 answer was not followed
    // by another try.
    EXPECT_EQ(web.received().size(), 2);
}

// A progress window that brings the wallet's RPC up once the second attempt is announced.
class WalletComesUp : public BasicProgressWindow {
public:
    explicit WalletComesUp(test::LocalHttpServer& server) : m_server(server) {}
    void SetLabelBottom(const QString& text) override
    {
        BasicProgressWindow::SetLabelBottom(text);
        // The label's exact wording is the trigger. The first attempt has then met a closed port,
        // and the server opens in time for the second. If the wording changes in the program, the
        // server stays down and the test fails.
        if (text == QStringLiteral("RPC 2/10"))
            m_server.listenAgain();
    }

private:
    test::LocalHttpServer& m_server;
};

TEST_F(Ledgeron, ReadingStartsAndUnlocksAStoppedWalletOnce)
{
    test::StandInProgram program;
    setWalletSetting(QStringLiteral("strAppPath"), program.fileName());
    const auto previousTimes = SetIxaCoreWaitTimes(5'000, 1);
    // The factory's lambda uses the fixture's server, so it must be uninstalled before the fixture
    // is gone.
    const ProgressWindowFactory previousFactory = InstallProgressWindowFactory(
        [this](const ProgressWindowRequest&) { return std::make_unique<WalletComesUp>(server); });
    on(QStringLiteral("getblockcount"), {result(QStringLiteral("4711"))});
    on(QStringLiteral("getencryptionstatus"), {result(QStringLiteral("\"locked\""))});
    on(QStringLiteral("walletpassphrase"), {result(QStringLiteral("null"))});
    on(QStringLiteral("getrawtransaction"), {rawTx({data(QStringLiteral("OP_RETURN ") + recordHex(QStringLiteral("1")))})});
    // Both prompts come up inside GetDocument, so their answers have to be ready beforehand.
    ui.answerPassword(QStringLiteral("pw"));
    ui.answerInput(QStringLiteral("1"));

    server.stop();
    const auto ledgeron = local();
    const TBlockchainDocument document = ledgeron->GetDocument(kTxid);
    EXPECT_TRUE(document.Loaded);
    EXPECT_EQ(program.processes().size(), 1);
    // The block count shows that the RPC answers, then the lock state is asked, the wallet
    // unlocked, and only then the transaction read. Attempts on the closed port never reach the
    // server and are not in this list.
    EXPECT_EQ(methods(), QStringList({QStringLiteral("getblockcount"), QStringLiteral("getencryptionstatus"),
                                      QStringLiteral("walletpassphrase"), QStringLiteral("getrawtransaction")}));

    InstallProgressWindowFactory(previousFactory);
    SetIxaCoreWaitTimes(previousTimes.first, previousTimes.second);
}

TEST_F(Ledgeron, OffTheMainThreadARefusedConnectionPassesOn)
{
    test::StandInProgram program;
    // A startable program is set on purpose: the empty process list below then shows a decision,
    // not a missing path.
    setWalletSetting(QStringLiteral("strAppPath"), program.fileName());
    const auto previousTimes = SetIxaCoreWaitTimes(5'000, 1);
    server.stop();
    QString error;
    bool refused = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        TLedgeron ledgeron(nullptr, false, false, QString(), url(), QStringLiteral("u"), QStringLiteral("p"));
        // The exception has to be caught inside the thread's function, since one that leaves it
        // ends the whole process. The outcome travels out through the captured variables.
        try {
            ledgeron.GetDocument(kTxid);
        } catch (const EWalletRequestError& e) {
            refused = e.ConnectionRefused();
            error = e.message();
        }
    }));
    worker->start();
    // After wait() the thread has finished, so refused and error can be read without a lock.
    worker->wait();
    EXPECT_TRUE(refused) << error.toStdString();
    // Nothing was started or shown: the system task tries again later.
    EXPECT_TRUE(ui.progressWindows().empty());
    EXPECT_TRUE(program.processes().empty());
    SetIxaCoreWaitTimes(previousTimes.first, previousTimes.second);
}

}  // namespace
}  // namespace zv
