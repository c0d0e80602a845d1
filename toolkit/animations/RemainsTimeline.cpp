// The remains scene's motion: one builder per layer, each feeding its layer's rows of the
// scene's timeline to the layer's applier.
#include "toolkit/animations/RemainsViewBase.h"

namespace purgo::animations {

namespace {

// Numbered key names: the first of a series is the bare name ("positionXAnimation"), the
// others carry their number.
QString numberedKey(const char *name, int number)
{
    // Number 0 gives "positionXAnimation", number 7 gives "positionXAnimation7".
    const QString base = QLatin1String(name);
    return number == 0 ? base : base + QString::number(number);
}

// The four circles share one pattern: from their start S out to a rest point A, then swing to
// B and back, 1.8 each way, their width changing with them; the one-shot steps cover the
// first swing and return, the repeating ones every later one.
struct CircleMember
{
    // Points at one of the class's static layer names; it is dereferenced without a check, so it
    // must not be null.
    const QString *layer;
    QPointF start;
    QPointF rest;
    QPointF swing;
    double restWidth;
    double swingWidth;
    double returnBegin;      // of the one-shot return
    double repeatSwingBegin; // of the first repeating swing
};

// Adds fifteen rows for one circle, nine played once and six repeating. Each move starts at the
// value where the one before it ended, and the repeating pair ends at the rest point where it
// began, so a new round starts without a jump.
void appendCircleRows(Timeline &rows, const CircleMember &m, int member)
{
    const QString &layer = *m.layer;
    // Five position keys per circle: member 3 takes 15 to 19, and the background's rows go on from
    // 20. Widths take four per circle, up to 15, and go on from 16. A fifth circle would run into
    // those numbers.
    const auto x = [&](int move) { return numberedKey("positionXAnimation", 5 * member + move); };
    const auto y = [&](int move) { return numberedKey("positionYAnimation", 5 * member + move); };
    const auto width = [&](int step) { return numberedKey("boundsSizeWidthAnimation", 4 * member + step); };
    const QString px = QStringLiteral("position.x");
    const QString py = QStringLiteral("position.y");
    const QString pw = QStringLiteral("bounds.size.width");
    const Playing once = Playing::Once;
    const Playing again = Playing::Repeating;
    // The move out ends at 1.134133 + 0.5 = 1.634133, so a circle rests for about 0.06 before it
    // swings.
    const double swingBegin = 1.696946;
    // Shared by all four circles. For the first three it is exactly the end of the repeating
    // swing, 5.296946 + 1.8; the fourth has ended 0.012 earlier and waits.
    const double repeatReturnBegin = 7.096946;
    rows.insert(rows.end(), {
        {layer, x(0), px, m.start.x(), m.rest.x(), 1.134133, 0.5, once},
        {layer, y(0), py, m.start.y(), m.rest.y(), 1.134133, 0.5, once},
        {layer, numberedKey("opacityAnimation", member), QStringLiteral("opacity"), std::nullopt, 1, 1.068633, 0.131, once},
        {layer, x(1), px, m.rest.x(), m.swing.x(), swingBegin, 1.8, once},
        {layer, y(1), py, m.rest.y(), m.swing.y(), swingBegin, 1.8, once},
        {layer, width(0), pw, m.restWidth, m.swingWidth, swingBegin, 1.8, once},
        {layer, x(2), px, m.swing.x(), m.rest.x(), m.returnBegin, 1.8, once},
        {layer, y(2), py, m.swing.y(), m.rest.y(), m.returnBegin, 1.8, once},
        {layer, width(1), pw, m.swingWidth, m.restWidth, m.returnBegin, 1.8, once},
        {layer, x(3), px, m.rest.x(), m.swing.x(), m.repeatSwingBegin, 1.8, again},
        {layer, y(3), py, m.rest.y(), m.swing.y(), m.repeatSwingBegin, 1.8, again},
        {layer, width(2), pw, m.restWidth, m.swingWidth, m.repeatSwingBegin, 1.8, again},
        {layer, x(4), px, m.swing.x(), m.rest.x(), repeatReturnBegin, 1.8, again},
        {layer, y(4), py, m.swing.y(), m.rest.y(), repeatReturnBegin, 1.8, again},
        {layer, width(3), pw, m.swingWidth, m.restWidth, repeatReturnBegin, 1.8, again},
    });
}

// The side files fade in turned apart, then rock between two tilts; the right file mirrors
// the left one, moves further and repeats a little earlier.
struct SideFile
{
    const QString *layer;
    // Multiplies both tilts, so this factor alone makes the two files lean opposite ways.
    double sign; // −1 left, +1 right
    // Where the file comes to rest after fading in; both files set out from (294, 415).
    QPointF spreadTo;
    double repeatTiltBegin;
    double repeatBackBegin;
    // One key per row, in the order `appendSideFileRows` adds its eight rows. They are spelled out
    // because the numbers follow no common step.
    const char *keys[8];
};

// The entrance leads to the wide tilt, and the rocking then alternates wide to narrow and narrow
// to wide, so the repeating pair ends on the tilt it starts from.
void appendSideFileRows(Timeline &rows, const SideFile &f)
{
    const QString &layer = *f.layer;
    const QString rz = QStringLiteral("transform.rotation.z");
    const double wide = 0.46 * f.sign;
    const double narrow = 0.38 * f.sign;
    // Fade, turn and spread share this start and duration and end together at 1.842779, before the
    // first tilt at 1.972778.
    const double enter = 1.502828;
    const double enterDuration = 0.339951;
    const auto key = [&](int i) { return QLatin1String(f.keys[i]); };
    rows.insert(rows.end(), {
        {layer, key(0), rz, std::nullopt, wide, enter, enterDuration, Playing::Once},
        {layer, key(1), QStringLiteral("opacity"), std::nullopt, 1, enter, enterDuration, Playing::Once},
        {layer, key(2), QStringLiteral("position.x"), 294, f.spreadTo.x(), enter, enterDuration, Playing::Once},
        {layer, key(3), QStringLiteral("position.y"), 415, f.spreadTo.y(), enter, enterDuration, Playing::Once},
        {layer, key(4), rz, wide, narrow, 1.972778, 1.5, Playing::Once},
        {layer, key(5), rz, narrow, wide, 3.619057, 1.5, Playing::Once},
        {layer, key(6), rz, wide, narrow, f.repeatTiltBegin, 1.5, Playing::Repeating},
        {layer, key(7), rz, narrow, wide, f.repeatBackBegin, 1.5, Playing::Repeating},
    });
}

} // namespace

// Holds nothing that depends on a view or an argument, so the 79 rows are built once, on the first
// call, and shared by reference from then on.
const Timeline &RemainsViewBase::pictureTimeline()
{
    static const Timeline rows = [] {
        Timeline t;
        // The fourth circle differs: it narrows from 23 to 20 on its swing while the others widen,
        // and its return begins at 3.480831, about 0.016 before the swing ends at 3.496946.
        const CircleMember circles[4] = {
            {&Circle1, QPointF(230, 280), QPointF(179, 217), QPointF(149, 267), 10, 14, 3.496946, 5.296946},
            {&Circle2, QPointF(360, 238), QPointF(438, 230), QPointF(434, 235), 12, 14, 3.496946, 5.296946},
            {&Circle3, QPointF(220, 320), QPointF(150, 323), QPointF(154, 314), 23, 27, 3.496946, 5.296946},
            {&Circle4, QPointF(360, 292), QPointF(437, 280), QPointF(423, 266), 23, 20, 3.480831, 5.284654},
        };
        // The index sets the key numbers, so reordering the table renames the animations.
        for (int member = 0; member < 4; ++member)
            appendCircleRows(t, circles[member], member);

        // The drop and the narrowing run together from 0.921 to 1.181, beginning just before the
        // fade ends at 0.956233. The side files enter only after that, at 1.502828.
        t.insert(t.end(), {
            {File, QStringLiteral("opacityAnimation23"), QStringLiteral("opacity"), std::nullopt, 1, 0.656233, 0.3},
            {File, QStringLiteral("positionYAnimation30"), QStringLiteral("position.y"), 377, 438, 0.921, 0.26},
            {File, QStringLiteral("boundsSizeWidthAnimation17"), QStringLiteral("bounds.size.width"), 223, 184, 0.921,
             0.26},
        });

        // Moves by −4 in x and +5 in y from the common start.
        appendSideFileRows(t, {&FileLeft, -1, QPointF(290, 420), 5.385567, 7.116807,
                               {"transformRotationZAnimation", "opacityAnimation22", "positionXAnimation48",
                                "positionYAnimation29", "transformRotationZAnimation1", "transformRotationZAnimation2",
                                "transformRotationZAnimation3", "transformRotationZAnimation4"}});
        // Moves by +16 in x and +15 in y. Its rotation keys go on at 5, after the left file's
        // five, and its repeating tilts begin about 0.007 and 0.015 earlier.
        appendSideFileRows(t, {&FileRight, 1, QPointF(310, 430), 5.378292, 7.102257,
                               {"transformRotationZAnimation5", "opacityAnimation24", "positionXAnimation49",
                                "positionYAnimation31", "transformRotationZAnimation6", "transformRotationZAnimation7",
                                "transformRotationZAnimation8", "transformRotationZAnimation9"}});
        return t;
    }();
    return rows;
}

// Returned by value and built on each call, because the rows depend on the offset.
Timeline RemainsViewBase::illustBgTimeline(int verticalOffset)
{
    const QString &l = IllustBg;
    const QString px = QStringLiteral("position.x");
    const QString py = QStringLiteral("position.y");
    // Enters only the three y targets: an offset of 10 makes them 415, 435 and 430, while x and
    // the size stay the same.
    const double dy = verticalOffset;
    // Each drift step begins where the previous one ends; x and y of a step end together.
    return Timeline{
        {l, QStringLiteral("boundsSizeWidthAnimation16"), QStringLiteral("bounds.size.width"), 80, 200, 0.242874, 0.684503},
        {l, QStringLiteral("boundsSizeHeightAnimation"), QStringLiteral("bounds.size.height"), 80, 200, 0.242874, 0.684503},
        {l, QStringLiteral("opacityAnimation4"), QStringLiteral("opacity"), std::nullopt, 1, 0.242874, 1.085599},
        {l, QStringLiteral("positionXAnimation20"), px, std::nullopt, 294.0, 1.777334, 1.260781},
        {l, QStringLiteral("positionYAnimation20"), py, std::nullopt, 405 + dy, 1.776334, 1.261781},
        {l, QStringLiteral("positionXAnimation21"), px, std::nullopt, 298, 3.038115, 1.644453},
        {l, QStringLiteral("positionYAnimation21"), py, std::nullopt, 425 + dy, 3.038115, 1.644453},
        {l, QStringLiteral("positionXAnimation22"), px, std::nullopt, 294, 4.682568, 1.545495},
        {l, QStringLiteral("positionYAnimation22"), py, std::nullopt, 420 + dy, 4.681568, 1.546495},
    };
}

// Both rows begin together, but the move ends at 2.313602 and the fade a little later, at
// 2.379126. The two y values come from the attributes, so the table cannot be shared like the
// pictures' one.
Timeline RemainsViewBase::bottomLabelTimeline(const ProposeToSelectAttributes &attributes)
{
    return Timeline{
        {BottomLabel, QStringLiteral("opacityAnimation8"), QStringLiteral("opacity"), std::nullopt, 1, 1.813602, 0.565524},
        {BottomLabel, QStringLiteral("positionYAnimation27"), QStringLiteral("position.y"),
         attributes.startAnimationYPosition, attributes.endAnimationYPosition, 1.813602, 0.5},
    };
}

// The whole table is handed over and the layer name selects the rows, so `applier` must be the one
// made for this circle's layer.
void RemainsViewBase::setupCircle1Animations(InstantAnimationApplier &applier)
{
    // Dereferences `layer()`, so the view must already have its layer; the same holds for each set
    // below.
    feedTimeline(applier, pictureTimeline(), Circle1, speedK(), *layer());
}

void RemainsViewBase::setupCircle2Animations(InstantAnimationApplier &applier)
{
    feedTimeline(applier, pictureTimeline(), Circle2, speedK(), *layer());
}

void RemainsViewBase::setupCircle3Animations(InstantAnimationApplier &applier)
{
    feedTimeline(applier, pictureTimeline(), Circle3, speedK(), *layer());
}

void RemainsViewBase::setupCircle4Animations(InstantAnimationApplier &applier)
{
    feedTimeline(applier, pictureTimeline(), Circle4, speedK(), *layer());
}

void RemainsViewBase::setupIllustBgAnimations(InstantAnimationApplier &applier, int verticalOffset)
{
    // The offset should be the one the background layer was placed with, or the drift would head
    // for targets at another height.
    feedTimeline(applier, illustBgTimeline(verticalOffset), IllustBg, speedK(), *layer());
}

void RemainsViewBase::setupBottomLabelAnimations(InstantAnimationApplier &applier)
{
    // Reads the attributes anew on each call, so a rebuild picks up their current values.
    feedTimeline(applier, bottomLabelTimeline(proposeToSelectAttributes()), BottomLabel, speedK(), *layer());
}

void RemainsViewBase::setupFileLeftAnimations(InstantAnimationApplier &applier)
{
    feedTimeline(applier, pictureTimeline(), FileLeft, speedK(), *layer());
}

void RemainsViewBase::setupFileAnimations(InstantAnimationApplier &applier)
{
    // Selects three rows, none of them marked as repeating here, whereas each side file gets eight
    // with two repeating.
    feedTimeline(applier, pictureTimeline(), File, speedK(), *layer());
}

void RemainsViewBase::setupFileRightAnimations(InstantAnimationApplier &applier)
{
    feedTimeline(applier, pictureTimeline(), FileRight, speedK(), *layer());
}

} // namespace purgo::animations
