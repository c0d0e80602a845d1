#include "engine/removal-engine/ReviewDisplayItems.h"

#include "engine/files/SimpleFileTree.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QSet>

#include <algorithm>

namespace purgo {

namespace {

struct InstalledSizeRequests
{
    std::mutex lock;
    RemoveDisplaySizeRequests requests;
};

/// Guards the remove errors of all rows (update rows set theirs from the update job's queue).
std::mutex &removeErrorLock()
{
    static std::mutex lock;
    return lock;
}

InstalledSizeRequests &installedSizeRequests()
{
    static InstalledSizeRequests installed;
    return installed;
}

QUrl fileUrlOf(const QString &path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

/// The file rows of one application, made in one allocation: a review holds a row per file.
/// Each row is owned through the block, which lives while any of its rows is held.
class DependencyRowBlock
{
public:
    explicit DependencyRowBlock(qsizetype count)
        : m_rows(std::make_unique<std::optional<RemoveDisplayAppDependencyItem>[]>(std::size_t(count)))
    {
    }
    RemoveDisplayAppDependencyItem &emplace(qsizetype index, const AppDependencyItemInterfacePtr &item)
    {
        return m_rows[std::size_t(index)].emplace(item);
    }

private:
    std::unique_ptr<std::optional<RemoveDisplayAppDependencyItem>[]> m_rows;
};

} // namespace

void RemoveDisplaySizeRequests::install(RemoveDisplaySizeRequests requests)
{
    std::lock_guard guard(installedSizeRequests().lock);
    installedSizeRequests().requests = std::move(requests);
}

RemoveDisplaySizeRequests RemoveDisplaySizeRequests::installed()
{
    std::lock_guard guard(installedSizeRequests().lock);
    return installedSizeRequests().requests;
}

// ---------------------------------------------------------------------------------------------
// The base row

ReviewDisplayItem::ReviewDisplayItem(std::int32_t type)
    : m_type(type)
{
}

ReviewDisplayItem::~ReviewDisplayItem() = default;

bool ReviewDisplayItem::hasSubItems() const
{
    return m_subItems && !m_subItems->isEmpty();
}

std::optional<QList<ReviewDisplayItemPtr>> ReviewDisplayItem::subItems() const
{
    if (!hasSubItems() || !m_subItems)
        return std::nullopt;
    return *m_subItems;
}

void ReviewDisplayItem::reserveSubItems(qsizetype count)
{
    if (count < 1)
        return;
    if (!m_subItems)
        m_subItems = std::make_unique<QList<ReviewDisplayItemPtr>>();
    m_subItems->reserve(m_subItems->size() + count);
}

void ReviewDisplayItem::addSubItem(const ReviewDisplayItemPtr &item)
{
    if (!item)
        return;
    if (!m_subItems)
        m_subItems = std::make_unique<QList<ReviewDisplayItemPtr>>();
    item->m_parentItem = m_self;
    m_subItems->append(item);
}

bool ReviewDisplayItem::isParent(const ReviewDisplayItem *item) const
{
    for (ReviewDisplayItemPtr parent = parentItem(); parent; parent = parent->parentItem()) {
        if (parent.get() == item)
            return true;
    }
    return false;
}

void ReviewDisplayItem::setIsMarkedAsRemoved(bool marked)
{
    m_isMarkedAsRemoved.store(marked);
    if (const ReviewDisplayItemPtr parent = parentItem())
        parent->updateIsMarkedAsRemovedState();
}

void ReviewDisplayItem::updateIsMarkedAsRemovedState()
{
    if (!hasSubItems() || !m_subItems)
        return;
    // Children are marked in their order as a run reports them: looking from the last one
    // finds an unmarked child at once, so marking every child does not re-check its siblings.
    const QList<ReviewDisplayItemPtr> &children = *m_subItems;
    const bool all = std::all_of(children.crbegin(), children.crend(),
                                 [](const ReviewDisplayItemPtr &child) { return child->isMarkedAsRemoved(); });
    setIsMarkedAsRemoved(all);
}

bool ReviewDisplayItem::hasRemoveError() const
{
    if (hasOwnRemoveError())
        return true;
    const auto children = subItems();
    return children && std::any_of(children->begin(), children->end(),
                                   [](const ReviewDisplayItemPtr &child) { return child->hasRemoveError(); });
}

bool ReviewDisplayItem::isActuallyRemoved() const
{
    const auto children = subItems();
    return children && std::all_of(children->begin(), children->end(),
                                   [](const ReviewDisplayItemPtr &child) { return child->isMarkedAsRemoved(); });
}

bool ReviewDisplayItem::isCanRemove() const
{
    const auto children = subItems();
    return children && std::all_of(children->begin(), children->end(),
                                   [](const ReviewDisplayItemPtr &child) { return child->isCanRemove(); });
}

void ReviewDisplayItem::updateCachedSize()
{
    if (const auto children = subItems()) {
        for (const ReviewDisplayItemPtr &child : *children)
            child->updateCachedSize();
    }
}

QString ReviewDisplayItem::getCachedDisplaySize() const
{
    return StringFileSize::convertToStringFromFileSize(getCachedSize());
}

void ReviewDisplayItem::enumerateRemovePairs(const RemovePairBlock &block)
{
    if (const auto children = subItems()) {
        for (const ReviewDisplayItemPtr &child : *children)
            child->enumerateRemovePairs(block);
    }
}

void ReviewDisplayItem::enumerateFilePaths(const FilePathBlock &block)
{
    if (const auto children = subItems()) {
        for (const ReviewDisplayItemPtr &child : *children)
            child->enumerateFilePaths(block);
    }
}

void ReviewDisplayItem::enumerateItemPaths(const FilePathBlock &fileBlock, const IconBlock &iconBlock)
{
    const auto children = subItems();
    if (!children) {
        enumerateFilePaths(fileBlock);
        return;
    }
    for (const ReviewDisplayItemPtr &child : *children)
        child->enumerateItemPaths(fileBlock, iconBlock);
}

void ReviewDisplayItem::enumerateFileURLs(const FileURLBlock &block)
{
    enumerateFilePaths([&block](const QString &path, bool marked, qint64 size, bool isHighLevelItem, qint64 deepCount) {
        block(fileUrlOf(path), marked, size, isHighLevelItem, deepCount);
    });
}

void ReviewDisplayItem::enumerateItems(const FileURLBlock &fileBlock, const IconBlock &iconBlock)
{
    enumerateItemPaths(
        [&fileBlock](const QString &path, bool marked, qint64 size, bool isHighLevelItem, qint64 deepCount) {
            fileBlock(fileUrlOf(path), marked, size, isHighLevelItem, deepCount);
        },
        iconBlock);
}

qint64 ReviewDisplayItem::calculateCountOfUnifiedRemoveItems() const
{
    const auto children = subItems();
    if (!children)
        return 1;
    qint64 count = 0;
    for (const ReviewDisplayItemPtr &child : *children)
        count += child->calculateCountOfUnifiedRemoveItems();
    return count;
}

QList<UnifiedRemoveItemPtr> ReviewDisplayItem::setOfUnifiedRemoveItems()
{
    QList<UnifiedRemoveItemPtr> items;
    QSet<const UnifiedRemoveItem *> seen;
    const auto add = [&](const UnifiedRemoveItemPtr &item) {
        if (item && !seen.contains(item.get())) {
            seen.insert(item.get());
            items.append(item);
        }
    };
    enumerateRemovePairs([&](const ReviewDisplayItemPtr &displayItem, const UnifiedRemoveItemPtr &item) {
        add(item);
        if (displayItem && displayItem.get() != this) {
            for (const UnifiedRemoveItemPtr &inner : displayItem->setOfUnifiedRemoveItems())
                add(inner);
        }
    });
    return items;
}

std::optional<platform::Error> ReviewDisplayItem::removeError() const
{
    std::lock_guard guard(removeErrorLock());
    if (!m_removeError)
        return std::nullopt;
    return *m_removeError;
}

bool ReviewDisplayItem::hasOwnRemoveError() const
{
    std::lock_guard guard(removeErrorLock());
    return m_removeError != nullptr;
}

void ReviewDisplayItem::setRemoveError(const std::optional<platform::Error> &error)
{
    std::unique_ptr<const platform::Error> stored = error ? std::make_unique<const platform::Error>(*error) : nullptr;
    std::lock_guard guard(removeErrorLock());
    m_removeError.swap(stored);
}

// ---------------------------------------------------------------------------------------------
// Applications

std::shared_ptr<RemoveDisplayAppItem> RemoveDisplayAppItemFactory::buildItem() const
{
    return ReviewDisplayItem::create<RemoveDisplayAppItem>(*this);
}

RemoveDisplayAppItem::RemoveDisplayAppItem(const RemoveDisplayAppItemFactory &factory)
    : ReviewDisplayItem(ReviewDisplayItemType::Application), m_item(factory.item), m_dependencies(factory.dependencies),
      m_removeType(factory.type)
{
}

void RemoveDisplayAppItem::didCreate()
{
    const QList<AppDependencyItemInterfacePtr> all =
        m_dependencies ? *m_dependencies : (m_item ? m_item->dependencyItems() : QList<AppDependencyItemInterfacePtr>());
    m_dependencies.reset();
    // Bundle files first, the others after, in their order. Most applications give their list
    // already in that order and without gaps: it is then kept as given (shared, not copied).
    qsizetype bundleCount = 0;
    bool ordered = true;
    for (const AppDependencyItemInterfacePtr &dependency : all) {
        if (!dependency) {
            ordered = false;
            continue;
        }
        if (dependency->isBundleDepItem()) {
            ordered = ordered && bundleCount == qsizetype(&dependency - all.constData());
            ++bundleCount;
        }
    }
    if (ordered) {
        m_cachedRemoveList = all;
    } else {
        QList<AppDependencyItemInterfacePtr> others;
        m_cachedRemoveList.reserve(all.size());
        others.reserve(all.size() - bundleCount);
        for (const AppDependencyItemInterfacePtr &dependency : all) {
            if (dependency)
                (dependency->isBundleDepItem() ? m_cachedRemoveList : others).append(dependency);
        }
        m_cachedRemoveList.append(others);
    }
    reserveSubItems(m_cachedRemoveList.size());
    if (!m_cachedRemoveList.isEmpty()) {
        const auto block = std::make_shared<DependencyRowBlock>(m_cachedRemoveList.size());
        for (qsizetype index = 0; index < m_cachedRemoveList.size(); ++index) {
            const ReviewDisplayItemPtr row(block, &block->emplace(index, m_cachedRemoveList.at(index)));
            didMake(row);
            addSubItem(row);
        }
    }
    cacheInfo();
}

void RemoveDisplayAppItem::cacheInfo()
{
    if (!m_cachedName) {
        m_cachedName = m_item ? m_item->displayName() : QString();
        m_cachedIcon = (m_item && m_removeType != RemoveDisplayAppItemRemoveType::Partial) ? m_item->getIconPath() : QString();
        qint64 count = m_cachedRemoveList.size();
        for (const AppDependencyItemInterfacePtr &dependency : m_cachedRemoveList) {
            if (const auto tree = dependency->folderFileTree())
                count += tree->countOfItems();
        }
        m_cachedCountOfDependencies = count;
        m_cachedIsLeftover = m_item && m_item->isLeftover();
    }
    if (m_item && m_item->isSizeCalculated())
        updateCachedSize();
}

void RemoveDisplayAppItem::updateCachedSize()
{
    ReviewDisplayItem::updateCachedSize();
    if (m_cachedDisplaySize)
        return;
    quint64 size = 0;
    for (const AppDependencyItemInterfacePtr &dependency : m_cachedRemoveList) {
        if (dependency->isHighLevelItem())
            size += dependency->getSize();
    }
    m_cachedDisplaySize = StringFileSize::convertToStringFromFileSize(size);
    m_cachedSize = size;
}

bool RemoveDisplayAppItem::isCanRemove() const
{
    return m_item && m_item->isSizeCalculated();
}

bool RemoveDisplayAppItem::isRemovedAppItem() const
{
    return !m_item || m_item->isRemovedFromItsList();
}

QString RemoveDisplayAppItem::path() const
{
    return m_item ? m_item->interactivePath() : QString();
}

void RemoveDisplayAppItem::calculateSizeWithSizeCalculation() const
{
    const auto requests = RemoveDisplaySizeRequests::installed();
    if (requests.calculateWithHighPrioritySizeOfAppItem && m_item)
        requests.calculateWithHighPrioritySizeOfAppItem(m_item);
}

void RemoveDisplayAppItem::enumerateRemovePairs(const RemovePairBlock &block)
{
    // While the application is still listed, its sizes may have become known since the row
    // was made.
    if (!isRemovedAppItem())
        cacheInfo();
    ReviewDisplayItem::enumerateRemovePairs(block);
}

// ---------------------------------------------------------------------------------------------
// Files of applications

RemoveDisplayAppDependencyItem::RemoveDisplayAppDependencyItem(AppDependencyItemInterfacePtr item)
    : ReviewDisplayItem(ReviewDisplayItemType::ApplicationFile), m_item(std::move(item))
{
    if (!m_item)
        return;
    m_cachedPath = m_item->getPath();
    m_removeItem = m_item->unifiedRemoveItem();
    m_cachedDepItemType = m_item->getType();
    if (isCanRemove())
        updateCachedSize();
    m_cashedSimpleFileTree = m_item->folderFileTree();
}

void RemoveDisplayAppDependencyItem::calculateSizeWithSizeCalculation() const
{
    const auto requests = RemoveDisplaySizeRequests::installed();
    if (requests.calculateWithHighPrioritySizeOfAppDependencyItem && m_item)
        requests.calculateWithHighPrioritySizeOfAppDependencyItem(m_item);
}

bool RemoveDisplayAppDependencyItem::hasSubItems() const
{
    return ReviewDisplayItem::hasSubItems() || (m_cashedSimpleFileTree && m_cashedSimpleFileTree->countOfItems() >= 1);
}

bool RemoveDisplayAppDependencyItem::isActuallyRemoved() const
{
    return !m_item || m_item->checkIsRemovedByUser();
}

bool RemoveDisplayAppDependencyItem::isCanRemove() const
{
    return m_item && !m_item->isNeedCalculateSize();
}

void RemoveDisplayAppDependencyItem::updateCachedSize()
{
    if (m_isSizeCached || !m_item)
        return;
    m_isSizeCached = true;
    m_cachedSize = m_cachedDepItemType == 0 ? qint64(m_item->getSize()) : 0;
}

RemoveDisplayAppDependencyItem::Texts &RemoveDisplayAppDependencyItem::texts() const
{
    if (!m_texts)
        m_texts = std::make_unique<Texts>();
    return *m_texts;
}

QString RemoveDisplayAppDependencyItem::getCachedIcon() const
{
    Texts &cached = texts();
    if (!cached.icon)
        cached.icon = m_item ? m_item->getIconPath() : QString();
    return *cached.icon;
}

std::optional<QString> RemoveDisplayAppDependencyItem::getCachedName() const
{
    Texts &cached = texts();
    if (!cached.name)
        cached.name = m_item ? m_item->getName() : QString();
    return *cached.name;
}

QString RemoveDisplayAppDependencyItem::getCachedDisplaySize() const
{
    if (!m_isSizeCached)
        return {};
    Texts &cached = texts();
    if (!cached.displaySize)
        cached.displaySize = m_cachedDepItemType == 0 ? m_item->getDisplaySize() : QString("");
    return *cached.displaySize;
}

void RemoveDisplayAppDependencyItem::enumerateRemovePairs(const RemovePairBlock &block)
{
    block(self(), m_removeItem);
}

void RemoveDisplayAppDependencyItem::enumerateFilePaths(const FilePathBlock &block)
{
    if (m_cachedDepItemType != 0 || !m_removeItem)
        return;
    block(m_removeItem->getUnifiedRemoveFileItemPath(), isMarkedAsRemoved(), m_cachedSize, m_item->isHighLevelItem(),
          deepCount());
}

void RemoveDisplayAppDependencyItem::enumerateItemPaths(const FilePathBlock &fileBlock, const IconBlock &iconBlock)
{
    if (m_cachedDepItemType == 1) {
        iconBlock(true, isMarkedAsRemoved());
        return;
    }
    enumerateFilePaths(fileBlock);
}

qint64 RemoveDisplayAppDependencyItem::deepCount() const
{
    return m_item ? m_item->deepCount() : 1;
}

// ---------------------------------------------------------------------------------------------
// Plain files

RemoveDisplayFileItem::RemoveDisplayFileItem(RemoveDisplayFileItemDelegatePtr delegate)
    : ReviewDisplayItem(delegate ? delegate->removeDisplayItemType() : ReviewDisplayItemType::ApplicationFile),
      m_delegate(std::move(delegate))
{
    if (!m_delegate)
        return;
    m_cachedName = m_delegate->removeDisplayName();
    m_cachedPath = m_delegate->removeDisplayPath();
    m_cachedIcon = m_delegate->removeDisplayIcon();
    if (m_cachedIcon.isEmpty())
        m_cachedIcon = m_cachedPath; // the workspace's icon of the file
    m_cachedFileSize = m_delegate->removeDisplayFileSize();
    m_cachedRemoveData = m_delegate->generateRemoveDataForSending();
}

std::int32_t RemoveDisplayFileItem::type() const
{
    return m_delegate ? m_delegate->removeDisplayItemType() : ReviewDisplayItem::type();
}

bool RemoveDisplayFileItem::isActuallyRemoved() const
{
    return m_delegate && m_delegate->removeDisplayCheckIsActuallyRemoved();
}

bool RemoveDisplayFileItem::isCanRemove() const
{
    return m_delegate && m_delegate->isRemoveDisplayFileSizeCalculated();
}

void RemoveDisplayFileItem::updateCachedSize()
{
    if (m_delegate)
        m_cachedFileSize = m_delegate->removeDisplayFileSize();
}

void RemoveDisplayFileItem::enumerateRemovePairs(const RemovePairBlock &block)
{
    block(self(), std::dynamic_pointer_cast<UnifiedRemoveItem>(self()));
}

void RemoveDisplayFileItem::enumerateFilePaths(const FilePathBlock &block)
{
    block(m_cachedPath, isMarkedAsRemoved(), m_cachedFileSize, true, deepCount());
}

qint64 RemoveDisplayFileItem::deepCount() const
{
    // The files that go with the path: none for an empty folder.
    return m_delegate ? std::max<qint64>(m_delegate->removeDisplayDeepCount(), 0) : 1;
}

QSet<QString> RemoveDisplayFileItem::unifiedRemoveItemPaths() const
{
    return m_cachedPath.isEmpty() ? QSet<QString>() : QSet<QString>{m_cachedPath};
}

void RemoveDisplayFileItem::enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const
{
    if (!m_cachedPath.isEmpty())
        block(m_cachedPath);
}

void RemoveDisplayFileItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    UnifiedFileRemoverWorker::shared()->removeItem(std::dynamic_pointer_cast<UnifiedRemoveFileItem>(shared_from_this()),
                                                   listener);
}

void RemoveDisplayFileItem::onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &)
{
    if (!completed)
        return;
    const RemoveDisplayFileItemDelegatePtr delegate = m_delegate;
    const std::optional<RemovedItemDataCollected> record = m_cachedRemoveData;
    platform::onMain([delegate, record] {
        if (delegate)
            delegate->onRemoveDisplayFileItemRemoved();
        RemoveDataCollector::shared()->addData(record);
    });
}

// ---------------------------------------------------------------------------------------------
// Session login items

std::shared_ptr<RemoveDisplayExtensionLoginItem>
RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(const LoginItemExtItemInterfacePtr &item)
{
    if (!item || item->isSandboxedLoginItem())
        return nullptr;
    return ReviewDisplayItem::create<RemoveDisplayExtensionLoginItem>(item);
}

RemoveDisplayExtensionLoginItem::RemoveDisplayExtensionLoginItem(LoginItemExtItemInterfacePtr item)
    : ReviewDisplayItem(ReviewDisplayItemType::StartupItem), m_item(std::move(item))
{
}

std::int32_t RemoveDisplayExtensionLoginItem::type() const
{
    return m_item ? m_item->removeDisplayItemType() : ReviewDisplayItem::type();
}

bool RemoveDisplayExtensionLoginItem::isActuallyRemoved() const
{
    return m_item && m_item->isRemoved();
}

QString RemoveDisplayExtensionLoginItem::getCachedIcon() const
{
    return m_item ? m_item->nonSandboxedLoginItemIconImage() : QString();
}

std::optional<QString> RemoveDisplayExtensionLoginItem::getCachedName() const
{
    if (!m_item)
        return std::nullopt;
    return m_item->name();
}

void RemoveDisplayExtensionLoginItem::enumerateRemovePairs(const RemovePairBlock &block)
{
    block(self(), std::dynamic_pointer_cast<UnifiedRemoveItem>(self()));
}

std::shared_ptr<const SessionLoginItemRecord> RemoveDisplayExtensionLoginItem::getSessionLoginItemRecord() const
{
    return m_item ? m_item->loginItemRecord() : nullptr;
}

std::optional<QString> RemoveDisplayExtensionLoginItem::getUnifiedRemoveLoginItemName() const
{
    return m_item ? m_item->nonSandboxedLoginItemName() : std::nullopt;
}

void RemoveDisplayExtensionLoginItem::setIsEnabled(bool enabled)
{
    if (m_item)
        m_item->setIsEnabled(enabled);
}

void RemoveDisplayExtensionLoginItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    m_cachedRemoveInfo = generateRemoveDataForSending();
    const auto me = std::dynamic_pointer_cast<UnifiedRemoveLoginItem>(shared_from_this());
    UnifiedLoginItemRemoverWorker::shared()->removeItem(me, [me, listener](bool success) {
        if (listener)
            listener->onUnifiedItem(me, success, std::nullopt);
    });
}

void RemoveDisplayExtensionLoginItem::onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &)
{
    if (!completed)
        return;
    const LoginItemExtItemInterfacePtr item = m_item;
    const std::optional<RemovedItemDataCollected> record = m_cachedRemoveInfo;
    platform::onMain([item, record] {
        if (item)
            item->notifyListenersThatItemRemoved();
        RemoveDataCollector::shared()->addData(record);
    });
}

std::optional<RemovedItemDataCollected> RemoveDisplayExtensionLoginItem::generateRemoveDataForSending() const
{
    RemovedItemDataCollected record;
    record.setSourceKey(RemovedItemDataCollected::GenerateSourceKeyUsingObject(static_cast<const ReviewDisplayItem *>(this)));
    record.setType(RemovedItemDataCollected::LoginItem);
    if (!m_item)
        return record;
    record.setName(m_item->name());
    if (const std::optional<QString> executable = m_item->executablePath()) {
        if (const platform::BundlePtr bundle = platform::Bundle::atPath(*executable)) {
            const QVariant identifier = bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier"));
            const QVariant version = bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
            if (identifier.typeId() == QMetaType::QString)
                record.setBundleId(identifier.toString());
            if (version.typeId() == QMetaType::QString)
                record.setVersion(version.toString());
        }
    }
    return record;
}

// ---------------------------------------------------------------------------------------------
// Browser extensions

RemoveDisplayBrowserExtensionItem::RemoveDisplayBrowserExtensionItem(BrowserPluginExtItemInterfacePtr item)
    : ReviewDisplayItem(ReviewDisplayItemType::Extension), m_item(std::move(item))
{
    if (!m_item)
        return;
    m_icon = m_item->buildIcon();
    m_name = m_item->name();
    m_size = m_item->totalSize();
}

bool RemoveDisplayBrowserExtensionItem::isActuallyRemoved() const
{
    return m_item && m_item->isRemoved();
}

void RemoveDisplayBrowserExtensionItem::enumerateRemovePairs(const RemovePairBlock &block)
{
    block(self(), m_item);
}

void RemoveDisplayBrowserExtensionItem::enumerateFilePaths(const FilePathBlock &block)
{
    if (!m_item)
        return;
    for (const ExtItemFile &file : m_item->depItemsCopy())
        block(file.path, file.isRemoved, file.fileSize, true, deepCount());
}

std::shared_ptr<SimpleFileTree> RemoveDisplayBrowserExtensionItem::getCachedSimpleTree() const
{
    auto tree = std::make_shared<SimpleFileTree>();
    if (m_item) {
        for (const ExtItemFile &file : m_item->depItemsCopy())
            tree->addItemWithURL(fileUrlOf(file.path), false, false);
    }
    return tree;
}

} // namespace purgo
