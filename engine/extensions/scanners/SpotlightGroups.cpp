/*
 * Collects installation files from two sources, a direct listing of a few folders and a Spotlight
 * query, into one group. Both sources end in the same method, which looks the path up under a
 * lock, so the order in which they find a file does not matter. The listing is filtered by file
 * name and the query's results by location. A scan's completion means that the query has been
 * started, not answered, so items can still arrive after it.
 */
#include "engine/extensions/scanners/SpotlightGroups.h"

#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/files/MetadataQuery.h"
#include "engine/files/SpotlightEasySearch.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo::extensions {

// --- ExtGroupWithSpotlightSearch ---

void ExtGroupWithSpotlightSearch::clearContent()
{
    GenericExtGroup::clearContent();
    std::lock_guard guard(m_createdMutex);
    // Without this a new scan would find its paths already known, return the old items and never
    // add them to the emptied group.
    m_createdItemsByPaths.clear();
}

GenericExtItemPtr ExtGroupWithSpotlightSearch::findCreatedItemByPath(const std::optional<QString> &path) const
{
    if (!path)
        return nullptr;
    std::lock_guard guard(m_createdMutex);
    // An unknown path gives a null pointer, the hash's default value.
    return m_createdItemsByPaths.value(*path);
}

GenericExtItemPtr ExtGroupWithSpotlightSearch::addItemWithContentPath(const std::optional<QString> &path)
{
    if (!path)
        return nullptr;
    GenericExtItemPtr item;
    {
        // Looked up and stored in one step: the fast scan (global queue) and the query (main
        // queue) may offer one path at the same time.
        std::lock_guard guard(m_createdMutex);
        // Returns without adding, because the call that made the item has already queued that
        // step.
        if (auto made = m_createdItemsByPaths.value(*path))
            return made;
        // Runs with the mutex held, so an override must not call findCreatedItemByPath() or this
        // method: the mutex is not recursive. When nothing is built, nothing is stored, and a
        // later offer of the path tries again.
        item = buildItemWithContentPath(*path);
        if (!item)
            return nullptr;
        item->setCanBeDisabled(false);
        m_createdItemsByPaths.insert(*path, item);
    }
    // The lock is released by now, so the group's own work in addItem() does not run under it. The
    // weak reference lets the step lapse if the group is gone by then.
    std::weak_ptr<GenericExtGroup> weak = weak_from_this();
    platform::onMain([weak, item] {
        if (const auto group = weak.lock())
            group->addItem(item);
    });
    return item;
}

bool ExtGroupWithSpotlightSearch::addToSkipListItemWithPath(const QString &path)
{
    const bool accepted = isCanBuildItemWithFileNameDuringFastScan(path);
    if (accepted)
        if (const auto item = addItemWithContentPath(path))
            ExtModelServices::userSkipList()->addExtItem(item);
    // Tells only whether the file name was accepted; it is true even when no item could be built
    // and nothing was listed.
    return accepted;
}

bool ExtGroupWithSpotlightSearch::isCanBuildItemWithPathDuringSpotlightScan(const QString &path) const
{
    if (path.isEmpty())
        return false;
    static const char *const systemPrefixes[] = {"/bin/", "/cores/", "/Library/", "/Network/",
                                                 "/private/", "/sbin/", "/System/", "/usr/"};
    // The query answers paths under the system root; the prefixes are the system's.
    for (const char *prefix : systemPrefixes) {
        // The slash is taken off for resolving and put back for the comparison, so that only whole
        // folder names match: "/Library/a.pkg" is refused, while "/LibraryOld/a.pkg" passes.
        const QString folder = platform::SystemRoot::resolve(QString::fromLatin1(prefix).chopped(1)) + QLatin1Char('/');
        if (path.startsWith(folder))
            return false;
    }
    // The home of now, like the system folders above (it is read again on every answer).
    const QString home = platform::SystemRoot::home();
    // With the home "/Users/ann", "/Users/ann/Library/a.dmg" is refused and
    // "/Users/ann/Downloads/a.dmg" accepted. Without a known home only the system folders count.
    return home.isEmpty() || !path.startsWith(home + QStringLiteral("/Library/"));
}

std::shared_ptr<ExtScanner> ExtGroupWithSpotlightSearch::buildScanner()
{
    return std::make_shared<ExtScannerBySpotlight>(
        std::static_pointer_cast<ExtGroupWithSpotlightSearch>(shared_from_this()));
}

// --- InstallationsExtGroup ---

GenericExtItemPtr InstallationsExtGroup::buildItemWithContentPath(const QString &path)
{
    return InstallationExtItem::make(shared_from_this(), path);
}

std::optional<QString> InstallationsExtGroup::spotlightQueryString() const
{
    // The "[c]" makes the comparison ignore letter case. ".ipa" is not asked for, so iOS
    // applications come only from the folders of the fast scan.
    return QStringLiteral("(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')");
}

QStringList InstallationsExtGroup::pathsOfFoldersForFastScan() const
{
    QStringList folders;
    const QString home = platform::SystemRoot::home();
    // With an empty home the paths would start at the root, as in "/Downloads", so no folder is
    // listed at all.
    if (!home.isEmpty()) {
        folders << home + QStringLiteral("/Downloads");
        folders << home + QStringLiteral("/Music/iTunes/iTunes Media/Downloads");
        folders << home + QStringLiteral("/Music/iTunes/iTunes Media/Mobile Applications");
    }
    return folders;
}

bool InstallationsExtGroup::isCanBuildItemWithFileNameDuringFastScan(const QString &path) const
{
    // Only the end of the text matters, so a bare name from the folder listing and a full path
    // from addToSkipListItemWithPath() both work.
    for (const char *suffix : {".dmg", ".pkg", ".ipa"})
        if (path.endsWith(QString::fromLatin1(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

// --- ExtScannerBySpotlight ---

void ExtScannerBySpotlight::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &, Completion completion)
{
    auto self = shared_from_this();
    platform::DispatchQueue::global().async([self, completion = std::move(completion)]() mutable {
        // If the group is already gone the listing is skipped, but the completion below still
        // runs.
        if (const auto group = self->m_group.lock())
            self->findItemsInFolders(group);
        // Queued only after the folders have been listed, so the adding of their items is already
        // on the main queue ahead of the query and the completion.
        platform::onMain([self, completion = std::move(completion)] {
            self->findItemsUsingSpotlight();
            if (completion)
                completion();
        });
    });
}

void ExtScannerBySpotlight::findItemsInFolders(const std::shared_ptr<ExtGroupWithSpotlightSearch> &group)
{
    for (const QString &folder : group->pathsOfFoldersForFastScan()) {
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            if (group->isCanBuildItemWithFileNameDuringFastScan(name))
                (void)group->addItemWithContentPath(folder + QLatin1Char('/') + name);
    }
}

void ExtScannerBySpotlight::findItemsUsingSpotlight()
{
    const auto group = m_group.lock();
    if (!group)
        return;
    const auto predicate = group->spotlightQueryString();
    if (!predicate)
        return;
    // The result block can run long after the scan has completed; a weak reference keeps a pending
    // query from holding the group.
    std::weak_ptr<ExtGroupWithSpotlightSearch> weak = m_group;
    const auto search = SpotlightEasySearch::make();
    search->setResultBlock([weak](SpotlightEasySearch &, MetadataQuery &query) {
        QStringList paths;
        for (int index = 0; index < query.resultCount(); ++index) {
            const auto result = query.resultAtIndex(index);
            const QVariant path = result ? result->valueForAttribute(MetadataAttribute::Path) : QVariant();
            // The index can lag behind the disk, so files that no longer exist are left out. A
            // result without a path gives an invalid value, which fails the type test first.
            if (path.typeId() == QMetaType::QString && FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path.toString()))
                paths << path.toString();
        }
        platform::onMain([weak, paths] {
            const auto found = weak.lock();
            if (!found)
                return;
            for (const QString &path : paths)
                if (found->isCanBuildItemWithPathDuringSpotlightScan(path))
                    (void)found->addItemWithContentPath(path);
        });
    });
    search->startQuery(*predicate, buildSearchFolders());
}

QStringList ExtScannerBySpotlight::buildSearchFolders()
{
    // Resolved like the folders in the location test, so that with a replaced system root the
    // query and that test speak of the same tree.
    return {platform::SystemRoot::resolve(QStringLiteral("/"))};
}

} // namespace purgo::extensions
