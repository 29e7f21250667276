/*
 * Records how the named tool bars and menus of a form were designed, and saves, loads and resets
 * their captions, visibility, item order and docking. CaptureDesign has to run once the bars are
 * filled and before a layout is loaded, because its snapshot is what ResetBar and LoadLayout fall
 * back to. Bars and items are found by object name among the form's children, and the same names
 * are written to the ini file. Changes by the user set the modified flag, while changes made by
 * loading or resetting are kept out of it by a counter.
 */
#include "foundation/ui/bar_manager.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QToolBar>

#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The property holds the full "short|long" hint, since the tool tip itself is overwritten with the
// short part.
constexpr char kHintProperty[] = "zvHint";
// Stands for a separator in the lists of item names, as separators are not looked up by a name of
// their own.
const QString kSeparator = QStringLiteral("-");

// The list has no lock, so managers must be created, destroyed and listed in one thread.
QList<TBarManager*>& liveManagers()
{
    static QList<TBarManager*> managers;
    return managers;
}

QString barCaption(const QWidget* bar)
{
    if (const auto* menu = qobject_cast<const QMenu*>(bar))
        return menu->title();
    return bar->windowTitle();
}

void setBarCaption(QWidget* bar, const QString& caption)
{
    if (auto* menu = qobject_cast<QMenu*>(bar))
        menu->setTitle(caption);
    else
        bar->setWindowTitle(caption);
}

struct BarDesign {
    QString caption;
    bool hidden = false;
    QStringList items;
};

}  // namespace

struct TBarManager::Private {
    // Becomes null when the form is destroyed; the searches below check it and then return
    // nothing.
    QPointer<QWidget> form;
    QHash<QString, BarDesign> design;
    QByteArray designState;
    // Tool bars whose signals are already connected, so that a second CaptureDesign does not
    // connect them again.
    QSet<QObject*> watched;
    bool modified = false;
    // A counter and not a flag, because ResetAllBars and LoadLayout call ResetBar, which raises
    // and lowers it as well; the inner call must not end the outer one's protection.
    int updating = 0;
    bool allowCustomizing = true;
    bool allowReset = true;
    bool showHint = true;
    bool shortCutsInHint = false;

};

TBarManager::TBarManager(QWidget* form, const QString& name) : QObject(form), d(std::make_unique<Private>())
{
    setObjectName(name);
    d->form = form;
    liveManagers().append(this);
}

TBarManager::~TBarManager()
{
    // Without this AllManagers would hand out a dangling pointer.
    liveManagers().removeAll(this);
}

QWidget* TBarManager::Form() const
{
    return d->form;
}

QString TBarManager::FormName(const QWidget* form)
{
    if (!form)
        return {};
    if (!form->objectName().isEmpty())
        return form->objectName();
    // Without an object name the class name serves: "zv::TMainForm" loses everything up to the
    // last colon, then the "T", and gives "MainForm". With no colon lastIndexOf returns -1 and the
    // whole name is kept. The result is part of the ini section names, so renaming a form detaches
    // its saved layout.
    QString name = QString::fromLatin1(form->metaObject()->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    return name.startsWith(QLatin1Char('T')) ? name.mid(1) : name;
}

QList<QWidget*> TBarManager::Bars() const
{
    QList<QWidget*> bars;
    if (!d->form)
        return bars;
    // Tool bars come first, then menus; ResetBar's index counts in this order. Bars without a name
    // are left out because the name is the key for design and ini sections.
    for (QToolBar* bar : d->form->findChildren<QToolBar*>())
        if (!bar->objectName().isEmpty())
            bars << bar;
    for (QMenu* menu : d->form->findChildren<QMenu*>())
        if (!menu->objectName().isEmpty())
            bars << menu;
    return bars;
}

QList<QAction*> TBarManager::Items() const
{
    QList<QAction*> items;
    if (!d->form)
        return items;
    for (QAction* action : d->form->findChildren<QAction*>())
        if (!action->objectName().isEmpty() && !action->isSeparator())
            items << action;
    // A submenu is identified by the name of its menu, not of its action, so the first loop can
    // miss it. The contains check avoids listing an action twice that has a name too.
    for (QMenu* menu : d->form->findChildren<QMenu*>())
        if (!menu->objectName().isEmpty() && !items.contains(menu->menuAction()))
            items << menu->menuAction();
    return items;
}

QString TBarManager::ItemName(const QAction* item)
{
    if (item->isSeparator())
        return kSeparator;
    if (const QMenu* menu = item->menu())
        return menu->objectName();
    return item->objectName();
}

QStringList TBarManager::ItemNames(const QWidget* bar)
{
    QStringList names;
    for (const QAction* action : bar->actions()) {
        const QString name = ItemName(action);
        // Items without a name drop out of the list, so an item needs one to be put back when
        // arrangeItems rebuilds the bar.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QAction* TBarManager::FindItem(const QString& name) const
{
    for (QAction* item : Items())
        if (ItemName(item) == name)
            return item;
    return nullptr;
}

bool TBarManager::Modified() const
{
    return d->modified;
}

void TBarManager::SetModified(bool modified)
{
    d->modified = modified;
}

void TBarManager::CaptureDesign()
{
    d->design.clear();
    for (QWidget* bar : Bars()) {
        d->design.insert(bar->objectName(), {barCaption(bar), bar->isHidden(), ItemNames(bar)});
        bar->installEventFilter(this);
        // Qt refuses unique connections of lambdas, so the watched bars are remembered instead.
        auto* toolBar = qobject_cast<QToolBar*>(bar);
        if (toolBar && !d->watched.contains(toolBar)) {
            d->watched.insert(toolBar);
            const auto changed = [this] {
                // Loading and resetting fire these signals too; the counter is above 0 then and
                // the flag stays as it was.
                if (d->updating == 0)
                    d->modified = true;
            };
            // Only the user's choice counts: the action also toggles when the window first shows.
            connect(toolBar->toggleViewAction(), &QAction::triggered, this, changed);
            connect(toolBar, &QToolBar::topLevelChanged, this, changed);
            connect(toolBar, &QToolBar::orientationChanged, this, changed);
            // A later tool bar could get the same address and would then be taken for one already
            // connected.
            connect(toolBar, &QObject::destroyed, this, [this, toolBar] { d->watched.remove(toolBar); });
        }
    }
    for (QAction* item : Items())
        if (!item->property(kHintProperty).isValid())
            item->setProperty(kHintProperty, item->toolTip());
    if (auto* window = qobject_cast<QMainWindow*>(d->form.data()))
        d->designState = window->saveState();
}

bool TBarManager::AllowCustomizing() const
{
    return d->allowCustomizing;
}

bool TBarManager::AllowReset() const
{
    return d->allowReset;
}

void TBarManager::SetAllowReset(bool allow)
{
    d->allowReset = allow;
}

void TBarManager::SetAllowCustomizing(bool allow)
{
    d->allowCustomizing = allow;
    // Goes over all tool bars of the form, named or not. Bars added later keep their own settings
    // until the next call.
    for (QToolBar* bar : d->form ? d->form->findChildren<QToolBar*>() : QList<QToolBar*>()) {
        bar->setMovable(allow);
        bar->setFloatable(allow);
        bar->setAllowedAreas(allow ? Qt::AllToolBarAreas : Qt::NoToolBarArea);
        bar->toggleViewAction()->setEnabled(allow);
    }
    // The main window's context menu shows and hides bars.
    if (auto* window = qobject_cast<QMainWindow*>(d->form.data()))
        window->setContextMenuPolicy(allow ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
}

bool TBarManager::ShowHint() const
{
    return d->showHint;
}

bool TBarManager::ShowShortCutsInHint() const
{
    return d->shortCutsInHint;
}

void TBarManager::SetHintSettings(bool showHint, bool shortCutsInHint)
{
    // Both values must be stored before the loop, because SetItemHint reads them while it rebuilds
    // each tool tip from the full hint.
    d->showHint = showHint;
    d->shortCutsInHint = shortCutsInHint;
    for (QAction* item : Items())
        SetItemHint(item, ItemHint(item));
    for (QMenu* menu : d->form ? d->form->findChildren<QMenu*>() : QList<QMenu*>())
        menu->setToolTipsVisible(showHint);
}

QString TBarManager::ItemHint(const QAction* item)
{
    const QVariant hint = item->property(kHintProperty);
    return hint.isValid() ? hint.toString() : item->toolTip();
}

void TBarManager::SetItemHint(QAction* item, const QString& hint)
{
    item->setProperty(kHintProperty, hint);
    // The hint "Save|Saves the document" with the shortcut Ctrl+S gives the tool tip "Save
    // (Ctrl+S)" when shortcuts are on, else "Save"; the property keeps the whole hint.
    QString tip = GetShortHint(hint);
    if (d->shortCutsInHint && !item->shortcut().isEmpty())
        tip += QStringLiteral(" (") + item->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')');
    item->setToolTip(tip);
}

bool TBarManager::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event before the bar sees it. The filter sits on the bars that
    // CaptureDesign found.
    if (event->type() == QEvent::ToolTip && !d->showHint)
        return true;
    return QObject::eventFilter(watched, event);
}

namespace {

// Puts the items in order on the bar; separators are reused where the bar has some.
void arrangeItems(QWidget* bar, const QStringList& names, const TBarManager& manager)
{
    QList<QAction*> separators;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            separators << action;
        // The bar is emptied first because addAction appends, so the order of the names becomes
        // the order on the bar. Removing does not delete an action, and actions() returned a copy,
        // so the loop is not disturbed.
        bar->removeAction(action);
    }
    for (const QString& name : names) {
        if (name == kSeparator) {
            QAction* separator = separators.isEmpty() ? nullptr : separators.takeFirst();
            if (!separator) {
                // The bar owns the new separator and frees it with itself.
                separator = new QAction(bar);
                separator->setSeparator(true);
            }
            bar->addAction(separator);
        } else if (QAction* item = manager.FindItem(name)) {
            bar->addAction(item);
        }
    }
}

}  // namespace

void TBarManager::ResetBar(int index)
{
    const QList<QWidget*> bars = Bars();
    if (index < 0 || index >= bars.size())
        return;
    QWidget* bar = bars[index];
    const auto it = d->design.constFind(bar->objectName());
    // A bar that was not there at the last CaptureDesign has no design and stays as it is.
    if (it == d->design.constEnd())
        return;
    ++d->updating;
    setBarCaption(bar, it->caption);
    // For a menu, hidden merely means that it is not popped up at the moment, so it is not
    // restored.
    if (qobject_cast<QToolBar*>(bar))
        bar->setHidden(it->hidden);
    arrangeItems(bar, it->items, *this);
    --d->updating;
}

void TBarManager::ResetAllBars(bool fullReset)
{
    ++d->updating;
    for (int i = 0; i < Bars().size(); ++i)
        ResetBar(i);
    // Docking positions come back only with fullReset, and after the bars themselves, as
    // restoreState also sets their visibility.
    if (auto* window = qobject_cast<QMainWindow*>(d->form.data()); window && fullReset && !d->designState.isEmpty())
        window->restoreState(d->designState);
    --d->updating;
}

void TBarManager::SaveLayout(TCustomIniFile& ini) const
{
    // A form "MainForm" with manager "Bars" and bar "tbFile" gives the section
    // "MainForm.Bars.tbFile".
    const QString prefix = FormName(d->form) + QLatin1Char('.') + objectName();
    const QList<QWidget*> bars = Bars();
    ini.WriteInteger(prefix, QStringLiteral("BarCount"), int(bars.size()));
    if (auto* window = qobject_cast<QMainWindow*>(d->form.data()))
        ini.WriteString(prefix, QStringLiteral("MainWindowState"), QString::fromLatin1(window->saveState().toBase64()));
    for (QWidget* bar : bars) {
        const QString section = prefix + QLatin1Char('.') + bar->objectName();
        ini.WriteString(section, QStringLiteral("Name"), bar->objectName());
        ini.WriteString(section, QStringLiteral("Caption"), barCaption(bar));
        // isHidden tells the bar's own state, so a shown bar is still stored as visible while its
        // window is closed.
        if (qobject_cast<QToolBar*>(bar))
            ini.WriteBool(section, QStringLiteral("Visible"), !bar->isHidden());
        // The comma separates the names, as in "New,Open,-,Print", so an item name must not
        // contain one.
        ini.WriteString(section, QStringLiteral("Items"), ItemNames(bar).join(QLatin1Char(',')));
    }
}

void TBarManager::LoadLayout(const TCustomIniFile& ini, bool fullReset)
{
    const QString prefix = FormName(d->form) + QLatin1Char('.') + objectName();
    const QList<QWidget*> bars = Bars();
    ++d->updating;
    // Lowers the counter on every way out, including the exception at the end; otherwise later
    // user changes would no longer count as modifications.
    struct Guard {
        int& count;
        ~Guard() { --count; }
    } guard{d->updating};
    for (int i = 0; i < bars.size(); ++i) {
        QWidget* bar = bars[i];
        const QString section = prefix + QLatin1Char('.') + bar->objectName();
        if (!ini.SectionExists(section)) {
            // A bar without a saved section goes back to its design on a full reset and is
            // otherwise left alone.
            if (fullReset)
                ResetBar(i);
            continue;
        }
        if (ini.ValueExists(section, QStringLiteral("Caption")))
            setBarCaption(bar, ini.ReadString(section, QStringLiteral("Caption"), {}));
        else if (d->design.contains(bar->objectName()))
            setBarCaption(bar, d->design.value(bar->objectName()).caption);
        if (qobject_cast<QToolBar*>(bar) && ini.ValueExists(section, QStringLiteral("Visible")))
            bar->setHidden(!ini.ReadBool(section, QStringLiteral("Visible"), true));
        // A present but empty value clears the bar, whereas a missing one leaves its items
        // untouched.
        if (ini.ValueExists(section, QStringLiteral("Items")))
            arrangeItems(bar, ini.ReadString(section, QStringLiteral("Items"), {}).split(QLatin1Char(','), Qt::SkipEmptyParts),
                         *this);
    }
    const QString state = ini.ReadString(prefix, QStringLiteral("MainWindowState"), {});
    auto* window = qobject_cast<QMainWindow*>(d->form.data());
    if (window && !state.isEmpty()) {
        // Strict decoding reports stray characters instead of skipping them. By the time the error
        // is raised, the bars above have already taken their saved captions and items.
        const auto decoded = QByteArray::fromBase64Encoding(state.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !window->restoreState(*decoded))
            throw EZeError(LoadResString(rsBarLayoutInvalid));
    }
}

QList<TBarManager*> TBarManager::AllManagers()
{
    // Returns a copy of the list, so a caller can go through it while managers come and go; the
    // pointers in it are not kept alive.
    return liveManagers();
}

}  // namespace zv
