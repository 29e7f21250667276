#include "output/blockchain/custom_wallet.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include "foundation/text_helpers.h"

namespace zv {

namespace {

std::atomic<int> documentFee = 10'000'000;
std::atomic<int> requestTimeoutMs = 60'000;

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The message of a JSON-RPC "error" object in an answer's body; empty without one.
QString rpcErrorMessage(const QByteArray& body)
{
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
    return error.toObject().value(QStringLiteral("message")).toString();
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The names of the members of the answer's top-level "result" object in the order the text
// holds them (a parsed object has lost that order); empty when there is no such object.
QStringList resultMemberOrder(QByteArrayView text)
{
    QStringList names;
    int depth = 0;
    bool resultValueNext = false;
    bool inResult = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '"') {
            qsizetype end = i + 1;
            while (end < text.size() && text.at(end) != '"')
                end += text.at(end) == '\\' ? 2 : 1;
            if (end >= text.size())
                break;
            qsizetype next = end + 1;
            while (next < text.size() && isJsonSpace(text.at(next)))
                ++next;
            const bool isName = next < text.size() && text.at(next) == ':';
            resultValueNext = false;
            if (isName) {
                const QString name =
                    QJsonDocument::fromJson("[" + text.sliced(i, end - i + 1).toByteArray() + "]").array().at(0).toString();
                if (inResult && depth == 2)
                    names << name;
                else if (!inResult && depth == 1)
                    resultValueNext = name == u"result";
            }
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            inResult = inResult || (resultValueNext && c == '{' && depth == 2);
            resultValueNext = false;
        } else if (c == '}' || c == ']') {
            if (inResult && depth == 2)
                return names;
            --depth;
        } else if (!isJsonSpace(c) && c != ':' && c != ',') {
            resultValueNext = false;
        }
    }
    return inResult ? names : QStringList();
}

}  // namespace

EJsonMemberError::EJsonMemberError(const QString& member)
    : EZeError(SafeFormat(LoadResString(rsBcJsonMember), {member}))
{
}

int DocumentFee()
{
    return documentFee.load();
}

void SetDocumentFee(int fee)
{
    documentFee.store(fee);
}

QString JsonNotation(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void SetNameValue(QStringList& lines, const QString& name, const QString& value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString& line : lines) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    lines << prefix + value;
}

int SetWalletRequestTimeout(int milliseconds)
{
    return requestTimeoutMs.exchange(milliseconds);
}

QString AddressForDisplay(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || (url.userInfo().isEmpty()))
        return address;
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

void RequireHttpsOrLoopback(const QString& address, const QString& httpsText)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsBcAddressInvalid), {AddressForDisplay(address)}));
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 && !isLoopbackHost(url.host()))
        throw EZeError(SafeFormat(httpsText, {AddressForDisplay(address)}));
}

TCustomWallet::TCustomWallet() : FWinHTTP(std::make_unique<QNetworkAccessManager>()) {}

TCustomWallet::~TCustomWallet() = default;

QNetworkAccessManager& TCustomWallet::Http()
{
    return *FWinHTTP;
}

QString TCustomWallet::PostBody(const QByteArray& body, const QByteArray& contentType, ErrorStatusAnswer onErrorStatus)
{
    const int timeoutMs = requestTimeoutMs.load();
    QNetworkRequest request{QUrl(FURL)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(Http().post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const QString address = AddressForDisplay(FURL);
    const QNetworkReply::NetworkError error = reply->error();
    // The transfer time limit ends a reply as cancelled; nothing else cancels these requests.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw EWalletRequestError(
            SafeFormat(LoadResString(rsBcRequestTimeout), {address, std::max(1, (timeoutMs + 999) / 1000)}),
            QNetworkReply::TimeoutError, status);
    if (error != QNetworkReply::NoError && status >= 400 && onErrorStatus == ErrorStatusAnswer::BodyWhenGiven &&
        !answer.isEmpty())
        return QString::fromUtf8(answer);
    if (error != QNetworkReply::NoError) {
        QString message = reply->errorString();
        message.replace(reply->url().toString(), address);
        message.replace(FURL, address);
        const QString rpcMessage = rpcErrorMessage(answer);
        if (!rpcMessage.isEmpty())
            message += QLatin1Char('\n') + rpcMessage;
        throw EWalletRequestError(message, error, status);
    }
    if (status >= 300 && status < 400)
        throw EWalletRequestError(
            SafeFormat(LoadResString(rsBcRequestRedirected),
                       {address, status,
                        AddressForDisplay(QString::fromUtf8(reply->rawHeader(QByteArrayLiteral("Location"))))}),
            error, status);
    return QString::fromUtf8(answer);
}

void TCustomWallet::AddInfoLines(const QJsonObject&, QStringList&) const {}

void TCustomWallet::GetInfo(QStringList& lines)
{
    const QByteArray text = Post(FCmdGetinfo).toUtf8();
    const QJsonDocument answer = QJsonDocument::fromJson(text);
    if (!answer.isObject())
        return;
    const QJsonValue result = answer.object().value(QStringLiteral("result"));
    if (!result.isObject())
        throw EJsonMemberError(QStringLiteral("result"));
    const QJsonObject members = result.toObject();
    // The wallet's order, then any member the scan missed.
    QStringList names = resultMemberOrder(text);
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (!names.contains(it.key()))
            names << it.key();
    }
    names.removeDuplicates();
    for (const QString& name : std::as_const(names)) {
        if (members.contains(name))
            SetNameValue(lines, name, JsonNotation(members.value(name)));
    }
    AddInfoLines(answer.object(), lines);
}

QString TCustomWallet::GetRawTransaction(const QString& txid)
{
    return Post(SafeFormat(FCmdGetRawTx, {RequestArgument(txid)}));
}

QString TCustomWallet::JsonValueText(const QString& json, const QString& name)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const auto it = object.constFind(name);
    if (it == object.constEnd())
        throw EJsonMemberError(name);
    if (it->isString())
        return it->toString();
    if (it->isNull())
        return {};
    if (it->isObject())
        return QString::fromUtf8(QJsonDocument(it->toObject()).toJson(QJsonDocument::Compact));
    if (it->isArray())
        return QString::fromUtf8(QJsonDocument(it->toArray()).toJson(QJsonDocument::Compact));
    return JsonNotation(*it);
}

QString TCustomWallet::JsonResultText(const QString& json)
{
    return JsonValueText(json, QStringLiteral("result"));
}

QString TCustomWallet::CallResult(const QString& request)
{
    return JsonResultText(Post(request));
}

}  // namespace zv
