#include "forms/form_doc_vers.h"

#include <QDateTime>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/doc_file_attributes.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/importer_access.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

TField& versField(TArchiveDB& archive, const char* name)
{
    return archive.QueryDocVers().FieldByName(QLatin1String(name));
}

// The file operation for an outside file: a move when DefaultForExistingFile is on, else that
// of the import profile that applies to it; none found leaves the file in place.
TImpFileOperation outsideFileOperation(const QString& fileName)
{
    if (ConfigurationOrDefaults().DefaultForExistingFile())
        return ifoMove;
    TImporterAccess* importer = ProgramImporterAccess();
    const std::optional<TImpFileOperation> op = importer ? importer->FileOperationForFile(fileName) : std::nullopt;
    return op.value_or(ifoNone);
}

bool eventScriptingAllowed()
{
    return ConfigurationOrDefaults().AllowEventScripting;
}

// Cancels a row that is still being inserted or edited, so no later post stores it half.
void cancelOpenRow(TFDQuery& query)
{
    if (query.State() == dsInsert || query.State() == dsEdit)
        query.Cancel();
}

}  // namespace

TFormDocVers::TFormDocVers(TArchiveDB& archive) : m_archive(archive) {}

bool TFormDocVers::CreateDocumentVersion(TArchiveDB& archive, const QString& createFromFileName, bool asNewVers,
                                         const QString& name, bool showDlg, bool readOnly, bool compress,
                                         const QString& notes)
{
    if (asNewVers && !createFromFileName.isEmpty())
        throw EZeError(LoadResString(rsInternalError) + kCrLf + LoadResString(rsDocVersAsNewVersWithFile));
    if (showDlg)
        throw EZeError(LoadResString(rsInternalError) + QStringLiteral(" (TFormDocVers, dialog)"));

    TArchiveDocument& doc = archive.CurrDocument();
    const int docID = doc.DocID();
    archive.SelectDocVersions(docID, nullptr);
    const bool docFileExists = doc.FileExists();
    if (doc.DocType() == dctFile) {
        if (createFromFileName.isEmpty() && !docFileExists) {
            ShowErrorMessage(SafeFormat(LoadResString(rsDocVersFileNotFound), {doc.FileName()}) + kCrLf
                             + LoadResString(rsDocVersCannotArchive));
            return false;
        }
        if (!createFromFileName.isEmpty()) {
            TApplDatabase* applDB = archive.ApplDB();
            if (applDB && applDB->LocateApplicationForCurrDoc()) {
                const TExtType ext = applDB->CurrApplLocateExtension(QLatin1Char('.') + QFileInfo(createFromFileName).suffix());
                if (ext != extDefault && ext != extAdditional
                    && ConfirmUnregisteredFileType(createFromFileName, applDB->CurrApplName()) != mrYes)
                    return false;
            }
        }
    }

    TFormDocVers form(archive);
    form.showErrors = showDlg;
    form.defaultReadonly = readOnly;
    form.defaultCompress = compress;
    if (asNewVers) {
        form.nameCaption = LoadResString(rsDocVersOldCaption);
        form.nameCaptionBold = true;
    }
    form.currDocIDOnFormShow = docID;

    TFDQuery& query = archive.QueryDocVers();
    const int version = archive.GetMaxDocVersion(docID) + 1;
    query.Append();
    try {
        versField(archive, "docid").SetAsInteger(docID);
        versField(archive, "docvers").SetAsInteger(version);
        if (createFromFileName.isEmpty() && docFileExists) {
            versField(archive, "filename").SetAsString(LoadResString(rsAutomatic));
            versField(archive, "createdate").SetAsDateTime(QDateTime::currentDateTime());
            versField(archive, "username").SetAsString(doc.GetFieldValue(QStringLiteral("username")));
            if (TField* blockchain = query.FindField(QStringLiteral("blockchain")))
                blockchain->SetAsString(doc.Blockchain());
        } else if (!createFromFileName.isEmpty()) {
            versField(archive, "filename")
                .SetAsString(outsideFileOperation(createFromFileName) == ifoNone ? createFromFileName
                                                                                   : LoadResString(rsAutomatic));
            versField(archive, "name").SetAsString(QFileInfo(createFromFileName).completeBaseName());
            versField(archive, "username").SetAsString(GetFileOwnerName(createFromFileName));
            versField(archive, "createdate").SetAsDateTime(GetFileOriginDate(createFromFileName));
        } else {
            versField(archive, "filename").SetAsString(doc.FileName());
            versField(archive, "username").SetAsString(doc.GetFieldValue(QStringLiteral("username")));
            versField(archive, "createdate").SetAsDateTime(QDateTime::currentDateTime());
        }
        if (!name.isEmpty())
            versField(archive, "name").SetAsString(name);
        versField(archive, "notes").SetAsString(notes);
        form.ImportSourceFile = createFromFileName;
        form.EditMode = demInsert;

        form.InitVersionForm();
        form.BtnOkClick();
    } catch (...) {
        cancelOpenRow(query);
        throw;
    }
    cancelOpenRow(query);
    bool result = form.okResult;
    if (result && docFileExists)
        result = IsExistingFile(versField(archive, "filename").AsString());
    if (result && eventScriptingAllowed())
        CallEventScript(QStringLiteral("AfterCreateDocVersion"),
                        {versField(archive, "filename").AsString(), versField(archive, "docid").AsInteger(),
                         versField(archive, "docvers").AsInteger()});
    return result;
}

void TFormDocVers::InitVersionForm()
{
    infoVisible = false;
    TArchiveDocument& doc = m_archive.CurrDocument();
    const QString docFolder = QFileInfo(doc.FileName()).absolutePath();
    if (EditMode == demInsert) {
        if (!ImportSourceFile.isEmpty()) {
            infoVisible = true;
            infoText = SafeFormat(QStringLiteral("Dokumentversion \"%s\" importieren"),
                                  {QFileInfo(ImportSourceFile).fileName()});
            infoHint = ImportSourceFile + kCrLf + QStringLiteral("wird als Versionsstand für das Dokument importiert.");
        }
        readOnlyEnabled = doc.FileExists() || IsExistingFile(ImportSourceFile);
        readOnlyChecked = readOnlyEnabled && defaultReadonly;
        compressEnabled = readOnlyEnabled && VolumeSupportsCompression(docFolder);
        compressChecked = readOnlyEnabled && defaultCompress;
    } else if (EditMode == demEdit) {
        const QString fileName = versField(m_archive, "filename").AsString();
        readOnlyEnabled = IsExistingFile(fileName);
        readOnlyChecked = readOnlyEnabled && IsFileReadOnly(fileName);
        compressEnabled = readOnlyEnabled && VolumeSupportsCompression(fileName);
        compressChecked = compressEnabled && IsFileCompressed(fileName);
    } else {
        throw EZeError(LoadResString(rsDocVersInvalidEditMode));
    }
    if (const TFieldAttr* attr = m_archive.FieldAttrs()->GetDBFieldByName(QStringLiteral("createdate")))
        createDateEditable = !attr->ReadOnly();
}

QString TFormDocVers::VersionTargetFileName()
{
    const QString fileName = versField(m_archive, "filename").AsString();
    if (IsAutomaticMarker(fileName, false))
        return m_archive.CreateDefaultFileNameForDocVers();
    return fileName;
}

void TFormDocVers::BtnOkClick()
{
    okResult = false;
    if (m_archive.CurrDocID() != currDocIDOnFormShow)
        throw EZeError(LoadResString(rsDocVersDocChanged));
    TField& name = versField(m_archive, "name");
    const int version = versField(m_archive, "docvers").AsInteger();
    if (name.AsString().isEmpty())
        name.SetAsString(LoadResString(rsDocVersVersion) + QLatin1Char(' ') + QString::number(version));
    WaitCursor wait;
    if (EditMode == demInsert) {
        okResult = StoreVersionFile();
    } else {
        m_archive.QueryDocVers().Post();
        m_archive.WriteProtocol(currDocIDOnFormShow,
                                LoadResString(rsDocVersDocumentVersion) + QLatin1Char(' ') + QString::number(version)
                                    + QStringLiteral(", ") + LoadResString(rsDocVersRecordEdited),
                                jtDataModified, false);
        okResult = true;
    }
    if (!okResult)
        return;
    const QString fileName = versField(m_archive, "filename").AsString();
    if (IsExistingFile(fileName)) {
        if (VolumeSupportsCompression(fileName))
            SetFileCompressed(fileName, compressEnabled && compressChecked);
        m_archive.FileSetReadOnly(fileName, readOnlyChecked);
    }
}

bool TFormDocVers::StoreVersionFile()
{
    TField& fileField = versField(m_archive, "filename");
    if (IsAutomaticMarker(fileField.AsString(), false))
        fileField.SetAsString(VersionTargetFileName());
    const QString target = fileField.AsString();
    TArchiveDocument& doc = m_archive.CurrDocument();
    bool stored = true;
    if (!QFileInfo::exists(target)) {
        if (!ImportSourceFile.isEmpty()) {
            AddDirWatchIgnoreFile(target);
            switch (outsideFileOperation(ImportSourceFile)) {
            case ifoCopy:
                stored = ShellCopyFile(ImportSourceFile, target, false, showErrors);
                break;
            case ifoMove:
                stored = ShellMoveFile(ImportSourceFile, target, false, showErrors, false);
                break;
            case ifoNone:
                throw EZeError(LoadResString(rsInternalError) + QStringLiteral(" (TFormDocVers, ifoNone)"));
            }
        } else if (doc.FileExists()) {
            AddDirWatchIgnoreFile(target);
            stored = ShellCopyFile(doc.FileName(), target, false, showErrors);
        }
    }
    if (!stored) {
        if (showErrors)
            ShowErrorMessage(LoadResString(rsDocVersCannotArchive));
        return false;
    }
    TFDQuery& query = m_archive.QueryDocVers();
    query.Post();
    doc.WriteProtocol(SafeFormat(LoadResString(rsDocVersCreated),
                                 {versField(m_archive, "docvers").AsInteger(), target}),
                      jtCreated, true, {}, versField(m_archive, "filehashmd5").AsString());
    doc.UpdateAttributesFromDetail();
    return true;
}

}  // namespace zv
