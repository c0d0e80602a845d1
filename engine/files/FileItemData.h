#pragma once

#include "engine/files/FileItem.h"
#include "engine/files/SimpleFileTree.h"

#include <QtCore/QDateTime>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {

/// Hears when the size of a file item becomes known.
class FileItemSizeCalculationListener
{
public:
    virtual ~FileItemSizeCalculationListener() = default;
    virtual void onFileItemSizeCalculated() = 0;
};

/// The facts of a file item that cost a system call or a size calculation, filled on first
/// request and then kept: the allocated size (set by the size calculation), the dates and the
/// counts of files and folders below the item.
///
/// Thread-safe: the size calculation reports from its workers while the model reads.
class FileItemData final
{
public:
    /// All bits set: the size is not calculated yet.
    static constexpr std::uint64_t notCalculatedSize = ~std::uint64_t(0);

    /// `initWithItem:` (held weakly).
    explicit FileItemData(const FileItemPtr &item);
    FileItemData(const FileItemData &) = delete;
    FileItemData &operator=(const FileItemData &) = delete;

    [[nodiscard]] FileItemPtr getFileItem() const { return m_pItem.lock(); }

    /// Held weakly; a listener already present is not added again.
    void addListener(const std::shared_ptr<FileItemSizeCalculationListener> &listener);

    [[nodiscard]] std::uint64_t getSize() const { return m_nSize.load(std::memory_order_acquire); }
    [[nodiscard]] bool isNeedCalculateSize() const { return getSize() == notCalculatedSize; }
    [[nodiscard]] bool isSizeCalculating() const { return isNeedCalculateSize(); }
    /// The first reported size wins: later reports change nothing and tell no listener. The
    /// listeners are called on the reporting thread, newest first.
    void onSizeCalculated(std::uint64_t size);

    [[nodiscard]] std::optional<QDateTime> getCreationDate();
    /// The last-use date (the last access here), else the modification date.
    [[nodiscard]] std::optional<QDateTime> getLastAccessDate();
    [[nodiscard]] std::optional<QDateTime> lastModificationDate();

    /// Folders below the item (from `subItems`), plus one when the item is a folder.
    [[nodiscard]] std::int64_t countOfFolders() const;
    /// Files below the item (from `subItems`), plus one when the item is not a folder.
    [[nodiscard]] std::int64_t countOfFiles() const;

    [[nodiscard]] std::shared_ptr<const SimpleFileTree> subItems() const;
    void setSubItems(std::shared_ptr<const SimpleFileTree> tree);

private:
    struct LazyDate
    {
        bool read = false;
        std::optional<QDateTime> value;
    };
    std::optional<QDateTime> readDate(LazyDate &date, std::optional<QDateTime> (*reader)(const QUrl &));

    std::atomic<std::uint64_t> m_nSize{notCalculatedSize};
    std::weak_ptr<FileItem> m_pItem;
    mutable std::mutex m_lock; // Guards everything below.
    LazyDate m_pCreationDate;
    LazyDate m_pLastAccessDate;
    LazyDate m_lastModificationDate;
    std::vector<std::weak_ptr<FileItemSizeCalculationListener>> m_pListeners;
    std::shared_ptr<const SimpleFileTree> m_subItems;
};

} // namespace purgo
