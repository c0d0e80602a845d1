#pragma once

#include "engine/files/SimpleSizeCalculationTask.h"
#include "platform/Dispatch.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {
class SimpleSizeCalculation;
} // namespace purgo

namespace purgo::helper {

/// The number of occurrences of `substring` in `text`: a literal, case-sensitive search that
/// continues behind each hit (overlapping occurrences count once); 0 for an empty substring.
[[nodiscard]] qsizetype numberOccurencesSubstring(const QString &text, const QString &substring);

/// The application folders and the bundles inside them, as the installed-applications search
/// lists them (paths under the system root).
namespace FileManagerUtils {

/// "/Applications".
[[nodiscard]] QString applicationFolderPath();
/// "/System/Applications".
[[nodiscard]] QString systemApplicationFolderPath();
/// The bundles of the system's application folder, then those of "/Applications", each listed
/// from depth 1.
[[nodiscard]] QStringList applicationsPathsArrayFromApplicationFolder();
/// The application bundles inside `folder`, in listing order: entries whose names begin with "."
/// and entries that are no folders (links followed) are skipped; then, in this order, a
/// hard-linked folder is skipped, an application is taken, a package, an alias or a symbolic
/// link is skipped, and a plain folder is listed at `depth` + 1. Nothing beyond depth 20.
[[nodiscard]] QStringList applicationsPathsArrayFromFolder(const QString &folder, int depth);

inline constexpr int maximumListingDepth = 20;

} // namespace FileManagerUtils

/// One installed application as the search found it: its size in bytes, its bundle path, its
/// bundle identifier and the date of its last use (the field keeps its historical name).
/// What the caller does not know is read from the bundle: the identifier from its Info.plist,
/// the date from the item's last access (else its last status change).
class SpotlightAppItem final
{
public:
    SpotlightAppItem(std::uint64_t size, QString path, std::optional<QString> bundleID,
                     std::optional<QDateTime> modificationDate);

    [[nodiscard]] std::uint64_t size() const { return m_size; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const std::optional<QString> &bundleID() const { return m_bundleID; }
    [[nodiscard]] const std::optional<QDateTime> &modificationDate() const { return m_modificationDate; }

private:
    std::uint64_t m_size;
    QString m_path;
    std::optional<QString> m_bundleID;
    std::optional<QDateTime> m_modificationDate;
};
using SpotlightAppItemPtr = std::shared_ptr<const SpotlightAppItem>;

/// Receives the search's result on the main thread.
class HelperSpotlightAppsSearcherDelegate
{
public:
    virtual ~HelperSpotlightAppsSearcherDelegate() = default;
    virtual void onSpotlightAppsSearcherDoneWithItems(const std::vector<SpotlightAppItemPtr> &items) = 0;
};

/// One search for the installed applications: a Spotlight query for names ending in ".app" in
/// "/Applications", "/System/Applications", the user's Applications and Downloads folders, plus a
/// listing of the two application folders, so that their bundles that Spotlight missed (or
/// reported with a size of 2,000 bytes or less) are still found and sized from the file system.
/// Results nested in another bundle (".app" twice in the path) are left out.
///
/// The result arrives once, on the main thread: the Spotlight items in the query's order, then
/// the measured ones in the order their sizes were finished. Nothing arrives when the delegate
/// is gone. One searcher serves one search.
///
///     auto searcher = HelperSpotlightAppsSearcher::make();
///     searcher->findAppsWithDelegate(scanner, queue);
class HelperSpotlightAppsSearcher final : public SimpleSizeCalculationTaskListener,
                                          public std::enable_shared_from_this<HelperSpotlightAppsSearcher>
{
    struct Private
    {
    };

public:
    /// One result of the query: its value of an attribute (invalid when it has none).
    using SpotlightResult = std::function<QVariant(const QString &attribute)>;
    using SpotlightResults = std::vector<SpotlightResult>;
    /// Starts a query for `predicate` in `scopes` on the main thread and calls the block once, on
    /// the main thread, with its results.
    using SpotlightQuery = std::function<void(const QString &predicate, const QStringList &scopes,
                                              std::function<void(SpotlightResults)> resultBlock)>;

    /// What the search asks of the rest of the helper; every default is complete.
    struct Environment
    {
        /// Default: `SpotlightEasySearch` (30 seconds at most).
        SpotlightQuery spotlight;
        /// Default: the shared calculator.
        std::shared_ptr<SimpleSizeCalculation> sizeCalculator;
    };

    static inline const QString predicate = QStringLiteral("kMDItemFSName ENDSWITH '.app'");

    [[nodiscard]] static std::shared_ptr<HelperSpotlightAppsSearcher> make(Environment environment = {});
    HelperSpotlightAppsSearcher(Private, Environment environment);

    /// The four folders of the query, in order.
    [[nodiscard]] static QStringList searchScopes();

    /// Starts the search; the results are processed on `queue` (on the delivering thread without
    /// one). Returns at once.
    void findAppsWithDelegate(const std::weak_ptr<HelperSpotlightAppsSearcherDelegate> &delegate,
                              std::optional<platform::DispatchQueue> queue);

    void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) override;

private:
    void processResults(const SpotlightResults &results);
    void deliver();

    Environment m_env;
    platform::DispatchGroup m_group;
    mutable std::mutex m_lock;
    std::optional<QStringList> m_arrayOfUntrackedApps;            // guarded by m_lock
    std::optional<std::vector<SpotlightAppItemPtr>> m_arrApps;     // guarded by m_lock
    std::weak_ptr<HelperSpotlightAppsSearcherDelegate> m_delegate; // guarded by m_lock
};
using HelperSpotlightAppsSearcherPtr = std::shared_ptr<HelperSpotlightAppsSearcher>;

} // namespace purgo::helper
