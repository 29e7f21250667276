#pragma once

// The enumerations, sets and records every subsystem shares. Wherever a value is stored by
// ordinal, the ordinal is the member's position from 0 as declared here: the order must never
// change, and a placeholder such as ocrUNUSED keeps later ordinals in place.

#include <functional>

#include <QString>

#include "foundation/enum_set.h"

class QObject;

namespace zv {

enum TBoolEx { bxNone, bxTrue, bxFalse };
enum TDatasetOperation { dsoNone, dsoPost, dsoCancel };
enum TDocStoreMode { dsmNone, dsmLink, dsmFile, dsmZipEn, dsmDB };
enum TDocProtectionMode { dpmUnknown, dpmNone, dpmEncrypt, dpmSign };
enum TBlockchainNetwork { bcnwNone, bcnwIxaMainnet, bcnwIxaTestnet };
enum TAuditStatus { auditUnknown, auditNone, auditOk, auditComprehens, auditJBig2, auditHint, auditViolation };
enum TJournalType {
    jtNone, jtInfo, jtWarning, jtError, jtComment, jtTodo, jtCreated, jtFileExecute, jtFileSendTo, jtImportFrom,
    jtFileModified, jtDataModified, jtFileBackup, jtRenamedFrom, jtRenamedTo, jtLinkChangedFrom, jtLinkChangedTo,
    jtErased, jtBlockchain
};
enum TImportMode { imNone, imManual, imAuto, imDirWatch };
enum TImpFileOperation { ifoCopy, ifoMove, ifoNone };
enum TFtiCreateMode { fcmNone, fcmDB, fcmDbFile, fcmDbAttr };
enum TSearchMode { smExact, smBeginsWith, smContains, smEndsWith };
enum TDocType { dctUnknown, dctFile, dctNote, dctUrl, dctEMail };
enum TDbEditStyle {
    dbesEdit, dbesCombo, dbesComboList, dbesTreeCombo, dbesTreeComboList, dbesCheckBox, dbesMemo, dbesFmtMemo,
    dbesDate, dbesTime, dbesDateTime, dbesImage, dbesOleContainer, dbesMacroFileList, dbesOutlookContacts,
    dbesWinContacts, dbesContacts, dbesContactsEx, dbesCalcEdit
};
enum TCommandName { cmdtUndefined, cmdtNew, cmdtOpen, cmdtPrint, cmdtPreview, cmdtOther };
enum TDatabaseCategory { dbcatNone, dbcatAppl, dbcatDocument, dbcatContact };
enum TZeMainDatasource { zedsNone, zedsDoc, zedsArch, zedsTodo, zedsCont, zedsTrash };
enum TOcrSoftware {
    ocrNone, ocrMacro, ocrExeName, ocrUNUSED, ocrTransym, ocrScan2Pdf, ocrWinRT, ocrTesseract, ocrOmniPage,
    ocrHotFolder, ocrAzure
};
enum TAutoCaptureRecognizer { acrInternal, acrZugferd, acrAzure };
using TAutoCaptureRecognizers = EnumSet<TAutoCaptureRecognizer>;

// The letter at position n stands for the recognizer of ordinal n.
inline constexpr char AutoCaptureRecognizerLetters[] = "IZA";

enum TPreviewType {
    pvtUnknown, pvtNone, pvtAuto, pvtCOM, pvtImage, pvtCAD, pvtThumbnail, pvtHtml, pvtEMail, pvtIntPDF, pvtAcroPDF,
    pvtJFP
};
enum TConfigurationSource { cfsAuto, cfsGeneral, cfsArchive };
enum TDBEditMode {
    demEdit, demInsert, demImport, demTwainScan, demSceyeScan, demReplaceValues, demSearchEx, demLayDesign,
    demMailMerge
};
enum TImpSource {
    ipsNone, ipsFilePaste, ipsFileContens, ipsEMailPaste, ipsCaptureURL, ipsMacro, ipsScanProfile, ipsAutoImpDir,
    ipsFax, ipsDirWatch, ipsImpPath, ipsZeExc, ipsEloOffice, ipsInternal
};
enum TWebFileHandling { wfhUnknown, wfhCopyToDocpath, wfhUseTempFile, wfhUseUrl };
enum TStoreMenuGridMode { smgmUserSpec, smgmUserDBSpec, smgmGlobalLayout };
enum TMobileConnectionMode { mcmNone, mcmZEClient, mcmServer };

// Events with a sender and a text or a Boolean.
using TStrConstNotifyEvent = std::function<void(QObject* sender, const QString& value)>;
using TBoolNotifyEvent = std::function<void(QObject* sender, bool value)>;

// The signing certificate of one user.
struct TSignatureUserOptions {
    bool Enabled = false;
    QString UserName;
    QString PfxFileName;
    QString PfxPwEncr;  // the certificate's password, enciphered
};

// Name and member count of each enumeration, for the ordinal checks below.
template <typename E>
struct EnumInfo;

#define ZV_ENUM_INFO(E, last)                                   \
    template <>                                                 \
    struct EnumInfo<E> {                                        \
        static constexpr int count = static_cast<int>(last) + 1; \
        static constexpr const char* name = #E;                 \
    }

ZV_ENUM_INFO(TBoolEx, bxFalse);
ZV_ENUM_INFO(TDatasetOperation, dsoCancel);
ZV_ENUM_INFO(TDocStoreMode, dsmDB);
ZV_ENUM_INFO(TDocProtectionMode, dpmSign);
ZV_ENUM_INFO(TBlockchainNetwork, bcnwIxaTestnet);
ZV_ENUM_INFO(TAuditStatus, auditViolation);
ZV_ENUM_INFO(TJournalType, jtBlockchain);
ZV_ENUM_INFO(TImportMode, imDirWatch);
ZV_ENUM_INFO(TImpFileOperation, ifoNone);
ZV_ENUM_INFO(TFtiCreateMode, fcmDbAttr);
ZV_ENUM_INFO(TSearchMode, smEndsWith);
ZV_ENUM_INFO(TDocType, dctEMail);
ZV_ENUM_INFO(TDbEditStyle, dbesCalcEdit);
ZV_ENUM_INFO(TCommandName, cmdtOther);
ZV_ENUM_INFO(TDatabaseCategory, dbcatContact);
ZV_ENUM_INFO(TZeMainDatasource, zedsTrash);
ZV_ENUM_INFO(TOcrSoftware, ocrAzure);
ZV_ENUM_INFO(TAutoCaptureRecognizer, acrAzure);
ZV_ENUM_INFO(TPreviewType, pvtJFP);
ZV_ENUM_INFO(TConfigurationSource, cfsArchive);
ZV_ENUM_INFO(TDBEditMode, demMailMerge);
ZV_ENUM_INFO(TImpSource, ipsInternal);
ZV_ENUM_INFO(TWebFileHandling, wfhUseUrl);
ZV_ENUM_INFO(TStoreMenuGridMode, smgmGlobalLayout);
ZV_ENUM_INFO(TMobileConnectionMode, mcmServer);

#undef ZV_ENUM_INFO

// Raises EDeveloperError naming the enumeration and the ordinal.
[[noreturn]] void RaiseOrdinalOutOfRange(const char* enumName, int ordinal);

// The member of an ordinal that code passes in; an ordinal outside the enumeration is a
// developer error (EDeveloperError, "Entwickler: ...").
template <typename E>
E EnumFromOrdinal(int ordinal)
{
    if (ordinal < 0 || ordinal >= EnumInfo<E>::count)
        RaiseOrdinalOutOfRange(EnumInfo<E>::name, ordinal);
    return static_cast<E>(ordinal);
}

// The member of an ordinal read from a file, the registry or a table: a value outside the
// enumeration gives `fallback`, never an error.
template <typename E>
E EnumFromStoredOrdinal(int ordinal, E fallback)
{
    return ordinal < 0 || ordinal >= EnumInfo<E>::count ? fallback : static_cast<E>(ordinal);
}

// The stored OCR engine: a value outside 0 to 10 reads as ocrTesseract.
TOcrSoftware OcrSoftwareFromStored(int ordinal);

// The recognizer set as its letters of "IZA", in ordinal order.
QString AutoCaptureRecognizersToString(TAutoCaptureRecognizers recognizers);

// The recognizer set of a stored text: each character that is one of "IZA" (exact case) adds its
// member; other characters are ignored.
TAutoCaptureRecognizers AutoCaptureRecognizersFromString(const QString& letters);

}  // namespace zv
