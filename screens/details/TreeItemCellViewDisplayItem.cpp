/*
 * Turns a model object into a detached snapshot for a cell: each factory starts from an empty
 * object and fills in what its source offers, leaving the rest at the header's defaults. Folder
 * entries and extension files without a usable path share one placeholder for icon and path line,
 * while a related item supplies its own icon and text. The existence flag is worked out once here
 * and changes later only through its setter.
 */
#include "screens/details/TreeItemCellViewDisplayItem.h"

#include "screens/details/SelectedFilesContexMenuItem.h"
#include "engine/texts/AppModelLocalizable.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/SimpleFileTree.h"
#include "foundation/utilities/WorkspaceIcons.h"

namespace purgo {

std::shared_ptr<TreeItemCellViewDisplayItemImp> TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(const SimpleFileTreeItem &item)
{
    std::shared_ptr<TreeItemCellViewDisplayItemImp> d(new TreeItemCellViewDisplayItemImp);
    const std::optional<QUrl> url = SelectedFilesContexMenuItem::fileURL(item);
    // A URL that is missing or not local gives the placeholder, so the icon lookup and the path
    // line below agree.
    const QString path = url && url->isLocalFile() ? url->toLocalFile() : NonExistentPath;
    d->m_title = item.name();
    d->m_image = WorkspaceIcons::iconForFile(path);
    d->m_showAliasSign = item.isAlias();
    d->m_isPathStringRepresentsPath = true;
    d->m_pathString = path;
    d->m_fileExistsAtSpecifiedPath = SelectedFilesContexMenuItem::fileExists(item);
    return d;
}

std::shared_ptr<TreeItemCellViewDisplayItemImp>
TreeItemCellViewDisplayItemImp::withExtensionDependencyPath(const std::optional<QString> &path)
{
    std::shared_ptr<TreeItemCellViewDisplayItemImp> d(new TreeItemCellViewDisplayItemImp);
    const bool hasPath = path && !path->isEmpty();
    d->m_image = WorkspaceIcons::iconForFile(hasPath ? *path : NonExistentPath);
    d->m_isPathStringRepresentsPath = true;
    d->m_pathString = hasPath ? *path : NonExistentPath;
    // The test of hasPath comes first, so an absent path is never dereferenced and an empty one
    // counts as not existing.
    d->m_fileExistsAtSpecifiedPath = hasPath && SelectedFilesContexMenuItem::somethingExistsAt(*path);
    return d;
}

std::shared_ptr<TreeItemCellViewDisplayItemImp> TreeItemCellViewDisplayItemImp::withAppDependencyItem(const AppDependencyItem &item)
{
    std::shared_ptr<TreeItemCellViewDisplayItemImp> d(new TreeItemCellViewDisplayItemImp);
    d->m_title = item.getName();
    d->m_titleColor = AppColors::selectedFilesCellTextColor();
    d->m_image = item.getIcon();
    d->m_version = item.getVersionIfHas();
    d->m_isPathStringRepresentsPath = isPathStringRepresentsPath(item);
    d->m_pathString = pathString(item);
    d->m_fileExistsAtSpecifiedPath = SelectedFilesContexMenuItem::fileExists(item);
    return d;
}

bool TreeItemCellViewDisplayItemImp::isPathStringRepresentsPath(const AppDependencyItem &item)
{
    return item.getType() != AppDependencyItem::DocIconKind;
}

// Must branch on the same kind as isPathStringRepresentsPath, or the plain group name would be
// taken for a path that can be revealed.
QString TreeItemCellViewDisplayItemImp::pathString(const AppDependencyItem &item)
{
    if (item.getType() == AppDependencyItem::DocIconKind)
        return AppModelLocalizable::depGroupNameDockIcon();
    return item.getPath();
}

} // namespace purgo
