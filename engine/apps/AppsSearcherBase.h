#pragma once

#include "engine/apps/AppsSearchers.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <mutex>

namespace purgo {

/// The search for installed applications at the start of every full scan: the metadata query,
/// then the walk of the scan locations, then (when the home folder is readable) the bundle
/// identifiers of the user's Library. Found paths are filtered and de-duplicated, and handed to
/// the delegate (the separation engine) in batches at most one per second apart, on the
/// delegate's working queue; the completion flushes what waits.
///
/// One object per scan; it keeps itself alive until the search has ended. Its maps and lists
/// are used on its serial queue "com.quillory.appssearcher.scanner" only (the completion reads
/// the waiting lists under a lock).
///
///     auto search = AppsSearcherBase::make({});
///     search->findAppsWithDelegate(separator);
class AppsSearcherBase final : public SpotlightAppsSearcherDelegate,
                               public FileManageAppsSearcherDelegate,
                               public BundleIDsSearcherDelegate,
                               public std::enable_shared_from_this<AppsSearcherBase>
{
    struct Private
    {
    };

public:
    /// Delivery batches are this far apart at least.
    static constexpr qint64 BatchIntervalMs = 1000;

    [[nodiscard]] static std::shared_ptr<AppsSearcherBase> make(const AppsSearcherServices &services);
    AppsSearcherBase(Private, AppsSearcherServicesPtr services);

    /// Keeps the delegate (weakly) and starts the search; returns at once.
    void findAppsWithDelegate(const std::weak_ptr<AppsSearcherDelegate> &delegate);
    /// Keeps the delegate without starting (tests that run the steps themselves).
    void setDelegate(const std::weak_ptr<AppsSearcherDelegate> &delegate) { m_pDelegate = delegate; }

    [[nodiscard]] bool shouldDisplayAppWithPath(const QString &path, AppPathSource source);
    /// The user's skip list holds the path. A skipped application is still installed: it goes to
    /// the delegate, which shows it nowhere, so that what it leaves in the Library is neither
    /// remains nor another application's.
    [[nodiscard]] bool isInUserSkipList(const QString &path) const;
    void processAppWithPaths(const QStringList &paths, AppPathSource source);
    void processBundleIdItem(const BundleIdItemPtr &item);
    /// True when the registry knows an application of the identifier; its paths are processed.
    bool addAdditionalPathsForBundleID(const QString &bundleID);
    void notifyDelegateAboutFoundAppWithPaths(const QStringList &paths);
    void notifyDelegateAboutFoundBundleIdItem(const BundleIdItemPtr &item);
    void notifyDelegateAboutComplete();
    /// Steps 2 and 3 and the completion; whether the metadata query found anything changes
    /// nothing.
    void continueSearchAfterSpotlightComplete(bool foundAny);

    /// The serial queue of the search.
    [[nodiscard]] const platform::SerialQueue &scanningQueue() const { return m_pScanningQueue; }

    // SpotlightAppsSearcherDelegate, FileManageAppsSearcherDelegate
    [[nodiscard]] bool isCanSearchInHomeFolder() override;
    void onSpotlightAppsSearcherDoneWithMetadataItems(const std::vector<MetadataItemPtr> &items, qint64 totalSize) override;
    void onFileManageAppsSearcherStartScanningPath(const QString &path) override;
    void onFileManageAppsSearcherFoundAppWithPath(const QString &path) override;
    void onFileManageAppsSearcherDone() override {}
    void onFileManageAppsSearcherFoundAliasPath(const QString &path, int type) override;
    // BundleIDsSearcherDelegate
    void onBundleIDsSearcherFoundBundleIDItem(const BundleIdItemPtr &item) override;
    void onBundleIDsSearcherDone() override {}

private:
    void status(const QString &line) const;
    /// Takes the waiting list out when a batch is due; nothing otherwise.
    template<typename List>
    std::optional<List> takeDueBatch(List &waiting);

    const AppsSearcherServicesPtr m_services;
    std::weak_ptr<AppsSearcherDelegate> m_pDelegate;
    platform::SerialQueue m_pScanningQueue;
    const std::shared_ptr<SpotlightAppsSearcher> m_pSpotlightAppsSearcher;
    const std::shared_ptr<FileManageAppsSearcher> m_pFileManageAppsSearcher;
    const std::shared_ptr<BundleIDsSearcher> m_pBundleIDsSearcher;

    QHash<QString, BundleIdItemPtr> m_arrProcessedBundleIDs;
    QSet<QString> m_arrProcessedPaths;
    const QString m_homePrefix; // the home folder followed by "/"

    std::mutex m_waitingLock; // Guards the date and the waiting lists.
    std::optional<qint64> m_pDelegateUpdateDate; // monotonic milliseconds
    QStringList m_arrFoundAppsPaths;
    QList<BundleIdItemPtr> m_arrFoundBundleIdItems;
};

} // namespace purgo
