/*
 * Wraps a callable in a heap-allocated runnable and brackets its passage to the pool thread:
 * handOff() before start(), takeOver() first in run().
 */
#include "platform/PoolTask.h"

#include "platform/TaskEvent.h"

#include <QtCore/QRunnable>

#include <utility>

namespace purgo::platform {

namespace {

class HandedOverRunnable final : public QRunnable
{
public:
    explicit HandedOverRunnable(std::function<void()> task)
        : m_task(std::move(task))
    {
        // The pool deletes the runnable after run(), so its pointer must not be used after
        // start().
        setAutoDelete(true);
    }

    void run() override
    {
        internal::takeOver(this);
        if (m_task)
            m_task();
    }

private:
    std::function<void()> m_task;
};

} // namespace

void startOnPool(QThreadPool &pool, std::function<void()> task)
{
    auto *runnable = new HandedOverRunnable(std::move(task));
    internal::handOff(runnable);
    pool.start(runnable);
}

} // namespace purgo::platform
