/*
 * Makes itself the target of application events on construction and records those delivered to it.
 * event() fills m_posts and m_texts together, so one index fits both, and the reading methods go
 * through posts(), which delivers what is still queued first.
 */
#include "tests/support/app_event_recorder.h"

#include <QCoreApplication>

#include "foundation/platform/app_event.h"

namespace zv::test {

AppEventRecorder::AppEventRecorder() : m_previous(SetAppEventTarget(this)) {}

AppEventRecorder::~AppEventRecorder()
{
    SetAppEventTarget(m_previous);
}

const std::vector<AppEventRecorder::Post>& AppEventRecorder::posts()
{
    // Delivers the queued events of this one type to this object alone, without running the event
    // loop.
    QCoreApplication::sendPostedEvents(this, TZeAppEvent::eventType());
    return m_posts;
}

std::vector<int> AppEventRecorder::values(int code)
{
    std::vector<int> result;
    for (const Post& post : posts())
        if (post.first == code)
            result.push_back(post.second);
    return result;
}

std::vector<QString> AppEventRecorder::texts(int code)
{
    std::vector<QString> result;
    const std::vector<Post>& all = posts();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].first == code)
            result.push_back(m_texts[i]);
    return result;
}

bool AppEventRecorder::event(QEvent* event)
{
    // The cast below relies on this check; other events keep QObject's handling.
    if (event->type() != TZeAppEvent::eventType())
        return QObject::event(event);
    const auto* appEvent = static_cast<TZeAppEvent*>(event);
    m_posts.emplace_back(appEvent->code(), appEvent->value());
    m_texts.push_back(appEvent->text());
    return true;
}

}  // namespace zv::test
