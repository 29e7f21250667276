/*
 * Sends the proof of one document to the chain and records the transaction in the archive.
 * SendToBlockchain finds the row, asks CanStoreProof, builds the record, lets TLedgeron send it
 * and hands the id to WriteStoredProof, which writes the field through StoreTransactionField. The
 * macro command and the installed sender both end there and differ in the TBlockchainArchive they
 * pass. Its settings pointer selects a snapshot or the running configuration, so it is handed down
 * to the helpers that read settings. The transaction exists before the archive is written, so an
 * error after that point has to carry its id.
 */
#include "output/blockchain/blockchain_proof.h"

#include <memory>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/blockchain_sender.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/history_writer.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "output/blockchain/blockchain_document.h"
#include "output/blockchain/custom_wallet.h"
#include "output/blockchain/ledgeron.h"
#include "output/blockchain/wallet_ixa_core.h"

namespace zv {

namespace {

// The prefixes are compared together with the colon that follows them: "ixatestnet:7f" starts with
// "ixa" but not with "ixa:", so the two networks stay distinct.
const QString kMainnetPrefix = QStringLiteral("ixa");
const QString kTestnetPrefix = QStringLiteral("ixatestnet");
const QString kBlockchainField = QStringLiteral("blockchain");

// Being noreturn, it can end the switch functions below without a return value; a network number
// outside the enumeration arrives here as well.
[[noreturn]] void raiseUnknownNetwork()
{
    throw EZeError(LoadResString(rsBcBlockchainWord) + u' ' + LoadResString(rsBcUnknown));
}

// The rows the update of the field changed in the table.
int updateField(TFDConnection& connection, const QString& table, int docID, const QString& value)
{
    // A table name cannot be a bound parameter, so it is put into the text; callers pass names
    // from DocTableNameFromType only. The value and the id are bound.
    return connection.ExecSQL(QStringLiteral("UPDATE %1 SET blockchain=:parValue WHERE docid=:parDocID").arg(table),
                              {value, docID});
}

// Returns the opened query, which the caller owns; Eof() tells that the table has no such
// document. It uses the connection, so it must not outlive it.
std::unique_ptr<TFDQuery> openRow(TFDConnection& connection, const QString& table, int docID)
{
    auto query = std::make_unique<TFDQuery>(&connection);
    query->SetSQL(QStringLiteral("SELECT * FROM %1 WHERE docid=:parDocID").arg(table));
    query->ParamByName(QStringLiteral("parDocID")).SetValue(docID);
    query->Open();
    return query;
}

}  // namespace

TBlockchainArchive MainThreadBlockchainArchive(TArchiveDB& archive)
{
    return {archive.Connection(), archive.DocTableSource(), &archive.QueryDoc()};
}

const TConfiguration& SettingsOf(const TBlockchainArchive& archive)
{
    // The reference points into the caller's snapshot or the running configuration and is valid
    // only as long as that object is.
    return archive.settings ? *archive.settings : ConfigurationOrDefaults();
}

QString BlockchainPrefix(TBlockchainNetwork network)
{
    switch (network) {
    case bcnwIxaMainnet:
        return kMainnetPrefix;
    case bcnwIxaTestnet:
        return kTestnetPrefix;
    case bcnwNone:
        break;
    }
    raiseUnknownNetwork();
}

QString BlockchainCaption(TBlockchainNetwork network)
{
    switch (network) {
    case bcnwIxaMainnet:
        return LoadResString(rsBcCaptionMainnet);
    case bcnwIxaTestnet:
        return LoadResString(rsBcCaptionTestnet);
    case bcnwNone:
        break;
    }
    raiseUnknownNetwork();
}

QString BlockchainApiCaption(TBlockchainNetwork network, bool webAPI)
{
    return BlockchainCaption(network) + QStringLiteral(", ") +
           LoadResString(webAPI ? rsBcWebAPI : rsBcLocalWallet);
}

bool CanStoreProof(const QString& prefix, const QString& value)
{
    // The rule is not symmetric. With prefix "ixatestnet" a value "ixa:7f" blocks the store, but
    // with prefix "ixa" a value "ixatestnet:7f" does not, so a test proof can be replaced by one
    // on the main network, never the reverse.
    return value.isEmpty() ||
           (!value.startsWith(kMainnetPrefix + u':') && !value.startsWith(prefix + u':'));
}

TBlockchainNetwork BlockchainOfField(const QString& value)
{
    if (value.startsWith(kTestnetPrefix + u':'))
        return bcnwIxaTestnet;
    if (value.startsWith(kMainnetPrefix + u':'))
        return bcnwIxaMainnet;
    return bcnwNone;
}

TBlockchainNetwork CurrDocBlockchain(TArchiveDB& archive)
{
    return BlockchainOfField(archive.CurrDocument().Blockchain());
}

QString GetRPCURL(bool testnet, const TConfiguration* settings)
{
    // A configured address is used for both networks; testnet only picks the port of the local
    // default.
    const QString& configured = (settings ? *settings : ConfigurationOrDefaults()).BlockchainRPCURL;
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("http://127.0.0.1:") + (testnet ? QStringLiteral("41420") : QStringLiteral("41320"));
}

QString GetRPCUser(const TWalletConfiguration& conf, const TConfiguration* settings)
{
    // User and password fall back separately, so a configured user can be combined with the
    // password from the wallet's own file.
    const QString& configured = (settings ? *settings : ConfigurationOrDefaults()).BlockchainRPCUser;
    return configured.isEmpty() ? conf.rpcuser : configured;
}

QString GetRPCPassword(const TWalletConfiguration& conf, const TConfiguration* settings)
{
    const QString& configured = (settings ? *settings : ConfigurationOrDefaults()).BlockchainRPCPW;
    return configured.isEmpty() ? conf.rpcpassword : configured;
}

void ApplyDocumentFee(const TConfiguration* settings)
{
    const int fee = (settings ? *settings : ConfigurationOrDefaults()).BlockchainDocFeeDocz;
    // Both limits are included: 1000 and 10000000 are taken, 999 is not. Outside the range nothing
    // is set and the fee already in force remains.
    if (fee >= 1000 && fee <= 10000000)
        SetDocumentFee(fee);
}

void StoreTransactionField(const TBlockchainArchive& archive, int docID, const QString& value, bool clear)
{
    // An empty value without clear must not wipe a stored proof; emptying the field has to be
    // asked for.
    if (!clear && value.isEmpty())
        return;
    const QString written = clear ? QString() : value;
    TDataSet* grid = archive.gridQuery;
    // A row being edited in the grid takes the value into its edit buffer. Nothing is posted here,
    // so it reaches the table when that edit is posted. If the grid is browsing, edits another
    // document or lacks one of the two columns, the update below is used.
    if (grid && (grid->State() == dsEdit || grid->State() == dsInsert)) {
        TField* idField = grid->FindField(QStringLiteral("docid"));
        TField* field = grid->FindField(kBlockchainField);
        if (idField && field && idField->AsInteger() == docID) {
            field->SetAsString(written);
            return;
        }
    }
    if (updateField(archive.connection, DocTableNameFromType(archive.source), docID, written) == 1)
        return;
    // From "document" the second try goes to "docarch"; from the archive or the trash it goes to
    // "document".
    const TDocTableSource other = archive.source == dtsDocument ? dtsDocArchive : dtsDocument;
    if (updateField(archive.connection, DocTableNameFromType(other), docID, written) == 1)
        return;
    throw EZeError(LoadResString(rsBcFieldNotStored));
}

QString SendToBlockchain(const TBlockchainArchive& archive, TBlockchainNetwork network, bool webAPI, int docID)
{
    const TConfiguration& settings = SettingsOf(archive);
    ApplyDocumentFee(&settings);
    const QString prefix = BlockchainPrefix(network);
    // Any source but the archive, the trash included, starts with "document"; the other of the two
    // tables is tried when the row is not there.
    TDocTableSource found = archive.source == dtsDocArchive ? dtsDocArchive : dtsDocument;
    auto row = openRow(archive.connection, DocTableNameFromType(found), docID);
    if (row->Eof()) {
        found = found == dtsDocument ? dtsDocArchive : dtsDocument;
        row = openRow(archive.connection, DocTableNameFromType(found), docID);
    }
    if (row->Eof() || row->FieldByName(QStringLiteral("docid")).AsInteger() != docID)
        throw EDocumentNotFound(docID);

    const QString fileName = row->FieldByName(QStringLiteral("filename")).AsString();
    // Checked before the wallet is contacted, so a document that is already proven costs no second
    // transaction.
    if (!CanStoreProof(prefix, row->FieldByName(kBlockchainField).AsString()))
        return {};
    // A link document without a local file has no content to prove. Other types go on without
    // their file, and the record then has empty content digests.
    if (DocTypeFromField(row->FindField(QStringLiteral("doctype"))) == dctUrl && !QFileInfo::exists(fileName))
        return {};
    const TBlockchainDocument record = DocumentRecordOfRow(*row, &settings);
    // Closes the query before the wallet call, so no cursor stays open on the table while the
    // network is awaited or the row is updated. The record and fileName hold all that is needed
    // later.
    row.reset();

    TWalletConfiguration conf;
    conf.LoadConf();
    QString txid;
    {
        TLedgeron chain(nullptr, webAPI, network == bcnwIxaTestnet, settings.BlockchainWebAPIAccount,
                        GetRPCURL(network == bcnwIxaTestnet, &settings), GetRPCUser(conf, &settings),
                        GetRPCPassword(conf, &settings), &settings);
        txid = chain.StoreDocumentInfo(record);
    }
    // Without a valid id the archive is left untouched: no field, no protocol entry, no read-only
    // file.
    if (!TLedgeron::ValidTransactionID(txid))
        return {};

    // Written first where the row was found (in the trash view that is not the shown table); the
    // grid's pending edit only when the grid shows that table.
    return WriteStoredProof({archive.connection, found, found == archive.source ? archive.gridQuery : nullptr,
                             archive.settings},
                            docID, prefix, txid, record.FFileHashMD5, fileName);
}

QString WriteStoredProof(const TBlockchainArchive& archive, int docID, const QString& prefix, const QString& txid,
                         const QString& fileHashMD5, const QString& fileName)
{
    const QString value = prefix + u':' + txid;
    // Field and protocol entry share one handler, because the transaction can no longer be undone.
    // The text with the id goes to the log before the error is raised, so the id survives even if
    // a caller swallows the error.
    try {
        StoreTransactionField(archive, docID, value, false);
        THistoryWriter writer(&archive.connection, dbcatDocument);
        writer.WriteProtocol(DocIDToGuid(docID),
                             SafeFormat(LoadResString(rsBcStoredProtocol),
                                        {prefix, LoadResString(rsBcTransactionID), txid}),
                             jtBlockchain, true, fileHashMD5);
    } catch (const std::exception& e) {
        const QString text = SafeFormat(LoadResString(rsBcPaidButNotWritten), {value, docID}) + ErrorMessageOf(e);
        WriteErrorLog(text);
        throw EZeError(text);
    }
    // Outside the try block, so trouble with the file is not reported as a paid transaction that
    // was not written.
    SetFileReadOnly(fileName, true, false);
    return value;
}

QString StoreHashesOnBlockchainCommand(TArchiveDB& archive, const QStringList& params)
{
    const int network = StrToInt(params.value(0));
    // A missing parameter reads as empty text, which differs from "0" and so selects the web
    // service; a missing network or id fails in StrToInt.
    const bool webAPI = params.value(1) != u"0";
    const int docID = StrToInt(params.value(2));
    // Checked before the cast below, so that only the two real networks are turned into the
    // enumeration.
    if (network != bcnwIxaMainnet && network != bcnwIxaTestnet)
        raiseUnknownNetwork();
    return SendToBlockchain(MainThreadBlockchainArchive(archive), static_cast<TBlockchainNetwork>(network), webAPI,
                            docID);
}

void InstallBlockchainProofSender()
{
    // The lambda captures nothing and SendToBlockchain runs to its end inside the call, so the
    // address of settings is needed only that long. With no grid query, the field is written by an
    // update.
    InstallBlockchainSender([](TBlockchainNetwork network, bool webAPI, int docID, TFDConnection& connection,
                               const TConfiguration& settings) {
        return SendToBlockchain(TBlockchainArchive{connection, dtsDocument, nullptr, &settings}, network, webAPI,
                                docID);
    });
}

}  // namespace zv
