/*
 * Turns explicit choices of applications into lists of files to remove, and sums up their count
 * and size. Definitions are walked group by group, the files that pass the filters are collected
 * per top-level application, and each application is then looked up again by identifier to become
 * a custom selection. A group container whose files were all collected can also add its common
 * folder to the paths to remove. Update requests skip all this and only carry their items.
 */
#include "engine/removal-review/ReviewRequest.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "platform/FileSystem.h"

#include <unordered_set>
#include <vector>

namespace purgo {

namespace {

// Applies the rules common to every definition. An item must exist and be selectable for removal,
// whatever the definition asks for; shared files drop out only when withoutCommonFiles is set.
bool passesFilter(const AppDependencyItemPtr &item, const ReviewRequestCustomSelectionDefinition &definition)
{
    if (!item)
        return false;
    if (definition.withoutCommonFiles && item->isShared())
        return false;
    return item->isCanBeSelectedForRemove();
}

// Items by the unique identifier of their top-level applications, in the order first met.
class ItemsByApplication final
{
public:
    // Files the item under each top-level application that it reports, so an item of two
    // applications lands in both entries. Applications first met through the same item follow the
    // set's unspecified order.
    void add(const AppDependencyItemPtr &item)
    {
        std::unordered_set<std::shared_ptr<AppsContainer>> apps;
        item->addAppItemsToSet(apps);
        for (const auto &app : apps) {
            // Children are skipped because the entries stand for top-level applications only.
            if (!app || app->parent())
                continue;
            const QString key = app->domainIdentifier()->uniqueIdentifier();
            auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.key == key; });
            if (it == m_entries.end()) {
                m_entries.push_back(Entry{key, {}, {}});
                // push_back may reallocate the vector and invalidate the iterator, so it is taken
                // again from the end.
                it = std::prev(m_entries.end());
            }
            // The set drops repeats, for instance when two definitions name the same application,
            // while the list keeps the order of arrival. The size comparison with the dependency
            // total relies on there being no duplicates.
            if (it->seen.insert(item.get()).second)
                it->items.append(item);
        }
    }

    struct Entry
    {
        QString key;
        QList<AppDependencyItemPtr> items;
        std::unordered_set<const AppDependencyItem *> seen;
    };
    [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace

// The only place that sets the kind to update; requests made any other way stay removals.
std::shared_ptr<ReviewRequest> ReviewRequest::forUpdates(const QList<std::shared_ptr<UpdaterItem>> &updates)
{
    auto request = std::make_shared<ReviewRequest>();
    request->m_kind = ReviewRequestKind::update;
    request->m_appUpdates = updates;
    request->ignoringSelection = true;
    return request;
}

std::shared_ptr<ReviewRequest> ReviewRequest::buildFor(const AppsContainerPtr &app, bool withoutCommonFiles)
{
    auto info = std::make_shared<ReviewRequest>();
    info->ignoringSelection = true;
    ReviewRequestCustomSelectionDefinition definition(app);
    definition.withoutCommonFiles = withoutCommonFiles;
    info->addCustomSelectionsThatRepresentDefinitions({definition});
    return info;
}

// The path must be passed as a QString: a plain string literal converts to bool first and would
// pick the other overload, which covers all the application's files.
std::shared_ptr<ReviewRequest> ReviewRequest::buildFor(const AppsContainerPtr &app, const QString &deleteBinaryAtPath)
{
    auto info = std::make_shared<ReviewRequest>();
    info->ignoringSelection = true;
    ReviewRequestCustomSelectionDefinition definition(app);
    definition.withoutCommonFiles = true;
    definition.deleteBinaryPath = deleteBinaryAtPath;
    info->addCustomSelectionsThatRepresentDefinitions({definition});
    return info;
}

void ReviewRequest::addCustomSelectionsThatRepresentDefinitions(
    const QList<ReviewRequestCustomSelectionDefinition> &definitions)
{
    QList<AppsContainerPtr> apps = m_appsSelected;
    ItemsByApplication table;
    for (const ReviewRequestCustomSelectionDefinition &definition : definitions) {
        if (definition.selectForReset)
            hasSelectionForReset = true;
        if (!definition.item)
            continue;
        // The running product is never selected: the attempt is only flagged, and the application
        // does not enter the list of selected ones.
        if (definition.item->isTheAppItself()) {
            triedToAddItself = true;
            continue;
        }
        // Recorded before the files are looked at, so an application with no files can still be
        // named by checkOnResetForSingleAppWithInfo. Nulls were skipped above, so the list holds
        // none.
        apps.append(definition.item);
        const std::shared_ptr<AppDependenciesList> dependencies = definition.item->getDependencies();
        if (!dependencies)
            continue;
        dependencies->iterateAllDependencyGroupsWithBlock([&](const AppDependencyGroupPtr &group) {
            // What may be another product's goes only where the user ticked it.
            if (!group || group->getType() == AppDependencyGroupName::Uncertain)
                return;
            // A binary path narrows the definition to groups of type 0 and to an exact string
            // match of the path. The early return also keeps the reset rule below from being
            // reached.
            if (definition.deleteBinaryPath) {
                if (group->getType() != 0)
                    return;
                group->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
                    if (passesFilter(item, definition) && item->getPath() == *definition.deleteBinaryPath)
                        table.add(item);
                });
                return;
            }
            if (definition.selectForReset && AppDependencyGroup::IsGroupNeedForExecution(group->getName()))
                return;
            group->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
                if (passesFilter(item, definition))
                    table.add(item);
            });
        });
    }
    m_appsSelected = apps;

    // A manager set through setListManager counts only if it is set before this call; the buildFor
    // functions therefore work with the shared one.
    const std::shared_ptr<AppsListManager> manager = m_listManager ? m_listManager : AppsListManager::sharedManager();
    for (const auto &entry : table.entries()) {
        const DomainIdentifierPtr identifier = DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(entry.key);
        const AppsContainerPtr app = identifier && manager ? manager->appByIdentifier(identifier) : nullptr;
        // An application that can no longer be found gets no selection, and the files collected
        // under it are dropped with it.
        if (!app)
            continue;
        addCustomSelection(std::make_shared<ReviewRequestCustomSelection>(app, entry.items));
        if (asGroupContainer(app)) {
            const std::shared_ptr<AppDependenciesList> dependencies = app->getDependencies();
            // The folder may go only when nothing of the group stays behind. If the group's list
            // totals 12 items and 12 were collected, the folder is considered; if a filter held
            // one back, 11 differs from 12 and the folder is left alone.
            if (dependencies && qint64(entry.items.size()) == dependencies->getTotalCountOfDependencies())
                addEmptyFolderPathForGroup(app);
        }
    }
}

void ReviewRequest::addCustomSelection(const ReviewRequestCustomSelectionPtr &selection)
{
    if (selection)
        mutableCustomSelection.append(selection);
}

void ReviewRequest::addEmptyFolderPathForGroup(const AppsContainerPtr &group)
{
    const std::shared_ptr<AppsGroupContainer> container = asGroupContainer(group);
    if (!container || !container->canRemoveCombinedPath())
        return;
    // The path is checked when the request is built, so a folder created later is not picked up.
    const std::optional<QString> path = container->commonPath();
    if (path && !path->isEmpty() && platform::FileSystem::exists(*path))
        removePaths.append(*path);
}

SpecificRemoveDependenciesInfo ReviewRequest::calculateDependencyInfo() const
{
    SpecificRemoveDependenciesInfo info;
    for (const ReviewRequestCustomSelectionPtr &selection : mutableCustomSelection) {
        for (const std::shared_ptr<AppDependencyItem> &item : selection->dependencies()) {
            if (!item)
                continue;
            // Each non-null item counts, measured or not. Two items of 10 and 20 bytes and a third
            // still being measured for the first time give count 3, size 30 and isSizeCalculated
            // false.
            ++info.count;
            // A size not measured yet reads as the not-calculated marker; it adds nothing.
            if (!item->isNeedCalculateSize())
                info.size += qint64(item->getSize());
            if (item->isSizeCalculating())
                info.isSizeCalculated = false;
        }
    }
    return info;
}

void ReviewRequest::addExtensionItem(const GenericExtItemPtr &extension)
{
    if (extension)
        extensions.append(extension);
}

void ReviewRequest::checkOnResetForSingleAppWithInfo(const SpecificRemoveDependenciesInfo &info,
                                                          const std::function<void(const QString &)> &didFindApp) const
{
    // The size check comes before first(), which needs a non-empty list. The name is reported only
    // for exactly one application; two entries, even of the same one, report nothing.
    if (info.count < 1 && m_appsSelected.size() == 1 && didFindApp)
        didFindApp(m_appsSelected.first()->displayName());
}

} // namespace purgo
