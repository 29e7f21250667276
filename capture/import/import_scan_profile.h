#pragma once

// The scanned-file item: a PDF or image file that the stack split or the ScanSnap manager wrote
// into the work folder, imported with its scan profile. It is moved into the archive, gets the
// history entry "Dokument gescannt (<profile>)" and, when its profile leaves the OCR to a later
// system task, an OCR task of the archive instead of being indexed at once.
//
// Thread rule: as import_item.h.

#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "capture/import/import_item.h"
#include "foundation/res_text.h"
#include "scanning/scanners/scan_profile.h"

namespace zv {

ZV_RESTEXT(rsImpScanProfileError, "Fehler beim Scannen mit Profil \"%s\".");
ZV_RESTEXT(rsImpDocTypeNotRegistered, "Der Dokumenttyp \"%s\" ist nicht registriert.");
ZV_RESTEXT(rsImpDocumentScanned, "Dokument gescannt (%s)");
ZV_RESTEXT(rsImpItemError, "Fehler");

class TImportScanProfile : public TCustomImportItem {
public:
    // The item owns the profile from now on. With a scan profile the OCR time and its due time
    // come from GetOcrExecuteTime, the name and the PDF protection from the profile; without
    // one the OCR counts as direct, the name is empty and nothing is protected. The file is
    // temporary.
    TImportScanProfile(TImportItemOwner& owner, const QString& tmpFileName, const QStringList* fieldValues,
        std::unique_ptr<TCustomImportSetting> profile);

    TOcrExecuteTimeMode OcrExecTimeMode() const { return m_ocrExecTimeMode; }
    const QDateTime& OcrExecTime() const { return m_ocrExecTime; }
    bool ProtectPDF() const { return m_protectPDF; }
    const QString& ProfileName() const { return m_profileName; }

    // The scan profile's name; without one "Scan " and the file name; "Fehler" when that fails.
    QString ItemDisplayName() const override;
    // The type named in applName, which must be registered (else raises "Fehler beim Scannen mit
    // Profil "<name>"." and "Der Dokumenttyp "<type>" ist nicht registriert." on two lines);
    // without one the type of the file's extension. Not zero when found.
    int FindApplication(QString& applName) override;
    // Before-append macro; a stack from the ScanSnap manager whose profile splits stacks is split
    // (SplitByStackScan) and, once split, not imported itself. Then field values and document
    // type inside the item's import bracket, the dialog, posting with "filename" =
    // "[automatisch]" + extension; once posted the file is moved into the archive, the macro
    // after posting runs, the history entry is written and the new file processed (indexed
    // unless the OCR is left to a task, which is queued then).
    int ImportDocument() override;

private:
    // The profile is a scan profile of the ScanSnap manager that splits stacks.
    bool scannedByScanSnap() const;
    void queueOcrTask();

    QString m_profileName;
    TOcrExecuteTimeMode m_ocrExecTimeMode = oetmDirect;
    QDateTime m_ocrExecTime;
    bool m_protectPDF = false;
};

} // namespace zv
