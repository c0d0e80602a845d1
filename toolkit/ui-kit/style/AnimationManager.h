#pragma once

#include "platform/animation/Animation.h"

#include <QtCore/QVariant>

#include <memory>

namespace purgo {

/// Ready-made animations for screens: fades, uniform scaling, short shifts with fades and an
/// endless horizontal bounce. Each call returns a new animation for the caller to add to a
/// layer. Fades run between the integers 0 and 1, shifts between 0 and 15 points.
class AnimationManager final
{
public:
    using Basic = std::shared_ptr<platform::BasicAnimation>;
    using Group = std::shared_ptr<platform::AnimationGroup>;

    /// "opacity" from → to, linear.
    [[nodiscard]] static Basic opacityAnimationFrom(const QVariant &from, const QVariant &to);
    [[nodiscard]] static Basic hideAnimationWithDuration(double duration);
    [[nodiscard]] static Basic revealAnimationWithDuration(double duration);
    /// "transform.scale" from → to, default timing.
    [[nodiscard]] static Basic scaleAnimationFrom(const QVariant &from, const QVariant &to);
    [[nodiscard]] static Basic uniformScaleFrom(const QVariant &from, const QVariant &to, double duration);
    /// "transform.translation.x" (horizontal) or ".y", from → to; ease-out when accelerating,
    /// else the curve (0, 0.4) (0.4, 0.75).
    [[nodiscard]] static Basic shiftHorizontal(bool horizontal, const QVariant &from, const QVariant &to,
                                               bool accelerating);
    [[nodiscard]] static Basic shiftToHideAnimationWithDuration(float duration);
    [[nodiscard]] static Basic shiftToRevealAnimationWithDuration(float duration);
    /// Fade in while moving up from 15 to 0.
    [[nodiscard]] static Group revealToUpGroupWithDuration(float duration);
    /// Fade out while moving right from 0 to 15.
    [[nodiscard]] static Group fadeToRightGroupWithDuration(float duration);
    /// A group repeating for ever: a move along x from → to and back (each way `fallDuration`,
    /// curve (0.4, 0) (0.75, 0.42)) and a pause of `delay`; stays on the layer.
    [[nodiscard]] static Group bouncingAlongXAxisFrom(double from, double to, double fallDuration, double delay);
    /// The same with a fall of 0.5 s and a pause of 0.5 s, or none `withouDelay`.
    [[nodiscard]] static Group bouncingAlongXAxisFrom(double from, double to, bool withouDelay);
};

} // namespace purgo
