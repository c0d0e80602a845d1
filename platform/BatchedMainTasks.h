#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <vector>

namespace purgo::platform {

/// Tasks for the main queue that run together: one main-queue task runs every task handed over
/// by the time it runs, in the order they were handed over. A busy main thread then meets one
/// task per turn of its loop instead of one per report, and whatever those tasks change is
/// announced once. A task handed over while they run waits for the next main-queue task, so
/// that the main queue's other work still comes in between.
///
/// Every main-queue task queued after `post` returns runs after the posted task (the task that
/// runs it was queued no later than the post itself). Without an application object a task is
/// dropped, as a main-queue task would be. A task that throws is logged under `what` and the
/// others still run. Any thread may post.
class BatchedMainTasks final : public std::enable_shared_from_this<BatchedMainTasks>
{
    struct Private
    {
    };

public:
    BatchedMainTasks(Private, QString what) : m_what(std::move(what)) {}
    [[nodiscard]] static std::shared_ptr<BatchedMainTasks> make(const QString &what);

    void post(Task task);

private:
    void runWaiting();

    const QString m_what;
    std::mutex m_lock; // Guards the two below.
    std::vector<Task> m_waiting;
    bool m_runQueued = false;
};

} // namespace purgo::platform
