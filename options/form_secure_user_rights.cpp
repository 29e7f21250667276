/*
 * Drives the modal dialog that decides who may use one protected item: everyone, the
 * administrator, nobody or listed accounts. A ShowForm call has the logic class build a view,
 * Prepare puts that view into the widgets, and showModal runs the event loop; the show event then
 * parses the old setting into a checked button and list entries. GetSecureSetting later reads the
 * widgets back into text. One instance is held behind a QPointer and reused between calls, so each
 * showing must reset what the last one left. Callers that know only the two interfaces reach it
 * through SharedRightsForm.
 */
#include "options/form_secure_user_rights.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "admin/install_points.h"
#include "forms/ze_action.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "output/templates/template_option_frames.h"

namespace zv {

namespace {

ZV_RESTEXT(rsSurActionInfoHint, "Gewählter Menübefehl");
ZV_RESTEXT(rsSurMenuItemHelpHint, "Öffnet die Hilfe des gewählten Menübefehls");
ZV_RESTEXT(rsSurForAllHint, "Für alle Benutzern zugelassen");
ZV_RESTEXT(rsSurForAdminHint, "Nur für den Zevara-Administrator zugelassen");
ZV_RESTEXT(rsSurForUserGroupHint, "Für ausgewählte Windows-Benutzer zugelassen");
ZV_RESTEXT(rsSurNobodyHint, "Ist für keinen Benutzer anwendbar");
ZV_RESTEXT(rsSurNewHint, "Benutzer/Gruppe hinzufügen");
ZV_RESTEXT(rsSurEditHint, "Markierten Benutzer/Gruppe ändern");
ZV_RESTEXT(rsSurDelHint, "Markierten Benutzer/Gruppe löschen");
ZV_RESTEXT(rsSurOk, "&OK");
ZV_RESTEXT(rsSurOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsSurCancel, "&Abbrechen");
ZV_RESTEXT(rsSurCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsSurHelp, "&Hilfe");
ZV_RESTEXT(rsSurHelpHint, "Hilfeüberblick");

constexpr int kHelpOverview = 16110;

// Creates a radio button without a caption, because the wording depends on the item shown; Prepare
// sets it for each view.
QRadioButton* newRadio(QWidget* parent, const char* name, const ResText& hint, int helpContext)
{
    auto* button = new QRadioButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(LoadResString(hint));
    SetHelpContext(button, helpContext);
    return button;
}

QToolButton* newToolButton(QWidget* parent, const char* name, const char* icon, const ResText& hint, int helpContext)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(LoadResString(hint));
    SetHelpContext(button, helpContext);
    return button;
}

// The one place that holds the shared instance. The QPointer turns null by itself when the dialog
// is deleted from elsewhere, so a stale pointer is never handed out.
QPointer<TFormSecureUserRights>& sharedForm()
{
    static QPointer<TFormSecureUserRights> form;
    return form;
}

// The shared dialog as a caller below the options sees it. It reaches the shared instance on
// every showing (another owner may have freed it meanwhile) and keeps the result of its own
// last showing; letting it go frees the shared instance, as its owner's destruction should.
class SharedRightsForm : public ISecureUserRightsItemForm, public ISecureUserRightsForm {
public:
    explicit SharedRightsForm(QWidget* popupParent) : m_popupParent(popupParent) {}
    ~SharedRightsForm() override { FreeFormSecureUserRights(); }

    void ShowForm(const QString& captionShort, const QString& captionLong, const QString& secureSetting) override
    {
        TFormSecureUserRights& form = SharedFormSecureUserRights();
        m_result = form.ShowForm(captionShort, captionLong, secureSetting, m_popupParent);
        // The text is copied right after the showing, because the shared dialog may be freed or
        // shown for another item before the caller asks for it. It is copied after Cancel too, so
        // ModalResult has to tell whether it counts.
        m_setting = form.GetSecureSetting();
    }
    void ShowForm(const QString& templateName, const QString& secureSetting) override
    {
        TFormSecureUserRights& form = SharedFormSecureUserRights();
        m_result = form.ShowForm(templateName, secureSetting, m_popupParent);
        m_setting = form.GetSecureSetting();
    }
    // Stays 0 until the first ShowForm, which is how a caller can tell that nothing was shown yet.
    // This one override serves both interfaces.
    int ModalResult() const override { return m_result; }
    QString GetSecureSetting() const override { return m_setting; }

private:
    // Guarded, since the wrapper may outlive the window it was created for; once that window is
    // gone the pointer is null and showModal falls back to the main form.
    QPointer<QWidget> m_popupParent;
    int m_result = 0;
    QString m_setting;
};

}  // namespace

TFormSecureUserRights::TFormSecureUserRights(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSecureUserRights"));
    PrepareForm(this);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    LabelActionInfo = new QLabel(PanelMain);
    LabelActionInfo->setObjectName(QStringLiteral("LabelActionInfo"));
    LabelActionInfo->setToolTip(LoadResString(rsSurActionInfoHint));
    LabelActionInfo->setWordWrap(true);
    BtnMenuItemHelp = new QPushButton(PanelMain);
    BtnMenuItemHelp->setObjectName(QStringLiteral("BtnMenuItemHelp"));
    BtnMenuItemHelp->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    BtnMenuItemHelp->setToolTip(LoadResString(rsSurMenuItemHelpHint));

    GroupBoxUserRights = new QGroupBox(PanelMain);
    GroupBoxUserRights->setObjectName(QStringLiteral("GroupBoxUserRights"));
    // The four buttons share the group box as parent, and Qt makes sibling radio buttons
    // exclusive. FormShow relies on this: checking one button clears the choice left from the
    // previous showing. A button moved to another parent would drop out of the exclusion.
    RBVisibleForAll = newRadio(GroupBoxUserRights, "RBVisibleForAll", rsSurForAllHint, 16112);
    RBVisibleForAdmin = newRadio(GroupBoxUserRights, "RBVisibleForAdmin", rsSurForAdminHint, 16113);
    RBVisibleForUserGroup = newRadio(GroupBoxUserRights, "RBVisibleForUserGroup", rsSurForUserGroupHint, 16114);
    RBNobody = newRadio(GroupBoxUserRights, "RBNobody", rsSurNobodyHint, 8204);
    ListBoxUserGroup = new QListWidget(GroupBoxUserRights);
    ListBoxUserGroup->setObjectName(QStringLiteral("ListBoxUserGroup"));
    SetHelpContext(ListBoxUserGroup, 16115);
    BtnNew = newToolButton(GroupBoxUserRights, "BtnNew", "list-add", rsSurNewHint, 150);
    BtnEdit = newToolButton(GroupBoxUserRights, "BtnEdit", "document-edit", rsSurEditHint, 151);
    BtnDel = newToolButton(GroupBoxUserRights, "BtnDel", "list-remove", rsSurDelHint, 152);

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(BtnNew);
    listButtons->addWidget(BtnEdit);
    listButtons->addWidget(BtnDel);
    listButtons->addStretch(1);
    auto* list = new QHBoxLayout;
    list->addWidget(ListBoxUserGroup, 1);
    list->addLayout(listButtons);
    auto* group = new QVBoxLayout(GroupBoxUserRights);
    group->addWidget(RBVisibleForAll);
    group->addWidget(RBVisibleForAdmin);
    group->addWidget(RBVisibleForUserGroup);
    group->addLayout(list, 1);
    group->addWidget(RBNobody);

    auto* info = new QHBoxLayout;
    info->addWidget(LabelActionInfo, 1);
    info->addWidget(BtnMenuItemHelp, 0, Qt::AlignTop);
    auto* panel = new QVBoxLayout(PanelMain);
    panel->addLayout(info);
    panel->addWidget(GroupBoxUserRights, 1);

    // Sets BtnOk, BtnCancel and BtnHelp, so it has to run before their texts and connections
    // below.
    QHBoxLayout* buttons = CreateOkCancelHelpRow(this, BtnOk, BtnCancel, BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelMain, 1);
    layout->addLayout(buttons);

    // FormCreate: the first showing is still to come; the captions of the buttons.
    FFirstShow = true;
    BtnOk->setText(LoadResString(rsSurOk));
    BtnOk->setToolTip(LoadResString(rsSurOkHint));
    BtnCancel->setText(LoadResString(rsSurCancel));
    BtnCancel->setToolTip(LoadResString(rsSurCancelHint));
    BtnHelp->setText(LoadResString(rsSurHelp));
    BtnHelp->setToolTip(LoadResString(rsSurHelpHint));
    InstallContextHelp(this);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpOverview); });
    // The topic is read from the property at click time, not captured here, because Prepare
    // replaces it for each item the shared dialog shows.
    connect(BtnMenuItemHelp, &QPushButton::clicked, this,
            [this] { ShowHelpContext(BtnMenuItemHelp->property("Tag").toInt()); });
    // The account commands go through CaughtSlot because SelectAccount can throw EZeError, and Qt
    // does not support exceptions that leave a slot.
    connect(BtnNew, &QToolButton::clicked, this, CaughtSlot([this] { ActUserNewExecute(); }));
    connect(BtnEdit, &QToolButton::clicked, this, CaughtSlot([this] { ActUserEditExecute(); }));
    connect(BtnDel, &QToolButton::clicked, this, CaughtSlot([this] { ActUserDelExecute(); }));
    connect(ListBoxUserGroup, &QListWidget::itemDoubleClicked, this, CaughtSlot([this] { ActUserEditExecute(); }));
    connect(ListBoxUserGroup, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    // A change of choice emits toggled twice, from the button that goes off and from the one that
    // goes on. UpdateActions only derives states from the widgets, so the extra run does no harm.
    for (QRadioButton* button : {RBVisibleForAll, RBVisibleForAdmin, RBVisibleForUserGroup, RBNobody})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateActions(); });
}

TFormSecureUserRights::~TFormSecureUserRights()
{
    // Runs while the child widgets still exist; they go later, in the base class destructor. For
    // the shared instance the placement is therefore saved when it is freed, not after each
    // showing.
    SaveFormSettings(this);
}

// Maps a choice to its button, the reverse of CheckedChoice. The return after the switch only
// serves values outside the enumeration.
QRadioButton* TFormSecureUserRights::radio(TSecureChoice choice) const
{
    switch (choice) {
    case TSecureChoice::VisibleForAll: return RBVisibleForAll;
    case TSecureChoice::VisibleForAdmin: return RBVisibleForAdmin;
    case TSecureChoice::VisibleForUserGroup: return RBVisibleForUserGroup;
    case TSecureChoice::Nobody: return RBNobody;
    }
    return RBVisibleForAll;
}

// Fills the widgets from the view but neither checks a button nor touches the list; FormShow does
// that from the stored m_view. Both visibility and enabled states are set for each view, since the
// previous item may have hidden or disabled a button.
void TFormSecureUserRights::Prepare(const TSecureRightsView& view)
{
    m_view = view;
    setWindowTitle(view.windowCaption);
    // A label does not break at a lone CR, which the template text holds: every line end becomes LF.
    QString info = view.actionInfo;
    // CRLF has to be replaced before the lone CR. "a\r\nb\rc" first becomes "a\nb\rc" and then
    // "a\nb\nc"; in the other order the CRLF would end up as two line breaks.
    LabelActionInfo->setText(info.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    LabelActionInfo->setToolTip(view.actionInfoHint);
    SetHelpContext(LabelActionInfo, view.actionInfoHelpContext);
    BtnMenuItemHelp->setVisible(view.menuItemHelpVisible);
    BtnMenuItemHelp->setEnabled(view.menuItemHelpEnabled);
    // Read back by the click handler connected in the constructor.
    BtnMenuItemHelp->setProperty("Tag", view.menuItemHelpContext);
    for (TSecureChoice choice : {TSecureChoice::VisibleForAll, TSecureChoice::VisibleForAdmin,
                                 TSecureChoice::VisibleForUserGroup, TSecureChoice::Nobody})
        radio(choice)->setText(view.captions[int(choice)]);
    RBVisibleForAdmin->setVisible(view.adminVisible);
    RBNobody->setVisible(view.nobodyVisible);
    RBVisibleForAll->setEnabled(true);
    RBNobody->setEnabled(true);
    RBVisibleForAdmin->setEnabled(view.adminEnabled);
    RBVisibleForUserGroup->setEnabled(view.userGroupEnabled);
}

int TFormSecureUserRights::showModal(QWidget* popupParent)
{
    // The shared instance keeps no parent (its owners free it), so the caller's window is made
    // its transient parent: the window system keeps the dialog above it.
    QWidget* owner = popupParent ? popupParent->window() : MainFormHandle();
    // Forces the native window into being. A dialog that was never shown has no window handle yet,
    // and the next line would call through a null pointer.
    winId();
    windowHandle()->setTransientParent(owner && owner != this ? owner->windowHandle() : nullptr);
    // Blocks until done lets the dialog close. Whatever is not Accepted, such as Escape or the
    // window's close button, counts as mrCancel.
    m_modalResult = exec() == QDialog::Accepted ? mrOk : mrCancel;
    return m_modalResult;
}

int TFormSecureUserRights::ShowForm(TZeAction& action, const QString& menuName, const QString& secureSetting,
                                    QWidget* popupParent)
{
    // The bar manager keeps the whole "short|long" hint; the tool tip holds only the short part.
    Prepare(TSecureUserRightsLogic::CommandView(
        {action.objectName(), action.text(), TBarManager::ItemHint(&action), HelpContextOf(&action)}, menuName,
        secureSetting));
    return showModal(popupParent);
}

int TFormSecureUserRights::ShowForm(const QString& captionShort, const QString& captionLong,
                                    const QString& secureSetting, QWidget* popupParent)
{
    Prepare(TSecureUserRightsLogic::ItemView(captionShort, captionLong, secureSetting));
    return showModal(popupParent);
}

int TFormSecureUserRights::ShowForm(const QString& templateName, const QString& secureSetting,
                                    QWidget* popupParent)
{
    Prepare(TSecureUserRightsLogic::TemplateView(templateName, secureSetting));
    return showModal(popupParent);
}

void TFormSecureUserRights::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would throw away the user's unsaved choice and reload the
    // old setting.
    if (!event->spontaneous())
        FormShow();
}

void TFormSecureUserRights::FormShow()
{
    // Happens once per instance. After the shared dialog was freed, the next one created places
    // itself and loads its settings anew.
    if (FFirstShow) {
        FFirstShow = false;
        // Centred on the main form unless the saved placement puts it elsewhere.
        if (QWidget* main = MainFormHandle(); main && main != this && main->isVisible()) {
            QRect frame = frameGeometry();
            frame.moveCenter(main->frameGeometry().center());
            move(frame.topLeft());
        }
        LoadFormSettingsSafe(this);
        AdjustPanelToStyle(this, PanelMain);
    }
    GroupBoxUserRights->setTitle(LoadResString(rsSurSecuritySettings));
    ListBoxUserGroup->clear();
    QStringList accounts;
    // isHidden reports the button's own flag as Prepare set it, whereas isVisible would also
    // depend on whether the parents are on screen. A button that is not offered can thus not be
    // picked from the text.
    const TSecureChoice choice = TSecureUserRightsLogic::ChoiceFromText(
        m_view.oldSecureSetting, !RBVisibleForAdmin->isHidden(), !RBNobody->isHidden(), accounts);
    ListBoxUserGroup->addItems(accounts);
    radio(choice)->setChecked(true);
    // Called explicitly because setChecked emits nothing when the button was already checked, as
    // happens when two items in a row have the same kind of setting.
    UpdateActions();
}

TSecureChoice TFormSecureUserRights::CheckedChoice() const
{
    if (RBVisibleForAll->isChecked())
        return TSecureChoice::VisibleForAll;
    if (RBVisibleForAdmin->isChecked())
        return TSecureChoice::VisibleForAdmin;
    if (RBNobody->isChecked())
        return TSecureChoice::Nobody;
    if (RBVisibleForUserGroup->isChecked())
        return TSecureChoice::VisibleForUserGroup;
    return TSecureChoice::VisibleForAll;
}

QStringList TFormSecureUserRights::Accounts() const
{
    QStringList accounts;
    for (int i = 0; i < ListBoxUserGroup->count(); ++i)
        accounts << ListBoxUserGroup->item(i)->text();
    return accounts;
}

// Yields text that ChoiceFromText can read again. Accounts still in the list are left out when one
// of the three fixed choices is checked, so switching to everyone drops them from the result.
QString TFormSecureUserRights::GetSecureSetting() const
{
    // The first checked of everyone, administrator and nobody; else the accounts.
    for (TSecureChoice choice : {TSecureChoice::VisibleForAll, TSecureChoice::VisibleForAdmin, TSecureChoice::Nobody})
        if (radio(choice)->isChecked())
            return TSecureUserRightsLogic::SettingOfChoice(choice, {});
    return TSecureUserRightsLogic::SettingOfChoice(TSecureChoice::VisibleForUserGroup, Accounts());
}

void TFormSecureUserRights::ActUserNewExecute()
{
    if (!BtnNew->isEnabled())
        return;
    // Shift is queried at the moment of the command and switches SelectAccount from the list to
    // typed input.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const QString account = m_logic.SelectAccount(QString(), shift);
    if (account.isEmpty())
        return;
    // The list widget does not sort by itself; the order comes from inserting at the computed row.
    // This needs the entries to be sorted already, which FormShow ensures.
    const int row = TSecureUserRightsLogic::SortedInsertIndex(Accounts(), account);
    ListBoxUserGroup->insertItem(row, account);
    UpdateActions();
}

void TFormSecureUserRights::ActUserEditExecute()
{
    // A double click in the list arrives here without passing through the button, so the button's
    // state is checked as the rule for whether editing is allowed.
    if (!BtnEdit->isEnabled())
        return;
    QListWidgetItem* item = ListBoxUserGroup->currentItem();
    if (!item)
        return;
    // Copied before the item is deleted below; it serves as preselection and to notice that
    // nothing changed.
    const QString old = item->text();
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const QString account = m_logic.SelectAccount(old, shift);
    if (account == old)
        return;
    // takeItem hands ownership to the caller, hence the delete. The old entry must go before the
    // index is computed: with "alpha", "beta", "delta" and "alpha" changed to "gamma", the
    // remaining two entries give row 2, while counting the old one would give 3.
    delete ListBoxUserGroup->takeItem(ListBoxUserGroup->row(item));
    const int row = TSecureUserRightsLogic::SortedInsertIndex(Accounts(), account);
    ListBoxUserGroup->insertItem(row, account);
    ListBoxUserGroup->setCurrentRow(row);
}

void TFormSecureUserRights::ActUserDelExecute()
{
    if (!BtnDel->isEnabled())
        return;
    QListWidgetItem* item = ListBoxUserGroup->currentItem();
    if (!item)
        return;
    if (!ConfirmDelete(this, SafeFormat(LoadResString(rsSurDeleteQuestion), {item->text()}),
                       TMsgDlgType::mtConfirmation, 0, true))
        return;
    delete ListBoxUserGroup->takeItem(ListBoxUserGroup->row(item));
    UpdateActions();
}

void TFormSecureUserRights::UpdateActions()
{
    // The account choice can be disabled while shown, as for the command that must stay visible to
    // everyone, so both states count.
    const bool accountsOn = RBVisibleForUserGroup->isEnabled() && RBVisibleForUserGroup->isChecked();
    const bool selected = accountsOn && ListBoxUserGroup->currentItem() && ListBoxUserGroup->currentItem()->isSelected();
    BtnNew->setEnabled(accountsOn);
    BtnEdit->setEnabled(selected);
    BtnDel->setEnabled(selected);
    ListBoxUserGroup->setEnabled(accountsOn);
    QPalette palette = ListBoxUserGroup->palette();
    // The list takes the button colour as background while it is off, and the application's base
    // colour again when it is on.
    palette.setColor(QPalette::Base, QGuiApplication::palette().color(accountsOn ? QPalette::Base : QPalette::Button));
    ListBoxUserGroup->setPalette(palette);
}

// Both accept and reject end up here. Returning without the base call keeps exec running and the
// dialog open; Cancel skips the check, so an empty account list never blocks leaving.
void TFormSecureUserRights::done(int result)
{
    if (result == QDialog::Accepted
        && !TSecureUserRightsLogic::CanClose(CheckedChoice(), ListBoxUserGroup->count(), this))
        return;
    QDialog::done(result);
}

// ---------------------------------------------------------------- the shared instance

TFormSecureUserRights* FormSecureUserRights()
{
    return sharedForm().data();
}

TFormSecureUserRights& SharedFormSecureUserRights()
{
    QPointer<TFormSecureUserRights>& form = sharedForm();
    // Created without a parent, so no window deletes it; FreeFormSecureUserRights is what ends its
    // life.
    if (!form)
        form = new TFormSecureUserRights(nullptr);
    return *form;
}

void FreeFormSecureUserRights()
{
    QPointer<TFormSecureUserRights>& form = sharedForm();
    // Deleting null does nothing, so several owners may call this one after the other.
    delete form.data();
    form.clear();
}

// Registers one factory per interface. A factory call creates only the light wrapper; the dialog
// itself comes into being at the first ShowForm.
void InstallSecureUserRightsForms()
{
    InstallSecureUserRightsItemFormFactory([](QWidget* popupParent) -> std::unique_ptr<ISecureUserRightsItemForm> {
        return std::make_unique<SharedRightsForm>(popupParent);
    });
    InstallSecureUserRightsFormFactory([](QWidget* popupParent) -> std::unique_ptr<ISecureUserRightsForm> {
        return std::make_unique<SharedRightsForm>(popupParent);
    });
}

}  // namespace zv
