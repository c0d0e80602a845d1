/*
 * The launcher and the launched program each run one half of this exchange, paired by the type's
 * identifier, which travels as the notification object. The launcher arms m_launchObserver in
 * prepareToAppLaunchingWithType; the launched program arms m_startObserver and posts its
 * announcement in appWithTypeDidFinishLaunching. That announcement makes the launcher post the
 * start request for the same identifier, and the request runs m_startScaningBlock. The launcher
 * must be listening before the other program announces itself, and the block must be set before
 * the request arrives.
 */
#include "engine/shell-core/StartScanningInLaunchedAppManager.h"

#include "platform/Dispatch.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartScanning, "purgo.shell.startscanning")

namespace purgo {

StartScanningInLaunchedAppManager &StartScanningInLaunchedAppManager::shared()
{
    static StartScanningInLaunchedAppManager manager(platform::DistributedNotificationCenter::defaultCenter());
    return manager;
}

StartScanningInLaunchedAppManager::StartScanningInLaunchedAppManager(platform::DistributedNotificationCenter &center)
    : m_center(center)
{
}

std::optional<QString> StartScanningInLaunchedAppManager::startScanningIdentifierWithType(qint32 type)
{
    switch (type) {
    case 1:
        return QStringLiteral("com.quillory.SweepwellIdentifierToStartScanning");
    case 2:
        return QStringLiteral("com.quillory.TidewellIdentifierToStartScanning");
    case 3:
        return QStringLiteral("com.quillory.GuardwellIdentifierToStartScanning");
    case 4:
        return QStringLiteral("com.quillory.ShelfwellIdentifierToStartScanning");
    default:
        return std::nullopt;
    }
}

void StartScanningInLaunchedAppManager::appWithTypeDidFinishLaunching(qint32 type)
{
    m_launchedAppType = type;
    const std::optional<QString> identifier = startScanningIdentifierWithType(type);
    if (!identifier)
        return;
    // Listening starts before the announcement is posted below, because the launcher may answer at
    // once and a request that finds no observer would be lost.
    auto observer = m_center.addObserver(
        askToStartScanningName, [this](const QString &, const QString &, const QVariantMap &, const platform::NotificationSender &) { startScanningNotificationHandler(); },
        *identifier);
    if (observer)
        m_startObserver = std::move(*observer);
    else
        qCInfo(lcStartScanning) << "cannot listen for a start request:" << observer.error().message();
    // Each listening period takes a new generation, so a timer left from an earlier call cannot
    // end a later one. With calls at 0 s and 3 s, the first timer fires at 5 s holding 1 while the
    // counter is 2 and does nothing; the second resets the observer at 8 s.
    const quint64 generation = ++m_startGeneration;
    platform::DispatchQueue::main().asyncAfter(listeningTimeMs, [this, generation] {
        if (generation == m_startGeneration)
            m_startObserver.reset();
    });
    if (auto posted = m_center.post(didFinishLaunchingName, *identifier); !posted)
        qCInfo(lcStartScanning) << "cannot announce the launch:" << posted.error().message();
}

void StartScanningInLaunchedAppManager::startScanningNotificationHandler()
{
    if (!m_startObserver.isActive())
        return;
    // The reset comes before the block, so a further request finds the observer inactive and one
    // listening period starts at most one scan.
    m_startObserver.reset();
    if (m_startScaningBlock)
        m_startScaningBlock();
}

void StartScanningInLaunchedAppManager::prepareToAppLaunchingWithType(qint32 type)
{
    const std::optional<QString> identifier = startScanningIdentifierWithType(type);
    if (!identifier)
        return;
    auto observer = m_center.addObserver(
        didFinishLaunchingName,
        [this](const QString &, const QString &object, const QVariantMap &, const platform::NotificationSender &) {
            launchedAppDidFinishLaunchingEvent(object);
        },
        *identifier);
    if (!observer)
        return;
    m_launchObserver = std::move(*observer);
    const quint64 generation = ++m_launchGeneration;
    platform::DispatchQueue::main().asyncAfter(listeningTimeMs, [this, generation] {
        if (generation == m_launchGeneration)
            m_launchObserver.reset();
    });
}

void StartScanningInLaunchedAppManager::launchedAppDidFinishLaunchingEvent(const QString &object)
{
    if (!m_launchObserver.isActive())
        return;
    m_launchObserver.reset();
    (void)m_center.post(askToStartScanningName, object);
}

} // namespace purgo
