/*
 * Turns the controls of a panel into text lines of its layout file section and reads such lines
 * back, without touching a widget. SaveLayout works on a snapshot and UpdateLayoutSource on the
 * stored lines; both build each new line in CreateIniProperties, which asks the owner through
 * OnGetControlProperties what a field is now. The reading methods call ReadLayoutOptions before
 * anything is scaled, because ScaleToMonitor falls back on the PixelsPerInch set there. Changes
 * reach the file with UpdateFile at the end of each writing method.
 */
#include "forms/layout_panel_core.h"

#include <algorithm>
#include <array>
#include <tuple>

#include <QFileInfo>

#include "forms/layout_line.h"
#include "forms/ze_lay_control.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/res_text.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsLayoutInvalidType, "ungültiger Typ \"%s\"");

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kInfo = QStringLiteral("Info");
// A section whose keys are the names of other sections, so that a panel and its dialog each keep
// the resolution they were stored at.
const QString kDesignedPixelsPerInch = QStringLiteral("DesignedPixelsPerInch");
const QString kPanelHeight = QStringLiteral("PanelHeight");
const QString kColor = QStringLiteral("Color");
const QString kAutoAlign = QStringLiteral("AutoAlign");
constexpr int kDefaultPixelsPerInch = 96;

// The class and tag an editor of a field is written with, by the field's edit style, in a
// search panel and in an edit or show panel. OLE containers and extended contact lists have no
// control kind of their own: their editors are written as plain edits, so that no line is lost.
struct EditorKind {
    TDbEditStyle style;
    const char* searchKind;
    const char* fieldKind;
};

constexpr std::array<EditorKind, 19> kEditorKinds{{
    {dbesEdit, "TEdit,10", "TDBEdit,110"},
    {dbesCombo, "TComboBox,30", "TDBComboBox,130"},
    {dbesComboList, "TComboBox,30", "TDBComboBox,131"},
    {dbesTreeCombo, "TTreeComboBox,50", "TDBTreeComboBox,150"},
    {dbesTreeComboList, "TTreeComboBox,50", "TDBTreeComboBox,151"},
    {dbesCheckBox, "TCheckBox,70", "TDBCheckBox,170"},
    {dbesMemo, "TMemo,20", "TDBMemo,120"},
    {dbesFmtMemo, "TMemo,20", "TDBMemo,120"},
    {dbesDate, "TDateTimePicker,90", "TDBDatePicker,190"},
    {dbesTime, "TDateTimePicker,91", "TDBTimeEdit,191"},
    {dbesDateTime, "TDateTimePicker,90", "TDBDateTimePicker,192"},
    {dbesImage, "TImage,80", "TDBImage,180"},
    {dbesOleContainer, "TEdit,10", "TDBEdit,110"},
    {dbesMacroFileList, "TComboBox,30", "TDBComboBox,131"},
    {dbesOutlookContacts, "TComboBox,30", "TDBComboBox,131"},
    {dbesWinContacts, "TComboBox,30", "TDBComboBox,131"},
    {dbesContacts, "TcxLookupComboBox,45", "TcxDBLookupComboBox,145"},
    {dbesContactsEx, "TEdit,10", "TDBEdit,110"},
    {dbesCalcEdit, "TCalcEdit,11", "TDBCalcEdit,111"},
}};

// Rows are found by the style's number, so row i must hold style i. A style added at the end of
// the enumeration is not noticed here: it is written as the plain edit of row 0 until it gets its
// own row.
constexpr bool editorKindsInStyleOrder()
{
    for (size_t i = 0; i < kEditorKinds.size(); ++i) {
        if (kEditorKinds[i].style != static_cast<TDbEditStyle>(i))
            return false;
    }
    return true;
}
static_assert(editorKindsInStyleOrder());

// A style outside the enumeration is written as a plain edit.
const EditorKind& editorKind(TDbEditStyle style)
{
    // A negative style would become a huge unsigned number, so one comparison covers both ends.
    const auto ordinal = static_cast<size_t>(style);
    return kEditorKinds[ordinal < kEditorKinds.size() ? ordinal : 0];
}

QString sourceWord(TLayoutDataSource source)
{
    switch (source) {
    case ldsDocument:
        return QStringLiteral("Doc");
    case ldsContact:
        return QStringLiteral("Contact");
    }
    throw EZeError(QStringLiteral("TLayoutPanel.CreateIniProperties: unknown FLayoutDataSource"));
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString coordinates(const QRect& bounds)
{
    return QStringLiteral("%1,%2,%3,%4").arg(bounds.left()).arg(bounds.top()).arg(bounds.width()).arg(bounds.height());
}

// Lines first, then the other controls from top to bottom and, on one row, from left to right;
// the child index decides between equals.
auto saveOrder(const TLayoutControlEntry& c)
{
    // Relies on SaveLayout having moved negative places to 1: a top of -5 would sort before the
    // zeros of a line.
    return c.isLine ? std::make_tuple(0, 0, c.childIndex)
                    : std::make_tuple(c.bounds.top(), c.bounds.left(), c.childIndex);
}

}  // namespace

TLayoutPanelCore::TLayoutPanelCore() = default;
TLayoutPanelCore::~TLayoutPanelCore() = default;

// True tells only that a handler was asked; whether the field is known stands in the description.
bool TLayoutPanelCore::CompleteFieldDescription(TZeLayControl& control)
{
    if (!OnGetControlProperties)
        return false;
    OnGetControlProperties(*this, control);
    return true;
}

// A resolution of 0 means the section's own, as ReadLayoutOptions last set it. A value of 100
// designed at 96 becomes 150 on a monitor of 144.
int TLayoutPanelCore::ScaleToMonitor(int value, int designPixelsPerInch) const
{
    const int design = designPixelsPerInch != 0 ? designPixelsPerInch : PixelsPerInch;
    return design > 0 ? ScaleByPPI(value, MonitorPixelsPerInch, design) : value;
}

TDataSource* TLayoutPanelCore::GetDataSourceByName(const QString& word) const
{
    const QString lower = word.toLower();
    if (lower == u"doc")
        return DocDataSource;
    if (lower == u"appl")
        return ApplDataSource;
    if (lower == u"contact")
        return ContactDataSource;
    return nullptr;
}

// The result is class, tag, coordinates and values: a label of the field Author, captioned Writer,
// gives "TLabel,1,10,20,80,16,Writer,Doc,Author,,,0,0" in a document panel. An empty result means
// that there is nothing to write: SaveLayout then leaves the control out of the fresh section,
// while UpdateLayoutSource keeps the old line.
QString TLayoutPanelCore::CreateIniProperties(int type, const QString& text, const QString& coordStr,
                                              bool transparent, bool groupHeader,
                                              const TLayoutControlEntry* control)
{
    const QString word = sourceWord(LayoutDataSource);
    const QString t = flagText(transparent);
    const QString h = flagText(groupHeader);
    const QString lineStart = QLatin1Char(',') + coordStr + QLatin1Char(',');

    // What the owner says of the field `text`; FieldMissing without an owner to ask.
    const auto askOwner = [&] {
        TZeLayControl field(this);
        field.m_dbField = text;
        if (OnGetControlProperties)
            OnGetControlProperties(*this, field);
        else
            field.m_fieldMissing = true;
        return field;
    };

    if (type == kTagFieldLabel || type == kTagFieldText) {
        if (text.isEmpty())
            return {};
        const TZeLayControl field = askOwner();
        if (field.FieldMissing())
            return {};
        if (type == kTagFieldLabel)
            return QStringLiteral("TLabel,1") + lineStart + JoinLayoutValues({field.Text(), word, text, {}, {}, t, h});
        return QStringLiteral("TDBText,101") + lineStart + QLatin1Char(',') + word + QLatin1Char(',') + text
            + QStringLiteral(",,,") + t + QStringLiteral(",0");
    }

    if (IsEditorTag(type)) {
        // Without a handler askOwner would report the field as missing and the editor would turn
        // into a plain edit. The empty result lets UpdateLayoutSource leave the stored line alone.
        if (text.isEmpty() || !OnGetControlProperties)
            return {};
        const TZeLayControl field = askOwner();
        // A field the owner no longer knows keeps its editor, as a plain edit without caption.
        const QString caption = field.FieldMissing() ? QString() : field.Text();
        const TDbEditStyle style = field.FieldMissing() ? dbesEdit : field.EditStyle();
        const bool search = LayoutPanelType == lptSearchFields;
        const QString values = JoinLayoutValues({caption, word, text});
        // In edit and show panels this field gets a lookup whatever its edit style; the two extra
        // values fill places that other editors leave empty.
        if (!search && text.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("TDBLookUpComboBox,141") + lineStart + values + QStringLiteral(",TEMPLATE,TEMPLATENAME,")
                + t + QStringLiteral(",0");
        // The tag passed in no longer counts: an editor of tag 110 whose field now has dbesCombo
        // is written as "TDBComboBox,130", or as "TComboBox,30" in a search panel.
        const EditorKind& kind = editorKind(style);
        return QLatin1String(search ? kind.searchKind : kind.fieldKind) + lineStart + values + QStringLiteral(",,,") + t
            + QStringLiteral(",0");
    }

    if (type >= kTagFrame && type <= kTagRightLine)
        return QStringLiteral("TBevel,") + QString::number(type) + lineStart + QStringLiteral(",,,") + t + QStringLiteral(",0");

    switch (type) {
    case kTagGrid:
        return QStringLiteral("TDBGrid,201") + lineStart + JoinLayoutValues({text, {}, {}, {}, {}, t, h});
    case kTagFreeText:
        return QStringLiteral("TLabel,501") + lineStart + JoinLayoutValues({text, {}, {}, {}, {}, t, h});
    case kTagGroupBox:
        // Written like a free text, so that the box's heading survives a save.
        return QStringLiteral("TGroupBox,540") + lineStart + JoinLayoutValues({text, {}, {}, {}, {}, t, h});
    case kTagPicture:
        return QStringLiteral("TImage,550") + lineStart + JoinLayoutValues({text, {}, {}, {}, {}, t, QStringLiteral("0")});
    case kTagButton:
        // The macro is known only from the control's entry. UpdateLayoutSource passes no entry,
        // but it skips tags above 199 and so never empties a stored macro.
        return QStringLiteral("TcxButton,602") + lineStart
            + JoinLayoutValues({text, control ? control->macro : QString(), {}, {}, {}, t, QStringLiteral("0")});
    default:
        break;
    }

    // An unknown tag is not dropped: it is written as a free text whose caption names the tag.
    const QString error = LoadResString(rsMsgDlgError) + QStringLiteral(": ")
        + SafeFormat(LoadResString(rsLayoutInvalidType), {QString::number(type)});
    return QStringLiteral("TLabel,501") + lineStart + JoinLayoutValues({error, {}, {}, t, QStringLiteral("0")});
}

void TLayoutPanelCore::SaveLayout(TLayoutPanelSnapshot& panel)
{
    // Runs before the test below, so it is called even when nothing is saved, and the
    // LayoutFileName it leaves behind is the one tested and written.
    if (BeforeSaveLayout)
        BeforeSaveLayout(*this, LayoutFileName);
    if (LayoutFileName.isEmpty() || LayoutSource != lsIniFile)
        return;

    TMemIniFile ini(LayoutFileName);
    try {
        WriteLayoutInfo(ini);
    } catch (const std::exception&) {
        // The stamp only tells who saved last; the layout is saved without it.
    }
    WriteLayoutOptions(ini);
    WriteDialogSize(ini, panel.dialogSize);

    // Without this, lines of deleted or renamed controls would come back at the next load; only
    // what is written below remains in the section.
    ini.EraseSection(IniSection);
    if (StorePanelHeight)
        ini.WriteInteger(IniSection, kPanelHeight, panel.height);

    std::vector<TLayoutControlEntry*> order;
    order.reserve(panel.controls.size());
    for (TLayoutControlEntry& c : panel.controls) {
        // Must come before the sort, which compares these places. Moving keeps the size: a control
        // at -12 with width 80 goes to 1 and stays 80 wide. The caller finds the new place in its
        // snapshot.
        if (c.bounds.left() < 0)
            c.bounds.moveLeft(1);
        if (c.bounds.top() < 0)
            c.bounds.moveTop(1);
        order.push_back(&c);
    }
    std::sort(order.begin(), order.end(),
              [](const TLayoutControlEntry* a, const TLayoutControlEntry* b) { return saveOrder(*a) < saveOrder(*b); });

    ini.WriteString(IniSection, kColor, ColorToString(panel.color));
    for (const TLayoutControlEntry* c : order) {
        // A control without a name has no key to be written under.
        if (c->name.isEmpty())
            continue;
        const QString coords = coordinates(c->bounds);
        // A control whose name is no layout name gets only its place and transparency stored, as
        // in "(default),0,10,20,80,16,,,,,,1".
        const QString line = IsLayoutComponent(c->name)
            ? CreateIniProperties(c->tag, c->text, coords, c->transparent, c->groupHeader, c)
            : QStringLiteral("(default),0,") + coords + QStringLiteral(",,,,,,") + flagText(c->transparent);
        if (!line.isEmpty())
            ini.WriteString(IniSection, c->name, line);
    }
    ini.UpdateFile();
}

// Brings stored field lines up to date with the owner's present captions and edit styles.
// Coordinates are copied unscaled and the section's resolution is not rewritten, so the two still
// belong together.
void TLayoutPanelCore::UpdateLayoutSource()
{
    if (LayoutSource != lsIniFile || !QFileInfo::exists(LayoutFileName))
        return;
    TMemIniFile ini(LayoutFileName);
    TZeLayControl description(this);
    for (const QString& key : ini.ReadSection(IniSection)) {
        description.ParseLayoutLine(ini.ReadString(IniSection, key, QString()));
        const int tag = description.CompoTypeNo();
        // Lines above 199 carry a text that is no field name: a free text (501) rebuilt from
        // DBFieldName would lose its words.
        if (tag == kTagOwnerComponent || tag > 199 || !IsKnownLayoutTag(tag))
            continue;
        // Joined by the line's own rules, so a hand-quoted coordinate keeps its quotes.
        const QString coords = JoinLayoutValues(
            {description.IniLeft(), description.IniTop(), description.IniWidth(), description.IniHeight()});
        const QString line = CreateIniProperties(tag, description.DBFieldName(), coords, description.Transparent(),
                                                 description.GroupHeader());
        if (!line.isEmpty())
            ini.WriteString(IniSection, key, line);
    }
    ini.UpdateFile();
}

// The coordinates go in unscaled, so they must fit the resolution already stored for the section.
void TLayoutPanelCore::InsertNewComponentLine(const QString& name, const QString& properties)
{
    if (LayoutSource != lsIniFile)
        return;
    TMemIniFile ini(LayoutFileName);
    ini.WriteString(IniSection, name, properties);
    ini.UpdateFile();
}

void TLayoutPanelCore::EraseIniSection(const QString& section)
{
    TMemIniFile ini(LayoutFileName);
    if (!ini.SectionExists(section))
        return;
    ini.EraseSection(section);
    ini.UpdateFile();
}

// The dialog's entry under DesignedPixelsPerInch stays. LoadFormProperties does not read it while
// the dialog's section is gone, and WriteDialogSize writes it anew with the next size.
void TLayoutPanelCore::ResetFormSize()
{
    if (OnResetFormSize)
        OnResetFormSize(*this);
    TMemIniFile ini(LayoutFileName);
    if (!OwnerName.isEmpty() && ini.SectionExists(OwnerName))
        ini.EraseSection(OwnerName);
    if (ini.ValueExists(IniSection, kPanelHeight))
        ini.DeleteKey(IniSection, kPanelHeight);
    ini.UpdateFile();
}

// Width and height are judged separately: one that is missing, 0 or negative leaves the owner's
// value. When the dialog's section exists, the layout options are read again too.
bool TLayoutPanelCore::LoadFormProperties(QSize& ownerSize)
{
    TMemIniFile ini(LayoutFileName);
    if (OwnerName.isEmpty() || !ini.SectionExists(OwnerName))
        return false;
    ReadLayoutOptions(ini);
    const int formPixelsPerInch = ini.ReadInteger(kDesignedPixelsPerInch, OwnerName, kDefaultPixelsPerInch);
    // A stored resolution of 0 or below leaves the size as stored.
    const auto scaled = [&](int value) {
        // Tested here because ScaleToMonitor would take 0 as a request for the panel's
        // PixelsPerInch.
        return formPixelsPerInch > 0 ? ScaleToMonitor(value, formPixelsPerInch) : value;
    };
    const QSize before = ownerSize;
    const int width = ini.ReadInteger(OwnerName, QStringLiteral("Width"), 0);
    if (width > 0)
        ownerSize.setWidth(scaled(width));
    const int height = ini.ReadInteger(OwnerName, QStringLiteral("Height"), 0);
    if (height > 0)
        ownerSize.setHeight(scaled(height));
    return ownerSize != before;
}

TLayoutSectionContent TLayoutPanelCore::ReadLayout()
{
    if (LayoutSource == lsDatabase)
        return {};
    CheckFileExists(LayoutFileName);
    const TMemIniFile ini(LayoutFileName);
    // Has to come before readSection, which scales the panel height by the PixelsPerInch set here.
    ReadLayoutOptions(ini);
    // The present setting is the default, so a section without the key leaves AutoAlign as it was.
    AutoAlign = ini.ReadBool(IniSection, kAutoAlign, AutoAlign);
    return readSection(ini);
}

// Unlike ReadLayout, this does not check that the file exists, and it leaves AutoAlign untouched.
TLayoutSectionContent TLayoutPanelCore::ReadDesignerLayout()
{
    if (LayoutSource == lsDatabase || LayoutFileName.isEmpty())
        return {};
    const TMemIniFile ini(LayoutFileName);
    ReadLayoutOptions(ini);
    return readSection(ini);
}

// Control lines come out as stored, with unscaled coordinates; only the panel height is scaled
// here.
TLayoutSectionContent TLayoutPanelCore::readSection(const TCustomIniFile& ini) const
{
    TLayoutSectionContent content;
    for (const QString& key : ini.ReadSection(IniSection)) {
        const QString value = ini.ReadString(IniSection, key, QString());
        // Reset for each key, so after the loop it speaks of the last key alone: a Color entry
        // behind the controls makes it false.
        content.endsWithControlLine = false;
        if (key.compare(kColor, Qt::CaseInsensitive) == 0) {
            TColor color = clBtnFace;
            TryStringToColor(value, color);
            content.color = color;
        } else if (key.compare(kPanelHeight, Qt::CaseInsensitive) == 0) {
            // A missing or unreadable number becomes -1 and fails the test below, as a stored 0
            // does.
            const int height = ini.ReadInteger(IniSection, key, -1);
            if (StorePanelHeight && height > 0)
                content.panelHeight = ScaleToMonitor(height);
        } else if (key.compare(kAutoAlign, Qt::CaseInsensitive) != 0) {
            content.controlLines.append({key, value});
            content.endsWithControlLine = true;
        }
    }
    return content;
}

// The auto-size options are shared by all panels of the file, while the resolution belongs to this
// section. A missing entry sets its member to the default given here instead of keeping the old
// value; for the resolution that is 96.
void TLayoutPanelCore::ReadLayoutOptions(const TCustomIniFile& ini)
{
    LabelAutoSize = ini.ReadBool(kOptions, QStringLiteral("LabelAutoSize"), false);
    EditAutoSize = ini.ReadBool(kOptions, QStringLiteral("EditAutoSize"), false);
    PanelAutoSize = ini.ReadBool(kOptions, QStringLiteral("PanelAutoSize"), true);
    PixelsPerInch = ini.ReadInteger(kDesignedPixelsPerInch, IniSection, kDefaultPixelsPerInch);
    VersionCompile = LayoutBuildNumber(ini.ReadString(kInfo, QStringLiteral("ProgramVersion"), QStringLiteral("0.0.0.0")));
}

void TLayoutPanelCore::WriteLayoutOptions(TCustomIniFile& ini) const
{
    ini.WriteBool(kOptions, QStringLiteral("LabelAutoSize"), LabelAutoSize);
    ini.WriteBool(kOptions, QStringLiteral("EditAutoSize"), EditAutoSize);
    ini.WriteBool(kOptions, QStringLiteral("PanelAutoSize"), PanelAutoSize);
    // The places being saved are those on the monitor, so its resolution goes with them, not the
    // PixelsPerInch of the last load. Places from a monitor of 144 stored as 96 would grow by half
    // at the next load there.
    ini.WriteInteger(kDesignedPixelsPerInch, IniSection, MonitorPixelsPerInch);
}

void TLayoutPanelCore::WriteLayoutInfo(TCustomIniFile& ini) const
{
    ini.WriteString(kInfo, QStringLiteral("ProgramVersion"), ProcessIdentity().ProgramVersion);
    ini.WriteString(kInfo, QStringLiteral("LastSaveInfo"), GetSaveStamp(false));
}

void TLayoutPanelCore::WriteDialogSize(TCustomIniFile& ini, const std::optional<TStoredFormSize>& dialogSize)
{
    if (!dialogSize || OwnerName.isEmpty())
        return;
    // Stays false without a handler, so a size is stored only when the owner reports a resized
    // form.
    bool resized = false;
    if (OnGetIsFormResized)
        OnGetIsFormResized(*this, resized);
    if (!resized)
        return;
    ini.WriteInteger(kDesignedPixelsPerInch, OwnerName, dialogSize->PPI);
    ini.WriteInteger(OwnerName, QStringLiteral("Height"), dialogSize->Height);
    ini.WriteInteger(OwnerName, QStringLiteral("Width"), dialogSize->Width);
}

int LayoutBuildNumber(const QString& programVersion)
{
    const QStringList parts = programVersion.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return 0;
    bool ok = false;
    const int build = parts.at(3).toInt(&ok);
    return ok ? build : 0;
}

}  // namespace zv
