/*
 * A layer keeps model values in an array indexed by property number, and its attached animations
 * are laid over them to give what it shows at a time. Attached animations are flattened once,
 * groups dissolved, into a list that property evaluation walks; the results are cached per layer
 * time. Each setter, tree edit or animation change ends in noteChange, which drops the caches and
 * then tells the observer at the root. Times pass down the tree through begin time, speed and
 * offset, and advance follows the same path to end animations and call their delegates. Delegates
 * may change the tree, so loops that call them run over copies.
 */
#include "platform/animation/Layer.h"

#include "platform/animation/Animation.h"
#include "platform/animation/LayerTransform.h"
#include "platform/animation/LayerValues.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcLayer, "purgo.platform.animation")

namespace purgo::platform {

namespace {

/// The properties in the order of their numbers, with the value a new layer has.
const std::array<std::pair<QString, QVariant>, LayerPropertyCount> &properties()
{
    // The row index is the number in LayerProperty, so rows and enumerators must stay in the same
    // order. The type of each default also matters: setValue converts later values to the type
    // that is already stored.
    static const std::array<std::pair<QString, QVariant>, LayerPropertyCount> table = {{
        {QStringLiteral("position"), QPointF()},
        {QStringLiteral("bounds"), QRectF()},
        {QStringLiteral("anchorPoint"), QPointF(0.5, 0.5)},
        {QStringLiteral("opacity"), 1.0},
        {QStringLiteral("transform"), QVariant::fromValue(LayerTransform{})},
        {QStringLiteral("backgroundColor"), QColor(Qt::transparent)},
        {QStringLiteral("borderColor"), QColor(Qt::black)},
        {QStringLiteral("borderWidth"), 0.0},
        {QStringLiteral("cornerRadius"), 0.0},
        {QStringLiteral("path"), QVariant::fromValue(QPainterPath())},
        {QStringLiteral("strokeStart"), 0.0},
        {QStringLiteral("strokeEnd"), 1.0},
        {QStringLiteral("lineWidth"), 1.0},
        {QStringLiteral("fillColor"), QColor(Qt::black)},
        {QStringLiteral("strokeColor"), QColor(Qt::transparent)},
        {QStringLiteral("contents"), QImage()},
        {QStringLiteral("string"), QString()},
        {QStringLiteral("fontSize"), 36.0},
        {QStringLiteral("foregroundColor"), QColor(Qt::white)},
        {QStringLiteral("hidden"), false},
        {QStringLiteral("zPosition"), 0.0},
        {QStringLiteral("colors"), QVariantList()},
        {QStringLiteral("locations"), QVariantList()},
        {QStringLiteral("startPoint"), QPointF(0.5, 0.0)},
        {QStringLiteral("endPoint"), QPointF(0.5, 1.0)},
    }};
    return table;
}

const std::array<QVariant, LayerPropertyCount> &defaultValues()
{
    // Built once on first use, so that creating a layer copies an array of variants without
    // walking the names.
    static const std::array<QVariant, LayerPropertyCount> values = [] {
        std::array<QVariant, LayerPropertyCount> byNumber;
        for (size_t i = 0; i < LayerPropertyCount; ++i)
            byNumber[i] = properties()[i].second;
        return byNumber;
    }();
    return values;
}

std::pair<QString, QString> splitKeyPath(const QString &keyPath)
{
    // Only the first dot splits: "transform.scale.x" gives "transform" and "scale.x", and
    // "opacity" gives "opacity" with an empty sub-path, which stands for the whole property.
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {keyPath, QString()};
    return {keyPath.left(dot), keyPath.mid(dot + 1)};
}

// Converts a value given for a whole property to the property's own type where Qt can
// (an int opacity, a QPoint position); other values are kept as given.
QVariant coerced(const QVariant &value, const QVariant &current)
{
    // An invalid value comes back as it is, so callers that must not store one check for it
    // themselves, as setValue does.
    if (!value.isValid() || value.typeId() == current.typeId())
        return value;
    if (LayerValues::toNumber(current) && LayerValues::toNumber(value))
        return value.toDouble();
    // A failed convert() clears the variant it is called on, so the attempt is made on a copy and
    // the given value can still be returned.
    QVariant copy = value;
    if (copy.convert(current.metaType()))
        return copy;
    return value;
}

} // namespace

// One property animation taken out of its groups, with what evaluation needs worked out
// beforehand. The pointers are borrowed from m_animations and the animations it holds, so a list
// of these is valid only until the entries change; noteChange(true) drops it.
struct Layer::Flat
{
    const Entry *entry = nullptr;              // top-level attachment
    const PropertyAnimation *animation = nullptr;
    std::vector<const Animation *> groups;     // enclosing groups, outermost first
    LayerProperty property = LayerProperty::position;
    QString subPath;
    int part = 0;                              // the same number for the same sub-path of a property (0: the whole)
    double startTime = 0.0;                    // layer time at which the animation starts
    size_t next = 0;                           // the next flat of the same property (none: the size)
    bool ownValue = false;                     // shows values of its own, whatever lies beneath
};

LayerPtr Layer::create(const QString &name)
{
    // The constructor is private, which rules out std::make_shared here. Holding the layer in a
    // shared_ptr from the start is what makes shared_from_this() work later.
    LayerPtr layer(new Layer);
    layer->m_name = name;
    layer->m_model = defaultValues();
    return layer;
}

LayerPtr Layer::createGradient(const QString &name)
{
    LayerPtr layer = create(name);
    layer->m_gradient = true;
    return layer;
}

QList<QColor> Layer::colors() const
{
    QList<QColor> result;
    for (const QVariant &colour : modelValue(LayerProperty::colors).toList())
        result.append(colour.value<QColor>());
    return result;
}

void Layer::setColors(const QList<QColor> &colors)
{
    QVariantList list;
    for (const QColor &colour : colors)
        list.append(colour);
    setValue(QStringLiteral("colors"), list);
}

std::optional<QList<double>> Layer::locations() const
{
    const QVariantList list = modelValue(LayerProperty::locations).toList();
    // An empty list is how the model stores "no locations", so an empty list given to setLocations
    // also reads back as none.
    if (list.isEmpty())
        return std::nullopt;
    QList<double> result;
    for (const QVariant &location : list)
        result.append(location.toDouble());
    return result;
}

void Layer::setLocations(const std::optional<QList<double>> &locations)
{
    QVariantList list;
    for (double location : locations.value_or(QList<double>()))
        list.append(location);
    setValue(QStringLiteral("locations"), list);
}

Layer::~Layer()
{
    // The sublayers (and the mask) leave the tree with this layer and lose their animations,
    // as on removeFromSuperlayer(); that also ends delegate cycles that would keep them.
    const auto sublayers = std::exchange(m_sublayers, {});
    for (const auto &sublayer : sublayers) {
        // The link up is cut before the animations stop, so that the notifications and delegate
        // calls that follow cannot climb into the layer being destroyed.
        sublayer->m_superlayer = nullptr;
        sublayer->stopAnimationsOfTree();
    }
    if (const LayerPtr mask = std::exchange(m_mask, nullptr)) {
        // A mask's back pointer names the layer that took it last. It is cleared only if it still
        // points here, so the link to another layer survives.
        if (mask->m_maskedLayer == this)
            mask->m_maskedLayer = nullptr;
        mask->stopAnimationsOfTree();
    }
}

void Layer::noteChange(bool animations)
{
    // The caches go before the observer is called, so an observer that reads the layer at once
    // gets values worked out from the new state. The flattened list does not depend on model
    // values and is kept unless the animations may have changed.
    forgetShownValues();
    if (animations)
        m_flats.reset();
    if (LayerTreeObserver *observer = rootObserver())
        observer->layerTreeDidChange(*this, animations);
}

LayerTreeObserver *Layer::rootObserver() const
{
    const Layer *root = this;
    // The climb goes through holder(), so a change inside a mask reaches the observer of the tree
    // that the masked layer belongs to.
    while (const Layer *up = root->holder())
        root = up;
    return root->m_observer;
}

void Layer::noteAnimationsWillChange()
{
    if (LayerTreeObserver *observer = rootObserver())
        observer->layerAnimationsWillChange(*this);
}

void Layer::setMask(LayerPtr mask)
{
    // Walking up from this layer finds the mask if it is this layer or one that holds it. Such a
    // link would close a cycle: rootObserver() would never reach a root and the owning pointers
    // would keep each other alive. A null mask skips the loop and just clears the mask.
    for (const Layer *layer = this; mask && layer; layer = layer->holder()) {
        if (layer == mask.get()) {
            qCWarning(lcLayer) << "refusing to make a layer the mask of itself or of a layer below it";
            return;
        }
    }
    if (m_mask && m_mask->m_maskedLayer == this)
        m_mask->m_maskedLayer = nullptr;
    m_mask = std::move(mask);
    if (m_mask)
        m_mask->m_maskedLayer = this;
    noteChange(true);
}

void Layer::addSublayer(const LayerPtr &layer)
{
    insertSublayer(layer, m_sublayers.size());
}

void Layer::insertSublayer(const LayerPtr &layer, qsizetype index)
{
    if (!layer || layer.get() == this)
        return;
    // The same guard against cycles as in setMask. It follows masked layers as well as
    // superlayers, so a layer cannot be put inside its own mask either.
    for (const Layer *ancestor = this; ancestor; ancestor = ancestor->holder()) {
        if (ancestor == layer.get()) {
            qCWarning(lcLayer) << "refusing to make a layer a sublayer of its own descendant";
            return;
        }
    }
    // `layer` may refer to an element of the very list that detachSublayer shrinks. The copy keeps
    // the layer alive and gives a pointer that stays valid after the removal.
    LayerPtr keep = layer;
    if (layer->m_superlayer)
        layer->m_superlayer->detachSublayer(layer.get());
    // Clamped after the detach, because moving a layer within the same parent shortens the list
    // first. With sublayers A, B, C, moving A to index 3 leaves two entries, so the index becomes
    // 2 and A lands at the end.
    index = std::clamp<qsizetype>(index, 0, m_sublayers.size());
    m_sublayers.insert(index, keep);
    keep->m_superlayer = this;
    noteChange(true);
}

// Unlinks the layer but leaves its animations attached, so insertSublayer can move a layer while
// it animates; removeFromSuperlayer stops them itself. The list may hold the last owning pointer,
// so callers keep one of their own across the call.
void Layer::detachSublayer(Layer *layer)
{
    for (qsizetype i = 0; i < m_sublayers.size(); ++i) {
        if (m_sublayers[i].get() == layer) {
            m_sublayers.removeAt(i);
            break;
        }
    }
    layer->m_superlayer = nullptr;
    noteChange(false);
}

void Layer::removeFromSuperlayer()
{
    if (!m_superlayer)
        return;
    // The superlayer may hold the last reference; this one keeps the layer alive until its
    // animations are stopped.
    auto self = shared_from_this();
    m_superlayer->detachSublayer(this);
    stopAnimationsOfTree();
}

void Layer::stopAnimationsOfTree()
{
    removeAllAnimations();
    // Iterates over a copy, since the delegates told along the way may add or remove sublayers.
    const auto sublayers = m_sublayers;
    for (const auto &sublayer : sublayers)
        sublayer->stopAnimationsOfTree();
    if (m_mask)
        m_mask->stopAnimationsOfTree();
}

double Layer::convertTime(double time, const Layer *from) const
{
    // Up from `from` to media time…
    for (const Layer *layer = from; layer; layer = layer->m_superlayer) {
        // Inverse of the step down. With begin time 10, speed 2 and offset 0, media time 13 is
        // layer time 6, and 6 / 2 + 10 gives 13 again. At speed 0 every outer time maps to the
        // same layer time, so there is no inverse and the begin time stands in.
        if (layer->m_speed != 0.0)
            time = (time - layer->m_timeOffset) / layer->m_speed + layer->m_beginTime;
        else
            time = layer->m_beginTime;
    }
    // …then down from the root to this layer.
    std::vector<const Layer *> chain;
    for (const Layer *layer = this; layer; layer = layer->m_superlayer)
        chain.push_back(layer);
    // The chain was collected from this layer upwards, so it is read in reverse to apply the
    // root's timing first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        time = (time - (*it)->m_beginTime) * (*it)->m_speed + (*it)->m_timeOffset;
    return time;
}

double Layer::currentTime() const
{
    return convertTime(currentMediaTime(), nullptr);
}

std::optional<LayerProperty> Layer::propertyNamed(const QString &name)
{
    static const QHash<QString, LayerProperty> numbers = [] {
        QHash<QString, LayerProperty> byName;
        for (size_t i = 0; i < LayerPropertyCount; ++i)
            byName.insert(properties()[i].first, LayerProperty(i));
        return byName;
    }();
    const auto it = numbers.constFind(name);
    if (it == numbers.cend())
        return std::nullopt;
    return *it;
}

const QString &Layer::propertyName(LayerProperty property)
{
    return properties()[size_t(property)].first;
}

QVariant Layer::value(const QString &keyPath) const
{
    const auto [name, subPath] = splitKeyPath(keyPath);
    const std::optional<LayerProperty> property = propertyNamed(name);
    if (!property)
        return {};
    return LayerValues::component(modelValue(*property), subPath);
}

bool Layer::setValue(const QString &keyPath, const QVariant &value)
{
    const auto [name, subPath] = splitKeyPath(keyPath);
    const std::optional<LayerProperty> property = propertyNamed(name);
    if (!property) {
        qCWarning(lcLayer) << "layer has no property" << keyPath;
        return false;
    }
    // An empty value is refused before the model is touched, because the stored value's type
    // guides the conversion of later ones.
    if (!value.isValid()) {
        qCWarning(lcLayer) << "refusing an empty value for" << keyPath;
        return false;
    }
    QVariant &current = m_model[size_t(*property)];
    if (subPath.isEmpty()) {
        // The old value serves as the type to convert to: an int 1 given for opacity is stored as
        // 1.0.
        current = coerced(value, current);
        noteChange(false);
        return true;
    }
    if (!LayerValues::setComponent(current, subPath, value)) {
        qCWarning(lcLayer) << "cannot set" << keyPath << "to" << value;
        return false;
    }
    noteChange(false);
    return true;
}

void Layer::setFrame(const QRectF &frame)
{
    const QPointF anchor = anchorPoint();
    setBounds(QRectF(QPointF(0, 0), frame.size()));
    // Position is where the anchor sits. A frame at (10, 20) sized 100 by 50 with anchor (0.5,
    // 0.5) gives bounds (0, 0, 100, 50) and position (60, 45). Bounds and position are set
    // separately, so the observer hears of two changes.
    setPosition(QPointF(frame.x() + anchor.x() * frame.width(), frame.y() + anchor.y() * frame.height()));
}

LayerTransform Layer::transform() const
{
    return modelValue(LayerProperty::transform).value<LayerTransform>();
}

void Layer::setTransform(const LayerTransform &t)
{
    setValue(QStringLiteral("transform"), QVariant::fromValue(t));
}

void Layer::addAnimation(const AnimationPtr &animation, const QString &key)
{
    if (!animation)
        return;
    // Changes made later to the caller's animation do not reach the attached copy, and the begin
    // time filled in below does not alter the caller's object.
    AnimationPtr attached = animation->copy();
    if (attached->beginTime() == 0.0)
        attached->setBeginTime(currentTime());
    // Announced while the old animations are still attached, so the observer can still read what
    // the layer shows before the change.
    noteAnimationsWillChange();

    Entry replaced;
    if (!key.isEmpty()) {
        const auto it = std::find_if(m_animations.begin(), m_animations.end(),
                                     [&](const Entry &e) { return e.key == key; });
        if (it != m_animations.end()) {
            replaced = *it;
            m_animations.erase(it);
        }
    }
    m_animations.push_back(Entry{key, attached, false});
    noteChange(true);
    // The delegate is called last, when the new entry is in place and the observer has been told,
    // so it may safely find or change animations here. A stopped entry was already told of its end
    // and is not told again.
    if (replaced.animation && !replaced.stopped && replaced.animation->delegate())
        replaced.animation->delegate()->animationDidStop(replaced.animation, false);
}

AnimationPtr Layer::animationForKey(const QString &key) const
{
    // Animations without a key cannot be looked up or removed one by one; they leave on completion
    // or through removeAllAnimations().
    if (key.isEmpty())
        return nullptr;
    for (const auto &entry : m_animations) {
        if (entry.key == key)
            return entry.animation;
    }
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto &entry : m_animations) {
        if (!entry.key.isEmpty())
            keys.append(entry.key);
    }
    return keys;
}

void Layer::removeAnimation(const QString &key)
{
    if (key.isEmpty())
        return;
    const auto it = std::find_if(m_animations.begin(), m_animations.end(),
                                 [&](const Entry &e) { return e.key == key; });
    if (it == m_animations.end())
        return;
    noteAnimationsWillChange();
    // A copy of the entry, because erase() destroys the original and the delegate call below still
    // needs the animation.
    const Entry removed = *it;
    m_animations.erase(it);
    noteChange(true);
    if (!removed.stopped && removed.animation->delegate())
        removed.animation->delegate()->animationDidStop(removed.animation, false);
}

void Layer::removeAllAnimations()
{
    if (!m_animations.empty())
        noteAnimationsWillChange();
    // The list is emptied before any delegate runs, so an animation that a delegate adds in reply
    // is not part of this removal and stays attached.
    const auto removed = std::exchange(m_animations, {});
    if (!removed.empty())
        noteChange(true);
    for (const auto &entry : removed) {
        if (!entry.stopped && entry.animation->delegate())
            entry.animation->delegate()->animationDidStop(entry.animation, false);
    }
}

void Layer::advance(double mediaTime)
{
    double time = mediaTime;
    std::vector<const Layer *> chain;
    // Carries media time down through the superlayers. From here on advanceLocal hands each layer
    // its own time, so the chain is walked once for the whole subtree.
    for (const Layer *layer = m_superlayer; layer; layer = layer->m_superlayer)
        chain.push_back(layer);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        time = (time - (*it)->m_beginTime) * (*it)->m_speed + (*it)->m_timeOffset;
    advanceLocal((time - m_beginTime) * m_speed + m_timeOffset);
}

void Layer::advanceLocal(double layerTime)
{
    // A delegate may drop the last outside reference to this layer in the middle of the pass.
    auto self = shared_from_this();
    // Most layers have nothing that ends at a given frame.
    const bool ends = std::any_of(m_animations.cbegin(), m_animations.cend(), [&](const Entry &entry) {
        return !entry.stopped && entry.animation->hasEnded(layerTime);
    });
    // Filled only when something ends, so an ordinary frame copies no animation pointers. It is
    // needed then because a delegate may change m_animations, which would invalidate iterators
    // into it.
    std::vector<AnimationPtr> snapshot;
    if (ends) {
        snapshot.reserve(m_animations.size());
        for (const auto &entry : m_animations)
            snapshot.push_back(entry.animation);
    }

    for (const auto &animation : snapshot) {
        // A delegate called earlier in this pass may have removed or replaced it.
        const auto it = std::find_if(m_animations.begin(), m_animations.end(),
                                     [&](const Entry &e) { return e.animation == animation; });
        if (it == m_animations.end() || it->stopped || !animation->hasEnded(layerTime))
            continue;
        noteAnimationsWillChange();
        // Marked before the delegate is called, so a nested advance or a removal made by the
        // delegate does not report the same end twice. An animation that is not removed on
        // completion stays in the list with this mark and still takes part in evaluation.
        it->stopped = true;
        if (animation->isRemovedOnCompletion())
            m_animations.erase(it);
        noteChange(true);
        // Uses the pointer from the snapshot, since `it` is no longer valid after the erase above
        // or may point to another entry.
        if (animation->delegate())
            animation->delegate()->animationDidStop(animation, true);
    }

    // Sublayers are visited after this layer's delegates have run, so the list copied here already
    // has the changes they made.
    const auto sublayers = m_sublayers;
    for (const auto &sublayer : sublayers)
        sublayer->advanceLocal((layerTime - sublayer->m_beginTime) * sublayer->m_speed + sublayer->m_timeOffset);
    if (m_mask)
        m_mask->advanceLocal((layerTime - m_mask->m_beginTime) * m_mask->m_speed + m_mask->m_timeOffset);
}

bool Layer::animatesAt(double layerTime) const
{
    // Counts an animation that still waits to begin, but not one whose time is over and which has
    // yet to be told.
    return std::any_of(m_animations.cbegin(), m_animations.cend(),
                       [&](const Entry &entry) { return !entry.stopped && !entry.animation->hasEnded(layerTime); });
}

namespace {
void keepEarliest(std::optional<double> &slot, double time)
{
    if (!slot || time < *slot)
        slot = time;
}
} // namespace

AnimationSchedule Layer::animationSchedule(double mediaTime) const
{
    // This layer's time, and how fast it runs against media time.
    double rate = 1.0;
    // Speeds multiply along the chain: a layer at speed 0.5 inside one at speed 2 runs at rate 1,
    // as fast as media time.
    for (const Layer *layer = this; layer; layer = layer->m_superlayer)
        rate *= layer->m_speed;
    AnimationSchedule schedule;
    scheduleLocal(convertTime(mediaTime, nullptr), rate, mediaTime, schedule);
    return schedule;
}

void Layer::scheduleLocal(double layerTime, double rate, double mediaTime, AnimationSchedule &schedule) const
{
    for (const Entry &entry : m_animations) {
        if (entry.stopped)
            continue;
        const Animation &animation = *entry.animation;
        // Leaving here also keeps the divisions by speed and rate below away from zero. Sublayers
        // are still visited, with a rate of 0 of their own.
        if (rate == 0.0 || animation.speed() == 0.0)
            continue; // its time stands still: it neither moves nor ends
        if (rate < 0.0 || animation.speed() < 0.0) {
            // Time running backwards: taken as moving now, without an end to wait for.
            keepEarliest(schedule.nextFrame, mediaTime);
            continue;
        }
        const double start = animation.parentTimeOfStart();
        // Over but not yet advanced: both moments are now, so that the caller advances the tree
        // without delay.
        if (animation.hasEnded(layerTime)) {
            keepEarliest(schedule.nextFrame, mediaTime);
            keepEarliest(schedule.nextEnd, mediaTime);
            continue;
        }
        const double end = start + animation.activeDuration() / animation.speed();
        // An animation that runs for ever has an infinite end and sets no nextEnd.
        if (std::isfinite(end))
            keepEarliest(schedule.nextEnd, mediaTime + (end - layerTime) / rate);
        // Dividing by the rate turns layer seconds into media seconds. At media time 100, layer
        // time 4 and rate 2, an animation from 6 to 10 next changes the picture at 101 and ends at
        // 103.
        keepEarliest(schedule.nextFrame, layerTime >= start ? mediaTime : mediaTime + (start - layerTime) / rate);
    }
    for (const LayerPtr &sublayer : m_sublayers)
        sublayer->scheduleLocal((layerTime - sublayer->m_beginTime) * sublayer->m_speed + sublayer->m_timeOffset,
                                rate * sublayer->m_speed, mediaTime, schedule);
    if (m_mask)
        m_mask->scheduleLocal((layerTime - m_mask->m_beginTime) * m_mask->m_speed + m_mask->m_timeOffset,
                              rate * m_mask->m_speed, mediaTime, schedule);
}

const std::vector<Layer::Flat> &Layer::flats() const
{
    // Made on first use after a reset. The returned reference holds until noteChange(true) resets
    // the pointer.
    if (!m_flats)
        m_flats = std::make_shared<const std::vector<Flat>>(flatten());
    return *m_flats;
}

std::vector<Layer::Flat> Layer::flatten() const
{
    std::vector<Flat> flats;
    // Depth-first through groups, keeping the chain of enclosing groups.
    std::function<void(const Entry &, const AnimationPtr &, std::vector<const Animation *> &)> visit;
    // Visits entries in the order they were attached and puts a group's members in the group's
    // place. That order is the order in which evaluation stacks them, so later ones lie on top.
    visit = [&](const Entry &entry, const AnimationPtr &animation, std::vector<const Animation *> &groups) {
        if (!animation)
            return;
        if (animation->kind() == Animation::Kind::Group) {
            groups.push_back(animation.get());
            for (const auto &member : static_cast<const AnimationGroup &>(*animation).animations())
                visit(entry, member, groups);
            groups.pop_back();
            return;
        }
        const auto *property = static_cast<const PropertyAnimation *>(animation.get());
        const auto [name, subPath] = splitKeyPath(property->keyPath());
        const std::optional<LayerProperty> number = propertyNamed(name);
        // A key path whose property is unknown drops out here and has no effect on what is shown.
        if (!number)
            return;
        Flat flat;
        flat.entry = &entry;
        flat.animation = property;
        flat.groups = groups;
        flat.property = *number;
        flat.subPath = subPath;
        // Where the animation starts, carried out through its groups into layer time.
        double start = property->parentTimeOfStart();
        // Runs from the innermost group outwards. A member that starts at 1 in a group that starts
        // at 5 with speed 2 starts at 5 + 1 / 2 = 5.5 outside it.
        for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
            const Animation *group = *g;
            start = group->speed() != 0.0 ? group->parentTimeOfStart() + start / group->speed()
                                          : group->beginTime();
        }
        flat.startTime = start;
        if (property->kind() == Animation::Kind::Basic)
            flat.ownValue = static_cast<const BasicAnimation *>(property)->toValue().isValid();
        else if (property->kind() == Animation::Kind::Keyframe)
            flat.ownValue = !static_cast<const KeyframeAnimation *>(property)->values().isEmpty();
        flats.push_back(std::move(flat));
    };
    std::vector<const Animation *> groups;
    for (const auto &entry : m_animations)
        visit(entry, entry.animation, groups);
    // The parts of properties, numbered so that an evaluation compares numbers, not names.
    QStringList parts;
    for (Flat &flat : flats) {
        if (flat.subPath.isEmpty())
            continue;
        qsizetype at = parts.indexOf(flat.subPath);
        if (at < 0) {
            at = parts.size();
            parts.append(flat.subPath);
        }
        // Numbers start at 1, as 0 means the whole property. Two properties may share a number for
        // the same sub-path, which does no harm because an evaluation looks at one property at a
        // time. Only equal text counts as the same part: "scale" and "scale.x" get different
        // numbers.
        flat.part = int(at) + 1;
    }
    // A property is evaluated through its own animations only.
    for (size_t i = 0; i < flats.size(); ++i) {
        // For animations of opacity, position, opacity the links are 2, 3, 3, where 3 is the size
        // and ends the walk.
        flats[i].next = flats.size();
        for (size_t j = i + 1; j < flats.size(); ++j)
            if (flats[j].property == flats[i].property) {
                flats[i].next = j;
                break;
            }
    }
    return flats;
}

// Starts from the model value and lays the property's animations over it in list order, using only
// flats with an index below `upto`. Full evaluations pass the list's size; a start value passes
// the animation's own index, so each recursion looks at a shorter stretch and must end.
QVariant Layer::evaluateProperty(LayerProperty property, double layerTime, size_t upto,
                                 const std::vector<Flat> &flats,
                                 std::vector<std::optional<QVariant>> &startValues) const
{
    QVariant value = m_model[size_t(property)];
    size_t first = 0;
    // If no animation of the property lies below `upto`, the loop finds nothing, `shown` stays
    // empty and the model value is returned.
    while (first < upto && first < flats.size() && flats[first].property != property)
        ++first;
    // The animations of the property that show at this time, each with its simple time; from
    // the last one back, an animation that shows a value of its own hides those before it
    // that show the same part of the property (or any part, for the whole property).
    QVarLengthArray<std::pair<size_t, double>, 32> shown;
    for (size_t i = first; i < upto && i < flats.size(); i = flats[i].next) {
        const Flat &flat = flats[i];
        // An animation removed on completion shows nothing once it has ended.
        const Animation &top = *flat.entry->animation;
        // The attached animation decides this for everything inside it; the same setting on a
        // group's member is not looked at here.
        if (top.isRemovedOnCompletion() && top.hasEnded(layerTime))
            continue;
        std::optional<double> time = layerTime;
        for (const Animation *group : flat.groups) {
            // Each group turns the time into its own before the next one inside uses it. If any of
            // them gives no time, the animation shows nothing at this moment.
            time = group->simpleTime(*time);
            if (!time)
                break;
        }
        if (time)
            time = flat.animation->simpleTime(*time);
        if (time)
            shown.append({i, *time});
    }
    // Searches back for the last animation that sets the whole property by itself and begins
    // there. If the third of four shown is such a one, `from` is 2 and the first two are not
    // evaluated; if there is none, it reaches 0.
    qsizetype from = shown.size();
    while (from > 0) {
        const Flat &flat = flats[shown[--from].first];
        if (flat.ownValue && flat.subPath.isEmpty())
            break;
    }
    // An animation of a part is hidden by a later one of the same part that shows a value of its
    // own: found from the last one back, by the parts' numbers.
    QVarLengthArray<bool, 32> hidden(shown.size(), false);
    {
        QVarLengthArray<bool, 16> ownLater;
        for (qsizetype n = shown.size() - 1; n >= from; --n) {
            const Flat &flat = flats[shown[n].first];
            if (flat.part == 0)
                continue;
            if (ownLater.size() <= flat.part)
                ownLater.resize(flat.part + 1, false);
            // Read before this animation sets the flag, so it is hidden by later ones and not by
            // itself. With two animations of "scale.x" that both have own values, the second marks
            // the part and the first is skipped.
            hidden[n] = ownLater[flat.part];
            if (flat.ownValue)
                ownLater[flat.part] = true;
        }
    }
    for (qsizetype n = from; n < shown.size(); ++n) {
        const auto [i, time] = shown[n];
        const Flat &flat = flats[i];
        if (hidden[n])
            continue;
        // The part as left by the model and the animations applied so far, which is what this one
        // builds on and whose type its result is converted to.
        const QVariant underlying = LayerValues::component(value, flat.subPath);
        QVariant startValue;
        if (flat.animation->startsFromPresentedValue()) {
            // Worked out at the animation's own start time from the animations before it, so it
            // does not depend on the time being shown and can be kept by index. Without the cache,
            // every frame would repeat the recursion.
            if (!startValues[i]) {
                const QVariant whole = evaluateProperty(property, flat.startTime, i, flats, startValues);
                startValues[i] = LayerValues::component(whole, flat.subPath);
            }
            startValue = *startValues[i];
        }
        const QVariant shownValue = flat.animation->valueAt(time, startValue, underlying);
        // A value that cannot be set is logged at debug level only, as this can recur at every
        // frame, and the loop goes on with the next animation.
        if (!LayerValues::setComponent(value, flat.subPath, coerced(shownValue, underlying)))
            qCDebug(lcLayer) << "animation value" << shownValue << "does not fit" << flat.animation->keyPath();
    }
    return value;
}

void Layer::forgetShownValues() const
{
    // Drops only this layer's hold; a caller that still has one of these results keeps it
    // unchanged. Start values go as well, because they are built on the model.
    for (ShownAt &shown : m_shown)
        shown.values.reset();
    m_startValues.clear();
    m_stillAfter.reset();
    m_stillValues.reset();
}

std::vector<std::pair<QString, QVariant>> Layer::animatedValuesAt(double layerTime) const
{
    if (m_animations.empty())
        return {};
    return *sharedAnimatedValuesAt(layerTime);
}

std::shared_ptr<const Layer::AnimatedValues> Layer::sharedAnimatedValuesAt(double layerTime) const
{
    std::shared_ptr<const ShownValues> shown = sharedShownValuesAt(layerTime);
    const AnimatedValues *values = &shown->values;
    // Points at the `values` member while sharing ownership of the whole ShownValues. A caller's
    // hold therefore counts in use_count(), which keeps sharedShownValuesAt from writing over it.
    return std::shared_ptr<const AnimatedValues>(std::move(shown), values);
}

std::shared_ptr<const Layer::ShownValues> Layer::sharedShownValuesAt(double layerTime) const
{
    // One result shared by all layers without animations: no values, and −1 for every property.
    static const auto none = [] {
        auto values = std::make_shared<ShownValues>();
        values->at.fill(-1);
        return std::shared_ptr<const ShownValues>(std::move(values));
    }();
    if (m_animations.empty())
        return none;
    for (const ShownAt &shown : m_shown)
        if (shown.values && shown.time == layerTime)
            return shown.values;
    if (!m_stillAfter) {
        // After its active time an animation shows the same (its end, or nothing) at any time.
        double after = -std::numeric_limits<double>::infinity();
        for (const Entry &entry : m_animations) {
            const Animation &animation = *entry.animation;
            // An animation that starts at 2 with an active duration of 3 at speed 1 is still from
            // 5 on, and the latest such time counts. With a speed of zero or below no such time is
            // taken, and infinity keeps the layer from being treated as still.
            after = std::max(after, animation.speed() > 0.0
                                        ? animation.parentTimeOfStart() + animation.activeDuration() / animation.speed()
                                        : std::numeric_limits<double>::infinity());
        }
        m_stillAfter = after;
    }
    const bool still = layerTime >= *m_stillAfter;
    if (still && m_stillValues)
        return m_stillValues;
    const std::vector<Flat> &flats = this->flats();
    // forgetShownValues() empties this list, so it is sized again here, one unset slot for each
    // flat, before evaluation indexes it.
    if (m_startValues.size() != flats.size())
        m_startValues.assign(flats.size(), std::nullopt);
    // The values of the time given up for this one are written over when nobody holds them any
    // more (a frame works out each moving layer once: no allocation for it then).
    std::shared_ptr<ShownValues> shown;
    // A count of 1 means that the slot is the sole owner, so no caller can see the rewrite. The
    // cast is valid because the object was created non-const below, and clear() keeps the vector's
    // memory for reuse.
    if (ShownAt &slot = m_shown[m_shownNext]; !still && slot.values && slot.values.use_count() == 1) {
        shown = std::const_pointer_cast<ShownValues>(std::exchange(slot.values, nullptr));
        shown->values.clear();
    } else {
        shown = std::make_shared<ShownValues>();
    }
    shown->values.reserve(flats.size());
    shown->at.fill(-1);
    for (const auto &flat : flats) {
        qint8 &at = shown->at[size_t(flat.property)];
        // Several animations may drive one property; the first one met evaluates them all
        // together, so the property gets one value. The index fits a qint8, as there can be no
        // more values than properties.
        if (at >= 0)
            continue;
        at = qint8(shown->values.size());
        shown->values.emplace_back(propertyName(flat.property),
                                   evaluateProperty(flat.property, layerTime, flats.size(), flats, m_startValues));
    }
    if (still) {
        // Kept outside the ring of slots, so a layer at rest answers every later time from here
        // without using up a slot.
        m_stillValues = std::move(shown);
        return m_stillValues;
    }
    ShownAt &slot = m_shown[m_shownNext];
    // The slots are filled in turn, so with 12 of them the thirteenth new time takes the place of
    // the oldest.
    m_shownNext = (m_shownNext + 1) % ShownTimes;
    slot.time = layerTime;
    slot.values = std::move(shown);
    return slot.values;
}

LayerState Layer::presentationAt(double layerTime) const
{
    LayerState state;
    for (size_t i = 0; i < LayerPropertyCount; ++i)
        state.insert(properties()[i].first, m_model[i]);
    // Model values go in first and animated ones replace them by name. animatedValuesAt returns a
    // copy of its own, so moving values out of it leaves the cache intact.
    for (auto &[property, value] : animatedValuesAt(layerTime))
        state.insert(property, std::move(value));
    return state;
}

QVariant Layer::presentedValue(const QString &keyPath, double mediaTime) const
{
    const auto [name, subPath] = splitKeyPath(keyPath);
    const std::optional<LayerProperty> property = propertyNamed(name);
    if (!property)
        return {};
    const double layerTime = convertTime(mediaTime, nullptr);
    const std::vector<Flat> &flats = this->flats();
    if (m_startValues.size() != flats.size())
        m_startValues.assign(flats.size(), std::nullopt);
    // Evaluates this one property directly, without reading or filling the cached times, but
    // shares the start values with them.
    const QVariant whole = evaluateProperty(*property, layerTime, flats.size(), flats, m_startValues);
    return LayerValues::component(whole, subPath);
}

} // namespace purgo::platform
