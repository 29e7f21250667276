#pragma once

#include <QString>

#include "foundation/res_text.h"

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

ZV_RESTEXT(rsAuditTypeNotDefined, "nicht definiert");
ZV_RESTEXT(rsAuditTypeNew, "Neues Dokument");
ZV_RESTEXT(rsAuditTypeExisting, "GoBD-Modus aktiviert");
ZV_RESTEXT(rsAuditTypeOCR, "OCR-Texterkennung");
ZV_RESTEXT(rsAuditTypeSign, "Signiert");
ZV_RESTEXT(rsAuditTypeCrypt, "Verschlüsselt");
ZV_RESTEXT(rsAuditTypeComment, "Kommentiert");
ZV_RESTEXT(rsAuditTypeFileMod, "Dateiänderung");
ZV_RESTEXT(rsAuditTypeAttrMod, "Attributänderung");
ZV_RESTEXT(rsAuditTypeFileReplaced, "Dokumentdatei ersetzt");
ZV_RESTEXT(rsAuditTypeVersArch, "Version archiviert");
ZV_RESTEXT(rsAuditTypeVersDiff, "Andere Datei als Version archiviert");

// The caption of the kind, shown in messages and by the audit check; "nicht definiert" for the
// reserved kinds and for a number outside the enumeration.
QString AuditLogTypeCaption(TAuditLogType type);

}  // namespace zv
