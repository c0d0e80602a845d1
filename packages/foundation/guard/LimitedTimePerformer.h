#pragma once

#include "packages/foundation/guard/internal/PerformerPool.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class TQLoger;

/// Waits a bounded time for a value computed on a worker of its own.
///
/// The calculation runs on a pool worker; the caller waits at most `maxTime` seconds. A value
/// that is there in time is returned; otherwise the caller gets nothing and goes on while the
/// calculation finishes on its worker whenever it does (nothing is cancelled). A named overrun
/// ("LimitedTimePerformer::" + identifier) goes to the log category and to the performer's own
/// log file.
///
/// A calculation that never returns keeps its worker. At most `PerformerPool::stuckLimit()` such
/// workers exist in the process; beyond that new calculations are not started and give no value
/// at once (logged), so hung file systems cannot pile up threads without bound.
///
///     LimitedTimePerformer performer;
///     const auto size = performer.calculateWithMaxTime<qint64>(30.0, "size " + path, [&] { return sizeOf(path); });
///
/// Thread-safe: any thread may call, many calls may run at once.
class LimitedTimePerformer final
{
public:
    /// Logs to "LimitedTimePerformer_<creation date>.log" in the program's diagnostic-log folder.
    LimitedTimePerformer();
    /// Logs to the given logger (tests and tools); null logs only to the log category. With a
    /// clock, time limits are measured on it (a test's ManualClock); null: the system's.
    explicit LimitedTimePerformer(std::shared_ptr<TQLoger> logger, platform::ClockPtr clock = nullptr);
    ~LimitedTimePerformer();
    LimitedTimePerformer(const LimitedTimePerformer &) = delete;
    LimitedTimePerformer &operator=(const LimitedTimePerformer &) = delete;

    /// `calculateWithMaxTime:identifier:block:`. An empty identifier names nothing: an overrun
    /// is then not logged. A maximum time of zero, below zero or NaN does not wait.
    /// `wasStarted`, when given, tells whether the calculation was started at all: false when
    /// the stuck limit refused it, so that callers do not take a refusal for an overrun of the
    /// calculation itself.
    template<typename T>
    [[nodiscard]] std::optional<T> calculateWithMaxTime(double maxTime, const QString &identifier,
                                                        std::function<T()> block, bool *wasStarted = nullptr);

    /// The fixed forms for text, boolean and integer results.
    [[nodiscard]] std::optional<QString> calculateStringWithMaxTime(double maxTime, const QString &identifier,
                                                                    std::function<QString()> block);
    [[nodiscard]] std::optional<bool> calculateBoolWithMaxTime(double maxTime, const QString &identifier,
                                                               std::function<bool()> block);
    [[nodiscard]] std::optional<qint64> calculateIntWithMaxTime(double maxTime, const QString &identifier,
                                                                std::function<qint64()> block);

    [[nodiscard]] const std::shared_ptr<TQLoger> &logger() const { return m_logger; }

    /// The log file name for a performer created at `created`: "LimitedTimePerformer_" + the
    /// standard date description + ".log"; a second performer of this process created in the
    /// same second gets " 2" (then " 3", …) before ".log" so that the two never share a file.
    [[nodiscard]] static QString logFileName(const QDateTime &created);

private:
    void reportMissingValue(const QString &identifier, bool started) const;

    std::shared_ptr<TQLoger> m_logger;
    platform::ClockPtr m_clock;
};

template<typename T>
std::optional<T> LimitedTimePerformer::calculateWithMaxTime(double maxTime, const QString &identifier,
                                                            std::function<T()> block, bool *wasStarted)
{
    struct State final : internal::LimitedCallState
    {
        std::optional<T> slot;
    };
    auto state = std::make_shared<State>();
    const bool started = internal::PerformerPool::instance().start([state, block = std::move(block)] {
        std::optional<T> value;
        try {
            value.emplace(block());
        } catch (...) {
            // A calculation that fails has no value; the caller reads it as an overrun.
        }
        state->finish([&] { state->slot = std::move(value); });
    });
    if (wasStarted)
        *wasStarted = started;
    std::optional<T> result;
    if (started)
        state->waitAndTake(maxTime, [&] { result = state->slot; }, m_clock);
    if (!result)
        reportMissingValue(identifier, started);
    return result;
}

} // namespace purgo
