#pragma once

#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-install/UpdateInstaller.h"

#include "platform/StoreServices.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// How far a store download is: the fraction done and "Downloading", "Installing" or "Waiting".
struct ProgressState
{
    float percentComplete = 0.0F;
    QString phase;
};

/// The phase text of a status's active phase: 0 "Downloading", 1 "Installing", else "Waiting".
[[nodiscard]] QString storePhaseText(int phaseType);

/// Follows the one download of a purchase in the store's queue, reports its progress and then
/// its end through one of its handlers. The handlers may be set and cleared from any thread; they
/// are called on the store's threads. Only callbacks of the followed download that carry a status
/// count; every other callback is ignored.
class PurchaseDownloadObserver : public platform::StoreDownloadQueueObserver,
                                 public std::enable_shared_from_this<PurchaseDownloadObserver>
{
public:
    using CompletionHandler = std::function<void()>;
    using ErrorHandler = std::function<void(const UpdaterError &error)>;
    using ProgressHandler = std::function<void(const ProgressState &state)>;

    /// Takes the purchase to follow and the installed application's path.
    virtual void observe(const platform::StorePurchase &purchase, const QString &appPath);
    /// Cancels the followed download in the queue; nothing while the queue is empty.
    void stop();
    [[nodiscard]] bool isStopping() const;

    void setHandlers(CompletionHandler completion, ErrorHandler error, ProgressHandler progress);
    void clearHandlers();

    /// Reports progress.
    void downloadQueueChangedWithAddition(const platform::StoreDownload &download) override;

    /// How long `isStopping` stays set after the followed download left the queue.
    static constexpr qint64 ResetStoppingDelayMs = 2000;

protected:
    [[nodiscard]] bool isFollowed(const platform::StoreDownload &download) const;
    void reportProgress(const platform::StoreDownloadStatus &status);
    void reportProgress(const ProgressState &state);
    /// Cancels `download` in the queue when `stop` was asked for.
    void cancelIfStopping(const platform::StoreDownload &download);
    void resetStoppingLater();
    void callCompletion();
    void callError(const UpdaterError &error);

    mutable std::mutex m_lock; // the fields below and those of the subclasses
    std::optional<platform::StorePurchase> m_purchase;

private:
    CompletionHandler m_completionHandler;
    ErrorHandler m_errorHandler;
    ProgressHandler m_progress;
    bool m_isStopping = false;
};

/// The observer of systems before 26.1: the store downloads and installs; it only watches.
class LegacyPurchaseDownloadObserver final : public PurchaseDownloadObserver
{
public:
    void downloadQueueStatusChangedForDownload(const platform::StoreDownload &download) override;
    void downloadQueueChangedWithRemoval(const platform::StoreDownload &download) override;
};

/// The observer of systems from 26.1 on: while the store downloads it keeps hard links to the
/// downloaded package and receipt in a private folder of its own, and when the store fails after
/// the download was whole (its last status was in the installing phase) it installs that
/// package itself through the privileged installer, with the receipt when one was linked. A
/// failure while downloading, or a cancel, is reported as the legacy observer reports it.
class AppStoreDownloadObserverWithManualInstallation final : public PurchaseDownloadObserver
{
public:
    using InstallerMaker = std::function<UpdateInstallerPtr()>;

    /// `makeInstaller` makes the privileged installer (default: the wired one).
    explicit AppStoreDownloadObserverWithManualInstallation(InstallerMaker makeInstaller = {});
    ~AppStoreDownloadObserverWithManualInstallation() override;

    void observe(const platform::StorePurchase &purchase, const QString &appPath) override;
    void downloadQueueStatusChangedForDownload(const platform::StoreDownload &download) override;
    void downloadQueueChangedWithRemoval(const platform::StoreDownload &download) override;

    [[nodiscard]] std::optional<QString> hardLinkedPkgPath() const;
    [[nodiscard]] std::optional<QString> hardLinkedReceiptPath() const;

    /// The share of the progress bar the store's download fills; the installation fills the rest.
    static constexpr double ManualInstallationStart = 0.8;

private:
    void makeHardLinks();
    void removeHardLinks();
    void installManually(const QString &packagePath);

    const InstallerMaker m_makeInstaller;
    std::optional<QString> m_appPath;
    std::optional<QString> m_folder; // the private folder of the links
    std::optional<QString> m_hardLinkedPkgPath;
    std::optional<QString> m_hardLinkedReceiptPath;
    bool m_isManuallyInstalling = false;
    int m_lastPhaseType = -1;
    UpdateInstallerPtr m_installer;
};

/// What the performer asks of the system; empty members take the defaults stated.
struct AppStoreUpdatePerformerEnvironment
{
    /// The process id of the running store application, if any. Default: the process table
    /// (bundle identifier "com.apple.appstore", any case).
    std::function<std::optional<qint32>()> runningAppStore;
    /// Runs "tell application "App Store" to quit"; true when it succeeded. Default: the
    /// AppleScript stand-in.
    std::function<bool(const QString &source)> runAppleScript;
    /// Asks a process to end. Default: SIGTERM.
    std::function<void(qint32 pid)> terminate;
    /// Runs `task` after `delayMs` on a background queue. Default: a user-initiated queue.
    std::function<void(qint64 delayMs, std::function<void()> task)> after;
    /// Whether the system is at least the given version. Default: the system's version.
    std::function<bool(const QString &version)> isSystemAtLeast;
    /// How long the account look-up may take. Default: 30 s.
    qint64 accountWaitMs = 30000;
    /// Makes the download observer; `manualInstallation` from 26.1 on. Default: the two
    /// observers, the manual one with the wired privileged installer.
    std::function<std::shared_ptr<PurchaseDownloadObserver>(bool manualInstallation)> makeObserver;
};

/// Updates an application installed from the store by having the store download the user's own
/// purchase again: quits the store application, performs a free re-download purchase of the
/// item's store identifier and follows the download with a download observer. Used for store,
/// iOS and TestFlight updates.
///
/// One final event: a purchase answer or observer handler that arrives after `stop()` (or after
/// another final event) sends nothing.
class AppStoreUpdatePerformer final : public BaseUpdatePerformer,
                                      public std::enable_shared_from_this<AppStoreUpdatePerformer>
{
    struct Private
    {
    };

public:
    using Environment = AppStoreUpdatePerformerEnvironment;

    enum class PerformerState { none, inProgress, isStopping };

    [[nodiscard]] static std::shared_ptr<AppStoreUpdatePerformer> make(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                                       Environment environment = {});
    AppStoreUpdatePerformer(Private, UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger, Environment environment);

    void stop() override;
    [[nodiscard]] PerformerState state() const;

    /// The purchase of a free re-download of `trackId`, with the account when there is one.
    [[nodiscard]] static platform::StorePurchase makePurchase(quint64 trackId, const std::optional<platform::StoreAccount> &account);

    static inline const QString QuitAppStoreScript = QStringLiteral("tell application \"App Store\" to quit");
    static constexpr qint64 ForceQuitDelayMs = 1000;

protected:
    void start(const platform::BundlePtr &bundle) override;

private:
    void forceQuitAppStoreThenPurchase(qint32 pid);
    void startPurchase();
    void startObserving(const platform::StorePurchase &purchase);
    void stopObserving();
    [[nodiscard]] std::optional<platform::StoreAccount> primaryStoreAccount() const;
    /// Sends a final event unless one was sent (or the performer was stopped).
    void finish(const UpdatePerformerEvent &event);
    void progressed(double part);

    const Environment m_environment;
    mutable std::mutex m_lock; // the fields below
    PerformerState m_state = PerformerState::none;
    bool m_finished = false;
    std::shared_ptr<PurchaseDownloadObserver> m_observer;
    std::optional<QString> m_observerID;
};

} // namespace purgo
