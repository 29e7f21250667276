#include "forms/ze_action.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "forms/edit_query.h"
#include "forms/layout_panel.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"

namespace zv {

bool PermissionFor(const TZeActionPermissionRules& rules, bool userAllowed, bool readonlyAccess)
{
    const bool readingSuffices =
        rules.AccessRoles.isEmpty() || rules.AccessRoles == TAccessRoles{TAccessRole::arRead};
    return userAllowed && !rules.Blocked && (!readonlyAccess || readingSuffices);
}

TZeAction::TZeAction(QObject* parent) : QAction(parent)
{
    init();
}

TZeAction::TZeAction(const QString& text, QObject* parent) : QAction(text, parent)
{
    init();
}

TZeAction::~TZeAction() = default;

void TZeAction::init()
{
    setEnabled(false);
    // Whoever enables the action, it stays disabled while there is nothing to run.
    connect(this, &QAction::changed, this, [this] {
        if (isEnabled() && !CanExecute())
            setEnabled(false);
    });
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

void TZeAction::UpdateVisibility(bool userAllowed, bool readonlyAccess)
{
    m_granted = PermissionFor(m_rules, userAllowed, readonlyAccess);
    setVisible(m_granted);
}

void TZeAction::SetHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
    UpdateEnabled();
}

void TZeAction::UpdateEnabled()
{
    setEnabled(CanExecute());
}

bool TZeAction::Execute()
{
    // Qt disables a hidden action too; the hook still hears of it, so that it can tell the user
    // that the command is locked.
    if (isVisible() && !isEnabled())
        return false;
    try {
        if (m_executeHook && m_executeHook(*this))
            return false;
        if (!isEnabled())
            return false;
        if (m_handler)
            m_handler();
        else
            ExecuteTarget();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    return true;
}

TZeBrowseURL::TZeBrowseURL(QObject* parent) : TZeAction(parent) {}

TZeBrowseURL::TZeBrowseURL(const QString& text, QObject* parent) : TZeAction(text, parent) {}

void TZeBrowseURL::SetURL(const QString& url)
{
    m_url = url;
    UpdateEnabled();
}

void TZeBrowseURL::UpdateVisibility(bool userAllowed, bool readonlyAccess)
{
    PermissionRules().Blocked = m_url.isEmpty();
    TZeAction::UpdateVisibility(userAllowed, readonlyAccess);
}

bool TZeBrowseURL::CanExecute() const
{
    return HasHandler() || !m_url.isEmpty();
}

void TZeBrowseURL::ExecuteTarget()
{
    OpenAddress(m_url);
}

TZeLayoutDesigner::TZeLayoutDesigner(QObject* parent) : TZeAction(parent) {}

TZeLayoutDesigner::TZeLayoutDesigner(const QString& text, QObject* parent) : TZeAction(text, parent) {}

TLayoutPanel* TZeLayoutDesigner::LayoutPanel() const
{
    return m_layoutPanel.data();
}

void TZeLayoutDesigner::SetLayoutPanel(TLayoutPanel* panel)
{
    m_layoutPanel = panel;
}

// ---------------------------------------------------------------- edit actions

namespace {

// The three edit classes share the names of their commands, not those of their state.
bool hasSelection(const QLineEdit* edit)
{
    return edit->hasSelectedText();
}
bool hasSelection(const QTextEdit* edit)
{
    return edit->textCursor().hasSelection();
}
bool hasSelection(const QPlainTextEdit* edit)
{
    return edit->textCursor().hasSelection();
}
bool hasText(const QLineEdit* edit)
{
    return !edit->text().isEmpty();
}
template <typename TextEdit> bool hasText(const TextEdit* edit)
{
    return !edit->document()->isEmpty();
}
bool canUndo(const QLineEdit* edit)
{
    return edit->isUndoAvailable();
}
template <typename TextEdit> bool canUndo(const TextEdit* edit)
{
    return !edit->isReadOnly() && edit->isUndoRedoEnabled() && edit->document()->isUndoAvailable();
}
bool canRedo(const QLineEdit* edit)
{
    return edit->isRedoAvailable();
}
template <typename TextEdit> bool canRedo(const TextEdit* edit)
{
    return !edit->isReadOnly() && edit->isUndoRedoEnabled() && edit->document()->isRedoAvailable();
}
void insertPlain(QLineEdit* edit, const QString& text)
{
    edit->insert(text);
}
template <typename TextEdit> void insertPlain(TextEdit* edit, const QString& text)
{
    edit->insertPlainText(text);
}

// Calls f with the widget as the edit class it is; false when it is no edit.
template <typename F> bool withEdit(QWidget* widget, F&& f)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        f(edit);
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        f(edit);
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        f(edit);
        return true;
    }
    return false;
}

// What an edit answers, or no for a widget that is none.
template <typename F> bool askEdit(QWidget* widget, F&& question)
{
    bool answer = false;
    withEdit(widget, [&](auto* edit) { answer = question(edit); });
    return answer;
}

// The edit of a combo box with an edit field (the drop-down and simple styles); null for a
// list-style combo box and any other widget.
QLineEdit* comboEdit(QWidget* widget)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    return combo && combo->isEditable() ? combo->lineEdit() : nullptr;
}

// The item view whose in-place editor the widget is (or lies in), or null.
QAbstractItemView* editorView(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        if (view && w->parentWidget() == view->viewport())
            return view;
    }
    return nullptr;
}

// A read-only edit is no exception: the commands leave its text alone (runWriting).
template <typename Edit> bool cuttable(const Edit* edit)
{
    return hasSelection(edit);
}
template <typename Edit> bool pastable(const Edit*)
{
    return ClipboardHoldsText();
}

// An edit's own condition, and for an in-place editor also its view's answer.
template <typename ViewAnswer> bool editorPossible(QWidget* edit, bool condition, ViewAnswer viewAnswer)
{
    if (!condition)
        return false;
    QAbstractItemView* view = editorView(edit);
    if (!view)
        return true;
    const IEditQuery* query = EditQueryOf(view);
    return query && viewAnswer(*query);
}

// Runs the command on the widget's edit-query interface, else on the edit (a combo box's edit
// field included) it is.
template <typename Query, typename Edit> void runEdit(QWidget* handle, Query onQuery, Edit onEdit)
{
    if (IEditQuery* query = EditQueryOf(handle)) {
        onQuery(*query);
        return;
    }
    if (QLineEdit* field = comboEdit(handle)) {
        onEdit(field);
        return;
    }
    withEdit(handle, onEdit);
}

// The same for a command that changes the text, which a read-only edit does not take.
template <typename Query, typename Edit> void runWriting(QWidget* handle, Query onQuery, Edit onEdit)
{
    runEdit(handle, onQuery, [&onEdit](auto* edit) {
        if (!edit->isReadOnly())
            onEdit(edit);
    });
}

}  // namespace

TZeEditAction::TZeEditAction(QObject* parent) : TZeAction(parent) {}

TZeEditAction::TZeEditAction(const QString& text, QObject* parent) : TZeAction(text, parent) {}

bool TZeEditAction::HandlesTarget(const QWidget* target) const
{
    return target && target->hasFocus();
}

QWidget* TZeEditAction::GetTargetHandle(QWidget* target) const
{
    if (qobject_cast<QAbstractSpinBox*>(target)) {
        if (auto* inner = target->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            return inner;
    }
    return target;
}

void TZeEditAction::UpdateTarget(QWidget* target)
{
    setEnabled(target && Possible(GetTargetHandle(target)));
}

void TZeEditAction::ExecuteTarget(QWidget* target)
{
    if (!target)
        return;
    QWidget* handle = GetTargetHandle(target);
    const TEditCommand command = Command();
    // Posted to the handle: when it is destroyed first, the command goes with it.
    QMetaObject::invokeMethod(
        handle,
        [handle, command] {
            try {
                command(handle);
            } catch (const std::exception&) {
                ShowCaughtException();
            }
        },
        Qt::QueuedConnection);
}

void TZeEditAction::ExecuteTarget()
{
    QWidget* target = QApplication::focusWidget();
    if (HandlesTarget(target))
        ExecuteTarget(target);
}

void TZeEditAction::Update()
{
    if (HasUpdateHandler() || HasHandler()) {
        TZeAction::Update();
        return;
    }
    QWidget* target = QApplication::focusWidget();
    if (HandlesTarget(target))
        UpdateTarget(target);
    else
        setEnabled(false);
}

bool TZeUndo::Possible(QWidget* handle) const
{
    return askEdit(handle, [](auto* edit) { return canUndo(edit); });
}

TZeEditAction::TEditCommand TZeUndo::Command() const
{
    return [](QWidget* handle) { withEdit(handle, [](auto* edit) { edit->undo(); }); };
}

bool TZeRedo::Possible(QWidget* handle) const
{
    return askEdit(handle, [](auto* edit) { return canRedo(edit); });
}

TZeEditAction::TEditCommand TZeRedo::Command() const
{
    return [](QWidget* handle) { withEdit(handle, [](auto* edit) { edit->redo(); }); };
}

bool TZeCut::Possible(QWidget* handle) const
{
    if (const IEditQuery* query = EditQueryOf(handle))
        return query->CanCut();
    if (auto* combo = qobject_cast<QComboBox*>(handle)) {
        const QLineEdit* field = comboEdit(combo);
        return field && cuttable(field);
    }
    return editorPossible(handle, askEdit(handle, [](auto* edit) { return cuttable(edit); }),
                          [](const IEditQuery& view) { return view.CanCut(); });
}

TZeEditAction::TEditCommand TZeCut::Command() const
{
    return [](QWidget* handle) {
        runWriting(handle, [](IEditQuery& query) { query.Cut(); }, [](auto* edit) { edit->cut(); });
    };
}

bool TZeCopy::Possible(QWidget* handle) const
{
    if (const IEditQuery* query = EditQueryOf(handle))
        return query->CanCopy();
    // A combo box is no edit; an editable one answers the copy query from its edit's selection.
    if (const QLineEdit* field = comboEdit(handle))
        return field->hasSelectedText();
    return askEdit(handle, [](auto* edit) { return hasSelection(edit); });
}

TZeEditAction::TEditCommand TZeCopy::Command() const
{
    return [](QWidget* handle) {
        runEdit(handle, [](IEditQuery& query) { query.Copy(); }, [](auto* edit) { edit->copy(); });
    };
}

bool TZePaste::Possible(QWidget* handle) const
{
    if (const IEditQuery* query = EditQueryOf(handle))
        return query->CanPaste();
    if (const QLineEdit* field = comboEdit(handle))
        return pastable(field);
    return editorPossible(handle, askEdit(handle, [](auto* edit) { return pastable(edit); }),
                          [](const IEditQuery& view) { return view.CanPaste(); });
}

TZeEditAction::TEditCommand TZePaste::Command() const
{
    return [](QWidget* handle) {
        runWriting(handle, [](IEditQuery& query) { query.Paste(); }, [](auto* edit) { edit->paste(); });
    };
}

TZeEditAction::TEditCommand TZePasteSpecial::Command() const
{
    return [](QWidget* handle) {
        runWriting(handle, [](IEditQuery& query) { query.PasteSpecial(); },
                   [](auto* edit) { insertPlain(edit, ClipboardText()); });
    };
}

bool TZeSelectAll::Possible(QWidget* handle) const
{
    if (const IEditQuery* query = EditQueryOf(handle))
        return query->CanSelectAll();
    if (const QLineEdit* field = comboEdit(handle))
        return hasText(field);
    return askEdit(handle, [](auto* edit) { return hasText(edit); });
}

TZeEditAction::TEditCommand TZeSelectAll::Command() const
{
    return [](QWidget* handle) {
        runEdit(handle, [](IEditQuery& query) { query.SelectAll(); }, [](auto* edit) { edit->selectAll(); });
    };
}

}  // namespace zv
