#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-review/TrashManager.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-review/TrashCollector.h"
#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdaterItem.h"

#include <unordered_set>

namespace purgo {

namespace {

std::shared_ptr<TrashManager> &sharedManager()
{
    static std::shared_ptr<TrashManager> manager;
    return manager;
}

} // namespace

std::shared_ptr<TrashManager> TrashManager::sharedInstance()
{
    auto &manager = sharedManager();
    if (!manager)
        manager = std::make_shared<TrashManager>();
    return manager;
}

void TrashManager::setShared(std::shared_ptr<TrashManager> manager)
{
    sharedManager() = std::move(manager);
}

void TrashManager::clearInfo()
{
    m_isChanged = false;
    m_totalSize = 0;
    m_isAllSizeKnown = true;
    m_countOfSelectedItems = 0;
    m_applications = CategorySelectionInfo{};
    m_leftOvers = CategorySelectionInfo{};
    m_extensions = CategorySelectionInfo{};
    m_updates = CategorySelectionInfo{};
    m_updates.isUpdates = true;
}

void TrashManager::updateInfo()
{
    if (!m_isChanged)
        return;
    clearInfo();
    const std::shared_ptr<AppsListManager> manager = AppsListManager::sharedManager();
    saveSelectedInfoToObject(m_applications, manager->getList().get());
    saveSelectedInfoToObject(m_leftOvers, manager->getLeftovers().get());
    saveExtensionsSelectionInfoToObject(m_extensions);
    saveUpdaterInfoToObject(m_updates);
    m_countOfSelectedItems = m_applications.count + m_leftOvers.count + m_extensions.count + m_updates.count;
    m_totalSize = m_applications.size + m_leftOvers.size + m_extensions.size + m_updates.size;
}

const CategorySelectionInfo &TrashManager::applications()
{
    updateInfo();
    return m_applications;
}

const CategorySelectionInfo &TrashManager::leftOvers()
{
    updateInfo();
    return m_leftOvers;
}

const CategorySelectionInfo &TrashManager::extensions()
{
    updateInfo();
    return m_extensions;
}

const CategorySelectionInfo &TrashManager::updates()
{
    updateInfo();
    return m_updates;
}

std::int64_t TrashManager::totalSize()
{
    updateInfo();
    return m_totalSize;
}

bool TrashManager::isAllSizeKnown()
{
    updateInfo();
    return m_isAllSizeKnown;
}

std::int64_t TrashManager::countOfSelectedItems()
{
    updateInfo();
    return m_countOfSelectedItems;
}

void TrashManager::saveSelectedInfoToObject(CategorySelectionInfo &info, ApplicationsListProtocol *list)
{
    if (!list)
        return;
    std::unordered_set<std::shared_ptr<AppDependencyItem>> selected;
    TrashCollector::addSelectedDependenciesItemsFrom(*list, selected);
    std::int64_t count = 0;
    for (const auto &item : selected) {
        count += item->deepCount();
        if (item->isSizeCalculating())
            m_isAllSizeKnown = false;
        else if (item->isHighLevelItem() && !item->isNeedCalculateSize()) // the marker is no size
            info.size += std::int64_t(item->getSize());
    }
    info.count = count;
}

void TrashManager::saveExtensionsSelectionInfoToObject(CategorySelectionInfo &info)
{
    const auto manager = ExtManager::shared();
    if (!manager)
        return;
    for (const GenericExtItemPtr &extension : manager->buildRemoveList()) {
        if (!extension)
            continue;
        info.count += extension->deepCount();
        if (extension->totalSizeCalculated())
            info.size += extension->totalSize();
        else
            m_isAllSizeKnown = false;
    }
}

void TrashManager::saveUpdaterInfoToObject(CategorySelectionInfo &info)
{
    for (const std::shared_ptr<UpdaterItem> &item : ReviewServices::updateItems()) {
        if (!item || !item->isSelected())
            continue;
        info.count += 1;
        info.size += std::int64_t(item->updateSize());
    }
}

AppsContainerPtr TrashManager::applicationToUninstall() const
{
    const AppsContainerPtr app = m_applicationToUninstall.lock();
    const AppsListPtr owner = app ? app->getList() : nullptr;
    if (!owner)
        return app;
    const auto manager = AppsListManager::sharedManager();
    if (owner != manager->getList() && owner != manager->getLeftovers())
        return nullptr;
    return owner->isContainsAppItem(app) ? app : nullptr;
}

std::optional<CategorySelectionInfo> TrashManager::selectionInfoForScreenState(std::uint32_t state)
{
    switch (state) {
    case ScreenStateApplications: {
        if (AppsRemoveModeManager::shared()->isExpertModeTurnOn())
            return applications();
        const AppsContainerPtr app = applicationToUninstall();
        if (!app)
            return std::nullopt;
        CategorySelectionInfo info;
        info.isApplications = true;
        info.count = asGroupContainer(app) ? app->displayCountOfChildren() : 1;
        info.size = app->dependenciesContainer() ? app->dependenciesContainer()->getTotalSize() : 0;
        return info;
    }
    case ScreenStateRemains:
        return leftOvers();
    case ScreenStateExtensions:
        return extensions();
    case ScreenStateUpdater:
        return updates();
    default:
        return std::nullopt;
    }
}

ReviewRequestPtr TrashManager::buildCurrentSelectionReviewRequestForScreenState(std::uint32_t state)
{
    if (state > ScreenStateExtensions)
        return nullptr;
    return buildCurrentSelectionReviewRequest(ReviewRequestMode(state + 1));
}

ReviewRequestPtr TrashManager::buildCurrentSelectionReviewRequest(ReviewRequestMode mode)
{
    auto request = std::make_shared<ReviewRequest>();
    request->mode = mode;
    request->ignoringSelection = false;
    const AppsListPtr list = AppsListManager::sharedManager()->getList();
    if (!list)
        return request;
    for (const AppsContainerPtr &app : list->getAppsWithSort(-1)) {
        if (asGroupContainer(app) && app->dependenciesContainer() && app->dependenciesContainer()->areAllSelected())
            request->addEmptyFolderPathForGroup(app);
    }
    return request;
}

void TrashManager::fillRemoverDisplayInfo(RemoverDisplayInfo &info, const ReviewRequest *request)
{
    const std::shared_ptr<AppsListManager> manager = AppsListManager::sharedManager();
    const std::shared_ptr<SizeCalculation> sizes = manager->sizeCalculation() ? manager->sizeCalculation() : SizeCalculation::GetInstance();
    sizes->clearPriorityItems();
    TrashCollector::addReviewDisplayItemsToInfo(info, request);
    info.iterateItemsWithBlock([](const ReviewDisplayItemPtr &item) {
        if (const auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item))
            app->calculateSizeWithSizeCalculation();
        else if (const auto dependency = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(item))
            dependency->calculateSizeWithSizeCalculation();
    });
    sizes->startCalculate();
}

} // namespace purgo
