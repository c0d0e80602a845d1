/*
 * Walks a folder tree and hands the path of each regular file named exactly "Info.plist" to the
 * caller's block. iterateIn checks and normalises the start folder, then scanDir recurses with one
 * list of folder identities that it shares between levels. Links are not followed, other volumes
 * are not entered, and paths on the skip list are left out together with what lies below them.
 */
#include "leftovers/files/FastDomainsSearcher.h"

#include "leftovers/files/SystemSkipList.h"
#include "leftovers/files/internal/DirectoryReader.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace purgo {

namespace {

using Identity = std::pair<dev_t, ino_t>;

// `path` has no trailing slash. `ancestors` holds the identities from the start folder down to
// `dir`, and is the same again when the call returns.
void scanDir(const internal::Directory &dir, const QString &path, dev_t device, std::vector<Identity> &ancestors,
             const SystemSkipList *skipList, const FastDomainsSearcher::InfoPlistBlock &block)
{
    dir.forEach([&](const char *name, std::size_t length, internal::EntryType type) {
        switch (type) {
        case internal::EntryType::SymLink:
        case internal::EntryType::Unknown:
        case internal::EntryType::Other:
            return true;
        case internal::EntryType::Regular:
            // The length is compared first, so memcmp reads ten bytes only from a name that has
            // them. The match is case-sensitive.
            if (length == 10 && std::memcmp(name, "Info.plist", 10) == 0) {
                const QString plist = path + QStringLiteral("/Info.plist");
                if (!skipList || !skipList->contains(plist, true))
                    block(plist);
            }
            return true;
        case internal::EntryType::Directory:
            break;
        }
        const QString childPath = path + QLatin1Char('/') + QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length)));
        if (skipList && skipList->contains(childPath, true))
            return true;
        const internal::Directory child = dir.openChild(QByteArray(name, qsizetype(length)), QFile::encodeName(childPath));
        dev_t childDevice = 0;
        ino_t childInode = 0;
        if (!child.isOpen() || !child.identity(&childDevice, &childInode))
            return true; // unreadable: skipped
        if (childDevice != device)
            return true; // a mounted volume
        const Identity identity{childDevice, childInode};
        // A folder that is its own ancestor would recurse without end. Only the current chain is
        // compared, not every folder seen so far.
        if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
            return true;
        ancestors.push_back(identity);
        scanDir(child, childPath, device, ancestors, skipList, block);
        ancestors.pop_back();
        return true;
    });
}

} // namespace

void FastDomainsSearcher::iterateIn(const QString &folder, const InfoPlistBlock &block) const
{
    if (!block)
        return;
    // "/Apps//" becomes "/Apps", while "/" keeps its single slash.
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const internal::Directory dir = internal::Directory::openPath(QFile::encodeName(path));
    dev_t device = 0;
    ino_t inode = 0;
    if (!dir.isOpen() || !dir.identity(&device, &inode) || (m_skipList && m_skipList->contains(path, false)))
        return;
    std::vector<Identity> ancestors{{device, inode}};
    // The root is passed as an empty string because scanDir puts a slash before each name:
    // "/Info.plist", not "//Info.plist".
    scanDir(dir, path == QLatin1String("/") ? QString() : path, device, ancestors, m_skipList, block);
}

} // namespace purgo
