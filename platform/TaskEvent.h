#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <functional>

namespace purgo::platform::internal {

/// Marks a hand-off between threads for ThreadSanitizer: what the calling thread wrote before
/// `handOff(token)` is seen by a thread after its `takeOver(token)`. Qt's event queue is such a
/// hand-off, but Qt's own locks are invisible to a sanitizer build that instruments only this
/// tree. Both do nothing in other builds.
void handOff(const void *token);
void takeOver(const void *token);

/// One task carried by Qt's event queue to a `TaskReceiver`. It is built completely before it is
/// posted, and taken over before anything of it is read on the receiving side, so nothing of it is
/// touched by two threads without a visible hand-off.
class TaskEvent final : public QEvent
{
public:
    explicit TaskEvent(std::function<void()> task);
    /// A posted event that never ran (its receiver went away) is destroyed in the receiver's
    /// thread too; it is taken over first.
    ~TaskEvent() override;
    TaskEvent(const TaskEvent &) = delete;
    TaskEvent &operator=(const TaskEvent &) = delete;

    [[nodiscard]] static QEvent::Type eventType();

private:
    friend class TaskReceiver;
    std::function<void()> m_task;
};

/// Runs the tasks posted to it, in its own thread and in posting order.
class TaskReceiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskReceiver)

public:
    TaskReceiver() = default;

    /// Posts `task` to run in `receiver`'s thread (from any thread).
    static void post(TaskReceiver *receiver, std::function<void()> task);

protected:
    bool event(QEvent *event) override;
};

} // namespace purgo::platform::internal
