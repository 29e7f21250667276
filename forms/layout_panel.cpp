/*
 * Turns the control lines of a layout section into child widgets of a panel, feeds their events to
 * the owner's callbacks, and writes their places and texts back. Loading reads the section,
 * creates or positions one control per line, then aligns them and sets the tab order; saving goes
 * the other way through a snapshot of the children. Design mode swaps the real controls for
 * placeholders whose descriptions live in m_controlList, and a non-null m_controlList is what
 * marks that state. Field bindings sit in a private list that follows their data sources. A switch
 * of mode destroys the layout first and then builds the other one.
 */
#include "forms/layout_panel.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolTip>

#include "database/dataaccess/data_source.h"
#include "database/dataaccess/field_binding.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_context_menus.h"
#include "forms/layout_control_rules.h"
#include "forms/layout_controls.h"
#include "forms/layout_line.h"
#include "forms/layout_widgets.h"
#include "forms/search_values.h"
#include "forms/tree_combo_box.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The fallback when there is no screen to ask.
constexpr int kDefaultPixelsPerInch = 96;

// The part of a control that takes its keys: the end of its chain of focus proxies.
const QObject* keyReceiver(const QWidget* control)
{
    while (control->focusProxy())
        control = control->focusProxy();
    return control;
}

// The test for a place in m_tabChain: a control whose kind is not windowed gets no tab position.
bool isWindowed(const QWidget* control)
{
    return IsWindowedKind(LayoutControlKind(control));
}

// The panel no longer watches the control and its parts, and the control's signals and picker
// events no longer reach the panel's handlers: a removed control may live on until the event
// loop frees it, and the panel may be gone by then.
void detachControl(QWidget* control, QObject* panel)
{
    control->removeEventFilter(panel);
    // This goes through every descendant, also the parts in other windows that adoptControl left
    // out; removing a filter that was not installed does nothing.
    for (QWidget* part : control->findChildren<QWidget*>())
        part->removeEventFilter(panel);
    QObject::disconnect(control, nullptr, panel, nullptr);
    // The picker reports through callback members rather than Qt signals, so the disconnect above
    // does not reach them.
    if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
        picker->OnChange = nullptr;
        picker->OnDropDown = nullptr;
    }
}

// Takes a control out of its panel at once (it is no child any more, so no name search finds it)
// and frees it once control returns to the event loop, as it may be the sender of the running
// handler.
void removeControl(QWidget* control)
{
    control->hide();
    // Without a parent nothing else would free the widget, so deleteLater has to follow. The
    // missing parent is also how BoundControls::Prune and refreshTabChain recognise a removed
    // control that still exists.
    control->setParent(nullptr);
    control->deleteLater();
}

// Positions count from 1, as in the description of a layout line: position 3 (left) is values[2].
// A missing position or a text that is no whole number gives 0.
int positionInt(const QStringList& values, int position)
{
    bool ok = false;
    const int value = values.value(position - 1).toInt(&ok);
    return ok ? value : 0;
}

// The field name of a control is held in its short hint, and the comparison ignores case.
bool sameField(const QWidget* control, const QString& fieldName)
{
    return ControlShortHint(control).compare(fieldName, Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---------------------------------------------------------------- TLayoutControlList

int TLayoutControlList::IndexOf(const QString& name) const
{
    // A linear search without regard to case; Add, Find and Remove all go through it, so "Edit1"
    // and "EDIT1" are one entry.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The list keeps ownership. The pointer ends with the entry: when Remove takes it out, when Add
// replaces it under the same name, or when the list goes.
TZeLayControl* TLayoutControlList::Find(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : Objects(index);
}

void TLayoutControlList::Add(const QString& name, std::unique_ptr<TZeLayControl> description)
{
    // A name already present keeps its index but gets the new spelling and description, and the
    // old description is freed. Names therefore stay unique within the list.
    if (const int index = IndexOf(name); index >= 0)
        m_entries[size_t(index)] = {name, std::move(description)};
    else
        m_entries.emplace_back(name, std::move(description));
}

void TLayoutControlList::Remove(const QString& name)
{
    // An unknown name is ignored. Entries behind a removed one move down by one, so indexes taken
    // earlier no longer hold.
    if (const int index = IndexOf(name); index >= 0)
        m_entries.erase(m_entries.begin() + index);
}

// ---------------------------------------------------------------- bound controls

// The bindings of the panel's bound controls, each made again when its data source gets another
// dataset.
class TLayoutPanel::BoundControls : public TDataSourceClient {
public:
    using Bind = std::function<std::unique_ptr<TFieldBinding>(TDataSet*)>;

    BoundControls() = default;
    // The object registers its own address with the data sources. A copy would hold the same
    // sources without being their client, and its destructor would unregister an address that was
    // never added.
    BoundControls(const BoundControls&) = delete;
    BoundControls& operator=(const BoundControls&) = delete;

    ~BoundControls()
    {
        // Sources destroyed earlier have already left m_sources in dataSourceDestroyed, so this
        // does not call into a source that has gone.
        for (TDataSource* source : m_sources)
            source->RemoveClient(this);
    }

    void Add(QWidget* control, TDataSource* source, Bind bind)
    {
        Record record{control, source, std::move(bind), nullptr};
        // The binding is made at once for the present dataset; the function is kept in the record
        // so that it can run again for a later one.
        record.binding = record.bind(source->DataSet());
        m_records.push_back(std::move(record));
        // A source is registered once however many controls use it, so one change of dataset
        // reaches this object as one call, which then serves all its records.
        if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) {
            m_sources.push_back(source);
            source->AddClient(this);
        }
    }

    // Forgets the controls that are gone or no longer on the panel, and the sources no control
    // uses any more.
    void Prune(const QWidget* panel)
    {
        // A null QPointer means the control has been freed; another parent means it is removed but
        // still waits for deleteLater. Erasing the record also destroys its binding. This must
        // come before the sources are examined, as their use is judged by the records that remain.
        std::erase_if(m_records, [panel](const Record& r) { return !r.control || r.control->parentWidget() != panel; });
        std::erase_if(m_sources, [this](TDataSource* source) {
            const bool used = std::any_of(m_records.begin(), m_records.end(),
                                          [source](const Record& r) { return r.source == source; });
            if (!used)
                source->RemoveClient(this);
            return !used;
        });
    }

private:
    struct Record {
        // The control may be freed before the record is pruned, so the pointer has to clear
        // itself.
        QPointer<QWidget> control;
        TDataSource* source;
        Bind bind;
        std::unique_ptr<TFieldBinding> binding;
    };

    void dataSetReplaced(TDataSource& source) override
    {
        for (Record& record : m_records) {
            if (record.source != &source || !record.control)
                continue;
            // The old binding must be gone before the new one is made. With the assignment alone,
            // bind would run first and two bindings would exist for the same control for a moment.
            record.binding.reset();
            record.binding = record.bind(source.DataSet());
        }
    }

    void dataSourceDestroyed(TDataSource& source) override
    {
        for (Record& record : m_records) {
            if (record.source != &source)
                continue;
            record.binding.reset();
            // The result is dropped at once: the call is made for what binding to no dataset does
            // to the control, not for a binding to keep.
            if (record.control)
                record.bind(nullptr);
            // The record stays until the next Prune. With a null source it matches no later
            // notification, even if a new source is created at the same address.
            record.source = nullptr;
        }
        // Taken out without RemoveClient, since the source is already being destroyed; the
        // destructor and Prune no longer see it.
        std::erase(m_sources, &source);
    }

    std::vector<Record> m_records;
    // Not owned. Each source stands here once, and being in this list means that this object is
    // registered as its client.
    std::vector<TDataSource*> m_sources;
};

// ---------------------------------------------------------------- TLayoutPanel

TLayoutPanel::TLayoutPanel(QWidget* parent)
    : QFrame(parent),
      m_editContextMenu(std::make_unique<TLayoutEditContextMenu>(nullptr, this)),
      m_dateSearchEditContextMenu(std::make_unique<TLayoutDateSearchEditContextMenu>(nullptr, this)),
      m_bound(std::make_unique<BoundControls>())
{
    MonitorPixelsPerInch = CurrentMonitorPixelsPerInch();
    // SaveLayout reads this to decide whether the size of the surrounding window goes into the
    // snapshot.
    m_ownerIsDialog = parent && qobject_cast<const QDialog*>(parent->window());
}

// Defined here and not in the header because the unique_ptr to BoundControls needs the complete
// class to delete it.
TLayoutPanel::~TLayoutPanel() = default;

void TLayoutPanel::SetColor(TColor color)
{
    applyColor(color);
}

// The TColor is remembered even if it yields no valid QColor; SaveLayout then still writes it
// while the palette keeps its previous window colour. The conversion gets the application's
// palette, as the panel's own is the one being changed here.
void TLayoutPanel::applyColor(TColor color)
{
    m_color = color;
    QPalette p = palette();
    const QColor c = ColorToQColor(color, QApplication::palette());
    if (c.isValid())
        p.setColor(QPalette::Window, c);
    setPalette(p);
    // Without this a child widget does not paint the window colour of its palette itself.
    setAutoFillBackground(true);
}

int TLayoutPanel::CurrentMonitorPixelsPerInch() const
{
    const QWidget* form = window();
    // A window that is not shown yet may not be on its final screen, so the main form stands in
    // for it. Without any form the primary screen counts, and without a screen the result is 96.
    if (!form || !form->isVisible())
        form = MainFormHandle();
    const QScreen* screen = form ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : kDefaultPixelsPerInch;
}

// ---------------------------------------------------------------- loading

void TLayoutPanel::LoadLayout(const QString& layoutPath, const QString& searchOR, const QString& dbFileName,
                              int dropDownCount, bool multiSelectCB, bool terminalServer)
{
    // This removes no controls of an earlier load, which is why SetDesignerActive calls
    // DestroyLayout before it. The three checks below throw before any control is made.
    MonitorPixelsPerInch = CurrentMonitorPixelsPerInch();
    m_controlList.reset();
    // Remembered before the checks, so a later return from design mode can repeat this load.
    // SetDesignerActive passes the strings of m_lastLoad itself by reference; that works because
    // the braces build a complete new value before the old one is overwritten.
    m_lastLoad = {layoutPath, searchOR, dbFileName, dropDownCount, multiSelectCB, terminalServer};
    m_dbFileName = dbFileName;

    if (LayoutDataSource == ldsDocument && !DocDataSource)
        throw EZeError(QStringLiteral("Entwickler: TLayoutPanel.LoadLayout: FDocDatasource not assigned"));
    if (LayoutDataSource == ldsContact && !ContactDataSource)
        throw EZeError(QStringLiteral("Entwickler: TLayoutPanel.LoadLayout: FContactDatasource not assigned"));
    if (IniSection.isEmpty())
        throw EZeError(QStringLiteral("Entwickler: TLayoutPanel.IniSection is empty"));

    if (LayoutSource == lsIniFile)
        loadLayoutFromFile();
    // Any child widget counts here, the owner's own controls included, and the panel is shown
    // again as soon as there is one.
    if (UnvisibleIfEmpty)
        setVisible(!Controls().isEmpty());
    // Set before the callback, so a handler that asks finds the layout loaded.
    m_layoutLoaded = true;
    if (AfterLoadLayout)
        AfterLoadLayout(*this);
}

void TLayoutPanel::loadLayoutFromFile()
{
    const TLayoutSectionContent content = ReadLayout();
    // One description serves all lines here, as it is not needed once a control exists; design
    // mode keeps one per control instead.
    TZeLayControl description(this);
    const TSearchValueReader values(
        TSearchValueLocation{ArchivstatusIniName, m_dbFileName, RegistryPath, m_lastLoad.TerminalServer});

    if (content.color && *content.color != m_color)
        applyColor(*content.color);
    if (content.panelHeight)
        resize(width(), *content.panelHeight);

    // The controls already on the panel need their tab positions now, because the loop reads and
    // changes them.
    refreshTabChain();
    // The controls made before a failure stay, aligned and in their tab order.
    struct Finish {
        TLayoutPanel& panel;
        ~Finish()
        {
            panel.realign();
            panel.applyTabChain();
        }
    } finish{*this};

    // Lines for existing components pull them behind the control of the line before. With the
    // chain A, B, C and the lines A, C, the line of A sets this to 0; C then moves to position 1,
    // giving A, C, B, and this becomes 1. It stays -1 until a windowed control has been met.
    int previousTabOrder = -1;
    const int count = int(content.controlLines.size());
    for (int i = 0; i < count; ++i) {
        const auto& [key, line] = content.controlLines.at(i);
        QWidget* control = nullptr;
        // A key that names an object anywhere in the window is not created again: that object just
        // takes position and size from the line.
        if (QObject* component = ownerComponent(key)) {
            ApplyLayoutLine(component, line);
            control = qobject_cast<QWidget*>(component);
            if (control && previousTabOrder >= 0 && isWindowed(control))
                setTabPosition(control, previousTabOrder + 1);
        } else {
            control = CreateLayoutControl(description, key, line, *this, &values);
        }
        if (control && isWindowed(control))
            previousTabOrder = TabOrderOf(control);
        // With three lines the first two controls are stacked at the top and the third fills the
        // rest, but only if the section ends with a control line; otherwise all three are stacked.
        if (AutoAlign && control)
            SetLayoutAlign(control, i == count - 1 && content.endsWithControlLine ? alClient : alTop);
    }
}

void TLayoutPanel::ApplyLayoutLine(QObject* component, const QString& line)
{
    auto* control = qobject_cast<QWidget*>(component);
    if (line.isEmpty() || !control)
        return;
    const TLayoutControlKind kind = LayoutControlKind(control);
    // Such a label takes its size from its text, so positions 5 and 6 of the line are passed over
    // and only its place is used.
    const bool sizesItself = LabelAutoSize && qobject_cast<QLabel*>(control) && kind == TLayoutControlKind::Label;
    if (sizesItself)
        control->adjustSize();
    const QStringList values = SplitLayoutLine(line);
    control->move(ScaleToMonitor(positionInt(values, 3)), ScaleToMonitor(positionInt(values, 4)));
    if (!sizesItself)
        control->resize(ScaleToMonitor(positionInt(values, 5)), ScaleToMonitor(positionInt(values, 6)));
    if (kind == TLayoutControlKind::Label)
        SetTransparent(control, true);
    else if (kind == TLayoutControlKind::Picture)
        SetTransparent(control, values.value(11) == u"1");
}

QWidget* TLayoutPanel::InsertNewComponent(const QString& name, const QString& properties)
{
    TZeLayControl description(this);
    refreshTabChain();
    // No reader of search values is passed, so unlike a control made by loading this one starts
    // without a remembered value.
    QWidget* control = CreateLayoutControl(description, name, properties, *this, nullptr);
    InsertNewComponentLine(name, properties);
    realign();
    applyTabChain();
    return control;
}

// ---------------------------------------------------------------- removing

void TLayoutPanel::DestroyLayout()
{
    try {
        // Must run first: it needs the controls, m_dbFileName, and m_controlList as the sign of
        // design mode. After a reset of m_controlList the placeholders would be stored as if they
        // held search values.
        storeSearchValues();
    } catch (...) {
        // Remembering search values never stands in the way of removing the layout.
    }
    m_controlList.reset();
    QList<QWidget*> controls = Controls();
    // Controls the owner itself put on the panel are not layout components and stay.
    controls.removeIf([](const QWidget* control) { return !IsLayoutComponent(control); });
    // Hiding a control moves the focus to the next one: the owner must not take that for the
    // user leaving a control, so the panel lets go of them all before the first goes.
    for (QWidget* control : controls)
        detachControl(control, this);
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        try {
            removeControl(*it);
        } catch (...) {
            // One control that fails to go does not keep the others from being removed.
            Beep();
        }
    }
    // Only now have the controls lost their parent, which is how Prune and refreshTabChain tell
    // that they are gone.
    m_bound->Prune(this);
    refreshTabChain();
    // The name in m_lastLoad is left alone, so the same layout can still be loaded again.
    m_dbFileName.clear();
    m_layoutLoaded = false;
}

void TLayoutPanel::storeSearchValues()
{
    // Design-mode placeholders hold no search values.
    if (m_controlList)
        return;
    std::vector<TSearchValue> values;
    for (QWidget* control : Controls()) {
        const TLayoutControlKind kind = LayoutControlKind(control);
        // Labels and the owner's own controls hold nothing to remember.
        if (kind == TLayoutControlKind::Label || !IsLayoutComponent(control))
            continue;
        TSearchValue value;
        value.componentName = control->objectName();
        value.fieldName = ControlShortHint(control);
        if (auto* picker = qobject_cast<TDateTimePicker*>(control); picker && kind == TLayoutControlKind::DatePicker) {
            value.kind = TSearchValueKind::DatePicker;
            value.date = picker->Date();
            value.checked = picker->Checked();
        } else if (kind == TLayoutControlKind::CheckBox) {
            value.kind = TSearchValueKind::CheckBox;
            // A check box shows its state as the text "T" when ticked.
            value.checked = GetControlText(control) == u"T";
        } else if (ControlHasText(control)) {
            // The kind keeps its default here; just pickers and check boxes set their own.
            value.text = GetControlText(control);
        } else {
            continue;
        }
        values.push_back(value);
    }
    // The location is built from the same four values as for the reader in loadLayoutFromFile, so
    // the next load looks where this wrote.
    StoreSearchValues(TSearchValueLocation{ArchivstatusIniName, m_dbFileName, RegistryPath, m_lastLoad.TerminalServer},
                      values);
}

// ---------------------------------------------------------------- saving and sizes

void TLayoutPanel::SaveLayout()
{
    TLayoutPanelSnapshot snapshot;
    snapshot.height = height();
    snapshot.color = m_color;
    const QList<QWidget*> controls = Controls();
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* control = controls.at(i);
        const TLayoutControlKind kind = LayoutControlKind(control);
        TLayoutControlEntry entry;
        entry.name = control->objectName();
        entry.tag = LayoutTag(control);
        entry.bounds = control->geometry();
        entry.text = GetLayoutControlText(control);
        if (kind == TLayoutControlKind::Button)
            entry.macro = HelpKeyword(control);
        entry.transparent = IsControlTransparent(control);
        // Whether a label is a group heading is known from its design description alone; outside
        // design mode the entry keeps its default.
        if (m_designerActive && m_controlList && kind == TLayoutControlKind::Label)
            if (const TZeLayControl* description = m_controlList->Find(entry.name))
                entry.groupHeader = description->GroupHeader();
        entry.isLine = kind == TLayoutControlKind::Line;
        entry.childIndex = i;
        snapshot.controls.push_back(entry);
    }
    if (m_ownerIsDialog && window() != this)
        snapshot.dialogSize = StoreFormSize(window());
    syncOwnerName();
    TLayoutPanelCore::SaveLayout(snapshot);
    // The positions in the snapshot are carried back to the widgets, so the panel shows what the
    // snapshot holds after saving. childIndex leads to the widget, which stays right even if the
    // entries come back in another order. Sizes are not carried back.
    for (const TLayoutControlEntry& entry : snapshot.controls) {
        QWidget* control = controls.at(entry.childIndex);
        if (control->pos() != entry.bounds.topLeft())
            control->move(entry.bounds.topLeft());
    }
}

// A panel that is its own window, or stands in a window without a name, keeps the OwnerName it
// has.
void TLayoutPanel::syncOwnerName()
{
    if (window() != this && !window()->objectName().isEmpty())
        OwnerName = window()->objectName();
}

bool TLayoutPanel::LoadFormProperties()
{
    if (window() == this)
        return false;
    syncOwnerName();
    MonitorPixelsPerInch = CurrentMonitorPixelsPerInch();
    // Goes in as the present size and comes back as the stored one; on false the window is left as
    // it is.
    QSize size = window()->size();
    if (!TLayoutPanelCore::LoadFormProperties(size))
        return false;
    window()->resize(size);
    return true;
}

void TLayoutPanel::ResetFormSize()
{
    syncOwnerName();
    TLayoutPanelCore::ResetFormSize();
}

bool TLayoutPanel::SaveMenu()
{
    // The result tells whether a handler was there to call, not whether it saved anything.
    if (!OnSaveMenu)
        return false;
    OnSaveMenu(*this, LayoutFileName);
    return true;
}

// ---------------------------------------------------------------- field values

void TLayoutPanel::ClearEdits(bool keepProject)
{
    for (QWidget* control : Controls()) {
        if (!IsLayoutComponent(control))
            continue;
        const TLayoutControlKind kind = LayoutControlKind(control);
        if (IsEditKind(kind)) {
            // The exception holds for edit kinds whose hint is exactly "project", in lower case; a
            // text editor or combo box with that hint is cleared all the same.
            if (!(keepProject && ControlShortHint(control) == u"project"))
                ClearControlText(control);
        } else if (IsTextEditorKind(kind)) {
            ClearControlText(control);
        } else if (kind == TLayoutControlKind::PlainComboBox) {
            // A box that is already empty is left untouched.
            if (!GetControlText(control).isEmpty())
                ClearControlText(control);
        } else if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
            // An unchecked picker counts as empty, since GetEditText gives no text for it; the
            // date is merely set back to today.
            picker->SetDate(QDate::currentDate());
            picker->SetChecked(false);
        } else if (kind == TLayoutControlKind::CheckBox) {
            SetControlText(control, QStringLiteral("F"));
        }
    }
}

QWidget* TLayoutPanel::FindControlByFieldName(const QString& fieldName, bool ignoreLabel) const
{
    // Goes forward, so the first matching child wins. With ignoreLabel a caption naming the same
    // field does not hide the control that holds the value.
    for (QWidget* control : Controls()) {
        if (!IsLayoutComponent(control) || (ignoreLabel && LayoutControlKind(control) == TLayoutControlKind::Label))
            continue;
        if (sameField(control, fieldName))
            return control;
    }
    return nullptr;
}

QString TLayoutPanel::GetEditText(const QString& fieldName) const
{
    QString result;
    const QList<QWidget*> controls = Controls();
    // Goes from the last child to the first without stopping at a text, so the earliest match
    // decides: for two edits holding "a" and "b" in this order, "b" is read and then replaced by
    // "a". A date picker ends the search, and an unchecked one leaves the result as found so far.
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* control = *it;
        if (!IsLayoutComponent(control) || !sameField(control, fieldName))
            continue;
        if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
            if (picker->Checked())
                result = DateTimeToText(picker->DateTime());
            break;
        }
        if (ControlHasText(control))
            result = GetControlText(control);
    }
    return result;
}

bool TLayoutPanel::SetEditText(const QString& fieldName, const QString& value)
{
    bool result = false;
    const QList<QWidget*> controls = Controls();
    // Every matching text control on the way gets the value, until a date picker ends the walk.
    // Without a picker the result is that of the match examined last, the earliest child.
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* control = *it;
        if (!IsLayoutComponent(control) || !sameField(control, fieldName))
            continue;
        if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
            if (value.isEmpty()) {
                picker->SetChecked(false);
                return true;
            }
            // A text that is no date leaves the picker unchanged; an empty one was handled above
            // and merely unchecks it.
            const std::optional<QDateTime> dateTime = TryTextToDateTime(value);
            if (!dateTime)
                return false;
            picker->SetDateTime(*dateTime);
            picker->SetChecked(true);
            return true;
        }
        result = ControlHasText(control);
        if (result)
            SetControlText(control, value);
    }
    return result;
}

void TLayoutPanel::UpdateComboBoxItemLists(const QString& fieldName, const TPickLines& pickList, bool extendedItems)
{
    const QList<QWidget*> controls = Controls();
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* control = *it;
        // There is no test for layout components here, so combo boxes the owner placed on the
        // panel get the list as well.
        if (!sameField(control, fieldName))
            continue;
        const TLayoutControlKind kind = LayoutControlKind(control);
        if (auto* box = qobject_cast<TCustomTreeComboBox*>(control)) {
            box->Tree()->SetExtendedItems(extendedItems);
            box->Tree()->OriItems = pickList;
            box->Tree()->Reset();
        } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && kind == TLayoutControlKind::ComboBox) {
            SetComboPickList(*combo, pickList, extendedItems, ComboPickImages(*combo));
        } else if (combo && kind == TLayoutControlKind::PlainComboBox) {
            SetComboItems(*combo, pickList);
        }
    }
}

// ---------------------------------------------------------------- design mode

void TLayoutPanel::SetDesignerActive(bool on)
{
    if (on == m_designerActive)
        return;
    m_designerActive = on;
    // Entering design mode, m_controlList is still null, so the search values of the real controls
    // are stored; leaving it, the list exists and the placeholders are skipped.
    DestroyLayout();
    if (on) {
        enterDesignMode();
        return;
    }
    LoadLayout(m_lastLoad.LayoutPath, m_lastLoad.SearchOR, m_lastLoad.DBFileName, m_lastLoad.DropDownCount,
               m_lastLoad.MultiSelectCB, m_lastLoad.TerminalServer);
    // The layout controls were made afresh by the load, so it is the owner's controls, which
    // outlived design mode, that have to give up a cursor set on them.
    for (QWidget* control : Controls())
        if (!IsLayoutComponent(control))
            control->unsetCursor();
}

void TLayoutPanel::enterDesignMode()
{
    // The list must exist before the layout is read, as loadDesignerLayout files its descriptions
    // there.
    m_controlList = std::make_unique<TLayoutControlList>();
    if (LayoutSource == lsIniFile)
        loadDesignerLayout();
    m_layoutLoaded = true;
}

void TLayoutPanel::loadDesignerLayout()
{
    if (LayoutFileName.isEmpty())
        return;
    const TLayoutSectionContent content = ReadDesignerLayout();
    for (const auto& [key, line] : content.controlLines) {
        auto description = std::make_unique<TZeLayControl>(this);
        QObject* component = ownerComponent(key);
        QWidget* control = nullptr;
        // An owner's component is not replaced by a placeholder. It stays the real control, is
        // moved to its place, and its line is parsed separately so that it has a description too.
        if (!component || IsLayoutComponent(component)) {
            control = CreateDesignerControl(*description, line, *this);
        } else {
            ApplyLayoutLine(component, line);
            description->ParseLayoutLine(line);
            control = qobject_cast<QWidget*>(component);
        }
        // Filed under the name of the control and not under the key, as the other methods look it
        // up by objectName. Without a control the description is dropped.
        if (control)
            m_controlList->Add(control->objectName(), std::move(description));
    }
    realign();
}

void TLayoutPanel::SetLabelAutoSize(bool on)
{
    changeAutoSize(LabelAutoSize, on, [](QWidget* control) {
        if (LayoutControlKind(control) == TLayoutControlKind::Label)
            control->adjustSize();
    });
}

void TLayoutPanel::SetEditAutoSize(bool on)
{
    changeAutoSize(EditAutoSize, on, [](QWidget* control) {
        const TLayoutControlKind kind = LayoutControlKind(control);
        // Just the height follows the font; the width stays as the user drew it.
        if (kind == TLayoutControlKind::Edit || kind == TLayoutControlKind::TextEdit)
            control->resize(control->width(), control->sizeHint().height());
    });
}

void TLayoutPanel::changeAutoSize(bool& setting, bool on, const std::function<void(QWidget*)>& fit)
{
    // The setting is a reference to the panel's own member and changes in design mode only.
    // Switching it off resizes nothing: the controls keep the sizes they have.
    if (!m_designerActive || on == setting)
        return;
    setting = on;
    if (!on)
        return;
    for (QWidget* control : Controls())
        if (IsLayoutComponent(control))
            fit(control);
}

QWidget* TLayoutPanel::DesignerInsertNewComponent(int typeNo, int left, int top, const QString& typeName,
                                                  const QString& text)
{
    // The new control takes the same way as a loaded one, through a layout line, so left and top
    // are converted from monitor pixels first. Position 8, the source word, is empty, and position
    // 9, the field, holds the prompt to choose one.
    const QString line = JoinLayoutValues({typeName, QString::number(typeNo),
                                           QString::number(ScaleByPPI(left, PixelsPerInch, MonitorPixelsPerInch)),
                                           QString::number(ScaleByPPI(top, PixelsPerInch, MonitorPixelsPerInch)),
                                           QStringLiteral("150"),
                                           QString::number(NewDesignerControlHeight(typeNo, MonitorPixelsPerInch)),
                                           text, QString(), LoadResString(rsLayChooseField)});
    auto description = std::make_unique<TZeLayControl>(this);
    QWidget* control = CreateDesignerControl(*description, line, *this);
    // The design list owns the description of every placeholder.
    if (control && m_controlList)
        m_controlList->Add(control->objectName(), std::move(description));
    return control;
}

void TLayoutPanel::DesignerDeleteComponent(QWidget* control)
{
    if (!control || !IsLayoutComponent(control))
        return;
    // The description goes first, while the control can still be asked for its name. The owner's
    // own controls never get this far.
    if (m_controlList)
        m_controlList->Remove(control->objectName());
    // Detached before it is hidden, because hiding moves the focus and would otherwise be reported
    // as leaving the control.
    detachControl(control, this);
    removeControl(control);
    refreshTabChain();
}

void TLayoutPanel::UpdateDesignerShortHint(QWidget* control, const QString& fieldName, const QString& text)
{
    if (!control)
        return;
    std::optional<TDesignerFieldInfo> field;
    if (!fieldName.isEmpty() && OnGetControlProperties) {
        TZeLayControl description(this);
        // Eight empty positions put the field name in position 9. This throwaway description just
        // serves to look up the text and edit style of the field; a missing field leaves the
        // information empty.
        description.ParseLayoutLine(JoinLayoutValues({{}, {}, {}, {}, {}, {}, {}, {}, fieldName}));
        if (!description.FieldMissing())
            field = TDesignerFieldInfo{description.Text(), description.EditStyle()};
    }
    const QString hint = control->toolTip();
    // The hint has the form "short|long": the short part is rebuilt from position, field and text,
    // and the long part is kept.
    control->setToolTip(UpdatedDesignerShortHint(GetShortHint(hint), control->x(), control->y(), fieldName, text, field)
                        + u'|' + GetLongHint(hint));
}

QString TLayoutPanel::Dev_GetControlNames() const
{
    QString names;
    // The line break stands before each name, so a non-empty result begins with one.
    for (const QWidget* control : Controls())
        names += kHintLineBreak + control->objectName() + QStringLiteral(" (") + GetLayoutControlText(control) + u')';
    return names;
}

// ---------------------------------------------------------------- children, tab order, alignment

QList<QWidget*> TLayoutPanel::Controls() const
{
    // Direct children in Qt's child order, hidden ones included, but no separate windows.
    // Stacking, saving and the backward searches all rest on this order.
    QList<QWidget*> controls;
    for (QObject* child : children())
        if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow())
            controls << control;
    return controls;
}

int TLayoutPanel::TabOrderOf(const QWidget* control) const
{
    for (int i = 0; i < m_tabChain.size(); ++i)
        if (m_tabChain.at(i) == control)
            return i;
    return -1;
}

QObject* TLayoutPanel::ownerComponent(const QString& name) const
{
    // Component names compare without case, as a form's names do.
    const QWidget* form = window();
    // Searches the whole window at any depth, the panel's own controls included, and takes the
    // first match.
    for (QObject* object : form->findChildren<QObject*>())
        if (object->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return object;
    return nullptr;
}

QWidget* TLayoutPanel::layoutControlOf(QObject* object) const
{
    // Events often arrive at an inner part, such as the edit field of a combo box; climbing leads
    // to the direct child of the panel that contains it. The climb stops at a window, so parts of
    // a popup belong to no control.
    for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == this)
            return widget;
        if (widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

void TLayoutPanel::adoptControl(QWidget* control)
{
    control->installEventFilter(this);
    // Keys and focus changes reach the inner parts, so these need the filter too. Parts in a
    // window of their own, such as a drop-down list, are left out. Parts created after this call
    // are not watched.
    for (QWidget* part : control->findChildren<QWidget*>())
        if (part->window() == control->window())
            part->installEventFilter(this);
    if (isWindowed(control) && TabOrderOf(control) < 0)
        m_tabChain.append(control);
}

void TLayoutPanel::bindControl(QWidget* control, const QString& sourceWord,
                               std::function<std::unique_ptr<TFieldBinding>(TDataSet*)> bind)
{
    // Without a data source for the word the control simply stays unbound.
    if (TDataSource* source = GetDataSourceByName(sourceWord))
        m_bound->Add(control, source, std::move(bind));
}

void TLayoutPanel::refreshTabChain()
{
    // Dead and removed controls go, the rest keep their order, and newcomers are added at the end
    // in child order.
    m_tabChain.removeIf([this](const QPointer<QWidget>& control) { return !control || control->parentWidget() != this; });
    for (QWidget* control : Controls())
        if (isWindowed(control) && TabOrderOf(control) < 0)
            m_tabChain.append(control);
}

void TLayoutPanel::setTabPosition(QWidget* control, int position)
{
    const int current = TabOrderOf(control);
    if (current >= 0)
        m_tabChain.removeAt(current);
    // The position counts in the chain without the control, which is why it was taken out first.
    // It is clamped because inserting past the end is not allowed: with two others left, position
    // 5 becomes 2.
    m_tabChain.insert(qBound(0, position, int(m_tabChain.size())), control);
}

void TLayoutPanel::applyTabChain()
{
    for (int i = 1; i < m_tabChain.size(); ++i)
        if (m_tabChain.at(i - 1) && m_tabChain.at(i))
            QWidget::setTabOrder(m_tabChain.at(i - 1), m_tabChain.at(i));
}

void TLayoutPanel::realign()
{
    int top = 0;
    const QList<QWidget*> controls = Controls();
    for (QWidget* control : controls) {
        // isHidden and not isVisible: children of a panel that is not shown yet are invisible
        // without being hidden, and must be aligned all the same.
        if (control->isHidden() || LayoutAlign(control) != alTop)
            continue;
        control->setGeometry(0, top, width(), control->height());
        top += control->height();
    }
    // A second pass, as the remaining space is known only after all stacked controls. With a panel
    // 100 high and stacked heights of 20 and 30, these start at 0 and 20 and the client control
    // gets top 50 and height 50. If the stack is higher than the panel, the height is 0 and not
    // negative.
    for (QWidget* control : controls)
        if (!control->isHidden() && LayoutAlign(control) == alClient)
            control->setGeometry(0, top, width(), qMax(0, height() - top));
}

void TLayoutPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    realign();
}

// ---------------------------------------------------------------- the controls' events

bool TLayoutPanel::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* control = layoutControlOf(watched);
    if (!control)
        return QFrame::eventFilter(watched, event);
    const int wiring = LayoutControlWiring(control);
    switch (event->type()) {
    case QEvent::ToolTip:
        if (ShowsHint(control))
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), GetShortHint(control->toolTip()), control);
        // Consumed even when nothing is shown; otherwise Qt would show the whole tool tip,
        // including the separator and the long hint.
        return true;
    case QEvent::FocusOut: {
        const QWidget* focus = QApplication::focusWidget();
        // Focus that moves between the parts of one control is no exit. If no widget has the focus
        // afterwards, that counts as one.
        if ((wiring & lcwExit) && OnEditExit && !(focus && (focus == control || control->isAncestorOf(focus))))
            RunControlHandler([&] { OnEditExit(control); });
        break;
    }
    case QEvent::MouseButtonRelease:
        // A release over an inner part does not count as a click on the control.
        if ((wiring & lcwClick) && watched == control && OnEditChange)
            RunControlHandler([&] { OnEditChange(control); });
        break;
    case QEvent::KeyPress:
        // Keys count where the control takes them; a key passed on to a parent part would
        // count twice.
        if (watched != keyReceiver(control))
            break;
        return controlKeyPress(control, wiring, *static_cast<QKeyEvent*>(event));
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// The result true means the key is used up and the control does not see it. The owner's handlers
// come first, so they can stop a key before the built-in rules below.
bool TLayoutPanel::controlKeyPress(QWidget* control, int wiring, QKeyEvent& event)
{
    if (wiring & lcwKeys) {
        int key = event.key();
        if (OnEditKeyDown) {
            RunControlHandler([&] { OnEditKeyDown(control, key, event.modifiers()); });
            // The handler gets the key by reference and swallows it by setting it to 0. Another
            // value has no effect, as the rules below read the event itself.
            if (key == 0)
                return true;
        }
        if (OnEditKeyPress && !event.text().isEmpty()) {
            QChar character = event.text().at(0);
            RunControlHandler([&] { OnEditKeyPress(control, character); });
            // The same agreement for characters: a null character swallows the key.
            if (character.isNull())
                return true;
        }
    }
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if ((wiring & lcwNoReturn) && enter && event.modifiers() == Qt::NoModifier) {
        // The form's default button takes Enter, as in a one-line edit.
        QApplication::sendEvent(this, &event);
        return true;
    }
    // Stands before the rule for Ctrl+Delete, so a control wired for both always ends here.
    // Deselecting replaces whatever Delete would do in the control.
    if ((wiring & lcwDelClears) && event.key() == Qt::Key_Delete) {
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->setCurrentIndex(-1);
        return true;
    }
    if ((wiring & lcwCtrlDelClears) && event.key() == Qt::Key_Delete && event.modifiers() == Qt::ControlModifier) {
        if (TFieldBinding* binding = TFieldBinding::bindingOf(control))
            RunControlHandler([binding] { binding->clearField(); });
        // The key is consumed even if the control has no binding.
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- search history values

void GetLayoutPanelValues(const TLayoutPanel& panel, QStringList& list)
{
    // Unlike the stored search values, this covers the owner's own controls on the panel too.
    list.clear();
    const QList<QWidget*> controls = panel.Controls();
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        const QWidget* control = *it;
        const TLayoutControlKind kind = LayoutControlKind(control);
        if (kind == TLayoutControlKind::Label)
            continue;
        const QString name = control->objectName();
        if (auto* picker = qobject_cast<const TDateTimePicker*>(control)) {
            // A picker gives two lines, such as "Date1=" with the date and "Date1.Checked=T";
            // SetLayoutPanelValues needs both to restore it.
            list << name + u'=' + DateToText(picker->Date());
            list << name + QStringLiteral(".Checked=") + (picker->Checked() ? u'T' : u'F');
        } else if (ControlHasText(control)) {
            list << name + u'=' + GetControlText(control);
        }
    }
}

void SetLayoutPanelValues(TLayoutPanel& panel, const QStringList& list)
{
    QHash<QString, QString> values;
    for (const QString& line : list) {
        const qsizetype at = line.indexOf(u'=');
        // Split at the first equals sign, so "a=b=c" gives the name a and the value b=c. Lines
        // without a name or without an equals sign are skipped, and of repeated names the first
        // counts.
        if (at > 0 && !values.contains(line.left(at)))
            values.insert(line.left(at), line.mid(at + 1));
    }
    const QList<QWidget*> controls = panel.Controls();
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* control = *it;
        const QString name = control->objectName();
        // Names must match in case here, and a control the list does not mention keeps its
        // content.
        if (LayoutControlKind(control) == TLayoutControlKind::Label || !values.contains(name))
            continue;
        if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
            if (const std::optional<QDate> date = TryTextToDate(values.value(name))) {
                picker->SetDate(*date);
                // A missing ".Checked" line leaves the picker unchecked. If the date cannot be
                // read, neither date nor check mark changes.
                picker->SetChecked(values.value(name + QStringLiteral(".Checked")) == u"T");
            }
        } else if (ControlHasText(control)) {
            SetControlText(control, values.value(name));
        }
    }
}

}  // namespace zv
