#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QStatusBar;

namespace zv {

// A balloon-style tip window: an icon (0 none, 1 information, 2 warning, 3 error), a bold title,
// the text and, when asked, a close button. It stays until hidden or closed.
class TBalloonHint : public QWidget {
    Q_OBJECT

public:
    TBalloonHint(QWidget* owner, int icon, const QString& title, const QString& text, bool closeButton);

    int Icon() const { return m_icon; }
    QString Title() const { return m_title; }
    QString Text() const { return m_text; }

private:
    int m_icon;
    QString m_title;
    QString m_text;
};

// Where a balloon asked for at (x, y) appears: y is at least 1 and at most the screen height
// minus 24.
QPoint BalloonHintPosition(int x, int y, int screenHeight);

// Shows a balloon at (x, y) in screen pixels, owned by the status bar's window (or, without a
// status bar, the active window). Returns it, or null when it could not be made.
TBalloonHint* ShowBalloonHint(QStatusBar* statusBar, int icon, const QString& title, const QString& text,
                              bool closeButton, int x, int y);

// Hides the balloon the variable holds, if any, and clears the variable.
void HideBalloonHint(QPointer<TBalloonHint>& hint);

// Shows a deferred message (led by "{icon:n}" and "{title:...}") as a balloon with a close
// button 16 pixels right of and 10 below the top-left corner of the window's status bar (of the
// window itself when it has none), after hiding the balloon `hint` holds and sounding the beep;
// `hint` then holds the new balloon.
void ShowDeferredMessageBalloon(QWidget* window, QPointer<TBalloonHint>& hint, const QString& markedText);

// Shows the program's deferred messages over a main window: watches it for the posted
// TZeAppEvents, shows each deferred message as a balloon over the status bar (hiding the one
// before) and hides it on request.
class TDeferredMessagePresenter : public QObject {
    Q_OBJECT

public:
    // Watches `mainWindow`; the presenter is its child.
    explicit TDeferredMessagePresenter(QWidget* mainWindow);

    // The balloon shown last, while it is shown.
    TBalloonHint* CurrentHint() const { return m_hint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMessage(const QString& markedText);

    QWidget* m_window;
    QPointer<TBalloonHint> m_hint;
};

}  // namespace zv
