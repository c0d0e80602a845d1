#pragma once

#include "engine/helper/applications/HelperSpotlightAppsSearcher.h"
#include "engine/helper/model/HelperCategoryInfoBase.h"
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace purgo::helper {

/// The installed applications: their total size in bytes and their number.
struct TotalApplicationsInfo
{
    std::uint64_t size = 0;
    qint64 count = 0;
};

class HelperAppItem;
using HelperAppItemPtr = std::shared_ptr<HelperAppItem>;

/// The unused applications, sorted by display name without letter case.
struct UnusedAppsInfo
{
    std::vector<HelperAppItemPtr> items;
    std::uint64_t totalSize = 0;
    qint64 count = 0;
};

/// One unused application. Never new: the feature has no new-items tracker.
class HelperAppItem final : public NewItemsTrackable, public HelperListItem
{
public:
    HelperAppItem(std::uint64_t size, QString path, std::optional<QString> bundleID)
        : m_size(size), m_path(std::move(path)), m_bundleID(std::move(bundleID))
    {
    }

    [[nodiscard]] std::uint64_t size() const { return m_size; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const std::optional<QString> &bundleID() const { return m_bundleID; }

    [[nodiscard]] QString trackingIdentifier() const override { return m_path; }
    [[nodiscard]] bool isNew() const override { return false; }
    void markAsSeen() override {}

private:
    std::uint64_t m_size;
    QString m_path;
    std::optional<QString> m_bundleID;
};

/// The 64 lower-case bundle identifiers of applications that belong to the system, in their
/// stored order ("com.apple.dvdplayer" stands in it twice). They are left out of the totals.
class HelperSystemBundlesList final
{
public:
    [[nodiscard]] static const HelperSystemBundlesList &shared();
    [[nodiscard]] const QStringList &systemBundles() const { return m_systemBundles; }
    [[nodiscard]] bool contains(const QString &lowerCaseIdentifier) const { return m_systemBundles.contains(lowerCaseIdentifier); }

private:
    HelperSystemBundlesList();
    QStringList m_systemBundles;
};

/// The unused-applications feature's category info: the totals of the installed applications and
/// the unused ones. Its results are written and read on the main thread.
class HelperApplicationsInfo final : public HelperCategoryInfoBase
{
public:
    /// Always empty: the unused applications are in `unusedInfo`.
    [[nodiscard]] std::vector<HelperListItemPtr> items() const override { return {}; }
    [[nodiscard]] std::shared_ptr<NewStateStorage> newLabelsStorage() const override { return nullptr; }
    /// Nothing to sort again.
    void resort() override {}

    /// Main thread.
    [[nodiscard]] const TotalApplicationsInfo &totalInfo() const { return m_totalInfo; }
    [[nodiscard]] const UnusedAppsInfo &unusedInfo() const { return m_unusedInfo; }

    /// Stores a result, back to `none`. Main thread.
    void setResult(TotalApplicationsInfo total, UnusedAppsInfo unused);

private:
    TotalApplicationsInfo m_totalInfo;
    UnusedAppsInfo m_unusedInfo;
};
using HelperApplicationsInfoPtr = std::shared_ptr<HelperApplicationsInfo>;

/// The unused-applications feature's scanner: runs one installed-applications search per scan
/// (its results processed on the queue "Helper.Spotlight.Apps") and classifies the result on the
/// main thread: every application with a bundle identifier counts in the totals unless it is one
/// of the system's own list; it is unused when it was last used at least the threshold ago
/// ("UnusedIntervalDate", 93 days by default) and is no system application, unless system
/// applications are shown. A request while a scan runs is turned down.
class HelperApplicationsScanner final : public HelperModelScanner,
                                        public HelperSpotlightAppsSearcherDelegate,
                                        public std::enable_shared_from_this<HelperApplicationsScanner>
{
    struct Private
    {
    };

public:
    static inline const QString queueLabel = QStringLiteral("Helper.Spotlight.Apps");

    /// What the scanner asks of the rest of the helper; every default is complete.
    struct Environment
    {
        /// "Now" of the age (default: the default clock).
        platform::ClockPtr clock;
        /// Seconds from which an application is unused (default: the settings').
        std::function<std::uint64_t()> unusedMinDateInterval;
        /// Whether system applications may be listed (default: the settings').
        std::function<bool()> unsafeUninstallMode;
        /// The exclusion list asked first (default: one over the helper's knowledge base).
        std::shared_ptr<const BundleExcludeList> excludeList;
        /// The knowledge base's answer for an identifier beginning with "com.apple", with an
        /// unknown identifier counting as the system's (default: the helper's knowledge base).
        std::function<bool(const QString &bundleIdentifier)> isSystemIdentifier;
        /// The searches made for each scan.
        HelperSpotlightAppsSearcher::Environment searcher;
    };

    [[nodiscard]] static std::shared_ptr<HelperApplicationsScanner> make(Environment environment = {});
    HelperApplicationsScanner(Private, Environment environment);

    [[nodiscard]] HelperAppModelCategoryInfoPtr info() const override { return m_applicationsInfo; }
    void scan(bool silent, Completion completion) override;
    void onSpotlightAppsSearcherDoneWithItems(const std::vector<SpotlightAppItemPtr> &items) override;

    [[nodiscard]] const HelperApplicationsInfoPtr &applicationsInfo() const { return m_applicationsInfo; }
    /// Whether the item is an application of the system (made only for old enough items).
    [[nodiscard]] bool isSystemApplication(const SpotlightAppItem &item) const;

private:
    Environment m_env;
    bool m_usesHelperKnowledgeBase = false;
    platform::SerialQueue m_queue;
    const HelperApplicationsInfoPtr m_applicationsInfo;
    Completion m_scanComplition;                         // main thread and the scan request
    HelperSpotlightAppsSearcherPtr m_spotlightAppsScanner; // main thread and the scan request
    std::mutex m_lock;                                   // guards the two fields above
};

} // namespace purgo::helper
