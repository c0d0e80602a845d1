#pragma once

#include "screens/shell-ui/MonitorTrashActivator.h"

#include "platform/Dispatch.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <mutex>
#include <optional>

namespace purgo {

enum class ActivationModificationResult { activated = 0, deactivated = 1, notChanged = 2 };

/// The one entry through which the screens switch the user's choice to monitor the Trash. On
/// is allowed only while the application runs from an Applications folder; after switching on
/// the controller waits up to 5 s (re-checking every 0.5 s on its repetition queue) for the
/// monitor to run. Every change that took effect posts `valueChangedNotificationName()`.
///
/// Called on the GUI thread. The completion (exactly once) and the notification arrive on the
/// GUI thread.
class MonitorTrashActivatorController final
{
public:
    using Completion = std::function<void(ActivationModificationResult)>;

    static constexpr double timeoutSeconds = 5.0;

    [[nodiscard]] static MonitorTrashActivatorController &shared();
    /// "MonitorTrashActivatorController.onValueChanged", posted with no object and no user info.
    [[nodiscard]] static QString valueChangedNotificationName();

    /// In an Applications folder and the user chose the monitor.
    [[nodiscard]] bool isActivated() const;

    /// Switches the choice: off always ends `deactivated`; on ends `activated` once the monitor
    /// runs, else `notChanged` (busy, outside an Applications folder, after the move offer when
    /// `showApplicationsAlert`, or when the monitor did not appear within the time-out).
    void setActivated(bool on, QWidget *window, bool showApplicationsAlert, Completion completion);

    /// Checks until `timeout` seconds have passed since `startTime` (seconds since 1970; none:
    /// now) whether the monitor runs; the completion gets true when the time ran out. Re-checks
    /// run on the repetition queue every tenth of the time-out.
    void waitForMonitorToRun(double timeout, std::optional<double> startTime, std::function<void(bool timedOut)> completion);

    /// Whether an activation is in progress.
    [[nodiscard]] bool isBusy() const;
    [[nodiscard]] const platform::SerialQueue &repetitionQueue() const { return m_repetitionQueue; }

private:
    MonitorTrashActivatorController();
    [[nodiscard]] double now() const;
    void activate(QWidget *window, Completion completion);
    static void finish(const Completion &completion, ActivationModificationResult result, bool post);

    mutable std::mutex m_activatorLock;
    MonitorTrashActivatorPtr m_activator; // guarded by m_activatorLock
    platform::SerialQueue m_repetitionQueue;
};

} // namespace purgo
