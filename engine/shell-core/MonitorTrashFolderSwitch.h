#pragma once

#include <QtCore/QString>

#include <functional>

namespace purgo {

/// The Trash-monitor switch of the shell settings: the user's choice ("KEY_monitorTrashFolder")
/// together with the monitor's login item, and the start-up activation and restart check.
///
/// Called on the GUI thread. Completions are called on the GUI thread (the login-item
/// registration delivers there).
class MonitorTrashFolderSwitch final
{
public:
    using Completion = std::function<void(bool success)>;

    MonitorTrashFolderSwitch() = delete;

    /// The user chose the monitor and a copy of it runs for this user.
    [[nodiscard]] static bool monitorTrashFolderIsActive();

    /// Registers (true) or unregisters (false) the monitor's login item, stores the choice when
    /// the application runs from an Applications folder, and posts "HideRecommendationWithType"
    /// with type 0. The completion gets the registration's result.
    static void changeMonitorTrashFolderFlagToNewValue(bool value, Completion completion = {});

    /// One second later: switches the monitor on when the choice was never stored and the
    /// application runs from an Applications folder (a stored "no" is respected).
    static void activateMonitorTrashFolderAtStart();

    /// One second later: registers the monitor again when the user chose it, the application
    /// runs from an Applications folder and the monitor is not running or runs from another copy
    /// of the suite; the completion runs afterwards (at once in every other case).
    static void restartMonitorTrashFolderIfNeeded(std::function<void()> completion = {});

    /// Registers (true) or unregisters (false) the monitor's login item; the completion gets the
    /// result (`enableMonitorInLoginItems:withCompletion:` of the watcher settings).
    static void enableMonitorInLoginItems(bool enable, Completion completion = {});

    /// The monitor's bundle identifier (`WatcherSettings`).
    [[nodiscard]] static QString monitorBundleIdentifier();
};

} // namespace purgo
