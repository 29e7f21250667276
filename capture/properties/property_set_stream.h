#pragma once

// The property-set streams of OLE compound files ("\005SummaryInformation",
// "\005DocumentSummaryInformation", ...) in their published layout: a header (byte-order mark
// 0xFFFE, format version, system identifier, class id) and one or more sections, each naming
// its property set by FMTID and holding properties by 32-bit id with their stored value type.
// Reading keeps every id, type and value byte as stored, so that writing a stream back changes
// only what the caller changed. The compound file around the stream is compound_file.h's.
//
// Texts: a section with code page 1200 stores its 8-bit texts (VT_LPSTR, VT_BSTR, dictionary
// names) as UTF-16; every other code page is read and written as Windows-1252 ("ANSI").
//
// Thread rule: plain data and functions; any thread.

#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsPropertySetStreamDamaged, "Der Datenstrom des Eigenschaftensatzes ist beschädigt.");

// The stored value types (the numbers of the VARENUM constants).
enum TPropVarType : quint32 {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_CLSID = 72,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_ILLEGAL = 0xFFFF,
};

// Ids with a meaning of their own in every section: the dictionary of names and the code page.
inline constexpr quint32 kPidDictionary = 0;
inline constexpr quint32 kPidCodePage = 1;
// Ids from here on are the section's own attributes (locale, behaviour), not properties.
inline constexpr quint32 kPidFirstReserved = 0x80000000u;
// The code page of sections that store their texts as UTF-16, and of those that store them as
// Windows-1252.
inline constexpr quint16 kCodePageUnicode = 1200;
inline constexpr quint16 kCodePageAnsi = 1252;
// Property-set streams hold a few kilobytes; a larger one than this counts as damaged.
inline constexpr qsizetype kMaxPropertySetStreamSize = 4 * 1024 * 1024;

// One stored property: its id, its type, and the bytes of its value after the type field up to
// the next value (padding included).
struct TStoredProperty {
    quint32 Id = 0;
    quint32 Type = VT_EMPTY;
    QByteArray Value;
};

// One section: a property set.
struct TPropertySection {
    QUuid FmtId;
    // Every stored property but the dictionary, in stored order (the code page is one of them).
    QList<TStoredProperty> Properties;
    // Whether the section has a dictionary, and its entries (id, name) in stored order.
    bool HasDictionary = false;
    QList<std::pair<quint32, QString>> Names;

    // The code page property's value; 1252 when the section has none.
    quint16 CodePage() const;
    // The stored property of the id, searched for in the list; null when there is none.
    const TStoredProperty* Find(quint32 id) const;
    TStoredProperty* Find(quint32 id);
};

// A whole property-set stream.
struct TPropertySetStream {
    quint16 Version = 0;
    quint32 SystemIdentifier = 0;
    QUuid ClassId;
    QList<TPropertySection> Sections;

    // The section of the property set; null when the stream has none.
    TPropertySection* Section(const QUuid& fmtId);
    const TPropertySection* Section(const QUuid& fmtId) const;
};

// Reads a stream. Every value of a type that DecodeStoredValue decodes is decoded once, so a
// stream that reads without error has no value reaching past its bounds. Raises EZeError
// rsPropertySetStreamDamaged for a stream that is damaged or cut short, for one larger than
// kMaxPropertySetStreamSize, and for one in which two sections, or two values of a section,
// share their bytes.
TPropertySetStream ReadPropertySetStream(const QByteArray& bytes);

// The bytes of a stream: the header, then each section with its dictionary (when it has one)
// first and its properties in their order, every value aligned to four bytes.
QByteArray WritePropertySetStream(const TPropertySetStream& stream);

// The value of a stored property:
// - VT_NULL a null value (std::nullptr_t);
// - VT_I2, VT_I4, VT_UI1, VT_UI2, VT_UI4 a qint64; VT_R4, VT_R8 a double; VT_CY a double (the
//   stored number of ten-thousandths); VT_BOOL a bool;
// - VT_DATE a local QDateTime (days since 1899-12-30); VT_FILETIME the stored UTC time (100 ns
//   ticks since 1601-01-01) as local QDateTime;
// - VT_I1 a one-character text whose character code is the byte; VT_BSTR, VT_LPSTR, VT_LPWSTR a
//   text up to its first zero character; VT_BLOB its bytes taken as UTF-16 text; VT_CLSID the
//   GUID as upper-case text in braces;
// - VT_VECTOR | VT_VARIANT a QVariantList of the decoded elements, in which an element of a
//   fixed-size type without conversion (VT_EMPTY, VT_ERROR, VT_INT, VT_UINT, VT_I8, VT_UI8,
//   VT_DECIMAL) is an invalid QVariant; VT_VECTOR | VT_LPSTR a QStringList;
// - every other type an invalid QVariant, without looking at the bytes.
// Raises EZeError rsPropertySetStreamDamaged when the value's bytes are too short for its type,
// and for a list of variants with an element that is a vector or of another type without
// conversion (its size unknown, the elements after it cannot be found).
QVariant DecodeStoredValue(const TStoredProperty& property, quint16 codePage);

// The stored value bytes of a VT_LPWSTR text (after the type field).
QByteArray EncodeLpwstrValue(const QString& text);

}  // namespace zv
