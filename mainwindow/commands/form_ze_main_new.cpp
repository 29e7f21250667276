// The main window's commands that create a document in the open archive, on three shared steps:
// prepare (checks, the values of the grid group, a new record bound to the properties dialog),
// finish (project, group values, field templates, the dialog, the creation date) and open
// (create or open the file and run the document type's command). The rule that turns the grid
// group around a row into field values is here too; drops and captures use it as well.

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/custom_create_doc_setting.h"
#include "database/dmodul_services.h"
#include "database/document_templates.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/ze_action.h"
#include "forms/ze_application.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/backstage_view.h"
#include "foundation/ui/ribbon.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/commands/doc_new.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/main_datasource.h"
#include "mainwindow/selection/selection_helpers.h"
#include "mainwindow/shell/app_events.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

namespace {

const QString kApplName = QStringLiteral("applname");
const QString kProject = QStringLiteral("project");
const QString kCloneGroup = QStringLiteral("clonegrp");
const QString kFileName = QStringLiteral("filename");
const QString kTemplate = QStringLiteral("template");
const QString kCreateDate = QStringLiteral("createdate");
const QString kName = QStringLiteral("name");
const QString kFileHash = QStringLiteral("filehashmd5");
// Marks the template list's entries in the sub-menu.
constexpr const char* kTemplateEntry = "zvTemplateEntry";

// Writes the "name=value" lines into the fields of those names that the dataset has, as text.
void writeValueLines(TDataSet& query, const QStringList& lines, const std::function<bool(const QString&)>& accept)
{
    for (const QString& line : lines) {
        const QString name = NameOfValueLine(line);
        TField* field = query.FindField(name);
        if (field && accept(name))
            field->SetAsString(ValueOfValueLine(line));
    }
}

// Posts the new document's record. False when it was not stored: a handler of the post cancelled
// it, or the query is no longer open.
bool postNewDocument(TArchiveDB& archive)
{
    TDataSet& query = archive.QueryDoc();
    const bool pending = query.Active() && (query.State() == dsInsert || query.State() == dsEdit);
    bool stored = false;
    const TDataSet::TNotifyEvent afterPost = query.AfterPost;
    query.AfterPost = [&stored, &afterPost](TDataSet& dataSet) {
        stored = true;
        if (afterPost)
            afterPost(dataSet);
    };
    const auto restore = qScopeGuard([&query, &afterPost] { query.AfterPost = afterPost; });
    return archive.QueryDocCheckBrowseState(dsoPost) && (stored || !pending);
}

}  // namespace

void TFormZeMain::wireDocNewCommands()
{
    const auto wire = [this](const char* name, auto handler) {
        if (TZeAction* action = ZeAction(QLatin1String(name)))
            action->SetHandler(handler);
    };
    wire("ActDocNewDefault", [this] { ActDocNewDefaultExecute(); });
    for (const char* name : {"ActDocNewCopy", "ActDocNewClone"}) {
        TZeAction* action = ZeAction(QLatin1String(name));
        if (!action)
            continue;
        action->SetHandler([this, action] { ActDocNewCopyAndCloneExecute(action); });
        action->SetUpdateHandler([this, action] { ActDocNewCopyAndCloneUpdate(*action); });
    }
    wire("ActDocNewFromTemplate", [this] { ActDocNewFromTemplateExecute(m_chosenTemplateCaption); });

    MDocNewTemplateList = new QMenu(LoadResString(rsDocNewTemplatesSub), this);
    MDocNewTemplateList->setObjectName(QStringLiteral("MDocNewTemplateList"));
    connect(MDocNewTemplateList, &QMenu::aboutToShow, this, [this] { MDocNewTemplateListGetData(); });
    if (auto* group = findChild<QToolBar*>(QStringLiteral("Erstellen-Neu")))
        group->addAction(MDocNewTemplateList->menuAction());
}

// ---------------------------------------------------------------- group values

void TFormZeMain::DnDGetTargetFieldValues(QStringList& values, const QModelIndex& record)
{
    values.clear();
    TGridTableView* view = nullptr;
    TAdaptableDatabase* database = nullptr;
    if (record.isValid() && record.model() == m_mainGrid->tvDocument().Proxy()) {
        view = &m_mainGrid->tvDocument();
        database = m_gridColumns->Archive;
    } else if (record.isValid() && record.model() == m_mainGrid->tvContact().Proxy()) {
        view = &m_mainGrid->tvContact();
        database = m_gridColumns->ContactDB;
    }
    if (!view || !database || !database->FieldAttrs())
        return;
    try {
        TGridGroupingProxy& proxy = *view->Proxy();
        QModelIndex row = record.siblingAtColumn(0);
        while (row.isValid() && proxy.Level(row) < proxy.GroupingColumnCount()) {
            view->expand(row);
            row = proxy.index(0, 0, row);
        }
        const TGridRowInfo data = view->RowInfo(row);
        if (!data.IsData)
            return;
        for (const int c : proxy.GroupColumns()) {
            const QString fieldName = view->Column(c).FieldName();
            const TFieldAttr* field = database->FieldAttrs()->GetDBFieldByName(fieldName);
            if (!field)
                continue;
            const QString value = GridRowFieldText(*view, data, fieldName);
            if (!field->ReadOnly() && database->IsTemplateField(fieldName)) {
                SetValueOfName(values, fieldName, value);
                continue;
            }
            QStringList menuPath;
            if (field->ReadOnly()) {
                const QAction* fields = MainActionList->Find(QStringLiteral("ActFileDBFields"));
                menuPath << Ribbon->ApplicationButton()->text()
                         << Ribbon->Backstage()->PageCaption(QStringLiteral("BackstageTabDatabase"))
                         << (fields ? fields->text() : QString()) << LoadResString(rsDocNewSecurityPage);
            }
            MessageDlgShowAgain(this, kGroupValueDialogName, QString(),
                                GroupValueRefusedText(field->GetCaption(), field->ReadOnly(), menuPath), QString(),
                                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, mrOk, kGroupValueHelpContext, true);
        }
    } catch (const std::exception&) {
        WriteErrorLog(LoadResString(rsDocNewGroupValuesLog));
    }
}

void TFormZeMain::GetNewDocFieldValues(QStringList& values, bool keepDocType)
{
    DnDGetTargetFieldValues(values, m_mainGrid->tvDocument().FocusedRow().Index);
    if (IndexOfValueName(values, kProject) < 0)
        SetValueOfName(values, kProject, GetProjectNavigatorText());
    if (!keepDocType)
        if (const qsizetype i = IndexOfValueName(values, kApplName); i >= 0)
            values.removeAt(i);
}

QString TFormZeMain::GetProjectNavigatorText() const
{
    // The navigator's link to the search comes with the search triggers.
    return {};
}

// ---------------------------------------------------------------- the three steps

bool TFormZeMain::DocNewPrepare()
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->QueryDocCheckBrowseState(dsoPost))
        return false;
    if (!archive->CanAppendNewDocument())
        return false;
    TGridTableView& view = m_mainGrid->tvDocument();
    if (view.GroupingColumnCount() > 0)
        DnDGetTargetFieldValues(m_groupFieldValues, view.FocusedRow().Index);
    else
        m_groupFieldValues.clear();
    if (TFormDBEdit* dialog = FormDBEdit()) {
        dialog->DBEditDataSource.SetDataSet(&archive->QueryDoc());
        dialog->DBEditMode = demInsert;
    }
    archive->QueryDoc().Append();
    SelectFocusedRecord(true);
    return true;
}

bool TFormZeMain::DocNewFinish(bool canChangeDocType, bool showDlg, const QStringList& fieldTemplates)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive)
        return false;
    TFormDBEdit* dialog = FormDBEdit();
    const auto unbind = qScopeGuard([dialog] {
        if (dialog)
            dialog->DBEditDataSource.SetDataSet(nullptr);
    });
    TDataSet& query = archive->QueryDoc();
    if (TField* project = query.FindField(kProject); project && project->AsString().isEmpty())
        project->SetAsString(GetProjectNavigatorText());
    writeValueLines(query, m_groupFieldValues, [canChangeDocType](const QString& name) {
        return canChangeDocType || name.compare(kApplName, Qt::CaseInsensitive) != 0;
    });
    writeValueLines(query, fieldTemplates, [](const QString&) { return true; });
    if (showDlg) {
        const int result = dialog ? ShowDBEditDialog(*dialog) : mrCancel;
        update();
        if (result != mrOk) {
            archive->QueryDocCheckBrowseState(dsoCancel);
            return false;
        }
    }
    if (TField* created = query.FindField(kCreateDate))
        created->SetAsDateTime(NewDocCreateDate(archive->CurrDocument().FileName(), QDateTime::currentDateTime()));
    return true;
}

void TFormZeMain::DocNewOpenDoc(const QString& cmdName)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive)
        return;
    const TConfiguration& config = ConfigurationOrDefaults();
    setEnabled(false);
    try {
        TArchiveDocument& doc = archive->CurrDocument();
        TZeApplication* runner = ZeApplication();
        if (doc.FileExists()) {
            // A record that was not stored is not opened either; the command ends silently.
            if (!postNewDocument(*archive))
                Abort();
            if (config.OpenNewDocuments && runner)
                runner->Execute(QStringLiteral("open"), !archive->AllowUserToEditCurrDocFile(),
                                archive->HasGoBDMode() && !doc.HasSysTask());
        } else {
            archive->CreateNewDocument();
            if (config.OpenNewDocuments && runner)
                runner->Execute(cmdName, false, false);
            if (doc.DocType() == dctNote)
                doc.ProcessAfterFileCreated(true, true);
        }
        setEnabled(true);
        if (config.OpenNewDocuments)
            AddToLastOpenedMenu(archive->CurrDocID());
    } catch (const EAbort&) {
        setEnabled(true);
        throw;
    } catch (...) {
        setEnabled(true);
        ShowHelpContext(kDocNewOpenFailedHelpContext);
        throw;
    }
    UpdateMainGridInfo(true);
}

// ---------------------------------------------------------------- commands

void TFormZeMain::ActDocNewDefaultExecute()
{
    if (m_currMainDatasource != zedsDoc)
        return;
    if (!DocNewPrepare() || !DocNewFinish(true, true))
        return;
    DocNewOpenDoc(QStringLiteral("new"));
    TArchiveDB* archive = m_gridColumns->Archive;
    archive->WriteProtocol(archive->CurrDocID(), DocNewProtocolText(TDocNewKind::New), jtCreated, true, {},
                           archive->QueryDoc().FieldByName(kFileHash).AsString());
}

bool TFormZeMain::CopyOrCloneCurrDocument(bool clone, bool showEditDlg, bool openDoc, const QStringList& newFieldValues)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->QueryDoc().Active() || archive->QueryDoc().IsEmpty() || archive->CurrDocID() < 1)
        throw EZeError(LoadResString(rsDocNewNoDocument));
    const auto cloneGroupOf = [archive] {
        const TField* group = archive->QueryDoc().FindField(kCloneGroup);
        return group ? group->AsInteger() : 0;
    };
    int cloneGroup = cloneGroupOf();

    if (clone && !archive->QueryDoc().FindField(kCloneGroup)) {
        const QString question = SafeFormat(LoadResString(rsDocNewFieldMissing), {kCloneGroup}) + u'\n'
                                 + LoadResString(rsDocNewArchiveReopens);
        if (MessageDlgText(this, question, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            != mrOk)
            return false;
        if (!archive->CanClose()) {
            ShowFtiUpdateBusy(this, false);
            return false;
        }
        const int docID = archive->CurrDocID();
        archive->AddDocumentField(kCloneGroup, LoadResString(rsDocNewCloneCaption), ftInteger, 0, dbesEdit, QString(),
                                  QString(), false);
        ReloadDocumentDatabase();
        archive = m_gridColumns->Archive;
        if (!archive || !archive->GetConnected() || !archive->QueryDoc().Locate(QStringLiteral("docid"), docID))
            return false;
        SelectDocumentByID(docID);
        cloneGroup = cloneGroupOf();
    }

    TDataSet& query = archive->QueryDoc();
    const int sourceID = archive->CurrDocID();
    const TDocType sourceType = archive->CurrDocument().DocType();
    QVariantList noted;
    for (int i = 0; i < query.FieldCount(); ++i)
        noted << query.Fields(i).Value();

    if (!DocNewPrepare())
        return false;
    for (int i = 0; i < query.FieldCount() && i < noted.size(); ++i)
        if (archive->IsCopyableField(query.Fields(i).FieldName()))
            query.Fields(i).SetValue(noted.at(i));

    if (clone) {
        if (TField* group = query.FindField(kCloneGroup)) {
            if (cloneGroup < 1) {
                cloneGroup = sourceID;
                archive->Connection().ExecSQL(
                    SafeFormat(QStringLiteral("UPDATE %s SET clonegrp=:parDocID WHERE docid=:parDocID"),
                               {archive->DocTableName()}),
                    {sourceID});
            }
            group->SetAsInteger(cloneGroup);
        } else {
            WriteErrorLog(LoadResString(rsDocNewCloneGroupMissing));
        }
    } else {
        TField& name = query.FieldByName(kName);
        if (!name.IsNull())
            name.SetAsString(SafeFormat(LoadResString(rsDocNewCopyName), {name.AsString()}));
        if (sourceType != dctUrl) {
            TField& fileName = query.FieldByName(kFileName);
            query.FieldByName(kTemplate).SetAsString(fileName.AsString());
            fileName.SetAsString(kAutomaticFileName);
            query.FieldByName(kCreateDate).SetAsDateTime(QDateTime::currentDateTime());
        }
    }
    writeValueLines(query, newFieldValues, [archive](const QString& name) {
        return archive->IsCopyableField(name) && name.compare(kFileName, Qt::CaseInsensitive) != 0;
    });

    if (!DocNewFinish(false, showEditDlg))
        return false;
    if (clone) {
        if (!postNewDocument(*archive))
            return false;
        archive->CurrDocument().ProcessAfterFileCreated(true, true);
        archive->WriteProtocol(archive->CurrDocID(), DocNewProtocolText(TDocNewKind::Clone), jtCreated, true, {},
                               query.FieldByName(kFileHash).AsString());
        return true;
    }
    if (openDoc)
        DocNewOpenDoc(QStringLiteral("new"));
    else
        archive->CreateNewDocument();
    archive->WriteProtocol(archive->CurrDocID(), DocNewProtocolText(TDocNewKind::Copy), jtCreated, true, {},
                           query.FieldByName(kFileHash).AsString());
    archive->ExecuteExecEvent(QStringLiteral("AfterEditDBFields"), {});
    return true;
}

void TFormZeMain::ActDocNewCopyAndCloneExecute(QObject* sender)
{
    CopyOrCloneCurrDocument(sender && sender == MainActionList->Find(QStringLiteral("ActDocNewClone")), true, true);
}

void TFormZeMain::ActDocNewCopyAndCloneUpdate(QAction& sender)
{
    if (!isVisible() || ApplicationTerminating())
        return;
    try {
        TArchiveDB* archive = m_gridColumns->Archive;
        bool enabled = archive && archive->CanAppendNewDocument() && SelectedDocumentCount() == 1;
        if (enabled && sender.objectName() == QLatin1String("ActDocNewClone"))
            enabled = archive->QueryDoc().Active() && archive->CurrDocument().DocType() != dctNote;
        sender.setEnabled(enabled);
    } catch (const std::exception& e) {
        ActionUpdateError(QStringLiteral("ActDocNewCopyAndCloneUpdate"), e);
    }
}

void TFormZeMain::ActDocNewFromTemplateExecute(const QString& caption)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (caption.isEmpty() || !archive || !archive->DocumentTemplates())
        return;
    // The template object is reloaded by every lookup: keep a copy of what is needed.
    const TDocumentTemplate& found = archive->DocumentTemplates()->ItemOfCaption(caption);
    const QString templateName = found.TemplateName();
    const TCustomCreateDocSetting setting = found;

    if (archive->HasGoBDMode()) {
        TApplDatabase* applDB = archive->ApplDB();
        bool allowed = false;
        if (applDB) {
            // The application table stays on the focused document's type: the check only looks.
            const QString focusedType = applDB->CurrApplName();
            allowed = applDB->LocateApplication(setting.DefaultFieldValue(kApplName))
                      && TemplateAllowedInGoBD(applDB->CurrDocType());
            if (applDB->CurrApplName() != focusedType)
                applDB->LocateApplication(focusedType);
        }
        if (!allowed) {
            const QString title = LoadResString(rsDocNewGoBDTitle);
            const QString file = setting.DefaultFieldValue(kTemplate);
            if (!TConfiguration::CurrUsingGermanResources()) {
                MessageDlgTitled(this, title,
                                 SafeFormat(LoadResString(rsDocNewNotInArchiveMode), {QStringLiteral("GoBD")}),
                                 TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                                 kGoBDTemplateHelpContext);
            } else if (file.isEmpty() || !QFileInfo(file).isFile()) {
                // Without a template file there is nothing to copy to the desktop.
                MessageDlgTitled(this, title, LoadResString(rsDocNewGoBDTemplate), TMsgDlgType::mtInformation,
                                 {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kGoBDTemplateHelpContext);
            } else if (MessageDlgTitled(this, title, GoBDTemplateQuestion(file), TMsgDlgType::mtInformation,
                                        {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                        kGoBDTemplateHelpContext, TMsgDlgBtn::mbYes)
                       == mrYes) {
                const QDir desktop(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
                ShellCopyFile(file, desktop.filePath(QFileInfo(file).fileName()), true, true);
            }
            return;
        }
    }

    CreateDocExecuteMacro(&setting, 1);
    QStringList lines;
    for (const QString& line : setting.DefaultFields())
        lines << ExecuteZeMacroLine(line);
    if (!DocNewPrepare())
        return;
    CreateDocExecuteMacro(&setting, 2);
    const QString templateFile = ValueOfName(lines, kTemplate);
    if (!templateFile.isEmpty() && !QFileInfo::exists(templateFile)) {
        MessageDlgTitled(this, LoadResString(rsDocNewNotFoundTitle),
                         SafeFormat(LoadResString(rsDocTemplateNotFound), {templateFile}), TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kTemplateNotFoundHelpContext);
        lines.removeAt(IndexOfValueName(lines, kTemplate));
    }
    if (!DocNewFinish(true, setting.ShowDlg(), lines))
        return;
    CreateDocExecuteMacro(&setting, 3);
    CreateDocExecuteMacro(&setting, 4);
    DocNewOpenDoc(QStringLiteral("new"));
    archive->WriteProtocol(archive->CurrDocID(), DocNewProtocolText(TDocNewKind::FromTemplate, templateName),
                           jtCreated, true, {}, archive->QueryDoc().FieldByName(kFileHash).AsString());
    CreateDocExecuteMacro(&setting, 5);
}

void TFormZeMain::MDocNewTemplateListGetData()
{
    for (QAction* action : MDocNewTemplateList->actions())
        if (action->property(kTemplateEntry).toBool()) {
            MDocNewTemplateList->removeAction(action);
            action->deleteLater();
        }
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->GetConnected() || !archive->DocumentTemplates())
        return;
    QStringList captions = archive->DocumentTemplates()->TemplateCaptions();
    captions.sort(Qt::CaseInsensitive);
    const QList<QAction*> others = MDocNewTemplateList->actions();
    QAction* before = others.isEmpty() ? nullptr : others.first();
    for (const QString& caption : captions) {
        auto* entry = new QAction(caption, MDocNewTemplateList);
        entry->setProperty(kTemplateEntry, true);
        connect(entry, &QAction::triggered, this, [this, caption] {
            m_chosenTemplateCaption = caption;
            const auto forget = qScopeGuard([this] { m_chosenTemplateCaption.clear(); });
            try {
                executeIfEnabled(QStringLiteral("ActDocNewFromTemplate"));
            } catch (...) {
                ShowCaughtException();
            }
        });
        MDocNewTemplateList->insertAction(before, entry);
    }
    // The options button, second to last, begins a group of its own.
    const QList<QAction*> links = MDocNewTemplateList->actions();
    if (links.size() >= 3 && links.at(links.size() - 2)->objectName() == QLatin1String("MOptDocTemplates")
        && !links.at(links.size() - 3)->isSeparator())
        MDocNewTemplateList->insertSeparator(links.at(links.size() - 2));
}

}  // namespace zv
