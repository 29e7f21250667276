#include "output/templates/document_template_list.h"

#include <exception>
#include <memory>

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/document_templates.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Runs a step of a clean-up in a destructor: a failure goes into the error log.
template <class Step>
void logFailure(const char* where, Step step) noexcept
{
    try {
        step();
    } catch (const EZeError& e) {
        WriteErrorLog(QLatin1String(where) + QStringLiteral(": ") + e.message());
    } catch (const std::exception& e) {
        WriteErrorLog(QLatin1String(where) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }
}

// Closes the other archive when the import ends and puts the open archive's own choices back
// into what every archive shares (configuration, file security, word-count switch, contact
// fields), since opening and closing the other one replaced them.
class TSourceArchive {
public:
    explicit TSourceArchive(TArchiveDB& target) : m_target(target) {}
    ~TSourceArchive()
    {
        logFailure("TFormListEditor.ActImportItemExecute", [this] { archive.Close(); });
        if (m_touched)
            logFailure("TFormListEditor.ActImportItemExecute", [this] {
                if (m_target.GetConnected())
                    m_target.ApplySharedSettings();
            });
    }
    TSourceArchive(const TSourceArchive&) = delete;
    TSourceArchive& operator=(const TSourceArchive&) = delete;

    // Opens the file with the target's application database; false (the failure shown) when it
    // is not connected afterwards.
    bool Open(const QString& fileName)
    {
        archive.SetApplDB(m_target.ApplDB());
        archive.SetApplDatabase(m_target.ApplDatabase());
        archive.SetDBFileName(fileName);
        m_touched = true;
        try {
            archive.Open();
        } catch (const EZeError& e) {
            ShowErrorMessage(e.message());
        }
        return archive.GetConnected() && archive.DocumentTemplates();
    }

    TArchiveDB archive;

private:
    TArchiveDB& m_target;
    bool m_touched = false;
};

QString existingName(const QStringList& names, const QString& name)
{
    for (const QString& listed : names) {
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            return listed;
    }
    return {};
}

}  // namespace

QString TemplateListInfoText()
{
    return LoadResString(rsTemplateListInfo1) + QStringLiteral("\r\n") + LoadResString(rsTemplateListInfo2) +
           QStringLiteral("\r\n") + LoadResString(rsTemplateListInfo3);
}

// ---------------------------------------------------------------- TTemplateLoadAllScope

TTemplateLoadAllScope::TTemplateLoadAllScope(TArchiveDB& archive) : m_archive(archive)
{
    m_showInfo = AdminPasswordRequired();
    if (!m_showInfo) {
        if (TDocumentTemplates* templates = m_archive.DocumentTemplates())
            templates->SetLoadAll(true);
    }
}

TTemplateLoadAllScope::~TTemplateLoadAllScope()
{
    logFailure("TFormListEditor.EditDocumentTemplates", [this] {
        if (TDocumentTemplates* templates = m_archive.DocumentTemplates())
            templates->SetLoadAll(false);
    });
}

// ---------------------------------------------------------------- TDocumentTemplateList

TDocumentTemplateList::TDocumentTemplateList(TArchiveDB& archive) : m_archive(archive) {}

QStringList TDocumentTemplateList::Names() const
{
    const TDocumentTemplates* templates = m_archive.DocumentTemplates();
    return templates ? templates->TemplateNames() : QStringList();
}

int TDocumentTemplateList::RowAfterRefresh(int selectedRow, int count)
{
    if (selectedRow < 0 || count <= 0)
        return -1;
    return selectedRow < count ? selectedRow : count - 1;
}

bool TDocumentTemplateList::DeleteTemplate(const QString& name, QWidget* owner) const
{
    TDocumentTemplates* templates = m_archive.DocumentTemplates();
    if (!templates)
        return false;
    if (!ConfirmDelete(owner, SafeFormat(LoadResString(rsTemplateDeleteQuestion), {name}),
                       TMsgDlgType::mtConfirmation, 0, true))
        return false;
    templates->DeleteItem(name);
    return true;
}

bool TDocumentTemplateList::ImportTemplates(QWidget* owner) const
{
    TDocumentTemplates* target = m_archive.DocumentTemplates();
    if (!target)
        return false;
    TOpenFileDialogRequest request;
    request.owner = owner;
    request.title = SafeFormat(LoadResString(rsTemplateChooseFmt), {LoadResString(rsTemplateArchiveWord)});
    request.filter = LoadResString(rsDocArchiveFilter);
    request.defaultSuffix = QStringLiteral("rir");
    request.fileMustExist = true;
    request.helpContext = kTemplateArchiveDialogHelp;
    if (const TConfiguration* config = Configuration())
        request.initialDir = config->DataPathArchives();
    const QString fileName = ExecuteOpenFileDialog(request);
    if (fileName.isEmpty())
        return false;
    if (SamePath(fileName, m_archive.DBFileName())) {
        MessageDlgText(owner, SafeFormat(LoadResString(rsTemplateSelfImport), {m_archive.DBFileName()}),
                       TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }

    TSourceArchive source(m_archive);
    if (!source.Open(fileName))
        return false;
    TDocumentTemplates& templates = *source.archive.DocumentTemplates();
    templates.SetLoadAll(true);
    if (templates.Count() == 0) {
        source.archive.Close();
        MessageDlgText(owner, LoadResString(rsTemplateNoneToImport), TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    // Unsorted, so that the dialog's positions are those of the source's list.
    const QStringList names = templates.TemplateNames();
    QList<int> positions;
    const QString caption = Capitalize(
        SafeFormat(LoadResString(rsTemplateChooseFmt), {LoadResString(rsTemplateChooseTemplates)}));
    if (!SelectPositionsFromList(names, caption, positions))
        return false;
    bool any = false;
    for (int position : positions) {
        any = true;
        const TDocumentTemplate& item = templates.GetItem(position);
        // The existing template as this archive spells it, so that a name differing in case
        // replaces it instead of adding a second one.
        const QString existing = existingName(target->TemplateNames(), item.TemplateName());
        if (!existing.isEmpty()) {
            const QString question = SafeFormat(LoadResString(rsTemplateExistsQuestion), {item.TemplateName()}) + u' ' +
                                     LoadResString(rsTemplateOverwrite);
            if (MessageDlgText(owner, question, TMsgDlgType::mtConfirmation,
                               TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes) != mrYes)
                continue;
        }
        target->StoreItem(existing, item.TemplateName(), item.SecurityVal(), item.MacroBeforeAppend(),
                          item.MacroAfterAppend(), item.MacroBeforePost(), item.MacroAfterPost(), item.ShowDlg(),
                          item.DefaultFields());
    }
    return any;
}

}  // namespace zv
