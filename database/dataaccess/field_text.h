#pragma once

// The value a text entered for a field stands for, by the field's type, without a dataset: what
// TField::SetAsString stores, for callers that test a value before (or instead of) writing it.
//
// Thread rule: any thread.

#include <QString>
#include <QVariant>

#include "database/dataaccess/data_types.h"

namespace zv {

// The value a field of `type` named `fieldName` stores for `text`: the text itself for text
// fields, NULL for a blank text of any other type but blobs, else the number, date-time, truth
// value, GUID text or bytes. Raises EDatabaseError naming the field when the text is no value of
// the type.
QVariant FieldValueOfText(const QString& text, TFieldType type, const QString& fieldName);

}  // namespace zv
