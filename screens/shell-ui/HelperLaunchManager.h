#pragma once

#include "toolkit/common-controls/WeakObjects.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Told before and after the menu-bar helper is started or stopped (on the GUI thread).
class HelperLaunchManagerDelegate
{
public:
    virtual ~HelperLaunchManagerDelegate() = default;
    virtual void helperLaunchWillStart() = 0;
    virtual void helperLaunchWillStop() = 0;
    virtual void helperLaunchDidStop(bool success) = 0;
    /// Also with false when a start was refused outside an Applications folder.
    virtual void helperLaunchDidStart(bool success) = 0;
};

/// Decides when the menu-bar helper runs: switches it on and off for the settings and the
/// startup-items screen, restarts it at launch when "KEY_NeedLaunchHelperOnStart" asks for it and
/// it does not run from this bundle, and never registers it while the application runs from
/// outside an Applications folder (it may offer the move there first).
///
/// Called on the GUI thread; completions and listener calls arrive on the GUI thread, each
/// completion exactly once.
class HelperLaunchManager final
{
public:
    using Completion = std::function<void()>;

    [[nodiscard]] static HelperLaunchManager &shared();

    /// Listeners are held weakly; one that went away is skipped.
    [[nodiscard]] TQWeakObjects<HelperLaunchManagerDelegate> &listeners() { return m_listeners; }

    /// "com.quillory.Purgo-Tri-UIHelper".
    [[nodiscard]] static QString helperBundleIdentifier();
    /// A copy of the helper runs for this user.
    [[nodiscard]] static bool isHelperRunning();
    /// The outcome of the last start or stop made here (false at first).
    [[nodiscard]] bool isHelperEnabled() const { return m_isHelperEnabled; }
    void setIsHelperEnabled(bool enabled) { m_isHelperEnabled = enabled; }
    /// The helper inside this bundle when it exists, else the running copy's bundle, else none.
    [[nodiscard]] static std::optional<QString> helperBundlePath();

    /// Switches the helper on or off. On, outside an Applications folder: with `offerToMove`
    /// the move is offered over `window` (else the main window) and the listeners hear
    /// `helperLaunchDidStart(false)` after the completion; without the offer the same happens at
    /// once. On, not forced: the restart check. On, forced, and off: `setHelperEnabled`.
    void changeHelperState(bool enable, bool force, bool offerToMove, QWidget *window, Completion completion = {});
    /// Registers the helper when the setting asks for it, the application runs from an
    /// Applications folder and the helper is not running or runs from another copy.
    void restartHelperIfNeeded(Completion completion = {});
    void restartHelperIfNeededWithCompletion(Completion completion = {}) { restartHelperIfNeeded(std::move(completion)); }
    /// Registers (restarting a running helper) or unregisters it and tells the listeners.
    void setHelperEnabled(bool enable, Completion completion = {});

private:
    HelperLaunchManager() = default;
    void start(Completion completion);
    void refuseStart(const Completion &completion);

    TQWeakObjects<HelperLaunchManagerDelegate> m_listeners;
    bool m_isHelperEnabled = false;
};

} // namespace purgo
