#include "output/blockchain/ledgeron.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "foundation/settings/configuration.h"
#include "output/blockchain/wallet_ixa_core.h"
#include "output/blockchain/wallet_web_api.h"

namespace zv {

namespace {

const QString kOpReturn = QStringLiteral("OP_RETURN ");

[[noreturn]] void raiseNotLoaded(const QString& suffix = {})
{
    throw EBlockchainError(LoadResString(rsBcDocumentNotLoaded) + suffix, kHelpContextNotLoaded);
}

QDateTime utcOfUnixSeconds(const QJsonValue& value)
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(value.toDouble()), Qt::UTC);
}

}  // namespace

TLedgeron::TLedgeron(QObject* owner, bool useWebAPI, bool testnet, const QString& account, const QString& rpcURL,
                     const QString& rpcUser, const QString& rpcPassword, const TConfiguration* settings)
    : QObject(owner)
{
    const TConfiguration& read = settings ? *settings : ConfigurationOrDefaults();
    if (useWebAPI) {
        FWallet = std::make_unique<TWalletWebAPI>(read.BlockchainWebAPIURL, account, testnet);
    } else {
        auto local = std::make_unique<TWalletIxaCore>(rpcURL, rpcUser, rpcPassword);
        local->SetInputSelect(read.BlockchainInputSelect);
        FWallet = std::move(local);
    }
}

TLedgeron::~TLedgeron() = default;

bool TLedgeron::IsWebAPI() const
{
    return dynamic_cast<const TWalletWebAPI*>(FWallet.get()) != nullptr;
}

QString TLedgeron::StoreDocumentInfo(const TBlockchainDocument& docInfo)
{
    return FWallet->SendDocumentData(docInfo);
}

TBlockchainDocument TLedgeron::GetDocument(const QString& txid)
{
    if (auto* local = dynamic_cast<TWalletIxaCore*>(FWallet.get()))
        return local->WithRetry([&] { return ReadDocument(txid); });
    return ReadDocument(txid);
}

TBlockchainDocument TLedgeron::ReadDocument(const QString& txid)
{
    TBlockchainDocument document;
    const QString raw = FWallet->GetRawTransaction(txid);
    if (raw.isEmpty())
        raiseNotLoaded(QStringLiteral(" (empty raw tx)"));
    const QJsonDocument answer = QJsonDocument::fromJson(raw.toUtf8());
    const QJsonValue resultValue = answer.object().value(QStringLiteral("result"));
    if (!answer.isObject() || !resultValue.isObject())
        raiseNotLoaded();
    const QJsonObject result = resultValue.toObject();
    const QJsonValue confirmations = result.value(QStringLiteral("confirmations"));
    if (!confirmations.isDouble())
        raiseNotLoaded();
    document.FConfirms = confirmations.toInt();
    document.FTimeUTC = utcOfUnixSeconds(result.value(QStringLiteral("time")));
    document.FBlockTimeUTC = utcOfUnixSeconds(result.value(QStringLiteral("blocktime")));
    document.FHeight = result.value(QStringLiteral("height")).toInt();
    document.FBlockHash = result.value(QStringLiteral("blockhash")).toString();

    for (const QJsonValue& output : result.value(QStringLiteral("vout")).toArray()) {
        const QJsonValue script = output.toObject().value(QStringLiteral("scriptPubKey"));
        if (!script.isObject())
            continue;
        const QJsonObject scriptPubKey = script.toObject();
        if (scriptPubKey.value(QStringLiteral("type")).toString() != u"nulldata")
            continue;
        const QString assembly = scriptPubKey.value(QStringLiteral("asm")).toString();
        if (!assembly.startsWith(kOpReturn))
            continue;
        document.FillData(assembly.mid(kOpReturn.size()));
        document.Loaded = true;
        break;
    }
    return document;
}

}  // namespace zv
