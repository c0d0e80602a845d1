#pragma once

#include "engine/kb/domains/SeparatedBundleItem.h"
#include "engine/files/DepFileItem.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace purgo {

class AppDependencyItem;
class AppsGroupInfo;
using AppsGroupInfoPtr = std::shared_ptr<AppsGroupInfo>;

/// The description of one application group while a separation runs: what identifies and
/// names it, its folders, its member bundles, its skip-listed and system bundles, the files of
/// its folders that no application claims, and the further files the engine attaches to it.
/// The bundle group tree makes and fills it; the applications list makes the group entry from
/// it and keeps it as that entry's creation information.
///
/// Nothing is ever removed from its sets and lists. The identifier, name, sub-folders and
/// sub-files are fixed at creation.
///
/// Thread-safe: the separation's worker fills it while the main thread may already make group
/// entries from it, so every set and list is guarded by one small lock, held only while the
/// set or list itself is touched (file trees are read and shared services asked outside it).
///
///     auto info = AppsGroupInfo::make(u"/Applications/Suite"_s, u"Suite"_s, {}, {});
///     info->setGroupPath(u"/Applications/Suite"_s);
///     info->addSeparatedBundle(separated);
///     info->addFolderCombiningPath(u"/Applications/Suite/Read Me.pdf"_s);
class AppsGroupInfo final
{
    struct Private
    {
    };

public:
    AppsGroupInfo(Private, QString uniqueIdentifier, QString name, QStringList subDirectories, QStringList subFiles);
    AppsGroupInfo(const AppsGroupInfo &) = delete;
    AppsGroupInfo &operator=(const AppsGroupInfo &) = delete;

    /// A group always has an identifier and a name; every other field starts empty.
    [[nodiscard]] static AppsGroupInfoPtr make(const QString &uniqueIdentifier, const QString &name,
                                               const QStringList &subDirectories = {}, const QStringList &subFiles = {});

    [[nodiscard]] const QString &uniqueIdentifier() const { return m_uniqueIdentifier; }
    [[nodiscard]] const QString &name() const { return m_name; }
    /// Folders whose direct entries belong to the group.
    [[nodiscard]] const QStringList &subDirectories() const { return m_subDirectories; }
    /// Single paths that belong to the group.
    [[nodiscard]] const QStringList &subFiles() const { return m_subFiles; }

    /// The group's folder, if it has one.
    [[nodiscard]] std::optional<QString> groupPath() const;
    void setGroupPath(const std::optional<QString> &path);

    /// Dependency items made from the group's folders, in the order they were added.
    [[nodiscard]] std::vector<std::shared_ptr<AppDependencyItem>> filesFromFolderCombining() const;
    void setFilesFromFolderCombining(std::vector<std::shared_ptr<AppDependencyItem>> items);

    /// The member bundles (neither skip-listed nor system), in no fixed order.
    [[nodiscard]] std::vector<SeparatedBundleItemPtr> separatedBundles() const;

    /// Paths of the group's skip-listed bundles and of paths added with `addSkipPath`.
    [[nodiscard]] QSet<QString> skipBundles() const;
    void setSkipBundles(const QSet<QString> &paths);
    /// Paths of the group's system bundles and of system bundles found in its folders.
    [[nodiscard]] QSet<QString> systemBundles() const;
    void setSystemBundles(const QSet<QString> &paths);

    /// Files a skip-listed bundle by its path, else a system bundle by its path, else keeps the
    /// item as a member. A bundle without a path that is skip-listed or system is dropped.
    void addSeparatedBundle(const SeparatedBundleItemPtr &item);
    /// Makes a folder-combining item of a path inside the group's folders, unless the path is a
    /// known dependency already, a system bundle (then recorded as such), a skip path, or a
    /// Finder-data or custom-icon file. Asks the shared services on the calling thread.
    void addFolderCombiningPath(const QString &path);
    void addSkipPath(const QString &path);

    /// The files the engine attached, each once, in no fixed order.
    [[nodiscard]] std::vector<DepFileItemPtr> extraDependencies() const;
    void addExtraDependency(const DepFileItemPtr &item);

    /// Whether a bundle path is a system bundle: the shared identifier builder names its
    /// domain and the shared bundle-exclude list calls that domain system.
    [[nodiscard]] static bool isSystemBundlePath(const QString &path);

private:
    const QString m_uniqueIdentifier;
    const QString m_name;
    const QStringList m_subDirectories;
    const QStringList m_subFiles;

    mutable std::mutex m_lock; // guards everything below
    std::optional<QString> m_groupPath;
    std::vector<std::shared_ptr<AppDependencyItem>> m_filesFromFolderCombining;
    std::unordered_set<const AppDependencyItem *> m_folderCombiningSet; // the items of the list above
    std::vector<DepFileItemPtr> m_extraDependencies;
    std::unordered_set<DepFileItemPtr> m_extraDependencySet;
    std::vector<SeparatedBundleItemPtr> m_bundles;
    std::unordered_set<SeparatedBundleItemPtr> m_bundleSet;
    QSet<QString> m_skipBundles;
    QSet<QString> m_systemBundles;
};

} // namespace purgo
