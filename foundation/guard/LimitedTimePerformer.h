#pragma once

#include "foundation/guard/internal/PerformerPool.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace purgo {

class TQLoger;
class LimitedTimePerformer;

/// The worker's side of a series of time-limited calls (`LimitedTimePerformer::performCallsWithMaxTime`).
///
/// Each system call, or other call that may hang, goes through `call`. What a call touches must
/// belong to the worker's run of the series (its locals): a call that is given up goes on with
/// them after the caller has left. Between calls the series may change what it shares with the
/// caller; after a call was given up (`givenUp()`), it must return at once without touching it.
/// After a call that was not made because the series moves to a worker (`callDeferred()`), it
/// must return at once too, leaving what it shares so that its next run makes that call first.
class LimitedCalls final
{
public:
    /// Runs `f` as one call of the series: its value, or nothing when the stuck limit refused
    /// the call (logged as a refused calculation is), when it threw, or when the caller gave it
    /// up meanwhile (then `givenUp()` is true).
    template<typename F>
    [[nodiscard]] std::optional<std::invoke_result_t<F &>> call(F &&f);

    /// True once a call ran past its limit and the caller went on without it.
    [[nodiscard]] bool givenUp() const { return m_givenUp; }
    /// True once a call was not made because the series, which the stuck limit had kept on the
    /// calling thread, can go on on a worker again (only there are calls made).
    [[nodiscard]] bool callDeferred() const { return m_deferred; }

private:
    friend class LimitedTimePerformer;
    LimitedCalls(const LimitedTimePerformer *performer, const QString *identifier, internal::LimitedSeriesState *state)
        : m_performer(performer)
        , m_identifier(identifier)
        , m_state(state)
    {
    }
    void reportRefused() const;
    void reportFailed() const;

    // Both are the caller's: used only while the caller waits for the series.
    const LimitedTimePerformer *m_performer;
    const QString *m_identifier;
    internal::LimitedSeriesState *m_state; // null: the pool refused the series, every call is refused
    bool m_givenUp = false;
    bool m_deferred = false;
};

/// Waits a bounded time for a value computed on a worker of its own.
///
/// The calculation runs on a pool worker; the caller waits at most `maxTime` seconds. A value
/// that is there in time is returned; otherwise the caller gets nothing and goes on while the
/// calculation finishes on its worker whenever it does (nothing is cancelled). A named overrun
/// ("LimitedTimePerformer::" + identifier) goes to the log category and to the performer's own
/// log file.
///
/// A calculation that never returns keeps its worker. At most a fixed number of such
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

    /// Runs `series` on one pool worker and
    /// blocks until it returns; every call it makes through `LimitedCalls::call` gets at most
    /// `maxTimePerCall` seconds, as if each were its own `calculateWithMaxTime`, without handing
    /// each call to another thread. A call that overruns is given up: it gives nothing, goes on on
    /// its worker (counted as stuck until it returns) and is logged under `identifier` as an
    /// overrun is; `series` is then run again on another worker to go on from what it shares
    /// with the caller. When the stuck limit refuses a worker, `series` runs on the calling
    /// thread with every call refused, until the limit admits calls again: the call then is
    /// deferred and the series run again on a worker. What the series throws reaches the caller.
    /// Measured on the system's monotonic clock.
    ///
    ///     performer.performCallsWithMaxTime(1.0, QString(), [&](LimitedCalls &calls) {
    ///         while (!folders.empty()) { ... calls.call([&] { return ::open(...); }) ...; if (calls.givenUp()) return; }
    ///     });
    void performCallsWithMaxTime(double maxTimePerCall, const QString &identifier,
                                 std::function<void(LimitedCalls &)> series);

    [[nodiscard]] const std::shared_ptr<TQLoger> &logger() const { return m_logger; }

    /// The log file name for a performer created at `created`: "LimitedTimePerformer_" + the
    /// standard date description + ".log"; a second performer of this process created in the
    /// same second gets " 2" (then " 3", …) before ".log" so that the two never share a file.
    [[nodiscard]] static QString logFileName(const QDateTime &created);

private:
    friend class LimitedCalls;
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

template<typename F>
std::optional<std::invoke_result_t<F &>> LimitedCalls::call(F &&f)
{
    if (m_givenUp || m_deferred)
        return std::nullopt;
    const bool admitted = internal::PerformerPool::instance().admits();
    if (!m_state && admitted)
        m_deferred = true; // made on the worker the series now gets
    if (!m_state || !admitted) {
        if (!m_deferred)
            reportRefused();
        return std::nullopt;
    }
    std::optional<std::invoke_result_t<F &>> value;
    m_state->beginCall();
    try {
        value.emplace(f());
    } catch (...) {
        // A call that fails has no value, as an overrun.
    }
    if (!m_state->endCall()) {
        m_givenUp = true;
        return std::nullopt;
    }
    if (!value)
        reportFailed();
    return value;
}

} // namespace purgo
