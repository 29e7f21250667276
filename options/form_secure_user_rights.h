#pragma once

// The visibility dialog: who may use a command, a profile, a field or a document template.
// One instance is shared by its callers (FormSecureUserRights below); the owners that created
// it free it when they are destroyed, so that the next use gathers the accounts again.
//
// Thread rule: main thread only.

#include <QDialog>

#include "options/form_secure_user_rights_logic.h"

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zv {

class TZeAction;

class TFormSecureUserRights : public QDialog {
    Q_OBJECT

public:
    explicit TFormSecureUserRights(QWidget* parent = nullptr);
    ~TFormSecureUserRights() override;

    // Shows the dialog modally for a command of the menu or category `menuName`; returns the
    // modal result (mrOk or mrCancel). The dialog stays above the popup parent's window (the
    // main form's without one); the first showing opens centred on the main form.
    int ShowForm(TZeAction& action, const QString& menuName, const QString& secureSetting,
                 QWidget* popupParent = nullptr);
    // The same for any other protected item.
    int ShowForm(const QString& captionShort, const QString& captionLong, const QString& secureSetting,
                 QWidget* popupParent = nullptr);
    // The same for a document template.
    int ShowForm(const QString& templateName, const QString& secureSetting, QWidget* popupParent = nullptr);

    // Prepares the dialog for a view without showing it (ShowForm's first step).
    void Prepare(const TSecureRightsView& view);
    // The chosen setting in display form.
    QString GetSecureSetting() const;
    // The modal result of the last showing.
    int ModalResult() const { return m_modalResult; }

    TSecureUserRightsLogic& Logic() { return m_logic; }

    // The choice that is checked now (everyone when none is).
    TSecureChoice CheckedChoice() const;
    // The entries of the list box, in their order.
    QStringList Accounts() const;

    // The new, edit and delete commands of the list.
    void ActUserNewExecute();
    void ActUserEditExecute();
    void ActUserDelExecute();
    // The update rule of the list and its commands.
    void UpdateActions();

    QFrame* PanelMain = nullptr;
    QLabel* LabelActionInfo = nullptr;
    QPushButton* BtnMenuItemHelp = nullptr;
    QGroupBox* GroupBoxUserRights = nullptr;
    QRadioButton* RBVisibleForAll = nullptr;
    QRadioButton* RBVisibleForAdmin = nullptr;
    QRadioButton* RBVisibleForUserGroup = nullptr;
    QRadioButton* RBNobody = nullptr;
    QListWidget* ListBoxUserGroup = nullptr;
    QToolButton* BtnNew = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* BtnDel = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

public slots:
    // OK is refused while the account choice has no account (FormCloseQuery).
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    int showModal(QWidget* popupParent);
    QRadioButton* radio(TSecureChoice choice) const;

    TSecureUserRightsLogic m_logic;
    TSecureRightsView m_view;
    bool FFirstShow = true;
    int m_modalResult = 0;
};

// The shared instance, or null while none exists.
TFormSecureUserRights* FormSecureUserRights();
// The shared instance, created when missing.
TFormSecureUserRights& SharedFormSecureUserRights();
// Frees the shared instance and clears the reference (nothing when none exists).
void FreeFormSecureUserRights();

// Installs the shared dialog for the callers below the options: the field editor's rights
// boxes and the document template editor. Each dialog handed out frees the shared instance
// when its owner lets it go.
void InstallSecureUserRightsForms();

}  // namespace zv
