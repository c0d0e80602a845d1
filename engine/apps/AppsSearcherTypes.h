#pragma once

#include "engine/kb/core/KnowledgeRecords.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/files/MetadataQuery.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class ScanLocationManager;
class SystemSkipList;
class UserBundleFilePathPrefixTree;

/// Where a found application path came from.
enum class AppPathSource { spotlight = 0, folderWalk = 1, bundleIdentifierLookup = 2 };

/// A bundle identifier found in the user's Library, for the separation to make a domain of.
class BundleIdItem final
{
public:
    /// The knowledge base's group of a domain (its separate-application flag decides the strong
    /// reference); null when it has none.
    using GroupLookup = std::function<KnowledgeRecordGroupPtr(const DomainIdentifier &identifier)>;

    /// `bundleId:withStrongAppReference:`: nothing for no identifier. With a strong reference
    /// requested, the item has one when the identifier's group says it is a separate
    /// application, or says nothing, and the identifier does not begin with "com.apple.".
    /// `lookup` null: the shared knowledge base.
    [[nodiscard]] static std::shared_ptr<const BundleIdItem>
    bundleId(const std::optional<QString> &identifier, bool withStrongAppReference, const GroupLookup &lookup = {});

    BundleIdItem(QString identifier, bool strongAppReference)
        : str(std::move(identifier)), strongAppReference(strongAppReference)
    {
    }

    const QString str;
    /// The separation marks the identifier's tree as one with a strong application reference.
    const bool strongAppReference;
};
using BundleIdItemPtr = std::shared_ptr<const BundleIdItem>;

/// The receiver of a search's results: the separation engine.
class AppsSearcherDelegate
{
public:
    virtual ~AppsSearcherDelegate() = default;
    /// The queue on which every result is delivered.
    [[nodiscard]] virtual platform::DispatchQueue getWorkingQueue() = 0;
    virtual void onFoundAppsPaths(const QStringList &paths) = 0;
    virtual void onFoundBundleIdItems(const QList<BundleIdItemPtr> &items) = 0;
    virtual void onStartScanningPath(const QString &path) = 0;
    virtual void onAppsSearchComplete() = 0;
    /// Records an alias found by the folder walk for the alias groups (type 16 "Aliases", 17
    /// "Broken Alias"); false for an empty path. Called on the search queue.
    virtual bool addAliasPath(const QString &path, int type) = 0;
};

class SpotlightAppsSearcherDelegate
{
public:
    virtual ~SpotlightAppsSearcherDelegate() = default;
    [[nodiscard]] virtual bool isCanSearchInHomeFolder() = 0;
    virtual void onSpotlightAppsSearcherDoneWithMetadataItems(const std::vector<MetadataItemPtr> &items, qint64 totalSize) = 0;
};

class FileManageAppsSearcherDelegate
{
public:
    virtual ~FileManageAppsSearcherDelegate() = default;
    [[nodiscard]] virtual bool isCanSearchInHomeFolder() = 0;
    virtual void onFileManageAppsSearcherStartScanningPath(const QString &path) = 0;
    virtual void onFileManageAppsSearcherFoundAppWithPath(const QString &path) = 0;
    virtual void onFileManageAppsSearcherDone() = 0;
    /// Passes an alias on to the separation engine (see AppsSearcherDelegate::addAliasPath).
    virtual void onFileManageAppsSearcherFoundAliasPath(const QString &path, int type) = 0;
};

class BundleIDsSearcherDelegate
{
public:
    virtual ~BundleIDsSearcherDelegate() = default;
    virtual void onBundleIDsSearcherFoundBundleIDItem(const BundleIdItemPtr &item) = 0;
    virtual void onBundleIDsSearcherDone() = 0;
};

/// What a search asks of the rest of the program. Every member left empty takes its default
/// when the search is made (`withDefaults`).
struct AppsSearcherServices
{
    /// A line of the scan's status history. Default: the log.
    std::function<void(const QString &line)> updateStatus;
    /// The sub-domain search remembers the applications of a found list. Default: nothing.
    std::function<void(const QStringList &paths)> registerWithApps;
    /// The size calculation takes these sizes of large bundles instead of measuring them
    /// (nothing: no sizes were recorded). Default: nothing.
    std::function<void(const std::optional<QHash<QString, qint64>> &sizes)> setCachedSizes;
    /// The disk-access manager: whether the home folder was readable when last asked, and
    /// whether a path is accessible. Defaults: the home folder readable once per process; true.
    std::function<bool()> isUserFolderAccessibleCachedValue;
    std::function<bool(const QString &path)> isPathAccessible;
    /// The extensions manager: for every extension group, the bundle identifier of each of its
    /// items, skipped items included. Default: no groups.
    std::function<QList<QList<std::optional<QString>>>()> extGroups;
    /// LaunchServices: the applications carrying a bundle identifier. Default: the registry.
    std::function<QList<QUrl>(const QString &bundleIdentifier)> applicationURLsForBundleIdentifier;
    /// Default: the shared scan locations.
    std::shared_ptr<ScanLocationManager> scanLocations;
    /// The user's skip list as a tree. Default: the skip-list manager builds it.
    std::shared_ptr<UserBundleFilePathPrefixTree> skipTree;
    /// The shared flag that a skipped application was found. Default: `SharedSkipList`.
    std::function<void(const QString &path)> onSkippedWithPath;
    /// Paths no search enters. Default: the knowledge base's system skip list.
    std::shared_ptr<const SystemSkipList> systemSkipList;
    /// Default: the shared knowledge base.
    BundleIdItem::GroupLookup groupLookup;
    /// The user's home folder. Default: the paths generator's (worked out once per process).
    QString homeDirectory;
    /// Where the metadata query looks. Default: the home folder, "/Applications",
    /// "/System/Applications".
    QStringList spotlightScopes;
    /// The metadata query's time limit in seconds.
    double spotlightMaxWait = 30.0;
    /// Times the batches. Default: the default clock.
    platform::ClockPtr clock;

    /// This set with every empty member given its default.
    [[nodiscard]] AppsSearcherServices withDefaults() const;
    /// The metadata query's default scopes for the home folder `home`.
    [[nodiscard]] static QStringList defaultSpotlightScopes(const QString &home);
};
using AppsSearcherServicesPtr = std::shared_ptr<const AppsSearcherServices>;

/// Group types of the alias items the folder walk reports.
constexpr int AliasesGroupType = 16;
constexpr int BrokenAliasGroupType = 17;

} // namespace purgo
