#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace purgo::platform {

class Animation;
using AnimationPtr = std::shared_ptr<Animation>;
class Layer;
using LayerPtr = std::shared_ptr<Layer>;
struct LayerTransform;

/// Told by the root of a layer tree of every change in the tree (`Layer::setTreeObserver`).
class LayerTreeObserver
{
public:
    virtual ~LayerTreeObserver() = default;
    /// `layer` of the tree (the root, a sublayer at any depth or a mask) changed what it shows:
    /// a model value, a timing, a sublayer or a mask. `animations` is true when an animation was
    /// added, removed or ended, a timing or mask changed, or a subtree joined: the tree may run
    /// animations now that it did not run before.
    virtual void layerTreeDidChange(const Layer &layer, bool animations) = 0;
    /// `layer`'s animations are about to change (one added, removed or ended): what it shows
    /// now may move or go.
    virtual void layerAnimationsWillChange(const Layer &layer) { (void)layer; }
};

/// When the animations of a tree next change what it shows (`Layer::animationSchedule`), in
/// media time.
struct AnimationSchedule
{
    /// The next moment that shows something else than the moment before: the time asked about
    /// while an animation is under way (or has ended and was not advanced yet), else the start of
    /// the first animation that waits to begin; none when nothing will move (no animation, all of
    /// them ended, or each in a time that stands still).
    std::optional<double> nextFrame;
    /// The first end of an animation still attached and not told it ended (the time asked about
    /// for one that ended and was not advanced yet): the tree must be advanced then, to tell its
    /// delegate. None when every animation runs for ever or none is attached.
    std::optional<double> nextEnd;
};

/// Property values by property name ("position", "opacity", …): a layer's model or the
/// values it presents at some time.
using LayerState = QHash<QString, QVariant>;

/// The properties of a layer by number, named as `Layer::propertyName` gives them: a painter
/// that reads a few of them at every frame finds them without comparing names.
enum class LayerProperty : quint8 {
    position, bounds, anchorPoint, opacity, transform, backgroundColor, borderColor, borderWidth, cornerRadius,
    path, strokeStart, strokeEnd, lineWidth, fillColor, strokeColor, contents, string, fontSize, foregroundColor,
    hidden, zPosition, colors, locations, startPoint, endPoint,
};
inline constexpr size_t LayerPropertyCount = size_t(LayerProperty::endPoint) + 1;

/// How an image fills the layer's bounds.
enum class ContentsGravity { Resize, ResizeAspect, Center };

/// One node of a layer tree: geometry, colours, a path, an image, a text, a mask, sublayers,
/// and the animations attached to it by key.
///
/// Geometry: `bounds` gives the layer's own coordinate space, `position` is where its
/// `anchorPoint` (a fraction of the bounds, 0.5/0.5 by default) sits in the superlayer, and
/// `transform` applies around the anchor point.
///
/// Time: a layer has its own time, (superlayer time − beginTime) × speed + timeOffset, the
/// root layer's superlayer time being the media time. Animations run in their layer's time.
///
/// Animation properties by name (QVariant types): position (QPointF), bounds (QRectF),
/// anchorPoint (QPointF), opacity (double), transform (LayerTransform), backgroundColor,
/// borderColor (QColor), borderWidth, cornerRadius (double), path (QPainterPath), strokeStart,
/// strokeEnd, lineWidth (double), fillColor, strokeColor (QColor), contents (QImage),
/// string (QString), fontSize (double), foregroundColor (QColor), hidden (bool),
/// zPosition (double), and, painted by gradient layers only, colors (QVariantList of QColor),
/// locations (QVariantList of double; empty: the colours evenly spread), startPoint and endPoint
/// (QPointF in the unit space of the bounds; default (0.5, 0) to (0.5, 1)). Parts of values are
/// addressed by key path (see LayerValues.h).
///
/// A gradient layer (`createGradient`) fills its bounds, inside the corner radius, with a linear
/// gradient of `colors` from `startPoint` to `endPoint`; it has no background of its own.
///
/// Used on the GUI thread only (a frame painted on another thread while the GUI thread waits for
/// it counts as the GUI thread's: the layer keeps what its animations showed at the last time
/// asked for). Example:
///     auto layer = Layer::create();
///     auto fade = BasicAnimation::create("opacity");
///     fade->setFromValue(0.0); fade->setToValue(1.0); fade->setDuration(0.3);
///     layer->addAnimation(fade, "fadeIn");
///     layer->presentedValue("opacity", currentMediaTime() + 0.15); // ≈ 0.5
class Layer final : public std::enable_shared_from_this<Layer>
{
public:
    [[nodiscard]] static LayerPtr create(const QString &name = {});
    [[nodiscard]] static LayerPtr createGradient(const QString &name = {});
    Layer(const Layer &) = delete;
    Layer &operator=(const Layer &) = delete;
    /// The sublayers and the mask leave the tree: they lose their animations (each told it did
    /// not finish).
    ~Layer();

    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // ---- tree
    [[nodiscard]] const QList<LayerPtr> &sublayers() const { return m_sublayers; }
    /// Not owned; null for a root.
    [[nodiscard]] Layer *superlayer() const { return m_superlayer; }
    /// Appends `layer` (taking it from its former superlayer).
    void addSublayer(const LayerPtr &layer);
    void insertSublayer(const LayerPtr &layer, qsizetype index);
    /// Detaches the layer; it and its sublayers lose their animations (each told it did not
    /// finish).
    void removeFromSuperlayer();
    /// A layer whose alpha limits where this layer and its sublayers show, in this layer's
    /// coordinates; null for none.
    [[nodiscard]] const LayerPtr &mask() const { return m_mask; }
    /// Refused (with a warning) when `mask` is this layer or one that holds it.
    void setMask(LayerPtr mask);

    // ---- time
    [[nodiscard]] double beginTime() const { return m_beginTime; }
    void setBeginTime(double seconds) { m_beginTime = seconds; noteChange(true); }
    [[nodiscard]] double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; noteChange(true); }
    [[nodiscard]] double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double seconds) { m_timeOffset = seconds; noteChange(true); }
    /// `time` of layer `from` (the media time when null) in this layer's time.
    [[nodiscard]] double convertTime(double time, const Layer *from) const;
    /// This layer's time now (the installed media clock's time converted).
    [[nodiscard]] double currentTime() const;

    /// The property of that name, if it is one.
    [[nodiscard]] static std::optional<LayerProperty> propertyNamed(const QString &name);
    [[nodiscard]] static const QString &propertyName(LayerProperty property);
    /// The model value of a whole property.
    [[nodiscard]] const QVariant &modelValue(LayerProperty property) const { return m_model[size_t(property)]; }
    /// The model value at `keyPath`; invalid for an unknown path.
    [[nodiscard]] QVariant value(const QString &keyPath) const;
    /// Sets the model value at `keyPath`. False (and a warning) for an unknown path or a value
    /// that does not fit (an empty QVariant never fits).
    bool setValue(const QString &keyPath, const QVariant &value);

    [[nodiscard]] QPointF position() const { return modelValue(LayerProperty::position).toPointF(); }
    void setPosition(const QPointF &p) { setValue(QStringLiteral("position"), p); }
    [[nodiscard]] QRectF bounds() const { return modelValue(LayerProperty::bounds).toRectF(); }
    void setBounds(const QRectF &r) { setValue(QStringLiteral("bounds"), r); }
    [[nodiscard]] QPointF anchorPoint() const { return modelValue(LayerProperty::anchorPoint).toPointF(); }
    void setAnchorPoint(const QPointF &p) { setValue(QStringLiteral("anchorPoint"), p); }
    /// Sets bounds (at the origin) and position so that the layer covers `frame` of its
    /// superlayer (without a transform).
    void setFrame(const QRectF &frame);
    [[nodiscard]] double opacity() const { return modelValue(LayerProperty::opacity).toDouble(); }
    void setOpacity(double v) { setValue(QStringLiteral("opacity"), v); }
    [[nodiscard]] LayerTransform transform() const;
    void setTransform(const LayerTransform &t);
    void setBackgroundColor(const QColor &c) { setValue(QStringLiteral("backgroundColor"), c); }
    void setBorderColor(const QColor &c) { setValue(QStringLiteral("borderColor"), c); }
    void setBorderWidth(double v) { setValue(QStringLiteral("borderWidth"), v); }
    void setCornerRadius(double v) { setValue(QStringLiteral("cornerRadius"), v); }
    void setPath(const QPainterPath &p) { setValue(QStringLiteral("path"), QVariant::fromValue(p)); }
    void setStrokeStart(double v) { setValue(QStringLiteral("strokeStart"), v); }
    void setStrokeEnd(double v) { setValue(QStringLiteral("strokeEnd"), v); }
    void setLineWidth(double v) { setValue(QStringLiteral("lineWidth"), v); }
    void setFillColor(const QColor &c) { setValue(QStringLiteral("fillColor"), c); }
    void setStrokeColor(const QColor &c) { setValue(QStringLiteral("strokeColor"), c); }
    void setContents(const QImage &image) { setValue(QStringLiteral("contents"), image); }
    void setString(const QString &text) { setValue(QStringLiteral("string"), text); }
    void setFontSize(double v) { setValue(QStringLiteral("fontSize"), v); }
    void setForegroundColor(const QColor &c) { setValue(QStringLiteral("foregroundColor"), c); }
    [[nodiscard]] bool isHidden() const { return modelValue(LayerProperty::hidden).toBool(); }
    void setHidden(bool on) { setValue(QStringLiteral("hidden"), on); }
    [[nodiscard]] double zPosition() const { return modelValue(LayerProperty::zPosition).toDouble(); }
    void setZPosition(double v) { setValue(QStringLiteral("zPosition"), v); }

    // Properties that do not animate.
    [[nodiscard]] ContentsGravity contentsGravity() const { return m_gravity; }
    void setContentsGravity(ContentsGravity gravity) { m_gravity = gravity; noteChange(false); }
    [[nodiscard]] const QFont &font() const { return m_font; }
    /// The family and weight of `string`; its size is `fontSize`.
    void setFont(const QFont &font) { m_font = font; noteChange(false); }
    [[nodiscard]] Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; noteChange(false); }
    [[nodiscard]] bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool on) { m_wrapped = on; noteChange(false); }
    [[nodiscard]] bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool on) { m_masksToBounds = on; noteChange(false); }
    /// When on (the default), a partly transparent layer with sublayers is composed at full
    /// opacity first and then blended once with its opacity, so overlapping sublayers do not
    /// show through each other while it fades. When off, each sublayer is blended on its own.
    [[nodiscard]] bool allowsGroupOpacity() const { return m_allowsGroupOpacity; }
    void setAllowsGroupOpacity(bool on) { m_allowsGroupOpacity = on; noteChange(false); }

    // ---- gradient layers
    [[nodiscard]] bool isGradientLayer() const { return m_gradient; }
    [[nodiscard]] QList<QColor> colors() const;
    void setColors(const QList<QColor> &colors);
    /// None: the colours spread evenly.
    [[nodiscard]] std::optional<QList<double>> locations() const;
    void setLocations(const std::optional<QList<double>> &locations);
    [[nodiscard]] QPointF startPoint() const { return modelValue(LayerProperty::startPoint).toPointF(); }
    void setStartPoint(const QPointF &p) { setValue(QStringLiteral("startPoint"), p); }
    [[nodiscard]] QPointF endPoint() const { return modelValue(LayerProperty::endPoint).toPointF(); }
    void setEndPoint(const QPointF &p) { setValue(QStringLiteral("endPoint"), p); }

    // ---- animations
    /// Attaches a copy of `animation` under `key`; an animation already under that key is
    /// removed first (and told it did not finish). A copy whose begin time is 0 begins at the
    /// layer's current time. An empty key attaches the animation without a key.
    void addAnimation(const AnimationPtr &animation, const QString &key);
    /// The attached copy under `key`, or null.
    [[nodiscard]] AnimationPtr animationForKey(const QString &key) const;
    /// The keys of the attached animations, in the order they were added.
    [[nodiscard]] QStringList animationKeys() const;
    void removeAnimation(const QString &key);
    void removeAllAnimations();

    /// Whether an animation of this layer itself (not its sublayers or mask) has not ended at
    /// `layerTime`, this layer's own time.
    [[nodiscard]] bool animatesAt(double layerTime) const;
    /// When the animations of this layer, its mask and every layer below it next change what the
    /// tree shows, from media time `mediaTime` on (see AnimationSchedule).
    [[nodiscard]] AnimationSchedule animationSchedule(double mediaTime) const;

    /// Told of every change of this layer's tree while this layer is its root; not owned, null
    /// for none. Its owner clears it before it goes.
    void setTreeObserver(LayerTreeObserver *observer) { m_observer = observer; }
    [[nodiscard]] LayerTreeObserver *treeObserver() const { return m_observer; }

    // ---- presentation
    /// The value the layer shows at `keyPath` at media time `mediaTime`.
    [[nodiscard]] QVariant presentedValue(const QString &keyPath, double mediaTime) const;
    /// Every property as shown at `layerTime` (this layer's own time).
    [[nodiscard]] LayerState presentationAt(double layerTime) const;
    /// The properties that an animation shows at `layerTime`, each once, with the values it
    /// shows; every other property shows its model value. The same values as `presentationAt`,
    /// without copying the model (what a painter needs at each frame).
    [[nodiscard]] std::vector<std::pair<QString, QVariant>> animatedValuesAt(double layerTime) const;
    using AnimatedValues = std::vector<std::pair<QString, QVariant>>;
    /// The same values, shared: the layer keeps those of the last few times asked for (a frame
    /// asks for the same times several times: where its parts move, how far, what it paints)
    /// until the layer changes, and a caller keeps them without copying.
    [[nodiscard]] std::shared_ptr<const AnimatedValues> sharedAnimatedValuesAt(double layerTime) const;
    /// The animated values with, for each property, where its value is among them.
    struct ShownValues
    {
        AnimatedValues values;
        std::array<qint8, LayerPropertyCount> at{}; // an index into `values`, or −1: the model value
    };
    [[nodiscard]] std::shared_ptr<const ShownValues> sharedShownValuesAt(double layerTime) const;
    /// Ends the animations whose active time is over at `mediaTime`, in this layer, its mask and
    /// its sublayers: each is told it finished, and one that is removed on completion leaves
    /// its layer.
    void advance(double mediaTime);

private:
    /// Counts the change and tells the tree's observer, if its root has one.
    void noteChange(bool animations);
    /// Tells the tree's observer that this layer's animations are about to change.
    void noteAnimationsWillChange();
    [[nodiscard]] LayerTreeObserver *rootObserver() const;
    /// The layer above this one: its superlayer, or the layer it masks.
    [[nodiscard]] Layer *holder() const { return m_superlayer ? m_superlayer : m_maskedLayer; }
    void scheduleLocal(double layerTime, double rate, double mediaTime, AnimationSchedule &schedule) const;
    struct Entry
    {
        QString key;
        AnimationPtr animation;
        bool stopped = false;
    };
    struct Flat;

    Layer() = default;
    void advanceLocal(double layerTime);
    void detachSublayer(Layer *layer);
    void stopAnimationsOfTree();
    [[nodiscard]] std::vector<Flat> flatten() const;
    /// The flattened animations, made again only after the animations changed.
    [[nodiscard]] const std::vector<Flat> &flats() const;
    [[nodiscard]] QVariant evaluateProperty(LayerProperty property, double layerTime, size_t upto,
                                            const std::vector<Flat> &flats,
                                            std::vector<std::optional<QVariant>> &startValues) const;
    /// Forgets the values kept for earlier times and the start values of the animations.
    void forgetShownValues() const;

    QString m_name;
    Layer *m_superlayer = nullptr;
    QList<LayerPtr> m_sublayers;
    LayerPtr m_mask;
    Layer *m_maskedLayer = nullptr; // not owned: the layer whose mask this is
    LayerTreeObserver *m_observer = nullptr;
    double m_beginTime = 0.0;
    double m_speed = 1.0;
    double m_timeOffset = 0.0;
    std::array<QVariant, LayerPropertyCount> m_model; // by property number
    ContentsGravity m_gravity = ContentsGravity::Resize;
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_wrapped = false;
    bool m_masksToBounds = false;
    bool m_allowsGroupOpacity = true;
    bool m_gradient = false;
    std::vector<Entry> m_animations;
    // What the attached animations flatten to, the values they showed at the last few times
    // asked for, and where each animation that starts from the presented value starts (its
    // flattened index; the value is the same at whatever time the layer is shown); all made
    // again after any change of the layer.
    mutable std::shared_ptr<const std::vector<Flat>> m_flats;
    struct ShownAt
    {
        double time = 0.0;
        std::shared_ptr<const ShownValues> values;
    };
    static constexpr size_t ShownTimes = 12;
    mutable std::array<ShownAt, ShownTimes> m_shown;
    mutable size_t m_shownNext = 0; // the slot the next new time goes to
    mutable std::vector<std::optional<QVariant>> m_startValues;
    // From which layer time on every animation has ended (infinite while one runs for ever), and
    // the values they show from then on, which no longer change.
    mutable std::optional<double> m_stillAfter;
    mutable std::shared_ptr<const ShownValues> m_stillValues;
};

} // namespace purgo::platform
