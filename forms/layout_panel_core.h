#pragma once

// The file side of a layout panel: the panel's settings, the questions it asks its owner, and
// every read and write of its layout file. It works on plain descriptions of the panel and its
// controls, which the widget panel fills from its widgets and applies back, so that it runs
// without a window.
//
// A layout file is an INI file opened in memory for one read or write and written in one piece
// at its end. It holds one section per panel (control lines under their component names, in
// creation and tab order, beside "PanelHeight", "Color" and "AutoAlign"), the shared sections
// "Options", "Info" and "DesignedPixelsPerInch", and one section per dialog form with its size.
//
// Thread rule: main thread only.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include "forms/ze_lay_control.h"
#include "foundation/colour_text.h"
#include "foundation/ui/form_settings.h"

namespace zv {

class TCustomIniFile;
class TDataSource;

// Whose fields a panel shows.
enum TLayoutDataSource { ldsDocument, ldsContact };
// What a panel is for: editing, searching or showing fields.
enum TLayoutPanelType { lptEditFields, lptSearchFields, lptShowFields };
// Where a panel's layout comes from. Every panel uses the layout file; a layout kept in the
// database is declared but not settled, so every operation on it does nothing.
enum TLayoutSource { lsIniFile, lsDatabase };

// One child control of the panel as the save sees it.
struct TLayoutControlEntry {
    QString name;               // component name: "ZeLayCompo_..." or an owner form's component
    int tag = 0;
    QRect bounds;               // left, top, width and height in pixels on the monitor
    // The caption or text of a label, edit, text editor or button; a picture's file name; a
    // group box's caption; empty for every other control.
    QString text;
    QString macro;              // a button's macro
    bool transparent = false;   // as the panel judges it; a button: flat
    bool groupHeader = false;   // a label in design mode: its description's heading flag
    bool isLine = false;        // a line or frame (bevel)
    int childIndex = 0;         // position among the panel's children
};

// The panel as the save sees it. SaveLayout moves controls with a negative left or top to 1 in
// `controls`; the panel applies the bounds back.
struct TLayoutPanelSnapshot {
    int height = 0;
    TColor color = clBtnFace;
    std::vector<TLayoutControlEntry> controls;
    // The owner form's size and pixels per inch, given when the owner is a dialog (its border
    // style at the panel's creation) and the panel lies on a form.
    std::optional<TStoredFormSize> dialogSize;
};

// The panel's section as a load applies it.
struct TLayoutSectionContent {
    std::optional<TColor> color;           // the section's "Color"; no colour reads as clBtnFace
    std::optional<int> panelHeight;        // scaled to the monitor; only when stored and above 0
    // Every other key with its line, in file order.
    QList<std::pair<QString, QString>> controlLines;
    // The section's last key is the last control line, not "Color", "PanelHeight" or
    // "AutoAlign" (the control of the last key fills the rest of an AutoAlign panel).
    bool endsWithControlLine = false;
};

class TLayoutPanelCore : public TLayoutContainer {
public:
    using TPanelEvent = std::function<void(TLayoutPanelCore& sender)>;
    using TFileNameEvent = std::function<void(TLayoutPanelCore& sender, QString& layoutFileName)>;
    using TControlPropertiesEvent = std::function<void(TLayoutPanelCore& sender, TZeLayControl& control)>;
    using TIsFormResizedEvent = std::function<void(TLayoutPanelCore& sender, bool& resized)>;

    TLayoutPanelCore();
    virtual ~TLayoutPanelCore();
    TLayoutPanelCore(const TLayoutPanelCore&) = delete;
    TLayoutPanelCore& operator=(const TLayoutPanelCore&) = delete;

    // ---- settings the owner gives

    QString IniSection;
    QString LayoutFileName;
    // The owner form's component name: the section of the dialog size.
    QString OwnerName;
    TDataSource* DocDataSource = nullptr;
    TDataSource* ApplDataSource = nullptr;
    TDataSource* ContactDataSource = nullptr;
    TLayoutDataSource LayoutDataSource = ldsDocument;
    TLayoutPanelType LayoutPanelType = lptEditFields;
    TLayoutSource LayoutSource = lsIniFile;
    bool StorePanelHeight = false;
    // Stack the controls from the top; the section's "AutoAlign" overrides it on load.
    bool AutoAlign = false;

    // ---- state read from the layout file ("Options", "DesignedPixelsPerInch", "Info")

    bool LabelAutoSize = true;
    bool EditAutoSize = true;
    bool PanelAutoSize = true;
    // The resolution the section's coordinates are in, and the one of the monitor showing the
    // panel (the widget panel keeps it current).
    int PixelsPerInch = 96;
    int MonitorPixelsPerInch = 96;
    // The build number of the program that saved the layout.
    int VersionCompile = 0;

    // ---- questions to the owner

    // Before a save, with the layout file name to change; an empty name cancels the save.
    TFileNameEvent BeforeSaveLayout;
    // Completes a description for its field (caption, edit style, visibility, ...), or sets
    // FieldMissing when the owner does not know the field.
    TControlPropertiesEvent OnGetControlProperties;
    // Whether the user resized the dialog (false unless the handler says so).
    TIsFormResizedEvent OnGetIsFormResized;
    // The dialog size is being reset.
    TPanelEvent OnResetFormSize;

    // ---- operations

    // The value at the design resolution (PixelsPerInch when `designPixelsPerInch` is 0) in
    // pixels of the monitor, rounded to the nearest integer.
    int ScaleToMonitor(int value, int designPixelsPerInch = 0) const;
    int ScaleDesignToMonitor(int value) const override { return ScaleToMonitor(value); }
    // Asks OnGetControlProperties; false without a handler.
    bool CompleteFieldDescription(TZeLayControl& control) override;

    // The data source a source word stands for ("doc", "appl", "contact", without case); null
    // for any other word.
    TDataSource* GetDataSourceByName(const QString& word) const;

    // The layout line of one control, or empty when none is to be written: field labels and
    // field texts only for a field the owner knows, editors (by the field's edit style and the
    // panel type) only with an owner to ask, and a free text naming the error for a tag of no
    // control kind. `coordStr` is left, top, width and height joined by commas; `control` gives
    // a button's macro. Raises EZeError "TLayoutPanel.CreateIniProperties: unknown
    // FLayoutDataSource" for a data source outside the enumeration.
    QString CreateIniProperties(int type, const QString& text, const QString& coordStr, bool transparent,
                                bool groupHeader, const TLayoutControlEntry* control = nullptr);

    // Writes the panel's section back to the layout file (created when missing): "Info",
    // "Options", the panel's design resolution, the dialog size when the owner resized it, then
    // the section erased and rewritten: "PanelHeight" when stored, "Color", and one line per
    // control, lines first, then top to bottom and left to right. BeforeSaveLayout may rename or
    // cancel. Nothing for the database source. Raises EIniFileError when the file cannot be
    // written.
    void SaveLayout(TLayoutPanelSnapshot& panel);

    // Rewrites the field lines of the section from the owner's current field definitions,
    // coordinates exactly as they stood; lines of tag 0, of tags above 199 and of tags of no
    // control kind stay as they are. Nothing when the file does not exist or for the database
    // source. Raises EIniFileError when the file cannot be written.
    void UpdateLayoutSource();

    // The file half of inserting a control: writes the line under the name into the section at
    // once (nothing for the database source). Raises EIniFileError when the file cannot be
    // written.
    void InsertNewComponentLine(const QString& name, const QString& properties);

    // Removes a whole section from the layout file and writes the file when it was there.
    void EraseIniSection(const QString& section);

    // Forgets the stored dialog size and panel height: OnResetFormSize first, then the owner's
    // section and the panel's "PanelHeight" go and the file is written.
    void ResetFormSize();

    // Reads the stored dialog size when the file has the owner's section: the options, then
    // "Width" and "Height" scaled from the form's design resolution to the monitor's replace
    // `ownerSize` where above 0. True when the size changed; false without the section.
    bool LoadFormProperties(QSize& ownerSize);

    // The file half of loading: the options, AutoAlign (the section's "AutoAlign", the current
    // value as default) and the section. Raises EZeError "Die Datei "%s" wurde nicht gefunden."
    // when the layout file does not exist. Nothing (an empty section) for lsDatabase.
    TLayoutSectionContent ReadLayout();
    // The file half of loading the designer's placeholders: the options and the section; empty
    // without a layout file name, for a file that does not exist, or for lsDatabase.
    TLayoutSectionContent ReadDesignerLayout();

    // The steps of loading and saving: "Options", the design resolution and the build number
    // read; "Options" and the design resolution written; "Info" written; the dialog size
    // written when the owner resized it.
    void ReadLayoutOptions(const TCustomIniFile& ini);
    void WriteLayoutOptions(TCustomIniFile& ini) const;
    void WriteLayoutInfo(TCustomIniFile& ini) const;
    void WriteDialogSize(TCustomIniFile& ini, const std::optional<TStoredFormSize>& dialogSize);

private:
    TLayoutSectionContent readSection(const TCustomIniFile& ini) const;
};

// The build number of a "ProgramVersion" text: its fourth dot-separated part; 0 when there are
// fewer than four parts or the fourth is no number.
int LayoutBuildNumber(const QString& programVersion);

}  // namespace zv
