#pragma once

#include "foundation/base/UserDefault.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/CheckUpdatesIntervalManager.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdatesSkipList.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo::helper {

/// A moment stored the way the helper's codable settings keep dates: a JSON number of seconds
/// since 1 January 2001 (UTC), fractions allowed. Other JSON, and numbers beyond what a date can
/// hold, do not decode.
struct ReferenceDate
{
    QDateTime value;

    [[nodiscard]] QJsonValue toJson() const;
    [[nodiscard]] static std::optional<ReferenceDate> fromJson(const QJsonValue &json);
    [[nodiscard]] static QDateTime referenceEpoch();
};

/// The helper's own check for updates of the installed applications: runs the update readers of
/// the main application's discovery over the applications of "/Applications" and "/Library/Input
/// Methods" (never the main application itself), at most 4 at once, leaves out what the main
/// application's records hold back (skipped applications and versions, updates that proved
/// wrong, applications that need a newer system) and hands the found updates over sorted by name
/// (plain comparison, capitals first). An application answered without an update is not read
/// again for 120 seconds of the clock. Before each check the knowledge base is loaded again when
/// its file was replaced (its creation date differs from the one stored under
/// "updates_data_lastCheck"), and the feed cache "UpdaterCache" is then removed.
///
/// Checks run one at a time on the serial queue "Helper.UpdaterModel.Queue", and so does their
/// completion. Its caller starts no second check while one runs.
///
///     auto manager = HelperUpdatesManager::make();
///     manager->update([](const std::vector<std::shared_ptr<ApplicationUpdate>> &found) { ... });
class HelperUpdatesManager final : public std::enable_shared_from_this<HelperUpdatesManager>
{
    struct Private
    {
    };

public:
    using Updates = std::vector<std::shared_ptr<ApplicationUpdate>>;
    using Completion = std::function<void(const Updates &updates)>;

    static inline const QString queueLabel = QStringLiteral("Helper.UpdaterModel.Queue");
    static inline const QString lastCheckKey = QStringLiteral("updates_data_lastCheck");
    static inline const QString cacheFolderName = QStringLiteral("UpdaterCache");
    static constexpr double checkInterval = 120.0;
    static constexpr int concurrentChecks = 4;

    /// What the manager asks of the rest of the helper; every default is complete.
    struct Environment
    {
        /// The readers (default: discovery's builder with the installed makers).
        std::shared_ptr<AppUpdateReaderBuilder> reader;
        /// The clock of the intervals and of the waits (default: the default clock).
        platform::ClockPtr clock;
        /// Whether the Homebrew casks are collected (default: the shared Homebrew manager).
        std::function<bool()> isHomebrewReady;
        qint64 homebrewPollMs = 2000;
        qint64 homebrewWaitLimitMs = 6000;
        /// The folders walked for candidates (default: the fetcher's).
        std::function<QStringList()> enumerationRoots;
        /// The main application's bundle (default: four folders above the helper's bundle).
        std::optional<QString> mainApplicationPath;
        /// The main application's standard suite (default: "com.quillory.Purgo-Tri").
        platform::UserDefaultsPtr mainApplicationSuite;
        /// The helper's own suite (default: the standard suite).
        platform::UserDefaultsPtr helperSuite;
        /// The knowledge-base file (default: the downloaded copy when it exists, else the main
        /// application's own, when that exists).
        std::function<std::optional<QString>()> knowledgeBaseFile;
        /// Parses the knowledge-base file again (default: the helper's knowledge base).
        std::function<void()> refreshKnowledgeBase;
        /// The feed cache folder (default: the cache manager's).
        std::function<std::optional<QString>()> cacheFolder;
        /// The helper's Caches folder, the only place the feed cache is removed from (default:
        /// "~/Library/Caches/<the helper's bundle identifier>").
        std::function<QString()> cachesFolder;
        /// One line of the process's standard output (default: written and flushed at once).
        std::function<void(const QString &line)> writeLine;
    };

    [[nodiscard]] static std::shared_ptr<HelperUpdatesManager> make();
    [[nodiscard]] static std::shared_ptr<HelperUpdatesManager> make(Environment environment);
    HelperUpdatesManager(Private, Environment environment);

    /// Queues one check; `completion` gets the found updates on the manager's queue.
    void update(Completion completion);
    /// For the program's end: the check that runs stops waiting at once, checks no further
    /// application and calls no completion; later checks do nothing.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled.load(); }
    /// The knowledge-base file check (on the manager's queue).
    void refreshKnowledgeBaseIfChanged();

    [[nodiscard]] QString mainApplicationPath() const { return m_mainApplicationPath; }
    [[nodiscard]] std::optional<QString> knowledgeBaseFilePath() const { return m_env.knowledgeBaseFile(); }
    /// True without a minimum-system record of the identifier in the main application's suite, or
    /// when the running system meets it (the record is then removed there).
    [[nodiscard]] bool isSystemSupported(const std::optional<QString> &bundleIdentifier) const;
    /// False only when the main application's suite records exactly `version` as a wrong update
    /// of the identifier.
    [[nodiscard]] bool shouldOffer(const std::optional<QString> &bundleID, const QString &version) const;
    /// The suppression line of a found update that proved wrong before.
    [[nodiscard]] static QString suppressionLine(const ApplicationUpdate &update, const QString &declaredVersion);

private:
    void runCheck(const Completion &completion);
    void checkApplication(const QString &path);
    void waitForHomebrew();
    /// Waits `ms` on the manager's clock; ends early when the check is cancelled or the clock
    /// drops the timer (a stopped clock never fires it). False when it did not wait the time out.
    bool sleepMs(qint64 ms) const;
    void removeUpdaterCache() const;

    Environment m_env;
    QString m_mainApplicationPath;
    platform::SerialQueue m_queue;
    CheckUpdatesIntervalManager m_intervalsManager;
    UserDefault<ReferenceDate> m_cachedCerModificationDate;
    struct WaitState;
    std::atomic<bool> m_cancelled{false};
    const std::shared_ptr<WaitState> m_wait; // shared with the timers of the waits, which may outlive the manager
    mutable std::mutex m_lock;
    std::shared_ptr<UpdatesSkipListImpl> m_skipList; // guarded by m_lock; replaced by each check
    Updates m_items;                                  // guarded by m_lock
};
using HelperUpdatesManagerPtr = std::shared_ptr<HelperUpdatesManager>;

} // namespace purgo::helper
