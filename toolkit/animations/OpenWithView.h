#pragma once

#include "toolkit/animations/ArrowGenerator.h"
#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtGui/QFont>

namespace purgo::animations {

/// The Open-With tab's illustration while the tab lists nothing: a map unfolds in four pieces
/// over its shadow, four circles fly out and drift without end, a route is drawn step by step
/// three times, a pole pops up and a sign widens out of it and keeps tilting; the title, the
/// two subtitle lines and the recommendation with the running arrow at its left are text
/// layers of the scene itself (no text container). 588 × 592 points, flipped; made only by its
/// parameterless constructor.
///
/// Every set-up builds 35 layers on a new root layer. Appliers: the three labels' in the
/// titles group, the circles', the background's, the map pieces', the eighteen route steps'
/// and the two pointers' (29) in the middle group, the shadow's and the recommendation's in the
/// bottom group; the groups are emptied first, so old appliers never start again. 39
/// appearance operations: the pictures, the text layers' border and text colours (read from
/// `config()` at every layout pass) and the arrow.
class OpenWithView : public BaseEmptyTabAnimationViewImp
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenWithView)

public:
    OpenWithView();

    /// Builds the scene. `config()` may be written at any time: it only stores, and the text
    /// layers take the colours at the next layout pass.
    void setupScene(double timeOffset) override;

    [[nodiscard]] const ApplierGroups &appliers() const { return m_appliers; }
    /// The arrow of the last build; null before the first.
    [[nodiscard]] const ArrowGeneratorPtr &arrowManager() const { return m_arrowManager; }

    /// The texts: "OpenWithTitle", "OpenWithSubtitle" (two lines) and
    /// "OpenWithSelectRecommendation" of the table "CommonLocalizable".
    [[nodiscard]] virtual QString titleText() const;
    [[nodiscard]] virtual QString subtitleText() const;
    [[nodiscard]] virtual QString recommendationText() const;
    /// The measuring seam: width W and height H of `text` in `font` (QFontMetricsF).
    [[nodiscard]] virtual QSizeF measureRecommendation(const QString &text, const QFont &font) const;
    /// "SFProText-Regular" at 14 points, or the regular system font of that size.
    [[nodiscard]] static QFont recommendationFont();

    /// The 30 images, in the order a build looks them up.
    [[nodiscard]] static const QStringList &imageNames();
    /// The 35 layer names, bottom to top ("arrow" is the arrow generator's).
    [[nodiscard]] static const QStringList &layerNames();
    /// Every animation of the scene, in the order the sets hand them over: the labels' rows
    /// with `labelOffset`, the recommendation's with `shift` and `attributes`.
    [[nodiscard]] static Timeline timeline(double labelOffset, double shift,
                                           const ProposeToSelectAttributes &attributes);

    static inline const QString MapShadow = QStringLiteral("map_shadow@2x");
    static inline const QString IllustBg = QStringLiteral("illust bg");
    /// The second subtitle line, the first one and the title.
    static inline const QString SecondLine = QStringLiteral("precesses");
    static inline const QString FirstLine = QStringLiteral("Items that");
    static inline const QString Title = QStringLiteral("Startup programs");
    static inline const QString SelectStartup = QStringLiteral("select startup");
    static inline const QString PolePointer = QStringLiteral("pole_pointer@2x");
    static inline const QString ArrowPointer = QStringLiteral("arr_pointer@2x");
    /// "circle_3@2x", "circle_4@2x", "circle_1@2x", "circle_2@2x", in scene order.
    [[nodiscard]] static const QStringList &circleLayerNames();
    /// "map_1@2x" … "map_4@2x".
    [[nodiscard]] static const QStringList &mapLayerNames();
    /// "path_step_1@2x" … "path_step_18@2x".
    [[nodiscard]] static const QStringList &pathStepLayerNames();

    /// The circles' and the sign's repeat periods before the `speedK` factor.
    static constexpr double CircleInterval = 3.689;
    static constexpr double ArrowPointerInterval = 5.214;
    /// The labels' vertical offset and the arrow's vertical shift.
    static constexpr double LabelOffset = 20;
    static constexpr double ArrowShift = -30;

    // The animation sets, one per kind, each feeding its layer's rows to its applier.
    void setupMapShadowAnimations(InstantAnimationApplier &applier);
    /// `circle` is one of `circleLayerNames()`.
    void setupCircleAnimations(InstantAnimationApplier &applier, const QString &circle);
    void setupBackgroundAnimations(InstantAnimationApplier &applier);
    /// `label` is `SecondLine`, `FirstLine` or `Title`.
    void setupLabelAnimations(InstantAnimationApplier &applier, const QString &label, double verticalOffset);
    void setupRecommendationAnimations(InstantAnimationApplier &applier, double shift);
    /// `piece` is one of `mapLayerNames()`.
    void setupMapPieceAnimations(InstantAnimationApplier &applier, const QString &piece);
    /// `step` from 1 to 18.
    void setupPathStepAnimations(InstantAnimationApplier &applier, int step);
    void setupPolePointerAnimations(InstantAnimationApplier &applier);
    void setupArrowPointerAnimations(InstantAnimationApplier &applier);

private:
    void feed(InstantAnimationApplier &applier, const Timeline &rows, const QString &layerName);
    /// Builds "select startup" and answers the width W of its text.
    double buildRecommendation(const QFont &font);

    ApplierGroups m_appliers;
    ArrowGeneratorPtr m_arrowManager;
};

} // namespace purgo::animations
