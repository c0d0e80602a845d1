#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace purgo::internal {

/// A short-lived set of worker threads that share one stack of tasks, for walks that read many
/// folders at once: a task (one folder) may add more tasks (its sub-folders), and `run` returns
/// when every task added, also from inside tasks, has finished. The most recently added task runs
/// first, so that a walk goes deep before it goes wide and few folders are open at a time.
///
///     ParallelTasks tasks(8);
///     tasks.add([&] { readFolder(root, tasks); });
///     tasks.run();
class ParallelTasks final
{
public:
    using Task = std::function<void()>;

    /// `threads` workers in all, the caller of `run` counted (at least 1).
    explicit ParallelTasks(int threads);
    ParallelTasks(const ParallelTasks &) = delete;
    ParallelTasks &operator=(const ParallelTasks &) = delete;

    /// Adds a task; from any thread, also from a running task.
    void add(Task task);
    /// Runs the tasks on the calling thread and `threads - 1` more, and returns when none is left.
    /// A task must not throw.
    void run();

    /// A worker count for walks of the file system: the processors there are, at most `limit`.
    [[nodiscard]] static int defaultThreadCount(int limit = 8);

private:
    void work();

    const int m_threads;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Task> m_stack; // guarded by m_lock
    int m_running = 0;         // guarded by m_lock
    int m_idle = 0;            // workers waiting for a task; guarded by m_lock
};

} // namespace purgo::internal
