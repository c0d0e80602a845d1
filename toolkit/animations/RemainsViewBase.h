#pragma once

#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include <QtGui/QFont>

namespace purgo::animations {

/// The remains screen's illustration: a background picture grows in and drifts, a file fades
/// in and drops, a left and a right file fan out from it and keep rocking, four small circles
/// fly out and keep floating, and a hint line fades in below; the title and subtitle are in
/// the text container. 588 × 592 points.
///
/// Every set-up builds nine layers on a new host layer, each with its applier: eight picture
/// appliers in the middle group and the hint's in the bottom group (the groups are emptied
/// first, so rebuilds do not pile up appliers).
class RemainsViewBase : public BaseEmptyTabAnimationViewImp
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemainsViewBase)

public:
    explicit RemainsViewBase(QWidget *parent = nullptr);

    void setupScene(double timeOffset) override;
    void setupTextContainer() override;

    /// The text of the hint line.
    [[nodiscard]] virtual QString bottomLabelText() const;
    /// Its width in the hint's font.
    [[nodiscard]] double bottomLabelTextWidth() const;
    /// The hint line of the last build; null before the first.
    [[nodiscard]] const platform::LayerPtr &bottomLabelLayer() const { return m_bottomLabelLayer; }
    [[nodiscard]] const ApplierGroups &appliers() const { return m_appliers; }
    /// "SFProText-Medium" at 14 points, or the medium system font of that size.
    [[nodiscard]] const QFont &sFProTextRegularFont() const { return m_sFProTextRegularFont; }

    /// The layers' names.
    static const QString Circle1, Circle2, Circle3, Circle4, IllustBg, BottomLabel, FileLeft, File, FileRight;

    /// The scene's animations but the background's and the hint's (those depend on the build).
    [[nodiscard]] static const Timeline &pictureTimeline();
    [[nodiscard]] static Timeline illustBgTimeline(int verticalOffset);
    [[nodiscard]] static Timeline bottomLabelTimeline(const ProposeToSelectAttributes &attributes);

    // The builders: each fills the applier of its layer.
    void setupCircle1Animations(InstantAnimationApplier &applier);
    void setupCircle2Animations(InstantAnimationApplier &applier);
    void setupCircle3Animations(InstantAnimationApplier &applier);
    void setupCircle4Animations(InstantAnimationApplier &applier);
    void setupIllustBgAnimations(InstantAnimationApplier &applier, int verticalOffset);
    void setupBottomLabelAnimations(InstantAnimationApplier &applier);
    void setupFileLeftAnimations(InstantAnimationApplier &applier);
    void setupFileAnimations(InstantAnimationApplier &applier);
    void setupFileRightAnimations(InstantAnimationApplier &applier);

private:
    void buildBottomLabel();

    platform::LayerPtr m_bottomLabelLayer;
    ApplierGroups m_appliers;
    const QFont m_sFProTextRegularFont;
};

} // namespace purgo::animations
