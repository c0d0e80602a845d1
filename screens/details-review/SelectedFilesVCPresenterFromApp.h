#pragma once

#include "screens/details-review/SelectedFilesVCPresenterController.h"
#include "platform/Clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace purgo {

/// Shows the review panel in the main window: the panel slides down over the content area
/// (0.4 s) and the columns underneath are hidden; closing slides a still image of it back up
/// and lets the host screen drop it.
///
///     auto presenter = std::make_shared<SelectedFilesVCPresenterFromApp>();
///     presenter->setController(screen);
///     presenter->setViewToHide(columns);
///     presenter->setSelectedFilesVC(panel);   // placed just above the visible area
///     presenter->showAnimated(true, [](bool shown) { … });
///
/// GUI thread.
class SelectedFilesVCPresenterFromApp final : public SelectedFilesVCPresenterController,
                                              public std::enable_shared_from_this<SelectedFilesVCPresenterFromApp>
{
public:
    static constexpr double animationDuration = 0.4;
    static constexpr qint64 secondGroupDelayMs = 300;

    explicit SelectedFilesVCPresenterFromApp(platform::ClockPtr clock = {});

    // SelectedFilesVCPresenterController
    [[nodiscard]] bool isReadyToWork() const override { return !m_isAnimating; }
    [[nodiscard]] SelectedFilesVCHostScreen *controller() const override;
    void processCloseActionWithCompletion(std::function<void()> completion, bool mainButtonAction) override;

    /// Not owned; the screen outlives its presenter.
    void setController(SelectedFilesVCHostScreen *controller) { m_controller = controller; }
    [[nodiscard]] QWidget *viewToHide() const;
    void setViewToHide(QWidget *view) { m_viewToHide = view; }
    [[nodiscard]] QWidget *selectedFilesVC() const;
    void setSelectedFilesVC(QWidget *panel) { m_selectedFilesVC = panel; }
    [[nodiscard]] const std::function<void()> &hideAnimationBlock() const { return m_hideAnimationBlock; }
    void setHideAnimationBlock(std::function<void()> block) { m_hideAnimationBlock = std::move(block); }
    [[nodiscard]] bool isAnimating() const { return m_isAnimating; }
    void setIsAnimating(bool animating) { m_isAnimating = animating; }

    /// Slides the panel to the top of its container; `completion` gets whether it was shown.
    void showAnimated(bool animated, std::function<void(bool shown)> completion);
    /// The still image laid over the panel while it slides away, if any.
    [[nodiscard]] QLabel *captureView() const;

private:
    platform::ClockPtr m_clock;
    bool m_isAnimating = false;
    SelectedFilesVCHostScreen *m_controller = nullptr;
    QPointer<QWidget> m_viewToHide;
    QPointer<QWidget> m_selectedFilesVC;
    std::function<void()> m_hideAnimationBlock;
    QPointer<QLabel> m_captureView;
};

} // namespace purgo
