#pragma once

#include "foundation/base/MacOSVersion.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The one answer to "does the program have full disk access now", and the address of the
/// full-disk-access list in the system's privacy settings. Nothing is cached: access granted
/// while the program runs is seen by the next call.
class FullDiskAccessManager final
{
public:
    FullDiskAccessManager() = delete;

    /// The suite's probe (`SecurityAndPrivacyAccessManager`): true before macOS 10.14, else when
    /// the protected probe folder lists at least one entry. A failed or empty listing is false.
    [[nodiscard]] static bool fullAccessGranted();
    /// "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles", made anew on
    /// every call; none when it does not make a URL.
    [[nodiscard]] static std::optional<QUrl> fullDiskAccessUrl();
};

/// How one caller opens the privacy pane: after a short delay or at once, and whether it then
/// brings the settings application to the front with a small script.
struct PrivacyPaneVariant
{
    qint64 delayMs = 0;
    bool withScript = false;

    /// The full-disk-access warning alert and the instruction popup: 0.2 s, with script.
    [[nodiscard]] static PrivacyPaneVariant deferredWithScript() { return {200, true}; }
    /// The grant-access window: at once, with script.
    [[nodiscard]] static PrivacyPaneVariant immediateWithScript() { return {0, true}; }
    /// The Disk Access preferences tab: 0.2 s, no script.
    [[nodiscard]] static PrivacyPaneVariant deferredWithoutScript() { return {200, false}; }

    friend bool operator==(const PrivacyPaneVariant &, const PrivacyPaneVariant &) = default;
};

/// What the routine asks of the system. Empty members take the program's defaults; tests give
/// their own to record the timeline on a manual clock.
struct PrivacyPaneEnvironment
{
    /// Opens an address. Default `platform::Workspace::openURL` (a settings address opens
    /// nothing here and is logged).
    std::function<bool(const QUrl &url)> openURL;
    /// Runs `fn` on the main queue `delayMs` later. Default `DispatchQueue::main().asyncAfter`.
    std::function<void(qint64 delayMs, std::function<void()> fn)> scheduleOnMain;
    /// Starts a shell command without administrator rights and without waiting for it. Default:
    /// a `CustomBashScript` started by a `BashTaskFactory` with no delegate, completion or
    /// time-out.
    std::function<void(const QString &command)> runScript;
    /// Null: the running system's (`MacOSVersion::GetInstance()`).
    std::shared_ptr<const MacOSVersion> systemVersion;
};

/// The open-privacy-pane routine: waits the variant's delay (none: goes on at once), opens
/// `url`, on macOS 15 or later opens it a second time 0.5 s later, and for the variants with
/// script runs the activate command right after the first opening. Nothing happens without a
/// URL.
void openPrivacyPane(const PrivacyPaneVariant &variant, const std::optional<QUrl> &url,
                     const PrivacyPaneEnvironment &environment = {});

/// The command that brings the settings application to the front.
[[nodiscard]] QString privacyPaneActivateCommand();

} // namespace purgo
