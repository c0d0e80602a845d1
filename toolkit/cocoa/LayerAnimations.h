#pragma once

#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace purgo {

/// Holds keyed basic animations for one layer and adds them in one step, moved a time offset
/// into the past: each animation that has ended by then leaves its final value in the layer,
/// one under way at the offset starts from the value it would have reached.
///
///     InstantAnimationApplier applier(layer);
///     applier.addAnimation(fadeIn, "opacityAnimation1");
///     applier.applyAnimations(alreadyShown ? 6.0 : 0.0);
class InstantAnimationApplier
{
public:
    explicit InstantAnimationApplier(platform::LayerPtr layer);
    virtual ~InstantAnimationApplier() = default;
    InstantAnimationApplier(const InstantAnimationApplier &) = delete;
    InstantAnimationApplier &operator=(const InstantAnimationApplier &) = delete;

    /// Stores `animation` under `key`, replacing one stored under that key.
    virtual void addAnimation(std::shared_ptr<platform::BasicAnimation> animation, const QString &key);
    /// Applies with time offset `timeOffset` and the layer time `currentTime` (seconds). Changes
    /// the stored animations' begin times in place, so applying twice moves them twice.
    virtual void applyAnimations(double timeOffset, double currentTime);
    /// The same with the current time of the applier's layer.
    void applyAnimations(double timeOffset);
    /// The same with the current time of `relativeTo`.
    void applyAnimations(double timeOffset, const platform::Layer &relativeTo);

    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    [[nodiscard]] const QHash<QString, std::shared_ptr<platform::BasicAnimation>> &animations() const
    {
        return m_animations;
    }

private:
    const platform::LayerPtr m_layer;
    QHash<QString, std::shared_ptr<platform::BasicAnimation>> m_animations;
};

/// Repeats each of its base animations with a fixed period: repetition r of base animation i
/// begins r periods after the base's begin time and runs under the key "i-r"; when one
/// finishes, the next is added and the one before the finished one removed. A chain ends when
/// an animation of it stops without finishing. The manager is the delegate of every
/// repetition, which keeps it alive while its chains run.
class RepeatingAnimationsManager final : public platform::AnimationDelegate,
                                         public std::enable_shared_from_this<RepeatingAnimationsManager>
{
public:
    using FinishedCallback = std::function<void(qsizetype index, qsizetype baseAnimationCount)>;

    [[nodiscard]] static std::shared_ptr<RepeatingAnimationsManager> create(platform::LayerPtr layer,
                                                                           double repeatingInterval);

    [[nodiscard]] const FinishedCallback &onFinishedAnimation() const { return m_onFinishedAnimation; }
    void setOnFinishedAnimation(FinishedCallback callback) { m_onFinishedAnimation = std::move(callback); }

    /// Appends a base animation and returns it.
    platform::AnimationPtr addBaseAnimation(platform::AnimationPtr animation);
    /// Adds repetition 0 of every base animation.
    void startAnimations();
    /// The same after moving every base animation `timeOffset` seconds back.
    void startAnimations(double timeOffset);
    /// Adds repetition `repetition` of base animation `index` (nothing for an index outside the
    /// list), first moving the base back by `timeOffset` when given.
    void addRepetition(qsizetype index, qsizetype repetition, std::optional<double> timeOffset);

    void animationDidStop(const platform::AnimationPtr &animation, bool finished) override;

    /// The animation key of repetition `repetition` of base animation `index`: "1-2".
    [[nodiscard]] static QString key(qsizetype index, qsizetype repetition);

    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    [[nodiscard]] double repeatingInterval() const { return m_repeatingInterval; }
    [[nodiscard]] const QList<platform::AnimationPtr> &baseAnimations() const { return m_baseAnimations; }

private:
    RepeatingAnimationsManager(platform::LayerPtr layer, double repeatingInterval);

    const platform::LayerPtr m_layer;
    const double m_repeatingInterval;
    FinishedCallback m_onFinishedAnimation;
    QList<platform::AnimationPtr> m_baseAnimations;
};

/// An applier that also carries the repeating animations of the same layer and starts both
/// with the same offset.
class InstantAnimationApplierWithRepetition final : public InstantAnimationApplier
{
public:
    InstantAnimationApplierWithRepetition(platform::LayerPtr layer, double repeatingInterval);

    /// Appends `animation` to the manager's base animations and returns it.
    platform::AnimationPtr addRepeatingAnimation(platform::AnimationPtr animation);
    void applyAnimations(double timeOffset, double currentTime) override;
    using InstantAnimationApplier::applyAnimations;

    [[nodiscard]] const std::shared_ptr<RepeatingAnimationsManager> &repeatingAnimationsManager() const
    {
        return m_repeatingAnimationsManager;
    }

private:
    const std::shared_ptr<RepeatingAnimationsManager> m_repeatingAnimationsManager;
};

/// Runs `block` inside a transaction with actions switched off and returns its result.
template<typename F>
auto performWithoutAnimation(F &&block) -> std::invoke_result_t<F>
{
    struct Scope
    {
        Scope()
        {
            platform::Transaction::begin();
            platform::Transaction::setDisableActions(true);
        }
        ~Scope() { platform::Transaction::commit(); }
    } scope;
    return std::forward<F>(block)();
}

} // namespace purgo
