#pragma once

#include "engine/history/restore/HRCustomActionPerformers.h"
#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::extensions {

class GenericExtItem;

/// How the switches reach the system. Every member has a working default (`defaults()`); tests
/// replace the ones they watch.
struct EnableItemManagerServices
{
    using Done = std::function<void(bool success)>;
    using ErrorDone = std::function<void(bool success, std::optional<platform::Error> error)>;

    /// Runs the launchd tool with `arguments` (an argument vector, no shell) with the user's
    /// rights; `done` gets whether it exited with 0, on the main queue.
    std::function<void(const QStringList &arguments, Done done)> runLaunchctl;
    /// The same with administrator rights: a script of the task layer that names the tool and
    /// every argument quoted; `done` gets whether it ran and exited with 0.
    std::function<void(const QStringList &arguments, Done done)> runLaunchctlAsAdministrator;
    /// The first application the workspace finds for a bundle identifier (physical path).
    std::function<std::optional<QString>(const QString &bundleId)> applicationPathForBundleID;
    /// The main bundle's resource "template" of type "plist"; empty when there is none.
    std::function<QString()> templatePath;
    /// The user's Library folder; none when there is none.
    std::function<std::optional<QString>()> userLibraryFolder;
    /// The system is macOS 10.9 or older.
    std::function<bool()> is10_9andOlder;
    /// The session login-item scripts of the task layer.
    std::function<void(const QString &name, ErrorDone done)> removeUserLoginItemWithName;
    std::function<void(const QString &path, ErrorDone done)> addUserLoginItemWithPath;

    /// The launchd tool of `ScriptLauncher` run through `ProcessRunner` or, with administrator
    /// rights, through `CustomBashScript::changeLaunchAgentByCode` (refused when root could not
    /// trust the tool's file); the workspace of `LaunchServices`; the main bundle; "~/Library";
    /// the system version; `CustomBashScript`'s login-item scripts.
    [[nodiscard]] static EnableItemManagerServices defaults();
};

/// The one place that switches startup programs on and off: launch agents and daemons through
/// the launchd tool (load or unload with -w and -F, administrator rights for the daemons of the
/// system's "/Library/LaunchDaemons"), login items inside applications through a launchd job
/// written for their bundle identifier into the user's Caches folder, and session login items
/// through the task layer's login-item scripts. Keeps no state; safe to call from any thread.
/// Items take the outcome as their state: a failed switch-on shows as off, a failed switch-off
/// as on. Completions run on the main queue.
///
///     EnableItemManager::setSharedManager(std::make_shared<EnableItemManagerImp>());
///     EnableItemManager::sharedManager()->disableLaunchAgentItem(item, [](bool ok) { ... });
class EnableItemManagerImp final : public EnableItemManager
{
public:
    using ErrorCompletion = EnableItemManagerServices::ErrorDone;

    explicit EnableItemManagerImp(EnableItemManagerServices services = EnableItemManagerServices::defaults());

    /// The installed manager as this class; null when another one (or none) is installed.
    [[nodiscard]] static std::shared_ptr<EnableItemManagerImp> sharedManager();

    [[nodiscard]] bool is10_9andOlder() const;

    void enableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) override;
    void disableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) override;
    void enableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) override;
    void disableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) override;
    /// Switches a login item inside an application and tells why when it failed. A companion
    /// that the running application carries for the item's identifier is registered or
    /// unregistered through the login-item service (its registration is what the list shows);
    /// any other goes through a job written for its identifier, as above. The item then holds
    /// the state the switch left; `completion` runs on the main queue.
    void switchSandboxedLoginItem(const GenericExtItemInterfacePtr &item, bool enable, ErrorCompletion completion);
    /// Switches off the login item of `bundleId` without an item: unloads the job written for
    /// it; the written file goes after success. False, running nothing, when no job can be
    /// written (an unknown identifier). The job is written on a queue of its own; the tool runs
    /// from the main queue, and `completion` runs there.
    void disableSandboxedLoginItemWithBundleID(const QString &bundleId, Completion completion);
    /// Switches it off, or on again by loading the same job (`enable`); the rest as above.
    void switchSandboxedLoginItemWithBundleID(const QString &bundleId, bool enable, Completion completion);
    /// The same through the installed manager; false (on the main queue) when it is not this
    /// class. The removal engine's sandboxed login-item switch of every program that switches.
    static void switchSandboxedLoginItemThroughSharedManager(const QString &bundleId, bool enable, Completion completion);

    /// The template's keys with "ProgramArguments"' first element the executable of the
    /// application the workspace finds for `bundleId`, "Label" the identifier and
    /// "WorkingDirectory" the application's folder (paths as the system writes them). None
    /// for an unknown identifier, an application without an executable, or no readable template.
    [[nodiscard]] std::optional<QVariantMap> createLoginItemSetupDictionaryForBundleID(const QString &bundleId) const;
    /// Writes that dictionary to "~/Library/Caches/<bundleId>.plist" (whatever was there is
    /// removed first; a link's target is never touched) and answers the path. None for an
    /// identifier that cannot name a file (empty, a "/" or a NUL) or when the dictionary or
    /// the Library folder is missing.
    [[nodiscard]] std::optional<QString> createLoginItemSetupPlistForBundleID(const QString &bundleId) const;

    /// Removes the session login item of that name; with an empty name succeeds at once,
    /// asynchronously on the main queue.
    void removeNonSandboxedLoginItemWithName(const QString &name, ErrorCompletion completion);
    /// Adds a visible session login item for the application at `path`, at the end; with an
    /// empty path succeeds at once, asynchronously on the main queue.
    void addNonSandboxedLoginItem(const QString &path, ErrorCompletion completion);

private:
    void switchLaunchAgent(const GenericExtItemInterfacePtr &item, bool enable, Completion completion);
    /// The job for `bundleId`; with `owner`, only when the application found is that item's own.
    /// `why`, when given, gets the reason when no job is written.
    [[nodiscard]] std::optional<QString> writeJob(const QString &bundleId, const GenericExtItem *owner, QString *why = nullptr) const;
    [[nodiscard]] QStringList loginItemArguments(bool load, const QString &jobPath) const;

    const EnableItemManagerServices m_services;
};

} // namespace purgo::extensions
