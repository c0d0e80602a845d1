#pragma once

#include "engine/kb/domains/DomainRecords.h"
#include "engine/kb/domains/SeparatedBundleItem.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/BundlesTreeManager.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class KnowledgeBase;

/// The groups of one separation: group information by group identifier, and which group a
/// folder stands for. Groups are only added.
///
/// Not thread-safe: used by one separation at a time on its worker.
class GroupsTreeManager final
{
public:
    /// The group stored under the identifier, or null.
    [[nodiscard]] AppsGroupInfoPtr groupInfoForGroupId(const QString &groupId) const;
    /// Stores the group under its identifier (replacing an earlier one) and, when it has a
    /// folder, the identifier under that folder (replacing an earlier one).
    void addGroup(const AppsGroupInfoPtr &group);
    /// The identifier of the group that stands for the folder, or none.
    [[nodiscard]] std::optional<QString> groupIdForCommonPath(const QString &path) const;
    /// Calls `f` for every group, in the order of their identifiers.
    void iterateGroups(const std::function<void(const AppsGroupInfoPtr &)> &f) const;

private:
    QHash<QString, QString> groupIdForCommonPath_;
    QMap<QString, AppsGroupInfoPtr> groupInfoForGroupId_;
};

/// Works out the application groups of one scan: the applications of a suite folder directly
/// under an Applications folder ("/Applications" or the user's own), and the applications the
/// knowledge base declares as one domain group.
///
/// The separation engine makes a new tree per scan, adds every found application bundle
/// (`addItem`), distributes them (`distributeApps`, before the service-file search and once more
/// after it), asks which group a bundle or identifier belongs to, and walks all groups to make
/// the group entries of the applications list.
///
/// Paths are physical: "/Applications" and "/Applications/Utilities" are resolved against the
/// system root, and folders are compared by whole components.
///
/// Not thread-safe: every call comes from the separation's worker. The group information it
/// hands out is thread-safe itself.
///
///     BundleGroupTree tree;
///     for (const SeparatedBundleItemPtr &app : found)
///         tree.addItem(app);
///     tree.distributeApps();
///     tree.iterateOverRecordsWithBlock([&](const AppsGroupInfoPtr &group) { makeGroupEntry(group); });
class BundleGroupTree final : public BundleGroupTreeLookup
{
public:
    /// The knowledge base's domain group that lists a domain, or null.
    using DomainGroupLookup = std::function<KnowledgeRecordDomainGroupPtr(const DomainIdentifier &identifier)>;
    /// The name the file manager shows for a folder.
    using DisplayNameLookup = std::function<QString(const QString &path)>;

    /// The shared knowledge base, the file manager's display names and the user's Applications
    /// folder of the standard paths.
    BundleGroupTree();
    /// Empty lookups or an absent folder take the defaults above.
    BundleGroupTree(DomainGroupLookup domainGroups, DisplayNameLookup displayNames,
                    std::optional<QString> userApplicationsPath = std::nullopt);

    /// A lookup that asks `knowledgeBase` (null: never a group).
    [[nodiscard]] static DomainGroupLookup domainGroupsOf(std::shared_ptr<const KnowledgeBase> knowledgeBase);

    /// Registers an application bundle and makes its group when it is the first of it.
    void addItem(const SeparatedBundleItemPtr &item);
    /// Hands every registered bundle to its groups, then every entry of each group's folders.
    void distributeApps();
    /// Calls `f` once for every group, in no defined order.
    void iterateOverRecordsWithBlock(const std::function<void(const AppsGroupInfoPtr &)> &f) const;
    /// The group of the bundle's first group identifier, or null.
    [[nodiscard]] AppsGroupInfoPtr groupTreeInfoForBundleItem(const SeparatedBundleItem &item) const override;
    [[nodiscard]] AppsGroupInfoPtr groupTreeInfoForGroupId(const QString &groupId) const;

    /// The top folder under an Applications folder that holds the bundle at `bundlePath`, or
    /// none (directly in an Applications folder, in a Utilities folder, or elsewhere).
    [[nodiscard]] std::optional<QString> commonPathForBundlePath(const QString &bundlePath) const;

    [[nodiscard]] const QString &userApplicationsPath() const { return m_userApplicationsPath; }
    [[nodiscard]] const BundlesTreeManager &bundleManager() const { return m_bundleManager; }
    [[nodiscard]] const GroupsTreeManager &groupManager() const { return m_groupManager; }

private:
    [[nodiscard]] QStringList groupIdsForBundleItem(const SeparatedBundleItem &item) const;

    BundlesTreeManager m_bundleManager;
    GroupsTreeManager m_groupManager;
    DomainGroupLookup m_domainGroups;
    DisplayNameLookup m_displayNames;
    QString m_userApplicationsPath;
    QString m_userUtilitiesPath;
    QString m_applicationsPath;
    QString m_utilitiesPath;
};

} // namespace purgo
