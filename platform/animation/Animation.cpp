/*
 * Turns a parent time into a point within one animation cycle, and that point into a property
 * value. The timing half is shared: simpleTime, hasEnded and activeDuration all build on
 * effectiveDuration, so a zero duration never reaches a division. The value half divides simple
 * time by that same duration, eases the fraction and blends through LayerValues. None of the const
 * queries changes the animation, so they may be asked for times in any order.
 */
#include "platform/animation/Animation.h"

#include "platform/animation/LayerValues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace purgo::platform {

namespace {
constexpr double DefaultDuration = 0.25;
}

double Animation::effectiveDuration() const
{
    return m_duration > 0.0 ? m_duration : DefaultDuration;
}

double Animation::activeDuration() const
{
    const double cycle = effectiveDuration() * (m_autoreverses ? 2.0 : 1.0);
    // A count of FLT_MAX or more also means endless, so a single-precision "largest float" repeats
    // for ever too.
    if (std::isinf(m_repeatCount) || m_repeatCount >= double(FLT_MAX))
        return std::numeric_limits<double>::infinity();
    return cycle * (m_repeatCount > 0.0 ? m_repeatCount : 1.0);
}

std::optional<double> Animation::simpleTime(double parentTime) const
{
    const double d = effectiveDuration();
    const double cycle = m_autoreverses ? 2.0 * d : d;
    const double active = activeDuration();
    const double local = (parentTime - m_beginTime) * m_speed + m_timeOffset;
    const bool fillsBackwards = m_fillMode == FillMode::Backwards || m_fillMode == FillMode::Both;
    const bool fillsForwards = m_fillMode == FillMode::Forwards || m_fillMode == FillMode::Both;

    if (local < 0.0)
        return fillsBackwards ? std::optional<double>(0.0) : std::nullopt;

    double u = 0.0;
    if (local >= active) {
        if (!fillsForwards)
            return std::nullopt;
        // The end state: the last cycle's end, or part-way through a fractional last cycle.
        u = std::fmod(active, cycle);
        // A whole number of cycles leaves remainder 0, which would show the start instead of the
        // end. With d = 0.25, a count of 2 gives 0.25 here, while 2.5 gives 0.125, half-way. With
        // autoreverses the full cycle folds back to 0 below.
        if (u == 0.0 && active > 0.0)
            u = cycle;
    } else {
        u = std::fmod(local, cycle);
    }
    return (m_autoreverses && u > d) ? 2.0 * d - u : u;
}

bool Animation::hasEnded(double parentTime) const
{
    const double local = (parentTime - m_beginTime) * m_speed + m_timeOffset;
    return local >= activeDuration();
}

double Animation::parentTimeOfStart() const
{
    if (m_speed == 0.0)
        return m_beginTime;
    // Solves local time = 0 for the parent time: begin 10, offset 1 and speed 2 give 9.5. Speed 0
    // has no solution, hence the early return.
    return m_beginTime - m_timeOffset / m_speed;
}

std::shared_ptr<BasicAnimation> BasicAnimation::create(const QString &keyPath)
{
    auto animation = std::make_shared<BasicAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

AnimationPtr BasicAnimation::copy() const
{
    // The copy constructor is private, so make_shared could not call it. The delegate is shared
    // with the copy.
    return std::shared_ptr<BasicAnimation>(new BasicAnimation(*this));
}

QVariant BasicAnimation::valueAt(double simpleTime, const QVariant &startValue,
                                 const QVariant &underlying) const
{
    const QVariant from = m_from.isValid() ? m_from : startValue;
    const QVariant to = m_to.isValid() ? m_to : underlying;
    const double progress = simpleTime / effectiveDuration();
    return LayerValues::interpolate(from, to, timingFunction().evaluate(progress));
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::create(const QString &keyPath)
{
    auto animation = std::make_shared<KeyframeAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

AnimationPtr KeyframeAnimation::copy() const
{
    return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(*this));
}

QVariant KeyframeAnimation::valueAt(double simpleTime, const QVariant &, const QVariant &underlying) const
{
    const qsizetype count = m_values.size();
    if (count == 0)
        return underlying;
    // One value must return here: even spacing below divides by count - 1.
    if (count == 1)
        return m_values.first();

    const double progress = timingFunction().evaluate(simpleTime / effectiveDuration());
    // A key time list of any other length is ignored as a whole in favour of even spacing.
    const bool ownTimes = m_keyTimes.size() == count;
    const auto keyTime = [&](qsizetype i) { return ownTimes ? m_keyTimes[i] : double(i) / double(count - 1); };

    if (progress <= keyTime(0))
        return m_values.first();
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const double start = keyTime(i);
        const double end = keyTime(i + 1);
        // A progress on a key time belongs to the segment that starts there: with times 0, 0.5, 1,
        // progress 0.5 picks the second. The last segment also takes everything beyond its end.
        if (progress >= end && i + 2 < count)
            continue;
        if (m_mode == CalculationMode::Discrete)
            return progress >= end ? m_values[i + 1] : m_values[i];
        // Equal key times would divide by zero, so such a segment counts as complete.
        double f = end > start ? (progress - start) / (end - start) : 1.0;
        f = std::clamp(f, 0.0, 1.0);
        if (i < m_timingFunctions.size())
            f = m_timingFunctions[i].evaluate(f);
        return LayerValues::interpolate(m_values[i], m_values[i + 1], f);
    }
    return m_values.last();
}

std::shared_ptr<AnimationGroup> AnimationGroup::create()
{
    return std::make_shared<AnimationGroup>();
}

AnimationPtr AnimationGroup::copy() const
{
    auto group = std::shared_ptr<AnimationGroup>(new AnimationGroup(*this));
    // The copied list still points at the original members, so each is replaced by its own copy;
    // null entries stay null.
    for (auto &member : group->m_animations) {
        if (member)
            member = member->copy();
    }
    return group;
}

} // namespace purgo::platform
