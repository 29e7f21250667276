#include <functional>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QUrl>

#include "database/rest_api.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"

namespace zv {
namespace {

using Answer = test::LocalHttpServer::Answer;

const QByteArray kKey = "geheim-4711-schluessel";
const QByteArray kEndpoint = "/vision/read/analyze?language=de";
const QByteArray kOperation = "/operations/4711?api-version=3.2";

// A read answer of two pages; each page names its number before its lines, and the words inside
// a line carry texts of their own.
const QByteArray kReadAnswer = R"({"status":" Succeeded ","createdDateTime":"2024-02-01T10:00:00Z",
"analyzeResult":{"version":"3.2.0","readResults":[
 {"page":1,"angle":0.5,"lines":[
   {"boundingBox":[10,20],"text":"Rechnung Nr. 4711","words":[{"text":"Rechnung","confidence":0.99},{"text":"Nr."}]},
   {"text":"Datum: 01.02.2024","words":[{"text":"Datum:"}]}]},
 {"page":2,"lines":[{"text":"Summe 12,50 €","words":[{"text":"Summe"}]}]}]}})";

Answer answer(int status, const QByteArray& reason, const QByteArray& body = {},
              QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    Answer a;
    a.status = status;
    a.reason = reason;
    a.body = body;
    a.contentType = "application/json";
    a.headers = std::move(headers);
    return a;
}

Answer poll(const QByteArray& body)
{
    return answer(200, "OK", body);
}

class RestApiTest : public ::testing::Test {
protected:
    RestApiTest()
    {
        api.SetApiKey(QString::fromLatin1(kKey));
        api.SetBaseUrl(server.url(QString::fromLatin1(kEndpoint)));
        api.SetPolling(5, 300);
    }

    // The service accepts the post, naming the operation at `location`, and answers the polls
    // with `polls` in turn.
    void serve(const QList<Answer>& polls, const QByteArray& location)
    {
        server.script(kEndpoint, {answer(202, "Accepted", {}, {{"Operation-Location", location}})});
        server.script(kOperation, polls);
    }
    void serve(const QList<Answer>& polls) { serve(polls, operationUrl()); }

    QByteArray operationUrl() const { return server.url(QString::fromLatin1(kOperation)).toUtf8(); }
    int port() const { return QUrl(server.url(QStringLiteral("/"))).port(); }

    test::LocalHttpServer server;
    TRestApiAzure api;
};

// The three bodies, each posted to the endpoint with the key as it stands; the operation is polled
// with the key until its status, trimmed and without case, is "succeeded" (an answer without a
// status still running), and the lines of the last answer are the result.
TEST_F(RestApiTest, BodiesKeyAndPolling)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.png"));
    const QByteArray fileBytes("\x89PNG\r\n\x1a\n\0\x01Seite", 15);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(fileBytes);
    }
    QBuffer stream;
    stream.setData("Bilddaten");
    stream.open(QIODevice::ReadOnly);
    stream.seek(4);

    const QStringList lines{QStringLiteral("Rechnung Nr. 4711"), QStringLiteral("Datum: 01.02.2024"),
                            QString::fromUtf8("Summe 12,50 €")};
    const struct {
        const char* name;
        std::function<void()> call;
        QByteArray body;
        QByteArray contentType;
        QStringList result;
    } cases[] = {
        {"address", [&] { api.OCR(QStringLiteral("HTTPS://scanner.example/seite.pdf")); },
         R"({"url":"HTTPS://scanner.example/seite.pdf"})", "application/json", lines},
        {"file", [&] { api.OCR(file); }, fileBytes, "application/octet-stream", lines},
        {"stream", [&] { api.OCR(stream); }, "Bilddaten", "application/octet-stream", lines},
        {"analysis", [&] { api.FormRec(QStringLiteral("ftp://scanner.example/rechnung.pdf"), false); },
         R"({"urlSource":"ftp://scanner.example/rechnung.pdf"})", "application/json", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve({poll(R"({"status":"running"})"), poll(R"({"createdDateTime":"2024-02-01T10:00:00Z"})"),
               poll(kReadAnswer)});
        const qsizetype first = server.received().size();
        c.call();
        EXPECT_EQ(api.ResultData(), c.result);

        const QList<test::LocalHttpServer::Request> requests = server.received().mid(first);
        ASSERT_EQ(requests.size(), 4);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, kEndpoint);
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_EQ(requests[0].header("Content-Type"), c.contentType);
        for (const auto& request : requests) {
            EXPECT_EQ(request.header("Ocp-Apim-Subscription-Key"), kKey);
            if (&request != &requests[0]) {
                EXPECT_EQ(request.method, "GET");
                EXPECT_EQ(request.path, kOperation);
            }
        }
    }
}

// A read answer gives each line as its own entry, or grouped one entry per page by the page
// number that comes before the lines, each line followed by a blank.
TEST_F(RestApiTest, ReadResultGroupedByPage)
{
    serve({poll(kReadAnswer)});
    QBuffer stream;
    stream.setData("Bild");
    stream.open(QIODevice::ReadOnly);
    api.OCR(stream);
    EXPECT_EQ(api.ResultData().size(), 3);
    api.ParseReadResult(true);
    EXPECT_EQ(api.ResultData(), (QStringList{QStringLiteral("1=Rechnung Nr. 4711 Datum: 01.02.2024 "),
                                             QString::fromUtf8("2=Summe 12,50 € ")}));
    api.ParseReadResult(false);
    EXPECT_EQ(api.ResultData().size(), 3);
}

// Every failure raises its message, leaves ResultData empty and never names the key. An operation
// address with another scheme, host or port than the endpoint is refused before anything is sent
// to it, and redirects are not followed.
TEST_F(RestApiTest, FailuresAndForeignAddresses)
{
    const QByteArray portText = QByteArray::number(port());
    const QByteArray query = "?api-version=3.2&sig=abc";
    const auto foreign = [](const QString& address) {
        return QStringLiteral("Die Antwort des Dienstes nennt eine fremde Adresse: ") + address;
    };
    const struct {
        const char* name;
        QList<Answer> post;  // empty: accepted with the operation at `location`
        QByteArray location;
        QList<Answer> polls;
        QString message;
        int requests;
        int limitSeconds;
    } cases[] = {
        {"key refused",
         {answer(401, "Unauthorized", R"({"error":{"code":"401","message":"Access denied due to invalid subscription key."}})")},
         {}, {}, QStringLiteral("Unauthorized 401"), 1, 300},
        {"redirect", {answer(307, "Temporary Redirect", {}, {{"Location", "http://127.0.0.1:" + portText + "/anderswo"}})},
         {}, {}, QStringLiteral("Temporary Redirect 307"), 1, 300},
        {"poll fails", {}, {}, {poll(R"({"status":"running"})"), answer(500, "Internal Server Error")},
         QStringLiteral("Internal Server Error 500"), 3, 300},
        {"operation failed", {}, {},
         {poll(R"({"status":"Failed ","error":{"code":"InvalidImage","message":"Das Bild ist zu klein."}})")},
         QStringLiteral("Die Cloud-Erkennung endete mit dem Status \"Failed\": Das Bild ist zu klein."), 2, 300},
        {"operation canceled", {}, {}, {poll(R"({"status":"canceled"})")},
         QStringLiteral("Die Cloud-Erkennung endete mit dem Status \"canceled\"."), 2, 300},
        {"not JSON", {}, {}, {poll("<html>Wartung</html>")},
         QStringLiteral("Die Antwort ist kein gültiges JSON (Zeichen 1)."), 2, 300},
        {"never done", {}, {}, {poll(R"({"status":"running"})")},
         QStringLiteral("Die Cloud-Erkennung hat nach 1 Sekunden kein Ergebnis geliefert."), -1, 1},
        {"other host", {}, "http://localhost:" + portText + "/operations/4711" + query, {},
         foreign(QStringLiteral("http://localhost:%1/operations/4711").arg(QString::fromLatin1(portText))), 1, 300},
        {"other port", {}, "http://127.0.0.1:" + QByteArray::number(portText.toInt() + 1) + "/operations/4711" + query, {},
         foreign(QStringLiteral("http://127.0.0.1:%1/operations/4711").arg(portText.toInt() + 1)), 1, 300},
        {"other scheme", {}, "https://127.0.0.1:" + portText + "/operations/4711" + query, {},
         foreign(QStringLiteral("https://127.0.0.1:%1/operations/4711").arg(QString::fromLatin1(portText))), 1, 300},
        // A relative address names the service itself: it is polled there.
        {"relative", {}, QByteArray(kOperation), {poll(R"({"status":"canceled"})")},
         QStringLiteral("Die Cloud-Erkennung endete mit dem Status \"canceled\"."), 2, 300},
        {"user and password in the address", {}, "http://nutzer:geheim@localhost:" + portText + "/operations/4711" + query,
         {}, foreign(QStringLiteral("http://localhost:%1/operations/4711").arg(QString::fromLatin1(portText))), 1, 300},
        {"none", {answer(202, "Accepted")}, {}, {},
         QStringLiteral("Die Antwort des Dienstes nennt keine Adresse für das Ergebnis."), 1, 300},
    };
    QBuffer stream;
    stream.setData("Bild");
    stream.open(QIODevice::ReadOnly);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.SetPolling(5, 300);
        serve({poll(kReadAnswer)});
        api.OCR(stream);
        ASSERT_FALSE(api.ResultData().isEmpty());

        serve(c.polls, c.location.isEmpty() ? operationUrl() : c.location);
        if (!c.post.isEmpty())
            server.script(kEndpoint, c.post);
        api.SetPolling(5, c.limitSeconds);
        const qsizetype first = server.received().size();
        const QString message = test::errorOf([&] { api.OCR(stream); });
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(message.contains(QString::fromLatin1(kKey)));
        EXPECT_TRUE(api.ResultData().isEmpty());
        if (c.requests >= 0) {
            EXPECT_EQ(server.received().size() - first, c.requests);
        }
    }

    EXPECT_EQ(test::errorOf([&] { api.OCR(QStringLiteral("/nicht/da.png")); }),
              QStringLiteral("Die Datei \"/nicht/da.png\" konnte nicht gelesen werden."));
}

// The analysis answer for FormRec: key-value pairs (one key twice, one without a value, one with an
// empty value), the content and a recognised document.
const QByteArray kAnalysisAnswer = R"({"status":"succeeded","analyzeResult":{"apiVersion":"2023-07-31",
"content":"Rechnung\nSumme 1.234,50",
"keyValuePairs":[
  {"key":{"content":"Kunde"},"value":{"content":"Muster GmbH"},"confidence":0.9},
  {"key":{"content":"Datum"},"value":{"content":"01.02.2024"}},
  {"key":{"content":"Kunde"},"value":{"content":"Beispiel AG"}},
  {"key":{"content":"Ohne Wert"}},
  {"key":{"content":"Leer"},"value":{"content":""}}],
"documents":[{"docType":"invoice","fields":{
  "InvoiceDate":{"type":"date","valueDate":"2024-02-01"},
  "InvoiceTotal":{"valueCurrency":{"amount":1234.5,"currencyCode":"EUR"}},
  "Paid":{"valueBoolean":true},"Pages":{"valueInteger":3},"Nothing":null},"confidence":1}]}})";

class FormRecTest : public RestApiTest {
protected:
    FormRecTest() : m_locale(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~FormRecTest() override { QLocale::setDefault(m_locale); }

private:
    QLocale m_locale;
};

// The values of the documents and the content by their paths, numbers with the user's decimal
// separator and Booleans as "True"/"False"; every key-value pair by its key's text, a later one
// replacing an earlier one, a key without a value giving the error by the key's path and an empty
// value no entry.
TEST_F(FormRecTest, DocumentsContentAndKeyValuePairs)
{
    serve({poll(kAnalysisAnswer)});
    api.FormRec(QStringLiteral("https://scanner.example/rechnung.pdf"), false);
    EXPECT_EQ(api.ResultData(),
              (QStringList{
                  QStringLiteral("analyzeResult.content=Rechnung\nSumme 1.234,50"),
                  QStringLiteral("Kunde=Beispiel AG"),
                  QStringLiteral("Datum=01.02.2024"),
                  QStringLiteral("analyzeResult.keyValuePairs[3].key.content=\"analyzeResult.keyValuePairs[3].value."
                                 "content\" wurde nicht gefunden."),
                  QStringLiteral("analyzeResult.documents[0].docType=invoice"),
                  QStringLiteral("analyzeResult.documents[0].fields.InvoiceDate.type=date"),
                  QStringLiteral("analyzeResult.documents[0].fields.InvoiceDate.valueDate=2024-02-01"),
                  QStringLiteral("analyzeResult.documents[0].fields.InvoiceTotal.valueCurrency.amount=1234,5"),
                  QStringLiteral("analyzeResult.documents[0].fields.InvoiceTotal.valueCurrency.currencyCode=EUR"),
                  QStringLiteral("analyzeResult.documents[0].fields.Paid.valueBoolean=True"),
                  QStringLiteral("analyzeResult.documents[0].fields.Pages.valueInteger=3"),
                  QStringLiteral("analyzeResult.documents[0].confidence=1"),
              }))
        << api.ResultData().join(u'|').toStdString();
}

// With all data every value of the answer is an entry named by its path; key-value pairs are there
// only by their paths.
TEST_F(FormRecTest, AllData)
{
    serve({poll(kAnalysisAnswer)});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rechnung.pdf"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4 Rechnung");
    }
    api.FormRec(file, true);
    EXPECT_EQ(server.received().first().body, "%PDF-1.4 Rechnung");
    const QStringList& data = api.ResultData();
    for (const char* entry : {"status=succeeded", "analyzeResult.apiVersion=2023-07-31",
                              "analyzeResult.keyValuePairs[0].key.content=Kunde",
                              "analyzeResult.keyValuePairs[0].confidence=0,9",
                              "analyzeResult.keyValuePairs[2].value.content=Beispiel AG",
                              "analyzeResult.keyValuePairs[3].key.content=Ohne Wert",
                              "analyzeResult.documents[0].fields.Paid.valueBoolean=True"})
        EXPECT_TRUE(data.contains(QString::fromUtf8(entry))) << entry;
    for (const QString& line : data) {
        EXPECT_TRUE(line.startsWith(QLatin1String("status=")) || line.startsWith(QLatin1String("analyzeResult.")))
            << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("analyzeResult.keyValuePairs[4].value"))) << line.toStdString();
    }
    // Twenty-two values, one of them empty and one null.
    EXPECT_EQ(data.size(), 20);
}

}  // namespace
}  // namespace zv
