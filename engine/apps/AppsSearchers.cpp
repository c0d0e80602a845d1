#include "engine/apps/AppsSearchers.h"

#include "engine/apps/ScanLocationManager.h"
#include "engine/kb/domains/BundleIdentifierStrings.h"
#include "engine/files/FileItem.h"
#include "engine/files/PathsGenerator.h"
#include "engine/files/SpotlightEasySearch.h"
#include "foundation/base/PathUtilities.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/UrlExtensions.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace purgo {

namespace {

/// The entries of one folder of the walk, read at once so that no folder stays open while the
/// walk is below it.
struct WalkFolder
{
    std::vector<FileManageAppsSearcher::Entry> entries;
    size_t next = 0;
    int level = 1; ///< the level of the entries
};

std::optional<WalkFolder> readWalkFolder(const QByteArray &nativePath, int level)
{
    DIR *dir = ::opendir(nativePath.constData());
    if (!dir)
        return std::nullopt; // the walk goes on past folders it cannot read
    WalkFolder folder;
    folder.level = level;
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        FileManageAppsSearcher::Entry entry;
        entry.nativePath = nativePath + '/' + name;
        entry.path = QFile::decodeName(entry.nativePath);
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st = {};
            if (::lstat(entry.nativePath.constData(), &st) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        entry.isDirectory = type == DT_DIR;
        entry.isAlias = type == DT_LNK;
        folder.entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // By name, not in the file system's order: the applications are found in one order.
    std::sort(folder.entries.begin(), folder.entries.end(),
              [](const FileManageAppsSearcher::Entry &a, const FileManageAppsSearcher::Entry &b) { return a.nativePath < b.nativePath; });
    return folder;
}

/// The entry of a path met without the walk (an alias target), described as the walk would.
FileManageAppsSearcher::Entry entryForPath(const QString &path)
{
    FileManageAppsSearcher::Entry entry;
    entry.path = path;
    entry.nativePath = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(entry.nativePath.constData(), &st) == 0) {
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.isAlias = S_ISLNK(st.st_mode);
    }
    return entry;
}

bool isBackupCandidate(const QString &path)
{
    return PathsGenerator::isBackupDirectoryOrInBackupDirectory(path);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SpotlightAppsSearcher

void SpotlightAppsSearcher::findAppsWithDelegate(const std::weak_ptr<SpotlightAppsSearcherDelegate> &delegate,
                                                 const std::optional<platform::DispatchQueue> &queue)
{
    m_delegate = delegate;
    m_services->updateStatus(QStringLiteral("Start search apps using Spotlight..."));
    platform::onMain([self = shared_from_this(), queue] {
        const SpotlightEasySearchPtr search = SpotlightEasySearch::make();
        search->setMaxWaitTime(self->m_services->spotlightMaxWait);
        // The walk reads the folders the scan's size measurements read next: they keep its listings.
        search->setKeepsFolderListings(true);
        search->setResultBlock([self, queue](SpotlightEasySearch &, MetadataQuery &query) {
            std::vector<MetadataItemPtr> items = query.results();
            if (queue)
                queue->async([self, items = std::move(items)] { self->handleResults(items); });
            else
                self->handleResults(items);
        });
        search->startQuery(Predicate, self->m_services->spotlightScopes);
    });
}

void SpotlightAppsSearcher::walkAhead(const QString &homeDirectory)
{
    (void)MetadataQuery::walkAhead(Predicate, AppsSearcherServices::defaultSpotlightScopes(homeDirectory));
}

void SpotlightAppsSearcher::handleResults(const std::vector<MetadataItemPtr> &items)
{
    QHash<QString, qint64> sizes;
    qint64 totalSize = 0;
    for (const MetadataItemPtr &item : items) {
        const QVariant path = item->valueForAttribute(MetadataAttribute::Path);
        if (path.typeId() != QMetaType::QString)
            continue;
        const QVariant size = item->valueForAttribute(MetadataAttribute::FSSize);
        const int type = size.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::ULongLong && type != QMetaType::Int
            && type != QMetaType::UInt && type != QMetaType::Double)
            continue;
        const qint64 bytes = size.toLongLong();
        if (bytes > RecordedSizeThreshold)
            sizes.insert(path.toString(), bytes);
        totalSize += bytes;
    }
    m_services->setCachedSizes(sizes.isEmpty() ? std::nullopt : std::optional<QHash<QString, qint64>>(sizes));
    m_services->updateStatus(QStringLiteral("End search apps using Spotlight..."));
    if (const auto delegate = m_delegate.lock())
        delegate->onSpotlightAppsSearcherDoneWithMetadataItems(items, totalSize);
}

// ---------------------------------------------------------------------------------------------
// FileManageAppsSearcher

void FileManageAppsSearcher::status(const QString &line) const
{
    m_services->updateStatus(line);
}

void FileManageAppsSearcher::findAppsWithDelegate(const std::weak_ptr<FileManageAppsSearcherDelegate> &delegate)
{
    m_delegate = delegate;
    status(QStringLiteral("Start search apps in locations..."));
    const ScanLocationManager &locations = *m_services->scanLocations;
    for (const QString &location : locations.getLocations()) {
        if (!m_services->isPathAccessible(location))
            continue;
        if (const auto receiver = this->delegate())
            receiver->onFileManageAppsSearcherStartScanningPath(location);
        status(QStringLiteral("Start search apps in %1...").arg(location));
        // Folders the user added are walked to any depth; the standard ones, those of running
        // applications and those reached through aliases two levels deep.
        int depth = 2;
        switch (locations.sourceForLocation(location)) {
        case ScanLocationSource::user:
            depth = 0;
            break;
        case ScanLocationSource::defaultPath:
        case ScanLocationSource::activeApp:
        case ScanLocationSource::searchInPath:
            break;
        }
        findAppsInFolder(location, depth);
        status(QStringLiteral("End search apps in %1...").arg(location));
    }
    status(QStringLiteral("End search apps in locations..."));
}

void FileManageAppsSearcher::findAppsInFolder(const QString &folder, int depth)
{
    // Depth first in the order of names, as a directory enumerator goes: an entry, then what
    // lies below it, then its next sibling.
    std::vector<WalkFolder> stack;
    if (auto top = readWalkFolder(QFile::encodeName(folder), 1))
        stack.push_back(std::move(*top));
    while (!stack.empty()) {
        WalkFolder &current = stack.back();
        if (current.next >= current.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry entry = current.entries[current.next++];
        Enumerator enumerator;
        enumerator.level = current.level;
        if (isBackupCandidate(entry.path)) {
            enumerator.skipDescendants = true;
        } else {
            processURL(entry, &enumerator);
            if (depth >= 1 && enumerator.level >= depth)
                enumerator.skipDescendants = true;
        }
        if (entry.isDirectory && !enumerator.skipDescendants) {
            if (auto below = readWalkFolder(entry.nativePath, enumerator.level + 1))
                stack.push_back(std::move(*below));
        }
    }
}

void FileManageAppsSearcher::processURL(const Entry &entry, Enumerator *enumerator)
{
    if (entry.isAlias) {
        if (!enumerator)
            return; // an alias reached through an alias: chains are not followed
        const std::optional<QUrl> target = UrlExtensions::fixDubleSlashURLByResolvingAliasFileAtURL(QUrl::fromLocalFile(entry.path));
        const QString targetPath = target ? target->toLocalFile() : QString();
        if (targetPath.isEmpty() || !QFileInfo::exists(targetPath)) {
            if (const auto receiver = delegate())
                receiver->onFileManageAppsSearcherFoundAliasPath(entry.path, BrokenAliasGroupType);
            return;
        }
        if (ApplicationDirectoryUtils::isApplicationAtPath(targetPath)) {
            if (const auto receiver = delegate())
                receiver->onFileManageAppsSearcherFoundAliasPath(entry.path, AliasesGroupType);
            m_services->scanLocations->addFoundDuringScanLocation(pathutil::deletingLastPathComponent(targetPath),
                                                                   ScanLocationSource::searchInPath, entry.path);
        }
        processURL(entryForPath(targetPath), nullptr);
        return;
    }
    if (!entry.isDirectory)
        return;
    if (platform::FileSystem::isDirectoryHardLink(entry.path)) {
        if (enumerator)
            enumerator->skipDescendants = true;
        return;
    }
    // A real folder named "*.app" is an application (`ApplicationDirectoryUtils`); the walk
    // already knows the entry is a real folder.
    if (entry.path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
        if (enumerator)
            enumerator->skipDescendants = true;
        processAppPath(entry.path);
        return;
    }
    if (platform::FileSystem::isPackageExtension(pathutil::pathExtension(entry.path))
        || PathsGenerator::isBackupDirectory(entry.path)) {
        if (enumerator)
            enumerator->skipDescendants = true;
    }
}

void FileManageAppsSearcher::processAppPath(const QString &path)
{
    if (const auto receiver = delegate())
        receiver->onFileManageAppsSearcherFoundAppWithPath(path);
}

// ---------------------------------------------------------------------------------------------
// BundleIDsSearcher

void BundleIDsSearcher::status(const QString &line) const
{
    m_services->updateStatus(line);
}

void BundleIDsSearcher::findIDsWithDelegate(const std::weak_ptr<BundleIDsSearcherDelegate> &delegate)
{
    m_delegate = delegate;
    status(QStringLiteral("Start search bundle ids..."));
    findBundleIDsUsingPreferencesAndContainers();
    findBundleIDsUsingExtensions();
    if (const auto receiver = m_delegate.lock())
        receiver->onBundleIDsSearcherDone();
}

void BundleIDsSearcher::findBundleIDsUsingPreferencesAndContainers()
{
    const QString &home = m_services->homeDirectory;
    status(QStringLiteral("Start search bundle ids in ~/Library/Containers ..."));
    findBundleIDsInPath(home + QStringLiteral("/Library/Containers"), true,
                        [](const FileItem &item) { return separateBundleID(item); });
    // What only an application leaves is evidence that its identifier was one: its saved state,
    // its recent-documents list, its tile in the Dock. They are read before the preferences, so
    // that an identifier's first item (the one that counts) carries the evidence.
    status(QStringLiteral("Start search bundle ids in ~/Library/Saved Application State ..."));
    findBundleIDsInPath(home + QStringLiteral("/Library/Saved Application State"), true,
                        [](const FileItem &item) { return savedApplicationStateBundleIdFromFile(item); });
    findBundleIDsInPath(home + QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/"
                                              "com.apple.LSSharedFileList.ApplicationRecentDocuments"),
                        true, [](const FileItem &item) { return separateBundleID(item); });
    for (const QString &identifier : takeDockTileBundleIDs())
        addBundleID(identifier, true);
    status(QStringLiteral("Start search bundle ids in ~/Library/Preferences ..."));
    findBundleIDsInPath(home + QStringLiteral("/Library/Preferences"), false,
                        [](const FileItem &item) { return separateBundleID(item); });
}

struct BundleIDsSearcher::DockTilesRead
{
    platform::DispatchGroup done;
    QStringList identifiers; // written by the read, taken once `done` is empty
};

QString BundleIDsSearcher::dockPreferencesPath() const
{
    return m_services->homeDirectory + QStringLiteral("/Library/Preferences/com.apple.dock.plist");
}

void BundleIDsSearcher::startReadingDockTiles()
{
    auto read = std::make_shared<DockTilesRead>();
    read->done.async(platform::DispatchQueue::global(),
                     [read, path = dockPreferencesPath()] { read->identifiers = dockTileBundleIDs(path); });
    m_dockTiles = std::move(read);
}

QStringList BundleIDsSearcher::takeDockTileBundleIDs()
{
    const std::shared_ptr<DockTilesRead> read = std::exchange(m_dockTiles, nullptr);
    if (!read)
        return dockTileBundleIDs(dockPreferencesPath());
    read->done.wait();
    return std::move(read->identifiers);
}

QStringList BundleIDsSearcher::dockTileBundleIDs(const QString &dockPreferences)
{
    constexpr qint64 kDockPreferencesMaxBytes = 4 * 1024 * 1024;
    QStringList identifiers;
    const auto data = platform::FileSystem::readFile(dockPreferences, kDockPreferencesMaxBytes);
    if (!data)
        return identifiers;
    const auto dock = platform::PropertyList::readDictionary(*data);
    if (!dock)
        return identifiers;
    for (const char *list : {"persistent-apps", "recent-apps"}) {
        for (const QVariant &tile : dock->value(QLatin1String(list)).toList()) {
            const QVariant identifier = tile.toMap().value(QStringLiteral("tile-data")).toMap().value(QStringLiteral("bundle-identifier"));
            if (identifier.typeId() == QMetaType::QString && !identifier.toString().isEmpty() && !identifiers.contains(identifier.toString()))
                identifiers.append(identifier.toString());
        }
    }
    return identifiers;
}

void BundleIDsSearcher::findBundleIDsUsingExtensions()
{
    status(QStringLiteral("Start search bundle ids using extensions ..."));
    for (const QList<std::optional<QString>> &group : m_services->extGroups()) {
        for (const std::optional<QString> &identifier : group) {
            if (identifier)
                addBundleID(identifier, false);
        }
    }
}

void BundleIDsSearcher::findBundleIDsInPath(const QString &folder, bool withStrongAppReference, const WorkBlock &workBlock)
{
    const FileItemPtr tree = FileItem::createTreeForPath(folder, 1, m_services->systemSkipList.get());
    if (!tree || !workBlock)
        return;
    const FileItemChildren children = tree->getChildren();
    if (!children)
        return;
    for (const FileItemPtr &child : *children) {
        if (const std::optional<QString> identifier = workBlock(*child))
            addBundleID(identifier, withStrongAppReference);
    }
}

void BundleIDsSearcher::addBundleID(const std::optional<QString> &bundleID, bool withStrongAppReference)
{
    const auto receiver = m_delegate.lock();
    if (!receiver)
        return;
    if (const BundleIdItemPtr item = BundleIdItem::bundleId(bundleID, withStrongAppReference, m_services->groupLookup))
        receiver->onBundleIDsSearcherFoundBundleIDItem(item);
}

std::optional<QString> BundleIDsSearcher::separateBundleID(const FileItem &item)
{
    return separateBundleID(item.getNameWithExt(), item.isDir());
}

std::optional<QString> BundleIDsSearcher::separateBundleID(const QString &nameWithExtension, bool isDirectory)
{
    static const QString widget = QStringLiteral("widget-");
    static const QString plist = QStringLiteral(".plist");
    static const QString sharedFileList = QStringLiteral(".LSSharedFileList");
    QString name = nameWithExtension;
    if (name.startsWith(widget))
        name.remove(0, widget.size());
    if (!isDirectory)
        name = pathutil::deletingPathExtension(name);
    for (;;) {
        while (name.endsWith(plist)) {
            if (name == plist)
                return std::nullopt;
            name.chop(plist.size());
        }
        if (!name.endsWith(sharedFileList))
            break;
        if (name == sharedFileList)
            return std::nullopt;
        name.chop(sharedFileList.size());
    }
    const qsizetype first = name.indexOf(QLatin1Char('.'));
    if (first < 0 || first == name.lastIndexOf(QLatin1Char('.')) || hasEmptyIdentifierComponent(name))
        return std::nullopt;
    return BundleIdentifierStrings::appropriateBundleIdentifierByHandlingGroupPrefix(name);
}

bool BundleIDsSearcher::hasEmptyIdentifierComponent(const QString &name)
{
    // A hidden file (".com.acme.notes.plist.lock") or a name with an empty component names no
    // application; as an identifier it would make a nameless domain.
    return name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.'))
           || name.contains(QLatin1String(".."));
}

std::optional<QString> BundleIDsSearcher::savedApplicationStateBundleIdFromFile(const FileItem &item)
{
    return savedApplicationStateBundleIdFromName(item.getNameWithExt());
}

std::optional<QString> BundleIDsSearcher::savedApplicationStateBundleIdFromName(const QString &nameWithExtension)
{
    if (!nameWithExtension.endsWith(QLatin1String(".savedState")))
        return std::nullopt;
    const QString identifier = pathutil::deletingPathExtension(nameWithExtension);
    if (hasEmptyIdentifierComponent(identifier))
        return std::nullopt;
    return identifier;
}

} // namespace purgo
