#pragma once

#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/BashTask.h"

#include <functional>
#include <memory>

namespace purgo {

/// A script object that carries a ready text, and a catalogue of ready-made tasks.
///
/// Every path or name placed in a shell command is double-quote escaped; every value placed in
/// an AppleScript string literal is AppleScript escaped (line breaks included).
class CustomBashScript : public BashScript
{
public:
    using SuccessCompletion = std::function<void(bool success)>;
    using ErrorCompletion = std::function<void(bool success, std::optional<platform::Error> error)>;
    using Completion = std::function<void()>;

    CustomBashScript(QString script, bool requireAdminPrivileges)
        : m_script(std::move(script)), m_requireAdminPrivileges(requireAdminPrivileges)
    {
    }

    void setRequireAdminPrivileges(bool value) { m_requireAdminPrivileges = value; }
    [[nodiscard]] bool requireAdminPrivileges() const override { return m_requireAdminPrivileges; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override { return m_script; }

    // Factories for compound scripts.
    /// "sleep <seconds>"; only a decimal number is taken (else "sleep 0").
    [[nodiscard]] static std::shared_ptr<CustomBashScript> waitSeconds(const QString &seconds);
    [[nodiscard]] static std::shared_ptr<CustomBashScript> open(const QString &path);

    // Ready-made tasks.
    static void runBashTaskToBackupDockDefaultsToPath(const QString &path, SuccessCompletion completion);
    static void runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(const QString &path, SuccessCompletion completion);
    static void changeLaunchAgentByCode(const QString &code, bool usingPrivileges, SuccessCompletion completion);
    /// The command that runs the launchd tool with `arguments`, each quoted as one word, in a
    /// script root runs: the tool by the path root may trust (`AdminRunner::trustedPath`), else
    /// an error that says why it may not.
    [[nodiscard]] static platform::Result<QString> launchctlCommandForRoot(const QStringList &arguments);
    static void removeUserLoginItemWithName(const QString &name, ErrorCompletion completion);
    static void addUserLoginItemWithPath(const QString &path, ErrorCompletion completion);
    static void revealInFinderPath(const QString &path, Completion completion);
    static void openLoginItemsInSystemPreferencesWithCompletion(Completion completion);
    /// Main thread. `window` may be null (no alerts).
    static void openPrefPaneInSystemPreferencesById(const QString &paneId, const QString &panePath,
                                                    const std::shared_ptr<AlertSheetHost> &window,
                                                    Completion completion);
    static void preloadPreferencesLoginItemsWithCompletion(const Completion &completion);

    // The texts of the AppleScript entries.
    [[nodiscard]] static QString revealInFinderText(const QString &path);
    [[nodiscard]] static QString addLoginItemText(const QString &path);
    [[nodiscard]] static QString removeLoginItemText(const QString &name);
    [[nodiscard]] static QString loginItemsPaneText();
    /// Before macOS 13 the System Preferences form with the pane id, else the "open" form.
    [[nodiscard]] static QString prefPaneText(const QString &paneId, const QString &panePath, bool settingsApp);

    /// The user setting of the pane entry's warning alert.
    static inline const QString ShowPrefPaneWarningKey =
        QStringLiteral("showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert");

private:
    QString m_script;
    bool m_requireAdminPrivileges;
};

} // namespace purgo
