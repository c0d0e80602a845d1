/*
 * Adapts the leftovers model to the interfaces of the review rows. An application source walks its
 * entry's dependency groups and wraps the items in item sources, which keep the model's own item
 * so that the run removes exactly what the row shows. Facts are read from the model at each call
 * and not stored. Whether an entry is still listed is answered by one process-wide test, kept
 * behind a lock.
 */
#include "engine/removal-engine/DependencyDisplaySource.h"

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItemData.h"

#include <mutex>

namespace purgo {

namespace {

struct ListMembershipHook
{
    std::mutex lock;
    AppsContainerDisplaySource::ListMembershipTest test;
};

// The hook is created at first use, so it is ready even when another static object's constructor
// installs the test.
ListMembershipHook &listMembershipHook()
{
    static ListMembershipHook hook;
    return hook;
}

} // namespace

AppDependencyDisplaySource::AppDependencyDisplaySource(AppDependencyItemPtr item)
    : m_item(std::move(item))
{
}

// The getters use m_item without a null check, so a null item must end here and not in a source.
std::shared_ptr<AppDependencyDisplaySource> AppDependencyDisplaySource::make(const AppDependencyItemPtr &item)
{
    return item ? std::make_shared<AppDependencyDisplaySource>(item) : nullptr;
}

QString AppDependencyDisplaySource::getIconPath() const
{
    // The Dock-icon and login items name pseudo-paths; their picture is their application's.
    if (const auto icon = std::dynamic_pointer_cast<AppDependencyDocIconItem>(m_item))
        return icon->getRelatedAppPath();
    if (const auto login = std::dynamic_pointer_cast<AppDependencyLoginItem>(m_item))
        return login->getRelatedAppPath();
    return m_item->getPath();
}

bool AppDependencyDisplaySource::isBundleDepItem() const
{
    const DepFileItemPtr &file = m_item->getDepFileItem();
    // An item without a file behind it counts as no bundle.
    return file && file->isBundleDepItem();
}

std::shared_ptr<const SimpleFileTree> AppDependencyDisplaySource::folderFileTree() const
{
    const FileItemDataPtr &data = m_item->getFileItemData();
    return data ? data->subItems() : nullptr;
}

// ---------------------------------------------------------------------------------------------

AppsContainerDisplaySource::AppsContainerDisplaySource(AppsContainerPtr app)
    : m_app(std::move(app))
{
}

std::shared_ptr<AppsContainerDisplaySource> AppsContainerDisplaySource::make(const AppsContainerPtr &app)
{
    return app ? std::make_shared<AppsContainerDisplaySource>(app) : nullptr;
}

// An entry without a dependencies list gives an empty result.
QList<AppDependencyItemInterfacePtr> AppsContainerDisplaySource::dependencyItems() const
{
    QList<AppDependencyItemInterfacePtr> items;
    if (const std::shared_ptr<AppDependenciesList> list = m_app->getDependencies()) {
        list->iterateAllDependencyGroupsWithBlock([&items](const AppDependencyGroupPtr &group) {
            // What may be another product's goes with the entry only where the user ticked it.
            const bool ticked = group->getType() == AppDependencyGroupName::Uncertain;
            group->iterateAllDependencyItemsWithBlock([&items, ticked](const AppDependencyItemPtr &item) {
                // With three uncertain items of which one is ticked, one row results. In the other
                // groups the selection is not looked at, so unticked items are listed as well.
                if (ticked && !item->isSelectedForRemove())
                    return;
                if (auto source = AppDependencyDisplaySource::make(item))
                    items.append(source);
            });
        });
    }
    return items;
}

bool AppsContainerDisplaySource::isSizeCalculated() const
{
    const std::shared_ptr<DependenciesContainerProtocol> container = m_app->dependenciesContainer();
    // Without a container the size counts as not yet calculated.
    return container && container->isSizeCalculated();
}

bool AppsContainerDisplaySource::isRemovedFromItsList() const
{
    if (!m_app->getList())
        return true;
    // The test is copied under the lock and called after its release. It may thus take its own
    // locks or even install another test without a deadlock.
    ListMembershipTest test;
    {
        std::lock_guard guard(listMembershipHook().lock);
        test = listMembershipHook().test;
    }
    // The test says whether the entry is still held, so its answer is turned round: true from the
    // test gives false here.
    return test ? !test(m_app) : false;
}

void AppsContainerDisplaySource::setListMembershipTest(ListMembershipTest test)
{
    std::lock_guard guard(listMembershipHook().lock);
    listMembershipHook().test = std::move(test);
}

bool AppsContainerDisplaySource::hasListMembershipTest()
{
    std::lock_guard guard(listMembershipHook().lock);
    return bool(listMembershipHook().test);
}

} // namespace purgo
