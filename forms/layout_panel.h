#pragma once

// The field panel of the system: the document and contact search panels, the preview's field
// panel, the panels of the properties and contact dialogs. It builds its controls from its
// section of a layout file, hands every question about fields, pick lists, macros and sizes to
// its owner through events, switches between run mode and design mode for the layout designer,
// writes its section back, remembers the last search values, and reads and writes field values
// by field name for its owner and the scripts.
//
// The file side (settings, the owner's questions on fields and sizes, reading and writing the
// layout file) is TLayoutPanelCore; this class adds the widgets.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "forms/layout_panel_access.h"
#include "forms/layout_panel_core.h"
#include "forms/pick_tree_building.h"

class QKeyEvent;

namespace zv {

class TDataSet;
class TFieldBinding;
class TLayoutDateSearchEditContextMenu;
class TLayoutEditContextMenu;
class TLayoutPanel;
class TSearchValueReader;

// In design mode: the component name of every layout control with its description, which the
// list owns.
class TLayoutControlList {
public:
    int Count() const { return int(m_entries.size()); }
    const QString& Names(int index) const { return m_entries.at(size_t(index)).first; }
    TZeLayControl* Objects(int index) const { return m_entries.at(size_t(index)).second.get(); }
    // The position of the name (without case); -1 when absent.
    int IndexOf(const QString& name) const;
    // The description of the name; null when absent.
    TZeLayControl* Find(const QString& name) const;
    // Adds the name with its description; an entry of the same name (without case) is replaced.
    void Add(const QString& name, std::unique_ptr<TZeLayControl> description);
    // Forgets the name's entry; nothing when absent.
    void Remove(const QString& name);

private:
    std::vector<std::pair<QString, std::unique_ptr<TZeLayControl>>> m_entries;
};

// The arguments of a load, kept for the next one (leaving design mode loads again with them).
struct TLayoutLoadArguments {
    QString LayoutPath;    // the folder where pictures are looked for
    QString SearchOR;      // the word that joins several values in search panels
    QString DBFileName;    // the open database's file name
    int DropDownCount = 8;
    bool MultiSelectCB = false;
    bool TerminalServer = false;
};

class TLayoutPanel : public QFrame, public TLayoutPanelCore, public TLayoutPanelAccess {
    Q_OBJECT
public:
    using TLayoutEvent = std::function<void(TLayoutPanel& sender)>;
    using TControlEvent = std::function<void(QObject* sender)>;
    using TKeyDownEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
    using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;
    using TExecuteMacroEvent =
        std::function<void(TLayoutPanel& sender, const QString& macro, QString& text, int& number)>;
    // Fills `items` with the field's pick list, sharing the items of the field model; says
    // whether its items are extended (with display properties) and which images they refer to
    // (a list that outlives the panel, see TSvgImageList).
    using TGetPickListEvent = std::function<void(TLayoutPanel& sender, const QString& fieldName, TPickLines& items,
                                                 bool& extendedItems, const TSvgImageList*& images)>;
    using TSaveMenuEvent = std::function<void(TLayoutPanel& sender, QString& layoutFileName)>;

    // A panel without hints of its own, its two context menus made; the monitor resolution is
    // the screen's until a load.
    explicit TLayoutPanel(QWidget* parent = nullptr);
    ~TLayoutPanel() override;

    // ---- settings the owner gives (beside those of TLayoutPanelCore)

    // The look of read-only editors.
    TColor ReadOnlyColor = clWindow;
    TColor ReadOnlyFontColor = clGrayText;
    // Where search values are remembered: the values file, else the registry key under
    // HKEY_CURRENT_USER.
    QString RegistryPath;
    QString ArchivstatusIniName;
    // Hide the panel when a load leaves it without controls.
    bool UnvisibleIfEmpty = false;

    // Images of the layout buttons and of the context menus; not owned, outlive the panel (see
    // TSvgImageList).
    const TSvgImageList* ButtonImages() const override { return m_buttonImages; }
    void SetButtonImages(const TSvgImageList* images) { m_buttonImages = images; }

    // The panel's colour ("Color" of its section).
    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    // ---- events (besides those of TLayoutPanelCore and TLayoutPanelAccess)

    TLayoutEvent AfterLoadLayout;
    TControlEvent OnDatePickerDropDown;
    TControlEvent OnEditChange;
    TControlEvent OnEditExit;
    // A key that a handler sets to 0 does not reach the control.
    TKeyDownEvent OnEditKeyDown;
    TKeyPressEvent OnEditKeyPress;
    TExecuteMacroEvent OnExecuteMacro;
    TGetPickListEvent OnGetPickList;
    TSaveMenuEvent OnSaveMenu;

    // ---- loading and removing

    // Builds the run-time controls from the panel's section, keeping the arguments for the next
    // load. Raises EZeError "Entwickler: ..." when the panel lacks the data source of its kind
    // or its section, the file error "Die Datei "%s" wurde nicht gefunden." when the layout file
    // does not exist (the controls the panel had stay, AfterLoadLayout is not called), and the
    // error of a control that cannot be made (a button whose image part is no number: the
    // controls made before it stay).
    void LoadLayout(const QString& layoutPath, const QString& searchOR, const QString& dbFileName, int dropDownCount,
                    bool multiSelectCB, bool terminalServer);
    // Remembers the search values (failures swallowed), frees the design list and removes every
    // layout control (a failure beeps); forgets the database file name.
    void DestroyLayout();
    bool LayoutLoaded() const { return m_layoutLoaded; }
    const TLayoutLoadArguments& LastLoad() const { return m_lastLoad; }

    // Applies a line to a component of the owner form: position and size (a label that sizes
    // itself keeps its size) scaled to the monitor, a label made transparent, a picture's (TImage)
    // transparency. Nothing for an empty line or a component that is no control.
    void ApplyLayoutLine(QObject* component, const QString& line);

    // Creates the control of a line under the name and writes the line into the section at
    // once. Returns the control, or null when the line makes none.
    QWidget* InsertNewComponent(const QString& name, const QString& properties);

    // Writes the panel's section from its controls (see TLayoutPanelCore::SaveLayout); controls
    // moved to a negative place come back to 1.
    void SaveLayout();
    // Applies a stored dialog size to the owner form; true when its size changed.
    bool LoadFormProperties();
    // Forgets the stored dialog size and panel height.
    void ResetFormSize();
    // Calls OnSaveMenu with the layout file name; false without a handler.
    bool SaveMenu();

    // ---- field values

    // Empties the search controls: edits and text editors (with keepProject, the edit of the
    // field "project" keeps its text), plain combo boxes (their change handler told), date
    // pickers to today unchecked, check boxes unchecked.
    void ClearEdits(bool keepProject);
    // The first layout control of the field (short hint without case), skipping plain labels
    // with ignoreLabel; null for none.
    QWidget* FindControlByFieldName(const QString& fieldName, bool ignoreLabel) const;
    // The value of the field's control: the date and time of a checked date picker (empty when
    // unchecked), else the text of the first control with a text.
    QString GetEditText(const QString& fieldName) const;
    // Sets the value of the field's controls; a date picker is checked exactly for a value and
    // takes it as date and time. False when no control took it or the value is no date.
    bool SetEditText(const QString& fieldName, const QString& value);
    // Gives the field's combo and tree combo boxes a new pick list.
    void UpdateComboBoxItemLists(const QString& fieldName, const TPickLines& pickList, bool extendedItems);

    // ---- design mode

    bool DesignerActive() const { return m_designerActive; }
    // Destroys the controls; on, makes the placeholders of every line; off, loads the layout
    // again with the last arguments and gives the owner's components their default cursor.
    void SetDesignerActive(bool on);
    // The descriptions of the placeholders; null outside design mode.
    const TLayoutControlList* ControlList() const { return m_controlList.get(); }
    // Changes only in design mode: every layout label, or every single-line editor, takes it.
    void SetLabelAutoSize(bool on);
    void SetEditAutoSize(bool on);
    // A new placeholder at a monitor position, bound to no field; null when the kind makes none.
    QWidget* DesignerInsertNewComponent(int typeNo, int left, int top, const QString& typeName, const QString& text);
    // Removes a layout control in design mode together with its description, so that the next
    // control of its name starts afresh.
    void DesignerDeleteComponent(QWidget* control);
    // Refreshes a placeholder's short hint with its position, text and field.
    void UpdateDesignerShortHint(QWidget* control, const QString& fieldName, const QString& text);
    // Every child's name and saved text, each on a line of its own.
    QString Dev_GetControlNames() const;

    // ---- TLayoutPanelAccess

    bool DesignMode() const override { return m_designerActive; }
    QList<QWidget*> Controls() const override;
    int TabOrderOf(const QWidget* control) const override;

    // The resolution of the monitor that shows the panel's form (the main window when the form
    // is hidden; the screen's without either).
    int CurrentMonitorPixelsPerInch() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TLayoutControlFactory;
    class BoundControls;

    void loadLayoutFromFile();
    void enterDesignMode();
    void loadDesignerLayout();
    void storeSearchValues();
    void applyColor(TColor color);
    // The component of the owner form of that name; null for none.
    QObject* ownerComponent(const QString& name) const;
    // The layout control (a child of the panel) that holds the object; null for none.
    QWidget* layoutControlOf(QObject* object) const;
    // Wires a new control: the panel's event filter on it and its parts, its tab order.
    void adoptControl(QWidget* control);
    // Binds a control through the data source of the word (none: the control stays unbound):
    // `bind` binds it to the source's dataset (null: none) and is called again whenever the
    // source gets another dataset.
    void bindControl(QWidget* control, const QString& sourceWord,
                     std::function<std::unique_ptr<TFieldBinding>(TDataSet*)> bind);
    void refreshTabChain();
    void setTabPosition(QWidget* control, int position);
    void applyTabChain();
    void realign();
    void syncOwnerName();
    // Sets an auto-size option in design mode and fits every layout control to it.
    void changeAutoSize(bool& setting, bool on, const std::function<void(QWidget*)>& fit);
    // The keys of a control: the owner's key events first, then the control's own key rules.
    // True when the key is used up.
    bool controlKeyPress(QWidget* control, int wiring, QKeyEvent& event);

    const TSvgImageList* m_buttonImages = nullptr;
    TColor m_color = clBtnFace;
    bool m_designerActive = false;
    bool m_layoutLoaded = false;
    TLayoutLoadArguments m_lastLoad;
    // The database file name of the loaded layout, under which its search values are stored.
    QString m_dbFileName;
    std::unique_ptr<TLayoutControlList> m_controlList;
    std::unique_ptr<TLayoutEditContextMenu> m_editContextMenu;
    std::unique_ptr<TLayoutDateSearchEditContextMenu> m_dateSearchEditContextMenu;
    std::unique_ptr<BoundControls> m_bound;
    QList<QPointer<QWidget>> m_tabChain;
    bool m_ownerIsDialog = false;
};

// The values of a search panel for the search history: one "name=value" line per control,
// from the last control to the first, labels left out. A date picker gives its date in the
// user's short date format and "<name>.Checked" its check mark ("T" or "F"); a check box "T" or
// "F"; a control with a text its text.
void GetLayoutPanelValues(const TLayoutPanel& panel, QStringList& list);
// Gives the controls named in the list their values back: a date picker its date (an unreadable
// date leaves it) and check mark, a check box its check mark, a control with a text its text.
void SetLayoutPanelValues(TLayoutPanel& panel, const QStringList& list);

// ---- how a layout line becomes a control of its panel: the run-time control of a search, edit or
// show panel, or the placeholder that the layout designer moves and edits (layout_control_factory.cpp)

// Bits of a control's wiring that the panel's event filter carries out.
enum TLayoutControlWiring : int {
    lcwExit = 1,          // leaving the control raises OnEditExit
    lcwKeys = 2,          // its keys go to OnEditKeyDown and OnEditKeyPress first
    lcwClick = 4,         // a click raises OnEditChange (a box with a heading)
    lcwNoReturn = 8,      // Enter inserts no line break: it goes to the form (memos of search panels)
    lcwDelClears = 16,    // Del empties the choice (contact lookups)
    lcwCtrlDelClears = 32 // Ctrl+Del empties the field (time editors)
};

// The wiring bits of a control; 0 for one that no layout made.
int LayoutControlWiring(const QWidget* control);

// Runs an owner's handler of a control's signal or event: whatever it raises is shown with
// ShowErrorMessage and goes no further, since no exception may pass through Qt's event handling.
void RunControlHandler(const std::function<void()>& handler);

// The run-time control of a layout line, a child of the panel named `name`, or null: for an
// empty line, a field the owner does not know, a tag of no control kind (and tag 80, which
// shows nothing), a picture in a search panel for a field (tag 180), a picture file found
// nowhere or on a terminal server, and the help button of old search layouts. `values` gives
// search panels their remembered values (null: none stored). Raises EZeError "'<part>' ist kein
// gültiger Integerwert" for a button whose image part is no number.
QWidget* CreateLayoutControl(TZeLayControl& description, const QString& name, const QString& line,
                             TLayoutPanel& panel, const TSearchValueReader* values);

// The design-mode placeholder of a layout line, named by UniqueLayoutName, or null for an empty
// line, a tag without placeholder and a picture file found nowhere.
QWidget* CreateDesignerControl(TZeLayControl& description, const QString& line, TLayoutPanel& panel);

}  // namespace zv
