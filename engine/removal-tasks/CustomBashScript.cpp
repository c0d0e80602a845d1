#include "engine/removal-tasks/CustomBashScript.h"

#include "engine/files/PathsGenerator.h"
#include "foundation/base/BundleInfo.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/AdminRunner.h"
#include "platform/NotificationCenter.h"
#include "platform/ScriptLauncher.h"
#include "platform/UserDefaults.h"
#include "foundation/shell-quoting/ShellQuoting.h"
#include "engine/removal-tasks/AppleScriptInBash.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <unistd.h>

namespace purgo {

TasksAppServices &TasksAppServices::instance()
{
    static TasksAppServices services;
    return services;
}

void postShowGrantAccessToControlAppError(const platform::Error &error)
{
    platform::NotificationCenter::defaultCenter().post(ShowGrantAccessToControlAppErrorNotificationName, QVariant(),
                                                        {{QStringLiteral("error"), QVariant::fromValue(error)}});
}

namespace {

const QString kWarningTable = QStringLiteral("SystemAlertRequestWarningAlertsLocalizable");

QString appName()
{
    if (auto name = bundleinfo::bundleName(bundleinfo::mainBundleInfo()))
        return *name;
    return QCoreApplication::applicationName();
}

QString text(const QString &key, const QString &english)
{
    return localized(kWarningTable, key, english);
}

QString textWithName(const QString &key, const QString &english)
{
    return localizedFormat(kWarningTable, key, english, {appName()});
}

bool isSettingsApp()
{
    return MacOSVersion::GetInstance().isMacOSHasVersion(QStringLiteral("13"), false, true);
}

void runTask(const QString &text, bool admin, BashTaskCompletion completion)
{
    BashTaskFactory factory(std::make_shared<CustomBashScript>(text, admin));
    factory.completion = std::move(completion);
    factory.start();
}

/// "set param to <literal>", then the try and tell blocks around `lines`.
QString appleScriptEntry(const std::optional<QString> &param, int tell, const QStringList &lines, bool activate)
{
    return AppleScriptInBash::build([&](AppleScriptInBash &as) {
        if (param)
            as.appendLine(QStringLiteral("set param to ") + appleScriptStringLiteral(*param));
        as.tryBlock([&] {
            const auto body = [&] {
                for (const QString &line : lines)
                    as.appendLine(line);
                if (activate)
                    as.appendActivate();
            };
            switch (tell) {
            case 7: as.tellFinderBlock(body); break;
            case 8: as.tellSystemPreferencesBlock(body); break;
            default: as.tellSystemEventsBlock(body); break;
            }
        });
    });
}

void automationCheck(const BashTaskExecutionResult &result)
{
    if (const auto *error = result.firstError(); error && error->code() == AutomationRefusedErrorCode)
        postShowGrantAccessToControlAppError(*error);
}

/// Hands `completion` whether the task ran and succeeded: started, not timed out, no error
/// written, and an exit status of 0 when one was learnt. The preferences tool tells a failed
/// export or import only through its status.
BashTaskCompletion reportingSucceeded(CustomBashScript::SuccessCompletion completion)
{
    return [completion = std::move(completion)](const BashTaskExecutionResult &r) {
        if (completion)
            completion(r.taskPerformed && !r.timedOut && !r.firstError() && (!r.exitStatus || *r.exitStatus == 0));
    };
}

/// Hands the task's first error to `completion`, or whether it ran when there is none.
BashTaskCompletion reportingError(CustomBashScript::ErrorCompletion completion)
{
    return [completion = std::move(completion)](const BashTaskExecutionResult &r) {
        if (!completion)
            return;
        if (const auto *error = r.firstError())
            completion(false, *error);
        else
            completion(r.taskPerformed, std::nullopt);
    };
}

/// Offers the way to grant automation access when it was refused, then calls `completion`.
BashTaskCompletion checkingAutomation(CustomBashScript::Completion completion)
{
    return [completion = std::move(completion)](const BashTaskExecutionResult &r) {
        automationCheck(r);
        if (completion)
            completion();
    };
}

} // namespace

std::shared_ptr<CustomBashScript> CustomBashScript::waitSeconds(const QString &seconds)
{
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    const QString value = decimal.match(seconds).hasMatch() ? seconds : QStringLiteral("0");
    return std::make_shared<CustomBashScript>(QStringLiteral("sleep ") + value, false);
}

std::shared_ptr<CustomBashScript> CustomBashScript::open(const QString &path)
{
    return std::make_shared<CustomBashScript>(QStringLiteral("open ") + shellDoubleQuoted(path), false);
}

void CustomBashScript::runBashTaskToBackupDockDefaultsToPath(const QString &path, SuccessCompletion completion)
{
    runTask(QStringLiteral("defaults export com.apple.dock ") + shellDoubleQuoted(path), false,
            reportingSucceeded(std::move(completion)));
}

void CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(const QString &path,
                                                                           SuccessCompletion completion)
{
    runTask(QStringLiteral("defaults import com.apple.dock ") + shellDoubleQuoted(path), false,
            reportingSucceeded(std::move(completion)));
}

void CustomBashScript::changeLaunchAgentByCode(const QString &code, bool usingPrivileges, SuccessCompletion completion)
{
    runTask(code, usingPrivileges, reportingSucceeded(std::move(completion)));
}

platform::Result<QString> CustomBashScript::launchctlCommandForRoot(const QStringList &arguments)
{
    const QString tool = platform::ScriptLauncher::launchctlToolPath();
    if (tool.isEmpty())
        return platform::Error::platform(platform::Error::NotFound, QStringLiteral("no launchd tool"));
    // Root runs the tool by its path: only a file nobody but root and this user can change.
    const platform::Result<QString> trusted = platform::AdminRunner::trustedPath(tool, ::getuid());
    if (!trusted)
        return trusted.error();
    QString code = shellDoubleQuoted(*trusted);
    for (const QString &argument : arguments)
        code += QLatin1Char(' ') + shellDoubleQuoted(argument);
    return code;
}

QString CustomBashScript::revealInFinderText(const QString &path)
{
    return appleScriptEntry(path, 7, {QStringLiteral("   reveal (param as POSIX file)")}, true);
}

QString CustomBashScript::addLoginItemText(const QString &path)
{
    return appleScriptEntry(path, 9, {QStringLiteral("make login item at end with properties {path:param, hidden:false}")},
                            false);
}

QString CustomBashScript::removeLoginItemText(const QString &name)
{
    return appleScriptEntry(name, 9, {QStringLiteral("delete login item param")}, false);
}

QString CustomBashScript::loginItemsPaneText()
{
    return appleScriptEntry(std::nullopt, 8,
                            {QStringLiteral("   reveal anchor \"startupItemsPref\" of pane id \"com.apple.preferences.users\"")},
                            true);
}

QString CustomBashScript::prefPaneText(const QString &paneId, const QString &panePath, bool settingsApp)
{
    if (!settingsApp)
        return appleScriptEntry(paneId, 8, {QStringLiteral("   set current pane to pane param")}, true);
    return AppleScriptInBash::build([&](AppleScriptInBash &as) {
        as.appendLine(QStringLiteral("do shell script ")
                      + appleScriptStringLiteral(QStringLiteral("open ") + shellDoubleQuoted(panePath)));
    });
}

void CustomBashScript::removeUserLoginItemWithName(const QString &name, ErrorCompletion completion)
{
    runTask(removeLoginItemText(name), false, reportingError(std::move(completion)));
}

void CustomBashScript::addUserLoginItemWithPath(const QString &path, ErrorCompletion completion)
{
    runTask(addLoginItemText(path), false, reportingError(std::move(completion)));
}

void CustomBashScript::revealInFinderPath(const QString &path, Completion completion)
{
    runTask(revealInFinderText(path), false, checkingAutomation(std::move(completion)));
}

void CustomBashScript::openLoginItemsInSystemPreferencesWithCompletion(Completion completion)
{
    runTask(loginItemsPaneText(), false, checkingAutomation(std::move(completion)));
}

void CustomBashScript::openPrefPaneInSystemPreferencesById(const QString &paneId, const QString &panePath,
                                                           const std::shared_ptr<AlertSheetHost> &window,
                                                           Completion completion)
{
    const bool settingsApp = isSettingsApp();
    auto defaults = platform::UserDefaults::standard();
    const auto runPane = [paneId, panePath, settingsApp, window, completion] {
        runTask(prefPaneText(paneId, panePath, settingsApp), false, [window, settingsApp, completion](const BashTaskExecutionResult &r) {
            if (completion)
                completion();
            const auto *error = r.firstError();
            if (!window || !error || error->code() != AutomationRefusedErrorCode)
                return;
            SheetAlert alert;
            alert.messageText = settingsApp
                ? textWithName(QStringLiteral("ErrorAlertTitle_UKSettings"),
                               QStringLiteral("%@ requires a permission to display the pane in System Settings"))
                : textWithName(QStringLiteral("ErrorAlertTitle"),
                               QStringLiteral("%@ requires a permission to display the pane in System Preferences"));
            alert.informativeText = settingsApp
                ? textWithName(QStringLiteral("ErrorAlertDescription_LKSettings"),
                               QStringLiteral("To allow %1$@ to show the pane in System Settings, you need to give %1$@ permission to interact with System Settings. For this, run System Settings, go to the Privacy & Security tab, then select Automation from the list and enable permission for %1$@."))
                : textWithName(QStringLiteral("ErrorAlertDescription"),
                               QStringLiteral("To allow %1$@ to show the pane in System Preferences, you need to give %1$@ permission to interact with System Preferences. For this, run System Preferences, go to the Security & Privacy tab, select the Privacy tab, then select Automation from the list and enable permission for %1$@."));
            alert.buttons = {text(QStringLiteral("ErrorAlertAcceptButtonTitle"), QStringLiteral("OK")),
                             text(QStringLiteral("ErrorAlertReadMoreButtonTitle"), QStringLiteral("Read More"))};
            window->showSheetAlert(alert, [](int button, bool) {
                if (button == 1 && TasksAppServices::instance().openAutomationGrantAccessGuide)
                    TasksAppServices::instance().openAutomationGrantAccessGuide();
            });
        });
    };
    if (!window || !defaults->boolean(ShowPrefPaneWarningKey, true)) {
        runPane();
        return;
    }
    SheetAlert alert;
    alert.messageText = settingsApp
        ? textWithName(QStringLiteral("WarningAlertTitle_UKSettings"),
                       QStringLiteral("%@ will try to show the Settings Pane in System Settings"))
        : textWithName(QStringLiteral("WarningAlertTitle"),
                       QStringLiteral("%@ will try to show the Preference Pane in System Preferences"));
    alert.informativeText = settingsApp
        ? textWithName(QStringLiteral("WarningAlertDescription_DKSettings"),
                       QStringLiteral("The System will ask permission to grant access. %@ will not be monitoring any data in the system. The permission is needed only to show the specified settings pane."))
        : textWithName(QStringLiteral("WarningAlertDescription"),
                       QStringLiteral("The System will ask permission to grant access. %@ will not be monitoring any data in the system. The permission is needed only to show the specified preference pane."));
    alert.suppressionTitle = text(QStringLiteral("WarningAlertSuppressionCheckboxTitle"),
                                  QStringLiteral("Do not show this message again"));
    alert.buttons = {text(QStringLiteral("WarningAlertAcceptButtonTitle"), QStringLiteral("OK")),
                     text(QStringLiteral("WarningAlertDeclineButtonTitle"), QStringLiteral("Cancel"))};
    alert.escapeButton = 1;
    window->showSheetAlert(alert, [defaults, runPane, completion](int button, bool suppressed) {
        if (button != 0) {
            if (completion)
                completion();
            return;
        }
        if (suppressed)
            defaults->set(ShowPrefPaneWarningKey, false);
        runPane();
    });
}

void CustomBashScript::preloadPreferencesLoginItemsWithCompletion(const Completion &completion)
{
    if (completion)
        completion();
}

} // namespace purgo
