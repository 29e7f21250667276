#pragma once

namespace zv {

// The archive's write-once mode (option "WORM-Mode"). Only wormAuditProof keeps a revision
// trail in "docaudit".
enum TWormMode { wormUnknown, wormNone, wormRdxRetention, wormAuditProof };

// The kind of change a "docaudit" row records; the ordinal is stored in "revtype", so the
// members keep their places (the reserved ones included).
enum TAuditLogType {
    adlNone,
    adlRes1,
    adlNew,
    adlExisting,
    adlOCR,
    adlSign,
    adlCrypt,
    adlComment,
    adlRes8,
    adlRes9,
    adlFileMod,
    adlAttrMod,
    adlFileReplaced,
    adlRes13,
    adlRes14,
    adlRes15,
    adlRes16,
    adlRes17,
    adlRes18,
    adlRes19,
    adlVersArch,
    adlVersDiff,
};

}  // namespace zv
