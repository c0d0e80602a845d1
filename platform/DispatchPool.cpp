#include "platform/DispatchPool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>

namespace purgo::platform::internal {

Q_LOGGING_CATEGORY(lcDispatch, "purgo.platform.dispatch")

namespace {

constexpr int kThreadCap = 128;
constexpr auto kIdleExpiry = std::chrono::seconds(20);
constexpr auto kStarvationCheck = std::chrono::milliseconds(250);

thread_local bool t_isPoolThread = false;
thread_local int t_blockingDepth = 0;
thread_local const FrameScope::Frame *t_frames = nullptr;

std::atomic<bool> g_fatalDeadlockAsserts{true};

} // namespace

// ---------------------------------------------------------------------------------------------
// The pool

struct WorkerPool::Impl
{
    struct Idle
    {
        std::condition_variable cv;
        bool woken = false;
    };

    mutable std::mutex mutex;
    struct Pending
    {
        std::function<void()> job;
        std::chrono::steady_clock::time_point queuedAt;
    };
    std::deque<Pending> pending;
    std::vector<Idle *> idle; // most recently idle last
    int waking = 0;           // workers woken that have not looked at the queue yet
    int threads = 0;
    int blocked = 0;
    int peak = 0;
    int extra = 0; // threads granted beyond the soft limit because queued work made no progress
    int softLimit = 4;
    bool capLogged = false;
    bool watchdogRunning = false;
    std::condition_variable watchdogCv;
    // Every thread the pool started, until it is joined: the workers by id, those whose work
    // has ended (joined by the next submit or by stop), the watchdog.
    std::unordered_map<std::thread::id, std::thread> workers;
    std::vector<std::thread> ended;
    std::thread watchdog;
    bool stopping = false;
    std::condition_variable threadEnded; // a worker or the watchdog is about to end

    // Caller holds the mutex. Sees that someone takes the queued jobs: wakes an idle worker
    // (none while another is still waking up: a burst of jobs wakes workers one after the other,
    // each woken worker waking the next when it finds more work), or else starts a thread when
    // fewer than the limit run.
    void serve()
    {
        if (pending.empty())
            return;
        if (!idle.empty()) {
            if (waking > 0)
                return;
            ++waking;
            Idle *worker = idle.back();
            idle.pop_back();
            worker->woken = true;
            worker->cv.notify_one();
            return;
        }
        if (threads >= kThreadCap) {
            if (!capLogged) {
                capLogged = true;
                qCWarning(lcDispatch) << "Dispatch pool reached its cap of" << kThreadCap
                                      << "threads; queued work waits";
            }
            return;
        }
        if (threads - blocked >= softLimit + extra) {
            startWatchdog();
            return;
        }
        try {
            std::thread worker([this] { workerMain(); });
            const std::thread::id id = worker.get_id();
            workers.emplace(id, std::move(worker));
        } catch (const std::system_error &e) {
            // Out of threads: the running ones take the work as they come free.
            qCCritical(lcDispatch) << "Dispatch pool cannot start a thread:" << e.what() << "- running with" << threads;
            return;
        }
        ++threads;
        peak = std::max(peak, threads);
    }

    void startWatchdog()
    {
        if (watchdogRunning)
            return;
        try {
            if (watchdog.joinable())
                ended.push_back(std::move(watchdog)); // an earlier one that a stop ended
            watchdog = std::thread([this] { watchdogMain(); });
            watchdogRunning = true;
        } catch (const std::system_error &e) {
            qCCritical(lcDispatch) << "Dispatch pool cannot start its watchdog:" << e.what();
        }
    }

    // Adds a thread while the oldest queued job has waited a whole check interval: tasks that
    // block without saying so must not starve the queues.
    void watchdogMain()
    {
        pthread_setname_np(pthread_self(), "purgo-pool-watch");
        std::unique_lock lock(mutex);
        while (true) {
            watchdogCv.wait_for(lock, kStarvationCheck);
            if (stopping) {
                watchdogRunning = false;
                threadEnded.notify_all();
                return;
            }
            if (pending.empty()) {
                extra = 0;
                continue;
            }
            const auto waited = std::chrono::steady_clock::now() - pending.front().queuedAt;
            if (waited >= kStarvationCheck && idle.empty() && threads < kThreadCap) {
                ++extra;
                serve();
            }
        }
    }

    void workerMain()
    {
        pthread_setname_np(pthread_self(), "purgo-pool");
        t_isPoolThread = true;
        Idle self;
        std::unique_lock lock(mutex);
        while (true) {
            if (pending.empty()) {
                if (stopping) {
                    end();
                    return;
                }
                idle.push_back(&self);
                const bool woken = self.cv.wait_for(lock, kIdleExpiry, [&] { return self.woken; });
                if (!woken) {
                    idle.erase(std::find(idle.begin(), idle.end(), &self));
                    end();
                    return;
                }
                self.woken = false; // whoever woke us took us off the idle list
                --waking;
                continue;
            }
            std::function<void()> job = std::move(pending.front().job);
            pending.pop_front();
            serve(); // more work: wake or start the next worker
            lock.unlock();
            runTask(job, "a queued task");
            job = {}; // release what the task captured outside the lock
            lock.lock();
        }
    }

    // Caller holds the mutex: the calling worker ends; its handle waits to be joined.
    void end()
    {
        --threads;
        const auto self = workers.find(std::this_thread::get_id());
        if (self != workers.end()) {
            ended.push_back(std::move(self->second));
            workers.erase(self);
        }
        threadEnded.notify_all();
    }

    // Caller holds `lock`: joins the threads that have ended, outside the lock.
    void joinEnded(std::unique_lock<std::mutex> &lock)
    {
        if (ended.empty())
            return;
        std::vector<std::thread> done;
        done.swap(ended);
        lock.unlock();
        for (std::thread &thread : done)
            thread.join();
        lock.lock();
    }
};

WorkerPool::WorkerPool()
    : d(new Impl)
{
    d->softLimit = std::max(4, QThread::idealThreadCount());
    qCInfo(lcDispatch) << "Dispatch pool: about" << d->softLimit << "running threads, growing while tasks wait, cap"
                       << kThreadCap;
}

WorkerPool &WorkerPool::instance()
{
    static WorkerPool *pool = new WorkerPool; // never destroyed: work may be submitted while statics go
    return *pool;
}

void WorkerPool::submit(std::function<void()> job)
{
    std::unique_lock lock(d->mutex);
    d->pending.push_back(Impl::Pending{std::move(job), std::chrono::steady_clock::now()});
    d->serve();
    if (!t_isPoolThread)
        d->joinEnded(lock);
}

bool WorkerPool::stop(qint64 timeoutMs)
{
    if (t_isPoolThread) {
        qCCritical(lcDispatch) << "the dispatch pool cannot be stopped from one of its own threads";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<qint64>(0, timeoutMs));
    std::unique_lock lock(d->mutex);
    d->stopping = true;
    // Idle workers wake and end; busy ones end once no job is left.
    for (Impl::Idle *worker : d->idle) {
        worker->woken = true;
        ++d->waking;
        worker->cv.notify_one();
    }
    d->idle.clear();
    d->watchdogCv.notify_all();
    const auto done = [this] { return d->threads == 0 && !d->watchdogRunning && d->pending.empty(); };
    QCoreApplication *app = QCoreApplication::instance();
    const bool onMain = app && QThread::currentThread() == app->thread();
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        d->threadEnded.wait_for(lock, std::chrono::milliseconds(10));
        if (onMain && !done()) {
            // A last job may wait for the main thread.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            lock.lock();
        }
    }
    const bool allEnded = done();
    if (allEnded) {
        if (d->watchdog.joinable())
            d->ended.push_back(std::move(d->watchdog));
        d->stopping = false; // later work starts the pool anew
    }
    d->joinEnded(lock);
    if (!allEnded)
        qCWarning(lcDispatch) << "Dispatch pool: work still running when the program ends;" << d->threads << "threads left";
    return allEnded;
}

bool WorkerPool::beginBlocking()
{
    if (!t_isPoolThread)
        return false;
    if (t_blockingDepth++ > 0)
        return true;
    std::lock_guard lock(d->mutex);
    ++d->blocked;
    d->serve();
    return true;
}

void WorkerPool::endBlocking()
{
    if (!t_isPoolThread || t_blockingDepth == 0)
        return;
    if (--t_blockingDepth > 0)
        return;
    std::lock_guard lock(d->mutex);
    --d->blocked;
}

WorkerPool::Stats WorkerPool::stats() const
{
    std::lock_guard lock(d->mutex);
    return Stats{d->threads, int(d->idle.size()), d->blocked, int(d->pending.size()), d->peak, kThreadCap};
}

// ---------------------------------------------------------------------------------------------
// Frames

FrameScope::FrameScope(const void *target)
    : m_frame{target, t_frames}
{
    t_frames = &m_frame;
}

FrameScope::~FrameScope()
{
    t_frames = m_frame.outer;
}

namespace {

bool framesContain(const FrameScope::Frame *frames, bool isMain, const void *target)
{
    if (isMain && target == mainTarget())
        return true;
    for (const FrameScope::Frame *f = frames; f; f = f->outer) {
        if (f->target == target)
            return true;
    }
    return false;
}

bool currentIsMain()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

bool threadServes(const void *target)
{
    return framesContain(t_frames, currentIsMain(), target);
}

const void *mainTarget()
{
    static const char tag = 0;
    return &tag;
}

// ---------------------------------------------------------------------------------------------
// Waits and deadlock detection

namespace {

std::mutex g_waitMutex;
std::vector<WaitScope::Entry *> g_waiters;

// Caller holds g_waitMutex. True when `self` waiting on its target closes a cycle: following
// "a thread serving X waits on Y" from the target reaches something `self` serves.
bool closesCycle(const WaitScope::Entry &self)
{
    std::vector<const void *> reached{self.target};
    for (size_t i = 0; i < reached.size(); ++i) {
        if (framesContain(self.frames, self.isMain, reached[i]))
            return true;
        for (const WaitScope::Entry *other : g_waiters) {
            if (other == &self)
                continue;
            if (framesContain(other->frames, other->isMain, reached[i])
                && std::find(reached.begin(), reached.end(), other->target) == reached.end())
                reached.push_back(other->target);
        }
    }
    return false;
}

} // namespace

WaitScope::WaitScope(const void *target, const char *what, bool timed)
{
    m_entry = Entry{t_frames, currentIsMain(), target};
    if (timed) {
        m_blocking = WorkerPool::instance().beginBlocking();
        return;
    }
    {
        std::lock_guard lock(g_waitMutex);
        if (closesCycle(m_entry)) {
            m_deadlocked = true;
        } else {
            g_waiters.push_back(&m_entry);
            m_registered = true;
        }
    }
    if (m_deadlocked) {
        reportMisuse(what, QStringLiteral("the thread it waits for is itself waiting on the caller; not waiting"));
        return;
    }
    m_blocking = WorkerPool::instance().beginBlocking();
}

WaitScope::~WaitScope()
{
    if (m_blocking)
        WorkerPool::instance().endBlocking();
    if (m_registered) {
        std::lock_guard lock(g_waitMutex);
        g_waiters.erase(std::find(g_waiters.begin(), g_waiters.end(), &m_entry));
    }
}

bool mainThreadIsWaiting()
{
    std::lock_guard lock(g_waitMutex);
    return std::any_of(g_waiters.begin(), g_waiters.end(), [](const WaitScope::Entry *e) { return e->isMain; });
}

int threadsWaitingOn(const void *target)
{
    std::lock_guard lock(g_waitMutex);
    return int(std::count_if(g_waiters.begin(), g_waiters.end(), [&](const WaitScope::Entry *e) { return e->target == target; }));
}

void setFatalDeadlockAsserts(bool fatal)
{
    g_fatalDeadlockAsserts = fatal;
}

void reportMisuse(const char *what, const QString &detail)
{
    qCCritical(lcDispatch).noquote() << "Deadlock avoided in" << what << "-" << detail;
    if (g_fatalDeadlockAsserts)
        Q_ASSERT_X(false, what, "deadlock: the waited-for thread waits on the caller");
}

void runTask(const std::function<void()> &fn, const char *where)
{
    try {
        if (fn)
            fn();
    } catch (const std::exception &e) {
        qCCritical(lcDispatch) << "Exception escaped" << where << ":" << e.what();
    } catch (...) {
        qCCritical(lcDispatch) << "Exception escaped" << where;
    }
}

} // namespace purgo::platform::internal
