/*
 * Follows a document's blockchain record along its whole path: a database row becomes digests, the
 * digests become one hex text, the hex text is decoded into a record again, and two records are
 * compared into a verdict with a German report. The first fixture keeps one row at a time in a
 * temporary SQLite table, the second builds records straight from text values. Both install their
 * own configuration, which supplies the owner's name, and put the previous one back afterwards.
 * Expected hex texts are put together by hand from header, tags and digests.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/letter_codes.h"
#include "foundation/settings/configuration.h"
#include "output/blockchain/blockchain_document.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// The same GUID in the two forms the tests need: with braces and hyphens as a record reports it,
// and as the bare 32 digits that stand in the hex text. Change both together.
const QString kGuid = QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
const QString kPlainGuid = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");

// Upper case matters here, because records hold their digests in upper case and the tests compare
// them as plain strings.
QString hexOf(QCryptographicHash::Algorithm algorithm, const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

// A SQLite document table with the columns a record is computed from.
class DocumentRows : public ::testing::Test {
protected:
    // The database lives in a file of the temporary directory, so each test starts with an empty
    // table. The publisher's name has umlauts on purpose: its UTF-8 and ANSI bytes differ, so a
    // digest over the wrong encoding is noticed.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        m_connection.Params().SetValue(QStringLiteral("Database"), m_dir.filePath(QStringLiteral("Archiv.zesl")));
        m_connection.Open();
        const struct {
            const char* name;
            TFieldType type;
            int size;
        } columns[] = {{"docid", ftInteger, 0},      {"docguid", ftWideString, 38},  {"filename", ftWideString, 254},
                       {"doctype", ftWideString, 1}, {"rtftext", ftWideMemo, 0},     {"project", ftWideString, 80},
                       {"docno", ftWideString, 40},  {"receiptdate", ftDateTime, 0}};
        QStringList definitions;
        for (const auto& c : columns)
            definitions << SqlColumnDefinition(QString::fromLatin1(c.name), c.type, c.size, true, dbdSQLite);
        m_connection.ExecSQL(QStringLiteral("CREATE TABLE document (") + definitions.join(u',') + u')');
        m_config.BlockchainPublisher = QStringLiteral("Müller & Söhne GmbH");
        // The configuration is handed over by pointer, which lets a test change m_config later and
        // have the change take effect without another call.
        m_previousConfig = SetConfiguration(&m_config);
    }
    // Has to run before m_config is destroyed, otherwise the global configuration would point to a
    // dead object.
    void TearDown() override { SetConfiguration(m_previousConfig); }

    // The defaults give a row with all four attributes but neither file nor rich text; a test
    // changes only the values its case is about.
    struct Row {
        QString guid = kGuid;
        QString fileName;
        TDocType type = dctFile;
        QString rtf;
        QString project = QStringLiteral("Neubau Süd");
        QString docNo = QStringLiteral("R-2024-17");
        QVariant receiptDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    };

    // Replaces the table's content with this one row and returns an open query on it. The query
    // works on the fixture's connection, so it must not outlive the test. A later call deletes the
    // row that an earlier query was reading.
    std::unique_ptr<TFDQuery> rowOf(const Row& row)
    {
        m_connection.ExecSQL(QStringLiteral("DELETE FROM document"));
        // Empty text is stored as NULL, so a cleared member of Row stands for a column without a
        // value.
        const auto textOrNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
        // The seven named parameters are filled by position: the list of values and the list of
        // types below must both follow the order in which the names appear here.
        m_connection.ExecSQL(QStringLiteral("INSERT INTO document (docid, docguid, filename, doctype, rtftext, project, "
                                            "docno, receiptdate) VALUES (1,:parGuid,:parFile,:parType,:parRtf,"
                                            ":parProject,:parDocNo,:parDate)"),
                             {textOrNull(row.guid), textOrNull(row.fileName), QString(DocTypeToChar(row.type)),
                              textOrNull(row.rtf), textOrNull(row.project), textOrNull(row.docNo), row.receiptDate},
                             {ftWideString, ftWideString, ftWideString, ftWideMemo, ftWideString, ftWideString,
                              ftDateTime});
        auto query = std::make_unique<TFDQuery>(&m_connection);
        query->SetSQL(QStringLiteral("SELECT * FROM document"));
        query->Open();
        return query;
    }

    // Always writes to the same name, so a second call in one test would replace the first
    // content. The file is closed when it goes out of scope, which brings the bytes to disk before
    // the caller uses the path.
    QString writeFile(const QByteArray& bytes)
    {
        const QString name = m_dir.filePath(QStringLiteral("Rechnung.pdf"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }

    // Declared before the connection so that it is destroyed after it: the directory is deleted
    // only once the connection to the database inside it is gone.
    QTemporaryDir m_dir;
    TFDConnection m_connection;
    TConfiguration m_config;
    TConfiguration* m_previousConfig = nullptr;
};

// The tags found when the record's parts are walked from its 15th digit.
QStringList tagsOf(const QString& hex)
{
    QStringList tags;
    // The first 14 digits are the header: six of magic number, four of data version, four of
    // format type.
    for (qsizetype position = 14; position < hex.size();) {
        const QString tag = hex.mid(position, 4);
        tags << tag;
        // The last two digits of a tag are the decimal hash code that gives the length of the
        // value. For a full record the positions are 14, 50 (32 digits for code 00), 86, 218 (128
        // digits for code 25), 286 and 354, the end. An unknown code has length 0, but the four
        // digits of the tag still move the loop on.
        position += 4 + HashHexLength(tag.mid(2, 2).toInt());
    }
    return tags;
}

TEST_F(DocumentRows, RecordOfARowHasThePartsItsValuesAllow)
{
    const QByteArray content = "%PDF-1.4 Rechnung";
    const QString file = writeFile(content);
    struct Case {
        const char* name;
        Row row;
        QString owner;
        QStringList tags;
        QString fileSHA512;
    };
    // A note has no file; the digest that otherwise covers the file's bytes is taken over its rich
    // text as UTF-8.
    Row note;
    note.type = dctNote;
    note.rtf = QStringLiteral("{\\rtf1 Notiz über Ä}");
    Row missing;
    missing.fileName = m_dir.filePath(QStringLiteral("fehlt.pdf"));
    Row present;
    present.fileName = file;
    // Copied from present after its file name was set, so this case still has a file and lacks
    // only the attributes.
    Row noAttributes = present;
    noAttributes.guid.clear();
    noAttributes.project.clear();
    noAttributes.docNo.clear();
    noAttributes.receiptDate = QVariant();
    const QString owner = QStringLiteral("Müller & Söhne GmbH");
    // Each missing source drops its own tags: no file drops F000 and F025, no owner drops B022.
    // Without any attribute the owner is left out as well, even though one is configured, and only
    // the file's two tags remain.
    const Case cases[] = {
        {"file", present, owner, {"0000", "F000", "F025", "A022", "B022"}, hexOf(QCryptographicHash::Sha512, content)},
        {"note through its rich text", note, owner, {"0000", "F000", "F025", "A022", "B022"},
         hexOf(QCryptographicHash::Sha512, note.rtf.toUtf8())},
        {"missing file", missing, owner, {"0000", "A022", "B022"}, QString()},
        {"no attributes: no owner either", noAttributes, owner, {"F000", "F025"},
         hexOf(QCryptographicHash::Sha512, content)},
        {"empty owner", present, QString(), {"0000", "F000", "F025", "A022"},
         hexOf(QCryptographicHash::Sha512, content)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the record is computed, since the owner is read from the
        // configuration and not from the row.
        m_config.BlockchainPublisher = c.owner;
        const auto query = rowOf(c.row);
        const TBlockchainDocument record = DocumentRecordOfRow(*query);
        EXPECT_EQ(record.FZEDataVersion, 2);
        EXPECT_EQ(record.FBCDataVersion, 2);
        EXPECT_TRUE(record.FDocDataHex.startsWith(QStringLiteral("49582400020003")));
        EXPECT_EQ(tagsOf(record.FDocDataHex), c.tags);
        EXPECT_EQ(record.FFileHashSHA512, c.fileSHA512);
        const QString attributes = GetAttributeText(*query);
        // The SHA-256 is taken over UTF-8 and the MD5 over Latin-1. With the "ü" of the default
        // project the two encodings give different bytes, so mixing them up fails here. An empty
        // attribute text gives empty digests, not the digest of nothing.
        EXPECT_EQ(record.FAttrHashSHA256,
                  attributes.isEmpty() ? QString() : hexOf(QCryptographicHash::Sha256, attributes.toUtf8()));
        EXPECT_EQ(record.FAttrHashMD5,
                  attributes.isEmpty() ? QString() : hexOf(QCryptographicHash::Md5, attributes.toLatin1()));
    }

    m_config.BlockchainPublisher = owner;
    const TBlockchainDocument full = DocumentRecordOfRow(*rowOf(present));
    // 14 digits of header, then the five parts with four digits of tag each: 36 for the GUID, 36
    // for the file's MD5, 132 for its SHA-512 and 68 each for the SHA-256 of attributes and owner,
    // 354 in all.
    EXPECT_EQ(full.FDocDataHex.size(), 354);
    EXPECT_EQ(full.FDocDataHex,
              QStringLiteral("49582400020003") + QStringLiteral("0000") + kPlainGuid + QStringLiteral("F000") +
                  hexOf(QCryptographicHash::Md5, content) + QStringLiteral("F025") + hexOf(QCryptographicHash::Sha512, content) +
                  QStringLiteral("A022") + full.FAttrHashSHA256 + QStringLiteral("B022") + hexOf(QCryptographicHash::Sha256, owner.toUtf8()));
    // The owner's MD5 is of its ANSI bytes, kept for old records and never written.
    EXPECT_EQ(full.FOwnerHashMD5, hexOf(QCryptographicHash::Md5, QByteArray("M\xfcller & S\xf6hne GmbH")));
}

TEST_F(DocumentRows, AttributeTextIsTheSameInEveryLocale)
{
    Row row;
    row.receiptDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    Row withTime = row;
    withTime.receiptDate = QDateTime(QDate(2024, 12, 24), QTime(9, 5, 7));
    // The text begins with the names of all four fields, and the values follow in the same order
    // without separators. Since this text is hashed, any change to its order or format would alter
    // the digest of every document.
    const QString fields = QStringLiteral("{Doc:Project}{Doc:DocNo}{Doc:DocGUID}{Doc:ReceiptDate}");
    // The date has to come out as day, month, year under the US locale too, or the same document
    // would get another digest on another machine. A time of midnight is left out, any other time
    // is appended with seconds.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        test::ScopedLocale scoped(locale);
        EXPECT_EQ(GetAttributeText(*rowOf(row)), fields + QStringLiteral("Neubau SüdR-2024-17") + kGuid + QStringLiteral("05.03.2024"));
        EXPECT_EQ(GetAttributeText(*rowOf(withTime)), fields + QStringLiteral("Neubau SüdR-2024-17") + kGuid + QStringLiteral("24.12.2024 09:05:07"));
    }
    // Missing values simply drop out while the list of names stays complete. Only when all four
    // are missing is the whole text empty, which is what tells the record that there are no
    // attributes.
    Row onlyProject;
    onlyProject.guid.clear();
    onlyProject.docNo.clear();
    onlyProject.receiptDate = QVariant();
    EXPECT_EQ(GetAttributeText(*rowOf(onlyProject)), fields + QStringLiteral("Neubau Süd"));
    onlyProject.project.clear();
    EXPECT_EQ(GetAttributeText(*rowOf(onlyProject)), QString());
}

TEST(BlockchainRecord, HashCodesAndEmptyDigests)
{
    // Lengths are in hex digits, two per byte. Codes without a known hash, such as 2, 24 and 99,
    // give 0 and no error, and the decoder relies on this to step over parts it does not know.
    const std::pair<int, int> lengths[] = {{0, 32}, {1, 40}, {21, 56}, {31, 56}, {22, 64}, {32, 64},
                                           {23, 96}, {33, 96}, {25, 128}, {35, 128}, {2, 0}, {24, 0}, {99, 0}};
    for (const auto& [code, digits] : lengths)
        EXPECT_EQ(HashHexLength(code), digits) << code;

    // The digest of empty input counts as no digest, whether it comes in lower or upper case, so
    // an empty file leaves no tag behind. Other values are taken without a check of their length:
    // "abc" and "b0b" are merely put in upper case, and the latter ends up behind its tag as
    // B022B0B.
    TBlockchainDocument record;
    record.FillData(kGuid, hexOf(QCryptographicHash::Md5, {}).toLower(), hexOf(QCryptographicHash::Md5, {}),
                    QStringLiteral("abc"), hexOf(QCryptographicHash::Sha512, {}).toLower(),
                    hexOf(QCryptographicHash::Sha256, {}), QStringLiteral("b0b"));
    EXPECT_EQ(record.FFileHashMD5, QString());
    EXPECT_EQ(record.FAttrHashMD5, QString());
    EXPECT_EQ(record.FOwnerHashMD5, QStringLiteral("ABC"));
    EXPECT_EQ(record.FFileHashSHA512, QString());
    EXPECT_EQ(record.FAttrHashSHA256, QString());
    EXPECT_EQ(record.FDocDataHex, QStringLiteral("49582400020003") + QStringLiteral("0000") + kPlainGuid + QStringLiteral("B022B0B"));

    // A GUID stored in lower case is written with upper-case digits.
    record.FillData(kGuid.toLower(), {}, {}, {}, {}, {}, {});
    EXPECT_EQ(record.FDocDataHex, QStringLiteral("49582400020003") + QStringLiteral("0000") + kPlainGuid);
}

// Stands for a digest of the given length. A different digit for each field makes it visible when
// two fields are swapped.
QString digits(QChar digit, int count) { return QString(count, digit); }

TEST(BlockchainRecord, DecodingHexText)
{
    // The MD5 values of attributes and owner go in as b and c but are not written to the hex text,
    // so the decoded record below is expected to have them empty.
    TBlockchainDocument written;
    written.FillData(kGuid, digits(u'a', 32), digits(u'b', 32), digits(u'c', 32), digits(u'd', 128),
                     digits(u'e', 64), digits(u'f', 64));
    ASSERT_EQ(written.FDocDataHex.size(), 354);
    const QString guidPart = QStringLiteral("0000") + kPlainGuid;

    struct Case {
        const char* name;
        QString hex;
        QString error;  // empty: decodes
        int bcVersion = 0;
        int zeVersion = 0;
        QString fileMD5 = {};
        QString attrMD5 = {};
        QString ownerMD5 = {};
        QString fileSHA512 = {};
        QString ownerSHA256 = {};
    };
    // One GUID part, 17 parts with the unknown code 99 and one owner part make 19, the largest
    // number that still decodes. Unknown parts count towards the limit, and one more part of any
    // kind makes the text invalid.
    const QString partsBeforeTwenty = QStringLiteral("49582400020003") + guidPart +
                                      QStringLiteral("C099").repeated(17) + QStringLiteral("B022") + digits(u'1', 64);
    // Data version 1 has no tags: GUID, file MD5 and attribute MD5 follow the header at fixed
    // places, and format type 2 adds the owner's MD5. The header writes format type 1 as 0001 and
    // format type 2 as 0003, which is why 0002 is refused. Without a GUID part the hyphens are
    // still put in, hence "{----}" in the message.
    const Case cases[] = {
        {"written record", written.FDocDataHex, {}, 2, 2, digits(u'A', 32), {}, {}, digits(u'D', 128), digits(u'F', 64)},
        {"lower case", written.FDocDataHex.toLower(), {}, 2, 2, digits(u'A', 32), {}, {}, digits(u'D', 128),
         digits(u'F', 64)},
        {"19 parts, unknown codes advance by the tag", partsBeforeTwenty, {}, 2, 2, {}, {}, {}, {}, digits(u'1', 64)},
        {"20 parts", partsBeforeTwenty + QStringLiteral("B022") + digits(u'2', 64), QStringLiteral("Invalid hash data")},
        {"a later part replaces an earlier one",
         QStringLiteral("49582400020003") + guidPart + QStringLiteral("B022") + digits(u'1', 64) + QStringLiteral("F001") + digits(u'9', 40) +
             QStringLiteral("B022") + digits(u'2', 64),
         {}, 2, 2, {}, {}, {}, {}, digits(u'2', 64)},
        {"data version 1, format type 1",
         QStringLiteral("49582400010001") + kPlainGuid + digits(u'1', 32) + digits(u'2', 32), {}, 1, 1,
         digits(u'1', 32), digits(u'2', 32), {}, {}, {}},
        {"data version 1, format type 2",
         QStringLiteral("49582400010003") + kPlainGuid + digits(u'1', 32) + digits(u'2', 32) + digits(u'3', 32), {},
         1, 2, digits(u'1', 32), digits(u'2', 32), digits(u'3', 32), {}, {}},
        {"wrong magic", QStringLiteral("49582500020003") + guidPart,
         QStringLiteral("Daten können nicht konvertiert werden, falsches Format.")},
        {"wrong data version", QStringLiteral("49582400030003") + guidPart,
         QStringLiteral("Daten können nicht konvertiert werden, falsche Blockchain-Datenversion.")},
        {"wrong format type", QStringLiteral("49582400020002") + guidPart,
         QStringLiteral("Daten können nicht konvertiert werden, falscher Formattyp.")},
        {"invalid GUID", QStringLiteral("49582400020003") + QStringLiteral("0000") + digits(u'G', 32),
         QStringLiteral("\"{GGGGGGGG-GGGG-GGGG-GGGG-GGGGGGGGGGGG}\" ist keine gültige GUID.")},
        {"no GUID", QStringLiteral("49582400020003") + QStringLiteral("F000") + digits(u'1', 32),
         QStringLiteral("\"{----}\" ist keine gültige GUID.")},
        {"hash code not a number", QStringLiteral("49582400020003") + guidPart + QStringLiteral("F0X5"),
         QStringLiteral("'X5' ist kein gültiger Integerwert")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBlockchainDocument record;
        // Runs for good and bad input alike, so a case that should decode fails here if an error
        // is raised. After an error the content of the record is left unchecked.
        EXPECT_EQ(test::errorOf([&] { record.FillData(c.hex); }), c.error);
        if (!c.error.isEmpty())
            continue;
        // The text is kept in upper case, so lower-case input gives the same record as the written
        // one.
        EXPECT_EQ(record.FDocDataHex, c.hex.toUpper());
        EXPECT_EQ(record.FBCDataVersion, c.bcVersion);
        EXPECT_EQ(record.FZEDataVersion, c.zeVersion);
        EXPECT_EQ(record.FGUID, kGuid);
        EXPECT_EQ(record.FFileHashMD5, c.fileMD5);
        EXPECT_EQ(record.FAttrHashMD5, c.attrMD5);
        EXPECT_EQ(record.FOwnerHashMD5, c.ownerMD5);
        EXPECT_EQ(record.FFileHashSHA512, c.fileSHA512);
        EXPECT_EQ(record.FOwnerHashSHA256, c.ownerSHA256);
    }

    TBlockchainDocument nil;
    // A GUID of zeros is well-formed and decodes; only a missing or malformed one is an error.
    nil.FillData(QStringLiteral("49582400020003") + QStringLiteral("0000") + digits(u'0', 32));
    EXPECT_EQ(nil.FGUID, QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

TEST(BlockchainRecord, PublishInfoLines)
{
    TBlockchainDocument record;
    record.FillData(kGuid, digits(u'a', 32), {}, {}, digits(u'd', 128), {}, digits(u'f', 64));
    QStringList lines{QStringLiteral("vorher")};
    // The lines are added behind those already in the list. A digest that is not set, here that of
    // the attributes, gets no line at all rather than an empty one, and the raw hex text comes
    // last.
    record.GetPublishInfo(lines, true);
    EXPECT_EQ(lines, QStringList({QStringLiteral("vorher"), QStringLiteral("GUID: ") + kGuid,
                                  QStringLiteral("Datei-Hash (SHA2-512): ") + digits(u'D', 128),
                                  QStringLiteral("Datei-Hash (MD5-Index): ") + digits(u'A', 32),
                                  QStringLiteral("Besitzer/Firma (SHA2-256): ") + digits(u'F', 64), QStringLiteral("Rohdaten:"),
                                  record.FDocDataHex}));
}

class CompareRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Same name as the default owner in Values. The records hold only digests of the owner, so
        // the readable name in the report has to come from this configuration.
        m_config.BlockchainPublisher = QStringLiteral("Muster GmbH");
        m_previousConfig = SetConfiguration(&m_config);
    }
    void TearDown() override { SetConfiguration(m_previousConfig); }

    TConfiguration m_config;
    TConfiguration* m_previousConfig = nullptr;
    // Set for the whole test and restored when the fixture is destroyed, so the machine's own
    // locale plays no part.
    test::ScopedLocale m_locale{QLocale(QLocale::German, QLocale::Germany)};
};

// What a record of a document holds, by name; changing one value changes one digest.
struct Values {
    QString guid = kGuid;
    QString file = QStringLiteral("Dateiinhalt");
    // Fixed text in the form the row tests expect. It does not contain the GUID's value, so a case
    // with another GUID leaves the attribute digest as it was.
    QString attributes = QStringLiteral("{Doc:Project}{Doc:DocNo}{Doc:DocGUID}{Doc:ReceiptDate}P105.03.2024");
    QString owner = QStringLiteral("Muster GmbH");

    TBlockchainDocument record() const
    {
        TBlockchainDocument r;
        // All texts used here are plain ASCII, so the MD5 over UTF-8 equals the one over ANSI
        // bytes that a real row would give. An empty owner yields the digest of nothing, which the
        // record treats as not set.
        r.FillData(guid, hexOf(QCryptographicHash::Md5, file.toUtf8()), hexOf(QCryptographicHash::Md5, attributes.toUtf8()),
                   hexOf(QCryptographicHash::Md5, owner.toUtf8()), hexOf(QCryptographicHash::Sha512, file.toUtf8()),
                   hexOf(QCryptographicHash::Sha256, attributes.toUtf8()), hexOf(QCryptographicHash::Sha256, owner.toUtf8()));
        return r;
    }
};

QString plainOf(QString guid)
{
    return guid.remove(u'{').remove(u'-').remove(u'}');
}

// The stored record as the chain gives it back: data version 2, or the same values in the
// fixed layout of data version 1.
TBlockchainDocument storedOf(const TBlockchainDocument& written, int bcVersion, int formatType)
{
    QString hex = written.FDocDataHex;
    // The fixed layout has no tags to find a value by, so all digests used here must be present;
    // an empty one would shift the rest. The result has 110 digits for format type 1 and 142 with
    // the owner's MD5.
    if (bcVersion == 1)
        hex = QStringLiteral("495824") + QStringLiteral("0001") + (formatType == 2 ? QStringLiteral("0003") : QStringLiteral("0001")) + plainOf(written.FGUID) +
              written.FFileHashMD5 + written.FAttrHashMD5 + (formatType == 2 ? written.FOwnerHashMD5 : QString());
    else if (formatType == 1)
        hex.replace(10, 4, QStringLiteral("0001"));
    TBlockchainDocument stored;
    stored.FillData(hex);
    // The hex text carries no time, so it is set by hand; the expected report lines below quote
    // exactly this moment in UTC.
    stored.FBlockTimeUTC = QDateTime(QDate(2024, 3, 6), QTime(14, 2, 9), Qt::UTC);
    return stored;
}

TEST_F(CompareRecords, VerdictsOverVersionsAndFormatTypes)
{
    const Values original;
    Values otherDate = original;
    otherDate.attributes.replace(QStringLiteral("05.03.2024"), QStringLiteral("06.03.2024"));
    Values otherFile = original;
    otherFile.file += u'!';
    Values otherOwner = original;
    otherOwner.owner = QStringLiteral("Andere AG");
    Values otherGuid = original;
    otherGuid.guid = QStringLiteral("{1F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    Values lowerGuid = original;
    lowerGuid.guid = kGuid.toLower();
    struct Case {
        const char* name;
        // A reference to one of the named values above, not a copy: the loop recognises the case
        // with the other owner by its address.
        const Values& current;
        TAuditStatus verdict;
    };
    // A different file or GUID is a violation, while a different attribute text or owner is only a
    // hint. Upper or lower case in the GUID makes no difference.
    const Case cases[] = {{"same", original, auditOk},          {"changed receipt date", otherDate, auditHint},
                          {"changed file", otherFile, auditViolation}, {"other GUID", otherGuid, auditViolation},
                          {"GUID in lower case", lowerGuid, auditOk},
                          {"other owner", otherOwner, auditHint}};
    for (int bcVersion : {1, 2}) {
        for (int formatType : {1, 2}) {
            const TBlockchainDocument stored = storedOf(original.record(), bcVersion, formatType);
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", data version " << bcVersion << ", format type "
                                                << formatType);
                // A stored record of format type 1 never compares the owner.
                const TAuditStatus expected = formatType == 1 && &c.current == &otherOwner ? auditOk : c.verdict;
                EXPECT_EQ(CompareDocuments(c.current.record(), stored, nullptr, false), expected);
                // Asking for the report must not change the verdict, so each case is compared once
                // without a list and once with one.
                QStringList lines;
                EXPECT_EQ(CompareDocuments(c.current.record(), stored, &lines, false), expected);
            }
        }
    }
    // A record that was never filled has neither data version 1 nor 2 and is refused with an error
    // instead of a verdict.
    EXPECT_EQ(test::errorOf([&] { CompareDocuments(original.record(), TBlockchainDocument(), nullptr, false); }),
              QStringLiteral("Unknown Blockchain data version"));
}

TEST_F(CompareRecords, ReportLines)
{
    const Values original;
    Values otherDate = original;
    otherDate.attributes.replace(QStringLiteral("05.03.2024"), QStringLiteral("06.03.2024"));
    Values otherFile = original;
    otherFile.file += u'!';
    const TBlockchainDocument written = original.record();
    const QString time = QStringLiteral("06.03.2024 14:02:09 UTC");
    const QString ok = QStringLiteral(" ok: ");
    // A difference is one entry of the list with line breaks inside it, not three entries.
    const auto differs = [](const QString& label, const QString& current, const QString& stored) {
        return label + QStringLiteral(" weicht ab:\r\n  aktuell: ") + current + QStringLiteral("\r\n  in Blockchain: ") + stored;
    };

    QStringList lines;
    // The report opens with the verdict and an empty line, then goes field by field. With data
    // version 2 the file is listed by both SHA-512 and MD5, attributes and owner by SHA-256 only.
    EXPECT_EQ(CompareDocuments(written, storedOf(written, 2, 2), &lines, false), auditOk);
    EXPECT_EQ(lines, QStringList({QStringLiteral("Das Dokument (Beschreibung und Datei) ist mit den in der Blockchain gespeicherten Informationen identisch, es wurde seit ") + time + QStringLiteral(" nicht verändert."),
                                  QString(), QStringLiteral("GUID") + ok + kGuid,
                                  QStringLiteral("Datei-Hash (SHA2-512)") + ok + written.FFileHashSHA512,
                                  QStringLiteral("Datei-Hash (MD5)") + ok + written.FFileHashMD5,
                                  QStringLiteral("Attribut-Hash (SHA2-256)") + ok + written.FAttrHashSHA256,
                                  QStringLiteral("Besitzer/Firma (SHA2-256)") + ok + written.FOwnerHashSHA256,
                                  QStringLiteral("Besitzer/Firma: Muster GmbH"), QStringLiteral("Block-Zeitstempel: ") + time,
                                  QStringLiteral("Datenversion: Blockchain 2, Ixa 2")}));

    const TBlockchainDocument changedFile = otherFile.record();
    lines.clear();
    // Data version 1 compares by MD5 alone, and its labels name no algorithm. Format type 1 leaves
    // out both owner lines, and a changed file adds a sentence of its own below the two digests.
    EXPECT_EQ(CompareDocuments(changedFile, storedOf(written, 1, 1), &lines, true), auditViolation);
    EXPECT_EQ(lines, QStringList({QStringLiteral("Abweichung, die Unveränderbarkeit kann nicht bestätigt werden."),
                                  QString(), QStringLiteral("GUID") + ok + kGuid,
                                  differs(QStringLiteral("Datei-Hash"), changedFile.FFileHashMD5, written.FFileHashMD5),
                                  QStringLiteral("Die Dokumentdatei wurde verändert!"),
                                  QStringLiteral("Attribut-Hash") + ok + written.FAttrHashMD5, QStringLiteral("Block-Zeitstempel: ") + time}));

    const TBlockchainDocument changedDate = otherDate.record();
    lines.clear();
    // The file still matches, so the opening sentence vouches for the file alone and no longer for
    // the description. The changed date shows up only in the attribute digest.
    EXPECT_EQ(CompareDocuments(changedDate, storedOf(written, 1, 2), &lines, false), auditHint);
    EXPECT_EQ(lines, QStringList({QStringLiteral("Die Datei ist mit den in der Blockchain gespeicherten Informationen identisch und wurde seit ") + time + QStringLiteral(" nicht verändert."),
                                  QString(), QStringLiteral("GUID") + ok + kGuid, QStringLiteral("Datei-Hash") + ok + written.FFileHashMD5,
                                  differs(QStringLiteral("Attribut-Hash"), changedDate.FAttrHashMD5, written.FAttrHashMD5),
                                  QStringLiteral("Besitzer/Firma (Hash)") + ok + written.FOwnerHashMD5,
                                  QStringLiteral("Besitzer/Firma: Muster GmbH"), QStringLiteral("Block-Zeitstempel: ") + time,
                                  QStringLiteral("Datenversion: Blockchain 1, Ixa 2")}));

    // Neither owner value set: no owner line even for format type 2.
    Values noOwner = original;
    noOwner.owner.clear();
    const TBlockchainDocument ownerless = noOwner.record();
    lines.clear();
    // Stored in the tagged layout, where a missing owner is just an absent part. Two unset owners
    // count as equal, so the verdict stays auditOk.
    EXPECT_EQ(CompareDocuments(ownerless, storedOf(ownerless, 2, 2), &lines, true), auditOk);
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Besitzer/Firma")));
}

}  // namespace
}  // namespace zv
