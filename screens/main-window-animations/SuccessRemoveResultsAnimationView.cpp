/*
 * Plays the success screen as one timeline of seven layers: a spreading halo, a circle, the two
 * strokes of a check mark and three lines of text. Each run of showResults drops the previous
 * run's appearance operations, installs a fresh root layer, then adds the layers with start times
 * computed from a single reading of the clock. Whatever depends on the appearance, such as
 * colours, styled texts and images, is set through operations that run once when registered and
 * again on each layout or palette change. The animations themselves are not restarted by that. The
 * small button class at the end supplies the look of "Show details".
 */
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"

#include "platform/animation/LayerTransform.h"
#include "screens/main-window-animations/AnimationSupport.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/animation/Layer.h"

#include <QtCore/QEvent>
#include <QtCore/QtMath>

namespace purgo {

namespace {

const QColor strokeFill = QColor::fromRgbF(0.0f, 0.478431f, 1.0f, 1.0f);
// The alpha is 0, so the border of width 1 that the check mark strokes get is fully transparent.
const QColor strokeBorder = QColor::fromRgbF(0.509804f, 0.88f, 0.0176f, 0.0f);

/// Shows a converted text on a text layer: its characters, with the font and colour of its
/// first character.
void setStyledString(platform::Layer &layer, const AttributedString &text, const QColor &fallbackColour)
{
    layer.setString(text.string);
    // Only the attributes at index 0 are read, so a text with mixed styles is shown entirely in
    // the style of its first character.
    const QVariantMap attributes = attributesAt(text, 0);
    if (const QVariant font = attributes.value(TextAttribute::font); font.canConvert<QFont>()) {
        const QFont f = font.value<QFont>();
        layer.setFont(f);
        // QFont reports a pixel size of -1 when the font was set in points, hence the switch to
        // the point size.
        layer.setFontSize(f.pixelSize() > 0 ? double(f.pixelSize()) : f.pointSizeF());
    }
    // A missing attribute converts to an invalid QColor, which selects the fallback on the next
    // line.
    const QColor colour = attributes.value(TextAttribute::foregroundColor).value<QColor>();
    layer.setForegroundColor(colour.isValid() ? colour : fallbackColour);
}

/// The palette colour, or `fallback` when it does not resolve.
QColor resolvedOr(FigmaColor colour, const QColor &fallback)
{
    const QColor resolved = appropriateAppearance_cgColor(color(colour));
    return resolved.isValid() ? resolved : fallback;
}

void setCommon(platform::Layer &layer, const QString &name, const QRectF &bounds, const QPointF &position,
               const QPointF &anchor, double opacity)
{
    layer.setName(name);
    layer.setBounds(bounds);
    layer.setPosition(position);
    layer.setAnchorPoint(anchor);
    layer.setOpacity(opacity);
}

} // namespace

SuccessRemoveResultsAnimationView::SuccessRemoveResultsAnimationView(QWidget *parent)
    : View(parent), m_host(makeTimelineHost(this))
{
    addToContainer(m_host, this);
}

// showResults replaces the root, so a layer fetched before a run does not belong to the tree shown
// after it.
const platform::LayerPtr &SuccessRemoveResultsAnimationView::layer() const
{
    return m_host->rootLayer();
}

// Searches only the direct sublayers of the current root and returns the first match, or null. The
// names given in showResults are therefore lookup keys and must stay distinct.
platform::LayerPtr SuccessRemoveResultsAnimationView::layerNamed(const QString &name) const
{
    for (const platform::LayerPtr &sublayer : layer()->sublayers())
        if (sublayer->name() == name)
            return sublayer;
    return nullptr;
}

// The operation runs immediately, under the application's appearance, so its layer is filled in
// before the first frame, and is then kept for later refreshes. It must be repeatable, and an
// empty one is ignored.
void SuccessRemoveResultsAnimationView::addAppearanceOperation(AppearanceOperation operation)
{
    if (!operation)
        return;
    withApplicationEffectiveAppearance([&] { operation(); });
    m_onAppearanceUpdateOperations.append(std::move(operation));
}

// Runs the stored operations in the order they were registered. An operation must not register
// another one, since appending to the list during this loop would invalidate its iterators.
// Positions and widths are not recomputed here; they stay as showResults set them.
void SuccessRemoveResultsAnimationView::layoutView()
{
    View::layoutView();
    for (const AppearanceOperation &operation : std::as_const(m_onAppearanceUpdateOperations))
        operation();
    m_host->update();
}

void SuccessRemoveResultsAnimationView::changeEvent(QEvent *event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::StyleChange)
        layoutView(); // the appearance may have changed
}

void SuccessRemoveResultsAnimationView::showResults(const QString &sizeText, const QString &titleText, double delay,
                                                   double speed)
{
    // The stored operations hold raw pointers to the layers of the previous run. They have to go
    // before the root that owns those layers is replaced, or the next layout could write to
    // destroyed layers.
    m_onAppearanceUpdateOperations.clear();
    m_showResultsDelay = delay;
    m_host->setRootLayer(platform::Layer::create());
    const platform::LayerPtr root = layer();
    // Read once here, before the local string `width` below hides the member function. The layers
    // are centred on this value, so the view needs its final width before the call.
    const double w = width();
    const double now = root->currentTime();
    // Written as a negation so that NaN is caught along with zero and negative values; speed is a
    // divisor below.
    if (!(speed > 0.0))
        speed = 1.0;

    const QImage halo = removalAnimationImage(HaloImageName);
    const QImage circle = removalAnimationImage(CircleImageName);

    // Offsets and durations are divided by the speed, but the delay is not. With delay 0.00355 and
    // speed 5, an offset of 0.829456 starts about 0.169 s after `now`, and a duration of 1.851039
    // lasts about 0.37 s. An empty `from` passes no explicit start value.
    const auto animate = [&](platform::Layer &layer, const QString &key, const QString &keyPath,
                             const QVariant &from, const QVariant &to, double offset, double duration) {
        layer.addAnimation(makeRemovalAnimation(keyPath, now + delay + offset / speed, duration / speed, to, from),
                           key);
    };
    const QString opacity = QStringLiteral("opacity");
    const QString width = QStringLiteral("bounds.size.width");
    const QString height = QStringLiteral("bounds.size.height");
    const QString positionY = QStringLiteral("position.y");

    // 1: the halo.
    auto shadow = platform::Layer::create();
    // The empty bounds keep the halo invisible until it grows, despite its opacity of 0.46. The
    // fade takes 0.999774 against 1.851039 for the growth, so the halo is gone well before it
    // reaches 800.
    setCommon(*shadow, QStringLiteral("shadow dissapearing"), {}, {w * 0.5, 162}, {0.5, 0.5}, 0.46);
    shadow->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    addAppearanceOperation([layer = shadow.get(), halo] {
        if (!halo.isNull())
            layer->setContents(halo);
    });
    animate(*shadow, QStringLiteral("boundsSizeWidthAnimation1"), width, {}, 800.0, 0.829456, 1.851039);
    animate(*shadow, QStringLiteral("boundsSizeHeightAnimation1"), height, {}, 800.0, 0.829456, 1.851039);
    animate(*shadow, QStringLiteral("opacityAnimation15"), opacity, {}, 0.0, 0.829456, 0.999774);
    root->addSublayer(shadow);

    // 2: the circle.
    auto disc = platform::Layer::create();
    setCommon(*disc, QStringLiteral("circle bg"), {0, 0, 15, 15}, {w * 0.5, 172}, {0.5, 0.5}, 0.0);
    disc->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    addAppearanceOperation([layer = disc.get(), circle] {
        if (!circle.isNull())
            layer->setContents(circle);
    });
    animate(*disc, QStringLiteral("opacityAnimation16"), opacity, {}, 1.0, 0.761956, 0.4);
    // The circle overshoots and settles: it grows from 15 to 225, then shrinks to 195. The second
    // step starts at 1.250326, which is 0.829456 + 0.42087, the end of the first, and names 225 as
    // its start so the size does not jump. Changing one of these times means changing the others.
    // The two steps use separate keys so that both stay on the layer.
    animate(*disc, QStringLiteral("boundsSizeWidthAnimation2"), width, {}, 225.0, 0.829456, 0.42087);
    animate(*disc, QStringLiteral("boundsSizeHeightAnimation2"), height, {}, 225.0, 0.829456, 0.42087);
    animate(*disc, QStringLiteral("boundsSizeWidthAnimation3"), width, 225.0, 195.0, 1.250326, 0.389268);
    animate(*disc, QStringLiteral("boundsSizeHeightAnimation3"), height, 225.0, 195.0, 1.250326, 0.389268);
    root->addSublayer(disc);

    // 3 and 4: the two strokes of the check mark, each growing from its anchor corner.
    const auto stroke = [&](const QString &name, const QPointF &position, double angle) {
        auto layer = platform::Layer::create();
        setCommon(*layer, name, {0, -191, 11, 0}, position, {0, 0}, 0.0);
        layer->setContentsGravity(platform::ContentsGravity::Center);
        layer->setCornerRadius(3);
        layer->setBorderWidth(1);
        layer->setTransform(platform::LayerTransform::rotation(angle));
        // The raw pointer avoids a second owner; the layer lives on because the caller adds it to
        // the root, and the operation list is cleared before that root is replaced.
        addAppearanceOperation([raw = layer.get()] {
            raw->setBackgroundColor(strokeFill);
            raw->setBorderColor(strokeBorder);
        });
        return layer;
    };
    // At -135° the stroke runs up and to the right from the corner of the check mark. Its opacity
    // heads for 2, so it passes 1 partway and the stroke is solid before it is fully grown.
    auto rightSide = stroke(QStringLiteral("right side check"), {w * 0.5 - 11, 193}, -0.75 * M_PI);
    animate(*rightSide, QStringLiteral("boundsSizeHeightAnimation4"), height, 0.0, 62.0, 1.362624, 0.6);
    animate(*rightSide, QStringLiteral("opacityAnimation17"), opacity, {}, 2.0, 1.362624, 0.6);
    root->addSublayer(rightSide);
    // At -45° the stroke runs down and to the right: 31 long, it moves about 21.9 on each axis,
    // from (w/2 - 33.75, 170.5) to about (w/2 - 11.8, 192.4), next to where the right stroke
    // starts. It starts first, at 1.253 against 1.362624, so the mark is drawn as if by hand.
    auto leftSide = stroke(QStringLiteral("left side check"), {w * 0.5 - 33.75, 170.5}, -0.25 * M_PI);
    animate(*leftSide, QStringLiteral("boundsSizeHeightAnimation5"), height, 0.0, 31.0, 1.253, 0.3);
    animate(*leftSide, QStringLiteral("opacityAnimation18"), opacity, {}, 1.0, 1.253, 0.3);
    root->addSublayer(leftSide);

    // 5: "Congratulations!".
    auto congratulations = platform::Layer::create();
    setCommon(*congratulations, QStringLiteral("congratulations"), {0, 0, w, 44}, {1, 287}, {0, 0}, 0.0);
    congratulations->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // This bridge is built once and shared with the operation, which keeps it alive and only
    // renews its colour; the two texts below build a new bridge on every refresh.
    auto congratulationsBridge = std::make_shared<MarkupStyleBridge>();
    congratulationsBridge->applyFigmaStyle(MarkupStyleBridge::DefaultTag(), FigmaTextStyle::title_2, FigmaColor::text_3,
                                           TextAlignment::center, LineBreakMode::byWordWrapping, 1.5f);
    addAppearanceOperation([layer = congratulations.get(), bridge = congratulationsBridge] {
        const QColor colour = resolvedOr(FigmaColor::text_3, Qt::darkGray);
        bridge->setForegroundColor(colour, MarkupStyleBridge::DefaultTag());
        setStyledString(*layer, bridge->convertString(SelectedFilesLocalizable::congratulations()), colour);
    });
    // The text drops 20 while fading in and ends at 287, the layer's own position, so the end
    // value and the position in setCommon have to change together. The two texts below follow the
    // same rule with 329 and 372.
    animate(*congratulations, QStringLiteral("positionYAnimation4"), positionY, 267.0, 287.0, 1.669943, 0.4);
    animate(*congratulations, QStringLiteral("opacityAnimation19"), opacity, {}, 1.0, 1.669943, 0.4);
    root->addSublayer(congratulations);

    // 6: the summary sentence.
    auto summary = platform::Layer::create();
    setCommon(*summary, QStringLiteral("youJustSuccesfullyRemovedLayer"), {0, 0, w, 36}, {0, 329}, {0, 0}, 0.0);
    summary->setWrapped(true);
    summary->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The text is captured by value because the operation runs again long after this call has
    // returned.
    addAppearanceOperation([layer = summary.get(), titleText] {
        auto bridge = std::make_shared<MarkupStyleBridge>();
        bridge->applyFigmaStyle(MarkupStyleBridge::DefaultTag(), FigmaTextStyle::body_302, FigmaColor::text_7,
                                TextAlignment::center, LineBreakMode::byWordWrapping, std::nullopt);
        const QColor colour = resolvedOr(FigmaColor::text_7, Qt::gray);
        bridge->setForegroundColor(colour, MarkupStyleBridge::DefaultTag());
        setStyledString(*layer, bridge->convertString(titleText), colour);
    });
    animate(*summary, QStringLiteral("positionYAnimation5"), positionY, 319.0, 329.0, 2.0, 0.4);
    animate(*summary, QStringLiteral("opacityAnimation20"), opacity, {}, 1.0, 2.0, 0.4);
    root->addSublayer(summary);

    // 7: the removed size.
    auto size = platform::Layer::create();
    // With the anchor at the top centre, scaling keeps the text centred and its top edge at y 372,
    // just below the summary's box, which ends at 329 + 36 = 365.
    setCommon(*size, QStringLiteral("removed size"), {0, 0, w, 60}, {w * 0.5, 372}, {0.5, 0}, 0.0);
    size->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    size->setTransform(platform::LayerTransform::scale(1.2, 1.2, 1));
    addAppearanceOperation([layer = size.get(), sizeText] {
        auto bridge = std::make_shared<MarkupStyleBridge>();
        bridge->applyFigmaStyle(MarkupStyleBridge::DefaultTag(), FigmaTextStyle::title_1, FigmaColor::text_3,
                                TextAlignment::center, LineBreakMode::byWordWrapping, 1.5f);
        const QColor colour = resolvedOr(FigmaColor::text_3, Qt::gray);
        bridge->setForegroundColor(colour, MarkupStyleBridge::DefaultTag());
        setStyledString(*layer, bridge->convertString(sizeText), colour);
    });
    // The scale runs from 1.4 down to the identity, so the size text shrinks into place as it
    // drops 30 and fades in.
    animate(*size, QStringLiteral("transformScaleAnimation"), QStringLiteral("transform"),
            QVariant::fromValue(platform::LayerTransform::scale(1.4, 1.4, 1)), QVariant::fromValue(platform::LayerTransform()),
            2.264053, 0.4);
    animate(*size, QStringLiteral("positionYAnimation6"), positionY, 342.0, 372.0, 2.264053, 0.4);
    animate(*size, QStringLiteral("opacityAnimation21"), opacity, {}, 1.0, 2.264053, 0.4);
    root->addSublayer(size);

    // Called once, after the layers and their animations are in place, so the host takes up the
    // complete timeline.
    m_host->animationsDidChange();
}

// Within this constructor the call resolves to ShowDetailsButton's own awakeFromNib, so a button
// created in code gets the same setup without a nib.
ShowDetailsButton::ShowDetailsButton(QWidget *parent) : HoverCustomButton(parent)
{
    awakeFromNib();
}

void ShowDetailsButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setUseCursor(Qt::PointingHandCursor);
}

// Each call builds a new modifier and looks the text colour up again, so a style fetched after a
// palette change carries the current colour.
CustomButtonStyleModifierPtr ShowDetailsButton::styleModifier() const
{
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        std::make_shared<CustomButtonStyleDefaultModifier>(
            CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::button_text_2))),
        makeFigmaButtonStyle(FigmaTextStyle::button_text_subtitle_2),
        CustomButtonStyleModifierImp::indents15(),
    });
}

} // namespace purgo
