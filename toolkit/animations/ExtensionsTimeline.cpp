// The Extensions scene's motion, as tables: the main layers' sets, the panel of detail pieces
// and the column of bars. Times are nominal seconds (× speedK) from the set-up; keys are those
// the design gives each animation.
#include "toolkit/animations/ExtensionsView.h"

namespace purgo::animations {

namespace extensions_internal {

// Short names for the last column of the tables below: a row marked once plays a single time, one
// marked again repeats.
const Playing once = Playing::Once;
const Playing again = Playing::Repeating;

QString s(const char *text)
{
    // Reads the literal as Latin-1, one byte per character. That suits the plain ASCII keys and
    // property paths used here; UTF-8 text beyond ASCII would come out garbled.
    return QLatin1String(text);
}

// Turns a piece number counted from 1 into a list index. Rows 1 to 9 are the "detail_" names and
// rows 10 to 13 the "details_" names, so row 10 reads index 9, which is "details_1@2x". A number
// outside 1 to 13 has no entry, and at() requires a valid index. The returned reference points
// into a static list, so it does not dangle when the call ends.
const QString &detailName(int row)
{
    return ExtensionsView::detailLayerNames().at(row - 1);
}

// Counts from 1 as well, for bars 1 to 16: bar 16 reads index 15, "line_16@2x".
const QString &lineName(int line)
{
    return ExtensionsView::lineLayerNames().at(line - 1);
}

} // namespace extensions_internal

const QStringList &ExtensionsView::detailLayerNames()
{
    // The order matters as much as the names: detailName() finds a piece by its place, so a name
    // inserted in the middle would hand the later pieces their neighbours' motion. Nine and four
    // names make up the 13 pieces that detailsTimeline() addresses.
    static const QStringList names =
        numberedNames(QStringLiteral("detail_%1@2x"), 1, 9) + numberedNames(QStringLiteral("details_%1@2x"), 1, 4);
    return names;
}

const QStringList &ExtensionsView::lineLayerNames()
{
    // Sixteen names, one for each bar that linesTimeline() addresses; with a shorter list
    // lineName() would index past the end while that table is built.
    static const QStringList names = numberedNames(QStringLiteral("line_%1@2x"), 1, 16);
    return names;
}

// Built afresh and returned by value, unlike the other two tables, because the recommendation's
// start and end heights come from the caller. A static table would keep the heights of the first
// call for the rest of the process.
Timeline ExtensionsView::mainTimeline(const ProposeToSelectAttributes &attributes)
{
    using extensions_internal::once;
    using extensions_internal::s;
    // The columns are layer, animation key, property, start value, end value, begin, duration and
    // playing; std::nullopt leaves the start value out. Keys differ within a layer because a
    // property may move more than once. Such moves are chained by their begins: the browser window
    // stretches to 1.1 from 0.401 for 0.4, and its return to 1 begins at 0.801. The background
    // comes to rest last, at 4.713305 + 1.447839 = 6.161144, which is about 4.40 s at a speedK of
    // 5/7.
    return Timeline{
        // The background grows in, drifts to (291, 417) and settles at (293, 421).
        {IllustBg, s("boundsSizeWidthAnimation"), s("bounds.size.width"), 80, 200, 0.279577, 0.6, once},
        {IllustBg, s("boundsSizeHeightAnimation"), s("bounds.size.height"), 80, 200, 0.279577, 0.6, once},
        {IllustBg, s("opacityAnimation"), s("opacity"), std::nullopt, 1, 0.279577, 0.8086, once},
        {IllustBg, s("positionXAnimation"), s("position.x"), std::nullopt, 291, 3.610632, 1.064168, once},
        {IllustBg, s("positionYAnimation"), s("position.y"), 420, 417, 3.609632, 1.065168, once},
        {IllustBg, s("positionXAnimation1"), s("position.x"), std::nullopt, 293.0, 4.713305, 1.447839, once},
        {IllustBg, s("positionYAnimation1"), s("position.y"), std::nullopt, 421, 4.712305, 1.447839, once},
        // The recommendation fades in and rises.
        {SelectStartup, s("opacityAnimation4"), s("opacity"), std::nullopt, 1, 1.813602, 0.565524, once},
        {SelectStartup, s("positionYAnimation6"), s("position.y"), attributes.startAnimationYPosition,
         attributes.endAnimationYPosition, 1.813602, 0.5, once},
        // The browser opens: its window stretches in, its header widens, its dots fade in.
        {BrowserBg, s("transformScaleYAnimation"), s("transform.scale.y"), std::nullopt, 1.1, 0.401, 0.4, once},
        {BrowserBg, s("opacityAnimation24"), s("opacity"), std::nullopt, 1, 0.401, 0.4, once},
        {BrowserBg, s("transformScaleYAnimation1"), s("transform.scale.y"), std::nullopt, 1, 0.801, 0.2, once},
        {Header, s("opacityAnimation48"), s("opacity"), std::nullopt, 1, 0.107, 0.3, once},
        {Header, s("transformScaleXAnimation"), s("transform.scale.x"), 0.3, 1, 0.0956, 0.3, once},
        {BrowserHeader, s("opacityAnimation49"), s("opacity"), std::nullopt, 1, 0.0956, 0.3, once},
        // The puzzle piece pops up on its disc.
        {PuzzleBg, s("opacityAnimation50"), s("opacity"), std::nullopt, 1, 0.579577, 0.3, once},
        {PuzzleBg, s("transformScaleXyAnimation2"), s("transform.scale.xy"), std::nullopt, 1, 0.578577, 0.3, once},
        {Puzzle, s("opacityAnimation51"), s("opacity"), std::nullopt, 1, 0.8796, 0.2, once},
        {Puzzle, s("transformScaleXyAnimation3"), s("transform.scale.xy"), std::nullopt, 1, 0.8796, 0.2, once},
    };
}

// The panel and its pieces share this table but not a layer name, so the panel's two rows have to
// be fed under Details and each piece's rows under its detailName(). Nothing here depends on a
// particular scene, so one static table serves them all.
const Timeline &ExtensionsView::detailsTimeline()
{
    using extensions_internal::again;
    using extensions_internal::detailName;
    using extensions_internal::once;
    using extensions_internal::s;
    // The panel overshoots to 1.1 until 0.578577 + 0.5 = 1.078577, where the second row takes it
    // back to 1 by 1.378577. The pieces start drifting at 1.399577, once it rests. For pieces 1 to
    // 11 the way back begins at 1.399577 + 2 = 3.399577, exactly where the way out ends; pieces 12
    // and 13 turn back at 3.357955, about 0.04 earlier. Pieces 1 to 9 also tilt and return to 0.
    // The angles are radians, so the 1 of piece 5 is about 57 degrees. Pieces 10 to 13 have no
    // rotation rows.
    static const Timeline rows{
        // The panel pops in once.
        {Details, s("transformScaleXyAnimation"), s("transform.scale.xy"), std::nullopt, 1.1, 0.578577, 0.5, once},
        {Details, s("transformScaleXyAnimation1"), s("transform.scale.xy"), std::nullopt, 1, 1.078577, 0.3, once},
        // Each piece drifts out and back every period, keys as the design gives them.
        {detailName(1), s("positionXAnimation39"), s("position.x"), std::nullopt, 11, 1.399577, 2, again},
        {detailName(1), s("positionYAnimation8"), s("position.y"), std::nullopt, 69, 1.399577, 2, again},
        {detailName(1), s("transformRotationZAnimation"), s("transform.rotation.z"), std::nullopt, 0.1, 1.399577, 2, again},
        {detailName(1), s("positionXAnimation40"), s("position.x"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(1), s("positionYAnimation9"), s("position.y"), std::nullopt, 81, 3.399577, 2, again},
        {detailName(1), s("transformRotationZAnimation1"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(2), s("positionXAnimation42"), s("position.x"), std::nullopt, 242, 1.399577, 2, again},
        {detailName(2), s("positionYAnimation11"), s("position.y"), std::nullopt, 69, 1.399577, 2, again},
        {detailName(2), s("transformRotationZAnimation3"), s("transform.rotation.z"), std::nullopt, 0.4, 1.399577, 2, again},
        {detailName(2), s("positionXAnimation43"), s("position.x"), std::nullopt, 227, 3.399577, 2, again},
        {detailName(2), s("positionYAnimation12"), s("position.y"), std::nullopt, 67, 3.399577, 2, again},
        {detailName(2), s("transformRotationZAnimation4"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(3), s("positionXAnimation45"), s("position.x"), std::nullopt, 133, 1.399577, 2, again},
        {detailName(3), s("positionYAnimation14"), s("position.y"), std::nullopt, -10, 1.399577, 2, again},
        {detailName(3), s("transformRotationZAnimation6"), s("transform.rotation.z"), std::nullopt, 0.2, 1.399577, 2, again},
        {detailName(3), s("positionXAnimation46"), s("position.x"), std::nullopt, 121, 3.399577, 2, again},
        {detailName(3), s("positionYAnimation15"), s("position.y"), std::nullopt, 3, 3.399577, 2, again},
        {detailName(3), s("transformRotationZAnimation7"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(4), s("positionXAnimation48"), s("position.x"), std::nullopt, 86, 1.399577, 2, again},
        {detailName(4), s("positionYAnimation17"), s("position.y"), std::nullopt, 9, 1.399577, 2, again},
        {detailName(4), s("transformRotationZAnimation9"), s("transform.rotation.z"), std::nullopt, 0.3, 1.399577, 2, again},
        {detailName(4), s("positionXAnimation49"), s("position.x"), std::nullopt, 69, 3.399577, 2, again},
        {detailName(4), s("positionYAnimation18"), s("position.y"), std::nullopt, 21, 3.399577, 2, again},
        {detailName(4), s("transformRotationZAnimation10"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(5), s("positionXAnimation51"), s("position.x"), std::nullopt, 174, 1.399577, 2, again},
        {detailName(5), s("positionYAnimation20"), s("position.y"), std::nullopt, 17, 1.399577, 2, again},
        {detailName(5), s("transformRotationZAnimation12"), s("transform.rotation.z"), std::nullopt, 1, 1.399577, 2, again},
        {detailName(5), s("positionXAnimation52"), s("position.x"), std::nullopt, 145, 3.399577, 2, again},
        {detailName(5), s("positionYAnimation21"), s("position.y"), std::nullopt, 27, 3.399577, 2, again},
        {detailName(5), s("transformRotationZAnimation13"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(6), s("positionXAnimation54"), s("position.x"), std::nullopt, 27, 1.399577, 2, again},
        {detailName(6), s("positionYAnimation23"), s("position.y"), std::nullopt, 131, 1.399577, 2, again},
        {detailName(6), s("transformRotationZAnimation15"), s("transform.rotation.z"), std::nullopt, 0.2, 1.399577, 2, again},
        {detailName(6), s("positionXAnimation55"), s("position.x"), std::nullopt, 19, 3.399577, 2, again},
        {detailName(6), s("positionYAnimation24"), s("position.y"), std::nullopt, 145, 3.399577, 2, again},
        {detailName(6), s("transformRotationZAnimation16"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(7), s("positionXAnimation57"), s("position.x"), std::nullopt, 19, 1.399577, 2, again},
        {detailName(7), s("positionYAnimation26"), s("position.y"), std::nullopt, 133, 1.399577, 2, again},
        {detailName(7), s("transformRotationZAnimation18"), s("transform.rotation.z"), std::nullopt, 0.2, 1.399577, 2, again},
        {detailName(7), s("positionXAnimation58"), s("position.x"), std::nullopt, 14, 3.399577, 2, again},
        {detailName(7), s("positionYAnimation27"), s("position.y"), std::nullopt, 149, 3.399577, 2, again},
        {detailName(7), s("transformRotationZAnimation19"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(8), s("positionXAnimation60"), s("position.x"), std::nullopt, 217, 1.399577, 2, again},
        {detailName(8), s("positionYAnimation29"), s("position.y"), std::nullopt, 99, 1.399577, 2, again},
        {detailName(8), s("transformRotationZAnimation21"), s("transform.rotation.z"), std::nullopt, 0.3, 1.399577, 2, again},
        {detailName(8), s("positionXAnimation61"), s("position.x"), std::nullopt, 205, 3.399577, 2, again},
        {detailName(8), s("positionYAnimation30"), s("position.y"), std::nullopt, 96, 3.399577, 2, again},
        {detailName(8), s("transformRotationZAnimation22"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(9), s("positionXAnimation63"), s("position.x"), std::nullopt, 112, 1.399577, 2, again},
        {detailName(9), s("positionYAnimation32"), s("position.y"), std::nullopt, 176, 1.399577, 2, again},
        {detailName(9), s("transformRotationZAnimation24"), s("transform.rotation.z"), std::nullopt, 0.3, 1.399577, 2, again},
        {detailName(9), s("positionXAnimation64"), s("position.x"), std::nullopt, 111, 3.399577, 2, again},
        {detailName(9), s("positionYAnimation33"), s("position.y"), std::nullopt, 174, 3.399577, 2, again},
        {detailName(9), s("transformRotationZAnimation25"), s("transform.rotation.z"), std::nullopt, 0, 3.399577, 2, again},
        {detailName(10), s("positionXAnimation66"), s("position.x"), std::nullopt, 3, 1.399577, 2, again},
        {detailName(10), s("positionYAnimation35"), s("position.y"), std::nullopt, 30, 1.399577, 2, again},
        {detailName(10), s("positionXAnimation67"), s("position.x"), std::nullopt, 2, 3.399577, 2, again},
        {detailName(10), s("positionYAnimation36"), s("position.y"), std::nullopt, 43, 3.399577, 2, again},
        {detailName(11), s("positionXAnimation69"), s("position.x"), std::nullopt, 25, 1.399577, 2, again},
        {detailName(11), s("positionYAnimation38"), s("position.y"), std::nullopt, 12, 1.399577, 2, again},
        {detailName(11), s("positionXAnimation70"), s("position.x"), std::nullopt, 18, 3.399577, 2, again},
        {detailName(11), s("positionYAnimation39"), s("position.y"), std::nullopt, 16, 3.399577, 2, again},
        {detailName(12), s("positionXAnimation72"), s("position.x"), std::nullopt, 235, 1.399577, 2, again},
        {detailName(12), s("positionYAnimation41"), s("position.y"), std::nullopt, 30, 1.399577, 2, again},
        {detailName(12), s("positionXAnimation73"), s("position.x"), std::nullopt, 233, 3.357955, 2, again},
        {detailName(12), s("positionYAnimation42"), s("position.y"), std::nullopt, 33, 3.357955, 2, again},
        {detailName(13), s("positionXAnimation75"), s("position.x"), std::nullopt, 224, 1.399577, 2, again},
        {detailName(13), s("positionYAnimation44"), s("position.y"), std::nullopt, -3, 1.399577, 2, again},
        {detailName(13), s("positionXAnimation76"), s("position.x"), std::nullopt, 221, 3.357955, 2, again},
        {detailName(13), s("positionYAnimation45"), s("position.y"), std::nullopt, 0, 3.357955, 2, again},
    };
    return rows;
}

// Every row plays once, so the bars stay where the table leaves them: bars 1 to 11 faded out, bars
// 12 to 16 visible at heights from 0 to 52. No value varies between scenes, which is why a single
// static table can be shared.
const Timeline &ExtensionsView::linesTimeline()
{
    using extensions_internal::lineName;
    using extensions_internal::once;
    using extensions_internal::s;
    // The column is in place by 0.8796 + 0.3 = 1.1796, before the bars start at 1.21; they share
    // begin and duration and all stop at 5.21. Bars 1 to 5 only fade out, 6 to 11 fade in and
    // later out, 12 to 16 only fade in. In the middle group the fade-out row stands first although
    // it begins later: bar 6 appears from 1.692115 and goes from 3.151. Both begins grow by 0.28
    // per bar there, so those six stay visible equally long; shift the two together to keep that.
    static const Timeline rows{
        // The column fades in and slides right once.
        {Lines, s("opacityAnimation25"), s("opacity"), std::nullopt, 1, 0.8796, 0.3, once},
        {Lines, s("positionXAnimation78"), s("position.x"), std::nullopt, 243, 0.878577, 0.3, once},
        // Every bar rises once; those passing the top fade out, those rising into view fade in.
        {lineName(1), s("positionYAnimation47"), s("position.y"), std::nullopt, -136, 1.21, 4.0, once},
        {lineName(1), s("opacityAnimation26"), s("opacity"), std::nullopt, 0, 1.696, 0.2, once},
        {lineName(2), s("positionYAnimation48"), s("position.y"), std::nullopt, -120, 1.21, 4.0, once},
        {lineName(2), s("opacityAnimation27"), s("opacity"), std::nullopt, 0, 2.036045, 0.2, once},
        {lineName(3), s("positionYAnimation49"), s("position.y"), std::nullopt, -108, 1.21, 4.0, once},
        {lineName(3), s("opacityAnimation28"), s("opacity"), std::nullopt, 0, 2.316045, 0.2, once},
        {lineName(4), s("positionYAnimation50"), s("position.y"), std::nullopt, -96, 1.21, 4.0, once},
        {lineName(4), s("opacityAnimation29"), s("opacity"), std::nullopt, 0, 2.591, 0.2, once},
        {lineName(5), s("positionYAnimation51"), s("position.y"), std::nullopt, -84, 1.21, 4.0, once},
        {lineName(5), s("opacityAnimation30"), s("opacity"), std::nullopt, 0, 2.871, 0.2, once},
        {lineName(6), s("positionYAnimation52"), s("position.y"), std::nullopt, -72, 1.21, 4.0, once},
        {lineName(6), s("opacityAnimation31"), s("opacity"), std::nullopt, 0, 3.151, 0.2, once},
        {lineName(6), s("opacityAnimation32"), s("opacity"), std::nullopt, 1, 1.692115, 0.2, once},
        {lineName(7), s("positionYAnimation53"), s("position.y"), std::nullopt, -60, 1.21, 4.0, once},
        {lineName(7), s("opacityAnimation33"), s("opacity"), std::nullopt, 0, 3.431, 0.2, once},
        {lineName(7), s("opacityAnimation34"), s("opacity"), std::nullopt, 1, 1.972115, 0.2, once},
        {lineName(8), s("positionYAnimation54"), s("position.y"), std::nullopt, -48, 1.21, 4.0, once},
        {lineName(8), s("opacityAnimation35"), s("opacity"), std::nullopt, 0, 3.711, 0.2, once},
        {lineName(8), s("opacityAnimation36"), s("opacity"), std::nullopt, 1, 2.252115, 0.2, once},
        {lineName(9), s("positionYAnimation55"), s("position.y"), std::nullopt, -36, 1.21, 4.0, once},
        {lineName(9), s("opacityAnimation37"), s("opacity"), std::nullopt, 0, 3.991, 0.2, once},
        {lineName(9), s("opacityAnimation38"), s("opacity"), std::nullopt, 1, 2.532115, 0.2, once},
        {lineName(10), s("positionYAnimation56"), s("position.y"), std::nullopt, -24, 1.21, 4.0, once},
        {lineName(10), s("opacityAnimation39"), s("opacity"), std::nullopt, 0, 4.271, 0.2, once},
        {lineName(10), s("opacityAnimation40"), s("opacity"), std::nullopt, 1, 2.812115, 0.2, once},
        {lineName(11), s("positionYAnimation57"), s("position.y"), std::nullopt, -12, 1.21, 4.0, once},
        {lineName(11), s("opacityAnimation41"), s("opacity"), std::nullopt, 0, 4.551, 0.2, once},
        {lineName(11), s("opacityAnimation42"), s("opacity"), std::nullopt, 1, 3.092115, 0.2, once},
        {lineName(12), s("positionYAnimation58"), s("position.y"), std::nullopt, 0, 1.21, 4.0, once},
        {lineName(12), s("opacityAnimation43"), s("opacity"), std::nullopt, 1, 3.23, 0.2, once},
        {lineName(13), s("positionYAnimation59"), s("position.y"), std::nullopt, 16, 1.21, 4.0, once},
        {lineName(13), s("opacityAnimation44"), s("opacity"), std::nullopt, 1, 3.447, 0.2, once},
        {lineName(14), s("positionYAnimation60"), s("position.y"), std::nullopt, 28, 1.21, 4.0, once},
        {lineName(14), s("opacityAnimation45"), s("opacity"), std::nullopt, 1, 3.727, 0.2, once},
        {lineName(15), s("positionYAnimation61"), s("position.y"), std::nullopt, 40, 1.21, 4.0, once},
        {lineName(15), s("opacityAnimation46"), s("opacity"), std::nullopt, 1, 3.997, 0.2, once},
        {lineName(16), s("positionYAnimation62"), s("position.y"), std::nullopt, 52, 1.21, 4.0, once},
        {lineName(16), s("opacityAnimation47"), s("opacity"), std::nullopt, 1, 4.297, 0.2, once},
    };
    return rows;
}

void ExtensionsView::setupIllustBgAnimations(InstantAnimationApplier &applier)
{
    // The whole table goes in with a layer name that selects the rows meant for this applier. The
    // table is a temporary that dies at the end of the statement. The scene's layer is
    // dereferenced here, as in the set-up methods below, so it must exist before they run.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), IllustBg, speedK(), *layer());
}

void ExtensionsView::setupSelectStartupAnimations(InstantAnimationApplier &applier)
{
    // The one layer of the table for which the attributes matter: its position.y row takes both
    // heights from them. They are read during this call, so they have to be final by then.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), SelectStartup, speedK(), *layer());
}

void ExtensionsView::setupBrowserBgAnimations(InstantAnimationApplier &applier)
{
    // Selects two stretch moves that follow each other and a fade that runs alongside the first;
    // fade and first stretch both end at 0.801.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), BrowserBg, speedK(), *layer());
}

void ExtensionsView::setupHeaderAnimations(InstantAnimationApplier &applier)
{
    // The header widens from 0.3 to its full width by 0.0956 + 0.3 = 0.3956 and is opaque at 0.107
    // + 0.3 = 0.407, about when the browser window starts to open at 0.401.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), Header, speedK(), *layer());
}

void ExtensionsView::setupBrowserHeaderAnimations(InstantAnimationApplier &applier)
{
    // Selects a single opacity row. This layer does not stretch; it fades in over the same span in
    // which Header widens, 0.0956 to 0.3956.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), BrowserHeader, speedK(), *layer());
}

void ExtensionsView::setupPuzzleBgAnimations(InstantAnimationApplier &applier)
{
    // Fade and growth begin 0.001 apart, at 0.579577 and 0.578577. Neither row has a start value,
    // so the table alone does not say how the disc looks before it pops up; that depends on how
    // its layer was made.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), PuzzleBg, speedK(), *layer());
}

void ExtensionsView::setupPuzzleAnimations(InstantAnimationApplier &applier)
{
    // Both rows run from 0.8796 to 1.0796. The disc has finished growing at 0.578577 + 0.3 =
    // 0.878577, so the piece appears on a disc of full size; delaying the disc means delaying
    // these rows too.
    feedTimeline(applier, mainTimeline(proposeToSelectAttributes()), Puzzle, speedK(), *layer());
}

void ExtensionsView::setupDetailAnimations(InstantAnimationApplier &applier, int row)
{
    // Meant for one piece at a time, with the row counted from 1 to 13. Pieces 1 to 9 receive six
    // rows each, pieces 10 to 13 four. The attributes are not needed, as this table is the same
    // for every scene.
    feedTimeline(applier, detailsTimeline(), extensions_internal::detailName(row), speedK(), *layer());
}

void ExtensionsView::setupLineAnimations(InstantAnimationApplier &applier, int line)
{
    // Bars are counted from 1 to 16. Bars 6 to 11 receive three rows, a rise and two fades; the
    // others receive two. The motion of the column as a whole is filed under Lines and is not
    // selected by a bar's name.
    feedTimeline(applier, linesTimeline(), extensions_internal::lineName(line), speedK(), *layer());
}

} // namespace purgo::animations
