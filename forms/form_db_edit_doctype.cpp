#include "forms/form_db_edit_doctype.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/field_binding.h"
#include "database/dmodul_services.h"
#include "database/file_extensions.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype_rules.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_scan.h"
#include "foundation/addresses.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QString kApplName = QStringLiteral("applname");
const QString kTemplate = QStringLiteral("template");
const QString kAccessRights = QStringLiteral("accessrights");

TTemplateEditDialog& templateEditDialog()
{
    static TTemplateEditDialog dialog;
    return dialog;
}

TApplDatabase* connectedApplDB(const TFormDBEdit& form)
{
    TApplDatabase* applDB = form.Databases().applDB;
    return applDB && applDB->GetConnected() ? applDB : nullptr;
}

bool archiveDefinesAccessRights(const TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    return archive && archive->GetConnected() && archive->DefineAccessRights();
}

TField* recordField(const TFormDBEdit& form, const QString& name)
{
    TDataSet* ds = form.DBEditDataSource.DataSet();
    return ds && ds->Active() ? ds->FindField(name) : nullptr;
}

// Missing, NULL, empty text or numeric zero.
bool recordRightsEmpty(const TFormDBEdit& form)
{
    const TField* field = recordField(form, kAccessRights);
    if (!field || field->IsNull())
        return true;
    const QString text = field->AsString().trimmed();
    bool number = false;
    const double value = text.toDouble(&number);
    return text.isEmpty() || (number && value == 0);
}

void setFieldIfPresent(TFormDBEdit& form, const QString& name, const QString& value)
{
    if (recordField(form, name) || !form.DBEditDataSource.DataSet())
        form.SetEditFieldValue(name, value);
}

// The template box shows the items with the field's text kept (refilling is no choice of the
// user).
void showTemplateItems(TFormDBEdit& form, const QStringList& items, int selected)
{
    QComboBox* box = form.CoboxTemplate;
    const QSignalBlocker quiet(box);
    const QString text = form.GetEditFieldValue(kTemplate);
    box->clear();
    box->addItems(items);
    if (selected >= 0)
        box->setCurrentIndex(selected);
    else
        box->setCurrentIndex(-1);
    box->setEditText(selected >= 0 ? items[selected] : text);
}

bool templateRowExists(TApplDatabase* applDB, const QString& name)
{
    return applDB && !name.isEmpty() && applDB->LocateTemplate(name);
}

void updateTemplateFollowers(TFormDBEdit& form)
{
    const bool enabled = form.CoboxTemplate->isEnabled();
    form.FieldCaptionTemplate->setEnabled(enabled);
    form.ActTemplateMenu->setEnabled(enabled);
}

// ---- access rights

void applyAccessRights(TFormDBEdit& form, TApplDatabase* applDB)
{
    form.ImageWarningAccessRights->hide();
    TAccessRightsFacts facts;
    facts.mode = form.DBEditMode;
    facts.applDBConnected = applDB != nullptr;
    facts.recordRightsEmpty = recordRightsEmpty(form);
    facts.recordRights = form.GetEditFieldValue(kAccessRights);
    facts.setByUserOrDefault = form.State.FAccessRightsSetByUserOrDefaultfield;
    facts.okEnabled = form.ActOK->isEnabled();
    facts.docFileExists = IsExistingFile(form.GetEditFieldValue(QStringLiteral("filename")));
    if (applDB) {
        TFDQuery& type = applDB->TableAppl();
        const auto column = [&type](const char* name) -> const TField* {
            return type.Active() && !type.IsEmpty() ? type.FindField(QLatin1String(name)) : nullptr;
        };
        const TField* typeName = column("applname");
        facts.typeFound = typeName && !typeName->AsString().isEmpty()
            && typeName->AsString().compare(form.CoboxApplName->currentText(), Qt::CaseInsensitive) == 0;
        if (facts.typeFound) {
            const TField* rights = column("accessrights");
            const TField* editRights = column("editrights");
            facts.typeRights = rights ? rights->AsString() : QString();
            facts.editRights = editRights && !editRights->IsNull() && editRights->AsBoolean();
            facts.docType = applDB->CurrDocType();
        }
    } else {
        facts.typeFound = false;
    }
    const TAccessRightsOutcome outcome = AccessRightsRules(facts);
    if (outcome.newRights)
        setFieldIfPresent(form, kAccessRights, *outcome.newRights);
    if (outcome.warningShown) {
        const QString hint = AccessRightsWarningHint();
        form.ImageWarningAccessRights->setToolTip(GetShortHint(hint));
        form.ImageWarningAccessRights->setStatusTip(GetLongHint(hint));
        form.ImageWarningAccessRights->show();
    }
    form.DBCoBoxAccess->setEnabled(outcome.boxEnabled);
    form.LabelAccess->setEnabled(outcome.boxEnabled);
}

// ---- the template commands

void templateMenuPopup(TFormDBEdit& form)
{
    TApplDatabase* applDB = connectedApplDB(form);
    TTemplateMenuFacts facts;
    const QString templateName = form.GetEditFieldValue(kTemplate);
    facts.templateSet = !templateName.isEmpty();
    facts.applSet = !form.GetEditFieldValue(kApplName).isEmpty();
    facts.templateRowExists = templateRowExists(applDB, templateName);
    facts.dialogInstalled = bool(templateEditDialog());
    facts.typesCommandVisible = MainWindowAction(QStringLiteral("ActOptionsApplication")).Visible;
    const TTemplateMenuState state = TemplateMenuState(facts);
    form.ActTemplateClear->setEnabled(state.clearEnabled);
    for (QAction* action : {form.ActTemplateNew, form.ActTemplateEdit, form.ActTemplateOpen})
        action->setVisible(state.newVisible);
    form.ActTemplateNew->setEnabled(state.newEnabled);
    form.ActTemplateEdit->setEnabled(state.editEnabled);
    form.ActTemplateOpen->setEnabled(state.openEnabled);
    form.ActTemplateOther->setEnabled(state.otherEnabled);
}

void templateMenu(TFormDBEdit& form)
{
    if (form.CoboxTemplate->hasFocus())
        if (TFieldBinding* binding = TFieldBinding::bindingOf(form.CoboxTemplate))
            if (TField* field = binding->field(); field && field->AsString() != form.CoboxTemplate->currentText())
                form.SetEditFieldValue(kTemplate, form.CoboxTemplate->currentText());
    templateMenuPopup(form);
    form.PopupMenuTemplate->popup(form.BtnTemplateMenu->mapToGlobal(QPoint(9, 9)));
}

void templateNewOrEdit(TFormDBEdit& form, bool isNew)
{
    TApplDatabase* applDB = connectedApplDB(form);
    const TTemplateEditDialog& dialog = templateEditDialog();
    if (!applDB || !dialog)
        return;
    TFDQuery& table = applDB->TableTemplate();
    if (isNew) {
        table.Append();
        table.FieldByName(kApplName).SetAsString(form.GetEditFieldValue(kApplName));
    } else {
        if (!applDB->LocateTemplate(form.GetEditFieldValue(kTemplate)))
            return;
        table.Edit();
    }
    int result = mrCancel;
    try {
        result = dialog(&form, *applDB);
    } catch (...) {
        table.Cancel();
        throw;
    }
    if (result != mrOk) {
        table.Cancel();
        return;
    }
    try {
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    const QString name = table.FieldByName(QStringLiteral("templatename")).AsString();
    FillTemplateList(form);
    form.SetEditFieldValue(kTemplate, name);
}

void templateOpen(TFormDBEdit& form)
{
    TApplDatabase* applDB = connectedApplDB(form);
    const QString name = form.GetEditFieldValue(kTemplate);
    QString file = name;
    if (templateRowExists(applDB, name))
        file = applDB->TableTemplate().FieldByName(QStringLiteral("templatefile")).AsString();
    QString localPath;
    if (ClassifyAddress(file, &localPath) != TAddressKind::LocalFile || !QFileInfo(localPath).isFile()) {
        ShowErrorMessage(SafeFormat(LoadResString(rsNotFoundQuoted), {file}));
        return;
    }
    ShellOpenFile(localPath, true);
}

void templateOther(TFormDBEdit& form)
{
    TApplDatabase* applDB = connectedApplDB(form);
    TOpenFileDialogRequest request;
    request.owner = &form;
    request.title = LoadResString(rsTemplateDialogTitle);
    const QString typeFilter = applDB ? applDB->GetApplExtList(form.GetEditFieldValue(kApplName), true) : QString();
    request.filter = typeFilter.isEmpty() ? AllFilesDlgFilter() : TemplateFileFilter(typeFilter);
    request.fileMustExist = true;
    const QString chosen = ExecuteFileDialog(request).fileName;
    if (chosen.isEmpty())
        return;
    QComboBox* box = form.CoboxTemplate;
    {
        const QSignalBlocker quiet(box);
        if (box->findText(chosen) < 0)
            box->insertItem(0, chosen);
    }
    form.SetEditFieldValue(kTemplate, chosen);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findText(chosen));
}

void templateBoxChange(TFormDBEdit& form)
{
    const QString text = form.CoboxTemplate->currentText();
    const bool other = text == LoadResString(rsTemplateOther);
    const bool help = text == LoadResString(rsTemplateHelpItem);
    if (!other && !help)
        return;
    setFieldIfPresent(form, kTemplate, QString());
    {
        const QSignalBlocker quiet(form.CoboxTemplate);
        form.CoboxTemplate->setCurrentIndex(-1);
        form.CoboxTemplate->setEditText(QString());
    }
    if (other)
        templateOther(form);
    else
        ShowHelpContext(kHelpTemplates);
}

// ---- the document-type box menu

void docTypeMenuPopup(TFormDBEdit& form)
{
    TApplDatabase* applDB = connectedApplDB(form);
    const TDocTypeMenuState state =
        DocTypeMenuState(!form.GetEditFieldValue(kApplName).isEmpty(), form.DBEditMode,
                         form.ActCoboxApplShowAll->isChecked(), applDB && applDB->ApplTableIsFiltered());
    form.ActCoboxApplCopy->setEnabled(state.copyEnabled);
    form.ActClearCoBoxDocType->setEnabled(state.clearEnabled);
    form.ActCoboxApplShowAll->setEnabled(state.showAllEnabled);
}

}  // namespace

TTemplateEditDialog InstallTemplateEditDialog(TTemplateEditDialog dialog)
{
    return std::exchange(templateEditDialog(), std::move(dialog));
}

QStringList TemplateNames(TApplDatabase& applDB)
{
    QStringList names;
    TFDQuery& table = applDB.TableTemplate();
    if (!applDB.GetConnected() || !table.Active())
        return names;
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldByName(QStringLiteral("templatename")).AsString();
    return names;
}

void FillTemplateList(TFormDBEdit& form)
{
    TApplDatabase* applDB = connectedApplDB(form);
    showTemplateItems(form, TemplateListItems(applDB ? TemplateNames(*applDB) : QStringList()), -1);
}

void DocTypeChanged(TFormDBEdit& form)
{
    if (form.DBEditMode == demLayDesign)
        return;
    TApplDatabase* applDB = connectedApplDB(form);
    const QString applName = form.CoboxApplName->currentText();
    // 1.
    if (applDB)
        applDB->LocateApplication(applName);
    const QString previousTemplate = form.GetEditFieldValue(kTemplate);
    // 2. - 5.
    QStringList items = TemplateListItems(applDB ? TemplateNames(*applDB) : QStringList());
    TTemplateKeepFacts keep;
    keep.kept = previousTemplate;
    // Without the application database nothing is known of the type's files: the template stays.
    keep.extensionBelongsToType =
        !applDB || applDB->ApplicationHasExtension(applName, fileExtension(previousTemplate)) != extNone;
    keep.templateRowExists = templateRowExists(applDB, previousTemplate);
    const TTemplateKeepResult result = KeepTemplate(keep, items);
    setFieldIfPresent(form, kTemplate, result.fieldValue);
    showTemplateItems(form, items, result.selected);
    // 6.
    const TDocType docType = applDB ? applDB->GetDocType(applName) : dctUnknown;
    if (const auto fileName = FileNameForDocType(form.DBEditMode, form.EditFileName->text(), docType))
        setFieldIfPresent(form, QStringLiteral("filename"), *fileName);
    // 7.
    form.CoboxTemplate->setEnabled(TemplateBoxEnabled(!applName.isEmpty(), docType, form.DBEditMode));
    if (const auto& update = FormDBEditExtensions().UpdateFileControls)
        update(form);
    updateTemplateFollowers(form);
    // 8.
    if (archiveDefinesAccessRights(form))
        applyAccessRights(form, applDB);
    // 9.
    if (form.DBEditMode == demTwainScan || form.DBEditMode == demSceyeScan)
        ScanDocTypeChanged(form);
    templateMenuPopup(form);
}

void SetupAccessCombo(TFormDBEdit& form)
{
    const bool visible = archiveDefinesAccessRights(form);
    form.DBCoBoxAccess->setVisible(visible);
    form.LabelAccess->setVisible(visible);
    form.ImageWarningAccessRights->hide();
    QComboBox* box = form.DBCoBoxAccess;
    delete TFieldBinding::bindingOf(box);
    {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QString());
        if (const TFileSecurity* security = FileSecurity())
            for (const auto& definition : security->GetAccessDefinitionList())
                box->addItem(definition->AccessName());
    }
    form.State.FAccessRightsSetByUserOrDefaultfield = AccessRightsSetAtSetup(form.DBEditMode, recordRightsEmpty(form));
    if (TDataSet* ds = form.DBEditDataSource.DataSet(); ds && ds->Active() && ds->FindField(kAccessRights))
        new TFieldBinding(ds, kAccessRights, box, box);
}

void InstallFormDBEditDocType()
{
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    extensions.DocTypeChanged = &DocTypeChanged;
    extensions.SetupAccessCombo = &SetupAccessCombo;
    auto& actions = extensions.Actions;
    actions[QStringLiteral("DBCoBoxAccessChange")] = [](TFormDBEdit& form) {
        form.State.FAccessRightsSetByUserOrDefaultfield = true;
    };
    actions[QStringLiteral("CoboxTemplateChange")] = &templateBoxChange;
    actions[QStringLiteral("ActTemplateMenu")] = &templateMenu;
    actions[QStringLiteral("PopupMenuTemplatePopup")] = &templateMenuPopup;
    actions[QStringLiteral("ActTemplateClear")] = [](TFormDBEdit& form) { setFieldIfPresent(form, kTemplate, QString()); };
    actions[QStringLiteral("ActTemplateNew")] = [](TFormDBEdit& form) { templateNewOrEdit(form, true); };
    actions[QStringLiteral("ActTemplateEdit")] = [](TFormDBEdit& form) { templateNewOrEdit(form, false); };
    actions[QStringLiteral("ActTemplateOpen")] = &templateOpen;
    actions[QStringLiteral("ActTemplateOther")] = &templateOther;
    actions[QStringLiteral("MTemplateHelpClick")] = [](TFormDBEdit&) { ShowHelpContext(kHelpTemplates); };
    actions[QStringLiteral("PopupCoboxApplPopup")] = &docTypeMenuPopup;
    actions[QStringLiteral("ActCoboxApplCopy")] = [](TFormDBEdit& form) {
        QGuiApplication::clipboard()->setText(form.GetEditFieldValue(kApplName));
    };
    actions[QStringLiteral("ActClearCoBoxDocType")] = [](TFormDBEdit& form) {
        setFieldIfPresent(form, kApplName, QString());
    };
}

}  // namespace zv
