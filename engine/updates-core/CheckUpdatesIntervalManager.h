#pragma once

#include "platform/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>

namespace purgo {

/// Decides whether an application's update is read again: each bundle path at most once per
/// interval. Thread-safe.
class UpdatesIntervalManager
{
public:
    virtual ~UpdatesIntervalManager() = default;
    /// True when the path has no recorded check, or more than the interval has passed since it.
    [[nodiscard]] virtual bool shouldCheckUpdates(const QString &path) = 0;
    /// Records a check of the path now, replacing an earlier one.
    virtual void updateLastCheckDate(const QString &path) = 0;
};

/// The times live in memory only, so every start of the program finds every application due.
/// Time is the clock's monotonic time, so setting the system clock back delays no check.
class CheckUpdatesIntervalManager final : public UpdatesIntervalManager
{
public:
    /// `interval` in seconds (discovery uses 120); a null clock is the default clock.
    explicit CheckUpdatesIntervalManager(double interval, platform::ClockPtr clock = {});

    [[nodiscard]] bool shouldCheckUpdates(const QString &path) override;
    void updateLastCheckDate(const QString &path) override;
    [[nodiscard]] double interval() const { return m_interval; }

private:
    const double m_interval;
    const platform::ClockPtr m_clock;
    std::mutex m_lock;
    QHash<QString, qint64> m_dates; // path → monotonic milliseconds of the last check
};

} // namespace purgo
