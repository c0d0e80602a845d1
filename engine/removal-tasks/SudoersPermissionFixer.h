#pragma once

#include "engine/removal-tasks/AlertSheetHost.h"

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

enum class SudoersFilePermissionsState { correct = 0, wrong = 1, unreadable = 2 };

enum class SudoriesFixingResultState { fixingStarted = 0, fixingFinished = 1, fixedProceed = 2, notFixed = 3 };

/// Texts of the sudoers alerts (table "RemoveProcessAlertsLocalizable").
class RemoveProcessAlertsLocalizableSudoersPermissionsAlert final
{
public:
    RemoveProcessAlertsLocalizableSudoersPermissionsAlert() = delete;
    [[nodiscard]] static QString title();
    [[nodiscard]] static QString message();
    [[nodiscard]] static QString readMore();
    [[nodiscard]] static QString cancel();
    [[nodiscard]] static QString contactUs();
    [[nodiscard]] static QString ok();
    [[nodiscard]] static QString restorePermission();
    [[nodiscard]] static QString confirmRemoval();
    [[nodiscard]] static QString sudoersFixedTitle();
    [[nodiscard]] static QString sudoersFixedMessage();
};

/// Explains a sudoers file with wrong permissions, restores mode 0440 with administrator rights
/// on request (through the AppleScript start, not the root loop), tests again and reports.
class SudoersPermissionFixer final : public std::enable_shared_from_this<SudoersPermissionFixer>
{
public:
    using DelegateBlock = std::function<void(SudoriesFixingResultState)>;

    /// The sudoers file, through the system root.
    [[nodiscard]] static QString sudoersPath();
    [[nodiscard]] static SudoersFilePermissionsState checkSudoersFilePermissions();
    /// The fixing script's text: "chmod 440 /etc/sudoers" on a real system.
    [[nodiscard]] static QString fixingScriptText();

    /// The window is held weakly.
    [[nodiscard]] static std::shared_ptr<SudoersPermissionFixer> initWithWindow(const std::shared_ptr<AlertSheetHost> &window);

    void tryToFixSudoersPermissionIssueWithDelegateBlock(DelegateBlock block);

    [[nodiscard]] const std::optional<SheetAlert> &currentAlert() const { return m_currentAlert; }

private:
    SudoersPermissionFixer() = default;
    void showProblemAlert(bool secondForm);
    void runFixingTask();
    void showFixedAlert();
    void report(SudoriesFixingResultState state) const;

    std::optional<SheetAlert> m_currentAlert;
    std::weak_ptr<AlertSheetHost> m_window;
    DelegateBlock m_block;
};

} // namespace purgo
