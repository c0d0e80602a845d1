/*
 * Holds back repeated checks of one path by comparing the clock with the path's last recorded time
 * under one lock. Asking records nothing, so a path stays due until updateLastCheckDate is called
 * for it.
 */
#include "platform/Clock.h"
#include "engine/updates-core/CheckUpdatesIntervalManager.h"

namespace purgo {

CheckUpdatesIntervalManager::CheckUpdatesIntervalManager(double interval, platform::ClockPtr clock)
    : m_interval(interval)
    , m_clock(clock ? std::move(clock) : platform::Clock::defaultClock())
{
}

bool CheckUpdatesIntervalManager::shouldCheckUpdates(const QString &path)
{
    std::lock_guard guard(m_lock);
    const auto found = m_dates.constFind(path);
    if (found == m_dates.constEnd())
        return true;
    // Milliseconds become seconds, the unit of the interval. The comparison is strict: with an
    // interval of 120, a check 120.0 s old is not yet due, one 120.001 s old is.
    const double elapsed = double(m_clock->monotonicNow() - found.value()) / 1000.0;
    return m_interval < elapsed;
}

void CheckUpdatesIntervalManager::updateLastCheckDate(const QString &path)
{
    std::lock_guard guard(m_lock);
    m_dates.insert(path, m_clock->monotonicNow());
}

} // namespace purgo
