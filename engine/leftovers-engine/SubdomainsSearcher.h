#pragma once

#include "engine/kb/core/CachedSubdomainAppsSearcher.h"
#include "platform/Dispatch.h"
#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class LimitedTimePerformer;

/// Reads the applications nested in one application bundle: nested identifier (lower case) to
/// the names of that application, grouped by where it lies (the grouping is not used here).
class NestedAppsReader
{
public:
    using Answer = QHash<QString, QHash<QString, QSet<QString>>>;
    virtual ~NestedAppsReader() = default;
    [[nodiscard]] virtual Answer searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier,
                                                     const QString &version) = 0;
    /// Deletes the reader's stored answers.
    virtual void resetCache() = 0;
};

/// The reader over the knowledge base's nested-application search and its cache files (the
/// standard cache folder unless given). A fresh answer is returned at once and saved in the
/// background: each save waits for the disk (the file is written whole, then put in place), and
/// a scan reads hundreds of applications. An answer not saved yet is simply not there: the next
/// reading walks the bundle again.
class CachedNestedAppsReader final : public NestedAppsReader
{
public:
    explicit CachedNestedAppsReader(std::optional<QString> cacheFolder = std::nullopt);
    /// Waits for the answers still being saved.
    ~CachedNestedAppsReader() override;
    CachedNestedAppsReader(const CachedNestedAppsReader &) = delete;
    CachedNestedAppsReader &operator=(const CachedNestedAppsReader &) = delete;

    Answer searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier, const QString &version) override;
    /// Once the answers handed over so far are saved.
    void resetCache() override;
    /// Returns when every answer handed over so far is saved.
    void waitForSaves() const;

private:
    CachedSubdomainAppsSearcher m_searcher;
    platform::ConcurrentQueue m_saves;
    platform::DispatchGroup m_pendingSaves;
};

/// The process-wide index of the applications nested in scanned applications: for every read
/// application identifier, the identifiers of the applications inside it, the names of each
/// nested application, and the registered login items. The separation engine asks it which
/// nested identifiers' files go to which application and which nested identifiers several
/// applications claim.
///
/// Thread-safe: registrations return at once and readings run on a pool of their own; the three
/// questions wait until every queued reading has finished, then answer from copies. `reset`
/// starts a new generation: a reading queued before it adds nothing.
///
///     SubdomainsSearcher::shared()->registerWithApps(paths);
///     SubdomainsSearcher::shared()->iterateAllSubdomains(
///         [](const auto &subdomains) { ... }, [](const auto &toBeHidden) { ... });
class SubdomainsSearcher final
{
public:
    using Map = QHash<QString, QSet<QString>>;
    using MapCallback = std::function<void(const Map &)>;

    struct Options
    {
        /// Null: the nested-application reader with its standard cache folder.
        std::shared_ptr<NestedAppsReader> reader;
        /// Null: the "SubdomainsSearcher.enabled" setting, true by default.
        PreferenceItem<bool>::Ptr enabledPreferences;
        /// Null: the shared performer of the guard package.
        std::shared_ptr<LimitedTimePerformer> performer;
    };

    explicit SubdomainsSearcher(Options options = {});
    ~SubdomainsSearcher();
    SubdomainsSearcher(const SubdomainsSearcher &) = delete;
    SubdomainsSearcher &operator=(const SubdomainsSearcher &) = delete;

    [[nodiscard]] static const std::shared_ptr<SubdomainsSearcher> &shared();

    static constexpr double kIdentifierTimeLimit = 5.0;
    static constexpr double kNestedReadTimeLimit = 30.0;

    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);

    /// Empties the index and starts a new generation.
    void reset();
    /// How many generations have started (one per `reset`).
    [[nodiscard]] std::uint64_t generation() const;
    /// Deletes the reader's stored answers; the index stays.
    void resetAllFilesCaches();
    /// Queues one reading per path when enabled; returns at once.
    void registerWithApps(const QStringList &paths);
    /// Records a login item's identifier (prefixes removed, lower case); the path is not used.
    void registerLoginItemWithBundleId(const QString &bundleId, const QString &path);

    /// After every queued reading: each read application with its nested identifiers.
    void iterateAllSubdomains(const std::function<void(const QString &app, const QSet<QString> &nested)> &block);
    /// After every queued reading: the names recorded for a nested identifier (looked up as given).
    [[nodiscard]] QSet<QString> namesFor(const QString &bundleId);
    /// After every queued reading: the resolved index (application to the nested identifiers to
    /// attach to it), then the nested identifiers claimed by several applications.
    void iterateAllSubdomains(const MapCallback &subdomains, const MapCallback &toBeHidden);

    /// The resolution on copies of the index and the login items (see `iterateAllSubdomains`).
    static void resolve(const Map &domains, const QSet<QString> &loginItems, Map &subdomains, Map &toBeHidden);

private:
    void readApplication(const QString &path, std::uint64_t generation);
    void waitForReadings();

    std::shared_ptr<NestedAppsReader> m_reader;
    PreferenceItem<bool>::Ptr m_enabledPreferences;
    std::shared_ptr<LimitedTimePerformer> m_performer;
    QThreadPool m_pool;

    mutable std::mutex m_lock;
    Map m_domainsDictionary;
    Map m_namesDictionary;
    QSet<QString> m_pathsRead;
    QSet<QString> m_loginItems;
    std::uint64_t m_generation = 0;
};

} // namespace purgo
