#pragma once

#include "foundation/selfupdate/DelayedPerformer.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Updater.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

QT_BEGIN_NAMESPACE
class QAction;
class QObject;
QT_END_NAMESPACE

namespace purgo {

/// Owns the software-update framework's updater and answers it as its delegate: keeps the
/// post-update blocks back until the update flow is quiet, keeps the remind-later time
/// ("TQSparkleRemindLaterTimestamp") in step with the user's answers and lifts the update alert.
class SparkleManagerInternal final : public platform::UpdaterDelegate,
                                     public std::enable_shared_from_this<SparkleManagerInternal>
{
    struct Private {};

public:
    static inline const QString RemindLaterKey = QStringLiteral("TQSparkleRemindLaterTimestamp");
    static constexpr double InitialWaitingInterval = 10.0;
    static constexpr qint64 RaiseAlertDelayMs = 1000;

    struct Configuration
    {
        std::shared_ptr<platform::Updater> updater; ///< null: the shared updater
        platform::UserDefaultsPtr defaults;         ///< null: the standard suite
        platform::ClockPtr clock;                   ///< null: the default clock (for "now")
        /// Runs the delayed blocks and the alert raise; the main queue in the application.
        std::optional<platform::DispatchQueue> queue;
        /// Lifts the window with this object name above others; null: the application's windows.
        std::function<void(const QString &windowIdentifier)> raiseWindow;
    };

    /// Creates the manager and configures the framework (delegate, automatic checks, cycle reset).
    [[nodiscard]] static std::shared_ptr<SparkleManagerInternal> make(Configuration configuration);
    SparkleManagerInternal(Private, Configuration configuration);

    void registerCheckForUpdate(QAction *menuItem);
    void addPostUpdateWithBlock(std::function<void()> block) { m_delayedPerformer.addBlock(std::move(block)); }
    /// A background check; unless `ignoreRemindLaterDelay`, only when no remind-later time lies ahead.
    void checkForUpdatesInBackground(bool ignoreRemindLaterDelay);
    /// The user-initiated check, then the proxy block once if set.
    void proxyCheckFoUpdates(QObject *sender);

    std::function<void()> proxyCheckFoUpdatesBlock;

    /// The stored remind-later time; nothing when absent or not a date.
    [[nodiscard]] std::optional<QDateTime> remindLaterTime() const;

    [[nodiscard]] const std::shared_ptr<platform::Updater> &updater() const { return m_updater; }
    [[nodiscard]] DelayedPerformer &delayedPerformer() { return m_delayedPerformer; }

    // platform::UpdaterDelegate
    bool updaterDidReceive(platform::Updater &updater, platform::UpdaterEvent event,
                           const platform::UpdaterEventDetails &details) override;

private:
    void start();
    void waitFor(double seconds);
    void clearRemindLater();

    const std::shared_ptr<platform::Updater> m_updater;
    const platform::UserDefaultsPtr m_defaults;
    const platform::ClockPtr m_clock;
    const platform::DispatchQueue m_queue;
    const std::function<void(const QString &)> m_raiseWindow;
    DelayedPerformer m_delayedPerformer;
};

/// The application's entry to its own updates (main thread).
///
///     SparkleManager::shared().registerCheckForUpdate(checkForUpdatesAction);
///     SparkleManager::shared().checkForUpdatesInBackgroundWithIgnoreRemindLaterDelay(false);
class SparkleManager final
{
public:
    /// Created once, also when two threads ask at the same time.
    [[nodiscard]] static SparkleManager &shared();
    explicit SparkleManager(std::shared_ptr<SparkleManagerInternal> internalManager);

    void registerCheckForUpdate(QAction *menuItem) { m_internalManager->registerCheckForUpdate(menuItem); }
    /// Whether the updater reaches an update framework (see `platform::Updater::canCheckForUpdates`).
    [[nodiscard]] bool canCheckForUpdates() const { return m_internalManager->updater()->canCheckForUpdates(); }
    void addPostUpdateWithBlock(std::function<void()> block) { m_internalManager->addPostUpdateWithBlock(std::move(block)); }
    [[nodiscard]] std::function<void()> proxyCheckFoUpdatesBlock() const { return m_internalManager->proxyCheckFoUpdatesBlock; }
    void setProxyCheckFoUpdatesBlock(std::function<void()> block) { m_internalManager->proxyCheckFoUpdatesBlock = std::move(block); }
    /// A background check at once, whatever the remind-later time.
    void checkForUpdatesInBackground() { m_internalManager->updater()->checkForUpdatesInBackground(); }
    void checkForUpdatesInBackgroundWithIgnoreRemindLaterDelay(bool ignore)
    {
        m_internalManager->checkForUpdatesInBackground(ignore);
    }

    [[nodiscard]] const std::shared_ptr<SparkleManagerInternal> &internalManager() const { return m_internalManager; }

private:
    std::shared_ptr<SparkleManagerInternal> m_internalManager;
};

} // namespace purgo
