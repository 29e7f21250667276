#include "forms/form_db_edit_scan.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/systask.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/doc_file_attributes.h"
#include "database/file_extensions.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype_rules.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/form_db_edit_scan_frames.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsScanTitle, "scannen");
ZV_RESTEXT(rsScanNoPages,
           "Es wurde noch kein Dokument erfasst. Legen Sie bitte die Papiervorlage in den Scanner und klicken Sie auf "
           "die Schaltfläche \"<a href=\"helpcontext:%0:d\">%1:s</a>\".");
ZV_RESTEXT(rsScanNoImageFormat, "Das Grafikformat wurde nicht definiert.");
ZV_RESTEXT(rsScanSeePage, "(siehe Seite %s)");
ZV_RESTEXT(rsScanErrorExecuting, "Fehler beim Ausführen von \"%s\"");

constexpr int kHelpScan = 1022;
// The document camera's picture on the Scan tab.
constexpr int kCameraTabImage = 85;
// No deferred OCR: the configured OCR time that never queues a task.
constexpr int kNoDeferredOcr = 255;
const QString kCrLf = QStringLiteral("\r\n");
const QString kApplName = QStringLiteral("applname");

// The frames of one dialog, kept as its child.
class ScanFrames : public QObject {
public:
    explicit ScanFrames(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("ScanFrames")); }
    IImageFrame* pageList = nullptr;
    ITwainFrame* scanner = nullptr;
    ISceyeFrame* camera = nullptr;
};

ScanFrames* framesOf(const TFormDBEdit& form)
{
    return dynamic_cast<ScanFrames*>(
        form.findChild<QObject*>(QStringLiteral("ScanFrames"), Qt::FindDirectChildrenOnly));
}

ScanFrames& frames(TFormDBEdit& form)
{
    if (ScanFrames* existing = framesOf(form))
        return *existing;
    return *new ScanFrames(&form);
}

bool isScanMode(const TFormDBEdit& form)
{
    return form.DBEditMode == demTwainScan || form.DBEditMode == demSceyeScan;
}


void addToLayout(QWidget* host, QWidget* frame)
{
    if (QLayout* layout = host->layout())
        layout->addWidget(frame);
}

// ---- creation and life cycle

void initScanFrames(TFormDBEdit& form)
{
    const TScanFrameFactories& factories = ScanFrameFactories();
    ScanFrames& own = frames(form);
    if (factories.ImageFrame) {
        own.pageList = factories.ImageFrame(form.TabShScan);
        addToLayout(form.TabShScan, own.pageList->FrameWidget());
        own.pageList->InitializeFrame();
        own.pageList->OnUpdateDocumentTypes = [&form] { form.ImageFrameUpdateDocumentTypes(); };
    }
    if (factories.TwainFrame) {
        own.scanner = factories.TwainFrame(form.PanelScanFrames);
        addToLayout(form.PanelScanFrames, own.scanner->FrameWidget());
        own.scanner->SetFrameImageEdit(own.pageList);
        own.scanner->InitializeFrame();
        own.scanner->OnUpdateDocumentTypes = [&form] { form.ImageFrameUpdateDocumentTypes(); };
    }
}

void createSceyeFrame(TFormDBEdit& form)
{
    ScanFrames& own = frames(form);
    if (own.camera)
        return;
    ISceyeFrame* camera = nullptr;
    QPointer<QWidget> widget;
    // A frame that failed goes entirely: the object, and its widget unless that went with it.
    const auto discard = [&camera, &widget] {
        delete camera;
        delete widget.data();
    };
    const QString failed = SafeFormat(LoadResString(rsScanErrorExecuting), {QStringLiteral("Sceye")});
    try {
        const auto& factory = ScanFrameFactories().SceyeFrame;
        if (!factory)
            throw EZeError(LoadResString(rsScanNoCameraModule));
        camera = factory(form.PanelScanFrames);
        if (!camera)
            throw EZeError(LoadResString(rsScanNoCameraModule));
        widget = camera->FrameWidget();
        addToLayout(form.PanelScanFrames, widget);
        camera->SetFrameImageEdit(own.pageList);
        camera->InitializeFrame();
        camera->OnUpdateDocumentTypes = [&form] { form.ImageFrameUpdateDocumentTypes(); };
    } catch (const std::exception& e) {
        discard();
        ShowErrorMessage(failed + kCrLf + ErrorMessageOf(e));
        return;
    } catch (...) {
        discard();
        ShowErrorMessage(failed);
        return;
    }
    own.camera = camera;
    form.State.FFrameSceye = camera->FrameWidget();
}

void setupScan(TFormDBEdit& form)
{
    ScanFrames& own = frames(form);
    // 3.
    if (form.GetEditFieldValue(kApplName).isEmpty()) {
        QString applName = form.State.FLastScanAppl;
        if (applName.isEmpty())
            if (TApplDatabase* applDB = form.Databases().applDB; applDB && applDB->GetConnected())
                applName = applDB->GetApplNameForExt(QStringLiteral("pdf"));
        form.SetEditFieldValue(kApplName, applName);
    }
    // 5. and 6.
    const bool camera = form.DBEditMode == demSceyeScan;
    const TDModImages* images = DModImages();
    form.PageControl->setTabIcon(form.PageControl->indexOf(form.TabShScan),
                                 camera && images ? images->CBImages().Icon(kCameraTabImage) : QIcon());
    if (own.scanner) {
        own.scanner->FrameWidget()->setVisible(!camera);
        own.scanner->FrameWidget()->setEnabled(!camera);
    }
    if (!own.camera)
        return;
    own.camera->FrameWidget()->setVisible(camera);
    if (!camera)
        return;
    if (form.State.FMustInitSceyeSize) {
        own.camera->InitializeSize(form.PanelScanFrames, &form);
        form.State.FSceyeFormSize = form.StoreFormSize();
        form.State.FMustInitSceyeSize = false;
    } else {
        form.RestoreFormSize(form.State.FSceyeFormSize);
    }
    own.camera->ShowFrame();
}

void tabShScanShow(TFormDBEdit& form)
{
    ScanFrames& own = frames(form);
    if (own.pageList)
        own.pageList->ShowFrame();
    if (form.DBEditMode == demTwainScan && own.scanner)
        own.scanner->ShowFrame();
}

void clearScanFrames(TFormDBEdit& form)
{
    ScanFrames& own = frames(form);
    if (own.pageList)
        own.pageList->ClearFrame();
    if (form.DBEditMode == demTwainScan && own.scanner)
        own.scanner->ClearFrame();
    else if (form.DBEditMode == demSceyeScan && own.camera)
        own.camera->ClearFrame();
}

void focusScanButton(TFormDBEdit& form)
{
    ScanFrames& own = frames(form);
    QAbstractButton* button = own.scanner ? own.scanner->BtnExecuteScan() : nullptr;
    if (button && button->isVisible() && button->isEnabled())
        button->setFocus();
}

// ---- the image format

void updateImageFormatVisible(TFormDBEdit& form)
{
    const bool visible = isScanMode(form) && !IsPdfDocType(form);
    form.CoBoxImageFormat->setVisible(visible);
    form.LabelImageFormat->setVisible(visible);
}

void imageFormatChange(TFormDBEdit& form)
{
    const QString caption = form.CoBoxImageFormat->currentText();
    form.State.FLastImageFormat = caption;
    TApplDatabase* applDB = form.Databases().applDB;
    const QString extension = StripLeadingDot(ScanFormatExtension(caption));
    if (!applDB || !applDB->GetConnected() || extension.isEmpty())
        return;
    if (applDB->ApplicationHasExtension(form.GetEditFieldValue(kApplName), extension) != extNone)
        return;
    QString applName = applDB->GetApplNameForExt(extension);
    if (applName.isEmpty()) {
        // The type is registered from what the desktop knows of a file of that kind.
        const QString probe = GetProgramTempDir() + QStringLiteral("~test.") + extension;
        {
            QFile file(probe);
            if (!file.open(QIODevice::WriteOnly))
                throw EZeError(SafeFormat(LoadResString(sFileNotWritable), {probe}));
        }
        const auto removeProbe = qScopeGuard([&probe] { QFile::remove(probe); });
        applDB->AutoRegistDocType(probe, false, QString());
        applName = applDB->GetApplNameForExt(extension);
    }
    if (applName.isEmpty())
        return;
    form.SetEditFieldValue(kApplName, applName);
    form.ImageFrameUpdateDocumentTypes();
    if (const auto& changed = FormDBEditExtensions().DocTypeChanged)
        changed(form);
}

// ---- OK

int scanOK(TFormDBEdit& form)
{
    ScanFrames& own = frames(form);
    IImageFrame* pageList = own.pageList;
    // 1.
    if (!pageList || pageList->GetImageCount() == 0) {
        form.PageControl->setCurrentWidget(form.TabShScan);
        const QString button = own.scanner && own.scanner->BtnExecuteScan()
            ? StripAccelerators(own.scanner->BtnExecuteScan()->text())
            : QString();
        MessageDlgTitled(&form, Capitalize(LoadResString(rsScanTitle)),
                         SafeFormat(LoadResString(rsScanNoPages), {kHelpScan, button}), TMsgDlgType::mtInformation,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpScan);
        return mrNone;
    }
    // 2.
    if (!form.ValidateFields())
        return mrNone;
    // 3.
    const bool pdf = IsPdfDocType(form);
    const std::optional<TScanTarget> target =
        ScanTarget(pdf, pdf ? QString() : ScanFormatExtension(form.CoBoxImageFormat->currentText()));
    if (!target) {
        const QString page = StripAccelerators(form.PageControl->tabText(form.PageControl->indexOf(form.TabShFile)));
        throw EZeError(LoadResString(rsScanNoImageFormat) + u' ' + SafeFormat(LoadResString(rsScanSeePage), {page}));
    }
    // 4.
    const QString fileName = form.GetEditFieldValue(QStringLiteral("filename"));
    if (fileExtension(fileName).compare(target->extension, Qt::CaseInsensitive) != 0)
        form.SetEditFieldValue(QStringLiteral("filename"),
                               fileName.left(fileName.size() - fileExtension(fileName).size()) + target->extension);
    // 5.
    if (!form.CheckDocType())
        return mrNone;
    // 6.
    form.State.FLastScanAppl = form.GetEditFieldValue(kApplName);
    // 7.
    QString temporary = GetProgramTempDir() + QStringLiteral("Scan") + target->extension;
    MakeFileNameUnique(temporary);
    MacroSource.FileName = temporary;
    QCoreApplication::processEvents();
    // 8.
    {
        const WaitCursor wait;
        if (!pageList->CreateDocument(temporary, target->format))
            return mrNone;
    }
    // 9. The written file does not outlive a record that cannot be stored.
    TDataSet* ds = form.DBEditDataSource.DataSet();
    if (!ds || !ds->Active()) {
        QFile::remove(temporary);
        return mrNone;
    }
    try {
        if (TField* created = ds->FindField(QStringLiteral("createdate")))
            created->SetAsDateTime(GetFileOriginDate(temporary));
        ds->Post();
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    ds->Edit();
    QCoreApplication::processEvents();
    // 10.
    const QString documentFile = form.GetEditFieldValue(QStringLiteral("filename"));
    if (QFileInfo::exists(documentFile) && ConfirmOverwrite(documentFile) != mrYes) {
        QFile::remove(temporary);
        return mrNone;
    }
    // 11. The pages stay in the list: the scan is written anew at the next OK.
    if (!ShellMoveFile(temporary, documentFile, false, true, false)) {
        QFile::remove(temporary);
        return mrNone;
    }
    const TConfiguration& config = ConfigurationOrDefaults();
    TArchiveDB* archive = form.Databases().archive;
    if (pageList->OcrActive() && config.OcrExecuteTime != kNoDeferredOcr && archive) {
        const auto& ocrTime = ScanFrameFactories().GetConfiguredOcrTime;
        QueueOcrTask(*archive, archive->CurrDocument().DocID(), ocrTime ? ocrTime() : QDateTime::currentDateTime(),
                     pageList->ProtectPDF(), config);
    }
    return mrOk;
}

}  // namespace

TScanFrameFactories& ScanFrameFactories()
{
    static TScanFrameFactories factories;
    return factories;
}

IImageFrame* ScanPageList(const TFormDBEdit& form)
{
    const ScanFrames* own = framesOf(form);
    return own ? own->pageList : nullptr;
}

ITwainFrame* ScanScannerFrame(const TFormDBEdit& form)
{
    const ScanFrames* own = framesOf(form);
    return own ? own->scanner : nullptr;
}

ISceyeFrame* ScanCameraFrame(const TFormDBEdit& form)
{
    const ScanFrames* own = framesOf(form);
    return own ? own->camera : nullptr;
}

QString ScanFormatExtension(const QString& caption)
{
    const auto& extensionOf = ScanFrameFactories().ExtFromFilterCaption;
    const QString extension = extensionOf ? extensionOf(caption) : QString();
    if (extension.contains(u'/') || extension.contains(u'\\') || extension.contains(QLatin1String("..")))
        return {};
    return extension;
}

bool IsPdfDocType(TFormDBEdit& form)
{
    TApplDatabase* applDB = form.Databases().applDB;
    return applDB && applDB->GetConnected()
        && applDB->ApplicationHasExtension(form.CoboxApplName->currentText(), QStringLiteral("pdf")) != extNone;
}

void ScanDocTypeChanged(TFormDBEdit& form)
{
    updateImageFormatVisible(form);
    const bool pdf = IsPdfDocType(form);
    ScanFrames& own = frames(form);
    IScanSourceFrame* active = nullptr;
    if (form.DBEditMode == demTwainScan)
        active = own.scanner;
    else if (form.DBEditMode == demSceyeScan)
        active = own.camera;
    if (QCheckBox* protect = active ? active->CBProtectPDF() : nullptr) {
        protect->setEnabled(pdf);
        if (!pdf)
            protect->setChecked(false);
    }
    if (form.CoBoxImageFormat->isHidden())
        return;
    TApplDatabase* applDB = form.Databases().applDB;
    if (!applDB || !applDB->GetConnected())
        return;
    const QString applName = form.CoboxApplName->currentText();
    QComboBox* box = form.CoBoxImageFormat;
    QStringList captions;
    for (int i = 0; i < box->count(); ++i)
        captions << box->itemText(i);
    QString mainExtension;
    if (applDB->LocateApplication(applName))
        mainExtension = applDB->TableAppl().FieldByName(QStringLiteral("fileext")).AsString();
    const int index = ImageFormatForType(captions, box->currentIndex(), mainExtension, &ScanFormatExtension,
                                         [applDB, &applName](const QString& extension) {
                                             return applDB->ApplicationHasExtension(applName, extension) != extNone;
                                         });
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

void InstallFormDBEditScan()
{
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    extensions.InitScanFrames = &initScanFrames;
    extensions.CreateSceyeFrame = &createSceyeFrame;
    extensions.SetPageListGoBDMode = [](TFormDBEdit& form, bool goBDMode) {
        if (IImageFrame* pageList = ScanPageList(form))
            pageList->SetGoBDMode(goBDMode);
    };
    extensions.SetScannerFrameEnabled = [](TFormDBEdit& form, bool enabled) {
        if (ITwainFrame* scanner = ScanScannerFrame(form))
            scanner->FrameWidget()->setEnabled(enabled);
    };
    extensions.SetupScan = &setupScan;
    extensions.UpdateImageFormatVisible = &updateImageFormatVisible;
    extensions.ScanPageCount = [](TFormDBEdit& form) {
        IImageFrame* pageList = ScanPageList(form);
        return pageList ? pageList->GetImageCount() : 0;
    };
    extensions.ScanOK = &scanOK;
    extensions.FocusScanButton = &focusScanButton;
    extensions.TabShScanShow = &tabShScanShow;
    extensions.ClearScanFrames = &clearScanFrames;
    extensions.FinalizeScanFrames = [](TFormDBEdit& form) {
        if (IImageFrame* pageList = ScanPageList(form))
            pageList->FinalizeFrame();
        if (ITwainFrame* scanner = ScanScannerFrame(form))
            scanner->FinalizeFrame();
    };
    extensions.FinalizeSceyeFrame = [](TFormDBEdit& form) {
        if (ISceyeFrame* camera = ScanCameraFrame(form))
            camera->FinalizeFrame();
    };
    extensions.GetValidImageFormats = [](TFormDBEdit& form, QStringList& captions, QStringList& extensionList) {
        if (IImageFrame* pageList = ScanPageList(form))
            pageList->GetValidImageFormats(extensionList, captions);
    };
    extensions.Actions[QStringLiteral("CoBoxImageFormatChange")] = &imageFormatChange;
}

}  // namespace zv
