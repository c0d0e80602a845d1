/*
 * Uninstalls the application by running a chain of asynchronous steps around one shared script.
 * The constructor completes the set of system calls, and uninstall() copies that set, puts the
 * uninstall commands into the script and queues the steps. The Dock step may still add to the
 * script, so it has to finish before the last step runs it. Control moves from step to step
 * through the continuation each one receives.
 */
#include "screens/preferences/PurgoRudivavevor.h"

#include "engine/shell-core/WatcherMessage.h"
#include "screens/shell-ui/HelperLaunchManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/ChainMethod.h"
#include "engine/removal-tasks/ScriptObjects.h"

namespace purgo {

PurgoRudivavevor::Services PurgoRudivavevor::programServices()
{
    Services s;
    s.bundlePath = [] {
        const auto bundle = platform::Bundle::mainBundle();
        return bundle ? bundle->bundlePath() : QString();
    };
    s.identity = [](const QString &bundlePath) {
        const auto bundle = platform::Bundle::atPath(bundlePath);
        QString identifier = bundle ? bundle->bundleIdentifier() : QString();
        // An unreadable bundle and one without an identifier end the same way, with the main
        // application identifier from the settings.
        if (identifier.isEmpty())
            identifier = WatcherSettings::GetInstance().getMainAppBundleID();
        return UninstallPurgoScript::Identity{bundlePath, HelperLaunchManager::helperBundlePath(), identifier,
                                              HelperLaunchManager::helperBundleIdentifier()};
    };
    s.isInDock = [](const QString &bundlePath) { return DockChanger::isHasInDockApplicationWithPath(bundlePath); };
    s.removeFromDock = [](const QString &bundlePath, const std::shared_ptr<CompoundBashScript> &script, std::function<void()> done) {
        auto dock = DockChanger::init();
        dock->removeApplicationWithPath(bundlePath);
        // The callback may run after this function has returned, so it captures the dock object
        // and the script it still needs. It ignores whether the change was applied; done is handed
        // on either way.
        dock->applyChanges(platform::DispatchQueue::main(), [dock, script, done = std::move(done)](bool) {
            dock->relaunchDockIfNeededWithDelayedTasks(*script, true, done);
        });
    };
    s.switchHelperOff = [] { HelperLaunchManager::shared().changeHelperState(false, false, true, nullptr); };
    s.monitorBundleIdentifier = [] { return WatcherSettings::GetInstance().getMonitorAppBundleID(); };
    s.disableLoginItem = [](const QString &bundleId, std::function<void(bool)> completion) {
        SandboxedLoginItemsSwitch::disableSandboxedLoginItemWithBundleID(bundleId, std::move(completion));
    };
    s.runScript = [](const std::shared_ptr<CompoundBashScript> &script, ScriptCompletion completion) {
        BashTaskFactory factory(script);
        factory.forceAppleScriptStart = true;
        factory.completion = std::move(completion);
        static_cast<void>(factory.start());
    };
    return s;
}

PurgoRudivavevor::PurgoRudivavevor(Services services) : m_services(std::move(services))
{
    // This only creates the closures; none of them runs yet.
    const Services program = programServices();
    auto fill = [](auto &member, const auto &fallback) {
        // Members are filled one by one, so a caller can replace a single service and keep the
        // rest. Afterwards all of them are callable, and uninstall() calls them unchecked.
        if (!member)
            member = fallback;
    };
    fill(m_services.bundlePath, program.bundlePath);
    fill(m_services.identity, program.identity);
    fill(m_services.isInDock, program.isInDock);
    fill(m_services.removeFromDock, program.removeFromDock);
    fill(m_services.switchHelperOff, program.switchHelperOff);
    fill(m_services.monitorBundleIdentifier, program.monitorBundleIdentifier);
    fill(m_services.disableLoginItem, program.disableLoginItem);
    fill(m_services.runScript, program.runScript);
}

void PurgoRudivavevor::uninstall(ScriptCompletion scriptEnded) const
{
    // The steps capture this copy and not the object, so they do not depend on its lifetime.
    const Services s = m_services;
    const QString bundlePath = s.bundlePath();
    auto script = std::make_shared<CompoundBashScript>();
    // The uninstall commands go in first; a Dock restart added by the first step comes after them.
    script->append(std::make_shared<UninstallPurgoScript>(s.identity(bundlePath)));

    auto chain = ChainMethod::make();
    chain->add([s, bundlePath, script](ChainMethod::Continuation next) {
        // Without a tile the script stays as it is, and the chain moves on at once.
        if (!s.isInDock(bundlePath)) {
            next();
            return;
        }
        s.removeFromDock(bundlePath, script, std::move(next));
    });
    chain->add([s](ChainMethod::Continuation next) {
        // The helper is switched off before the monitor is looked up, so an empty monitor
        // identifier does not skip it.
        s.switchHelperOff();
        const QString monitor = s.monitorBundleIdentifier();
        if (monitor.isEmpty()) {
            next();
            return;
        }
        s.disableLoginItem(monitor, [next = std::move(next)](bool) { next(); });
    });
    chain->add([s, script, scriptEnded = std::move(scriptEnded)](ChainMethod::Continuation next) {
        // From here the preferences file stays the one the script prepares, whatever the
        // program writes while it quits.
        platform::UserDefaults::holdWrites();
        // Writes are given back before scriptEnded is called, so after a failed start the caller's
        // handler can store preferences again. After a performed task they stay held. The handler
        // is optional, but next() is called with or without it.
        s.runScript(script, [next = std::move(next), scriptEnded](const BashTaskExecutionResult &result) {
            if (!result.taskPerformed)
                platform::UserDefaults::resumeWrites();
            if (scriptEnded)
                scriptEnded(result);
            next();
        });
    });
    chain->start();
}

} // namespace purgo
