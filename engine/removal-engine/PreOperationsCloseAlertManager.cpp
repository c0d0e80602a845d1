#include "engine/removal-engine/PreOperationsCloseAlertManager.h"

#include "engine/texts/RemoveProcessAlertsLocalizable.h"
#include "engine/files/BundleDepFileItem.h"
#include "platform/SystemRoot.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QUuid>

#include <algorithm>
#include <mutex>

namespace purgo {

namespace {

struct CloseAlertFactories
{
    std::mutex lock;
    std::function<std::shared_ptr<PreremovalCloseAlertAccessory>()> accessory;
    std::function<std::shared_ptr<BrowserExtensionsRemoveAlert>()> browserAlert;
};

CloseAlertFactories &closeAlertFactories()
{
    static CloseAlertFactories factories;
    return factories;
}

/// The target's name when the running application gives none: its last component without
/// the extension.
QString nameFromTargetPath(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

/// True when the running application belongs to the target: the same bundle identifier for an
/// application started from a translocated copy; otherwise its bundle is the target or lies
/// inside it.
bool runningApplicationMatches(const RunningApplicationInfo &app, const QString &target,
                               const std::shared_ptr<BundleDepFileItem> &record)
{
    if (!app.bundlePath)
        return false;
    const QString &bundlePath = *app.bundlePath;
    if (bundlePath.contains(QLatin1String("/AppTranslocation/")) && record && !record->getBundleID().isEmpty()
        && app.bundleIdentifier)
        return record->getBundleID() == *app.bundleIdentifier;
    return platform::SystemRoot::isInside(bundlePath, target);
}

QString closeAlertTitle(OperationType type, qint64 count)
{
    switch (type) {
    case OperationType::remove: return RemoveProcessAlertsLocalizable::closeToRemoveAlertTitleForCountOfApps(count);
    case OperationType::update: return RemoveProcessAlertsLocalizable::closeToUpdateAlertTitleForCountOfApps(count);
    }
    return {};
}

/// The text beneath the list; translations may use whether there are several applications and
/// whether Terminate is offered (on a repeated check).
QString closeAlertBody(OperationType type, qint64 count, bool isRepeatedCheck)
{
    switch (type) {
    case OperationType::remove:
        return RemoveProcessAlertsLocalizable::closeToRemoveAlertBodyForCountOfApps(count, isRepeatedCheck);
    case OperationType::update:
        return RemoveProcessAlertsLocalizable::closeToUpdateAlertBodyForCountOfApps(count, isRepeatedCheck);
    }
    return {};
}

AppNameWithIcon entryFor(const RunningApplicationInfo &app, const QString &fallbackName)
{
    AppNameWithIcon entry;
    entry.name = app.localizedName && !app.localizedName->isEmpty() ? *app.localizedName : fallbackName;
    entry.iconPath = app.iconPath;
    entry.path = app.bundlePath;
    entry.bundleId = app.bundleIdentifier;
    return entry;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QStringList VerifiedKillScript::processPIDs() const
{
    QStringList pids;
    for (const Process &process : m_processes)
        pids.append(QString::number(process.pid));
    return pids;
}

QStringList VerifiedKillScript::verifiedProcessPIDs() const
{
    QHash<qint32, RunningApplicationInfo> now;
    for (const RunningApplicationInfo &app : RemovalServices::workspace()->runningApplications())
        now.insert(app.pid, app);
    QStringList pids;
    for (const Process &process : m_processes) {
        const auto it = now.constFind(process.pid);
        // Only a process known by its start time can be told from a later one with its id.
        if (it == now.constEnd() || !process.startTime || it->startTime != process.startTime
            || it->executablePath != process.executablePath)
            continue;
        pids.append(QString::number(process.pid));
    }
    return pids;
}

QString VerifiedKillScript::buildScript() const
{
    return PkillBashScript::initWithPIDs(verifiedProcessPIDs())->buildScript();
}

// ---------------------------------------------------------------------------------------------

PreOperationsCloseAlertManager::PreOperationsCloseAlertManager(OperationType operationType)
    : m_operationType(operationType)
{
}

const QSet<QString> &PreOperationsCloseAlertManager::silentTerminateLaunchAgentsBundleIDS()
{
    static const QSet<QString> ids = {QStringLiteral("com.quillory.Purgo-Pro-Helper")};
    return ids;
}

void PreOperationsCloseAlertManager::setAccessoryFactory(std::function<std::shared_ptr<PreremovalCloseAlertAccessory>()> factory)
{
    std::lock_guard guard(closeAlertFactories().lock);
    closeAlertFactories().accessory = std::move(factory);
}

bool PreOperationsCloseAlertManager::hasAccessoryFactory()
{
    std::lock_guard guard(closeAlertFactories().lock);
    return bool(closeAlertFactories().accessory);
}

void PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory(
    std::function<std::shared_ptr<BrowserExtensionsRemoveAlert>()> factory)
{
    std::lock_guard guard(closeAlertFactories().lock);
    closeAlertFactories().browserAlert = std::move(factory);
}

bool PreOperationsCloseAlertManager::hasBrowserExtensionsAlertFactory()
{
    std::lock_guard guard(closeAlertFactories().lock);
    return bool(closeAlertFactories().browserAlert);
}

void PreOperationsCloseAlertManager::addApplicationToRemove(const std::shared_ptr<BundleDepFileItem> &bundle)
{
    if (!bundle || bundle->getPath().isEmpty())
        return;
    m_applicationsToRemove.insert(bundle->getPath(), bundle);
}

void PreOperationsCloseAlertManager::addPath(const QString &path)
{
    if (!path.isEmpty())
        m_otherPaths.insert(path);
}

void PreOperationsCloseAlertManager::addInfoAboutExtension(const BrowserPluginExtItemInterfacePtr &extension)
{
    if (!extension)
        return;
    m_affectedBrowsers.insert(extension->associatedBrowserName());
    if (!m_extensionsToRemove.contains(extension))
        m_extensionsToRemove.append(extension);
}

QList<PreOperationsCloseAlertManager::Match>
PreOperationsCloseAlertManager::matchingApplications(const QList<RunningApplicationInfo> &running,
                                                     bool recordsForOtherPaths) const
{
    QList<Match> matches;
    const auto matchTarget = [&](const QString &target, const std::shared_ptr<BundleDepFileItem> &record) {
        for (const RunningApplicationInfo &app : running) {
            if (runningApplicationMatches(app, target, record))
                matches.append({entryFor(app, nameFromTargetPath(target)), app});
        }
    };
    for (auto it = m_applicationsToRemove.constBegin(); it != m_applicationsToRemove.constEnd(); ++it)
        matchTarget(it.key(), it.value());
    for (const QString &path : m_otherPaths)
        matchTarget(path, recordsForOtherPaths ? m_applicationsToRemove.value(path) : nullptr);
    for (const QString &browser : m_affectedBrowsers) {
        for (const RunningApplicationInfo &app : running) {
            if (app.localizedName && *app.localizedName == browser)
                matches.append({entryFor(app, browser), app});
        }
    }
    return matches;
}

QList<AppNameWithIcon> PreOperationsCloseAlertManager::findRunningApplications() const
{
    // One row per running bundle: a later entry for the same path replaces an earlier one.
    QHash<QString, AppNameWithIcon> byKey;
    for (const Match &match : matchingApplications(RemovalServices::workspace()->runningApplications(), false)) {
        const QString key = match.entry.path ? *match.entry.path : QUuid::createUuid().toString(QUuid::WithoutBraces);
        byKey.insert(key, match.entry);
    }
    QList<AppNameWithIcon> apps = byKey.values();
    std::stable_sort(apps.begin(), apps.end(),
                     [](const AppNameWithIcon &a, const AppNameWithIcon &b) { return a.name < b.name; });
    return apps;
}

std::shared_ptr<VerifiedKillScript> PreOperationsCloseAlertManager::makeKillScript() const
{
    const QSet<QString> silent(m_launchAgentsToTerminate.begin(), m_launchAgentsToTerminate.end());
    QList<VerifiedKillScript::Process> processes;
    QSet<qint32> seen;
    for (const Match &match : matchingApplications(RemovalServices::workspace()->runningApplications(), true)) {
        if (match.process.bundleIdentifier && silent.contains(*match.process.bundleIdentifier))
            continue; // stopped as a launchd job, never by its id
        if (seen.contains(match.process.pid))
            continue;
        seen.insert(match.process.pid);
        processes.append({match.process.pid, match.process.executablePath, match.process.startTime});
    }
    if (processes.isEmpty())
        return nullptr;
    return std::make_shared<VerifiedKillScript>(processes);
}

void PreOperationsCloseAlertManager::showAlertIfNeeded(const std::shared_ptr<AlertSheetHost> &window, bool isRepeatedCheck,
                                                       std::function<void(PreremovalCloseAlertResponse)> completion)
{
    const auto answer = [completion](PreremovalCloseAlertResponse response) {
        if (completion)
            completion(response);
    };
    if (!window) {
        answer(PreremovalCloseAlertResponse::nothingToClose);
        return;
    }
    if (m_applicationsToRemove.isEmpty() && m_otherPaths.isEmpty() && !isRepeatedCheck) {
        // Only browser extensions: their own warning comes first.
        std::function<std::shared_ptr<BrowserExtensionsRemoveAlert>()> factory;
        {
            std::lock_guard guard(closeAlertFactories().lock);
            factory = closeAlertFactories().browserAlert;
        }
        const std::shared_ptr<BrowserExtensionsRemoveAlert> alert = factory ? factory() : nullptr;
        if (!alert) {
            answer(PreremovalCloseAlertResponse::nothingToClose);
            return;
        }
        for (const BrowserPluginExtItemInterfacePtr &extension : m_extensionsToRemove)
            alert->addInfoAboutExtensionItem(extension);
        alert->showAlertWithSheetWindow(window, [alert, answer](int code) {
            switch (code) {
            case 0: answer(PreremovalCloseAlertResponse::nothingToClose); break;
            case 3: answer(PreremovalCloseAlertResponse::checkAgain); break;
            default: answer(PreremovalCloseAlertResponse::cancel); break;
            }
        });
        return;
    }

    QList<AppNameWithIcon> apps = findRunningApplications();
    if (apps.isEmpty()) {
        answer(PreremovalCloseAlertResponse::nothingToClose);
        return;
    }
    m_launchAgentsToTerminate.clear();
    m_launchAgentApplications.clear();
    QList<AppNameWithIcon> shown;
    for (const AppNameWithIcon &app : apps) {
        if (app.bundleId && silentTerminateLaunchAgentsBundleIDS().contains(*app.bundleId)) {
            m_launchAgentsToTerminate.append(*app.bundleId);
            m_launchAgentApplications.append(app);
        } else {
            shown.append(app);
        }
    }
    if (shown.isEmpty()) {
        answer(PreremovalCloseAlertResponse::terminate);
        return;
    }
    showAlert(window, shown, isRepeatedCheck, std::move(completion));
}

void PreOperationsCloseAlertManager::showAlert(const std::shared_ptr<AlertSheetHost> &window,
                                               const QList<AppNameWithIcon> &apps, bool isRepeatedCheck,
                                               std::function<void(PreremovalCloseAlertResponse)> completion)
{
    const qint64 count = apps.size();
    SheetAlert alert;
    alert.messageText = closeAlertTitle(m_operationType, count);
    alert.informativeText = QString(""); // the text goes beneath the list
    alert.buttons = {RemoveProcessAlertsLocalizable::continueButtonText(), RemoveProcessAlertsLocalizable::cancelButtonText()};
    if (isRepeatedCheck)
        alert.buttons.append(RemoveProcessAlertsLocalizable::terminateButtonText());
    alert.escapeButton = 1;

    std::function<std::shared_ptr<PreremovalCloseAlertAccessory>()> factory;
    {
        std::lock_guard guard(closeAlertFactories().lock);
        factory = closeAlertFactories().accessory;
    }
    m_accessoryVC = factory ? factory() : nullptr;
    if (m_accessoryVC) {
        m_accessoryVC->configure(apps, closeAlertBody(m_operationType, count, isRepeatedCheck));
        alert.accessory = m_accessoryVC;
    }
    window->showSheetAlert(alert, [weakSelf = weak_from_this(), completion = std::move(completion)](int button, bool) {
        if (const auto self = weakSelf.lock())
            self->m_accessoryVC.reset();
        PreremovalCloseAlertResponse response = PreremovalCloseAlertResponse::cancel;
        switch (button) {
        case 0: response = PreremovalCloseAlertResponse::checkAgain; break;
        case 1: response = PreremovalCloseAlertResponse::cancel; break;
        case 2: response = PreremovalCloseAlertResponse::terminate; break;
        default:
            // A sheet that ended without a button (its window closed) kills nothing.
            response = PreremovalCloseAlertResponse::cancel;
            break;
        }
        if (completion)
            completion(response);
    });
}

} // namespace purgo
