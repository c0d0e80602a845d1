#pragma once

#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <functional>
#include <memory>

namespace purgo {

/// A repeating timer on its own background serial queue ("com.quillory.TQTimer").
///
/// `start` fires the action at once and then every `interval` seconds (deadlines measured from
/// the start, so slow actions do not make it drift); `stop` ends the firings. Both may be called
/// from any thread and repeated; starting a running timer or stopping a stopped one changes
/// nothing. The action runs on the timer's queue, never on the main thread. Destroying the timer
/// stops it; a firing that was already handed to the queue then calls nothing.
///
///     TQTimer poll(1.0, [] { checkAccess(); });
///     poll.start();
class TQTimer final
{
public:
    /// `clock` drives the firings; null means the platform's default clock.
    TQTimer(double interval, std::function<void()> action, platform::ClockPtr clock = {});
    ~TQTimer();
    TQTimer(const TQTimer &) = delete;
    TQTimer &operator=(const TQTimer &) = delete;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] double interval() const { return m_interval; }
    /// The queue the action runs on.
    [[nodiscard]] platform::DispatchQueue timerQueue() const;

private:
    struct State;
    static void fire(const std::weak_ptr<State> &weakState, quint64 generation, qint64 firing);

    const double m_interval;
    std::shared_ptr<State> m_state;
};

} // namespace purgo
