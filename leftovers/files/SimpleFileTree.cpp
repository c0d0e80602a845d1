#include "leftovers/files/SimpleFileTree.h"

namespace purgo {

QUrl SimpleFileTreeItem::buildURL() const
{
    QUrl url = _parentURL;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + _fileName, QUrl::DecodedMode);
    return url;
}

void SimpleFileTree::addItemWithURL(const QUrl &url, bool isDir, bool isAlias)
{
    const QUrl parent = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    const QString key = parent.path();
    auto cached = cachedURLs.constFind(key);
    if (cached == cachedURLs.constEnd())
        cached = cachedURLs.insert(key, parent);
    addItem(std::make_shared<const SimpleFileTreeItem>(isDir, isAlias, url.fileName(QUrl::FullyDecoded), *cached));
}

void SimpleFileTree::addItem(const SimpleFileTreeItemPtr &item)
{
    if (!item)
        return;
    _items.push_back(item);
    if (item->isDir())
        ++_countOfFolders;
    else
        ++_countOfFiles;
}

SimpleFileTreeItemPtr SimpleFileTree::itemAtIndex(std::int64_t index) const
{
    if (index < 0 || index >= countOfItems())
        return nullptr;
    return _items[std::size_t(index)];
}

} // namespace purgo
