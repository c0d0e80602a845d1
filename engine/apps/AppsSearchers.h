#pragma once

#include "engine/apps/AppsSearcherTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

class FileItem;

/// Step 1 of the search: the metadata query for every bundle whose name ends in ".app" in the
/// home folder, "/Applications" and "/System/Applications". It records the sizes of bundles above
/// 1 MiB for the size calculation and hands the result items to its delegate once.
class SpotlightAppsSearcher final : public std::enable_shared_from_this<SpotlightAppsSearcher>
{
public:
    static inline const QString Predicate = QStringLiteral("kMDItemFSName ENDSWITH '.app'");
    /// Bundles larger than this get their size recorded.
    static constexpr qint64 RecordedSizeThreshold = 1048576;

    explicit SpotlightAppsSearcher(AppsSearcherServicesPtr services) : m_services(std::move(services)) {}

    /// Starts the query on the main queue; the result is handled on `queue`, or directly on the
    /// main queue when there is none. Returns at once.
    void findAppsWithDelegate(const std::weak_ptr<SpotlightAppsSearcherDelegate> &delegate,
                              const std::optional<platform::DispatchQueue> &queue);

    /// Starts the walk of the query that a search with the default scopes of `homeDirectory`
    /// starts next (see MetadataQuery::walkAhead): a full scan calls it first, so that the walk
    /// overlaps what the scan does before its application search.
    static void walkAhead(const QString &homeDirectory);

private:
    void handleResults(const std::vector<MetadataItemPtr> &items);

    const AppsSearcherServicesPtr m_services;
    std::weak_ptr<SpotlightAppsSearcherDelegate> m_delegate;
};

/// Step 2: walks every accessible scan location, to any depth for locations the user added and
/// two levels deep for the others, and reports the application bundles it meets. It enters
/// neither applications nor other packages nor backup folders; aliases (symbolic links) are
/// followed one step: an alias to an application adds the application's folder as a scan
/// location, an alias to nothing is reported broken.
class FileManageAppsSearcher final
{
public:
    /// One entry the walk meets.
    struct Entry
    {
        QByteArray nativePath; ///< as the file system names it (for descending)
        QString path;
        bool isDirectory = false; ///< a real folder (a link is not one)
        bool isAlias = false;     ///< a symbolic link
    };

    /// The walk's state for the entry being processed; an entry met through an alias has none.
    struct Enumerator
    {
        int level = 0; ///< 1 for the children of the walked folder
        bool skipDescendants = false;
    };

    explicit FileManageAppsSearcher(AppsSearcherServicesPtr services) : m_services(std::move(services)) {}

    /// Walks every scan location with `delegate` as the receiver (synchronously).
    void findAppsWithDelegate(const std::weak_ptr<FileManageAppsSearcherDelegate> &delegate);
    /// Walks `folder`; a depth below 1 is unlimited, depth 2 examines the children and the
    /// grandchildren.
    void findAppsInFolder(const QString &folder, int depth);
    void processURL(const Entry &entry, Enumerator *enumerator);
    void processAppPath(const QString &path);

private:
    [[nodiscard]] std::shared_ptr<FileManageAppsSearcherDelegate> delegate() const { return m_delegate.lock(); }
    void status(const QString &line) const;

    const AppsSearcherServicesPtr m_services;
    std::weak_ptr<FileManageAppsSearcherDelegate> m_delegate;
};

/// Step 3: bundle identifiers of applications from the user's containers, preferences, saved
/// application states and extensions.
class BundleIDsSearcher final
{
public:
    /// A file item's identifier, or nothing.
    using WorkBlock = std::function<std::optional<QString>(const FileItem &item)>;

    explicit BundleIDsSearcher(AppsSearcherServicesPtr services) : m_services(std::move(services)) {}

    /// Starts reading the Dock's tiles on a thread of the pool: the read depends on no other
    /// search, and the identifiers it gives are taken in their place of the search's order.
    void startReadingDockTiles();
    void findIDsWithDelegate(const std::weak_ptr<BundleIDsSearcherDelegate> &delegate);
    void findBundleIDsUsingPreferencesAndContainers();
    void findBundleIDsUsingExtensions();
    /// Runs `workBlock` on every child of `folder` (one level, the system skip list applied).
    void findBundleIDsInPath(const QString &folder, bool withStrongAppReference, const WorkBlock &workBlock);
    void addBundleID(const std::optional<QString> &bundleID, bool withStrongAppReference);

    /// The identifier a Library item is named after: its name without a leading "widget-", a
    /// file's extension and trailing ".plist" and ".LSSharedFileList" parts; it must hold two
    /// dots; the group or team prefix is then handled.
    [[nodiscard]] static std::optional<QString> separateBundleID(const FileItem &item);
    [[nodiscard]] static std::optional<QString> separateBundleID(const QString &nameWithExtension, bool isDirectory);
    /// "<identifier>.savedState" → the identifier.
    [[nodiscard]] static std::optional<QString> savedApplicationStateBundleIdFromFile(const FileItem &item);
    [[nodiscard]] static std::optional<QString> savedApplicationStateBundleIdFromName(const QString &nameWithExtension);
    /// The identifiers of the applications the Dock's tiles name (kept and recent), in order.
    [[nodiscard]] static QStringList dockTileBundleIDs(const QString &dockPreferences);
    /// True for a name that begins or ends with "." or has an empty component ("a..b").
    [[nodiscard]] static bool hasEmptyIdentifierComponent(const QString &name);

private:
    struct DockTilesRead;

    void status(const QString &line) const;
    /// The Dock's tiles: those a started read gives once it is done, else read now.
    [[nodiscard]] QStringList takeDockTileBundleIDs();
    [[nodiscard]] QString dockPreferencesPath() const;

    const AppsSearcherServicesPtr m_services;
    std::weak_ptr<BundleIDsSearcherDelegate> m_delegate;
    std::shared_ptr<DockTilesRead> m_dockTiles;
};

} // namespace purgo
