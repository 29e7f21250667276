#pragma once

// The import profile editor: one profile of the import profile list, edited in a modal dialog.
// Its rules live in form_opt_imp_dir_rules.h.
//
// Thread rule: main thread only.

#include "options/form_opt_imp_dir_rules.h"

#include <QDialog>
#include <QFileSystemModel>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QString;
class QTabWidget;
class QToolButton;
class QTreeView;
class QWidget;

namespace zv {

class TArchiveDB;
class TFrameOptDefaultFields;
class TFrameOptStackScan;
class TImportProfile;
class TImportProfiles;

// Opens the editor modally for the named profile of `profiles` (an empty name: a new profile),
// with `popupParent` as its popup parent and `infoHint` as the hint of its note on files moved
// into the document folder, and frees it afterwards. Returns true on OK: the edited profile was
// replaced in or added to `profiles`, which is marked modified.
bool ShowOptImpDirForm(
    QWidget* popupParent, TImportProfiles& profiles, const QString& profileName, const QString& infoHint);

// The folders of the file system, hidden ones included, with the check state of each folder
// taken from the chosen folders; a click on the check mark, or the space key, toggles it.
class TImpDirFolderModel : public QFileSystemModel {
    Q_OBJECT
public:
    TImpDirFolderModel(TSelectedPaths& selected, QObject* parent = nullptr);

    // The folder of the index with a trailing "/".
    QString FolderOf(const QModelIndex& index) const;
    // Toggles the folder as the check mark does; returns whether the choice changed.
    bool ToggleFolder(const QModelIndex& index);
    // Every check state is shown anew.
    void RefreshStates();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Called after the choice changed.
    std::function<void()> OnToggled;

private:
    TSelectedPaths& m_selected;
};

class TFormOptImpDir : public QDialog {
    Q_OBJECT
public:
    // The editor over the list; `archive`: the open archive, null when none is open (the field
    // values grid then stays empty and the profile's values are kept).
    TFormOptImpDir(QWidget* popupParent, TImportProfiles& profiles, TArchiveDB* archive);
    ~TFormOptImpDir() override;

    // Loading (the form's showing runs it once): looks the name of EditName up, or makes a new
    // profile of it, and fills the controls.
    void FormShow();
    void PropertyChange();
    void UpdateControls();
    void CoBoxImportModeChange();
    void CoboxDirectoryTypeChange();
    void TabShDirectoryShow();
    void TabShDefaultFieldsShow();
    void PageControlChange();
    void EditHelpContextPropertiesButtonClick();
    // The help-topic menu's entry (0 to 3 the numbers, 4 the file chooser).
    void PopupMenuHelpContextClick(int item);
    void EditImpUsersPropertiesButtonClick();
    void BtnMacroEditorClick();
    void BtnHelpClick();
    // Checks and stores; closes with OK when the profile went into the list.
    void BtnOkClick();

    // The profile being edited, and the chosen folders.
    TImportProfile* ImpDirSetting() const { return FImpDirSetting; }
    const TSelectedPaths& SelectedPaths() const { return FSelectedPaths; }
    TImpDirFolderModel* FolderModel() const { return m_folderModel; }
    TImpDirPage CurrentPage() const;
    // The values the controls hold now.
    TImpDirValues Values() const;

    QTabWidget* PageControl = nullptr;
    QWidget* TabShGeneral = nullptr;
    QWidget* TabShDirectory = nullptr;
    QWidget* TabShValidity = nullptr;
    QWidget* TabShFilter = nullptr;
    QWidget* TabShStackScan = nullptr;
    QWidget* TabShDefaultFields = nullptr;
    QWidget* TabShMacros = nullptr;

    QLineEdit* EditName = nullptr;
    QComboBox* CoBoxImportMode = nullptr;
    QLabel* LabelImportModeInfo = nullptr;
    QLabel* LabelImpFileMove = nullptr;
    QComboBox* CoboxImpFileMove = nullptr;
    QLabel* LabelInfoDFEFActive = nullptr;
    QCheckBox* CBShowDialog = nullptr;
    QLabel* LabelDialogCaption = nullptr;
    QLineEdit* EditDialogCaption = nullptr;
    QLabel* LabelHelpContext = nullptr;
    QLineEdit* EditHelpContext = nullptr;
    QToolButton* BtnHelpContext = nullptr;
    QMenu* PopupMenuHelpContext = nullptr;
    QCheckBox* CBOnlyNewFiles = nullptr;

    QComboBox* CoboxDirectoryType = nullptr;
    QWidget* PanelShellTree = nullptr;
    QTreeView* ShellTree = nullptr;
    QWidget* PanelDirectoryMacro = nullptr;
    QPlainTextEdit* MemoDirectoryMacro = nullptr;
    QPushButton* BtnHelpMacroPath = nullptr;
    QPushButton* BtnMacroEditor = nullptr;

    QComboBox* CoBoxImpComputer = nullptr;
    QLineEdit* EditImpUsers = nullptr;
    QToolButton* BtnImpUsers = nullptr;
    QComboBox* CoBoxImpArchiveName = nullptr;
    QCheckBox* CBOnlyOwnerFiles = nullptr;

    QComboBox* CoboxFiltermode = nullptr;
    QPlainTextEdit* MemoFilter = nullptr;
    QToolButton* BtnHelpDwFilter = nullptr;

    TFrameOptStackScan* FrameOptStackScan = nullptr;
    TFrameOptDefaultFields* FrameOptDefaultFields = nullptr;

    QComboBox* CoboxMacroBeforeAppend = nullptr;
    QLineEdit* EditMacroAfterAppend = nullptr;
    QComboBox* CoboxMacroBeforePost = nullptr;
    QComboBox* CoboxMacroAfterPost = nullptr;
    QLineEdit* EditMacroAfterPost = nullptr; // in place of the list for the e-mail profile
    QLabel* LabelMacroAfterPost = nullptr;
    QPushButton* BtnHelpMacro = nullptr;

    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setCaptions();
    void loadValues(const TImpDirValues& values);
    TImportMode currentMode() const;
    void newFolderModel();

    TImportProfiles& m_profiles;
    TArchiveDB* m_archive;
    TImportProfile* FImpDirSetting = nullptr;
    std::unique_ptr<TImportProfile> m_newProfile; // a new profile, until OK hands it to the list
    TSelectedPaths FSelectedPaths;
    TImpDirFolderModel* m_folderModel = nullptr;
    bool FIsAnStandardItem = false;
    bool FIsShowing = true;
    bool FFirstShow = true;
    bool m_loaded = false;
    bool m_treeShown = false;
    bool m_clickToggled = false;
    QString FOldName;
};

} // namespace zv
