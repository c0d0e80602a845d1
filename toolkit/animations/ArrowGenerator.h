#pragma once

#include "toolkit/animations/SceneScheme.h"
#include "toolkit/cocoa/LayerAnimations.h"
#include "platform/animation/Layer.h"

#include <functional>
#include <memory>
#include <vector>

namespace purgo::animations {

class ArrowGenerator;
using ArrowGeneratorPtr = std::shared_ptr<ArrowGenerator>;

/// Builds the animated pointer beside a scene's hint: three chevrons in one 41 × 24 container
/// layer that keep running towards what the user should act on. The horizontal arrow runs
/// towards negative x (at the list) and fades and slides in once; the vertical one is turned a
/// quarter so that it runs downwards (at the Remove button) and shows at once.
///
/// A generator builds one arrow: create a new one per arrow, keep it while the arrow shows and
/// call `updateForCurrentAppearance` from the owner's appearance operations.
///
///     auto generator = ArrowGenerator::create();
///     auto arrow = generator->generateHorizontalArrow(sceneLayer, 0.0, 21, speedK);
///     arrow->setPosition(QPointF(x, 536));
///     sceneLayer->addSublayer(arrow);
class ArrowGenerator final
{
public:
    using Operation = std::function<void()>;

    [[nodiscard]] static ArrowGeneratorPtr create() { return std::make_shared<ArrowGenerator>(); }

    /// The horizontal arrow: its container, not yet added to any layer. `parentLayer` is the
    /// layer whose clock the begin times use, `timeOffset` advances the arrow's timeline,
    /// `yOffset` shifts its start position and its slide, `speedK` scales every time.
    [[nodiscard]] platform::LayerPtr generateHorizontalArrow(const platform::LayerPtr &parentLayer, double timeOffset,
                                                             double yOffset, double speedK);
    /// The vertical arrow's container.
    [[nodiscard]] platform::LayerPtr generateVerticalArrow(const platform::LayerPtr &parentLayer, double timeOffset,
                                                           double speedK);
    /// Renders the chevron images again under the application's current appearance.
    void updateForCurrentAppearance();

    [[nodiscard]] const std::vector<Operation> &onAppearanceUpdateOperations() const
    {
        return m_onAppearanceUpdateOperations;
    }
    /// The container's applier first, then one repeating applier per chevron.
    [[nodiscard]] const std::vector<std::shared_ptr<InstantAnimationApplier>> &animationAppliers() const
    {
        return m_animationAppliers;
    }

    /// The timelines of the two variants (the horizontal one depends on `yOffset`).
    [[nodiscard]] static Timeline horizontalTimeline(double yOffset);
    [[nodiscard]] static const Timeline &verticalTimeline();
    /// The chevrons' repetition intervals before the `speedK` factor.
    static constexpr double HorizontalInterval = 2.419398;
    static constexpr double VerticalInterval = 2.418634;

private:
    enum class Variant { Horizontal, Vertical };
    platform::LayerPtr generate(Variant variant, const platform::LayerPtr &parentLayer, double timeOffset,
                                double yOffset, double speedK);

    std::vector<Operation> m_onAppearanceUpdateOperations;
    std::vector<std::shared_ptr<InstantAnimationApplier>> m_animationAppliers;
};

} // namespace purgo::animations
