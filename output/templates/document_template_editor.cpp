#include "output/templates/document_template_editor.h"

#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/custom_create_doc_setting.h"
#include "database/custom_ze_database.h"
#include "database/dmodul_services.h"
#include "database/document_templates.h"
#include "database/file_extensions.h"
#include "database/secure_setting_text.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

TDocumentTemplates& templatesOf(TArchiveDB& archive)
{
    TDocumentTemplates* templates = archive.DocumentTemplates();
    if (!templates)
        throw EZeError(LoadResString(rsDatabaseNotConnected));
    return *templates;
}

qsizetype indexWithoutCase(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Sets the line of the name, or removes it for an empty value.
void setOrRemove(QStringList& lines, const QString& name, const QString& value)
{
    if (!value.isEmpty()) {
        SetValueOfName(lines, name, value);
        return;
    }
    for (qsizetype i = IndexOfValueName(lines, name); i >= 0; i = IndexOfValueName(lines, name))
        lines.removeAt(i);
}

}  // namespace

TDocumentTemplateEditor::TDocumentTemplateEditor(TArchiveDB& archive) : m_archive(archive) {}

QString TDocumentTemplateEditor::Caption() const
{
    return SafeFormat(LoadResString(m_oldName.isEmpty() ? rsDocTemplateAddCaption : rsDocTemplateEditCaption),
                      {LoadResString(rsDocTemplateWord)});
}

void TDocumentTemplateEditor::FillDocTypes(QStringList& names, QList<QImage>* images) const
{
    names.clear();
    if (images)
        images->clear();
    if (TApplDatabase* appl = m_archive.ApplDB(); appl && appl->GetConnected())
        appl->GetApplCoboxItems(names, images);
}

TDocumentTemplateInput TDocumentTemplateEditor::NewTemplate()
{
    m_oldName.clear();
    TDocumentTemplateInput input;
    input.SecureVisible = SecureSettingToText(QString());
    return input;
}

TDocumentTemplateInput TDocumentTemplateEditor::OpenTemplate(const QString& name, const QStringList& docTypes)
{
    m_oldName = name;
    TDocumentTemplates& templates = templatesOf(m_archive);
    const qsizetype index = indexWithoutCase(templates.TemplateNames(), name);
    if (index < 0)
        throw EZeError(SafeFormat(LoadResString(rsDocTemplateNotFound), {name}));
    // The row is found by the name as the archive spells it.
    m_oldName = templates.TemplateNames().at(index);
    const TDocumentTemplate& item = templates.GetItem(static_cast<int>(index));
    TDocumentTemplateInput input;
    input.Name = name;
    const QString applName = item.DefaultFieldValue(QStringLiteral("applname"));
    input.ApplName = docTypes.contains(applName, Qt::CaseSensitive) ? applName : QString();
    input.TemplateFile = item.DefaultFieldValue(QStringLiteral("template"));
    input.ShowDialog = item.ShowDlg();
    input.SecureVisible = SecureSettingToText(item.SecurityVal());
    input.MacroBeforeAppend = item.MacroBeforeAppend();
    input.MacroAfterAppend = item.MacroAfterAppend();
    input.MacroBeforePost = item.MacroBeforePost();
    input.MacroAfterPost = item.MacroAfterPost();
    input.DefaultFields = item.DefaultFields();
    return input;
}

bool TDocumentTemplateEditor::OkEnabled(const TDocumentTemplateInput& input)
{
    return !input.Name.isEmpty() && (input.TemplateFile.isEmpty() || QFileInfo(input.TemplateFile).isFile()) &&
           (input.ShowDialog || !input.ApplName.isEmpty());
}

bool TDocumentTemplateEditor::TemplateFileEnabled(const QString& applName) const
{
    TApplDatabase* appl = m_archive.ApplDB();
    if (applName.isEmpty() || !appl)
        return false;
    switch (appl->GetDocType(applName)) {
    case dctFile: case dctUrl: return true;
    case dctUnknown: case dctNote: case dctEMail: return false;
    }
    return false;
}

bool TDocumentTemplateEditor::ChooseTemplateFile(TDocumentTemplateInput& input, QWidget* owner) const
{
    TApplDatabase* appl = m_archive.ApplDB();
    if (input.ApplName.isEmpty() || !appl) {
        MessageDlgText(owner, LoadResString(rsDocTemplateChooseDocType), TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    TOpenFileDialogRequest request;
    request.owner = owner;
    request.title = SafeFormat(LoadResString(rsDocTemplateChooseFmt), {LoadResString(rsDocTemplateFileWord)});
    request.filter = appl->GetApplExtList(input.ApplName, true);
    request.fileMustExist = true;
    const QFileInfo current(input.TemplateFile);
    if (!input.TemplateFile.isEmpty() && current.isFile()) {
        request.initialDir = current.absolutePath() + u'/';
        request.fileName = current.fileName();
    } else if (const TConfiguration* config = Configuration()) {
        request.initialDir = config->CommonFilesPath + QStringLiteral("Template/");
    }
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return false;
    const QString suffix = QFileInfo(chosen).suffix();
    const QString ext = suffix.isEmpty() ? QString() : u'.' + suffix;
    if (appl->ApplicationHasExtension(input.ApplName, ext) != extNone) {
        input.TemplateFile = chosen;
        return true;
    }
    const QString text = SafeFormat(LoadResString(rsDocTemplateExtNotRegistered), {ext, input.ApplName}) + u' ' +
                         LoadResString(rsDocTemplateChooseOtherFile) + QStringLiteral("\r\n") +
                         LoadResString(rsDocTemplateClickHelp);
    MessageDlgText(owner, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                   kDocTemplateExtensionHelp, TMsgDlgBtn::mbOK);
    return false;
}

void TDocumentTemplateEditor::CheckName(const QString& name) const
{
    const bool listed = indexWithoutCase(templatesOf(m_archive).TemplateNames(), name) >= 0;
    if (listed && (m_oldName.isEmpty() || !SameTextLocale(name, m_oldName)))
        throw EZeError(SafeFormat(LoadResString(rsDocTemplateExists), {name}));
}

bool TDocumentTemplateEditor::StoreTemplate(TDocumentTemplateInput& input, const QStringList& defaultFields,
                                            const QString& nameCaption, QWidget* owner) const
{
    if (input.Name.endsWith(u'.')) {
        QString name = input.Name;
        while (name.endsWith(u'.'))
            name.chop(1);
        input.Name = name.trimmed();
        const int answer = MessageDlgTitled(
            owner, LoadResString(rsDocTemplateHintTitle),
            SafeFormat(LoadResString(rsDocTemplateCharsRemoved), {StripAccelerators(nameCaption)}),
            TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
            kDocTemplateHelp, TMsgDlgBtn::mbOK);
        if (answer == mrCancel)
            return false;
        // Without its dots the name may be that of another template.
        CheckName(input.Name);
    }
    if (input.Name.isEmpty())
        return false;
    QStringList fields = defaultFields;
    setOrRemove(fields, QStringLiteral("applname"), input.ApplName);
    setOrRemove(fields, QStringLiteral("template"), input.TemplateFile);
    templatesOf(m_archive).StoreItem(m_oldName, input.Name, TextToSecureSetting(input.SecureVisible),
                                     input.MacroBeforeAppend, input.MacroAfterAppend, input.MacroBeforePost,
                                     input.MacroAfterPost, input.ShowDialog, fields);
    return true;
}

bool TDocumentTemplateEditor::Accept(TDocumentTemplateInput& input, const QStringList& defaultFields,
                                     const QString& nameCaption, QWidget* owner) const
{
    CheckName(input.Name);
    return StoreTemplate(input, defaultFields, nameCaption, owner);
}

}  // namespace zv
