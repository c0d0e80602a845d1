#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtCore/QVersionNumber>

#include <functional>
#include <optional>

namespace purgo {

/// The two privacy permissions the suite asks about.
enum class SecuryAndPrivacyPermissionType { fullDisk = 0, automation = 1 };

/// Whether the program has Full Disk Access and may send Apple Events to Finder.
///
/// Full Disk Access: the program may list the protected probe folder ("Library/Mail" of the
/// user's home, "Library/Safari" before system 13.4) and finds something in it. A failed or empty
/// listing means no. Automation: a small script asks Finder for its Trash; only the refusal error
/// -1743 means no. Both are synchronous and never report errors: anything unexpected counts as
/// access.
class SecurityAndPrivacyAccessManager final
{
public:
    SecurityAndPrivacyAccessManager() = delete;

    [[nodiscard]] static bool isAccessGranted(SecuryAndPrivacyPermissionType type);
    /// The System Settings address of the matching privacy pane; opening it is the caller's business.
    [[nodiscard]] static QUrl privacyPaneURL(SecuryAndPrivacyPermissionType type);

    [[nodiscard]] static bool isFullDiskAccessGranted();
    [[nodiscard]] static bool isAutomationAccessGranted();

    /// The probe folder of this process, computed once from the user's home and the system version.
    [[nodiscard]] static QString probeFolder();
    /// The probe folder for a home folder and a system version (an empty version counts as new).
    [[nodiscard]] static QString probeFolderFor(const QString &home, const QVersionNumber &systemVersion);
    /// The Full Disk Access probe on a given folder and system version.
    [[nodiscard]] static bool isFullDiskAccessGranted(const QString &probeFolder, const QVersionNumber &systemVersion);
    /// The "ProductVersion" of the system root's SystemVersion.plist; empty when unreadable.
    [[nodiscard]] static QVersionNumber systemVersion();

    /// The Automation probe's script text.
    [[nodiscard]] static QString automationProbeScript();

    /// What running a script gave: whether it could be made at all, and its error information
    /// (with "NSAppleScriptErrorNumber") when it failed.
    struct ScriptOutcome
    {
        bool created = false;
        std::optional<QVariantMap> errorInfo;
    };
    using ScriptRunner = std::function<ScriptOutcome(const QString &source)>;
    /// Installs the script runner of the program (the AppleScript stand-in). Without one, the
    /// script cannot be made and Automation counts as granted.
    static void setScriptRunner(ScriptRunner runner);
    [[nodiscard]] static bool hasScriptRunner();
    /// The Automation probe with a given runner.
    [[nodiscard]] static bool isAutomationAccessGranted(const ScriptRunner &runner);
};

} // namespace purgo
