/*
 * Builds the removal list for application bundles given by path, without waiting for the
 * applications list to be scanned. A build runs as one task on the manager's serial queue, which
 * resolves each path to a bundle, looks for its files and puts them in the collector held by the
 * panel's grouping; the filled operation then goes to the caller on the main queue. The same
 * grouping later supplies the rows and the purpose line, so collector, outcome flags and texts
 * stay in one place. After a removal, the applications list is told to drop the deleted files.
 */
#include "engine/main-window-core/SelectedFilesNotScannedAppDataManager.h"

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/main-window-core/DroppedBundle.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"
#include "foundation/base/DisplayNameCacher.h"
#include "engine/removal-review/RemoverDisplayInfo.h"

namespace purgo {

// RemoveUnscannedAppDnDInfoData ----------------------------------------------------------------

RemoveUnscannedAppDnDInfoData::RemoveUnscannedAppDnDInfoData(QStringList paths)
    : m_paths(std::move(paths))
    , m_grouping(std::make_shared<RemoveFromNotificationInfoData>(false))
{
    m_grouping->setItemsCollector(std::make_shared<RemoveFromNotificationItemsCollector>());
}

void RemoveUnscannedAppDnDInfoData::reset()
{
    m_grouping->reset();
    // A search already under way keeps its own pointer to the old collector, so what it still
    // finds does not land in the new one.
    m_grouping->setItemsCollector(std::make_shared<RemoveFromNotificationItemsCollector>());
}

void RemoveUnscannedAppDnDInfoData::addItemsFrom(const OperationsDisplayInfoPtr &info)
{
    m_grouping->addItemsFrom(info);
}

void RemoveUnscannedAppDnDInfoData::addTo(ReviewDisplayItemsContainer &container)
{
    m_grouping->addTo(container);
}

CustomPurposeViewData RemoveUnscannedAppDnDInfoData::buildPurposeViewData()
{
    // Size, readiness and the two outcome texts are the shared grouping's.
    CustomPurposeViewData data = m_grouping->buildPurposeViewData();
    // Once the files are gone, at the start or by the removal, the grouping's outcome text stands;
    // replacing it below would still announce a running uninstall.
    if (m_grouping->isFullyRemovedAtStart() || m_grouping->isSuccessfullyRemoved())
        return data;
    QStringList names;
    for (const QString &path : m_paths)
        names << tq_displayNameAtPath(path);
    // Every given path counts here, also one where the search finds no bundle: two paths give two
    // names and so the text with the number of applications.
    data.purposeText = names.isEmpty() ? QString(QLatin1String("")) : SelectedFilesLocalizable::uninstallingAppsWithNames(names);
    return data;
}

void RemoveUnscannedAppDnDInfoData::validateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info,
                                                                      std::function<void(bool)> completion)
{
    // Held weakly so that the callback does not keep the grouping alive. If the grouping is gone
    // when the check ends, the answer is false; otherwise it is the grouping's flag as it stands
    // after the check.
    const std::weak_ptr<RemoveFromNotificationInfoData> grouping = m_grouping;
    m_grouping->validateIsAlreadyFullyRemovedInfo(info, [grouping, completion = std::move(completion)] {
        const auto held = grouping.lock();
        if (completion)
            completion(held && held->isFullyRemovedAtStart());
    });
}

// SelectedFilesNotScannedAppDataManager ---------------------------------------------------------

std::shared_ptr<SelectedFilesNotScannedAppDataManager> SelectedFilesNotScannedAppDataManager::make(QStringList paths)
{
    return std::make_shared<SelectedFilesNotScannedAppDataManager>(Private{}, std::move(paths));
}

// The first member copies the paths and the second takes them over by move. This relies on m_paths
// being declared first, since members are initialised in declaration order.
SelectedFilesNotScannedAppDataManager::SelectedFilesNotScannedAppDataManager(Private, QStringList paths)
    : m_paths(paths)
    , m_removeFromNotificationInfo(std::make_shared<RemoveUnscannedAppDnDInfoData>(std::move(paths)))
    , m_queue(QStringLiteral("SelectedFilesNotScannedAppDataManager.searchPathsToUninstallApp"))
{
}

QString SelectedFilesNotScannedAppDataManager::dialogTitleAtStart() const
{
    return SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotification();
}

void SelectedFilesNotScannedAppDataManager::buildOperationsDisplayInfoWithCompletion(
    const std::function<void(const OperationsDisplayInfoPtr &)> &completion, const std::function<void()> &isProcessing)
{
    m_completion = completion;
    m_isProcessing = isProcessing;
    // The search empties this working list, so it gets a copy, and m_paths stays complete for a
    // later build and for the step after the removal.
    m_pathsToProcessing = m_paths;
    if (m_isProcessing)
        m_isProcessing();
    // The captured pointer keeps the manager alive until the search has ended, even if the panel
    // drops it. The manager must be owned by a shared_ptr for this, which make provides.
    m_queue.async([self = shared_from_this()] { self->searchStep(); });
}

void SelectedFilesNotScannedAppDataManager::searchStep()
{
    const std::shared_ptr<RemoveFromNotificationItemsCollector> collector = m_removeFromNotificationInfo->itemsCollector();
    // One build is one task: the paths are searched one after another, last first.
    while (!m_pathsToProcessing.isEmpty()) {
        const QString path = m_pathsToProcessing.takeLast();
        const platform::BundlePtr bundle = internal::droppedBundleAtPath(path);
        // A path that yields no bundle is skipped and the search goes on with the others.
        if (!bundle)
            continue;
        const auto searchInfo = KnowledgeBaseSimpleSearchInfo::generateForBundle(bundle);
        const auto remains = SimpleRemainsInfo::make(bundle, {}, m_sizeStarter);
        if (!remains)
            continue;
        // Has to come before the paths are collected below, or the files known from the knowledge
        // base would be absent from the list. Without search info the quick search's own files are
        // still used.
        if (searchInfo)
            remains->appendKnowledgeBaseInfo(*searchInfo);
        QList<PathForRemovePtr> found;
        remains->addRemoveObjectPathsToArray(found);
        for (const PathForRemovePtr &item : std::as_const(found)) {
            if (item && collector)
                collector->addToRemoveItem(FastRemoveItem::makeWithPathForRemove(item));
        }
    }
    // Made and delivered even when nothing was found, so the caller still gets its answer and can
    // leave the processing state.
    const std::shared_ptr<RemoverDisplayInfo> info = RemoverDisplayInfo::make();
    if (collector)
        collector->fillRemoveDisplayInfo(*info);
    platform::onMain([self = shared_from_this(), info] {
        if (self->m_completion)
            self->m_completion(info);
    });
}

void SelectedFilesNotScannedAppDataManager::ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info,
                                                                                     std::function<void()> completion)
{
    // The answer can be dropped because the grouping keeps it as a flag, which
    // buildPurposeViewData reads later.
    m_removeFromNotificationInfo->validateIsAlreadyFullyRemovedInfo(info, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}

void SelectedFilesNotScannedAppDataManager::didSuccessfullyRemoved()
{
    const QStringList paths = m_paths;
    // The block owns a copy of the paths and does not capture this manager, so it can run after
    // the manager is gone. A path for which the list has no entry is skipped.
    AppsListManager::sharedManager()->addPostScanOpperation([paths] {
        const auto manager = AppsListManager::sharedManager();
        for (const QString &path : paths) {
            const AppsContainerPtr app = manager->findAppItemByAppPath(path);
            if (app && app->dependenciesContainer())
                app->dependenciesContainer()->removeAllItemsRemovedByUser();
        }
    });
}

} // namespace purgo
