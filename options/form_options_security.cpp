// The security page of the options dialog and its protected commands.

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "database/secure_setting_text.h"
#include "forms/ze_action.h"
#include "foundation/files/file_security.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/form_secure_user_rights.h"
#include "options/options_main_window.h"
#include "options/options_pages.h"
#include "options/protected_commands_rules.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptSecureCmdInfo, "In&fo...");
ZV_RESTEXT(rsOptSecureCmdInfoHint, "Information zur Funktion");
ZV_RESTEXT(rsOptSecureCmdEdit, "Sichtbarkeit...");
ZV_RESTEXT(rsOptSecureCmdEditHint, "Sichtbarkeit der markierten Funktion ändern");
ZV_RESTEXT(rsOptSecureVisibleCopy, "Sichtbarkeit kopieren");
ZV_RESTEXT(rsOptSecureVisiblePaste, "Einfügen/Ersetzen");
ZV_RESTEXT(rsOptSecureVisiblePasteHint, "Sichtbarkeit mit Inhalt der Zwischenablage überschreiben");
ZV_RESTEXT(rsOptExpandAll, "Alle aufklappen");
ZV_RESTEXT(rsOptCollapseAll, "Alle zuklappen");
ZV_RESTEXT(rsOptInformation, "Information");
// The placeholder takes the caption of the help button with its accelerator mark stripped, so the
// sentence names the button without the ampersand.
ZV_RESTEXT(rsOptClickForHelp, "Klicken Sie auf \"%s\", um die Hilfe dieser Funktion zu öffnen.");
ZV_RESTEXT(rsOptHelpButton, "&Hilfe");
ZV_RESTEXT(rsOptArchiveSetting, "Archivspezifische Einstellung");
ZV_RESTEXT(rsOptCannotBeStored, "%s kann nicht gespeichert werden.");
// The placeholders are positional: argument 0 is the field name and argument 1 the length limit.
// With "optvalue" and 40 the text reads "Das Datenfeld optvalue kann maximal 40 Zeichen
// aufnehmen."
ZV_RESTEXT(rsOptFieldTooShort, "Das Datenfeld %0:s kann maximal %1:d Zeichen aufnehmen.");
ZV_RESTEXT(rsOptNotPossible, "Nicht möglich");
ZV_RESTEXT(rsOptLoginAdminOnly, "Die Administrator-Anmeldung kann nicht die Sichtbarkeit \"%s\" erhalten, da eine "
                                "Anmeldung dann nicht möglich wäre.");
ZV_RESTEXT(rsOptPleaseNote, "Bitte beachten");
ZV_RESTEXT(rsOptPreferencesLockout, "Wenn Sie die Sichtbarkeit \"%s\" bestätigen, dann können Sie die "
                                    "Programmeinstellungen nicht mehr öffnen! Sie sperren sich selbst aus.");

constexpr int kHelpAdminLockout = 16100;
// Index of the page with the two command trees, used for both Pages and PageOnShow. It has to move
// along if the order of the pages changes.
constexpr int kCommandsPage = 24;
// Item data role in column 0 that holds the object name of a command's action. Lookup, lockout
// check and storing go by this name and not by the displayed caption. Category rows carry no such
// data.
constexpr int kNameRole = Qt::UserRole;

// Enter edits the focused command; on release, Ctrl+C copies its visibility and Ctrl+V pastes.
class TCommandListKeys : public QObject {
public:
    // The tree becomes the QObject parent, so the filter is deleted together with the tree it
    // watches. The form is merely referenced.
    TCommandListKeys(QTreeWidget* tree, TFormOptions* form) : QObject(tree), m_form(form) {}

protected:
    // Returning true swallows a key before the tree sees it, which keeps the tree's own handling
    // of Enter, Ctrl+C and Ctrl+V out of the way. Other events go on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // CaughtSlot returns a callable, and the trailing parentheses run it at once.
                CaughtSlot([this] {
                    if (m_form->ActSecureCmdEdit->isEnabled())
                        m_form->ActSecureCmdEdit->trigger();
                })();
                // Enter is swallowed even when the edit action is disabled, for example on a
                // category row.
                return true;
            }
            // Ctrl+C and Ctrl+V act on release only.
            if (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_V))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & Qt::ControlModifier) {
                if (key->key() == Qt::Key_C) {
                    CaughtSlot([this] { m_form->ActSecureVisibleCopy->trigger(); })();
                    return true;
                }
                if (key->key() == Qt::Key_V) {
                    CaughtSlot([this] {
                        // The paste state depends on the clipboard, which may have changed since
                        // the context menu last refreshed it. It is therefore brought up to date
                        // before it is tested.
                        m_form->ActSecureVisiblePasteUpdate();
                        if (m_form->ActSecureVisiblePaste->isEnabled())
                            m_form->ActSecureVisiblePaste->trigger();
                    })();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormOptions* m_form;
};

// Gives an empty string when there is no clipboard object, so callers need no null check.
QString clipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

}  // namespace

// Wires up the pages in a fixed order: the four actions have to exist before the menu, the key
// filters, the button rows and the final enableCommandActions call, as these use the pointers
// directly.
void TFormOptions::buildSecurityPages()
{
    if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnPassword")))
        connect(button, &QPushButton::clicked, this, CaughtSlot([this] { BtnPasswordClick(); }));
    if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnOpenErrorLog")))
        connect(button, &QPushButton::clicked, this, CaughtSlot([this] { BtnOpenErrorLogClick(); }));

    // Either tree may be missing from the form. The pointer is then null, and the setup loop and
    // StoreProtectedActions skip it.
    tvActions = findChild<QTreeWidget*>(QStringLiteral("tvActions"));
    tvActions_Archive = findChild<QTreeWidget*>(QStringLiteral("tvActions_Archive"));
    ActSecureCmdInfo = newDialogAction("ActSecureCmdInfo", LoadResString(rsOptSecureCmdInfo),
        LoadResString(rsOptSecureCmdInfoHint), [this] { ActSecureCmdInfoExecute(); });
    ActSecureCmdEdit = newDialogAction("ActSecureCmdEdit", LoadResString(rsOptSecureCmdEdit),
        LoadResString(rsOptSecureCmdEditHint), [this] { EditFocusedVisibility(); });
    ActSecureVisibleCopy = newDialogAction("ActSecureVisibleCopy", LoadResString(rsOptSecureVisibleCopy),
        QString(), [this] { ActSecureVisibleCopyExecute(); });
    ActSecureVisiblePaste = newDialogAction("ActSecureVisiblePaste", LoadResString(rsOptSecureVisiblePaste),
        LoadResString(rsOptSecureVisiblePasteHint), [this] { ActSecureVisiblePasteExecute(); });

    PopupTreeListAction = new QMenu(this);
    PopupTreeListAction->setObjectName(QStringLiteral("PopupTreeListAction"));
    PopupTreeListAction->addAction(ActSecureCmdInfo);
    PopupTreeListAction->addAction(ActSecureCmdEdit);
    PopupTreeListAction->addSeparator();
    PopupTreeListAction->addAction(ActSecureVisibleCopy);
    PopupTreeListAction->addAction(ActSecureVisiblePaste);
    PopupTreeListAction->addSeparator();
    QAction* expand = PopupTreeListAction->addAction(LoadResString(rsOptExpandAll));
    expand->setObjectName(QStringLiteral("MTreeListActExpand"));
    connect(expand, &QAction::triggered, this, CaughtSlot([this] { MTreeListActExpandClick(); }));
    QAction* collapse = PopupTreeListAction->addAction(LoadResString(rsOptCollapseAll));
    collapse->setObjectName(QStringLiteral("MTreeListActCollapse"));
    connect(collapse, &QAction::triggered, this, CaughtSlot([this] { MTreeListActCollapseClick(); }));
    // The states are refreshed each time the menu opens, since the focused row and the clipboard
    // can both have changed in the meantime.
    connect(PopupTreeListAction, &QMenu::aboutToShow, this, CaughtSlot([this] {
                ActSecureCmdSelectedUpdate();
                ActSecureVisiblePasteUpdate();
            }));

    // Both trees share the actions and the menu and differ in the suffix of their button names:
    // "BtnActionInfo" belongs to the first tree, "BtnActionInfo_Archive" to the second.
    for (const auto& [tree, suffix] : {std::pair{tvActions, ""}, std::pair{tvActions_Archive, "_Archive"}}) {
        if (!tree)
            continue;
        // With automatic sorting on, rows would move while the list is being filled or a
        // visibility is changed. TabSh10bActions_SubTabShow sorts once after filling instead.
        tree->setSortingEnabled(false);
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in viewport coordinates, so it is mapped through the viewport and
        // not through the tree, whose header would shift the menu.
        connect(tree, &QTreeWidget::customContextMenuRequested, this,
                CaughtSlot([this, tree = tree](const QPoint& pos) { PopupTreeListAction->popup(tree->viewport()->mapToGlobal(pos)); }));
        connect(tree, &QTreeWidget::currentItemChanged, this, CaughtSlot([this] { ActSecureCmdSelectedUpdate(); }));
        // A row without a parent is a category. Double-clicking it does not open the editor and
        // leaves the tree to expand or collapse it.
        connect(tree, &QTreeWidget::itemDoubleClicked, this, CaughtSlot([this](QTreeWidgetItem* item, int) {
                    if (item && item->parent() && ActSecureCmdEdit->isEnabled())
                        ActSecureCmdEdit->trigger();
                }));
        tree->installEventFilter(new TCommandListKeys(tree, this));
        const QString info = QStringLiteral("BtnActionInfo") + QLatin1String(suffix);
        const QString edit = QStringLiteral("BtnActionEdit") + QLatin1String(suffix);
        // The byte arrays are named locals because the button row receives raw pointers into them,
        // which must stay valid during the call.
        const QByteArray infoName = info.toLatin1();
        const QByteArray editName = edit.toLatin1();
        QWidget* row = ActionButtonRow(tree->parentWidget(), {{infoName.constData(), ActSecureCmdInfo},
                                                             {editName.constData(), ActSecureCmdEdit}});
        // Puts the button row directly below the tree: with the tree at layout position 2, the row
        // is inserted at 3.
        if (auto* layout = qobject_cast<QBoxLayout*>(tree->parentWidget()->layout()))
            layout->insertWidget(layout->indexOf(tree) + 1, row);
    }

    // Showing the page loads the sub-page that is currently in front. Without a tab control,
    // sub-page 0 is taken.
    PageOnShow[kCommandsPage] = [this] {
        const QTabWidget* tabs = SubPageControl(kCommandsPage);
        TabSh10bActions_SubTabShow(tabs ? tabs->currentIndex() : 0);
    };
    if (QTabWidget* tabs = SubPageControl(kCommandsPage))
        connect(tabs, &QTabWidget::currentChanged, this, CaughtSlot([this](int index) {
                    // QTabWidget reports -1 when no tab is left, and tvActions_SetActiveVariables
                    // would throw on that index.
                    if (index >= 0)
                        TabSh10bActions_SubTabShow(index);
                }));
    // No command row is focused before a list is filled.
    enableCommandActions(false);
}

void TFormOptions::BtnPasswordClick()
{
    ChangeAdminPassword(this);
}

// The log may have been removed by the time the call returns, so its existence is checked
// afterwards. The result goes to the model as well as to the button, so that a later refresh from
// the model does not bring back the old state.
void TFormOptions::BtnOpenErrorLogClick()
{
    OptionsShowErrorLog();
    const bool exists = QFileInfo::exists(config().GetGlobalLogFileName(false, QStringLiteral("Error")));
    m_model.SetEnabled(QStringLiteral("BtnOpenErrorLog"), exists);
    if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnOpenErrorLog")))
        button->setEnabled(exists);
}

// Selects the tree and the name of its model list that the command methods work on. The two must
// change together, or one tree would be filled from the other's list. Sub-pages other than 0 and 1
// raise an internal error.
void TFormOptions::tvActions_SetActiveVariables(int subPage)
{
    if (subPage == 0) {
        FtvaCurrView = tvActions;
        FtvatProtectedActions = QStringLiteral("tvActions");
    } else if (subPage == 1) {
        FtvaCurrView = tvActions_Archive;
        FtvatProtectedActions = QStringLiteral("tvActions_Archive");
    } else {
        throw EZeError(LoadResString(rsInternalError) + QStringLiteral(" TFormOptions.tvActions_SetActiveVariables"));
    }
}

// Makes the sub-page's tree the current one and fills it on first use. A tree that already has
// rows is left alone, so visibilities changed but not yet stored survive a switch between the
// tabs.
void TFormOptions::TabSh10bActions_SubTabShow(int subPage)
{
    tvActions_SetActiveVariables(subPage);
    if (FtvaCurrView && FtvaCurrView->topLevelItemCount() == 0) {
        FtvaCurrView->setUpdatesEnabled(false);
        QHash<QString, QTreeWidgetItem*> groups;
        for (const TProtectedCommandRow& row :
             ProtectedCommandRows(OptionsBarItems(), OptionsBarCategories(), m_model.List(FtvatProtectedActions))) {
            // The reference points into the hash: a new category yields a null entry, and the
            // assignment below stores the created group there. It must not be used after another
            // insertion, which could move the entries.
            QTreeWidgetItem*& group = groups[row.category];
            if (!group) {
                group = new QTreeWidgetItem(FtvaCurrView, {row.category});
                group->setFirstColumnSpanned(true);
            }
            // Column 0 shows the caption, column 1 the visibility text that editing, copying and
            // storing later read back.
            auto* item = new QTreeWidgetItem(group, {row.caption, row.visibility});
            item->setData(0, kNameRole, row.action->objectName());
            item->setIcon(0, row.action->icon());
        }
        // Commands are sorted within their category here, the categories themselves by the
        // sortItems call that follows.
        for (QTreeWidgetItem* group : std::as_const(groups))
            group->sortChildren(0, Qt::AscendingOrder);
        FtvaCurrView->sortItems(0, Qt::AscendingOrder);
        FtvaCurrView->expandAll();
        FtvaCurrView->resizeColumnToContents(0);
        FtvaCurrView->setUpdatesEnabled(true);
    }
    // Needed for an already filled tree too, because the newly selected tree has its own current
    // row.
    ActSecureCmdSelectedUpdate();
}

// Returns the current row of the active tree, or null when there is none or when it is a category.
// Callers may therefore rely on the row having a parent.
QTreeWidgetItem* TFormOptions::focusedCommandRow() const
{
    QTreeWidgetItem* item = FtvaCurrView ? FtvaCurrView->currentItem() : nullptr;
    return item && item->parent() ? item : nullptr;
}

// Finds the action through the object name stored in the row. The result is null without a command
// row or when no main action bears that name.
TZeAction* TFormOptions::GetFocusedAction() const
{
    const QTreeWidgetItem* row = focusedCommandRow();
    if (!row)
        return nullptr;
    const QString name = row->data(0, kNameRole).toString();
    for (TZeAction* action : OptionsMainActions()) {
        if (action && action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Does nothing before the actions are created or while the page is hidden.
// TabSh10bActions_SubTabShow catches up when a sub-page is shown.
void TFormOptions::ActSecureCmdSelectedUpdate()
{
    if (!ActSecureCmdInfo || !Pages[kCommandsPage] || !Pages[kCommandsPage]->isVisible())
        return;
    enableCommandActions(focusedCommandRow() != nullptr);
}

// Switches the three actions that need just a command row. Pasting is left out, as it also depends
// on the clipboard and is handled by ActSecureVisiblePasteUpdate.
void TFormOptions::enableCommandActions(bool enabled)
{
    for (QAction* action : {ActSecureCmdInfo, ActSecureCmdEdit, ActSecureVisibleCopy})
        action->setEnabled(enabled);
    // The buttons follow their actions also when the dialog refreshes its controls' states.
    for (const char* button : {"BtnActionInfo", "BtnActionEdit", "BtnActionInfo_Archive", "BtnActionEdit_Archive"})
        m_model.SetEnabled(QLatin1String(button), enabled);
}

void TFormOptions::ActSecureCmdInfoExecute()
{
    TZeAction* action = GetFocusedAction();
    const QTreeWidgetItem* row = focusedCommandRow();
    if (!action || !row)
        return;
    const QString text = ProtectedCommandInfoText(row->parent()->text(0), action->text(),
                                                  TBarManager::ItemHint(action), row->text(1));
    // A context below 1 means the command has no help topic, so the plain message without a help
    // button is shown.
    const int helpContext = HelpContextOf(action);
    if (helpContext < 1) {
        MessageDlgText(this, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    MessageDlgTitled(this, LoadResString(rsOptInformation),
                     text + QStringLiteral("\n\n") +
                         SafeFormat(LoadResString(rsOptClickForHelp), {StripAccelerators(LoadResString(rsOptHelpButton))}),
                     TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, helpContext);
}

void TFormOptions::EditFocusedVisibility()
{
    TZeAction* action = GetFocusedAction();
    QTreeWidgetItem* row = focusedCommandRow();
    if (!action || !row)
        return;
    TFormSecureUserRights& dialog = SharedFormSecureUserRights();
    // Any result but OK leaves the row, the modified flags and the model untouched.
    if (dialog.ShowForm(*action, row->parent()->text(0), row->text(1), this) != mrOk)
        return;
    const QString visibility = dialog.GetSecureSetting();
    row->setText(1, visibility);
    if (FtvaCurrView == tvActions_Archive) {
        // The archive keeps the stored token in its option value column.
        const int limit = m_model.FArchiveOptValueLength;
        // The length that counts is that of the stored token, not of the displayed text. With a
        // limit of 10, a token of 11 characters brings up the message. A negative limit turns the
        // check off.
        if (limit >= 0 && TextToSecureSetting(visibility).size() > limit)
            MessageDlgTitled(this, LoadResString(rsOptArchiveSetting),
                             SafeFormat(LoadResString(rsOptCannotBeStored), {StripAccelerators(ActSecureCmdEdit->text())}) +
                                 QLatin1Char(' ') +
                                 SafeFormat(LoadResString(rsOptFieldTooShort), {QStringLiteral("optvalue"), limit}),
                             TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    visibilityChanged(row, visibility);
}

// Common end of editing and pasting. The text has to be in the row before CheckAdminLockout runs,
// because that reads it from the focused row, so the row passed in must be the focused one. The
// flag tells StoreProtectedActions which tree to write back.
void TFormOptions::visibilityChanged(QTreeWidgetItem* row, const QString& visibility)
{
    row->setText(1, visibility);
    if (FtvaCurrView == tvActions_Archive)
        m_model.FSecActModified_Archive = true;
    else
        m_model.FSecActModified = true;
    CheckAdminLockout();
}

void TFormOptions::ActSecureVisibleCopyExecute()
{
    if (!Pages[kCommandsPage] || !Pages[kCommandsPage]->isVisible())
        return;
    try {
        const QTreeWidgetItem* row = focusedCommandRow();
        if (row)
            QGuiApplication::clipboard()->setText(SecureSettingClipboardText(row->text(1)));
    } catch (const std::exception&) {
        // A busy clipboard leaves it as it was.
    }
}

// Pasting needs a focused command row and clipboard text that carries the marker of a copied
// visibility. If reading the clipboard throws, the action is disabled.
void TFormOptions::ActSecureVisiblePasteUpdate()
{
    bool enabled = false;
    try {
        enabled = focusedCommandRow() && IsSecureSettingClipboardText(clipboardText());
    } catch (const std::exception&) {
        enabled = false;
    }
    ActSecureVisiblePaste->setEnabled(enabled);
}

void TFormOptions::ActSecureVisiblePasteExecute()
{
    try {
        QTreeWidgetItem* row = focusedCommandRow();
        const QString text = clipboardText();
        // A visibility never spans lines, and a stored list line must stay one line: text with a
        // line break after the marker is refused as a whole.
        const QString visibility = SecureSettingFromClipboardText(text);
        // Row and marker are checked again although the action's state already depends on them,
        // since the clipboard can change between opening the menu and choosing the command.
        if (!row || !IsSecureSettingClipboardText(text) || visibility.contains(QLatin1Char('\n')) ||
            visibility.contains(QLatin1Char('\r'))) {
            Beep();
            return;
        }
        visibilityChanged(row, visibility);
    } catch (const std::exception&) {
        Beep();
    }
}

void TFormOptions::MTreeListActExpandClick()
{
    if (FtvaCurrView)
        FtvaCurrView->expandAll();
}

void TFormOptions::MTreeListActCollapseClick()
{
    if (FtvaCurrView)
        FtvaCurrView->collapseAll();
}

// Checks the focused command's new visibility against the lockout rule, which gets the command
// name, the text and a function that tells whether a setting admits a user.
void TFormOptions::CheckAdminLockout()
{
    QTreeWidgetItem* row = focusedCommandRow();
    if (!row)
        return;
    const QString visibility = row->text(1);
    switch (CheckAdminLockoutRule(row->data(0, kNameRole).toString(), visibility, &SecureSettingAllowsUser)) {
    case TAdminLockout::LoginAdminOnly:
        MessageDlgTitled(this, LoadResString(rsOptNotPossible),
                         SafeFormat(LoadResString(rsOptLoginAdminOnly), {LoadResString(rsSecureForZeAdmin)}),
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpAdminLockout);
        // After the message the row goes back to being visible for everyone. The modified flag is
        // already set, so this value is the one that gets stored.
        row->setText(1, LoadResString(rsSecureForEveryone));
        break;
    case TAdminLockout::PreferencesLocked:
        MessageDlgTitled(this, LoadResString(rsOptPleaseNote), SafeFormat(LoadResString(rsOptPreferencesLockout), {visibility}),
                         TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpAdminLockout);
        // This case is a warning, and the chosen visibility stays in the row.
        break;
    case TAdminLockout::None:
        break;
    }
}

// Writes the visibilities from the trees back to the model's lists. It has to run before the flags
// are cleared.
void TFormOptions::StoreProtectedActions()
{
    // The store copies the model's lists into the configuration and clears the flags.
    for (const auto& [tree, list, modified] :
         {std::tuple{tvActions, "tvActions", m_model.FSecActModified},
          std::tuple{tvActions_Archive, "tvActions_Archive", m_model.FSecActModified_Archive}}) {
        // A tree is empty until its sub-page is first shown. Writing back an unmodified one could
        // replace the model's list with nothing.
        if (!modified || !tree)
            continue;
        // Flattens the tree into pairs of action name and visibility text. The categories serve
        // the display and are not passed on.
        QList<std::pair<QString, QString>> rows;
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            const QTreeWidgetItem* group = tree->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i)
                rows.append({group->child(i)->data(0, kNameRole).toString(), group->child(i)->text(1)});
        }
        m_model.SetList(QLatin1String(list), ProtectedActionLines(rows));
    }
}

}  // namespace zv
