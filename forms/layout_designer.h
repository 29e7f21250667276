#pragma once

// The layout designer: a small tool window that edits one layout panel in place. While it shows,
// the panel holds its controls in design form; the user selects one control at a time, moves
// and resizes it with the mouse or the arrow keys, edits its position, size, text, field, macro,
// line shape and one flag per kind in the property box, inserts controls and deletes layout
// controls. OK saves the layout through the panel, Cancel discards.
//
// One designer exists per process (FormLayoutDesigner), created on first use and then hidden
// and shown again; it is freed when the application quits. A caller asks LayoutDesignerActive
// first, sets CurrLayoutPanel and shows the designer without waiting for it.
//
// While it shows, an application event filter acts on the mouse and key events of the design
// surface (the panel and the controls on it) and passes every other event on.
//
// Thread rule: main thread only.

#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace zv {

class TLayoutPanel;

class TFormLayoutDesigner : public QWidget {
    Q_OBJECT
public:
    explicit TFormLayoutDesigner(QWidget* parent = nullptr);
    // Saves the window settings and the grid step.
    ~TFormLayoutDesigner() override;

    // The panel being designed; set by the caller before every showing.
    QPointer<TLayoutPanel> CurrLayoutPanel;
    void SetCurrLayoutPanel(TLayoutPanel* panel) { CurrLayoutPanel = panel; }

    // ---- state

    // 0 while selecting, else the type number of the kind the next click inserts.
    int InsertMode() const;
    // The selected control; null for none.
    QWidget* SelectedControl() const;
    // The grid step in pixels.
    int StepToGrid() const;
    // The text of the status line.
    QString StatusText() const;

    // ---- operations

    // Selects the control (null: none): both the old and the new one are repainted, the delete
    // button follows, the property box shows the new one.
    void SelectControl(QWidget* control);
    // Switches to inserting the kind (0: selecting); inserting clears the selection.
    void SetInsertMode(int typeNo);
    // Shows the selected control in the property box.
    void UpdatePropertyBox();
    // The field names of the panel's dataset, sorted when the options say so.
    void FillFieldList();
    // Inserts a control of the insert kind at a position of the panel's monitor; a picture asks
    // for its file first (cancelled: nothing inserted). Selecting again afterwards, the new
    // control selected. Raises what the panel raises.
    void InsertControlAt(int x, int y);
    // Applies the four coordinate boxes to the selected control.
    void ApplyCoordinates();
    // Applies a pending entry of the focused coordinate box.
    void CommitActiveEdit();
    // Sets the grid step (0 stands for 4).
    void SetStepToGrid(int step);

    // ---- handlers of the window's controls

    // Backup of the layout file, pending entry applied, layout saved, designer closed. A save
    // that fails is shown and the designer stays open.
    void BtnOkClick();
    // Asks "Verwerfen?"; closes without saving unless the answer is No.
    void BtnCancelClick();
    // Deletes the selected layout control; refuses any other with "Nicht möglich".
    void BtnDeleteClick();
    // The step list's text becomes the grid step; a text that is no number is refused, step 4.
    void ComboBoxStepToGridChange();
    // Leaving a coordinate box: a negative or unreadable value beeps and shows the control's
    // values again, any other applies the four boxes.
    void EditCoordinatesExit(QLineEdit* box);
    // The text box: the caption of a label, box or button; a picture's file, loaded when it
    // exists.
    void EditTextChange();
    // The field list, shape list and macro box: a line's shape and type number, a button's
    // macro, an edit's or label's field.
    void EditExChange();
    // The flag box: a label's heading style, a picture's transparency, a button's flat look.
    void CBTransparentClick();
    // The picture dialog on the file in the text box; a chosen file goes into the text box.
    void BtnFileDlgClick();
    // Enables resetting the window size as the panel's owner answers, deleting the main menu's
    // layout when its file exists.
    void PopupOptionsPopup();
    // Shows the names and texts of the panel's controls.
    void BtnDevGetControlNamesClick();

    // ---- the window's controls

    QToolBar* ToolBarInsert = nullptr;
    QToolBar* ToolBarButtons = nullptr;
    QToolBar* ToolBarHelp = nullptr;
    QToolButton* BtnDelete = nullptr;
    QToolButton* BtnOk = nullptr;
    QToolButton* BtnCancel = nullptr;
    QToolButton* BtnOptions = nullptr;
    QToolButton* BtnHelp = nullptr;
    QToolButton* BtnContextHelp = nullptr;
    QToolButton* BtnDevGetControlNames = nullptr;
    QComboBox* ComboBoxStepToGrid = nullptr;

    QGroupBox* PropertyBox = nullptr;
    QLabel* LabelLeft = nullptr;
    QLabel* LabelWidth = nullptr;
    QLabel* LabelTop = nullptr;
    QLabel* LabelHeight = nullptr;
    QLineEdit* EditLeft = nullptr;
    QLineEdit* EditWidth = nullptr;
    QLineEdit* EditTop = nullptr;
    QLineEdit* EditHeight = nullptr;
    QLabel* LabelText = nullptr;
    QLineEdit* EditText = nullptr;
    QToolButton* BtnFileDlg = nullptr;
    QLabel* LabelField = nullptr;
    QComboBox* CBFields = nullptr;
    QLineEdit* EditMacro = nullptr;
    QLabel* LabelShape = nullptr;
    QComboBox* CBShape = nullptr;
    QCheckBox* CBTransparent = nullptr;
    QStatusBar* StatusBar = nullptr;

    QMenu* PopupOptions = nullptr;
    QAction* MPopupOptAutoSize = nullptr;
    QAction* MPopupOptEditAutoSize = nullptr;
    QAction* MPopupOptSortCBFields = nullptr;
    QAction* MPopupOptPanelAutoSize = nullptr;
    QAction* MPopupOptSaveMenu = nullptr;
    QAction* MPopupOptDelMenu = nullptr;
    QAction* MPopupOptResetFormSize = nullptr;
    QAction* MPopupOptHelp = nullptr;

    // The insert button of a type number (0: the select button); null for none.
    QToolButton* InsertButton(int typeNo) const;

    // Showing places the designer beside the panel's owner form; when that form is a dialog the
    // designer stands above it, so that the dialog's modality does not lock it out.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    class AppFilter;
    std::unique_ptr<Private> d;

    void createControls();
    void createOptionsMenu();
    void FormShow();
    void FormClose();
    void closeDesigner();
    void saveSettings();
    void attachToDesignedDialog(bool attach);
    // The application event filter: true when the event is used up.
    bool DesignerAppMessage(QObject* receiver, QEvent* event);
    bool designerKeyDown(QKeyEvent& event);
    void designerMouseMove(QMouseEvent& event, bool& handled);
    void designerButtonDown(QMouseEvent& event, bool& handled);
    void designerButtonUp(QWidget* receiver, QMouseEvent& event, bool& handled);
    bool onDesignSurface(const QWidget* receiver) const;
    // The control under a screen point, searched from the topmost child of the container down,
    // into boxes; null when none holds it. `zone` gets its zone.
    QWidget* ControlAtPoint(QWidget* container, const QPoint& screenPoint, int& zone) const;
    void SetZoneCursor(QWidget* control, int zone);
    void MarkControl(QWidget* control);
    void showCoordinates();
    void clearDesignState();
    void setTrackingOnPanel(bool on);
    void placeBesideOwner();
    QString controlStatus(const QWidget* control) const;
    void ApplyLabelAutoSize(bool on);
    void ApplyEditAutoSize(bool on);
    void optionsDeleteMenu();
    void optionsResetFormSize();
    void loadPicture(QWidget* image, const QString& fileName);
    QString choosePictureFile(const QString& current);
};

// True while the process-wide designer exists and shows.
bool LayoutDesignerActive();

// The layout file name with its extension replaced by ".dxb": the bar layout kept beside it.
QString BarLayoutFileName(const QString& layoutFileName);

// The process-wide designer; null before its first use.
TFormLayoutDesigner* FormLayoutDesigner();

// The process-wide designer, created on its first use; it is freed when the application quits.
TFormLayoutDesigner& CreateFormLayoutDesigner();

// Frees the process-wide designer now (its settings are saved); nothing without one.
void FreeFormLayoutDesigner();

}  // namespace zv
