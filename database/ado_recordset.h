#pragma once

// A small reader and writer of recordsets in the XML persistence format of ADO: a schema of
// columns (s:AttributeType with its s:datatype) followed by one z:row element per record whose
// attributes hold the values; a missing attribute is a null value. The sample document
// definitions are kept in this form. The writer writes the same form, so that a saved recordset
// reads back equal.

#include <QList>
#include <QString>
#include <QVariant>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsAdoXmlInvalid, "Die Datei \"%0:s\" ist keine lesbare XML-Datensatzliste (%1:s).");
ZV_RESTEXT(rsAdoColumnNamesInvalid,
           "Die Datei \"%0:s\" wurde nicht geschrieben. Folgende Spaltennamen sind keine gültigen XML-Namen: %1:s");

// One column of the schema.
struct TAdoColumn {
    QString name;
    // The schema's data type: "string", "int", "i2", "i8", "boolean", "dateTime", "float", "r8",
    // "number", ... An unknown type reads as text.
    QString type = QStringLiteral("string");
    int maxLength = 0;            // 0: not given
    bool longText = false;        // rs:long (memo)
    bool autoIncrement = false;   // rs:autoincrement
    bool operator==(const TAdoColumn&) const = default;
};

struct TAdoRecordset {
    QList<TAdoColumn> columns;
    // One list of values per record, in column order; an invalid QVariant is null. Integers are
    // qint64, Booleans bool, dates QDateTime, floating values double, all else QString.
    QList<QList<QVariant>> rows;

    // The index of the column of that name (without case), or -1.
    int ColumnIndex(const QString& name) const;
    bool operator==(const TAdoRecordset&) const = default;
};

// Reads the file (no external entities are resolved). Raises EZeError rsAdoXmlInvalid naming the
// file when it cannot be read or is not such a recordset.
TAdoRecordset ReadAdoRecordset(const QString& fileName);

// Writes the recordset over the file in one piece (UTF-8). A value that does not convert to its
// column's type is written as null; a time keeps its milliseconds. Raises EZeError naming the
// file when it cannot be written, or rsAdoColumnNamesInvalid naming the columns whose names
// cannot stand as XML attribute names; the old file stays then.
void WriteAdoRecordset(const TAdoRecordset& recordset, const QString& fileName);

}  // namespace zv
