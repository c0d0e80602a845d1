/*
 * Provides wall time, monotonic time and one-shot timers in two forms: a real clock whose timers
 * fire on a background thread, and a hand-driven one whose timers fire inside advance() on the
 * caller's thread. Both keep timers as monotonic deadlines in a TimerTable under a mutex, and both
 * run a due callback with that mutex released, so a callback may schedule or cancel timers on the
 * same clock. The real clock is one process-wide object, and the default clock falls back to it
 * when none is set.
 */
#include "platform/Clock.h"

#include "platform/TimerTable.h"

#include <QtCore/QTimeZone>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include <pthread.h>

namespace purgo::platform {

namespace {

/// The real clock. Timers wait on one thread that sleeps until the earliest deadline.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    qint64 monotonicNow() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    TimerId scheduleTimer(qint64 delayMs, std::function<void()> fn) override
    {
        const qint64 deadline = monotonicNow() + std::max<qint64>(0, delayMs);
        std::lock_guard lock(m_mutex);
        const TimerId id = m_timers.add(deadline, std::move(fn));
        // The thread starts with the first timer, so a program that schedules none never has it.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        // Wakes the thread to look at the deadlines again: if it sleeps 5000 ms for an earlier
        // timer and this one is due in 100 ms, it must shorten its wait.
        m_cv.notify_one();
        return id;
    }

    void stop()
    {
        std::thread thread;
        std::vector<std::function<void()>> dropped;
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stopping = true;
            dropped = m_timers.takeAll();
            // The handle is moved out so that the join below happens without the lock. run() needs
            // the mutex to see m_stopping and leave, so joining while holding it would deadlock.
            thread = std::move(m_thread);
            m_cv.notify_all();
        }
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach(); // a timer's own callback stops the clock: the thread ends by itself
        } else {
            thread.join();
        }
        dropped.clear(); // what the callbacks held goes outside the lock
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }

    bool cancelTimer(TimerId id) override
    {
        std::lock_guard lock(m_mutex);
        return m_timers.cancel(id);
    }

    int timersDueWithin(qint64 ms) const
    {
        const qint64 by = monotonicNow() + ms;
        std::lock_guard lock(m_mutex);
        return m_timers.countDueBy(by);
    }

private:
    void run()
    {
        // Linux limits a thread name to 15 characters; a longer one is refused.
        pthread_setname_np(pthread_self(), "purgo-timers");
        std::unique_lock lock(m_mutex);
        // Every wake-up returns to this check and works out the wait anew, so spurious wake-ups,
        // cancelled timers and newly added earlier ones need no handling of their own.
        while (!m_stopping) {
            if (m_timers.empty()) {
                m_cv.wait(lock);
                continue;
            }
            // With a deadline of 1500 at time 1200 the thread waits 300 ms; a result of 0 or less
            // means the timer is due and fires now. Callbacks run one after another, so a slow one
            // delays those behind it.
            const qint64 wait = m_timers.firstDeadline() - monotonicNow();
            if (wait > 0) {
                m_cv.wait_for(lock, std::chrono::milliseconds(wait));
                continue;
            }
            std::function<void()> fn = m_timers.takeFirst();
            lock.unlock();
            fn();
            // Destroys what the callback captured before the lock is taken again, since a captured
            // object's destructor may call back into this clock and the mutex is not recursive.
            fn = {};
            lock.lock();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread; // runs while timers may be scheduled; joined by stop()
    bool m_stopping = false;
    internal::TimerTable m_timers;
};

// Never destroyed, because the timer thread may still use the clock at exit, and destroying a
// std::thread that is still joinable ends the program. The concrete type is returned for calls
// that are not part of Clock.
std::shared_ptr<SystemClock> &systemClock()
{
    static auto *clock = new std::shared_ptr<SystemClock>(std::make_shared<SystemClock>()); // leaked on purpose
    return *clock;
}

std::mutex g_defaultMutex;
ClockPtr *g_default = nullptr; // leaked on purpose: timers may fire while the process ends

} // namespace

ClockPtr Clock::system()
{
    return systemClock();
}

int internal::systemTimersDueWithin(qint64 ms)
{
    return systemClock()->timersDueWithin(ms);
}

void Clock::stopSystemTimers()
{
    systemClock()->stop();
}

ClockPtr Clock::defaultClock()
{
    {
        // The lock ends with this block, so system() is called without it. The pointer is copied
        // under the lock, which keeps the clock alive for the caller even if another thread
        // replaces the default.
        std::lock_guard lock(g_defaultMutex);
        if (g_default && *g_default)
            return *g_default;
    }
    return system();
}

void Clock::setDefaultClock(ClockPtr clock)
{
    std::lock_guard lock(g_defaultMutex);
    if (!g_default)
        g_default = new ClockPtr;
    *g_default = std::move(clock);
}

// ---------------------------------------------------------------------------------------------

ManualClock::ManualClock(const QDateTime &start)
    : m_wallAtZero(start.isValid() ? start.toUTC() : QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())),
      m_timers(std::make_unique<internal::TimerTable>())
{
}

// Defined here because the header only declares TimerTable, and the unique_ptr needs the complete
// type to delete it.
ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_wallAtZero.addMSecs(m_monotonic);
}

qint64 ManualClock::monotonicNow() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

Clock::TimerId ManualClock::scheduleTimer(qint64 delayMs, std::function<void()> fn)
{
    std::lock_guard lock(m_mutex);
    // A delay of 0 does not fire here: the timer waits for the next advance(), and advance(0) is
    // enough.
    const qint64 deadline = m_monotonic + std::max<qint64>(0, delayMs);
    return m_timers->add(deadline, std::move(fn));
}

bool ManualClock::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    return m_timers->cancel(id);
}

// The target is fixed at the start. With timers at 100 and 300, advance(250) fires the first at
// time 100 and ends at 250, leaving the second pending; a timer of 50 ms scheduled by the first
// callback is due at 150 and fires too.
void ManualClock::advance(qint64 ms)
{
    std::unique_lock lock(m_mutex);
    const qint64 target = m_monotonic + std::max<qint64>(0, ms);
    while (!m_timers->empty() && m_timers->firstDeadline() <= target) {
        // A callback may itself call advance() and move time past this deadline; the maximum keeps
        // monotonic time from going back, here and after the loop.
        m_monotonic = std::max(m_monotonic, m_timers->firstDeadline());
        std::function<void()> fn = m_timers->takeFirst();
        lock.unlock();
        fn();
        fn = {};
        lock.lock();
    }
    m_monotonic = std::max(m_monotonic, target);
}

void ManualClock::setNow(const QDateTime &now)
{
    std::lock_guard lock(m_mutex);
    // Stores the wall time that belongs to monotonic zero: setting 12:00:00 at monotonic 5000
    // stores 11:59:55, so now() reads 12:00:00 and moves on from there.
    m_wallAtZero = now.toUTC().addMSecs(-m_monotonic);
}

int ManualClock::pendingTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers->size();
}

void ManualClock::cancelAllTimers()
{
    // Declared outside the inner block so that it outlives the lock guard.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_timers->takeAll();
    }
    // Freed outside the lock: what a callback releases may itself cancel a timer of this clock.
}

} // namespace purgo::platform
