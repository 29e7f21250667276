/*
 * Translates barcode types to names and back through one table, kNames. BarcodeName uses the
 * ordinal as index, while BarcodeTypeFromStr searches the rows, so the row order matters only for
 * the first.
 */
#include "database/barcode_types.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace zv {

namespace {

struct BarcodeNames {
    TBarcodeType type;
    const char* name;                   // the name BarcodeName gives
    std::array<const char*, 2> others;  // further names that are read, the unused ones null
};

// In ordinal order: kNames[t].type == t.
constexpr BarcodeNames kNames[] = {
    {bctUnknown, "Unknown", {}},
    {bctCode39, "Code39", {"CODE-39"}},
    {bctCode128, "Code128", {"CODE-128"}},
    {bctCode25Int, "Code25Int", {"I2/5", "IdentCode"}},
    {bctEAN8, "EAN8", {"EAN-8"}},
    {bctEAN13, "EAN13", {"EAN-13"}},
    {bctISBN10, "ISBN10", {"ISBN-10"}},
    {bctISBN13, "ISBN13", {"ISBN-13"}},
    {bctUPCA, "UPCA", {"UPC-A"}},
    {bctUPCE, "UPCE", {"UPC-E"}},
    {bctPDF417, "PDF417", {}},
    {bctQRCode, "QRCode", {"QR-Code"}},
};

// Catches a type added without its row, but only by count; two swapped rows would still compile.
static_assert(std::size(kNames) == bctQRCode + 1);

bool sameName(const QString& text, const char* name)
{
    // The null test covers the unused places in "others".
    return name && text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString BarcodeName(TBarcodeType type)
{
    if (type < bctCode39 || type > bctQRCode)
        return QLatin1String(kNames[bctUnknown].name);
    return QLatin1String(kNames[type].name);
}

TBarcodeType BarcodeTypeFromStr(const QString& name)
{
    // The search starts after the "Unknown" row, since a failed search gives bctUnknown anyway.
    // "i2/5" gives bctCode25Int, whose name reads back as "Code25Int".
    const auto* found = std::find_if(std::begin(kNames) + 1, std::end(kNames), [&](const BarcodeNames& entry) {
        return sameName(name, entry.name) || sameName(name, entry.others[0]) || sameName(name, entry.others[1]);
    });
    return found == std::end(kNames) ? bctUnknown : found->type;
}

}  // namespace zv
