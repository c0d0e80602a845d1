#pragma once

#include "engine/removal-tasks/BashTask.h"

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Copies the program's bundle into the Applications folder with administrator rights, lifts
/// the copy's quarantine, switches the trash monitor's and the menu-bar helper's login items off
/// and reports the destination.
class MoveToApplicationsPerformer final
{
public:
    /// The login-item switches of the application shell (set by it; unset ones complete at once).
    struct LoginItems
    {
        /// `enableMonitorInLoginItems:withCompletion:` of the watcher settings, with false.
        std::function<void(std::function<void()>)> disableMonitor;
        /// The helper launch manager switching the menu-bar helper off.
        std::function<void(std::function<void()>)> disableHelper;
        [[nodiscard]] static LoginItems &shared();
    };

    /// Gets the destination path, or nothing when the copy was not made.
    using Completion = std::function<void(std::optional<QString> destinationPath)>;

    MoveToApplicationsPerformer() = default;

    /// `destinationFolder` is the full path of the new bundle. Returns at once.
    void moveAppAtPath(const QString &path, const QString &destinationFolder, Completion completion);

    [[nodiscard]] const std::optional<BashTaskFactory> &bashFactory() const { return m_bashFactory; }

private:
    std::optional<BashTaskFactory> m_bashFactory;
};

} // namespace purgo
