#pragma once

#include "platform/Error.h"
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class SimpleFileTree;
class ReviewDisplayItem;
using ReviewDisplayItemPtr = std::shared_ptr<ReviewDisplayItem>;

/// The kinds of review rows (a display item's `type`).
namespace ReviewDisplayItemType {
constexpr std::int32_t Application = 0;
constexpr std::int32_t ApplicationFile = 1;
constexpr std::int32_t Extension = 2;
constexpr std::int32_t StartupItem = 3;
constexpr std::int32_t ApplicationUpdate = 4;
} // namespace ReviewDisplayItemType

/// One row of the removal review: an application with its files, one file, a plain file or
/// folder, a session login item, a browser extension. Rows form a tree: a parent owns its
/// children and a child names its parent weakly, so a tree is freed with its root. Each row
/// knows the unified remove items it stands for, reports its files with sizes, and carries the
/// outcome of the last removal (marked as removed, or the error). Marks climb: a parent is
/// marked exactly when all its children are.
///
/// Made with `create<T>(...)` (a row knows its own shared pointer). Main thread.
class ReviewDisplayItem
{
public:
    template<typename T, typename... Args>
    [[nodiscard]] static std::shared_ptr<T> create(Args &&...args)
    {
        auto item = std::make_shared<T>(std::forward<Args>(args)...);
        ReviewDisplayItem &base = *item;
        base.m_self = item;
        base.didCreate();
        return item;
    }

    explicit ReviewDisplayItem(std::int32_t type);
    virtual ~ReviewDisplayItem();
    ReviewDisplayItem(const ReviewDisplayItem &) = delete;
    ReviewDisplayItem &operator=(const ReviewDisplayItem &) = delete;

    [[nodiscard]] virtual std::int32_t type() const { return m_type; }
    [[nodiscard]] ReviewDisplayItemPtr parentItem() const { return m_parentItem.lock(); }

    [[nodiscard]] virtual bool hasSubItems() const;
    /// The children when `hasSubItems`, else nothing.
    [[nodiscard]] std::optional<QList<ReviewDisplayItemPtr>> subItems() const;
    /// Appends a child and makes this row its parent; null is ignored.
    void addSubItem(const ReviewDisplayItemPtr &item);
    /// True when `item` is this row's parent or a further ancestor.
    [[nodiscard]] bool isParent(const ReviewDisplayItem *item) const;

    [[nodiscard]] bool isMarkedAsRemoved() const { return m_isMarkedAsRemoved.load(); }
    /// Sets the mark, then lets the parent follow its children.
    void setIsMarkedAsRemoved(bool marked);
    /// With children: marked exactly when every child is.
    void updateIsMarkedAsRemovedState();

    [[nodiscard]] virtual bool hasRemoveError() const;
    [[nodiscard]] virtual bool isActuallyRemoved() const;
    [[nodiscard]] virtual bool isCanRemove() const;
    [[nodiscard]] virtual bool isEmpty() const { return false; }
    virtual void updateCachedSize();

    [[nodiscard]] virtual QString getCachedIcon() const { return {}; }
    [[nodiscard]] virtual std::optional<QString> getCachedName() const { return std::nullopt; }
    [[nodiscard]] virtual quint64 getCachedSize() const { return 0; }
    [[nodiscard]] virtual QString getCachedDisplaySize() const;

    using RemovePairBlock = std::function<void(const ReviewDisplayItemPtr &displayItem, const UnifiedRemoveItemPtr &item)>;
    using FileURLBlock = std::function<void(const QUrl &url, bool markedAsRemoved, qint64 size, bool isHighLevelItem,
                                            qint64 deepCount)>;
    /// As `FileURLBlock`, with the file's local path instead of its URL.
    using FilePathBlock = std::function<void(const QString &path, bool markedAsRemoved, qint64 size, bool isHighLevelItem,
                                             qint64 deepCount)>;
    using IconBlock = std::function<void(bool isIcon, bool markedAsRemoved)>;
    /// Pairs of a row and the unified remove item it stands for.
    virtual void enumerateRemovePairs(const RemovePairBlock &block);
    /// The row's files (the children's for a parent). The path forms make no URL per file: the
    /// review model walks every file after each progress report.
    virtual void enumerateFilePaths(const FilePathBlock &block);
    /// The files, and a Dock icon or login item as an icon entry.
    virtual void enumerateItemPaths(const FilePathBlock &fileBlock, const IconBlock &iconBlock);
    void enumerateFileURLs(const FileURLBlock &block);
    void enumerateItems(const FileURLBlock &fileBlock, const IconBlock &iconBlock);
    [[nodiscard]] virtual qint64 calculateCountOfUnifiedRemoveItems() const;
    /// Every remove item of the pairs, and those of the rows paired other than this one; each once.
    [[nodiscard]] QList<UnifiedRemoveItemPtr> setOfUnifiedRemoveItems();
    [[nodiscard]] virtual qint64 deepCount() const { return 1; }

    [[nodiscard]] std::optional<platform::Error> removeError() const;
    /// Whether the row's own error is set (`removeError` without a copy of it).
    [[nodiscard]] bool hasOwnRemoveError() const;
    void setRemoveError(const std::optional<platform::Error> &error);
    [[nodiscard]] bool displayedError() const { return m_displayedError; }
    void setDisplayedError(bool shown) { m_displayedError = shown; }

protected:
    /// Called by `create` once the row knows its own pointer (children are added here).
    virtual void didCreate() {}
    /// Room for `count` more children.
    void reserveSubItems(qsizetype count);
    /// Finishes a row made in place, as `create` does; `item` shares the ownership of the block
    /// that holds it.
    static void didMake(const ReviewDisplayItemPtr &item)
    {
        item->m_self = item;
        item->didCreate();
    }
    [[nodiscard]] ReviewDisplayItemPtr self() const { return m_self.lock(); }

private:
    // A review holds a row per file: the small members share one word.
    const std::int32_t m_type;
    std::atomic<bool> m_isMarkedAsRemoved{false}; // update rows set it from the update job's queue
    bool m_displayedError = false;
    std::weak_ptr<ReviewDisplayItem> m_self;
    std::weak_ptr<ReviewDisplayItem> m_parentItem; // the parent owns its children
    std::unique_ptr<QList<ReviewDisplayItemPtr>> m_subItems; // a file row has none
    // Rarely set, under one lock for all rows: no room taken in every row.
    std::unique_ptr<const platform::Error> m_removeError;
};

/// The size calculation asked for ahead of others when the review shows an item (the leftover
/// search's sizes; start-up wiring installs them).
struct RemoveDisplaySizeRequests
{
    std::function<void(const AppsContainerInterfacePtr &)> calculateWithHighPrioritySizeOfAppItem;
    std::function<void(const AppDependencyItemInterfacePtr &)> calculateWithHighPrioritySizeOfAppDependencyItem;
    static void install(RemoveDisplaySizeRequests requests);
    [[nodiscard]] static RemoveDisplaySizeRequests installed();
};

/// A review row whose open state outlives the review list's rows: the list's row models are made
/// anew on every rebuild and find their state again under `expandStateCacheKey`.
class RemoveDispalayExpandableItem
{
public:
    virtual ~RemoveDispalayExpandableItem() = default;
    [[nodiscard]] virtual bool isExpanded() const = 0;
    virtual void setIsExpanded(bool expanded) = 0;
    /// None: the state is not kept across rebuilds.
    [[nodiscard]] virtual std::optional<QString> expandStateCacheKey() const = 0;
};

/// 1: the application goes as a whole, bundle included; 0: only some of its files.
enum class RemoveDisplayAppItemRemoveType : std::int32_t { Partial = 0, Whole = 1 };

class RemoveDisplayAppItem;

/// Builds application rows.
struct RemoveDisplayAppItemFactory
{
    AppsContainerInterfacePtr item;
    std::optional<QList<AppDependencyItemInterfacePtr>> dependencies;
    RemoveDisplayAppItemRemoveType type = RemoveDisplayAppItemRemoveType::Partial;
    [[nodiscard]] std::shared_ptr<RemoveDisplayAppItem> buildItem() const;
};

/// An application with its file rows: the bundle files first, then the others.
class RemoveDisplayAppItem final : public ReviewDisplayItem
{
public:
    explicit RemoveDisplayAppItem(const RemoveDisplayAppItemFactory &factory);

    [[nodiscard]] RemoveDisplayAppItemRemoveType removeType() const { return m_removeType; }
    [[nodiscard]] const AppsContainerInterfacePtr &item() const { return m_item; }
    [[nodiscard]] const QList<AppDependencyItemInterfacePtr> &cachedRemoveList() const { return m_cachedRemoveList; }
    /// The application is no longer in its list (or has none).
    [[nodiscard]] bool isRemovedAppItem() const;
    [[nodiscard]] QString path() const;
    void calculateSizeWithSizeCalculation() const;
    /// Takes name, icon, counts and the leftover flag once; refreshes the size whenever the
    /// application's sizes are known.
    void cacheInfo();

    [[nodiscard]] bool isCanRemove() const override;
    [[nodiscard]] bool isEmpty() const override { return m_cachedCountOfDependencies == 0; }
    void updateCachedSize() override;
    [[nodiscard]] QString getCachedIcon() const override { return m_cachedIcon; }
    [[nodiscard]] std::optional<QString> getCachedName() const override { return m_cachedName; }
    [[nodiscard]] quint64 getCachedSize() const override { return m_cachedSize; }
    [[nodiscard]] QString getCachedDisplaySize() const override { return m_cachedDisplaySize.value_or(QString()); }
    void enumerateRemovePairs(const RemovePairBlock &block) override;
    [[nodiscard]] bool cachedIsLeftover() const { return m_cachedIsLeftover; }
    [[nodiscard]] qint64 cachedCountOfDependencies() const { return m_cachedCountOfDependencies; }

protected:
    void didCreate() override;

private:
    AppsContainerInterfacePtr m_item;
    std::optional<QList<AppDependencyItemInterfacePtr>> m_dependencies; // from the factory, when given
    std::optional<QString> m_cachedName;
    std::optional<QString> m_cachedDisplaySize;
    quint64 m_cachedSize = 0;
    QString m_cachedIcon;
    qint64 m_cachedCountOfDependencies = 0;
    bool m_cachedIsLeftover = false;
    QList<AppDependencyItemInterfacePtr> m_cachedRemoveList;
    const RemoveDisplayAppItemRemoveType m_removeType;
};

/// One file of an application (or its Dock icon or login item). Its open state is kept under
/// its path.
class RemoveDisplayAppDependencyItem final : public ReviewDisplayItem, public RemoveDispalayExpandableItem
{
public:
    explicit RemoveDisplayAppDependencyItem(AppDependencyItemInterfacePtr item);

    [[nodiscard]] const AppDependencyItemInterfacePtr &item() const { return m_item; }
    [[nodiscard]] const QString &cachedPath() const { return m_cachedPath; }
    /// The kind of the item (`AppDependencyItem::Kind`: 0 a file, 1 a Dock icon, 2 a login item).
    [[nodiscard]] std::int32_t cachedDepItemType() const { return m_cachedDepItemType; }
    [[nodiscard]] std::optional<QString> expandStateCacheKey() const override
    {
        return m_cachedPath.isEmpty() ? std::nullopt : std::optional<QString>(m_cachedPath);
    }
    [[nodiscard]] bool isExpanded() const override { return m_isExpanded; }
    void setIsExpanded(bool expanded) override { m_isExpanded = expanded; }
    [[nodiscard]] const std::shared_ptr<const SimpleFileTree> &cachedSimpleFileTree() const { return m_cashedSimpleFileTree; }
    void calculateSizeWithSizeCalculation() const;

    [[nodiscard]] bool hasSubItems() const override;
    [[nodiscard]] bool isActuallyRemoved() const override;
    [[nodiscard]] bool isCanRemove() const override;
    void updateCachedSize() override;
    /// Name, icon and size text are taken from the item when first shown (a review may hold
    /// a hundred thousand rows, of which the panel shows a few), then kept.
    [[nodiscard]] QString getCachedIcon() const override;
    [[nodiscard]] std::optional<QString> getCachedName() const override;
    [[nodiscard]] quint64 getCachedSize() const override { return quint64(m_cachedSize); }
    [[nodiscard]] QString getCachedDisplaySize() const override;
    void enumerateRemovePairs(const RemovePairBlock &block) override;
    void enumerateFilePaths(const FilePathBlock &block) override;
    void enumerateItemPaths(const FilePathBlock &fileBlock, const IconBlock &iconBlock) override;
    [[nodiscard]] qint64 deepCount() const override;

private:
    struct Texts
    {
        std::optional<QString> icon;
        std::optional<QString> name;
        std::optional<QString> displaySize;
    };
    /// Made when the row is first shown.
    Texts &texts() const;

    // One row per file: the small members share one word.
    mutable std::unique_ptr<Texts> m_texts;
    qint64 m_cachedSize = 0;
    std::int32_t m_cachedDepItemType = 0;
    bool m_isSizeCached = false; // the size is taken once
    bool m_isExpanded = false;
    std::shared_ptr<const SimpleFileTree> m_cashedSimpleFileTree;
    AppDependencyItemInterfacePtr m_item;
    /// The item's remove item, taken once: every walk of the review's files asks for it.
    UnifiedRemoveFileItemPtr m_removeItem;
    QString m_cachedPath;
};

/// A plain file or folder row of a quick-removal, extension or startup item; removes itself.
class RemoveDisplayFileItem final : public ReviewDisplayItem, public UnifiedRemoveFileItem
{
public:
    explicit RemoveDisplayFileItem(RemoveDisplayFileItemDelegatePtr delegate);

    [[nodiscard]] std::int32_t type() const override;
    [[nodiscard]] const RemoveDisplayFileItemDelegatePtr &delegate() const { return m_delegate; }

    [[nodiscard]] bool isActuallyRemoved() const override;
    [[nodiscard]] bool isCanRemove() const override;
    void updateCachedSize() override;
    [[nodiscard]] QString getCachedIcon() const override { return m_cachedIcon; }
    [[nodiscard]] std::optional<QString> getCachedName() const override { return m_cachedName; }
    [[nodiscard]] quint64 getCachedSize() const override { return quint64(std::max<qint64>(m_cachedFileSize, 0)); }
    void enumerateRemovePairs(const RemovePairBlock &block) override;
    void enumerateFilePaths(const FilePathBlock &block) override;
    /// The delegate's count (at least 1).
    [[nodiscard]] qint64 deepCount() const override;

    // The unified remove item.
    [[nodiscard]] QString getUnifiedRemoveFileItemPath() const override { return m_cachedPath; }
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override;
    void enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const override;
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) override;

private:
    QString m_cachedName;
    QString m_cachedPath;
    QString m_cachedIcon;
    qint64 m_cachedFileSize = 0;
    std::optional<RemovedItemDataCollected> m_cachedRemoveData;
    const RemoveDisplayFileItemDelegatePtr m_delegate;
};

/// A session login item row; removes itself through the login-item worker.
class RemoveDisplayExtensionLoginItem final : public ReviewDisplayItem,
                                              public UnifiedRemoveLoginItem,
                                              public UnifiedRemoveItemInfoGenerator
{
public:
    /// Null unless the item is a session login item (not one inside an application bundle).
    [[nodiscard]] static std::shared_ptr<RemoveDisplayExtensionLoginItem>
    createWithExtensionLoginItem(const LoginItemExtItemInterfacePtr &item);
    explicit RemoveDisplayExtensionLoginItem(LoginItemExtItemInterfacePtr item);
    [[nodiscard]] const LoginItemExtItemInterfacePtr &extensionLoginItem() const { return m_item; }

    [[nodiscard]] std::int32_t type() const override;
    [[nodiscard]] bool isActuallyRemoved() const override;
    [[nodiscard]] bool isCanRemove() const override { return true; }
    [[nodiscard]] QString getCachedIcon() const override;
    [[nodiscard]] std::optional<QString> getCachedName() const override;
    [[nodiscard]] QString getCachedDisplaySize() const override { return QString(""); }
    void enumerateRemovePairs(const RemovePairBlock &block) override;

    [[nodiscard]] std::shared_ptr<const SessionLoginItemRecord> getSessionLoginItemRecord() const override;
    [[nodiscard]] std::optional<QString> getUnifiedRemoveLoginItemName() const override;
    void setIsEnabled(bool enabled) override;
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) override;
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    const LoginItemExtItemInterfacePtr m_item;
    std::optional<RemovedItemDataCollected> m_cachedRemoveInfo;
};

/// A browser extension row; its remove item is the extension itself.
class RemoveDisplayBrowserExtensionItem final : public ReviewDisplayItem
{
public:
    explicit RemoveDisplayBrowserExtensionItem(BrowserPluginExtItemInterfacePtr item);

    [[nodiscard]] const BrowserPluginExtItemInterfacePtr &browserPluginExtensionsItem() const { return m_item; }
    [[nodiscard]] bool isActuallyRemoved() const override;
    [[nodiscard]] bool isCanRemove() const override { return true; }
    [[nodiscard]] QString getCachedIcon() const override { return m_icon; }
    [[nodiscard]] std::optional<QString> getCachedName() const override { return m_name; }
    [[nodiscard]] quint64 getCachedSize() const override { return quint64(std::max<qint64>(m_size, 0)); }
    void enumerateRemovePairs(const RemovePairBlock &block) override;
    void enumerateFilePaths(const FilePathBlock &block) override;
    /// One file entry (not a folder, not an alias) per file of the extension.
    [[nodiscard]] std::shared_ptr<SimpleFileTree> getCachedSimpleTree() const;

private:
    QString m_icon;
    QString m_name;
    qint64 m_size = 0;
    const BrowserPluginExtItemInterfacePtr m_item;
};

} // namespace purgo
