#pragma once

// Storing a document's proof on the Ledgeron blockchain without a user interface: the network
// prefixes and captions, whether a document may be stored, the wallet connection settings of a
// run, the writer of the document field "blockchain" and the store of one document.
//
// Thread rule: every operation works on the archive context it is given. On the main thread the
// context names the archive's connection, its shown table and the grid's document query; the
// system-task worker gives its own connection and no query, so that its call never touches the
// main thread's objects.

#include <QString>
#include <QStringList>

#include "database/letter_codes.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TConfiguration;
class TDataSet;
class TFDConnection;
struct TWalletConfiguration;

ZV_RESTEXT(rsBcBlockchainWord, "Blockchain");
ZV_RESTEXT(rsBcUnknown, "unbekannt");
ZV_RESTEXT(rsBcCaptionMainnet, "Ledgeron");
ZV_RESTEXT(rsBcCaptionTestnet, "Ledgeron (Testnet)");
ZV_RESTEXT(rsBcWebAPI, "Web-API");
ZV_RESTEXT(rsBcLocalWallet, "Lokales Wallet");
ZV_RESTEXT(rsBcFieldNotStored,
           "Fehler beim Speichern der Transaktions-ID im Archiv, betroffene Datensätze <> 1.");
ZV_RESTEXT(rsBcStoredProtocol, "Dokumenteninformationen in Blockchain \"%0:s\" gespeichert, %1:s %2:s");
ZV_RESTEXT(rsBcTransactionID, "Transaktions-ID");
ZV_RESTEXT(rsBcPaidButNotWritten,
           "Blockchain-Transaktion %s für Dokument %d gespeichert, Datenfeld konnte nicht geschrieben werden: ");

// Where the proof operations read and write a document.
struct TBlockchainArchive {
    TFDConnection& connection;
    // The table the archive shows (the worker: dtsDocument).
    TDocTableSource source = dtsDocument;
    // The grid's document query; only on the main thread, else none.
    TDataSet* gridQuery = nullptr;
    // The settings read: the worker's snapshot; none on the main thread (the running
    // configuration).
    const TConfiguration* settings = nullptr;
};

// The settings of the context (the running configuration when it names none).
const TConfiguration& SettingsOf(const TBlockchainArchive& archive);

// The context of the archive on the main thread: its connection, shown table and document query.
TBlockchainArchive MainThreadBlockchainArchive(TArchiveDB& archive);

// "ixa" and "ixatestnet"; "Ledgeron" and "Ledgeron (Testnet)". Another network raises EZeError
// "Blockchain unbekannt".
QString BlockchainPrefix(TBlockchainNetwork network);
QString BlockchainCaption(TBlockchainNetwork network);
// The caption, ", " and "Web-API" or "Lokales Wallet".
QString BlockchainApiCaption(TBlockchainNetwork network, bool webAPI);
// Whether a document whose field holds `value` may be stored on the network of `prefix`: an
// empty value, or one that starts neither with "ixa:" nor with prefix + ":".
bool CanStoreProof(const QString& prefix, const QString& value);
// The network of a field value: "ixatestnet:" the test network, "ixa:" the main network, anything
// else none.
TBlockchainNetwork BlockchainOfField(const QString& value);
// The network of the archive's current document.
TBlockchainNetwork CurrDocBlockchain(TArchiveDB& archive);

// Each reads the settings given, without them the running configuration (main thread only).
// The wallet address of the configuration, else "http://127.0.0.1:" with 41420 (test network)
// or 41320 (main network).
QString GetRPCURL(bool testnet, const TConfiguration* settings = nullptr);
// The configured RPC user and password, else the wallet program file's lines.
QString GetRPCUser(const TWalletConfiguration& conf, const TConfiguration* settings = nullptr);
QString GetRPCPassword(const TWalletConfiguration& conf, const TConfiguration* settings = nullptr);
// Takes the configured fee per document when it lies between 1,000 and 10,000,000.
void ApplyDocumentFee(const TConfiguration* settings = nullptr);

// Writes (or with clear empties) the document's field "blockchain": into the grid query's
// pending edit of that row, else by one update of the shown table and then of the other table
// ("document" for archived and trashed documents, else "docarch"). Nothing for an empty value
// without clear. Raises EZeError when neither update changes exactly one row.
void StoreTransactionField(const TBlockchainArchive& archive, int docID, const QString& value, bool clear);

// Stores the proof of one document and returns the value written into its field (prefix ":" id),
// or empty text when nothing was stored (already proven, an internet link without file, an
// invalid id of the wallet). Raises EDocumentNotFound when the document is in neither table; the
// wallet's and the database's errors pass on. When the field cannot be written after the coins
// were spent, the error log and the error raised name the transaction id.
QString SendToBlockchain(const TBlockchainArchive& archive, TBlockchainNetwork network, bool webAPI, int docID);

// After a store: writes prefix ":" txid into the document's field, the protocol entry with the
// MD5 digest and makes the file read-only; returns the value. When the field or the entry cannot
// be written, the error log and the error raised name the paid transaction.
QString WriteStoredProof(const TBlockchainArchive& archive, int docID, const QString& prefix, const QString& txid,
                         const QString& fileHashMD5, const QString& fileName);

// The macro command "storehashesonblockchain": 1 network number, 2 "0" for the local wallet and
// anything else for the web service, 3 the document id. Returns the stored value. A parameter
// that is no whole number raises the conversion error naming it.
QString StoreHashesOnBlockchainCommand(TArchiveDB& archive, const QStringList& params);

// Installs SendToBlockchain as the system task's blockchain sender: the worker's connection and
// settings, the table "document" first and no grid query. Main thread, at start-up.
void InstallBlockchainProofSender();

}  // namespace zv
