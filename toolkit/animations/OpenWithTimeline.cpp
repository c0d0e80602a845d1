// The Open-With scene's motion, as tables: the map, circles, background, labels and
// recommendation, then the route, the pole and the sign. Times are nominal seconds (× speedK)
// from the set-up; keys are those the design gives each animation.
#include "toolkit/animations/OpenWithView.h"

#include <algorithm>

namespace purgo::animations {

namespace open_with_internal {

using namespace Qt::StringLiterals;
// Only the circles' drift and the sign's swing use `again`; the other rows play once.
constexpr Playing once = Playing::Once, again = Playing::Repeating;

// The three labels: each shrinks its font, fades in and slides down by the offset plus its own
// heights.
Timeline labelRows(double offset)
{
    // Rows are listed from the bottom label up, but time runs the other way: the title starts near
    // 0.1, the first line near 0.58, and the second line at 0.976797, just as the first line's
    // slide ends (0.576797 + 0.4).
    const QString &title = OpenWithView::Title;
    const QString &first = OpenWithView::FirstLine;
    const QString &second = OpenWithView::SecondLine;
    // With an offset of 100 the title slides from 100 to 140, the first line from 150 to 180 and
    // the second from 180 to 202. The three labels keep this spacing only if they are given the
    // same offset.
    return Timeline{
        {second, u"fontSizeAnimation"_s, u"fontSize"_s, 30, 16, 0.976797, 0.34, once},
        {second, u"opacityAnimation5"_s, u"opacity"_s, 0, 1, 0.976797, 0.34, once},
        {second, u"positionYAnimation23"_s, u"position.y"_s, offset + 80, offset + 102, 0.976797, 0.34, once},
        {first, u"fontSizeAnimation1"_s, u"fontSize"_s, 27, 16, 0.576797, 0.4, once},
        {first, u"opacityAnimation6"_s, u"opacity"_s, 0, 1, 0.575, 0.34, once},
        {first, u"positionYAnimation24"_s, u"position.y"_s, offset + 50, offset + 80, 0.576797, 0.4, once},
        {title, u"fontSizeAnimation2"_s, u"fontSize"_s, 52, 26, 0.09846, 0.4, once},
        {title, u"opacityAnimation7"_s, u"opacity"_s, 0, 1, 0.09846, 0.34, once},
        {title, u"positionYAnimation25"_s, u"position.y"_s, offset, offset + 40, 0.0959, 0.4, once},
    };
}

// The recommendation fades in and moves from the attributes' start to their end, both shifted.
Timeline recommendationRows(double shift, const ProposeToSelectAttributes &attributes)
{
    const QString &name = OpenWithView::SelectStartup;
    // The shift is added to both ends, so it moves the path without changing its length: 540 to
    // 520 with a shift of 10 becomes 550 to 530. The slide ends at 2.313602, slightly before the
    // fade at 2.379126. The fade states no starting value.
    return Timeline{
        {name, u"opacityAnimation8"_s, u"opacity"_s, std::nullopt, 1, 1.813602, 0.565524, once},
        {name, u"positionYAnimation26"_s, u"position.y"_s, attributes.startAnimationYPosition + shift,
         attributes.endAnimationYPosition + shift, 1.813602, 0.5, once},
    };
}

// One route step: when its three fade-ins begin and the keys of its five animations, in the
// order fade-in 1, hide 1, fade-in 2, hide 2, fade-in 3.
struct PathStep
{
    // Only the fade-ins differ between steps. The two hides happen at the same moments for the
    // whole route, so their times are in fixedRows and not here.
    double fadeIn1;
    double fadeIn2;
    double fadeIn3;
    // Indexed by role, 0 to 4; each number becomes the suffix of an "opacityAnimation" key.
    int keys[5];
};

// In the first two runs each step begins 0.1 after the one before, just as that one's 0.1 fade
// ends, so the route appears to be drawn. The third run closes up towards its end, finishing at
// 9.2 + 0.1. The keys cannot be computed from the step number: steps 7 and 14 have their last two
// out of sequence (67, 66 and 102, 101).
const PathStep pathSteps[18] = {
    {2.332, 5.0, 7.7, {33, 34, 35, 36, 37}},       {2.432, 5.1, 7.8, {38, 39, 40, 41, 42}},
    {2.532, 5.2, 7.9, {43, 44, 45, 46, 47}},       {2.632, 5.3, 8.0, {48, 49, 50, 51, 52}},
    {2.732, 5.4, 8.1, {53, 54, 55, 56, 57}},       {2.832, 5.5, 8.2, {58, 59, 60, 61, 62}},
    {2.932, 5.6, 8.3, {63, 64, 65, 67, 66}},       {3.032, 5.7, 8.4, {68, 69, 70, 71, 72}},
    {3.132, 5.8, 8.5, {73, 74, 75, 76, 77}},       {3.232, 5.9, 8.6, {78, 79, 80, 81, 82}},
    {3.332, 6.0, 8.7, {83, 84, 85, 86, 87}},       {3.432, 6.1, 8.75, {88, 89, 90, 91, 92}},
    {3.532, 6.2, 8.85, {93, 94, 95, 96, 97}},      {3.632, 6.3, 8.9, {98, 99, 100, 102, 101}},
    {3.732, 6.4, 8.95, {103, 104, 105, 106, 107}}, {3.832, 6.5, 9.05, {108, 109, 110, 111, 112}},
    {3.932, 6.6, 9.15, {113, 114, 115, 116, 117}}, {4.032, 6.7, 9.2, {118, 119, 120, 121, 122}},
};

// One circle: where it starts, where it flies to, where it drifts to, and its keys in the order
// fly-in x, fly-in y, fade-in, drift out x, drift out y, drift back x, drift back y.
struct Circle
{
    // The place is both the end of the flight and the start of the drift, so sharing one value
    // keeps the circle from jumping between the two.
    QPointF start;
    QPointF place;
    QPointF drift;
    const char *keys[7];
};

// Paired by index with circleLayerNames(), so the order here must follow that list. The first
// circle flies from (360, 290) to (429, 244), then drifts by only (1, 5) and returns.
const Circle circles[4] = {
    {{360, 290}, {429, 244}, {430, 249},
     {"positionXAnimation", "positionYAnimation", "opacityAnimation", "positionXAnimation1", "positionYAnimation1",
      "positionXAnimation2", "positionYAnimation2"}},
    {{230, 330}, {143, 290}, {145, 282},
     {"positionXAnimation5", "positionYAnimation5", "opacityAnimation1", "positionXAnimation6", "positionYAnimation6",
      "positionXAnimation7", "positionYAnimation7"}},
    {{360, 300}, {413, 277}, {417, 281},
     {"positionXAnimation10", "positionYAnimation10", "opacityAnimation2", "positionXAnimation11",
      "positionYAnimation11", "positionXAnimation12", "positionYAnimation12"}},
    {{250, 330}, {163, 317}, {151, 327},
     {"positionXAnimation15", "positionYAnimation15", "opacityAnimation3", "positionXAnimation16",
      "positionYAnimation16", "positionXAnimation17", "positionYAnimation17"}},
};

// Every row that depends on nothing but the tables, in the order the sets hand them over.
const Timeline &fixedRows()
{
    // Built on the first call and shared afterwards, 148 rows: 1 for the shadow, 28 for circles, 9
    // for the background, 8 for map pieces, 90 for the route, 12 for pole and sign. The order of
    // these blocks matters, because timeline() cuts the list where the map pieces begin.
    static const Timeline rows = [] {
        Timeline t{
            {OpenWithView::MapShadow, u"opacityAnimation28"_s, u"opacity"_s, std::nullopt, 1, 2.689695, 0.310305, once},
        };
        for (int c = 0; c < 4; ++c) {
            const Circle &circle = circles[c];
            const QString &name = OpenWithView::circleLayerNames().at(c);
            // Flight and fade share one span, 1.19 to 1.99, so the circle becomes fully opaque as
            // it arrives; the drift starts a little later, at 2.2.
            t.push_back({name, QLatin1String(circle.keys[0]), u"position.x"_s, circle.start.x(), circle.place.x(), 1.19, 0.8, once});
            t.push_back({name, QLatin1String(circle.keys[1]), u"position.y"_s, circle.start.y(), circle.place.y(), 1.19, 0.8, once});
            t.push_back({name, QLatin1String(circle.keys[2]), u"opacity"_s, std::nullopt, 1, 1.19, 0.8, once});
            t.push_back({name, QLatin1String(circle.keys[3]), u"position.x"_s, circle.place.x(), circle.drift.x(), 2.2, 1.85, again});
            t.push_back({name, QLatin1String(circle.keys[4]), u"position.y"_s, circle.place.y(), circle.drift.y(), 2.2, 1.85, again});
            // The way back swaps the two ends of the way out. It begins at 4.046414, a few
            // thousandths before the way out ends at 4.05, so there is no pause at the far point.
            t.push_back({name, QLatin1String(circle.keys[5]), u"position.x"_s, circle.drift.x(), circle.place.x(), 4.046414, 1.85,
                         again});
            t.push_back({name, QLatin1String(circle.keys[6]), u"position.y"_s, circle.drift.y(), circle.place.y(), 4.046414, 1.85,
                         again});
        }

        const QString &bg = OpenWithView::IllustBg;
        // The background grows from 80 to 200 by 1.225871 while still fading in. It then wanders
        // in three legs, to (290, 414), (298, 416) and (294, 421). The legs state only their
        // targets, and each y row begins 0.001 before its x row.
        const Timeline background{
            {bg, u"boundsSizeWidthAnimation"_s, u"bounds.size.width"_s, 80, 200, 0.541368, 0.684503, once},
            {bg, u"boundsSizeHeightAnimation"_s, u"bounds.size.height"_s, 80, 200, 0.541368, 0.684503, once},
            {bg, u"opacityAnimation4"_s, u"opacity"_s, std::nullopt, 1, 0.541368, 1.085599, once},
            {bg, u"positionXAnimation20"_s, u"position.x"_s, std::nullopt, 290, 3.751, 1.064168, once},
            {bg, u"positionYAnimation20"_s, u"position.y"_s, std::nullopt, 414, 3.75, 1.065168, once},
            {bg, u"positionXAnimation21"_s, u"position.x"_s, std::nullopt, 298, 4.853673, 1.447839, once},
            {bg, u"positionYAnimation21"_s, u"position.y"_s, std::nullopt, 416, 4.852673, 1.447839, once},
            {bg, u"positionXAnimation22"_s, u"position.x"_s, std::nullopt, 294.0, 6.300512, 1.250947, once},
            {bg, u"positionYAnimation22"_s, u"position.y"_s, std::nullopt, 421, 6.299512, 1.251947, once},
        };
        t.insert(t.end(), background.begin(), background.end());

        const QStringList &maps = OpenWithView::mapLayerNames();
        // The pieces unfold one after another: the stretches start 0.6 apart and last 0.6. The
        // first fades in over its whole stretch. The other three begin at 0.4 of their width and
        // fade in later, but finish together with the stretch: for the second, 1.238021 + 0.503347
        // = 1.141368 + 0.6 = 1.741368.
        const Timeline mapPieces{
            {maps[0], u"opacityAnimation29"_s, u"opacity"_s, std::nullopt, 1, 0.541368, 0.6, once},
            {maps[0], u"transformScaleXAnimation"_s, u"transform.scale.x"_s, 0, 1, 0.541368, 0.6, once},
            {maps[1], u"opacityAnimation30"_s, u"opacity"_s, std::nullopt, 1, 1.238021, 0.503347, once},
            {maps[1], u"transformScaleXAnimation1"_s, u"transform.scale.x"_s, 0.4, 1, 1.141368, 0.6, once},
            {maps[2], u"opacityAnimation31"_s, u"opacity"_s, std::nullopt, 1, 1.838021, 0.503347, once},
            {maps[2], u"transformScaleXAnimation2"_s, u"transform.scale.x"_s, 0.4, 1, 1.741368, 0.6, once},
            {maps[3], u"opacityAnimation32"_s, u"opacity"_s, std::nullopt, 1, 2.438021, 0.503347, once},
            {maps[3], u"transformScaleXAnimation3"_s, u"transform.scale.x"_s, 0.4, 1, 2.341368, 0.6, once},
        };
        // The first map piece must stay directly after the background, as its name marks the cut
        // in timeline().
        t.insert(t.end(), mapPieces.begin(), mapPieces.end());

        for (int n = 1; n <= 18; ++n) {
            const PathStep &step = pathSteps[n - 1];
            const QString &name = OpenWithView::pathStepLayerNames().at(n - 1);
            // Turns a role into this step's key: for step 1, role 0 gives "opacityAnimation33" and
            // role 4 gives "opacityAnimation37".
            const auto key = [&](int role) { return QStringLiteral("opacityAnimation%1").arg(step.keys[role]); };
            t.push_back({name, key(0), u"opacity"_s, std::nullopt, 1, step.fadeIn1, 0.1, once});
            // The whole route vanishes at once, after its last step is fully shown (4.032 + 0.1)
            // and before the second run begins at 5.0.
            t.push_back({name, key(1), u"opacity"_s, std::nullopt, 0, 4.832, 0.05, once});
            t.push_back({name, key(2), u"opacity"_s, std::nullopt, 1, step.fadeIn2, 0.1, once});
            // The same gap separates the second and third runs: shown by 6.8, hidden by 7.55,
            // begun again at 7.7. No hide follows the third fade-in, so the route ends visible.
            t.push_back({name, key(3), u"opacity"_s, std::nullopt, 0, 7.5, 0.05, once});
            t.push_back({name, key(4), u"opacity"_s, std::nullopt, 1, step.fadeIn3, 0.1, once});
        }

        const QString &pole = OpenWithView::PolePointer;
        const QString &sign = OpenWithView::ArrowPointer;
        // The sign starts at 2.928, just before the pole has finished rising at 2.96. It
        // overshoots and settles: its width goes to 1.1 and back to 1, its x to 232 and back to
        // 226. The swings begin at 3.936, after that settling ends at 3.827795, and alternate
        // between −0.06 and 0.
        const Timeline pointers{
            {pole, u"positionYAnimation28"_s, u"position.y"_s, 334, 356, 2.36, 0.6, once},
            {pole, u"opacityAnimation123"_s, u"opacity"_s, std::nullopt, 1, 2.36, 0.6, once},
            {pole, u"transformScaleYAnimation"_s, u"transform.scale.y"_s, 0, 1, 2.365, 0.6, once},
            {sign, u"transformScaleXAnimation4"_s, u"transform.scale.x"_s, 0, 1.1, 2.928, 0.6, once},
            {sign, u"opacityAnimation124"_s, u"opacity"_s, std::nullopt, 1, 2.928, 0.6, once},
            {sign, u"transformScaleXAnimation5"_s, u"transform.scale.x"_s, 1.1, 1, 3.528, 0.299795, once},
            {sign, u"positionXAnimation59"_s, u"position.x"_s, 176, 232, 2.928, 0.6, once},
            {sign, u"positionXAnimation60"_s, u"position.x"_s, std::nullopt, 226, 3.528, 0.299795, once},
            {sign, u"transformRotationZAnimation"_s, u"transform.rotation.z"_s, std::nullopt, -0.06, 3.936, 0.5, again},
            {sign, u"transformRotationZAnimation1"_s, u"transform.rotation.z"_s, std::nullopt, 0, 5.668, 0.5, again},
            {sign, u"transformRotationZAnimation2"_s, u"transform.rotation.z"_s, std::nullopt, -0.06, 7.05, 0.5, again},
            {sign, u"transformRotationZAnimation3"_s, u"transform.rotation.z"_s, std::nullopt, 0, 8.65, 0.5, again},
        };
        t.insert(t.end(), pointers.begin(), pointers.end());
        return t;
    }();
    return rows;
}

} // namespace open_with_internal

Timeline OpenWithView::timeline(double labelOffset, double shift, const ProposeToSelectAttributes &attributes)
{
    using namespace open_with_internal;
    // Assembles the complete list for one set of parameters: 38 fixed rows, 9 for the labels, 2
    // for the recommendation, then the remaining 110 fixed rows, 159 in total. The shared table is
    // copied from, not altered.
    const Timeline &fixed = fixedRows();
    // Shadow, circles and background come before the labels and the recommendation.
    const auto afterBackground = std::find_if(fixed.begin(), fixed.end(), [](const TimelineRow &row) {
        // The first row of the first map piece marks the cut. If no row carried that name the
        // search would return the end, and the labels and recommendation would come after the
        // whole fixed table.
        return row.layer == mapLayerNames().constFirst();
    });
    Timeline rows(fixed.begin(), afterBackground);
    // Kept in named variables because begin() and end() must come from the same object; two
    // separate calls would give iterators of two different lists.
    const Timeline labels = labelRows(labelOffset);
    const Timeline recommendation = recommendationRows(shift, attributes);
    rows.insert(rows.end(), labels.begin(), labels.end());
    rows.insert(rows.end(), recommendation.begin(), recommendation.end());
    rows.insert(rows.end(), afterBackground, fixed.end());
    return rows;
}

void OpenWithView::feed(InstantAnimationApplier &applier, const Timeline &rows, const QString &layerName)
{
    // The full table goes in and the layer name selects the rows meant for this applier. The root
    // layer is dereferenced here, so it must exist before any of the set-ups below is called.
    feedTimeline(applier, rows, layerName, speedK(), *layer());
}

void OpenWithView::setupMapShadowAnimations(InstantAnimationApplier &applier)
{
    feed(applier, open_with_internal::fixedRows(), MapShadow);
}

void OpenWithView::setupCircleAnimations(InstantAnimationApplier &applier, const QString &circle)
{
    // The name must be one of circleLayerNames(), which the table was built with; it selects that
    // circle's seven rows, three played once and four repeating.
    feed(applier, open_with_internal::fixedRows(), circle);
}

void OpenWithView::setupBackgroundAnimations(InstantAnimationApplier &applier)
{
    feed(applier, open_with_internal::fixedRows(), IllustBg);
}

void OpenWithView::setupLabelAnimations(InstantAnimationApplier &applier, const QString &label, double verticalOffset)
{
    // Makes rows for the three labels on each call, since they depend on the offset, though only
    // the named label's three are wanted.
    feed(applier, open_with_internal::labelRows(verticalOffset), label);
}

void OpenWithView::setupRecommendationAnimations(InstantAnimationApplier &applier, double shift)
{
    // Uses the view's own attributes, whereas timeline() takes them from its caller; the two agree
    // only when given the same attributes and shift.
    feed(applier, open_with_internal::recommendationRows(shift, proposeToSelectAttributes()), SelectStartup);
}

void OpenWithView::setupMapPieceAnimations(InstantAnimationApplier &applier, const QString &piece)
{
    feed(applier, open_with_internal::fixedRows(), piece);
}

void OpenWithView::setupPathStepAnimations(InstantAnimationApplier &applier, int step)
{
    // Steps count from 1 while the name list counts from 0. The check comes before at(), which
    // must not be given an index outside the list, so any other step leaves the applier without
    // rows.
    if (step < 1 || step > 18)
        return;
    feed(applier, open_with_internal::fixedRows(), pathStepLayerNames().at(step - 1));
}

void OpenWithView::setupPolePointerAnimations(InstantAnimationApplier &applier)
{
    feed(applier, open_with_internal::fixedRows(), PolePointer);
}

void OpenWithView::setupArrowPointerAnimations(InstantAnimationApplier &applier)
{
    // Selects nine rows: five that bring the sign in once and four repeating rows that swing it.
    feed(applier, open_with_internal::fixedRows(), ArrowPointer);
}

} // namespace purgo::animations
