#pragma once

#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/updates-core/UpdaterItem.h"

#include "foundation/base/WeakDelegates.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The digest that a downloaded update file must have. `expected` holds the digest's bytes; it is
/// empty when the feed's text could not be decoded, which no file matches, so that such a file
/// is refused rather than installed unchecked.
struct DownloadDigest
{
    QString algorithm; ///< "sha512" or "sha256"
    QByteArray expected;
    friend bool operator==(const DownloadDigest &, const DownloadDigest &) = default;
};

/// The values a reader found for an update, in the order the readers give them.
struct ApplicationUpdateValues
{
    QString path;     ///< the installed application bundle
    QString bundleID; ///< its bundle identifier
    UpdaterItemType type = UpdaterItemType::custom;
    QString currentVersion;
    QString currentBuild;
    QString updateVersion;
    std::optional<QString> updateBuild;
    bool useBuildNumberInUI = false;
    quint64 updateSize = 0; ///< bytes
    std::optional<QDateTime> updateDate;
    std::optional<QString> updateDateString; ///< the date as the source wrote it
    std::optional<QString> description;      ///< release notes
    quint64 trackId = 0;                     ///< App Store identifier
    std::optional<QUrl> trackViewUrl;        ///< App Store page
    SparkleSUFeedURLResolverPtr sparklerSUFeedURLResolver;
    std::optional<QUrl> updateDownloadURL; ///< the update file, for the download installer
    bool canBeUpdated = false;             ///< the program can install it itself
    std::optional<DownloadDigest> downloadDigest; ///< what the downloaded file must hash to
    /// Why it is shown but not installed; makes `canBeUpdated` false.
    std::optional<UpdateInstallRefusal> installRefusal;
};

/// One found update of one installed application. Every reader makes its results with `make`.
///
/// Shared between discovery, the lists, the review rows and the performers: the values may be read
/// from any thread (they are guarded; readers set them once, at creation). The icon and the name
/// are looked up on first use and kept. Selection listeners are told on the main thread.
///
///     auto update = ApplicationUpdate::make({.path = path, .bundleID = id, .type = UpdaterItemType::sparkle,
///                                            .currentVersion = "1.0", .updateVersion = "1.1", .canBeUpdated = true});
class ApplicationUpdate final : public UpdaterItem, public std::enable_shared_from_this<ApplicationUpdate>
{
    struct Private
    {
    };

public:
    /// `canBeUpdated` is false for a TestFlight update, and for one with an `installRefusal`,
    /// whatever the reader passed.
    [[nodiscard]] static std::shared_ptr<ApplicationUpdate> make(ApplicationUpdateValues values);
    ApplicationUpdate(Private, ApplicationUpdateValues values);
    ApplicationUpdate(const ApplicationUpdate &) = delete;
    ApplicationUpdate &operator=(const ApplicationUpdate &) = delete;

    // UpdaterItem
    [[nodiscard]] QString icon() const override;
    [[nodiscard]] QString path() const override;
    [[nodiscard]] UpdaterItemType type() const override;
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString bundleID() const override;
    [[nodiscard]] QString currentVersion() const override;
    [[nodiscard]] QString currentBuild() const override;
    [[nodiscard]] bool useBuildNumberInUI() const override;
    [[nodiscard]] QString updateVersion() const override;
    [[nodiscard]] std::optional<QString> updateBuild() const override;
    [[nodiscard]] quint64 updateSize() const override;
    [[nodiscard]] std::optional<QDateTime> updateDate() const override;
    [[nodiscard]] std::optional<QString> updateDateString() const override;
    [[nodiscard]] std::optional<QString> description() const override;
    void setWithSelected(bool selected) override;
    [[nodiscard]] bool isSelected() const override { return m_isSelected.load(); }
    /// Fixed at creation; false for a TestFlight update, also one whose type is assigned later.
    [[nodiscard]] bool canBeUpdated() const override;
    [[nodiscard]] std::optional<UpdateInstallRefusal> installRefusal() const override;
    void addWithListener(const std::shared_ptr<UpdaterItemListener> &listener) override;
    void removeWithListener(const std::shared_ptr<UpdaterItemListener> &listener) override;
    [[nodiscard]] SparkleSUFeedURLResolverPtr sparklerSUFeedURLResolver() const override;
    [[nodiscard]] quint64 trackId() const override;
    [[nodiscard]] std::optional<QUrl> trackViewUrl() const override;
    [[nodiscard]] std::optional<QUrl> updateDownloadURL() const override;
    [[nodiscard]] std::optional<DownloadDigest> downloadDigest() const;
    void addRepresentationItemTo(ReviewDisplayItemSink &container) override;
    void doManualUpdate() override;

    /// Stores the selection without the `canBeUpdated` test; listeners are told when it changed.
    void setIsSelected(bool selected);
    void setIcon(const QString &icon);
    void setName(const QString &name);
    void setType(UpdaterItemType type);
    void setUpdateSize(quint64 size);

    /// The App Store application's page of a product: "macappstores://apps.apple.com/app/id<trackId>".
    [[nodiscard]] static QUrl appStoreProductPage(quint64 trackId);

    /// What `doManualUpdate` asks of the desktop. The default opens through `platform::Workspace`
    /// (an App Store page opens nothing here) and launches the application detached.
    struct ManualUpdateWorkspace
    {
        std::function<bool(const QUrl &url)> openURL;
        std::function<void(const QUrl &applicationUrl)> launchApplication;
    };
    /// Replaces the desktop (tests); empty members restore the default.
    static void setManualUpdateWorkspace(ManualUpdateWorkspace workspace);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasManualUpdateWorkspace();

private:
    void notifySelectionChanged();

    mutable std::mutex m_lock; // the values below
    ApplicationUpdateValues m_values;
    mutable std::optional<QString> m_icon; // looked up on first read
    mutable std::optional<QString> m_name;
    mutable std::mutex m_lookupLock; // one lookup of icon or name at a time
    const bool m_canBeUpdated;
    std::atomic<bool> m_isSelected{false};
    WeakDelegates<UpdaterItemListener> m_listeners;
};

} // namespace purgo
