/*
 * Gathers the contents of one application group while several threads may be adding to it. Bundles
 * are sorted into members, skip-listed paths and system paths, while loose files from the group's
 * folders become dependency items obtained through the process-wide generator. The skip set is
 * consulted only at the moment a folder path is added, so skip paths have to be recorded before
 * the folders are walked. Getters hand out copies taken under the lock, so a caller's copy does
 * not follow later additions.
 */
#include "engine/leftovers-engine/AppsGroupInfo.h"

#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/files/SystemSkipList.h"
#include "foundation/utilities/SystemUtilities.h"

namespace purgo {

namespace {

/// The group type the files of a group's folders are listed under ("Application Support").
constexpr std::int32_t kGroupFolderFilesGroupType = 3;

} // namespace

// These four fields are const and set only here, which is why their getters can return references
// without taking the lock.
AppsGroupInfo::AppsGroupInfo(Private, QString uniqueIdentifier, QString name, QStringList subDirectories, QStringList subFiles)
    : m_uniqueIdentifier(std::move(uniqueIdentifier))
    , m_name(std::move(name))
    , m_subDirectories(std::move(subDirectories))
    , m_subFiles(std::move(subFiles))
{
}

// `Private` can be named only inside the class, so the constructor can be public for `make_shared`
// while outside code still has to come through here.
AppsGroupInfoPtr AppsGroupInfo::make(const QString &uniqueIdentifier, const QString &name, const QStringList &subDirectories,
                                     const QStringList &subFiles)
{
    return std::make_shared<AppsGroupInfo>(Private(), uniqueIdentifier, name, subDirectories, subFiles);
}

std::optional<QString> AppsGroupInfo::groupPath() const
{
    std::lock_guard guard(m_lock);
    return m_groupPath;
}

void AppsGroupInfo::setGroupPath(const std::optional<QString> &path)
{
    std::lock_guard guard(m_lock);
    m_groupPath = path;
}

std::vector<AppDependencyItemPtr> AppsGroupInfo::filesFromFolderCombining() const
{
    std::lock_guard guard(m_lock);
    return m_filesFromFolderCombining;
}

void AppsGroupInfo::setFilesFromFolderCombining(std::vector<AppDependencyItemPtr> items)
{
    std::lock_guard guard(m_lock);
    m_filesFromFolderCombining = std::move(items);
    // The set holds raw addresses, kept valid by the shared pointers in the list. An address left
    // over from the old list could be reused by a new item, which would then be refused as a
    // duplicate.
    m_folderCombiningSet.clear();
    for (const AppDependencyItemPtr &item : m_filesFromFolderCombining)
        m_folderCombiningSet.insert(item.get());
}

std::vector<SeparatedBundleItemPtr> AppsGroupInfo::separatedBundles() const
{
    std::lock_guard guard(m_lock);
    return m_bundles;
}

QSet<QString> AppsGroupInfo::skipBundles() const
{
    std::lock_guard guard(m_lock);
    return m_skipBundles;
}

// Replaces the whole set, including paths recorded earlier by `addSeparatedBundle` and
// `addSkipPath`.
void AppsGroupInfo::setSkipBundles(const QSet<QString> &paths)
{
    std::lock_guard guard(m_lock);
    m_skipBundles = paths;
}

QSet<QString> AppsGroupInfo::systemBundles() const
{
    std::lock_guard guard(m_lock);
    return m_systemBundles;
}

void AppsGroupInfo::setSystemBundles(const QSet<QString> &paths)
{
    std::lock_guard guard(m_lock);
    m_systemBundles = paths;
}

void AppsGroupInfo::addSeparatedBundle(const SeparatedBundleItemPtr &item)
{
    if (!item || !item->bundle())
        return;
    const BundleDepFileItem &bundle = *item->bundle();
    // A skip-listed or system bundle is recorded by its path only; without a path there is
    // nothing to record, and it must not become a member either.
    const bool skipped = bundle.isInSkipList;
    // Skip-listing wins: a bundle that is both skip-listed and system lands only in
    // `m_skipBundles`. Both answers are obtained before the lock is taken.
    const bool system = !skipped && bundle.isSystem();
    std::lock_guard guard(m_lock);
    if (skipped || system) {
        if (!bundle.getPath().isEmpty())
            (skipped ? m_skipBundles : m_systemBundles).insert(bundle.getPath());
        return;
    }
    // Duplicates are recognised by pointer, not by path: the same item added twice is kept once,
    // but two separate items for one bundle would both be kept.
    if (m_bundleSet.insert(item).second)
        m_bundles.push_back(item);
}

// A bundle for which no identifier is found counts as not system.
bool AppsGroupInfo::isSystemBundlePath(const QString &path)
{
    const DomainIdentifierPtr identifier = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(path);
    return identifier && BundleExcludeList::GetInstance().isSystemDomainIdentifier(identifier);
}

void AppsGroupInfo::addFolderCombiningPath(const QString &path)
{
    if (path.isEmpty())
        return;
    const std::shared_ptr<AppDependencyItemGenerator> &generator = AppDependencyItemGenerator::GetInstance();
    // This also stops a second call with the same path, since the first one cached its item
    // through `createWithDepItem`. Likewise, a path another group has already turned into an item
    // is not listed here.
    if (generator->getCachedItemByPath(path))
        return; // a found dependency already

    // The system test reads the bundle and asks thread-safe shared services, so it runs here on
    // the caller's thread: hopping to the main thread would deadlock while the main thread
    // waits for the separation.
    if (isSystemBundlePath(path)) {
        std::lock_guard guard(m_lock);
        m_systemBundles.insert(path);
        return;
    }
    {
        std::lock_guard guard(m_lock);
        if (m_skipBundles.contains(path))
            return;
    }

    const std::shared_ptr<const SystemSkipList> skipList = DependencyModelServices::systemSkipList();
    // The local `skipList` pointer keeps the list alive while the tree is built from its raw
    // pointer.
    const FileItemPtr tree = FileItem::createTreeForPath(path, skipList.get());
    if (!tree || tree->getNameWithExt().isEmpty())
        return;
    const QString &name = tree->getNameWithExt();
    if (isTrashLogLastPathComponent(name) || isCustomIconFileName(name))
        return;
    const DepFileItemPtr depItem = DepFileItem::make(tree, kGroupFolderFilesGroupType);
    if (!depItem)
        return;
    // If another thread cached an item for this path after the check at the top, that existing
    // item is returned and listed.
    const AppDependencyItemPtr item = generator->createWithDepItem(depItem);
    if (!item)
        return;

    std::lock_guard guard(m_lock);
    // Two threads adding one path at once both get the generator's one item: keep it once.
    if (m_folderCombiningSet.insert(item.get()).second)
        m_filesFromFolderCombining.push_back(item);
}

// Affects later `addFolderCombiningPath` calls only; an item already listed for this path stays.
void AppsGroupInfo::addSkipPath(const QString &path)
{
    std::lock_guard guard(m_lock);
    m_skipBundles.insert(path);
}

std::vector<DepFileItemPtr> AppsGroupInfo::extraDependencies() const
{
    std::lock_guard guard(m_lock);
    return m_extraDependencies;
}

void AppsGroupInfo::addExtraDependency(const DepFileItemPtr &item)
{
    if (!item)
        return;
    std::lock_guard guard(m_lock);
    if (m_extraDependencySet.insert(item).second)
        m_extraDependencies.push_back(item);
}

} // namespace purgo
