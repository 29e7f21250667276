/*
 * Turns a kind of audit entry into its caption through a table indexed by ordinal, so kCaptions
 * and TAuditLogType must keep the same order.
 */
#include "database/audit_types.h"

#include <array>

namespace zv {

namespace {

// The captions by ordinal.
constexpr std::array<const ResText*, adlVersDiff + 1> kCaptions{
    &rsAuditTypeNotDefined, &rsAuditTypeNotDefined, &rsAuditTypeNew,          &rsAuditTypeExisting,
    &rsAuditTypeOCR,        &rsAuditTypeSign,       &rsAuditTypeCrypt,        &rsAuditTypeComment,
    &rsAuditTypeNotDefined, &rsAuditTypeNotDefined, &rsAuditTypeFileMod,      &rsAuditTypeAttrMod,
    &rsAuditTypeFileReplaced, &rsAuditTypeNotDefined, &rsAuditTypeNotDefined, &rsAuditTypeNotDefined,
    &rsAuditTypeNotDefined, &rsAuditTypeNotDefined, &rsAuditTypeNotDefined,   &rsAuditTypeNotDefined,
    &rsAuditTypeVersArch,   &rsAuditTypeVersDiff,
};

}  // namespace

QString AuditLogTypeCaption(TAuditLogType type)
{
    const int ordinal = int(type);
    // The table has 22 entries: 21 (adlVersDiff) is the last valid index, and 22 or a negative
    // number gets the "nicht definiert" text instead of reading outside the array.
    if (ordinal < 0 || ordinal >= int(kCaptions.size()))
        return LoadResString(rsAuditTypeNotDefined);
    return LoadResString(*kCaptions[std::size_t(ordinal)]);
}

}  // namespace zv
