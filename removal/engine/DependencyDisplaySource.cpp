#include "removal/engine/DependencyDisplaySource.h"

#include "leftovers/files/DepFileItem.h"
#include "leftovers/files/FileItemData.h"

namespace purgo {

AppDependencyDisplaySource::AppDependencyDisplaySource(AppDependencyItemPtr item)
    : m_item(std::move(item))
{
}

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
    return file && file->isBundleDepItem();
}

std::shared_ptr<const SimpleFileTree> AppDependencyDisplaySource::folderFileTree() const
{
    const FileItemDataPtr &data = m_item->getFileItemData();
    return data ? data->subItems() : nullptr;
}

} // namespace purgo
