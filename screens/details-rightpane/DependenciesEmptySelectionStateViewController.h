#pragma once

#include "screens/details-rightpane/AppDependenciesContainerController.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <cstdint>
#include <memory>

namespace purgo {

class DependenciesEmptySelectionBGView;
class DnDHintViewController;
class ImageView;
class TQTextField;

/// What the right pane shows while nothing is selected, in one of two faces chosen by its data
/// source: an explanation (icon, title, description) or the screen's illustration with, on the
/// applications screen, the drag-and-drop hint. The illustration is rebuilt only when the
/// screen's state changes, so a running illustration keeps running. The screen's hint arrow is
/// recorded as shown the first time it appears.
///
/// Made by name ("DependenciesEmptySelectionStateViewController") by the right-pane container.
class DependenciesEmptySelectionStateViewController final : public ViewController, public EmptySelectionStatePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DependenciesEmptySelectionStateViewController)

public:
    explicit DependenciesEmptySelectionStateViewController(
        const QString &nibName = QStringLiteral("DependenciesEmptySelectionStateViewController"));
    ~DependenciesEmptySelectionStateViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // EmptySelectionStatePage
    void setController(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &controller) override;
    void updateContent() override;
    QWidget *dndHintView() const override { return m_dndHintView; }

    [[nodiscard]] std::int64_t stateID() const { return m_stateID; }
    /// Stores the value and rebuilds when it changed.
    void setStateID(std::int64_t stateID);
    [[nodiscard]] bool shouldDescribeReasonOfBeingEmpty() const { return m_shouldDescribeReasonOfBeingEmpty; }
    void setShouldDescribeReasonOfBeingEmpty(bool describe);
    /// Rebuilds the current face from the data source.
    void update();
    /// Places `view` as the illustration; the previous one leaves its superview.
    void setCurrentAnimatedView(QWidget *view);
    [[nodiscard]] QWidget *currentAnimatedView() const { return m_currentAnimatedView; }
    /// Records the screen's hint arrow as shown when it is to be shown now.
    void reloadAnimation();
    [[nodiscard]] bool shouldShowAnimation() const { return m_shouldShowAnimation; }
    /// `BouncingArrow::SelectRemains` with leftovers on screen, else `SelectApplication`.
    [[nodiscard]] quint64 bouncingArrowType() const;
    /// Rebuilds done so far (tests).
    [[nodiscard]] int rebuildCount() const { return m_rebuildCount; }

    QPointer<ImageView> appImage;
    QPointer<TQTextField> textLabel;
    QPointer<TQTextField> rightPanelTitle;
    QPointer<DependenciesEmptySelectionBGView> myBackgroundView;
    [[nodiscard]] DnDHintViewController *dndHintViewController() const { return m_dndHintViewController.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void viewWillAppear();
    void viewWillDisappear();
    void relayout();

    std::weak_ptr<DependenciesEmptySelectionStateDataSource> m_controller;
    QPointer<QWidget> m_dndHintView;
    QPointer<QWidget> m_currentAnimatedView;
    QSize m_illustrationSize; // the size the illustration was made in: its scene's drawn size
    std::shared_ptr<DnDHintViewController> m_dndHintViewController;
    std::int64_t m_stateID = -1;
    bool m_shouldDescribeReasonOfBeingEmpty = false;
    bool m_shouldShowAnimation = false;
    bool m_observingScreen = false;
    int m_rebuildCount = 0;
};

} // namespace purgo
