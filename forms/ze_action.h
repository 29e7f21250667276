#pragma once

// The action class of every main-window command: a QAction with a permission model (who may use
// it, whether the installation blocks it, which access roles it needs in a read-only archive)
// and an execute handler. An action without a handler cannot be used and stays disabled.
//
// Thread rule: main thread only.

#include <functional>

#include <QAction>
#include <QString>

#include "foundation/enum_set.h"

namespace zv {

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
    // Runs the update handler, if any.
    void Update()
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

}  // namespace zv
