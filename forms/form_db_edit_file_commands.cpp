/*
 * Lets the user choose, move, link, auto-name and drop the file of the document shown in the
 * dialog. InstallFormDBEditFileCommands enters the handlers in the shared extension table. The
 * path runs from a handler through the permission check CanChangeFile and the picker
 * ChooseDocumentFile to MoveFileAfterRename, which moves the file on disk. The form's "filename"
 * field is the shared state: it carries the new name into the move and goes back to the old name
 * if the move does not happen. What a handler does depends strongly on DBEditMode, and demEdit is
 * the mode in which files are moved or linked.
 */
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/form_db_edit_file_tab.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_scan.h"
#include "forms/form_doc_vers.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsFileDialogTitle, "Dokumentdatei");
ZV_RESTEXT(rsMoveFileQuestion, "Dokumentdatei verschieben?");
// Appended to the move question when the record reports a modified revision field.
ZV_RESTEXT(rsMoveFileRevision,
           "Sie möchten revisionsrelevante Daten ändern. Bei einer späteren Dokumentenrevision (GoBD-Prüfung) wird "
           "auf die Änderung hingewiesen. Führen Sie derartige Änderungen nur durch, um Fehler zu korrigieren.");
// %0 is the old path and %1 the new one, so the argument list must keep that order.
ZV_RESTEXT(rsMoveFileDetail,
           "Soll die Dokumentdatei\r\"%0:s\"\rnach\r\"%1:s\"\rverschoben werden?\r(Die Änderungen werden dann "
           "sofort gespeichert)");
ZV_RESTEXT(rsMoveFileFailed, "\"%s\" konnte nicht kopiert/verschoben werden.");
// Caption and pattern are separated by a bar; scanFilter builds the image filters in the same
// form.
ZV_RESTEXT(rsPdfFilter, "Adobe Acrobat (*.pdf)|*.pdf");

ZV_RESTEXT(rsWebAddressExample, "Zum Beispiel: \"%s\"");

ZV_RESTEXT(rsDropOneFileOnly,
           "Drag&&Drop: Im Eigenschaften-Fenster können Sie nur eine einzelne Datei ablegen, es wurden aber mehrere "
           "abgelegt.");

constexpr int kHelpMoveFile = 1020;
constexpr int kHelpDocVersNew = 16100;
const QString kFileName = QStringLiteral("filename");

TDataSet* record(TFormDBEdit& form)
{
    return form.DBEditDataSource.DataSet();
}

// Reads the record field, not the text of the editor; an edit still open in the editor has to be
// committed first.
QString fieldFileName(const TFormDBEdit& form)
{
    return form.GetEditFieldValue(kFileName);
}

void showError(TFormDBEdit& form, const QString& text)
{
    MessageDlgText(&form, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// A type for the extension of a new file when the record has none yet; the type rules follow.
void takeRegisteredType(TFormDBEdit& form, const QString& fileName)
{
    TApplDatabase* applDB = form.Databases().applDB;
    if (!applDB || !form.GetEditFieldValue(QStringLiteral("applname")).isEmpty())
        return;
    // suffix() returns the part after the last dot, so "plan.tar.gz" is looked up as "gz".
    const QString applName = applDB->GetApplNameForExt(QFileInfo(fileName).suffix());
    if (applName.isEmpty())
        return;
    // The type has to be in the field before the hook runs, because the hook receives nothing but
    // the form.
    form.SetEditFieldValue(QStringLiteral("applname"), applName);
    if (const auto& changed = FormDBEditExtensions().DocTypeChanged)
        changed(form);
}

// The scan modes save the pages under the chosen name: the PDF filter for a PDF type, else the
// chosen image format.
void scanFilter(TFormDBEdit& form, TOpenFileDialogRequest& request)
{
    request.save = true;
    TApplDatabase* applDB = form.Databases().applDB;
    const QString applName = form.GetEditFieldValue(QStringLiteral("applname"));
    // Entries are compared whole and without regard to case: "*.tif;*.PDF" counts as a PDF type.
    // Without an application database the list is empty and the image format decides.
    const QString typeExt = applDB ? applDB->GetApplExtList(applName, false) : QString();
    if (typeExt.split(u';').contains(QStringLiteral("*.pdf"), Qt::CaseInsensitive)) {
        request.filter = LoadResString(rsPdfFilter);
        request.defaultSuffix = QStringLiteral("pdf");
        return;
    }
    // The extension is read from the chosen caption: the page list's extensions are a filter
    // list, not one per caption.
    const QString caption = form.CoBoxImageFormat->currentText();
    QString ext = ScanFormatExtension(caption);
    if (ext.isEmpty())
        return;
    // The extension may come with or without its dot. "tif" becomes ".tif", which gives the
    // pattern "*.tif" and, after mid(1), the default suffix "tif".
    if (!ext.startsWith(u'.'))
        ext.prepend(u'.');
    request.filter = caption + QStringLiteral("|*") + ext;
    request.defaultSuffix = ext.mid(1);
}

void otherFilter(TFormDBEdit& form, TOpenFileDialogRequest& request, const QString& oldFile)
{
    const TDocumentFileFilter filter = DocumentTypeFileFilter(
        form.Databases().applDB, form.GetEditFieldValue(QStringLiteral("applname")), oldFile);
    request.filter = filter.filter;
    request.defaultSuffix = filter.defaultExt;
    request.filterIndex = filter.filterIndex;
}

}  // namespace

// Tells whether the file of the current document may be changed. Without an archive the answer is
// no, and no message appears even if showMessage is set.
bool CanChangeFile(TFormDBEdit& form, bool showMessage)
{
    TArchiveDB* archive = form.Databases().archive;
    if (!archive)
        return false;
    // A user without the rename right may still repair a record in demEdit whose file is missing.
    // Neither route helps outside the document table, which the next line enforces.
    bool allowed = archive->AllowUserToChangeFileName()
        || (form.DBEditMode == demEdit && !IsExistingFile(fieldFileName(form)));
    allowed = allowed && archive->DocTableSource() == dtsDocument;
    if (!allowed && showMessage) {
        if (archive->DocTableSource() == dtsDocArchive)
            ShowNotAllowedInArchiveView();
        else
            ShowRenameLocked();
    }
    return allowed;
}

// Runs the file dialog and applies the result according to mode and to which files exist. It does
// not call CanChangeFile itself, so callers do that first.
void ChooseDocumentFile(TFormDBEdit& form)
{
    const TDBEditMode mode = form.DBEditMode;
    if (mode == demLayDesign)
        return;
    TArchiveDB* archive = form.Databases().archive;
    const QString oldFile = fieldFileName(form);
    TOpenFileDialogRequest request;
    request.owner = &form;
    request.title = LoadResString(rsFileDialogTitle);
    if (mode == demTwainScan || mode == demSceyeScan)
        scanFilter(form, request);
    else
        otherFilter(form, request, oldFile);
    const QString text = form.EditFileName->text();
    // An automatic name has no folder to start from, so the dialog opens in the archive's default
    // folder.
    if (IsAutomaticMarker(text, true)) {
        request.initialDir = archive ? archive->GetDefaultFilePathForDocument(dtsDocument) : QString();
    } else {
        if (!text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            request.fileName = QFileInfo(text).fileName();
        // "C:/docs/a.pdf" proposes "a.pdf" in "C:/docs/". A bare "a.pdf" has the path ".", which
        // is skipped so that the dialog picks its own start folder.
        const QString folder = QFileInfo(text).path();
        if (!text.isEmpty() && folder != QLatin1String("."))
            request.initialDir = folder + u'/';
    }
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return;
    // With the rename right a name that does not exist yet is accepted, and demImport even refuses
    // an existing file. Without the right, or without an archive, the chosen file must already
    // exist.
    if (archive && archive->AllowUserToChangeFileName()) {
        if (mode == demImport && QFileInfo::exists(chosen)) {
            showError(form, SafeFormat(LoadResString(rsAlreadyExists), {chosen}));
            return;
        }
    } else if (!QFileInfo::exists(chosen)) {
        ShowRenameLocked();
        return;
    }
    // A marker is stored as it is, before the code below could treat it as a path to move or link.
    if (IsAutomaticMarker(chosen, false)) {
        form.SetEditFieldValue(kFileName, chosen);
        return;
    }
    if (mode != demEdit) {
        form.SetEditFieldValue(kFileName, chosen);
        takeRegisteredType(form, chosen);
        return;
    }
    // In demEdit there are three cases: old file present and chosen name free means move; chosen
    // file present means link the document to it; neither present means just store the name.
    if (IsExistingFile(oldFile) && !QFileInfo::exists(chosen)) {
        // MoveFileAfterRename takes the new name from this field, so it must be set before the
        // call.
        form.SetEditFieldValue(kFileName, chosen);
        MoveFileAfterRename(form, oldFile);
    } else if (IsExistingFile(chosen)) {
        if (archive)
            archive->LinkCurrDocumentToNewFile(chosen, true);
    } else {
        form.SetEditFieldValue(kFileName, chosen);
    }
}

// Expects the new name in the field and the old one in oldFile, asks the user and then moves the
// file through the archive. Returns whether the archive reported the move as done.
bool MoveFileAfterRename(TFormDBEdit& form, const QString& oldFile)
{
    TArchiveDB* archive = form.Databases().archive;
    TDataSet* ds = record(form);
    const QString newFile = fieldFileName(form);
    // Leaving here does not touch the field, so the new name stays in it. An existing target is
    // refused, which keeps the move from meeting another file.
    if (form.DBEditMode != demEdit || !archive || !ds || SamePath(newFile, oldFile) || !IsExistingFile(oldFile)
        || QFileInfo::exists(newFile))
        return false;
    const bool revision = archive->CurrDocument().RevisionFieldModified(false, nullptr);
    QString question = LoadResString(rsMoveFileQuestion);
    if (revision)
        question += u'\n' + LoadResString(rsMoveFileRevision);
    const int answer = MessageDlgFull(
        &form, QString(), question, SafeFormat(LoadResString(rsMoveFileDetail), {oldFile, newFile}), QString(),
        revision ? TMsgDlgType::mtWarning : TMsgDlgType::mtConfirmation,
        {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbYes, kHelpMoveFile);
    bool moved = false;
    if (answer == mrYes) {
        form.State.FMustUpdateDocVers = true;
        // The record is posted under the old name so that the archive renames from a stored state
        // matching the file on disk. This also saves the other pending changes, as the question
        // announces.
        form.SetEditFieldValue(kFileName, oldFile);
        ds->Post();
        QCoreApplication::processEvents();
        // Post ends the editing state, so the dataset must be reopened before a field can be set.
        // The lambda captures by reference and therefore sees the value of moved at the time of
        // the call.
        const auto editAgain = [&] {
            ds->Edit();
            if (moved) {
                form.SetEditFieldValue(kFileName, newFile);
            } else {
                showError(form, SafeFormat(LoadResString(rsMoveFileFailed), {oldFile}));
            }
        };
        // If the rename throws, moved is still false: the dataset is reopened, the error shown and
        // the old name restored before the exception goes on to the caller.
        try {
            moved = archive->RenameCurrDocumentFile(newFile, true);
        } catch (...) {
            editAgain();
            form.SetEditFieldValue(kFileName, oldFile);
            throw;
        }
        editAgain();
    }
    // Also covers the answer No, where nothing was posted and the field still holds the new name.
    if (!moved || !QFileInfo::exists(newFile))
        form.SetEditFieldValue(kFileName, oldFile);
    return moved;
}

// Handles web addresses first, then lets FileSearchTarget decide between the popup menu and the
// file dialog.
void FileSearchBtnExecute(TFormDBEdit& form)
{
    const TDBEditMode mode = form.DBEditMode;
    if (mode == demLayDesign)
        return;
    const QString text = form.EditFileName->text();
    if (DocumentKind(form) == dctUrl && !IsExistingFile(text)) {
        IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
        // The example shows the product's home page; it is only shown, never opened.
        const QString example = SafeFormat(LoadResString(rsWebAddressExample), {ProductWebAddress()});
        // Without a main window the text stays unchanged.
        const QString edited = mainWindow ? mainWindow->EditWebAddress(text, example) : text;
        form.SetEditFieldValue(kFileName, edited);
        TArchiveDB* archive = form.Databases().archive;
        if (archive && WebAddressChangeLogged(text, edited))
            archive->CurrDocument().WriteProtocol(text, jtLinkChangedFrom, true, edited);
        return;
    }
    if (FileSearchTarget(mode, IsAutomaticMarker(text, true), IsExistingFile(fieldFileName(form)))
        == TFileSearchTarget::Menu) {
        form.PopupDocFilename->popup(form.BtnFileDlg->mapToGlobal(QPoint(9, 9)));
        return;
    }
    if (CanChangeFile(form, true))
        ChooseDocumentFile(form);
}

// Outside demEdit the marker text alone is stored; in demEdit a real name is worked out and the
// file moved to it.
void FileSetToAutoExecute(TFormDBEdit& form)
{
    if (form.DBEditMode != demEdit) {
        form.SetEditFieldValue(kFileName, LoadResString(rsAutomatic));
        return;
    }
    // Must come before the field is read, so that a name still being typed is taken into account.
    form.commitActiveControl();
    TArchiveDB* archive = form.Databases().archive;
    if (!archive)
        return;
    const QString current = fieldFileName(form);
    QString name = archive->CreateDefaultFileNameForDocument(dtsDocument, ExtractFileExtNoDot(current), true);
    // A file that already has the default name, or a numbered variant of it while that name is
    // taken, stays where it is. Otherwise repeated calls would keep moving it to another number.
    if (SamePath(name, current) || (QFileInfo::exists(name) && IsSameFileOrNumbered(name, current)))
        return;
    // Changes name in place; MoveFileAfterRename does nothing if the target exists, so a free name
    // is needed.
    MakeFileNameUnique(name);
    form.SetEditFieldValue(kFileName, name);
    MoveFileAfterRename(form, current);
}

void EditFileNameChange(TFormDBEdit& form)
{
    // Changes made while the dialog is hidden, such as filling the editor before it is shown,
    // trigger no updates.
    if (!form.isVisible())
        return;
    if (form.ActFileProperties->isVisible())
        form.ActFileProperties->setEnabled(IsExistingFile(form.EditFileName->text()));
    // Another file: the boxes show its attributes, so OK does not give them to it unasked.
    UpdateFileAttributeControls(form);
    if (form.DBEditMode == demInsert)
        if (const auto& filter = FormDBEditExtensions().FilterDocTypeList)
            filter(form);
    if (form.PageControl->currentWidget() == form.TabShPreview)
        form.TabShPreviewShow(true);
}

// Files dropped on the version grid become new versions, and several are accepted there. Elsewhere
// a single file is linked in demEdit or entered as the name in demInsert; other modes ignore it.
void DropFiles(TFormDBEdit& form, const QStringList& fileNames, QWidget* target)
{
    TArchiveDB* archive = form.Databases().archive;
    if (!archive || archive->DocTableSource() != dtsDocument)
        return;
    // isAncestorOf does not count the widget itself, hence the separate comparison with the grid.
    // A null target is never a version drop.
    const bool versionDrop = form.PageControl->currentWidget() == form.TabShDocVers && target
        && (target == form.cxDBGridDocVers || form.cxDBGridDocVers->isAncestorOf(target));
    if (versionDrop) {
        const TMainWindowActionInfo versionNew = MainWindowAction(QStringLiteral("ActDocVersNew"));
        if (!versionNew.Visible) {
            ShowLockedByAdmin(versionNew.Caption, kHelpDocVersNew);
            return;
        }
        for (const QString& fileName : fileNames)
            if (IsExistingFile(fileName))
                TFormDocVers::CreateDocumentVersion(*archive, fileName, false, {}, true, true, false, {});
        return;
    }
    // In demInsert there is no stored file to protect yet, so the permission check is skipped.
    if (form.DBEditMode != demInsert && !CanChangeFile(form, true))
        return;
    if (fileNames.size() > 1) {
        showError(form, LoadResString(rsDropOneFileOnly));
        return;
    }
    const QString& fileName = fileNames.value(0);
    if (!IsExistingFile(fileName))
        return;
    if (form.DBEditMode == demEdit) {
        archive->LinkCurrDocumentToNewFile(fileName, true);
    } else if (form.DBEditMode == demInsert) {
        form.SetEditFieldValue(kFileName, fileName);
        takeRegisteredType(form, fileName);
    }
}

// Entries are assigned by key, so a repeated call replaces them with the same handlers.
void InstallFormDBEditFileCommands()
{
    FormDBEditExtensions().DropFiles = &DropFiles;
    auto& actions = FormDBEditExtensions().Actions;
    actions[QStringLiteral("ActFileOpenDlg")] = [](TFormDBEdit& form) {
        if (CanChangeFile(form, true))
            ChooseDocumentFile(form);
    };
    actions[QStringLiteral("ActFileProperties")] = [](TFormDBEdit& form) {
        TArchiveDB* archive = form.Databases().archive;
        // In this mode the properties window is not opened; the archive is asked on every call, so
        // a changed setting takes effect at once.
        if (archive && archive->HasGoBDMode(true))
            return;
        ShowFileProperties(form.EditFileName->text());
    };
    actions[QStringLiteral("EditFileNameChange")] = &EditFileNameChange;
    actions[QStringLiteral("ActFileSearchBtn")] = &FileSearchBtnExecute;
    actions[QStringLiteral("ActFileSetToAuto")] = &FileSetToAutoExecute;
    actions[QStringLiteral("ActFileSetToAutoUpdate")] = [](TFormDBEdit& form) {
        form.ActFileSetToAuto->setEnabled(FileSetToAutoEnabled(
            form.DBEditMode, IsAutomaticMarker(form.EditFileName->text(), true), IsExistingFile(fieldFileName(form))));
    };
}

}  // namespace zv
