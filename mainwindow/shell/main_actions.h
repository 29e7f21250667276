#pragma once

// The main window's commands: the action list `MainActionList` with every designed action, each
// a TZeAction (one plain QAction) named as designed and carrying the access roles it needs. An
// action whose command is not built yet has no handler and so stays disabled; the units that
// build a command give its action a handler.
//
// Thread rule: main thread only.

#include <functional>
#include <span>
#include <string_view>

#include <QList>
#include <QObject>
#include <QString>

#include "forms/ze_action.h"

class QAction;

namespace zv {

// What class an action of the list is.
enum class TMainActionKind {
    Action,     // a TZeAction
    BrowseURL,  // a TZeBrowseURL, whose address the help commands set
    Plain,      // a plain QAction, never protected
};

// One designed action: its object name, its designed caption (empty: none designed yet) and its
// class.
struct TMainActionDef {
    const char* name;
    const char* caption;
    TMainActionKind kind;
};

// The designed actions in list order.
std::span<const TMainActionDef> MainActionDefs();

// The access roles an action needs, as designed; actions without a row need [arRead].
struct TDesignedAccessRoles {
    std::string_view name;
    TAccessRoles roles;
};
std::span<const TDesignedAccessRoles> DesignedAccessRolesTable();
// The designed roles of the named action (exact name); [arRead] for an action without a row.
TAccessRoles DesignedAccessRoles(const QString& actionName);

// The action list of the main window. The actions are its children; the list keeps their order.
class TMainActionList : public QObject {
    Q_OBJECT
public:
    explicit TMainActionList(QObject* parent = nullptr);
    ~TMainActionList() override;

    // Every designed action, created as a child of the list with its name, caption and roles.
    void CreateDesignedActions();
    // Appends an action made elsewhere; the list takes it as its child.
    void Add(QAction* action);

    const QList<QAction*>& Actions() const { return m_actions; }
    // The first action whose name equals `name` without case; null when none.
    QAction* Find(const QString& name) const;
    // The same, when it is a TZeAction.
    TZeAction* FindZeAction(const QString& name) const;

    // Asked before every TZeAction of the list runs, however it is triggered; true = handled,
    // so the action's own handler does not run. None: every action runs.
    std::function<bool(TZeAction& action)> OnExecute;

private:
    void hookExecute(QAction* action);

    QList<QAction*> m_actions;
};

}  // namespace zv
