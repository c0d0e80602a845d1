#include "engine/files/FileItem.h"

#include "engine/files/FileItemData.h"
#include "engine/files/PathsGenerator.h"
#include "engine/files/SystemSkipList.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/StripedLocks.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>

#include <algorithm>

#include <sys/stat.h>

namespace purgo {

namespace {

bool nameLess(const FileItemPtr &a, const FileItemPtr &b)
{
    return a->getNameWithExt() < b->getNameWithExt();
}

FileItemList::const_iterator findByName(const FileItemList &list, const QString &name)
{
    auto it = std::lower_bound(list.begin(), list.end(), name,
                               [](const FileItemPtr &item, const QString &n) { return item->getNameWithExt() < n; });
    if (it != list.end() && (*it)->getNameWithExt() == name)
        return it;
    return list.end();
}

QString lastComponent(const QString &path)
{
    QString cleaned = path;
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || cleaned == QLatin1String("/"))
        return cleaned;
    return cleaned.mid(slash + 1);
}

QString childPathOf(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool isPackageName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && platform::FileSystem::isPackageExtension(name.mid(dot + 1));
}

bool isBackupPath(const QString &path)
{
    // The backup test walks the ancestors; it can only answer yes for paths that mention a
    // backup folder.
    if (!path.contains(QLatin1String("previous")) && !path.contains(QLatin1String("backupdb"))
        && !path.contains(QLatin1String(".timemachine")))
        return false;
    return PathsGenerator::isBackupDirectoryOrInBackupDirectory(path);
}

/// (device, inode) of the folders being read, from the top of a walk down to the current one.
struct Ancestors
{
    std::vector<std::pair<dev_t, ino_t>> chain;
    [[nodiscard]] bool contains(dev_t device, ino_t inode) const
    {
        return std::find(chain.begin(), chain.end(), std::make_pair(device, inode)) != chain.end();
    }
};

} // namespace

/// Builds items. Every item passes through the same steps whether it is a root, an item made by
/// the public creation operation below a parent or an entry of a folder read in bulk.
class FileItemLoader final
{
public:
    explicit FileItemLoader(const SystemSkipList *skipList, bool notify) : m_skipList(skipList), m_notify(notify) {}

    /// Kind flags from a no-follow type. A symbolic link exists (also when its target is
    /// missing) and is never descended into.
    static void applyType(FileItem &item, internal::EntryType type, const QString &path)
    {
        item.m_bIsExist = true;
        item.m_bIsSymLink = type == internal::EntryType::SymLink;
        item.m_bIsDir = type == internal::EntryType::Directory;
        if (!item.m_bIsDir)
            return;
        // macOS does not descend into a directory with two or more links (a directory hard
        // link); every Linux directory has two, so the platform answers whether it is one.
        if (platform::FileSystem::isDirectoryHardLink(path)) {
            item.m_bIsDir = false;
            return;
        }
        item.m_bIsPackage = isPackageName(item.m_sNameWithExt);
        item.m_bIsBackup = isBackupPath(path);
    }

    [[nodiscard]] static bool descends(const FileItem &item, int deep)
    {
        return item.m_bIsDir && !item.m_bIsPackage && !item.m_bIsBackup && deep != 0;
    }

    /// Reads the children of `item` from the open folder `dir` at `path`, to `deep` levels.
    void loadChildren(FileItem &item, const internal::Directory &dir, const QString &path, int deep)
    {
        auto children = std::make_shared<FileItemList>();
        item.setChildren(children);
        dev_t device = 0;
        ino_t inode = 0;
        if (!dir.isOpen() || !dir.identity(&device, &inode) || m_ancestors.contains(device, inode))
            return;
        m_ancestors.chain.emplace_back(device, inode);
        const int childDeep = deep > 0 ? deep - 1 : deep;
        const FileItemPtr self = item.shared_from_this();
        // With a listener above, the folder's children are published (sorted) before the first
        // of them is announced, so that each announced item is already its parent's child and a
        // list handed out is never changed afterwards. The entries are then announced in listing
        // order, each before the items loaded inside it.
        std::vector<std::pair<FileItemPtr, QByteArray>> announced;
        dir.forEach([&](const char *rawName, std::size_t length, internal::EntryType type) {
            if (type == internal::EntryType::Unknown)
                return true; // gone since it was listed
            const QString name = QFile::decodeName(QByteArray::fromRawData(rawName, qsizetype(length)));
            const QString childPath = childPathOf(path, name);
            if (m_skipList && m_skipList->contains(childPath, true))
                return true;
            auto child = std::make_shared<FileItem>(FileItem::Private{});
            child->m_pListener = self;
            child->m_sNameWithExt = name;
            applyType(*child, type, childPath);
            children->push_back(child);
            if (m_notify) {
                announced.emplace_back(child, QByteArray(rawName, qsizetype(length)));
            } else if (descends(*child, childDeep)) {
                const internal::Directory sub = dir.openChild(QByteArray(rawName, qsizetype(length)),
                                                              QFile::encodeName(childPath));
                loadChildren(*child, sub, childPath, childDeep);
            }
            return true;
        });
        if (m_notify) {
            auto sorted = std::make_shared<FileItemList>(*children);
            std::sort(sorted->begin(), sorted->end(), nameLess);
            item.setChildren(std::move(sorted));
            for (const auto &[child, rawName] : announced) {
                item.onAddedFileItem(child, self);
                if (descends(*child, childDeep)) {
                    const QString childPath = childPathOf(path, child->m_sNameWithExt);
                    const internal::Directory sub = dir.openChild(rawName, QFile::encodeName(childPath));
                    loadChildren(*child, sub, childPath, childDeep);
                }
            }
        } else {
            std::sort(children->begin(), children->end(), nameLess);
        }
        m_ancestors.chain.pop_back();
    }

private:
    const SystemSkipList *m_skipList;
    bool m_notify;
    Ancestors m_ancestors;
};

FileItem::~FileItem() = default;

FileItemPtr FileItem::make()
{
    return std::make_shared<FileItem>(Private{});
}

FileItemPtr FileItem::createTreeForPath(const QString &path, const SystemSkipList *skipList)
{
    return createTreeForPath(path, false, -1, nullptr, {}, skipList);
}

FileItemPtr FileItem::createTreeForPath(const QString &path, int deep, const SystemSkipList *skipList)
{
    return createTreeForPath(path, false, deep, nullptr, {}, skipList);
}

FileItemPtr FileItem::createTreeForPath(const QString &path, bool enumerationSource, int deep,
                                        const FileItemPtr &parent, const QString &name,
                                        const SystemSkipList *skipList)
{
    FileItemPtr item = make();
    if (parent) {
        item->m_pListener = parent;
        item->m_sNameWithExt = name;
    } else {
        item->m_nDeep = deep;
        item->m_sFullPath = path;
        item->m_sNameWithExt = name.isEmpty() ? lastComponent(path) : name;
    }
    if (path.isEmpty() || (skipList && skipList->contains(path, enumerationSource)))
        return nullptr;

    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0)
        return nullptr;
    const internal::EntryType type = S_ISDIR(st.st_mode)   ? internal::EntryType::Directory
                                     : S_ISLNK(st.st_mode) ? internal::EntryType::SymLink
                                     : S_ISREG(st.st_mode) ? internal::EntryType::Regular
                                                           : internal::EntryType::Other;
    FileItemLoader::applyType(*item, type, path);
    if (parent)
        parent->addChild(item);
    if (FileItemLoader::descends(*item, deep)) {
        FileItemLoader loader(skipList, item->hasOutsideListenerAbove());
        loader.loadChildren(*item, internal::Directory::openPath(encoded), path, deep);
    }
    return item;
}

FileItemDataPtr FileItem::getData()
{
    std::lock_guard guard(internal::stripedLock(this));
    if (!m_pData)
        m_pData = std::make_shared<FileItemData>(shared_from_this());
    return m_pData;
}

FileItemChildren FileItem::getChildren() const
{
    std::lock_guard guard(internal::stripedLock(this));
    return m_arrChildren;
}

void FileItem::setChildren(std::shared_ptr<FileItemList> children)
{
    std::lock_guard guard(internal::stripedLock(this));
    m_arrChildren = std::move(children);
}

FileItemPtr FileItem::getChildrenWithName(const QString &name) const
{
    const FileItemChildren children = getChildren();
    if (!children || name.isNull())
        return nullptr;
    const auto it = findByName(*children, name);
    return it == children->end() ? nullptr : *it;
}

std::shared_ptr<FileItemListener> FileItem::listener() const
{
    std::lock_guard guard(internal::stripedLock(this));
    return m_pListener.lock();
}

FileItemPtr FileItem::getParent() const
{
    const auto l = listener();
    return l ? l->getFileItemParent() : nullptr;
}

QString FileItem::buildFullPath() const
{
    {
        std::lock_guard guard(internal::stripedLock(this));
        if (!m_sFullPath.isNull())
            return m_sFullPath;
    }
    const FileItemPtr parent = getParent();
    const QString parentPath = parent ? parent->buildFullPath() : QString();
    const QString path = parentPath.isEmpty() ? m_sNameWithExt : childPathOf(parentPath, m_sNameWithExt);
    std::lock_guard guard(internal::stripedLock(this));
    m_sFullPath = path;
    return path;
}

void FileItem::setListener(const std::weak_ptr<FileItemListener> &listener)
{
    std::lock_guard guard(internal::stripedLock(this));
    m_pListener = listener;
}

bool FileItem::hasOutsideListenerAbove() const
{
    const FileItem *item = this;
    FileItemPtr holder;
    for (;;) {
        const auto l = item->listener();
        if (!l)
            return false;
        const FileItemPtr parent = l->getFileItemParent();
        if (!parent || parent.get() != dynamic_cast<FileItem *>(l.get()))
            return true; // an observer that is not the parent item
        holder = parent;
        item = holder.get();
    }
}

bool FileItem::isHasChild(const FileItemPtr &item) const
{
    const FileItemChildren children = getChildren();
    if (!item || !children)
        return false;
    const auto it = findByName(*children, item->getNameWithExt());
    return it != children->end() && *it == item;
}

void FileItem::addChild(const FileItemPtr &item)
{
    if (!item)
        return;
    {
        std::lock_guard guard(internal::stripedLock(this));
        auto updated = m_arrChildren ? std::make_shared<FileItemList>(*m_arrChildren) : std::make_shared<FileItemList>();
        auto it = std::lower_bound(updated->begin(), updated->end(), item, nameLess);
        if (it != updated->end() && (*it)->getNameWithExt() == item->getNameWithExt()) {
            if (*it == item)
                return;
            *it = item;
        } else {
            updated->insert(it, item);
        }
        m_arrChildren = std::move(updated);
    }
    if (const auto l = listener())
        l->onAddedFileItem(item, shared_from_this());
}

void FileItem::removeChild(const FileItemPtr &item)
{
    if (!item)
        return;
    {
        std::lock_guard guard(internal::stripedLock(this));
        if (!m_arrChildren)
            return;
        const auto found = findByName(*m_arrChildren, item->getNameWithExt());
        if (found == m_arrChildren->end() || *found != item)
            return;
        auto updated = std::make_shared<FileItemList>(*m_arrChildren);
        updated->erase(updated->begin() + (found - m_arrChildren->begin()));
        m_arrChildren = std::move(updated);
    }
    if (const auto l = listener())
        l->onRemovedFileItem(item, shared_from_this());
}

void FileItem::notifyThatRemovedChildWithName(const QString &name)
{
    const FileItemPtr child = getChildrenWithName(name);
    if (!child)
        return;
    if (const auto l = listener())
        l->onRemovedFileItem(child, shared_from_this());
}

void FileItem::updateContentOfDirWithSkipList(const SystemSkipList *skipList)
{
    if (!m_bIsDir)
        return;
    const QString path = buildFullPath();
    const internal::Directory dir = internal::Directory::openPath(QFile::encodeName(path));
    std::vector<internal::RawEntry> entries;
    if (!dir.isOpen() || !dir.readAll(&entries))
        return;

    const FileItemChildren old = getChildren();
    auto kept = std::make_shared<FileItemList>();
    std::vector<bool> keptOld(old ? old->size() : 0, false);
    QStringList added;
    for (const internal::RawEntry &entry : entries) {
        const QString name = QFile::decodeName(entry.name);
        const auto it = old ? findByName(*old, name) : FileItemList::const_iterator();
        if (old && it != old->end()) {
            kept->push_back(*it);
            keptOld[std::size_t(it - old->begin())] = true;
        } else {
            added.append(name);
        }
    }
    if (old) {
        for (std::size_t i = 0; i < old->size(); ++i) {
            if (!keptOld[i])
                notifyThatRemovedChildWithName((*old)[i]->getNameWithExt());
        }
    }
    std::sort(kept->begin(), kept->end(), nameLess);
    setChildren(kept);
    const FileItemPtr self = shared_from_this();
    for (const QString &name : std::as_const(added))
        (void)createTreeForPath(childPathOf(path, name), false, m_nDeep, self, name, skipList);
}

FileItemPtr FileItem::getFileItemParent()
{
    return shared_from_this();
}

void FileItem::onAddedFileItem(const FileItemPtr &item, const FileItemPtr &parent)
{
    if (const auto l = listener())
        l->onAddedFileItem(item, parent);
}

void FileItem::onRemovedFileItem(const FileItemPtr &item, const FileItemPtr &parent)
{
    if (const auto l = listener())
        l->onRemovedFileItem(item, parent);
}

} // namespace purgo
