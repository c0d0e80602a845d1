#include "engine/files/SimpleFileTree.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>

namespace purgo {

QUrl SimpleFileTreeItem::parentURL() const
{
    if (!_folder)
        return _parentURL;
    // The path as a walk joins it, root first: "<root>/<name>/<name>...", decoded as a whole.
    qsizetype length = 0;
    for (const Folder *folder = _folder; folder; folder = folder->parent)
        length += qsizetype(std::strlen(folder->encodedName)) + 1;
    QByteArray path(length - 1, Qt::Uninitialized);
    qsizetype end = path.size();
    for (const Folder *folder = _folder; folder; folder = folder->parent) {
        const qsizetype size = qsizetype(std::strlen(folder->encodedName));
        end -= size;
        std::memcpy(path.data() + end, folder->encodedName, std::size_t(size));
        if (folder->parent)
            path[--end] = '/';
    }
    return QUrl::fromLocalFile(QFile::decodeName(path));
}

QUrl SimpleFileTreeItem::buildURL() const
{
    QUrl url = parentURL();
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
    if (_storage)
        _storage->addGiven(*item);
    else
        _items.push_back(item);
    count(item->isDir());
}

SimpleFileTree::Storage &SimpleFileTree::storage()
{
    if (!_storage) {
        _storage = std::make_shared<Storage>();
        for (const SimpleFileTreeItemPtr &item : _items)
            _storage->addGiven(*item);
        _items = {};
    }
    return *_storage;
}

const SimpleFileTree::Folder *SimpleFileTree::addFolder(const Folder *parent, const QByteArray &encodedName)
{
    static_assert(alignof(Folder) > kKinds, "the kind bits lie below a folder's alignment");
    Storage &kept = storage();
    return &kept.folders.emplace(Folder{parent, kept.keepName(encodedName)});
}

void SimpleFileTree::addEntry(bool isDir, bool isAlias, const QByteArray &encodedName, const Folder *folder)
{
    Storage &kept = storage();
    Entry &entry = kept.entries.emplace();
    entry.data = kept.keepName(encodedName);
    entry.folderAndKind = reinterpret_cast<std::uintptr_t>(folder) | (isDir ? kDir : 0) | (isAlias ? kAlias : 0);
    count(isDir);
}

SimpleFileTree::Storage::~Storage()
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        if (entry.folderAndKind & kGiven)
            delete static_cast<const SimpleFileTreeItem *>(entry.data);
    }
    for (const auto &run : made) {
        for (std::size_t i = 0; run && i < kMadeRun; ++i)
            delete run[i].load(std::memory_order_acquire);
    }
}

void SimpleFileTree::Storage::addGiven(const SimpleFileTreeItem &item)
{
    Entry &entry = entries.emplace();
    entry.data = new SimpleFileTreeItem(item);
    entry.folderAndKind = kGiven;
}

std::atomic<const SimpleFileTreeItem *> &SimpleFileTree::Storage::madeItemAt(std::size_t index) const
{
    std::lock_guard guard(madeLock);
    const std::size_t run = index / kMadeRun;
    if (run >= made.size())
        made.resize(run + 1);
    if (!made[run]) {
        made[run].reset(new std::atomic<const SimpleFileTreeItem *>[kMadeRun]);
        for (std::size_t i = 0; i < kMadeRun; ++i)
            made[run][i].store(nullptr, std::memory_order_relaxed);
    }
    return made[run][index % kMadeRun];
}

void SimpleFileTree::Storage::squeezeNames()
{
    if (names.empty() || nameRoom == 0)
        return;
    char *const last = names.back().get();
    const std::size_t used = std::size_t(nameNext - last);
    const auto inLast = [&](const char *name) { return name >= last && name < last + used; };
    auto cut = std::unique_ptr<char[]>(new char[std::max<std::size_t>(used, 1)]);
    std::memcpy(cut.get(), last, used);
    // The names of the last block are those of the last entries and folders added (in order).
    for (std::size_t i = entries.size(); i-- > 0;) {
        Entry &entry = entries.at(i);
        if (entry.folderAndKind & kGiven)
            continue;
        const auto *name = static_cast<const char *>(entry.data);
        if (!inLast(name))
            break;
        entry.data = cut.get() + (name - last);
    }
    for (std::size_t i = folders.size(); i-- > 0;) {
        Folder &folder = folders.at(i);
        if (!inLast(folder.encodedName))
            break;
        folder.encodedName = cut.get() + (folder.encodedName - last);
    }
    names.back() = std::move(cut);
    names.shrink_to_fit();
    nameNext = nullptr;
    nameRoom = 0;
}

void SimpleFileTree::squeeze()
{
    _items.shrink_to_fit();
    if (_storage) {
        _storage->entries.shrinkToFit();
        _storage->squeezeNames();
    }
}

const char *SimpleFileTree::Storage::keepName(const QByteArray &name)
{
    const std::size_t length = std::size_t(name.size()) + 1;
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

void SimpleFileTree::count(bool isDir)
{
    if (isDir)
        ++_countOfFolders;
    else
        ++_countOfFiles;
}

SimpleFileTreeItemPtr SimpleFileTree::itemAtIndex(std::int64_t index) const
{
    if (index < 0 || index >= countOfItems())
        return nullptr;
    if (!_storage)
        return _items[std::size_t(index)];
    const Entry &entry = _storage->entries.at(std::size_t(index));
    if (entry.folderAndKind & kGiven)
        return SimpleFileTreeItemPtr(_storage, static_cast<const SimpleFileTreeItem *>(entry.data));
    std::atomic<const SimpleFileTreeItem *> &place = _storage->madeItemAt(std::size_t(index));
    const SimpleFileTreeItem *item = place.load(std::memory_order_acquire);
    if (!item) {
        // Made on first need; of two threads making it at once, the first to store it wins.
        const auto *folder = reinterpret_cast<const Folder *>(entry.folderAndKind & ~kKinds);
        const auto *encodedName = static_cast<const char *>(entry.data);
        const QString name = QFile::decodeName(QByteArray::fromRawData(encodedName, qsizetype(std::strlen(encodedName))));
        auto *made = new SimpleFileTreeItem((entry.folderAndKind & kDir) != 0, (entry.folderAndKind & kAlias) != 0, name, folder);
        if (place.compare_exchange_strong(item, made, std::memory_order_acq_rel, std::memory_order_acquire))
            item = made;
        else
            delete made;
    }
    // Shares the storage's ownership: the item lives as long as the tree or its holder.
    return SimpleFileTreeItemPtr(_storage, item);
}

} // namespace purgo
