/*
 * Registers the helper program as a login item, unregisters it, and tells listeners before and
 * after. changeHelperState sorts the requests: outside the Applications folder a start is refused,
 * an unforced start goes through restartHelperIfNeeded, and the rest reaches setHelperEnabled
 * directly. Refused and skipped starts call the completion as well, while a real start or stop
 * calls it once LoginItemsRegisterCenter reports back.
 */
#include "screens/shell-ui/HelperLaunchManager.h"

#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "engine/shell-core/WatcherMessage.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"
#include "screens/shell-ui/ShellMainWindow.h"

#include "platform/Bundle.h"
#include "platform/ProcessTable.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QFileInfo>

namespace purgo {

HelperLaunchManager &HelperLaunchManager::shared()
{
    static HelperLaunchManager instance;
    return instance;
}

QString HelperLaunchManager::helperBundleIdentifier()
{
    return WatcherSettings::GetInstance().helperAppBundleID();
}

bool HelperLaunchManager::isHelperRunning()
{
    const QString id = helperBundleIdentifier();
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (app.bundleIdentifier == id)
            return true;
    }
    return false;
}

std::optional<QString> HelperLaunchManager::helperBundlePath()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    // The copy inside the main bundle wins, even if a helper is running from elsewhere.
    const QString inside = (main ? main->bundlePath() : QString()) + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
    if (QFileInfo::exists(inside))
        return inside;
    const QString id = helperBundleIdentifier();
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        // The first match decides: if its path is empty, the search ends with no path instead of
        // trying further processes.
        if (app.bundleIdentifier == id)
            return app.bundlePath.isEmpty() ? std::nullopt : std::optional<QString>(app.bundlePath);
    }
    return std::nullopt;
}

void HelperLaunchManager::changeHelperState(bool enable, bool force, bool offerToMove, QWidget *window, Completion completion)
{
    if (enable && !LoginItemsRegisterCenter::isAppInApplicationsFolder()) {
        QWidget *parent = window ? window : ShellMainWindow::window();
        if (offerToMove && parent) {
            // The result of the move offer is ignored: the start is refused whether or not the
            // program was moved. The return below is required, as the completion has been moved
            // into the callback.
            MoveToApplicationsManager::shared().tryToMoveToApplicationsForce(
                true, parent, [this, completion = std::move(completion)](bool) { refuseStart(completion); });
            return;
        }
        // Without a window to offer the move on, the start is refused as without the offer, so
        // that the caller is never left waiting.
        refuseStart(completion);
        return;
    }
    if (enable && !force) {
        restartHelperIfNeeded(std::move(completion));
        return;
    }
    setHelperEnabled(enable, std::move(completion));
}

void HelperLaunchManager::refuseStart(const Completion &completion)
{
    // m_isHelperEnabled keeps its value and no helperLaunchWillStart is sent, so listeners must
    // accept helperLaunchDidStart(false) without a start before it. The completion runs ahead of
    // them here, while in start it runs after them.
    if (completion)
        completion();
    m_listeners.forEach([](HelperLaunchManagerDelegate &listener) { listener.helperLaunchDidStart(false); });
}

void HelperLaunchManager::restartHelperIfNeeded(Completion completion)
{
    if (LoginItemsRegisterCenter::isAppInApplicationsFolder() && UserDefaultsSettings::needLaunchHelperOnStart()->value()) {
        const bool running = isHelperRunning();
        // needForcedRestardFor is asked only about a running helper; one that is not running is
        // started without it.
        const bool stray = running && LoginItemsRegisterCenter::needForcedRestardFor(helperBundleIdentifier());
        if (!running || stray) {
            start(std::move(completion));
            return;
        }
    }
    if (completion)
        completion();
}

void HelperLaunchManager::start(Completion completion)
{
    m_listeners.forEach([](HelperLaunchManagerDelegate &listener) { listener.helperLaunchWillStart(); });
    LoginItemsRegisterCenter::registerWithBundleID(helperBundleIdentifier(), [this, completion = std::move(completion)](bool result) {
        // Stored before the listeners are called, so one that reads the state from its callback
        // sees the new value.
        m_isHelperEnabled = result;
        m_listeners.forEach([result](HelperLaunchManagerDelegate &listener) { listener.helperLaunchDidStart(result); });
        if (completion)
            completion();
    });
}

void HelperLaunchManager::setHelperEnabled(bool enable, Completion completion)
{
    if (enable) {
        start(std::move(completion));
        return;
    }
    m_listeners.forEach([](HelperLaunchManagerDelegate &listener) { listener.helperLaunchWillStop(); });
    LoginItemsRegisterCenter::unregisterWithBundleID(helperBundleIdentifier(), [this, completion = std::move(completion)](bool result) {
        // The result tells whether unregistering worked, so it is inverted: true stores false, and
        // a failure stores true, the helper counting as still enabled.
        m_isHelperEnabled = !result;
        m_listeners.forEach([result](HelperLaunchManagerDelegate &listener) { listener.helperLaunchDidStop(result); });
        if (completion)
            completion();
    });
}

} // namespace purgo
