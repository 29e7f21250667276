/*
 * Checks the conversion between barcode types and their names in both directions. Each type has
 * one name for writing, while reading also accepts other spellings and turns whatever it does not
 * recognise into the unknown type instead of failing.
 */
#include <gtest/gtest.h>

#include "database/barcode_types.h"

namespace zv {
namespace {

// Every type's own name reads back as the type, in any letter case.
TEST(BarcodeTypes, NamesBothWays)
{
    // bctUnknown is in the table too: its name has to read back like the others.
    const struct {
        TBarcodeType type;
        const char* name;
    } cases[] = {
        {bctUnknown, "Unknown"}, {bctCode39, "Code39"}, {bctCode128, "Code128"}, {bctCode25Int, "Code25Int"},
        {bctEAN8, "EAN8"},       {bctEAN13, "EAN13"},   {bctISBN10, "ISBN10"},   {bctISBN13, "ISBN13"},
        {bctUPCA, "UPCA"},       {bctUPCE, "UPCE"},     {bctPDF417, "PDF417"},   {bctQRCode, "QRCode"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(BarcodeName(c.type), name) << c.name;
        EXPECT_EQ(BarcodeTypeFromStr(name), c.type) << c.name;
        EXPECT_EQ(BarcodeTypeFromStr(name.toLower()), c.type) << c.name;
        EXPECT_EQ(BarcodeTypeFromStr(name.toUpper()), c.type) << c.name;
    }
}

// Scanners report their own spellings; anything else, the older "Code39Fast" among it, is unknown.
TEST(BarcodeTypes, FurtherNamesAndUnknownTexts)
{
    // The whole text has to match, so a trailing comma or a blank inside makes it unknown. Hyphens
    // are accepted only in listed spellings: "EAN-8" is one, "PDF-417" is not.
    const struct {
        const char* text;
        TBarcodeType type;
    } cases[] = {
        {"CODE-39", bctCode39},     {"code-128", bctCode128}, {"I2/5", bctCode25Int}, {"identcode", bctCode25Int},
        {"EAN-8", bctEAN8},         {"ean-13", bctEAN13},     {"ISBN-10", bctISBN10}, {"ISBN-13", bctISBN13},
        {"UPC-A", bctUPCA},         {"upc-e", bctUPCE},       {"QR-Code", bctQRCode}, {"qr-code", bctQRCode},
        {"Code39Fast", bctUnknown}, {"", bctUnknown},         {"Code 39", bctUnknown}, {"PDF-417", bctUnknown},
        {"Code39,", bctUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarcodeTypeFromStr(QString::fromLatin1(c.text)), c.type) << c.text;
}

TEST(BarcodeTypes, OrdinalsOutsideTheKnownTypesAreUnknown)
{
    // The values lie below, at and just above the range of known types, and far beyond it. The
    // name lookup must return "Unknown" for each and not read past its names.
    for (const int ordinal : {-1, 0, 12, 1000})
        EXPECT_EQ(BarcodeName(static_cast<TBarcodeType>(ordinal)), QStringLiteral("Unknown")) << ordinal;
}

}  // namespace
}  // namespace zv
