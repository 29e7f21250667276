#pragma once

// Messages the program posts to its main window: a typed event carrying a code, a number and
// an owned text. Posted, never sent: nothing answers them.

#include <exception>
#include <functional>

#include <QEvent>
#include <QString>

namespace zv {

// The main window posts this to itself when it is shown: start-up goes on from there.
inline constexpr int kAppMsgFormAfterShow = 1124;
// Show the text in the main window's hint popup.
inline constexpr int kAppMsgHintPopup = 1164;
// Apply the look and feel again.
inline constexpr int kAppMsgApplyLookAndFeel = 1167;
// Show the deferred message in the text (led by "{icon:n}" and "{title:...}").
inline constexpr int kAppMsgDeferredMessage = 1165;
// Hide the balloon of the last deferred message.
inline constexpr int kAppMsgHideBalloon = 1166;
// The full-text progress: its maximum and its position in the value (0 and 0 end the display).
inline constexpr int kAppMsgFtiProgressMax = 1134;
inline constexpr int kAppMsgFtiProgressPos = 1135;
// The number of waiting system tasks in the value.
inline constexpr int kAppMsgSysTaskCount = 1144;

class TZeAppEvent : public QEvent {
public:
    TZeAppEvent(int code, QString text = {}, int value = 0)
        : QEvent(eventType()), m_code(code), m_value(value), m_text(std::move(text))
    {
    }

    // The event type of every TZeAppEvent.
    static QEvent::Type eventType();

    int code() const { return m_code; }
    int value() const { return m_value; }
    const QString& text() const { return m_text; }

private:
    int m_code;
    int m_value;
    QString m_text;
};

// Where PostAppEvent delivers: the main window, installed at start-up with the deferred-message
// receiver (InstallDialogHandlers); none by default. The target is held weakly: once it is
// destroyed, posts are dropped again. Any thread.
QObject* AppEventTarget();
// Installs the target (null: none) and returns the previous one.
QObject* SetAppEventTarget(QObject* target);
// Posts a TZeAppEvent with the code and the value to the target; dropped without one. Any
// thread: the event is handled on the target's thread.
void PostAppEvent(int code, int value);
// The same with an owned text (a deferred message's marked text) in place of the number.
void PostAppEvent(int code, const QString& text);

// Reports what left an event handler of the main thread; the main window installs one in its
// creation, and the application's event loop guard hands such exceptions to it.
using TApplicationExceptionHandler = std::function<void(const std::exception& e)>;
// Installs the handler (empty: none) and returns the previous one. Main thread.
TApplicationExceptionHandler InstallApplicationExceptionHandler(TApplicationExceptionHandler handler);
// Hands the exception to the installed handler; false when none is installed. Main thread.
bool HandleApplicationException(const std::exception& e);

// A deferred message taken apart: the icon digit (default 3, error), the title (default the
// product name) and the message without its markers.
struct DeferredMessage {
    int icon = 3;
    QString title;
    QString text;
};

// Takes "{icon:n}" (the one digit after it) and "{title:...}" (up to the next "}") out of a
// deferred message text.
DeferredMessage ParseDeferredMessage(const QString& markedText);

}  // namespace zv
