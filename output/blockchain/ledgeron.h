#pragma once

// The one object through which the system stores a proof record on the Ledgeron blockchain and
// reads one back by its transaction id, through the local wallet program or the web service.
// Made for one store or check run and freed afterwards; nothing is cached between calls.
//
// Thread rule: as TCustomWallet (one thread per object); the system-task worker makes its own.

#include <memory>

#include <QObject>
#include <QString>

#include "foundation/res_text.h"
#include "output/blockchain/blockchain_document.h"

namespace zv {

class TConfiguration;
class TCustomWallet;

ZV_RESTEXT(rsBcDocumentNotLoaded,
           "Dokumentdaten konnten nicht aus der Blockchain geladen werden. Falsche Transaktions-ID oder der Block "
           "wurde noch nicht bestätigt (gemined). Bitte etwas warten.");

// Help page of the failed read.
inline constexpr int kHelpContextNotLoaded = 2718;

class TLedgeron : public QObject {
public:
    // With useWebAPI a web-service client on the configured base address with the account and
    // network; otherwise a client of the local wallet at rpcURL with its user and password (its
    // network is the one the address serves). The base address and the wallet's input selection
    // come from settings; without, from the running configuration (main thread only).
    TLedgeron(QObject* owner, bool useWebAPI, bool testnet, const QString& account, const QString& rpcURL,
              const QString& rpcUser, const QString& rpcPassword, const TConfiguration* settings = nullptr);
    ~TLedgeron() override;

    bool IsWebAPI() const;
    TCustomWallet& Wallet() const { return *FWallet; }

    // Stores the record; returns the transaction id. Errors pass on.
    QString StoreDocumentInfo(const TBlockchainDocument& docInfo);
    // ReadDocument, for the local wallet under its retry rule.
    TBlockchainDocument GetDocument(const QString& txid);
    // A transaction id has exactly 64 characters.
    static bool ValidTransactionID(const QString& txid) { return txid.size() == 64; }
    // Reads the transaction and decodes the record of its first data output ("OP_RETURN "),
    // with its times (UTC), height, block hash and confirmations; Loaded stays false without
    // such an output. Raises EBlockchainError with help context 2718 for an empty answer (text +
    // " (empty raw tx)") or one without a result and its confirmations; decoding errors pass on.
    TBlockchainDocument ReadDocument(const QString& txid);

private:
    std::unique_ptr<TCustomWallet> FWallet;
};

}  // namespace zv
