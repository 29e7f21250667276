#pragma once

// The description of one layout line: what its positions say and what the panel's owner added
// for its database field. A layout panel parses each line of its section into a description,
// lets its owner complete it (OnGetControlProperties) and builds the control from it.
//
// Thread rule: main thread only, like the panel.

#include <functional>

#include <QString>

#include "foundation/ixa_types.h"

class QObject;

namespace zv {

class TLayoutPanelCore;
class TZeLayControl;

// What a description asks of the panel it belongs to: the scaling of its coordinates to the
// monitor and the owner's word on its field.
class TLayoutContainer {
public:
    virtual ~TLayoutContainer() = default;
    // A coordinate of the layout file at the monitor's resolution.
    virtual int ScaleDesignToMonitor(int value) const = 0;
    // Lets the owner complete the description of a field line; false when nobody answers.
    virtual bool CompleteFieldDescription(TZeLayControl& control) = 0;
};

// Alignment of a layout control in its panel: none, stacked from the top, or filling the rest.
enum TLayoutAlign { alNone, alTop, alClient };

// Prefix of the component name of every control a layout created.
inline constexpr char kLayoutComponentPrefix[] = "ZeLayCompo_";

class TZeLayControl {
public:
    // A description for the panel; without a panel it parses nothing.
    explicit TZeLayControl(TLayoutContainer* parentContainer);

    // Resets every field to its default (texts empty, tag 501, numbers 0, no alignment, Visible
    // and AllowEdit true, every other flag false, edit style dbesEdit), then stores positions
    // 1 to 13 of the line: 3 to 6 as read and scaled from the panel's design resolution to its
    // monitor's, 9 and 11 lower-cased by the user's locale; left "-1" also gives client
    // alignment. When position 9 names a field the panel's OnGetControlProperties completes the
    // description; without a handler the field counts as missing. Unreadable numbers take
    // their defaults (tag 501, coordinates 0). Nothing happens without a panel.
    void ParseLayoutLine(const QString& line);

    // True when the owner does not know the field or hides it.
    bool InactiveInDesigner() const { return m_fieldMissing || !m_visible; }

    TLayoutContainer* ParentContainer() const { return m_parentContainer; }

    // Positions of the line.
    const QString& CompoType() const { return m_compoType; }
    int CompoTypeNo() const { return m_compoTypeNo; }
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TLayoutAlign Align() const { return m_align; }
    const QString& IniLeft() const { return m_iniLeft; }
    const QString& IniTop() const { return m_iniTop; }
    const QString& IniWidth() const { return m_iniWidth; }
    const QString& IniHeight() const { return m_iniHeight; }
    // The source word of the field; in a button line the macro.
    const QString& Table() const { return m_table; }
    const QString& DBFieldName() const { return m_dbField; }
    const QString& LookupDB() const { return m_lookupDB; }
    const QString& LookupField() const { return m_lookupField; }
    // Position 12; a free text's transparency as its creation judged it.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    // Position 7; for a field line the owner puts the field's caption here.
    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    // What the owner says of the field.
    TDbEditStyle EditStyle() const { return m_editStyle; }
    void SetEditStyle(TDbEditStyle style) { m_editStyle = style; }
    bool HasEditablePickList() const { return m_hasEditablePickList; }
    void SetHasEditablePickList(bool on) { m_hasEditablePickList = on; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    bool AllowEdit() const { return m_allowEdit; }
    void SetAllowEdit(bool on) { m_allowEdit = on; }
    bool FieldMissing() const { return m_fieldMissing; }
    void SetFieldMissing(bool on) { m_fieldMissing = on; }
    bool MultiSelectCombo() const { return m_multiSelectCombo; }
    void SetMultiSelectCombo(bool on) { m_multiSelectCombo = on; }
    const QString& ContactLookupFields() const { return m_contactLookupFields; }
    void SetContactLookupFields(const QString& fields) { m_contactLookupFields = fields; }
    // Position 13: a label in heading style.
    bool GroupHeader() const { return m_groupHeader; }
    void SetGroupHeader(bool on) { m_groupHeader = on; }
    // Set by the control's creation: the control shows a database field.
    bool AssignedToField() const { return m_assignedToField; }
    void SetAssignedToField(bool on) { m_assignedToField = on; }

private:
    friend class TLayoutPanelCore;  // hands the owner a description of one field
    void reset();

    TLayoutContainer* m_parentContainer;
    QString m_compoType;
    int m_compoTypeNo = 501;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    TLayoutAlign m_align = alNone;
    QString m_iniLeft;
    QString m_iniTop;
    QString m_iniWidth;
    QString m_iniHeight;
    QString m_text;
    QString m_table;
    QString m_dbField;
    QString m_contactLookupFields;
    QString m_lookupDB;
    QString m_lookupField;
    TDbEditStyle m_editStyle = dbesEdit;
    bool m_hasEditablePickList = false;
    bool m_transparent = false;
    bool m_visible = true;
    bool m_allowEdit = true;
    bool m_groupHeader = false;
    bool m_assignedToField = false;
    bool m_fieldMissing = false;
    bool m_multiSelectCombo = false;
};

// True for a component name, or a component, whose name begins with "ZeLayCompo_" (false for
// none).
bool IsLayoutComponent(const QString& componentName);
bool IsLayoutComponent(const QObject* component);

// The name for a new layout control: "ZeLayCompo_" + the panel's name with its first
// "LayoutPanel" removed (with case) + "_" + tag + "_" + n, n counting from 1 until `nameTaken`
// (does the owner form have a component of that name) says no.
QString UniqueLayoutName(const QString& panelName, int tag, const std::function<bool(const QString&)>& nameTaken);

}  // namespace zv
