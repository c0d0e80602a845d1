/*
 * Switches the Trash monitor choice and reports the outcome. Switching off goes straight to the
 * settings switch; switching on goes through activate, which starts an activator and, if the
 * monitor is not running yet, polls with waitForMonitorToRun on the repetition queue. Results of
 * setActivated leave through finish, which brings them to the GUI thread. A held m_activator is
 * the busy mark, so it is read and written under m_activatorLock.
 */
#include "screens/shell-ui/MonitorTrashActivatorController.h"

#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "engine/shell-core/MonitorTrashFolderSwitch.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "foundation/preferences/ShellDefaults.h"

#include <cmath>

namespace purgo {

MonitorTrashActivatorController &MonitorTrashActivatorController::shared()
{
    static MonitorTrashActivatorController instance;
    return instance;
}

MonitorTrashActivatorController::MonitorTrashActivatorController()
    : m_repetitionQueue(QStringLiteral("MonitorTrashActivatorController.repetitionQueue"))
{
}

QString MonitorTrashActivatorController::valueChangedNotificationName()
{
    return QStringLiteral("MonitorTrashActivatorController.onValueChanged");
}

bool MonitorTrashActivatorController::isActivated() const
{
    return LoginItemsRegisterCenter::isAppInApplicationsFolder() && ShellDefaults::isUserSelectedToMonitorTrash();
}

bool MonitorTrashActivatorController::isBusy() const
{
    const std::lock_guard lock(m_activatorLock);
    return m_activator != nullptr;
}

// Reads the repetition queue's own clock. Dividing by 1000.0 keeps the milliseconds that the
// elapsed-time test needs: 1500 ms becomes 1.5 s.
double MonitorTrashActivatorController::now() const
{
    return static_cast<double>(m_repetitionQueue.clock()->now().toMSecsSinceEpoch()) / 1000.0;
}

// The completion runs before the notification, so the caller has its result before observers
// react. Callers pass `post` as true just for activated and deactivated.
void MonitorTrashActivatorController::finish(const Completion &completion, ActivationModificationResult result, bool post)
{
    // The re-checks end on the repetition queue; callers update views, so both go to the GUI
    // thread (in order, behind anything the same path posted there before).
    platform::onMain([completion, result, post] {
        if (completion)
            completion(result);
        if (post)
            platform::NotificationCenter::defaultCenter().post(valueChangedNotificationName());
    });
}

void MonitorTrashActivatorController::setActivated(bool on, QWidget *window, bool showApplicationsAlert, Completion completion)
{
    if (isBusy()) {
        finish(completion, ActivationModificationResult::notChanged, false);
        return;
    }
    if (!on) {
        MonitorTrashFolderSwitch::changeMonitorTrashFolderFlagToNewValue(false, [completion](bool) {
            finish(completion, ActivationModificationResult::deactivated, true);
        });
        return;
    }
    if (LoginItemsRegisterCenter::isAppInApplicationsFolder()) {
        activate(window, std::move(completion));
        return;
    }
    if (showApplicationsAlert) {
        // The offer's answer is ignored: this copy still runs from outside the folder, so the
        // choice stays as it was.
        MoveToApplicationsManager::shared().tryToMoveToApplicationsForce(true, window, [completion](bool) {
            finish(completion, ActivationModificationResult::notChanged, false);
        });
        return;
    }
    finish(completion, ActivationModificationResult::notChanged, false);
}

void MonitorTrashActivatorController::activate(QWidget *window, Completion completion)
{
    const auto activator = std::make_shared<MonitorTrashActivator>();
    {
        // Stored before the activator starts, because its callback clears the member. The inner
        // scope gives the lock back first; the callback takes the same non-recursive mutex and
        // would deadlock if it ran at once.
        const std::lock_guard lock(m_activatorLock);
        m_activator = activator;
    }
    activator->activateForWindow(window, std::function<void(MonitorTrashActivator::Result)>(
                                             [this, completion](MonitorTrashActivator::Result result) {
        switch (result) {
        case MonitorTrashActivator::Result::failed:
            finish(completion, ActivationModificationResult::notChanged, false);
            break;
        case MonitorTrashActivator::Result::succeeded: {
            // Taken before the first check, so the first delay counts towards the time-out. With 5
            // s the delay is 5 / 10 * 1000 = 500 ms.
            const double start = now();
            if (MonitorTrashFolderSwitch::monitorTrashFolderIsActive()) {
                finish(completion, ActivationModificationResult::activated, true);
                break;
            }
            m_repetitionQueue.asyncAfter(std::llround(timeoutSeconds / 10 * 1000), [this, start, completion] {
                waitForMonitorToRun(timeoutSeconds, start, [completion](bool timedOut) {
                    finish(completion,
                           timedOut ? ActivationModificationResult::notChanged : ActivationModificationResult::activated,
                           !timedOut);
                });
            });
            break;
        }
        }
        const std::lock_guard lock(m_activatorLock);
        m_activator.reset();
    }));
}

void MonitorTrashActivatorController::waitForMonitorToRun(double timeout, std::optional<double> startTime,
                                                          std::function<void(bool)> completion)
{
    // The time-out is tested before the monitor. With start 100.0 and a time-out of 5, a check at
    // 104.5 still asks the monitor, while one at 105.0 ends with true.
    const double current = now();
    const double start = startTime.value_or(current);
    if (current - start >= timeout) {
        if (completion)
            completion(true);
        return;
    }
    if (MonitorTrashFolderSwitch::monitorTrashFolderIsActive()) {
        if (completion)
            completion(false);
        return;
    }
    // Hands on the resolved start, not the optional: without it each round would begin a new
    // period and the polling could go on without end.
    m_repetitionQueue.asyncAfter(std::llround(timeout / 10 * 1000), [this, timeout, start, completion = std::move(completion)] {
        waitForMonitorToRun(timeout, start, completion);
    });
}

} // namespace purgo
