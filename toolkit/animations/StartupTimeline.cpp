// The startup-programs scene's motion, as tables: one group of rows per layer, each builder
// feeding its layer's rows to the layer's applier. Times are nominal seconds (× speedK); V is
// the vertical offset added to the y values that depend on it.
#include "toolkit/animations/AnimationsBundle.h"
#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/StartupProgramsView.h"

namespace purgo::animations {

namespace startup_internal {

// Short names that keep the tables readable. They fill the last column of a row, which marks it as
// played once or as repeating.
const Playing once = Playing::Once;
const Playing again = Playing::Repeating;

// Meant for ASCII names: QLatin1String turns each byte into one character, so UTF-8 text beyond
// ASCII would come out wrong.
QString s(const char *text)
{
    return QLatin1String(text);
}

// A row reads: layer, animation key, key path, start value, end value, begin, duration, kind of
// playing. std::nullopt means the row names no start value. Width and height share their numbers,
// so the disc stays square while it grows; it has its full size at 0.541368 + 0.684503 = 1.225871,
// long before the position rows begin at about 3.75. For V = 13 the y target is 420.5.
Timeline illustBgRows(double v)
{
    const QString &l = StartupProgramsView::IllustBg;
    return {
        {l, s("boundsSizeWidthAnimation"), s("bounds.size.width"), 80, 200, 0.541368, 0.684503, once},
        {l, s("boundsSizeHeightAnimation"), s("bounds.size.height"), 80, 200, 0.541368, 0.684503, once},
        {l, s("opacityAnimation"), s("opacity"), std::nullopt, 1, 0.541368, 1.085599, once},
        {l, s("positionXAnimation"), s("position.x"), std::nullopt, 293, 3.751, 1.064168, once},
        // V + 409 + 3.5 − 5: half a point below where the layer stands.
        {l, s("positionYAnimation"), s("position.y"), std::nullopt, v + 409 + 3.5 - 5, 3.75, 1.065168, once},
    };
}

// A star pops up (fade in, turn to 1.5, grow from 0); stars 5, 6 and 7 then dim, shrink and
// turn back once and come back.
struct StarRow
{
    // Begins of the pop's opacity, rotation and scale rows, in that order. In time the order is
    // the reverse: star 1 starts to grow at 1.518258, to turn at 1.525528 and to fade in at
    // 1.557387.
    double po, pr, ps;
    // Keys in the order of the rows made from them: opacity, rotation, scale.
    const char *popKeys[3];
    // Begins of the dimming and of the return. An entry that leaves them out keeps 0 for both.
    double dim = 0, back = 0; // 0: no dimming
    // The first three keys belong to the dimming, the last three to the return, both as opacity,
    // rotation, scale. Entries without dimming hold null pointers here.
    const char *dimKeys[6] = {};
};

// number must be 1 to 8: it is lowered by one and indexes the table unchecked. Stars 5, 6 and 7
// give nine rows, the others three.
Timeline starRows(int number)
{
    // Set up at the first call and just read afterwards. The numbers in the keys run on from star
    // to star, so no two stars share a key.
    static const StarRow stars[8] = {
        {1.557387, 1.525528, 1.518258, {"opacityAnimation1", "transformRotationZAnimation", "transformScaleAnimation"}},
        {1.629192, 1.597333, 1.590063, {"opacityAnimation2", "transformRotationZAnimation1", "transformScaleAnimation1"}},
        {1.471516, 1.439657, 1.432387, {"opacityAnimation3", "transformRotationZAnimation2", "transformScaleAnimation2"}},
        {1.557387, 1.525528, 1.518258, {"opacityAnimation4", "transformRotationZAnimation3", "transformScaleAnimation3"}},
        {1.27227, 1.240412, 1.233142, {"opacityAnimation5", "transformRotationZAnimation4", "transformScaleAnimation4"},
         2.003313, 4.160961,
         {"opacityAnimation6", "transformRotationZAnimation5", "transformScaleAnimation5", "opacityAnimation7",
          "transformRotationZAnimation6", "transformScaleAnimation6"}},
        {1.418258, 1.386399, 1.379129, {"opacityAnimation8", "transformRotationZAnimation7", "transformScaleAnimation7"},
         1.923698, 4.046489,
         {"opacityAnimation9", "transformRotationZAnimation8", "transformScaleAnimation8", "opacityAnimation10",
          "transformRotationZAnimation9", "transformScaleAnimation9"}},
        {1.379129, 1.34727, 1.34, {"opacityAnimation11", "transformRotationZAnimation10", "transformScaleAnimation10"},
         2.117785, 4.233808,
         {"opacityAnimation12", "transformRotationZAnimation11", "transformScaleAnimation11", "opacityAnimation13",
          "transformRotationZAnimation12", "transformScaleAnimation12"}},
        {1.265, 1.233142, 1.233142, {"opacityAnimation14", "transformRotationZAnimation13", "transformScaleAnimation13"}},
    };
    const StarRow &r = stars[number - 1];
    const QString l = StartupProgramsView::starLayerName(number);
    // These durations are the same for the eight stars. Star 1 is fully visible at 1.557387 + 0.2
    // = 1.757387 and has its full size at 1.518258 + 0.25 = 1.768258.
    Timeline rows{
        {l, s(r.popKeys[0]), s("opacity"), std::nullopt, 1, r.po, 0.2, once},
        {l, s(r.popKeys[1]), s("transform.rotation.z"), std::nullopt, 1.5, r.pr, 0.231858, once},
        {l, s(r.popKeys[2]), s("transform.scale"), 0, 1, r.ps, 0.25, once},
    };
    // Also keeps the null dimKeys of the other stars from being read. The dimming ends before the
    // return begins: for star 5 its longest row ends at 2.003313 + 1.711877 = 3.71519, and the
    // return starts at 4.160961. New times should keep that order, or two rows would drive one
    // property at the same time.
    if (r.dim > 0) {
        rows.insert(rows.end(), {
            {l, s(r.dimKeys[0]), s("opacity"), 1, 0.2, r.dim, 1.711877, once},
            {l, s(r.dimKeys[1]), s("transform.rotation.z"), std::nullopt, 0.5, r.dim, 1.67702, once},
            {l, s(r.dimKeys[2]), s("transform.scale"), 1, 0.2, r.dim, 1.695162, once},
            {l, s(r.dimKeys[3]), s("opacity"), std::nullopt, 1, r.back, 1.612368, once},
            {l, s(r.dimKeys[4]), s("transform.rotation.z"), std::nullopt, 1.5, r.back, 1.577511, once},
            {l, s(r.dimKeys[5]), s("transform.scale"), 0.2, 1, r.back, 1.595652, once},
        });
    }
    return rows;
}

// A band of rain sweeps twice across the picture, fading in to 0.6 and out again each time.
struct RainSweep
{
    // One begin serves the fade-in and the motion in x and y, so the band is already moving while
    // it appears.
    double a, f, m; // begin, fade-in, motion duration
    // In the sweeps below the fade-out ends no later than the motion, so the band is invisible
    // once it reaches its end point.
    double b, g;    // fade-out begin and duration
    // Start point of the motion; empty if the position rows are to name no start value.
    std::optional<QPointF> from;
};

// kinds and keys arrive as plain pointers, and the 8 in their types is not checked: a shorter
// array would be read past its end. Entries 0 to 3 belong to the first sweep and 4 to 7 to the
// second, in the order fade-in, x, y, fade-out.
Timeline rainRows(const QString &l, const RainSweep &first, const RainSweep &second, const QPointF &end,
                  const Playing kinds[8], const char *const keys[8])
{
    Timeline rows;
    int step = 0;
    for (const RainSweep *sweep : {&first, &second}) {
        const auto fromX = sweep->from ? std::optional<double>(sweep->from->x()) : std::nullopt;
        const auto fromY = sweep->from ? std::optional<double>(sweep->from->y()) : std::nullopt;
        rows.push_back({l, s(keys[step]), s("opacity"), std::nullopt, 0.6, sweep->a, sweep->f, kinds[step]});
        rows.push_back({l, s(keys[step + 1]), s("position.x"), fromX, end.x(), sweep->a, sweep->m, kinds[step + 1]});
        rows.push_back({l, s(keys[step + 2]), s("position.y"), fromY, end.y(), sweep->a, sweep->m, kinds[step + 2]});
        rows.push_back({l, s(keys[step + 3]), s("opacity"), std::nullopt, 0, sweep->b, sweep->g, kinds[step + 3]});
        step += 4;
    }
    return rows;
}

Timeline rain1Rows(double v)
{
    static const Playing kinds[8] = {again, again, again, again, again, again, again, again};
    static const char *const keys[8] = {"opacityAnimation15", "positionXAnimation3", "positionYAnimation3",
                                        "opacityAnimation16", "opacityAnimation17", "positionXAnimation4",
                                        "positionYAnimation4", "opacityAnimation18"};
    // For V = 13 the band goes from (65, 36) to (−472, 566), and the second sweep starts over from
    // the same point. In the first sweep the fade-out begins exactly where the fade-in ends: 1.535
    // + 0.230964 = 1.765964.
    const QPointF start(65, v + 23);
    return rainRows(StartupProgramsView::Rain1, {1.535, 0.230964, 0.631613, 1.765964, 0.234036, start},
                    {3.402033, 0.325865, 0.631613, 3.797465, 0.139135, start}, QPointF(-472, v + 553), kinds, keys);
}

// The second sweep starts from the layer's resting point: for V = 13, v − 247 is −234, the y that
// setupScene gives the layer. The first sweep names no start and relies on the layer standing
// there. Just the opening fade-in is marked once; the other seven rows repeat.
Timeline rain2Rows(double v)
{
    static const Playing kinds[8] = {once, again, again, again, again, again, again, again};
    static const char *const keys[8] = {"opacityAnimation19", "positionXAnimation5", "positionYAnimation5",
                                        "opacityAnimation20", "opacityAnimation21", "positionXAnimation6",
                                        "positionYAnimation6", "opacityAnimation22"};
    return rainRows(StartupProgramsView::Rain2, {2.003681, 0.325865, 0.728211, 2.433182, 0.18507, std::nullopt},
                    {8.171784, 0.325865, 0.614571, 8.440871, 0.345484, QPointF(325, v - 247)},
                    QPointF(-324, v + 360), kinds, keys);
}

Timeline rain3Rows(double v)
{
    static const Playing kinds[8] = {once, once, once, once, once, once, once, once};
    static const char *const keys[8] = {"opacityAnimation28", "positionXAnimation15", "positionYAnimation16",
                                        "opacityAnimation29", "opacityAnimation30", "positionXAnimation16",
                                        "positionYAnimation17", "opacityAnimation31"};
    const QPointF start(28, v - 114);
    return rainRows(StartupProgramsView::Rain3, {4.896519, 0.445236, 0.954405, 5.408122, 0.433217, start},
                    {6.754999, 0.445236, 0.954405, 7.266602, 0.433217, start}, QPointF(-446, v + 360), kinds, keys);
}

// The clouds slide in and fade in once, then float between two points.
Timeline cloud1Rows(double v)
{
    // The slide ends at 1.916613 + 0.5 = 2.416613, shortly before the first drift. The drifts join
    // without a gap: 2.492479 + 3.132251 = 5.62473. Both aim at x 104, so the second one moves the
    // cloud in y alone, from 157 to 167 for V = 13.
    const QString &l = StartupProgramsView::Cloud1;
    return {
        {l, s("positionXAnimation7"), s("position.x"), 80, 123, 1.916613, 0.5, once},
        {l, s("opacityAnimation26"), s("opacity"), std::nullopt, 1, 1.924307, 0.5, once},
        {l, s("positionXAnimation8"), s("position.x"), std::nullopt, 104, 2.492479, 3.132251, again},
        {l, s("positionYAnimation10"), s("position.y"), std::nullopt, v + 144, 2.492479, 3.132251, again},
        {l, s("positionXAnimation9"), s("position.x"), std::nullopt, 104, 5.62473, 3.576842, again},
        {l, s("positionYAnimation11"), s("position.y"), std::nullopt, v + 154, 5.62473, 3.576842, again},
    };
}

// The first drift begins as the slide ends, at 1.992479 + 0.5 = 2.492479, and runs to 4.0. For V =
// 13 the cloud floats to (297, 313) and then to (302, 309). setupScene's interval for this cloud
// is the sum of the two drift durations.
Timeline cloud2Rows(double v)
{
    const QString &l = StartupProgramsView::Cloud2;
    return {
        {l, s("positionXAnimation10"), s("position.x"), 332, 282, 1.992479, 0.5, once},
        {l, s("opacityAnimation27"), s("opacity"), std::nullopt, 1, 1.992479, 0.5, once},
        {l, s("positionYAnimation12"), s("position.y"), std::nullopt, v + 300, 2.492479, 1.507521, again},
        {l, s("positionXAnimation11"), s("position.x"), std::nullopt, 297, 2.492479, 1.507521, again},
        {l, s("positionYAnimation13"), s("position.y"), std::nullopt, v + 296, 4.002178, 1.781065, again},
        {l, s("positionXAnimation12"), s("position.x"), std::nullopt, 302, 4.0, 1.781065, again},
    };
}

// Acts on the whole rocket, with the flame and the body in it. The growth ends at 2.5, just before
// the body's first drift at 2.509 and the flame's first tilt at 2.512, so these start on a rocket
// of full size.
Timeline rocketRows()
{
    const QString &l = StartupProgramsView::Rocket;
    return {
        {l, s("opacityAnimation32"), s("opacity"), std::nullopt, 1, 1.999567, 0.492911, once},
        // Its begin is speedK + speedK.
        {l, s("transformScaleAnimation14"), s("transform.scale"), 0.2, 1, 1 + 1, 0.5, once},
    };
}

// The flame tilts about x; the turn about z of its fixed transform stays.
Timeline flameRows()
{
    // Two equal pairs of tilts, to 0 and back to 1, the second pair 3.570976 after the first.
    // Their durations add up to 2 × (1.490178 + 1.482526) = 5.945408, the value of FlameInterval,
    // so a new duration calls for a new constant.
    const QString &l = StartupProgramsView::Flame;
    const QString rx = s("transform.rotation.x");
    return {
        {l, s("transformRotationXAnimation"), rx, std::nullopt, 0, 2.512, 1.490178, again},
        {l, s("transformRotationXAnimation1"), rx, 0, 1, 4.14807, 1.482526, again},
        {l, s("transformRotationXAnimation2"), rx, std::nullopt, 0, 6.082976, 1.490178, again},
        {l, s("transformRotationXAnimation3"), rx, 0, 1, 7.719046, 1.482526, again},
    };
}

// Fixed targets in the space of "rocket": V is not added.
Timeline rocketBodyRows()
{
    // x begins slightly before y, but both arrive together: 2.509 + 1.167405 and 2.516587 +
    // 1.159818 give 3.676405. The way back ends for both at 5.630596. The two x durations add up
    // to 2.365328, the factor setupRocketAnimations uses for the body's interval.
    const QString &l = StartupProgramsView::RocketBody;
    return {
        {l, s("positionXAnimation17"), s("position.x"), std::nullopt, 28, 2.509, 1.167405, again},
        {l, s("positionYAnimation18"), s("position.y"), std::nullopt, -18, 2.516587, 1.159818, again},
        {l, s("positionXAnimation18"), s("position.x"), std::nullopt, 2, 4.432673, 1.197923, again},
        {l, s("positionYAnimation19"), s("position.y"), std::nullopt, 6, 4.44026, 1.190336, again},
    };
}

// The heights come from the caller, so this table fixes just the timing. The hint is in place at
// 2.313602 and fully visible a little later, at 2.379126.
Timeline bottomLabelRows(const ProposeToSelectAttributes &attributes)
{
    const QString &l = StartupProgramsView::BottomLabel;
    return {
        {l, s("opacityAnimation33"), s("opacity"), std::nullopt, 1, 1.813602, 0.565524, once},
        {l, s("positionYAnimation22"), s("position.y"), attributes.startAnimationYPosition,
         attributes.endAnimationYPosition, 1.813602, 0.5, once},
    };
}

} // namespace startup_internal


// Joins 95 rows: 5 for the disc, 42 for the stars, 24 for the rain, 12 for the clouds, 10 for the
// rocket with its flame and body, and 2 for the hint. The builders do not read this list but call
// the row functions themselves, so a new group of rows has to be added in both places.
Timeline StartupProgramsView::timeline(double verticalOffset, const ProposeToSelectAttributes &attributes)
{
    Timeline all = startup_internal::illustBgRows(verticalOffset);
    const auto append = [&all](const Timeline &rows) { all.insert(all.end(), rows.begin(), rows.end()); };
    // Counts from 1, as starRows expects.
    for (int star = 1; star <= 8; ++star)
        append(startup_internal::starRows(star));
    append(startup_internal::rain1Rows(verticalOffset));
    append(startup_internal::rain2Rows(verticalOffset));
    append(startup_internal::cloud1Rows(verticalOffset));
    append(startup_internal::cloud2Rows(verticalOffset));
    append(startup_internal::rain3Rows(verticalOffset));
    append(startup_internal::rocketRows());
    append(startup_internal::flameRows());
    append(startup_internal::rocketBodyRows());
    append(startup_internal::bottomLabelRows(attributes));
    return all;
}

// The one way from a table to an applier: it adds the view's speedK() and its host layer. layer()
// is dereferenced, so a builder may be called only while the view has a host layer.
void StartupProgramsView::feed(InstantAnimationApplier &applier, const Timeline &rows, const QString &layerName)
{
    feedTimeline(applier, rows, layerName, speedK(), *layer());
}

// The name passed on has to match the layer column of the rows, and the applier has to be the one
// made for that layer.
void StartupProgramsView::setupIllustBgAnimations(InstantAnimationApplier &applier, double verticalOffset)
{
    feed(applier, startup_internal::illustBgRows(verticalOffset), IllustBg);
}

// The number stands here twice and must also fit the star's entry in setupScene. That table picks
// the eight star builders by member pointer, so they must keep one signature.
void StartupProgramsView::setupStar1Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(1), starLayerName(1));
}

void StartupProgramsView::setupStar2Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(2), starLayerName(2));
}

void StartupProgramsView::setupStar3Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(3), starLayerName(3));
}

void StartupProgramsView::setupStar4Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(4), starLayerName(4));
}

void StartupProgramsView::setupStar5Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(5), starLayerName(5));
}

void StartupProgramsView::setupStar6Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(6), starLayerName(6));
}

void StartupProgramsView::setupStar7Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(7), starLayerName(7));
}

void StartupProgramsView::setupStar8Animations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::starRows(8), starLayerName(8));
}

// The rows are computed anew for each call, so a changed offset takes effect with the next build.
void StartupProgramsView::setupRain1Animations(InstantAnimationApplier &applier, double verticalOffset)
{
    feed(applier, startup_internal::rain1Rows(verticalOffset), Rain1);
}

void StartupProgramsView::setupRain2Animations(InstantAnimationApplier &applier, double verticalOffset)
{
    feed(applier, startup_internal::rain2Rows(verticalOffset), Rain2);
}

void StartupProgramsView::setupRain3Animations(InstantAnimationApplier &applier, double verticalOffset)
{
    feed(applier, startup_internal::rain3Rows(verticalOffset), Rain3);
}

void StartupProgramsView::setupCloud1Animations(InstantAnimationApplier &applier, double verticalOffset)
{
    feed(applier, startup_internal::cloud1Rows(verticalOffset), Cloud1);
}

void StartupProgramsView::setupCloud2Animations(InstantAnimationApplier &applier, double verticalOffset)
{
    feed(applier, startup_internal::cloud2Rows(verticalOffset), Cloud2);
}

void StartupProgramsView::setupFlameAnimations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::flameRows(), Flame);
}

// The drift is in the rocket's own coordinates, so the rocket's scale acts on it too.
void StartupProgramsView::setupRocketBodyAnimations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::rocketBodyRows(), RocketBody);
}

// The heights of the hint are read at the moment the rows are built.
void StartupProgramsView::setupBottomLabelAnimations(InstantAnimationApplier &applier)
{
    feed(applier, startup_internal::bottomLabelRows(proposeToSelectAttributes()), BottomLabel);
}

// Feeds the rocket's own rows, then builds two children with appliers of their own. Those join the
// middle group, where setupScene has already put the rocket's, so one start() covers the three.
// verticalOffset is used just to place the body.
void StartupProgramsView::setupRocketAnimations(InstantAnimationApplier &applier, const SceneImage &flameImage,
                                                const platform::LayerPtr &rocket, const SceneImage &rocketImage,
                                                double verticalOffset)
{
    feed(applier, startup_internal::rocketRows(), Rocket);

    // The flame under the rocket body; both keep full opacity and show with "rocket".
    auto flame = makeSceneLayer(Flame, QSizeF(102.5, 102.5), QPointF(58.452773, 194.770465), QPointF(0.49, 1));
    setImageWithAppearance(flame, flameImage, 2);
    flame->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    // The first tilt names no start value, so this turn is what the flame shows until that tilt
    // begins.
    flame->setTransform(flameTransform());
    // This interval is not scaled by speedK(), unlike the body's below: at a speedK of 2 the flame
    // keeps 5.945408 and the body gets 4.730656.
    auto flameApplier = std::make_shared<InstantAnimationApplierWithRepetition>(flame, FlameInterval);
    m_appliers.middleAppliersWithRepetition.push_back(flameApplier);
    setupFlameAnimations(*flameApplier);
    rocket->addSublayer(flame);

    // For V = 13 the body starts at (2, 19) inside the rocket; its rows take it to (28, −18) and
    // then to (2, 6).
    auto body = makeSceneLayer(RocketBody, QSizeF(250.5, 264), QPointF(2, verticalOffset + 6), QPointF(0, 0));
    setImageWithAppearance(body, rocketImage, 2);
    body->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    auto bodyApplier = std::make_shared<InstantAnimationApplierWithRepetition>(body, speedK() * 2.365328);
    m_appliers.middleAppliersWithRepetition.push_back(bodyApplier);
    setupRocketBodyAnimations(*bodyApplier);
    rocket->addSublayer(body);
}

} // namespace purgo::animations
