#include "output/blockchain/custom_wallet.h"

#include <atomic>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "foundation/text_helpers.h"

namespace zv {

namespace {

std::atomic<int> documentFee = 10'000'000;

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

TCustomWallet::TCustomWallet() : FWinHTTP(std::make_unique<QNetworkAccessManager>()) {}

TCustomWallet::~TCustomWallet() = default;

QNetworkAccessManager& TCustomWallet::Http()
{
    return *FWinHTTP;
}

QString TCustomWallet::PostBody(const QByteArray& body, const QByteArray& contentType)
{
    QNetworkRequest request{QUrl(FURL)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(Http().post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        throw EWalletRequestError(reply->errorString(), reply->error(), status);
    return QString::fromUtf8(reply->readAll());
}

void TCustomWallet::AddInfoLines(const QJsonObject&, QStringList&) const {}

void TCustomWallet::GetInfo(QStringList& lines)
{
    const QJsonDocument answer = QJsonDocument::fromJson(Post(FCmdGetinfo).toUtf8());
    if (!answer.isObject())
        return;
    const QJsonValue result = answer.object().value(QStringLiteral("result"));
    if (!result.isObject())
        throw EJsonMemberError(QStringLiteral("result"));
    const QJsonObject members = result.toObject();
    for (auto it = members.begin(); it != members.end(); ++it)
        SetNameValue(lines, it.key(), JsonNotation(it.value()));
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
