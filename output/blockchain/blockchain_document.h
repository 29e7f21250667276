#pragma once

// The proof record of a document on the Ledgeron blockchain: the document's GUID and the digests
// of its content, of four index fields and of the installation's owner text, written and read as
// a text of hexadecimal digits, described in lines and compared with a stored record.
//
// Thread rule: any thread (the system-task worker computes records too); the record of a row
// reads the run's configuration for the owner text.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/ze_error.h"

namespace zv {

class TConfiguration;
class TDataSet;

ZV_RESTEXT(rsBcWrongFormat, "Daten können nicht konvertiert werden, falsches Format.");
ZV_RESTEXT(rsBcWrongDataVersion, "Daten können nicht konvertiert werden, falsche Blockchain-Datenversion.");
ZV_RESTEXT(rsBcWrongFormatType, "Daten können nicht konvertiert werden, falscher Formattyp.");
ZV_RESTEXT(rsBcInvalidHashData, "Invalid hash data");
ZV_RESTEXT(rsBcUnknownDataVersion, "Unknown Blockchain data version");
ZV_RESTEXT(rsBcCompareOk, "%0:s ok: %1:s");
ZV_RESTEXT(rsBcCompareDiffers, "%0:s weicht ab:\r\n  aktuell: %1:s\r\n  in Blockchain: %2:s");
ZV_RESTEXT(rsBcFileChanged, "Die Dokumentdatei wurde verändert!");
ZV_RESTEXT(rsBcVerdictOk,
           "Das Dokument (Beschreibung und Datei) ist mit den in der Blockchain gespeicherten Informationen "
           "identisch, es wurde seit %s nicht verändert.");
ZV_RESTEXT(rsBcVerdictHint,
           "Die Datei ist mit den in der Blockchain gespeicherten Informationen identisch und wurde seit %s nicht "
           "verändert.");
ZV_RESTEXT(rsBcVerdictViolation, "Abweichung, die Unveränderbarkeit kann nicht bestätigt werden.");
ZV_RESTEXT(rsBcGuid, "GUID");
ZV_RESTEXT(rsBcFileHash, "Datei-Hash");
ZV_RESTEXT(rsBcAttrHash, "Attribut-Hash");
ZV_RESTEXT(rsBcOwner, "Besitzer/Firma");
ZV_RESTEXT(rsBcRawData, "Rohdaten");
ZV_RESTEXT(rsBcBlockTime, "Block-Zeitstempel");
ZV_RESTEXT(rsBcDataVersion, "Datenversion");
ZV_RESTEXT(rsBcDataVersionValues, ": Blockchain %d, Ixa %d");

// A failure of the blockchain proof that names the help page explaining it (0: none).
class EBlockchainError : public EZeError {
public:
    explicit EBlockchainError(const QString& message, int helpContext = 0)
        : EZeError(message), m_helpContext(helpContext)
    {
    }
    int HelpContext() const { return m_helpContext; }

private:
    int m_helpContext;
};

// The number of hex digits of a tagged part's value by its two-digit hash code; 0 for a code
// the record format does not know.
int HashHexLength(int code);

// One proof record, a plain value. An empty digest means the record has no such part; a record
// nobody filled has both versions 0.
struct TBlockchainDocument {
    int FZEDataVersion = 0;  // format type: 1 without, 2 with owner digest
    int FBCDataVersion = 0;  // 1 fixed MD5 layout, 2 tagged parts
    QDateTime FTimeUTC;
    QDateTime FBlockTimeUTC;
    int FHeight = 0;
    int FConfirms = 0;
    QString FBlockHash;
    QString FGUID;  // in braces with dashes
    QString FFileHashMD5;
    QString FAttrHashMD5;
    QString FOwnerHashMD5;
    QString FFileHashSHA512;
    QString FAttrHashSHA256;
    QString FOwnerHashSHA256;
    QString FDocDataHex;
    bool Loaded = false;

    // Fills the record from a document's values (data version 2, format type 2): a digest of
    // empty input is kept empty, every other digest upper-cased, and FDocDataHex is built from
    // the GUID and the non-empty SHA and content-MD5 parts.
    void FillData(const QString& guid, const QString& fileHashMD5, const QString& attrHashMD5,
                  const QString& ownerHashMD5, const QString& fileHashSHA512, const QString& attrHashSHA256,
                  const QString& ownerHashSHA256);

    // Decodes a hex text (either case). Raises EBlockchainError with the format, data version or
    // format type text, "Invalid hash data" at a 20th part, the integer error for a hash code
    // that is no number and the GUID error for a GUID that is none; a failure leaves the record
    // partly filled.
    void FillData(const QString& hex);

    // Appends the lines that describe the record; with withHexStr also the hex text.
    void GetPublishInfo(QStringList& lines, bool withHexStr) const;
};

// The attribute text of a document row: empty when project, document number, GUID and receipt
// date are all empty, else "{Doc:Project}{Doc:DocNo}{Doc:DocGUID}{Doc:ReceiptDate}" followed by
// their texts joined without separator. Stored digests are recomputed from this text, so its
// rendering is part of the record format and must not follow the user's settings: project,
// docno and docguid are the data layer's texts of their fields; receiptdate is written
// "dd.MM.yyyy" in every locale, followed by a blank and "HH:mm:ss" when its time is not
// midnight (the German rendering of the data layer). Missing columns count as empty.
QString GetAttributeText(TDataSet& row);

// The SHA-256 digest of the text's UTF-8 bytes as upper-case hex.
QString StringSHA256Hex(const QString& text);

// The record of the current document row: its GUID, the MD5 and SHA-512 digests of its content
// (of the rich text of a note, else of its file; empty when the file is missing), the MD5 and
// SHA-256 digests of the attribute text and of the configured owner text (the owner's SHA-256
// only when the attribute text is not empty). Raises EZeError when the file cannot be read. The
// owner text comes from settings; without, from the running configuration (main thread only).
TBlockchainDocument DocumentRecordOfRow(TDataSet& row, const TConfiguration* settings = nullptr);

// Compares a document's current record with the stored one: auditOk when GUID, content,
// attributes and (for a stored format type 2) owner agree, auditViolation when the GUID or the
// content differs, else auditHint. With a list, appends the report lines (the owner line
// names the configured owner text). Raises EBlockchainError "Unknown Blockchain data version"
// when the stored data version is neither 1 nor 2.
TAuditStatus CompareDocuments(const TBlockchainDocument& current, const TBlockchainDocument& stored,
                              QStringList* results, bool multiDocMode);

}  // namespace zv
