#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace purgo::internal {

/// A short-lived set of worker threads for walks that read many folders at once: a task (one
/// folder) may add more tasks (its sub-folders), and `run` returns when every task added, also
/// from inside tasks, has finished.
///
/// Each worker keeps the tasks it adds in a queue of its own and runs the most recently added
/// first, so that a walk goes deep before it goes wide and few folders are open at a time; a
/// worker out of tasks takes the oldest task of another worker (the widest part of the walk
/// left), so that the workers seldom wait for one lock.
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
    ~ParallelTasks();
    ParallelTasks(const ParallelTasks &) = delete;
    ParallelTasks &operator=(const ParallelTasks &) = delete;

    /// Adds a task; from any thread, also from a running task.
    void add(Task task);
    /// Runs the tasks on the calling thread and `threads - 1` more, and returns when none is left.
    /// A task must not throw.
    void run();

    /// A worker count for walks of the file system: the processors the calling thread may run on,
    /// at most `limit`.
    [[nodiscard]] static int defaultThreadCount(int limit = 8);

    /// Calls `fn` for every index below `count` side by side, `perTask` consecutive indexes a task
    /// (handing one index over would cost more than a short piece of work), on as many workers as
    /// there are tasks, `defaultThreadCount()` at most; returns when every call has returned.
    static void forEachIndex(std::size_t count, std::size_t perTask, const std::function<void(std::size_t)> &fn);

    /// Calls `prepare` for every index below `count` side by side, as forEachIndex does, and
    /// `consume` for every index on the calling thread in ascending order, each as soon as its
    /// `prepare` has returned: the serial part goes on while later indexes are still prepared.
    /// `consume(i)` runs after `prepare(i)` and never beside another `consume`; `prepare` of later
    /// indexes may run beside it. Returns when every call has returned.
    static void forEachIndexInOrder(std::size_t count, std::size_t perTask, const std::function<void(std::size_t)> &prepare,
                                    const std::function<void(std::size_t)> &consume);

private:
    struct alignas(64) Lane
    {
        std::mutex lock;
        std::deque<Task> tasks; // guarded by lock
    };

    void work(std::size_t lane);
    /// A task of the worker's own lane (the newest) or of another lane (the oldest); empty when
    /// every lane is empty.
    [[nodiscard]] Task take(std::size_t lane);

    const int m_threads;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    /// Tasks added and not finished: the walk is over when it reaches 0.
    std::atomic<long> m_unfinished{0};
    /// Tasks waiting in the lanes.
    std::atomic<long> m_waiting{0};
    std::mutex m_sleepLock;
    std::condition_variable m_changed;
    std::atomic<int> m_sleeping{0};
};

} // namespace purgo::internal
