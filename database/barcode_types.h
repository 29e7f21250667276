#pragma once

#include <QString>

namespace zv {

// The barcode types that profiles, macros, stack splitting and the separator sheet name, stored
// and passed by ordinal. The underlying type is fixed so that any stored ordinal is a value of
// the type and can be handed to BarcodeName.
enum TBarcodeType : int {
    bctUnknown,
    bctCode39,
    bctCode128,
    bctCode25Int,
    bctEAN8,
    bctEAN13,
    bctISBN10,
    bctISBN13,
    bctUPCA,
    bctUPCE,
    bctPDF417,
    bctQRCode,
};

// The type's name ("Code39", "EAN13", "QRCode", ...); "Unknown" for bctUnknown and for any
// ordinal outside bctCode39 to bctQRCode.
QString BarcodeName(TBarcodeType type);

// The type a name stands for, without regard to case: the names BarcodeName gives, and the
// names barcode scanners report ("CODE-39", "I2/5", "IdentCode", "QR-Code", ...). Every other
// text, the older "Code39Fast" among them, gives bctUnknown.
TBarcodeType BarcodeTypeFromStr(const QString& name);

}  // namespace zv
