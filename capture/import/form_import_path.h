#pragma once

// The folder import dialog "Dokumentdateien importieren" (FormImportPath): the widgets over the
// logic of import_path.h. The left panel holds the folder, masks and options, the clipboard
// watch, the import group with its progress bar and the run's messages; the right panel, shown
// once there are files, the list of files with a check mark each. Files dropped on the dialog,
// and file lists copied to the clipboard while the watch is on, join the list.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "capture/import/import_path.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QCheckBox;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QShowEvent;
class QWidget;

namespace zv {

class TFormImportPath : public QDialog, public IImportPathView {
    Q_OBJECT
public:
    // Builds the dialog over the parent: captions, hints, settings read, its own importer made the
    // properties dialog's importer.
    explicit TFormImportPath(QWidget* parent = nullptr);
    // The program-wide importer is the properties dialog's again; the size, position
    // and settings are saved unless the run came from the command line.
    ~TFormImportPath() override;

    TImportPath& Logic() { return *m_logic; }

    // The start from the command line: creates the dialog, shows it without waiting, runs the
    // folder's search and import (or reports a missing folder) and destroys the dialog a second
    // later without saving its settings. What the run raises is shown through the application's error handling.
    static void ImportPathFromCommandLine(const QString& path);

    // ---- controls (the designed names are the object names)

    QWidget* PanelLeft = nullptr;
    QLabel* GroupheaderSearchPath = nullptr;
    QLabel* LabelPath = nullptr;
    QLineEdit* EditPath = nullptr;
    QToolButton* EditPathButton = nullptr;
    QLabel* LabelMask = nullptr;
    QLineEdit* EditMask = nullptr;
    QCheckBox* CBSubDirs = nullptr;
    QToolButton* BtnExecuteSearchpath = nullptr;
    QPushButton* BtnCancelSearchpath = nullptr;
    QLabel* GroupheaderClipboardWatch = nullptr;
    QLabel* LinkLabelClipboardWatchInfo = nullptr;
    QCheckBox* CBClipboardWatch = nullptr;
    QLabel* GroupheaderOptions = nullptr;
    QCheckBox* CBOnlyNewFiles = nullptr;
    QPushButton* BtnDefaultFields = nullptr;
    QLabel* GroupheaderImport = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPushButton* BtnCancel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPlainTextEdit* MemoInfo = nullptr;
    QLabel* LinkLabelImportTip = nullptr;
    QWidget* PanelFiles = nullptr;
    QLabel* LabelFileList = nullptr;
    QListWidget* ListboxFiles = nullptr;
    QPushButton* BtnHelp = nullptr;
    QPushButton* BtnClose = nullptr;
    QMenu* PopupMenuBtnSearch = nullptr;
    QAction* MPopupSearchNormal = nullptr;
    QAction* MPopupImportSilence = nullptr;
    QAction* MPopupImportHelp = nullptr;
    QMenu* PopupMenuPath = nullptr;
    QAction* PopupBrowsePath = nullptr;
    QAction* PopupDirWatch = nullptr;
    QMenu* PopupMenuFilelist = nullptr;
    QAction* PopupFilelistClear = nullptr;
    QAction* PopupFilelistInfo = nullptr;
    QAction* PopupFilelistSelectAll = nullptr;
    QAction* PopupFilelistUnselect = nullptr;
    QAction* PopupFilelistSorted = nullptr;

    // ---- IImportPathView

    void ImportPathChanged(TImportPathPart part) override;
    void FileEntryAdded(int index) override;
    void FileEntryChanged(int index) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void setTexts();
    // Runs a handler; what it raises goes to the application's error handling.
    void guarded(const std::function<void()>& handler);
    void EditPathButtonClick();
    void BtnExecuteSearchpathClick(bool silent);
    void ClipboardChanged();
    void PopupMenuFilelistPopup();
    void refreshControls();
    void refreshMessages();
    void refreshFiles();
    void refreshProgress();
    void fillItem(int index);
    void fitWidth();

    std::unique_ptr<TImportPath> m_logic;
    bool m_firstShow = true;
    bool m_updatingList = false;
    bool m_panelShown = false;
};

}  // namespace zv
