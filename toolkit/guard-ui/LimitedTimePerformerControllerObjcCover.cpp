/*
 * Connects the scan watchdog to the application by filling in the controller's callbacks for
 * relaunch, e-mail, alert window and alert creation. The e-mail composer is process-wide state
 * behind a mutex and is looked up when a report is sent, so it may be installed before or after
 * the cover is made. The window callback belongs to one cover and is reached through a weak
 * pointer.
 */
#include "toolkit/guard-ui/LimitedTimePerformerControllerObjcCover.h"

#include "foundation/guard/internal/GuardLog.h"
#include "toolkit/guard-ui/StuckScanAlert.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <mutex>

namespace purgo {

namespace {

std::mutex &composerLock()
{
    static std::mutex lock;
    return lock;
}

LimitedTimePerformerControllerObjcCover::EmailComposer &installedComposer()
{
    // The caller must hold composerLock() for as long as it uses this reference.
    static LimitedTimePerformerControllerObjcCover::EmailComposer composer;
    return composer;
}

} // namespace

std::shared_ptr<LimitedTimePerformerControllerObjcCover> LimitedTimePerformerControllerObjcCover::shared()
{
    static const auto instance = make(LimitedTimePerformerController::shared());
    return instance;
}

std::shared_ptr<LimitedTimePerformerControllerObjcCover>
LimitedTimePerformerControllerObjcCover::make(std::shared_ptr<LimitedTimePerformerController> controller)
{
    auto cover = std::make_shared<LimitedTimePerformerControllerObjcCover>(Private{}, std::move(controller));
    // This can't move into the constructor: weak_from_this() is empty until a shared_ptr owns the
    // object.
    cover->configure();
    return cover;
}

LimitedTimePerformerControllerObjcCover::LimitedTimePerformerControllerObjcCover(
    Private, std::shared_ptr<LimitedTimePerformerController> controller)
    : m_controller(std::move(controller))
{
}

bool LimitedTimePerformerControllerObjcCover::hasEmailComposer()
{
    std::lock_guard guard(composerLock());
    return bool(installedComposer());
}

void LimitedTimePerformerControllerObjcCover::setEmailComposer(EmailComposer composer)
{
    std::lock_guard guard(composerLock());
    installedComposer() = std::move(composer);
}

void LimitedTimePerformerControllerObjcCover::configure()
{
    m_getWindowBlock = nullptr;
    m_controller->relaunchBlock = [] {};
    m_controller->createEmail = [](const QString &report) {
        EmailComposer composer;
        {
            // The composer is copied under the lock and called after its release, so a composer
            // that calls setEmailComposer() itself does not deadlock.
            std::lock_guard guard(composerLock());
            composer = installedComposer();
        }
        if (composer)
            composer(FreezesEmailType, report);
        else
            qCWarning(internal::lcGuard) << "No support e-mail composer is installed; the freeze report is not sent";
    };
    // The cover owns the controller, so a strong pointer in the controller's callback would form a
    // cycle and neither would be freed.
    const std::weak_ptr<LimitedTimePerformerControllerObjcCover> weak = weak_from_this();
    m_controller->getWindowForAlert = [weak]() -> QObject * {
        if (const auto self = weak.lock(); self && self->m_getWindowBlock)
            return self->m_getWindowBlock();
        return mainWindow();
    };
    // A factory chosen before the cover was made is kept.
    if (!m_controller->alertFactory)
        m_controller->alertFactory = &StuckScanAlert::make;
}

void LimitedTimePerformerControllerObjcCover::setSafeScan()
{
    if (!m_controller->isSafe())
        m_controller->switchIsSafe();
}

QWidget *LimitedTimePerformerControllerObjcCover::mainWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    }
    return QApplication::activeWindow();
}

} // namespace purgo
