#pragma once

#include "platform/DistributedNotificationCenter.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo {

/// The hand-shake by which a program of the family that starts another asks it to start
/// scanning once it is ready, over distributed notifications; each side listens for at most
/// 5.0 seconds. The main program is launched-side type 2 with an empty start action.
///
///     auto &manager = StartScanningInLaunchedAppManager::shared();
///     manager.setStartScaningBlock([] {});
///     manager.appWithTypeDidFinishLaunching(2);
///
/// Main thread only.
class StartScanningInLaunchedAppManager final
{
public:
    static inline const QString didFinishLaunchingName = QStringLiteral("com.quillory.LaunchedAppDidFinishLaunching");
    static inline const QString askToStartScanningName = QStringLiteral("com.quillory.LaunchedAppAskToStartScanning");
    static constexpr qint64 listeningTimeMs = 5000;

    [[nodiscard]] static StartScanningInLaunchedAppManager &shared();
    /// A manager over another center (tests).
    explicit StartScanningInLaunchedAppManager(platform::DistributedNotificationCenter &center);
    StartScanningInLaunchedAppManager(const StartScanningInLaunchedAppManager &) = delete;
    StartScanningInLaunchedAppManager &operator=(const StartScanningInLaunchedAppManager &) = delete;

    /// The identifier of a launching-program type (1 to 4); nothing for any other type.
    [[nodiscard]] static std::optional<QString> startScanningIdentifierWithType(qint32 type);

    void setStartScaningBlock(std::function<void()> block) { m_startScaningBlock = std::move(block); }
    [[nodiscard]] qint32 launchedAppType() const { return m_launchedAppType; }

    /// Launched side: listens 5.0 s for a start request for its identifier, then announces itself.
    void appWithTypeDidFinishLaunching(qint32 type);
    /// Launcher side: listens 5.0 s for the announcement of `type` and answers it with a start
    /// request.
    void prepareToAppLaunchingWithType(qint32 type);

private:
    void startScanningNotificationHandler();
    void launchedAppDidFinishLaunchingEvent(const QString &object);

    platform::DistributedNotificationCenter &m_center;
    qint32 m_launchedAppType = 0;
    std::function<void()> m_startScaningBlock;
    platform::ObserverToken m_startObserver;
    platform::ObserverToken m_launchObserver;
    quint64 m_startGeneration = 0;
    quint64 m_launchGeneration = 0;
};

} // namespace purgo
