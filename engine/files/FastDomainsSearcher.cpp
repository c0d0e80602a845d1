/*
 * Walks a folder tree depth first and passes the path of each Info.plist that is a regular file
 * and not skip-listed to a block. iterateIn prepares the start folder, then scan and visit call
 * each other for the levels below. A folder's entries come from KeptFolders when its device and
 * inode are found there, otherwise from an open directory. The start folder's device is passed
 * down unchanged and bounds the walk, while the ancestors stack stops loops.
 */
#include "engine/files/FastDomainsSearcher.h"

#include "engine/files/SystemSkipList.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace purgo {

namespace {

using Identity = std::pair<dev_t, ino_t>;

/// One folder of the walk: read from the disk through its open descriptor, or as the
/// applications search's walk kept it.
struct Listing
{
    internal::Directory dir;
    // When this is set, dir stays closed, which is why visit opens the child of a kept folder by
    // its full path.
    std::shared_ptr<const internal::KeptFolder> kept;
};

internal::EntryType typeOfMode(std::uint32_t mode)
{
    if (mode == 0)
        return internal::EntryType::Unknown; // gone when the walk described it
    if (S_ISDIR(mode))
        return internal::EntryType::Directory;
    if (S_ISREG(mode))
        return internal::EntryType::Regular;
    if (S_ISLNK(mode))
        return internal::EntryType::SymLink;
    return internal::EntryType::Other;
}

class Walk
{
public:
    Walk(const SystemSkipList *skipList, bool usesKept, const FastDomainsSearcher::InfoPlistBlock &block)
        : m_skipList(skipList), m_kept(usesKept ? &internal::KeptFolders::shared() : nullptr), m_block(block)
    {
        // Dropping an empty store here spares a lookup for each folder.
        if (m_kept && m_kept->isEmpty())
            m_kept = nullptr;
    }

    [[nodiscard]] std::shared_ptr<const internal::KeptFolder> kept(dev_t device, ino_t inode) const
    {
        return m_kept ? m_kept->find(device, inode) : nullptr;
    }

    void scan(const Listing &listing, const QString &path, dev_t device, std::vector<Identity> &ancestors)
    {
        if (listing.kept) {
            const internal::KeptFolder &folder = *listing.kept;
            for (std::size_t i = 0; i < folder.size(); ++i) {
                const internal::KeptFolder::Entry &entry = folder.entry(i);
                const char *name = folder.name(entry);
                const bool otherDevice = entry.mode & internal::KeptFolder::OtherDevice;
                // The OtherDevice flag has to be masked off before the type is derived. Such an
                // entry is passed without its record, because its inode cannot be paired with this
                // folder's device; visit then opens it and compares devices.
                visit(listing, name, std::strlen(name), typeOfMode(entry.mode & ~internal::KeptFolder::OtherDevice),
                      otherDevice ? nullptr : &entry, path, device, ancestors);
            }
            return;
        }
        listing.dir.forEach([&](const char *name, std::size_t length, internal::EntryType type) {
            visit(listing, name, length, type, nullptr, path, device, ancestors);
            return true;
        });
    }

private:
    /// `keptEntry` is the entry as the walk described it, when the folder was kept and the entry
    /// lies on the folder's device.
    void visit(const Listing &listing, const char *name, std::size_t length, internal::EntryType type,
               const internal::KeptFolder::Entry *keptEntry, const QString &path, dev_t device, std::vector<Identity> &ancestors)
    {
        switch (type) {
        case internal::EntryType::SymLink:
        case internal::EntryType::Unknown:
        case internal::EntryType::Other:
            return;
        case internal::EntryType::Regular:
            // The length test comes first, so memcmp never reads past a shorter name. The
            // comparison is case-sensitive: "info.plist" does not count.
            if (length == 10 && std::memcmp(name, "Info.plist", 10) == 0) {
                const QString plist = path + QStringLiteral("/Info.plist");
                if (!m_skipList || !m_skipList->contains(plist, true))
                    m_block(plist);
            }
            return;
        case internal::EntryType::Directory:
            break;
        }
        const QString childPath = path + QLatin1Char('/') + QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length)));
        // Asked before anything is opened, so a skip-listed folder costs no directory read and its
        // whole subtree is left out.
        if (m_skipList && m_skipList->contains(childPath, true))
            return;
        Listing child;
        // Starts as the parent's device, which is right for a kept child; for an opened one,
        // identity() overwrites it.
        dev_t childDevice = device;
        ino_t childInode = 0;
        if (keptEntry) {
            childInode = ino_t(keptEntry->inode());
            child.kept = kept(device, childInode);
        }
        if (!child.kept) {
            const QByteArray encoded = QFile::encodeName(childPath);
            child.dir = listing.kept ? internal::Directory::openPath(encoded) : listing.dir.openChild(QByteArray(name, qsizetype(length)), encoded);
            if (!child.dir.isOpen() || !child.dir.identity(&childDevice, &childInode))
                return; // unreadable: skipped
            if (childDevice != device)
                return; // a mounted volume
        }
        const Identity identity{childDevice, childInode};
        // Only folders on the current path are compared, so this ends cycles but does not stop a
        // folder from being walked twice by two separate paths.
        if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
            return;
        ancestors.push_back(identity);
        scan(child, childPath, device, ancestors);
        // Balances the push, so the next sibling starts with the same ancestors as this folder
        // did.
        ancestors.pop_back();
    }

    const SystemSkipList *m_skipList;
    internal::KeptFolders *m_kept;
    const FastDomainsSearcher::InfoPlistBlock &m_block;
};

} // namespace

void FastDomainsSearcher::iterateIn(const QString &folder, const InfoPlistBlock &block) const
{
    if (!block)
        return;
    QString path = folder;
    // "/Library//" becomes "/Library"; the size test leaves "/" itself alone.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    Walk walk(m_skipList, m_usesKeptFolders, block);
    const QByteArray encoded = QFile::encodeName(path);
    Listing listing;
    dev_t device = 0;
    ino_t inode = 0;
    struct stat st {};
    // Gets the identity without opening the folder, just to look for a kept listing; if lstat
    // fails or finds no directory, the folder is opened below.
    if (m_usesKeptFolders && ::lstat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        device = st.st_dev;
        inode = st.st_ino;
        listing.kept = walk.kept(device, inode);
    }
    if (!listing.kept) {
        listing.dir = internal::Directory::openPath(encoded);
        if (!listing.dir.isOpen() || !listing.dir.identity(&device, &inode))
            return;
    }
    if (m_skipList && m_skipList->contains(path, false))
        return;
    // The start folder goes in first, so a descendant that leads back to it is stopped too.
    std::vector<Identity> ancestors{{device, inode}};
    // The root is passed as empty text because visit adds the slash itself: "/" would give
    // "//Library" instead of "/Library".
    walk.scan(listing, path == QLatin1String("/") ? QString() : path, device, ancestors);
}

} // namespace purgo
