#pragma once

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/ArrowGenerator.h"
#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include <QtGui/QFont>

namespace purgo::animations {

/// The startup-programs screen's illustration: a background disc with eight stars popping up
/// on it, three bands of rain sweeping diagonally, two floating clouds and a rocket whose body
/// drifts and whose flame tilts; below the picture the hint "Select startup programs to change
/// their states" with the running arrow at its left; the title and subtitle are in the text
/// container. 588 × 592 points, flipped, drawing clipped to the view.
///
/// Every set-up builds seventeen layers on a new host layer (fifteen pictures, the hint, the
/// arrow; "rocket" holds the flame and the rocket body). Eighteen appliers: seventeen in the
/// middle group, the hint's in the bottom group (the groups are emptied first).
class StartupProgramsView : public BaseEmptyTabAnimationViewImp
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupProgramsView)

public:
    explicit StartupProgramsView(QWidget *parent = nullptr);

    void setupScene(double timeOffset) override;
    void setupTextContainer() override;

    [[nodiscard]] const ApplierGroups &appliers() const { return m_appliers; }
    /// The arrow of the last build; null before the first.
    [[nodiscard]] const ArrowGeneratorPtr &arrowManager() const { return m_arrowManager; }
    /// The text of the hint line.
    [[nodiscard]] virtual QString bottomLabelText() const;
    /// Its width W in the hint font.
    [[nodiscard]] double bottomLabelTextWidth() const;
    /// "SFProText-Medium" at 14 points, or the medium system font of that size.
    [[nodiscard]] const QFont &hintFont() const { return m_hintFont; }

    /// Every animation of the scene for the vertical offset V and the hint's attributes, in the
    /// order the builders hand them over (for inspection; each builder feeds its own rows).
    [[nodiscard]] static Timeline timeline(double verticalOffset, const ProposeToSelectAttributes &attributes);
    /// The images of the scene, in the order a build fetches them.
    [[nodiscard]] static const QStringList &imageNames();

    static const QString IllustBg, Rain1, Rain2, Rain3, Cloud1, Cloud2, Rocket, Flame, RocketBody, BottomLabel;
    /// "star_1@2x" … "star_8@2x" for `number` 1 to 8.
    [[nodiscard]] static QString starLayerName(int number);
    /// The flame's tilts recur after this many seconds, whatever `speedK` is.
    static constexpr double FlameInterval = 5.945408;
    /// The vertical offset the scene gives its builders.
    static constexpr double VerticalOffset = 13;

    // The builders: each fills the applier of its layer with that layer's rows.
    void setupIllustBgAnimations(InstantAnimationApplier &applier, double verticalOffset);
    void setupStar1Animations(InstantAnimationApplier &applier);
    void setupStar2Animations(InstantAnimationApplier &applier);
    void setupStar3Animations(InstantAnimationApplier &applier);
    void setupStar4Animations(InstantAnimationApplier &applier);
    void setupStar5Animations(InstantAnimationApplier &applier);
    void setupStar6Animations(InstantAnimationApplier &applier);
    void setupStar7Animations(InstantAnimationApplier &applier);
    void setupStar8Animations(InstantAnimationApplier &applier);
    void setupRain1Animations(InstantAnimationApplier &applier, double verticalOffset);
    void setupRain2Animations(InstantAnimationApplier &applier, double verticalOffset);
    void setupRain3Animations(InstantAnimationApplier &applier, double verticalOffset);
    void setupCloud1Animations(InstantAnimationApplier &applier, double verticalOffset);
    void setupCloud2Animations(InstantAnimationApplier &applier, double verticalOffset);
    /// Also builds the flame and the rocket body inside `rocket`, each with its applier.
    void setupRocketAnimations(InstantAnimationApplier &applier, const SceneImage &flameImage,
                               const platform::LayerPtr &rocket, const SceneImage &rocketImage,
                               double verticalOffset);
    void setupFlameAnimations(InstantAnimationApplier &applier);
    void setupRocketBodyAnimations(InstantAnimationApplier &applier);
    void setupBottomLabelAnimations(InstantAnimationApplier &applier);

    /// The flame's fixed turn: 54° about x, then 45° about z.
    [[nodiscard]] static platform::LayerTransform flameTransform();

private:
    void feed(InstantAnimationApplier &applier, const Timeline &rows, const QString &layerName);
    void buildBottomLabel();
    void buildArrow(double timeOffset);

    ApplierGroups m_appliers;
    ArrowGeneratorPtr m_arrowManager;
    const QFont m_hintFont;
};

} // namespace purgo::animations
