#pragma once

#include <memory>

#include <QDialog>

#include "archive/sync_file_choice.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {

// Asks during a synchronisation which of two differing files of a document is valid: the open
// archive's, the synchronous archive's, the newer one, or neither. One form serves a whole run;
// "&Alle" keeps the choice for the rest of it without asking again.
//
// Thread rule: main thread only.
class TFormDBMatchConfirmFile : public QDialog, public ISyncFileChoice {
    Q_OBJECT

public:
    explicit TFormDBMatchConfirmFile(QWidget* owner = nullptr);
    ~TFormDBMatchConfirmFile() override;

    // Shows the two file names (shortened to the boxes, in full as tool tips) and waits for the
    // answer, unless the choice was kept for all: then the earlier choice stands unasked.
    // 0 cancelled, 1 the open archive's file, 2 the synchronous archive's file, 3 the newer file,
    // 4 do not synchronise, 255 no radio button checked.
    quint8 Execute(const QString& fileOpenedDB, const QString& fileSyncDB) override;

    // The last choice holds for the rest of the run.
    bool OkForAll() const { return FOkForAll; }

    QFrame* PanelMain = nullptr;
    QLabel* LabelConfirm = nullptr;
    QRadioButton* RBOpenedDB = nullptr;
    QLineEdit* EditOpenedDB = nullptr;
    QRadioButton* RBSyncDB = nullptr;
    QLineEdit* EditSyncDB = nullptr;
    QRadioButton* RBDontCopy = nullptr;
    QRadioButton* RBNewFile = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnAll = nullptr;
    QPushButton* BtnCancel = nullptr;

public slots:
    // Closes only when the close query agrees: Cancel (also Escape and the window's close
    // button) and "&Alle" ask first.
    void done(int modalResult) override;
    void reject() override;

private:
    bool FormCloseQuery(int modalResult);

    QString FFileOpenedDB;
    QString FFileSyncDB;
    bool FOkForAll = false;
};

// A new file-choice dialog for a synchronisation run; what the user interface installs as the
// run's file choice.
std::unique_ptr<ISyncFileChoice> CreateDBMatchConfirmFile();

}  // namespace zv
