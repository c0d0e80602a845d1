#pragma once

#include "engine/updates-core/AppcastItemRules.h"

#include "platform/Bundle.h"
#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One release of an appcast: the compared version text, the version shown to people and the
/// item as a property dictionary (element names as keys; "enclosure" a dictionary of its
/// attributes). The empty item stands for "no valid update".
struct AppcastItem
{
    QString versionString;
    QString displayVersionString;
    QVariantMap propertiesDictionary;
    bool isEmpty = false;
    /// What the item says about where it may be installed (channel, system limits, informational).
    AppcastItemRules::ItemFacts facts = {};

    [[nodiscard]] static AppcastItem empty() { return AppcastItem{{}, {}, {}, true}; }
};

/// The questions and notices of an appcast update cycle that a person would otherwise see.
/// Called on the updater's own threads.
class AppcastUserDriver
{
public:
    using Action = std::function<void()>;
    /// 1 installs; 0 skips.
    using ChoiceReply = std::function<void(int choice)>;

    virtual ~AppcastUserDriver() = default;
    virtual void showUpdatePermissionRequest(std::function<void(bool automaticChecks, bool sendSystemProfile)> reply) = 0;
    virtual void showUserInitiatedUpdateCheck(Action cancellation) = 0;
    virtual void showUpdateFound(const AppcastItem &item, int state, ChoiceReply reply) = 0;
    virtual void showUpdateReleaseNotes() = 0;
    virtual void showUpdateReleaseNotesFailedToDownload(const platform::Error &error) = 0;
    virtual void showUpdateNotFound(const platform::Error &error, Action acknowledgement) = 0;
    virtual void showUpdaterError(const platform::Error &error, Action acknowledgement) = 0;
    virtual void showDownloadInitiated(Action cancellation) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(quint64 length) = 0;
    virtual void showDownloadDidReceiveData(quint64 length) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double progress) = 0;
    virtual void showReadyToInstallAndRelaunch(ChoiceReply reply) = 0;
    virtual void showInstallingUpdateWithApplicationTerminated() = 0;
    virtual void showUpdateInstalledAndRelaunched(bool relaunched, Action acknowledgement) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void dismissUpdateInstallation() = 0;
};

/// What an appcast updater asks of the program about the feed and its items.
class AppcastUpdaterDelegate
{
public:
    /// Orders version `a` against `b`: 1 when `a` is the later one, 0 the same, -1 earlier.
    using VersionComparator = std::function<int(const QString &a, const QString &b)>;

    virtual ~AppcastUpdaterDelegate() = default;
    /// The feed address; nothing: the updater's own default ("SUFeedURL").
    [[nodiscard]] virtual std::optional<QString> feedURLString() = 0;
    /// The comparator to use; empty: the updater's own comparison.
    [[nodiscard]] virtual VersionComparator versionComparator() = 0;
    /// The item to install (possibly the empty item); nothing: the updater chooses.
    [[nodiscard]] virtual std::optional<AppcastItem> bestValidUpdate(const QList<AppcastItem> &items) = 0;
    [[nodiscard]] virtual QSet<QString> allowedChannels() = 0;
};

/// An updater of one other application's appcast: created for a host and an application bundle
/// with a user driver and a delegate, started, then asked to check, which runs one whole update
/// cycle (feed, choice, download, checks, unpacking, installation) and reports through the two.
class AppcastUpdater
{
public:
    virtual ~AppcastUpdater() = default;
    virtual void setUserAgent(const QString &userAgent) = 0;
    [[nodiscard]] virtual platform::Result<void> start() = 0;
    virtual void checkForUpdates() = 0;
};
using AppcastUpdaterPtr = std::shared_ptr<AppcastUpdater>;

/// Makes an updater, or nothing when it cannot be made.
using AppcastUpdaterFactory = std::function<AppcastUpdaterPtr(
    const platform::BundlePtr &hostBundle, const platform::BundlePtr &applicationBundle,
    std::shared_ptr<AppcastUserDriver> userDriver, std::shared_ptr<AppcastUpdaterDelegate> delegate)>;

} // namespace purgo
