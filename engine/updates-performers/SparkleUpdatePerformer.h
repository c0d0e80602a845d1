#pragma once

#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-performers/AppcastUpdater.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace purgo {

class SparkleUpdatePerformer;

/// How far an appcast update is, as a phase and a percentage.
struct SparkleInstallProgress
{
    QString phase;
    double percent = 0.0;
};

/// The user driver and delegate of one appcast update: answers every question without showing
/// anything, narrows the feed to what discovery validated (the item's feed resolver) and turns
/// the updater's notices into the performer's events. After `stop` it has no performer any more.
class SparkleListener final : public AppcastUserDriver, public AppcastUpdaterDelegate
{
public:
    SparkleListener(std::weak_ptr<SparkleUpdatePerformer> listener, SparkleSUFeedURLResolverPtr feedURLResolver);

    /// Clears the stop of an earlier cycle.
    void resetStopped();
    /// Sends `failed` `cancelled` (once) and cancels a running check and download.
    void stop();

    void showUpdatePermissionRequest(std::function<void(bool automaticChecks, bool sendSystemProfile)> reply) override;
    void showUserInitiatedUpdateCheck(Action cancellation) override;
    void showUpdateFound(const AppcastItem &item, int state, ChoiceReply reply) override;
    void showUpdateReleaseNotes() override;
    void showUpdateReleaseNotesFailedToDownload(const platform::Error &error) override;
    void showUpdateNotFound(const platform::Error &error, Action acknowledgement) override;
    void showUpdaterError(const platform::Error &error, Action acknowledgement) override;
    void showDownloadInitiated(Action cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(quint64 length) override;
    void showDownloadDidReceiveData(quint64 length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(ChoiceReply reply) override;
    void showInstallingUpdateWithApplicationTerminated() override;
    void showUpdateInstalledAndRelaunched(bool relaunched, Action acknowledgement) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

    [[nodiscard]] std::optional<QString> feedURLString() override;
    [[nodiscard]] VersionComparator versionComparator() override;
    /// The resolver's comparator; without one the common version comparison.
    [[nodiscard]] int compareVersion(const QString &a, const QString &b) const;
    [[nodiscard]] std::optional<AppcastItem> bestValidUpdate(const QList<AppcastItem> &items) override;
    [[nodiscard]] QSet<QString> allowedChannels() override;

    /// The choice value that installs.
    static constexpr int InstallChoice = 1;

private:
    void notify(const UpdatePerformerEvent &event);
    void reportProgress();
    void log(UpdateLogStatus::Kind kind);

    const SparkleSUFeedURLResolverPtr m_feedURLResolver;
    std::atomic<quint64> m_contentLength{0};
    std::atomic<quint64> m_downloadedContentLength{0};
    std::atomic<double> m_installingProgress{0.0};

    mutable std::mutex m_lock; // the fields below
    std::weak_ptr<SparkleUpdatePerformer> m_listener;
    QString m_version;
    Action m_updateCheckCancellation;
    Action m_downloadingCancellation;
    bool m_isStopped = false;
};

/// Updates an application of the appcast source from inside the program through an appcast
/// updater made for the application's bundle, with a `SparkleListener` as its user driver and
/// delegate. One final event: a notice that arrives after `stop` (or after another final event)
/// sends nothing.
class SparkleUpdatePerformer final : public BaseUpdatePerformer,
                                     public std::enable_shared_from_this<SparkleUpdatePerformer>
{
    struct Private
    {
    };

public:
    [[nodiscard]] static std::shared_ptr<SparkleUpdatePerformer> make(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                                      AppcastUpdaterFactory factory);
    SparkleUpdatePerformer(Private, UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger, AppcastUpdaterFactory factory);

    void stop() override;
    void report(const UpdatePerformerEvent &event) override;

    /// "<display name>/<current version or ?> Sparkle/<embedded framework version or 2.2.2>", in
    /// ASCII (other characters lossily).
    [[nodiscard]] static QString userAgent(const platform::Bundle &bundle, const UpdaterItem &item);

    [[nodiscard]] std::shared_ptr<SparkleListener> sparkleListener();
    [[nodiscard]] AppcastUpdaterPtr updater() const;

protected:
    void start(const platform::BundlePtr &bundle) override;

private:
    const AppcastUpdaterFactory m_factory;
    mutable std::mutex m_lock; // the two fields below
    AppcastUpdaterPtr m_updater;
    std::shared_ptr<SparkleListener> m_sparkleListener;
    std::atomic_bool m_finalReported{false};
};

} // namespace purgo
