#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo {
class AlertSheetHost;
}

namespace purgo::extensions {

/// The switches of the suite's own companions, the Trash monitor and the menu-bar helper, whose
/// login items keep their settings in step when switched here (before macOS 13). The start-up
/// wiring installs the application shell's; without one, neither companion is recognised.
///
/// Called on the main thread; completions and notices arrive there.
class SuiteLoginItemSwitches
{
public:
    enum class MonitorResult { activated = 0, deactivated = 1, notChanged = 2 };

    /// Told about the helper's switch.
    class HelperListener
    {
    public:
        virtual ~HelperListener() = default;
        /// The helper is about to start or stop: its state changed.
        virtual void helperStateDidChange() = 0;
        /// A start or stop of the helper has ended.
        virtual void helperSwitchDidEnd() = 0;
    };

    /// The notice the monitor's switch posts on the default centre after each change.
    static inline const QString monitorValueChangedNotification =
        QStringLiteral("MonitorTrashActivatorController.onValueChanged");

    virtual ~SuiteLoginItemSwitches() = default;

    [[nodiscard]] virtual QString monitorBundleID() const = 0;
    [[nodiscard]] virtual bool isMonitorActivated() const = 0;
    /// Switches Trash monitoring; `window` shows its dialogs, `offerMove` allows offering to move
    /// the application into the Applications folder. `done` runs once.
    virtual void setMonitorActivated(bool on, const std::shared_ptr<AlertSheetHost> &window, bool offerMove,
                                     std::function<void(MonitorResult)> done) = 0;

    [[nodiscard]] virtual QString helperBundleID() const = 0;
    [[nodiscard]] virtual bool isHelperEnabled() const = 0;
    /// Switches the helper, without a window or completion: the listeners hear how it went.
    virtual void changeHelperState(bool enable, bool offerMove) = 0;
    /// Held weakly.
    virtual void addHelperListener(const std::weak_ptr<HelperListener> &listener) = 0;
    virtual void removeHelperListener(const HelperListener *listener) = 0;

    /// Null until the start-up wiring installs one.
    [[nodiscard]] static std::shared_ptr<SuiteLoginItemSwitches> shared();
    static void setShared(std::shared_ptr<SuiteLoginItemSwitches> switches);
};

} // namespace purgo::extensions
