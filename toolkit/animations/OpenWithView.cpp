/*
 * Builds a layered scene in one pass: `setupScene` gets a new root, looks up all images and fonts,
 * then adds the layers from bottom to top. Each layer except the arrow gets an applier in one of
 * three groups, and the groups start together once all are filled. Texts and the text measurement
 * come through virtual methods, so a subclass can replace them without touching the build. The
 * static name lists pair with the local tables by index, so both must keep the same order.
 */
#include "toolkit/animations/OpenWithView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/cocoa/FontsManager.h"
#include "platform/animation/Layer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>

#include <optional>

namespace purgo::animations {

// Positions in `setupScene` are literals for this size: half of the width 588 is the centre x 294
// used there.
OpenWithView::OpenWithView()
    : BaseEmptyTabAnimationViewImp(QSize(588, 592))
{
}

QString OpenWithView::titleText() const
{
    return CommonLocalizable::openWithTitle();
}

// Has to hold two lines: `setupScene` takes index 0 for the upper label and index 1 for the lower
// one.
QString OpenWithView::subtitleText() const
{
    return CommonLocalizable::openWithSubtitle();
}

QString OpenWithView::recommendationText() const
{
    return CommonLocalizable::openWithSelectRecommendation();
}

QSizeF OpenWithView::measureRecommendation(const QString &text, const QFont &font) const
{
    // The width the text's layout takes on one line (a little more than the sum of the
    // advances), so that the text fits the layer without wrapping.
    const QFontMetricsF metrics(font);
    // The height comes from the font alone, so it is the same for any text, even an empty one;
    // only the width depends on the text.
    return QSizeF(metrics.boundingRect(QRectF(), Qt::TextSingleLine, text).width(), metrics.height());
}

// One font serves both for measuring and for drawing the recommendation; with two different ones
// the arrow would not meet the text.
QFont OpenWithView::recommendationFont()
{
    return sceneFont(QStringLiteral("SFProText-Regular"), 14, SystemFontWeight::Regular);
}

const QStringList &OpenWithView::circleLayerNames()
{
    // The order 3, 4, 1, 2 is the stacking order and matches the `circles` table in `setupScene`
    // entry by entry.
    static const QStringList names{QStringLiteral("circle_3@2x"), QStringLiteral("circle_4@2x"),
                                   QStringLiteral("circle_1@2x"), QStringLiteral("circle_2@2x")};
    return names;
}

const QStringList &OpenWithView::mapLayerNames()
{
    static const QStringList names{QStringLiteral("map_1@2x"), QStringLiteral("map_2@2x"), QStringLiteral("map_3@2x"),
                                   QStringLiteral("map_4@2x")};
    return names;
}

const QStringList &OpenWithView::pathStepLayerNames()
{
    static const QStringList names = numberedNames(QStringLiteral("path_step_%1@2x"), 1, 18);
    return names;
}

const QStringList &OpenWithView::imageNames()
{
    // Every name that `setupScene` looks up must be listed here: `QHash::value` answers a
    // default-constructed image for a missing key, without any error.
    static const QStringList names =
        QStringList{QStringLiteral("open_with_circle_3"), QStringLiteral("open_with_circle_4"),
                    QStringLiteral("open_with_circle_1"), QStringLiteral("open_with_circle_2"),
                    QStringLiteral("Pasteimage-21"), QStringLiteral("map_shadow")}
        + numberedNames(QStringLiteral("map_%1"), 1, 4) + numberedNames(QStringLiteral("path_step_%1"), 1, 18)
        + QStringList{QStringLiteral("pole_pointer"), QStringLiteral("arrow_pointer")};
    return names;
}

const QStringList &OpenWithView::layerNames()
{
    // Written out by hand, not read from the layers, so a change of the build order in
    // `setupScene` has to be repeated here.
    static const QStringList names = QStringList{MapShadow} + circleLayerNames()
        + QStringList{IllustBg, SecondLine, FirstLine, Title, SelectStartup, QStringLiteral("arrow")} + mapLayerNames()
        + pathStepLayerNames() + QStringList{PolePointer, ArrowPointer};
    return names;
}

void OpenWithView::setupScene(double timeOffset)
{
    // Takes the applier groups, so it has to run before the first applier is pushed into them.
    const platform::LayerPtr root = beginSceneBuild(timeOffset, m_appliers);
    // Every image first, then the fonts, before any layer.
    const QHash<QString, SceneImage> images = PurgoAnimationsBundle::images(imageNames());
    // The sizes 25, 30 and 70 appear again as `fontSize` in the `lines` table; change both
    // together.
    const QFont secondLineFont = sceneFont(QStringLiteral("SFProText-Medium"), 25, SystemFontWeight::Medium);
    const QFont firstLineFont = sceneFont(QStringLiteral("SFProText-Medium"), 30, SystemFontWeight::Medium);
    const QFont titleFont = sceneFont(QStringLiteral("SFProText-Bold"), 70, SystemFontWeight::Bold);
    const QFont hintFont = recommendationFont();

    using Group = std::vector<ApplierGroups::ApplierPtr>;
    using Set = std::function<void(InstantAnimationApplier &)>;
    const auto picture = [&](const QString &name, const QString &image, const QSizeF &size, const QPointF &position,
                             const QPointF &anchor, double contentsScale, std::optional<double> interval, Group &group,
                             const Set &set) {
        addPictureLayer(name, images.value(image), size, position, anchor, contentsScale, interval, group, set);
    };
    const QPointF topLeft(0, 0);
    // Passed for pictures without a repeat period of their own; only the circles and the sign pass
    // one.
    const std::nullopt_t plain = std::nullopt;
    Group &middle = m_appliers.middleAppliersWithRepetition;

    picture(MapShadow, QStringLiteral("map_shadow"), {216, 151}, {177, 305}, topLeft, 2, plain,
            m_appliers.bottomAppliersWithRepetition,
            [this](InstantAnimationApplier &a) { setupMapShadowAnimations(a); });
    const struct
    {
        const char *image;
        QSizeF size;
        QPointF position;
    } circles[4] = {
        {"open_with_circle_3", {14.5, 14}, {360, 290}},
        {"open_with_circle_4", {14, 14.5}, {230, 330}},
        {"open_with_circle_1", {21, 21}, {360, 300}},
        {"open_with_circle_2", {28, 27.5}, {250, 330}},
    };
    for (int c = 0; c < 4; ++c) {
        // Refers to an element of a function-static list, so the lambda's capture by reference
        // stays valid after the loop.
        const QString &name = circleLayerNames().at(c);
        picture(name, QLatin1String(circles[c].image), circles[c].size, circles[c].position, topLeft, 2,
                CircleInterval, middle, [this, &name](InstantAnimationApplier &a) { setupCircleAnimations(a, name); });
    }
    // The background keeps the layer's own contents scale.
    picture(IllustBg, QStringLiteral("Pasteimage-21"), {200, 200}, {288, 420}, {0.5, 1}, 1, plain, middle,
            [this](InstantAnimationApplier &a) { setupBackgroundAnimations(a); });

    // Title and subtitle lines: 2988 wide from x −1200, so that the text, laid out from the
    // layer's own x 0 and centred at own x 1494, lands on the middle of the view (x 294).
    const struct
    {
        const QString &name;
        double height;
        double y;
        bool border;
        QString text;
        double fontSize;
        const QFont &font;
        // A pointer to the palette's member, not a colour, so that a later change of the palette
        // can still reach the layer.
        DynamicColor PaletteAnimationConfig::*colour;
    } lines[3] = {
        {SecondLine, 60, 135, true, lineOfText(1, subtitleText()), 25, secondLineFont,
         &PaletteAnimationConfig::foregroundColor},
        {FirstLine, 50, 100, false, lineOfText(0, subtitleText()), 30, firstLineFont,
         &PaletteAnimationConfig::foregroundColor1},
        {Title, 50, 64, true, titleText(), 70, titleFont, &PaletteAnimationConfig::foregroundColor2},
    };
    for (const auto &line : lines) {
        // With the top-left anchor, own x u shows at −2400 + 1200 + u, so the text's centre 1494
        // lands at 294.
        auto layer = makeTextLayer(line.name, QRectF(-1200, 0, 2988, line.height), QPointF(-2400, line.y), topLeft,
                                   {line.text, line.font, line.fontSize, line.colour, line.border,
                                    Qt::AlignHCenter | Qt::AlignTop});
        auto applier = std::make_shared<InstantAnimationApplier>(layer);
        m_appliers.titlesInstantAnimationAppliers.push_back(applier);
        setupLabelAnimations(*applier, line.name, LabelOffset);
        root->addSublayer(layer);
    }

    // Has to come before the arrow, whose position depends on this width.
    const double width = buildRecommendation(hintFont);

    // The arrow: its right edge meets the recommendation's left edge, whatever the text's width.
    m_arrowManager = ArrowGenerator::create();
    // The weak pointer turns the operation into a no-op once the view is gone. The manager is read
    // when the operation runs, so it is the one of the latest build.
    appendAppearanceUpdateOperation([weak = QPointer<OpenWithView>(this)] {
        if (weak && weak->m_arrowManager)
            weak->m_arrowManager->updateForCurrentAppearance();
    });
    const platform::LayerPtr arrow = m_arrowManager->generateHorizontalArrow(root, timeOffset, ArrowShift, speedK());
    // The text is centred at 294 + 6 = 300. A width of 200 puts its left edge at 200 and the
    // arrow's position 41 before it, at 159.
    arrow->setPosition(QPointF(-0.5 * width + 294 + 6 - 41, 536));
    root->addSublayer(arrow);

    // Left to right, paired by index with `mapLayerNames()`. Neighbours overlap: the first piece
    // ends at 198 + 65 = 263, 22 past the second one's start at 241.
    const struct
    {
        QSizeF size;
        QPointF position;
    } pieces[4] = {{{65, 110}, {198, 322}}, {{50, 117}, {241, 322}}, {{50, 117}, {290, 322}}, {{65, 110}, {318, 322}}};
    for (int p = 0; p < 4; ++p) {
        const QString &name = mapLayerNames().at(p);
        picture(name, QStringLiteral("map_%1").arg(p + 1), pieces[p].size, pieces[p].position, topLeft, 2, plain,
                middle, [this, &name](InstantAnimationApplier &a) { setupMapPieceAnimations(a, name); });
    }
    // The route's steps share one frame; later steps lie above earlier ones.
    for (int step = 1; step <= 18; ++step) {
        // Steps count from 1 and the list from 0, so step 18 reads index 17.
        picture(pathStepLayerNames().at(step - 1), QStringLiteral("path_step_%1").arg(step), {224, 155}, {152, 322},
                topLeft, 2, plain, middle,
                [this, step](InstantAnimationApplier &a) { setupPathStepAnimations(a, step); });
    }
    // Anchored at the middle of its foot: the pole covers y 226 to 356, and a change of height
    // leaves the foot in place.
    picture(PolePointer, QStringLiteral("pole_pointer"), {22, 130}, {289, 356}, {0.5, 1}, 2, plain, middle,
            [this](InstantAnimationApplier &a) { setupPolePointerAnimations(a); });
    // Anchored at the lower left corner, so a change of width moves only the right edge, at 353.5
    // in full size.
    picture(ArrowPointer, QStringLiteral("arrow_pointer"), {127.5, 63}, {226, 313}, {0, 1}, 2, ArrowPointerInterval,
            middle, [this](InstantAnimationApplier &a) { setupArrowPointerAnimations(a); });

    // Comes last, when the groups hold all 34 appliers: 3 for titles, 29 in the middle and 2 at
    // the bottom.
    m_appliers.start(timeOffset, currentLayerTime());
}

double OpenWithView::buildRecommendation(const QFont &font)
{
    const QString text = recommendationText();
    const QSizeF measured = measureRecommendation(text, font);
    // The layer grows with the text's height H: q = H / 16, and moves by v = 2q − 30.
    const double q = measured.height() * 0.0625;
    // A height of 16 gives q = 1 and a shift of −28; a height of 24 gives q = 1.5 and −27.
    const double shift = 2 * q - 30;
    const ProposeToSelectAttributes &attributes = proposeToSelectAttributes();
    auto label = makeTextLayer(
        SelectStartup, QRectF(0, 0, measured.width(), q * attributes.defaultHeight + attributes.heightAdditional),
        QPointF(300, shift + attributes.startAnimationYPosition), QPointF(0.5, 0.5),
        {text, font, 14, &PaletteAnimationConfig::foregroundColor3, true, Qt::AlignHCenter | Qt::AlignTop});
    auto applier = std::make_shared<InstantAnimationApplier>(label);
    m_appliers.bottomAppliersWithRepetition.push_back(applier);
    // The rows get the same shift as the layer's position above, so that the motion and the built
    // position agree.
    setupRecommendationAnimations(*applier, shift);
    layer()->addSublayer(label);
    return measured.width();
}

} // namespace purgo::animations
