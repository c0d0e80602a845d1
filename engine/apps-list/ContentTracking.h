#pragma once

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/ExtensionGroupsProtocol.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "platform/Dispatch.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The stored dictionary of one tracker, guarded by its own lock.
class ContentTrackingData final
{
public:
    [[nodiscard]] bool isLoaded() const;
    [[nodiscard]] bool isChanged() const;
    /// Marks the data as loaded; a keyed archive of a dictionary becomes the storage, anything
    /// else leaves it (empty when there was none).
    void loadFromData(const std::optional<QByteArray> &data);
    /// A keyed archive of the storage; none when it cannot be encoded.
    [[nodiscard]] std::optional<QByteArray> toData() const;
    [[nodiscard]] QVariant objectForKey(const QString &key) const;
    /// A null key is ignored; a null value removes the key. Marks the data as changed.
    void setObject(const QVariant &value, const QString &key);
    /// Empties the storage without marking a change.
    void removeAllObjects();
    void removeChangedFlag();

private:
    mutable std::mutex m_lock;
    bool m_isLoaded = false;
    bool m_isChanged = false;
    QVariantMap m_storage;
};
using ContentTrackingDataPtr = std::shared_ptr<ContentTrackingData>;

/// One item a tracker remembers; items with the same `identity` are the same item.
class TrackedItem
{
public:
    virtual ~TrackedItem() = default;
    [[nodiscard]] virtual QString identity() const = 0;
    /// The stored form; none leaves the item out of the file.
    [[nodiscard]] virtual std::optional<QByteArray> toData() const = 0;
};
using TrackedItemPtr = std::shared_ptr<TrackedItem>;
/// A set of tracked items by identity.
using TrackedItemSet = QHash<QString, TrackedItemPtr>;

/// A leftover entry, stored as its domain identifier's unique identifier in UTF-8.
class RemainsTrackedItem final : public TrackedItem
{
public:
    RemainsTrackedItem(QString uniqueIdentifier, AppsContainerPtr appItem);
    /// Null for an entry without a unique identifier.
    [[nodiscard]] static std::shared_ptr<RemainsTrackedItem> createForAppItem(const AppsContainerPtr &item);
    [[nodiscard]] static std::shared_ptr<RemainsTrackedItem> createWithData(const std::optional<QByteArray> &data);
    [[nodiscard]] static std::shared_ptr<RemainsTrackedItem> createWithIdentifier(const std::optional<QString> &identifier);

    [[nodiscard]] const QString &uniqueIdentifier() const { return m_uniqueIdentifier; }
    /// The entry, for items collected now; null for stored ones.
    [[nodiscard]] const AppsContainerPtr &appItem() const { return m_appItem; }
    [[nodiscard]] QString identity() const override { return m_uniqueIdentifier; }
    [[nodiscard]] std::optional<QByteArray> toData() const override { return m_uniqueIdentifier.toUtf8(); }

private:
    QString m_uniqueIdentifier;
    AppsContainerPtr m_appItem;
};

/// An extension, stored as a keyed archive of {"g": group identifier, "i": extension
/// identifier}; only the extension identifier is its identity, so a move to another group keeps it.
class ExtensionTrackerItem final : public TrackedItem
{
public:
    ExtensionTrackerItem(QString groupIdentifier, QString extensionIdentifier, ExtItemProtocolPtr extItem);
    /// Null for a null extension or one without a group or identity.
    [[nodiscard]] static std::shared_ptr<ExtensionTrackerItem> createWithExtension(const ExtItemProtocolPtr &extension);
    /// Null when the data is no such archive.
    [[nodiscard]] static std::shared_ptr<ExtensionTrackerItem> createWithData(const QByteArray &data);

    [[nodiscard]] const QString &groupIdentifier() const { return m_groupIdentifier; }
    [[nodiscard]] const QString &extensionIdentifier() const { return m_extensionIdentifier; }
    [[nodiscard]] const ExtItemProtocolPtr &extItem() const { return m_extItem; }
    [[nodiscard]] QString identity() const override { return m_extensionIdentifier; }
    [[nodiscard]] std::optional<QByteArray> toData() const override;

private:
    QString m_groupIdentifier;
    QString m_extensionIdentifier;
    ExtItemProtocolPtr m_extItem;
};

class ContentTrackingBehaviour;

/// The tracker, which writes its file when the behaviour asks.
class ContentTrackingBehaviourListener
{
public:
    virtual ~ContentTrackingBehaviourListener() = default;
    virtual void onContentTrackingBehaviourNeedSave(ContentTrackingBehaviour &behaviour) = 0;
};

/// What the main window asks of a tracker when its screen is shown.
class ContentInfo
{
public:
    virtual ~ContentInfo() = default;
    /// Turns the items collected at the last update into seen ones and stores them.
    virtual void saveContent() = 0;
};

/// Which items a tracker collects and how it marks the new ones.
class ContentTrackingBehaviour : public ContentInfo
{
public:
    virtual void setListener(const std::shared_ptr<ContentTrackingBehaviourListener> &listener) = 0;
    virtual void resetInfo() = 0;
    virtual void collectInfoForUpdate() = 0;
    virtual void preloadInfo(ContentTrackingData &data) = 0;
    virtual void updateInfo() = 0;
    virtual void saveTo(ContentTrackingData &data) = 0;
};
using ContentTrackingBehaviourPtr = std::shared_ptr<ContentTrackingBehaviour>;

/// The shared part of both behaviours: the previous, current and newest items under the
/// "content" key. Thread-safe: collecting runs on the caller's thread, comparing and saving on
/// the tracking queue, marking on the main queue.
class ItemsContentTrackingBehaviour : public ContentTrackingBehaviour
{
public:
    [[nodiscard]] bool isAllItemsNewest() const;
    [[nodiscard]] bool isFirstStart() const;
    [[nodiscard]] TrackedItemSet newestItems() const;
    [[nodiscard]] TrackedItemSet previousContent() const;
    [[nodiscard]] std::optional<TrackedItemSet> currentContent() const;

    void setListener(const std::shared_ptr<ContentTrackingBehaviourListener> &listener) override;
    void resetInfo() override;
    void collectInfoForUpdate() override;
    void preloadInfo(ContentTrackingData &data) override;
    void updateInfo() override;
    void saveTo(ContentTrackingData &data) override;
    void saveContent() override;

    virtual TrackedItemPtr buildItemFromData(const QByteArray &data) const;
    void resetNewestItems();
    void setCurrentContent(TrackedItemSet content);

protected:
    /// After the comparison, on the tracking queue: mark the new items.
    virtual void markNewestItems() {}

private:
    mutable std::mutex m_lock;
    bool m_isAllItemsNewest = false;
    bool m_isFirstStart = true;
    std::weak_ptr<ContentTrackingBehaviourListener> m_listener;
    TrackedItemSet m_newestItems;
    TrackedItemSet m_previousContent;
    std::optional<TrackedItemSet> m_currentContent;
};

/// The leftovers list's entries.
class RemainsContentTrackingBehaviour final : public ItemsContentTrackingBehaviour
{
public:
    /// `leftovers` gives the list to track; empty: the shared manager's.
    explicit RemainsContentTrackingBehaviour(std::function<AppsListPtr()> leftovers = {});
    void collectInfoForUpdate() override;
    TrackedItemPtr buildItemFromData(const QByteArray &data) const override;

protected:
    void markNewestItems() override;

private:
    std::function<AppsListPtr()> m_leftovers;
};

/// The items of every extension group, hidden ones included.
class ExtensionsContentTrackingBehaviour final : public ItemsContentTrackingBehaviour
{
public:
    /// `groups` gives the extension groups; empty: the shared ones.
    explicit ExtensionsContentTrackingBehaviour(std::function<ExtManagerProtocolPtr()> groups = {});
    void collectInfoForUpdate() override;
    TrackedItemPtr buildItemFromData(const QByteArray &data) const override;
    void updateNewestItemsInfo();

protected:
    void markNewestItems() override;

private:
    std::function<ExtManagerProtocolPtr()> m_groups;
};

/// One tracked screen: a behaviour, its stored dictionary and its file.
class ContentTracker final : public ContentTrackingBehaviourListener, public std::enable_shared_from_this<ContentTracker>
{
    struct Private
    {
    };

public:
    ContentTracker(Private, ContentTrackingBehaviourPtr behaviour, QString storagePath);
    /// `initWithTrackingBehaviour:andURL:`; an empty path: no file.
    [[nodiscard]] static std::shared_ptr<ContentTracker> make(ContentTrackingBehaviourPtr behaviour, QString storagePath);

    [[nodiscard]] const ContentTrackingBehaviourPtr &trackingBehaviour() const { return m_behaviour; }
    [[nodiscard]] const ContentTrackingDataPtr &contentData() const { return m_contentData; }
    [[nodiscard]] const QString &storagePath() const { return m_storagePath; }
    [[nodiscard]] std::shared_ptr<ContentInfo> info() const { return m_behaviour; }

    void loadContentWithCompletion(std::function<void()> completion);
    void updateContentWithCompletion(std::function<void()> completion);
    void resetInfo() { m_behaviour->resetInfo(); }
    void onContentTrackingBehaviourNeedSave(ContentTrackingBehaviour &behaviour) override;

    /// The queue "com.quillory.contenttracking" that every tracker shares.
    [[nodiscard]] static platform::DispatchQueue trackingQueue();

private:
    ContentTrackingBehaviourPtr m_behaviour;
    ContentTrackingDataPtr m_contentData;
    QString m_storagePath;
};
using ContentTrackerPtr = std::shared_ptr<ContentTracker>;

/// The trackers of the leftovers list ("remains") and of the extensions screens ("extensions"),
/// each with its file in the folder "ContentInfo" of the application's support folder.
///
///     ContentTrackerManager::sharedInstance()->updateInfoWithCompletion([] { ... });
///     ContentTrackerManager::sharedInstance()->remainsContentInfo()->saveContent();
class ContentTrackerManager final
{
public:
    struct Sources
    {
        /// The folder that holds "ContentInfo"; empty: the trackers have no files.
        QString applicationSupportFolder;
        std::function<AppsListPtr()> leftovers;
        std::function<ExtManagerProtocolPtr()> extensionGroups;
    };

    explicit ContentTrackerManager(const Sources &sources);

    /// Made at the first call, with the application's support folder, the shared manager's
    /// leftovers and the shared extension groups.
    [[nodiscard]] static std::shared_ptr<ContentTrackerManager> sharedInstance();
    /// Tests: replaces the shared instance (null: made anew at the next call).
    static void setShared(std::shared_ptr<ContentTrackerManager> manager);

    /// Algorithm "preparing the folder": a link or file at "ContentInfo" is removed (never
    /// followed) and the folder made. Empty when there is no support folder or it fails.
    [[nodiscard]] static QString prepareTrackersFolder(const QString &applicationSupportFolder);

    [[nodiscard]] const QString &trackersFolder() const { return m_trackersFolder; }
    [[nodiscard]] const QList<ContentTrackerPtr> &trackers() const { return m_trackers; }
    [[nodiscard]] const ContentTrackerPtr &remainsContentTracker() const { return m_remains; }
    [[nodiscard]] const ContentTrackerPtr &extensionsContentTracker() const { return m_extensions; }
    [[nodiscard]] std::shared_ptr<ContentInfo> remainsContentInfo() const { return m_remains->info(); }
    [[nodiscard]] std::shared_ptr<ContentInfo> extensionsContentInfo() const { return m_extensions->info(); }

    ContentTrackerPtr addTrackerWithBehaviour(ContentTrackingBehaviourPtr behaviour, const QString &name);
    /// The trackers one after the other; `completion` (may be empty) after the last.
    void updateInfoWithCompletion(std::function<void()> completion);
    void updateInfoOfTrackerAtIndex(qsizetype index, std::function<void()> completion);
    void resetInfo();

private:
    static void continueWith(const QList<ContentTrackerPtr> &trackers, qsizetype index, std::function<void()> completion);

    QString m_trackersFolder;
    QList<ContentTrackerPtr> m_trackers;
    ContentTrackerPtr m_remains;
    ContentTrackerPtr m_extensions;
};

/// Fills the list manager's content-tracking hooks: a reset at a scan's start, an update of the
/// shared trackers when the scan found the applications and their files.
void installContentTracking(AppsListManager::Environment &environment);

} // namespace purgo
