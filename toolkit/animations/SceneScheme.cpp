/*
 * Turns tables of timeline rows into layer animations and supplies the layers, pictures, fonts and
 * default colours that scenes are built from. feedTimeline picks one layer's rows, has
 * makeSceneAnimation time each against a layer's clock, and hands them to that layer's applier.
 * Appliers gathered in ApplierGroups are then started together with one common time. Pictures at a
 * changed scale and looked-up fonts are kept in two process-wide caches, each behind its own
 * mutex.
 */
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/SceneScheme.h"

#include "toolkit/cocoa/FontsManager.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPair>

#include <mutex>

Q_LOGGING_CATEGORY(lcSceneScheme, "purgo.animations.scheme")

namespace purgo::animations {

PaletteAnimationConfig PaletteAnimationConfig::defaults()
{
    PaletteAnimationConfig config;
    // Alpha 0 makes the default border fully transparent, so a border shows only once another
    // colour is put in its place.
    config.borderColor = QColor::fromRgbF(0.795254f, 0.795254f, 0.795254f, 0.0f);
    config.foregroundColor = QColor::fromRgbF(0.486924f, 0.563203f, 0.639228f, 1.0f);
    config.foregroundColor1 = QColor::fromRgbF(0.486275f, 0.564706f, 0.639216f, 1.0f);
    config.foregroundColor2 = QColor::fromRgbF(0.152941f, 0.313725f, 0.415686f, 1.0f);
    config.foregroundColor3 = QColor::fromRgbF(0.486275f, 0.564706f, 0.639216f, 1.0f);
    config.foregroundColor4 = QColor::fromRgbF(0.364706f, 0.423529f, 0.478431f, 1.0f);
    return config;
}

std::shared_ptr<platform::BasicAnimation> makeSceneAnimation(const platform::Layer &clockLayer, double speedK,
                                                             double offset, double duration,
                                                             const QString &keyPath, double to,
                                                             std::optional<double> from)
{
    auto animation = platform::BasicAnimation::create();
    // The begin time is absolute on the layer's clock. With the clock at 100, a `speedK` of 2 and
    // an offset of 0.5, the animation begins at 101.
    animation->setBeginTime(clockLayer.currentTime() + speedK * offset);
    animation->setDuration(speedK * duration);
    // Both settings are needed to hold the end value: a removed animation would let the layer fall
    // back to its own value, which is not changed here. Before the begin time the layer still
    // shows that own value.
    animation->setFillMode(platform::FillMode::Forwards);
    animation->setRemovedOnCompletion(false);
    animation->setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Name::EaseInEaseOut));
    animation->setKeyPath(keyPath);
    animation->setToValue(to);
    if (from)
        animation->setFromValue(*from);
    return animation;
}

qsizetype feedTimeline(InstantAnimationApplier &applier, const Timeline &timeline, const QString &layerName,
                       double speedK, const platform::Layer &clockLayer)
{
    // Null for an applier without repetition, which matters only if a repeating row turns up for
    // this layer.
    auto *repeating = dynamic_cast<InstantAnimationApplierWithRepetition *>(&applier);
    qsizetype fed = 0;
    for (const TimelineRow &row : timeline) {
        if (row.layer != layerName)
            continue;
        auto animation = makeSceneAnimation(clockLayer, speedK, row.begin, row.duration, row.keyPath, row.to, row.from);
        switch (row.playing) {
        case Playing::Once:
            applier.addAnimation(std::move(animation), row.key);
            break;
        case Playing::Repeating:
            if (!repeating) {
                qCWarning(lcSceneScheme) << "the applier of" << layerName << "does not repeat; skipped" << row.key;
                // This continues the loop over the rows, not just the switch, and so passes over
                // the count below. Three matching rows, one of them repeating, given to a plain
                // applier return 2.
                continue;
            }
            repeating->addRepeatingAnimation(std::move(animation));
            break;
        }
        ++fed;
    }
    return fed;
}

// Every applier gets the same `now`, which keeps the groups in step however long the loop takes.
void ApplierGroups::start(double timeOffset, double now) const
{
    for (const auto *group : {&titlesInstantAnimationAppliers, &middleAppliersWithRepetition,
                              &bottomAppliersWithRepetition}) {
        for (const ApplierPtr &applier : *group)
            applier->applyAnimations(timeOffset, now);
    }
}

void ApplierGroups::clear()
{
    titlesInstantAnimationAppliers.clear();
    middleAppliersWithRepetition.clear();
    bottomAppliersWithRepetition.clear();
}

size_t ApplierGroups::count() const
{
    return titlesInstantAnimationAppliers.size() + middleAppliersWithRepetition.size()
        + bottomAppliersWithRepetition.size();
}

QStringList numberedNames(const QString &pattern, int first, int last)
{
    QStringList names;
    // `last` is included: 1 to 3 gives three names. A `last` below `first` gives an empty list.
    for (int number = first; number <= last; ++number)
        names << pattern.arg(number);
    return names;
}

platform::LayerPtr makeSceneLayer(const QString &name, const QSizeF &size, const QPointF &position,
                                  const QPointF &anchorPoint)
{
    auto layer = platform::Layer::create(name);
    layer->setBounds(QRectF(QPointF(0, 0), size));
    layer->setPosition(position);
    layer->setAnchorPoint(anchorPoint);
    return layer;
}

namespace scheme_internal {

// `image` with `contentsScale` pixels per point. The package's images are read once per process
// and keep their identity, so the copies are kept by image (name and appearance) and scale: a
// layout pass that sets every picture again copies no pixels.
QImage contentsAtScale(const QImage &image, double contentsScale)
{
    static std::mutex lock;
    static QHash<QPair<qint64, double>, QImage> copies;
    // Qt's cache key stays the same for copies that share pixels and changes when an image is
    // modified. One picture used at scales 2 and 8 therefore has two entries. Entries are never
    // dropped, so the cache suits images that live as long as the process.
    const QPair<qint64, double> key(image.cacheKey(), contentsScale);
    const std::lock_guard guard(lock);
    const auto it = copies.constFind(key);
    if (it != copies.cend())
        return *it;
    QImage copy = image;
    copy.setDevicePixelRatio(contentsScale);
    copies.insert(key, copy);
    return copy;
}

} // namespace scheme_internal

void renderImage(platform::Layer &layer, const SceneImage &image, double contentsScale)
{
    // A null image returns before touching the layer, so contents set earlier stay.
    if (image.isNull())
        return;
    const QImage &contents = image.resolved();
    // A scale of zero or less means the picture's own ratio. That case and an already matching
    // ratio bypass the cache and copy nothing.
    if (contentsScale <= 0.0 || contents.devicePixelRatio() == contentsScale)
        layer.setContents(contents);
    else
        layer.setContents(scheme_internal::contentsAtScale(contents, contentsScale));
}

QFont sceneFont(const QString &name, int size, double weight)
{
    // Looking a named font up walks the font database: each is resolved once.
    static std::mutex lock;
    static QHash<QString, QFont> fonts;
    // The weight is written with QString::number's six significant digits, so weights that differ
    // only beyond those share one entry.
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') + QString::number(weight);
    const std::lock_guard guard(lock);
    const auto it = fonts.constFind(key);
    if (it != fonts.cend())
        return *it;
    // value_or evaluates its argument first, so the system font is made on each cache miss, even
    // when the named font is found. The outcome is kept: a font installed later is not picked up
    // for a key already resolved.
    QFont font = FontCatalog::system()->fontWithName(name, size).value_or(systemFont(size, weight));
    // Applied to whichever font was chosen, so the named font and its substitute end up with the
    // same pixel size.
    font.setPixelSize(size);
    fonts.insert(key, font);
    return font;
}

} // namespace purgo::animations
