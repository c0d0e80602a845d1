#pragma once

#include "toolkit/animations/ArrowGenerator.h"
#include "toolkit/animations/BaseEmptyTabAnimationView.h"

namespace purgo::animations {

/// The applications screen's illustration while no application is selected: a box of cards.
/// A background shape grows behind it, four small shapes fly out to both sides and keep
/// floating, the box grows and fades in with its front panel and the "apps" badge, four cards
/// drop into it one after another and bob once in a wave. No hint line and no arrow; the title
/// and subtitle are in the text container. 588 × 592 points, flipped.
///
/// Every set-up builds the twelve picture layers inside the container layer "illustration" on
/// a new host layer; all their appliers go to the middle group (the groups are emptied first).
class ApplicationsView final : public BaseEmptyTabAnimationViewImp
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationsView)

public:
    explicit ApplicationsView(QWidget *parent = nullptr);

    void setupScene(double timeOffset) override;
    void setupTextContainer() override;

    [[nodiscard]] const ApplierGroups &appliers() const { return m_appliers; }
    /// Stays empty: the scene points at nothing.
    [[nodiscard]] const ArrowGeneratorPtr &arrowManager() const { return m_arrowManager; }

    /// The animations of the twelve picture layers, in the order each layer takes them.
    [[nodiscard]] static const Timeline &timeline();
    /// The names of the twelve picture layers, back to front, and the container's.
    [[nodiscard]] static const QStringList &pictureLayerNames();
    static const QString Illustration;
    /// The images the scene shows, in the order it loads them.
    [[nodiscard]] static const QStringList &imageNames();
    /// The repeat interval of the four small shapes before the `speedK` factor.
    static constexpr double ShapesInterval = 3.329557;
    static constexpr double IllustBgInterval = 2.822582;

private:
    ApplierGroups m_appliers;
    ArrowGeneratorPtr m_arrowManager;
};

} // namespace purgo::animations
