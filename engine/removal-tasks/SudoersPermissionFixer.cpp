#include "engine/removal-tasks/SudoersPermissionFixer.h"

#include "foundation/base/LocalizationManager.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/shell-quoting/ShellQuoting.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/CustomBashScript.h"

namespace purgo {

namespace {
const QString kAlertsTable = QStringLiteral("RemoveProcessAlertsLocalizable");
QString t(const char *key, const QString &english)
{
    return localized(kAlertsTable, QString::fromUtf8(key), english);
}
} // namespace

QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::title()
{
    return t("SudoersPermissionsAlert_title",
             QStringLiteral("The removal process cannot be completed because of invalid access to the configuration file."));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::message()
{
    return t("SudoersPermissionsAlert_message",
             QStringLiteral("The system configuration file \"/etc/sudoers\" is damaged. Change file permissions to the \"Read only\" to resolve the problem."));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::readMore()
{
    return t("SudoersPermissionsAlert_readMore", QStringLiteral("Read More"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::cancel()
{
    // The key's last word begins with the Cyrillic letter es (U+0441).
    return t("SudoersPermissionsAlert_\u0441ancel", QStringLiteral("Cancel"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::contactUs()
{
    return t("SudoersPermissionsAlert_contactUs", QStringLiteral("Contact Us\u2026"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::ok()
{
    return t("SudoersPermissionsAlert_ok", QStringLiteral("OK"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::restorePermission()
{
    return t("SudoersPermissionsAlert_restorePermission", QStringLiteral("Restore Permission"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::confirmRemoval()
{
    return t("SudoersPermissionsAlert_confirmRemoval", QStringLiteral("Confirm Removal"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::sudoersFixedTitle()
{
    return t("SudoersFixedPermissionsAlert_title",
             QStringLiteral("Access to the configuration file has been restored successfully"));
}
QString RemoveProcessAlertsLocalizableSudoersPermissionsAlert::sudoersFixedMessage()
{
    return t("SudoersFixedPermissionsAlert_message", QStringLiteral("Would you like to proceed with the removal process?"));
}

// ---------------------------------------------------------------------------------------------

QString SudoersPermissionFixer::sudoersPath()
{
    return platform::SystemRoot::resolve(QStringLiteral("/etc/sudoers"));
}

QString SudoersPermissionFixer::fixingScriptText()
{
    const QString path = sudoersPath();
    // On a real system the text is exactly "chmod 440 /etc/sudoers".
    return QStringLiteral("chmod 440 ") + (path == QLatin1String("/etc/sudoers") ? path : shellDoubleQuoted(path));
}

SudoersFilePermissionsState SudoersPermissionFixer::checkSudoersFilePermissions()
{
    // The file's own attributes; a link is not followed, as the file manager's attributes are.
    const auto facts = platform::FileSystem::facts(sudoersPath());
    if (!facts)
        return SudoersFilePermissionsState::unreadable;
    return (facts->mode & 07777) == 0440 ? SudoersFilePermissionsState::correct : SudoersFilePermissionsState::wrong;
}

std::shared_ptr<SudoersPermissionFixer> SudoersPermissionFixer::initWithWindow(const std::shared_ptr<AlertSheetHost> &window)
{
    std::shared_ptr<SudoersPermissionFixer> fixer(new SudoersPermissionFixer());
    fixer->m_window = window;
    return fixer;
}

void SudoersPermissionFixer::report(SudoriesFixingResultState state) const
{
    if (m_block)
        m_block(state);
}

void SudoersPermissionFixer::tryToFixSudoersPermissionIssueWithDelegateBlock(DelegateBlock block)
{
    m_block = std::move(block);
    if (checkSudoersFilePermissions() != SudoersFilePermissionsState::wrong) {
        report(SudoriesFixingResultState::notFixed);
        return;
    }
    showProblemAlert(false);
}

void SudoersPermissionFixer::showProblemAlert(bool secondForm)
{
    auto window = m_window.lock();
    if (!window) {
        report(SudoriesFixingResultState::notFixed);
        return;
    }
    using L = RemoveProcessAlertsLocalizableSudoersPermissionsAlert;
    SheetAlert alert;
    alert.messageText = L::title();
    alert.informativeText = L::message();
    alert.buttons = {secondForm ? L::contactUs() : L::restorePermission(), L::readMore(), L::cancel()};
    m_currentAlert = alert;
    std::weak_ptr<SudoersPermissionFixer> weak = weak_from_this();
    const DelegateBlock block = m_block;
    window->showSheetAlert(alert, [weak, block, secondForm](int button, bool) {
        auto self = weak.lock();
        if (!self) {
            if (block)
                block(SudoriesFixingResultState::notFixed);
            return;
        }
        if (button == 0 && !secondForm) {
            self->report(SudoriesFixingResultState::fixingStarted);
            self->runFixingTask();
        } else if (button == 0) {
            if (TasksAppServices::instance().showSupportDialog)
                TasksAppServices::instance().showSupportDialog(self->m_window.lock());
            self->report(SudoriesFixingResultState::notFixed);
        } else if (button == 1) {
            if (TasksAppServices::instance().openRestoreSudoPermissionsGuide)
                TasksAppServices::instance().openRestoreSudoPermissionsGuide();
            self->report(SudoriesFixingResultState::notFixed);
        } else {
            self->report(SudoriesFixingResultState::notFixed);
        }
    });
}

void SudoersPermissionFixer::runFixingTask()
{
    BashTaskFactory factory(std::make_shared<CustomBashScript>(fixingScriptText(), true));
    factory.forceAppleScriptStart = true;
    std::weak_ptr<SudoersPermissionFixer> weak = weak_from_this();
    const DelegateBlock block = m_block;
    factory.completion = [weak, block](const BashTaskExecutionResult &result) {
        auto self = weak.lock();
        if (!self) {
            if (block)
                block(SudoriesFixingResultState::notFixed);
            return;
        }
        self->report(SudoriesFixingResultState::fixingFinished);
        if (!result.taskPerformed) {
            self->report(SudoriesFixingResultState::notFixed);
            return;
        }
        if (checkSudoersFilePermissions() == SudoersFilePermissionsState::correct)
            self->showFixedAlert();
        else
            self->showProblemAlert(true);
    };
    factory.start();
}

void SudoersPermissionFixer::showFixedAlert()
{
    auto window = m_window.lock();
    if (!window) {
        report(SudoriesFixingResultState::notFixed);
        return;
    }
    using L = RemoveProcessAlertsLocalizableSudoersPermissionsAlert;
    SheetAlert alert;
    alert.messageText = L::sudoersFixedTitle();
    alert.informativeText = L::sudoersFixedMessage();
    alert.buttons = {L::confirmRemoval(), L::cancel()};
    m_currentAlert = alert;
    std::weak_ptr<SudoersPermissionFixer> weak = weak_from_this();
    const DelegateBlock block = m_block;
    window->showSheetAlert(alert, [weak, block](int button, bool) {
        const auto state = (weak.lock() && button == 0) ? SudoriesFixingResultState::fixedProceed
                                                        : SudoriesFixingResultState::notFixed;
        if (block)
            block(state);
    });
}

} // namespace purgo
