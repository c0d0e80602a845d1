#pragma once

#include <QtCore/QString>

#include <functional>

namespace purgo {

class SystemSkipList;

/// Walks a folder tree quickly and reports every file named "Info.plist", depth first, in the
/// order the file system lists entries, on the calling thread.
///
/// Folders are read in bulk (`openat` + `getdents64`, types from the listing, no per-entry
/// stat). Symbolic links are skipped (never followed), mount points inside the walked folder are
/// not entered, a folder met again below itself (a bind mount) is not re-entered, and unreadable
/// folders are skipped silently. With a skip list, listed entries (and what lies below them) are
/// left out. With `usesKeptFolders`, a folder whose listing the applications search's walk kept
/// (see `MetadataQuery::setKeepsFolderListings`) is taken from there instead of the disk; the
/// listing stays kept for the size measurements.
///
///     FastDomainsSearcher().iterateIn(bundlePath, [&](const QString &plist) { read(plist); });
class FastDomainsSearcher final
{
public:
    using InfoPlistBlock = std::function<void(const QString &path)>;

    explicit FastDomainsSearcher(const SystemSkipList *skipList = nullptr, bool usesKeptFolders = false)
        : m_skipList(skipList), m_usesKeptFolders(usesKeptFolders)
    {
    }

    /// `iterateIn:AllInfoPlists:`; nothing happens when the folder cannot be opened.
    void iterateIn(const QString &folder, const InfoPlistBlock &block) const;
    /// `scan:iterateAllInfoPlists:`, the same walk.
    void scan(const QString &folder, const InfoPlistBlock &block) const { iterateIn(folder, block); }

private:
    const SystemSkipList *m_skipList; // Not owned.
    bool m_usesKeptFolders;
};

} // namespace purgo
