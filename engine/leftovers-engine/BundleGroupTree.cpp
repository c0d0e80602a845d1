/*
 * Sorts application bundles into groups under two kinds of key: the suite folder that holds them,
 * or the unique identifier of a knowledge-base domain group. addItem prefers the folder and makes
 * the domain's group only for a bundle without one, but it notes the domain's identifier on the
 * bundle's tree info in both cases. groupIdsForBundleItem reads the two keys back, and
 * distributeApps and groupTreeInfoForBundleItem build on its answer, so bundles have to be added
 * before either is called. The group manager's two maps are filled by addItem alone and only read
 * afterwards.
 */
#include "engine/leftovers-engine/BundleGroupTree.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/PathsGenerator.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QDir>

namespace purgo {

namespace {

/// The folder that holds `path` ("/" for "/" itself), cleaned.
QString groupTreeParentFolder(const QString &path)
{
    // Cleaning drops a trailing slash, so "/Applications/Foo/" gives "/Applications" and not
    // "/Applications/Foo".
    const QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    // Zero is an entry directly under "/", and -1 a name without a slash. Both give "/", whose own
    // parent is "/" again; commonPathForBundlePath ends its walk on that.
    if (slash <= 0)
        return QStringLiteral("/");
    return cleaned.left(slash);
}

/// Hands every entry directly inside `folder` (hidden ones and broken links included) to the
/// group; a folder that cannot be read adds nothing.
void addFolderEntriesToGroup(const QString &folder, AppsGroupInfo &group)
{
    const QDir dir(folder);
    // QDir::System is what makes Qt list broken links. The names come without their folder, hence
    // the prefix below.
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString &name : names)
        group.addFolderCombiningPath(prefix + name);
}

} // namespace

// ---------------------------------------------------------------------------------------------

AppsGroupInfoPtr GroupsTreeManager::groupInfoForGroupId(const QString &groupId) const
{
    return groupInfoForGroupId_.value(groupId);
}

void GroupsTreeManager::addGroup(const AppsGroupInfoPtr &group)
{
    if (!group)
        return;
    groupInfoForGroupId_.insert(group->uniqueIdentifier(), group);
    // The folder is either a suite folder, which is also the group's identifier, or the path of a
    // domain group. When two groups name the same folder, the one added last answers for it.
    if (const std::optional<QString> path = group->groupPath())
        groupIdForCommonPath_.insert(*path, group->uniqueIdentifier());
}

std::optional<QString> GroupsTreeManager::groupIdForCommonPath(const QString &path) const
{
    const auto it = groupIdForCommonPath_.constFind(path);
    if (it == groupIdForCommonPath_.constEnd())
        return std::nullopt;
    return *it;
}

void GroupsTreeManager::iterateGroups(const std::function<void(const AppsGroupInfoPtr &)> &f) const
{
    if (!f)
        return;
    // The walk goes over the live map, so `f` must not add groups.
    for (const AppsGroupInfoPtr &group : groupInfoForGroupId_)
        f(group);
}

// ---------------------------------------------------------------------------------------------

BundleGroupTree::BundleGroupTree()
    : BundleGroupTree({}, {}, std::nullopt)
{
}

BundleGroupTree::BundleGroupTree(DomainGroupLookup domainGroups, DisplayNameLookup displayNames,
                                 std::optional<QString> userApplicationsPath)
    : m_domainGroups(std::move(domainGroups))
    , m_displayNames(std::move(displayNames))
{
    if (!m_domainGroups) {
        // The shared instance is fetched at each lookup and not held by the tree.
        m_domainGroups = [](const DomainIdentifier &identifier) {
            return KnowledgeBase::sharedInstance()->groupBySubdomainIdentifier(&identifier);
        };
    }
    if (!m_displayNames)
        m_displayNames = [](const QString &path) { return StringFileManager::getDisplayNameAtPath(path); };
    // An absent folder takes the standard one, while an empty string given by the caller switches
    // the user's folder off: both user paths then stay empty, and commonPathForBundlePath tests
    // for that before using them.
    const QString user = userApplicationsPath ? *userApplicationsPath : PathsGenerator::GetInstance().buildUserApplicationsDirectory();
    if (!user.isEmpty()) {
        m_userApplicationsPath = QDir::cleanPath(user);
        m_userUtilitiesPath = m_userApplicationsPath + QStringLiteral("/Utilities");
    }
    m_applicationsPath = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    m_utilitiesPath = platform::SystemRoot::resolve(QStringLiteral("/Applications/Utilities"));
}

BundleGroupTree::DomainGroupLookup BundleGroupTree::domainGroupsOf(std::shared_ptr<const KnowledgeBase> knowledgeBase)
{
    // The lambda owns a share of the knowledge base, so the lookup may outlive the caller's
    // pointer.
    return [knowledgeBase = std::move(knowledgeBase)](const DomainIdentifier &identifier) -> KnowledgeRecordDomainGroupPtr {
        return knowledgeBase ? knowledgeBase->groupBySubdomainIdentifier(&identifier) : nullptr;
    };
}

// With the system root at "/", "/Applications/Suite/Tools/App.app" starts at its parent
// "/Applications/Suite/Tools", climbs to "/Applications/Suite", finds "/Applications" above that
// and returns "/Applications/Suite". "/Applications/App.app" has "/Applications" itself as parent,
// which is not strictly inside, so it has no common folder.
std::optional<QString> BundleGroupTree::commonPathForBundlePath(const QString &bundlePath) const
{
    if (bundlePath.isEmpty())
        return std::nullopt;
    const auto isTopFolder = [this](const QString &folder) {
        return folder == m_applicationsPath || (!m_userApplicationsPath.isEmpty() && folder == m_userApplicationsPath);
    };
    const QString parent = groupTreeParentFolder(bundlePath);
    const bool inApplications = platform::SystemRoot::isStrictlyInside(parent, m_applicationsPath);
    const bool inUserApplications =
        !m_userApplicationsPath.isEmpty() && platform::SystemRoot::isStrictlyInside(parent, m_userApplicationsPath);
    if (!inApplications && !inUserApplications)
        return std::nullopt;
    // Tested on the bundle's path and not on its parent, so that a bundle lying directly in
    // Utilities is excluded as well. Otherwise Utilities would become a suite folder.
    if (platform::SystemRoot::isStrictlyInside(bundlePath, m_utilitiesPath)
        || (!m_userUtilitiesPath.isEmpty() && platform::SystemRoot::isStrictlyInside(bundlePath, m_userUtilitiesPath)))
        return std::nullopt;

    QString current = parent;
    for (QString above = groupTreeParentFolder(current); !isTopFolder(above); above = groupTreeParentFolder(current)) {
        if (above == current)
            return std::nullopt; // reached "/" without meeting an Applications folder
        current = above;
    }
    return current;
}

void BundleGroupTree::addItem(const SeparatedBundleItemPtr &item)
{
    // Both keys and the bundle manager's lookup need the path and the domain identifier, so an
    // item without them is left out, as is a bundle embedded in another application.
    if (!item || !item->bundle() || !item->domainIdentifier())
        return;
    const BundleDepFileItem &bundle = *item->bundle();
    const QString path = bundle.getPath();
    if (path.isEmpty() || bundle.isInOtherApp())
        return;

    const KnowledgeRecordDomainGroupPtr domainGroup = m_domainGroups(*item->domainIdentifier());
    std::optional<QString> domainGroupId;
    if (domainGroup && domainGroup->domainIdentifier())
        domainGroupId = domainGroup->domainIdentifier()->uniqueIdentifier();

    const std::optional<QString> commonPath = commonPathForBundlePath(path);
    if (!commonPath && !domainGroupId)
        return;

    // Past the return above, domainGroupId is set here, and it is set only from a non-null
    // domainGroup, so both may be dereferenced.
    if (!commonPath) {
        if (!m_groupManager.groupInfoForGroupId(*domainGroupId)) {
            const AppsGroupInfoPtr group =
                AppsGroupInfo::make(*domainGroupId, domainGroup->name(), domainGroup->subDirectories(), domainGroup->subFiles());
            group->setGroupPath(domainGroup->path());
            m_groupManager.addGroup(group);
        }
    } else if (!m_groupManager.groupInfoForGroupId(*commonPath)) {
        // The folder is the key, and the domain group adds just its extra folders and files. They
        // come from the first bundle seen in the folder; a later bundle with another domain group
        // does not change them.
        const AppsGroupInfoPtr group = domainGroupId
            ? AppsGroupInfo::make(*commonPath, m_displayNames(*commonPath), domainGroup->subDirectories(), domainGroup->subFiles())
            : AppsGroupInfo::make(*commonPath, m_displayNames(*commonPath));
        group->setGroupPath(*commonPath);
        m_groupManager.addGroup(group);
    }

    m_bundleManager.addBundle(item);
    // The domain identifier is stored even when the group was made for the folder, so it may name
    // a group that was never made. Whoever looks it up has to expect null.
    if (const BundleTreeInfoPtr info = m_bundleManager.bundleInfo(item->domainIdentifier()->uniqueIdentifier())) {
        info->addPathOfBinary(path);
        info->setXmlGroupId(domainGroupId);
    }
}

// The order matters: the folder's group comes before the domain's, and groupTreeInfoForBundleItem
// takes the first one.
QStringList BundleGroupTree::groupIdsForBundleItem(const SeparatedBundleItem &item) const
{
    QStringList identifiers;
    if (!item.bundle() || item.bundle()->getPath().isEmpty())
        return identifiers;
    if (const std::optional<QString> commonPath = commonPathForBundlePath(item.bundle()->getPath())) {
        if (const std::optional<QString> groupId = m_groupManager.groupIdForCommonPath(*commonPath))
            identifiers.append(*groupId);
    }
    if (item.domainIdentifier()) {
        if (const BundleTreeInfoPtr info = m_bundleManager.bundleInfo(item.domainIdentifier()->uniqueIdentifier())) {
            if (info->xmlGroupId())
                identifiers.append(*info->xmlGroupId());
        }
    }
    return identifiers;
}

void BundleGroupTree::distributeApps()
{
    // A bundle may go to two groups, its folder's and its domain's. An identifier without a group
    // is passed over.
    for (const SeparatedBundleItemPtr &item : m_bundleManager.bundlesWithGroups()) {
        for (const QString &groupId : groupIdsForBundleItem(*item)) {
            if (const AppsGroupInfoPtr group = m_groupManager.groupInfoForGroupId(groupId))
                group->addSeparatedBundle(item);
        }
    }
    // The group's own folder and its subdirectories are listed one level deep, while the extra
    // files are handed over as they stand. The folders are read anew on each run, so a second run
    // picks up entries created since the first.
    m_groupManager.iterateGroups([](const AppsGroupInfoPtr &group) {
        if (const std::optional<QString> folder = group->groupPath())
            addFolderEntriesToGroup(*folder, *group);
        for (const QString &folder : group->subDirectories())
            addFolderEntriesToGroup(folder, *group);
        for (const QString &file : group->subFiles())
            group->addFolderCombiningPath(file);
    });
}

void BundleGroupTree::iterateOverRecordsWithBlock(const std::function<void(const AppsGroupInfoPtr &)> &f) const
{
    m_groupManager.iterateGroups(f);
}

AppsGroupInfoPtr BundleGroupTree::groupTreeInfoForBundleItem(const SeparatedBundleItem &item) const
{
    const QStringList identifiers = groupIdsForBundleItem(item);
    return identifiers.isEmpty() ? nullptr : m_groupManager.groupInfoForGroupId(identifiers.constFirst());
}

AppsGroupInfoPtr BundleGroupTree::groupTreeInfoForGroupId(const QString &groupId) const
{
    return m_groupManager.groupInfoForGroupId(groupId);
}

} // namespace purgo
