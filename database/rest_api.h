#pragma once

// The client of the cloud OCR and document-analysis service. A document is posted to the
// service, which answers with the address of an operation; the client asks that address every
// second until the operation has succeeded and turns the final JSON answer into ResultData.
//
// The subscription key goes only to the endpoint and to operation addresses with the scheme,
// host and port of BaseUrl; it is never logged or put into a message. Redirects are not
// followed: an answer outside 200 to 299 is a failure.
//
// Thread rule: an instance serves one call at a time on the thread that made it, and is never
// shared; the whole exchange, every wait included, blocks that thread in a local event loop that
// takes no user input. Each instance has its own network manager, so worker threads make their
// own instances.

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;

namespace zv {

ZV_RESTEXT(rsCloudForeignAddress, "Die Antwort des Dienstes nennt eine fremde Adresse: %s");
ZV_RESTEXT(rsCloudNoOperationAddress, "Die Antwort des Dienstes nennt keine Adresse für das Ergebnis.");
ZV_RESTEXT(rsCloudStreamNotReadable, "Das Bild für die Cloud-Erkennung kann nicht gelesen werden: %s");
ZV_RESTEXT(rsCloudTimeout, "Die Cloud-Erkennung hat nach %d Sekunden kein Ergebnis geliefert.");
ZV_RESTEXT(rsCloudOperationEnded, "Die Cloud-Erkennung endete mit dem Status \"%s\".");
ZV_RESTEXT(rsCloudOperationEndedWith, "Die Cloud-Erkennung endete mit dem Status \"%s\": %s");

// The exchange with the service and the reading of its read (OCR) answers.
class TCustomRestApi {
public:
    // Makes the network manager on the calling thread.
    TCustomRestApi();
    virtual ~TCustomRestApi();
    TCustomRestApi(const TCustomRestApi&) = delete;
    TCustomRestApi& operator=(const TCustomRestApi&) = delete;

    // The subscription key, sent in the header "Ocp-Apim-Subscription-Key" as it stands.
    const QString& ApiKey() const { return m_apiKey; }
    void SetApiKey(const QString& apiKey) { m_apiKey = apiKey; }
    // The complete address of the endpoint to post to, query included.
    const QString& BaseUrl() const { return m_baseUrl; }
    void SetBaseUrl(const QString& baseUrl) { m_baseUrl = baseUrl; }
    // The result lines of the last call; empty after a failed one.
    const QStringList& ResultData() const { return m_resultData; }

    // Waits `intervalMs` before each poll and gives up once polling has lasted `limitSeconds`
    // (1,000 ms and 300 s unless set).
    void SetPolling(int intervalMs, int limitSeconds);

    // Posts to BaseUrl, with the first body that applies: the whole content of the stream when
    // one is given ("application/octet-stream"); for a web address (IsWebUrl) the
    // JSON object whose one member `jsonKey` holds the address ("application/json"); else the
    // bytes of the file of that name. Then polls the address the answer names in
    // "Operation-Location" until its "status", trimmed and lower-cased, is "succeeded"; an
    // answer without "status" is still running. Clears ResultData first and keeps the last
    // answer for the parsers.
    // Raises EZeError: "<status text> <code>" for an answer outside 200 to 299; "Die Antwort des
    // Dienstes nennt eine fremde Adresse: <address without query>" when the operation address
    // has another scheme, host or port than BaseUrl (nothing is sent there); "Die
    // Cloud-Erkennung endete mit dem Status "<status>"[: <the answer's error message>]" for
    // "failed" or "canceled"; the time-out text; the network layer's message for connection
    // failures; the JSON reader's message for an answer that is not JSON; "Die Datei "<name>"
    // konnte nicht gelesen werden." for an unreadable file.
    void SendAndPoll(const QString& jsonKey, const QString& urlOrFileName, QIODevice* stream);

    // Fills ResultData from the last answer of a read operation: the text of every line
    // ("….lines[n].text", not the words inside a line) in answer order, one entry each; with
    // groupByPage one entry per page, named by its number ("….page" before the lines), holding
    // its lines each followed by a blank. Raises the JSON reader's message, ResultData then
    // empty.
    void ParseReadResult(bool groupByPage);

protected:
    // The body of the last answer.
    const QByteArray& LastAnswer() const { return m_lastAnswer; }
    QStringList& MutableResultData() { return m_resultData; }

private:
    // Sends one request (POST with the body when `post`, else GET) and waits for its answer;
    // raises for a connection failure or a status outside 200 to 299.
    QByteArray exchange(QNetworkRequest& request, bool post, const QByteArray& body,
                        QByteArray* operationLocation);
    // Waits in a local event loop without user input.
    static void wait(int ms);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QStringList m_resultData;
    QString m_apiKey;
    QString m_baseUrl;
    QByteArray m_lastAnswer;
    int m_pollIntervalMs = 1000;
    int m_pollLimitSeconds = 300;
};

// The client of the service's read (OCR) and document-analysis operations.
class TRestApiAzure : public TCustomRestApi {
public:
    // Reads the text of the document at the web address (sent as JSON member "url") or in the
    // file; ResultData one entry per line. Raises as SendAndPoll and ParseReadResult.
    void OCR(const QString& urlOrFileName);
    // Reads the text of the image in the stream, sent from its start; as above.
    void OCR(QIODevice& stream);
    // Analyses the document at the web address (JSON member "urlSource") or in the file and fills
    // ResultData with "name=value" entries, names compared without case, a later one replacing an
    // earlier one and an empty value leaving none. Strings stand as they are, numbers as decimal
    // text (fractions with the user's decimal separator), Booleans as "True" or "False":
    // - with returnAllData every value of the answer, named by its path;
    // - otherwise the values below "analyzeResult.documents[" and "analyzeResult.content", named
    //   by their paths, and every key-value pair, named by the text of its key
    //   ("analyzeResult.keyValuePairs[n].key.content") with the text of its value
    //   ("….value.content");
    // - a key without a value gives an entry named by the key's path holding the error.
    // Raises as SendAndPoll, and the JSON reader's message with ResultData empty.
    void FormRec(const QString& url, bool returnAllData);
};

}  // namespace zv
