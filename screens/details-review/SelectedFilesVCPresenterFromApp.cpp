/*
 * Slides the review panel down into the main window and back up, over the columns it covers.
 * showAnimated and processCloseActionWithCompletion share m_isAnimating: each raises it at the
 * start and the end callback of its slide lowers it. The callbacks hold the presenter weakly and
 * the widgets through QPointer, so either may go in mid-slide and the caller's completion still
 * runs. The presenter must be owned by a shared_ptr, or weak_from_this() is empty and the flag
 * stays raised.
 */
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"

#include "screens/main-window-animations/AnimationSupport.h"
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <QtWidgets/QLabel>

namespace purgo {

SelectedFilesVCPresenterFromApp::SelectedFilesVCPresenterFromApp(platform::ClockPtr clock)
    : m_clock(clock ? std::move(clock) : platform::Clock::defaultClock())
{
}

void SelectedFilesVCPresenterFromApp::showAnimated(bool animated, std::function<void(bool shown)> completion)
{
    // A refusal reports false at once, before this call returns; nothing has been touched by then.
    if (m_isAnimating || !m_selectedFilesVC) {
        if (completion)
            completion(false);
        return;
    }
    m_isAnimating = true;
    QWidget *panel = m_selectedFilesVC;
    panel->setVisible(true);
    panel->update();
    panel->setWindowOpacity(1.0);

    const QPointer<QWidget> weakPanel(panel);
    // The slide starts wherever the panel was placed: put at y = -600 it travels from -600 to 0.
    const double startY = panel->y();
    const std::weak_ptr<SelectedFilesVCPresenterFromApp> weak = weak_from_this();
    ViewAnimationGroup::run(
        animated ? animationDuration : 0.0,
        {{startY, 0.0,
          [weakPanel](double y) {
              if (weakPanel)
                  weakPanel->move(0, int(y));
          }}},
        [weak, weakPanel, completion] {
            const auto self = weak.lock();
            if (self) {
                self->m_isAnimating = false;
                if (weakPanel)
                    weakPanel->update();
                // Hidden only now, since the columns show below the panel until it has arrived.
                if (self->m_viewToHide)
                    self->m_viewToHide->setVisible(false);
            }
            if (completion)
                completion(bool(self));
        },
        m_clock);
}

void SelectedFilesVCPresenterFromApp::processCloseActionWithCompletion(std::function<void()> completion, bool)
{
    // The flag is raised without being tested, so callers ask isReadyToWork() first.
    m_isAnimating = true;
    QWidget *panel = m_selectedFilesVC;
    // The columns must be back, and below the panel, before it moves, or the slide would uncover
    // an empty area.
    if (m_viewToHide) {
        m_viewToHide->setVisible(true);
        if (panel)
            m_viewToHide->stackUnder(panel);
    }

    const std::weak_ptr<SelectedFilesVCPresenterFromApp> weak = weak_from_this();
    const QPointer<QWidget> weakPanel(panel);
    // The live content stands still while it moves: a picture of it lies on top.
    if (const std::optional<QImage> capture = panel ? makeCapture(panel) : std::nullopt) {
        auto *image = new QLabel;
        image->setPixmap(QPixmap::fromImage(*capture));
        addToContainer(image, panel);
        image->raise();
        image->show();
        m_captureView = image;
    }
    const double startY = panel ? panel->y() : 0.0;
    // A panel 600 high ends at -600, just out of sight. With no panel both ends are 0, and the run
    // still tells the host and the caller.
    const double endY = panel ? -panel->height() : 0.0;
    ViewAnimationGroup::run(
        animationDuration,
        {{startY, endY,
          [weakPanel](double y) {
              if (weakPanel)
                  weakPanel->move(0, int(y));
          }}},
        [weak, weakPanel, completion] {
            // `self` keeps the presenter alive through this block, in which the host drops its own
            // hold on it.
            if (const auto self = weak.lock()) {
                self->m_isAnimating = false;
                if (weakPanel)
                    weakPanel->setVisible(false);
                if (self->m_controller)
                    self->m_controller->hideAndRemoveSelectedViewForced(true);
            }
            if (completion)
                completion();
        },
        m_clock);

    // 300 ms falls inside the 400 ms slide, so the block starts about 100 ms before the panel is
    // gone.
    m_clock->scheduleTimer(secondGroupDelayMs, [weak] {
        platform::onMain([weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Called through a copy, so the block may replace m_hideAnimationBlock while it runs.
            std::function<void()> block = self->m_hideAnimationBlock;
            ViewAnimationGroup::run(animationDuration, {}, {}, self->m_clock);
            if (block)
                block();
        });
    });
}

SelectedFilesVCHostScreen *SelectedFilesVCPresenterFromApp::controller() const
{
    return m_controller;
}

QWidget *SelectedFilesVCPresenterFromApp::viewToHide() const
{
    return m_viewToHide;
}

QWidget *SelectedFilesVCPresenterFromApp::selectedFilesVC() const
{
    return m_selectedFilesVC;
}

QLabel *SelectedFilesVCPresenterFromApp::captureView() const
{
    return m_captureView;
}

} // namespace purgo
