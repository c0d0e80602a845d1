#pragma once

#include "platform/animation/MediaTiming.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace purgo::platform {

class Animation;
using AnimationPtr = std::shared_ptr<Animation>;

/// Told when an animation attached to a layer stops: `finished` is true when it ran to the end
/// of its active time, false when it was removed (or replaced) before that.
class AnimationDelegate
{
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStop(const AnimationPtr &animation, bool finished) = 0;
};

/// The timing shared by every animation. Times are seconds in the time of the parent (the
/// layer, or the group that holds the animation):
///   local time  = (parent time − beginTime) × speed + timeOffset
///   simple duration d = duration, or 0.25 s when duration is 0
///   one cycle   = d, or 2d with autoreverses (forth, then back)
///   active time = cycle × repeatCount (repeatCount 0 counts as 1; infinity repeats for ever)
/// Outside the active time the fill mode decides whether the start or end state shows.
///
/// An animation is copied when it is added to a layer; the layer's copy is the object that
/// `Layer::animationForKey` returns and the delegate receives.
class Animation : public std::enable_shared_from_this<Animation>
{
public:
    enum class Kind { Basic, Keyframe, Group };

    virtual ~Animation() = default;
    [[nodiscard]] virtual AnimationPtr copy() const = 0;
    [[nodiscard]] Kind kind() const { return m_kind; }

    [[nodiscard]] double beginTime() const { return m_beginTime; }
    void setBeginTime(double seconds) { m_beginTime = seconds; }
    [[nodiscard]] double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    [[nodiscard]] double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    [[nodiscard]] double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double seconds) { m_timeOffset = seconds; }
    [[nodiscard]] double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    [[nodiscard]] bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool on) { m_autoreverses = on; }
    [[nodiscard]] FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }
    [[nodiscard]] bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool on) { m_removedOnCompletion = on; }
    /// The easing of each cycle; linear unless set.
    [[nodiscard]] const TimingFunction &timingFunction() const { return m_timingFunction; }
    void setTimingFunction(const TimingFunction &function) { m_timingFunction = function; }
    /// Held strongly, as long as the animation (a delegate that owns the layer makes a cycle
    /// that ends when the animation is removed).
    [[nodiscard]] const std::shared_ptr<AnimationDelegate> &delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<AnimationDelegate> delegate) { m_delegate = std::move(delegate); }

    /// The simple duration actually used (0.25 s for a duration of 0).
    [[nodiscard]] double effectiveDuration() const;
    /// Cycle length × repeat count, in the animation's local time (may be infinite).
    [[nodiscard]] double activeDuration() const;
    /// The time within one cycle (0…d, running back during the reverse half) at which the
    /// animation is shown at `parentTime`, or none when it shows nothing then.
    [[nodiscard]] std::optional<double> simpleTime(double parentTime) const;
    /// True once `parentTime` has reached the end of the active time.
    [[nodiscard]] bool hasEnded(double parentTime) const;
    /// The parent time at which the active time starts.
    [[nodiscard]] double parentTimeOfStart() const;

protected:
    explicit Animation(Kind kind) : m_kind(kind) {}
    Animation(const Animation &) = default;

private:
    Kind m_kind;
    double m_beginTime = 0.0;
    double m_duration = 0.0;
    double m_speed = 1.0;
    double m_timeOffset = 0.0;
    double m_repeatCount = 0.0;
    bool m_autoreverses = false;
    FillMode m_fillMode = FillMode::Removed;
    bool m_removedOnCompletion = true;
    TimingFunction m_timingFunction;
    std::shared_ptr<AnimationDelegate> m_delegate;
};

/// An animation of one layer property addressed by a key path ("opacity", "position.y",
/// "transform.scale", "bounds.size.width").
class PropertyAnimation : public Animation
{
public:
    [[nodiscard]] const QString &keyPath() const { return m_keyPath; }
    void setKeyPath(const QString &keyPath) { m_keyPath = keyPath; }

    /// The value at simple time `simpleTime`. `startValue` is what the property showed without
    /// this animation when the animation started (used for a missing from value), `underlying`
    /// what it shows without it now (used for a missing to value).
    [[nodiscard]] virtual QVariant valueAt(double simpleTime, const QVariant &startValue,
                                           const QVariant &underlying) const = 0;
    /// True when the start value comes from the layer (no from value).
    [[nodiscard]] virtual bool startsFromPresentedValue() const = 0;

protected:
    using Animation::Animation;
    PropertyAnimation(const PropertyAnimation &) = default;

private:
    QString m_keyPath;
};

/// From one value to another. Without a from value it starts from the value the layer
/// presents at the animation's start; without a to value it ends at that value.
class BasicAnimation final : public PropertyAnimation
{
public:
    BasicAnimation() : PropertyAnimation(Kind::Basic) {}
    [[nodiscard]] static std::shared_ptr<BasicAnimation> create(const QString &keyPath = {});
    [[nodiscard]] AnimationPtr copy() const override;

    [[nodiscard]] const QVariant &fromValue() const { return m_from; }
    void setFromValue(const QVariant &value) { m_from = value; }
    [[nodiscard]] const QVariant &toValue() const { return m_to; }
    void setToValue(const QVariant &value) { m_to = value; }

    [[nodiscard]] QVariant valueAt(double simpleTime, const QVariant &startValue,
                                   const QVariant &underlying) const override;
    [[nodiscard]] bool startsFromPresentedValue() const override { return !m_from.isValid(); }

private:
    BasicAnimation(const BasicAnimation &) = default;
    QVariant m_from;
    QVariant m_to;
};

/// Through a list of values at key times (fractions 0…1 of the duration; spread evenly when
/// not given), each segment eased by its own timing function when given.
class KeyframeAnimation final : public PropertyAnimation
{
public:
    enum class CalculationMode { Linear, Discrete };

    KeyframeAnimation() : PropertyAnimation(Kind::Keyframe) {}
    [[nodiscard]] static std::shared_ptr<KeyframeAnimation> create(const QString &keyPath = {});
    [[nodiscard]] AnimationPtr copy() const override;

    [[nodiscard]] const QVariantList &values() const { return m_values; }
    void setValues(const QVariantList &values) { m_values = values; }
    [[nodiscard]] const QList<double> &keyTimes() const { return m_keyTimes; }
    void setKeyTimes(const QList<double> &keyTimes) { m_keyTimes = keyTimes; }
    [[nodiscard]] const QList<TimingFunction> &timingFunctions() const { return m_timingFunctions; }
    void setTimingFunctions(const QList<TimingFunction> &functions) { m_timingFunctions = functions; }
    [[nodiscard]] CalculationMode calculationMode() const { return m_mode; }
    void setCalculationMode(CalculationMode mode) { m_mode = mode; }

    [[nodiscard]] QVariant valueAt(double simpleTime, const QVariant &startValue,
                                   const QVariant &underlying) const override;
    [[nodiscard]] bool startsFromPresentedValue() const override { return false; }

private:
    KeyframeAnimation(const KeyframeAnimation &) = default;
    QVariantList m_values;
    QList<double> m_keyTimes;
    QList<TimingFunction> m_timingFunctions;
    CalculationMode m_mode = CalculationMode::Linear;
};

/// Animations that run together in the group's time: a member's begin time counts from the
/// group's start, and a member shows nothing outside the group's active time. The group's own
/// timing function is not applied to its members.
class AnimationGroup final : public Animation
{
public:
    AnimationGroup() : Animation(Kind::Group) {}
    [[nodiscard]] static std::shared_ptr<AnimationGroup> create();
    /// Copies the members too.
    [[nodiscard]] AnimationPtr copy() const override;

    [[nodiscard]] const QList<AnimationPtr> &animations() const { return m_animations; }
    void setAnimations(const QList<AnimationPtr> &animations) { m_animations = animations; }

private:
    AnimationGroup(const AnimationGroup &) = default;
    QList<AnimationPtr> m_animations;
};

} // namespace purgo::platform
