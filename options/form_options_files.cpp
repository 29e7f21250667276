// The file access, file type, autostart and update pages of the options dialog.

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "database/application/appl_database.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "foundation/comma_text.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_registration.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/registry_routines.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/form_secure_file_access.h"
#include "options/options_pages.h"
#include "options/secure_file_access_rules.h"
#include "scanning/scanners/scan_profile.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptFileAccessNew, "Neue Definition für Dateizugriffsrechte erstellen");
ZV_RESTEXT(rsOptFileAccessEdit, "Markierten Eintrag bearbeiten");
ZV_RESTEXT(rsOptFileAccessDel, "Markierten Eintrag entfernen");
ZV_RESTEXT(rsOptFileAccessUsage, "Verwendung");
ZV_RESTEXT(rsOptFileAccessCopy, "Vordefinierte Dateizugriffsrechte der allgemeinen Seite kopieren");
ZV_RESTEXT(rsOptFileAccessListHint, "Liste der vordefinierten Dateizugriffsrechte");
ZV_RESTEXT(rsOptArchiveSetting, "Archivspezifische Einstellung");
ZV_RESTEXT(rsOptCannotBeStored, "%s kann nicht gespeichert werden.");
ZV_RESTEXT(rsOptAccessRights, "Zugriffsrechte");
ZV_RESTEXT(rsOptFieldTooShort, "Das Datenfeld %0:s kann maximal %1:d Zeichen aufnehmen.");
ZV_RESTEXT(rsOptContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsOptFileAccessDeleteQuestion, "\"%s\" löschen?");
ZV_RESTEXT(rsOptCopyPageQuestion, "Sollen die Einstellungen von Seite \"%s\" kopiert werden?");
ZV_RESTEXT(rsOptRegisterOMP, "&Verknüpfungen anlegen");
ZV_RESTEXT(rsOptRegisterOMPHint, "Dateitypen \".rir\" und \".zecs\" mit Zevara verknüpfen");
ZV_RESTEXT(rsOptAutoStartActive, "&Autostart aktivieren");
ZV_RESTEXT(rsOptAutoStartActiveHint, "Zevara beim Starten von Windows ausführen");
ZV_RESTEXT(rsOptAutoStartDeactive, "Autostart &deaktivieren");
ZV_RESTEXT(rsOptAutoStartDeactiveHint, "Zevara nicht mehr mit Windows starten");
ZV_RESTEXT(rsOptLinksCreated, "Programmverknüpfungen wurden erstellt/aktualisiert.");
ZV_RESTEXT(rsOptLinksFailed, "Programmverknüpfungen konnten nicht erstellt werden!");
ZV_RESTEXT(rsOptAutoStartDone, "Der Programm-Autostart wurde %s.");
ZV_RESTEXT(rsOptAutoStartFailed, "Der Programm-Autostart konnte nicht %s werden.");
ZV_RESTEXT(rsOptAutoStartOn, "aktiviert");
ZV_RESTEXT(rsOptAutoStartOff, "deaktiviert");
ZV_RESTEXT(rsOptInternalError, "Interner Fehler.");

const QString kAccessField = QStringLiteral("accessrights");

QString programCommandLine()
{
    return QCoreApplication::applicationFilePath();
}

void insertAfter(QWidget* anchor, QWidget* widget)
{
    QWidget* parent = anchor->parentWidget();
    auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    if (!layout)
        return;
    const int at = layout->indexOf(anchor);
    layout->insertWidget(at < 0 ? layout->count() : at + 1, widget);
}

class TEnterKeyFilter : public QObject {
public:
    TEnterKeyFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CaughtSlot(m_run)();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

}  // namespace

void TFormOptions::buildFilePages()
{
    ActFileAccessNew = newDialogAction("ActFileAccessNew", LoadResString(rsOptFileAccessNew),
        LoadResString(rsOptFileAccessNew), [this] { EditAccessDefinition(true); });
    ActFileAccessEdit = newDialogAction("ActFileAccessEdit", LoadResString(rsOptFileAccessEdit),
        LoadResString(rsOptFileAccessEdit), [this] { EditAccessDefinition(false); });
    ActFileAccessDel = newDialogAction("ActFileAccessDel", LoadResString(rsOptFileAccessDel),
        LoadResString(rsOptFileAccessDel), [this] { ActFileAccessDelExecute(); });
    ActFileAccessUsageInfo = newDialogAction("ActFileAccessUsageInfo", LoadResString(rsOptFileAccessUsage),
        LoadResString(rsOptFileAccessUsage), [this] { ActFileAccessUsageInfoExecute(); });
    ActFileAccessCopyGlobalArchive
        = newDialogAction("ActFileAccessCopyGlobalArchive", LoadResString(rsOptFileAccessCopy),
            LoadResString(rsOptFileAccessCopy), [this] { ActFileAccessCopyGlobalArchiveExecute(); });

    ListBoxFileAccess = findChild<QListWidget*>(QStringLiteral("ListBoxFileAccess"));
    ListBoxFileAccess_Archive = findChild<QListWidget*>(QStringLiteral("ListBoxFileAccess_Archive"));
    if (ListBoxFileAccess && ListBoxFileAccess_Archive) {
        ListBoxFileAccess->setToolTip(LoadResString(rsOptFileAccessListHint));
        insertAfter(ListBoxFileAccess, ActionButtonRow(ListBoxFileAccess->parentWidget(),
                                                       {{"BtnFileAccessNew", ActFileAccessNew},
                                                        {"BtnFileAccessEdit", ActFileAccessEdit},
                                                        {"BtnFileAccessDel", ActFileAccessDel},
                                                        {"BtnFileAccessUsageInfo", ActFileAccessUsageInfo}}));
        insertAfter(ListBoxFileAccess_Archive,
                    ActionButtonRow(ListBoxFileAccess_Archive->parentWidget(),
                                    {{"BtnFileAccessNew_Archive", ActFileAccessNew},
                                     {"BtnFileAccessEdit_Archive", ActFileAccessEdit},
                                     {"BtnFileAccessDel_Archive", ActFileAccessDel},
                                     {"BtnFileAccessUsageInfo_Archive", ActFileAccessUsageInfo},
                                     {"BtnFileAccessCopyGlobalArchive", ActFileAccessCopyGlobalArchive}}));
        for (QListWidget* list : {ListBoxFileAccess, ListBoxFileAccess_Archive}) {
            connect(list, &QListWidget::itemDoubleClicked, this, CaughtSlot([this] { EditAccessDefinition(false); }));
            connect(list, &QListWidget::currentRowChanged, this, CaughtSlot([this] { ActFileAccessUpdate(); }));
            // Enter edits the selected definition and never reaches the default button.
            list->installEventFilter(new TEnterKeyFilter(list, [this] { EditAccessDefinition(false); }));
        }
        const int page = FindPageIndex(QStringLiteral("TabSh10dFileSecure"));
        if (QTabWidget* tabs = SubPageControl(page)) {
            connect(tabs, &QTabWidget::currentChanged, this,
                    CaughtSlot([this, tabs](int index) { TabSh10dFileSecure_SubTabShow(tabs->widget(index)); }));
            PageOnShow[page] = [this, tabs] { TabSh10dFileSecure_SubTabShow(tabs->currentWidget()); };
        }
        FCurrlistBoxFileAccess = ListBoxFileAccess;
    }

    // Link page.
    ActRegisterOMP = newDialogAction("ActRegisterOMP", LoadResString(rsOptRegisterOMP),
        LoadResString(rsOptRegisterOMPHint), [this] { ActRegisterOMPExecute(); });
    ActAutoStartActive = newDialogAction("ActAutoStartActive", LoadResString(rsOptAutoStartActive),
        LoadResString(rsOptAutoStartActiveHint), [this] { ActAutoStartExecute(true); });
    ActAutoStartDeactive = newDialogAction("ActAutoStartDeactive", LoadResString(rsOptAutoStartDeactive),
        LoadResString(rsOptAutoStartDeactiveHint), [this] { ActAutoStartExecute(false); });
    if (QWidget* link = Pages[FindPageIndex(QStringLiteral("TabSh11Link"))]) {
        auto* layout = static_cast<QVBoxLayout*>(link->layout());
        QWidget* row = ActionButtonRow(link, {{"BtnRegisterOMP", ActRegisterOMP},
                                              {"BtnAutoStartActive", ActAutoStartActive},
                                              {"BtnAutoStartDeactive", ActAutoStartDeactive}});
        layout->insertWidget(std::max(0, layout->count() - 1), row);
        PageOnShow[FindPageIndex(QStringLiteral("TabSh11Link"))] = [this] { ActAutoStartUpdate(); };
    }
    if (auto* button = findChild<QPushButton*>(QStringLiteral("UpdLanCreateINF")))
        connect(button, &QPushButton::clicked, this, [this] { UpdLanCreateINFClick(); });
    ActFileAccessUpdate();
    ActAutoStartUpdate();
}

// ---------------------------------------------------------------- file access page

void TFormOptions::TabSh10dFileSecure_SubTabShow(QWidget* sender)
{
    const QString name = sender ? sender->objectName() : QString();
    TFileSecurity* security = m_model.FFileSecurity.get();
    if (name == QLatin1String("TabSh10dFileSecureGeneral")) {
        FCurrlistBoxFileAccess = ListBoxFileAccess;
        if (security)
            security->SetCurrCfgSource(cfsGeneral);
    } else if (name == QLatin1String("TabSh10dFileSecureArchive")) {
        FCurrlistBoxFileAccess = ListBoxFileAccess_Archive;
        if (security)
            security->SetCurrCfgSource(cfsArchive);
    } else {
        throw EZeError(LoadResString(rsOptInternalError) + QLatin1String(" TFormOptions.TabSh10dFileSecure_SubTabShow"));
    }
    ActFileAccessUpdate();
}

bool TFormOptions::archiveListCurrent() const
{
    return FCurrlistBoxFileAccess && FCurrlistBoxFileAccess == ListBoxFileAccess_Archive;
}

void TFormOptions::syncFileAccessList(QListWidget* list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    m_model.SetItems(list->objectName(), items);
    m_model.SetInt(list->objectName(), list->currentRow());
}

void TFormOptions::ActFileAccessUpdate()
{
    // New: always; edit, delete, usage: with a selected name; copy: with general definitions.
    ActFileAccessNew->setEnabled(true);
    const bool selected = FCurrlistBoxFileAccess && FCurrlistBoxFileAccess->currentItem();
    for (QAction* action : {ActFileAccessEdit, ActFileAccessDel, ActFileAccessUsageInfo})
        action->setEnabled(selected);
    ActFileAccessCopyGlobalArchive->setEnabled(ListBoxFileAccess && ListBoxFileAccess->count() > 0);
}

TFormSecureFileAccess* TFormOptions::FormSecureFileAccess()
{
    if (!m_formSecureFileAccess)
        m_formSecureFileAccess = new TFormSecureFileAccess(this, ConfigurationOrDefaults().DBRowAccessRights);
    return m_formSecureFileAccess;
}

void TFormOptions::EditAccessDefinition(bool isNew)
{
    TFileSecurity* security = m_model.FFileSecurity.get();
    QListWidget* list = FCurrlistBoxFileAccess;
    if (!security || !list)
        return;
    const bool archive = archiveListCurrent();
    security->SetCurrCfgSource(archive ? cfsArchive : cfsGeneral);
    TFormSecureFileAccess* editor = FormSecureFileAccess();
    QString oldName;
    if (!isNew) {
        if (!list->currentItem())
            return;
        oldName = list->currentItem()->text();
    }
    // The limit is set before the name goes in, since the field would cut a longer name;
    // a stored name already longer than the limit is left whole.
    if (archive) {
        const int limit = ArchiveAccessNameMaxLength(m_model.FArchiveOptNameLength);
        if (limit >= 0 && oldName.size() <= std::max(1, limit))
            editor->EditAccessName->setMaxLength(std::max(1, limit));
    }
    editor->EditAccessName->setText(oldName);
    editor->SetAccountLines(isNew ? QStringList() : security->GetAccessDefinition(oldName)->AccessItems());
    // The editor's OK refuses a name another definition has, so the renamed or new definition
    // never replaces or loses one and nothing typed is thrown away.
    editor->FTakenNames.clear();
    for (const auto& definition : security->GetAccessDefinitionList())
        if (isNew || definition->AccessName().compare(oldName, Qt::CaseInsensitive) != 0)
            editor->FTakenNames << definition->AccessName();
    if (editor->exec() != QDialog::Accepted)
        return;
    const QString newName = editor->EditAccessName->text();
    const QStringList lines = editor->AccountLines();
    (archive ? m_model.FSecFileModified_Archive : m_model.FSecFileModified) = true;
    if (archive && m_model.FArchiveOptValueLength >= 0 && JoinCommaText(lines).size() > m_model.FArchiveOptValueLength) {
        // Reported; the definition is kept all the same.
        MessageDlgTitled(this, LoadResString(rsOptArchiveSetting),
                         SafeFormat(LoadResString(rsOptCannotBeStored), {LoadResString(rsOptAccessRights)}) +
                             QLatin1Char(' ') +
                             SafeFormat(LoadResString(rsOptFieldTooShort),
                                        {QStringLiteral("optvalue"), m_model.FArchiveOptValueLength}),
                         TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    if (isNew) {
        list->addItem(newName);
        list->setCurrentRow(list->count() - 1);
    } else {
        if (newName != oldName) {
            QString report;
            if (GetAccessDefinitionUsage(oldName, report) &&
                MessageDlgText(this, report + QLatin1String("\n\n") + LoadResString(rsOptContinueAnyway),
                               TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                               TMsgDlgBtn::mbNo) != mrYes)
                return;
        }
        security->DeleteDefinition(oldName);
        list->currentItem()->setText(newName);
    }
    TFileSecurityAccessDefinition* definition = security->AddDefinition(newName);
    for (const QString& line : lines)
        definition->SetAccountLine(line);
    syncFileAccessList(list);
    ActFileAccessUpdate();
}

void TFormOptions::ActFileAccessDelExecute()
{
    TFileSecurity* security = m_model.FFileSecurity.get();
    QListWidget* list = FCurrlistBoxFileAccess;
    if (!security || !list || !list->currentItem())
        return;
    const QString name = list->currentItem()->text();
    if (!ConfirmDelete(this, SafeFormat(LoadResString(rsOptFileAccessDeleteQuestion), {name}),
                       TMsgDlgType::mtConfirmation, 0, true))
        return;
    QString report;
    if (GetAccessDefinitionUsage(name, report) &&
        MessageDlgText(this, report + QLatin1String("\n\n") + LoadResString(rsOptContinueAnyway), TMsgDlgType::mtWarning,
                       TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo) != mrYes)
        return;
    const bool archive = archiveListCurrent();
    security->SetCurrCfgSource(archive ? cfsArchive : cfsGeneral);
    security->DeleteDefinition(name);
    delete list->takeItem(list->currentRow());
    (archive ? m_model.FSecFileModified_Archive : m_model.FSecFileModified) = true;
    syncFileAccessList(list);
    ActFileAccessUpdate();
}

void TFormOptions::ActFileAccessUsageInfoExecute()
{
    if (!FCurrlistBoxFileAccess || !FCurrlistBoxFileAccess->currentItem())
        return;
    QString report;
    GetAccessDefinitionUsage(FCurrlistBoxFileAccess->currentItem()->text(), report);
    MessageDlgText(this, report, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

bool TFormOptions::GetAccessDefinitionUsage(const QString& name, QString& report)
{
    WaitCursor wait;
    TAccessDefinitionUsage usage;
    QString caption;
    if (TArchiveDB* archive = m_context.archive; archive && archive->GetConnected()) {
        caption = archive->Caption();
        archive->GetDocumentCount(kAccessField, name, usage.activeDocuments, usage.archivedDocuments,
                                  usage.trashedDocuments, true, true, true, false);
        usage.documentTemplates = archive->GetRecordCountForValue(QStringLiteral("fldtempl"), kAccessField, name, ftString);
        if (TFieldAttrs* fields = archive->FieldAttrs()) {
            if (const TFieldAttr* field = fields->GetDBFieldByName(kAccessField)) {
                usage.defaultForNew = QString::localeAwareCompare(field->ValNew.toLower(), name.toLower()) == 0;
                usage.defaultForEdit = QString::localeAwareCompare(field->ValEdit.toLower(), name.toLower()) == 0;
            }
        }
    }
    if (m_context.applDB && m_context.applDB->GetConnected())
        usage.documentTypes = m_context.applDB->GetRecordCountForValue(QStringLiteral("appl"), kAccessField, name, ftString);
    if (TImportProfiles* profiles = importProfiles())
        usage.importProfiles = profiles->CountDefaultFieldUsesValue(kAccessField, name);
    usage.scanProfiles = CountIniSectionsWithValue(CurrentCommonFilesPath() + QLatin1String(kScanIniName),
                                                   QStringLiteral("Field_accessrights"), name);
    report = usage.Report(name, caption);
    return usage.InUse();
}

void TFormOptions::ActFileAccessCopyGlobalArchiveExecute()
{
    TFileSecurity* security = m_model.FFileSecurity.get();
    if (!security || !ListBoxFileAccess || ListBoxFileAccess->count() == 0)
        return;
    QString general;
    if (QTabWidget* tabs = SubPageControl(FindPageIndex(QStringLiteral("TabSh10dFileSecure"))))
        general = tabs->tabText(0).remove(QLatin1Char('&'));
    if (MessageDlgTitled(this, LoadResString(rsOptArchiveSetting), SafeFormat(LoadResString(rsOptCopyPageQuestion), {general}),
                         TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                         TMsgDlgBtn::mbYes) != mrYes)
        return;
    m_model.FSecFileModified_Archive = true;
    security->CopyDefinitionList(true);
    security->SetCurrCfgSource(cfsArchive);
    ListBoxFileAccess_Archive->clear();
    for (const auto& definition : security->GetAccessDefinitionList())
        ListBoxFileAccess_Archive->addItem(definition->AccessName());
    syncFileAccessList(ListBoxFileAccess_Archive);
    ActFileAccessUpdate();
}

// ---------------------------------------------------------------- link page

void TFormOptions::ActRegisterOMPExecute()
{
    if (RegisterDatabaseFileTypes(QCoreApplication::applicationFilePath(), QStringLiteral("Zevara")))
        MessageDlgText(this, LoadResString(rsOptLinksCreated), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    else
        MessageDlgText(this, LoadResString(rsOptLinksFailed), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TFormOptions::ActAutoStartExecute(bool activate)
{
    const bool done = SetAutostart(programCommandLine(), activate);
    ActAutoStartUpdate();
    const QString state = LoadResString(activate ? rsOptAutoStartOn : rsOptAutoStartOff);
    if (done)
        MessageDlgText(this, SafeFormat(LoadResString(rsOptAutoStartDone), {state}), TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
    else
        MessageDlgText(this, SafeFormat(LoadResString(rsOptAutoStartFailed), {state}), TMsgDlgType::mtError,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TFormOptions::ActAutoStartUpdate()
{
    const bool active = IsAutostartProgram(programCommandLine());
    ActAutoStartActive->setEnabled(!active);
    ActAutoStartDeactive->setEnabled(active);
}

// ---------------------------------------------------------------- update page

void TFormOptions::UpdateEnabledControls()
{
    m_model.SetEnabled(QStringLiteral("UpdStandardCBAutoCheck"), m_model.Bool(QStringLiteral("UpdRBStandard")));
    m_model.SetEnabled(QStringLiteral("UpdLanCreateINF"), m_model.Bool(QStringLiteral("UpdRBLan")));
}

void TFormOptions::UpdLanCreateINFClick()
{
    // Providing updates over the local network is not part of this system.
}

}  // namespace zv
