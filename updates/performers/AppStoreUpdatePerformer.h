#pragma once

#include "updates/core/UpdatePerformer.h"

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

/// Follows the one download of a purchase in the store's queue while the store downloads and
/// installs it; reports progress, then the end through one of its handlers. The handlers may be
/// set and cleared from any thread; they are called on the store's threads.
class LegacyPurchaseDownloadObserver final : public platform::StoreDownloadQueueObserver,
                                             public std::enable_shared_from_this<LegacyPurchaseDownloadObserver>
{
public:
    using CompletionHandler = std::function<void()>;
    using ErrorHandler = std::function<void(const UpdaterError &error)>;
    using ProgressHandler = std::function<void(const ProgressState &state)>;

    void observe(const platform::StorePurchase &purchase, const QString &appPath);
    /// Cancels the followed download in the queue; nothing while the queue is empty.
    void stop();
    [[nodiscard]] bool isStopping() const;

    void setHandlers(CompletionHandler completion, ErrorHandler error, ProgressHandler progress);
    void clearHandlers();

    void downloadQueueStatusChangedForDownload(const platform::StoreDownload &download) override;
    void downloadQueueChangedWithAddition(const platform::StoreDownload &download) override;
    void downloadQueueChangedWithRemoval(const platform::StoreDownload &download) override;

    /// How long `isStopping` stays set after the followed download left the queue.
    static constexpr qint64 ResetStoppingDelayMs = 2000;

private:
    [[nodiscard]] bool isFollowed(const platform::StoreDownload &download) const;
    void reportProgress(const platform::StoreDownloadStatus &status);
    void resetStoppingLater();

    mutable std::mutex m_lock;
    std::optional<platform::StorePurchase> m_purchase;
    CompletionHandler m_completionHandler;
    ErrorHandler m_errorHandler;
    ProgressHandler m_progress;
    bool m_isStopping = false;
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
    std::shared_ptr<LegacyPurchaseDownloadObserver> m_observer;
    std::optional<QString> m_observerID;
};

} // namespace purgo
