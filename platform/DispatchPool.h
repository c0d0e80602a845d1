#pragma once

// Machinery behind platform/Dispatch.h: the shared thread pool, the record of what each thread
// runs on behalf of, and deadlock detection for blocking waits. Not for use outside platform/.

#include "platform/Clock.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo::platform::internal {

Q_DECLARE_LOGGING_CATEGORY(lcDispatch)

/// The pool every queue runs on. Starts threads on demand: about one per core for running work,
/// more while threads wait (BlockingScope, WaitScope) or when queued work makes no progress, up
/// to a cap. Idle threads end after a while.
class WorkerPool final
{
public:
    static WorkerPool &instance();

    /// Runs `job` on a pool thread. Jobs start in the order they were submitted.
    void submit(std::function<void()> job);
    /// The current thread starts or stops waiting; counted only on pool threads.
    bool beginBlocking();
    void endBlocking();

    struct Stats
    {
        int threads = 0;
        int idle = 0;
        int blocked = 0;
        int pending = 0;
        int peakThreads = 0;
        int cap = 0;
    };
    [[nodiscard]] Stats stats() const;

    /// Lets the queued and running jobs finish, then ends every thread of the pool and joins it,
    /// waiting at most `timeoutMs` in all. Jobs submitted meanwhile still run; one submitted
    /// later starts the pool anew. True when every thread was joined; false when a job was still
    /// running at the deadline (its thread is left running).
    bool stop(qint64 timeoutMs);

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    struct Impl;

private:
    WorkerPool();
    Impl *d; // never freed: the pool lives until the process ends
};

/// Records, for the current thread, that it runs work on behalf of `target` (a queue, a group,
/// an operation queue, an observer) until the scope ends. Nestable.
class FrameScope final
{
public:
    explicit FrameScope(const void *target);
    ~FrameScope();
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

    struct Frame
    {
        const void *target;
        const Frame *outer;
    };

private:
    Frame m_frame;
};

/// True when the current thread runs work on behalf of `target` (the main thread always serves
/// the main queue).
[[nodiscard]] bool threadServes(const void *target);

/// The identity of the main queue.
[[nodiscard]] const void *mainTarget();

/// Registers the current thread as about to block until `target` makes progress, and marks it
/// blocking for the pool. When the wait would close a cycle (a thread serving `target` waits,
/// directly or through other waits, for something the current thread serves) the error is logged,
/// debug builds assert, and deadlocked() is true: the caller must not block then.
class WaitScope final
{
public:
    /// A timed wait (`timed` true) ends by itself, so it never closes a cycle: it is neither
    /// checked nor registered, only counted as blocking for the pool.
    WaitScope(const void *target, const char *what, bool timed = false);
    ~WaitScope();
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

    [[nodiscard]] bool deadlocked() const { return m_deadlocked; }

    struct Entry
    {
        const FrameScope::Frame *frames; // stable while the waiter is registered: it is blocked
        bool isMain;
        const void *target;
    };

private:
    Entry m_entry;
    bool m_deadlocked = false;
    bool m_registered = false;
    bool m_blocking = false;
};

/// True while the main thread is blocked in one of the waits above. For tests.
[[nodiscard]] bool mainThreadIsWaiting();
/// How many threads are blocked waiting on `target` now. For tests.
[[nodiscard]] int threadsWaitingOn(const void *target);

/// Whether a detected deadlock asserts in debug builds (default true). Tests that provoke one
/// switch it off.
void setFatalDeadlockAsserts(bool fatal);

/// Logs a programming fault of queue use and asserts in debug builds (unless switched off).
void reportMisuse(const char *what, const QString &detail);

/// Runs a task, logging an exception that escapes it.
void runTask(const std::function<void()> &fn, const char *where);

/// The shared part of a DispatchQueue handle.
class QueueCore : public std::enable_shared_from_this<QueueCore>
{
public:
    QueueCore(QString name, ClockPtr clock) : m_name(std::move(name)), m_clock(std::move(clock)) {}
    virtual ~QueueCore() = default;

    virtual void async(std::function<void()> fn) = 0;
    virtual bool sync(const std::function<void()> &fn) = 0;
    [[nodiscard]] virtual bool isMain() const { return false; }

    [[nodiscard]] const QString &name() const { return m_name; }
    /// The queue's own clock, or the default clock.
    [[nodiscard]] ClockPtr clock() const { return m_clock ? m_clock : Clock::defaultClock(); }

private:
    QString m_name;
    ClockPtr m_clock;
};

} // namespace purgo::platform::internal
