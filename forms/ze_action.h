#pragma once

// The action class of every main-window command: a QAction with a permission model (who may use
// it, whether the installation blocks it, which access roles it needs in a read-only archive)
// and an execute handler. An action without a handler cannot be used and stays disabled.
//
// Thread rule: main thread only.

#include <functional>

#include <QAction>
#include <QPointer>
#include <QString>

#include "foundation/enum_set.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TLayoutPanel;

// What a command or page that the protection locks for the current user says in its place.
ZV_RESTEXT(rsActionLockedByAdmin, "Diese Funktion wurde vom Administrator gesperrt.");

enum class TAccessRole { arRead, arWrite, arDelete, arAdmin };
using TAccessRoles = EnumSet<TAccessRole>;

// Owned by its action.
struct TZeActionPermissionRules {
    // The action's entry of the protected-actions list: empty = everyone, "(zeAdmin)" = the
    // program administrator, "(Nobody)" = nobody, otherwise a comma list of user and group names.
    QString AccessRights;
    // The roles the action needs; in a read-only archive only actions needing nothing or reading
    // alone stay granted.
    TAccessRoles AccessRoles{TAccessRole::arRead};
    // A blocked action is never granted (the window blocks actions the installation cannot serve).
    bool Blocked = false;
};

// Whether an action with these rules may be used: the user is allowed, the action is not blocked,
// and a read-only archive leaves it usable (its roles are empty or exactly reading).
bool PermissionFor(const TZeActionPermissionRules& rules, bool userAllowed, bool readonlyAccess);

class TZeAction : public QAction {
    Q_OBJECT
public:
    // Granted, with default rules and no handler (so disabled).
    explicit TZeAction(QObject* parent = nullptr);
    TZeAction(const QString& text, QObject* parent);
    ~TZeAction() override;

    TZeActionPermissionRules& PermissionRules() { return m_rules; }
    const TZeActionPermissionRules& PermissionRules() const { return m_rules; }

    // The result of the last UpdateVisibility; commands that open dialogs check it first.
    bool PermissionGranted() const { return m_granted; }
    // Grants or withdraws the permission until the next UpdateVisibility (an exit request from
    // another program grants the exit command).
    void SetPermissionGranted(bool granted) { m_granted = granted; }

    // Asked before the handler runs, however the action is triggered; true = handled, so the
    // handler does not run. The action list that holds the action installs it.
    using ExecuteHook = std::function<bool(TZeAction& action)>;
    void SetExecuteHook(ExecuteHook hook) { m_executeHook = std::move(hook); }

    // Computes the permission for the current user and archive, stores it in PermissionGranted
    // and shows the action exactly when it is granted.
    virtual void UpdateVisibility(bool userAllowed, bool readonlyAccess);

    // What triggering the action runs. Setting one enables the action, clearing it disables it;
    // while the action cannot run, setEnabled(true) does not take.
    void SetHandler(std::function<void()> handler);
    bool HasHandler() const { return bool(m_handler); }

    // What idle time runs to bring the action's state up to date (none by default); what it
    // raises is reported by idle time under the action's name.
    void SetUpdateHandler(std::function<void()> handler) { m_updateHandler = std::move(handler); }
    bool HasUpdateHandler() const { return bool(m_updateHandler); }
    // Runs the update handler, if any.
    virtual void Update()
    {
        if (m_updateHandler)
            m_updateHandler();
    }

    // Runs the handler (or the action's own target, see ExecuteTarget) when the action is enabled
    // and the execute hook does not take it. The hook is asked first for a hidden action (which
    // is never enabled), so that it can say why it does not run. An exception from either is reported through
    // ShowCaughtException, as at every catch point of the main thread. Returns whether the
    // handler ran. Triggering the action calls it.
    bool Execute();

protected:
    // Whether the action can run at all; without it, it stays disabled.
    virtual bool CanExecute() const { return HasHandler(); }
    // What an action without a handler runs; nothing here.
    virtual void ExecuteTarget() {}
    // Brings the enabled state in line after CanExecute changed.
    void UpdateEnabled();

private:
    void init();

    TZeActionPermissionRules m_rules;
    bool m_granted = true;
    std::function<void()> m_handler;
    ExecuteHook m_executeHook;
    std::function<void()> m_updateHandler;
};

// An action that opens a web address. Without an address it is blocked and disabled.
class TZeBrowseURL : public TZeAction {
    Q_OBJECT
public:
    explicit TZeBrowseURL(QObject* parent = nullptr);
    TZeBrowseURL(const QString& text, QObject* parent);

    QString URL() const { return m_url; }
    void SetURL(const QString& url);

    // Blocked exactly while the address is empty, then the rule of every action.
    void UpdateVisibility(bool userAllowed, bool readonlyAccess) override;

protected:
    bool CanExecute() const override;
    // Opens the address through the one routine for addresses from outside; a failure there is
    // logged by it and not reported.
    void ExecuteTarget() override;

private:
    QString m_url;
};

// An action whose handler starts the layout designer on the panel it carries (the search
// fields, the preview, the contact search, the properties dialogs).
class TZeLayoutDesigner : public TZeAction {
    Q_OBJECT
public:
    explicit TZeLayoutDesigner(QObject* parent = nullptr);
    TZeLayoutDesigner(const QString& text, QObject* parent);

    // The panel whose layout the designer edits; null when none is set or the panel is gone.
    TLayoutPanel* LayoutPanel() const;
    void SetLayoutPanel(TLayoutPanel* panel);

private:
    QPointer<TLayoutPanel> m_layoutPanel;
};

// The clipboard and editing actions. Without a handler of their own they act on the focused
// widget: idle time enables them exactly when their command is possible there, and triggering
// queues the command for that widget, so that executing stays asynchronous. Line edits, text
// edits and editable combo boxes are served directly; other widgets answer through their
// edit-query interface (forms/edit_query.h) or leave the actions that ask them disabled.
class TZeEditAction : public TZeAction {
    Q_OBJECT
public:
    explicit TZeEditAction(QObject* parent = nullptr);
    TZeEditAction(const QString& text, QObject* parent);

    // Whether the action acts on the widget: any widget that has the focus.
    bool HandlesTarget(const QWidget* target) const;
    // The widget that receives the command: a spin box's inner line edit, otherwise the target.
    virtual QWidget* GetTargetHandle(QWidget* target) const;
    // Enables the action exactly when its command is possible on the target.
    void UpdateTarget(QWidget* target);
    // Queues the command for the target's handle; it runs when the event loop next turns, and
    // not at all when the handle is gone by then. What the command raises is reported through
    // ShowCaughtException.
    void ExecuteTarget(QWidget* target);

    // With an update handler or a handler, as every action; otherwise UpdateTarget on the
    // focused widget, disabled while no widget has the focus.
    void Update() override;

protected:
    // The dispatch serves whenever there is a target, so the action is never held disabled.
    bool CanExecute() const override { return true; }
    // ExecuteTarget on the focused widget, nothing without one.
    void ExecuteTarget() override;

    using TEditCommand = void (*)(QWidget* handle);
    // Whether the command is possible on the handle.
    virtual bool Possible(QWidget* handle) const = 0;
    // The command itself; it must not depend on the action, which may be gone when it runs.
    virtual TEditCommand Command() const = 0;
};

// Enabled where the edit can undo (redo) its last change; a read-only edit cannot, and widgets
// other than edits cannot either.
class TZeUndo : public TZeEditAction {
    Q_OBJECT
public:
    using TZeEditAction::TZeEditAction;

protected:
    bool Possible(QWidget* handle) const override;
    TEditCommand Command() const override;
};

class TZeRedo : public TZeEditAction {
    Q_OBJECT
public:
    using TZeEditAction::TZeEditAction;

protected:
    bool Possible(QWidget* handle) const override;
    TEditCommand Command() const override;
};

// Enabled on an edit with a selection (an item view's in-place editor also needs its view's
// consent), on an editable combo box with a selection, never on a list-style combo box;
// otherwise as the edit-query interface answers. A read-only edit keeps its text: the command
// leaves it alone.
class TZeCut : public TZeEditAction {
    Q_OBJECT
public:
    using TZeEditAction::TZeEditAction;

protected:
    bool Possible(QWidget* handle) const override;
    TEditCommand Command() const override;
};

// Enabled on an edit or an editable combo box with a selection; otherwise as the edit-query
// interface answers.
class TZeCopy : public TZeEditAction {
    Q_OBJECT
public:
    using TZeEditAction::TZeEditAction;

protected:
    bool Possible(QWidget* handle) const override;
    TEditCommand Command() const override;
};

// Enabled on an edit or editable combo box while the clipboard holds a text of its own, not
// only a file copied in a file manager (an item view's in-place editor also needs its view's
// consent); otherwise as the edit-query interface answers. A read-only edit keeps its text: the
// command leaves it alone.
class TZePaste : public TZeEditAction {
    Q_OBJECT
public:
    using TZeEditAction::TZeEditAction;

protected:
    bool Possible(QWidget* handle) const override;
    TEditCommand Command() const override;
};

// Enabled as TZePaste. Widgets with the edit-query interface decide what it pastes; edits and
// editable combo boxes take the clipboard's own text without its formatting.
class TZePasteSpecial : public TZePaste {
    Q_OBJECT
public:
    using TZePaste::TZePaste;

protected:
    TEditCommand Command() const override;
};

// Enabled on an edit or an editable combo box with text; otherwise as the edit-query interface
// answers.
class TZeSelectAll : public TZeEditAction {
    Q_OBJECT
public:
    using TZeEditAction::TZeEditAction;

protected:
    bool Possible(QWidget* handle) const override;
    TEditCommand Command() const override;
};

}  // namespace zv
