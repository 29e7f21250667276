#pragma once

// The document properties dialog ("Dokumenteigenschaften"): the one dialog in which the index
// fields of a document are entered or changed. One instance lives for the whole run and is
// shown modally again and again; every showing sets itself up from DBEditMode and the other
// public fields that the caller sets beforehand:
//
//   bind DBEditDataSource to the record (in edit or insert state), set DBEditMode and, for
//   imports, ImportSource, ImportSourceFile, ImportSetting and the file operation; ShowModal;
//   read the modal result; post or cancel; unbind the data source.
//
// The dialog never stores the record itself (but in the scan and replacement modes, through
// their extensions): it checks the values and answers with a modal result. Its frame is here;
// the field editors' rules, the File tab, imports, scanning, search and replacement and the
// information tabs are extensions it calls (form_db_edit_extensions.h). What it needs of the
// main window it asks through form_db_edit_main_window.h.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "database/dataaccess/data_source.h"
#include "forms/form_db_edit_modes.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/ui/form_settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TCustomImportSetting;
class TFrameZePreview;
class TImporterAccess;
class TLayoutPanel;
struct TDBEditCheckContext;
struct TZeFont;

ZV_RESTEXT(rsDBEditCaption, "Dokumenteigenschaften");
ZV_RESTEXT(rsDBEditReadOnlyHint,
           "Hinweis: Sie haben <a href=\"helpcontext:16901\">keine Berechtigung</a>, dieses Dokument zu bearbeiten.");
ZV_RESTEXT(rsDBEditCaptionEditing, "Bearbeite Datensatz %s");
ZV_RESTEXT(rsDBEditCaptionViewing, "[Ansicht Datensatz %s]");
ZV_RESTEXT(rsDBEditContinue, "Möchten Sie fortfahren?");

// The databases the dialog works on; none owned, each may be missing.
struct TFormDBEditDatabases {
    TArchiveDB* archive = nullptr;
    TApplDatabase* applDB = nullptr;
    TDataSource* contactLookup = nullptr;  // the contact list that the panels' lookups show
};

// The dialog's own state, which its extensions read and set.
struct TFormDBEditState {
    // The versions, protocol and to-do tabs are read again when next shown; set at every showing.
    bool FMustUpdateDocVers = false;
    bool FMustUpdatePrtcl = false;
    bool FMustUpdateTodo = false;
    // The document camera sizes the form on its next showing.
    bool FMustInitSceyeSize = false;
    // A document number was generated in this showing.
    bool FDocNumberIsCreated = false;
    // "field name=text" of every field, taken at the end of showing.
    QStringList FImpAllModifiedFields;
    // The document-number editor that carries the number menu (not owned), and the menu (owned
    // here alone: it gets no Qt parent that could go before the dialog).
    QWidget* FNumberEdit = nullptr;
    std::unique_ptr<QMenu> PopupCreateDocNumber;
    // The help topic of the mode; negative: FHelpContextFile is opened instead.
    qint32 FHelpContext = 0;
    QString FHelpContextFile;
    bool FFirstShow = true;
    // The designed size, the size after the layout was loaded, the document camera's size.
    TStoredFormSize FOriFormSize;
    TStoredFormSize FNormalFormSize;
    TStoredFormSize FSceyeFormSize;
    qint32 FPanelMainOriHeight = 0;
    // The caption of the mode.
    QString FFormCaption;
    // The last scan image format and the document type of the last scan.
    QString FLastImageFormat;
    QString FLastScanAppl;
    bool FAccessRightsSetByUserOrDefaultfield = false;
    // The preview frame is initialised on the first showing of its tab.
    bool FFramePreviewMustInit = true;
    // The document camera's frame, made on first use (owned by the dialog as its child).
    QWidget* FFrameSceye = nullptr;
};

class TFormDBEdit : public QDialog {
    Q_OBJECT
public:
    // Creates the form: its controls and captions, the panels' handlers, the history data
    // source on the archive's history query, the version grid's stored layout.
    explicit TFormDBEdit(const TFormDBEditDatabases& databases, QWidget* owner = nullptr);
    // Saves the form settings and the grid layouts and finalises the frames.
    ~TFormDBEdit() override;

    const TFormDBEditDatabases& Databases() const { return m_databases; }

    // ---- what callers set before showing

    TDBEditMode DBEditMode = demEdit;
    // The import queue the dialog counts and hands the changed fields to; the program's one
    // after creation.
    TImporterAccess* pImporter = nullptr;
    TImpSource ImportSource = ipsNone;
    QString ImportSourceFile;
    // The import or scan profile of the import (not owned); cleared when the dialog closes.
    TCustomImportSetting* ImportSetting = nullptr;
    // The panel to design in the layout-design mode.
    TLayoutPanel* LayoutDesignerPanel = nullptr;
    // Set when the user chose to ignore required fields in an import-path run.
    bool ImportPathIgnorePflichtfeld = false;
    // The preview shows the selected version's file.
    bool PreviewDocVersion = false;

    // The file operation of an import, kept as the check of the three items of the file-name
    // menu. Reading raises EZeError "TFormDBEdit.GetImpFileOperation, FileOperation not
    // set" while none is checked; writing a value outside the three raises "TFormDBEdit.
    // SetImpFileOperation, unknown FileOperation".
    TImpFileOperation GetImpFileOperation() const;
    void SetImpFileOperation(TImpFileOperation operation);

    // The record the dialog edits; callers bind it.
    TDataSource DBEditDataSource;
    // The archive's history query.
    TDataSource DataSourceHistory;

    TFormDBEditState State;

    // ---- field values

    // The text of the field of the bound dataset; empty without one.
    QString GetEditFieldValue(const QString& fieldName) const;
    // With a bound dataset the field takes the text only when it differs (no change event, no
    // edit state for an equal value); without one every editor of the dialog bound to the field
    // shows it. Errors of the field pass on.
    void SetEditFieldValue(const QString& fieldName, const QString& value);

    // ---- showing and the result

    // Shows the dialog modally and returns its modal result: mrOk (1), mrAll (12, "A&lle OK"
    // of an import), mrNo (7, "&Verwerfen") or mrCancel (2, "&Abbrechen" or the window closed).
    int ShowModal();
    // The result of the last closing; 0 while none.
    int ModalResult() const { return result(); }
    // Closes with the result when the close query allows it; false when it refused.
    bool CloseWithResult(int modalResult);
    // The control with the focus hands its value to its field (its exit notification), as
    // before OK.
    void commitActiveControl();

    // ---- layout (the main window calls these when an archive opens, the layout changes or
    //      the archive closes)

    // Builds the three panels from the layout file and reads the dialog's scan settings.
    // Errors of a panel's layout pass on.
    void LoadLayout(const QString& layoutFileName);
    // Writes the scan settings and removes the panels' controls.
    void DestroyLayout();
    // The main panel and the form back to their designed sizes.
    void ResetFormSize();

    // ---- form settings, for the panels and the settings code

    TStoredFormSize StoreFormSize() const;
    bool FormIsResized(const TStoredFormSize& compareWith) const;
    void RestoreFormSize(const TStoredFormSize& size);
    int BtnIconSize() const;
    void SetGroupheader(TZeFont& font) const;
    void DoOnCreate();
    void DoOnFirstShow();
    QString SaveUserSettings();

    // ---- the steps of a showing and of OK (the extensions and tests reach them)

    // Everything a showing sets up, in order; run when the dialog is shown.
    void FormShow();
    // The buttons, caption, help and tabs of DBEditMode.
    void SetupForMode();
    // ActOK by the mode and the user's rights; the read-only hint follows.
    void UpdateOkEnabled();
    void UpdateCaption();
    // Hides the hidden buttons, then shows the shown ones from the left; help at the right.
    void ArrangeButtons(TDBEditButtons shown, TDBEditButtons hidden);
    // The checks before a record is accepted (shown to the user when they fail).
    bool ValidateFields();
    bool CheckDocType();
    // The preview of the record's file (or of the version or import file) on the Preview tab.
    void TabShPreviewShow(bool causedByFileNameEdit = false);
    // The document-type list is to be filtered again (the page list offers other formats).
    void ImageFrameUpdateDocumentTypes();

    // ---- components

    TLayoutPanel* LayoutPanelMainFields = nullptr;
    QComboBox* CoboxApplName = nullptr;
    QWidget* SplitterLayoutPanels = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabShFile = nullptr;
    QWidget* TabShScan = nullptr;
    QWidget* TabShPreview = nullptr;
    QWidget* TabShDrawing = nullptr;
    QWidget* TabShCombine = nullptr;
    QWidget* TabShDocVers = nullptr;
    QWidget* TabShToDo = nullptr;
    QWidget* TabShNote = nullptr;
    QWidget* TabShProtocol = nullptr;
    QWidget* TabShOther = nullptr;
    TLayoutPanel* LayoutPanelDrawing = nullptr;
    TLayoutPanel* LayoutPanelOther = nullptr;

    QFrame* PanelButtons = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnImportNo = nullptr;
    QPushButton* BtnImportAll = nullptr;
    QPushButton* BtnImpCancelAll = nullptr;
    QPushButton* BtnClearEdits = nullptr;
    QPushButton* BtnMakeSQL = nullptr;
    QPushButton* BtnHelp = nullptr;
    QFrame* PanelHighlightColor = nullptr;

    // File tab
    QLabel* FieldCaptionFileName = nullptr;
    QLineEdit* EditFileName = nullptr;
    QLineEdit* EditZEText = nullptr;
    // The search button (action ActFileSearchBtn) and the file's attribute boxes.
    QToolButton* BtnFileDlg = nullptr;
    QCheckBox* CBReadOnly = nullptr;
    QCheckBox* CBCompressed = nullptr;
    QLabel* FieldCaptionTemplate = nullptr;
    QComboBox* CoboxTemplate = nullptr;
    QToolButton* BtnTemplateMenu = nullptr;
    QLabel* LabelImageFormat = nullptr;
    QComboBox* CoBoxImageFormat = nullptr;
    // The access rights of the document (field "accessrights"), its label and warning picture.
    QComboBox* DBCoBoxAccess = nullptr;
    QLabel* LabelAccess = nullptr;
    QLabel* ImageWarningAccessRights = nullptr;
    QLabel* LabelFileImport = nullptr;
    QLabel* LinkLabelRetentionInfo = nullptr;
    QLabel* LinkLabelReadOnly = nullptr;
    // The import file's system context menu (action ActImportSystemPopup).
    QToolButton* BtnImpSystemPopup = nullptr;

    // Preview, notes, protocol, versions and to-dos
    QWidget* PanelPreview = nullptr;
    TFrameZePreview* FrameZePreview = nullptr;
    QPlainTextEdit* MemoNote = nullptr;
    QWidget* PanelLastRemark = nullptr;
    QLabel* FieldCaptionLastRemark = nullptr;
    QLineEdit* DBEditLastRemark = nullptr;
    QTableView* cxDBGridDocPrtcl = nullptr;
    QTableView* cxDBGridDocVers = nullptr;
    QTableView* cxDBGridToDo = nullptr;

    // Actions: every one raises the script event "OnExecuteAction" before its handler runs.
    QAction* ActOK = nullptr;
    QAction* ActCancel = nullptr;
    QAction* ActHelp = nullptr;
    QAction* ActFileOpenDlg = nullptr;
    QAction* ActFileSearchBtn = nullptr;
    // "Automatisch": the file name the archive gives.
    QAction* ActFileSetToAuto = nullptr;
    QAction* ActFileProperties = nullptr;
    QAction* ActImportSystemPopup = nullptr;
    QAction* ActCoboxApplCopy = nullptr;
    QAction* ActTemplateEdit = nullptr;
    // The list of waiting import files ("Import-Dateiliste", context menu of "A&lle OK").
    QAction* ActImportShowFileList = nullptr;
    // "Alle zeigen": the document-type list unfiltered (a check item).
    QAction* ActCoboxApplShowAll = nullptr;
    // The document-type box menu ("&Kopieren", "&Löschen", "Alle zeigen").
    QAction* ActClearCoBoxDocType = nullptr;
    QMenu* PopupCoboxAppl = nullptr;
    // The template menu (its help item is MTemplateHelp) and the button that opens it.
    QAction* ActTemplateMenu = nullptr;
    QAction* ActTemplateClear = nullptr;
    QAction* ActTemplateNew = nullptr;
    QAction* ActTemplateOpen = nullptr;
    QAction* ActTemplateOther = nullptr;
    QMenu* PopupMenuTemplate = nullptr;
    // The Scan tab's host of the scanner or camera frame (the page list lies beside it).
    QWidget* PanelScanFrames = nullptr;
    // Menus and their items
    QAction* MTemplateHelp = nullptr;
    QAction* PopupImpFileHelp = nullptr;
    QAction* PopupMenuDocVersHelp = nullptr;
    // The file-name menu of the search button: "Automatisch", "Durchsuchen...", the submenu
    // "Dateioperation", the file properties.
    QMenu* PopupDocFilename = nullptr;
    QMenu* PopupDocFilenameImpFileOp = nullptr;
    QAction* PopupImpFileCopy = nullptr;
    QAction* PopupImpFileMove = nullptr;
    QAction* PopupImpFileLeave = nullptr;
    QMenu* PopupMenuImportInfo = nullptr;
    QMenu* PopupMenuLayoutPanels = nullptr;
    QAction* PopupPanelChoiceLists = nullptr;

    // The button of a button kind.
    QPushButton* Button(TDBEditButton button) const;
    // The tab sheet of a tab kind.
    QWidget* Tab(TDBEditTab tab) const;
    bool TabVisible(TDBEditTab tab) const;
    bool TabEnabled(TDBEditTab tab) const;

public slots:
    void done(int modalResult) override;
    void accept() override;
    // Esc: the visible cancel button ("&Abbrechen", else "&Verwerfen") closes with its result.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Private;

    // Creation, in order.
    void createControls();
    void createActions();
    void connectPanelEvents(TLayoutPanel& panel);
    void loadCaptions();
    // The version and history grids over the archive's queries; the version grid takes its
    // stored layout when its versions first load.
    void createGridModels();
    void FormCreate();
    // Places the main panel, the splitter, the tabs and the button panel.
    void alignControls();

    // The set-up of a mode beyond its table.
    void setupTabs(TDBEditMode mode);
    void setTabVisible(TDBEditTab tab, bool visible);
    void setTabsEnabled(bool enabled);
    void startLayoutDesign();
    void setupMailMerge();
    void setLookupBoxesEnabled(bool enabled);
    TDBEditTabFacts tabFacts();

    // Actions and tabs.
    void executeAction(QAction* action);
    void ActOKExecute();
    void ActHelpExecute();
    void tabChanged(int index);
    void runTabShow(QWidget* tab);
    // The modal result OK closes with after the mode's checks; mrNone: the dialog stays open.
    int okResultForMode();
    // What the checks look at: the record, the databases, the mode and the import source.
    TDBEditCheckContext checkContext();
    // The record passed every check of its mode: completes it (the receipt time of a new
    // record) and answers mrOk.
    int acceptCheckedRecord();

    // Closing and destroying.
    bool FormCloseQuery(int modalResult);
    void FormClose();
    void FormDestroy();

    QString settingsFileName() const;
    QString fieldText(const QString& fieldName) const;

    TFormDBEditDatabases m_databases;
    std::unique_ptr<Private> d;
};

// ---- the program's dialog

// The run's dialog, or null before the program's entry made it (not owned).
TFormDBEdit* FormDBEdit();
// Makes `form` the run's dialog (not owned; null clears it); returns the previous one.
TFormDBEdit* SetFormDBEdit(TFormDBEdit* form);
// Creates the run's dialog on the data module's databases and makes it the run's one; the
// program's entry owns it. The dialog clears the run's pointer when it is destroyed.
std::unique_ptr<TFormDBEdit> CreateFormDBEdit(QWidget* owner = nullptr);

// Asks whether revision-relevant data of an audit-proof archive shall be changed ("GoBD-Modus",
// Yes, No and Help, default No), the details (when not empty) on a line of their own before the
// question; true only for Yes.
bool ConfirmRevisionFieldChange(QWidget* owner, const QString& details = {});

// The tab the next showing starts on (an index into the page control), set by the macro
// command "docedittabidx"; -1: none.
int DocEditTabIndex();
void SetDocEditTabIndex(int index);

}  // namespace zv
