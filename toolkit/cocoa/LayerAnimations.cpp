/*
 * Moves keyed animations back by a time offset before adding them to a layer, and keeps periodic
 * ones going by chaining copies. The shorter forms of applyAnimations only work out a current time
 * and hand it to the virtual overload, where the repeating subclass also starts its manager. From
 * then on animationDidStop drives the manager, reading base index and repetition back from the
 * layer's animation key.
 */
#include "toolkit/cocoa/LayerAnimations.h"

#include "platform/animation/Layer.h"
#include "platform/animation/LayerValues.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace purgo {

using platform::AnimationPtr;
using platform::BasicAnimation;

InstantAnimationApplier::InstantAnimationApplier(platform::LayerPtr layer)
    : m_layer(std::move(layer))
{
}

void InstantAnimationApplier::addAnimation(std::shared_ptr<BasicAnimation> animation, const QString &key)
{
    m_animations.insert(key, std::move(animation));
}

void InstantAnimationApplier::applyAnimations(double timeOffset)
{
    applyAnimations(timeOffset, m_layer->convertTime(platform::currentMediaTime(), nullptr));
}

void InstantAnimationApplier::applyAnimations(double timeOffset, const platform::Layer &relativeTo)
{
    applyAnimations(timeOffset, relativeTo.convertTime(platform::currentMediaTime(), nullptr));
}

void InstantAnimationApplier::applyAnimations(double timeOffset, double currentTime)
{
    const double t = timeOffset;
    const double n = currentTime;
    const auto endOf = [this](const QString &key) {
        const auto &animation = m_animations.value(key);
        return animation ? animation->beginTime() + animation->duration() : 0.0;
    };
    QStringList keys = m_animations.keys();
    keys.sort(); // a fixed order among equal end times
    // Of the animations that share a key path, the one with the latest end writes its final value
    // last.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString &a, const QString &b) { return endOf(a) < endOf(b); });

    for (const QString &key : std::as_const(keys)) {
        const auto animation = m_animations.value(key);
        if (!animation || animation->keyPath().isEmpty())
            continue;
        const QString &keyPath = animation->keyPath();
        const double begin = animation->beginTime();
        const double duration = animation->duration();
        const double end = begin + duration;
        // Without a to value there is no final value to leave in the layer.
        const bool hasTo = animation->toValue().isValid();

        // True when the shifted end, end - t, lies before the current time n. The animation may
        // still be added below; only the next test drops it.
        if (end < t + n && hasTo)
            m_layer->setValue(keyPath, animation->toValue());
        // With begin 2 and duration 4, an offset of 7 is past the end at 6 and nothing is added;
        // an offset of exactly 6 still adds the animation.
        if (end < t) {
            if (hasTo)
                m_layer->setValue(keyPath, animation->toValue());
            continue;
        }
        if (begin < t) {
            // Under way at the offset: start the model where the animation has got to.
            const auto current = platform::LayerValues::toNumber(m_layer->value(keyPath));
            const auto to = platform::LayerValues::toNumber(animation->toValue());
            // Linear, from the model value and for numbers only: 0 going to 1 with begin 2,
            // duration 4 and offset 3 gives 1 × 1 / 4 = 0.25. The duration check prevents a
            // division by zero.
            if (current && to && duration > 0.0)
                m_layer->setValue(keyPath, *current + (t - begin) * (*to - *current) / duration);
        }
        animation->setBeginTime(begin - t);
        m_layer->addAnimation(animation, key);
    }
}

std::shared_ptr<RepeatingAnimationsManager> RepeatingAnimationsManager::create(platform::LayerPtr layer,
                                                                               double repeatingInterval)
{
    // The private constructor is out of reach for make_shared; shared ownership is needed because
    // addRepetition calls shared_from_this.
    return std::shared_ptr<RepeatingAnimationsManager>(
        new RepeatingAnimationsManager(std::move(layer), repeatingInterval));
}

RepeatingAnimationsManager::RepeatingAnimationsManager(platform::LayerPtr layer, double repeatingInterval)
    : m_layer(std::move(layer))
    , m_repeatingInterval(repeatingInterval)
{
}

AnimationPtr RepeatingAnimationsManager::addBaseAnimation(AnimationPtr animation)
{
    m_baseAnimations.append(animation);
    return animation;
}

QString RepeatingAnimationsManager::key(qsizetype index, qsizetype repetition)
{
    return QString::number(index) + QLatin1Char('-') + QString::number(repetition);
}

void RepeatingAnimationsManager::startAnimations()
{
    for (qsizetype i = 0; i < m_baseAnimations.size(); ++i)
        addRepetition(i, 0, std::nullopt);
}

void RepeatingAnimationsManager::startAnimations(double timeOffset)
{
    for (qsizetype i = 0; i < m_baseAnimations.size(); ++i)
        addRepetition(i, 0, timeOffset);
}

void RepeatingAnimationsManager::addRepetition(qsizetype index, qsizetype repetition,
                                               std::optional<double> timeOffset)
{
    if (index < 0 || index >= m_baseAnimations.size())
        return;
    const AnimationPtr &base = m_baseAnimations[index];
    if (!base)
        return;
    // The shift stays in the base, so later repetitions, added without an offset, inherit it:
    // begin 1, offset 3 and interval 2 put the base at -2 and repetition 2 at 2.
    if (timeOffset)
        base->setBeginTime(base->beginTime() - *timeOffset);
    // A copy gives each repetition its own begin time and delegate and leaves the base as the
    // pattern for the next.
    AnimationPtr copy = base->copy();
    copy->setBeginTime(base->beginTime() + m_repeatingInterval * double(repetition));
    copy->setDelegate(shared_from_this());
    m_layer->addAnimation(copy, key(index, repetition));
}

void RepeatingAnimationsManager::animationDidStop(const AnimationPtr &animation, bool finished)
{
    if (!finished)
        return;
    QString found;
    for (const QString &candidate : m_layer->animationKeys()) {
        // Compared by identity, so the layer must still hold the stopped animation at this point;
        // otherwise no key is found and the chain ends.
        if (m_layer->animationForKey(candidate) == animation) {
            found = candidate;
            break;
        }
    }
    if (found.isEmpty())
        return;

    qsizetype index = 0;
    qsizetype repetition = 0;
    const QStringList parts = found.split(QLatin1Char('-'));
    if (parts.size() == 2) {
        bool ok = false;
        index = parts[0].toLongLong(&ok);
        if (!ok)
            index = 0;
        repetition = parts[1].toLongLong(&ok);
        if (!ok)
            repetition = 0;
    }
    auto self = shared_from_this(); // the finished repetition may be the last owner
    // Called through a copy: the callback may replace or clear itself.
    if (const FinishedCallback callback = m_onFinishedAnimation)
        callback(index, m_baseAnimations.size());
    // Comes after the callback, so a begin time changed there on the base already counts for this
    // repetition.
    addRepetition(index, repetition + 1, std::nullopt);
    // A finished repetition stays until its successor finishes: the end of 2 adds 3 and removes 1,
    // the end of 0 removes nothing.
    if (repetition >= 1)
        m_layer->removeAnimation(key(index, repetition - 1));
}

InstantAnimationApplierWithRepetition::InstantAnimationApplierWithRepetition(platform::LayerPtr layer,
                                                                             double repeatingInterval)
    : InstantAnimationApplier(layer)
    , m_repeatingAnimationsManager(RepeatingAnimationsManager::create(layer, repeatingInterval))
{
}

AnimationPtr InstantAnimationApplierWithRepetition::addRepeatingAnimation(AnimationPtr animation)
{
    return m_repeatingAnimationsManager->addBaseAnimation(std::move(animation));
}

void InstantAnimationApplierWithRepetition::applyAnimations(double timeOffset, double currentTime)
{
    InstantAnimationApplier::applyAnimations(timeOffset, currentTime);
    // Runs once the keyed animations have left their values in the layer; currentTime plays no
    // part for the repeating ones.
    m_repeatingAnimationsManager->startAnimations(timeOffset);
}

} // namespace purgo
