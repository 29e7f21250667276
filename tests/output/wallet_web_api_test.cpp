#include <gtest/gtest.h>

#include "foundation/res_text.h"
#include "output/blockchain/blockchain_document.h"
#include "output/blockchain/wallet_web_api.h"
#include "tests/support/error_message.h"
#include "tests/output/wallet_support.h"
#include "tests/support/local_http_server.h"

namespace zv {
namespace {

class WalletWebAPI : public ::testing::Test {
protected:
    QString url() const { return server.url(QStringLiteral("/api")); }
    void answer(const QByteArray& body) { server.route("/api", 200, body, "application/json"); }
    QByteArray lastBody() const { return server.received().isEmpty() ? QByteArray() : server.received().last().body; }

    TBlockchainDocument record() const
    {
        TBlockchainDocument r;
        r.FDocDataHex = QStringLiteral("49582400020003ABCD");
        return r;
    }

    test::LocalHttpServer server;
};

TEST_F(WalletWebAPI, FormFieldsOnMainAndTestNetwork)
{
    answer(R"({"txid":"c0ffee"})");
    const struct {
        const char* name;
        QString account;
        bool testnet;
        QByteArray post;
        QByteArray rawTx;
    } cases[] = {
        {"main network with account", QStringLiteral("K 7&8=9"), false,
         "api=post&raw=49582400020003ABCD&account=K%207%268%3D9",
         "api=getrawtransaction&id=CvuXmrquxp&tx=ab12&verbose=1&account=K%207%268%3D9"},
        {"main network without account", QString(), false, "api=post&raw=49582400020003ABCD",
         "api=getrawtransaction&id=CvuXmrquxp&tx=ab12&verbose=1"},
        {"test network", QStringLiteral("K1"), true, "api=post&raw=49582400020003ABCD&account=K1&testnet=1",
         "api=getrawtransaction&id=CvuXmrquxp&tx=ab12&verbose=1&account=K1&testnet=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWalletWebAPI client(url(), c.account, c.testnet);
        EXPECT_EQ(client.SendDocumentData(record()), QStringLiteral("c0ffee"));
        EXPECT_EQ(lastBody(), c.post);
        EXPECT_EQ(server.received().last().header("Content-Type"), "application/x-www-form-urlencoded");
        client.GetRawTransaction(QStringLiteral("ab12"));
        EXPECT_EQ(lastBody(), c.rawTx);
    }
}

TEST_F(WalletWebAPI, ServerMessagesAndBadAnswers)
{
    const QString failed = QStringLiteral("Transaktion konnte nicht ausgeführt werden. Meldung des Webservers:\n");
    const struct {
        const char* name;
        QByteArray body;
        bool english;
        QString error;
        QString txid;
        int status = 200;
    } cases[] = {
        {"mainnet account in German", R"x({"err":"account required to post a document in mainnet (no account)"})x",
         false, failed + QStringLiteral("Zum Speichern der Dokumenten-Checksumme im Mainnet ist ein Konto erforderlich."),
         {}},
        {"mainnet account in English", R"x({"err":"account required to post a document in mainnet (no account)"})x",
         true, failed + QStringLiteral("account required to post a document in mainnet (no account)"), {}},
        {"mainnet account with an error status", R"x({"err":"account required to post a document in mainnet"})x",
         false, failed + QStringLiteral("Zum Speichern der Dokumenten-Checksumme im Mainnet ist ein Konto erforderlich."),
         {}, 403},
        {"other message", R"({"err":"quota exceeded"})", false, failed + QStringLiteral("quota exceeded"), {}},
        {"other message with status 500", R"({"err":"quota exceeded"})", false, failed + QStringLiteral("quota exceeded"),
         {}, 500},
        {"neither member", R"({"ok":1})", false,
         QStringLiteral("Das JSON-Element \"err\" fehlt oder hat nicht den erwarteten Typ."), {}},
        {"not JSON", "<html>busy</html>", false, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/api", c.status, c.body, "application/json");
        const QHash<QString, QString> previous =
            SetLanguageTexts(c.english ? QHash<QString, QString>{{QStringLiteral("rsLanguageCode2"), QStringLiteral("EN")}}
                                       : QHash<QString, QString>{});
        TWalletWebAPI client(url(), QString(), false);
        QString txid = QStringLiteral("unchanged");
        EXPECT_EQ(test::errorOf([&] { txid = client.SendDocumentData(record()); }), c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(txid, c.txid);
        }
        SetLanguageTexts(previous);
    }

    const qsizetype before = server.received().size();
    TWalletWebAPI unset(QString(), QStringLiteral("K1"), false);
    EXPECT_EQ(test::errorOf([&] { unset.SendDocumentData(record()); }),
              QStringLiteral("Die Adresse des Ledgeron-Webservice ist nicht eingestellt."));
    EXPECT_EQ(server.received().size(), before);
}

TEST_F(WalletWebAPI, FailuresThatAreNotTheServicesAnswer)
{
    TWalletWebAPI client(url(), QString(), false);
    // An error status without a body.
    server.route("/api", 502, "", "application/json");
    EXPECT_THROW(client.SendDocumentData(record()), EWalletRequestError);

    server.route("/api", 301, "", "text/html", "https://neu.example/api");
    EXPECT_EQ(test::errorOf([&] { client.SendDocumentData(record()); }),
              QStringLiteral("Die Adresse \"") + url() +
                  QStringLiteral("\" leitet weiter (HTTP-Status 301) nach \"https://neu.example/api\"."));

    // A service that accepts the request and never answers.
    const test::ShortRequestTimeout shortLimit(300);
    server.hold(true);
    const qsizetype before = server.received().size();
    try {
        client.SendDocumentData(record());
        ADD_FAILURE() << "no error";
    } catch (const EWalletRequestError& e) {
        EXPECT_TRUE(e.TimedOut());
    }
    EXPECT_EQ(test::errorOf([&] { client.GetRawTransaction(QStringLiteral("ab12")); }),
              QStringLiteral("Die Adresse \"") + url() + QStringLiteral("\" hat nicht innerhalb von 1 Sekunden geantwortet."));
    EXPECT_EQ(server.received().size(), before + 2);
}

TEST_F(WalletWebAPI, RefusedBeforeAnyRequest)
{
    const QString https = QStringLiteral("Die Adresse des Ledgeron-Webservice \"http://192.0.2.1/api\" muss https verwenden.");
    const struct {
        const char* name;
        QString address;
        QString txid;
        QString error;
    } cases[] = {
        {"plain http to another computer", QStringLiteral("http://192.0.2.1/api"), QStringLiteral("ab12"), https},
        {"password in the address", QStringLiteral("http://konto:geheim@192.0.2.1/api"), QStringLiteral("ab12"), https},
        {"no host", QStringLiteral("ledgeron"), QStringLiteral("ab12"), QStringLiteral("Die Adresse \"ledgeron\" ist ungültig.")},
        {"line break in the id", url(), QStringLiteral("ab\napi=post"),
         QStringLiteral("Der Wert \"ab api=post\" enthält einen Zeilenumbruch.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWalletWebAPI client(c.address, QStringLiteral("K1"), false);
        EXPECT_EQ(test::errorOf([&] { client.GetRawTransaction(c.txid); }), c.error);
    }
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(WalletWebAPI, InfoListsResultVersionAndAddress)
{
    answer(R"({"result":{"blocks":88,"chain":"test"},"ver":"1.4","url":"https:\/\/ledgeron.example\/api"})");
    TWalletWebAPI client(url(), QString(), true);
    QStringList lines;
    client.GetInfo(lines);
    EXPECT_EQ(lines, QStringList({QStringLiteral("blocks=88"), QStringLiteral("chain=\"test\""),
                                  QStringLiteral("webapiversion=\"1.4\""),
                                  QStringLiteral("url=\"https://ledgeron.example/api\"")}));
    EXPECT_EQ(lastBody(), "api=getinfo&id=CvuXmrquxp&testnet=1");
}

}  // namespace
}  // namespace zv
