/*
 * Runs the modal list dialog: its command buttons only trigger actions, and the actions work on
 * the archive through short-lived TDocumentTemplateList objects. EditDocumentTemplates has to set
 * FArchive before the first RefreshList and create m_editor before exec, because the commands do
 * nothing while these are null. After a command has changed the archive the list is read again
 * from it, so the rows show what is stored and not what the dialog remembers. Selection changes
 * lead to ActUpdateItemSelected, which switches the actions, and the buttons follow their actions.
 */
#include "output/forms/form_list_editor.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "foundation/exceptions.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "output/forms/form_document_template.h"
#include "output/templates/document_template_list.h"

namespace zv {

namespace {

ZV_RESTEXT(rsListEditCaption, "%s bearbeiten");
ZV_RESTEXT(rsListEditList, "Liste");
ZV_RESTEXT(rsListEditNew, "&Neu");
ZV_RESTEXT(rsListEditNewHint, "Neuen Eintrag hinzufügen");
ZV_RESTEXT(rsListEditEdit, "Än&dern");
ZV_RESTEXT(rsListEditEditHint, "Markierten Eintrag bearbeiten");
ZV_RESTEXT(rsListEditDelete, "&Löschen");
ZV_RESTEXT(rsListEditDeleteHint, "Markierten Eintrag entfernen");
ZV_RESTEXT(rsListEditImport, "&Importieren");
ZV_RESTEXT(rsListEditImportHint, "Einträge aus anderem Archiv importieren");
ZV_RESTEXT(rsListEditClose, "&Schließen");
ZV_RESTEXT(rsListEditCloseHint, "Fenster schließen");
ZV_RESTEXT(rsListEditOk, "&OK");
ZV_RESTEXT(rsListEditOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsListEditCancel, "&Abbrechen");
ZV_RESTEXT(rsListEditCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsListEditHelp, "&Hilfe");
ZV_RESTEXT(rsListEditHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsListEditDialogMark, "...");

QPushButton* newButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

TFormListEditor::TFormListEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormListEditor"));
    FFirstShow = true;
    PrepareForm(this);
    HelpOverviewContext = 0;

    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setVisible(false);
    ListBoxItems = new QListWidget(this);
    ListBoxItems->setObjectName(QStringLiteral("ListBoxItems"));
    const QString mark = LoadResString(rsListEditDialogMark);
    // The suffix is added to the action's text, and the buttons copy that text below: "&Neu" with
    // the mark "..." becomes "&Neu..." in both places.
    const auto action = [this](const char* name, const ResText& caption, const ResText& hint, const QString& suffix) {
        auto* act = new QAction(LoadResString(caption) + suffix, this);
        act->setObjectName(QLatin1String(name));
        act->setToolTip(LoadResString(hint));
        act->setStatusTip(LoadResString(hint));
        return act;
    };
    ActNewItem = action("ActNewItem", rsListEditNew, rsListEditNewHint, mark);
    ActEditItem = action("ActEditItem", rsListEditEdit, rsListEditEditHint, mark);
    ActDeleteItem = action("ActDeleteItem", rsListEditDelete, rsListEditDeleteHint, mark);
    ActImportItem = action("ActImportItem", rsListEditImport, rsListEditImportHint, mark);
    BtnNew = newButton(this, "BtnNew");
    BtnEdit = newButton(this, "BtnEdit");
    BtnDelete = newButton(this, "BtnDelete");
    BtnImportItem = newButton(this, "BtnImportItem");
    const std::pair<QPushButton*, QAction*> commands[] = {
        {BtnNew, ActNewItem}, {BtnEdit, ActEditItem}, {BtnDelete, ActDeleteItem}, {BtnImportItem, ActImportItem}};
    for (const auto& [button, act] : commands) {
        button->setText(act->text());
        button->setToolTip(act->toolTip());
        connect(button, &QPushButton::clicked, act, &QAction::trigger);
        // QAction::changed comes for a change of text or hint too, so the slot reads the enabled
        // state again instead of assuming it has changed.
        connect(act, &QAction::changed, button, [button, act] { button->setEnabled(act->isEnabled()); });
    }
    BtnClose = newButton(this, "BtnClose");
    BtnClose->setText(LoadResString(rsListEditClose));
    BtnClose->setToolTip(LoadResString(rsListEditCloseHint));
    BtnClose->setVisible(false);
    BtnOk = newButton(this, "BtnOk");
    BtnOk->setText(LoadResString(rsListEditOk));
    BtnOk->setToolTip(LoadResString(rsListEditOkHint));
    BtnCancel = newButton(this, "BtnCancel");
    BtnCancel->setText(LoadResString(rsListEditCancel));
    BtnCancel->setToolTip(LoadResString(rsListEditCancelHint));
    BtnHelp = newButton(this, "BtnHelp");
    BtnHelp->setText(LoadResString(rsListEditHelp));
    BtnHelp->setToolTip(LoadResString(rsListEditHelpHint));
    setWindowTitle(SafeFormat(LoadResString(rsListEditCaption), {LoadResString(rsListEditList)}));

    // The notice stands above list and buttons, so the buttons start where the list starts.
    auto* grid = new QGridLayout;
    grid->addWidget(LabelInfo, 0, 0, 1, 2);
    grid->addWidget(ListBoxItems, 1, 0);
    auto* commandsColumn = new QVBoxLayout;
    for (QPushButton* button : {BtnNew, BtnEdit, BtnDelete, BtnImportItem})
        commandsColumn->addWidget(button);
    commandsColumn->addStretch(1);
    grid->addLayout(commandsColumn, 1, 1);
    grid->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch(1);
    for (QPushButton* button : {BtnOk, BtnCancel, BtnClose})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(ActNewItem, &QAction::triggered, this, CaughtSlot([this] { ActNewItemExecute(); }));
    connect(ActEditItem, &QAction::triggered, this, CaughtSlot([this] { ActEditItemExecute(); }));
    connect(ActDeleteItem, &QAction::triggered, this, CaughtSlot([this] { ActDeleteItemExecute(); }));
    connect(ActImportItem, &QAction::triggered, this, CaughtSlot([this] { ActImportItemExecute(); }));
    connect(ListBoxItems, &QListWidget::itemDoubleClicked, this, CaughtSlot([this] {
                // A double click calls the method directly and passes by the action's enabled
                // state, so the row is checked here.
                if (ListBoxItems->currentRow() >= 0)
                    ActEditItemExecute();
            }));
    connect(ListBoxItems, &QListWidget::itemSelectionChanged, this, [this] { ActUpdateItemSelected(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    // Comes after the connects above: disabling edit and delete here reaches their buttons only
    // through the changed signal.
    ActUpdateItemSelected();
}

TFormListEditor::~TFormListEditor()
{
    // The destructor's body still finds the child widgets alive; Qt deletes them later, in the
    // base class.
    SaveFormSettings(this);
}

void TFormListEditor::EditDocumentTemplates(TArchiveDB& archive)
{
    FArchive = &archive;
    setWindowTitle(SafeFormat(LoadResString(rsTemplateListCaption), {LoadResString(rsTemplateListWord)}));
    // Template changes are written at once, so there is nothing to confirm or discard: Close takes
    // the place of OK and Cancel.
    BtnClose->setVisible(true);
    BtnOk->setVisible(false);
    BtnCancel->setVisible(false);
    BtnClose->setDefault(true);
    HelpOverviewContext = kTemplateListHelp;
    SetHelpContext(ListBoxItems, kTemplateListItemsHelp);
    SetHelpContext(BtnImportItem, kTemplateImportHelp);

    // The scope object lives until the method ends, so it covers the whole of exec and with it the
    // commands run from the dialog. It has to stand before RefreshList, which reads the names
    // under it.
    const TTemplateLoadAllScope loadAll(archive);
    if (loadAll.ShowInfo()) {
        LabelInfo->setText(TemplateListInfoText());
        LabelInfo->setVisible(true);
        SetHelpContext(LabelInfo, kTemplateInfoHelp);
    } else {
        LabelInfo->setVisible(false);
    }
    RefreshList();
    m_editor = std::make_unique<TFormDocumentTemplate>(archive, this);
    // Frees the editor however the method is left, also when exec raises. Being declared after
    // loadAll it is destroyed before it, so the editor is gone when the archive returns to the
    // user's own templates.
    struct FreeEditor {
        std::unique_ptr<TFormDocumentTemplate>& editor;
        ~FreeEditor() { editor.reset(); }
    } freeEditor{m_editor};
    exec();
}

void TFormListEditor::RefreshList()
{
    // The row number is kept, not the name, and has to be read before clear, which drops it; it is
    // -1 when nothing was current. Deleting row 2 of five thus selects the entry that moved up
    // into row 2, and deleting the last, row 4, selects row 3.
    const int selected = ListBoxItems->currentRow();
    ListBoxItems->clear();
    if (FArchive)
        ListBoxItems->addItems(TDocumentTemplateList(*FArchive).Names());
    const int row = TDocumentTemplateList::RowAfterRefresh(selected, ListBoxItems->count());
    ListBoxItems->setCurrentRow(row);
    // Called explicitly because clearing the list resets its selection without a signal: an
    // emptied list would otherwise leave edit and delete enabled.
    ActUpdateItemSelected();
}

void TFormListEditor::ActNewItemExecute()
{
    if (!m_editor)
        return;
    m_editor->NewTemplate();
    m_editor->exec();
    RefreshList();
}

void TFormListEditor::ActEditItemExecute()
{
    QListWidgetItem* item = ListBoxItems->currentItem();
    if (!m_editor || !item)
        return;
    // Raises when the archive lists no template of that name; exec is then not reached and the
    // editor does not open with stale values.
    m_editor->OpenTemplate(item->text());
    m_editor->exec();
    RefreshList();
}

void TFormListEditor::ActDeleteItemExecute()
{
    QListWidgetItem* item = ListBoxItems->currentItem();
    if (!FArchive || !item)
        return;
    // The name is taken from the item before RefreshList deletes it. On false the list and its
    // selection stay as they are.
    if (TDocumentTemplateList(*FArchive).DeleteTemplate(item->text(), this))
        RefreshList();
}

void TFormListEditor::ActImportItemExecute()
{
    if (!FArchive)
        return;
    try {
        TDocumentTemplateList(*FArchive).ImportTemplates(this);
    } catch (...) {
        // The templates stored before the failure are listed too.
        RefreshList();
        throw;
    }
    RefreshList();
}

void TFormListEditor::ActUpdateItemSelected()
{
    // A row can be current without being selected, for instance after a Ctrl+click on it, so both
    // are asked.
    const bool selected = ListBoxItems->currentRow() >= 0 && !ListBoxItems->selectedItems().isEmpty();
    ActEditItem->setEnabled(selected);
    ActDeleteItem->setEnabled(selected);
}

void TFormListEditor::BtnHelpClick()
{
    ShowHelpContext(HelpOverviewContext);
}

void TFormListEditor::showEvent(QShowEvent* event)
{
    // The stored placement is applied once, so a later showing keeps where the user left the
    // window. The flag falls before the load, and a show event arriving meanwhile does not load
    // again.
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    // Decided at each showing, since EditDocumentTemplates sets the topic only after construction.
    BtnHelp->setEnabled(HelpOverviewContext != 0);
    QDialog::showEvent(event);
}

}  // namespace zv
