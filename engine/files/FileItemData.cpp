#include "engine/files/FileItemData.h"

#include "foundation/utilities/UrlExtensions.h"

#include <algorithm>

namespace purgo {

FileItemData::FileItemData(const FileItemPtr &item) : m_pItem(item) {}

void FileItemData::addListener(const std::shared_ptr<FileItemSizeCalculationListener> &listener)
{
    if (!listener)
        return;
    std::lock_guard guard(m_lock);
    const bool present = std::any_of(m_pListeners.begin(), m_pListeners.end(),
                                      [&](const auto &weak) { return weak.lock() == listener; });
    if (!present)
        m_pListeners.push_back(listener);
}

void FileItemData::onSizeCalculated(std::uint64_t size)
{
    std::uint64_t expected = notCalculatedSize;
    if (!m_nSize.compare_exchange_strong(expected, size, std::memory_order_acq_rel))
        return;
    std::vector<std::weak_ptr<FileItemSizeCalculationListener>> listeners;
    {
        std::lock_guard guard(m_lock);
        listeners = m_pListeners;
    }
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        if (const auto listener = it->lock())
            listener->onFileItemSizeCalculated();
    }
}

std::optional<QDateTime> FileItemData::readDate(LazyDate &date, std::optional<QDateTime> (*reader)(const QUrl &))
{
    {
        std::lock_guard guard(m_lock);
        if (date.read)
            return date.value;
    }
    const FileItemPtr item = m_pItem.lock();
    std::optional<QDateTime> value = item ? reader(QUrl::fromLocalFile(item->buildFullPath())) : std::nullopt;
    std::lock_guard guard(m_lock);
    if (!date.read) {
        date.read = true;
        date.value = std::move(value);
    }
    return date.value;
}

std::optional<QDateTime> FileItemData::getCreationDate()
{
    return readDate(m_pCreationDate, &UrlExtensions::filesCreationDate);
}

std::optional<QDateTime> FileItemData::getLastAccessDate()
{
    return readDate(m_pLastAccessDate, &UrlExtensions::filesLastAccessDate);
}

std::optional<QDateTime> FileItemData::lastModificationDate()
{
    return readDate(m_lastModificationDate, &UrlExtensions::modificationsDate);
}

std::int64_t FileItemData::countOfFolders() const
{
    const auto tree = subItems();
    const FileItemPtr item = m_pItem.lock();
    return (tree ? tree->countOfFolders() : 0) + (item && item->isDir() ? 1 : 0);
}

std::int64_t FileItemData::countOfFiles() const
{
    const auto tree = subItems();
    const FileItemPtr item = m_pItem.lock();
    return (tree ? tree->countOfFiles() : 0) + (item && !item->isDir() ? 1 : 0);
}

std::shared_ptr<const SimpleFileTree> FileItemData::subItems() const
{
    std::lock_guard guard(m_lock);
    return m_subItems;
}

void FileItemData::setSubItems(std::shared_ptr<const SimpleFileTree> tree)
{
    std::lock_guard guard(m_lock);
    m_subItems = std::move(tree);
}

} // namespace purgo
