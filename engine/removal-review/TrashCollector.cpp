#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-review/TrashCollector.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewRequest.h"
#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdaterItem.h"

namespace purgo {

namespace {

constexpr SORT_TYPE AllApps = -1;

QList<AppDependencyItemInterfacePtr> displaySources(const std::vector<AppDependencyItemPtr> &items)
{
    QList<AppDependencyItemInterfacePtr> sources;
    for (const AppDependencyItemPtr &item : items) {
        if (auto source = AppDependencyDisplaySource::make(item))
            sources.append(source);
    }
    return sources;
}

void addList(RemoverDisplayInfo &info, const AppsListPtr &list)
{
    if (!list)
        return;
    for (const AppsContainerPtr &app : list->getAppsWithSort(AllApps)) {
        if (!app || !app->dependenciesContainer())
            continue;
        switch (app->dependenciesContainer()->getRemoveState()) {
        case 1:
            info.addReviewDisplayItem(RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(app), std::nullopt,
                                                                  app->isLeftover() ? RemoveDisplayAppItemRemoveType::Partial
                                                                                    : RemoveDisplayAppItemRemoveType::Whole}
                                          .buildItem());
            break;
        case -1: {
            const std::shared_ptr<AppDependenciesList> dependencies = app->getDependencies();
            if (!dependencies || dependencies->getCountOfDependenciesInRemoveList() < 1)
                break;
            const std::vector<AppDependencyItemPtr> removeList = dependencies->getRemoveList();
            if (removeList.empty())
                break;
            info.addReviewDisplayItem(RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(app),
                                                                  displaySources(removeList), RemoveDisplayAppItemRemoveType::Partial}
                                          .buildItem());
            break;
        }
        default:
            break;
        }
    }
}

void addExtensions(RemoverDisplayInfo &info)
{
    if (const auto manager = ExtManager::shared()) {
        for (const GenericExtItemPtr &extension : manager->buildRemoveList()) {
            if (extension)
                extension->addRepresentationToRemoveDisplayInfo(info);
        }
    }
}

} // namespace

void TrashCollector::addReviewDisplayItemsToInfo(RemoverDisplayInfo &info, const ReviewRequest *request)
{
    if (!request)
        return;
    if (request->ignoringSelection) {
        QList<ReviewDisplayItemPtr> built;
        for (const ReviewRequestCustomSelectionPtr &selection : request->customSelections()) {
            if (!selection || !selection->item())
                continue;
            std::vector<AppDependencyItemPtr> chosen(selection->dependencies().cbegin(), selection->dependencies().cend());
            const std::shared_ptr<AppDependenciesList> all = selection->item()->getDependencies();
            const bool whole = all && qint64(chosen.size()) >= all->getTotalCountOfDependencies();
            built.append(RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(selection->item()), displaySources(chosen),
                                                     whole ? RemoveDisplayAppItemRemoveType::Whole : RemoveDisplayAppItemRemoveType::Partial}
                             .buildItem());
        }
        for (const ReviewDisplayItemPtr &item : std::as_const(built))
            info.addReviewDisplayItem(item);
        for (const GenericExtItemPtr &extension : request->getExtensions()) {
            if (extension)
                extension->addRepresentationToRemoveDisplayInfo(info);
        }
        for (const std::shared_ptr<UpdaterItem> &update : request->getAppUpdates()) {
            if (update)
                update->addRepresentationItemTo(info);
        }
    } else {
        const std::shared_ptr<AppsListManager> manager = AppsListManager::sharedManager();
        switch (request->mode) {
        case ReviewRequestModeAll:
            addList(info, manager->getList());
            addList(info, manager->getLeftovers());
            addExtensions(info);
            break;
        case ReviewRequestModeApplications:
            addList(info, manager->getList());
            break;
        case ReviewRequestModeLeftovers:
            addList(info, manager->getLeftovers());
            break;
        case ReviewRequestModeExtensions:
            addExtensions(info);
            break;
        }
    }
    for (const QString &path : request->emptyFolderPathsForRemove())
        info.addEmptyFolderPathForRemove(path);
}

void TrashCollector::addSelectedDependenciesItemsFrom(ApplicationsListProtocol &list,
                                                      std::unordered_set<std::shared_ptr<AppDependencyItem>> &set)
{
    for (const AppsContainerPtr &app : list.getAppsWithSort(AllApps)) {
        const std::shared_ptr<AppDependenciesList> dependencies = app ? app->getDependencies() : nullptr;
        if (!dependencies)
            continue;
        for (const AppDependencyItemPtr &item : dependencies->getRemoveList())
            set.insert(item);
    }
}

} // namespace purgo
