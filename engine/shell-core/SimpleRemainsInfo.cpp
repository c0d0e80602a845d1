/*
 * Finds what an application leaves in the user's Library by testing expected paths and by listing
 * two folders for matching names, then totals the sizes as they come in. `make` builds the object,
 * adds the bundle and runs the search. Each path found passes through `addPathForRemove`, which
 * drops repeats, files it with the bundles or the leftovers and starts a size task. The task's
 * listener brings the size back to `addCalculatedSize`, which updates the totals under the mutex
 * and then tells the owner's listener. A separate static check looks for other installed copies
 * before it runs a block.
 */
#include "engine/shell-core/SimpleRemainsInfo.h"

#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/MetadataQuery.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "foundation/utilities/StringExtensions.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace purgo {
namespace {

/// Something is at `path` (a link counts; it is not followed).
bool existsNoFollow(const QString &path)
{
    // `lstat` looks at the link itself, so a link whose target is gone still counts as an entry
    // that can be removed.
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

/// The names in `folder`, read once without looking at any entry further.
QStringList entryNames(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Drops just the folder's own "." and ".." entries; other names with a leading dot stay,
        // such as ".foo" or "..foo".
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names << QFile::decodeName(name);
    }
    ::closedir(dir);
    return names;
}

bool isInTrash(const QString &path)
{
    // Compares whole path components: "/Users/x/.Trash/A.app" matches, "/Users/x/.Trashed/A.app"
    // does not.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.contains(QStringLiteral(".Trash")) || parts.contains(QStringLiteral(".Trashes"));
}

/// Hands a measured size to the object that asked for it, while it still exists, and keeps it
/// with the path: a review of the handed paths shows the figure the offer added up.
class SizeListener final : public SimpleSizeCalculationTaskListener
{
public:
    SizeListener(std::weak_ptr<SimpleRemainsInfo> owner, PathForRemovePtr path, bool isRemains)
        : m_owner(std::move(owner)), m_path(std::move(path)), m_isRemains(isRemains)
    {
    }
    void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) override
    {
        // The task may outlive the object that asked for it, so the owner is held weakly and a
        // late size is dropped.
        const auto owner = m_owner.lock();
        if (!owner)
            return;
        // A size the path already has is kept, yet the totals below still take the task's figure.
        if (m_path && !m_path->isSizeCalculated())
            m_path->setSize(task->itemSize());
        owner->addCalculatedSize(task->itemSize(), m_isRemains);
    }

private:
    std::weak_ptr<SimpleRemainsInfo> m_owner;
    PathForRemovePtr m_path;
    bool m_isRemains;
};

// One fixed place: `folder` is relative to the home, `byIdentifier` picks the bundle identifier
// over the executable name, and `type` is the group the path is filed under. It must not be 0
// here, since 0 files a path with the bundles.
struct Row
{
    const char *folder;
    bool byIdentifier;
    const char *suffix;
    std::int32_t type;
};

// The folders below the home that are no place of the Library's own, tried after those.
constexpr Row kRows[] = {
    {"Library/Application Support/Caches/com.apple.helpd/Generated", true, ".help", 3},
    {"Library/Application Support/Caches/com.apple.helpd/SDMHelpData/Other/English/HelpSDMIndexFile", true, ".help", 3},
    {"Library/Application Support/Growl/Tickets", false, ".growlTicket", 3},
};

} // namespace

std::shared_ptr<SimpleRemainsInfo> SimpleRemainsInfo::make(const platform::BundlePtr &bundle,
                                                           const std::weak_ptr<SimpleRemainsInfoListener> &listener,
                                                           SizeStarter sizeStarter, LibraryPlacesPtr places)
{
    if (!bundle)
        return nullptr;
    if (!sizeStarter)
        sizeStarter = [](const SimpleSizeCalculationTaskPtr &task) { SimpleSizeCalculation::GetInstance()->addTask(task); };
    auto info = std::make_shared<SimpleRemainsInfo>(Private{}, bundle, listener, std::move(sizeStarter), std::move(places));
    // Both steps need a finished object owned by a `shared_ptr`: each size task takes
    // `weak_from_this()`, which would be empty inside the constructor. The bundle goes first, so
    // its path is recorded with type 0 before the leftovers are looked for.
    info->addBundle(*bundle);
    info->findRemains();
    return info;
}

SimpleRemainsInfo::SimpleRemainsInfo(Private, const platform::BundlePtr &bundle, std::weak_ptr<SimpleRemainsInfoListener> listener,
                                     SizeStarter sizeStarter, LibraryPlacesPtr places)
    : m_pListener(std::move(listener))
    , m_sBundleID(bundle->bundleIdentifier())
    , m_homePath(platform::SystemRoot::home())
    , m_mainPath(bundle->bundlePath())
    , m_sizeStarter(std::move(sizeStarter))
    , m_places(places ? std::move(places) : LibraryPlaces::shipped())
{
    m_sBundleName = bundle->infoDictionary().value(QStringLiteral("CFBundleExecutable")).toString();
    // Only the last extension is cut: "Foo 2.1.app" gives "Foo 2.1".
    if (m_sBundleName.isEmpty())
        m_sBundleName = QFileInfo(m_mainPath).completeBaseName();
    m_displayName = shownNameOf(*bundle);
}

QString SimpleRemainsInfo::shownNameOf(const platform::Bundle &bundle)
{
    const auto textOf = [&bundle](const QString &key) {
        const QVariant value = bundle.infoDictionary().value(key);
        // A value of another kind, such as a number, counts as missing instead of being turned
        // into text. Text with something besides blanks is returned untrimmed.
        if (value.metaType().id() != QMetaType::QString)
            return QString();
        const QString text = value.toString();
        return text.trimmed().isEmpty() ? QString() : text;
    };
    for (const QString &key : {QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")}) {
        if (QString name = textOf(key); !name.isEmpty())
            return name;
    }
    if (QString name = StringFileManager::getDisplayNameAtPath(bundle.bundlePath()); !name.trimmed().isEmpty())
        return name;
    // The result can still be empty, when this key too is missing, blank or not text.
    return textOf(QStringLiteral("CFBundleExecutable"));
}

void SimpleRemainsInfo::addBundle(const platform::Bundle &bundle)
{
    // From `make` the identifiers match even when both are empty, so a bundle without an
    // identifier still gets its own path listed.
    if (bundle.bundleIdentifier() == m_sBundleID && !bundle.bundlePath().isEmpty())
        addPathForRemove(bundle.bundlePath(), 0);
}

bool SimpleRemainsInfo::isSystemBundle() const
{
    // An empty identifier is not taken for the system's, so such a bundle is still searched for by
    // its executable name.
    return !m_sBundleID.isEmpty()
           && BundleExcludeList::GetInstance().isActuallySystemDomainIdentifier(DomainBundleIdentifier::make(m_sBundleID));
}

void SimpleRemainsInfo::findRemains()
{
    // What a system application leaves is the system's, whatever "Show system applications"
    // says: the application itself may be offered, none of its service files.
    if (isSystemBundle())
        return;
    const auto tryEntry = [this](const QString &folder, bool byName, const QString &suffix, std::int32_t type) {
        // Without this test an empty name would leave just the suffix, and a file called ".help"
        // could pass for the application's.
        const QString name = byName ? m_sBundleName : m_sBundleID;
        if (name.isEmpty())
            return;
        // The path is cleaned before the prefix test so that the test sees where it really leads:
        // in "/H/Library/Caches" the name "../Mail" becomes "/H/Library/Mail" and is refused. The
        // folder must be clean as well, or the prefix would not match.
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name + suffix);
        if (!path.startsWith(folder + QLatin1Char('/')))
            return; // ".." left the folder
        if (existsNoFollow(path))
            addPathForRemove(path, type);
    };
    // Every place of the Library by every name it keeps a product's entries under.
    for (const LibraryPlace &place : m_places->all()) {
        // A negative group marks a place this search passes over. For the others the group becomes
        // the path's type.
        if (place.group < 0)
            continue;
        for (const LibraryPlaceRecord &record : place.records)
            tryEntry(QDir::cleanPath(m_homePath + QStringLiteral("/Library/") + place.path), record.byName, record.suffix, place.group);
    }
    for (const Row &row : kRows)
        tryEntry(m_homePath + QLatin1Char('/') + QLatin1String(row.folder), !row.byIdentifier, QLatin1String(row.suffix), row.type);
    // File names in these two folders may carry more text after the product's name, so a single
    // expected path is not enough and the folders are listed.
    addPrefixMatches(m_homePath + QStringLiteral("/Library/LaunchAgents"), m_sBundleID, 3, false);
    addPrefixMatches(m_homePath + QStringLiteral("/Library/Application Support/CrashReporter"), m_sBundleName, 13, true);
}

void SimpleRemainsInfo::addPrefixMatches(const QString &folder, const QString &name, std::int32_t type, bool applicationNameRule)
{
    if (name.isEmpty())
        return;
    const QString plist = QStringLiteral(".plist");
    // An entry belongs to the application only where its name ends: "com.foo" takes
    // "com.foo.plist" and "com.foo.agent.plist", not "com.foobar.agent.plist"; "Mail" takes
    // "Mail_2024.plist", not "Mailbox_….plist".
    const QStringList prefixes = applicationNameRule ? QStringList{name + QLatin1Char('_'), name + QLatin1Char('.')}
                                                     : QStringList{name + QLatin1Char('.')};
    for (const QString &entry : entryNames(folder)) {
        if (!entry.endsWith(plist) || entry.contains(QLatin1Char('/')))
            continue;
        const bool matches = (!applicationNameRule && entry == name + plist)
                             || std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return entry.startsWith(p); });
        if (matches)
            addPathForRemove(folder + QLatin1Char('/') + entry, type);
    }
}

void SimpleRemainsInfo::addPathForRemove(const QString &path, std::int32_t type)
{
    PathForRemovePtr item;
    {
        // The lock ends before the size task starts. A starter that measures at once would come
        // back through `addCalculatedSize`, which takes the same non-recursive mutex, and would
        // deadlock.
        std::lock_guard guard(m_mutex);
        if (m_addedPaths.contains(path))
            return;
        // Recorded before the item is made, so a path `PathForRemove::make` refuses is not tried
        // again. Paths are compared as plain text, and the type of the first addition stays.
        m_addedPaths.insert(path);
        item = PathForRemove::make(path, type, m_sBundleID);
        if (!item)
            return;
        (type == 0 ? m_arrAppObjectPaths : m_arrRemainsObjectPaths) << item;
    }
    // The listener gets the same item that was put in the list, and `type != 0` decides whether
    // the size also counts towards the leftovers.
    auto task = std::make_shared<SimpleSizeCalculationTask>(std::make_shared<SizeListener>(weak_from_this(), item, type != 0), path);
    // The same size the list and the review give for the same files.
    task->measuresAsTheList = true;
    m_sizeStarter(task);
}

void SimpleRemainsInfo::appendKnowledgeBaseInfo(const KnowledgeBaseSimpleSearchInfo &info)
{
    if (isSystemBundle())
        return;
    // Paths the Library search has already found are dropped in `addPathForRemove`, so their sizes
    // are not counted twice.
    for (const DepFileItemPtr &item : info.relatedDepItems()) {
        if (item && !item->getPath().isEmpty())
            addPathForRemove(item->getPath(), item->getGroupType());
    }
}

void SimpleRemainsInfo::addRemoveObjectPathsToArray(QList<PathForRemovePtr> &array) const
{
    std::lock_guard guard(m_mutex);
    // The items are shared with the size listeners, so a size that arrives after this call also
    // shows in the caller's array.
    array << m_arrAppObjectPaths << m_arrRemainsObjectPaths;
}

quint64 SimpleRemainsInfo::getTotalSize() const
{
    std::lock_guard guard(m_mutex);
    return m_nTotalSize;
}

quint64 SimpleRemainsInfo::getRemainsSize() const
{
    std::lock_guard guard(m_mutex);
    return m_remainsSize;
}

void SimpleRemainsInfo::addCalculatedSize(quint64 size, bool isRemains)
{
    {
        std::lock_guard guard(m_mutex);
        // After a bundle of 300 bytes and a leftover of 50, the total is 350 and the leftovers'
        // size 50.
        m_nTotalSize += size;
        if (isRemains)
            m_remainsSize += size;
    }
    // Called with the mutex released, so the listener may read `getTotalSize` or `getRemainsSize`,
    // which lock it again.
    if (const auto listener = m_pListener.lock())
        listener->onSimpleRemainsInfoChanged(*this);
}

void SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithID(const QString &bundleId, std::function<void()> okBlock)
{
    if (bundleId.isEmpty())
        return;
    const QString volumes = platform::SystemRoot::resolve(QStringLiteral("/Volumes"));
    for (const QUrl &url : platform::LaunchServices::applicationURLsForBundleIdentifier(bundleId)) {
        const QString path = url.toLocalFile();
        // A registration can outlive its files, so a copy counts only while something is still at
        // its path. One such copy ends the check before any query is made.
        if (!platform::SystemRoot::isInside(path, volumes) && !isInTrash(path) && existsNoFollow(path))
            return; // another copy is installed
    }
    const QStringList folders{platform::SystemRoot::resolve(QStringLiteral("/Applications")),
                              platform::SystemRoot::resolve(QStringLiteral("~/Applications"))};
    const MetadataQueryPtr query = MetadataQuery::make();
    query->setPredicate(MetadataPredicate::equalTo(MetadataAttribute::CFBundleIdentifier, bundleId)
                        && MetadataPredicate::notEqualTo(MetadataAttribute::Path, QString()));
    query->setSearchScopes(folders);
    // The query keeps itself alive until it has finished.
    auto holder = std::make_shared<MetadataQueryPtr>(query);
    // The observer holds the query through `holder` while the query holds the observer; this cycle
    // lasts until `holder` is reset.
    query->addFinishedGatheringObserver([holder, folders, okBlock = std::move(okBlock)](MetadataQuery &finished) {
        const std::vector<MetadataItemPtr> results = finished.results();
        holder->reset();
        for (const MetadataItemPtr &item : results) {
            const QString path = item ? item->path() : QString();
            // An index entry may be stale, so a result without a path or with nothing on disk does
            // not stop the block.
            if (path.isEmpty() || !existsNoFollow(path))
                continue;
            if (std::any_of(folders.begin(), folders.end(), [&](const QString &f) { return platform::SystemRoot::isInside(path, f); }))
                return;
        }
        if (okBlock)
            okBlock();
    });
    // With no start there is no finish to wait for, so the cycle is broken here; otherwise the
    // query and its observer would keep each other in memory.
    if (!query->startQuery())
        holder->reset();
}

} // namespace purgo
