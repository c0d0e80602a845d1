#pragma once

#include "engine/removal-tasks/BashScript.h"
#include "engine/removal-tasks/UninstallPurgoScript.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo {

class CompoundBashScript;

/// Removes the suite itself, as a chain of three steps that always runs to its end: the
/// application's Dock tile goes (a Dock restart is appended to the script when the Dock changed),
/// the menu-bar helper and the Trash monitor stop starting at login, and one script moves the
/// application and its service files to the Trash and quits the application. Each step goes on
/// whatever its outcome; an empty monitor identifier skips the disable request.
///
/// The script prepares its items (by identity) before it quits the application, so from its
/// start the program's preferences are no longer written (`UserDefaults::holdWrites`): what the
/// program stores while it quits stays in memory, and its preferences file is the one prepared
/// and goes with the rest. A script that could not start gives the writes back.
///
///     m_rudivavevor.uninstall([](const BashTaskExecutionResult &r) { if (!r.taskPerformed) ... });
///
/// GUI thread.
class PurgoRudivavevor final
{
public:
    using ScriptCompletion = std::function<void(const BashTaskExecutionResult &result)>;

    /// What the chain asks of the system; empty members take the program's own.
    struct Services
    {
        /// The running application's bundle.
        std::function<QString()> bundlePath;
        /// Who the program is, for the uninstall script.
        std::function<UninstallPurgoScript::Identity(const QString &bundlePath)> identity;
        std::function<bool(const QString &bundlePath)> isInDock;
        /// Removes the bundle's tiles, applies the change and appends the Dock restart to
        /// `script`; calls `done` once, whatever happened.
        std::function<void(const QString &bundlePath, const std::shared_ptr<CompoundBashScript> &script,
                           std::function<void()> done)>
            removeFromDock;
        /// Switches the menu-bar helper off (no wait).
        std::function<void()> switchHelperOff;
        std::function<QString()> monitorBundleIdentifier;
        std::function<void(const QString &bundleId, std::function<void(bool)> completion)> disableLoginItem;
        /// Runs the script as a shell task (forced AppleScript start, no time-out).
        std::function<void(const std::shared_ptr<CompoundBashScript> &script, ScriptCompletion completion)> runScript;
    };

    explicit PurgoRudivavevor(Services services = {});

    /// Starts the chain and returns at once; `scriptEnded` hears how the script went (the
    /// application normally quits before).
    void uninstall(ScriptCompletion scriptEnded = {}) const;

    [[nodiscard]] static Services programServices();

private:
    Services m_services;
};

} // namespace purgo
