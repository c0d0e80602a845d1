#pragma once

#include "engine/files/DepFileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"
#include "foundation/utilities/WeakListeners.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace purgo {

class AppDependencyGroup;
class AppDependencyItem;
class AppsContainer;
using AppDependencyGroupPtr = std::shared_ptr<AppDependencyGroup>;
using AppDependencyItemPtr = std::shared_ptr<AppDependencyItem>;

/// A group that holds dependency items (the dependency group adopts it).
class AppDependencyItemDelegate
{
public:
    virtual ~AppDependencyItemDelegate() = default;
    [[nodiscard]] virtual AppDependencyGroupPtr getItemDependencyGroup() = 0;
    virtual void onDependencyItemDidCalculateSize(const AppDependencyItemPtr &item) = 0;
    virtual void onDependencyItemSelectionChanged(const AppDependencyItemPtr &item) = 0;
    virtual void onDependencyItemWasRemoved(const AppDependencyItemPtr &item) = 0;
    virtual void onDependencyItemLevelChanged(const AppDependencyItemPtr &item) = 0;
};
using AppDependencyItemDelegatePtr = std::shared_ptr<AppDependencyItemDelegate>;

/// The row that shows an item.
class AppDependencyItemViewModelListener
{
public:
    virtual ~AppDependencyItemViewModelListener() = default;
    virtual void onDependecyItemSelectionDidChange(const AppDependencyItemPtr &item) = 0;
};

/// One of an application's related files (its bundle, an executable, a preference file, a cache
/// folder…), as the details views show it and removal takes it: its size, dates, selection for
/// removal and the groups that hold it, one per owning application.
///
/// An item made through `AppDependencyItemGenerator` is the only one for its path in the
/// program, so a file shared by two applications is the same object in both. The item holds its
/// groups weakly, keyed by the owner's container; from them it answers whether it is shared,
/// whether it lies inside an application bundle itself, and which applications own it.
///
/// Threads: groups register and unregister on the main queue; the owner map is guarded by the
/// item's lock, and the groups are always called outside it. Selection and notices run on the
/// caller's thread (the main thread in practice).
///
///     AppDependencyItemPtr item = AppDependencyItemGenerator::GetInstance()->createWithDepItem(depItem);
///     container->addAppDependencyItem(item);
///     item->setSelection(true);
class AppDependencyItem : public UnifiedRemoveFileItem, public FileItemSizeCalculationListener
{
protected:
    struct Private
    {
    };

public:
    /// Item kinds (`getType`).
    enum Kind : std::int32_t { FileKind = 0, DocIconKind = 1, LoginItemKind = 2 };

    AppDependencyItem(Private, DepFileItemPtr depItem);
    ~AppDependencyItem() override;
    AppDependencyItem(const AppDependencyItem &) = delete;
    AppDependencyItem &operator=(const AppDependencyItem &) = delete;

    /// `initWithDepItem:` (null gives an item without a file): not cached; the generator caches.
    [[nodiscard]] static AppDependencyItemPtr make(const DepFileItemPtr &depItem);

    [[nodiscard]] const DepFileItemPtr &getDepFileItem() const { return m_pDepItem; }
    [[nodiscard]] const FileItemPtr &getFileItem() const { return m_pFileItem; }
    [[nodiscard]] const FileItemDataPtr &getFileItemData() const { return m_pFileItemData; }

    /// The file's path; "" without one. The Dock-icon and login items give pseudo-paths.
    [[nodiscard]] virtual QString getPath() const { return m_sPath; }
    [[nodiscard]] QString getPathOfItem() const { return getPath(); }
    [[nodiscard]] QString getUnifiedRemoveFileItemPath() const override;
    [[nodiscard]] virtual std::int32_t getType() const { return FileKind; }
    /// The version of the item's bundle; none when the item has no file, the file is no bundle
    /// or the bundle names no version (never an empty text).
    [[nodiscard]] std::optional<QString> getVersionIfHas() const;
    /// The file manager's name of the path, else its last component.
    [[nodiscard]] virtual QString getName() const;
    [[nodiscard]] virtual QImage getIcon() const;

    /// The data's size; 0 without data (the not-calculated marker until calculated).
    [[nodiscard]] std::uint64_t getSize() const;
    /// The size as text; 0 while not calculated.
    [[nodiscard]] QString getDisplaySize() const;
    [[nodiscard]] std::optional<QDateTime> getCreationDate() const;
    [[nodiscard]] std::optional<QDateTime> getLastAccessDate() const;
    [[nodiscard]] std::optional<QDateTime> getLastModificationDate() const;
    [[nodiscard]] bool isSizeCalculating() const;
    [[nodiscard]] bool isNeedCalculateSize() const;
    /// The files a user counts: those a folder holds (packages among them, folders never), 1 for
    /// a file, a package or an item without data.
    [[nodiscard]] virtual std::int64_t deepCount() const;

    // Selection.
    [[nodiscard]] bool isSelectedForRemove() const { return m_bIsSelected.load(); }
    [[nodiscard]] bool isCanChangeSelection() const { return true; }
    /// False for an item that lies inside an application bundle itself.
    [[nodiscard]] bool isCanBeSelectedForRemove() const { return !isPartOfTheAppItself(); }
    void setSelection(bool selected);
    /// Stores the value and tells the groups, whatever the earlier state.
    void setSelectionFromParent(bool selected);
    /// The process-wide switch that lets selection through while it is otherwise refused;
    /// enabled at start.
    static void EnableForceSelection();
    static void DisableForceSelection();
    [[nodiscard]] static bool isForceSelectionEnabled();

    /// Held by the groups of two or more single applications (remains and groups of
    /// applications do not count).
    [[nodiscard]] bool isShared() const { return isSharedAndShouldBeUnselected(false); }
    /// With `excludingSelected`, a selected item never counts as shared.
    [[nodiscard]] bool isSharedAndShouldBeUnselected(bool excludingSelected) const;

    /// Some owner is a single application that is the running program itself; cached until the
    /// owners change.
    [[nodiscard]] bool isPartOfTheAppItself() const;
    void invalidateIsPartOfTheAppItselfCached();
    [[nodiscard]] bool calculateIsPartOfTheAppItselfCached() const;

    // Executables inside a listed folder.
    [[nodiscard]] bool isHighLevelItem() const { return m_isHighLevelItem.load(); }
    /// Stores the flag and, when it changed, tells every group.
    void setIsHighLevelItem(bool highLevel);
    [[nodiscard]] AppDependencyItemPtr highLevelItem() const;
    void setHighLevelItem(const AppDependencyItemPtr &item);
    [[nodiscard]] bool hasLowerLevelItems() const { return apps.count() > 0; }
    void addContainedExecutable(const AppDependencyItemPtr &executable);
    void removeContainedExecutable(const AppDependencyItemPtr &executable);

    // Owning groups.
    /// Registers the group on the main queue, then takes the item out of the remains when an
    /// owner other than remains holds it too.
    void addDelegate(const AppDependencyItemDelegatePtr &delegate);
    /// Unregisters the group on the main queue.
    void removeDelegate(const AppDependencyItemDelegatePtr &delegate);
    /// At once: forgets every group whose application is that very entry.
    void removeDelegatesRelatedWithAppItem(const std::shared_ptr<AppsContainer> &appItem);
    /// The owner key of a group: its list's container's identifier; none when a step is missing.
    [[nodiscard]] static std::optional<std::int64_t> getAppUIDfromDelegate(const AppDependencyItemDelegatePtr &delegate);
    void iterateDelegatesWithBlock(const std::function<void(const AppDependencyItemDelegatePtr &)> &block) const;
    void enumerateGroups(const std::function<void(const AppDependencyGroupPtr &)> &block) const;
    void addAppItemsToSet(std::unordered_set<std::shared_ptr<AppsContainer>> &set) const;
    void addAppDepGroupsToSet(std::unordered_set<AppDependencyGroupPtr> &set) const;
    /// The number of registered groups, gone ones included until the next notice.
    [[nodiscard]] std::size_t delegatesCount() const;

    /// Leaves every group that holds it.
    void removeFromModel();
    /// No path, nothing at the path (a symbolic link counts as something), or in the Trash.
    [[nodiscard]] virtual bool checkIsRemovedByUser() const;
    /// Takes the item out of its remains' groups when an owner other than remains holds it.
    void checkIsNeedRemoveLeftOversDelegates();
    /// Of several remains holding the item, keeps it in the one that needs it most.
    void removeLeftoverDuplicates();

    void onFileItemSizeCalculated() override { notifyListenerThatItemSizeWasCalculated(); }
    void notifyListenerThatItemSizeWasCalculated();
    void notifyListenerThatItemSelectionChanged();
    void notifyListenerThatItemRemoved();

    /// The removal report's record of a bundle; none for other items.
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateCachedRemoveData() const;
    [[nodiscard]] std::optional<RemovedItemDataCollected> cachedRemoveData() const;

    // UnifiedRemoveItem.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) override;
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override;
    void enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const override;
    void onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator) override;

    [[nodiscard]] bool isOutlineViewItemExpanded() const { return m_isOutlineViewItemExpanded; }
    void setIsOutlineViewItemExpanded(bool expanded) { m_isOutlineViewItemExpanded = expanded; }
    [[nodiscard]] std::shared_ptr<AppDependencyItemViewModelListener> viewModelListener() const;
    /// Held weakly.
    void setViewModelListener(const std::shared_ptr<AppDependencyItemViewModelListener> &listener);

    /// The executables contained in this item (its lower-level items), held weakly.
    WeakDelegatesObjc<AppDependencyItem> apps;

protected:
    /// This item as a shared pointer (set by the factories).
    [[nodiscard]] AppDependencyItemPtr self() const { return m_self.lock(); }
    static void adopt(const AppDependencyItemPtr &item);

private:
    struct DelegateEntry
    {
        std::int64_t key;
        AppDependencyItemDelegatePtr delegate;
    };
    /// The live entries, in key order; gone ones are noted as stale.
    [[nodiscard]] std::vector<DelegateEntry> liveDelegates(std::vector<std::int64_t> *stale = nullptr) const;
    void clearDelegatesKeysIfNeeded(const std::vector<std::int64_t> &stale);
    void notifyDelegates(const std::function<void(const AppDependencyItemDelegatePtr &)> &call);

    mutable std::mutex m_lock; // Guards the owner map, the cached answer and the removal record.
    std::map<std::int64_t, std::weak_ptr<AppDependencyItemDelegate>> m_arrDelegates;
    mutable std::optional<bool> m_isPartOfTheAppItselfCached;
    mutable std::uint64_t m_ownersGeneration = 0;
    // Only an item being removed has one: kept apart, so that the thousands of a scan's items
    // do not each carry its room.
    std::unique_ptr<const RemovedItemDataCollected> m_cachedRemoveData;

    DepFileItemPtr m_pDepItem;
    FileItemPtr m_pFileItem;
    FileItemDataPtr m_pFileItemData;
    const QString m_sPath;
    std::atomic<bool> m_bIsSelected{false};
    bool m_isOutlineViewItemExpanded = false;
    std::atomic<bool> m_isHighLevelItem{true};
    mutable std::mutex m_linksLock; // Guards the enclosing item and the view listener.
    std::weak_ptr<AppDependencyItem> m_highLevelItem;
    std::weak_ptr<AppDependencyItemViewModelListener> m_viewModelListener;
    std::weak_ptr<AppDependencyItem> m_self;
};

/// An application's icon in the Dock, as an item of its "Dock Icon" group.
class AppDependencyDocIconItem final : public AppDependencyItem, public UnifiedRemoveDocIconItem
{
public:
    AppDependencyDocIconItem(Private, QString appPath);

    /// `initWithPath:`: caches itself in the generator under its pseudo-path.
    [[nodiscard]] static std::shared_ptr<AppDependencyDocIconItem> make(const QString &appPath);

    [[nodiscard]] const QString &getRelatedAppPath() const { return m_sAppPath; }
    [[nodiscard]] QString getUnifiedRemoveDocIconItemAppPath() const override { return m_sAppPath; }

    /// "#:DocIcon:" followed by the application path.
    [[nodiscard]] QString getPath() const override;
    [[nodiscard]] std::int32_t getType() const override { return DocIconKind; }
    [[nodiscard]] QImage getIcon() const override;
    [[nodiscard]] QString getName() const override;
    /// The Dock holds no icon of the application (or there is no application path).
    [[nodiscard]] bool checkIsRemovedByUser() const override;
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator) override;
    [[nodiscard]] std::int64_t deepCount() const override { return 1; }

private:
    const QString m_sAppPath;
};

/// A login item that starts the application, as an item of its "Login Items" group.
class AppDependencyLoginItem final : public AppDependencyItem, public UnifiedRemoveLoginItem
{
public:
    AppDependencyLoginItem(Private, QString appPath, std::shared_ptr<const SessionLoginItemRecord> record, QString name);

    /// `initWithPath:withLoginItemRecord:andName:`: caches itself under its pseudo-path.
    [[nodiscard]] static std::shared_ptr<AppDependencyLoginItem> make(const QString &appPath,
                                                                      const std::shared_ptr<const SessionLoginItemRecord> &record,
                                                                      const QString &name);

    [[nodiscard]] const QString &getRelatedAppPath() const { return m_sAppPath; }
    [[nodiscard]] std::shared_ptr<const SessionLoginItemRecord> getSessionLoginItemRecord() const override;
    [[nodiscard]] std::optional<QString> getUnifiedRemoveLoginItemName() const override { return m_sLoginItemName; }
    /// Does nothing: a login item of an application is removed, not switched.
    void setIsEnabled(bool) override {}
    [[nodiscard]] std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const { return getSessionLoginItemRecord(); }
    void setLoginItemRecord(const std::shared_ptr<const SessionLoginItemRecord> &record);

    /// "#:LoginItem:" followed by the application path.
    [[nodiscard]] QString getPath() const override;
    [[nodiscard]] std::int32_t getType() const override { return LoginItemKind; }
    [[nodiscard]] QImage getIcon() const override;
    /// The application's display name without its extension.
    [[nodiscard]] QString getName() const override;
    /// The current login items no longer hold the record.
    [[nodiscard]] bool checkIsRemovedByUser() const override;
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    [[nodiscard]] std::int64_t deepCount() const override { return 1; }

private:
    const QString m_sAppPath;
    const QString m_sLoginItemName;
    mutable std::mutex m_recordLock;
    std::shared_ptr<const SessionLoginItemRecord> m_loginItemRecord;
};

/// The process-wide cache of dependency items by path: a file that belongs to several
/// applications is one item. Every operation holds the generator's lock.
class AppDependencyItemGenerator final
{
public:
    AppDependencyItemGenerator();
    AppDependencyItemGenerator(const AppDependencyItemGenerator &) = delete;
    AppDependencyItemGenerator &operator=(const AppDependencyItemGenerator &) = delete;

    [[nodiscard]] static const std::shared_ptr<AppDependencyItemGenerator> &GetInstance();

    /// Forgets every cached item.
    void clearCache();
    [[nodiscard]] AppDependencyItemPtr getCachedItemByPath(const QString &path) const;
    [[nodiscard]] AppDependencyItemPtr getCachedItemByDepItem(const DepFileItemPtr &depItem) const;
    /// Caches the item under its path (a later item with the same path replaces it); nothing for
    /// null or an item without a path.
    void cacheItem(const AppDependencyItemPtr &item);
    /// The cached item of the file's path, or a new one that is cached; null for null. Look-up
    /// and insertion are one locked step, so a path never gets two items.
    [[nodiscard]] AppDependencyItemPtr createWithDepItem(const DepFileItemPtr &depItem);
    /// The item at `prefix` first, then every cached item below `prefix` + "/"; empty for none.
    [[nodiscard]] std::vector<AppDependencyItemPtr> cachedItemsWithPathPrefix(const std::optional<QString> &prefix) const;
    [[nodiscard]] std::size_t count() const;

private:
    mutable std::mutex m_pSynchronizeVar;
    QHash<QString, AppDependencyItemPtr> m_pCache;
};

} // namespace purgo
