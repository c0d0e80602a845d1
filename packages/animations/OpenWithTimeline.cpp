// The Open-With scene's motion, as tables: the map, circles, background, labels and
// recommendation, then the route, the pole and the sign. Times are nominal seconds (× speedK)
// from the set-up; keys are those the design gives each animation.
#include "packages/animations/OpenWithView.h"

#include <algorithm>

namespace purgo::animations {

namespace open_with_internal {

// Short names that keep the table rows on one line. Only the circles' drift and the sign's swing
// use the repeating mode; the other rows play once.
const Playing once = Playing::Once;
const Playing again = Playing::Repeating;

// Reads the text as Latin-1, which suits the plain ASCII keys and property names in the tables.
QString s(const char *text)
{
    return QLatin1String(text);
}

// The three labels: each shrinks its font, fades in and slides down by the offset plus its own
// heights.
Timeline labelRows(double offset)
{
    const QString &title = OpenWithView::Title;
    const QString &first = OpenWithView::FirstLine;
    const QString &second = OpenWithView::SecondLine;
    // A row holds layer, key, property, start value, end value, begin time, duration and mode.
    // With offset 10 the title slides from 10 to 50, the first line from 60 to 90 and the second
    // from 90 to 112. The second line sets off at 0.976797, just as the first one arrives
    // (0.576797 + 0.4), and from the height where that one stops.
    return Timeline{
        {second, s("fontSizeAnimation"), s("fontSize"), 30, 16, 0.976797, 0.34, once},
        {second, s("opacityAnimation5"), s("opacity"), 0, 1, 0.976797, 0.34, once},
        {second, s("positionYAnimation23"), s("position.y"), offset + 80, offset + 102, 0.976797, 0.34, once},
        {first, s("fontSizeAnimation1"), s("fontSize"), 27, 16, 0.576797, 0.4, once},
        {first, s("opacityAnimation6"), s("opacity"), 0, 1, 0.575, 0.34, once},
        {first, s("positionYAnimation24"), s("position.y"), offset + 50, offset + 80, 0.576797, 0.4, once},
        {title, s("fontSizeAnimation2"), s("fontSize"), 52, 26, 0.09846, 0.4, once},
        {title, s("opacityAnimation7"), s("opacity"), 0, 1, 0.09846, 0.34, once},
        {title, s("positionYAnimation25"), s("position.y"), offset, offset + 40, 0.0959, 0.4, once},
    };
}

// The recommendation fades in and moves from the attributes' start to their end, both shifted.
Timeline recommendationRows(double shift, const ProposeToSelectAttributes &attributes)
{
    const QString &name = OpenWithView::SelectStartup;
    // The shift is added to both ends, so it moves the path without changing its length: 300 to
    // 280 with shift 20 becomes 320 to 300. Both rows begin together, but the move ends at
    // 2.313602 and the fade only at 2.379126.
    return Timeline{
        {name, s("opacityAnimation8"), s("opacity"), std::nullopt, 1, 1.813602, 0.565524, once},
        {name, s("positionYAnimation26"), s("position.y"), attributes.startAnimationYPosition + shift,
         attributes.endAnimationYPosition + shift, 1.813602, 0.5, once},
    };
}

// One route step: when its three fade-ins begin and the keys of its five animations, in the
// order fade-in 1, hide 1, fade-in 2, hide 2, fade-in 3.
struct PathStep
{
    // The hides have no field here, because they fall at the same moment for the whole route:
    // 4.832 and 7.5 in fixedRows.
    double fadeIn1;
    double fadeIn2;
    double fadeIn3;
    // Number put after "opacityAnimation" to form the key, indexed by role 0 to 4.
    int keys[5];
};

// Within a round the steps begin 0.1 apart, closing to 0.05 in places near the end of the third,
// so the route appears to grow. The keys run from 33 to 122 but cannot be computed from the step
// number: steps 7 and 14 have their last two swapped (67, 66 and 102, 101). Entry n - 1 belongs to
// step n.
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
    // All three points are absolute positions, not offsets from one another.
    QPointF start;
    QPointF place;
    QPointF drift;
    // The order is fixed by the indexes 0 to 6 in fixedRows; a swapped pair would give an
    // animation the wrong key.
    const char *keys[7];
};

// The order must match circleLayerNames(), since both are read with the same index. The first and
// third circles fly to the right, the second and fourth to the left.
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
    // Built on the first call and kept until the program ends, so references and iterators into it
    // stay valid. The order of the groups matters: timeline() cuts the table at the first map
    // piece.
    static const Timeline rows = [] {
        Timeline t{
            {OpenWithView::MapShadow, s("opacityAnimation28"), s("opacity"), std::nullopt, 1, 2.689695, 0.310305, once},
        };
        // Seven rows for each circle: three to fly in, from 1.19 to 1.99, then two out to the
        // drift point and two back. The first circle goes from (360, 290) to (429, 244) and then
        // drifts to (430, 249).
        for (int c = 0; c < 4; ++c) {
            const Circle &circle = circles[c];
            const QString &name = OpenWithView::circleLayerNames().at(c);
            t.push_back({name, s(circle.keys[0]), s("position.x"), circle.start.x(), circle.place.x(), 1.19, 0.8, once});
            t.push_back({name, s(circle.keys[1]), s("position.y"), circle.start.y(), circle.place.y(), 1.19, 0.8, once});
            t.push_back({name, s(circle.keys[2]), s("opacity"), std::nullopt, 1, 1.19, 0.8, once});
            t.push_back({name, s(circle.keys[3]), s("position.x"), circle.place.x(), circle.drift.x(), 2.2, 1.85, again});
            t.push_back({name, s(circle.keys[4]), s("position.y"), circle.place.y(), circle.drift.y(), 2.2, 1.85, again});
            // The way back begins at 4.046414, a moment before the way out ends at 4.05, so no
            // pause shows between them.
            t.push_back({name, s(circle.keys[5]), s("position.x"), circle.drift.x(), circle.place.x(), 4.046414, 1.85,
                         again});
            t.push_back({name, s(circle.keys[6]), s("position.y"), circle.drift.y(), circle.place.y(), 4.046414, 1.85,
                         again});
        }

        const QString &bg = OpenWithView::IllustBg;
        // The picture grows from 80 to 200 by 1.225871, then wanders through (290, 414), (298,
        // 416) and (294, 421). These three moves give no start value, unlike the size rows. Their
        // x and y begin 0.001 apart, so a changed time has to be changed in both.
        const Timeline background{
            {bg, s("boundsSizeWidthAnimation"), s("bounds.size.width"), 80, 200, 0.541368, 0.684503, once},
            {bg, s("boundsSizeHeightAnimation"), s("bounds.size.height"), 80, 200, 0.541368, 0.684503, once},
            {bg, s("opacityAnimation4"), s("opacity"), std::nullopt, 1, 0.541368, 1.085599, once},
            {bg, s("positionXAnimation20"), s("position.x"), std::nullopt, 290, 3.751, 1.064168, once},
            {bg, s("positionYAnimation20"), s("position.y"), std::nullopt, 414, 3.75, 1.065168, once},
            {bg, s("positionXAnimation21"), s("position.x"), std::nullopt, 298, 4.853673, 1.447839, once},
            {bg, s("positionYAnimation21"), s("position.y"), std::nullopt, 416, 4.852673, 1.447839, once},
            {bg, s("positionXAnimation22"), s("position.x"), std::nullopt, 294.0, 6.300512, 1.250947, once},
            {bg, s("positionYAnimation22"), s("position.y"), std::nullopt, 421, 6.299512, 1.251947, once},
        };
        t.insert(t.end(), background.begin(), background.end());

        const QStringList &maps = OpenWithView::mapLayerNames();
        // The pieces unfold one after another: each scale begins 0.6 after the one before, just
        // when that one ends. From the second piece on, the fade starts later but ends with the
        // scale, as 1.238021 + 0.503347 = 1.141368 + 0.6. Four layer names are needed for the
        // indexes used here.
        const Timeline mapPieces{
            {maps[0], s("opacityAnimation29"), s("opacity"), std::nullopt, 1, 0.541368, 0.6, once},
            {maps[0], s("transformScaleXAnimation"), s("transform.scale.x"), 0, 1, 0.541368, 0.6, once},
            {maps[1], s("opacityAnimation30"), s("opacity"), std::nullopt, 1, 1.238021, 0.503347, once},
            {maps[1], s("transformScaleXAnimation1"), s("transform.scale.x"), 0.4, 1, 1.141368, 0.6, once},
            {maps[2], s("opacityAnimation31"), s("opacity"), std::nullopt, 1, 1.838021, 0.503347, once},
            {maps[2], s("transformScaleXAnimation2"), s("transform.scale.x"), 0.4, 1, 1.741368, 0.6, once},
            {maps[3], s("opacityAnimation32"), s("opacity"), std::nullopt, 1, 2.438021, 0.503347, once},
            {maps[3], s("transformScaleXAnimation3"), s("transform.scale.x"), 0.4, 1, 2.341368, 0.6, once},
        };
        t.insert(t.end(), mapPieces.begin(), mapPieces.end());

        // The route is shown three times and hidden twice. The last step is full at 4.132 before
        // the hide at 4.832, and again at 6.8 before the one at 7.5. No hide follows the third
        // round, whose last fade ends at 9.3, the latest time in the table.
        for (int n = 1; n <= 18; ++n) {
            const PathStep &step = pathSteps[n - 1];
            const QString &name = OpenWithView::pathStepLayerNames().at(n - 1);
            // For step 7, role 3 gives "opacityAnimation67" and role 4 "opacityAnimation66".
            const auto key = [&](int role) { return QStringLiteral("opacityAnimation%1").arg(step.keys[role]); };
            t.push_back({name, key(0), s("opacity"), std::nullopt, 1, step.fadeIn1, 0.1, once});
            t.push_back({name, key(1), s("opacity"), std::nullopt, 0, 4.832, 0.05, once});
            t.push_back({name, key(2), s("opacity"), std::nullopt, 1, step.fadeIn2, 0.1, once});
            t.push_back({name, key(3), s("opacity"), std::nullopt, 0, 7.5, 0.05, once});
            t.push_back({name, key(4), s("opacity"), std::nullopt, 1, step.fadeIn3, 0.1, once});
        }

        const QString &pole = OpenWithView::PolePointer;
        const QString &sign = OpenWithView::ArrowPointer;
        // The sign starts at 2.928, shortly before the pole is up at about 2.96. It overshoots and
        // settles: its width scale goes to 1.1 and back to 1, its x to 232 and back to 226, both
        // turning at 3.528 (2.928 + 0.6). After that it swings between -0.06 and 0.
        const Timeline pointers{
            {pole, s("positionYAnimation28"), s("position.y"), 334, 356, 2.36, 0.6, once},
            {pole, s("opacityAnimation123"), s("opacity"), std::nullopt, 1, 2.36, 0.6, once},
            {pole, s("transformScaleYAnimation"), s("transform.scale.y"), 0, 1, 2.365, 0.6, once},
            {sign, s("transformScaleXAnimation4"), s("transform.scale.x"), 0, 1.1, 2.928, 0.6, once},
            {sign, s("opacityAnimation124"), s("opacity"), std::nullopt, 1, 2.928, 0.6, once},
            {sign, s("transformScaleXAnimation5"), s("transform.scale.x"), 1.1, 1, 3.528, 0.299795, once},
            {sign, s("positionXAnimation59"), s("position.x"), 176, 232, 2.928, 0.6, once},
            {sign, s("positionXAnimation60"), s("position.x"), std::nullopt, 226, 3.528, 0.299795, once},
            {sign, s("transformRotationZAnimation"), s("transform.rotation.z"), std::nullopt, -0.06, 3.936, 0.5, again},
            {sign, s("transformRotationZAnimation1"), s("transform.rotation.z"), std::nullopt, 0, 5.668, 0.5, again},
            {sign, s("transformRotationZAnimation2"), s("transform.rotation.z"), std::nullopt, -0.06, 7.05, 0.5, again},
            {sign, s("transformRotationZAnimation3"), s("transform.rotation.z"), std::nullopt, 0, 8.65, 0.5, again},
        };
        t.insert(t.end(), pointers.begin(), pointers.end());
        return t;
    }();
    return rows;
}

} // namespace open_with_internal

// Gives all rows in one list, from the same builders the setup methods use, so both show the same
// values. The result is a copy of 159 rows: 38 up to the background, 11 for labels and
// recommendation, 110 for the map, route and pointers.
Timeline OpenWithView::timeline(double labelOffset, double shift, const ProposeToSelectAttributes &attributes)
{
    using namespace open_with_internal;
    const Timeline &fixed = fixedRows();
    // Shadow, circles and background come before the labels and the recommendation.
    const auto afterBackground = std::find_if(fixed.begin(), fixed.end(), [](const TimelineRow &row) {
        // Works because the map pieces follow the background directly in fixedRows; a group put
        // between them there would land before the labels here.
        return row.layer == mapLayerNames().constFirst();
    });
    Timeline rows(fixed.begin(), afterBackground);
    const Timeline labels = labelRows(labelOffset);
    const Timeline recommendation = recommendationRows(shift, attributes);
    rows.insert(rows.end(), labels.begin(), labels.end());
    rows.insert(rows.end(), recommendation.begin(), recommendation.end());
    rows.insert(rows.end(), afterBackground, fixed.end());
    return rows;
}

void OpenWithView::feed(InstantAnimationApplier &applier, const Timeline &rows, const QString &layerName)
{
    // The layer is dereferenced, so the view must have one before a setup method is called. The
    // rows keep nominal times; the speed factor is passed beside them.
    feedTimeline(applier, rows, layerName, speedK(), *layer());
}

void OpenWithView::setupMapShadowAnimations(InstantAnimationApplier &applier)
{
    feed(applier, open_with_internal::fixedRows(), MapShadow);
}

void OpenWithView::setupCircleAnimations(InstantAnimationApplier &applier, const QString &circle)
{
    // The name has to be one of circleLayerNames(), as the table holds circle rows under those
    // names only.
    feed(applier, open_with_internal::fixedRows(), circle);
}

void OpenWithView::setupBackgroundAnimations(InstantAnimationApplier &applier)
{
    feed(applier, open_with_internal::fixedRows(), IllustBg);
}

void OpenWithView::setupLabelAnimations(InstantAnimationApplier &applier, const QString &label, double verticalOffset)
{
    // Builds the rows of all three labels, though three of the nine belong to the one asked for.
    // The labels keep their spacing only if each call gets the same offset.
    feed(applier, open_with_internal::labelRows(verticalOffset), label);
}

void OpenWithView::setupRecommendationAnimations(InstantAnimationApplier &applier, double shift)
{
    // The attributes are read at each call, so a change to them takes effect at the next set-up.
    feed(applier, open_with_internal::recommendationRows(shift, proposeToSelectAttributes()), SelectStartup);
}

void OpenWithView::setupMapPieceAnimations(InstantAnimationApplier &applier, const QString &piece)
{
    // The piece is named as in mapLayerNames(), the list its rows were built from.
    feed(applier, open_with_internal::fixedRows(), piece);
}

void OpenWithView::setupPathStepAnimations(InstantAnimationApplier &applier, int step)
{
    // Steps count from 1, the name list from 0: step 18 reads index 17. A number outside the range
    // feeds nothing and never reaches at().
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
    // Brings in the sign's repeating swing along with its entrance, nine rows in all.
    feed(applier, open_with_internal::fixedRows(), ArrowPointer);
}

} // namespace purgo::animations
