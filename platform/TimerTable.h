#pragma once

#include <QtCore/QtGlobal>

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace purgo::platform::internal {

/// The pending one-shot timers of a clock, earliest deadline first; ids are the clock's timer
/// ids, counted from 1. Not thread-safe: the owning clock's mutex guards it.
/// How many timers of the real clock fall due within `ms` milliseconds from now.
[[nodiscard]] int systemTimersDueWithin(qint64 ms);

class TimerTable final
{
public:
    /// Adds a timer due at `deadline` (monotonic milliseconds); its id.
    quint64 add(qint64 deadline, std::function<void()> fn);
    /// Drops a pending timer; false when `id` is not pending.
    bool cancel(quint64 id);

    [[nodiscard]] bool empty() const { return m_timers.empty(); }
    [[nodiscard]] int size() const { return int(m_timers.size()); }
    /// How many timers are due at `deadline` or before.
    [[nodiscard]] int countDueBy(qint64 deadline) const;
    /// The earliest deadline; the table must not be empty.
    [[nodiscard]] qint64 firstDeadline() const { return m_timers.begin()->first.first; }
    /// Removes the earliest timer and hands back its callback; the table must not be empty.
    [[nodiscard]] std::function<void()> takeFirst();
    /// Removes every timer and hands back their callbacks (ids are not reused afterwards).
    [[nodiscard]] std::vector<std::function<void()>> takeAll();

private:
    quint64 m_nextId = 1;
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_timers; // (deadline, id) → callback
    std::unordered_map<quint64, qint64> m_deadlines;
};

} // namespace purgo::platform::internal
