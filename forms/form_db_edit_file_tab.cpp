#include "forms/form_db_edit_file_tab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_rules.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

QString documentFile(const TFormDBEdit& form)
{
    return form.GetEditFieldValue(QStringLiteral("filename"));
}

bool recordInCloneGroup(const TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    return archive && archive->GetConnected() && archive->CurrDocument().HasClone();
}

}  // namespace

TDocType DocumentKind(const TFormDBEdit& form)
{
    TApplDatabase* applDB = form.Databases().applDB;
    return applDB ? applDB->GetDocType(form.GetEditFieldValue(QStringLiteral("applname"))) : dctUnknown;
}

void UpdateFileControls(TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    TFileControlsFacts facts;
    facts.mode = form.DBEditMode;
    facts.docType = DocumentKind(form);
    facts.fileExists = IsExistingFile(documentFile(form));
    facts.goBDMode = archive && archive->HasGoBDMode();
    facts.okEnabled = form.ActOK->isEnabled();
    facts.fileNameIsAutoMarker = IsAutomaticMarker(form.EditFileName->text(), true);
    facts.cloneGroup = facts.mode == demInsert && recordInCloneGroup(form);
    facts.mayChangeFileName = archive && archive->AllowUserToChangeFileName();
    facts.importSource = form.ImportSource;
    facts.importFileTemporary = IsTemporaryFile(form.ImportSourceFile);
    facts.editTextIsFile = IsExistingFile(form.EditFileName->text());
    const TFileControlsState state = FileControlsState(facts, form.EditFileName->isReadOnly());

    form.FieldCaptionFileName->setVisible(state.captionVisible);
    form.EditFileName->setVisible(state.editVisible);
    form.EditZEText->setVisible(state.zeTextVisible);
    form.ActFileProperties->setVisible(state.propertiesVisible);
    if (state.propertiesVisible)
        form.ActFileProperties->setEnabled(state.propertiesEnabled);
    form.PopupDocFilenameImpFileOp->setEnabled(state.fileOperationEnabled);
    if (state.hint) {
        form.EditFileName->setToolTip(*state.hint);
        form.FieldCaptionFileName->setToolTip(*state.hint);
    }
    if (state.helpContext)
        SetHelpContext(form.EditFileName, *state.helpContext);
    if (state.caption)
        form.FieldCaptionFileName->setText(*state.caption);
    if (state.searchEnabled)
        form.ActFileSearchBtn->setEnabled(*state.searchEnabled);
    if (state.templateEnabled)
        form.CoboxTemplate->setEnabled(*state.templateEnabled);
    const bool readOnly = state.editReadOnly.value_or(form.EditFileName->isReadOnly());
    form.EditFileName->setReadOnly(readOnly);
    TZeFont font;
    font.Font = form.EditFileName->font();
    SetFontGrayed(font, readOnly);
    ApplyFont(form.EditFileName, font);
    form.ActImportSystemPopup->setVisible(state.systemMenuVisible);
    form.BtnImpSystemPopup->setVisible(state.systemMenuVisible);
    form.ActFileSearchBtn->setVisible(state.searchVisible);
    form.BtnFileDlg->setVisible(state.searchVisible);
    UpdateFileAttributeControls(form);
}

void UpdateFileAttributeControls(TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    const QString file = documentFile(form);
    TFileAttributeFacts facts;
    facts.mode = form.DBEditMode;
    facts.fileExists = IsExistingFile(file);
    if (facts.fileExists) {
        facts.volumeSupportsCompression = VolumeSupportsCompression(file);
        facts.compressed = IsFileCompressed(file);
        facts.readOnly = IsFileReadOnly(file);
        facts.lastAccess = QFileInfo(file).lastRead().toLocalTime().date();
    }
    facts.wormMode = archive ? archive->WormMode() : wormNone;
    const TFileAttributeState state = FileAttributeState(facts, DateToText(facts.lastAccess));

    form.CBCompressed->setVisible(state.compressedVisible);
    form.CBCompressed->setEnabled(state.compressedEnabled);
    form.CBCompressed->setChecked(state.compressedChecked);
    form.CBReadOnly->setVisible(state.readOnlyVisible);
    if (!state.readOnlyVisible)
        return;
    form.CBReadOnly->setChecked(state.readOnlyChecked);
    form.CBReadOnly->setEnabled(state.readOnlyEnabled);
    form.CBReadOnly->setText(state.readOnlyCaption);
}

void ApplyFileAttributes(TFormDBEdit& form)
{
    const QString file = documentFile(form);
    if (!IsExistingFile(file))
        return;
    if (!form.CBCompressed->isHidden())
        SetFileCompressed(file, form.CBCompressed->isChecked());
    if (form.CBReadOnly->isHidden() || form.CBReadOnly->isChecked() == IsFileReadOnly(file))
        return;
    TArchiveDB* archive = form.Databases().archive;
    if (!archive)
        return;
    try {
        archive->FileSetReadOnly(file, form.CBReadOnly->isChecked());
    } catch (...) {
        form.setResult(mrNone);
        form.CBReadOnly->setChecked(IsFileReadOnly(file));
        throw;
    }
}

void InstallFormDBEditFileTab()
{
    InstallFormDBEditFileCommands();
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    extensions.UpdateFileControls = &UpdateFileControls;
    extensions.ApplyFileAttributes = &ApplyFileAttributes;
}

}  // namespace zv
