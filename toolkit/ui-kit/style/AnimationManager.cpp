/*
 * Builds animation objects for fades, scaling, shifts and a repeating bounce, without touching a
 * layer. The basic builders set a key path and the end values, the ...WithDuration variants add a
 * duration, and the groups run two of these side by side. No state is kept between calls, so each
 * result can be altered freely by its caller.
 */
#include "toolkit/ui-kit/style/AnimationManager.h"

#include <cfloat>

namespace purgo {

using platform::AnimationGroup;
using platform::BasicAnimation;
using platform::TimingFunction;

// Leaves the duration unset; the hide and reveal variants below fill it in.
AnimationManager::Basic AnimationManager::opacityAnimationFrom(const QVariant &from, const QVariant &to)
{
    auto animation = BasicAnimation::create(QStringLiteral("opacity"));
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setTimingFunction(TimingFunction::named(TimingFunction::Name::Linear));
    return animation;
}

AnimationManager::Basic AnimationManager::hideAnimationWithDuration(double duration)
{
    auto animation = opacityAnimationFrom(1, 0);
    animation->setDuration(duration);
    return animation;
}

AnimationManager::Basic AnimationManager::revealAnimationWithDuration(double duration)
{
    auto animation = opacityAnimationFrom(0, 1);
    animation->setDuration(duration);
    return animation;
}

// Sets neither timing function nor duration, so the defaults hold until a caller changes them.
AnimationManager::Basic AnimationManager::scaleAnimationFrom(const QVariant &from, const QVariant &to)
{
    auto animation = BasicAnimation::create(QStringLiteral("transform.scale"));
    animation->setFromValue(from);
    animation->setToValue(to);
    return animation;
}

AnimationManager::Basic AnimationManager::uniformScaleFrom(const QVariant &from, const QVariant &to, double duration)
{
    auto animation = scaleAnimationFrom(from, to);
    animation->setDuration(duration);
    return animation;
}

AnimationManager::Basic AnimationManager::shiftHorizontal(bool horizontal, const QVariant &from, const QVariant &to,
                                                          bool accelerating)
{
    // Completes the key path with the axis, giving "transform.translation.x" or
    // "transform.translation.y". A mistake in this string would animate another property or none.
    auto animation = BasicAnimation::create(QStringLiteral("transform.translation.")
                                            + (horizontal ? QLatin1Char('x') : QLatin1Char('y')));
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setTimingFunction(accelerating ? TimingFunction::named(TimingFunction::Name::EaseOut)
                                              : TimingFunction(0.0, 0.4, 0.4, 0.75));
    return animation;
}

AnimationManager::Basic AnimationManager::shiftToHideAnimationWithDuration(float duration)
{
    // Leaves along x, from 0 to 15, whereas the reveal below arrives along y, from 15 to 0: the
    // two are not mirror images, so one does not undo the other.
    auto animation = shiftHorizontal(true, 0, 15, true);
    animation->setDuration(duration);
    return animation;
}

AnimationManager::Basic AnimationManager::shiftToRevealAnimationWithDuration(float duration)
{
    auto animation = shiftHorizontal(false, 15, 0, false);
    animation->setDuration(duration);
    return animation;
}

AnimationManager::Group AnimationManager::revealToUpGroupWithDuration(float duration)
{
    auto group = AnimationGroup::create();
    group->setAnimations({revealAnimationWithDuration(duration), shiftToRevealAnimationWithDuration(duration)});
    // The group gets the same duration as its members; a shorter one would cut them off, a longer
    // one would add an idle stretch at the end.
    group->setDuration(duration);
    return group;
}

AnimationManager::Group AnimationManager::fadeToRightGroupWithDuration(float duration)
{
    auto group = AnimationGroup::create();
    group->setAnimations({hideAnimationWithDuration(duration), shiftToHideAnimationWithDuration(duration)});
    group->setDuration(duration);
    return group;
}

AnimationManager::Group AnimationManager::bouncingAlongXAxisFrom(double from, double to, double fallDuration,
                                                                 double delay)
{
    auto bounce = BasicAnimation::create(QStringLiteral("transform.translation.x"));
    bounce->setRemovedOnCompletion(false);
    bounce->setToValue(to);
    bounce->setFromValue(from);
    // Plays the way back as well, so one bounce takes twice fallDuration.
    bounce->setAutoreverses(true);
    bounce->setDuration(fallDuration);
    bounce->setBeginTime(0.0);
    bounce->setTimingFunction(TimingFunction(0.4, 0.0, 0.75, 0.42));

    auto group = AnimationGroup::create();
    group->setAnimations({bounce});
    // The bounce fills the first 2 × fallDuration and the rest of the cycle is the pause: 0.5 s
    // each way with a delay of 0.5 s makes a cycle of 1.5 s.
    group->setDuration(2.0 * fallDuration + delay);
    // A count this large never runs out in practice, so the animation goes on until someone
    // removes it from the layer.
    group->setRepeatCount(double(FLT_MAX));
    group->setRemovedOnCompletion(false);
    return group;
}

AnimationManager::Group AnimationManager::bouncingAlongXAxisFrom(double from, double to, bool withouDelay)
{
    // Passing four arguments selects the other overload. The cycle lasts 1.0 s without the pause
    // and 1.5 s with it.
    return bouncingAlongXAxisFrom(from, to, 0.5, withouDelay ? 0.0 : 0.5);
}

} // namespace purgo
