/*
 * Supplies media time from one replaceable process-wide clock, and easing curves for animations. A
 * curve gives y in terms of a parameter s, not of x, so evaluate first solves x(s) = x numerically
 * and then returns y(s).
 */
#include "platform/Clock.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace purgo::platform {

namespace {

class MonotonicClock final : public MediaClock
{
public:
    MonotonicClock() { m_timer.start(); }
    [[nodiscard]] double now() const override { return double(m_timer.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_timer;
};

std::shared_ptr<MediaClock> &installedClock()
{
    // Created at the first call, so the default clock counts from then.
    static std::shared_ptr<MediaClock> clock = std::make_shared<MonotonicClock>();
    return clock;
}

// Cubic Bézier coordinate for parameter s with control values a and b (end points 0 and 1).
double bezier(double s, double a, double b)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * s * a + 3.0 * u * s * s * b + s * s * s;
}

double bezierSlope(double s, double a, double b)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * a + 6.0 * u * s * (b - a) + 3.0 * s * s * (1.0 - b);
}

} // namespace

double currentMediaTime()
{
    return installedClock()->now();
}

void setMediaClock(std::shared_ptr<MediaClock> clock)
{
    // Null installs a fresh clock, whose time starts again near zero.
    installedClock() = clock ? std::move(clock) : std::make_shared<MonotonicClock>();
}

// x1 and x2 are clamped so that the curve's x never turns back and each x has one y. y1 and y2 are
// free, so the eased value may leave 0…1.
TimingFunction::TimingFunction(double x1, double y1, double x2, double y2)
    : m_x1(std::clamp(x1, 0.0, 1.0))
    , m_y1(y1)
    , m_x2(std::clamp(x2, 0.0, 1.0))
    , m_y2(y2)
{
}

TimingFunction TimingFunction::named(Name name)
{
    switch (name) {
    case Name::Linear:
        return {};
    case Name::EaseIn:
        return {0.42, 0.0, 1.0, 1.0};
    case Name::EaseOut:
        return {0.0, 0.0, 0.58, 1.0};
    case Name::EaseInEaseOut:
        return {0.42, 0.0, 0.58, 1.0};
    case Name::Default:
        return {0.25, 0.1, 0.25, 1.0};
    }
    return {};
}

double TimingFunction::evaluate(double x) const
{
    x = std::clamp(x, 0.0, 1.0);
    if (x == 0.0 || x == 1.0)
        return x;
    // Control points on the diagonal make x and y the same polynomial, as for the default linear
    // curve.
    if (m_x1 == m_y1 && m_x2 == m_y2)
        return x;

    // Find the curve parameter whose x is `x`: Newton steps, then bisection when they stall.
    double s = x;
    // For ease-in and x = 0.5, the first pass has error 0.1575 and slope 1.185, moving s from 0.5
    // to about 0.367.
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, m_x1, m_x2) - x;
        if (std::abs(error) < 1e-9)
            return bezier(s, m_y1, m_y2);
        const double slope = bezierSlope(s, m_x1, m_x2);
        if (std::abs(slope) < 1e-7)
            break;
        s -= error / slope;
        if (s < 0.0 || s > 1.0)
            break;
    }
    // Newton may have left s outside 0…1, so the search restarts over the whole range. x rises
    // with s, which tells which half to keep.
    double lo = 0.0;
    double hi = 1.0;
    s = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(s, m_x1, m_x2);
        if (std::abs(value - x) < 1e-10)
            break;
        if (value < x)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2.0;
    }
    return bezier(s, m_y1, m_y2);
}

} // namespace purgo::platform
