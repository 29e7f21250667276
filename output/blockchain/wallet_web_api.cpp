#include "output/blockchain/wallet_web_api.h"

#include <utility>
#include <vector>

#include <QJsonDocument>
#include <QUrl>

#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/web_helpers.h"
#include "output/blockchain/blockchain_document.h"

namespace zv {

namespace {

const QString kMainnetAccountMessage = QStringLiteral("account required to post a document in mainnet");

using FormFields = std::vector<std::pair<QString, QString>>;

void setField(FormFields& fields, const QString& name, const QString& value)
{
    for (auto& field : fields) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    fields.emplace_back(name, value);
}

QByteArray formBody(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

}  // namespace

TWalletWebAPI::TWalletWebAPI(const QString& url, const QString& account, bool testnet)
    : FAccount(account), FTestnet(testnet)
{
    FURL = url;
    UseSystemProxies(Http());
    FCmdGetinfo = QStringLiteral("api=getinfo\nid=CvuXmrquxp");
    FCmdGetRawTx = QStringLiteral("api=getrawtransaction\nid=CvuXmrquxp\ntx=%s\nverbose=1");
}

QString TWalletWebAPI::Post(const QString& request)
{
    if (FURL.trimmed().isEmpty())
        throw EZeError(LoadResString(rsBcWebApiNoUrl));
    RequireHttpsOrLoopback(FURL, LoadResString(rsBcWebApiNeedsHttps));
    FormFields fields;
    for (const QString& line : request.split(QLatin1Char('\n'))) {
        const QString trimmed = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (trimmed.isEmpty())
            continue;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        fields.emplace_back(trimmed.left(equals < 0 ? trimmed.size() : equals),
                            equals < 0 ? QString() : trimmed.mid(equals + 1));
    }
    if (!FAccount.isEmpty())
        setField(fields, QStringLiteral("account"), FAccount);
    if (FTestnet)
        setField(fields, QStringLiteral("testnet"), QStringLiteral("1"));
    return PostBody(formBody(fields), QByteArrayLiteral("application/x-www-form-urlencoded"),
                    ErrorStatusAnswer::BodyWhenGiven);
}

QString TWalletWebAPI::SendDocumentData(const TBlockchainDocument& record)
{
    const QString answer = Post(QStringLiteral("api=post\nraw=") + record.FDocDataHex);
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8());
    if (!document.isObject())
        return {};
    if (document.object().contains(QStringLiteral("txid")))
        return JsonValueText(answer, QStringLiteral("txid"));
    QString message = JsonValueText(answer, QStringLiteral("err"));
    if (TConfiguration::CurrUsingGermanResources() && message.startsWith(kMainnetAccountMessage))
        message = LoadResString(rsBcMainnetAccountRequired);
    throw EZeError(LoadResString(rsBcWebTxFailed) + QLatin1Char(' ') + LoadResString(rsBcWebServerMessage) +
                   QLatin1Char('\n') + message);
}

void TWalletWebAPI::AddInfoLines(const QJsonObject& answer, QStringList& lines) const
{
    if (answer.contains(QStringLiteral("ver")))
        SetNameValue(lines, QStringLiteral("webapiversion"), JsonNotation(answer.value(QStringLiteral("ver"))));
    if (answer.contains(QStringLiteral("url")))
        // The parser has decoded an escaped "\/" and the writer leaves "/" as it is.
        SetNameValue(lines, QStringLiteral("url"), JsonNotation(answer.value(QStringLiteral("url"))));
}

QString TWalletWebAPI::RequestArgument(const QString& text) const
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw EZeError(SafeFormat(LoadResString(rsBcWebApiLineBreak), {text.simplified()}));
    return text;
}

}  // namespace zv
