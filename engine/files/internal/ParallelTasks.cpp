#include "engine/files/internal/ParallelTasks.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sched.h>

namespace purgo::internal {

namespace {

/// The worker the calling thread is, of which set of tasks (none outside a run).
struct CurrentLane
{
    const ParallelTasks *owner = nullptr;
    std::size_t lane = 0;
};
thread_local CurrentLane t_current;

} // namespace

ParallelTasks::ParallelTasks(int threads) : m_threads(std::max(1, threads))
{
    m_lanes.reserve(std::size_t(m_threads));
    for (int i = 0; i < m_threads; ++i)
        m_lanes.push_back(std::make_unique<Lane>());
}

ParallelTasks::~ParallelTasks() = default;

void ParallelTasks::add(Task task)
{
    // A worker keeps what it adds; anyone else hands it to the first worker.
    const std::size_t lane = t_current.owner == this ? t_current.lane : 0;
    m_unfinished.fetch_add(1);
    {
        std::lock_guard guard(m_lanes[lane]->lock);
        m_lanes[lane]->tasks.push_back(std::move(task));
    }
    m_waiting.fetch_add(1);
    // Only a waiting worker needs waking; a busy one looks for work when it is done.
    if (m_sleeping.load() > 0) {
        { std::lock_guard guard(m_sleepLock); }
        m_changed.notify_one();
    }
}

ParallelTasks::Task ParallelTasks::take(std::size_t lane)
{
    {
        Lane &own = *m_lanes[lane];
        std::lock_guard guard(own.lock);
        if (!own.tasks.empty()) {
            Task task = std::move(own.tasks.back());
            own.tasks.pop_back();
            m_waiting.fetch_sub(1);
            return task;
        }
    }
    for (std::size_t step = 1; step < m_lanes.size(); ++step) {
        Lane &other = *m_lanes[(lane + step) % m_lanes.size()];
        std::lock_guard guard(other.lock);
        if (!other.tasks.empty()) {
            Task task = std::move(other.tasks.front());
            other.tasks.pop_front();
            m_waiting.fetch_sub(1);
            return task;
        }
    }
    return {};
}

void ParallelTasks::run()
{
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(m_threads - 1));
    for (int i = 1; i < m_threads; ++i)
        helpers.emplace_back([this, i] { work(std::size_t(i)); });
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
}

void ParallelTasks::work(std::size_t lane)
{
    const CurrentLane outer = t_current; // a task may run a walk of its own
    t_current = CurrentLane{this, lane};
    for (;;) {
        Task task = take(lane);
        if (task) {
            task();
            task = nullptr; // what the task holds is released before it counts as finished
            if (m_unfinished.fetch_sub(1) == 1) {
                { std::lock_guard guard(m_sleepLock); }
                m_changed.notify_all();
            }
            continue;
        }
        // Done when nothing waits and nothing runs that could add more.
        if (m_unfinished.load() == 0)
            break;
        // Others still run: wait for a task of theirs or the end (the time limit only guards
        // against a missed wake-up).
        std::unique_lock lock(m_sleepLock);
        m_sleeping.fetch_add(1);
        m_changed.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_waiting.load() > 0 || m_unfinished.load() == 0; });
        m_sleeping.fetch_sub(1);
    }
    t_current = outer;
}

void ParallelTasks::forEachIndex(std::size_t count, std::size_t perTask, const std::function<void(std::size_t)> &fn)
{
    perTask = std::max<std::size_t>(perTask, 1);
    const std::size_t taskCount = (count + perTask - 1) / perTask;
    ParallelTasks tasks(std::max(1, int(std::min(taskCount, std::size_t(defaultThreadCount())))));
    for (std::size_t first = 0; first < count; first += perTask) {
        tasks.add([&fn, first, last = std::min(count, first + perTask)] {
            for (std::size_t i = first; i < last; ++i)
                fn(i);
        });
    }
    tasks.run();
}

void ParallelTasks::forEachIndexInOrder(std::size_t count, std::size_t perTask, const std::function<void(std::size_t)> &prepare,
                                        const std::function<void(std::size_t)> &consume)
{
    perTask = std::max<std::size_t>(perTask, 1);
    const std::size_t chunks = (count + perTask - 1) / perTask;
    if (chunks == 0)
        return;
    // Chunks are taken in ascending order from one counter, by the helpers and by the caller when
    // the chunk it is to consume next is not taken yet; the caller never waits for a chunk nobody
    // works on.
    std::atomic<std::size_t> next{0};
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[chunks]);
    for (std::size_t i = 0; i < chunks; ++i)
        done[i].store(false, std::memory_order_relaxed);
    std::mutex lock;
    std::condition_variable prepared;
    std::atomic<int> waiting{0};
    const auto prepareChunk = [&](std::size_t chunk) {
        const std::size_t first = chunk * perTask;
        const std::size_t last = std::min(count, first + perTask);
        for (std::size_t i = first; i < last; ++i)
            prepare(i);
        done[chunk].store(true);
        if (waiting.load() > 0) {
            { std::lock_guard guard(lock); }
            prepared.notify_all();
        }
    };
    const auto help = [&] {
        for (std::size_t chunk = next.fetch_add(1); chunk < chunks; chunk = next.fetch_add(1))
            prepareChunk(chunk);
    };
    std::vector<std::thread> helpers;
    const int helperCount = int(std::min(chunks, std::size_t(defaultThreadCount()))) - 1;
    helpers.reserve(std::size_t(std::max(0, helperCount)));
    for (int i = 0; i < helperCount; ++i)
        helpers.emplace_back(help);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        // Every chunk before this one is done, so the counter is at this chunk or past it.
        std::size_t expected = chunk;
        if (next.compare_exchange_strong(expected, chunk + 1)) {
            prepareChunk(chunk);
        } else if (!done[chunk].load()) {
            std::unique_lock guard(lock);
            waiting.fetch_add(1);
            prepared.wait(guard, [&] { return done[chunk].load(); });
            waiting.fetch_sub(1);
        }
        const std::size_t first = chunk * perTask;
        const std::size_t last = std::min(count, first + perTask);
        for (std::size_t i = first; i < last; ++i)
            consume(i);
    }
    for (std::thread &helper : helpers)
        helper.join();
}

int ParallelTasks::defaultThreadCount(int limit)
{
    // The processors this thread may run on, not all the machine has: a process held to a few
    // cores gains nothing from more threads than those.
    int processors = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = CPU_COUNT(&allowed);
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    return std::clamp(processors, 1, std::max(1, limit));
}

} // namespace purgo::internal
