/*
 * Applies the field rules to the real widgets of the properties dialog and reacts when the user
 * leaves or changes an editor. The installer puts five functions into the shared extension table,
 * and the dialog calls them from there. Per dialog, one helper object filters events and keeps the
 * exit handlers, the menu use and the state connections. The number menu has to be built before
 * the field controls are updated, because only a menu with items is attached and only then is
 * State.FNumberEdit set, without which choosing an item does nothing. Values go to the data set
 * when there is one, otherwise straight into the editors.
 */
#include "forms/form_db_edit_fields.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_widgets.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_field_rules.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "forms/layout_panel_access.h"
#include "forms/layout_widgets.h"
#include "forms/tree_combo_box.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDBEditSaveLockedRecord, "Änderungen im gesperrten Datensatz speichern?");
ZV_RESTEXT(rsDBEditAlreadyCreated, "\"%s\" wurde bereits erzeugt.");
ZV_RESTEXT(rsDBEditNumber, "Nummer");
ZV_RESTEXT(rsDBEditKeyRequired, "Schlüsselwert erforderlich.");
ZV_RESTEXT(rsDBEditMustPostNow, "Der Datensatz muss jetzt gespeichert werden.");

// These dynamic properties keep state on the widget itself, so it survives repeated runs of the
// rules and ends with the widget.
const char kReadOnlyProperty[] = "zvFieldReadOnly";
const char kCharCaseProperty[] = "zvCharCase";
const char kPanelEnabledProperty[] = "zvPanelEnabled";
const QString kExitEvent = QStringLiteral("FormDBEdit_OnExitFieldEdit");

// The dialog's own field editors of the File tab and the fields they show.
struct OwnControl {
    const char* name;
    const char* field;
};
// The first column is matched against Qt object names, so renaming a widget in the form without
// changing this table silently drops it from the rules.
constexpr OwnControl kOwnControls[] = {
    {"EditFileName", "filename"},
    {"CoboxTemplate", "template"},
    {"DBCoBoxAccess", "accessrights"},
    {"CoboxApplName", "applname"},
};

// The number menu counts only with items: a menu file that is missing or gives none leaves the
// editor its own context menu.
bool hasNumberMenu(const TFormDBEdit& form)
{
    return form.State.PopupCreateDocNumber && !form.State.PopupCreateDocNumber->actions().isEmpty();
}

// Keeps a combo box without a text field from being chosen in while it is read-only: mouse,
// wheel and keys are refused; Tab still moves on, and the other keys and the wheel go on to the
// parents (Return to the dialog's default button, the wheel to a scroll area).
class ReadOnlyBoxInput : public QObject {
public:
    explicit ReadOnlyBoxInput(QComboBox* box) : QObject(box)
    {
        setObjectName(QStringLiteral("ReadOnlyBoxInput"));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter stays installed once it is made; this test switches it off while the box is
        // writable.
        if (!watched->property(kReadOnlyProperty).toBool())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::Wheel:
            // Returning true keeps the event from the box, and leaving it ignored is what makes Qt
            // offer it to the parent widget. Both are needed.
            event->ignore();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return false;
            event->ignore();
            return true;
        }
        default:
            return false;
        }
    }
};

// What the field editors keep per dialog: the handlers of leaving an editor, the editors whose
// context menu is the number menu (or none), and the "state" editors that unlock. Child of the
// dialog, made on first use.
class FieldControlsHelper : public QObject {
public:
    explicit FieldControlsHelper(TFormDBEdit& form) : QObject(&form), m_form(form)
    {
        setObjectName(QStringLiteral("FieldControlsHelper"));
        QComboBox* box = form.CoboxApplName;
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the box from code does not run the type rules.
        connect(box, &QComboBox::activated, this, [this] { RunControlHandler([this] { ApplNameChanged(m_form); }); });
        watch(box);
        // Leaving the box runs the same handler as choosing in it. This entry exists whether or
        // not scripting is allowed.
        m_exitHandlers.insert(box, [this] { ApplNameChanged(m_form); });
    }

    using Handler = std::function<void()>;

    void setExitHandler(QWidget* control, Handler handler, bool onlyWhenNone)
    {
        // With onlyWhenNone an earlier handler wins; without it the new handler replaces the old
        // one, so repeated hooking after a layout load does not pile up calls.
        if (onlyWhenNone && m_exitHandlers.contains(control))
            return;
        watch(control);
        m_exitHandlers.insert(control, std::move(handler));
    }

    // 0: the control's own menu; 1: the number menu; 2: none.
    void setNumberMenu(QWidget* control, int use)
    {
        watch(control);
        // In an editable box the inner line edit receives the context-menu event. It is registered
        // with the box as its owner, so the lookup by owner finds the menu use stored for the box.
        if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit())
            watch(box->lineEdit(), control);
        m_menuUse.insert(control, use);
    }

    void setStateHandler(QComboBox* box, bool attached)
    {
        const bool has = m_stateConnections.contains(box);
        // The rules run at many showings; without this test every run would add a connection, and
        // one choice would then ask the unlock question several times.
        if (attached == has)
            return;
        if (attached) {
            m_stateConnections.insert(box, connect(box, &QComboBox::activated, this, [this] {
                RunControlHandler([this] { StateChange(m_form); });
            }));
        } else {
            // Taking the connection out of the table also makes the next attach start afresh.
            disconnect(m_stateConnections.take(box));
        }
    }

    bool hasStateHandler(QComboBox* box) const { return m_stateConnections.contains(box); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* control = m_owners.value(watched, nullptr);
        if (!control)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusOut) {
            // The focus widget is read in addition to the reason, because focus that moves from a
            // box to its own inner edit or list also sends a FocusOut.
            const QWidget* focus = QApplication::focusWidget();
            const auto it = m_exitHandlers.constFind(control);
            if (it != m_exitHandlers.constEnd() && movesToAnotherControl(*static_cast<QFocusEvent*>(event))
                && !partOf(control, focus)) {
                // The handler is copied because it may run a script or rules that change the
                // table, which would invalidate the iterator and the stored function.
                const Handler handler = it.value();
                RunControlHandler([&handler] { handler(); });
            }
        } else if (event->type() == QEvent::ContextMenu) {
            // Use 2 swallows the event, so no menu appears. Use 1 with an empty number menu falls
            // through, and the control shows its own menu.
            const int use = m_menuUse.value(control, 0);
            if (use == 2)
                return true;
            if (use == 1 && hasNumberMenu(m_form)) {
                m_form.State.PopupCreateDocNumber->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A drop-down list, a menu or another window taking the focus is no leaving of the control:
    // the user is still in it.
    static bool movesToAnotherControl(const QFocusEvent& event)
    {
        const Qt::FocusReason reason = event.reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && reason != Qt::MenuBarFocusReason;
    }

    // The focus is still in the control: in it, or in a pop-up of its own (the list of a box).
    static bool partOf(const QWidget* control, const QWidget* focus)
    {
        // The walk follows parent widgets across window borders, so a drop-down list parented to
        // the box counts as part of it. With no focus widget the loop does not run and the control
        // counts as left.
        for (const QWidget* widget = focus; widget; widget = widget->parentWidget())
            if (widget == control)
                return true;
        return false;
    }

    void watch(QObject* object, QWidget* control = nullptr)
    {
        // One registration per object is enough; a second would connect the clean-up below again.
        if (m_owners.contains(object))
            return;
        m_owners.insert(object, control ? control : static_cast<QWidget*>(object));
        object->installEventFilter(this);
        // A later widget could get the same address and inherit stale handlers, so the entries go
        // when the object does. The casts serve only to form hash keys, as the widget part is
        // already gone by then.
        connect(object, &QObject::destroyed, this, [this](QObject* gone) {
            m_owners.remove(gone);
            m_exitHandlers.remove(static_cast<QWidget*>(gone));
            m_menuUse.remove(static_cast<QWidget*>(gone));
            m_stateConnections.remove(static_cast<QComboBox*>(gone));
        });
    }

    TFormDBEdit& m_form;
    QHash<QObject*, QWidget*> m_owners;
    QHash<QWidget*, Handler> m_exitHandlers;
    QHash<QWidget*, int> m_menuUse;
    QHash<QComboBox*, QMetaObject::Connection> m_stateConnections;
};

FieldControlsHelper& helperOf(TFormDBEdit& form)
{
    // The object name set in the constructor finds the helper again, so repeated calls share one
    // set of tables. A new helper has the form as its parent and is deleted with it.
    auto* helper = form.findChild<FieldControlsHelper*>(QStringLiteral("FieldControlsHelper"), Qt::FindDirectChildrenOnly);
    return helper ? *helper : *new FieldControlsHelper(form);
}

TDataSet* activeDataSet(const TFormDBEdit& form)
{
    // A closed data set is treated like a missing one, so callers need to test for null only.
    TDataSet* ds = form.DBEditDataSource.DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

QList<QWidget*> panelControls(const TFormDBEdit& form)
{
    QList<QWidget*> controls;
    // The panel order matters where several editors show one field: the last suitable "docno"
    // editor becomes the number editor.
    for (TLayoutPanel* panel : {form.LayoutPanelMainFields, form.LayoutPanelDrawing, form.LayoutPanelOther})
        controls += panel->Controls();
    return controls;
}

// The dialog's own editor of the File tab and its field; none for another control.
QString ownFieldOf(const QWidget* control)
{
    for (const OwnControl& own : kOwnControls)
        if (control->objectName() == QLatin1String(own.name))
            return QLatin1String(own.field);
    return {};
}

QList<QWidget*> ownControls(const TFormDBEdit& form)
{
    QList<QWidget*> controls;
    // An editor the form does not have is left out, so callers need no null test.
    for (const OwnControl& own : kOwnControls)
        if (auto* control = form.findChild<QWidget*>(QLatin1String(own.name)))
            controls << control;
    return controls;
}

// The bound field of a layout control of a field (tags 100 to 200) or of an own editor.
QString fieldNameOf(const QWidget* control)
{
    const QString own = ownFieldOf(control);
    if (!own.isEmpty())
        return own;
    // Both bounds count: tags 100 and 200 give the field name, 99 and 201 give an empty one.
    const int tag = LayoutTag(control);
    return tag >= 100 && tag <= 200 ? ControlShortHint(control) : QString();
}

void setGreyFont(QWidget* control, bool grey)
{
    SetControlColors(control, clNone, grey ? clGrayText : clWindowText);
}

void setReadOnly(QWidget* control, bool on)
{
    control->setProperty(kReadOnlyProperty, on);
    // The tree box is tested before the plain edit, so a control that is both goes through its own
    // SetReadOnly.
    if (auto* tree = qobject_cast<TCustomTreeComboBox*>(control)) {
        tree->SetReadOnly(on);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setReadOnly(on);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setReadOnly(on);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        if (box->lineEdit()) {
            box->lineEdit()->setReadOnly(on);
        } else {
            // One filter per box is enough, because it follows the property; it is made only when
            // the box first becomes read-only.
            if (on && !box->findChild<QObject*>(QStringLiteral("ReadOnlyBoxInput"), Qt::FindDirectChildrenOnly))
                new ReadOnlyBoxInput(box);
            // An open list is a window of its own whose events the filter on the box does not see,
            // so it has to be closed here.
            if (on)
                box->hidePopup();
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // Buttons have no read-only state, so mouse and keyboard are kept away from them instead.
        // This keeps the look of an enabled button, unlike disabling it.
        button->setAttribute(Qt::WA_TransparentForMouseEvents, on);
        button->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    }
}

// Typed text turns to the definition's case.
void setCharCase(QLineEdit* edit, TEditCharCase charCase)
{
    // A valid property shows that the signal is already connected. Later calls change just the
    // property, which the connected function reads at each edit.
    const bool connected = edit->property(kCharCaseProperty).isValid();
    edit->setProperty(kCharCaseProperty, int(charCase));
    if (connected)
        return;
    // The textEdited signal follows typing but not setText, so the call below does not start it
    // again, and text loaded from a record keeps its case.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const auto c = TEditCharCase(edit->property(kCharCaseProperty).toInt());
        const QString cased = c == ecUpperCase ? text.toUpper() : c == ecLowerCase ? text.toLower() : text;
        if (cased == text)
            return;
        // Setting the text moves the cursor to the end. Typing x between A and B gives "AxB" with
        // the cursor at 2; after the change to "AXB" it must return to 2, or the next letter would
        // land behind the B.
        const int position = edit->cursorPosition();
        edit->setText(cased);
        edit->setCursorPosition(position);
    });
}

TField* fieldOf(const TFormDBEdit& form, const QWidget* control)
{
    TDataSet* ds = activeDataSet(form);
    const QString name = fieldNameOf(control);
    return ds && !name.isEmpty() ? ds->FindField(name) : nullptr;
}

bool scriptingOn(const TFormDBEdit& form)
{
    return ConfigurationOrDefaults().AllowEventScripting && form.DBEditMode != demLayDesign;
}

// ---- the extensions

void syncReadOnlyFromFields(TFormDBEdit& form)
{
    // This pass looks at the data set's fields only and runs before the mode rules, which may then
    // overrule it for panel editors that have a definition.
    QList<QWidget*> controls = ownControls(form);
    for (QWidget* control : panelControls(form)) {
        const TLayoutControlKind kind = LayoutControlKind(control);
        const bool bound = LayoutTag(control) >= 100;
        if (bound && (kind == TLayoutControlKind::TreeComboBox || kind == TLayoutControlKind::LookupComboBox))
            controls << control;
    }
    for (QWidget* control : controls) {
        const TField* field = fieldOf(form, control);
        // No field counts as read-only, so with a closed data set all these editors are locked.
        const bool readOnly = !field || field->ReadOnly();
        setReadOnly(control, readOnly);
        setGreyFont(control, readOnly);
    }
}

void updateFieldControls(TFormDBEdit& form)
{
    // Cleared before any return, because the layout may have been reloaded and the old editor
    // deleted. If no "docno" editor is found, choosing a number item does nothing.
    form.State.FNumberEdit = nullptr;
    TArchiveDB* archive = form.Databases().archive;
    if (!archive || !archive->FieldAttrs())
        return;
    const TConfiguration& config = ConfigurationOrDefaults();
    TFieldRuleContext context;
    context.mode = form.DBEditMode;
    context.addNewDocidToSqlWhere = config.AddNewDocidToSqlWhere;
    context.projectPreselect = config.ProjectPreselect;
    context.allowAllProjects = config.AllowAllProjects;
    context.projectEmpty = form.GetEditFieldValue(QStringLiteral("project")).isEmpty();
    // Unlocking through the state applies only to the document table in edit mode, and only when
    // the configuration names locked documents.
    const bool unlockByState = form.DBEditMode == demEdit && archive->DocTableSource() == dtsDocument
        && !config.LockedDocuments.isEmpty();
    FieldControlsHelper& helper = helperOf(form);

    for (QWidget* control : panelControls(form)) {
        const int tag = LayoutTag(control);
        if (tag < 100 || tag > 200)
            continue;
        const QString fieldName = ControlShortHint(control);
        const TFieldAttr* definition = archive->FieldAttrs()->GetDBFieldByName(fieldName);
        if (!definition)
            continue;
        const TLayoutControlKind kind = LayoutControlKind(control);
        const TFieldControlClass controlClass = FieldControlClassOfKind(kind);
        // The kinds the class rules leave keep the enabled state the panel gave them: the
        // control's own, not that of a tab or panel disabled at the moment.
        if (!control->property(kPanelEnabledProperty).isValid())
            control->setProperty(kPanelEnabledProperty, !control->testAttribute(Qt::WA_ForceDisabled));
        // The project rule may have disabled such a control in an earlier run. Starting from the
        // remembered panel state lets a later showing enable it again, whereas isEnabled() would
        // return the rule's own result for good.
        const bool enabledNow = controlClass == TFieldControlClass::None
            ? control->property(kPanelEnabledProperty).toBool()
            : control->isEnabled();
        const TFieldControlState state = FieldControlState(context, controlClass, tag, fieldName,
                                                           definition->ReadOnly(), definition->CharCase(), enabledNow);
        // Editors without a rule class keep their read-only state and font; the project rule can
        // still reach them through the enabled state below.
        if (controlClass != TFieldControlClass::None) {
            setReadOnly(control, state.readOnly);
            setGreyFont(control, state.readOnly);
        }
        if (state.enabled)
            control->setEnabled(*state.enabled);
        if (state.charCase)
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                setCharCase(edit, *state.charCase);
        if (state.listOnly)
            if (auto* tree = qobject_cast<TCustomTreeComboBox*>(control))
                tree->SetStyle(*state.listOnly ? csDropDownList : csDropDown);

        if (fieldName == QLatin1String("docno") && CarriesDocNumberMenu(kind) && hasNumberMenu(form)) {
            const bool withMenu = DocNumberMenuInMode(form.DBEditMode);
            // In a mode without the number menu the editor gets no context menu at all, not its
            // standard one.
            helper.setNumberMenu(control, withMenu ? 1 : 2);
            if (withMenu)
                form.State.FNumberEdit = control;
        }
        if (fieldName == QLatin1String("state") && CarriesStateChange(kind))
            if (auto* box = qobject_cast<QComboBox*>(control))
                helper.setStateHandler(box, unlockByState);
    }
}

void hookExitEvents(TFormDBEdit& form)
{
    if (!scriptingOn(form))
        return;
    // May be repeated after each layout load: the panels' new controls get handlers, while the
    // entries of deleted ones have already been removed.
    FieldControlsHelper& helper = helperOf(form);
    // The document-type box is skipped because its handler already ends in the script call.
    // Replacing it would lose the type rules on leaving the box.
    for (QWidget* control : ownControls(form))
        if (control != form.CoboxApplName)
            helper.setExitHandler(control, [&form, control] { EventScriptControlExit(form, control); }, false);
    for (QWidget* control : panelControls(form)) {
        if (LayoutTag(control) < 100)
            continue;
        // A date editor keeps a handler it already has, whereas tree and check boxes get theirs
        // replaced.
        const TLayoutControlKind kind = LayoutControlKind(control);
        if (kind == TLayoutControlKind::TreeComboBox || kind == TLayoutControlKind::DBCheckBox)
            helper.setExitHandler(control, [&form, control] { EventScriptControlExit(form, control); }, false);
        else if (kind == TLayoutControlKind::DateEdit)
            helper.setExitHandler(control, [&form, control] { EventScriptControlExit(form, control); }, true);
    }
}

void buildDocNumberMenu(TFormDBEdit& form)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    const QString fileName = DocNumberMenuFile(config.MenuCreateDocNumber, config.CommonFilesPath);
    if (fileName.isEmpty())
        return;
    // The menu object is made before the file is checked, so a missing file leaves an empty menu,
    // which hasNumberMenu treats as none.
    form.State.PopupCreateDocNumber = std::make_unique<QMenu>();
    form.State.PopupCreateDocNumber->setObjectName(QStringLiteral("PopupCreateDocNumber"));
    if (!QFileInfo(fileName).isFile())
        return;
    try {
        // The chosen item is passed on because DoCreateDocNumber reads the macro line from the
        // item's status tip.
        FillPopupMenuFromFile(*form.State.PopupCreateDocNumber, 0, fileName, false,
                              [&form](QAction* item) { RunControlHandler([&] { DoCreateDocNumber(form, item); }); });
    } catch (const std::exception&) {
        // A menu file that cannot be read gives no items.
    }
}

void updateHighlightColor(TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    TColor color = clNone;
    // The call fills the colour through its parameter. Without a connected archive the status is
    // 0, so the unset colour is never applied.
    const int status = archive && archive->GetConnected() ? archive->CurrRecordHighestPickItemExStatus(color) : 0;
    if (status > 0) {
        SetControlColors(form.PanelHighlightColor, color, clNone);
        form.PanelHighlightColor->show();
    } else {
        form.PanelHighlightColor->hide();
    }
}

}  // namespace

bool FieldControlReadOnly(const QWidget* control)
{
    // Asks the widget itself where it has a read-only state, so a change made outside setReadOnly
    // is seen too. Boxes and buttons answer from the property, and one that was never set counts
    // as writable.
    if (const auto* tree = qobject_cast<const TCustomTreeComboBox*>(control))
        return tree->ReadOnly();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->isReadOnly();
    return control->property(kReadOnlyProperty).toBool();
}

void InstallFormDBEditFieldControls()
{
    // The members are plain assignments, so installing again for another dialog changes nothing.
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    extensions.SyncReadOnlyFromFields = &syncReadOnlyFromFields;
    extensions.UpdateFieldControls = &updateFieldControls;
    extensions.HookExitEvents = &hookExitEvents;
    extensions.BuildDocNumberMenu = &buildDocNumberMenu;
    extensions.UpdateHighlightColor = &updateHighlightColor;
}

// ---------------------------------------------------------------- handlers

void StateChange(TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    TDataSet* ds = activeDataSet(form);
    // A disabled OK button stands for a locked record here: while OK is available there is nothing
    // to unlock, and a change of state is saved in the normal way.
    if (!form.isVisible() || form.ActOK->isEnabled() || !archive || !ds || !archive->AllowUserToUnlockCurrDoc())
        return;
    if (MessageDlgText(&form, LoadResString(rsDBEditSaveLockedRecord), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    // The new state must be in the database before the lock is judged again, and Edit reopens the
    // record so that the dialog can go on changing it. Only then are OK, the file controls and the
    // caption brought up to date.
    ds->Post();
    ds->Edit();
    form.UpdateOkEnabled();
    if (const auto& update = FormDBEditExtensions().UpdateFileControls)
        update(form);
    form.UpdateCaption();
}

void EventScriptControlExit(TFormDBEdit& form, QWidget* control)
{
    // Tested again here because the document-type box reaches this function without passing
    // through hookExitEvents, and the option may have changed since the hooking.
    if (!scriptingOn(form))
        return;
    TField* field = control ? fieldOf(form, control) : nullptr;
    // A control without a field still raises the event, with an invalid variant as its argument.
    CallEventScript(kExitEvent, {field ? QVariant::fromValue(field) : QVariant()});
}

void ApplNameChanged(TFormDBEdit& form)
{
    // Changes while the dialog is still being set up are ignored.
    if (!form.isVisible())
        return;
    // The type rules run before the script, so the script sees the record as the rules left it.
    if (const auto& changed = FormDBEditExtensions().DocTypeChanged)
        changed(form);
    EventScriptControlExit(form, form.CoboxApplName);
}

void DoCreateDocNumber(TFormDBEdit& form, QAction* item)
{
    TDataSet* ds = activeDataSet(form);
    const QString macro = item ? item->statusTip() : QString();
    // The data set may be null here, which then counts as not inserted, so the record is not
    // posted.
    const TDocNumberStep step = DocNumberStep(form.State.FNumberEdit != nullptr, form.State.FDocNumberIsCreated, macro,
                                              ds && ds->State() == dsInsert);
    if (step == TDocNumberStep::Nothing)
        return;
    // Paints at once, because the message box or macro that follows holds up normal painting.
    form.repaint();
    if (step == TDocNumberStep::AlreadyCreated) {
        MessageDlgText(&form, SafeFormat(LoadResString(rsDBEditAlreadyCreated), {LoadResString(rsDBEditNumber)}),
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        form.State.FDocNumberIsCreated = true;
        return;
    }
    if (step == TDocNumberStep::AskToPost) {
        const QString text =
            LoadResString(rsDBEditKeyRequired) + QStringLiteral("\r\n") + LoadResString(rsDBEditMustPostNow);
        // Cancel leaves the number unset and the flag unchanged, so the item can be chosen again.
        if (MessageDlgText(&form, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            != mrOk)
            return;
        // Posting comes before the macro is expanded, because "{doc:docid}" has no value until the
        // new record is stored. Edit then reopens the record for the number.
        ds->Post();
        ds->Edit();
    }
    form.SetEditFieldValue(QStringLiteral("docno"), ExecuteZeMacroLine(macro));
    // Set only after the number is written, so that an exception on the way does not block another
    // try.
    form.State.FDocNumberIsCreated = true;
}

// ---------------------------------------------------------------- field values of the dialog

QString TFormDBEdit::GetEditFieldValue(const QString& fieldName) const
{
    return fieldText(fieldName);
}

void TFormDBEdit::SetEditFieldValue(const QString& fieldName, const QString& value)
{
    // The presence of a data set decides, not whether it is open; the editors are written directly
    // only when there is none.
    if (TDataSet* ds = DBEditDataSource.DataSet()) {
        TField& field = ds->FieldByName(fieldName);
        // An equal value returns before Edit, so a record that is merely being viewed is not put
        // into edit state for nothing.
        if (field.AsString() == value)
            return;
        // A record already being edited or inserted takes the value directly; only browsing needs
        // the change of state.
        if (ds->State() == dsBrowse)
            ds->Edit();
        field.SetAsString(value);
        return;
    }
    QList<QWidget*> controls = ownControls(*this);
    controls += panelControls(*this);
    // The loop does not stop at the first match, since a field can be shown on the File tab and on
    // a layout panel at once.
    for (QWidget* control : controls) {
        if (fieldNameOf(control).compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        // A lookup box takes the key and not the shown text. For the document-type box an unknown
        // value gives index -1, which clears the selection.
        if (auto* lookup = qobject_cast<TLookupComboBox*>(control))
            lookup->SetKeyValue(value);
        else if (auto* box = qobject_cast<QComboBox*>(control); box && control == CoboxApplName)
            box->setCurrentIndex(box->findText(value));
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(value);
    }
}

}  // namespace zv
