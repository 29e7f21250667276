/*
 * Watches the events of the whole application through one filter and turns the relevant ones into
 * calls on the owning window. A true answer from the filter consumes the event, a false one lets
 * it go on to its receiver. The constructor installs the filter, the exception handler, the event
 * receiver and the idle timer, and the destructor takes the first three back, so the window must
 * outlive this object. The quit flag and the last status tip live in function-local statics, which
 * free functions can read without the object.
 */
#include "mainwindow/shell/app_events.h"

#include <cstdlib>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWheelEvent>

#include "foundation/platform/app_event.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/install_dialogs.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// A key appears once, since the lookup stops at the first match. The rows have static storage, so
// a pointer to one stays valid for the whole run.
constexpr TAppCommandDef kAppCommands[] = {
    {Qt::Key_Back, "ActSearchPrior", nullptr},
    {Qt::Key_Forward, "ActSearchNext", nullptr},
    {Qt::Key_Refresh, nullptr, nullptr},
    {Qt::Key_Search, "ActSearchFulltextIndex", nullptr},
    {Qt::Key_HomePage, "ActViewDtsDocument", "ActSearchReset"},
    {Qt::Key_Help, "ActHelpContents", nullptr},
    {Qt::Key_Find, "ActSearchOthers", nullptr},
    {Qt::Key_New, "ActDocNewDefault", nullptr},
    {Qt::Key_Open, "ActDocOpen", nullptr},
    {Qt::Key_Printer, "ActDocPrint", nullptr},
    {Qt::Key_Undo, "ActEditUndo", nullptr},
    {Qt::Key_Copy, "ActEditCopy", nullptr},
    {Qt::Key_Cut, "ActEditCut", nullptr},
    {Qt::Key_Paste, "ActEditPaste", nullptr},
    {Qt::Key_Send, "ActDocSendToEMail", nullptr},
};

// Set when aboutToQuit arrives and not reset afterwards.
bool& quitting()
{
    static bool flag = false;
    return flag;
}

QString& hintText()
{
    static QString text;
    return text;
}

// Presses count, releases and pointer moves do not. The non-client press covers clicks on the
// window frame, such as the title bar.
bool hidesHints(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

}  // namespace

const TAppCommandDef* AppCommandOf(int qtKey)
{
    for (const TAppCommandDef& def : kAppCommands)
        if (def.qtKey == qtKey)
            return &def;
    return nullptr;
}

TGridHit GridPartOf(const QObject* object, const QList<QAbstractItemView*>& grids)
{
    // Exact matches are tried against all grids before any parent is walked. Null entries in the
    // list are allowed and skipped.
    for (QAbstractItemView* grid : grids) {
        if (!grid)
            continue;
        if (object == grid)
            return {grid, TGridPart::View};
        if (object == grid->viewport())
            return {grid, TGridPart::ViewArea};
    }
    const auto* widget = qobject_cast<const QWidget*>(object);
    // The walk goes up through all parents, so a line edit nested inside a combo box editor still
    // counts as a cell editor. A grid's header is a child of the grid rather than of its view area
    // and ends up as None.
    for (const QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget())
        for (QAbstractItemView* grid : grids)
            if (grid && parent == grid->viewport())
                return {grid, TGridPart::CellEditor};
    return {};
}

int WheelScrollSteps(int delta)
{
    // A usual wheel notch of 120 gives 3 steps, 100 gives 2, and anything below 40 gives 0. The
    // sign is dropped, so the caller has to take the direction from the delta itself.
    return std::abs(delta) / 40;
}

QString ApplicationExceptionLogText(const QString& message, int exitStep)
{
    QString text = message;
    // Keeps a message with CR LF breaks on one log line; a lone LF stays as it is. With step 3 the
    // text ends in " (on exit 3)", with step 0 nothing is added.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (exitStep > 0)
        text += SafeFormat(QStringLiteral(" (on exit %d)"), {exitStep});
    return text;
}

QString ApplicationHintText()
{
    return hintText();
}

bool ApplicationTerminating()
{
    // The three tests cover successive stages: the flag from aboutToQuit on, closingDown() while
    // the application object is being destroyed, and the null instance after that, or before it
    // was created.
    return !QCoreApplication::instance() || QCoreApplication::closingDown() || quitting();
}

TMainAppEvents::TMainAppEvents(IMainAppEventsOwner& window) : m_window(window), m_idleTimer(new QTimer(this))
{
    // The window takes the messages of the workers and the deferred messages itself.
    InstallAppEventReceiver(window.AppEventsWindow());
    // The handler holds a reference to the window and would dangle if it stayed installed after
    // the window is gone; the destructor replaces it with an empty one.
    InstallApplicationExceptionHandler([&window](const std::exception& e) { window.ApplicationException(e); });
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { quitting() = true; });
    // The signal belongs to QGuiApplication, hence the cast. It arrives when the desktop session
    // wants to end, which the window has to know before it is asked to close.
    if (auto* gui = qobject_cast<QGuiApplication*>(qApp))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] { m_window.SetWindowsEndSession(true); });
    m_idleTimer->setInterval(kIdleInterval);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        // A tick can still arrive during shutdown, when the idle work must no longer touch the
        // window's data.
        if (ApplicationTerminating())
            return;
        // A failure the idle work raises (an update error shown on request) is reported as one
        // that left an event handler.
        try {
            m_window.ApplicationIdle();
        } catch (const std::exception& e) {
            m_window.ApplicationException(e);
        }
    });
    m_idleTimer->start();
}

TMainAppEvents::~TMainAppEvents()
{
    // The application object may already be gone when the window is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
    InstallApplicationExceptionHandler({});
    // Resets the receiver just when it is still this window, so one installed by somebody else in
    // the meantime keeps its messages.
    if (AppEventTarget() == m_window.AppEventsWindow())
        InstallAppEventReceiver(nullptr);
}

bool TMainAppEvents::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Comes before any return, so the popup also disappears when the input is consumed further
    // down.
    if (hidesHints(type))
        m_window.HideHintPopupOnInput();

    // The cast relies on the type number alone, so no other event class may use this number.
    if (type == TZeAppEvent::eventType())
        return m_window.HandleAppEvent(*static_cast<TZeAppEvent*>(event));

    switch (type) {
    case QEvent::Wheel:
        return wheel(watched, event);
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The tests run in this order so that AppCommand, which acts, is reached just for a known
        // key while the main window is active; a dialog in front keeps its keys. Its answer
        // decides whether the focused control still gets the key.
        return AppCommandOf(key) && QApplication::activeWindow() == m_window.AppEventsWindow() && m_window.AppCommand(key);
    }
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton)
            return false;
        // The mouse buttons are mapped to the matching keys and so share their rows in the command
        // table.
        return QApplication::activeWindow() == m_window.AppEventsWindow() &&
               m_window.AppCommand(button == Qt::BackButton ? Qt::Key_Back : Qt::Key_Forward);
    }
    case QEvent::KeyRelease:
        return keyReleased(watched, event);
    case QEvent::Enter:
        if (watched == m_window.AppEventsProgressBar())
            m_window.ThreadProgressBarMouseEnter();
        return false;
    case QEvent::StatusTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window.AppEventsWindow())
            return false;
        // Stored even while the handlers are switched off, so ApplicationHintText() stays current.
        // Consuming the event below keeps Qt's default handling of the tip from running as well.
        hintText() = static_cast<QStatusTipEvent*>(event)->tip();
        if (!m_activateAndHint)
            return false;
        m_window.ApplicationHint();
        return true;
    }
    case QEvent::ApplicationActivate:
        if (m_activateAndHint && watched == qApp)
            m_window.AppOnActivate();
        return false;
    default:
        return false;
    }
}

bool TMainAppEvents::wheel(QObject* watched, QEvent* event)
{
    // The combo box branch sends a wheel event of its own, which passes through this same filter;
    // without the flag it would be handled again and again.
    if (m_inWheel || !ConfigurationOrDefaults().MouseWheelPointedControl)
        return false;
    auto* wheelEvent = static_cast<QWheelEvent*>(event);
    QWidget* pointed = QApplication::widgetAt(wheelEvent->globalPosition().toPoint());
    // Qt hands the wheel to the control under the pointer already; what is left is how a grid
    // and a combo box take it, once, at its first receiver.
    if (!pointed || pointed != watched || pointed->hasFocus())
        return false;
    const int delta = wheelEvent->angleDelta().y();
    if (const TGridHit hit = GridPartOf(pointed, m_window.AppEventsGrids()); hit.part == TGridPart::ViewArea) {
        QAbstractItemView* grid = hit.grid;
        // Only notches of a vertical wheel count in steps; a horizontal wheel, a tilt and the
        // pixel scrolling of a touchpad go on to the grid as Qt delivers them.
        if (delta == 0 || !wheelEvent->pixelDelta().isNull())
            return false;
        const int steps = WheelScrollSteps(delta);
        // A delta of 120 moves three single steps up, -120 three down.
        for (int step = 0; step < steps; ++step)
            grid->verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                               : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    auto* combo = qobject_cast<QComboBox*>(pointed);
    // Over an editable combo box the pointer is on the inner line edit, whose parent is the box.
    if (!combo)
        combo = qobject_cast<QComboBox*>(pointed->parentWidget());
    if (!combo)
        return false;
    // Kept to notice a real change: at the end of the list the wheel leaves the index alone, and
    // no activated signal may follow.
    const int before = combo->currentIndex();
    m_inWheel = true;
    const QPointF global = wheelEvent->globalPosition();
    // The event is rebuilt because its local position must be in the box's coordinates, which
    // differ when the pointer was over the line edit.
    QWheelEvent forCombo(combo->mapFromGlobal(global), global, wheelEvent->pixelDelta(), wheelEvent->angleDelta(),
                         wheelEvent->buttons(), wheelEvent->modifiers(), wheelEvent->phase(), wheelEvent->inverted());
    QCoreApplication::sendEvent(combo, &forCombo);
    m_inWheel = false;
    // The value changed by the wheel is taken over as if the user had left the box.
    if (combo->currentIndex() != before)
        emit combo->activated(combo->currentIndex());
    return true;
}

bool TMainAppEvents::keyReleased(QObject* watched, QEvent* event)
{
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // A held key produces repeated releases, which are skipped. The focus test lets a release
    // count once, although an ignored one is offered to the parent widgets too.
    if (keyEvent->isAutoRepeat() || !widget || widget != QApplication::focusWidget() || widget->window() != m_window.AppEventsWindow())
        return false;
    if (const TGridHit hit = GridPartOf(widget, m_window.AppEventsGrids()); hit.part == TGridPart::CellEditor)
        m_window.KeyUpExtendedTvEdit(hit.grid, keyEvent->key(), keyEvent->modifiers());
    else
        m_window.KeyUpExtended(widget, keyEvent->key(), keyEvent->modifiers());
    // The release is observed and not consumed, so the control still receives it.
    return false;
}

}  // namespace zv
