#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/LayerAnimations.h"
#include "platform/animation/Layer.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <memory>
#include <optional>
#include <vector>

namespace purgo::animations {
class SceneImage;
} // namespace purgo::animations

namespace purgo::animations {

/// The six colours of a scene. The defaults are the scenes' own; the empty-view factory puts
/// palette colours in their place before the first set-up.
struct PaletteAnimationConfig
{
    DynamicColor borderColor;
    DynamicColor foregroundColor;
    DynamicColor foregroundColor1;
    DynamicColor foregroundColor2;
    DynamicColor foregroundColor3;
    DynamicColor foregroundColor4;

    [[nodiscard]] static PaletteAnimationConfig defaults();
    friend bool operator==(const PaletteAnimationConfig &, const PaletteAnimationConfig &) = default;
};

/// Whether a timeline row plays once or repeats with its applier's interval.
enum class Playing { Once, Repeating };

/// One animation of a scene's timeline: which layer, under which key, what it moves from where
/// to where, and when. `begin` and `duration` are nominal seconds that the scene's time scale
/// turns into seconds; without `from` the animation starts from the value the layer shows.
///
/// A scene keeps its timeline as a table and lets each layer's applier take its rows:
///
///     static const Timeline timeline{
///         {"dot", "opacityAnimation", "opacity", std::nullopt, 1, 0.2, 0.5},
///         {"dot", "positionXAnimation", "position.x", 10, 40, 1.0, 1.8, Playing::Repeating},
///     };
///     auto applier = std::make_shared<InstantAnimationApplierWithRepetition>(dot, speedK() * 3.6);
///     feedTimeline(*applier, timeline, "dot", speedK(), *layer());
struct TimelineRow
{
    QString layer;
    QString key;
    QString keyPath;
    std::optional<double> from;
    double to = 0.0;
    double begin = 0.0;
    double duration = 0.0;
    Playing playing = Playing::Once;
};
using Timeline = std::vector<TimelineRow>;

/// A scene animation: begins `speedK` × `offset` after the current time of `clockLayer` (read
/// now), lasts `speedK` × `duration`, keeps its end value (fill forwards, not removed on
/// completion) and eases in and out.
[[nodiscard]] std::shared_ptr<platform::BasicAnimation> makeSceneAnimation(const platform::Layer &clockLayer,
                                                                           double speedK, double offset,
                                                                           double duration, const QString &keyPath,
                                                                           double to,
                                                                           std::optional<double> from = {});

/// Hands every row of `timeline` whose layer is `layerName` to `applier`, in table order: a
/// one-shot row under its key, a repeating row to the applier's repeating list (only an
/// applier with repetition takes those; others are skipped with a warning). Returns how many
/// rows were handed over.
qsizetype feedTimeline(InstantAnimationApplier &applier, const Timeline &timeline, const QString &layerName,
                       double speedK, const platform::Layer &clockLayer);

/// The three applier lists of a scene, started in the order titles, middle, bottom.
struct ApplierGroups
{
    using ApplierPtr = std::shared_ptr<InstantAnimationApplier>;

    std::vector<ApplierPtr> titlesInstantAnimationAppliers;
    std::vector<ApplierPtr> middleAppliersWithRepetition;
    std::vector<ApplierPtr> bottomAppliersWithRepetition;

    /// Starts every applier with the time offset and the layer time `now`.
    void start(double timeOffset, double now) const;
    /// Drops every applier: a new set-up starts from empty lists.
    void clear();
    [[nodiscard]] size_t count() const;
};

/// `pattern` ("line_%1@2x") with each number from `first` to `last`.
[[nodiscard]] QStringList numberedNames(const QString &pattern, int first, int last);

/// A plain layer of a scene: bounds (0, 0, size), its position and anchor point, drawn over the
/// earlier siblings.
[[nodiscard]] platform::LayerPtr makeSceneLayer(const QString &name, const QSizeF &size, const QPointF &position,
                                                const QPointF &anchorPoint = QPointF(0.5, 0.5));

/// Puts `image`, as the current drawing appearance shows it, into `layer` at `contentsScale`
/// pixels per point. A null image leaves the layer empty.
void renderImage(platform::Layer &layer, const SceneImage &image, double contentsScale);

/// The font `name` ("SFProText-Medium") at `size` points, or the system font of that size and
/// `weight` (SystemFontWeight) when it is not installed. Sized in pixels, as layers draw text.
[[nodiscard]] QFont sceneFont(const QString &name, int size, double weight);

} // namespace purgo::animations
