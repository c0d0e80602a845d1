#pragma once

#include <memory>

namespace purgo::platform {

/// The source of media time (seconds on a monotonic clock) for the layer tree. Tests replace
/// it with a `ManualMediaClock` so that they can ask for the frame at a given time.
class MediaClock
{
public:
    virtual ~MediaClock() = default;
    [[nodiscard]] virtual double now() const = 0;
};

/// A clock that only moves when told to.
class ManualMediaClock final : public MediaClock
{
public:
    explicit ManualMediaClock(double start = 0.0) : m_now(start) {}
    [[nodiscard]] double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
};

/// The current media time of the process, from the installed clock (a monotonic clock
/// started with the process unless replaced).
[[nodiscard]] double currentMediaTime();
/// Installs `clock` as the process-wide clock; null goes back to the monotonic clock.
/// Used from the GUI thread only.
void setMediaClock(std::shared_ptr<MediaClock> clock);

/// A cubic Bézier easing curve from (0, 0) to (1, 1) with two control points, mapping the
/// linear progress of an animation (0…1) to the eased progress.
class TimingFunction
{
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    /// Linear.
    TimingFunction() = default;
    TimingFunction(double x1, double y1, double x2, double y2);
    [[nodiscard]] static TimingFunction named(Name name);

    /// The eased progress for `x` (clamped to 0…1).
    [[nodiscard]] double evaluate(double x) const;

    [[nodiscard]] double x1() const { return m_x1; }
    [[nodiscard]] double y1() const { return m_y1; }
    [[nodiscard]] double x2() const { return m_x2; }
    [[nodiscard]] double y2() const { return m_y2; }

    friend bool operator==(const TimingFunction &, const TimingFunction &) = default;

private:
    double m_x1 = 0.0;
    double m_y1 = 0.0;
    double m_x2 = 1.0;
    double m_y2 = 1.0;
};

/// What an animation shows outside its active time: nothing (removed), its end state after it
/// (forwards), its start state before it (backwards), or both.
enum class FillMode { Removed, Forwards, Backwards, Both };

} // namespace purgo::platform
