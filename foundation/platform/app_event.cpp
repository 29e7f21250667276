#include "foundation/platform/app_event.h"

#include <mutex>

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace {

// The product name that titles a deferred message without a title of its own.
constexpr QLatin1String kProductName("Zevara");

std::mutex& targetMutex()
{
    static std::mutex m;
    return m;
}

QPointer<QObject>& target()
{
    static QPointer<QObject> t;
    return t;
}

TApplicationExceptionHandler& exceptionHandler()
{
    static TApplicationExceptionHandler handler;
    return handler;
}

}  // namespace

TApplicationExceptionHandler InstallApplicationExceptionHandler(TApplicationExceptionHandler handler)
{
    return std::exchange(exceptionHandler(), std::move(handler));
}

bool HandleApplicationException(const std::exception& e)
{
    if (!exceptionHandler())
        return false;
    exceptionHandler()(e);
    return true;
}

QObject* AppEventTarget()
{
    std::lock_guard lock(targetMutex());
    return target().data();
}

QObject* SetAppEventTarget(QObject* newTarget)
{
    std::lock_guard lock(targetMutex());
    QObject* previous = target().data();
    target() = newTarget;
    return previous;
}

void PostAppEvent(int code, int value)
{
    // postEvent is safe from any thread; the lock keeps the target alive while it is handed
    // over only as far as QPointer tells, so a target is destroyed on its own thread only.
    std::lock_guard lock(targetMutex());
    if (QObject* receiver = target().data())
        QCoreApplication::postEvent(receiver, new TZeAppEvent(code, {}, value));
}

void PostAppEvent(int code, const QString& text)
{
    std::lock_guard lock(targetMutex());
    if (QObject* receiver = target().data())
        QCoreApplication::postEvent(receiver, new TZeAppEvent(code, text));
}

QEvent::Type TZeAppEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

DeferredMessage ParseDeferredMessage(const QString& markedText)
{
    DeferredMessage message;
    message.title = kProductName;
    QString text = markedText;

    static const QLatin1String iconMarker("{icon:");
    const int icon = text.indexOf(iconMarker);
    if (icon >= 0 && icon + iconMarker.size() < text.size()) {
        const QChar digit = text.at(icon + iconMarker.size());
        if (digit.isDigit())
            message.icon = digit.digitValue();
        text.remove(icon, iconMarker.size() + 2);
    }

    static const QLatin1String titleMarker("{title:");
    const int title = text.indexOf(titleMarker);
    if (title >= 0) {
        const int end = text.indexOf(u'}', title + titleMarker.size());
        if (end >= 0) {
            message.title = text.mid(title + titleMarker.size(), end - title - titleMarker.size());
            text.remove(title, end - title + 1);
        }
    }
    message.text = text;
    return message;
}

}  // namespace zv
