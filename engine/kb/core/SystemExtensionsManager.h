#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Links the system extensions installed under "/Library/SystemExtensions/" to the applications
/// that carry them in "Contents/Library/SystemExtensions" (the two copies share only the
/// extension's bundle identifier): which applications go with given installed extensions, and
/// every (installed extension, carrying application) pair.
///
/// Thread-safe: the maps are guarded by one lock, held only for single map operations or copies;
/// listings, bundle reads and callbacks run outside it.
///
///     SystemExtensionsManager::shared()->registerAppsAt(applicationPaths);
///     const QSet<QString> apps = SystemExtensionsManager::shared()->appsPathToBeRemovedFor(extensionPaths);
class SystemExtensionsManager final
{
public:
    /// Yes, no, or undetermined (none) for the volume that holds a path.
    using ReadOnlyTest = std::function<std::optional<bool>(const QString &path)>;

    struct Options
    {
        /// Empty: "/Library/SystemExtensions/" under the system root.
        QString installedFolder;
        /// Null: `isVolumeReadOnly`.
        ReadOnlyTest isVolumeReadOnly;
    };

    explicit SystemExtensionsManager(Options options = {});

    [[nodiscard]] static const std::shared_ptr<SystemExtensionsManager> &shared();

    /// Registers each application's carried extensions, in order; loads the installed extensions
    /// after the first application whose extensions folder could be listed.
    void registerAppsAt(const QStringList &paths);
    /// Back to the state at creation.
    void reset();
    /// The applications carrying an extension with the identifier of any given installed copy.
    [[nodiscard]] QSet<QString> appsPathToBeRemovedFor(const QSet<QString> &installedPaths) const;
    /// Calls `block` with every installed extension and the bundle identifier of each application
    /// carrying it (each identifier once); nothing while the installed extensions are not loaded.
    void enumerate(const std::function<void(const QString &installedPath, const QString &appBundleId)> &block) const;

    /// `statvfs`'s read-only flag; none when the call fails.
    [[nodiscard]] static std::optional<bool> isVolumeReadOnly(const QString &path);

private:
    void registerAppAtPath(const QString &path);
    void loadInstalledExtensions();
    void walkInstalled(const QString &folder, int depth, QHash<QString, QString> &map) const;

    QString m_installedFolder;
    ReadOnlyTest m_isVolumeReadOnly;
    mutable std::mutex lock;
    std::optional<QHash<QString, QString>> systemExtensionBundleIdForPath;
    QHash<QString, QSet<QString>> appsPathsForExtensionBundleId;
};

} // namespace purgo
