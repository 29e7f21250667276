/*
 * Builds, parses and compares the hex records that tie a document to an entry on a blockchain.
 * DocumentRecordOfRow gathers the GUID and digests of a database row and passes them to the
 * seven-argument FillData, which normalises them and writes the hex text. The one-argument
 * FillData goes the other way and fills the same fields from a stored hex text. CompareDocuments
 * then sets a current record against a stored one, choosing the digests by the stored record's
 * version. Writer and reader share the tags and the length table, so a change to either must keep
 * existing records readable.
 */
#include "output/blockchain/blockchain_document.h"

#include <algorithm>
#include <array>

#include <QCryptographicHash>

#include <openssl/evp.h>

#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/doc_file_attributes.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

struct HashCodeLength {
    int code;
    int hexDigits;
};

// Maps the two-digit code at the end of a tag to the number of hex digits that follow it. The
// writer uses codes 0, 22 and 25; the other entries let the reader step over parts it does not
// keep.
constexpr std::array<HashCodeLength, 10> kHashHexLengths{{
    {0, 32}, {1, 40}, {21, 56}, {31, 56}, {22, 64}, {32, 64}, {23, 96}, {33, 96}, {25, 128}, {35, 128},
}};

const QString kMagic = QStringLiteral("495824");

// The tags of the parts the writer writes, in the order it writes them.
const QString kTagGuid = QStringLiteral("0000");
// A tag has four characters: the first is the kind of part, the last two are the code for
// HashHexLength, and the reader does not look at the second. F025 is thus kind F with code 25,
// followed by 128 digits.
const QString kTagFileMD5 = QStringLiteral("F000");
const QString kTagFileSHA512 = QStringLiteral("F025");
const QString kTagAttrSHA256 = QStringLiteral("A022");
const QString kTagOwnerSHA256 = QStringLiteral("B022");

// A stored record may carry many parts; the reader gives up at this count.
constexpr int kMaxParts = 20;

QString hexDigestOf(QCryptographicHash::Algorithm algorithm, const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// Empty for the digest of empty input (the record then has no such part), else upper case.
QString storedDigest(const QString& digest, QCryptographicHash::Algorithm algorithm)
{
    // The digests of empty input are computed once and kept for later calls. A digest that is
    // itself an empty string differs from them and simply stays empty, so both cases end up as "no
    // such part".
    static const QString emptyMD5 = hexDigestOf(QCryptographicHash::Md5, {});
    static const QString emptySHA256 = hexDigestOf(QCryptographicHash::Sha256, {});
    static const QString emptySHA512 = hexDigestOf(QCryptographicHash::Sha512, {});
    const QString& empty = algorithm == QCryptographicHash::Md5      ? emptyMD5
                           : algorithm == QCryptographicHash::Sha256 ? emptySHA256
                                                                     : emptySHA512;
    return digest.compare(empty, Qt::CaseInsensitive) == 0 ? QString() : digest.toUpper();
}

// Reduces the braced form of 38 characters to the 32 digits a record holds; the reader puts braces
// and hyphens back.
QString plainGuid(QString guid)
{
    guid.remove(u'{');
    guid.remove(u'-');
    guid.remove(u'}');
    return guid.toUpper();
}

bool isHexDigits(const QString& text)
{
    // True for an empty text as well, so the caller has to check the length too.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

// A column missing from the row gives an empty text instead of an error, so rows of differing
// queries can be used.
QString fieldText(TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field ? field->AsString() : QString();
}

// The receipt date as the record format fixes it, in every locale.
QString receiptDateText(TDataSet& row)
{
    const TField* field = row.FindField(QStringLiteral("receiptdate"));
    if (!field || field->IsNull())
        return {};
    const QDateTime value = field->AsDateTime();
    if (!value.isValid())
        return {};
    QString text = value.date().toString(QStringLiteral("dd.MM.yyyy"));
    // A time of 14:07:09 is added after a blank, while midnight or a pure date column gives the
    // date alone. This text goes into the attribute digest, so any change of format would make
    // unchanged documents differ from their stored records.
    if (field->DataType() != ftDate && value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

// Digests are compared with case because both FillData overloads store them in upper case; the
// GUID line asks for a comparison without case, since the row's GUID is kept as it came.
QString compareLine(const QString& label, const QString& current, const QString& stored,
                    Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    if (current.compare(stored, sensitivity) == 0)
        return SafeFormat(LoadResString(rsBcCompareOk), {label, current});
    return SafeFormat(LoadResString(rsBcCompareDiffers), {label, current, stored});
}

}  // namespace

// Returns 0 for a code not in the table. The parser then takes an empty value and advances by the
// four tag characters only.
int HashHexLength(int code)
{
    for (const HashCodeLength& entry : kHashHexLengths) {
        if (entry.code == code)
            return entry.hexDigits;
    }
    return 0;
}

QString StringSHA256Hex(const QString& text)
{
    // The text is hashed as UTF-8, so umlauts give the same digest on every system. The result is
    // 64 upper-case hex digits.
    const QByteArray bytes = text.toUtf8();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest.data(), &length, EVP_sha256(),
                   nullptr) != 1)
        throw EZeError(QStringLiteral("SHA-256"));
    // The buffer has room for the largest digest OpenSSL offers, so only the length reported by
    // EVP_Digest is converted.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(length)).toHex().toUpper());
}

// Fills the fields and the hex text together. The MD5 digests of attributes and owner are kept in
// the fields but not written to the hex, so they are gone once the text is parsed again; they
// serve the comparison with version 1 records.
void TBlockchainDocument::FillData(const QString& guid, const QString& fileHashMD5, const QString& attrHashMD5,
                                   const QString& ownerHashMD5, const QString& fileHashSHA512,
                                   const QString& attrHashSHA256, const QString& ownerHashSHA256)
{
    FZEDataVersion = 2;
    FBCDataVersion = 2;
    FGUID = guid;
    FFileHashMD5 = storedDigest(fileHashMD5, QCryptographicHash::Md5);
    FAttrHashMD5 = storedDigest(attrHashMD5, QCryptographicHash::Md5);
    FOwnerHashMD5 = storedDigest(ownerHashMD5, QCryptographicHash::Md5);
    FFileHashSHA512 = storedDigest(fileHashSHA512, QCryptographicHash::Sha512);
    FAttrHashSHA256 = storedDigest(attrHashSHA256, QCryptographicHash::Sha256);
    FOwnerHashSHA256 = storedDigest(ownerHashSHA256, QCryptographicHash::Sha256);

    // The header is 14 characters: the magic, the data version and the format type. The type 0003
    // is read back as FZEDataVersion 2, so these two numbers are not meant to be equal.
    FDocDataHex = kMagic + QStringLiteral("0002") + QStringLiteral("0003");
    if (!FGUID.isEmpty())
        FDocDataHex += kTagGuid + plainGuid(FGUID);
    const std::pair<const QString&, const QString&> parts[] = {
        {kTagFileMD5, FFileHashMD5},
        {kTagFileSHA512, FFileHashSHA512},
        {kTagAttrSHA256, FAttrHashSHA256},
        {kTagOwnerSHA256, FOwnerHashSHA256},
    };
    // Empty digests leave no tag behind. With a GUID and all four digests the text has 14 + 36 +
    // 36 + 132 + 68 + 68 = 354 characters.
    for (const auto& [tag, value] : parts) {
        if (!value.isEmpty())
            FDocDataHex += tag + value;
    }
}

void TBlockchainDocument::FillData(const QString& hex)
{
    FDocDataHex = hex.toUpper();
    // An object may be filled again, and a part missing from the new text must not keep the value
    // of the previous record. FBlockTimeUTC is not touched.
    for (QString* field : {&FGUID, &FFileHashMD5, &FAttrHashMD5, &FOwnerHashMD5, &FFileHashSHA512,
                           &FAttrHashSHA256, &FOwnerHashSHA256})
        field->clear();
    const QString& text = FDocDataHex;

    if (text.left(6) != kMagic)
        throw EBlockchainError(LoadResString(rsBcWrongFormat));
    const QString dataVersion = text.mid(6, 4);
    if (dataVersion == u"0001")
        FBCDataVersion = 1;
    else if (dataVersion == u"0002")
        FBCDataVersion = 2;
    else
        throw EBlockchainError(LoadResString(rsBcWrongDataVersion));
    const QString formatType = text.mid(10, 4);
    if (formatType == u"0001")
        FZEDataVersion = 1;
    else if (formatType == u"0003")
        FZEDataVersion = 2;
    else
        throw EBlockchainError(LoadResString(rsBcWrongFormatType));

    QString plain;
    // Version 1 has no tags: GUID, file digest, attribute digest and, for format type 0003 only,
    // owner digest follow one another as blocks of 32 characters from offset 14.
    if (FBCDataVersion == 1) {
        plain = text.mid(14, 32);
        FFileHashMD5 = text.mid(46, 32);
        FAttrHashMD5 = text.mid(78, 32);
        if (FZEDataVersion == 2)
            FOwnerHashMD5 = text.mid(110, 32);
    } else {
        qsizetype position = 14;
        int parts = 0;
        // Version 2 is a chain of tag and value. A GUID part at offset 14 has its value at 18 to
        // 49, and the next tag is read at 50. Each pass moves on by at least four characters, so
        // the loop ends even with unknown codes.
        while (position < text.size()) {
            // Counts before it reads, so nineteen parts are accepted and the twentieth throws.
            if (++parts == kMaxParts)
                throw EBlockchainError(LoadResString(rsBcInvalidHashData));
            const QChar kind = text.at(position);
            const int code = StrToInt(text.mid(position + 2, 2));
            const int length = HashHexLength(code);
            const QString value = text.mid(position + 4, length);
            position += 4 + length;
            switch (kind.unicode()) {
            case u'0':
                plain = value;
                break;
            case u'A':
                FAttrHashSHA256 = value;
                break;
            case u'B':
                FOwnerHashSHA256 = value;
                break;
            case u'F':
                // Both file digests share the kind F and are told apart by their code; a file
                // digest with another code is passed over. Parts of an unknown kind are skipped in
                // the same way, by the length of their code.
                if (code == 0)
                    FFileHashMD5 = value;
                else if (code == 25)
                    FFileHashSHA512 = value;
                break;
            default:
                break;
            }
        }
    }
    // The GUID is assembled in 8-4-4-4-12 form before it is checked, so that the error message can
    // show what was read.
    FGUID = QLatin1Char('{') + plain.mid(0, 8) + QLatin1Char('-') + plain.mid(8, 4) + QLatin1Char('-') +
            plain.mid(12, 4) + QLatin1Char('-') + plain.mid(16, 4) + QLatin1Char('-') + plain.mid(20, 12) +
            QLatin1Char('}');
    // Every stored record needs a GUID: a missing part or a text cut short leaves fewer than 32
    // digits and throws. The other fields are already filled at this point, so the object must not
    // be used after the exception.
    if (plain.size() != 32 || !isHexDigits(plain))
        throw EBlockchainError(SafeFormat(LoadResString(rsDbNotAGuid), {FGUID}));
}

// Appends to the list without clearing it and leaves out empty digests. The MD5 digests of
// attributes and owner are not listed, so a version 1 record shows just its GUID and file digest.
void TBlockchainDocument::GetPublishInfo(QStringList& lines, bool withHexStr) const
{
    lines << LoadResString(rsBcGuid) + QStringLiteral(": ") + FGUID;
    if (!FFileHashSHA512.isEmpty())
        lines << LoadResString(rsBcFileHash) + QStringLiteral(" (SHA2-512): ") + FFileHashSHA512;
    if (!FFileHashMD5.isEmpty())
        lines << LoadResString(rsBcFileHash) + QStringLiteral(" (MD5-Index): ") + FFileHashMD5;
    if (!FAttrHashSHA256.isEmpty())
        lines << LoadResString(rsBcAttrHash) + QStringLiteral(" (SHA2-256): ") + FAttrHashSHA256;
    if (!FOwnerHashSHA256.isEmpty())
        lines << LoadResString(rsBcOwner) + QStringLiteral(" (SHA2-256): ") + FOwnerHashSHA256;
    if (withHexStr) {
        lines << LoadResString(rsBcRawData) + QLatin1Char(':');
        lines << FDocDataHex;
    }
}

QString GetAttributeText(TDataSet& row)
{
    // The values are joined without separators in this fixed order, and the literal naming the
    // fields is hashed along with them. Changing order, prefix or a field's text would turn the
    // verdict for records already stored from auditOk into auditHint.
    const QString joined = fieldText(row, QStringLiteral("project")) + fieldText(row, QStringLiteral("docno")) +
                           fieldText(row, QStringLiteral("docguid")) + receiptDateText(row);
    // Tested before the prefix is added, so a row without any of the values yields an empty text,
    // which the caller takes as "no attributes".
    if (joined.isEmpty())
        return {};
    return QStringLiteral("{Doc:Project}{Doc:DocNo}{Doc:DocGUID}{Doc:ReceiptDate}") + joined;
}

// Computes both digest families for the row, because the stored record it will be compared with
// may be of either data version. Without settings passed in, the publisher comes from the global
// configuration.
TBlockchainDocument DocumentRecordOfRow(TDataSet& row, const TConfiguration* settings)
{
    const QString guid = fieldText(row, QStringLiteral("docguid"));
    const QString fileMD5 = GetDocContentHash(row, false);
    const QString fileSHA512 = GetDocContentHash(row, true);
    const QString attributes = GetAttributeText(row);
    const QString owner = (settings ? *settings : ConfigurationOrDefaults()).BlockchainPublisher;
    const QString attrMD5 = attributes.isEmpty() ? QString() : StringMD5Hex(attributes);
    const QString ownerMD5 = StringMD5Hex(owner);
    // Without attributes the owner's SHA-256 is left out as well: records made so stay
    // comparable with the ones already on the chain.
    const QString attrSHA256 = attributes.isEmpty() ? QString() : StringSHA256Hex(attributes);
    const QString ownerSHA256 = attributes.isEmpty() ? QString() : StringSHA256Hex(owner);
    TBlockchainDocument record;
    record.FillData(guid, fileMD5, attrMD5, ownerMD5, fileSHA512, attrSHA256, ownerSHA256);
    return record;
}

// Compares by the stored record's version, as the current one carries the digests of both. A
// different GUID or file content is a violation; if only attributes or owner differ, the verdict
// is a hint.
TAuditStatus CompareDocuments(const TBlockchainDocument& current, const TBlockchainDocument& stored,
                              QStringList* results, bool multiDocMode)
{
    // Holds a pointer to a member, so one choice of field can be read from both records, together
    // with the suffix for its label in the report.
    struct Pair {
        QString TBlockchainDocument::*field;
        const char* suffix;
    };
    Pair content;
    Pair attributes;
    Pair owner;
    switch (stored.FBCDataVersion) {
    case 1:
        content = {&TBlockchainDocument::FFileHashMD5, ""};
        attributes = {&TBlockchainDocument::FAttrHashMD5, ""};
        owner = {&TBlockchainDocument::FOwnerHashMD5, " (Hash)"};
        break;
    case 2:
        content = {&TBlockchainDocument::FFileHashSHA512, " (SHA2-512)"};
        attributes = {&TBlockchainDocument::FAttrHashSHA256, " (SHA2-256)"};
        owner = {&TBlockchainDocument::FOwnerHashSHA256, " (SHA2-256)"};
        break;
    // Both FillData overloads set 1 or 2 here, so another number means that the stored record was
    // not filled by them.
    default:
        throw EBlockchainError(LoadResString(rsBcUnknownDataVersion));
    }
    const auto same = [&](const Pair& pair) { return current.*(pair.field) == stored.*(pair.field); };
    // Records with FZEDataVersion 1 carry no owner digest; comparing it would turn each of them
    // into a hint.
    const bool ownerCounts = stored.FZEDataVersion == 2;
    const bool guidSame = current.FGUID.compare(stored.FGUID, Qt::CaseInsensitive) == 0;
    const bool contentSame = same(content);
    const bool md5Same = current.FFileHashMD5 == stored.FFileHashMD5;

    TAuditStatus verdict = auditHint;
    if (!guidSame || !contentSame)
        verdict = auditViolation;
    else if (same(attributes) && (!ownerCounts || same(owner)))
        verdict = auditOk;
    // Without a list the verdict is all the caller wants; nothing below changes it.
    if (!results)
        return verdict;

    // Neither FillData sets the block time, so the caller has to put it into the stored record
    // before asking for a report.
    const QString timeText = DateTimeToText(stored.FBlockTimeUTC) + QStringLiteral(" UTC");
    switch (verdict) {
    case auditOk:
        *results << SafeFormat(LoadResString(rsBcVerdictOk), {timeText});
        break;
    case auditHint:
        *results << SafeFormat(LoadResString(rsBcVerdictHint), {timeText});
        break;
    default:
        *results << LoadResString(rsBcVerdictViolation);
        break;
    }
    *results << QString();

    const auto pairLine = [&](const QString& label, const Pair& pair) {
        *results << compareLine(label + QString::fromLatin1(pair.suffix), current.*(pair.field), stored.*(pair.field));
    };
    *results << compareLine(LoadResString(rsBcGuid), current.FGUID, stored.FGUID, Qt::CaseInsensitive);
    pairLine(LoadResString(rsBcFileHash), content);
    // For version 1 the content line above already shows the MD5 digest, so the extra line is for
    // version 2. A difference in it adds the notice that the file changed but does not enter the
    // verdict.
    const bool withMD5Line = stored.FBCDataVersion == 2;
    if (withMD5Line)
        *results << compareLine(LoadResString(rsBcFileHash) + QStringLiteral(" (MD5)"), current.FFileHashMD5,
                                stored.FFileHashMD5);
    if (!contentSame || (withMD5Line && !md5Same))
        *results << LoadResString(rsBcFileChanged);
    pairLine(LoadResString(rsBcAttrHash), attributes);
    // The owner is left out when neither side has a digest, for instance when no publisher is
    // configured.
    if (ownerCounts && (!(current.*(owner.field)).isEmpty() || !(stored.*(owner.field)).isEmpty())) {
        pairLine(LoadResString(rsBcOwner), owner);
        // The records hold the owner only as a digest, so the readable name is taken from the
        // configuration, and only once the digests agree.
        if (same(owner))
            *results << SafeFormat(QStringLiteral("%s: %s"),
                                   {LoadResString(rsBcOwner), ConfigurationOrDefaults().BlockchainPublisher});
    }
    *results << LoadResString(rsBcBlockTime) + QStringLiteral(": ") + timeText;
    if (!multiDocMode)
        *results << LoadResString(rsBcDataVersion) +
                        SafeFormat(LoadResString(rsBcDataVersionValues), {stored.FBCDataVersion, stored.FZEDataVersion});
    return verdict;
}

}  // namespace zv
