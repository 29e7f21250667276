/*
 * Forwards each request to the main window that FormZeMain() returns at the moment of the call. No
 * window pointer is kept, so the adapter can exist before the window and after it, answering with
 * empty text, zero or no action. Captions are looked up by object name at each request and so
 * follow the text the controls show at that time.
 */
#include "mainwindow/shell/admin_main_window.h"

#include <QToolButton>

#include "forms/ze_action.h"
#include "foundation/ui/backstage_view.h"
#include "foundation/ui/ribbon.h"
#include "mainwindow/databases/search_layouts.h"
#include "mainwindow/search/document_search.h"
#include "mainwindow/shell/form_ze_main.h"

namespace zv {

namespace {

// The action's caption; empty when the window has no such action.
QString actionCaption(const TFormZeMain& form, const char* name)
{
    // The name must match exactly; a misspelt or renamed action shows up merely as an empty
    // caption.
    const TZeAction* action = form.ZeAction(QLatin1String(name));
    return action ? action->text() : QString();
}

// The caption of a backstage page or of a button on it.
QString backstageCaption(const TFormZeMain& form, const char* name)
{
    if (!form.Ribbon || !form.Ribbon->Backstage())
        return {};
    TBackstageView* backstage = form.Ribbon->Backstage();
    // Pages are tried before buttons, so a page wins if both bear the name. The button search
    // covers all descendants of the backstage, however deeply a page nests them.
    if (backstage->Page(QLatin1String(name)))
        return backstage->PageCaption(QLatin1String(name));
    if (const auto* button = backstage->findChild<QToolButton*>(QLatin1String(name)))
        return button->text();
    return {};
}

}  // namespace

QString TAdminMainWindowAdapter::CurrTableviewTablename() const
{
    return FormZeMain() ? FormZeMain()->CurrTableviewTablename() : QString();
}

QString TAdminMainWindowAdapter::CurrTableviewCaption() const
{
    return FormZeMain() ? FormZeMain()->CurrTableviewCaption() : QString();
}

QString TAdminMainWindowAdapter::GetCurrTableviewCaption() const
{
    // Kept as a plain alias, so both caption calls of the interface give the same answer.
    return CurrTableviewCaption();
}

void TAdminMainWindowAdapter::SetSearchInfoDoc(const QString& text)
{
    if (TFormZeMain* form = FormZeMain())
        form->SetSearchInfoDoc(text);
}

void TAdminMainWindowAdapter::UpdateMainGridInfo()
{
    if (TFormZeMain* form = FormZeMain())
        form->UpdateMainGridInfo(false);
}

void TAdminMainWindowAdapter::Repaint()
{
    if (TFormZeMain* form = FormZeMain())
        form->repaint();
}

void TAdminMainWindowAdapter::ExecuteAdminLogin()
{
    // Runs the window's own action by name, which keeps the login steps out of the adapter.
    if (TFormZeMain* form = FormZeMain())
        form->ExecuteAction(QStringLiteral("ActAdminLogin"));
}

void TAdminMainWindowAdapter::ShowAbout(QWidget* owner)
{
    // The action takes no parent widget, so the owner given by the dialog has no effect here.
    Q_UNUSED(owner);
    if (TFormZeMain* form = FormZeMain())
        form->ExecuteAction(QStringLiteral("ActHelpAbout"));
}

QString TAdminMainWindowAdapter::MenuCaption(TAdminMenuCaption item) const
{
    const TFormZeMain* form = FormZeMain();
    if (!form)
        return {};
    switch (item) {
    case TAdminMenuCaption::ApplicationMenu:
        // The button's current text is read, so the answer is empty while the ribbon or its
        // application button does not exist.
        return form->Ribbon && form->Ribbon->ApplicationButton() ? form->Ribbon->ApplicationButton()->text() : QString();
    case TAdminMenuCaption::BackstageTabDatabase:
        return backstageCaption(*form, "BackstageTabDatabase");
    case TAdminMenuCaption::BackstgDBRepair:
        return backstageCaption(*form, "BackstgDBRepair");
    case TAdminMenuCaption::ActFileDbCheckFiles:
        return actionCaption(*form, "ActFileDbCheckFiles");
    case TAdminMenuCaption::ActOptionsApplication:
        return actionCaption(*form, "ActOptionsApplication");
    }
    return {};
}

QString TAdminMainWindowAdapter::LayoutFileName(TAdminLayoutFile file) const
{
    // The names below are not read through the window object, so this test is what makes the
    // answer empty while no window exists.
    if (!FormZeMain())
        return {};
    switch (file) {
    case TAdminLayoutFile::BarLayout:
        return UsedBarLayoutFile;
    case TAdminLayoutFile::DocumentGrid:
        return UsedDocGridLayoutFile;
    case TAdminLayoutFile::ContactGrid:
        return UsedContactGridLayoutFile;
    case TAdminLayoutFile::Scheduler:
        return UsedSchedulerLayoutFile;
    }
    return {};
}

quint32 TAdminMainWindowAdapter::StatisticActSearchExecuteTime() const
{
    // Zero stands both for no window and for a stored time of zero; a caller cannot tell the two
    // apart.
    return FormZeMain() ? statisticActSearchExecuteTime : 0;
}

TAdminMainWindowAdapter& AdminMainWindowAdapter()
{
    // Built at the first call and kept until the program ends, so the returned reference may be
    // stored.
    static TAdminMainWindowAdapter adapter;
    return adapter;
}

}  // namespace zv
