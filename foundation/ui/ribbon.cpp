/*
 * Builds a ribbon from ordinary Qt parts: a tab bar switches a stack of pages, and each page holds
 * tool bars framed as captioned groups. The tab list, the tab bar and the page stack share one
 * order, and indexes are passed between them on that basis. Event filters keep the pieces in step:
 * a page follows its groups, the search box takes typing from its open result menu, and the ribbon
 * fits the backstage view to the window it covers. The search box offers the commands' own
 * actions, so choosing a result triggers the command itself.
 */
#include "foundation/ui/ribbon.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "foundation/text_helpers.h"
#include "foundation/ui/backstage_view.h"

namespace zv {

namespace {

// Tool buttons of a tool bar take no focus by default; in the ribbon they are reached with Tab.
void letButtonsTakeFocus(QToolBar* bar)
{
    // Only buttons without any focus policy are changed, so one set elsewhere is kept. Qt's own
    // overflow button is left out by its object name.
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->focusPolicy() == Qt::NoFocus && button->objectName() != QLatin1String("qt_toolbar_ext_button"))
            button->setFocusPolicy(Qt::TabFocus);
}

QToolBar* newBar(QWidget* parent, const QString& objectName)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(objectName);
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

}  // namespace

// ---- TRibbonTab ----

struct TRibbonTab::Private {
    QString caption;
    bool contextual = false;
    QHBoxLayout* row = nullptr;
    // Each group's frame (tool bar above its caption), in order.
    QList<QPair<QToolBar*, QFrame*>> groups;

    // Compares addresses only, so the event filter may pass any object; null means that it is no
    // group of this tab.
    QFrame* frameOf(const QObject* bar) const
    {
        for (const auto& [group, frame] : groups)
            if (group == bar)
                return frame;
        return nullptr;
    }
};

TRibbonTab::TRibbonTab(const QString& caption, bool contextual, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->caption = caption;
    d->contextual = contextual;
    d->row = new QHBoxLayout(this);
    d->row->setContentsMargins(2, 2, 2, 2);
    d->row->setSpacing(2);
    // The stretch stays the last entry of the row and pushes the groups to the left; AddGroup
    // relies on it when it inserts.
    d->row->addStretch(1);
}

TRibbonTab::~TRibbonTab() = default;

QString TRibbonTab::Caption() const
{
    return d->caption;
}

bool TRibbonTab::Contextual() const
{
    return d->contextual;
}

void TRibbonTab::AddGroup(QToolBar* group)
{
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    // Must be read before setParent, which hides the widget. A bar that was never shown also
    // reports hidden, so the second test lets only one that was hidden or shown on purpose count.
    const bool hidden = group->isHidden() && group->testAttribute(Qt::WA_WState_ExplicitShowHide);
    group->setParent(frame);
    group->setMovable(false);
    group->setFloatable(false);
    group->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    group->setHidden(hidden);
    auto* caption = new QLabel(group->windowTitle(), frame);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setEnabled(false);
    column->addWidget(group, 1);
    column->addWidget(caption);
    frame->setVisible(!hidden);
    // Inserts before the trailing stretch: with two groups and the stretch the count is 3, so the
    // new frame goes to index 2.
    d->row->insertWidget(d->row->count() - 1, frame);
    d->groups.append({group, frame});
    // Installed last, so the changes made to the bar above do not pass through the filter.
    group->installEventFilter(this);
    // Covers the buttons that exist already; the event filter handles those added later.
    letButtonsTakeFocus(group);
}

QList<QToolBar*> TRibbonTab::Groups() const
{
    QList<QToolBar*> bars;
    for (const auto& group : d->groups)
        bars << group.first;
    return bars;
}

bool TRibbonTab::eventFilter(QObject* watched, QEvent* event)
{
    QFrame* frame = d->frameOf(watched);
    if (!frame)
        return QWidget::eventFilter(watched, event);
    auto* bar = static_cast<QToolBar*>(watched);
    switch (event->type()) {
    case QEvent::ShowToParent:
    // These events tell of the bar's own showing and hiding, not of its ancestors'. They still
    // arrive while the frame is hidden, which is how a group can come back.
    case QEvent::HideToParent:
        // isHidden rather than isVisible, because a bar on a page in the background is not visible
        // though nobody hid it.
        frame->setVisible(!bar->isHidden());
        break;
    case QEvent::WindowTitleChange:
        if (auto* caption = frame->findChild<QLabel*>())
            caption->setText(bar->windowTitle());
        break;
    // The bar is the timer's context object, so the call is dropped if the bar is destroyed first.
    case QEvent::ActionAdded:
        // The button for the new action is made after the filters ran.
        QTimer::singleShot(0, bar, [bar] { letButtonsTakeFocus(bar); });
        break;
    default:
        break;
    }
    // The event is only observed; the bar still receives it.
    return QWidget::eventFilter(watched, event);
}

// ---- TRibbonSearchBox ----

struct TRibbonSearchBox::Private {
    int dropDownCount = 8;
    std::function<QList<QAction*>()> source;
    QMenu* results = nullptr;
};

TRibbonSearchBox::TRibbonSearchBox(QWidget* parent) : QLineEdit(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("MTabAreaSearch"));
    setPlaceholderText(LoadResString(rsRibbonSearchPlaceholder));
    setClearButtonEnabled(true);
    d->results = new QMenu(this);
    d->results->installEventFilter(this);
    // textEdited does not fire for changes made by the program, so the clear() after a chosen
    // command starts no new search.
    connect(this, &QLineEdit::textEdited, this, &TRibbonSearchBox::Search);
    connect(d->results, &QMenu::triggered, this, [this] { clear(); });
}

TRibbonSearchBox::~TRibbonSearchBox() = default;

void TRibbonSearchBox::SetDropDownCount(int count)
{
    // At least one result is always allowed: 0 and negative counts become 1.
    d->dropDownCount = std::max(1, count);
}

int TRibbonSearchBox::DropDownCount() const
{
    return d->dropDownCount;
}

void TRibbonSearchBox::SetActions(std::function<QList<QAction*>()> source)
{
    // The function is called anew for every search, so the results follow the actions that exist
    // and are visible at that moment.
    d->source = std::move(source);
}

QMenu* TRibbonSearchBox::ResultMenu() const
{
    return d->results;
}

// Rebuilds the result menu from nothing. An empty or blank text, or a missing source, leaves it
// empty, and an empty menu is closed.
void TRibbonSearchBox::Search(const QString& text)
{
    QMenu* menu = d->results;
    // The entries are the commands themselves, so removing them only takes them off the menu.
    for (QAction* entry : menu->actions())
        menu->removeAction(entry);
    const QString wanted = text.trimmed();
    if (!wanted.isEmpty() && d->source) {
        QSet<QAction*> seen;
        for (QAction* action : d->source()) {
            // The source may list one action several times, for instance when it sits on several
            // bars; it is offered once. Disabled actions are not left out.
            if (!action || action->isSeparator() || !action->isVisible() || seen.contains(action))
                continue;
            seen.insert(action);
            // The text may match anywhere and in any case, so "ruck" finds "Drucken".
            if (StripAccelerators(action->text()).contains(wanted, Qt::CaseInsensitive))
                menu->addAction(action);
        }
        // Runs before the list is cut, so entries added here count towards the limit as well.
        if (OnPopulate)
            OnPopulate(menu, wanted);
        const QList<QAction*> found = menu->actions();
        // With a limit of 8 and 11 entries, those at 8, 9 and 10 are taken off, so the first ones
        // win.
        for (qsizetype i = d->dropDownCount; i < found.size(); ++i)
            menu->removeAction(found[i]);
    }
    if (menu->actions().isEmpty()) {
        menu->hide();
        return;
    }
    // An open menu is just refilled in place. popup returns at once, unlike exec, so typing can go
    // on.
    if (isVisible() && !menu->isVisible())
        menu->popup(mapToGlobal(QPoint(0, height())));
}

void TRibbonSearchBox::keyPressEvent(QKeyEvent* event)
{
    // With text in the box these keys open the results and select the first one. The event ends
    // here, so the line edit does not see Return and emits no returnPressed.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !text().trimmed().isEmpty()) {
        Search(text());
        if (d->results->isVisible() && !d->results->actions().isEmpty())
            d->results->setActiveAction(d->results->actions().first());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TRibbonSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    // The open result menu holds the keyboard; typing still edits the search text.
    if (watched == d->results && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that are not listed, such as Up, Down, Return and Escape, stay with the menu for
        // choosing or closing. Space is printable and therefore goes into the text.
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                             key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                             key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                             (!key->text().isEmpty() && key->text().at(0).isPrint());
        if (editing) {
            const QString before = text();
            QLineEdit::keyPressEvent(key);
            // Moving the cursor leaves the text as it is and must not rebuild the menu, which
            // would lose the selected entry.
            if (text() != before)
                Search(text());
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

// ---- TRibbon ----

struct TRibbon::Private {
    QToolButton* applicationButton = nullptr;
    QTabBar* tabBar = nullptr;
    QStackedWidget* pages = nullptr;
    QList<TRibbonTab*> tabs;  // in the order of the tab bar and the pages
    QToolBar* quickAccess = nullptr;
    QToolBar* tabArea = nullptr;
    QToolBar* tabAreaSearch = nullptr;
    TRibbonSearchBox* searchBox = nullptr;
    // Shown over the window, so the window may own it by then.
    QPointer<TBackstageView> backstage;
    // The window that carries the ribbon's event filter; null until the backstage view is first
    // shown, and again once that window is destroyed.
    QPointer<QWidget> coveredWindow;
    QPointer<QWidget> focusBeforeBackstage;
};

TRibbon::TRibbon(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->quickAccess = newBar(this, QStringLiteral("Toolbar_QuickAccess_Ribbon"));
    d->tabArea = newBar(this, QStringLiteral("ToolbarTabArea"));
    d->tabAreaSearch = newBar(this, QStringLiteral("ToolbarTabAreaSearch"));
    d->searchBox = new TRibbonSearchBox(d->tabAreaSearch);
    d->searchBox->setMinimumWidth(160);
    // The box is the bar's item of the same name, so a saved layout of the bar keeps it.
    auto* searchItem = new QWidgetAction(d->tabAreaSearch);
    searchItem->setObjectName(d->searchBox->objectName());
    searchItem->setDefaultWidget(d->searchBox);
    d->tabAreaSearch->addAction(searchItem);

    d->applicationButton = new QToolButton(this);
    d->applicationButton->setText(LoadResString(rsRibbonApplicationButton));
    d->applicationButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(d->applicationButton, &QToolButton::clicked, this,
            [this] { IsBackstageShown() ? HideBackstage() : ShowBackstage(); });

    d->tabBar = new QTabBar(this);
    d->tabBar->setDrawBase(false);
    d->tabBar->setExpanding(false);
    d->tabBar->setFocusPolicy(Qt::StrongFocus);
    d->pages = new QStackedWidget(this);
    // The signal is emitted even without a matching tab, then with null, so receivers must expect
    // that.
    connect(d->tabBar, &QTabBar::currentChanged, this, [this](int index) {
        TRibbonTab* tab = index >= 0 && index < d->tabs.size() ? d->tabs[index] : nullptr;
        if (tab)
            d->pages->setCurrentWidget(tab);
        emit ActiveTabChanged(tab);
    });

    d->backstage = new TBackstageView(this);
    d->backstage->hide();
    connect(d->backstage, &TBackstageView::CloseRequested, this, &TRibbon::HideBackstage);

    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(4);
    tabRow->addWidget(d->applicationButton);
    tabRow->addWidget(d->tabBar);
    tabRow->addStretch(1);
    tabRow->addWidget(d->tabArea);
    tabRow->addWidget(d->tabAreaSearch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->quickAccess, 0, Qt::AlignLeft);
    layout->addLayout(tabRow);
    layout->addWidget(d->pages);
}

TRibbon::~TRibbon()
{
    // The guarded pointer is null if the window went first, and there is then no filter to remove.
    if (d->coveredWindow)
        d->coveredWindow->removeEventFilter(this);
    // The backstage view moves to the window when first shown; it belongs to the ribbon all the same.
    delete d->backstage.data();
}

TRibbonTab* TRibbon::AddTab(const QString& objectName, const QString& caption, bool contextual)
{
    auto* tab = new TRibbonTab(caption, contextual, d->pages);
    // Page and list entry must come before the tab itself: adding the first tab to the empty tab
    // bar makes it current at once, and the handler of currentChanged looks it up in the list.
    tab->setObjectName(objectName);
    d->pages->addWidget(tab);
    d->tabs.append(tab);
    const int index = d->tabBar->addTab(caption);
    if (contextual) {
        d->tabBar->setTabTextColor(index, palette().color(QPalette::Highlight));
        // A contextual tab starts hidden and needs SetContextualTabVisible before it can be
        // activated.
        d->tabBar->setTabVisible(index, false);
    }
    return tab;
}

TRibbonTab* TRibbon::Tab(const QString& objectName) const
{
    for (TRibbonTab* tab : d->tabs)
        if (tab->objectName() == objectName)
            return tab;
    return nullptr;
}

QList<TRibbonTab*> TRibbon::Tabs() const
{
    return d->tabs;
}

void TRibbon::SetContextualTabVisible(TRibbonTab* tab, bool visible)
{
    const int index = int(d->tabs.indexOf(tab));
    // Null or a tab of another ribbon is not in the list and is ignored.
    if (index < 0)
        return;
    d->tabBar->setTabVisible(index, visible);
}

bool TRibbon::IsTabShown(TRibbonTab* tab) const
{
    const int index = int(d->tabs.indexOf(tab));
    return index >= 0 && d->tabBar->isTabVisible(index);
}

void TRibbon::HideContextualTabs()
{
    for (TRibbonTab* tab : d->tabs)
        if (tab->Contextual())
            SetContextualTabVisible(tab, false);
}

void TRibbon::SetActiveTab(TRibbonTab* tab)
{
    // A hidden tab is not activated; the call then does nothing.
    if (IsTabShown(tab))
        d->tabBar->setCurrentIndex(int(d->tabs.indexOf(tab)));
}

TRibbonTab* TRibbon::ActiveTab() const
{
    const int index = d->tabBar->currentIndex();
    // The tab bar may keep a current index although that tab is hidden, so visibility is tested
    // too and null returned in that case.
    return index >= 0 && index < d->tabs.size() && d->tabBar->isTabVisible(index) ? d->tabs[index] : nullptr;
}

QToolBar* TRibbon::QuickAccessToolBar() const
{
    return d->quickAccess;
}

QToolBar* TRibbon::TabAreaToolBar() const
{
    return d->tabArea;
}

QToolBar* TRibbon::TabAreaSearchToolBar() const
{
    return d->tabAreaSearch;
}

TRibbonSearchBox* TRibbon::SearchBox() const
{
    return d->searchBox;
}

TBackstageView* TRibbon::Backstage() const
{
    return d->backstage;
}

QToolButton* TRibbon::ApplicationButton() const
{
    return d->applicationButton;
}

void TRibbon::ShowBackstage()
{
    QWidget* host = window();
    // The window is looked up at each showing, because the ribbon may have moved to another one
    // since. The filter then moves along, or the view would follow the size of the old window.
    if (host != d->coveredWindow) {
        if (d->coveredWindow)
            d->coveredWindow->removeEventFilter(this);
        d->coveredWindow = host;
        d->backstage->setParent(host);
        host->installEventFilter(this);
    }
    // Has to be read before the view takes the focus; HideBackstage gives it back.
    d->focusBeforeBackstage = QApplication::focusWidget();
    d->backstage->setGeometry(host->rect());
    d->backstage->show();
    d->backstage->raise();
    d->backstage->setFocus();
    // The first widget inside the view gets the focus. If the view has no children, the next one
    // in the chain lies outside it, and the focus stays on the view itself.
    if (QWidget* first = d->backstage->nextInFocusChain(); first && d->backstage->isAncestorOf(first))
        first->setFocus();
}

void TRibbon::HideBackstage()
{
    // Without this test a call with the view closed would move the focus for no reason.
    if (!d->backstage->isVisible())
        return;
    d->backstage->hide();
    // The widget may have been destroyed in the meantime, which the guarded pointer shows; the tab
    // bar then takes the focus.
    if (d->focusBeforeBackstage)
        d->focusBeforeBackstage->setFocus();
    else
        d->tabBar->setFocus();
}

bool TRibbon::IsBackstageShown() const
{
    return d->backstage->isVisible();
}

bool TRibbon::eventFilter(QObject* watched, QEvent* event)
{
    // The view is in no layout of the window, so its size has to be set by hand. The event is
    // passed on and the window handles its resize as usual.
    if (watched == d->coveredWindow && event->type() == QEvent::Resize)
        d->backstage->setGeometry(d->coveredWindow->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
