#pragma once

#include "foundation/base/WeakDelegates.h"
#include "platform/UserDefaults.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Why a folder is a scan location.
enum class ScanLocationSource { defaultPath = 0, user = 1, activeApp = 2, searchInPath = 3 };

/// Every case, in value order.
[[nodiscard]] const QList<ScanLocationSource> &allScanLocationSources();
/// The stored text of a case: "defaultPath", "user", "activeApp", "Search in path".
[[nodiscard]] QString scanLocationSourceString(ScanLocationSource source);
/// A stored source text read back by its prefix; none when it starts with no case's text.
[[nodiscard]] std::optional<ScanLocationSource> scanLocationSourceFromString(const QString &text);

class ScanLocationManager;

class ScanLocationManagerListener
{
public:
    virtual ~ScanLocationManagerListener() = default;
    virtual void locationManagerChanged(ScanLocationManager &manager) = 0;
};

/// The folders in which applications are looked for, each with the reason it is in the list.
///
/// Starts with "/Applications", the user's Applications folder and "/System/Applications"; the
/// user adds and removes folders; folders of running applications outside every location are
/// added by `requestRescan`, and folders the folder search reaches through an alias by
/// `addFoundDuringScanLocation`. List and sources are stored in the standard user defaults
/// ("additionalApplicationScanFolders", "KEY_additionalApplicationScanFoldersSources") after
/// every change, and listeners hear of each change on the main thread.
///
/// Paths are physical (under the system root). Thread-safe: the preferences window uses it on
/// the main thread while the folder search reads it from its worker.
///
///     auto locations = ScanLocationManager::shared();
///     for (const QString &folder : locations->getLocations())
///         walk(folder, locations->sourceForLocation(folder) == ScanLocationSource::user ? -1 : 2);
class ScanLocationManager final : public std::enable_shared_from_this<ScanLocationManager>
{
    struct Private
    {
    };

public:
    /// What the manager asks of the rest of the program; empty members take the defaults.
    struct Environment
    {
        /// The standard user defaults.
        platform::UserDefaultsPtr defaults;
        /// The version of the application launched before this one.
        std::function<std::optional<QString>()> previousLaunchedVersion;
        /// Bundle paths of the running applications.
        std::function<QStringList()> runningApplicationBundles;
        /// Folders of the user's skip list.
        std::function<QStringList()> skippedFolders;
        /// The disk-access keeper: a location was added or removed.
        std::function<void(const QString &)> saveAccess;
        std::function<void(const QString &)> removeAccess;
    };

    ScanLocationManager(Private, Environment environment);

    /// The process-wide manager, created on first use. Creating it also tells the file layer
    /// to ask it whether a bundle lies in a location.
    [[nodiscard]] static std::shared_ptr<ScanLocationManager> shared();
    /// A manager over its own environment (tests, tools); it runs the start steps now.
    [[nodiscard]] static std::shared_ptr<ScanLocationManager> make(Environment environment);

    static inline const QString foldersKey = QStringLiteral("additionalApplicationScanFolders");
    static inline const QString sourcesKey = QStringLiteral("KEY_additionalApplicationScanFoldersSources");
    /// Earlier versions than this one stored automatically found locations that are dropped.
    static inline const QString cleanUpBeforeVersion = QStringLiteral("8.3.1");

    [[nodiscard]] QStringList getLocations() const;
    [[nodiscard]] QHash<QString, QString> locationsSources() const;
    /// Replaces the sources without saving or notifying.
    void setLocationsSources(const QHash<QString, QString> &sources);
    [[nodiscard]] ScanLocationSource sourceForLocation(const QString &path) const;

    /// Some location is the path or contains it.
    [[nodiscard]] bool containsPath(const QString &path) const;
    [[nodiscard]] bool isForbiddenPath(const QString &path) const;

    bool addUserLocation(const QString &path);
    bool addFoundDuringScanLocation(const QString &path, ScanLocationSource source, const QString &parameters);
    bool addLocation(const QString &path, ScanLocationSource source, const QString &parameters);
    /// Standard locations are never removed; a path not in the list changes nothing.
    void removeLocation(const QString &path);
    /// The index of the location equal to `path`, else (with the flag) of the first containing it.
    [[nodiscard]] std::optional<qsizetype> indexOfLocation(const QString &path, bool includingParents) const;
    void resetLocations();
    /// Adds the outermost folders of running applications that no location covers yet.
    void requestRescan();

    void addListener(const std::shared_ptr<ScanLocationManagerListener> &listener);
    void removeListener(const std::shared_ptr<ScanLocationManagerListener> &listener);

    [[nodiscard]] bool isDefaultLocation(const QString &path) const { return m_defaultLocations.contains(path); }
    [[nodiscard]] const QStringList &defaultLocations() const { return m_defaultLocations; }

    /// True when `path` lies strictly inside `folder` ("/" contains every other absolute path).
    [[nodiscard]] static bool isInside(const QString &path, const QString &folder);

private:
    void start();
    void insertLocation(const QString &path, ScanLocationSource source, const QString &parameters);
    void saveLocations();
    void notifyLocationsChanged();
    void addDefaultLocations();
    [[nodiscard]] bool containsPathLocked(const QString &path) const;
    [[nodiscard]] ScanLocationSource sourceForLocationLocked(const QString &path) const;
    [[nodiscard]] bool isVisiblePath(const QString &folder) const;

    Environment m_env;
    mutable std::recursive_mutex m_lock;
    QStringList cachedUserLocations;
    QHash<QString, QString> m_locationsSources;
    WeakDelegates<ScanLocationManagerListener> listeners;
    QStringList forbiddenPrefixes;
    QStringList m_defaultLocations;
    QStringList m_excludedFoundLocations;
};

} // namespace purgo
