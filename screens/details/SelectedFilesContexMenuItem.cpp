/*
 * Answers, for related items and for folder entries, which URL a row stands for and whether
 * something is there. Having a URL does not imply existence: fileURL() never looks at the disk,
 * while both fileExists() overloads end in somethingExistsAt().
 */
#include "screens/details/SelectedFilesContexMenuItem.h"

#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/SimpleFileTree.h"

#include <QtCore/QFileInfo>

namespace purgo::SelectedFilesContexMenuItem {

bool somethingExistsAt(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows links and is false when the target is missing, so the link itself is tested
    // separately.
    return info.exists() || info.isSymLink();
}

std::optional<QUrl> fileURL(const AppDependencyItem &item)
{
    if (item.getType() == AppDependencyItem::DocIconKind)
        return std::nullopt;
    const QString path = item.getPathOfItem();
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

bool fileExists(const AppDependencyItem &item)
{
    if (item.getType() == AppDependencyItem::DocIconKind)
        return false;
    return somethingExistsAt(item.getPathOfItem());
}

std::optional<QUrl> fileURL(const SimpleFileTreeItem &item)
{
    const QUrl url = item.buildURL();
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

bool fileExists(const SimpleFileTreeItem &item)
{
    const std::optional<QUrl> url = fileURL(item);
    // Only a local URL has a path that can be looked up on disk.
    return url && url->isLocalFile() && somethingExistsAt(url->toLocalFile());
}

} // namespace purgo::SelectedFilesContexMenuItem
