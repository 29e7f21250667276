#pragma once

// The dialog of the document path rewrite ("Verzeichnisse ändern"). The run is TChangeDocPath's
// (admin/change_doc_path.h).
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "admin/change_doc_path.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zv {

class TFormChangeDocPath : public QDialog, private IChangeDocPathView {
    Q_OBJECT

public:
    // The dialog on the archive; without one the central data module's archive. Raises
    // "TFormChangeDocPath.Create: archive invalid" when there is none.
    explicit TFormChangeDocPath(QWidget* parent = nullptr, TArchiveDB* archive = nullptr);
    ~TFormChangeDocPath() override;

    TChangeDocPath& Logic() { return *m_logic; }

    QLabel* LabelInfo = nullptr;
    QLabel* LabelRecNo = nullptr;
    QLabel* LabelOldPath = nullptr;
    QLineEdit* EditOldPath = nullptr;
    QLabel* LabelNewPath = nullptr;
    QLineEdit* EditNewPath = nullptr;
    QLabel* LabelFileOperation = nullptr;
    QComboBox* ComboBoxFileOperation = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;

    void UpdateControls(bool enable) override;
    void EditOldPathPropertiesButtonClick();
    void EditNewPathPropertiesButtonClick();
    // The checks and the run; errors go to the central error routine.
    void BtnExecuteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetRunning(bool running) override;
    void SetProgress(int position, int maximum) override;
    void SetProgressPaused(bool paused) override;
    void SetRecNoText(const QString& text) override;
    void ProcessMessages() override;
    void FileOperationChanged(int operation) override;
    void pickFolder(QLineEdit* edit, const QString& title);
    void takeInputs();

    std::unique_ptr<TChangeDocPath> m_logic;
    QAction* m_oldBrowse = nullptr;
    QAction* m_newBrowse = nullptr;
    bool m_firstShow = true;
};

}  // namespace zv
