#pragma once

#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace purgo::platform {

class Updater;

/// What the software-update framework tells its delegate, and what it asks.
enum class UpdaterEvent {
    MayCheckForUpdates,                 ///< question: may it check now? (answer: true = yes)
    DidFinishLoadingAppcast,
    DidFindValidUpdate,
    ShouldShowUpdateAlertForScheduledUpdate, ///< question: show the alert? (answer: true = yes)
    UserDidDismissUpdateAlert,          ///< details.permanently tells whether for good
    WillDownloadUpdate,
    DidDownloadUpdate,
    WillExtractUpdate,
    DidExtractUpdate,
    WillInstallUpdate,
    WillShowModalAlert,
    DidShowModalAlert,
    FailedToDownloadUpdate,
    UserDidCancelDownload,
    DidNotFindUpdate,
    DidAbortWithError,                  ///< details.error
    UserDidSkipThisVersion,
    DidCancelInstallUpdateOnQuit,
    WillRelaunchApplication,
    DidRelaunchApplication,
};

struct UpdaterEventDetails
{
    bool permanently = false;
    std::optional<Error> error;
};

/// The updater's delegate. Called on the thread the framework chooses (the main thread here).
class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;
    /// Handles one event; for the two questions the answer is the return value, for every other
    /// event it is ignored.
    virtual bool updaterDidReceive(Updater &updater, UpdaterEvent event, const UpdaterEventDetails &details) = 0;
};

/// The software-update framework of the running application, as the self-update wrapper uses it.
///
/// This system has no such framework: `shared()` is an updater that checks nothing and installs
/// nothing (its checks are logged and end without events). The feed, the download and the
/// installation are the framework's own business and are not provided here. Tests use
/// `FakeUpdater` and emit the framework's events by script.
class Updater
{
public:
    virtual ~Updater() = default;

    /// The updater of the application's own bundle.
    [[nodiscard]] static std::shared_ptr<Updater> shared();
    /// Replaces the shared updater (tests); null restores the built-in one.
    static void setShared(std::shared_ptr<Updater> updater);

    /// The delegate is held weakly.
    virtual void setDelegate(std::weak_ptr<UpdaterDelegate> delegate) = 0;
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    [[nodiscard]] virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void resetUpdateCycle() = 0;
    /// The last time the framework checked, if ever.
    [[nodiscard]] virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    /// Seconds between scheduled checks (the framework's own setting).
    [[nodiscard]] virtual double updateCheckInterval() const = 0;
    /// A check without user interface unless an update is found.
    virtual void checkForUpdatesInBackground() = 0;
    /// The user-initiated check; `sender` is the menu item or control that asked.
    virtual void checkForUpdates(QObject *sender) = 0;
    /// Whether checks reach an update framework at all (the stand-in without one answers no:
    /// the caller then tells the user that checking is not available).
    [[nodiscard]] virtual bool canCheckForUpdates() const { return true; }
    /// The object name of the framework's update-alert window.
    [[nodiscard]] virtual QString updateAlertWindowIdentifier() const = 0;
};

/// An updater for tests: records what is asked of it and emits the framework's events on demand.
class FakeUpdater final : public Updater
{
public:
    void setDelegate(std::weak_ptr<UpdaterDelegate> delegate) override;
    void setAutomaticallyChecksForUpdates(bool checks) override;
    [[nodiscard]] bool automaticallyChecksForUpdates() const override;
    void resetUpdateCycle() override;
    [[nodiscard]] std::optional<QDateTime> lastUpdateCheckDate() const override;
    [[nodiscard]] double updateCheckInterval() const override;
    void checkForUpdatesInBackground() override;
    void checkForUpdates(QObject *sender) override;
    [[nodiscard]] QString updateAlertWindowIdentifier() const override;

    void setLastUpdateCheckDate(std::optional<QDateTime> date);
    void setUpdateCheckInterval(double seconds);

    /// Tells the delegate; returns its answer (false without a delegate).
    bool emitEvent(UpdaterEvent event, const UpdaterEventDetails &details = {});
    /// Emits the events in order and returns the answers.
    QList<bool> runScript(const QList<UpdaterEvent> &events);

    [[nodiscard]] int backgroundChecks() const;
    [[nodiscard]] QList<QObject *> userChecks() const;
    [[nodiscard]] int updateCycleResets() const;
    [[nodiscard]] bool hasDelegate() const;

    static inline const QString AlertWindowIdentifier = QStringLiteral("SUUpdateAlert");

private:
    mutable std::mutex m_lock;
    std::weak_ptr<UpdaterDelegate> m_delegate;
    bool m_automatic = false;
    std::optional<QDateTime> m_lastCheck;
    double m_interval = 86400.0;
    int m_backgroundChecks = 0;
    QList<QObject *> m_userChecks;
    int m_resets = 0;
};

} // namespace purgo::platform
