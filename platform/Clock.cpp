#include "platform/Clock.h"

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
        if (!m_threadStarted) {
            m_threadStarted = true;
            std::thread([this] { run(); }).detach();
        }
        m_cv.notify_one();
        return id;
    }

    bool cancelTimer(TimerId id) override
    {
        std::lock_guard lock(m_mutex);
        return m_timers.cancel(id);
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "purgo-timers");
        std::unique_lock lock(m_mutex);
        while (true) {
            if (m_timers.empty()) {
                m_cv.wait(lock);
                continue;
            }
            const qint64 wait = m_timers.firstDeadline() - monotonicNow();
            if (wait > 0) {
                m_cv.wait_for(lock, std::chrono::milliseconds(wait));
                continue;
            }
            std::function<void()> fn = m_timers.takeFirst();
            lock.unlock();
            fn();
            fn = {};
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_threadStarted = false;
    internal::TimerTable m_timers;
};

std::mutex g_defaultMutex;
ClockPtr *g_default = nullptr; // leaked on purpose: timers may fire while the process ends

} // namespace

ClockPtr Clock::system()
{
    static ClockPtr *clock = new ClockPtr(std::make_shared<SystemClock>());
    return *clock;
}

ClockPtr Clock::defaultClock()
{
    {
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
    : m_wallAtZero(start.isValid() ? start.toUTC() : QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()))
{
}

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
    const qint64 deadline = m_monotonic + std::max<qint64>(0, delayMs);
    return m_timers.add(deadline, std::move(fn));
}

bool ManualClock::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    return m_timers.cancel(id);
}

void ManualClock::advance(qint64 ms)
{
    std::unique_lock lock(m_mutex);
    const qint64 target = m_monotonic + std::max<qint64>(0, ms);
    while (!m_timers.empty() && m_timers.firstDeadline() <= target) {
        m_monotonic = std::max(m_monotonic, m_timers.firstDeadline());
        std::function<void()> fn = m_timers.takeFirst();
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
    m_wallAtZero = now.toUTC().addMSecs(-m_monotonic);
}

int ManualClock::pendingTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}

void ManualClock::cancelAllTimers()
{
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_timers.takeAll();
    }
    // Freed outside the lock: what a callback releases may itself cancel a timer of this clock.
}

} // namespace purgo::platform
