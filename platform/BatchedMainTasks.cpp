/*
 * Gathers posted tasks under a lock and drains them in one main-queue run, with `m_runQueued`
 * keeping at most one run pending.
 */
#include "platform/BatchedMainTasks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <exception>

namespace purgo::platform {

std::shared_ptr<BatchedMainTasks> BatchedMainTasks::make(const QString &what)
{
    return std::make_shared<BatchedMainTasks>(Private{}, what);
}

void BatchedMainTasks::post(Task task)
{
    {
        std::lock_guard guard(m_lock);
        m_waiting.push_back(std::move(task));
        if (m_runQueued)
            return;
        m_runQueued = true;
    }
    if (!QCoreApplication::instance()) {
        // No main queue to run on: dropped, and the next task finds the way open again.
        std::vector<Task> dropped;
        // Declared after `dropped`, so the lock is released before the tasks are destroyed; a
        // destructor that posts again would otherwise deadlock.
        std::lock_guard guard(m_lock);
        dropped.swap(m_waiting);
        m_runQueued = false;
        return;
    }
    // The captured pointer keeps this object alive until the run.
    onMain([self = shared_from_this()] { self->runWaiting(); });
}

void BatchedMainTasks::runWaiting()
{
    std::vector<Task> batch;
    {
        std::lock_guard guard(m_lock);
        batch.swap(m_waiting);
        // Cleared under the same lock as the swap, so a post from within the batch queues another
        // run.
        m_runQueued = false;
    }
    for (const Task &task : batch) {
        try {
            task();
        } catch (const std::exception &e) {
            qCritical().noquote() << m_what << "failed:" << e.what();
        } catch (...) {
            qCritical().noquote() << m_what << "failed";
        }
    }
}

} // namespace purgo::platform
