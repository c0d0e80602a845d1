/*
 * Reports full disk access and runs the timed routine that opens the privacy pane. The routine
 * fills the gaps in the given environment, decides once whether the system needs a second opening,
 * and packs the work into a closure that runs at once or after the variant's delay. Every outside
 * effect of that closure goes through the environment's functions, so a test can replace them all.
 */
#include "engine/permissions-access/FullDiskAccessManager.h"

#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/CustomBashScript.h"

#include "platform/Dispatch.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QVersionNumber>

namespace purgo {

namespace {

constexpr qint64 SecondOpeningDelayMs = 500;

bool isAtLeast(const MacOSVersion &version, int major)
{
    // An unknown version counts as new, as the suite's other version tests take it.
    if (!version.version())
        return true;
    // "14.2" compares below 15, while "15.0" normalises to 15 and passes. Text without a leading
    // number parses to a null version and counts as older.
    return QVersionNumber::fromString(*version.version()).normalized() >= QVersionNumber(major);
}

// Works on its own copy, so the caller's structure keeps its empty members. A null systemVersion
// stays null here; openPrivacyPane resolves it.
PrivacyPaneEnvironment withDefaults(PrivacyPaneEnvironment environment)
{
    if (!environment.openURL)
        environment.openURL = [](const QUrl &url) { return platform::Workspace::openURL(url); };
    if (!environment.scheduleOnMain)
        environment.scheduleOnMain = [](qint64 delayMs, std::function<void()> fn) {
            if (delayMs <= 0)
                fn();
            else
                platform::DispatchQueue::main().asyncAfter(delayMs, std::move(fn));
        };
    if (!environment.runScript)
        environment.runScript = [](const QString &command) {
            // Nobody waits: no delegate, no completion, no time-out.
            BashTaskFactory(std::make_shared<CustomBashScript>(command, false)).start();
        };
    return environment;
}

} // namespace

bool FullDiskAccessManager::fullAccessGranted()
{
    return SecurityAndPrivacyAccessManager::isAccessGranted(SecuryAndPrivacyPermissionType::fullDisk);
}

std::optional<QUrl> FullDiskAccessManager::fullDiskAccessUrl()
{
    const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"),
                   QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString privacyPaneActivateCommand()
{
    return QStringLiteral("osascript -e 'tell application \"System Preferences\" to activate'");
}

void openPrivacyPane(const PrivacyPaneVariant &variant, const std::optional<QUrl> &url,
                     const PrivacyPaneEnvironment &given)
{
    if (!url || !url->isValid())
        return;
    const PrivacyPaneEnvironment environment = withDefaults(given);
    const bool reopen = isAtLeast(environment.systemVersion ? *environment.systemVersion
                                                            : MacOSVersion::GetInstance(),
                                  15);
    const QUrl address = *url;
    // Captures by value, because a delayed run happens after this call has returned and its
    // arguments may be gone.
    auto open = [environment, address, reopen, withScript = variant.withScript] {
        environment.openURL(address);
        // The delay counts from the first opening: a variant of 200 ms opens at 200 and again at
        // 700, with the script started in between.
        if (reopen)
            environment.scheduleOnMain(SecondOpeningDelayMs, [environment, address] { environment.openURL(address); });
        if (withScript)
            environment.runScript(privacyPaneActivateCommand());
    };
    if (variant.delayMs > 0)
        environment.scheduleOnMain(variant.delayMs, std::move(open));
    else
        open();
}

} // namespace purgo
