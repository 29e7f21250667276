#pragma once

// The editor of one access definition: its name and its accounts with their right letters.
// The file access page fills it, shows it modally and takes the result back.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QStringList>

#include "options/secure_file_access_rules.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zv {

class TFormSecureFileAccess : public QDialog {
    Q_OBJECT

public:
    // `rowRights`: document row rights are on (the caption speaks of documents).
    explicit TFormSecureFileAccess(QWidget* popupParent, bool rowRights);
    ~TFormSecureFileAccess() override;

    QLabel* LabelName = nullptr;
    QLineEdit* EditAccessName = nullptr;
    QGroupBox* GroupBoxRights = nullptr;
    QCheckBox* CBAccFull = nullptr;
    QCheckBox* CBAccRead = nullptr;
    QCheckBox* CBAccWrite = nullptr;
    QCheckBox* CBAccDelete = nullptr;
    QCheckBox* CBPermis = nullptr;
    QCheckBox* CBOwner = nullptr;
    QCheckBox* CBExecute = nullptr;  // hidden; never changes a value
    QTableWidget* ValListAccount = nullptr;
    QAction* ActAccountNew = nullptr;
    QAction* ActAccountEdit = nullptr;
    QAction* ActAccountDel = nullptr;
    QAction* ActFormOK = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

    // Names other definitions have; OK refuses them (case does not count).
    QStringList FTakenNames;
    bool FFirstShow = true;
    bool FCBUpdating = false;

    // The grid's rows as "account=letters" lines, and back (empty: no rows).
    QStringList AccountLines() const;
    void SetAccountLines(const QStringList& lines);
    // Rows holding an account.
    int AccountCount() const;

    void ShowRightsOfRow();
    void CBRightsClick();
    // The account chosen with the preselection (returned unchanged on Cancel). With Shift held
    // a typed name that names no account raises "Ungültiges Konto", and so does any name with
    // "=", which cannot stand in an "account=letters" line.
    QString SelectAccount(const QString& preselection);
    void ActAccountNewExecute();
    void ActAccountEditExecute();
    void ActAccountDelExecute();
    // The enabled states of the actions and the boxes.
    void UpdateActions();

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void done(int result) override;

private:
    int selectedRow() const;
    QString accountOf(int row) const;
    void insertRow(int row, const QString& account, const QString& rights);
    QStringList m_userGroupList;  // FUserGroupList, gathered on first use
    bool m_userGroupListLoaded = false;
};

}  // namespace zv
