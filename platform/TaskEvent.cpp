#include "platform/TaskEvent.h"

#include <QtCore/QCoreApplication>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PURGO_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PURGO_THREAD_SANITIZER 1
#endif
#ifdef PURGO_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace purgo::platform::internal {

void handOff(const void *token)
{
#ifdef PURGO_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(token));
#else
    Q_UNUSED(token);
#endif
}

void takeOver(const void *token)
{
#ifdef PURGO_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(token));
#else
    Q_UNUSED(token);
#endif
}

TaskEvent::TaskEvent(std::function<void()> task)
    : QEvent(eventType())
    , m_task(std::move(task))
{
}

TaskEvent::~TaskEvent()
{
    takeOver(this);
}

QEvent::Type TaskEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TaskReceiver::post(TaskReceiver *receiver, std::function<void()> task)
{
    auto *event = new TaskEvent(std::move(task));
    // From here on only Qt's queue touches the event, until the receiver takes it over.
    handOff(event);
    QCoreApplication::postEvent(receiver, event);
}

bool TaskReceiver::event(QEvent *event)
{
    // Before the event is read at all: its type was written by the posting thread.
    takeOver(event);
    if (event->type() != TaskEvent::eventType())
        return QObject::event(event);
    const auto task = std::move(static_cast<TaskEvent *>(event)->m_task);
    if (task)
        task();
    return true;
}

} // namespace purgo::platform::internal
