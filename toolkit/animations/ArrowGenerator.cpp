/*
 * Builds an animated arrow from three chevron layers in a container, either lying flat or given a
 * quarter turn so that its run goes downwards. Both public generate calls end in generate(), which
 * picks the matching timeline, builds the layers, feeds an applier per layer and starts them
 * against the parent's clock. The finished container is returned but not attached here, so the
 * caller adds it. Each chevron also leaves a redraw operation behind, which
 * updateForCurrentAppearance() runs under the application's appearance.
 */
#include "toolkit/animations/ArrowGenerator.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/cocoa/Appearance.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerTransform.h"

#include <QtCore/QtMath>

namespace purgo::animations {

namespace {

const QString ContainerName = QStringLiteral("arrow");
const QString ChevronNames[3] = {QStringLiteral("arrow_1@2x"), QStringLiteral("arrow_2@2x"),
                                 QStringLiteral("arrow_3@2x")};
const QString ChevronImages[3] = {QStringLiteral("arrow_1"), QStringLiteral("arrow_2"), QStringLiteral("arrow_3")};

// One chevron cycle: push, long run back while fading out, invisible return, run to rest while
// fading in. Durations of the second and third steps differ per chevron.
struct ChevronSteps
{
    // The index matches `to` here and the key paths, offsets and durations in chevronRows(): 0, 1,
    // 3 and 4 move x, 2 and 5 change opacity.
    QString keys[6];
    double to[6];
    // Shared by steps 1 and 2, so the run back and the fade out end together.
    double longDuration;
};

Timeline chevronRows(const ChevronSteps (&chevrons)[3], const double (&offsets)[6])
{
    const QString keyPaths[6] = {QStringLiteral("position.x"), QStringLiteral("position.x"), QStringLiteral("opacity"),
                                 QStringLiteral("position.x"), QStringLiteral("position.x"), QStringLiteral("opacity")};
    Timeline rows;
    for (int c = 0; c < 3; ++c) {
        // Steps 1 and 2 differ per chevron, the rest are common. With the horizontal offsets the
        // third chevron ends its run at 2.861677 + 0.814728 = 3.676405, the moment step 3 begins
        // for all three; the first is done at 3.597275. A longer duration would overlap the return
        // move.
        const double durations[6] = {0.5, chevrons[c].longDuration, chevrons[c].longDuration, 0.366924, 0.678118, 0.678118};
        for (int step = 0; step < 6; ++step) {
            rows.push_back({ChevronNames[c], chevrons[c].keys[step], keyPaths[step], std::nullopt, chevrons[c].to[step],
                            offsets[step], durations[step], Playing::Repeating});
        }
    }
    return rows;
}

} // namespace

Timeline ArrowGenerator::horizontalTimeline(double yOffset)
{
    // Static because the steps do not depend on yOffset; the container rows below do, which is why
    // the list itself is built per call.
    static const ChevronSteps chevrons[3] = {
        {{QStringLiteral("Arrow-positionXAnimation3"), QStringLiteral("Arrow-positionXAnimation4"),
          QStringLiteral("Arrow-opacityAnimation6"), QStringLiteral("Arrow-positionXAnimation5"),
          QStringLiteral("Arrow-positionXAnimation6"), QStringLiteral("Arrow-opacityAnimation7")},
         {6, -85, 0, 10, -7, 1},
         0.735598},
        {{QStringLiteral("Arrow-positionXAnimation15"), QStringLiteral("Arrow-positionXAnimation16"),
          QStringLiteral("Arrow-opacityAnimation12"), QStringLiteral("Arrow-positionXAnimation17"),
          QStringLiteral("Arrow-positionXAnimation18"), QStringLiteral("Arrow-opacityAnimation13")},
         {20, -68, 0, 30, 10, 1},
         0.774289},
        {{QStringLiteral("Arrow-positionXAnimation27"), QStringLiteral("Arrow-positionXAnimation28"),
          QStringLiteral("Arrow-opacityAnimation18"), QStringLiteral("Arrow-positionXAnimation29"),
          QStringLiteral("Arrow-positionXAnimation30"), QStringLiteral("Arrow-opacityAnimation19")},
         {27, -58, 0, 42, 19, 1},
         0.814728},
    };
    static const double offsets[6] = {2.313602, 2.861677, 2.861677, 3.676405, 4.025309, 4.025309};
    // The container slides up 6 points while fading in, for yOffset 0 from 542 to 536, the resting
    // y that generate() sets. The slide ends at 1.813602 + 0.5 = 2.313602, exactly when the first
    // chevron step starts.
    Timeline rows{
        {ContainerName, QStringLiteral("Arrow-opacityAnimation5"), QStringLiteral("opacity"), std::nullopt, 1,
         1.813602, 0.565524},
        {ContainerName, QStringLiteral("Arrow-positionYAnimation7"), QStringLiteral("position.y"), yOffset + 542,
         yOffset + 536, 1.813602, 0.5},
    };
    const Timeline chevronPart = chevronRows(chevrons, offsets);
    rows.insert(rows.end(), chevronPart.begin(), chevronPart.end());
    return rows;
}

const Timeline &ArrowGenerator::verticalTimeline()
{
    // No parameter enters here, so one list is built on first use and shared. It has no rows for
    // the container.
    static const Timeline rows = [] {
        const ChevronSteps chevrons[3] = {
            {{QStringLiteral("positionXAnimation20"), QStringLiteral("positionXAnimation21"),
              QStringLiteral("opacityAnimation"), QStringLiteral("positionXAnimation22"),
              QStringLiteral("positionXAnimation23"), QStringLiteral("opacityAnimation1")},
             {6, -85, 0, 38, 0, 1},
             0.735598},
            {{QStringLiteral("positionXAnimation28"), QStringLiteral("positionXAnimation29"),
              QStringLiteral("opacityAnimation4"), QStringLiteral("positionXAnimation30"),
              QStringLiteral("positionXAnimation31"), QStringLiteral("opacityAnimation5")},
             {20, -68, 0, 55, 17, 1},
             0.774289},
            {{QStringLiteral("positionXAnimation36"), QStringLiteral("positionXAnimation37"),
              QStringLiteral("opacityAnimation8"), QStringLiteral("positionXAnimation38"),
              QStringLiteral("positionXAnimation39"), QStringLiteral("opacityAnimation9")},
             {27, -58, 0, 72, 26, 1},
             0.814728},
        };
        const double offsets[6] = {0.111002, 0.659076, 0.659076, 1.473805, 1.822708, 1.822708};
        return chevronRows(chevrons, offsets);
    }();
    return rows;
}

platform::LayerPtr ArrowGenerator::generateHorizontalArrow(const platform::LayerPtr &parentLayer, double timeOffset,
                                                           double yOffset, double speedK)
{
    return generate(Variant::Horizontal, parentLayer, timeOffset, yOffset, speedK);
}

platform::LayerPtr ArrowGenerator::generateVerticalArrow(const platform::LayerPtr &parentLayer, double timeOffset,
                                                         double speedK)
{
    return generate(Variant::Vertical, parentLayer, timeOffset, 0.0, speedK);
}

platform::LayerPtr ArrowGenerator::generate(Variant variant, const platform::LayerPtr &parentLayer, double timeOffset,
                                            double yOffset, double speedK)
{
    // Old redraws hold layers and images of an earlier arrow; clearing them releases those
    // references before new ones are added.
    m_onAppearanceUpdateOperations.clear();
    const SceneImage images[3] = {PurgoAnimationsBundle::image(ChevronImages[0]),
                                  PurgoAnimationsBundle::image(ChevronImages[1]),
                                  PurgoAnimationsBundle::image(ChevronImages[2])};
    const bool horizontal = variant == Variant::Horizontal;
    const Timeline timeline = horizontal ? horizontalTimeline(yOffset) : verticalTimeline();
    const double interval = speedK * (horizontal ? HorizontalInterval : VerticalInterval);

    auto container = platform::Layer::create(ContainerName);
    // The width 41 is the right edge of the last chevron: x 26 plus width 15.
    container->setBounds(QRectF(0, 0, 41, 24));
    container->setAnchorPoint(QPointF(0, 0));
    container->setContentsGravity(platform::ContentsGravity::Center);
    if (horizontal) {
        container->setPosition(QPointF(136, yOffset + 536));
        container->setOpacity(0);
    } else {
        // With the anchor at (0, 0) this point stays put in the turn below: a chevron moved to x
        // −85 lands 85 points lower, at y 607.
        container->setPosition(QPointF(523, 522));
        // A quarter turn: a point (x, y) of the container lands at (y, −x) from its anchor, so
        // chevrons running towards negative x run downwards.
        container->setTransform(platform::LayerTransform::rotation(-M_PI_2));
    }
    auto containerApplier = std::make_shared<InstantAnimationApplier>(container);
    m_animationAppliers.push_back(containerApplier);
    // The vertical container has no rows to feed, so it keeps its position and starting opacity
    // while its chevrons move.
    if (horizontal)
        feedTimeline(*containerApplier, timeline, ContainerName, speedK, *parentLayer);

    const QSizeF sizes[3] = {QSizeF(horizontal ? 25 : 24.5, 24), QSizeF(15, 24), QSizeF(15, 24)};
    const double xs[3] = {0, 17, 26};
    for (int c = 0; c < 3; ++c) {
        auto chevron = makeSceneLayer(ChevronNames[c], sizes[c], QPointF(xs[c], 0), QPointF(0, 0));
        const SceneImage image = images[c];
        // Draws at once under the application's appearance; the stored operation below repeats the
        // draw without this wrapper because updateForCurrentAppearance() supplies it.
        AppAppearance::withAppAppearance([&] { renderImage(*chevron, image, 2); });
        // Captured by value: the operation outlives this call, so it must keep its own layer
        // reference and image.
        m_onAppearanceUpdateOperations.push_back([chevron, image] { renderImage(*chevron, image, 2); });
        chevron->setContentsGravity(platform::ContentsGravity::ResizeAspect);
        auto applier = std::make_shared<InstantAnimationApplierWithRepetition>(chevron, interval);
        m_animationAppliers.push_back(applier);
        feedTimeline(*applier, timeline, ChevronNames[c], speedK, *parentLayer);
        container->addSublayer(chevron);
    }

    // Read once after building, so that all appliers get the same start time and the chevrons keep
    // their offsets to one another.
    const double now = parentLayer->currentTime();
    for (const auto &applier : m_animationAppliers)
        applier->applyAnimations(timeOffset, now);
    return container;
}

void ArrowGenerator::updateForCurrentAppearance()
{
    AppAppearance::withAppAppearance([this] {
        for (const Operation &operation : m_onAppearanceUpdateOperations)
            operation();
    });
}

} // namespace purgo::animations
