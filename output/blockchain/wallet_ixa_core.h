#pragma once

// The client of the Ledgeron wallet program "Ixa Core" on this computer: JSON-RPC 1.0 over HTTP
// with basic authentication, the data transaction that carries a proof record, starting and
// unlocking the program, and the RPC lines of its configuration file.
//
// Thread rule: as TCustomWallet. Starting and unlocking the program open a progress window and
// input dialogs and run only on the main thread; elsewhere a refused connection or a server
// error passes on, so that the system task tries again later.

#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "output/blockchain/custom_wallet.h"

namespace zv {

ZV_RESTEXT(rsBcNoWalletData, "Keine Daten von Wallet-Software erhalten.");
ZV_RESTEXT(rsBcNoInput,
           "Kein passendes Guthaben (Input) gefunden. Mindestens ein Input mit einem Guthaben zwischen %.8f und %d "
           "Coins sowie %d Bestätigung(en) nötig.");
ZV_RESTEXT(rsBcSigningIncomplete, "Signierung konnte nicht abgeschlossen werden.");
ZV_RESTEXT(rsBcWaitFor, "Warte auf %s...");
ZV_RESTEXT(rsBcRpcAttempt, "RPC %d/10");
ZV_RESTEXT(rsBcUnlockCaption, "Wallet entschlüsseln");
ZV_RESTEXT(rsBcUnlockPassphrase, "Wallet-Passphrase");
ZV_RESTEXT(rsBcUnlockMinutes, "Entsperrungsdauer (min)");
ZV_RESTEXT(rsBcWalletNeedsHttps,
           "Die Wallet-Adresse \"%s\" muss https verwenden, wenn sie nicht auf diesem Computer liegt.");

// Help page of the missing-input error.
inline constexpr int kHelpContextNoInput = 2719;

// The wallet program's settings key below HKEY_CURRENT_USER.
inline constexpr char kIxaCoreSettingsKey[] = "Software\\Brevant\\Ixa-Qt";

// How long StartIxaCore waits for the started program to run, and between two RPC attempts, in
// milliseconds (60,000 and 2,000). Returns the previous pair; tests shorten the waits.
std::pair<int, int> SetIxaCoreWaitTimes(int startWaitMs, int rpcWaitMs);

class TWalletIxaCore : public TCustomWallet {
public:
    // The client of the wallet at `url`; a challenge of the wallet is answered with the user
    // and password by basic authentication.
    TWalletIxaCore(const QString& url, const QString& rpcUser, const QString& rpcPassword);
    ~TWalletIxaCore() override;

    // POSTs the request text to the wallet. Raises EZeError before any request when the address
    // is plain http and not on this computer; EWalletRequestError when the request fails.
    QString Post(const QString& request) override;
    // CreateDataTransaction of the record's hex text with the document fee and six
    // confirmations, under the retry rule.
    QString SendDocumentData(const TBlockchainDocument& record) override;

    // Builds, signs and sends a transaction whose data output holds `data`, paid by one unspent
    // output between the fee and 55 coins with at least `minConf` confirmations; amounts in
    // 10^-8 coins. Returns the transaction id. Raises "Keine Daten von Wallet-Software
    // erhalten." for an answer that is not JSON, EBlockchainError with help context 2719 when no
    // output qualifies, and the signing text when the signature is incomplete.
    QString CreateDataTransaction(const QString& data, qint64 fee, int minConf);
    // The input-selection policy CreateDataTransaction uses; unset, the running configuration's.
    void SetInputSelect(int policy) { FInputSelect = policy; }

    // Runs the operation; when it fails with a refused connection or a server error 500 (on the
    // main thread), starts the program after a refused connection, unlocks the wallet and runs
    // it once more. Every other failure, and the second one, passes on.
    template <typename Operation>
    auto WithRetry(Operation operation) -> decltype(operation());

    // Appends the listing of special transactions of the last `blocks` + 1 blocks.
    void GetSpecialTxes(int blocks, QStringList& result);

    // Starts the wallet program unless it runs; with waitForRPC shows a progress window and
    // waits until the program answers an RPC request (at most ten attempts; the user may
    // cancel). True when the program runs (and, when waited for, answers).
    bool StartIxaCore(bool waitForRPC);
    // Asks for the passphrase when the wallet is encrypted and locked, and unlocks it. True when
    // the wallet is usable. Raises EUserCancel when the user cancels.
    bool UnlockIxaCore();

    // A string value of the wallet program's settings key; empty when missing.
    static QString IxaCoreSettingsValue(const QString& name);
    static QString IxaCoreDataPath() { return IxaCoreSettingsValue(QStringLiteral("strDataDir")); }
    static QString IxaCoreExeName() { return IxaCoreSettingsValue(QStringLiteral("strAppPath")); }
    static bool IxaCoreRunning();

    // The JSON-RPC request text of a method, with params written as given (empty: no params).
    static QString RpcRequest(const QString& method, const QString& params = {});

protected:
    QString RequestArgument(const QString& text) const override;

private:
    // Whether the failure is one the retry rule answers; then it runs the start and unlock steps.
    bool recoverFrom(const EWalletRequestError& error);

    QString FRPCUser;
    QString FRPCPassword;
    std::optional<int> FInputSelect;
};

template <typename Operation>
auto TWalletIxaCore::WithRetry(Operation operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const EWalletRequestError& error) {
        if (!recoverFrom(error))
            throw;
    }
    return operation();
}

// The RPC lines of the wallet program's configuration file "ixa.conf" in its data folder.
struct TWalletConfiguration {
    QString rpcuser;
    QString rpcpassword;
    QString rpcallowip;

    // The data folder from the wallet's settings key ("strDataDir").
    static QString DataDir();
    // DataDir joined with "ixa.conf"; empty when DataDir is empty.
    static QString ConfFileName();

    // Empties user and password, sets allowip to "127.0.0.1", then takes the three lines of the
    // file when it exists (empty for a missing line).
    void LoadConf();
    // When the file or its folder exists: backs the file up once to its name + "-zesik", sets
    // the three lines and "server=1" (an empty value removes its line), keeps every other line
    // and writes the file atomically. Raises EZeError naming the file when it cannot be read or
    // written; the old file then stays.
    void SaveConf() const;
};

}  // namespace zv
