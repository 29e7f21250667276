/*
 * Runs the dialog that edits the pick lists of document and contact fields. Showing it loads the
 * lists and fills the left tree with the fields that have one; choosing a field copies its entries
 * into the lines of the right tree, from which the nodes are built. An edit changes the nodes or
 * the lines, and commitLines then writes the lines back to the field and marks the list as
 * modified. Nothing is stored as the field's list until saveChanges runs, by the apply button or
 * on closing. Most actions run inside guarded, which shows errors and refreshes what is enabled.
 */
#include "forms/form_customize_pick_lists.h"

#include <exception>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "archive/retention_periods.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/recognition_phrases.h"
#include "forms/form_edit_pick_item.h"
#include "forms/pick_tree_items.h"
#include "forms/ze_tree_view.h"
#include "foundation/ansi_codec.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kListRole = Qt::UserRole + 7;  // index into the form's lists; -1 for a top node

// One chooser shared by all instances of the dialog. While it is empty, chooseFile opens the real
// file dialogs.
TPickListFileChooser& fileChooser()
{
    static TPickListFileChooser chooser;
    return chooser;
}

// The file filter of the load and save dialogs in Qt's form.
QString qtFilter()
{
    // The resource holds pairs of caption and pattern split by bars, and Qt takes the captions
    // alone, joined by ";;". With "Lists (*.itm)|*.itm||Text (*.txt)|*.txt" index 0 is taken,
    // index 2 is empty, the step back and the loop's +2 lead to index 3, and the result is "Lists
    // (*.itm);;Text (*.txt)". The captions must therefore carry their pattern in parentheses.
    const QStringList parts = LoadResString(rsPickListsFileFilter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            --i;  // the empty entry between two pairs
            continue;
        }
        filters << parts[i];
    }
    return filters.join(QStringLiteral(";;"));
}

// Gives an empty string when the user cancels, which callers take as "do nothing". When saving, a
// name typed without an extension gets "itm".
QString chooseFile(QWidget* parent, bool save, const QString& folder)
{
    if (fileChooser())
        return fileChooser()(parent, save, folder);
    if (save) {
        QFileDialog dialog(parent, {}, folder, qtFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("itm"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(parent, {}, folder, qtFilter());
}

// Gives 0 when the query has no such field or the field is not a text column.
int columnSize(TDataSet& query, const QString& fieldName)
{
    const TField* field = query.FindField(fieldName);
    if (!field || (field->DataType() != ftString && field->DataType() != ftWideString))
        return 0;
    return field->Size();
}

QAction* action(QObject* owner, const char* name, const QString& caption, const QString& hint,
                const QKeySequence& shortcut = {})
{
    auto* act = new QAction(caption, owner);
    act->setObjectName(QLatin1String(name));
    // A hint may hold two texts: "Laden...|Liste aus Datei laden" gives the tool tip "Laden..."
    // and the longer text for the status bar. Without a bar both get the whole hint.
    const qsizetype bar = hint.indexOf(u'|');
    act->setToolTip(bar < 0 ? hint : hint.left(bar));
    act->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    act->setShortcut(shortcut);
    act->setShortcutContext(Qt::WindowShortcut);
    return act;
}

bool treeAutoExpand()
{
    const TConfiguration* config = Configuration();
    return config && config->TreeAutoExpand;
}

// Walks the nodes with their paths (case-folded, as the lines are unique without case), parents
// first; `open` says whether to go on into a node's children.
void walkPaths(const TZeTreeView& tree, const std::function<bool(QTreeWidgetItem*, const QString&)>& open)
{
    // An explicit stack replaces recursion. Nodes are pushed from last to first, so they come off
    // in the order shown in the tree.
    std::vector<std::pair<QTreeWidgetItem*, QString>> stack;
    for (int i = tree.topLevelItemCount() - 1; i >= 0; --i)
        stack.emplace_back(tree.topLevelItem(i), tree.topLevelItem(i)->text(0).toCaseFolded());
    while (!stack.empty()) {
        auto [node, path] = std::move(stack.back());
        stack.pop_back();
        if (!open(node, path))
            continue;
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.emplace_back(node->child(i), path + tree.TreeSeperator() + node->child(i)->text(0).toCaseFolded());
    }
}

// The paths of the open nodes whose parents are open as well.
QSet<QString> expandedPaths(const TZeTreeView& tree)
{
    QSet<QString> paths;
    walkPaths(tree, [&paths](QTreeWidgetItem* node, const QString& path) {
        if (!node->isExpanded())
            return false;
        paths.insert(path);
        return true;
    });
    return paths;
}

void expandPaths(TZeTreeView& tree, const QSet<QString>& paths)
{
    if (paths.isEmpty())
        return;
    // A node whose path is not in the set ends the walk on that branch. A renamed node has a new
    // path and is thus not opened again, nor are its children.
    walkPaths(tree, [&paths](QTreeWidgetItem* node, const QString& path) {
        if (!paths.contains(path))
            return false;
        node->setExpanded(true);
        return true;
    });
}

// Each line ends with a line break, the last one too, and the byte order mark goes in front of the
// encoded text.
void writeUtf8WithMark(const QStringList& lines, const QString& fileName)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    WriteAnsiStringToFile(ByteOrderMark(TTextEncoding::Utf8) + text.toUtf8(), fileName, true);
}

}  // namespace

TPickListFileChooser TFormCustomizePickLists::InstallFileChooser(TPickListFileChooser chooser)
{
    // Hands back the chooser that was installed before, so a caller can put it back afterwards.
    return std::exchange(fileChooser(), std::move(chooser));
}

// Builds the window in a fixed order: the actions first, because menus and buttons refer to them,
// then the widgets, then the connections. updateActions comes last since it reads both trees.
TFormCustomizePickLists::TFormCustomizePickLists(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCustomizePickLists"));
    setWindowTitle(LoadResString(rsPickListsCaption));
    m_itemDialog = std::make_unique<TFormEditPickItem>(this);

    ActNewItem = action(this, "ActNewItem", LoadResString(rsPickListsNewItem) + QStringLiteral("..."),
                        QStringLiteral("Neuen Eintrag auf gleicher Ebene hinzufügen"), QKeySequence(QStringLiteral("Ctrl+N")));
    ActNewChildItem = action(this, "ActNewChildItem", LoadResString(rsPickListsNewChildItem) + QStringLiteral("..."),
                             QStringLiteral("Neuen Untereintrag hinzufügen"), QKeySequence(QStringLiteral("Ctrl+U")));
    ActEditItem = action(this, "ActEditItem", QStringLiteral("Än&dern..."), QStringLiteral("Markierten Eintrag bearbeiten"),
                         QKeySequence(QStringLiteral("Ctrl+D")));
    ActDeleteItem = action(this, "ActDeleteItem", QStringLiteral("&Löschen..."),
                           QStringLiteral("Markierten Eintrag entfernen"), QKeySequence(QStringLiteral("Ctrl+Del")));
    ActFullExpand = action(this, "ActFullExpand", QStringLiteral("Knoten ö&ffnen"), QStringLiteral("Alle Baumknoten öffnen"));
    ActFullCollapse =
        action(this, "ActFullCollapse", QStringLiteral("Knoten &schließen"), QStringLiteral("Alle Baumknoten schließen"));
    ActLoadFromFile =
        action(this, "ActLoadFromFile", QStringLiteral("&Laden..."), QStringLiteral("Laden...|Liste aus Datei laden"));
    ActInsertFromFile = action(this, "ActInsertFromFile", QStringLiteral("&Einfügen..."),
                               QStringLiteral("Einfügen...|Einträge aus Datei einfügen"));
    ActAddExistingValues = action(this, "ActAddExistingValues", QStringLiteral("Verwendete hinzufügen..."),
                                  QStringLiteral("Alle bereits verwendeten Daten der Liste hinzufügen"));
    ActSaveToFile = action(this, "ActSaveToFile", QStringLiteral("&Speichern..."),
                           QStringLiteral("Speichern...|Liste in Datei speichern"));
    ActSaveChanges = action(this, "ActSaveChanges", QStringLiteral("&Übernehmen"),
                            QStringLiteral("Änderungen speichern ohne das Fenster zu schließen"));
    ActShowRetentionPeriods = action(this, "ActShowRetentionPeriods", LoadResString(rsPickListsPeriods),
                                     QStringLiteral("Alle Aufbewahrungsfristen zeigen"));
    // The actions are added to the dialog itself as well, so that their shortcuts work wherever
    // the focus is in the window, not just through a menu.
    addActions({ActNewItem, ActNewChildItem, ActEditItem, ActDeleteItem, ActFullExpand, ActFullCollapse,
                ActLoadFromFile, ActInsertFromFile, ActAddExistingValues, ActSaveToFile, ActSaveChanges,
                ActShowRetentionPeriods});

    auto* layout = new QVBoxLayout(this);
    auto* trees = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("&Auswahlliste wählen:"), this);
    m_listTree = new QTreeWidget(this);
    m_listTree->setObjectName(QStringLiteral("TreeViewSelect"));
    m_listTree->setHeaderHidden(true);
    m_listTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The context menu is made by Qt from the actions added to the widget. This tree offers only
    // opening and closing all nodes.
    m_listTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_listTree->addActions({ActFullExpand, ActFullCollapse});
    listLabel->setBuddy(m_listTree);
    left->addWidget(listLabel);
    left->addWidget(m_listTree);
    auto* right = new QVBoxLayout;
    m_itemsLabel = new QLabel(this);
    m_items = new TZeTreeView(this);
    m_items->setObjectName(QStringLiteral("TreeViewItems"));
    m_items->SetEmptySearchText(QStringLiteral("<<LEER>>"));
    m_items->SetFirstNodeTextAll(QStringLiteral("[alle]"));
    m_items->SetFirstNodeTextEmpty(QStringLiteral("[ohne]"));
    m_items->SetOperatorOR(QStringLiteral("OR"));
    m_items->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Makes a new separator for each place. A widget lists the same action only once, so a shared
    // one would appear at a single position.
    auto separator = [this] {
        auto* sep = new QAction(this);
        sep->setSeparator(true);
        return sep;
    };
    m_items->addActions({ActShowRetentionPeriods, separator(), ActNewItem, ActNewChildItem, ActAddExistingValues,
                         ActEditItem, ActDeleteItem, separator(), ActFullExpand, ActFullCollapse, separator(),
                         ActLoadFromFile, ActInsertFromFile, ActSaveToFile});
    // Lets eventFilter see the keys of the tree before the tree and the dialog do.
    m_items->installEventFilter(this);
    m_itemsLabel->setBuddy(m_items);
    right->addWidget(m_itemsLabel);
    right->addWidget(m_items);
    trees->addLayout(left);
    trees->addLayout(right);
    layout->addLayout(trees);

    auto* buttons = new QHBoxLayout;
    m_btnNew = new QPushButton(QStringLiteral("&Neu..."), this);
    m_btnNew->setObjectName(QStringLiteral("BtnNew"));
    m_btnNew->setToolTip(QStringLiteral("Neuen Eintrag hinzufügen"));
    m_newMenu = new QMenu(this);
    m_newMenu->addActions({ActNewItem, ActNewChildItem});
    auto* btnEdit = new QPushButton(this);
    btnEdit->setObjectName(QStringLiteral("BtnEdit"));
    auto* btnDelete = new QPushButton(this);
    btnDelete->setObjectName(QStringLiteral("BtnDelete"));
    auto* btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("BtnApply"));
    auto* btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    btnClose->setObjectName(QStringLiteral("BtnClose"));
    btnClose->setToolTip(QStringLiteral("Fenster schließen"));
    auto* btnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHelp->setObjectName(QStringLiteral("BtnHelp"));
    btnHelp->setToolTip(QStringLiteral("Hilfeüberblick"));
    // A button shows its action's caption, hint and enabling.
    for (auto [button, act] : {std::pair{btnEdit, ActEditItem}, {btnDelete, ActDeleteItem}, {btnApply, ActSaveChanges}}) {
        button->setText(act->text());
        button->setToolTip(act->toolTip());
        // Caption and hint are copied once, while enabling follows the action from here on. Action
        // and button both start out enabled, so they agree before the first change.
        connect(act, &QAction::changed, button, [button, act] { button->setEnabled(act->isEnabled()); });
        connect(button, &QPushButton::clicked, act, &QAction::trigger);
    }
    for (QPushButton* button : {m_btnNew, btnEdit, btnDelete, btnApply, btnClose, btnHelp})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(m_btnNew, &QPushButton::clicked, this, &TFormCustomizePickLists::newButtonClicked);
    // Reject ends in done, which stores pending changes. Closing the window is therefore not a way
    // to discard them.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpContext(categoryList() ? kHelpPickListPeriods : kHelpPickLists); });
    connect(ActNewItem, &QAction::triggered, this, [this] { guarded([this] { editItem(TPickEditMode::NewItem); }); });
    connect(ActNewChildItem, &QAction::triggered, this,
            [this] { guarded([this] { editItem(TPickEditMode::NewChildItem); }); });
    connect(ActEditItem, &QAction::triggered, this, [this] { guarded([this] { editItem(TPickEditMode::Change); }); });
    connect(ActDeleteItem, &QAction::triggered, this, [this] { guarded([this] { deleteItem(); }); });
    connect(ActFullExpand, &QAction::triggered, this, [this] {
        // The tree with the focus is meant. When neither has it, for instance after a click on a
        // button, the entries tree is used.
        QTreeWidget* tree = m_listTree->hasFocus() ? m_listTree : m_items;
        tree->expandAll();
    });
    connect(ActFullCollapse, &QAction::triggered, this, [this] {
        QTreeWidget* tree = m_listTree->hasFocus() ? m_listTree : m_items;
        tree->collapseAll();
    });
    connect(ActLoadFromFile, &QAction::triggered, this, [this] { guarded([this] { loadFromFile(); }); });
    connect(ActInsertFromFile, &QAction::triggered, this, [this] { guarded([this] { insertFromFile(); }); });
    connect(ActAddExistingValues, &QAction::triggered, this, [this] { guarded([this] { addExistingValues(); }); });
    connect(ActSaveToFile, &QAction::triggered, this, [this] {
        guarded([this] {
            const QString file = chooseFile(this, true, CurrentCommonFilesPath());
            if (!file.isEmpty())
                saveToFile(file);
        });
    });
    connect(ActSaveChanges, &QAction::triggered, this, [this] { guarded([this] { saveChanges(); }); });
    connect(ActShowRetentionPeriods, &QAction::triggered, this, [this] { guarded([this] { showRetentionPeriods(); }); });
    // Each change of the current node refills the right side. A list that builds no tree is
    // reported through guarded instead of throwing out of the slot.
    connect(m_listTree, &QTreeWidget::currentItemChanged, this, [this] { guarded([this] { listSelected(); }); });
    connect(m_items, &QTreeWidget::itemSelectionChanged, this, &TFormCustomizePickLists::updateActions);
    connect(m_items, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ActEditItem->isEnabled())
            ActEditItem->trigger();
    });
    updateActions();
}

TFormCustomizePickLists::~TFormCustomizePickLists() = default;

// Keeps exceptions from leaving a slot and running into Qt's event loop. EZeError is caught apart
// because it carries its text as a QString. The actions are refreshed after a failure too, since
// part of the work may already be done.
void TFormCustomizePickLists::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    updateActions();
}

bool TFormCustomizePickLists::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_items && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return opens the entry for editing. Swallowing the key keeps it from reaching the
        // dialog, where Return presses the default button. With editing disabled the key takes its
        // normal way.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && ActEditItem->isEnabled()) {
            ActEditItem->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCustomizePickLists::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring the minimised window shows it again: reloading the lists then would drop the
    // changes not saved yet.
    if (event->spontaneous())
        return;
    try {
        prepare();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

// Brings the dialog to a fresh state for each real showing. Any exception here leaves the later
// steps undone, so without an archive object no list is built or loaded.
void TFormCustomizePickLists::prepare()
{
    // The stored window settings are applied on the first showing only. Later showings keep what
    // the user has set since.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
    }
    const bool autoExpand = treeAutoExpand();
    // This is Qt's delay for opening nodes while something is dragged over them: 0 opens at once,
    // a negative value switches it off.
    m_listTree->setAutoExpandDelay(autoExpand ? 0 : -1);
    m_items->setAutoExpandDelay(autoExpand ? 0 : -1);
    m_isModified = false;
    if (!ArchiveDB)
        throw EZeError(LoadResString(rsPickListsDeveloper) + u'\n' + LoadResString(rsPickListsNoArchive));
    // Must come before the loading below, because the loop over m_lists at its end notifies
    // exactly the fields collected here.
    buildListTree();
    {
        WaitCursor wait;
        if (ArchiveDB->GetConnected())
            ArchiveDB->FieldAttrs()->LoadPickListItems();
        if (ContactDB && ContactDB->GetConnected())
            ContactDB->FieldAttrs()->LoadPickListItems();
        ArchiveDB->RetentionPeriods().RefreshData(true);
        for (const auto& list : m_lists)
            list->FieldAttr->DoAfterPickListChanged();
    }
    // A caller may name the list to start with. If the source or the field is not found, no list
    // is chosen. Without a name the first database node becomes current, which leaves the entries
    // side off until a list is picked.
    if (!SelectList_FieldName.isEmpty()) {
        if (const auto source = SelectItemSourceOf(SelectList_Source))
            SelectList(*source, SelectList_FieldName);
    } else if (m_listTree->topLevelItemCount() > 0) {
        m_listTree->setCurrentItem(m_listTree->topLevelItem(0));
    }
    // The selection signal does not come when the current node stays the same or nothing was
    // found, so the right side is filled here in any case.
    listSelected();
    if (autoExpand)
        m_listTree->expandAll();
}

void TFormCustomizePickLists::buildListTree()
{
    // The three go together: the nodes hold indexes into m_lists, and m_modifiedLists holds plain
    // pointers to objects owned by m_lists. Clearing only some of them would leave indexes or
    // pointers to deleted lists.
    m_listTree->clear();
    m_lists.clear();
    m_modifiedLists.clear();
    auto addDatabase = [this](const QString& caption, TAdaptableDatabase* database, TDataSet* query,
                              TSelectItemDataSource source) {
        auto* top = new QTreeWidgetItem(m_listTree, {caption});
        top->setData(0, kListRole, -1);
        // A closed or absent database still gets its node, with a note in the caption but without
        // children, so none of its lists can be chosen.
        if (!database || !database->GetConnected()) {
            top->setText(0, caption + QStringLiteral(" (") + LoadResString(rsPickListsClosed) + u')');
            return;
        }
        const TFieldAttrs& fields = *database->FieldAttrs();
        for (int i = 0; i < fields.Count(); ++i) {
            TFieldAttr& field = fields[i];
            if (!field.HasEditablePickList())
                continue;
            auto list = std::make_unique<TSelectItemData>();
            list->ItemSource = source;
            list->FieldName = field.FieldName;
            // Points into the database's own field attributes and does not own them. Edits made
            // through it act on the live field.
            list->FieldAttr = &field;
            list->FieldSize = query ? columnSize(*query, field.FieldName) : 0;
            auto* node = new QTreeWidgetItem(top, {field.GetCaption()});
            // The size before the push is the index the new list will get. Both databases share
            // the vector: after three document lists with 0 to 2, the first contact list gets 3.
            node->setData(0, kListRole, int(m_lists.size()));
            node->setData(0, Qt::UserRole, int(field.EditStyle));  // the kind the actions test
            m_lists.push_back(std::move(list));
        }
        top->setExpanded(true);
    };
    addDatabase(LoadResString(rsPickListsDocuments), ArchiveDB, ArchiveDB ? &ArchiveDB->QueryDoc() : nullptr,
                sidsArchive);
    addDatabase(LoadResString(rsPickListsContacts), ContactDB, ContactDB ? &ContactDB->QueryContact() : nullptr,
                sidsContact);
}

// Gives null when there is no current node or a database node is current. The object belongs to
// m_lists, so the pointer holds only until buildListTree runs again.
TSelectItemData* TFormCustomizePickLists::SelectedList() const
{
    const QTreeWidgetItem* node = m_listTree->currentItem();
    if (!node)
        return nullptr;
    const int index = node->data(0, kListRole).toInt();
    return index >= 0 && index < int(m_lists.size()) ? m_lists[size_t(index)].get() : nullptr;
}

bool TFormCustomizePickLists::SelectList(TSelectItemDataSource source, const QString& fieldName)
{
    for (int top = 0; top < m_listTree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* parent = m_listTree->topLevelItem(top);
        for (int i = 0; i < parent->childCount(); ++i) {
            // Child nodes always carry a valid index, as only the top nodes hold -1, so no range
            // check is needed here.
            const int index = parent->child(i)->data(0, kListRole).toInt();
            const TSelectItemData& list = *m_lists[size_t(index)];
            if (list.ItemSource == source && list.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
                // Fires the change signal, so the entries of the list are loaded as part of this
                // call.
                m_listTree->setCurrentItem(parent->child(i));
                return true;
            }
        }
    }
    return false;
}

// True for a list whose entries have retention periods. It decides on the help topic, the periods
// action, the administrator check and whether periods are kept up with the entries.
bool TFormCustomizePickLists::categoryList() const
{
    const TSelectItemData* list = SelectedList();
    return list && ArchiveDB && IsCategoryList(list->ItemSource, list->FieldName, ArchiveDB->UseRetentionPeriods());
}

// Replaces the lines of the right tree by the field's current entries. Changes in the tree that
// commitLines has not written back are lost, so callers commit first or call this on purpose to
// return to the field's state.
void TFormCustomizePickLists::listSelected()
{
    // Before the dialog is visible no list counts as selected; prepare calls this again once the
    // window is shown.
    TSelectItemData* list = isVisible() ? SelectedList() : nullptr;
    m_items->clear();
    m_items->OriItems.Clear();
    if (!list) {
        m_items->setEnabled(false);
        m_itemsLabel->setText(UpperFirstChar(LoadResString(rsPickListsNoList)));
        SetHelpContext(m_items, kHelpPickListItems);
        ActShowRetentionPeriods->setVisible(false);
        updateActions();
        return;
    }
    const TFieldAttr& field = *list->FieldAttr;
    // List style, extended flag and images are set before rebuildItems creates the nodes at the
    // end.
    m_items->SetSimpleList(!field.HasPickListTreeStyle());
    m_items->SetExtendedItems(field.ExtendedItems);
    m_items->ImagesEx = DModImages() ? &DModImages()->DocImagesSvg() : nullptr;
    for (const TPickItems::Entry& entry : field.PickItems.entries())
        m_items->OriItems.Add(entry.text, entry.item);
    m_items->setEnabled(field.HasPickListStyle());
    // The ampersand makes the first letter of the text the label's shortcut, which moves the focus
    // to the tree as its buddy.
    m_itemsLabel->setText(u'&' + SafeFormat(LoadResString(rsPickListsEditList), {field.GetCaption()}));
    m_items->setRootIsDecorated(field.HasPickListTreeStyle());
    const bool category = categoryList();
    ActShowRetentionPeriods->setVisible(category);
    SetHelpContext(m_items, category ? kHelpPickListPeriods : kHelpPickListItems);
    // Runs before the nodes are built because rebuildItems may throw. In that case it switches the
    // tree off and updates the actions itself.
    updateActions();
    rebuildItems();
}

// Collects the state of both trees and leaves the decision to PickListsEnabling. Without a list
// the style falls back to dbesEdit. Saving to a file, opening and closing nodes and showing
// periods are not governed here.
void TFormCustomizePickLists::updateActions()
{
    TPickListsState state;
    const TSelectItemData* list = SelectedList();
    state.ItemsTreeEnabled = m_items->isEnabled();
    state.ListSelected = list != nullptr;
    state.ItemSelected = !m_items->selectedItems().isEmpty();
    state.Style = list ? list->FieldAttr->EditStyle : dbesEdit;
    state.Modified = IsModified();
    const TPickListsEnabling enabling = PickListsEnabling(state);
    ActNewItem->setEnabled(enabling.NewItem);
    ActNewChildItem->setEnabled(enabling.NewChildItem);
    ActEditItem->setEnabled(enabling.EditItem);
    ActDeleteItem->setEnabled(enabling.DeleteItem);
    ActLoadFromFile->setEnabled(enabling.LoadFromFile);
    ActInsertFromFile->setEnabled(enabling.InsertFromFile);
    ActAddExistingValues->setEnabled(enabling.AddExistingValues);
    ActSaveChanges->setEnabled(enabling.SaveChanges);
}

// True means the change is refused and the user has already been told, so callers just return.
// They test it last, after their other conditions, so that the message appears only when the
// action would otherwise go ahead. Lists without retention periods are not protected.
bool TFormCustomizePickLists::refusedByAdminProtection()
{
    if (!categoryList() || !AdminPasswordRequired())
        return false;
    const TConfiguration* config = Configuration();
    MessageDlgTitled(this, LoadResString(rsPickListsPeriods), AdminProtectionText(config ? config->PrivacyAdmin : QString()),
                     TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpPickListPeriods);
    return true;
}

void TFormCustomizePickLists::rebuildItems()
{
    const bool autoExpand = treeAutoExpand();
    // The open nodes are noted before Reset replaces them. With automatic opening this is not
    // needed, as everything is opened afterwards.
    const QSet<QString> expanded = autoExpand ? QSet<QString>() : expandedPaths(*m_items);
    m_items->ImagesEx = DModImages() ? &DModImages()->DocImagesSvg() : nullptr;
    try {
        m_items->Reset();
    } catch (const EZeError&) {
        // Only the nodes before the bad line were built: a change written back from them would
        // replace the list by them. The tree stays off until the list is selected again.
        m_items->setEnabled(false);
        updateActions();
        throw;
    }
    if (autoExpand)
        m_items->expandAll();
    else
        expandPaths(*m_items, expanded);
}

// Takes the tree's lines as the new content of the selected field. A list must be selected, and
// callers set m_isModified themselves. The rebuild goes first on purpose: lines that make no tree
// throw there, before the field's entries are touched.
void TFormCustomizePickLists::commitLines()
{
    TSelectItemData* list = SelectedList();
    rebuildItems();
    CopyPickLinesToList(m_items->OriItems, list->FieldAttr->PickItems);
    list->FieldAttr->ExtendedItems = m_items->ExtendedItems();
    addModifiedList(list);
}

// Each list is kept once, so it is stored once per save however many edits it had.
void TFormCustomizePickLists::addModifiedList(TSelectItemData* list)
{
    if (std::find(m_modifiedLists.begin(), m_modifiedLists.end(), list) == m_modifiedLists.end())
        m_modifiedLists.push_back(list);
}

// For changes made on the nodes: the lines are derived from the tree, then the nodes are built
// again from the lines. Node pointers taken before this call must not be used after it.
void TFormCustomizePickLists::listChanged()
{
    m_items->CreateOriItemsFromTree();
    commitLines();
}

void TFormCustomizePickLists::selectPath(const QString& path)
{
    m_items->SelectItem(path, true, false);
}

// Adds or changes one entry, in an order that matters: ask, check for duplicates, change the node,
// rebuild the list, and only then bring recognition phrases and retention periods in line with the
// new path. Up to the duplicate check nothing is modified.
void TFormCustomizePickLists::editItem(TPickEditMode mode)
{
    TSelectItemData* list = SelectedList();
    if (!list || refusedByAdminProtection())
        return;
    const bool category = categoryList();
    const bool treeList = list->FieldAttr->HasPickListTreeStyle();
    // May be null, for example when the first entry of an empty list is added.
    QTreeWidgetItem* selected = m_items->selectedItems().value(0);
    const QString selectedPath = m_items->GetFullNodeText(selected);
    const TPickEditTarget target = PickEditTargetOf(mode, selectedPath, treeList);
    const QString& parentPath = target.ParentPath;
    QStringList phrases;
    if (mode == TPickEditMode::Change && ArchiveDB->GetConnected()) {
        const QString stored =
            GetItemRecognitionPhrasesForField(*ArchiveDB, list->FieldName, parentPath + target.OldText);
        // Splitting an empty text would give one empty phrase instead of none.
        if (!stored.isEmpty())
            phrases = stored.split(QStringLiteral("\r\n"));
    }
    // For a list without retention periods the 10 is only passed to the dialog; it is never
    // stored, as the periods are written for category lists alone.
    int period = category ? ArchiveDB->RetentionPeriods().PeriodValue(parentPath + target.OldText) : 10;
    auto item = std::make_shared<TPickItemEx>();
    item->FullPath = parentPath;
    const TPickTreeItem* node = TPickTreeItem::Of(selected);
    if (mode == TPickEditMode::Change) {
        // The dialog works on a new object made from the node's item and not on that item, so
        // after a cancel or a duplicate name the node still has its own.
        if (node && node->Item())
            item = std::make_shared<TPickItemEx>(node->Item());
        else
            item->FullPath = parentPath + target.OldText;
    }
    QString text = target.OldText;
    bool recogModified = false;
    // The name, the period, the phrases and the item are handed over to be edited. A false result
    // means cancelled, and nothing has been changed yet.
    if (!TFormEditPickItem::EditChoiceListItem(list->FieldName, target.Caption, parentPath, text, item.get(), category,
                                               period, recogModified, phrases, list->FieldSize, ArchiveDB))
        return;
    const QString newPath = parentPath + text;
    if (IsDuplicatePickItem(m_items->OriItems, mode, parentPath, target.OldText, text)) {
        MessageDlgText(this, SafeFormat(LoadResString(rsPickListsExists), {newPath}), TMsgDlgType::mtError,
                       {TMsgDlgBtn::mbOK});
        return;
    }
    m_isModified = true;
    item->FullPath = newPath;
    // Stays null unless the entry has extended properties, so a plain entry carries no item and no
    // image. Giving one entry such properties turns the extended form on for the whole list.
    TPickLines::ItemRef shown;
    if (item->HasExtendedProperties()) {
        m_items->SetExtendedItems(true);
        shown = item;
    }
    switch (mode) {
    case TPickEditMode::NewItem:
    case TPickEditMode::NewChildItem: {
        auto* added = new TPickTreeItem(TPickTreeNode{text, -1, -1, shown, shown ? shown->ImageIndex : -1});
        // A child goes below the selected node. A new entry goes beside it, below the same parent,
        // or to the top level when the selected node has no parent or nothing is selected.
        QTreeWidgetItem* parent = mode == TPickEditMode::NewChildItem ? selected : (selected ? selected->parent() : nullptr);
        if (parent)
            parent->addChild(added);
        else
            m_items->addTopLevelItem(added);
        break;
    }
    case TPickEditMode::Change:
        selected->setText(0, text);
        if (TPickTreeItem* changed = TPickTreeItem::Of(selected))
            changed->SetItem(shown);
        break;
    }
    listChanged();
    // The node is looked up by its path because the rebuild has replaced the nodes, and `selected`
    // with them.
    selectPath(newPath);
    if (list->ItemSource == sidsArchive && ArchiveDB->GetConnected())
        UpdateRecognitionPhrases(*ArchiveDB, mode != TPickEditMode::Change, treeList, list->FieldName,
                                 parentPath + target.OldText, newPath, recogModified, phrases);
    if (category) {
        TRetentionPeriods& periods = ArchiveDB->RetentionPeriods();
        const int minimum = TRetentionPeriods::GetMinimumPeriodYears(text);
        // A period below the minimum for this name is raised to it with a warning: with a minimum
        // of 6 years, a chosen 3 becomes 6. Names for which kNoRetention comes back have no lower
        // limit.
        if (minimum != TRetentionPeriods::kNoRetention && period < minimum) {
            period = minimum;
            MessageDlgText(this, SafeFormat(LoadResString(rsPickListsMinimumPeriod), {text, minimum}),
                           TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpPickListMinimum);
        }
        const QString oldPath = parentPath + target.OldText;
        // The rename goes before the new value is set, so the period is first moved to the new
        // path and then updated there, leaving none under the old name.
        if (mode == TPickEditMode::Change && oldPath != newPath)
            periods.RenamePeriod(oldPath, newPath);
        periods.AddOrEditPeriod(newPath, period);
        // Periods have a flag of their own, since saveChanges stores them apart from the lists.
        m_periodsModified = true;
    }
}

// Keeps the recognition phrases in step with an edited entry. A new entry gets an index only if
// phrases were given. For a changed one the rename comes first, so that changed phrases are then
// written under the new name; they are passed on even when the user has removed all of them.
void TFormCustomizePickLists::UpdateRecognitionPhrases(TAdaptableDatabase& archiveDB, bool newListItem, bool treeList,
                                                       const QString& fieldName, const QString& oldItem,
                                                       const QString& newItem, bool recogModified,
                                                       const QStringList& recogPhrases)
{
    if (newListItem) {
        if (!recogPhrases.isEmpty())
            AddItemRecognitionIndex(archiveDB, fieldName, newItem, recogPhrases);
        return;
    }
    if (oldItem != newItem)
        RenameItemRecognitionIndex(archiveDB, fieldName, oldItem, newItem, treeList);
    if (recogModified)
        AddItemRecognitionIndex(archiveDB, fieldName, newItem, recogPhrases);
}

void TFormCustomizePickLists::deleteItem()
{
    TSelectItemData* list = SelectedList();
    QTreeWidgetItem* selected = m_items->selectedItems().value(0);
    if (!list || !selected || refusedByAdminProtection())
        return;
    // Path and position are taken while the node still exists; both are needed after it is gone.
    const QString path = m_items->GetFullNodeText(selected);
    if (!ConfirmDelete(this, SafeFormat(LoadResString(rsPickListsDeleteQuestion), {path}), TMsgDlgType::mtConfirmation,
                       0, true))
        return;
    m_isModified = true;
    const bool treeList = list->FieldAttr->HasPickListTreeStyle();
    const std::vector<QTreeWidgetItem*> before = m_items->NodesInTreeOrder();
    const int position = int(std::find(before.begin(), before.end(), selected) - before.begin());
    // Deleting the item takes it out of the tree along with its children. listChanged then derives
    // the lines from what is left.
    delete selected;
    listChanged();
    // If the rebuild leaves nothing selected, the old position decides which node comes next. A
    // negative result means there is none to select.
    if (m_items->selectedItems().isEmpty()) {
        const std::vector<QTreeWidgetItem*> after = m_items->NodesInTreeOrder();
        const int next = NodeAfterDelete(position, int(after.size()));
        if (next >= 0) {
            m_items->setCurrentItem(after[size_t(next)]);
            m_items->scrollToItem(after[size_t(next)]);
        }
    }
    if (ArchiveDB->GetConnected())
        DeleteItemRecognitionIndex(*ArchiveDB, list->FieldName, path, treeList);
    // The retention period is a separate question: the entry is already removed, and a "no" keeps
    // its period stored.
    if (categoryList()) {
        const QString question =
            SafeFormat(LoadResString(rsPickListsDeletePeriod), {LoadResString(rsPickListsPeriod) + u':' + u'\n' + path});
        if (ConfirmDelete(this, question, TMsgDlgType::mtConfirmation, kHelpPickListMinimum, false)) {
            ArchiveDB->RetentionPeriods().DeletePeriod(path);
            m_periodsModified = true;
        }
    }
}

// Replaces the whole list by a file. A name passed in comes from insertFromFile, which has already
// made the administrator check and asked for the file, so both are skipped. Without one the user
// picks the file here.
void TFormCustomizePickLists::loadFromFile(const QString& chosen)
{
    TSelectItemData* list = SelectedList();
    if (!list || (chosen.isEmpty() && refusedByAdminProtection()))
        return;
    const QString file = chosen.isEmpty() ? chooseFile(this, false, CurrentCommonFilesPath()) : chosen;
    if (file.isEmpty())
        return;
    if (!m_items->OriItems.IsEmpty()) {
        if (MessageDlgText(this, LoadResString(rsPickListsOverwrite), TMsgDlgType::mtConfirmation,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
            != mrYes)
            return;
        // The present list is written to a backup named after the field before anything is
        // replaced.
        saveToFile(CurrentCommonFilesPath() + CleanFileName(list->FieldName, true) + QStringLiteral(".bak"));
    }
    TFieldAttr& field = *list->FieldAttr;
    // Copies of the lines and the flag, because both ways of loading may already have changed them
    // when an error occurs.
    const TPickLines before = m_items->OriItems;
    const bool extendedBefore = m_items->ExtendedItems();
    try {
        // The two ways run in opposite directions. An .itm file is read into the field and then
        // shown in the tree; any other file is read into the tree's lines and then committed to
        // the field.
        if (file.endsWith(u".itm", Qt::CaseInsensitive) && field.HasEditablePickList()) {
            field.LoadPickItems(file);
            listSelected();
        } else {
            m_items->LoadItems(file);
            // Plain lines carry no display properties.
            m_items->SetExtendedItems(false);
            commitLines();
        }
    } catch (...) {
        // A file that cannot be read, or whose lines make no tree, leaves the list as it was.
        CopyPickLinesToList(before, field.PickItems);
        field.ExtendedItems = extendedBefore;
        try {
            listSelected();
        } catch (const EZeError&) {
            // the list as it was builds no tree either: the tree stays off
        }
        throw;
    }
    // Loading an .itm file does not pass through commitLines, so the list is marked here. For the
    // other way this is a repeat without effect.
    addModifiedList(list);
    m_isModified = true;
}

void TFormCustomizePickLists::saveToFile(const QString& fileName)
{
    TSelectItemData* list = SelectedList();
    if (!list)
        return;
    // The file name and the extended flag decide the format: the field's own storage form, an ANSI
    // text of the tree nodes, or plain UTF-8 lines.
    switch (PickListFileKindOf(fileName, m_items->ExtendedItems())) {
    case TPickListFileKind::StoredItems:
        // The field writes the file itself, so it must know the tree's present flag first.
        list->FieldAttr->ExtendedItems = m_items->ExtendedItems();
        list->FieldAttr->SavePickItems(fileName);
        break;
    case TPickListFileKind::TreeNodes:
        WriteAnsiStringToFile(toAnsi(TreeNodesText(m_items->NodeTree())), fileName, true);
        break;
    case TPickListFileKind::Lines:
        writeUtf8WithMark(m_items->OriItems.Texts(), fileName);
        break;
    }
}

void TFormCustomizePickLists::insertFromFile()
{
    TSelectItemData* list = SelectedList();
    if (!list || refusedByAdminProtection())
        return;
    const QString file = chooseFile(this, false, CurrentCommonFilesPath());
    if (file.isEmpty())
        return;
    int count = 0;
    // With an empty list there is nothing to merge with, so the file is simply loaded. The number
    // reported is then that of all nodes, children included.
    if (m_items->OriItems.IsEmpty()) {
        loadFromFile(file);
        count = int(m_items->NodesInTreeOrder().size());
    } else {
        QString text;
        if (!LoadTextFromFile(file, text, -1, true))
            throw EZeError(SafeFormat(LoadResString(sFileNotReadable), {file}));
        // Splitting at the line feed and cutting a trailing carriage return accepts both kinds of
        // line ends. Blank lines are skipped, so "a", an empty line and "b" give two entries.
        QStringList lines = text.split(u'\n');
        try {
            for (QString line : lines) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
                if (line.isEmpty())
                    continue;
                const TPickItemEx parsed(line);
                // Adds straight to the field's entries, past the tree. Only lines for which the
                // call returns true are counted.
                if (list->FieldAttr->PickListAddItem(parsed.FullPath, false, &parsed, false))
                    ++count;
            }
        } catch (...) {
            // Entries added before the error stay. They are brought into the tree and committed
            // like a normal change, and the error is then passed on to be shown.
            listSelected();
            if (count > 0) {
                m_isModified = true;
                commitLines();
            }
            throw;
        }
        // Brings the field's new entries into the tree's lines. commitLines then writes back those
        // same lines and marks the list.
        listSelected();
        commitLines();
        if (count > 0)
            m_isModified = true;
    }
    MessageDlgText(this, SafeFormat(LoadResString(rsPickListsAdded), {count}), TMsgDlgType::mtInformation,
                   {TMsgDlgBtn::mbOK});
}

// Offers the values already stored in documents or contacts for the list. It works only for the
// two combo styles; other lists are left alone without a message.
void TFormCustomizePickLists::addExistingValues()
{
    TSelectItemData* list = SelectedList();
    if (!list || (list->FieldAttr->EditStyle != dbesCombo && list->FieldAttr->EditStyle != dbesComboList))
        return;
    // The two databases have different types, so both are cast to their common base for the
    // conditional expression.
    TCustomZeDatabase* database = list->ItemSource == sidsArchive ? static_cast<TCustomZeDatabase*>(ArchiveDB)
                                                                  : static_cast<TCustomZeDatabase*>(ContactDB);
    if (!database || !database->GetConnected() || refusedByAdminProtection())
        return;
    QStringList used;
    database->GetColumnValues(list->ItemSource == sidsArchive ? QStringLiteral("document") : QStringLiteral("contact"),
                              list->FieldName, used, {}, true);
    // Compares with the lines in the tree, so entries added but not saved yet are taken into
    // account too.
    const QStringList values = UsedValuesToAdd(used, m_items->OriItems);
    if (values.isEmpty()) {
        MessageDlgText(this, SafeFormat(LoadResString(rsPickListsAdded), {0}), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK});
        return;
    }
    const QString question = SafeFormat(LoadResString(rsPickListsAddQuestion),
                                        {QString::number(values.size()) + u':' + u'\n' + values.join(u'\n')});
    if (MessageDlgText(this, question, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
        return;
    for (const QString& value : values)
        m_items->OriItems.Add(value);
    // Sorts the whole list, not just the added values, so an order arranged by hand is given up
    // here.
    m_items->OriItems.Sort(slsoAscend);
    m_isModified = true;
    commitLines();
}

void TFormCustomizePickLists::showRetentionPeriods()
{
    if (!categoryList())
        return;
    const TRetentionPeriods& periods = ArchiveDB->RetentionPeriods();
    QStringList lines;
    // Goes through the lines in the tree, so categories not saved yet are listed as well. Each row
    // shows the period, two tabs and the category path.
    for (const QString& category : m_items->OriItems.Texts())
        lines << periods.PeriodText(category) + QStringLiteral("\t\t") + category;
    TInfoForm info(this);
    info.setWindowTitle(LoadResString(rsPickListsPeriods));
    info.FileEditing = false;
    info.SetLines(lines);
    info.InfoMemo->setReadOnly(true);
    info.exec();
}

void TFormCustomizePickLists::saveChanges()
{
    // The lists and the retention periods are stored apart: one that cannot be stored does not
    // keep the other from it. The first failure passes on.
    std::exception_ptr failure;
    auto attempt = [&failure](const std::function<void()>& save) {
        try {
            save();
        } catch (...) {
            // Only the first failure is kept for the rethrow at the end; a later one is dropped.
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (m_isModified) {
        attempt([this] {
            for (TSelectItemData* list : m_modifiedLists) {
                list->FieldAttr->SavePickItems();
                list->FieldAttr->DoAfterPickListChanged();
            }
            // Reached only when each modified list has been stored. An error on the way leaves the
            // flag set, so the changes still count as unsaved and the next attempt goes through
            // the lists again.
            m_isModified = false;
        });
    }
    if (m_periodsModified) {
        // Works like the lists above: the flag is cleared only after the periods have been
        // written.
        attempt([this] {
            ArchiveDB->RetentionPeriods().SaveToIni();
            m_periodsModified = false;
        });
    }
    if (failure)
        std::rethrow_exception(failure);
}

// All ways of closing the dialog end here, and pending changes are stored without a question.
// Returning early, without the base call, keeps the window open.
void TFormCustomizePickLists::done(int result)
{
    if (IsModified()) {
        // guarded shows the error and does not pass it on, so this flag is the only sign of
        // whether saving went through.
        bool saved = false;
        guarded([&] {
            saveChanges();
            saved = true;
        });
        // After the error the user chooses: close and lose the changes, or stay and try again.
        if (!saved
            && MessageDlgText(this, LoadResString(rsPickListsCloseUnsaved), TMsgDlgType::mtConfirmation,
                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo)
                   != mrYes)
            return;
    }
    SaveFormSettings(this);
    QDialog::done(result);
}

void TFormCustomizePickLists::newButtonClicked()
{
    const TSelectItemData* list = SelectedList();
    // The combo styles have no levels, so the button starts a new entry directly. For other lists
    // it opens a menu to choose between an entry on the same level and a child.
    if (list && (list->FieldAttr->EditStyle == dbesCombo || list->FieldAttr->EditStyle == dbesComboList)) {
        if (ActNewItem->isEnabled())
            ActNewItem->trigger();
        return;
    }
    // The menu's upper left corner is placed at the lower left corner of the button, in screen
    // coordinates.
    m_newMenu->popup(m_btnNew->mapToGlobal(QPoint(0, m_btnNew->height())));
}

}  // namespace zv
