/*
 * Sends a document to a recognition service, waits for the finished answer and turns its JSON into
 * text lines or name=value entries. The public operations start with SendAndPoll, which uses
 * exchange for the post and for each poll and keeps only a succeeded answer in m_lastAnswer. The
 * parsers then read that answer as a flat list of tokens, each with a path and a text, and choose
 * entries by matching paths. Key and endpoint must be set before a call. Failures leave as
 * exceptions, and since results are cleared at the start and assigned at the end, a failed call
 * leaves none behind.
 */
#include "database/rest_api.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "database/custom_create_doc_setting.h"
#include "database/json_token_reader.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_security.h"
#include "foundation/text_helpers.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const char kKeyHeader[] = "Ocp-Apim-Subscription-Key";
const char kOperationLocationHeader[] = "Operation-Location";
// The reason comes before the code, as in "Not Found 404"; with an empty reason, trimming leaves
// just "404".
const char kStatusFormat[] = "%s %d";

// The port an address reaches, its scheme's default when it names none.
int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

// Whether the key may go to `target`: it has the scheme, host and port of the endpoint.
bool sameOrigin(const QUrl& target, const QUrl& endpoint)
{
    // Two unusable addresses would agree in their empty parts, so an empty scheme is refused
    // first.
    return !target.scheme().isEmpty() && target.scheme() == endpoint.scheme()
           && target.host().compare(endpoint.host(), Qt::CaseInsensitive) == 0
           && effectivePort(target) == effectivePort(endpoint);
}

// The text of the top-level member `path` of an answer; empty when it has none.
QString memberText(const std::vector<TJsonToken>& tokens, const QString& path)
{
    // The first match wins when a path occurs twice, and paths are compared with case.
    for (const TJsonToken& token : tokens) {
        if (token.path == path)
            return token.text;
    }
    return {};
}

// A string token's path names the text of a whole line: "….lines[n].text", not "….words[n].text".
bool isLineText(const QString& path)
{
    if (!path.endsWith(QLatin1String(".text")))
        return false;
    // The last bracket decides. In "lines[3].words[0].text" it follows ".words", so a word is
    // refused, while in "page.lines[3].text" it follows ".lines". The test for 6 keeps the slice
    // inside the string and also covers a path without a bracket, where the position is -1.
    const qsizetype bracket = path.lastIndexOf(u'[');
    return bracket >= 6 && QStringView(path).mid(bracket - 6, 6) == QLatin1String(".lines");
}

// A value as the entries hold it.
QString entryText(const TJsonToken& token)
{
    switch (token.kind) {
    case TJsonTokenKind::String:
    case TJsonTokenKind::Integer:
        // An integer keeps the digits of the answer, so a long one loses nothing by a conversion
        // to double.
        return token.text;
    case TJsonTokenKind::Float:
        return SafeFormat(QStringLiteral("%g"), {token.text.toDouble()});
    case TJsonTokenKind::Boolean:
        return token.text == u"true" ? QStringLiteral("True") : QStringLiteral("False");
    case TJsonTokenKind::Null:
        break;
    }
    // Null gives an empty text, which setEntry takes as "no entry".
    return {};
}

// Sets the entry of the name; an empty value leaves none.
void setEntry(QStringList& entries, const QString& name, const QString& value)
{
    if (!value.isEmpty()) {
        SetValueOfName(entries, name, value);
        return;
    }
    // An empty value also removes what an earlier token stored under this name, so the last value
    // counts even when it is empty.
    const qsizetype i = IndexOfValueName(entries, name);
    if (i >= 0)
        entries.removeAt(i);
}

}  // namespace

// ---------------------------------------------------------------- TCustomRestApi

TCustomRestApi::TCustomRestApi() : m_manager(std::make_unique<QNetworkAccessManager>())
{
    UseSystemProxies(*m_manager);
}

// Defined here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// complete type to delete it.
TCustomRestApi::~TCustomRestApi() = default;

// A limit of 0 still allows one poll, because the deadline is tested after an answer has been
// read.
void TCustomRestApi::SetPolling(int intervalMs, int limitSeconds)
{
    m_pollIntervalMs = intervalMs;
    m_pollLimitSeconds = limitSeconds;
}

// Timers and other events of the thread are still handled meanwhile, so their handlers can run in
// the middle of a call.
void TCustomRestApi::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The request is changed in place, and setting the same header and attributes again on the next
// poll merely replaces them.
QByteArray TCustomRestApi::exchange(QNetworkRequest& request, bool post, const QByteArray& body,
                                    QByteArray* operationLocation)
{
    request.setRawHeader(kKeyHeader, m_apiKey.toUtf8());
    // A redirect would carry the key to wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A stalled transfer is aborted, which also emits finished, so the loop below cannot wait for
    // ever.
    request.setTransferTimeout(QNetworkRequest::DefaultTransferTimeoutConstant);
    // HTTP/2 answers carry no reason phrase, which a refusal's message names.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const std::unique_ptr<QNetworkReply> reply(post ? m_manager->post(request, body) : m_manager->get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished emits no further signal, and the loop would then not end.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Without a status no HTTP answer arrived, as when the connection fails. The status is
    // examined before error() because Qt also reports refusals such as 404 as errors, and its text
    // would replace the reason and code.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw EZeError(reply->errorString());
    const int code = status.toInt();
    // Redirects end here too, since they are not followed: a 302 raises "Found 302".
    if (code < 200 || code > 299) {
        const QString reason = QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        throw EZeError(SafeFormat(QString::fromLatin1(kStatusFormat), {reason, code}).trimmed());
    }
    // A good status can still come with a broken transfer, for example when the connection drops
    // within the body.
    if (reply->error() != QNetworkReply::NoError)
        throw EZeError(reply->errorString());
    // A missing header gives an empty value, which SendAndPoll turns into an error.
    if (operationLocation)
        *operationLocation = reply->rawHeader(kOperationLocationHeader);
    return reply->readAll();
}

void TCustomRestApi::SendAndPoll(const QString& jsonKey, const QString& urlOrFileName, QIODevice* stream)
{
    m_resultData.clear();
    m_lastAnswer.clear();

    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    if (stream) {
        // seek fails for a closed or sequential device, so the stream must be open and allow
        // random access.
        if (!stream->seek(0))
            throw EZeError(SafeFormat(LoadResString(rsCloudStreamNotReadable), {stream->errorString()}));
        body = stream->readAll();
    } else if (IsWebUrl(urlOrFileName)) {
        QJsonObject object;
        object.insert(jsonKey, urlOrFileName);
        body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        contentType = "application/json";
    } else {
        QFile file(urlOrFileName);
        if (!file.open(QIODevice::ReadOnly))
            raiseFileError(sFileNotReadable, urlOrFileName);
        body = file.readAll();
        // readAll does not report a read error by its result; a size short of the file's reveals
        // it before a truncated document is sent.
        if (body.size() != file.size())
            raiseFileError(sFileNotReadable, urlOrFileName);
    }

    const QUrl endpoint(m_baseUrl);
    QNetworkRequest postRequest(endpoint);
    postRequest.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QByteArray location;
    exchange(postRequest, true, body, &location);

    if (location.trimmed().isEmpty())
        throw EZeError(LoadResString(rsCloudNoOperationAddress));
    // A relative address names a place on the service itself.
    const QUrl operation = endpoint.resolved(QUrl(QString::fromUtf8(location.trimmed())));
    // This must come before the first poll, because exchange puts the key into each request it
    // sends.
    if (!sameOrigin(operation, endpoint))
        throw EZeError(SafeFormat(LoadResString(rsCloudForeignAddress),
                                  {operation.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)}));

    QNetworkRequest pollRequest(operation);
    // The time starts after the post. It is tested only between polls, so a call can outlast the
    // limit by one wait and one exchange.
    const QDeadlineTimer deadline(qint64(m_pollLimitSeconds) * 1000);
    while (true) {
        wait(m_pollIntervalMs);
        const QByteArray answer = exchange(pollRequest, false, {}, nullptr);
        const std::vector<TJsonToken> tokens = ReadJsonTokens(answer);
        // The service's own spelling is kept for the message; the lower-cased copy serves the
        // comparisons.
        const QString status = memberText(tokens, QStringLiteral("status")).trimmed();
        const QString state = status.toLower();
        if (state == u"succeeded") {
            // Stored only on success, so the parsers never see the answer of a running or failed
            // operation.
            m_lastAnswer = answer;
            return;
        }
        if (state == u"failed" || state == u"canceled") {
            const QString message = memberText(tokens, QStringLiteral("error.message"));
            throw EZeError(message.isEmpty() ? SafeFormat(LoadResString(rsCloudOperationEnded), {status})
                                             : SafeFormat(LoadResString(rsCloudOperationEndedWith), {status, message}));
        }
        if (deadline.hasExpired())
            throw EZeError(SafeFormat(LoadResString(rsCloudTimeout), {m_pollLimitSeconds}));
    }
}

void TCustomRestApi::ParseReadResult(bool groupByPage)
{
    m_resultData.clear();
    const std::vector<TJsonToken> tokens = ReadJsonTokens(m_lastAnswer);
    QStringList lines;
    // Lines that come before any page number count as page 1.
    int page = 1;
    for (const TJsonToken& token : tokens) {
        if (groupByPage && token.kind == TJsonTokenKind::Integer && token.path.endsWith(QLatin1String("].page"))) {
            page = token.text.toInt();
            continue;
        }
        if (token.kind != TJsonTokenKind::String || !isLineText(token.path))
            continue;
        if (!groupByPage) {
            lines << token.text;
            continue;
        }
        const QString name = QString::number(page);
        // The page's entry grows line by line: lines "A" and "B" on page 2 give "2=A " and then
        // "2=A B ".
        SetValueOfName(lines, name, ValueOfName(lines, name) + token.text + u' ');
    }
    m_resultData = lines;
}

// ---------------------------------------------------------------- TRestApiAzure

void TRestApiAzure::OCR(const QString& urlOrFileName)
{
    SendAndPoll(QStringLiteral("url"), urlOrFileName, nullptr);
    ParseReadResult(false);
}

void TRestApiAzure::OCR(QIODevice& stream)
{
    stream.seek(0);
    // Key and name stay empty because SendAndPoll does not look at them when it has a stream.
    SendAndPoll(QString(), QString(), &stream);
    ParseReadResult(false);
}

// Works in two passes: the first indexes the tokens by path, the second builds the entries, so a
// key finds its value wherever that stands in the answer.
void TRestApiAzure::FormRec(const QString& url, bool returnAllData)
{
    SendAndPoll(QStringLiteral("urlSource"), url, nullptr);
    const std::vector<TJsonToken> tokens = ReadJsonTokens(LastAnswer());
    // The answer as a tree, for looking up the value of a key-value pair by its path.
    QHash<QString, const TJsonToken*> byPath;
    // The index holds pointers into tokens, which must stay unchanged while it is used. For a
    // repeated path the first token is kept, as in memberText.
    for (const TJsonToken& token : tokens) {
        if (!byPath.contains(token.path))
            byPath.insert(token.path, &token);
    }

    const QLatin1String keySuffix("].key.content");
    QStringList entries;
    for (const TJsonToken& token : tokens) {
        if (token.kind == TJsonTokenKind::Null)
            continue;
        const QString& path = token.path;
        // Caught per token, so that a key without a value costs only its own entry and the
        // remaining tokens are still read.
        try {
            if (returnAllData || path.startsWith(QLatin1String("analyzeResult.documents["))
                || path == u"analyzeResult.content") {
                setEntry(entries, path, entryText(token));
            } else if (path.startsWith(QLatin1String("analyzeResult.keyValuePairs[")) && path.endsWith(keySuffix)) {
                // From "analyzeResult.keyValuePairs[2].key.content" the suffix is cut, leaving
                // "analyzeResult.keyValuePairs[2", and the value's ending makes it
                // "analyzeResult.keyValuePairs[2].value.content". A null value counts as missing.
                const QString valuePath = path.chopped(keySuffix.size()) + QLatin1String("].value.content");
                const TJsonToken* value = byPath.value(valuePath);
                if (!value || value->kind == TJsonTokenKind::Null)
                    throw EZeError(SafeFormat(LoadResString(rsNotFoundQuoted), {valuePath}));
                setEntry(entries, entryText(token), entryText(*value));
            }
        } catch (const EZeError& e) {
            setEntry(entries, path, e.message());
        }
    }
    MutableResultData() = entries;
}

}  // namespace zv
