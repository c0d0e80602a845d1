/*
 * Finds which leftovers and extensions appeared since the user last saw them, by comparing the
 * identities collected now with those stored on disk. A tracker loads its file once, lets its
 * behaviour collect the current items, compares them on one serial queue and marks the new ones on
 * the main queue. Saving goes the other way: the behaviour asks its listener, the tracker, which
 * encodes the dictionary and replaces the file. An update must therefore load before it compares,
 * and nothing counts as seen until saveContent() is called. The manager at the end runs its
 * trackers one after the other.
 */
#include "engine/apps-list/ContentTracking.h"

#include "engine/apps-list/AppsList.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/files/PathsGenerator.h"
#include "platform/FileSystem.h"
#include "platform/KeyedArchive.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include <utility>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcTracking, "purgo.apps.contenttracking")

const QString kContentKey = QStringLiteral("content");
// The two keys are part of the stored format. With other names, createWithData() would reject the
// extensions already on disk, and they would all count as new again.
const QString kGroupKey = QStringLiteral("g");
const QString kItemKey = QStringLiteral("i");
/// A stored content file is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxStoredBytes = 16ll * 1024 * 1024;

// Compares identities only, not the item objects. Keys in a hash are unique, so equal sizes and
// every key of a found in b prove the sets equal; {x, y} against {x, z} passes the size check and
// fails at y.
bool sameItems(const TrackedItemSet &a, const TrackedItemSet &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!b.contains(it.key()))
            return false;
    return true;
}

/// The file's bytes, or none when it is missing, unreadable or not a plain file of its own (a
/// link there is not followed).
std::optional<QByteArray> readStoredFile(const QString &path)
{
    // An empty path belongs to a tracker without a file and reads like a missing file.
    if (path.isEmpty())
        return std::nullopt;
    const auto facts = platform::FileSystem::facts(path);
    if (!facts.ok() || !facts.value().isRegularFile())
        return std::nullopt;
    const auto bytes = platform::FileSystem::readFile(path, kMaxStoredBytes);
    if (!bytes.ok())
        return std::nullopt;
    return bytes.value();
}

/// Replaces the file at `path` atomically; a link in its place is removed first, so nothing is
/// written through it.
bool writeStoredFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).path();
    const auto folderFacts = platform::FileSystem::facts(folder);
    if (!folderFacts.ok() || !folderFacts.value().isDirectory()) {
        qCWarning(lcTracking).noquote() << "not saving content: no folder at" << folder;
        return false;
    }
    if (platform::FileSystem::isSymLink(path) && !QFile::remove(path)) {
        qCWarning(lcTracking).noquote() << "not saving content: cannot remove the link at" << path;
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed open, a
    // short write or a failed commit leaves the previous content as it was. The order of the three
    // calls matters, and the first failure skips the rest.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcTracking).noquote() << "cannot save content to" << path << file.errorString();
        return false;
    }
    return true;
}

std::mutex g_trackerManagerLock;
std::shared_ptr<ContentTrackerManager> g_sharedTrackerManager; // Guarded by g_trackerManagerLock.

} // namespace

// ---- ContentTrackingData

bool ContentTrackingData::isLoaded() const
{
    std::lock_guard guard(m_lock);
    return m_isLoaded;
}

bool ContentTrackingData::isChanged() const
{
    std::lock_guard guard(m_lock);
    return m_isChanged;
}

void ContentTrackingData::loadFromData(const std::optional<QByteArray> &data)
{
    std::lock_guard guard(m_lock);
    // Set even when there is no data or it cannot be decoded. updateContentWithCompletion() loads
    // and then calls itself again until this flag is true, so leaving it unset on a missing file
    // would make it load without end.
    m_isLoaded = true;
    if (!data)
        return;
    const auto root = platform::KeyedArchive::decode(*data);
    if (!root.ok()) {
        qCInfo(lcTracking).noquote() << "stored content is unreadable:" << root.error().message();
        return;
    }
    if (root.value().userType() == QMetaType::QVariantMap)
        m_storage = root.value().toMap();
}

std::optional<QByteArray> ContentTrackingData::toData() const
{
    std::lock_guard guard(m_lock);
    const auto bytes = platform::KeyedArchive::encode(m_storage);
    if (!bytes.ok())
        return std::nullopt;
    return bytes.value();
}

QVariant ContentTrackingData::objectForKey(const QString &key) const
{
    std::lock_guard guard(m_lock);
    // A null key gives an invalid variant, the same answer as for a key that is not stored.
    if (key.isNull())
        return {};
    return m_storage.value(key);
}

void ContentTrackingData::setObject(const QVariant &value, const QString &key)
{
    if (key.isNull())
        return;
    std::lock_guard guard(m_lock);
    // The flag goes up even if the value equals the stored one; values are not compared here.
    m_isChanged = true;
    if (value.isValid())
        m_storage.insert(key, value);
    else
        m_storage.remove(key);
}

void ContentTrackingData::removeAllObjects()
{
    std::lock_guard guard(m_lock);
    m_storage.clear();
}

void ContentTrackingData::removeChangedFlag()
{
    std::lock_guard guard(m_lock);
    m_isChanged = false;
}

// ---- Tracked items

RemainsTrackedItem::RemainsTrackedItem(QString uniqueIdentifier, AppsContainerPtr appItem)
    : m_uniqueIdentifier(std::move(uniqueIdentifier))
    , m_appItem(std::move(appItem))
{
}

std::shared_ptr<RemainsTrackedItem> RemainsTrackedItem::createForAppItem(const AppsContainerPtr &item)
{
    // Without an identifier the entry has no identity to compare, and all such entries would fall
    // together under one empty key.
    if (!item || !item->domainIdentifier() || item->domainIdentifier()->uniqueIdentifier().isEmpty())
        return nullptr;
    return std::make_shared<RemainsTrackedItem>(item->domainIdentifier()->uniqueIdentifier(), item);
}

std::shared_ptr<RemainsTrackedItem> RemainsTrackedItem::createWithData(const std::optional<QByteArray> &data)
{
    if (!data)
        return nullptr;
    return createWithIdentifier(QString::fromUtf8(*data));
}

std::shared_ptr<RemainsTrackedItem> RemainsTrackedItem::createWithIdentifier(const std::optional<QString> &identifier)
{
    if (!identifier)
        return nullptr;
    // Items rebuilt from storage carry no entry. They serve for comparing only and cannot be
    // marked.
    return std::make_shared<RemainsTrackedItem>(*identifier, nullptr);
}

ExtensionTrackerItem::ExtensionTrackerItem(QString groupIdentifier, QString extensionIdentifier, ExtItemProtocolPtr extItem)
    : m_groupIdentifier(std::move(groupIdentifier))
    , m_extensionIdentifier(std::move(extensionIdentifier))
    , m_extItem(std::move(extItem))
{
}

std::shared_ptr<ExtensionTrackerItem> ExtensionTrackerItem::createWithExtension(const ExtItemProtocolPtr &extension)
{
    if (!extension)
        return nullptr;
    const ExtGroupProtocolPtr group = extension->extGroup();
    const std::optional<QString> identifier = extension->skipItemUniqueIdentifier();
    // Both parts are needed: the identifier is the identity, and the group goes into the stored
    // form.
    if (!group || !identifier)
        return nullptr;
    return std::make_shared<ExtensionTrackerItem>(group->groupIdentifier(), *identifier, extension);
}

std::shared_ptr<ExtensionTrackerItem> ExtensionTrackerItem::createWithData(const QByteArray &data)
{
    const auto root = platform::KeyedArchive::decode(data);
    if (!root.ok() || root.value().userType() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap map = root.value().toMap();
    const QVariant group = map.value(kGroupKey);
    const QVariant item = map.value(kItemKey);
    // Both values must be strings. A damaged record gives null and is left out of the previous
    // content, so its extension counts as new at the next comparison.
    if (group.userType() != QMetaType::QString || item.userType() != QMetaType::QString)
        return nullptr;
    return std::make_shared<ExtensionTrackerItem>(group.toString(), item.toString(), nullptr);
}

std::optional<QByteArray> ExtensionTrackerItem::toData() const
{
    const auto bytes = platform::KeyedArchive::encode(QVariantMap{{kGroupKey, m_groupIdentifier}, {kItemKey, m_extensionIdentifier}});
    if (!bytes.ok())
        return std::nullopt;
    return bytes.value();
}

// ---- ItemsContentTrackingBehaviour

bool ItemsContentTrackingBehaviour::isAllItemsNewest() const
{
    std::lock_guard guard(m_lock);
    return m_isAllItemsNewest;
}

bool ItemsContentTrackingBehaviour::isFirstStart() const
{
    std::lock_guard guard(m_lock);
    return m_isFirstStart;
}

TrackedItemSet ItemsContentTrackingBehaviour::newestItems() const
{
    std::lock_guard guard(m_lock);
    return m_newestItems;
}

TrackedItemSet ItemsContentTrackingBehaviour::previousContent() const
{
    std::lock_guard guard(m_lock);
    return m_previousContent;
}

// None means that nothing was collected yet, while an empty set means that a collection found
// nothing. saveContent() depends on the difference.
std::optional<TrackedItemSet> ItemsContentTrackingBehaviour::currentContent() const
{
    std::lock_guard guard(m_lock);
    return m_currentContent;
}

void ItemsContentTrackingBehaviour::setListener(const std::shared_ptr<ContentTrackingBehaviourListener> &listener)
{
    std::lock_guard guard(m_lock);
    // Kept as a weak pointer, because the tracker owns the behaviour and a strong one back would
    // keep both alive for good.
    m_listener = listener;
}

void ItemsContentTrackingBehaviour::resetInfo()
{
    resetNewestItems();
}

void ItemsContentTrackingBehaviour::resetNewestItems()
{
    std::lock_guard guard(m_lock);
    m_newestItems.clear();
    m_isAllItemsNewest = false;
}

void ItemsContentTrackingBehaviour::collectInfoForUpdate() {}

TrackedItemPtr ItemsContentTrackingBehaviour::buildItemFromData(const QByteArray &) const
{
    return nullptr;
}

void ItemsContentTrackingBehaviour::setCurrentContent(TrackedItemSet content)
{
    std::lock_guard guard(m_lock);
    m_currentContent = std::move(content);
}

void ItemsContentTrackingBehaviour::preloadInfo(ContentTrackingData &data)
{
    const QVariant content = data.objectForKey(kContentKey);
    TrackedItemSet previous;
    // The presence of the list, not its length, decides about the first start: a stored empty list
    // means that the user has already seen an empty screen. A list of strings passes too, but its
    // elements are skipped below, which leaves nothing remembered.
    const bool isArray = content.userType() == QMetaType::QVariantList || content.userType() == QMetaType::QStringList;
    if (isArray) {
        for (const QVariant &element : content.toList()) {
            if (element.userType() != QMetaType::QByteArray)
                continue;
            if (TrackedItemPtr item = buildItemFromData(element.toByteArray()))
                previous.insert(item->identity(), item);
        }
    }
    // The items are decoded before the lock is taken, and the flag and the set then change
    // together, so no reader gets the one without the other.
    std::lock_guard guard(m_lock);
    m_isFirstStart = !isArray;
    m_previousContent = std::move(previous);
}

void ItemsContentTrackingBehaviour::updateInfo()
{
    {
        // The lock ends with this block. markNewestItems() calls getters that take the same mutex,
        // which is not recursive, so calling it with the lock held would deadlock.
        std::lock_guard guard(m_lock);
        const TrackedItemSet current = m_currentContent.value_or(TrackedItemSet());
        // With equal sets nothing is marked and the newest items stay as they are; the tracker has
        // emptied them before collecting.
        if (sameItems(current, m_previousContent))
            return;
        m_newestItems.clear();
        // With {a, b} before and {b, c} now, only c is new. Items that went away, such as a, are
        // not reported, but they do make the sets differ, so marking still runs, possibly with an
        // empty set.
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            if (!m_previousContent.contains(it.key()))
                m_newestItems.insert(it.key(), it.value());
        // On a first start the previous set is empty, so three current items give three new ones,
        // 3 <= 3 holds and all count as newest. Later the flag is false even if every item happens
        // to be new, and the items are marked one by one.
        m_isAllItemsNewest = m_isFirstStart && current.size() <= m_newestItems.size();
    }
    markNewestItems();
}

void ItemsContentTrackingBehaviour::saveTo(ContentTrackingData &data)
{
    QVariantList stored;
    {
        std::lock_guard guard(m_lock);
        // From here on the collected items count as seen. Items that give no bytes stay in this
        // set for the running session but are missing from the file.
        m_previousContent = m_currentContent.value_or(TrackedItemSet());
        for (const TrackedItemPtr &item : std::as_const(m_previousContent))
            if (const std::optional<QByteArray> bytes = item->toData())
                stored.append(*bytes);
    }
    // Clearing does not raise the changed flag, but setObject() after it does, and the tracker
    // writes only when that flag is up. An empty list is still a valid value, so it is stored and
    // not taken as a removal.
    data.removeAllObjects();
    data.setObject(stored, kContentKey);
}

void ItemsContentTrackingBehaviour::saveContent()
{
    std::shared_ptr<ContentTrackingBehaviourListener> listener;
    {
        std::lock_guard guard(m_lock);
        // Before the first collection there is nothing to save, and going on would replace the
        // stored items with an empty list.
        if (!m_currentContent)
            return;
        // A first start is saved even if both sets are empty. That puts an empty list into the
        // file, so an item found at the next launch is marked as new by itself and not as part of
        // a first start.
        if (!m_isFirstStart && sameItems(*m_currentContent, m_previousContent))
            return;
        m_isFirstStart = false;
        listener = m_listener.lock();
    }
    // Called outside the lock, since the listener comes back into this object through saveTo(),
    // which locks again. If the tracker is gone, nothing is stored.
    if (listener)
        listener->onContentTrackingBehaviourNeedSave(*this);
}

// ---- The two behaviours

RemainsContentTrackingBehaviour::RemainsContentTrackingBehaviour(std::function<AppsListPtr()> leftovers)
    : m_leftovers(leftovers ? std::move(leftovers) : [] { return AppsListManager::sharedManager()->getLeftovers(); })
{
}

void RemainsContentTrackingBehaviour::collectInfoForUpdate()
{
    TrackedItemSet current;
    if (const AppsListPtr list = m_leftovers()) {
        list->iterateAllItemsWithAction([&current](const AppsContainerPtr &item) {
            // Entries without an identifier give null and are skipped. When two entries share one,
            // the later replaces the earlier.
            if (const auto tracked = RemainsTrackedItem::createForAppItem(item))
                current.insert(tracked->identity(), tracked);
        });
    }
    setCurrentContent(std::move(current));
}

TrackedItemPtr RemainsContentTrackingBehaviour::buildItemFromData(const QByteArray &data) const
{
    return RemainsTrackedItem::createWithData(data);
}

void RemainsContentTrackingBehaviour::markNewestItems()
{
    const bool all = isAllItemsNewest();
    const TrackedItemSet newest = newestItems();
    // The block holds copies of the source function, the flag and the set, not this object, so it
    // can run after the behaviour is gone. The list is fetched again on the main queue and may
    // differ from the one collected.
    platform::onMain([leftovers = m_leftovers, all, newest] {
        const AppsListPtr list = leftovers();
        if (!list)
            return;
        if (all) {
            list->processAllItemsAsNew();
            return;
        }
        // The entries are flagged first, so that processNewestItems() below finds the flags set.
        for (const TrackedItemPtr &item : newest)
            if (const auto remains = std::dynamic_pointer_cast<RemainsTrackedItem>(item); remains && remains->appItem())
                remains->appItem()->setIsNewest(true);
        list->processNewestItems();
    });
}

ExtensionsContentTrackingBehaviour::ExtensionsContentTrackingBehaviour(std::function<ExtManagerProtocolPtr()> groups)
    : m_groups(groups ? std::move(groups) : [] { return ExtManagerProtocol::shared(); })
{
}

void ExtensionsContentTrackingBehaviour::collectInfoForUpdate()
{
    TrackedItemSet current;
    if (const ExtManagerProtocolPtr manager = m_groups()) {
        for (const ExtGroupProtocolPtr &group : manager->allGroupsIncludeHidden()) {
            if (!group)
                continue;
            // The identity leaves out the group, so an extension listed in two groups is tracked
            // once, with the group visited last.
            for (const ExtItemProtocolPtr &item : group->allItems())
                if (const auto tracked = ExtensionTrackerItem::createWithExtension(item))
                    current.insert(tracked->identity(), tracked);
        }
    }
    setCurrentContent(std::move(current));
}

TrackedItemPtr ExtensionsContentTrackingBehaviour::buildItemFromData(const QByteArray &data) const
{
    return ExtensionTrackerItem::createWithData(data);
}

void ExtensionsContentTrackingBehaviour::markNewestItems()
{
    updateNewestItemsInfo();
}

void ExtensionsContentTrackingBehaviour::updateNewestItemsInfo()
{
    const bool all = isAllItemsNewest();
    const TrackedItemSet newest = newestItems();
    platform::onMain([source = m_groups, all, newest] {
        const ExtManagerProtocolPtr manager = source();
        if (!manager)
            return;
        const QList<ExtGroupProtocolPtr> groups = manager->allGroupsIncludeHidden();
        // If all items are newest, the single items are not flagged here; each group gets
        // processAllItemsAsNew() instead.
        if (!all) {
            for (const TrackedItemPtr &item : newest)
                if (const auto extension = std::dynamic_pointer_cast<ExtensionTrackerItem>(item); extension && extension->extItem())
                    extension->extItem()->setIsNewest(true);
        }
        for (const ExtGroupProtocolPtr &group : groups) {
            if (!group)
                continue;
            if (all)
                group->processAllItemsAsNew();
            else
                group->processNewestItems();
        }
    });
}

// ---- ContentTracker

ContentTracker::ContentTracker(Private, ContentTrackingBehaviourPtr behaviour, QString storagePath)
    : m_behaviour(std::move(behaviour))
    , m_contentData(std::make_shared<ContentTrackingData>())
    , m_storagePath(std::move(storagePath))
{
}

std::shared_ptr<ContentTracker> ContentTracker::make(ContentTrackingBehaviourPtr behaviour, QString storagePath)
{
    auto tracker = std::make_shared<ContentTracker>(Private(), std::move(behaviour), std::move(storagePath));
    // The listener needs a shared pointer to the tracker, which exists only once construction is
    // finished, so this cannot move into the constructor.
    tracker->m_behaviour->setListener(tracker);
    return tracker;
}

platform::DispatchQueue ContentTracker::trackingQueue()
{
    // One serial queue for all trackers keeps loading, comparing and saving in the order they were
    // asked for. The static is created once, at the first call, even with several threads.
    static const platform::SerialQueue queue(QStringLiteral("com.quillory.contenttracking"));
    return queue;
}

void ContentTracker::loadContentWithCompletion(std::function<void()> completion)
{
    trackingQueue().async([self = shared_from_this(), completion = std::move(completion)] {
        // Reading comes before preloadInfo(), which takes the previous items out of the loaded
        // dictionary.
        self->m_contentData->loadFromData(readStoredFile(self->m_storagePath));
        self->m_behaviour->preloadInfo(*self->m_contentData);
        if (completion)
            platform::onMain(completion);
    });
}

void ContentTracker::updateContentWithCompletion(std::function<void()> completion)
{
    // The first update loads the file and then starts over from the main queue, so collecting runs
    // there in that case and on the caller's thread in later ones.
    if (!m_contentData->isLoaded()) {
        loadContentWithCompletion([weak = weak_from_this(), completion = std::move(completion)] {
            // If the tracker is gone by now, the completion still runs; otherwise a manager's
            // round over its trackers would stop here and never report its end.
            if (const auto self = weak.lock())
                self->updateContentWithCompletion(completion);
            else if (completion)
                completion();
        });
        return;
    }
    // updateInfo() returns early when nothing changed, so without this reset the newest items of
    // an earlier round would remain.
    resetInfo();
    m_behaviour->collectInfoForUpdate();
    trackingQueue().async([self = shared_from_this(), completion = std::move(completion)] {
        self->m_behaviour->updateInfo();
        // Handed to the main queue after updateInfo() has handed over its marking.
        if (completion)
            platform::onMain(completion);
    });
}

void ContentTracker::onContentTrackingBehaviourNeedSave(ContentTrackingBehaviour &)
{
    // Queued behind any comparison already waiting, so that one still sees the old previous
    // content and can mark its new items before they become seen ones.
    trackingQueue().async([self = shared_from_this()] {
        self->m_behaviour->saveTo(*self->m_contentData);
        if (!self->m_contentData->isChanged())
            return;
        const std::optional<QByteArray> bytes = self->m_contentData->toData();
        self->m_contentData->removeChangedFlag();
        // Without a path the items still count as seen in memory, but only for this session.
        if (bytes && !self->m_storagePath.isEmpty())
            writeStoredFile(self->m_storagePath, *bytes);
    });
}

// ---- ContentTrackerManager

QString ContentTrackerManager::prepareTrackersFolder(const QString &applicationSupportFolder)
{
    if (applicationSupportFolder.isEmpty())
        return {};
    const QString folder = QDir(applicationSupportFolder).filePath(QStringLiteral("ContentInfo"));
    const auto facts = platform::FileSystem::facts(folder);
    if (facts.ok() && !facts.value().isDirectory()) {
        // A file or a link (judged without following it): the link itself goes.
        if (!QFile::remove(folder))
            (void)platform::FileSystem::removeItem(folder);
    }
    // mkpath() also succeeds when the folder already exists, so the result is checked again: a
    // link that could not be removed must not be used as the folder.
    if (!QDir().mkpath(folder) || !platform::FileSystem::isDirectory(folder) || platform::FileSystem::isSymLink(folder)) {
        qCWarning(lcTracking).noquote() << "cannot prepare the content folder" << folder;
        return {};
    }
    return folder;
}

ContentTrackerManager::ContentTrackerManager(const Sources &sources)
    : m_trackersFolder(prepareTrackersFolder(sources.applicationSupportFolder))
{
    // The order here is the order of an update round: leftovers first, then extensions.
    m_remains = addTrackerWithBehaviour(std::make_shared<RemainsContentTrackingBehaviour>(sources.leftovers), QStringLiteral("remains"));
    m_extensions = addTrackerWithBehaviour(std::make_shared<ExtensionsContentTrackingBehaviour>(sources.extensionGroups),
                                           QStringLiteral("extensions"));
}

std::shared_ptr<ContentTrackerManager> ContentTrackerManager::sharedInstance()
{
    // Held while the manager is made, so two threads calling at once get the same one.
    std::lock_guard guard(g_trackerManagerLock);
    if (!g_sharedTrackerManager) {
        // The two source functions stay empty, which makes the behaviours use the shared leftovers
        // and groups.
        Sources sources;
        sources.applicationSupportFolder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport().value_or(QString());
        g_sharedTrackerManager = std::make_shared<ContentTrackerManager>(sources);
    }
    return g_sharedTrackerManager;
}

void ContentTrackerManager::setShared(std::shared_ptr<ContentTrackerManager> manager)
{
    std::lock_guard guard(g_trackerManagerLock);
    g_sharedTrackerManager = std::move(manager);
}

ContentTrackerPtr ContentTrackerManager::addTrackerWithBehaviour(ContentTrackingBehaviourPtr behaviour, const QString &name)
{
    // In a usable folder "remains" becomes ContentInfo/remains.dat. An empty folder must give an
    // empty path, as a bare file name would land in the current directory.
    const QString path = m_trackersFolder.isEmpty() ? QString() : QDir(m_trackersFolder).filePath(name + QStringLiteral(".dat"));
    ContentTrackerPtr tracker = ContentTracker::make(std::move(behaviour), path);
    m_trackers.append(tracker);
    return tracker;
}

void ContentTrackerManager::updateInfoWithCompletion(std::function<void()> completion)
{
    updateInfoOfTrackerAtIndex(0, std::move(completion));
}

void ContentTrackerManager::updateInfoOfTrackerAtIndex(qsizetype index, std::function<void()> completion)
{
    continueWith(m_trackers, index, std::move(completion));
}

void ContentTrackerManager::continueWith(const QList<ContentTrackerPtr> &trackers, qsizetype index, std::function<void()> completion)
{
    // Ends the round. With two trackers the steps are 0 and 1, and index 2 equals the size, so the
    // completion runs. With no trackers, or an index out of range from the start, it runs at once
    // on the caller's thread.
    if (index < 0 || index >= trackers.size()) {
        if (completion)
            completion();
        return;
    }
    // Each step holds the list it walks, so a replaced manager finishes its round.
    trackers.at(index)->updateContentWithCompletion([trackers, index, completion = std::move(completion)] {
        continueWith(trackers, index + 1, completion);
    });
}

void ContentTrackerManager::resetInfo()
{
    // as_const keeps the loop from detaching the list, whose data a running round may share.
    for (const ContentTrackerPtr &tracker : std::as_const(m_trackers))
        tracker->resetInfo();
}

void installContentTracking(AppsListManager::Environment &environment)
{
    // The shared manager is looked up at each call and not captured, so one set later through
    // setShared() is used from then on.
    environment.resetContentTracker = [] { ContentTrackerManager::sharedInstance()->resetInfo(); };
    environment.updateContentTracker = [](AppsListManager::Task done) {
        ContentTrackerManager::sharedInstance()->updateInfoWithCompletion(std::move(done));
    };
}

} // namespace purgo
