/*
 * Keeps the entries of a folder walk in one of two forms: a list of shared item pointers, or a
 * compact storage that owns items, folders and name bytes. The first addFolder or addEntry
 * switches to the storage for good. Compact items point to their folder and to undecoded name
 * bytes, so names and parent URLs are built only when needed.
 */
#include "leftovers/files/SimpleFileTree.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace purgo {

namespace {

/// Names are made once: readers of one item wait for each other, others seldom do.
std::mutex &nameLockOf(const void *item)
{
    // Items share 32 locks, picked by address: 0x1040 and 0x1840 both give lock 1. A shared lock
    // costs a wait, not correctness.
    static std::mutex locks[32];
    return locks[(reinterpret_cast<std::uintptr_t>(item) >> 6) % 32];
}

} // namespace

void SimpleFileTreeItem::makeName() const
{
    std::lock_guard guard(nameLockOf(this));
    // Another thread may have made the name while this one waited. The lock already orders the
    // two, so a relaxed load is enough.
    if (_named.load(std::memory_order_relaxed))
        return;
    _fileName = QFile::decodeName(QByteArray::fromRawData(_encodedName, qsizetype(std::strlen(_encodedName))));
    // Stored after the name is written, so a thread that sees the flag through an acquire load
    // sees the finished name too.
    _named.store(true, std::memory_order_release);
}

QUrl SimpleFileTreeItem::parentURL() const
{
    if (!_folder)
        return _parentURL;
    // The path as a walk joins it, root first: "<root>/<name>/<name>...".
    qsizetype length = 0;
    for (const Folder *folder = _folder; folder; folder = folder->parent)
        length += folder->name.size() + 1;
    // Each part was counted with one slash, one too many. Root "/a/b" and folder "c" give 5 + 2 -
    // 1 = 6, the length of "/a/b/c", which is then filled from the end backwards.
    QString path(length - 1, Qt::Uninitialized);
    qsizetype end = path.size();
    for (const Folder *folder = _folder; folder; folder = folder->parent) {
        end -= folder->name.size();
        std::copy(folder->name.cbegin(), folder->name.cend(), path.begin() + end);
        if (folder->parent)
            path[--end] = QLatin1Char('/');
    }
    return QUrl::fromLocalFile(path);
}

QUrl SimpleFileTreeItem::buildURL() const
{
    QUrl url = parentURL();
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Decoded mode takes a percent sign in a name literally, so "a%20b" is not turned into "a b".
    url.setPath(path + name(), QUrl::DecodedMode);
    return url;
}

void SimpleFileTree::addItemWithURL(const QUrl &url, bool isDir, bool isAlias)
{
    const QUrl parent = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    const QString key = parent.path();
    auto cached = cachedURLs.constFind(key);
    // Items of one folder get copies of one QUrl, which share its data.
    if (cached == cachedURLs.constEnd())
        cached = cachedURLs.insert(key, parent);
    addItem(std::make_shared<const SimpleFileTreeItem>(isDir, isAlias, url.fileName(QUrl::FullyDecoded), *cached));
}

void SimpleFileTree::addItem(const SimpleFileTreeItemPtr &item)
{
    if (!item)
        return;
    // The compact form copies the item; otherwise the caller's object itself is kept.
    if (_storage)
        _storage->items.emplace(*item);
    else
        _items.push_back(item);
    count(*item);
}

SimpleFileTree::Storage &SimpleFileTree::storage()
{
    if (!_storage) {
        _storage = std::make_shared<Storage>();
        // Items keep their order, so indexes stay valid. They were counted when added and must not
        // be counted again here.
        for (const SimpleFileTreeItemPtr &item : _items)
            _storage->items.emplace(*item);
        _items = {};
    }
    return *_storage;
}

// Child folders and items keep the returned address, so stored folders must not move while the
// tree lives.
const SimpleFileTree::Folder *SimpleFileTree::addFolder(const Folder *parent, QString name)
{
    return &storage().folders.emplace(Folder{parent, std::move(name)});
}

void SimpleFileTree::addEntry(bool isDir, bool isAlias, const QByteArray &encodedName, const Folder *folder)
{
    Storage &kept = storage();
    count(kept.items.emplace(isDir, isAlias, kept.keepName(encodedName), folder));
}

const char *SimpleFileTree::Storage::keepName(const QByteArray &name)
{
    const std::size_t length = std::size_t(name.size()) + 1;
    // The name must fit with its terminating zero. With `nameBlock` at 256, a name of 300 bytes
    // gets a block of 301, and the next block size becomes 512. Earlier blocks are never resized,
    // so pointers into them stay valid.
    if (length > nameRoom) {
        // Each block twice the one before (256 bytes to 64 KiB); a longer name gets a block of its own.
        const std::size_t size = std::max(length, nameBlock);
        names.emplace_back(new char[size]);
        nameNext = names.back().get();
        nameRoom = size;
        nameBlock = std::min<std::size_t>(nameBlock * 2, 65536);
    }
    char *kept = nameNext;
    std::memcpy(kept, name.constData(), length - 1);
    kept[length - 1] = '\0';
    nameNext += length;
    nameRoom -= length;
    return kept;
}

void SimpleFileTree::count(const SimpleFileTreeItem &item)
{
    if (item.isDir())
        ++_countOfFolders;
    else
        ++_countOfFiles;
}

SimpleFileTreeItemPtr SimpleFileTree::itemAtIndex(std::int64_t index) const
{
    // Checked before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= countOfItems())
        return nullptr;
    if (_storage) {
        // Shares the storage's ownership: the item lives as long as the tree or its holder.
        return SimpleFileTreeItemPtr(_storage, &_storage->items.at(std::size_t(index)));
    }
    return _items[std::size_t(index)];
}

} // namespace purgo
