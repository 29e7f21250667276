#include "forms/form_db_edit_import.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "database/field_attrs.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/form_db_edit_import_rules.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_doc_edit_imp_all.h"
#include "forms/importer_access.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsImpRemaining, "Es sind noch mindestens %d Dateien zu importieren.");
ZV_RESTEXT(rsImpCancelQuestion, "Möchten Sie den Import der Dokumente abbrechen?");
ZV_RESTEXT(rsImpFileList, "Import-Dateiliste");
ZV_RESTEXT(rsImpNoSystemMenu, "System-Kontextmenü kann nicht geöffnet werden");
ZV_RESTEXT(rsImpRenameTitle, "%s umbenennen");
ZV_RESTEXT(rsImpDocumentFile, "Dokumentdatei");
ZV_RESTEXT(rsImpFiles, "Dateien");
ZV_RESTEXT(rsImpExtensionFixed, "Die Dateiendung darf nicht geändert werden.");
ZV_RESTEXT(rsImpCancelForbidden, "Der Administrator hat den Abbruch der automatischen Dokumentübernahme verboten.");
ZV_RESTEXT(rsImpLaterQuestion, "Soll die Datei \"%s\" später importiert werden?");
ZV_RESTEXT(rsImpDiscardedFolder, "Verworfen");

constexpr int kHelpImportNo = 2120;
constexpr int kHelpImpCancelAll = 2130;
constexpr int kHelpFileOperation = 4405;
constexpr int kHelpLaterImport = 4702;
const QString kCrLf = QStringLiteral("\r\n");

int waitingItems(const TFormDBEdit& form)
{
    return form.pImporter ? form.pImporter->GetItemCount() : 0;
}

// ---- the import set-up

void setupImportLine(TFormDBEdit& form)
{
    QLabel* line = form.LabelFileImport;
    const QString file = form.ImportSourceFile;
    line->setText(ImportFileLine(file, IsExistingFile(file)));
    line->setToolTip(file);
    // The tab stands for the bevel the line lies on.
    const int textWidth = QFontMetrics(line->font()).horizontalAdvance(line->text());
    line->setFixedWidth(std::max(0, ImportFileLineWidth(textWidth, form.TabShFile->width(), line->x())));
}

void setupImport(TFormDBEdit& form)
{
    // 3.
    setupImportLine(form);
    // 5.
    SetHelpContext(form.BtnImportNo, kHelpImportNo);
    SetHelpContext(form.BtnImpCancelAll, kHelpImpCancelAll);
    // 6.
    TImportSourceFacts facts;
    facts.source = form.ImportSource;
    facts.dwAllowCancel = ConfigurationOrDefaults().DwAllowCancel;
    facts.adminActive = AdminActive;
    TImporterAccess* importer = form.pImporter;
    const TImportSettingFacts setting =
        importer ? importer->ImportSettingFacts(form.ImportSetting) : TImportSettingFacts{};
    facts.faxAllowsCancel = setting.faxAllowsCancel;
    if (form.ImportSource == ipsScanProfile && importer
        && fileExtension(form.ImportSourceFile).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0)
        facts.pdfPageCount = importer->PdfPageCount(form.ImportSourceFile);
    const TImportSourceSetup setup = ImportSourceSetup(facts);
    if (!setup.errorLogLine.isEmpty())
        WriteErrorLog(setup.errorLogLine);
    if (setup.caption)
        form.State.FFormCaption = *setup.caption;
    if (setup.helpContext != 0)
        form.State.FHelpContext = setup.helpContext;
    if (setup.discardEnabled)
        form.BtnImportNo->setEnabled(*setup.discardEnabled);
    if (setup.cancelAllEnabled)
        form.BtnImpCancelAll->setEnabled(*setup.cancelAllEnabled);
    if (setup.cancelHelpContext != 0) {
        SetHelpContext(form.BtnImportNo, setup.cancelHelpContext);
        SetHelpContext(form.BtnImpCancelAll, setup.cancelHelpContext);
    }
    // 7.
    if (setting.isImportProfile) {
        form.State.FHelpContextFile = setting.helpContext;
        bool number = false;
        const int topic = setting.helpContext.trimmed().toInt(&number);
        form.State.FHelpContext = number ? topic : -1;
        form.State.FFormCaption = ExecuteZeMacroLine(setting.dialogCaption);
    }
}

// ---- the file operation and the system context menu

void setFileOperationName(TFormDBEdit& form, bool leave)
{
    const QString file = form.ImportSourceFile;
    form.SetEditFieldValue(QStringLiteral("filename"),
                           leave ? file : LoadResString(rsAutomatic) + fileExtension(file));
}

// Renames the import file through a save dialog; the record and the file stay as they were when
// the name is refused or the move fails. Renamed, it is the dialog's import file from then on.
void renameImportFile(TFormDBEdit& form, const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString extension = info.suffix();
    TOpenFileDialogRequest request;
    request.owner = &form;
    request.title = SafeFormat(LoadResString(rsImpRenameTitle), {LoadResString(rsImpDocumentFile)});
    request.filter = extension + u'-' + LoadResString(rsImpFiles) + QStringLiteral("|*.") + extension;
    request.defaultSuffix = extension;
    request.initialDir = info.absolutePath() + u'/';
    request.fileName = info.fileName();
    request.save = true;
    const QString chosen = ExecuteFileDialog(request).fileName;
    if (chosen.isEmpty() || chosen == fileName)
        return;
    if (QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) != 0) {
        MessageDlgText(&form, LoadResString(rsImpExtensionFixed), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (QFileInfo(chosen).absoluteFilePath() != info.absoluteFilePath()
        && !ShellMoveFile(fileName, chosen, false, true, false))
        return;
    form.ImportSourceFile = chosen;
    form.SetEditFieldValue(QStringLiteral("filename"), chosen);
    setupImportLine(form);
}

void importSystemPopup(TFormDBEdit& form)
{
    const QString fileName = form.EditFileName->text();
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    const TFileContextMenuResult result = mainWindow ? mainWindow->ShowFileContextMenu(fileName, QCursor::pos())
                                                     : TFileContextMenuResult::NotShown;
    switch (result) {
    case TFileContextMenuResult::NotShown:
        ShowErrorMessage(LoadResString(rsImpNoSystemMenu));
        return;
    case TFileContextMenuResult::Rename:
        renameImportFile(form, fileName);
        return;
    case TFileContextMenuResult::Delete:
        if (!QFileInfo::exists(fileName))
            form.CloseWithResult(mrNo);
        return;
    case TFileContextMenuResult::Other:
        return;
    }
}

// ---- the import buttons

void importAll(TFormDBEdit& form)
{
    TImporterAccess* importer = form.pImporter;
    TArchiveDB* archive = form.Databases().archive;
    TDataSet* ds = form.DBEditDataSource.DataSet();
    if (!importer || !ds || !ds->Active())
        return;
    const TFieldAttrs* definitions = archive ? archive->FieldAttrs() : nullptr;
    const auto describe = [&](const QString& name, const TFieldAttr* definition) {
        TImpAllField field;
        field.fieldName = name;
        field.caption = definition ? definition->GetCaption() : name;
        field.currentText = form.GetEditFieldValue(name);
        field.mayTakeDefault = TArchiveDB::IsValidDefaultField(name);
        field.hasEditableList = definition && definition->HasEditablePickList();
        return field;
    };
    // 1.
    TImpAllField current;
    const QStringList modified = ImpAllModifiedFields(
        form.State.FImpAllModifiedFields, [&](const QString& name) -> const TImpAllField* {
            if (!ds->FindField(name))
                return nullptr;
            current = describe(name, definitions ? definitions->GetDBFieldByName(name) : nullptr);
            return &current;
        });
    // 2.
    QList<TImpAllField> listFields;
    for (int i = 0; definitions && i < definitions->Count(); ++i) {
        const TFieldAttr& definition = definitions->Items(i);
        if (ds->FindField(definition.FieldName))
            listFields << describe(definition.FieldName, &definition);
    }
    const QStringList withList = ImpAllFieldsWithList(listFields, modified);
    // 3.
    QStringList chosen = modified;
    if (!TFormDocEditImpAll::Execute(&form, waitingItems(form), chosen, withList))
        return;
    // 4.
    importer->ModifiedFields() = chosen;
    form.CloseWithResult(mrAll);
}

void cancelAll(TFormDBEdit& form)
{
    const int waiting = waitingItems(form);
    if (waiting < 2) {
        form.CloseWithResult(mrCancel);
        return;
    }
    const QString text = SafeFormat(LoadResString(rsImpRemaining), {waiting}) + kCrLf
        + LoadResString(rsImpCancelQuestion);
    if (MessageDlgText(&form, text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                       TMsgDlgBtn::mbYes)
        == mrYes)
        form.CloseWithResult(mrCancel);
}

void showFileList(TFormDBEdit& form)
{
    QStringList lines;
    if (form.pImporter)
        form.pImporter->GetItemList(lines, true);
    ShowStringsInInfoForm(lines, true, LoadResString(rsImpFileList));
}

// ---- the close query of fax and watched-folder imports

// Moves the discarded fax into "Verworfen" beside it (made when missing) under a unique name;
// a failed move is shown and leaves the fax where it is.
void discardFax(const QString& faxFile)
{
    const QFileInfo info(faxFile);
    QString target = info.absolutePath() + u'/' + LoadResString(rsImpDiscardedFolder) + u'/' + info.fileName();
    MakeFileNameUnique(target);
    ShellMoveFile(faxFile, target, false, true, false);
}

bool importCloseQuery(TFormDBEdit& form, int modalResult)
{
    switch (ImportCloseStep(form.ImportSource, form.BtnImpCancelAll->isEnabled(), modalResult)) {
    case TImportCloseStep::Allow:
        return true;
    case TImportCloseStep::RefuseForbidden:
        MessageDlgText(&form, LoadResString(rsImpCancelForbidden) + kCrLf + ErrorFooterText(),
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    case TImportCloseStep::AskLaterImport: {
        const int answer = MessageDlgText(&form, SafeFormat(LoadResString(rsImpLaterQuestion), {form.ImportSourceFile}),
                                          TMsgDlgType::mtConfirmation,
                                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel,
                                           TMsgDlgBtn::mbHelp},
                                          kHelpLaterImport, TMsgDlgBtn::mbYes);
        if (answer == mrCancel)
            return false;
        if (answer == mrNo)
            discardFax(form.ImportSourceFile);
        return true;
    }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the document-type list

void FilterDocTypeList(TFormDBEdit& form)
{
    TApplDatabase* applDB = form.Databases().applDB;
    if (!applDB || !applDB->GetConnected())
        return;
    try {
        if (form.ActCoboxApplShowAll->isChecked()) {
            applDB->ClearFilterApplTable();
            return;
        }
        const QString fileName = form.GetEditFieldValue(QStringLiteral("filename"));
        switch (form.DBEditMode) {
        case demInsert: {
            const QString templateFile = form.GetEditFieldValue(QStringLiteral("template"));
            if (IsExistingFile(fileName)) {
                applDB->FilterApplTableByExt(fileExtension(fileName));
            } else if (IsExistingFile(templateFile)) {
                applDB->FilterApplTableByExt(fileExtension(templateFile));
            } else {
                TArchiveDB* archive = form.Databases().archive;
                applDB->FilterApplTableByCmd(cmdtNew, archive && archive->HasGoBDMode());
            }
            return;
        }
        case demImport: {
            if (form.ImportSource == ipsEMailPaste) {
                applDB->FilterApplTableByType(dctEMail);
                return;
            }
            if (form.ImportSource == ipsCaptureURL) {
                applDB->FilterApplTableByType(dctUrl);
                return;
            }
            QString extension;
            if (IsExistingFile(form.ImportSourceFile))
                extension = fileExtension(form.ImportSourceFile);
            else if (IsAutomaticMarker(fileName, true))
                extension = fileExtension(fileName);
            if (extension.isEmpty())
                applDB->ClearFilterApplTable();
            else
                applDB->FilterApplTableByExt(extension);
            return;
        }
        case demTwainScan:
        case demSceyeScan: {
            QStringList captions;
            QStringList extensions;
            if (const auto& formats = FormDBEditExtensions().GetValidImageFormats)
                formats(form, captions, extensions);
            // Refilling the box is no choice of the user: the last format chosen is taken
            // before and no change is reported.
            const QString lastFormat = form.State.FLastImageFormat;
            QComboBox* box = form.CoBoxImageFormat;
            {
                const QSignalBlocker quiet(box);
                box->clear();
                box->addItems(captions);
                box->setCurrentIndex(box->findText(lastFormat));
                if (box->currentIndex() < 0 && box->count() > 0)
                    box->setCurrentIndex(0);
            }
            QStringList stripped;
            for (const QString& extension : extensions)
                stripped << (extension.startsWith(u'.') ? extension.mid(1) : extension);
            applDB->FilterApplTableByExt(stripped.join(u'.'));
            return;
        }
        case demMailMerge:
            applDB->FilterApplTableByExt(QStringLiteral("pdf"));
            return;
        case demEdit:
        case demReplaceValues:
        case demSearchEx:
        case demLayDesign:
            applDB->ClearFilterApplTable();
            return;
        }
    } catch (const std::exception&) {
        applDB->ClearFilterApplTable();
    }
}

// ---------------------------------------------------------------- installing

void InstallFormDBEditImport()
{
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    extensions.SetupImport = &setupImport;
    extensions.ImportCloseQuery = &importCloseQuery;
    extensions.FilterDocTypeList = &FilterDocTypeList;
    auto& actions = extensions.Actions;
    actions[QStringLiteral("BtnImportAllClick")] = &importAll;
    actions[QStringLiteral("BtnImpCancelAllClick")] = &cancelAll;
    actions[QStringLiteral("ActImportShowFileList")] = &showFileList;
    actions[QStringLiteral("ActImportSystemPopup")] = &importSystemPopup;
    actions[QStringLiteral("PopupImpFileCopyClick")] = [](TFormDBEdit& form) { setFileOperationName(form, false); };
    actions[QStringLiteral("PopupImpFileMoveClick")] = [](TFormDBEdit& form) { setFileOperationName(form, false); };
    actions[QStringLiteral("PopupImpFileLeaveClick")] = [](TFormDBEdit& form) { setFileOperationName(form, true); };
    actions[QStringLiteral("PopupImpFileHelpClick")] = [](TFormDBEdit&) { ShowHelpContext(kHelpFileOperation); };
    actions[QStringLiteral("ActCoboxApplShowAll")] = [](TFormDBEdit& form) { form.ImageFrameUpdateDocumentTypes(); };
}

}  // namespace zv
