#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace purgo {

/// The one place that talks to the system about the companions' login items: registers and
/// unregisters them by bundle identifier (a registration unregisters first, so it also restarts
/// a running companion), removes the login items of earlier versions, and tells whether the
/// application runs from an Applications folder and whether a running companion is a stray copy.
///
/// Every registration and unregistration first awaits `LaunchdJobUnloader::shared()` for the
/// identifier (its result is ignored), then calls the system on a serial worker queue: the
/// service-object calls from macOS 13 on, the older enable call before. Completions are called
/// on the GUI thread, in the order the calls finished, with true when the system accepted the
/// change. Errors only turn the result false (they are logged).
class LoginItemsRegisterCenter final
{
public:
    using Completion = std::function<void(bool success)>;

    LoginItemsRegisterCenter() = delete;

    static void registerWithBundleID(const QString &bundleId, Completion completion = {});
    static void unregisterWithBundleID(const QString &bundleId, Completion completion = {});
    /// Unregisters "com.quillory.Purgo-Tri-Helper", then (whatever that gave)
    /// "com.quillory.Purgo-Tri-HelperM"; the completion gets the second result.
    static void unregisterOldLoginItemsWithCompletion(Completion completion = {});

    /// True when this user runs `bundleId` from a bundle outside this application's
    /// "Contents/Library/LoginItems/" (the first running copy decides; none running: false).
    [[nodiscard]] static bool needForcedRestardFor(const QString &bundleId);
    /// True when the main bundle lies inside one of `applicationsDirectories()`.
    [[nodiscard]] static bool isAppInApplicationsFolder();

    /// The Applications folders of all domains, physical, in the system's order: the user's
    /// ("~/Applications"), the local ("/Applications"), the network's and the system's.
    [[nodiscard]] static QStringList applicationsDirectories();

    /// The identifiers of earlier versions' login items, in the order they are unregistered.
    [[nodiscard]] static QStringList oldLoginItemIdentifiers();
};

} // namespace purgo
