/*
 * Builds balloon windows and ties them to the program's posted messages. The presenter filters the
 * events of its main window; a deferred message is parsed, placed near the status bar and shown,
 * and a hide request removes it. The QPointer passed through these calls is the shared state: it
 * holds the current balloon and turns null by itself once that balloon is destroyed.
 */
#include "foundation/ui/form_balloon_hint.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/platform/app_event.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The balloon of a deferred message sits this far right of and below the status bar's corner.
constexpr QPoint kStatusBarOffset(16, 10);
// Room kept free at the bottom of the screen.
constexpr int kScreenBottomRoom = 24;

QIcon hintIcon(int icon, const QStyle* style)
{
    switch (icon) {
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 2:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 3:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default:
        return {};
    }
}

// A point outside every screen is measured against the primary screen; 0 means that there is no
// screen at all.
int screenHeightAt(const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

}  // namespace

// The icon number is folded into 0 to 3, also when negative: 5 becomes 1 and -1 becomes 3.
TBalloonHint::TBalloonHint(QWidget* owner, int icon, const QString& title, const QString& text, bool closeButton)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_icon(((icon % 4) + 4) % 4),
      m_title(title),
      m_text(text)
{
    setObjectName(QStringLiteral("BalloonHint"));
    // The balloon must not take the keyboard focus from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    const QIcon symbol = hintIcon(m_icon, style());
    if (!symbol.isNull()) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setPixmap(symbol.pixmap(16, 16));
        head->addWidget(iconLabel);
    }
    auto* titleLabel = new QLabel(title, this);
    // Plain text, here and for the message below, shows tags in a message as they are instead of
    // formatting them.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    head->addWidget(titleLabel, 1);
    if (closeButton) {
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("BalloonClose"));
        close->setAutoRaise(true);
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        connect(close, &QToolButton::clicked, this, &QWidget::close);
        head->addWidget(close);
    }
    outer->addLayout(head);
    auto* textLabel = new QLabel(text, this);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    outer->addWidget(textLabel);
}

QPoint BalloonHintPosition(int x, int y, int screenHeight)
{
    // The bottom limit is applied last and therefore wins. On a screen 1080 high, y = 2000 gives
    // 1056 and y = -5 gives 1.
    return {x, std::min(std::max(y, 1), screenHeight - kScreenBottomRoom)};
}

TBalloonHint* ShowBalloonHint(QStatusBar* statusBar, int icon, const QString& title, const QString& text,
                              bool closeButton, int x, int y)
{
    QWidget* owner = statusBar ? statusBar->window() : QApplication::activeWindow();
    const QPoint place = BalloonHintPosition(x, y, screenHeightAt(QPoint(x, y)));
    auto* hint = new TBalloonHint(owner, icon, title, text, closeButton);
    // The close button thereby destroys the balloon, which clears any QPointer to it.
    hint->setAttribute(Qt::WA_DeleteOnClose);
    hint->adjustSize();
    hint->move(place);
    hint->show();
    return hint;
}

void HideBalloonHint(QPointer<TBalloonHint>& hint)
{
    if (hint) {
        hint->hide();
        // Hiding does not trigger WA_DeleteOnClose, so the deletion is asked for here. It waits
        // for the event loop, so events still being handled can finish.
        hint->deleteLater();
    }
    hint = nullptr;
}

void ShowDeferredMessageBalloon(QWidget* window, QPointer<TBalloonHint>& hint, const QString& markedText)
{
    // Comes first because the variable is overwritten below; the earlier balloon would otherwise
    // stay on the screen with nothing pointing to it.
    HideBalloonHint(hint);
    const DeferredMessage message = ParseDeferredMessage(markedText);
    Beep();
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    // QMainWindow::statusBar() creates a status bar when there is none, so the window itself
    // serves as anchor just for windows of another kind.
    QStatusBar* statusBar = mainWindow ? mainWindow->statusBar() : nullptr;
    const QWidget* anchor = statusBar ? static_cast<QWidget*>(statusBar) : window;
    // A status bar whose corner is at (100, 900) on the screen puts the balloon at (116, 910),
    // before the limits of BalloonHintPosition.
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0)) + kStatusBarOffset;
    hint = ShowBalloonHint(statusBar, message.icon, message.title, message.text, true, corner.x(), corner.y());
}

TDeferredMessagePresenter::TDeferredMessagePresenter(QWidget* mainWindow) : QObject(mainWindow), m_window(mainWindow)
{
    mainWindow->installEventFilter(this);
}

bool TDeferredMessagePresenter::eventFilter(QObject* watched, QEvent* event)
{
    // The type check must come before the cast below, which does not verify the event's class.
    if (watched != m_window || event->type() != TZeAppEvent::eventType())
        return QObject::eventFilter(watched, event);
    const auto* appEvent = static_cast<TZeAppEvent*>(event);
    switch (appEvent->code()) {
    case kAppMsgDeferredMessage:
        showMessage(appEvent->text());
        return true;
    case kAppMsgHideBalloon:
        HideBalloonHint(m_hint);
        return true;
    default:
        // Events with other codes travel on to the window; the two codes above are consumed.
        return false;
    }
}

void TDeferredMessagePresenter::showMessage(const QString& markedText)
{
    ShowDeferredMessageBalloon(m_window, m_hint, markedText);
}

}  // namespace zv
