#include "forms/ze_action.h"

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

}  // namespace zv
