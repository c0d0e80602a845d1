/*
 * Builds the scene of the empty Extensions tab as a tree of layers, each paired with an applier
 * that holds its animations. setupScene empties the applier groups, makes a new root layer, loads
 * the images, then creates each layer in its starting state, feeds its applier and adds it to the
 * root. The helpers for the recommendation, arrow, details and lines attach to that same root and
 * fill the same groups, so they rely on the root and the emptied groups being ready. Starting the
 * groups is the last step, once the whole tree exists.
 */
#include "toolkit/animations/ExtensionsView.h"

#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/cocoa/FontsManager.h"
#include "platform/animation/Layer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>

namespace purgo::animations {

// These are layer names, not image names: the layer "browser bg@2x" shows the image "browser bg".
// The timelines are looked up by these strings, so a changed name must change in the timeline rows
// too.
const QString ExtensionsView::IllustBg = QStringLiteral("illust bg");
const QString ExtensionsView::SelectStartup = QStringLiteral("select startup");
const QString ExtensionsView::Details = QStringLiteral("details");
const QString ExtensionsView::BrowserBg = QStringLiteral("browser bg@2x");
const QString ExtensionsView::Lines = QStringLiteral("lines");
const QString ExtensionsView::Header = QStringLiteral("header@2x");
const QString ExtensionsView::BrowserHeader = QStringLiteral("browser header@2x");
const QString ExtensionsView::PuzzleBg = QStringLiteral("puzzle bg@2x");
const QString ExtensionsView::Puzzle = QStringLiteral("puzzle@2x");

ExtensionsView::ExtensionsView()
    : BaseEmptyTabAnimationViewImp(QSize(588, 592))
    , m_textFont(sceneFont(QStringLiteral("SFProText-Medium"), 14, SystemFontWeight::Medium))
{
    // During construction a virtual call reaches this class's version, so an override in a
    // subclass does not run here.
    setupTextContainer();
}

void ExtensionsView::setupTextContainer()
{
    // The base set-up runs first so that the container asked for next can exist; without one, the
    // texts are skipped.
    BaseEmptyTabAnimationViewImp::setupTextContainer();
    if (CommonTextContainerView *container = textContainer()) {
        container->setTitleText(CommonLocalizable::extensionsTitle());
        container->setSubtitleText(CommonLocalizable::extensionsSubtitle());
    }
}

QString ExtensionsView::bottomLabelText() const
{
    return CommonLocalizable::extensionsSelectRecommendation();
}

double ExtensionsView::bottomLabelTextWidth() const
{
    // Measures the virtual bottomLabelText(), the same text the label shows, so an override moves
    // the arrow along with the label.
    return QFontMetricsF(m_textFont).horizontalAdvance(bottomLabelText());
}

const QStringList &ExtensionsView::imageNames()
{
    // Built on the first call and then shared: 1 + 9 + 4 + 10 = 24 names. A build can only use
    // images listed here, because setupScene fills its lookup from this list.
    static const QStringList names = [] {
        QStringList n{QStringLiteral("Pasteimage-21")};
        for (int i = 1; i <= 9; ++i)
            n << QStringLiteral("detail_%1").arg(i);
        for (int i = 1; i <= 4; ++i)
            n << QStringLiteral("details_%1").arg(i);
        n << QStringLiteral("browser bg") << QStringLiteral("0") << QStringLiteral("1") << QStringLiteral("2")
          << QStringLiteral("3") << QStringLiteral("line_5") << QStringLiteral("header")
          << QStringLiteral("browser header") << QStringLiteral("puzzle bg") << QStringLiteral("puzzle");
        return n;
    }();
    return names;
}

platform::LayerPtr ExtensionsView::imageLayer(const QString &name, const SceneImage &image, const QSizeF &size,
                                              const QPointF &position, const QPointF &anchor, double contentsScale)
{
    // The layer is returned without a parent; the caller sets its starting state and adds it to
    // the tree. ResizeAspect keeps the image's proportions when they differ from the given size.
    auto layer = makeSceneLayer(name, size, position, anchor);
    setImageWithAppearance(layer, image, contentsScale);
    layer->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    return layer;
}

void ExtensionsView::setupScene(double timeOffset)
{
    BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
    // Drops the appliers of the previous build, which would otherwise be started again along with
    // the new ones at the end.
    m_appliers.clear();
    setLayer();
    const platform::LayerPtr root = layer();

    // Every image first, before any layer.
    QHash<QString, SceneImage> images;
    for (const QString &name : imageNames())
        images.insert(name, PurgoAnimationsBundle::image(name));
    // A name absent from the table yields a default-constructed SceneImage, not an error, so a
    // misspelt name shows up only as a missing picture.
    const auto image = [&](const char *name) { return images.value(QLatin1String(name)); };
    const QPointF topLeft(0, 0);
    // The group keeps shared ownership of the applier, so callers may dereference the returned
    // pointer at once and let it go.
    const auto plainApplier = [this](const platform::LayerPtr &layer) {
        auto applier = std::make_shared<InstantAnimationApplier>(layer);
        m_appliers.middleAppliersWithRepetition.push_back(applier);
        return applier;
    };

    // The background keeps the layer's own contents scale.
    auto background = imageLayer(IllustBg, image("Pasteimage-21"), {200, 200}, {288, 420}, {0.5, 1}, 1);
    background->setOpacity(0);
    auto backgroundApplier =
        std::make_shared<InstantAnimationApplierWithRepetition>(background, speedK() * IllustBgInterval);
    m_appliers.titlesInstantAnimationAppliers.push_back(backgroundApplier);
    setupIllustBgAnimations(*backgroundApplier);
    root->addSublayer(background);

    buildSelectStartup();
    buildArrow(timeOffset);

    // The panel of detail pieces, scaled to nothing until it pops in.
    auto details = makeSceneLayer(Details, QSizeF(246.5, 198), QPointF(293.715, 314.96), QPointF(0.51, 0.52));
    // The off-centre anchor puts the panel's corner at round coordinates: 293.715 − 0.51 × 246.5 =
    // 168 and 314.96 − 0.52 × 198 = 212. Scaling happens about that anchor, so the panel grows
    // from near its middle.
    details->setContentsGravity(platform::ContentsGravity::Center);
    details->setTransform(platform::LayerTransform::scale(0, 0, 1));
    auto detailsApplier = std::make_shared<InstantAnimationApplierWithRepetition>(details, speedK() * DriftPeriod);
    m_appliers.middleAppliersWithRepetition.push_back(detailsApplier);
    // The order must match the rows of setupDetailsGroup, which pairs them by index: detail_1 to
    // detail_9 take 0 to 8, details_1 to details_4 take 9 to 12.
    QList<SceneImage> detailImages;
    for (int i = 1; i <= 9; ++i)
        detailImages << images.value(QStringLiteral("detail_%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        detailImages << images.value(QStringLiteral("details_%1").arg(i));
    setupDetailsGroup(*detailsApplier, details, detailImages);
    root->addSublayer(details);

    auto browser = imageLayer(BrowserBg, image("browser bg"), {132, 96}, {228, 268}, topLeft, 2);
    browser->setOpacity(0);
    // With the top-left anchor the top edge stays at y 268 while the height starts at 0.1 × 96 =
    // 9.6 points.
    browser->setTransform(platform::LayerTransform::scale(1, 0.1, 1));
    setupBrowserBgAnimations(*plainApplier(browser));
    root->addSublayer(browser);

    auto lines = makeSceneLayer(Lines, QSizeF(94, 194), QPointF(223, 293), topLeft);
    lines->setContentsGravity(platform::ContentsGravity::Center);
    lines->setOpacity(0);
    const auto linesApplier = plainApplier(lines);
    setupLinesGroup(*linesApplier, lines,
                    {image("0"), image("1"), image("2"), image("3"), image("line_5")});
    root->addSublayer(lines);

    auto header = imageLayer(Header, image("header"), {132, 14}, {228, 268}, topLeft, 2);
    header->setOpacity(0);
    // Shares the browser's corner (228, 268) and width; at scale 0.3 it starts 39.6 points wide
    // and can widen only to the right.
    header->setTransform(platform::LayerTransform::scale(0.3, 1, 1));
    setupHeaderAnimations(*plainApplier(header));
    root->addSublayer(header);

    // Sits 6 points in from the header's left edge and 5 below its top, which centres its 4 points
    // in the header's 14.
    auto browserHeader = imageLayer(BrowserHeader, image("browser header"), {16, 4}, {234, 273}, topLeft, 2);
    browserHeader->setOpacity(0);
    setupBrowserHeaderAnimations(*plainApplier(browserHeader));
    root->addSublayer(browserHeader);

    auto puzzleBg = imageLayer(PuzzleBg, image("puzzle bg"), {111, 111}, {345, 358}, {0.5, 0.5}, 2);
    puzzleBg->setOpacity(0);
    // Starts at a fifth of its size, 22.2 points across, about its own centre.
    puzzleBg->setTransform(platform::LayerTransform::scale(0.2, 0.2, 1));
    setupPuzzleBgAnimations(*plainApplier(puzzleBg));
    root->addSublayer(puzzleBg);

    // Anchored three quarters down, so it scales about a point below its middle; at full size its
    // corner is at (325, 324), from 347 − 22 and 357.375 − 33.375.
    auto puzzle = imageLayer(Puzzle, image("puzzle"), {44, 44.5}, {347, 357.375}, {0.5, 0.75}, 2);
    puzzle->setOpacity(0);
    puzzle->setTransform(platform::LayerTransform::scale(0.4, 0.4, 1));
    setupPuzzleAnimations(*plainApplier(puzzle));
    root->addSublayer(puzzle);

    // Comes last because the groups must already hold each fed applier; one added later would miss
    // this start.
    m_appliers.start(timeOffset, currentLayerTime());
}

void ExtensionsView::buildSelectStartup()
{
    addHintLabel(SelectStartup, bottomLabelText(), m_textFont, 300, [this](const platform::LayerPtr &layer) {
        auto applier = std::make_shared<InstantAnimationApplier>(layer);
        m_appliers.bottomAppliersWithRepetition.push_back(applier);
        setupSelectStartupAnimations(*applier);
    });
}

void ExtensionsView::buildArrow(double timeOffset)
{
    m_arrowManager = ArrowGenerator::create();
    // Reads the arrow of the build current when it runs; keeps nothing alive.
    appendAppearanceUpdateOperation([weak = QPointer<ExtensionsView>(this)] {
        // The view may be gone, or hold a newer arrow, by the time this runs, so both pointers are
        // checked then.
        if (weak && weak->m_arrowManager)
            weak->m_arrowManager->updateForCurrentAppearance();
    });
    // The 294 below is half the view's width. For a text 240 points wide, x = −120 + 294 + 6 − 41
    // = 139; each extra point of text moves the arrow half a point left.
    auto arrow = m_arrowManager->generateHorizontalArrow(layer(), timeOffset, 0, speedK());
    // Its right edge meets the recommendation's left edge, whatever the text's width.
    arrow->setPosition(QPointF(-0.5 * bottomLabelTextWidth() + 294 + 6 - 41, 536));
    layer()->addSublayer(arrow);
}

void ExtensionsView::setupDetailsGroup(InstantAnimationApplier &groupApplier, const platform::LayerPtr &group,
                                       const QList<SceneImage> &images)
{
    feedTimeline(groupApplier, detailsTimeline(), Details, speedK(), *layer());

    const struct
    {
        QSizeF size;
        QPointF position;
        QPointF anchor;
    } rows[13] = {
        {{13, 21}, {0, 81}, {0, 0}},      {{16, 20}, {227, 67}, {0, 0}},  {{20, 10}, {121, 3}, {0, 0}},
        {{17, 22}, {69, 21}, {0, 0}},     {{19, 16}, {145, 27}, {0, 0}},  {{17, 16}, {19, 145}, {0, 0}},
        {{13.5, 17.5}, {14, 149}, {0, 0}}, {{17, 19}, {205, 96}, {0, 0}}, {{17, 18}, {111, 174}, {0.5, 0}},
        {{9, 9.5}, {2, 43}, {0, 0}},      {{6.5, 6.5}, {18, 16}, {0, 0}}, {{13.5, 13.5}, {233, 33}, {0, 0}},
        {{6.5, 6.5}, {221, 0}, {0, 0}},
    };
    const QStringList &names = detailLayerNames();
    for (int r = 1; r <= 13; ++r) {
        // Rows count from 1 because setupDetailAnimations does, hence the − 1 for the table, the
        // names and the images. A list shorter than thirteen gives default images instead of an
        // out-of-range read.
        const auto &row = rows[r - 1];
        auto piece = imageLayer(names[r - 1], images.value(r - 1), row.size, row.position, row.anchor, 2);
        auto applier = std::make_shared<InstantAnimationApplierWithRepetition>(piece, speedK() * DriftPeriod);
        m_appliers.middleAppliersWithRepetition.push_back(applier);
        setupDetailAnimations(*applier, r);
        group->addSublayer(piece);
    }
}

void ExtensionsView::setupLinesGroup(InstantAnimationApplier &containerApplier, const platform::LayerPtr &container,
                                     const QList<SceneImage> &images)
{
    feedTimeline(containerApplier, linesTimeline(), Lines, speedK(), *layer());

    // Image (index into `images`), width and top of each bar; lines 12 to 16 repeat lines 1 to 5.
    const struct
    {
        int image;
        double width;
        double y;
    } rows[16] = {
        {0, 68, 0},   {1, 68, 16},  {2, 94, 28},  {3, 68, 40},  {4, 58, 52},  {1, 68, 64},
        {1, 68, 76},  {2, 94, 88},  {3, 68, 100}, {4, 58, 112}, {1, 68, 124}, {0, 68, 136},
        {1, 68, 152}, {2, 94, 164}, {3, 68, 176}, {4, 58, 190},
    };
    const QStringList &names = lineLayerNames();
    for (int n = 1; n <= 16; ++n) {
        const auto &row = rows[n - 1];
        auto bar = imageLayer(names[n - 1], images.value(row.image), QSizeF(row.width, 4), QPointF(0, row.y),
                              QPointF(0, 0), 2);
        if (n >= 6)
            bar->setOpacity(0);
        auto applier = std::make_shared<InstantAnimationApplier>(bar);
        m_appliers.middleAppliersWithRepetition.push_back(applier);
        setupLineAnimations(*applier, n);
        container->addSublayer(bar);
    }
}

} // namespace purgo::animations
