#pragma once

#include "toolkit/animations/BaseEmptyTabAnimationView.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"

#include "toolkit/animations/EmptyViewCheckboxImages.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace purgo {

/// Keeps the host of the empty state's vertical arrow: a mouse-transparent square, as wide as
/// the reference view, attached to a view higher up in the window at its bottom right, 39
/// points above its bottom, so that the arrow can point at the bottom bar's Update button. A
/// container that lost its superview is made again on the next access.
class UpdaterViewVerticalSelectedArrowContainerManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterViewVerticalSelectedArrowContainerManager)

public:
    UpdaterViewVerticalSelectedArrowContainerManager() = default;
    ~UpdaterViewVerticalSelectedArrowContainerManager() override;

    [[nodiscard]] QWidget *view() const { return m_view; }
    /// Stores the reference view (not owned) and runs `generate`.
    void setView(QWidget *view);
    /// The container while it has a superview (made again first when it has lost it), else null.
    [[nodiscard]] animations::FlippedView *container();
    /// The container as it is, without making one.
    [[nodiscard]] animations::FlippedView *existingContainer() const;
    [[nodiscard]] QWidget *registeredSuperView() const { return m_registeredSuperView; }
    /// Another view than the registered one is stored and `generate` runs; the same does nothing.
    void registerSuperView(QWidget *superview);
    /// Keeps a container that has a superview; otherwise makes one in the registered superview
    /// (none without a registered superview or a reference view).
    animations::FlippedView *generate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_view;
    QPointer<animations::FlippedView> m_container;
    QPointer<QWidget> m_registeredSuperView;
};

/// The updates screen's empty-tab scene: the family's title and subtitle ("Updates" and its
/// description) over the embedded empty state, which carries the illustration, the select-all
/// block and the arrows. The scene adds no layer animations of its own; moving it to another
/// window rebuilds its layers and keeps the empty state and the text container. It hands the
/// check-box pictures of the empty-view factory to the empty state. 588 × 592 points, flipped.
class UpdaterViewBase final : public animations::BaseEmptyTabAnimationViewImp, public animations::EmptyViewCheckboxImages
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterViewBase)

public:
    /// The empty state is made from its form (the program's updates manager).
    explicit UpdaterViewBase(QWidget *parent = nullptr);
    /// With a given empty state (tests).
    explicit UpdaterViewBase(std::shared_ptr<UpdaterEmptyViewController> emptyView, QWidget *parent = nullptr);
    ~UpdaterViewBase() override;

    [[nodiscard]] const std::shared_ptr<UpdaterEmptyViewController> &updaterEmptyView() const { return m_updaterEmptyView; }

    [[nodiscard]] const std::vector<std::shared_ptr<InstantAnimationApplier>> &bottomAppliersWithRepetition() const
    {
        return m_bottomAppliersWithRepetition;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<InstantAnimationApplier>> &middleAppliersWithRepetition() const
    {
        return m_middleAppliersWithRepetition;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<InstantAnimationApplier>> &titlesInstantAnimationAppliers() const
    {
        return m_titlesInstantAnimationAppliers;
    }

    /// The scene's own starting palette.
    [[nodiscard]] static animations::PaletteAnimationConfig defaultConfig();

    // BaseEmptyTabAnimationViewImp
    void setupScene(double timeOffset) override;
    void setupTextContainer() override;
    [[nodiscard]] bool isRemovableOnWindowChange(const QWidget *view) const override;
    void viewDidMoveToWindow() override;
    // EmptyViewCheckboxImages: handed to the empty state.
    void setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void embedEmptyView();
    void placeEmptyView();

    std::shared_ptr<UpdaterEmptyViewController> m_updaterEmptyView;
    std::vector<std::shared_ptr<InstantAnimationApplier>> m_bottomAppliersWithRepetition;
    std::vector<std::shared_ptr<InstantAnimationApplier>> m_middleAppliersWithRepetition;
    std::vector<std::shared_ptr<InstantAnimationApplier>> m_titlesInstantAnimationAppliers;
};

} // namespace purgo
