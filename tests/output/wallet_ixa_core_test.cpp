#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "foundation/exceptions.h"
#include "output/blockchain/blockchain_document.h"
#include "output/blockchain/wallet_ixa_core.h"
#include "tests/output/wallet_support.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

struct Output {
    const char* txid;
    const char* amount;  // as the wallet writes it
    int confirmations = 10;
    bool spendable = true;
};

QString unspent(const QList<Output>& outputs)
{
    QStringList entries;
    int vout = 0;
    for (const Output& o : outputs)
        entries << QStringLiteral(R"({"txid":"%1","vout":%2,"amount":%3,"confirmations":%4,"spendable":%5})")
                       .arg(QLatin1String(o.txid))
                       .arg(vout++)
                       .arg(QLatin1String(o.amount))
                       .arg(o.confirmations)
                       .arg(o.spendable ? QStringLiteral("true") : QStringLiteral("false"));
    return test::WalletFixture::result(u'[' + entries.join(u',') + u']');
}

class WalletIxaCore : public ::testing::Test, public test::WalletFixture {
protected:
    // A wallet whose transaction steps after the choice of input all succeed.
    void scriptTransaction(const QList<Output>& outputs)
    {
        on(QStringLiteral("listunspent"), {unspent(outputs)});
        on(QStringLiteral("getrawchangeaddress"), {result(QStringLiteral("\"yChangeAddr\""))});
        on(QStringLiteral("createrawtransaction"), {result(QStringLiteral("\"0200unsigned\""))});
        on(QStringLiteral("signrawtransaction"), {result(QStringLiteral(R"({"hex":"0200signed","complete":true})"))});
        on(QStringLiteral("sendrawtransaction"), {result(QStringLiteral("\"%1\"").arg(QString(64, u'c')))});
    }

    TWalletIxaCore wallet() { return TWalletIxaCore(url(), QString::fromLatin1(kUser), QString::fromLatin1(kPassword)); }

    // The params of the createrawtransaction request.
    QJsonArray createParams() const
    {
        return QJsonDocument::fromJson(bodyOf(QStringLiteral("createrawtransaction")).toUtf8())
            .object()
            .value(QStringLiteral("params"))
            .toArray();
    }
    QString chosenTxid() const
    {
        return createParams().at(0).toArray().at(0).toObject().value(QStringLiteral("txid")).toString();
    }
};

TEST_F(WalletIxaCore, RequestsOfADataTransactionByteForByte)
{
    scriptTransaction({{"a1", "0.20000000"}});
    TBlockchainDocument record;
    record.FDocDataHex = QStringLiteral("4958240002000300001234");
    TWalletIxaCore client = wallet();
    EXPECT_EQ(client.SendDocumentData(record), QString(64, u'c'));
    EXPECT_EQ(bodies(),
              QStringList({QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"listunspent"})"),
                           QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"getrawchangeaddress"})"),
                           QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"createrawtransaction",)"
                                          R"("params":[[{"txid":"a1","vout":0}],{"yChangeAddr":0.10000000, )"
                                          R"("data":"4958240002000300001234"}]})"),
                           QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"signrawtransaction",)"
                                          R"("params":["0200unsigned"]})"),
                           QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"sendrawtransaction",)"
                                          R"("params":["0200signed"]})")}));
    // The wallet challenged for its credentials, and every request recorded carried them.
    EXPECT_GE(server.challenges(), 1);
    for (const auto& request : server.received())
        EXPECT_EQ(request.header("Authorization"), "Basic " + QByteArray("zeuser:geheim").toBase64());
}

TEST_F(WalletIxaCore, InputChoiceByPolicy)
{
    struct Case {
        const char* name;
        int policy;
        QList<Output> outputs;
        const char* chosen;  // null: none qualifies
    };
    const Case cases[] = {
        {"last qualifying", 0, {{"a", "1.0"}, {"b", "2.0"}, {"c", "56.0"}}, "b"},
        {"55 coins qualify", 0, {{"a", "1.0"}, {"b", "55.0"}}, "b"},
        {"55.00000001 do not", 0, {{"a", "1.0"}, {"b", "55.00000001"}}, "a"},
        {"below the fee", 0, {{"a", "1.0"}, {"b", "0.09999999"}}, "a"},
        {"exactly the fee", 0, {{"a", "1.0"}, {"b", "0.1"}}, "b"},
        {"too few confirmations", 0, {{"a", "1.0"}, {"b", "2.0", 5}}, "a"},
        {"not spendable", 0, {{"a", "1.0"}, {"b", "2.0", 10, false}}, "a"},
        {"smallest", 1, {{"a", "3.0"}, {"b", "0.5"}, {"c", "2.0"}}, "b"},
        {"smallest, first of equal amounts", 1, {{"a", "3.0"}, {"b", "0.5"}, {"c", "0.5"}}, "b"},
        {"most confirmations", 2, {{"a", "1.0", 7}, {"b", "1.0", 90}, {"c", "1.0", 12}}, "b"},
        {"most confirmations, first on ties", 2, {{"a", "1.0", 6}, {"b", "1.0", 9}, {"c", "1.0", 9}}, "b"},
        {"six confirmations are enough", 2, {{"a", "1.0", 6}}, "a"},
        {"unknown policy", 3, {{"a", "1.0"}}, nullptr},
        {"nothing qualifies", 1, {{"a", "1.0", 5}, {"b", "60"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.BlockchainInputSelect = c.policy;
        scriptTransaction(c.outputs);
        const qsizetype before = server.received().size();
        TWalletIxaCore client = wallet();
        const QString error = test::errorOf([&] { client.CreateDataTransaction(QStringLiteral("AB"), 10'000'000, 6); });
        if (!c.chosen) {
            EXPECT_EQ(error, QStringLiteral("Kein passendes Guthaben (Input) gefunden. Mindestens ein Input mit einem "
                                            "Guthaben zwischen 0,10000000 und 55 Coins sowie 6 Bestätigung(en) nötig."));
            EXPECT_EQ(server.received().size(), before + 1);
            continue;
        }
        EXPECT_EQ(error, QString());
        const qsizetype chosenIndex =
            std::find_if(c.outputs.begin(), c.outputs.end(),
                         [&](const Output& o) { return qstrcmp(o.txid, c.chosen) == 0; }) -
            c.outputs.begin();
        const QJsonObject input = createParams().at(0).toArray().at(0).toObject();
        EXPECT_EQ(input.value(QStringLiteral("txid")).toString(), QString::fromLatin1(c.chosen));
        EXPECT_EQ(input.value(QStringLiteral("vout")).toInt(), chosenIndex);
    }
}

TEST_F(WalletIxaCore, ChangeAboveAHundredthOfTheFee)
{
    const struct {
        const char* amount;
        QString outputs;  // the second params member before "data"
    } cases[] = {
        {"0.10100000", QString()},
        {"0.10100001", QStringLiteral("{\"yChangeAddr\":0.00100001, ")},
        {"55", QStringLiteral("{\"yChangeAddr\":54.90000000, ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        scriptTransaction({{"a", c.amount}});
        const qsizetype before = methods().count(QStringLiteral("getrawchangeaddress"));
        TWalletIxaCore client = wallet();
        client.CreateDataTransaction(QStringLiteral("AB"), 10'000'000, 6);
        const QString body = bodyOf(QStringLiteral("createrawtransaction"));
        EXPECT_TRUE(body.endsWith(QStringLiteral("}],{") + (c.outputs.isEmpty() ? QString() : c.outputs.mid(1)) +
                                  QStringLiteral("\"data\":\"AB\"}]}")))
            << body.toStdString();
        EXPECT_EQ(methods().count(QStringLiteral("getrawchangeaddress")) - before, c.outputs.isEmpty() ? 0 : 1);
    }
}

TEST_F(WalletIxaCore, BadAnswers)
{
    struct Case {
        const char* name;
        QString unspentAnswer;
        QString signAnswer;
        QString error;
    };
    const QString good = unspent({{"a", "1.0"}});
    const QString signedOk = result(QStringLiteral(R"({"hex":"0200signed","complete":true})"));
    const Case cases[] = {
        {"listunspent not JSON", QStringLiteral("<html>Fehler</html>"), signedOk,
         QStringLiteral("Keine Daten von Wallet-Software erhalten.")},
        {"no result", QStringLiteral(R"({"error":null})"), signedOk,
         QStringLiteral("Das JSON-Element \"result\" fehlt oder hat nicht den erwarteten Typ.")},
        {"amount as text", result(QStringLiteral(R"([{"txid":"a","vout":0,"amount":"1.0","confirmations":9,"spendable":true}])")),
         signedOk, QStringLiteral("Das JSON-Element \"amount\" fehlt oder hat nicht den erwarteten Typ.")},
        {"signing incomplete", good, result(QStringLiteral(R"({"hex":"0200half","complete":false})")),
         QStringLiteral("Signierung konnte nicht abgeschlossen werden.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptTransaction({});
        on(QStringLiteral("listunspent"), {c.unspentAnswer});
        on(QStringLiteral("signrawtransaction"), {c.signAnswer});
        TWalletIxaCore client = wallet();
        EXPECT_EQ(test::errorOf([&] { client.CreateDataTransaction(QStringLiteral("AB"), 10'000'000, 6); }), c.error);
    }
    // The help page of the missing input.
    on(QStringLiteral("listunspent"), {unspent({})});
    TWalletIxaCore client = wallet();
    try {
        client.CreateDataTransaction(QStringLiteral("AB"), 10'000'000, 6);
        ADD_FAILURE() << "no error";
    } catch (const EBlockchainError& e) {
        EXPECT_EQ(e.HelpContext(), 2719);
    }
}

TEST_F(WalletIxaCore, UnlockAsksOnlyALockedWallet)
{
    on(QStringLiteral("getencryptionstatus"), {result(QStringLiteral("\"unlocked\""))});
    TWalletIxaCore client = wallet();
    EXPECT_TRUE(client.UnlockIxaCore());
    EXPECT_TRUE(ui.passwordPrompts().empty());
    EXPECT_TRUE(ui.inputRequests().empty());

    const QString passphrase = QStringLiteral("sa\"g \\ es");
    on(QStringLiteral("getencryptionstatus"), {result(QStringLiteral("\"locked\""))});
    on(QStringLiteral("walletpassphrase"), {result(QStringLiteral("null"))});
    ui.answerPassword(passphrase);
    ui.answerInput(QStringLiteral("2,5"));
    EXPECT_FALSE(client.UnlockIxaCore());
    ASSERT_EQ(ui.passwordPrompts().size(), 1u);
    EXPECT_EQ(ui.passwordPrompts().at(0), std::make_pair(QStringLiteral("Wallet entschlüsseln"), QStringLiteral("Wallet-Passphrase")));
    ASSERT_EQ(ui.inputRequests().size(), 1u);
    EXPECT_EQ(ui.inputRequests().at(0).prompt, QStringLiteral("Entsperrungsdauer (min)"));
    EXPECT_EQ(ui.inputRequests().at(0).text, QStringLiteral("1"));
    QJsonParseError parseError;
    const QJsonDocument sent = QJsonDocument::fromJson(bodyOf(QStringLiteral("walletpassphrase")).toUtf8(), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError);
    EXPECT_EQ(sent.object().value(QStringLiteral("params")).toArray(), QJsonArray({passphrase, 150}));
    for (const QString& line : ui.errorLogLines())
        EXPECT_FALSE(line.contains(passphrase));

    // The wallet refuses the passphrase: its message is shown, the passphrase nowhere.
    onAnswers(QStringLiteral("walletpassphrase"),
              {status(500, R"({"result":null,"error":{"code":-14,"message":"Falsche Passphrase"},"id":"CvuXmrquxp"})")});
    ui.answerPassword(passphrase);
    ui.answerInput(QStringLiteral("1"));
    const QString refused = test::errorOf([&] { client.UnlockIxaCore(); });
    EXPECT_TRUE(refused.endsWith(QStringLiteral("\nFalsche Passphrase"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(passphrase));
    for (const QString& line : ui.errorLogLines())
        EXPECT_FALSE(line.contains(passphrase));

    ui.answerPassword(QString());
    EXPECT_THROW(client.UnlockIxaCore(), EUserCancel);
}

TEST_F(WalletIxaCore, RetryAfterAServerErrorUnlocksAndRunsOnceMore)
{
    scriptTransaction({{"a1", "0.2"}});
    onAnswers(QStringLiteral("listunspent"), {status(500), status(200, unspent({{"a1", "0.2"}}).toUtf8())});
    on(QStringLiteral("getencryptionstatus"), {result(QStringLiteral("\"unencrypted\""))});
    TBlockchainDocument record;
    record.FDocDataHex = QStringLiteral("AB");
    TWalletIxaCore client = wallet();
    EXPECT_EQ(client.SendDocumentData(record), QString(64, u'c'));
    EXPECT_EQ(methods().mid(0, 3), QStringList({QStringLiteral("listunspent"), QStringLiteral("getencryptionstatus"),
                                                QStringLiteral("listunspent")}));

    // A second failure passes on; so does any other error status at once.
    onAnswers(QStringLiteral("listunspent"), {status(500)});
    const qsizetype before = server.received().size();
    try {
        client.SendDocumentData(record);
        ADD_FAILURE() << "no error";
    } catch (const EWalletRequestError& e) {
        EXPECT_TRUE(e.ServerError500());
    }
    EXPECT_EQ(server.received().size(), before + 3);
    onAnswers(QStringLiteral("listunspent"), {status(404)});
    EXPECT_THROW(client.SendDocumentData(record), EWalletRequestError);
    EXPECT_EQ(server.received().size(), before + 4);
}

TEST_F(WalletIxaCore, PlainHttpOnlyOnThisComputer)
{
    const QString https = QStringLiteral("\" muss https verwenden, wenn sie nicht auf diesem Computer liegt.");
    const struct {
        const char* address;
        QString error;
    } refused[] = {
        {"http://192.0.2.7:41320/", QStringLiteral("Die Wallet-Adresse \"http://192.0.2.7:41320/") + https},
        {"http://wallet.example.org:41320/", QStringLiteral("Die Wallet-Adresse \"http://wallet.example.org:41320/") + https},
        {"http://zeuser:geheim@192.0.2.7:41320/", QStringLiteral("Die Wallet-Adresse \"http://192.0.2.7:41320/") + https},
        {"", QStringLiteral("Die Adresse \"\" ist ungültig.")},
        {"192.0.2.7:41320", QStringLiteral("Die Adresse \"192.0.2.7:41320\" ist ungültig.")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.address);
        TWalletIxaCore client(QString::fromLatin1(c.address), QStringLiteral("u"), QStringLiteral("p"));
        EXPECT_EQ(test::errorOf([&] { client.Post(TWalletIxaCore::RpcRequest(QStringLiteral("getinfo"))); }), c.error);
    }
    EXPECT_TRUE(server.received().isEmpty());
    on(QStringLiteral("getinfo"), {result(QStringLiteral("{}"))});
    for (const QString& loopback : {url(), url().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))}) {
        TWalletIxaCore client(loopback, QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        EXPECT_EQ(test::errorOf([&] { client.Post(TWalletIxaCore::RpcRequest(QStringLiteral("getinfo"))); }), QString());
    }
    // IPv6 loopback is allowed too (the fixture listens on IPv4, so the connection is refused).
    TWalletIxaCore ipv6(url().replace(QStringLiteral("127.0.0.1"), QStringLiteral("[::1]")), QString::fromLatin1(kUser),
                        QString::fromLatin1(kPassword));
    EXPECT_THROW(ipv6.Post(TWalletIxaCore::RpcRequest(QStringLiteral("getinfo"))), EWalletRequestError);
}

TEST_F(WalletIxaCore, ASilentWalletTimesOutAndIsNotRetried)
{
    const test::ShortRequestTimeout shortLimit(300);
    server.hold(true);
    TBlockchainDocument record;
    record.FDocDataHex = QStringLiteral("AB");
    TWalletIxaCore client = wallet();
    try {
        client.SendDocumentData(record);
        ADD_FAILURE() << "no error";
    } catch (const EWalletRequestError& e) {
        EXPECT_TRUE(e.TimedOut());
        EXPECT_FALSE(e.ConnectionRefused());
        EXPECT_FALSE(e.ServerError500());
    }
    EXPECT_EQ(methods(), QStringList({QStringLiteral("listunspent")}));
    QStringList lines;
    EXPECT_EQ(test::errorOf([&] { client.GetInfo(lines); }),
              QStringLiteral("Die Adresse \"") + url() + QStringLiteral("\" hat nicht innerhalb von 1 Sekunden geantwortet."));
}

TEST_F(WalletIxaCore, AnswersWithoutTheResultRaise)
{
    on(QStringLiteral("getblockcount"), {result(QStringLiteral("\"viele\""))});
    TWalletIxaCore client = wallet();
    QStringList listing;
    EXPECT_EQ(test::errorOf([&] { client.GetSpecialTxes(2, listing); }),
              QStringLiteral("Das JSON-Element \"result\" fehlt oder hat nicht den erwarteten Typ."));
    EXPECT_EQ(methods().count(QStringLiteral("getblockhash")), 0);

    scriptTransaction({{"a1", "0.2"}});
    for (const QString& sent : {result(QStringLiteral("null")), QStringLiteral("<html>busy</html>")}) {
        on(QStringLiteral("sendrawtransaction"), {sent});
        EXPECT_EQ(test::errorOf([&] { client.CreateDataTransaction(QStringLiteral("AB"), 10'000'000, 6); }),
                  QStringLiteral("Das JSON-Element \"result\" fehlt oder hat nicht den erwarteten Typ."));
    }
}

TEST_F(WalletIxaCore, InfoAndSpecialTransactions)
{
    on(QStringLiteral("getinfo"),
       {QStringLiteral(R"({"id":"CvuXmrquxp","result":{"version":170003,"blocks":1200,"net":{"zz":"}","aa":[{"b":2}]},)"
                       R"( "testnet" : true,"errors":"\"x\"","balance":1.5},"error":null})")});
    TWalletIxaCore client = wallet();
    QStringList lines{QStringLiteral("blocks=alt"), QStringLiteral("eigene=1")};
    client.GetInfo(lines);
    // In the wallet's order; a nested object's members are no lines of their own.
    EXPECT_EQ(lines, QStringList({QStringLiteral("blocks=1200"), QStringLiteral("eigene=1"), QStringLiteral("version=170003"),
                                  QStringLiteral(R"(net={"aa":[{"b":2}],"zz":"}"})"), QStringLiteral("testnet=true"),
                                  QStringLiteral(R"(errors="\"x\"")"), QStringLiteral("balance=1.5")}));
    EXPECT_EQ(bodyOf(QStringLiteral("getinfo")),
              QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"getinfo","params":[]})"));

    on(QStringLiteral("getblockcount"), {result(QStringLiteral("101"))});
    on(QStringLiteral("getblockhash"), {result(QStringLiteral("\"h101\"")), result(QStringLiteral("\"h100\"")),
                                        result(QStringLiteral("\"h99\""))});
    on(QStringLiteral("getspecialtxes"),
       {result(QStringLiteral(R"([{"type":5},{"type":6,"qcTx":{"commitment":{"llmqType":1,"signersCount":7,"validMembersCount":9}}}])")),
        result(QStringLiteral(R"([{"type":1},{"type":5}])")), result(QStringLiteral(R"([{"type":2}])"))});
    QStringList listing;
    client.GetSpecialTxes(2, listing);
    EXPECT_EQ(listing, QStringList({QString(), QStringLiteral("Block 101 - h101"),
                                    QStringLiteral("Type 6 qcTx, llmqType=1, signersCount=7, validMembersCount=9"),
                                    QString(), QStringLiteral("Block 99 - h99"), QStringLiteral("Type 2 ProUpServTx")}));
    EXPECT_EQ(bodyOf(QStringLiteral("getblockcount")),
              QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"getblockcount"})"));
    EXPECT_EQ(bodyOf(QStringLiteral("getspecialtxes")),
              QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"getspecialtxes","params":["h99",-1,20,0,2]})"));
}

TEST(WalletJson, MemberText)
{
    const QString missing = QStringLiteral("Das JSON-Element \"result\" fehlt oder hat nicht den erwarteten Typ.");
    const struct {
        const char* answer;
        QString text;
        QString error;
    } cases[] = {
        {"<html>busy</html>", {}, {}},
        {R"({"error":null})", {}, missing},
        {R"({"result":"a\"b"})", QStringLiteral("a\"b"), {}},
        {R"({"result":1.5})", QStringLiteral("1.5"), {}},
        {R"({"result":null})", {}, {}},
        {R"({"result":{"b":[1,true],"a":"x"}})", QStringLiteral(R"({"a":"x","b":[1,true]})"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(test::errorOf([&] { text = TCustomWallet::JsonResultText(QString::fromUtf8(c.answer)); }), c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(text, c.text);
        }
    }
}

class IxaCoreStart : public WalletIxaCore {
protected:
    void SetUp() override
    {
        m_previousTimes = SetIxaCoreWaitTimes(5'000, 1);
        EXPECT_EQ(m_previousTimes, std::make_pair(60'000, 2'000));
        setWalletSetting(QStringLiteral("strAppPath"), program.fileName());
    }
    void TearDown() override { SetIxaCoreWaitTimes(m_previousTimes.first, m_previousTimes.second); }

    test::StandInProgram program;
    std::pair<int, int> m_previousTimes;
};

TEST_F(IxaCoreStart, TenRpcAttemptsThenGivesUp)
{
    onAnswers(QStringLiteral("getblockcount"), {status(500)});
    TWalletIxaCore client = wallet();
    EXPECT_FALSE(client.StartIxaCore(true));
    EXPECT_EQ(program.processes().size(), 1);
    EXPECT_EQ(methods().count(QStringLiteral("getblockcount")), 10);
    EXPECT_EQ(bodyOf(QStringLiteral("getblockcount")),
              QStringLiteral(R"({"jsonrpc":"1.0","id":"CvuXmrquxp","method":"getblockcount","params":[]})"));
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *ui.progressWindows().at(0);
    EXPECT_EQ(progress.request.topText, QStringLiteral("Warte auf Ixa Core..."));
    EXPECT_EQ(progress.request.maximum, 12);
    EXPECT_TRUE(progress.request.showNow);
    EXPECT_EQ(progress.bottomLabels.first(), program.fileName());
    EXPECT_EQ(progress.bottomLabels.last(), QStringLiteral("RPC 10/10"));
    EXPECT_EQ(progress.positions.back(), 12);
    EXPECT_TRUE(progress.cancelEnabled);  // disabled at first, enabled for the RPC attempts
    EXPECT_TRUE(progress.closed || ui.progressWindows().at(0).use_count() == 1);

    // Running already: nothing is started or asked.
    EXPECT_TRUE(client.StartIxaCore(true));
    EXPECT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_EQ(program.processes().size(), 1);
}

TEST_F(IxaCoreStart, CancelEndsTheWait)
{
    onAnswers(QStringLiteral("getblockcount"), {status(500)});
    ui.cancelProgressAtCheck(3);
    TWalletIxaCore client = wallet();
    EXPECT_FALSE(client.StartIxaCore(true));
    EXPECT_EQ(methods().count(QStringLiteral("getblockcount")), 2);
}

TEST_F(IxaCoreStart, AnAnswerEndsTheWaitAndAMissingProgramStartsNothing)
{
    on(QStringLiteral("getblockcount"), {result(QStringLiteral("12"))});
    TWalletIxaCore client = wallet();
    EXPECT_TRUE(client.StartIxaCore(true));
    EXPECT_EQ(methods().count(QStringLiteral("getblockcount")), 1);

    setWalletSetting(QStringLiteral("strAppPath"), dir.filePath(QStringLiteral("fehlt")));
    EXPECT_FALSE(client.StartIxaCore(true));
    EXPECT_EQ(ui.progressWindows().size(), 1u);
}

class WalletConfiguration : public ::testing::Test, public test::WalletFixture {
protected:
    QString confText() const
    {
        QFile file(dir.filePath(QStringLiteral("data/ixa.conf")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void writeConf(const QByteArray& text)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QFile file(dir.filePath(QStringLiteral("data/ixa.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(WalletConfiguration, LoadAndSaveKeepOtherLinesAndTheFirstBackup)
{
    TWalletConfiguration conf;
    conf.rpcuser = QStringLiteral("x");
    conf.SaveConf();  // no data folder set: nothing happens
    EXPECT_EQ(TWalletConfiguration::ConfFileName(), QString());

    setWalletSetting(QStringLiteral("strDataDir"), dir.filePath(QStringLiteral("data")));
    conf.SaveConf();  // the folder does not exist
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data"))));

    const QByteArray original = "# Ixa\r\ntestnet=1\r\nrpcuser=alt\r\nrpcpassword=altpw\r\n";
    writeConf(original);
    conf.LoadConf();
    EXPECT_EQ(conf.rpcuser, QStringLiteral("alt"));
    EXPECT_EQ(conf.rpcpassword, QStringLiteral("altpw"));
    EXPECT_EQ(conf.rpcallowip, QString());

    conf.rpcuser = QStringLiteral("zeuser");
    conf.rpcpassword = QStringLiteral("neu");
    conf.rpcallowip = QStringLiteral("127.0.0.1");
    conf.SaveConf();
    EXPECT_EQ(confText(), QStringLiteral("# Ixa\r\ntestnet=1\r\nrpcuser=zeuser\r\nrpcpassword=neu\r\n"
                                         "rpcallowip=127.0.0.1\r\nserver=1\r\n"));
    conf.rpcpassword.clear();
    conf.SaveConf();
    EXPECT_EQ(confText(), QStringLiteral("# Ixa\r\ntestnet=1\r\nrpcuser=zeuser\r\nrpcallowip=127.0.0.1\r\nserver=1\r\n"));
    QFile backup(dir.filePath(QStringLiteral("data/ixa.conf-zesik")));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), original);

    TWalletConfiguration loaded;
    loaded.LoadConf();
    EXPECT_EQ(loaded.rpcuser, QStringLiteral("zeuser"));
    EXPECT_EQ(loaded.rpcpassword, QString());
}

TEST_F(WalletConfiguration, OtherLinesKeepTheirEncodingAndMixedLineEndsSplit)
{
    setWalletSetting(QStringLiteral("strDataDir"), dir.filePath(QStringLiteral("data")));
    // Windows-1252, and one line ending in LF only among CR LF lines.
    writeConf("# M\xfcller\r\nrpcpassword=Passw\xf6rt\nrpcuser=alt\r\n");
    TWalletConfiguration conf;
    conf.LoadConf();
    EXPECT_EQ(conf.rpcpassword, QStringLiteral("Passwört"));
    EXPECT_EQ(conf.rpcuser, QStringLiteral("alt"));
    conf.rpcuser = QStringLiteral("neu");
    conf.SaveConf();
    QFile file(dir.filePath(QStringLiteral("data/ixa.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("# M\xfcller\r\nrpcpassword=Passw\xf6rt\r\nrpcuser=neu\r\nserver=1\r\n"));
}

TEST_F(WalletConfiguration, NewFileAndUnwritableFile)
{
    setWalletSetting(QStringLiteral("strDataDir"), dir.filePath(QStringLiteral("data")));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    TWalletConfiguration conf;
    conf.LoadConf();
    EXPECT_EQ(conf.rpcallowip, QStringLiteral("127.0.0.1"));
    conf.rpcuser = QStringLiteral("u");
    conf.SaveConf();
    EXPECT_EQ(confText(), QStringLiteral("rpcuser=u\nrpcallowip=127.0.0.1\nserver=1\n"));
    // It holds the RPC password: for its owner only.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("data/ixa.conf"))) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/ixa.conf-zesik"))));
    conf.SaveConf();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/ixa.conf-zesik"))));

    QFile::setPermissions(dir.filePath(QStringLiteral("data")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    conf.rpcuser = QStringLiteral("v");
    const QString fileName = dir.filePath(QStringLiteral("data/ixa.conf"));
    QString error;
    test::runWithFilePermissions([&] { error = test::errorOf([&] { conf.SaveConf(); }); });
    EXPECT_EQ(error,
              QStringLiteral("Die Datei \"") + fileName + QStringLiteral("\" konnte nicht geschrieben werden."));
    QFile::setPermissions(dir.filePath(QStringLiteral("data")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(confText(), QStringLiteral("rpcuser=u\nrpcallowip=127.0.0.1\nserver=1\n"));
}

}  // namespace
}  // namespace zv
