#pragma once

// The options dialog: a tree of pages on the left with the search box below it, one page at a
// time on the right, and OK, Cancel and Apply. The pages' controls carry the object names of the
// option table, so that the dialog's model (option_model.h) and the widgets are copied into each
// other by name; loading, checking and saving are the model's routines.
//
// Thread rule: main thread only.

#include <array>
#include <functional>
#include <memory>

#include <QDialog>

#include "database/dmodul_services.h"
#include "foundation/ixa_types.h"
#include "options/dir_watch_rules.h"
#include "options/option_model.h"
#include "options/options_pages.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class TConfiguration;
class TFormSecureFileAccess;
class TImportProfiles;

class TFormOptions : public QDialog {
    Q_OBJECT

public:
    // The objects the dialog loads from and saves to (null members: the run's own; the form
    // fills in its page handlers, the main-window hooks and itself as the owner).
    explicit TFormOptions(QWidget* owner = nullptr, const TOptionContext& context = {});
    ~TFormOptions() override;

    // ---- the dialog's state besides the model
    bool FFirstShow = true;
    bool FAllowPageChange = true;
    int FPageIndexToOpen = -1;
    int FImporterListsCount = -1;

    TOptionModel& Model() { return m_model; }
    const TOptionContext& Context() const { return m_context; }

    // ---- frame
    QWidget* PanelLeft = nullptr;
    QTreeWidget* TreeViewOpt = nullptr;
    QLineEdit* EditSearch = nullptr;
    QStackedWidget* PageControlOpt = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnApply = nullptr;
    // The pages in the order of the page table; the four families hold a sub-page control.
    std::array<QWidget*, kOptionsPageCount> Pages{};
    // The open dialogs of the three default databases (filter, title, default extension).
    TOpenFileDialogRequest OpenDialogApplDB;
    TOpenFileDialogRequest OpenDialogDocDB;
    TOpenFileDialogRequest OpenDialogContactDB;
    // What a page runs when it is shown (the pages install their own).
    std::array<std::function<void()>, kOptionsPageCount> PageOnShow;

    // Shows a top-level page through the tree, so that the administrator gate applies.
    void SelectPage(int index);
    // The index of the page shown now.
    int ActivePageIndex() const;
    // The tree node of a page (null for the page without node).
    QTreeWidgetItem* PageNode(int index) const;
    // The sub-page control of a page (null when it has none).
    QTabWidget* SubPageControl(int index) const;

    // Whether no document waits in the importer; counted once per showing.
    bool ImportListsEmpty();
    // Fills one column of a grid with the section names of an INI file, in file order.
    static void LoadIniSectionsToGrid(QTableWidget* view, int column, const QString& iniFileName);

    // Copies the model into the widgets (values, items, visible and enabled states) and back.
    void ModelToControls();
    void ControlsToModel();

    // ---- view, grid, optimisation and database pages (form_options_general.cpp)
    // Previews the auto-expansion setting on the dialog's own page tree.
    void CBTreeAutoExpandClick();
    // The grid page shown: column filtering only while all records are loaded.
    void TabSh1bGridsShow();
    // The save button only in the global layout mode; the mode's hint under German texts.
    void CoboxStoreGridModeChange();
    // Stores the main window's grid and scheduler layouts into the global layout at once.
    void BtnStoreGridInLayoutClick();
    void CBShowRecordCountClick();
    // Without preselected projects the query of all projects is allowed (and cannot be barred).
    void CBOptimPrjPreselectClick();
    // The terminal-server mode may change only in administrator mode: outside it the user may
    // log in, and without the login the box returns to its stored state.
    void CBTerminalServerModeClick();
    // The folder button of the common files folder.
    void EditComFilesPropertiesButtonClick();
    // The common files folder edited: the default-database button shows.
    void EditComFilesPropertiesChange();
    // Proposes the default databases in the common files folder's "Archive" subfolder.
    void BtnSetDefaultDBsClick();
    // The file buttons of the three default databases.
    void EditApplDatabasePropertiesButtonClick();
    void EditDocDatabasePropertiesButtonClick();
    void EditContactDatabasePropertiesButtonClick();

    // ---- document, archiving, audit and retention pages (form_options_document.cpp)
    // The file-name templates of the syntax edits' buttons: the items' data are their tags.
    QMenu* PopupAutoFileName = nullptr;
    QCheckBox* CBDocpathCreateSubDirs = nullptr;

    // The folder buttons of the document folder edits: the active sub-page decides the edit.
    void EditDocumentPathPropertiesButtonClick();
    // The general document folder changed: the project box follows it.
    void EditDocumentPathPropertiesChange();
    // The project box clicked: the project sub-path added to or removed from the folder.
    void CBDocpathCreateSubDirsClick();
    // The button of a file-name syntax edit: the template menu at the mouse cursor.
    void EditFileNameSyntaxPropertiesButtonClick(const QString& editName);
    // A template item of the menu: its template replaces the text of the edit that opened it.
    void PopupAutoFileNameClick(int itemTag);
    // The file-name boxes: the existing-files box applies only while changes are not allowed.
    void CBAllowEditFileNameClick();
    void CBAllowEditFileName_ArchiveClick();
    // The archive folder applies only when the files are copied or moved there.
    void RGArchFileOperationClick();
    void RGArchFileOperation_ArchiveClick();
    // The folder buttons of the archive folder edits.
    void EditArchFilePathPropertiesButtonClick();
    // The archive sub-page of the document page shown: the RDX WORM button by the archive's mode.
    void TabSh4DocumentArchiveShow();
    // Switches RDX WORM retention on or off at once after the question; raises "nicht möglich"
    // in audit-proof mode and without an archive.
    void Btn4ArchiveOptEnableRetentionClick();
    // The audit page shown: the activation button and the state text by the archive's mode.
    void TabSh4AuditShow();
    // Switches the archive into audit-proof mode at once; raises "nicht möglich" without an
    // archive, and passes on what the archive raises.
    void Btn4aAuditActivateClick();
    // The retention box clicked: the administrator gate, then the time-server test when ticked.
    void CBRetentionPeriodClick();

    // ---- full-text index page (form_options_fulltext.cpp)
    // The mode changed: the warning about "OnFtiReadFile" when a content mode is left (not
    // while loading), the engine label and the controls enabled by mode and engine.
    void CoBoxFtiCreateModeChange();
    // Edits the word list's ".txt" copy; a saved copy stores the page's settings and rewrites
    // the list file from it.
    void BtnStopWordsClick();
    // Edits the indexed file types; a changed list is stored and saved at once.
    void BtnFileExtClick();
    // Rebuilds the open archive's index (asking first when it holds documents) and tells how
    // the engine goes on.
    void BtnRewriteFullTextIndexClick();
    // Sets up SQL Server's full-text index for the open archive and tells what to do next.
    void BtnSqlServerFullTextIndexClick();
    // Rewrites the word list file from its copy; errors are shown; the configuration's word
    // list is reloaded in every case.
    void CleanUpStopWordList();

    // ---- option search (form_options_search.cpp)
    // The option search of the box under the tree (Enter or the box's button).
    void SearchOptions(const QString& text);

    // ---- security page and protected commands (form_options_security.cpp)
    // The command lists of the general and the archive sub-page: category groups holding one row
    // per command (column 0 its caption, with the command's name as the row's data; column 1 its
    // visibility in display form).
    QTreeWidget* tvActions = nullptr;
    QTreeWidget* tvActions_Archive = nullptr;
    QAction* ActSecureCmdInfo = nullptr;
    QAction* ActSecureCmdEdit = nullptr;
    QAction* ActSecureVisibleCopy = nullptr;
    QAction* ActSecureVisiblePaste = nullptr;
    QMenu* PopupTreeListAction = nullptr;
    // The list of the sub-page shown last and the model list it belongs to.
    QTreeWidget* FtvaCurrView = nullptr;
    QString FtvatProtectedActions;

    void BtnPasswordClick();
    // Opens the error log; the button stays enabled while the log file exists.
    void BtnOpenErrorLogClick();
    // Points the current view at the list of the sub-page (0 general, 1 archive); any other
    // sub-page raises an internal error.
    void tvActions_SetActiveVariables(int subPage);
    // A sub-page shown: the current view set, its list filled from the bar items when empty.
    void TabSh10bActions_SubTabShow(int subPage);
    // The main window's command of the focused row; null on a category row or without one.
    TZeAction* GetFocusedAction() const;
    void ActSecureCmdSelectedUpdate();
    void ActSecureCmdInfoExecute();
    void EditFocusedVisibility();
    void ActSecureVisibleCopyExecute();
    void ActSecureVisiblePasteUpdate();
    void ActSecureVisiblePasteExecute();
    void MTreeListActExpandClick();
    void MTreeListActCollapseClick();
    // The guards against the administrator locking himself out, on the focused row.
    void CheckAdminLockout();
    // Writes the edited lists into the model's lists as name=token lines.
    void StoreProtectedActions();

    // ---- file access, file type, autostart and update pages (form_options_files.cpp)
    QListWidget* ListBoxFileAccess = nullptr;
    QListWidget* ListBoxFileAccess_Archive = nullptr;
    // The list of the sub-page shown last; the file-security copy's source follows it.
    QListWidget* FCurrlistBoxFileAccess = nullptr;
    QAction* ActFileAccessNew = nullptr;
    QAction* ActFileAccessEdit = nullptr;
    QAction* ActFileAccessDel = nullptr;
    QAction* ActFileAccessUsageInfo = nullptr;
    QAction* ActFileAccessCopyGlobalArchive = nullptr;
    QAction* ActRegisterOMP = nullptr;
    QAction* ActAutoStartActive = nullptr;
    QAction* ActAutoStartDeactive = nullptr;

    // A sub-page of the file access page shown: its list and its source become current;
    // another sender raises "Interner Fehler.".
    void TabSh10dFileSecure_SubTabShow(QWidget* sender);
    // New (isNew) or edit the selected definition of the current list in the definition editor.
    void EditAccessDefinition(bool isNew);
    // Deletes the selected definition after the question (and the usage warning when in use).
    void ActFileAccessDelExecute();
    void ActFileAccessUsageInfoExecute();
    // Where the definition is used: true when it is; `report` the text telling where.
    bool GetAccessDefinitionUsage(const QString& name, QString& report);
    // Replaces the archive's definitions by copies of the general ones after the question.
    void ActFileAccessCopyGlobalArchiveExecute();
    // The enabled states of the list operations.
    void ActFileAccessUpdate();
    // The definition editor, made on first use.
    TFormSecureFileAccess* FormSecureFileAccess();
    void ActRegisterOMPExecute();
    // Switches the program's autostart on or off and tells so.
    void ActAutoStartExecute(bool activate);
    // Only the action that changes the current autostart state is enabled.
    void ActAutoStartUpdate();
    void UpdateEnabledControls();
    void UpdLanCreateINFClick();

    // ---- OCR page (form_options_ocr.cpp)
    QAction* ActOcrTest = nullptr;
    QPushButton* BtnOcrTest = nullptr;
    TOpenFileDialogRequest OpenDlgOcrFileName;
    // Shows the controls of the chosen software; with askQuestions also the set-up messages a
    // user's choice calls for.
    void UpdateOcrControls(bool askQuestions);
    void CoboxOcrSoftwareChange();
    void CBOcrIndirectModeClick();
    void CBOcrAttachmentsClick();
    void CoboxOcrValidFormatsPropertiesCloseUp();
    // The buttons of the program, macro and hot-folder edits.
    void EditOcrFileNameButtonClick();
    void BtnOcrMacroClick();
    void BtnOcrAzureOptClick();
    void ActOcrTestUpdate();
    void ActOcrTestExecute();
    void SetupOcrOpenDialog(TOcrSoftware kind);

    // ---- scanner pages: overview, scan profiles, page formats, ScanSnap (form_options_scanner.cpp)
    QTableWidget* tvScanProfile = nullptr;  // one column: the profile's name
    QAction* ActScanProfileNew = nullptr;
    QAction* ActScanProfileEdit = nullptr;
    QAction* ActScanProfileDuplicate = nullptr;
    QAction* ActScanProfileDelete = nullptr;
    QTableWidget* tvPageFormat = nullptr;  // one column: the format's caption
    QAction* ActPaperNew = nullptr;
    QAction* ActPaperEdit = nullptr;
    QAction* ActPaperDuplicate = nullptr;
    QAction* ActPaperDelete = nullptr;
    QPushButton* BtnDocScanSetup = nullptr;

    // A link of the overview: selects the page named by the link; an unknown name does nothing.
    void LinkLabelScannerLinkClick(const QString& link);
    // The profile page shown: the grid filled from scan.ini when it is empty.
    void TabSh7aScanprofileShow();
    // New (isNew) or edit the focused profile in the scan profile editor.
    void ActScanProfileEditExecute(bool isNew);
    // Copies the focused profile in scan.ini (without its shortcut) after the copy question.
    void ActScanProfileDuplicateExecute();
    // Erases the focused profile from scan.ini at once after the delete question.
    void ActScanProfileDeleteExecute();
    void ActScanProfileSelectedUpdate();
    // Re-reads pagesize.ini into the program's page formats and lists their captions.
    void FillPageFormatList();
    void TabSh7bPageFormatsShow();
    // New (isNew) or edit the focused format in the page format editor.
    void ActPaperEditExecute(bool isNew);
    void ActPaperDuplicateExecute();
    void ActPaperDeleteExecute();
    void ActPaperSelectedUpdate();
    void TabSh7dScanSnapShow();
    // The ScanSnap button's profiles: usable only with ScanSnap and this computer's ScanSnap
    // configuration file.
    void FillScanSnapProfileList();
    void CoboxScanSnapActiveProfileChange();
    // Registers the program with ScanSnap Manager, or tells that the driver is not installed.
    void BtnDocScanSetupClick();

    // ---- import pages: general import, import profiles, e-mail and fax (form_options_import.cpp)
    QTableWidget* tvImpDirSettings = nullptr;  // one column: the profile's name
    QAction* ActImpDirsNew = nullptr;
    QAction* ActImpDirsEdit = nullptr;
    QAction* ActImpDirsDel = nullptr;
    QAction* ActImpDirsDuplicate = nullptr;
    QPushButton* BtnEMailImportSettings = nullptr;
    QWidget* DnDImpSettingTest = nullptr;
    TOpenFileDialogRequest OpenDlgSoundFile;

    // Every action of the dialog runs through here first: true when an event script vetoed it.
    bool ActionListOptExecute(QAction* action);
    void CoBoxFaxImportChange();
    bool CheckFaxImportSettings();
    void EditImpSoundFilePropertiesChange();
    // 0: choose the sound file, 1: play it.
    void EditImpSoundFilePropertiesButtonClick(int button);
    void FillImportProfileList(const QString& focusName = {});
    void TabSh8aDirectoriesShow();
    // New (isNew) or edit the focused profile in the profile editor.
    void ActImpDirsEditExecute(bool isNew);
    void ActImpDirsDuplicateExecute();
    void ActImpDirsDelExecute();
    void ActImpDirsSelectedUpdate();
    void DnDImpSettingTestSetDataTarget(const QStringList& fileNames);
    void BtnEMailImportSettingsClick();
    void TabSh8eFaxShow();
    void EditFaxImpFileMaskPropertiesButtonClick();

    // ---- directory watch pages (form_options_dir_watch.cpp)
    // Enables the watch page's controls by the watch box and the folder choice; the tree is to
    // be rebuilt.
    void DirWatchEnableControls();
    // Cleans the working list of watched folders against the configured watched folder.
    void CleanDirWatchList();
    // Rebuilds the folder tree for the folder in EditDWPath and opens its root.
    void FillWatchedPathTree();
    // The watch page shown: editable only while the importer holds no documents.
    void TabSh9DirWatchShow();
    // The subfolders page shown: the tree, rebuilt when marked for it, or no tree.
    void TabSh9aDirWatchNTShow();
    // The folder text changed: the tree is to be rebuilt.
    void EditDWPathChange();
    // The folder button beside EditDWPath: lets the user choose the watched folder.
    void EditDWPathPropertiesButtonClick();
    // The subfolder box clicked: the tree built or hidden.
    void CBWatchSubtreesClick();
    // Whether the folder tree is in use (watching another existing folder with its subfolders).
    bool UseWatchedPathTree() const;
    // The folder tree's nodes and rules.
    TWatchedPathTree& WatchedPathTree() { return *m_watchedPathTree; }

    // The archive overrides' check boxes: the archive sub-page's values and the link to them on
    // the general sub-page show while the box is ticked.
    void CBActive_TabSh4DocumentArchiveClick();
    void CBActive_TabSh4aDocArchArchiveClick();
    void CBActive_TabSh10bActionsArchiveClick();
    void CBActive_TabSh10dFileSecureArchiveClick();

    // OK and Apply: stores and saves; OK closes unless a check refused an entry.
    void BtnOKClick(bool closeAfter);
    // A help button: opens the help topic of its help context.
    static void BtnHelpTagClick(const QObject* sender);
    // A click on a help link of a label ("helpcontext:<n>" or an address).
    static void LinkLabelLinkClick(const QString& link);
    // Sets the sub-page control holding the link's page to its archive sub-page.
    void LinkLabelArchiveOptionLinkClick(QWidget* linkLabel);

    // ---- the form's own steps
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();

    // The administrator password change of the security page and the set-up wizard.
    static void ChangeAdminPassword(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void done(int result) override;

private:
    void SetupOptionsCaptions();
    // The RDX WORM state text of the document page's archive sub-page, by the archive's mode now.
    void SetupRdxWormStateCaption();
    void SetupFirstShow();
    void buildPages();
    bool TreeViewOptChanging(int newIndex);
    void showPage(int index);
    void selectRefusal(const TOptionRefusal& where);
    void connectControls();
    void controlEdited(const QString& name);
    void applyControlStates();
    void setupShields();
    void showArchiveOverride(int page);

    TOptionModel m_model;
    TOptionContext m_context;
    bool m_closedWithOk = false;
    bool m_copying = false;
    bool m_importSuspended = false;

    // view, grid, optimisation and database pages
    void buildGeneralPages();
    static bool isGeneralPageControl(const QString& name);
    void generalControlEdited(const QString& name);
    // Sets a check box in the model and the widget without a click event.
    void setGeneralCheck(const QString& name, bool checked);
    // Puts a text into an edit and the model and marks it modified.
    void setModifiedEditText(const QString& name, const QString& text);
    void chooseDefaultDatabase(const QString& editName, const TOpenFileDialogRequest& dialog);
    bool m_terminalServerClickDetached = false;

    // document, archiving, audit and retention pages
    void buildDocumentPages();
    // After loading: the states the pages' handlers keep, from the loaded values.
    void documentPagesLoaded();
    // Runs the handler of an edited control of these pages; false for other controls.
    bool documentControlEdited(const QString& name);
    void chooseFolder(const QString& pageControl, const QString& generalEdit, const QString& archiveEdit);
    void setEditText(const QString& edit, const QString& text);
    void enableExistingFileBox(const QString& allowEditBox, const QString& existingFileBox);
    void allowEditFileNameClicked(const QString& allowEditBox, const QString& existingFileBox);
    void enableArchFolder(const QString& group, const QString& edit);
    int m_popupAutoFileNameTag = 1;

    // full-text index page
    void buildFullTextPage();
    TConfiguration& config() const;

    // option search
    // Brings the pages and sub-pages that hold the hit's target forward and focuses it.
    void jumpToSearchHit(QWidget* target);

    // security page and protected commands
    void buildSecurityPages();
    // The focused command row of the current view (null on a category row or without one).
    QTreeWidgetItem* focusedCommandRow() const;
    // Enables or disables info, edit and copy and the buttons bound to them.
    void enableCommandActions(bool enabled);
    // The focused row's visibility changed: marks its list modified and runs the guards.
    void visibilityChanged(QTreeWidgetItem* row, const QString& visibility);

    // file access, file type, autostart and update pages
    void buildFilePages();
    bool archiveListCurrent() const;
    // Copies a definition list's names and selection into the model.
    void syncFileAccessList(QListWidget* list);
    TFormSecureFileAccess* m_formSecureFileAccess = nullptr;

    // OCR page
    void buildOcrPage();
    void ocrControlEdited(const QString& name);
    QString ocrItemText(TOcrSoftware kind) const;
    void setOcrEditText(const QString& edit, const QString& text);

    // scanner pages
    void buildScannerPages();
    // The focused row's name, empty without one.
    static QString focusedName(const QTableWidget* grid);
    static void focusRow(QTableWidget* grid, int row);

    // directory watch pages
    void setupDirWatchPages();
    std::unique_ptr<TWatchedPathTree> m_watchedPathTree;

    // import pages
    void buildImportPages();
    TImportProfiles* importProfiles() const;
    bool refuseWithUnsavedProfiles();
    void executeAction(QAction* action, const std::function<void()>& execute);
    // A dialog action: its execution goes through executeAction, so that an event script may
    // veto it.
    QAction* newDialogAction(
        const char* name, const QString& text, const QString& hint, const std::function<void()>& execute);
};

// Opens the options dialog: the opening steps of OpenOptionsDialog, then the form modally on
// the page (component name, compared without case; empty or unknown: the remembered page).
// Returns true when the dialog was shown, false when it was refused.
bool ShowOptionsDialog(QWidget* owner, const QString& pageName, bool allowPageChange,
                       TZeAction* action = nullptr);

}  // namespace zv
