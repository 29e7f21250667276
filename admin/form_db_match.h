#pragma once

// The dialog "Synchronisieren": the open archive's current search synchronised with one of its
// synchronous copies. The run is TDbMatch's (admin/db_match.h); this form holds the controls,
// the stored choices and the log window.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "admin/db_match.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zv {

class TArchiveDB;
class TInfoForm;

class TFormDbMatch : public QDialog, private IDbMatchView {
    Q_OBJECT

public:
    // The open archive (null: the data module's); surroundings null: the program's importer and
    // document grid. Raises EZeError when there is no open archive. Reads the settings of
    // admin.ini [Synchronize] and the copy last synchronised from this computer.
    explicit TFormDbMatch(QWidget* parent = nullptr, TArchiveDB* archive = nullptr,
                          std::unique_ptr<IDbMatchSurroundings> surroundings = {});
    // Stores position, size and (when admin.ini exists) the settings.
    ~TFormDbMatch() override;

    TDbMatch& Logic() { return *m_logic; }
    TInfoForm* InfoForm() const { return m_infoForm; }

    QFrame* PanelMain = nullptr;
    QLabel* LabelOpenedDB = nullptr;
    QLineEdit* EditOpenedDB = nullptr;
    QLabel* LabelSyncDB = nullptr;
    QLineEdit* EditSyncDB = nullptr;
    QAction* EditSyncDBButton = nullptr;
    QLabel* LabelData = nullptr;
    QComboBox* CoBoxData = nullptr;
    QLabel* LabelFile = nullptr;
    QComboBox* CoBoxFile = nullptr;
    QLabel* LabelSyncMode = nullptr;
    QComboBox* CoBoxSyncMode = nullptr;
    QCheckBox* CBLogFile = nullptr;
    QCheckBox* CBBackupFile = nullptr;
    QCheckBox* CBSyncTodos = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;

    // Start is enabled for an existing other file and both priorities chosen.
    void EnableButtons();
    // The browse button: the file dialog, then the choice checked against the open archive.
    void EditSyncDBPropertiesButtonClick();
    // The run; its errors go to the central error routine.
    void BtnExecuteClick();
    // Stop during a run.
    void CancelMatch();
    void BtnHelpClick();
    // Close, Esc and the title bar's button do nothing while a run goes on.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // IDbMatchView
    int Maximum() const override;
    void SetMaximum(int value) override;
    int Position() const override;
    void SetPosition(int value) override;
    void SetRunning(bool running) override;
    void SetProgressPaused(bool paused) override;
    void ShowLog(const QString& caption, const QStringList& lines, const QString& fileName) override;

    void LoadSettings();
    void SaveSettings();

    std::unique_ptr<TDbMatch> m_logic;
    TInfoForm* m_infoForm = nullptr;
    bool FFirstShow = true;
};

}  // namespace zv
