/*
 * Edits a named set of access rights as a grid of accounts, exchanged with the caller as
 * "account=rights" lines. The grid holds the data; the check boxes only mirror the rights text of
 * the current row. Selecting a row fills the boxes through ShowRightsOfRow, and a click on a box
 * writes the converted text back through CBRightsClick, with FCBUpdating marking the changes made
 * by code. UpdateActions derives the enabled states from the grid, the name and the full-access
 * box, so it has to follow changes to them. Closing goes through done, which can refuse an OK and
 * leave the dialog open.
 */
#include "options/form_secure_file_access.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/file_acl.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"

namespace zv {

namespace {

ZV_RESTEXT(rsSfaCaption, "Vordefinierte Datei-Zugriffsrechte");
ZV_RESTEXT(rsSfaName, "&Bezeichnung");
ZV_RESTEXT(rsSfaNameHint, "Beschreibung");
ZV_RESTEXT(rsSfaRights, "Zugriffsrechte");
ZV_RESTEXT(rsSfaAccount, "Konto");
ZV_RESTEXT(rsSfaGridHint, "Liste der Benutzer- und Gruppenkonten");
ZV_RESTEXT(rsSfaFull, "Vollzugriff (&A)");
ZV_RESTEXT(rsSfaFullHint, "Alle Rechte");
ZV_RESTEXT(rsSfaRead, "Lesen und ausführen (&RX)");
ZV_RESTEXT(rsSfaReadHint, "Nur lesen");
ZV_RESTEXT(rsSfaWrite, "Schreiben (&W)");
ZV_RESTEXT(rsSfaWriteHint, "Datei ändern");
ZV_RESTEXT(rsSfaDelete, "Löschen (&D)");
ZV_RESTEXT(rsSfaDeleteHint, "Datei vom Datenträger löschen");
ZV_RESTEXT(rsSfaPermis, "Attribute ändern (&P)");
ZV_RESTEXT(rsSfaPermisHint, "Dateiattribute ändern");
ZV_RESTEXT(rsSfaOwner, "Besitzrechte übernehmen (&O)");
ZV_RESTEXT(rsSfaOwnerHint, "Besitzerrecht einer Datei übernehmen");
ZV_RESTEXT(rsSfaExecute, "Ausführen (&X)");
ZV_RESTEXT(rsSfaAccountNew, "Benutzer/Gruppe hinzufügen");
ZV_RESTEXT(rsSfaAccountEdit, "Markierten Eintrag bearbeiten");
ZV_RESTEXT(rsSfaAccountDel, "Markierten Eintrag entfernen");
ZV_RESTEXT(rsSfaOk, "&OK");
ZV_RESTEXT(rsSfaOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsSfaCancel, "&Abbrechen");
ZV_RESTEXT(rsSfaCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsSfaHelp, "&Hilfe");
ZV_RESTEXT(rsSfaHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsSfaSelectTitle, "Benutzer oder Gruppen auswählen");
ZV_RESTEXT(rsSfaSelectPrompt, "Benutzer/Gruppe");
ZV_RESTEXT(rsSfaNoAccount, "Wählen Sie bitte mindestens einen Benutzer oder eine Gruppe aus.");
// The %s is filled with the account of the row to be deleted.
ZV_RESTEXT(rsSfaDeleteQuestion, "\"%s\" löschen?");

}  // namespace

// Here rowRights changes nothing but the window title; the grid, the boxes and the checks are
// built the same way for both values.
TFormSecureFileAccess::TFormSecureFileAccess(QWidget* popupParent, bool rowRights) : QDialog(popupParent)
{
    setObjectName(QStringLiteral("FormSecureFileAccess"));
    PrepareForm(this);
    QString caption = LoadResString(rsSfaCaption);
    if (rowRights) {
        // "Datei" is found at index 14 of "Vordefinierte Datei-Zugriffsrechte", and its 5
        // characters are replaced, giving "Vordefinierte Dokument-Zugriffsrechte". A caption
        // without that word gives -1 and stays as it is.
        const int at = caption.indexOf(QLatin1String("Datei"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            caption.replace(at, 5, QStringLiteral("Dokument"));
    }
    setWindowTitle(caption);

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    LabelName = new QLabel(LoadResString(rsSfaName), this);
    LabelName->setToolTip(LoadResString(rsSfaNameHint));
    EditAccessName = new QLineEdit(this);
    EditAccessName->setObjectName(QStringLiteral("EditAccessName"));
    EditAccessName->setToolTip(LoadResString(rsSfaNameHint));
    SetHelpContext(EditAccessName, 16311);
    LabelName->setBuddy(EditAccessName);
    nameRow->addWidget(LabelName);
    nameRow->addWidget(EditAccessName, 1);
    layout->addLayout(nameRow);

    // Column 0 holds the account, column 1 its rights as text. Editing in the cells is switched
    // off below, so both texts change only through the methods of this form.
    ValListAccount = new QTableWidget(0, 2, this);
    ValListAccount->setObjectName(QStringLiteral("ValListAccount"));
    ValListAccount->setHorizontalHeaderLabels({LoadResString(rsSfaAccount), LoadResString(rsSfaRights)});
    ValListAccount->setToolTip(LoadResString(rsSfaGridHint));
    ValListAccount->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValListAccount->setSelectionMode(QAbstractItemView::SingleSelection);
    ValListAccount->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValListAccount->horizontalHeader()->setStretchLastSection(true);
    ValListAccount->verticalHeader()->hide();
    SetHelpContext(ValListAccount, 16312);
    layout->addWidget(ValListAccount, 1);

    // Takes a pointer to the method to run, so the three account actions share one way of being
    // built and of having their exceptions caught.
    const auto newAction = [this](const char* name, const QString& hint, void (TFormSecureFileAccess::*run)()) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, CaughtSlot([this, run] { (this->*run)(); }));
        return action;
    };
    ActAccountNew = newAction("ActAccountNew", LoadResString(rsSfaAccountNew), &TFormSecureFileAccess::ActAccountNewExecute);
    ActAccountEdit = newAction("ActAccountEdit", LoadResString(rsSfaAccountEdit), &TFormSecureFileAccess::ActAccountEditExecute);
    ActAccountDel = newAction("ActAccountDel", LoadResString(rsSfaAccountDel), &TFormSecureFileAccess::ActAccountDelExecute);
    // The hint doubles as the action's text, which ActionButtonRow shows on the button.
    for (QAction* action : {ActAccountNew, ActAccountEdit, ActAccountDel})
        action->setText(action->toolTip());
    QWidget* buttons = ActionButtonRow(this, {{"BtnUserNew", ActAccountNew}, {"BtnUserEdit", ActAccountEdit},
                                              {"BtnUserDel", ActAccountDel}});
    // The number advances for each button found: BtnUserNew gets 150, BtnUserEdit 151 and
    // BtnUserDel 152. Changing the order of the names would shift the help topics.
    int help = 150;
    for (const char* name : {"BtnUserNew", "BtnUserEdit", "BtnUserDel"})
        if (QWidget* button = buttons->findChild<QWidget*>(QLatin1String(name)))
            SetHelpContext(button, help++);
    layout->addWidget(buttons);
    EditOnEnterAndDoubleClick(ValListAccount, ActAccountEdit);

    GroupBoxRights = new QGroupBox(LoadResString(rsSfaRights), this);
    auto* rights = new QVBoxLayout(GroupBoxRights);
    // Connects to clicked and not to toggled: QCheckBox emits clicked for user action but not for
    // setChecked, so filling the boxes from a row does not by itself write back to the grid.
    const auto box = [this, rights](const char* name, const QString& text, const QString& hint, int helpContext) {
        auto* check = new QCheckBox(text, GroupBoxRights);
        check->setObjectName(QLatin1String(name));
        check->setToolTip(hint);
        SetHelpContext(check, helpContext);
        rights->addWidget(check);
        connect(check, &QCheckBox::clicked, this, CaughtSlot([this] { CBRightsClick(); }));
        return check;
    };
    CBAccFull = box("CBAccFull", LoadResString(rsSfaFull), LoadResString(rsSfaFullHint), 16320);
    CBAccRead = box("CBAccRead", LoadResString(rsSfaRead), LoadResString(rsSfaReadHint), 16321);
    CBAccWrite = box("CBAccWrite", LoadResString(rsSfaWrite), LoadResString(rsSfaWriteHint), 16323);
    CBAccDelete = box("CBAccDelete", LoadResString(rsSfaDelete), LoadResString(rsSfaDeleteHint), 16324);
    CBPermis = box("CBPermis", LoadResString(rsSfaPermis), LoadResString(rsSfaPermisHint), 16325);
    CBOwner = box("CBOwner", LoadResString(rsSfaOwner), LoadResString(rsSfaOwnerHint), 16326);
    CBExecute = new QCheckBox(LoadResString(rsSfaExecute), GroupBoxRights);
    CBExecute->setObjectName(QStringLiteral("CBExecute"));
    CBExecute->hide();
    layout->addWidget(GroupBoxRights);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ActFormOK = new QAction(this);
    ActFormOK->setObjectName(QStringLiteral("ActFormOK"));
    BtnOk = new QPushButton(LoadResString(rsSfaOk), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(LoadResString(rsSfaOkHint));
    BtnOk->setDefault(true);
    // accept() ends in the overridden done, so a click on OK can still be refused there.
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    // The button follows the action, so switching ActFormOK on or off is enough to change both.
    connect(ActFormOK, &QAction::changed, BtnOk, [this] { BtnOk->setEnabled(ActFormOK->isEnabled()); });
    BtnCancel = new QPushButton(LoadResString(rsSfaCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(LoadResString(rsSfaCancelHint));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    BtnHelp = new QPushButton(LoadResString(rsSfaHelp), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->setToolTip(LoadResString(rsSfaHelpHint));
    SetHelpContext(BtnHelp, 16310);
    connect(BtnHelp, &QPushButton::clicked, this, CaughtSlot([this] { TFormOptions::BtnHelpTagClick(BtnHelp); }));
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    bottom->addWidget(BtnHelp);
    layout->addLayout(bottom);

    // The order matters: UpdateActions reads the state of CBAccFull, which ShowRightsOfRow has to
    // set for the new row first.
    connect(ValListAccount, &QTableWidget::currentCellChanged, this, CaughtSlot([this] {
                ShowRightsOfRow();
                UpdateActions();
            }));
    connect(EditAccessName, &QLineEdit::textChanged, this, CaughtSlot([this] { UpdateActions(); }));
    // With no accounts yet, this puts the edit and delete actions and the rights boxes into their
    // disabled starting state.
    UpdateActions();
}

TFormSecureFileAccess::~TFormSecureFileAccess()
{
    // Saved on destruction, whichever way the dialog was closed, while the child widgets still
    // exist.
    SaveFormSettings(this);
}

// Builds the lines from the grid in row order. A row with account "Gast" and rights "R" gives
// "Gast=R"; one without a rights item gives "Gast=", and one with an empty account is left out.
QStringList TFormSecureFileAccess::AccountLines() const
{
    QStringList lines;
    for (int row = 0; row < ValListAccount->rowCount(); ++row) {
        const QString account = accountOf(row);
        if (account.isEmpty())
            continue;
        const QTableWidgetItem* rights = ValListAccount->item(row, 1);
        lines << account + QLatin1Char('=') + (rights ? rights->text() : QString());
    }
    return lines;
}

// Replaces the whole grid with the given lines and selects the first row.
void TFormSecureFileAccess::SetAccountLines(const QStringList& lines)
{
    ValListAccount->setRowCount(0);
    for (const QString& line : lines) {
        // Splits at the first equals sign: "Gast=R" gives "Gast" and "R", "a=b=c" gives "a" and
        // "b=c", and a line without the sign becomes an account with empty rights. This is why
        // SelectAccount refuses account names containing it.
        const int eq = line.indexOf(QLatin1Char('='));
        insertRow(ValListAccount->rowCount(), eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
    if (ValListAccount->rowCount() > 0)
        ValListAccount->setCurrentCell(0, 0);
    // Called directly as well, because an empty list sets no current cell and the boxes would
    // otherwise keep the previous state.
    ShowRightsOfRow();
    UpdateActions();
}

// Counts the rows that have an account, which can be fewer than the grid's rows: a single blank
// row gives 0.
int TFormSecureFileAccess::AccountCount() const
{
    return int(AccountLines().size());
}

// Gives -1 when there is no current row, so callers need to test only for a negative value.
int TFormSecureFileAccess::selectedRow() const
{
    const int row = ValListAccount->currentRow();
    return row >= 0 && row < ValListAccount->rowCount() ? row : -1;
}

// A cell without an item counts as an empty account, which spares callers the null check.
QString TFormSecureFileAccess::accountOf(int row) const
{
    const QTableWidgetItem* item = ValListAccount->item(row, 0);
    return item ? item->text() : QString();
}

// Rows from that index on move down by one; an index equal to the row count appends. The table
// takes ownership of the two items.
void TFormSecureFileAccess::insertRow(int row, const QString& account, const QString& rights)
{
    ValListAccount->insertRow(row);
    ValListAccount->setItem(row, 0, new QTableWidgetItem(account));
    ValListAccount->setItem(row, 1, new QTableWidgetItem(rights));
}

// Converts the current row's rights text into the box states. Without a row, or without a rights
// item, the empty text is converted instead.
void TFormSecureFileAccess::ShowRightsOfRow()
{
    const int row = selectedRow();
    const QTableWidgetItem* item = row >= 0 ? ValListAccount->item(row, 1) : nullptr;
    const TAccessRightBoxes boxes = RightsOfValue(item ? item->text() : QString());
    // Raised while the boxes are set, so that CBRightsClick would return at once and not write a
    // half-filled state back to the row.
    FCBUpdating = true;
    CBAccFull->setChecked(boxes.full);
    CBAccRead->setChecked(boxes.read);
    CBAccWrite->setChecked(boxes.write);
    CBAccDelete->setChecked(boxes.remove);
    CBPermis->setChecked(boxes.permis);
    CBOwner->setChecked(boxes.owner);
    FCBUpdating = false;
}

// Rebuilds the rights text of the current row from all six boxes, not just the one clicked.
void TFormSecureFileAccess::CBRightsClick()
{
    if (FCBUpdating)
        return;
    const int row = selectedRow();
    if (row >= 0) {
        TAccessRightBoxes boxes{CBAccFull->isChecked(), CBAccRead->isChecked(), CBAccWrite->isChecked(),
                                CBAccDelete->isChecked(), CBPermis->isChecked(), CBOwner->isChecked()};
        const QString value = ValueOfBoxes(boxes);
        FCBUpdating = true;
        // Read is the one box set again after the conversion, so that it shows the value
        // boxes.read holds once the text has been built.
        CBAccRead->setChecked(boxes.read);
        FCBUpdating = false;
        if (QTableWidgetItem* item = ValListAccount->item(row, 1))
            item->setText(value);
        else
            ValListAccount->setItem(row, 1, new QTableWidgetItem(value));
    }
    // Needed after each click because the full-access box decides whether the other five can be
    // used.
    UpdateActions();
}

// Returns the account picked by the user, or the preselection unchanged when nothing new was
// chosen. With Shift held down the name is typed; otherwise it comes from a list. A refused name
// raises EFileSecurityError, which the CaughtSlot around the calling action handles, leaving the
// grid untouched.
QString TFormSecureFileAccess::SelectAccount(const QString& preselection)
{
    const QString title = LoadResString(rsSfaSelectTitle);
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const QString typed = InputBox(title, LoadResString(rsSfaSelectPrompt), preselection);
        // An unchanged text skips the checks, so an existing entry can be kept without looking it
        // up again.
        if (typed == preselection)
            return preselection;
        // The equals sign is tested first, so a name containing it is refused without an account
        // lookup.
        if (typed.contains(QLatin1Char('=')) || !LookupAccount(typed, GetWinComputerName(), QString()).IsValid())
            throw EFileSecurityError(SafeFormat(LoadResString(rsInvalidAccount), {typed}));
        return typed;
    }
    // The choices are fetched on first use and kept for the life of the dialog. The separate flag
    // also lets an empty result count as loaded; being set before the call, it allows a single
    // attempt even when that call throws.
    if (!m_userGroupListLoaded) {
        m_userGroupListLoaded = true;
        m_userGroupList = AccessAccountChoices();
    }
    QString chosen = preselection;
    if (!SelectStringFromList(m_userGroupList, title, chosen, true, false))
        return preselection;
    // Names from the list must obey the same rule, since the equals sign separates account and
    // rights in AccountLines.
    if (chosen.contains(QLatin1Char('=')))
        throw EFileSecurityError(SafeFormat(LoadResString(rsInvalidAccount), {chosen}));
    return chosen;
}

void TFormSecureFileAccess::ActAccountNewExecute()
{
    const QString account = SelectAccount(QString());
    // Nothing chosen: the preselection was empty, so the grid stays as it is.
    if (account.isEmpty())
        return;
    const int selected = selectedRow();
    // The new account goes in front of the current row: with row 2 selected it becomes row 2 and
    // the old one row 3. With no selection in a grid of 3 rows it is appended as row 3.
    int row = selected >= 0 ? selected : ValListAccount->rowCount();
    // An empty first row takes the account.
    if (selected == 0 && accountOf(0).isEmpty()) {
        // Removing the blank row first makes the new account replace it; otherwise the blank one
        // would be pushed down to row 1.
        ValListAccount->removeRow(0);
        row = 0;
    }
    insertRow(row, account, QLatin1String(kNewAccountRights));
    ValListAccount->setCurrentCell(row, 0);
    // The direct calls bring boxes and actions up to date even if setCurrentCell causes no change
    // signal.
    ShowRightsOfRow();
    UpdateActions();
}

// Exchanges only the account of the row. Its rights text stays, so the boxes need no refresh.
void TFormSecureFileAccess::ActAccountEditExecute()
{
    const int row = selectedRow();
    if (row < 0 || AccountCount() == 0)
        return;
    const QString account = SelectAccount(accountOf(row));
    if (!account.isEmpty())
        ValListAccount->item(row, 0)->setText(account);
}

void TFormSecureFileAccess::ActAccountDelExecute()
{
    const int row = selectedRow();
    if (row < 0 || AccountCount() == 0)
        return;
    // The question names the account; any answer but consent leaves before the grid is changed.
    if (!ConfirmDelete(this, SafeFormat(LoadResString(rsSfaDeleteQuestion), {accountOf(row)}),
                       TMsgDlgType::mtConfirmation, 0, true))
        return;
    ValListAccount->removeRow(row);
    // After the removal another row may be current, or none, so the boxes must be read anew;
    // without a row they show the conversion of an empty text.
    ShowRightsOfRow();
    UpdateActions();
}

void TFormSecureFileAccess::UpdateActions()
{
    // A grid holding only blank rows counts as having no selection: one selected blank row gives
    // an AccountCount of 0, and editing and deleting stay off.
    const bool rowSelected = selectedRow() >= 0 && AccountCount() > 0;
    ActAccountEdit->setEnabled(rowSelected);
    ActAccountDel->setEnabled(rowSelected);
    ActAccountNew->setEnabled(true);
    CBAccFull->setEnabled(rowSelected);
    // Full access covers the single rights, so these can be changed only while it is unticked.
    for (QCheckBox* check : {CBAccRead, CBAccWrite, CBAccDelete, CBPermis, CBOwner})
        check->setEnabled(rowSelected && !CBAccFull->isChecked());
    const bool ok = AccessDefinitionCanConfirm(EditAccessName->text(), AccountCount());
    if (ActFormOK->isEnabled() != ok)
        ActFormOK->setEnabled(ok);
    // Set directly too, because the connection to ActFormOK acts only when the action changes.
    BtnOk->setEnabled(ok);
}

void TFormSecureFileAccess::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The stored form settings are applied on the first showing only; the steps after it run on
    // each show event.
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    FCBUpdating = false;
    // A filled grid without a current row would leave the boxes disabled, so the first row is
    // selected. An existing selection is kept.
    if (ValListAccount->rowCount() > 0 && selectedRow() < 0)
        ValListAccount->setCurrentCell(0, 0);
    ShowRightsOfRow();
    UpdateActions();
}

// accept() and reject() both end here. Returning without calling QDialog::done keeps the dialog
// open; a cancelled dialog skips both checks.
void TFormSecureFileAccess::done(int result)
{
    if (result == QDialog::Accepted && AccountCount() == 0) {
        MessageDlgText(this, LoadResString(rsSfaNoAccount), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    if (result == QDialog::Accepted) {
        const QString name = EditAccessName->text();
        // The comparison ignores case, so "Team" is refused when "team" is already taken.
        if (FTakenNames.contains(name, Qt::CaseInsensitive)) {
            MessageDlgText(this, SafeFormat(LoadResString(rsAlreadyExists), {name}), TMsgDlgType::mtError,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK});
            return;
        }
    }
    // The caller's length limit holds for one showing.
    EditAccessName->setMaxLength(32767);
    QDialog::done(result);
}

}  // namespace zv
