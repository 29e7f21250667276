#pragma once

// The client of the Ledgeron network's web service, which keeps the wallet on its side: requests
// are HTML form posts of name=value fields to the service's base address.
//
// Thread rule: as TCustomWallet.

#include <QString>

#include "foundation/res_text.h"
#include "output/blockchain/custom_wallet.h"

namespace zv {

ZV_RESTEXT(rsBcWebApiNoUrl, "Die Adresse des Ledgeron-Webservice ist nicht eingestellt.");
ZV_RESTEXT(rsBcMainnetAccountRequired,
           "Zum Speichern der Dokumenten-Checksumme im Mainnet ist ein Konto erforderlich.");
ZV_RESTEXT(rsBcWebTxFailed, "Transaktion konnte nicht ausgeführt werden.");
ZV_RESTEXT(rsBcWebServerMessage, "Meldung des Webservers:");
ZV_RESTEXT(rsBcWebApiNeedsHttps, "Die Adresse des Ledgeron-Webservice \"%s\" muss https verwenden.");
ZV_RESTEXT(rsBcWebApiLineBreak, "Der Wert \"%s\" enthält einen Zeilenumbruch.");

class TWalletWebAPI : public TCustomWallet {
public:
    // The client of the service at `url` for the account (may be empty), on the test network
    // when `testnet`.
    TWalletWebAPI(const QString& url, const QString& account, bool testnet);

    // Posts the request's lines name=value as form fields in their order, then "account" (when
    // the account is set) and, on the test network, "testnet"="1"; returns the answer's body.
    // Raises "Die Adresse des Ledgeron-Webservice ist nicht eingestellt." before any request
    // when the address is empty, and the https text when it is plain http to another computer
    // (account and answers would travel in clear); EWalletRequestError when the request fails.
    // An answer with an error status and a body gives the body: the service's JSON says what
    // went wrong.
    QString Post(const QString& request) override;
    // Posts the record's hex text and returns the answer's "txid"; empty for an answer that is
    // not JSON. Raises the transaction error with the service's "err" message (the mainnet
    // account message in German when the interface is German), EJsonMemberError when the answer
    // has neither member.
    QString SendDocumentData(const TBlockchainDocument& record) override;

protected:
    // "webapiversion" from "ver" and "url" from "url", each when present.
    void AddInfoLines(const QJsonObject& answer, QStringList& lines) const override;
    // The text as it stands; raises EZeError when it holds a line break, which would add
    // fields of its own to the form.
    QString RequestArgument(const QString& text) const override;

private:
    QString FAccount;
    bool FTestnet = false;
};

}  // namespace zv
