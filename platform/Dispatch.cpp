/*
 * Runs tasks on the main thread, on serial and concurrent queues and on operation queues, with
 * groups, semaphores and delayed tasks on top. A DispatchQueue hands work to its core, which posts
 * it to the main thread's event loop or submits it to the one shared WorkerPool. While a task
 * runs, a FrameScope marks its thread as serving that queue, group or operation; the waits that
 * use WaitScope refuse, or run the task inline, when it reports a deadlock. At shutdown stopQueues
 * must run while the main thread can still process events, because pool work may be waiting for
 * it.
 */
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include "platform/DispatchPool.h"
#include "platform/QueueActivity.h"
#include "platform/TaskEvent.h"
#include "platform/TimerTable.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace purgo::platform {

using internal::FrameScope;
using internal::lcDispatch;
using internal::runTask;
using internal::WaitScope;
using internal::WorkerPool;

namespace {

// Waits on `cv` until `done()` or the time-out (< 0: none). True when done.
template<typename Pred>
bool waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, qint64 timeoutMs, Pred done)
{
    if (timeoutMs < 0) {
        cv.wait(lock, done);
        return true;
    }
    // The predicate form returns the predicate's last value, so a condition that comes true just
    // as the time runs out still counts as done.
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The main thread

namespace {

// The object in the main thread that main-thread tasks are posted to, one per application object.
// Made by the first task posted (from any thread); the application adopts it in the main thread,
// so it goes when the application does.
internal::TaskReceiver *mainTaskReceiver(QCoreApplication *app)
{
    // The lock makes threads that post their first tasks at the same moment share one receiver. A
    // QPointer turns null when its object is destroyed, so a later application object gets a
    // receiver of its own.
    static std::mutex mutex;
    static QPointer<internal::TaskReceiver> receiver;
    static QPointer<QCoreApplication> owner;
    std::lock_guard lock(mutex);
    if (!receiver || owner != app) {
        auto *made = new internal::TaskReceiver;
        // Events are delivered in the thread an object lives in, so the move must come before the
        // first post. Parent and child must share a thread, which is why setParent is posted to
        // run over there instead of being called here.
        made->moveToThread(app->thread());
        internal::TaskReceiver::post(made, [made, app] { made->setParent(app); });
        receiver = made;
        owner = app;
    }
    return receiver.data();
}

// Tasks posted to the main thread that have not run yet: counted when posted, and again when
// the task ran or its event was dropped (the application went away first). The count rides in
// the task itself, one per copy alive, so that posting allocates nothing more.
std::atomic<int> mainTasksWaiting{0};

struct MainTaskCount
{
    MainTaskCount() { mainTasksWaiting.fetch_add(1, std::memory_order_relaxed); }
    // With no move constructor, a move falls back to this copy: the counter goes from 1 to 2 and
    // returns to 1 when the source dies, so it does not drop to 0 while the task is on its way.
    MainTaskCount(const MainTaskCount &) { mainTasksWaiting.fetch_add(1, std::memory_order_relaxed); }
    ~MainTaskCount() { mainTasksWaiting.fetch_sub(1, std::memory_order_relaxed); }
    // Assignment leaves the counter alone, because both objects were counted when they were made.
    MainTaskCount &operator=(const MainTaskCount &) = default;
};

// The deadlines (QDeadlineTimer's milliseconds) of the main thread's delayed tasks that wait in
// a QTimer of its own: each from when it is scheduled until its timer fired.
std::mutex mainDeadlinesMutex;
// A multiset, because two timers may share a deadline; its ascending order lets queueActivity stop
// at the first one that is too late.
std::multiset<qint64> mainDeadlines;

// The object's lifetime is the entry's lifetime: the constructor inserts the deadline and the
// destructor takes it out, whether the timer fired or was dropped with the application.
struct MainDeadline
{
    explicit MainDeadline(qint64 at) : at(at)
    {
        std::lock_guard lock(mainDeadlinesMutex);
        mainDeadlines.insert(at);
    }
    ~MainDeadline()
    {
        std::lock_guard lock(mainDeadlinesMutex);
        // Erases through an iterator to remove a single entry. With two timers due at 5000,
        // erasing by value would remove both, and the second destructor would then find nothing.
        mainDeadlines.erase(mainDeadlines.find(at));
    }
    // A copy would erase an entry that it did not insert, so holders share one object through a
    // shared_ptr.
    MainDeadline(const MainDeadline &) = delete;
    MainDeadline &operator=(const MainDeadline &) = delete;
    const qint64 at;
};

} // namespace

// The figures are read one after another under separate locks, so they are a snapshot for
// information and need not agree with each other while work is moving.
QueueActivity queueActivity(qint64 soonMs)
{
    const WorkerPool::Stats stats = WorkerPool::instance().stats();
    int dueSoon = internal::systemTimersDueWithin(soonMs);
    {
        // Turns the relative span into the same absolute milliseconds as the stored deadlines. If
        // this gives 300 and the set holds 100, 250 and 900, the loop adds two.
        const qint64 by = QDeadlineTimer(soonMs).deadline();
        std::lock_guard lock(mainDeadlinesMutex);
        for (auto it = mainDeadlines.begin(); it != mainDeadlines.end() && *it <= by; ++it)
            ++dueSoon;
    }
    return QueueActivity{std::max(0, stats.threads - stats.idle), stats.pending,
                         std::max(0, mainTasksWaiting.load(std::memory_order_relaxed)), dueSoon};
}

// The main thread is the one the application object lives in; without such an object the answer is
// false in any thread.
bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Goes through the receiver even when called in the main thread, so fn is not run inline here.
// Without an application object the task is lost and only the log tells.
void onMain(Task fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qCCritical(lcDispatch) << "onMain without an application object; task dropped";
        return;
    }
    internal::TaskReceiver::post(mainTaskReceiver(app), [fn = std::move(fn), count = MainTaskCount()] {
        runTask(fn, "a main-thread task");
    });
}

namespace {

// Shared by the waiting thread and the posted functor, both flags under the mutex. `done` says the
// functor is gone, `ran` that it got through the task; the waiter needs both to tell a finished
// task from a dropped one.
struct SyncCall
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
};

// Held by the queued functor only: when the functor is gone (it ran, or the event was dropped
// because the application went away) the waiter wakes.
struct SyncCallRelease
{
    explicit SyncCallRelease(std::shared_ptr<SyncCall> c) : call(std::move(c)) {}
    SyncCallRelease(const SyncCallRelease &) = delete;
    SyncCallRelease &operator=(const SyncCallRelease &) = delete;
    std::shared_ptr<SyncCall> call;
    ~SyncCallRelease()
    {
        // The guard is a local, so it unlocks before the member `call` is released; the mutex
        // therefore still exists at that point, even if this was the last reference.
        std::lock_guard lock(call->mutex);
        call->done = true;
        call->cv.notify_all();
    }
};

} // namespace

// Polls the pool about every 5 ms. Only pool work counts: a delayed task that is not yet due does
// not keep the queues from being idle. The state is looked at before the deadline, so a time-out
// of 0 still makes one check.
bool waitUntilQueuesAreIdle(qint64 timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        const internal::WorkerPool::Stats stats = internal::WorkerPool::instance().stats();
        if (stats.pending == 0 && stats.idle == stats.threads)
            return true;
        if (deadline.hasExpired())
            return false;
        // Work of the pool may be waiting for the main thread.
        if (QCoreApplication::instance() && isMainThread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Both steps share one deadline: with 1000 ms given and 700 spent on becoming idle, the pool gets
// 300 to stop. If the queues do not become idle in time, the pool is not stopped and the result is
// false.
bool stopQueues(qint64 timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const bool idle = waitUntilQueuesAreIdle(timeoutMs);
    // Comes before the pool is stopped, so that timers falling due meanwhile do not hand it new
    // work.
    Clock::stopSystemTimers();
    const bool stopped = idle && internal::WorkerPool::instance().stop(deadline.remainingTime());
    // Work that ran while the pool wound down may have scheduled timers of its own.
    Clock::stopSystemTimers();
    return stopped;
}

// Returns true only when fn was run. In the main thread it runs inline, since waiting there for
// its own event loop would hang.
bool syncOnMain(Task fn)
{
    if (isMainThread()) {
        runTask(fn, "a main-thread task");
        return true;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qCCritical(lcDispatch) << "syncOnMain without an application object; task not run";
        return false;
    }
    // Set up before anything is posted, so after a reported deadlock fn has not run and will not
    // run later.
    WaitScope wait(internal::mainTarget(), "syncOnMain");
    if (wait.deadlocked())
        return false;
    auto call = std::make_shared<SyncCall>();
    {
        // The inner block ends this thread's own reference before the wait below. If it lived on,
        // the release object could not die, `done` would stay false and the wait would not end. A
        // shared_ptr is used because the functor must be copyable while the release object is not.
        auto release = std::make_shared<SyncCallRelease>(call);
        // fn can be captured by reference because this call does not return until the functor is
        // gone.
        internal::TaskReceiver::post(mainTaskReceiver(app), [release, &fn] {
            {
                FrameScope frame(internal::mainTarget());
                runTask(fn, "a main-thread task");
            }
            // The guard ends with the functor's body, before the functor is destroyed and
            // SyncCallRelease takes the same mutex.
            std::lock_guard lock(release->call->mutex);
            release->call->ran = true;
        });
    }
    std::unique_lock lock(call->mutex);
    // Waits for `done` rather than `ran`, so that a task dropped with the application also ends
    // the wait.
    call->cv.wait(lock, [&] { return call->done; });
    if (!call->ran)
        qCWarning(lcDispatch) << "syncOnMain: the main thread dropped the task (application ending)";
    return call->ran;
}

// ---------------------------------------------------------------------------------------------
// Delayed tasks

namespace internal {

// The phase leaves Pending once, by compare-and-exchange, so exactly one of start and cancel wins
// however they race. The mutex guards only the clock and the timer number.
struct DelayedState
{
    enum Phase { Pending, Started, Cancelled };
    std::atomic<int> phase{Pending};
    std::mutex mutex;
    // Weakly: the clock keeps the pending timer, whose task keeps this state.
    std::weak_ptr<Clock> clock;
    Clock::TimerId timer = 0;

    bool tryStart()
    {
        // Copies of the wrapper share this state, so a second run would find Started and do
        // nothing.
        int expected = Pending;
        return phase.compare_exchange_strong(expected, Started);
    }
};

} // namespace internal

// Has no effect once the task has started. Between the timer's firing and the queue's turn it
// still works, because the phase is tested only when the queue runs the wrapper.
void DelayedTask::cancel()
{
    if (!m_state)
        return;
    int expected = internal::DelayedState::Pending;
    if (!m_state->phase.compare_exchange_strong(expected, internal::DelayedState::Cancelled))
        return;
    ClockPtr clock;
    Clock::TimerId timer = 0;
    {
        // Copies the two fields out, so that the clock is called without this mutex held.
        std::lock_guard lock(m_state->mutex);
        clock = m_state->clock.lock();
        timer = m_state->timer;
    }
    // The number stays 0 for a main-thread task waiting in a QTimer. There the timer still fires,
    // the wrapper sees Cancelled and returns, and the task's captures live until then.
    if (clock && timer)
        clock->cancelTimer(timer); // frees the task early; the phase already keeps it from running
}

bool DelayedTask::isCancelled() const
{
    return m_state && m_state->phase == internal::DelayedState::Cancelled;
}

// Stays true after the task has finished, as there is no later phase.
bool DelayedTask::hasStarted() const
{
    return m_state && m_state->phase == internal::DelayedState::Started;
}

// ---------------------------------------------------------------------------------------------
// Queue kinds

namespace internal {

// Forwards to the free functions. Its sync can return false, when the task was not run, whereas
// the serial and concurrent cores return true.
class MainCore final : public QueueCore
{
public:
    MainCore() : QueueCore(QStringLiteral("main"), {}) {}
    void async(std::function<void()> fn) override { onMain(std::move(fn)); }
    bool sync(const std::function<void()> &fn) override { return syncOnMain(fn); }
    bool isMain() const override { return true; }
};

// m_owned is the right to run tasks, held by one drain job or one sync caller at a time. Entries
// wait only while somebody owns the queue, and whoever gives it up must first see to the entries
// left. The mutex is not held while a task runs, so a task may add to its own queue.
class SerialCore final : public QueueCore
{
public:
    using QueueCore::QueueCore;

    void async(std::function<void()> fn) override
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(Entry{std::move(fn), {}});
        // Only the call that finds the queue unowned starts a job: three calls in a row on a
        // resting queue submit one drain if the first is still running.
        if (!m_owned) {
            m_owned = true;
            submitDrain();
        }
    }

    bool sync(const std::function<void()> &fn) override
    {
        if (threadServes(this)) {
            qCWarning(lcDispatch).noquote() << "sync on serial queue" << name()
                                            << "from its own task; running inline";
            runInline(fn);
            return true;
        }
        // An unowned queue has no entries, so taking it here overtakes nobody and needs no
        // deadlock check.
        if (tryClaim()) {
            runInline(fn);
            release();
            return true;
        }
        auto waiter = std::make_shared<bool>(false);
        {
            WaitScope wait(this, "SerialQueue::sync");
            if (wait.deadlocked()) {
                // The task we would wait for waits on us: run without the queue rather than hang.
                runInline(fn);
                return true;
            }
            std::unique_lock lock(m_mutex);
            // The owner may have finished since tryClaim, so ownership is tested again under the
            // lock. Adding an entry to an unowned queue would leave nobody to wake this caller.
            if (!m_owned) {
                m_owned = true;
                *waiter = true;
            } else {
                // The entry carries no function, only a place in line: earlier entries run first,
                // then drain sets the flag and this thread runs fn itself.
                m_entries.push_back(Entry{{}, waiter});
                m_syncCv.wait(lock, [&] { return *waiter; });
            }
        }
        runInline(fn);
        release();
        return true;
    }

private:
    struct Entry
    {
        std::function<void()> fn;
        std::shared_ptr<bool> syncWaiter; // set: a sync caller waits for its turn here
    };
    // With 65 entries queued, the first job runs 64 and submits a second for the last one; with
    // exactly 64, the first job finds the queue empty and ends.
    static constexpr int kBatch = 64; // tasks per pool job before giving the thread back

    bool tryClaim()
    {
        std::lock_guard lock(m_mutex);
        if (m_owned)
            return false;
        m_owned = true;
        return true;
    }

    void runInline(const std::function<void()> &fn)
    {
        FrameScope frame(this);
        runTask(fn, "a serial-queue task");
    }

    // Gives up ownership after a sync task. Caller does not hold the mutex.
    void release()
    {
        // Work that came in during the sync task submitted no job, because the queue was owned, so
        // it must be started here.
        std::lock_guard lock(m_mutex);
        if (m_entries.empty())
            m_owned = false;
        else
            submitDrain();
    }

    // Caller holds the mutex and owns the queue.
    void submitDrain()
    {
        // The job holds a shared reference, so the queued tasks still run after the last
        // DispatchQueue handle is gone.
        WorkerPool::instance().submit([self = std::static_pointer_cast<SerialCore>(shared_from_this())] {
            self->drain();
        });
    }

    void drain()
    {
        std::unique_lock lock(m_mutex);
        for (int n = 0;; ++n) {
            if (m_entries.empty()) {
                m_owned = false;
                return;
            }
            if (n == kBatch) {
                submitDrain(); // let other queues' work in; ownership stays with the next job
                return;
            }
            Entry entry = std::move(m_entries.front());
            m_entries.pop_front();
            if (entry.syncWaiter) {
                *entry.syncWaiter = true; // ownership passes to the waiting sync caller
                // Returns with m_owned still true, so nobody can step in before the waiter. All
                // waiters share this condition variable, hence notify_all; each looks at its own
                // flag.
                m_syncCv.notify_all();
                return;
            }
            lock.unlock();
            runInline(entry.fn);
            // Destroys the captures while the mutex is free: a captured object's destructor may
            // use this queue, and locking the mutex twice in one thread would hang.
            entry.fn = {};
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_syncCv;
    std::deque<Entry> m_entries;
    bool m_owned = false; // a drain job or a sync caller runs the queue
};

// A limit of 0 means no limit, and each task becomes a pool job of its own. With a limit,
// m_running counts the jobs in hand and the surplus waits in m_pending until a running job takes
// it over.
class ConcurrentCore final : public QueueCore
{
public:
    /// `immortal`: the queue lives as long as the process (the global queues), so its tasks need
    /// not keep it alive.
    ConcurrentCore(QString name, int maxConcurrent, ClockPtr clock, bool immortal = false)
        : QueueCore(std::move(name), std::move(clock)), m_max(std::max(0, maxConcurrent)), m_immortal(immortal)
    {
    }

    void async(std::function<void()> fn) override
    {
        if (m_max == 0 && m_immortal) {
            WorkerPool::instance().submit([this, fn = std::move(fn)] {
                FrameScope frame(this);
                runTask(fn, "a concurrent-queue task");
            });
            return;
        }
        auto self = std::static_pointer_cast<ConcurrentCore>(shared_from_this());
        if (m_max == 0) {
            WorkerPool::instance().submit([self, fn = std::move(fn)] {
                FrameScope frame(self.get());
                runTask(fn, "a concurrent-queue task");
            });
            return;
        }
        std::lock_guard lock(m_mutex);
        // With a limit of 2, tasks A and B get a job each, C is parked, and whichever job finishes
        // first runs C.
        if (m_running >= m_max) {
            m_pending.push_back(std::move(fn));
            return;
        }
        ++m_running;
        WorkerPool::instance().submit([self, fn = std::move(fn)]() mutable { self->runLimited(std::move(fn)); });
    }

    // Runs in the calling thread at once, without waiting for a slot or counting in m_running.
    bool sync(const std::function<void()> &fn) override
    {
        FrameScope frame(this);
        runTask(fn, "a concurrent-queue task");
        return true;
    }

private:
    void runLimited(std::function<void()> fn)
    {
        while (fn) {
            {
                FrameScope frame(this);
                runTask(fn, "a concurrent-queue task");
            }
            // Emptied before the lock is taken, since destroying captures may call back into this
            // queue.
            fn = {};
            std::lock_guard lock(m_mutex);
            // The test and the decrement share one lock with async; otherwise a task could be
            // parked just as the last job leaves, with nobody to pick it up.
            if (m_pending.empty()) {
                --m_running;
                return;
            }
            fn = std::move(m_pending.front());
            m_pending.pop_front();
        }
    }

    const int m_max;
    const bool m_immortal;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
    int m_running = 0;
};

} // namespace internal

// ---------------------------------------------------------------------------------------------
// DispatchQueue

void DispatchQueue::async(Task fn) const
{
    m_core->async(std::move(fn));
}

bool DispatchQueue::sync(Task fn) const
{
    return m_core->sync(fn);
}

// The returned handle and the wrapper share one state. A negative delay on the main-thread path
// counts as 0.
DelayedTask DispatchQueue::asyncAfter(qint64 delayMs, Task fn) const
{
    auto state = std::make_shared<internal::DelayedState>();
    Task wrapper = [state, fn = std::move(fn)] {
        if (state->tryStart())
            fn();
    };
    const ClockPtr clock = m_core->clock();
    QCoreApplication *app = QCoreApplication::instance();
    if (m_core->isMain() && clock == Clock::system() && app) {
        // The main thread waits with a QTimer of its own event loop.
        const QDeadlineTimer deadline(std::max<qint64>(0, delayMs));
        auto start = [deadline, wrapper, app] {
            // With `app` as context the timer dies with the application. The deadline is
            // registered here, when the timer starts; until then a posted `start` counts as a
            // waiting main-thread task.
            QTimer::singleShot(std::chrono::milliseconds(deadline.remainingTime()), app,
                               [wrapper, due = std::make_shared<MainDeadline>(deadline.deadline())] { wrapper(); });
        };
        if (isMainThread())
            start();
        else
            onMain(start);
        return DelayedTask(state);
    }
    // The timer only passes the wrapper to the queue, so the task runs under the queue's own rules
    // and not where the clock fires.
    const Clock::TimerId timer = clock->scheduleTimer(
        delayMs, [core = m_core, wrapper = std::move(wrapper)] { core->async(wrapper); });
    // The timer may already have fired by now. The wrapper looks only at the phase, so it does not
    // depend on these fields.
    std::lock_guard lock(state->mutex);
    state->clock = clock;
    state->timer = timer;
    return DelayedTask(state);
}

QString DispatchQueue::name() const
{
    return m_core->name();
}

// Main-thread tasks are marked with mainTarget(), not with the core, so the main queue is looked
// up by that key.
bool DispatchQueue::isCurrent() const
{
    return internal::threadServes(m_core->isMain() ? internal::mainTarget() : m_core.get());
}

bool DispatchQueue::isMain() const
{
    return m_core->isMain();
}

ClockPtr DispatchQueue::clock() const
{
    return m_core->clock();
}

DispatchQueue DispatchQueue::main()
{
    // Allocated once and not freed, so the queue outlives the destruction of static objects at
    // exit.
    static auto *core = new std::shared_ptr<internal::QueueCore>(std::make_shared<internal::MainCore>());
    return DispatchQueue(*core);
}

DispatchQueue DispatchQueue::global(QualityOfService qos)
{
    static const auto *cores = [] {
        // The value of `qos` is the index, so this order must match that of the enumeration.
        const char *names[] = {"global.background", "global.utility", "global.default",
                               "global.user-initiated", "global.user-interactive"};
        auto *list = new std::array<std::shared_ptr<internal::QueueCore>, 5>;
        for (int i = 0; i < 5; ++i)
            (*list)[i] = std::make_shared<internal::ConcurrentCore>(QString::fromLatin1(names[i]), 0, ClockPtr(), true);
        return list;
    }();
    return DispatchQueue((*cores)[int(qos)]);
}

SerialQueue::SerialQueue(const QString &name, ClockPtr clock)
    : DispatchQueue(std::make_shared<internal::SerialCore>(name, std::move(clock)))
{
}

ConcurrentQueue::ConcurrentQueue(const QString &name, int maxConcurrent, ClockPtr clock)
    : DispatchQueue(std::make_shared<internal::ConcurrentCore>(name, maxConcurrent, std::move(clock)))
{
}

// ---------------------------------------------------------------------------------------------
// Waiting

BlockingScope::BlockingScope()
    : m_counted(WorkerPool::instance().beginBlocking())
{
}

BlockingScope::~BlockingScope()
{
    // Undone only if the constructor's call was counted, which keeps the pool's begin and end
    // calls paired.
    if (m_counted)
        WorkerPool::instance().endBlocking();
}

namespace internal {

// Counts the tasks outstanding and keeps the callbacks for the moment the count reaches 0; the
// mutex guards both.
struct GroupState
{
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    std::vector<std::pair<DispatchQueue, Task>> notifies;

    void leave()
    {
        std::vector<std::pair<DispatchQueue, Task>> ready;
        {
            std::lock_guard lock(mutex);
            if (count == 0) {
                qCWarning(lcDispatch) << "DispatchGroup::leave without a matching enter; ignored";
                return;
            }
            if (--count > 0)
                return;
            // Taking the list empties it, so each callback is queued once and the group can be
            // used again. The queues are called after the lock is gone, as that may take locks of
            // their own.
            ready.swap(notifies);
            cv.notify_all();
        }
        for (auto &[queue, fn] : ready)
            queue.async(std::move(fn));
    }
};

struct SemaphoreState
{
    std::mutex mutex;
    std::condition_variable cv;
    int value = 0;
};

} // namespace internal

DispatchGroup::DispatchGroup()
    : m_state(std::make_shared<internal::GroupState>())
{
}

void DispatchGroup::enter() const
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
}

void DispatchGroup::leave() const
{
    m_state->leave();
}

void DispatchGroup::async(const DispatchQueue &queue, Task fn) const
{
    // Must precede the hand-over: otherwise a wait right after this call could see a count of 0
    // and return before the task ran.
    enter();
    queue.async([state = m_state, fn = std::move(fn)] {
        // Leaves the group even if fn throws. Locals die in reverse order, so the frame ends first
        // and the leave follows; the captures of fn are destroyed only later, possibly after a
        // waiter has returned.
        struct Leave
        {
            internal::GroupState *state;
            ~Leave() { state->leave(); }
        } leave{state.get()};
        FrameScope frame(state.get());
        fn();
    });
}

bool DispatchGroup::wait(qint64 timeoutMs) const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count == 0)
            return true;
    }
    if (timeoutMs == 0)
        return false;
    WaitScope wait(m_state.get(), "DispatchGroup::wait", timeoutMs >= 0);
    if (wait.deadlocked())
        return false;
    std::unique_lock lock(m_state->mutex);
    // The count is tested again before sleeping, so a last leave between the two locks is not
    // missed.
    return waitUntil(lock, m_state->cv, timeoutMs, [&] { return m_state->count == 0; });
}

void DispatchGroup::notify(const DispatchQueue &queue, Task fn) const
{
    {
        std::lock_guard lock(m_state->mutex);
        // Tested and added under one lock, so the last leave cannot slip in between and strand the
        // callback.
        if (m_state->count > 0) {
            m_state->notifies.emplace_back(queue, std::move(fn));
            return;
        }
    }
    queue.async(std::move(fn));
}

int DispatchGroup::count() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->count;
}

DispatchSemaphore::DispatchSemaphore(int value)
    : m_state(std::make_shared<internal::SemaphoreState>())
{
    m_state->value = std::max(0, value);
}

void DispatchSemaphore::signal() const
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->value;
    // One signal lets one waiter through, so waking one is enough.
    m_state->cv.notify_one();
}

bool DispatchSemaphore::wait(qint64 timeoutMs) const
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->value == 0) {
        if (timeoutMs == 0)
            return false;
        // Unlocked so that signal can get in while the pool is told of the wait. The predicate
        // then looks at the value again, so a signal given in between is used at once.
        lock.unlock();
        BlockingScope blocking;
        lock.lock();
        if (!waitUntil(lock, m_state->cv, timeoutMs, [&] { return m_state->value > 0; }))
            return false;
    }
    --m_state->value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Operation queues

namespace {
thread_local Operation *t_currentOperation = nullptr;
}

namespace internal {

// An operation moves from m_pending to m_running to neither, under m_mutex. Where both locks are
// needed, m_mutex is taken before the operation's own mutex; new code must keep that order.
class OperationQueueCore final : public std::enable_shared_from_this<OperationQueueCore>
{
public:
    OperationQueueCore(int max, QString name) : m_max(max), m_name(std::move(name)) {}
    ~OperationQueueCore(); // only a suspended queue can go with operations still queued

    OperationPtr add(std::function<void(const Operation &)> fn);
    void startMore(); // caller holds m_mutex
    void run(const OperationPtr &op);
    bool cancelPending(Operation::State *state);

    std::mutex m_mutex;
    std::condition_variable m_idleCv;
    std::deque<OperationPtr> m_pending;
    std::vector<OperationPtr> m_running;
    int m_max;
    bool m_suspended = false;
    const QString m_name;
};

} // namespace internal

// The queue is held weakly, so keeping an operation does not keep its queue. The flags are atomic
// and can be read without a lock.
struct Operation::State
{
    enum Phase { Pending, Executing, Finished };

    std::weak_ptr<internal::OperationQueueCore> queue;
    std::function<void(const Operation &)> fn;
    std::atomic<bool> cancelled{false};
    std::atomic<int> phase{Pending};
    std::mutex mutex;
    std::condition_variable finishedCv;

    void finish()
    {
        // Changing the phase under the mutex keeps a waiter from missing the wake-up between its
        // test and its sleep.
        std::lock_guard lock(mutex);
        phase = Finished;
        finishedCv.notify_all();
    }
};

// A pending operation is taken out of the queue and finished at once. An executing one only gets
// the flag, which its function has to look at itself.
void Operation::cancel()
{
    m_state->cancelled = true;
    if (m_state->phase != State::Pending)
        return;
    if (auto queue = m_state->queue.lock())
        queue->cancelPending(m_state.get());
}

bool Operation::isCancelled() const
{
    return m_state->cancelled;
}

bool Operation::isExecuting() const
{
    return m_state->phase == State::Executing;
}

bool Operation::isFinished() const
{
    return m_state->phase == State::Finished;
}

bool Operation::waitUntilFinished(qint64 timeoutMs) const
{
    if (isFinished())
        return true;
    // Compares the shared state rather than the Operation's address, as the state is what
    // identifies the operation.
    if (t_currentOperation && t_currentOperation->m_state == m_state) {
        internal::reportMisuse("Operation::waitUntilFinished", QStringLiteral("an operation waits for itself"));
        return false;
    }
    if (timeoutMs == 0)
        return false;
    WaitScope wait(m_state.get(), "Operation::waitUntilFinished", timeoutMs >= 0);
    if (wait.deadlocked())
        return false;
    std::unique_lock lock(m_state->mutex);
    return waitUntil(lock, m_state->finishedCv, timeoutMs, [&] { return m_state->phase == State::Finished; });
}

Operation *Operation::current()
{
    return t_currentOperation;
}

namespace internal {

OperationQueueCore::~OperationQueueCore()
{
    for (const OperationPtr &op : m_pending) {
        op->state()->cancelled = true;
        op->state()->finish(); // wakes waitUntilFinished
    }
}

// The operation may already be executing, or even finished, when this returns.
OperationPtr OperationQueueCore::add(std::function<void(const Operation &)> fn)
{
    auto state = std::make_shared<Operation::State>();
    state->queue = weak_from_this();
    state->fn = std::move(fn);
    auto op = std::make_shared<Operation>(state);
    std::lock_guard lock(m_mutex);
    m_pending.push_back(op);
    startMore();
    return op;
}

void OperationQueueCore::startMore()
{
    // With a maximum of 3, one running and five pending, this starts two and leaves three.
    while (!m_suspended && !m_pending.empty() && (m_max <= 0 || int(m_running.size()) < m_max)) {
        OperationPtr op = std::move(m_pending.front());
        m_pending.pop_front();
        // Set when the operation goes to the pool, so isExecuting() can be true a little before
        // its function begins.
        op->state()->phase = Operation::State::Executing;
        m_running.push_back(op);
        WorkerPool::instance().submit([self = shared_from_this(), op] { self->run(op); });
    }
}

void OperationQueueCore::run(const OperationPtr &op)
{
    Operation::State &state = *op->state();
    {
        // The queue's frame lets a wait for the whole queue notice that it is called from one of
        // its own operations; the second frame marks this operation for waits on it alone.
        FrameScope queueFrame(this);
        FrameScope operationFrame(&state);
        Operation *outer = t_currentOperation;
        t_currentOperation = op.get();
        // An operation cancelled on its way to the pool skips its function but still passes
        // through everything below, so waiters wake and its slot is freed.
        if (!state.cancelled)
            runTask([&] { state.fn(*op); }, "an operation");
        t_currentOperation = outer;
    }
    // Releases the captures before the waiters wake, and without m_mutex held.
    state.fn = {};
    state.finish();
    std::lock_guard lock(m_mutex);
    m_running.erase(std::find(m_running.begin(), m_running.end(), op));
    startMore();
    if (m_running.empty() && m_pending.empty())
        m_idleCv.notify_all();
}

bool OperationQueueCore::cancelPending(Operation::State *state)
{
    OperationPtr removed;
    std::function<void(const Operation &)> fn; // destroyed after the lock is released
    {
        std::lock_guard lock(m_mutex);
        // Tested again under m_mutex, because startMore changes the phase under it and may have
        // come first.
        if (state->phase != Operation::State::Pending)
            return false;
        const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                     [&](const OperationPtr &op) { return op->state().get() == state; });
        if (it == m_pending.end())
            return false;
        removed = std::move(*it);
        m_pending.erase(it);
        fn = std::move(state->fn);
        state->finish();
        if (m_running.empty() && m_pending.empty())
            m_idleCv.notify_all();
    }
    return true;
}

} // namespace internal

OperationQueue::OperationQueue(int maxConcurrentOperationCount, const QString &name)
    : m_core(std::make_shared<internal::OperationQueueCore>(maxConcurrentOperationCount, name))
{
}

OperationPtr OperationQueue::addOperation(std::function<void(const Operation &)> fn)
{
    return m_core->add(std::move(fn));
}

// The function gets no Operation argument; it can reach its own through Operation::current().
OperationPtr OperationQueue::addOperation(Task fn)
{
    return m_core->add([fn = std::move(fn)](const Operation &) { fn(); });
}

void OperationQueue::cancelAllOperations()
{
    std::vector<OperationPtr> running;
    std::deque<OperationPtr> pending;
    {
        std::lock_guard lock(m_core->m_mutex);
        running = m_core->m_running;
        pending.swap(m_core->m_pending);
        for (const OperationPtr &op : pending) {
            op->state()->cancelled = true;
            op->state()->finish();
        }
        for (const OperationPtr &op : running)
            op->state()->cancelled = true;
        // The swap has emptied m_pending, so the queue is idle if nothing runs. Executing
        // operations stay in m_running until they end by themselves.
        if (m_core->m_running.empty())
            m_core->m_idleCv.notify_all();
    }
    for (const OperationPtr &op : pending)
        op->state()->fn = {}; // outside the lock: captured objects may do anything when destroyed
}

bool OperationQueue::waitUntilAllOperationsAreFinished(qint64 timeoutMs)
{
    // The calling operation is itself in m_running, so the queue could not become idle while it
    // waits here.
    if (internal::threadServes(m_core.get())) {
        internal::reportMisuse("OperationQueue::waitUntilAllOperationsAreFinished",
                               QStringLiteral("called from an operation of the same queue"));
        return false;
    }
    auto idle = [&] { return m_core->m_running.empty() && m_core->m_pending.empty(); };
    {
        std::lock_guard lock(m_core->m_mutex);
        if (idle())
            return true;
        // With nothing running, a suspended queue makes no progress, so an unlimited wait ends
        // only when another thread resumes the queue or cancels its operations.
        if (m_core->m_suspended && m_core->m_running.empty() && timeoutMs < 0)
            qCWarning(lcDispatch).noquote() << "Waiting for the suspended operation queue" << m_core->m_name;
    }
    if (timeoutMs == 0)
        return false;
    WaitScope wait(m_core.get(), "OperationQueue::waitUntilAllOperationsAreFinished", timeoutMs >= 0);
    if (wait.deadlocked())
        return false;
    std::unique_lock lock(m_core->m_mutex);
    return waitUntil(lock, m_core->m_idleCv, timeoutMs, idle);
}

void OperationQueue::setMaxConcurrentOperationCount(int n)
{
    std::lock_guard lock(m_core->m_mutex);
    // Lowering the maximum stops nothing: going from 4 to 2 with four running, the next one starts
    // when only one is left.
    m_core->m_max = n;
    m_core->startMore();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_core->m_mutex);
    return m_core->m_max <= 0 ? DefaultMaxConcurrentOperationCount : m_core->m_max;
}

void OperationQueue::setSuspended(bool suspended)
{
    std::lock_guard lock(m_core->m_mutex);
    m_core->m_suspended = suspended;
    // Does nothing while suspended and starts the waiting operations on resuming. Operations
    // already executing go on either way.
    m_core->startMore();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_core->m_mutex);
    return m_core->m_suspended;
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(m_core->m_mutex);
    return int(m_core->m_pending.size() + m_core->m_running.size());
}

QString OperationQueue::name() const
{
    return m_core->m_name;
}

} // namespace purgo::platform
