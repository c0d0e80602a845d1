// Reporting the files of each node to the delegate, and the group entries of a scan.

#include "leftovers/separation/DependenciesTreeSeparator.h"

#include "apps/protocols/DependenciesContainerProtocol.h"
#include "leftovers/engine/AppDependenciesList.h"
#include "leftovers/engine/AppDependencyGroup.h"
#include "leftovers/engine/AppDependencyItem.h"
#include "leftovers/engine/AppsGroupInfo.h"
#include "leftovers/engine/BundleGroupTree.h"
#include "utilities/StringExtensions.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

namespace purgo {

namespace {

/// Items of a set split the way duplicate removal treats them.
struct SplitItems
{
    std::vector<DepFileItemPtr> bundles;
    std::vector<DepFileItemPtr> folders;
    std::vector<DepFileItemPtr> files;
};

SplitItems splitForDuplicateRemoval(const DependenciesTreeSeparator::DepItemSet &set)
{
    SplitItems split;
    for (const DepFileItemPtr &item : set) {
        if (!item)
            continue;
        if (item->isBundleDepItem())
            split.bundles.push_back(item);
        else if (item->getFileItem() && item->getFileItem()->isDir())
            split.folders.push_back(item);
        else
            split.files.push_back(item);
    }
    return split;
}

/// The nearest enclosing folder of a clean absolute path ("" above the root).
QString enclosingFolderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return slash == 0 && path.size() > 1 ? QStringLiteral("/") : QString();
    return path.left(slash);
}

/// True when one of `path`'s enclosing folders (never the path itself) is in `folders`.
bool hasEnclosingFolderIn(const QString &path, const QSet<QString> &folders)
{
    for (QString folder = enclosingFolderOfPath(path); !folder.isEmpty(); folder = enclosingFolderOfPath(folder)) {
        if (folders.contains(folder))
            return true;
        if (folder == QLatin1String("/"))
            break;
    }
    return false;
}

} // namespace

namespace internal {

DependenciesTreeSeparator::DepItemSet removeDoubleContentPairwise(const DependenciesTreeSeparator::DepItemSet &set)
{
    if (set.size() < 2)
        return set;
    SplitItems split = splitForDuplicateRemoval(set);
    std::vector<DepFileItemPtr> &folders = split.folders;
    if (folders.size() >= 2) {
        std::stable_sort(folders.begin(), folders.end(),
                         [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath().size() < b->getPath().size(); });
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const QString outer = folders[i]->getPath();
            for (std::size_t j = folders.size(); j-- > i + 1;) {
                if (StringParentFolder::isInFolder(folders[j]->getPath(), outer))
                    folders.erase(folders.begin() + std::ptrdiff_t(j));
            }
        }
    }
    DependenciesTreeSeparator::DepItemSet result(folders.cbegin(), folders.cend());
    for (const DepFileItemPtr &file : split.files) {
        const QString path = file->getPath();
        const bool inside = std::any_of(folders.cbegin(), folders.cend(), [&path](const DepFileItemPtr &folder) {
            return StringParentFolder::isInFolder(path, folder->getPath());
        });
        if (!inside)
            result.insert(file);
    }
    result.insert(split.bundles.cbegin(), split.bundles.cend());
    return result;
}

} // namespace internal

DependenciesTreeSeparator::DepItemSet DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(const DepItemSet &set)
{
    if (set.size() < 2)
        return set;
    const SplitItems split = splitForDuplicateRemoval(set);
    // A folder or file goes when any folder of the set encloses it: a folder that encloses
    // another is shorter, so the pairwise form drops exactly these. Looking up each enclosing
    // folder in a set replaces the comparison of every pair.
    QSet<QString> folderPaths;
    folderPaths.reserve(qsizetype(split.folders.size()));
    for (const DepFileItemPtr &folder : split.folders)
        folderPaths.insert(QDir::cleanPath(folder->getPath()));
    DepItemSet result;
    const auto keepUnlessEnclosed = [&](const std::vector<DepFileItemPtr> &items) {
        for (const DepFileItemPtr &item : items) {
            if (folderPaths.isEmpty() || !hasEnclosingFolderIn(QDir::cleanPath(item->getPath()), folderPaths))
                result.insert(item);
        }
    };
    keepUnlessEnclosed(split.folders);
    keepUnlessEnclosed(split.files);
    result.insert(split.bundles.cbegin(), split.bundles.cend());
    return result;
}

void DependenciesTreeSeparator::report(const DepItemSet &items, const DomainIdentifierPtr &domain, bool skipLeftover,
                                       const platform::DispatchGroup &dispatchGroup) const
{
    const auto delegate = m_pDelegate.lock();
    if (!delegate)
        return;
    const DepItemSet unique = removeDoubleContentFromDependenciesSet(items);
    std::vector<DepFileItemPtr> files(unique.cbegin(), unique.cend());
    // One order for every run, so that lists fill the same way.
    std::sort(files.begin(), files.end(), [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
    delegate->foundDependendencies(files, domain, skipLeftover, dispatchGroup);
}

void DependenciesTreeSeparator::addAllDependendenciesUsingDelegate()
{
    m_rootTreeElement->recalculateDeepCountStatistics();
    const platform::DispatchGroup group;
    for (const BundleTreeNodePtr &subRoot : m_rootTreeElement->getSubTrees())
        addAllDependenciesFromTree(subRoot, false, group);
    m_rootTreeElement->clearStatsTreesInfo();
    if (!platform::isMainThread() && !group.wait(m_services.resultsWaitMs))
        status(QStringLiteral("Results were not taken over within %1 ms").arg(m_services.resultsWaitMs));
    platform::onMain([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->createAppGroups();
    });
}

void DependenciesTreeSeparator::addAllDependenciesFromTree(const BundleTreeNodePtr &tree, bool hideLeftovers,
                                                           const platform::DispatchGroup &dispatchGroup)
{
    if (!tree)
        return;
    const BundleTreeNodeStatisticsPtr own = tree->currentNodeStats();
    const BundleTreeNodeStatisticsPtr deep = tree->currentNodeStatsPlusSubNodes();
    if (!own || !deep)
        return;
    const auto sizeOf = [](const std::optional<BundleTreeNodeStatistics::NodeSet> &set) { return set ? set->size() : std::size_t(0); };
    const std::size_t visible = sizeOf(deep->visibleTrees);
    const std::size_t strong = sizeOf(deep->strongAppTrees);
    const std::size_t skipped = sizeOf(deep->skipTrees);
    const bool plugin = deep->hasPluginItem;
    const std::int32_t level = tree->getLevel();

    const bool clean = !tree->isSystemBundleID() && own->countOfSystemApps == 0 && own->countOfSystemBundleTrees == 0;
    const bool systemBelow = deep->countOfSystemApps > 0 || deep->countOfSystemBundleTrees > 0;
    const bool candidate = clean && !systemBelow && !tree->isCommonDomain() && visible <= 1;
    const bool combine = candidate && (level != 1 || own->countOfVisibleApps > 0 || (strong <= 1 && visible == 0));

    if (combine && !plugin && level != 0) {
        if (visible == 0 && (skipped > 0 || (hideLeftovers && strong == 0)))
            return;
        BundleTreeNodePtr target;
        if (visible > 0)
            target = deep->visibleTrees->cbegin()->lock();
        else if (strong == 1)
            target = deep->strongAppTrees->cbegin()->lock();
        if (!target)
            target = tree;
        if (const BundleTreeNodePtr destination = target->destinationTree())
            target = destination;
        const DomainIdentifierPtr domain = target->buildDomainIdentifier();
        DepItemSet files;
        tree->addDependenciesToSet(files, true);
        tree->addReportMark(QStringLiteral("combined %1 %2").arg(visible == 1 ? QStringLiteral("app") : QStringLiteral("remains"),
                                                                 target->getFullName()),
                            true);
        if (tree->containsHideInRemainsDeep())
            tree->setHideInRemains(true);
        report(files, domain, isSkipDomainIdentifier(domain) || tree->hideInRemains(), dispatchGroup);
        return;
    }

    if (own->countOfAllTypeApps() == 0) {
        if (const auto groups = bundleGroupTree()) {
            if (const AppsGroupInfoPtr represented = tree->getRepresentedGroupInTree(*groups)) {
                tree->addReportMark(QStringLiteral("combined group %1").arg(represented->uniqueIdentifier()), false);
                if (const AppsGroupInfoPtr info = groups->groupTreeInfoForGroupId(represented->uniqueIdentifier())) {
                    DepItemSet ownFiles;
                    tree->addDependenciesToSet(ownFiles, false);
                    for (const DepFileItemPtr &file : ownFiles)
                        info->addExtraDependency(file);
                }
            }
        }
    }
    if (clean && (own->countOfVisibleApps > 0 || (own->countOfSkipApps == 0 && tree->isStrongAppReference()))) {
        const DomainIdentifierPtr domain = tree->buildDomainIdentifier();
        DepItemSet files;
        tree->addDependenciesToSet(files, false);
        tree->addReportMark(QStringLiteral("single %1 %2").arg(visible == 1 ? QStringLiteral("app") : QStringLiteral("remains"),
                                                               domain ? domain->uniqueIdentifier() : QString()),
                            false);
        report(files, domain, isSkipDomainIdentifier(domain) || tree->hideInRemains(), dispatchGroup);
    }
    const bool hideChildren = tree->isCommonDomain() ? false : (hideLeftovers ? true : level > 1);
    if (visible == 0 && strong == 0 && !tree->isCommonDomain())
        return;
    const QList<BundleTreeNodePtr> children = tree->getSubTrees().values();
    for (const BundleTreeNodePtr &child : children)
        addAllDependenciesFromTree(child, hideChildren, dispatchGroup);
}

void DependenciesTreeSeparator::createAppGroups()
{
    status(QStringLiteral("Start create app groups..."));
    const SeparationAppsModelPtr model = m_appsModel.lock();
    const auto groups = bundleGroupTree();
    if (model) {
        model->finishConfigurationOfAllItems();
        if (groups) {
            groups->iterateOverRecordsWithBlock([&](const AppsGroupInfoPtr &record) {
                if (!record)
                    return;
                const AppsContainerPtr group = model->addGroupWithInfo(record);
                if (!group)
                    return;
                std::vector<AppsContainerPtr> remembered;
                for (const SeparatedBundleItemPtr &separated : record->separatedBundles()) {
                    const AppsContainerPtr app = separated ? model->appByIdentifier(separated->domainIdentifier()) : nullptr;
                    if (!app || app->parent())
                        continue;
                    const AppDependencyItemPtr dependency =
                        AppDependencyItemGenerator::GetInstance()->getCachedItemByDepItem(separated->bundle());
                    if (const auto list = app->getDependencies(); list && dependency)
                        list->removeItem(dependency, AppDependencyGroup::GetGroupNameByType(kExecutablesGroup));
                    remembered.push_back(app);
                }
                for (const AppsContainerPtr &app : remembered) {
                    if (!model->isInApplicationsList(app))
                        model->forceRemoveFromModelAppItem(app);
                }
                if (const AppsGroupInfoPtr info = groups->groupTreeInfoForGroupId(record->uniqueIdentifier())) {
                    if (const auto container = group->dependenciesContainer()) {
                        for (const DepFileItemPtr &extra : info->extraDependencies())
                            container->addFileItem(extra);
                    }
                }
                if (model->hasAppInfoDependency(group)) {
                    const std::lock_guard lock(m_groupsLock);
                    m_createdGroups.push_back(record);
                } else {
                    model->removeFromModelAppItem(group);
                }
            });
        }
    }
    status(QStringLiteral("End create app groups..."));
    if (model)
        model->removeDuplicateRemains();
}

} // namespace purgo
