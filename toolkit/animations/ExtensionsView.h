#pragma once

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/ArrowGenerator.h"
#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include <QtCore/QList>
#include <QtGui/QFont>

namespace purgo::animations {

/// The Extensions tab's illustration while the tab lists nothing: a browser window opens, a
/// panel of thirteen detail pieces pops in and drifts without end, a column of bars scrolls
/// once, a puzzle piece pops up on its disc, and the recommendation "Select extensions to manage
/// them" fades in with the running arrow at its left; the title and subtitle are in the text
/// container. 588 × 592 points, flipped; made only by its parameterless constructor.
///
/// Every set-up builds ten layers on a new root layer ("details" holds thirteen pieces, "lines"
/// sixteen bars). Appliers: "illust bg" in the titles group, thirty-six in the middle group, the
/// recommendation's in the bottom group (the groups are emptied first).
class ExtensionsView : public BaseEmptyTabAnimationViewImp
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtensionsView)

public:
    ExtensionsView();

    void setupScene(double timeOffset) override;
    void setupTextContainer() override;

    [[nodiscard]] const ApplierGroups &appliers() const { return m_appliers; }
    /// The arrow of the last build; null before the first.
    [[nodiscard]] const ArrowGeneratorPtr &arrowManager() const { return m_arrowManager; }
    /// The recommendation's text.
    [[nodiscard]] virtual QString bottomLabelText() const;
    /// Its width w in the text font.
    [[nodiscard]] double bottomLabelTextWidth() const;
    /// "SFProText-Medium" at 14 points, or the medium system font of that size.
    [[nodiscard]] const QFont &textFont() const { return m_textFont; }

    /// The main layers' animations; the recommendation's rows depend on `attributes`.
    [[nodiscard]] static Timeline mainTimeline(const ProposeToSelectAttributes &attributes);
    /// The pop-in of "details" and the drift of its thirteen pieces.
    [[nodiscard]] static const Timeline &detailsTimeline();
    /// The entrance of "lines" and the scroll of its sixteen bars.
    [[nodiscard]] static const Timeline &linesTimeline();
    /// The 24 images, in the order a build looks them up.
    [[nodiscard]] static const QStringList &imageNames();
    /// The names of the detail pieces (rows 1 to 13) and of the bars (lines 1 to 16).
    [[nodiscard]] static const QStringList &detailLayerNames();
    [[nodiscard]] static const QStringList &lineLayerNames();

    static const QString IllustBg, SelectStartup, Details, BrowserBg, Lines, Header, BrowserHeader, PuzzleBg, Puzzle;

    // The main layers' animation sets.
    void setupIllustBgAnimations(InstantAnimationApplier &applier);
    void setupSelectStartupAnimations(InstantAnimationApplier &applier);
    void setupBrowserBgAnimations(InstantAnimationApplier &applier);
    void setupHeaderAnimations(InstantAnimationApplier &applier);
    void setupBrowserHeaderAnimations(InstantAnimationApplier &applier);
    void setupPuzzleBgAnimations(InstantAnimationApplier &applier);
    void setupPuzzleAnimations(InstantAnimationApplier &applier);

    /// Gives "details" its pop-in and builds its thirteen pieces from `images` (detail_1 …
    /// detail_9, details_1 … details_4), each with its drifting applier in the middle group.
    void setupDetailsGroup(InstantAnimationApplier &groupApplier, const platform::LayerPtr &group,
                           const QList<SceneImage> &images);
    /// Gives "lines" its entrance and builds its sixteen bars from `images` ("0", "1", "2", "3",
    /// "line_5"), each with its applier in the middle group.
    void setupLinesGroup(InstantAnimationApplier &containerApplier, const platform::LayerPtr &container,
                         const QList<SceneImage> &images);
    /// The drift of detail piece `row` (1 to 13), handed to its applier's repeating list.
    void setupDetailAnimations(InstantAnimationApplier &applier, int row);
    /// The scroll and fades of bar `line` (1 to 16).
    void setupLineAnimations(InstantAnimationApplier &applier, int line);

    static constexpr double IllustBgInterval = 2.699786;
    static constexpr double DriftPeriod = 4.0;

private:
    platform::LayerPtr imageLayer(const QString &name, const SceneImage &image, const QSizeF &size,
                                  const QPointF &position, const QPointF &anchor, double contentsScale);
    void buildSelectStartup();
    void buildArrow(double timeOffset);

    ApplierGroups m_appliers;
    ArrowGeneratorPtr m_arrowManager;
    const QFont m_textFont;
};

} // namespace purgo::animations
