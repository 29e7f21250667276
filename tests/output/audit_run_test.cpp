/*
 * Checks how an audit run turns single document statuses into counts, ID lists and one verdict for
 * the archive, and how the log picks a cell style from column and revision type. Both tests run
 * tables of cases. A result accumulates whatever is added to it, so each case starts with a fresh
 * one.
 */
#include "output/audit/audit_run.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The archive's verdict is the worst class that holds a document, whatever the order in which
// the documents came.
TEST(AuditRunResult, ClassesListsAndArchiveVerdict)
{
    // auditUnknown is filed with the violations and auditNone with the hints, so the archive's
    // verdict can be a status that no single document had.
    const struct {
        const char* name;
        std::vector<std::pair<int, TAuditStatus>> documents;
        TAuditStatus archive;
    } cases[] = {
        {"nothing found", {{1, auditOk}, {2, auditOk}}, auditOk},
        {"a traceable edit", {{1, auditComprehens}, {2, auditOk}}, auditComprehens},
        {"a hint after a JBIG2 document", {{1, auditHint}, {2, auditJBig2}}, auditHint},
        {"a failed check before traceable edits", {{1, auditUnknown}, {2, auditComprehens}}, auditViolation},
        {"no audit-proof mode counts as a hint", {{1, auditNone}}, auditHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAuditRunResult result;
        for (const auto& [docID, status] : c.documents)
            result.Add(docID, status);
        EXPECT_EQ(result.ArchiveStatus(), c.archive);
    }

    TAuditRunResult result;
    result.Add(7, auditViolation);
    result.Add(12, auditUnknown);
    result.Add(3, auditOk);
    // The unknown status of 12 counts beside the violation of 7, and the IDs keep the order of
    // adding.
    EXPECT_EQ(result.Count(kAuditLinkViolation), 2);
    EXPECT_EQ(result.IDs(kAuditLinkViolation), QStringLiteral("7,12"));
    // The link for all documents gives no ID list, although three documents were added.
    EXPECT_EQ(result.IDs(kAuditLinkAllDocs), QString());
    EXPECT_EQ(result.IDs(2), QString());
}

TEST(AuditLogCellStyle, ByColumnAndRevisionType)
{
    using C = TAuditLogColumn;
    using S = TAuditLogCellStyle;
    // A revision type outside the known ones, such as 99, gets the same error style as adlNone.
    // Comment and AttrChange each react to a different type.
    const struct {
        C column;
        int revType;
        S style;
    } cases[] = {
        {C::Type, adlNew, S::Ok},          {C::Type, adlComment, S::Ok},       {C::Type, adlVersArch, S::Ok},
        {C::Type, adlAttrMod, S::Warning}, {C::Type, adlFileReplaced, S::Warning}, {C::Type, adlVersDiff, S::Warning},
        {C::Type, adlFileMod, S::Error},   {C::Type, adlNone, S::Error},       {C::Type, 99, S::Error},
        {C::Comment, adlFileReplaced, S::Warning}, {C::Comment, adlAttrMod, S::Default},
        {C::AttrChange, adlAttrMod, S::Warning},   {C::AttrChange, adlFileReplaced, S::Default},
        {C::FileHash, adlFileMod, S::Default},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuditLogCellStyle(c.column, c.revType), c.style) << int(c.column) << " " << c.revType;
}

}  // namespace
}  // namespace zv
