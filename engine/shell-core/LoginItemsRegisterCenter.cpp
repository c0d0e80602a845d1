/*
 * Changes login items in a fixed chain: the launchd unloader finishes first, the system call then
 * runs on one serial queue, and its result travels to the main queue for the completion.
 * Registering and unregistering share this chain and differ just in the function they pass to it.
 * The queries about running copies and the application's folder bypass the chain and answer
 * directly on the calling thread.
 */
#include "engine/shell-core/LoginItemsRegisterCenter.h"

#include "engine/shell-core/LaunchdJobUnloader.h"

#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/LoginItemService.h"
#include "platform/ProcessTable.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QLoggingCategory>

#include <atomic>
#include <memory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcLoginItemsCenter, "purgo.shell.loginitems")

const platform::SerialQueue &systemQueue()
{
    static const platform::SerialQueue queue(QStringLiteral("LoginItemsRegisterCenter.systemQueue"));
    return queue;
}

/// The service-object calls exist from macOS 13 on; the version file is read at each call.
bool hasServiceObjects()
{
    return MacOSVersion().isMacOSHasVersion(QStringLiteral("13.0"), false, true);
}

bool succeeded(const platform::Result<void> &result, const char *what, const QString &bundleId)
{
    // Logs a refusal and reduces the result to a bool; the error text goes no further than the
    // log.
    if (!result)
        qCInfo(lcLoginItemsCenter) << what << bundleId << "refused:" << result.error().toString();
    return result.ok();
}

bool registerNow(const QString &bundleId)
{
    // The first call's result is dropped, so a refused unregistration does not stop the
    // registration; the second call alone decides what the completion gets.
    if (hasServiceObjects()) {
        (void)platform::LoginItemService::loginItemServiceWithIdentifier(bundleId)->unregisterAndReturnError();
        return succeeded(platform::LoginItemService::loginItemServiceWithIdentifier(bundleId)->registerAndReturnError(),
                         "registering", bundleId);
    }
    (void)platform::LoginItemService::SMLoginItemSetEnabled(bundleId, false);
    return platform::LoginItemService::SMLoginItemSetEnabled(bundleId, true);
}

bool unregisterNow(const QString &bundleId)
{
    if (hasServiceObjects())
        return succeeded(platform::LoginItemService::loginItemServiceWithIdentifier(bundleId)->unregisterAndReturnError(),
                         "unregistering", bundleId);
    return platform::LoginItemService::SMLoginItemSetEnabled(bundleId, false);
}

/// Awaits the launchd step, then runs `call` on the worker queue and hands its result to the
/// completion on the GUI thread.
void afterUnloading(const QString &bundleId, std::function<bool(const QString &)> call,
                    LoginItemsRegisterCenter::Completion completion)
{
    const auto unloader = LaunchdJobUnloader::shared();
    // `mutable` lets the body move `call` and `completion` on to the queue. That leaves them
    // moved-from, so `proceed` must run at most once: a second run could call an empty function,
    // which throws.
    auto proceed = [bundleId, call = std::move(call), completion = std::move(completion)](bool) mutable {
        // The queue is serial, so the unregister and register pair of one request is not
        // interleaved with another request's calls.
        systemQueue().async([bundleId, call = std::move(call), completion = std::move(completion)] {
            const bool result = call(bundleId);
            platform::onMain([completion, result] {
                if (completion)
                    completion(result);
            });
        });
    };
    if (!unloader) {
        proceed(false);
        return;
    }
    // The unloader may call back more than once by mistake; only the first call counts.
    auto once = std::make_shared<std::atomic_bool>(false);
    // The flag sits in a shared pointer because a `std::function` can be copied, and all copies of
    // this callback must see the same flag.
    unloader->disableSandboxedLoginItemWithBundleID(
        bundleId, [once, proceed = std::move(proceed)](bool success) mutable {
            // `exchange` returns the previous value: the first caller gets false and proceeds,
            // later ones get true and stop. It is atomic because the calls may come from different
            // threads.
            if (!once->exchange(true))
                proceed(success);
        });
}

} // namespace

void LoginItemsRegisterCenter::registerWithBundleID(const QString &bundleId, Completion completion)
{
    afterUnloading(bundleId, registerNow, std::move(completion));
}

void LoginItemsRegisterCenter::unregisterWithBundleID(const QString &bundleId, Completion completion)
{
    afterUnloading(bundleId, unregisterNow, std::move(completion));
}

void LoginItemsRegisterCenter::unregisterOldLoginItemsWithCompletion(Completion completion)
{
    const QStringList old = oldLoginItemIdentifiers();
    // The second identifier is copied into the callback because the local list is gone by the time
    // it runs. The second request starts only from the first one's completion, so the two never
    // overlap.
    unregisterWithBundleID(old.at(0), [second = old.at(1), completion = std::move(completion)](bool) mutable {
        unregisterWithBundleID(second, std::move(completion));
    });
}

bool LoginItemsRegisterCenter::needForcedRestardFor(const QString &bundleId)
{
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (app.bundleIdentifier != bundleId)
            continue;
        // Without a path the copy cannot be placed, so no restart is asked for.
        if (app.bundlePath.isEmpty())
            return false;
        const platform::BundlePtr main = platform::Bundle::mainBundle();
        // With the application at "/Applications/Purgo.app", a companion under
        // "/Applications/Purgo.app/Contents/Library/LoginItems/" gives false, and one under
        // "/Users/a/Purgo.app/Contents/Library/LoginItems/" gives true. Without a main bundle the
        // prefix shrinks to "/Contents/Library/LoginItems/", which a companion in either place
        // contains.
        const QString prefix = (main ? main->bundlePath() : QString()) + QStringLiteral("/Contents/Library/LoginItems/");
        return !app.bundlePath.contains(prefix);
    }
    return false;
}

bool LoginItemsRegisterCenter::isAppInApplicationsFolder()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QString bundlePath = main ? main->bundlePath() : QString();
    for (const QString &folder : applicationsDirectories()) {
        // One matching folder is enough, so a copy in the user's own "~/Applications" counts as
        // much as one in "/Applications".
        if (StringParentFolder::isInFolder(bundlePath, folder))
            return true;
    }
    return false;
}

QStringList LoginItemsRegisterCenter::applicationsDirectories()
{
    using platform::SystemRoot;
    return {SystemRoot::resolve(QStringLiteral("~/Applications")), SystemRoot::resolve(QStringLiteral("/Applications")),
            SystemRoot::resolve(QStringLiteral("/Network/Applications")),
            SystemRoot::resolve(QStringLiteral("/System/Applications"))};
}

QStringList LoginItemsRegisterCenter::oldLoginItemIdentifiers()
{
    // `unregisterOldLoginItemsWithCompletion` reads exactly indexes 0 and 1: the list needs at
    // least two entries, and a third would not be unregistered without a change there.
    return {QStringLiteral("com.quillory.Purgo-Tri-Helper"), QStringLiteral("com.quillory.Purgo-Tri-HelperM")};
}

} // namespace purgo
