#include "capture/import/import_scan_profile.h"

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/systask.h"
#include "capture/import/import_bracket.h"
#include "capture/import/import_profiles.h"
#include "database/application/appl_database.h"
#include "database/custom_create_doc_setting.h"
#include "database/dmodul_services.h"
#include "database/module_hooks.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/custom_scanner.h"

namespace zv {

namespace {

const QString kApplName = QStringLiteral("applname");
const QString kFileName = QStringLiteral("filename");

} // namespace

TImportScanProfile::TImportScanProfile(TImportItemOwner& owner, const QString& tmpFileName,
    const QStringList* fieldValues, std::unique_ptr<TCustomImportSetting> profile)
    : TCustomImportItem(owner, tmpFileName, ipsScanProfile, dctFile, profile.get(), fieldValues)
{
    if (const auto* scanProfile = dynamic_cast<const TScanProfile*>(profile.get())) {
        m_ocrExecTimeMode = scanProfile->GetOcrExecuteTime(m_ocrExecTime);
        m_profileName = scanProfile->ProfileName();
        m_protectPDF = scanProfile->ProtectPDF;
    } else {
        m_ocrExecTime = QDateTime::currentDateTime();
    }
    if (profile)
        TakeImpSetting(std::move(profile));
    SetIsTempFile(true);
}

QString TImportScanProfile::ItemDisplayName() const
{
    try {
        if (const auto* scanProfile = dynamic_cast<const TScanProfile*>(ImpSetting()))
            return scanProfile->ProfileName();
        return QStringLiteral("Scan ") + QFileInfo(SourceName()).fileName();
    } catch (const std::exception&) {
        return LoadResString(rsImpItemError);
    }
}

int TImportScanProfile::FindApplication(QString& applName)
{
    TApplDatabase& appl = applDatabase();
    if (!applName.isEmpty()) {
        if (!appl.LocateApplication(applName))
            throw EZeError(SafeFormat(LoadResString(rsImpScanProfileError), { ItemDisplayName() }) + QStringLiteral("\r\n")
                + SafeFormat(LoadResString(rsImpDocTypeNotRegistered), { applName }));
        applName = appl.CurrApplName();
        return 1;
    }
    if (appl.FindApplicationForExt(QFileInfo(SourceName()).suffix().toLower()) == extNone)
        return 0;
    applName = appl.CurrApplName();
    return 1;
}

int TImportScanProfile::ImportDocument()
{
    MacroSource.FileName = SourceName();
    if (ImportAborted())
        return 0;
    // The other scanners hand over their pages already split.
    if (scannedByScanSnap() && SplitByStackScan())
        return 0;

    TArchiveDB& db = archive();
    bool showDlg = false;
    bool posted = false;
    int modalResult = 0;
    insideImportBracket(db, [&] {
        PrepareFieldValues();
        QString applName = ValueOfName(FieldValues(), kApplName);
        if (FindApplication(applName) == 0) {
            ShowNoDocTypeError();
            return;
        }
        SetValueOfName(FieldValues(), kApplName, applName);
        showDlg = ShowDialogForItem();
        Owner().SetProgressVisible(!showDlg);
        const QString extension = QFileInfo(SourceName()).suffix();
        SetValueOfName(FieldValues(), kFileName,
            LoadResString(rsAutomatic) + (extension.isEmpty() ? QString() : u'.' + extension));
        m_fileOperation = ifoMove;
        posted = PostDocument(showDlg, modalResult);
        if (posted) {
            CopyOrMoveSourceFile(ifoMove);
            CreateDocExecuteMacro(ImpSetting(), 5);
            TArchiveDocument& document = db.CurrDocument();
            document.WriteProtocol(SafeFormat(LoadResString(rsImpDocumentScanned), { m_profileName }), jtCreated, true);
            document.ProcessAfterFileCreated(true, m_ocrExecTimeMode != oetmSysTask);
            if (m_ocrExecTimeMode == oetmSysTask)
                queueOcrTask();
        }
    });
    if (showDlg)
        return modalResult;
    return posted ? 1 : 0;
}

bool TImportScanProfile::scannedByScanSnap() const
{
    const auto* profile = dynamic_cast<const TScanProfile*>(ImpSetting());
    return profile && TCustomScanner::ScannerTypeByName(profile->SourceName) == sctScanSnap
        && profile->StackScan.HasActiveStackMode();
}

void TImportScanProfile::queueOcrTask()
{
    TArchiveDB& db = archive();
    QueueOcrTask(db, db.CurrDocument().DocID(), m_ocrExecTime, m_protectPDF, ImportConfiguration());
}

} // namespace zv
