#pragma once

// Messages the program posts to its main window: a typed event carrying a code and an owned
// text, where the original posted a window message with a number.

#include <QEvent>
#include <QString>

namespace zv {

// Show the deferred message in the text (led by "{icon:n}" and "{title:...}").
inline constexpr int kAppMsgDeferredMessage = 1165;
// Hide the balloon of the last deferred message.
inline constexpr int kAppMsgHideBalloon = 1166;

class TZeAppEvent : public QEvent {
public:
    TZeAppEvent(int code, QString text = {}) : QEvent(eventType()), m_code(code), m_text(std::move(text)) {}

    // The event type of every TZeAppEvent.
    static QEvent::Type eventType();

    int code() const { return m_code; }
    const QString& text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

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
