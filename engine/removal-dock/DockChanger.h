#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class CompoundBashScript;

/// Which Dock preferences a query of `DockChanger` reads. Any other value selects nothing.
enum class DockStateSource : int {
    /// The copy taken when the editor was created.
    DockStateSourceInitial = 0,
    /// The editor's working copy.
    DockStateSourceWorking = 1,
    /// The preferences file, read anew at the call.
    DockStateSourceFile = 2,
};

/// The outcome of the check after the Dock preferences were written back.
class DockBarIconRemoveValidationResult final
{
public:
    enum class Kind {
        /// The Dock file still holds tiles of these removed applications (`notRemovedPaths`).
        notRemovedAppsFinded,
        /// The Dock file is what the removal should have produced.
        success,
        /// The Dock file differs from the initial state in another way.
        dockBarShouldBeRestored,
    };

    [[nodiscard]] static DockBarIconRemoveValidationResult notRemovedAppsFinded(QStringList paths)
    {
        return {Kind::notRemovedAppsFinded, std::move(paths)};
    }
    [[nodiscard]] static DockBarIconRemoveValidationResult success() { return {Kind::success, {}}; }
    [[nodiscard]] static DockBarIconRemoveValidationResult dockBarShouldBeRestored()
    {
        return {Kind::dockBarShouldBeRestored, {}};
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QStringList &notRemovedPaths() const { return m_paths; }

    friend bool operator==(const DockBarIconRemoveValidationResult &, const DockBarIconRemoveValidationResult &) = default;

private:
    DockBarIconRemoveValidationResult(Kind kind, QStringList paths) : m_kind(kind), m_paths(std::move(paths)) {}

    Kind m_kind;
    QStringList m_paths;
};

/// How the editor reaches the preferences tool: export the Dock's preferences to a file, import
/// a file into them. Each completion gets whether the task succeeded, on any thread. The
/// default runs the `defaults` tasks of `CustomBashScript`; tests give their own.
class DockDefaultsTasks
{
public:
    virtual ~DockDefaultsTasks() = default;
    virtual void exportDockDefaults(const QString &path, std::function<void(bool)> completion) = 0;
    virtual void importDockDefaults(const QString &path, std::function<void(bool)> completion) = 0;
};

/// A running Dock process, as the relaunch sees it.
struct RunningDock
{
    QString localizedName;
    /// Asks the process to quit; true when the request was accepted.
    std::function<bool()> terminate;
};

/// Reads and edits the Dock preferences of the user ("~/Library/Preferences/com.apple.dock.plist")
/// so that the tiles of removed applications leave the Dock.
///
/// An editor keeps the preferences as they were at its creation (`initialState`) and a working
/// copy. Edits change only the working copy; `applyChanges` writes it back through the
/// preferences tool. Tiles are kept or dropped whole, never rewritten, and every key the editor
/// does not know is carried along unchanged. Tile paths in the file are logical; the editor
/// reads them through `SystemRoot::toPhysical`, so the paths it takes and answers are physical.
/// Paths compare whole, ignoring letter case, without any other normalisation.
///
///     auto dock = DockChanger::init();
///     dock->removeApplicationWithPath(appPath);
///     if (dock->hasChanges())
///         dock->applyChanges(queue, [](bool ok) { ... });
///
/// One editor serves one caller at a time (no lock around the copies); the write-backs and
/// restores run one after another on the editor's own serial queue. The class queries read the
/// file anew at every call and may be used from any thread.
class DockChanger final : public std::enable_shared_from_this<DockChanger>
{
public:
    /// A new editor that reads the preferences now. `tasks` null: the installed default.
    [[nodiscard]] static std::shared_ptr<DockChanger> init(std::shared_ptr<DockDefaultsTasks> tasks = {});
    /// The process-wide editor (created once, on first use).
    [[nodiscard]] static const std::shared_ptr<DockChanger> &shared();

    /// Bundle identifier → application paths of every tile (both lists, read from the file) that
    /// has both.
    [[nodiscard]] static QHash<QString, QSet<QString>> buildListOfAppsInDock();
    /// True when "persistent-apps" or else "recent-apps" of the file holds a tile of `path`.
    [[nodiscard]] static bool isHasInDockApplicationWithPath(const QString &path);

    /// The Dock preferences file of the user (physical).
    [[nodiscard]] static QString pathToDockPlist();

    void makeDockBarStateCache();

    [[nodiscard]] std::optional<QVariantList> getDockAppsForKey(const QString &key, DockStateSource source) const;
    [[nodiscard]] static std::optional<QVariantList> getDockAppsForKey(const QString &key,
                                                                       const std::optional<QVariantMap> &dictionary);
    /// Stores the list in the working copy when there is one; true in every case.
    bool saveDockApps(const QVariantList &apps, const QString &key);

    /// The physical path of a tile; nothing for a tile without one (see the class comment).
    [[nodiscard]] static std::optional<QString> getDockAppPath(const QVariant &tile);
    [[nodiscard]] static std::optional<QString> getDockAppBundleID(const QVariant &tile);
    /// A "tile-type" that contains "spacer-tile".
    [[nodiscard]] static bool isSpaceItem(const QVariant &tile);
    /// Whole-path equality ignoring letter case.
    [[nodiscard]] static bool isSamePath(const QString &a, const QString &b);
    [[nodiscard]] static bool isHasInDockApplicationWithPath(const QString &path, const QVariantList &tiles);

    /// Drops the application's tiles from the first Dock list that holds it (see the .cpp).
    void removeApplicationWithPath(const QString &path);
    /// Drops the application's tiles from every Dock list that holds it: one
    /// `removeApplicationWithPath` per list, so that an application kept in the Dock and among
    /// its recent applications leaves both at the first write.
    void removeApplicationFromEveryListWithPath(const QString &path);
    /// True when `path` has a tile in `source` and none in `result`.
    [[nodiscard]] static bool isValidRemovalOfApp(const QString &path, const QVariantList &result,
                                                  const QVariantList &source);

    [[nodiscard]] std::optional<QVariantMap> appDictsInDock(DockStateSource source) const;
    [[nodiscard]] static QSet<QString> allPathsForDictionary(const std::optional<QVariantMap> &dictionary);
    [[nodiscard]] QSet<QString> pathsBeforeRemove() const;
    [[nodiscard]] QSet<QString> pathsAfterRemove() const;

    /// The check after a write-back, given the removed applications' paths.
    [[nodiscard]] DockBarIconRemoveValidationResult validateDockBarIconsRemoval(const QStringList &paths) const;

    /// Writes the working copy back on the editor's queue, then calls `completion` on `queue`
    /// with whether the write-back succeeded.
    void applyChanges(const platform::DispatchQueue &queue, std::function<void(bool)> completion);
    /// Writes `dictionary` to a temporary file and imports it; the import's result (false when
    /// there is nothing to write or the file cannot be written). Blocks for the import.
    bool saveDock(const std::optional<QVariantMap> &dictionary);
    /// Imports the file into the Dock preferences and marks the Dock for a relaunch. Blocks until
    /// the tool reported, at most `ImportTimeoutMs`; false on failure or time-out. A `temporary`
    /// file is removed once the tool is done with it, even when it answers after the time-out.
    bool importDockStateFromPlist(const QString &path, bool temporary = false);

    /// Exports the Dock preferences to `path`; `completion` gets the task's success on the thread
    /// on which it reported.
    void makeDockBackup(const QString &path, std::function<void(bool)> completion);
    /// Imports a backup on the editor's queue, then calls `completion` on the main queue. The
    /// copies are not reloaded and the Dock is not quit here.
    void restoreDockFromBackupFile(const QString &path, std::function<void()> completion);
    /// After an import: asks every running Dock to quit; one that refuses (or every one, with
    /// `useScript`) is killed later by a `PkillBashScript` appended to `delayedTasks`. Calls
    /// `completion` before returning.
    void relaunchDockIfNeededWithDelayedTasks(CompoundBashScript &delayedTasks, bool useScript,
                                              const std::function<void()> &completion);

    [[nodiscard]] bool hasChanges() const { return m_hasChanges; }
    [[nodiscard]] bool isNeedRelaunchDock() const { return m_bIsNeedRelaunchDock; }
    [[nodiscard]] const std::optional<QVariantMap> &initialState() const { return m_initialState; }
    [[nodiscard]] const std::optional<QVariantMap> &dockDictionary() const { return m_dockDictionary; }
    [[nodiscard]] const platform::SerialQueue &removeQueue() const { return m_removeQueue; }

    static void setDefaultTasks(std::shared_ptr<DockDefaultsTasks> tasks);
    using RunningDocksSource = std::function<QList<RunningDock>()>;
    /// The running Dock processes: this user's applications with the bundle identifier
    /// "com.apple.dock" by default (none here); tests give their own.
    static void setRunningDocksSource(RunningDocksSource source);

    static inline const QString PersistentAppsKey = QStringLiteral("persistent-apps");
    static inline const QString RecentAppsKey = QStringLiteral("recent-apps");
    static inline const QString DockBundleIdentifier = QStringLiteral("com.apple.dock");
    static inline const QString RemoveQueueName = QStringLiteral("DockChanger.RemoveQueue");
    /// How long an import may take before it counts as failed.
    static constexpr qint64 ImportTimeoutMs = 30000;
    /// Tests only: another bound for the import; 0 restores `ImportTimeoutMs`.
    static void setImportTimeoutForTesting(qint64 milliseconds);

    explicit DockChanger(std::shared_ptr<DockDefaultsTasks> tasks);

private:
    const std::shared_ptr<DockDefaultsTasks> m_tasks;
    std::atomic<bool> m_bIsNeedRelaunchDock = false;
    bool m_hasChanges = false;
    platform::SerialQueue m_removeQueue;
    std::optional<QVariantMap> m_initialState;
    std::optional<QVariantMap> m_dockDictionary;
};

} // namespace purgo
