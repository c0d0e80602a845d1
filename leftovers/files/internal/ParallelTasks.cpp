#include "leftovers/files/internal/ParallelTasks.h"

#include <algorithm>
#include <thread>

namespace purgo::internal {

ParallelTasks::ParallelTasks(int threads) : m_threads(std::max(1, threads)) {}

void ParallelTasks::add(Task task)
{
    bool wake = false;
    {
        std::lock_guard guard(m_lock);
        m_stack.push_back(std::move(task));
        // Only an idle worker needs waking; a busy one takes the task when it is done.
        wake = m_idle > 0;
    }
    if (wake)
        m_changed.notify_one();
}

void ParallelTasks::run()
{
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(m_threads - 1));
    for (int i = 1; i < m_threads; ++i)
        helpers.emplace_back([this] { work(); });
    work();
    for (std::thread &helper : helpers)
        helper.join();
}

void ParallelTasks::work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        // Done when nothing waits and nothing runs that could add more.
        if (m_stack.empty() && m_running > 0) {
            ++m_idle;
            m_changed.wait(lock, [this] { return !m_stack.empty() || m_running == 0; });
            --m_idle;
        }
        if (m_stack.empty()) {
            m_changed.notify_all();
            return;
        }
        Task task = std::move(m_stack.back());
        m_stack.pop_back();
        ++m_running;
        lock.unlock();
        task();
        task = nullptr; // what the task holds is released outside the lock
        lock.lock();
        --m_running;
        if (m_running == 0 && m_stack.empty())
            m_changed.notify_all();
    }
}

int ParallelTasks::defaultThreadCount(int limit)
{
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(int(processors == 0 ? 1 : processors), 1, std::max(1, limit));
}

} // namespace purgo::internal
