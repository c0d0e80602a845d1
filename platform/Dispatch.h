#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

/// Queues and synchronisation for the whole program.
///
/// - "The main queue" is the Qt GUI thread: `onMain(fn)`, `syncOnMain(fn)`, `DispatchQueue::main()`.
/// - `SerialQueue(name)`: tasks run one after another in order; `ConcurrentQueue(name)` and
///   `DispatchQueue::global()`: tasks run side by side.
/// - `OperationQueue`: operations with cancellation and an exact concurrency limit.
/// - `DispatchGroup`, `DispatchSemaphore`: waiting, also with a time limit.
///
/// All queues share one pool of threads. The pool runs about as many tasks at once as there are
/// cores, and grows (up to a logged cap) while tasks wait: every wait in this header tells the pool
/// so, and code that blocks otherwise (a network transfer, `QProcess::waitForFinished`, a lock held
/// long by another task) wraps the wait in a `BlockingScope`. When queued work has waited a
/// quarter of a second with no thread free, the pool adds one as well, so an unmarked wait only
/// slows things down.
///
/// Queue objects are handles: copies refer to the same queue, and queued work keeps the queue
/// alive, so a queue may be a local variable that goes out of scope before its tasks ran.
/// Everything here is thread-safe.
namespace purgo::platform {

class Clock;
using ClockPtr = std::shared_ptr<Clock>;

using Task = std::function<void()>;

namespace internal {
class QueueCore;
struct DelayedState;
struct GroupState;
struct SemaphoreState;
class OperationQueueCore;
} // namespace internal

// ---------------------------------------------------------------------------------------------
// The main thread

/// True on the Qt GUI thread (the thread of the QCoreApplication). False when there is no
/// application object.
[[nodiscard]] bool isMainThread();

/// Runs `fn` later on the main thread, from its event loop. Dropped with a logged error when there
/// is no application object.
void onMain(Task fn);

/// Runs `fn` on the main thread and returns when it ran: inline when called on the main thread,
/// otherwise waits for the main thread's event loop to run it. When the main thread is itself
/// waiting on the caller (it waits in `sync` for the queue whose task calls this, on a group the
/// task belongs to, or for an operation queue that runs the task) this is a programming fault: it
/// logs an error, asserts in debug builds and returns false without running `fn` instead of
/// deadlocking. Waits with a time limit end by themselves and are not counted. Returns true when
/// `fn` ran.
bool syncOnMain(Task fn);

/// Waits, serving the main thread's events meanwhile, until no task is queued or running on the
/// pool, at most `timeoutMs`. Call on the main thread at the end of the program, before the
/// process-wide objects go, so that no pool thread still works with them. True when the pool
/// fell idle; tasks scheduled for later (`asyncAfter`) are not waited for.
bool waitUntilQueuesAreIdle(qint64 timeoutMs);

/// Ends the queues' machinery at the end of the program, on the main thread, before `main`
/// returns and the process-wide objects go: waits (serving the main thread's events) until the
/// queued work is done, drops the timers of tasks scheduled for later (`asyncAfter` on the real
/// clock; they never run), then ends and joins every thread of the pool and the timer thread, at
/// most `timeoutMs` in all. True when every thread was joined; false when some work did not end
/// in time (logged): the caller should then end the process without running the destructors
/// that work might still use (`_exit`). Work queued afterwards starts the machinery anew.
[[nodiscard]] bool stopQueues(qint64 timeoutMs);

// ---------------------------------------------------------------------------------------------
// Delayed tasks

/// A task scheduled by `asyncAfter`. Dropping the handle does not cancel the task.
class DelayedTask final
{
public:
    DelayedTask() = default; // refers to nothing

    /// Cancels the task if it has not started yet; afterwards it never starts. Safe from any
    /// thread, also more than once and after the task ran.
    void cancel();
    /// True when cancel() came before the task started.
    [[nodiscard]] bool isCancelled() const;
    /// True once the task has started (or finished).
    [[nodiscard]] bool hasStarted() const;
    [[nodiscard]] bool isValid() const { return m_state != nullptr; }

    /// Made by asyncAfter.
    explicit DelayedTask(std::shared_ptr<internal::DelayedState> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<internal::DelayedState> m_state;
};

// ---------------------------------------------------------------------------------------------
// Queues

/// How urgent global work is. Only chooses which global queue runs it.
enum class QualityOfService { Background, Utility, Default, UserInitiated, UserInteractive };

/// A queue that runs tasks: the main queue, a serial queue or a concurrent queue. A handle; copies
/// refer to the same queue and compare equal.
class DispatchQueue
{
public:
    /// Runs `fn` on the queue later.
    void async(Task fn) const;
    /// Runs `fn` on the queue and returns when it ran. A serial queue runs it on the calling
    /// thread once the tasks queued before it are done (inline at once when called from a task of
    /// this very queue, where waiting would deadlock; that is logged). A concurrent queue runs it
    /// inline. The main queue behaves as `syncOnMain`. Returns false only when `fn` could not run
    /// without a deadlock (see syncOnMain).
    bool sync(Task fn) const;
    /// Runs `fn` on the queue after `delayMs` milliseconds of the queue's clock. On the main queue
    /// with the real clock a QTimer of the main thread does the waiting.
    DelayedTask asyncAfter(qint64 delayMs, Task fn) const;

    /// The label given at creation; "main" for the main queue, "global.default" and so on for
    /// the global queues.
    [[nodiscard]] QString name() const;
    /// True while the calling thread runs a task of this queue (also a nested `sync` task).
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] bool isMain() const;
    /// The clock used by asyncAfter.
    [[nodiscard]] ClockPtr clock() const;

    /// The main thread as a queue.
    [[nodiscard]] static DispatchQueue main();
    /// The process-wide concurrent queue of a quality of service, for one-off background work.
    [[nodiscard]] static DispatchQueue global(QualityOfService qos = QualityOfService::Default);

    friend bool operator==(const DispatchQueue &a, const DispatchQueue &b) { return a.m_core == b.m_core; }

protected:
    explicit DispatchQueue(std::shared_ptr<internal::QueueCore> core) : m_core(std::move(core)) {}

private:
    std::shared_ptr<internal::QueueCore> m_core;
};

/// Tasks run one at a time, in the order they were queued, on pool threads.
///
///     SerialQueue queue(QStringLiteral("LogQueue"));
///     queue.async([=] { append(line); });
class SerialQueue final : public DispatchQueue
{
public:
    /// `clock` drives asyncAfter; null means Clock::defaultClock() at the time of each call.
    explicit SerialQueue(const QString &name, ClockPtr clock = {});
};

/// Tasks run side by side, at most `maxConcurrent` at once (0: no limit of its own).
class ConcurrentQueue final : public DispatchQueue
{
public:
    explicit ConcurrentQueue(const QString &name, int maxConcurrent = 0, ClockPtr clock = {});
};

// ---------------------------------------------------------------------------------------------
// Waiting

/// Marks the current thread as waiting for something outside the queues (a network reply, a
/// process, a lock), so that the pool may start another thread meanwhile. Nestable; harmless on
/// threads that are not pool threads.
///
///     { BlockingScope waiting; reply = client.get(url); }
class BlockingScope final
{
public:
    BlockingScope();
    ~BlockingScope();
    BlockingScope(const BlockingScope &) = delete;
    BlockingScope &operator=(const BlockingScope &) = delete;

private:
    bool m_counted = false;
};

/// Tracks a set of tasks. A handle; copies refer to the same group.
class DispatchGroup final
{
public:
    DispatchGroup();

    /// One more task is running; balance with leave().
    void enter() const;
    /// A task entered with enter() has finished. An unbalanced leave is logged and ignored.
    void leave() const;
    /// Runs `fn` on `queue` as a member of the group.
    void async(const DispatchQueue &queue, Task fn) const;
    /// Waits until the group is empty; `timeoutMs` < 0 waits without limit. True when empty,
    /// false on time-out (or when waiting without limit on the main thread for a group whose task
    /// waits on the main thread; see syncOnMain).
    bool wait(qint64 timeoutMs = -1) const;
    /// Runs `fn` on `queue` once the group is empty (at once when it is empty now). Each notify
    /// fires once.
    void notify(const DispatchQueue &queue, Task fn) const;
    /// Members currently in the group.
    [[nodiscard]] int count() const;

private:
    std::shared_ptr<internal::GroupState> m_state;
};

/// A counting semaphore. A handle; copies refer to the same semaphore.
class DispatchSemaphore final
{
public:
    explicit DispatchSemaphore(int value = 0);

    /// Adds one to the count and wakes one waiter.
    void signal() const;
    /// Takes one from the count, waiting while it is 0; `timeoutMs` < 0 waits without limit.
    /// True when taken, false on time-out.
    bool wait(qint64 timeoutMs = -1) const;

private:
    std::shared_ptr<internal::SemaphoreState> m_state;
};

// ---------------------------------------------------------------------------------------------
// Operation queues

class Operation;
using OperationPtr = std::shared_ptr<Operation>;

/// One operation of an OperationQueue. The queue holds it until it finished; callers may keep a
/// std::weak_ptr or the OperationPtr.
class Operation final
{
public:
    /// Asks the operation to stop: one that has not started never runs (it counts as finished at
    /// once); a running one sees isCancelled() and is expected to return early.
    void cancel();
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] bool isExecuting() const;
    /// True once it ran to its end or was cancelled before it started.
    [[nodiscard]] bool isFinished() const;
    /// Waits until finished; `timeoutMs` < 0 waits without limit. True when finished; false on
    /// time-out or when the wait would deadlock (see syncOnMain; logged).
    bool waitUntilFinished(qint64 timeoutMs = -1) const;

    /// The operation running on the calling thread, or null.
    [[nodiscard]] static Operation *current();

    struct State; // made and used by OperationQueue
    explicit Operation(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    [[nodiscard]] const std::shared_ptr<State> &state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

/// Runs operations on the shared pool, at most `maxConcurrentOperationCount` at once, in the
/// order they were added. The limit holds exactly.
///
///     OperationQueue queue(4);
///     auto op = queue.addOperation([](const Operation &self) {
///         for (const auto &item : items) { if (self.isCancelled()) return; work(item); }
///     });
///     ...
///     queue.cancelAllOperations();
///     queue.waitUntilAllOperationsAreFinished();
///
/// Destroying the queue object neither cancels nor waits: added operations still run (unless
/// the queue was suspended: its queued operations are then cancelled).
class OperationQueue final
{
public:
    /// No limit of the queue's own.
    static constexpr int DefaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(int maxConcurrentOperationCount = DefaultMaxConcurrentOperationCount,
                            const QString &name = {});
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    /// Adds an operation; `fn` may check its argument's isCancelled().
    OperationPtr addOperation(std::function<void(const Operation &)> fn);
    /// Adds an operation that does not look at its cancellation (Operation::current() can).
    OperationPtr addOperation(Task fn);

    /// Cancels every operation added so far (see Operation::cancel).
    void cancelAllOperations();
    /// Waits until no operation is queued or running; `timeoutMs` < 0 waits without limit. True
    /// when all finished, false on time-out or when the wait would deadlock (called from one of
    /// this queue's own operations, or without limit on the main thread while an operation waits
    /// on the main thread; logged).
    bool waitUntilAllOperationsAreFinished(qint64 timeoutMs = -1);

    /// n > 0 limits, n <= 0 (DefaultMaxConcurrentOperationCount) lifts the queue's own limit.
    void setMaxConcurrentOperationCount(int n);
    [[nodiscard]] int maxConcurrentOperationCount() const;
    /// While suspended, no operation starts; running ones go on.
    void setSuspended(bool suspended);
    [[nodiscard]] bool isSuspended() const;
    /// Operations queued or running (cancelled ones that have not started are gone at once).
    [[nodiscard]] int operationCount() const;
    [[nodiscard]] QString name() const;

private:
    std::shared_ptr<internal::OperationQueueCore> m_core;
};

} // namespace purgo::platform
