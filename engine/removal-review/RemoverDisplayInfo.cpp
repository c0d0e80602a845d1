#include "engine/removal-review/RemoverDisplayInfo.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/BundleDepFileItem.h"
#include "platform/Dispatch.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/removal-review/ProtectedFolders.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/ScriptObjects.h"
#include "foundation/utilities/AppErrors.h"

#include <QtCore/QMutex>

#include <algorithm>
#include <limits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace purgo {

namespace {

/// The engine's pipeline behind the display model's interface.
class EnginePipeline final : public RemovalPipeline
{
public:
    void setContext(const std::optional<QString> &context) override { m_remover->setContext(context); }
    void startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion) override
    {
        m_remover->startUsing(data, std::move(completion));
    }
    void stop() override { m_remover->stop(); }
    bool canStop() const override { return m_remover->canStop(); }
    bool wasStopped() const override { return m_remover->wasStopped(); }
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemovedInfo() const override { return m_remover->notRemovedInfo(); }
    QSet<QString> removeFromVolumes() override { return m_remover->removeFromVolumes(); }
    QStringList startupItemsLeftSwitchedOff() const override
    {
        QStringList names;
        for (const PreUninstallStartupItemPtr &item : m_remover->startupItemsLeftSwitchedOff())
            if (item)
                names.append(item->shownName());
        return names;
    }

private:
    const std::shared_ptr<MultiStepRemover> m_remover = MultiStepRemover::make();
};

QMutex &environmentLock()
{
    static QMutex lock;
    return lock;
}

RemoverDisplayInfo::Environment &defaultEnvironment()
{
    static RemoverDisplayInfo::Environment environment;
    return environment;
}

RemoverDisplayInfo::Environment filledIn(RemoverDisplayInfo::Environment env)
{
    RemoverDisplayInfo::Environment defaults;
    {
        QMutexLocker locker(&environmentLock());
        defaults = defaultEnvironment();
    }
    if (!env.makePipeline)
        env.makePipeline = defaults.makePipeline;
    if (!env.makePipeline)
        env.makePipeline = [] { return std::make_shared<EnginePipeline>(); };
    if (!env.preremovalScripts)
        env.preremovalScripts = defaults.preremovalScripts;
    if (!env.preremovalScripts) {
        env.preremovalScripts = [](const DomainIdentifierPtr &id, bool leftover) {
            return KnowledgeBase::sharedInstance()->preremovalScriptsForId(id.get(), leftover);
        };
    }
    if (!env.postremovalScripts)
        env.postremovalScripts = defaults.postremovalScripts;
    if (!env.postremovalScripts) {
        env.postremovalScripts = [](const DomainIdentifierPtr &id, bool leftover) {
            return KnowledgeBase::sharedInstance()->postremovalScriptsForId(id.get(), leftover);
        };
    }
    if (!env.removeFilesPermanently)
        env.removeFilesPermanently = defaults.removeFilesPermanently;
    if (!env.removeFilesPermanently) {
        env.removeFilesPermanently = [] { return ShellDefaults::removeFilesPermanently(); };
    }
    if (!env.onRemovedPaths)
        env.onRemovedPaths = defaults.onRemovedPaths;
    if (!env.onRemovedPaths) {
        env.onRemovedPaths = [](const QSet<QString> &paths) {
            if (const auto cover = ExtManagerUpdatableCover::shared())
                cover->onRemovedPaths(paths);
            ReviewServices::validateUpdateItemsOnExists();
        };
    }
    return env;
}

bool containsIdentical(const QList<ReviewDisplayItemPtr> &list, const ReviewDisplayItem *item)
{
    return std::any_of(list.begin(), list.end(), [item](const ReviewDisplayItemPtr &entry) { return entry.get() == item; });
}

} // namespace

// --- RemoveDisplayInfoRemoveTree --------------------------------------------------------------

void RemoveDisplayInfoRemoveTree::addURL(const QUrl &url, qint64 size)
{
    addPath(url.toLocalFile(), size);
}

RemoveDisplayInfoRemoveTree::Entry RemoveDisplayInfoRemoveTree::entryOf(const QString &path, qint64 size)
{
    // The key is the path's components after one slash each ("/a/b"; the root is ""): a clean
    // absolute path is its own key, others are put in that form. One pass tells both whether
    // the path is clean and how many slashes it has.
    const QChar *characters = path.constData();
    const qsizetype length = path.size();
    bool clean = length > 0 && characters[0] == QLatin1Char('/') && characters[length - 1] != QLatin1Char('/');
    qsizetype slashes = 0;
    for (qsizetype index = 0; index < length; ++index) {
        if (characters[index] != QLatin1Char('/'))
            continue;
        ++slashes;
        clean = clean && (index == 0 || characters[index - 1] != QLatin1Char('/'));
    }
    if (clean)
        return {path, size, slashes};
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return {QString(), size, 0};
    return {QLatin1Char('/') + components.join(QLatin1Char('/')), size, components.size()};
}

void RemoveDisplayInfoRemoveTree::addPath(const QString &path, qint64 size)
{
    m_sizes.push_back(entryOf(path, size));
}

bool RemoveDisplayInfoRemoveTree::isSameEntry(std::size_t index, const QString &path, qint64 size) const
{
    if (index >= m_sizes.size() || m_sizes[index].size != size)
        return false;
    const QString &stored = m_sizes[index].path;
    // Paths taken from the same rows share their text: most comparisons end at the pointers.
    if (stored.size() == path.size() && (stored.constData() == path.constData() || stored == path))
        return true;
    return stored == entryOf(path, size).path;
}

void RemoveDisplayInfoRemoveTree::addFirstEntries(const RemoveDisplayInfoRemoveTree &other, std::size_t count)
{
    const std::size_t taken = std::min(count, other.m_sizes.size());
    m_sizes.insert(m_sizes.end(), other.m_sizes.cbegin(), other.m_sizes.cbegin() + std::ptrdiff_t(taken));
}

qint64 RemoveDisplayInfoRemoveTree::calculateTotalSizeSuitableForDisplay() const
{
    // A folder's size holds what lies below it: a path below a path with a size adds nothing.
    // The table refers to the stored paths (no copies) and names each path's last entry: a
    // later size of a path replaces the earlier one.
    QHash<QStringView, std::size_t> latest;
    latest.reserve(qsizetype(m_sizes.size()));
    qsizetype fewestSlashes = std::numeric_limits<qsizetype>::max();
    for (std::size_t index = 0; index < m_sizes.size(); ++index) {
        latest.insert(QStringView(m_sizes[index].path), index);
        fewestSlashes = std::min(fewestSlashes, m_sizes[index].slashes);
    }
    if (const auto root = latest.constFind(QStringView()); root != latest.cend())
        return m_sizes[root.value()].size;
    qint64 total = 0;
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        const Entry &entry = m_sizes[it.value()];
        // Only folders with at least as many components as the shortest path can be here: the
        // folder before the path's k-th slash (after the first) has k components. A path with
        // no more slashes than the shortest one has no such folder above it.
        bool below = false;
        if (entry.slashes > fewestSlashes) {
            const QStringView path = it.key();
            const QChar *characters = path.data();
            qsizetype components = 0;
            for (qsizetype index = 1; index < path.size() && !below; ++index) {
                if (characters[index] == QLatin1Char('/') && ++components >= fewestSlashes)
                    below = latest.contains(path.left(index));
            }
        }
        if (!below)
            total += entry.size;
    }
    return total;
}

bool RemoveDisplayInfoRemoveTree::hasSameSizes(const RemoveDisplayInfoRemoveTree &other) const
{
    // Paths taken from the same rows share their text: most comparisons end at the pointers.
    return std::equal(m_sizes.cbegin(), m_sizes.cend(), other.m_sizes.cbegin(), other.m_sizes.cend(), [](const Entry &a, const Entry &b) {
        return a.size == b.size && a.path.size() == b.path.size() && (a.path.constData() == b.path.constData() || a.path == b.path);
    });
}

// --- RemoverDisplayInfo -----------------------------------------------------------------------

std::shared_ptr<RemoverDisplayInfo> RemoverDisplayInfo::make(Environment environment)
{
    return std::make_shared<RemoverDisplayInfo>(Private{}, std::move(environment));
}

RemoverDisplayInfo::RemoverDisplayInfo(Private, Environment environment) : m_env(filledIn(std::move(environment))) {}

void RemoverDisplayInfo::setDefaultEnvironment(Environment environment)
{
    QMutexLocker locker(&environmentLock());
    defaultEnvironment() = std::move(environment);
}

void RemoverDisplayInfo::notifyListener()
{
    if (const auto listener = m_pListener.lock())
        listener->onOperationsDisplayInfoChanged(shared_from_this());
}

void RemoverDisplayInfo::iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &)> &block)
{
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const ReviewDisplayItemPtr item = m_items.at(index);
        block(item);
    }
}

void RemoverDisplayInfo::addReviewDisplayItem(const std::shared_ptr<ReviewDisplayItem> &item)
{
    if (!item || containsIdentical(m_items, item.get()) || item->isEmpty())
        return;
    m_items.append(item);
    m_countOfItemsForRemove += item->calculateCountOfUnifiedRemoveItems();
    m_isUniqueFilesCountFinal = false; // the row's files are counted next time
}

void RemoverDisplayInfo::addEmptyFolderPathForRemove(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return;
    // "~/Library/Caches" or "/Applications" once empty stay: a protected folder is no candidate.
    if (ProtectedFolders::isProtected(*path))
        return;
    m_emptyFolderPaths.insert(*path);
}

void RemoverDisplayInfo::checkPossibilityToRunWithListener(
    const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener)
{
    if (m_removePossibilityChecker)
        return;
    m_removePossibilityChecker = RemoveDisplayInfoRemovePossibilityChecker::make(shared_from_this(), m_items, listener);
}

bool RemoverDisplayInfo::isPossibleToRun() const
{
    // Nothing to remove is no removal: it is neither run nor logged.
    return m_removePossibilityChecker && m_removePossibilityChecker->isPossibleToRun() && countOfItemsForPerformOperations() > 0;
}

double RemoverDisplayInfo::currentProgress()
{
    const std::int64_t total = countOfItemsForPerformOperations();
    if (total < 1)
        return double(0.99f);
    return double(float(countPerformedOperations()) / float(total));
}

std::int64_t RemoverDisplayInfo::countPerformedOperations()
{
    // The count over every row ever marked removed, kept up to date as rows are marked: the
    // panel asks after every progress report.
    return m_performedCount.total();
}

RemoverDisplayInfo::RemovedPath &RemoverDisplayInfo::PerformedCount::addFile(const QString &path, qint64 deepCount)
{
    RemovedPath &record = paths[path];
    sum += deepCount - record.weight; // the last weight of a file wins
    record.weight = deepCount;
    return record;
}

quint64 RemoverDisplayInfo::calculateTotalSize()
{
    if (m_nTotalSize != 0)
        return m_nTotalSize;
    return quint64(std::max<qint64>(calculateTotalSizeIncludedAlreadyDeleted(true), 0));
}

quint64 RemoverDisplayInfo::calculateTotalSizeThatNeedToRemove()
{
    return quint64(std::max<qint64>(calculateTotalSizeIncludedAlreadyDeleted(false), 0));
}

std::int64_t RemoverDisplayInfo::calculateTotalUniqueItemsCount()
{
    // A row's count may still arrive until every row is ready (a folder's count comes with its
    // size): only a count taken since then is kept.
    if (m_uniqueFilesCount == 0 || !m_isUniqueFilesCountFinal) {
        m_uniqueFilesCount = calculateTotalCountForItems(m_items, true);
        m_isUniqueFilesCountFinal = m_removePossibilityChecker && m_removePossibilityChecker->isPossibleToRun();
    }
    return m_uniqueFilesCount;
}

bool RemoverDisplayInfo::isAllOperationsPermormedSuccessfuly() const
{
    return std::all_of(m_items.begin(), m_items.end(), [](const ReviewDisplayItemPtr &item) { return item->isMarkedAsRemoved(); });
}

bool RemoverDisplayInfo::wasStoppedLastTry() const
{
    return m_bLastTryRemoveStoped && !isAllOperationsPermormedSuccessfuly();
}

void RemoverDisplayInfo::stopOperations()
{
    if (canStopOperations())
        m_remover->stop();
}

qint64 RemoverDisplayInfo::calculateTotalCountForItems(const QList<ReviewDisplayItemPtr> &items, bool includedAlreadyDeleted)
{
    // The blocks are made once for all rows and hold one pointer each (no allocation per row).
    struct Count
    {
        QHash<QString, qint64> weights;
        qint64 dockIcons = 0;
        bool includedAlreadyDeleted = false;
        bool produced = false;
    } count;
    count.includedAlreadyDeleted = includedAlreadyDeleted;
    count.weights.reserve(qsizetype(m_countOfItemsForRemove));
    const ReviewDisplayItem::FilePathBlock fileBlock = [c = &count](const QString &path, bool marked, qint64, bool, qint64 deepCount) {
        c->produced = true;
        if (marked && !c->includedAlreadyDeleted)
            return;
        c->weights.insert(path, deepCount);
    };
    const ReviewDisplayItem::IconBlock iconBlock = [c = &count](bool, bool marked) {
        c->produced = true;
        if (marked && !c->includedAlreadyDeleted)
            return;
        ++c->dockIcons;
    };
    qint64 emptyItems = 0;
    for (const ReviewDisplayItemPtr &item : items) {
        if (!item)
            continue;
        count.produced = false;
        item->enumerateItemPaths(fileBlock, iconBlock);
        if (!count.produced && (includedAlreadyDeleted || !item->isMarkedAsRemoved()))
            ++emptyItems;
    }
    qint64 total = count.dockIcons + emptyItems;
    for (const qint64 weight : std::as_const(count.weights))
        total += weight;
    return total;
}

qint64 RemoverDisplayInfo::calculateTotalSizeIncludedAlreadyDeleted(bool included)
{
    // The panel asks before the removal starts and the removal asks again, over the same files:
    // the paths are compared with the last counted ones as they come, and a new tree is made
    // (its first part taken from the last one) only from the first path that differs.
    struct Walk
    {
        const RemoveDisplayInfoRemoveTree *last = nullptr;
        RemoveDisplayInfoRemoveTree tree;
        std::size_t matched = 0;
        qsizetype expected = 0;
        bool same = false;
        bool included = false;
    } walk;
    walk.last = &m_lastSizeTree;
    walk.expected = qsizetype(m_countOfItemsForRemove);
    walk.same = m_lastSizeTotal.has_value();
    walk.included = included;
    if (!walk.same)
        walk.tree.reserve(walk.expected);
    const ReviewDisplayItem::FilePathBlock add = [w = &walk](const QString &path, bool marked, qint64 size, bool isHighLevelItem,
                                                             qint64) {
        if (!isHighLevelItem || (marked && !w->included))
            return;
        if (w->same) {
            if (w->last->isSameEntry(w->matched, path, size)) {
                ++w->matched;
                return;
            }
            w->same = false;
            w->tree.reserve(w->expected);
            w->tree.addFirstEntries(*w->last, w->matched);
        }
        w->tree.addPath(path, size);
    };
    for (const ReviewDisplayItemPtr &item : std::as_const(m_items))
        item->enumerateFilePaths(add);
    if (walk.same && walk.matched == m_lastSizeTree.count())
        return *m_lastSizeTotal;
    if (walk.same)
        walk.tree.addFirstEntries(m_lastSizeTree, walk.matched); // fewer paths than last time
    m_lastSizeTotal = walk.tree.calculateTotalSizeSuitableForDisplay();
    m_lastSizeTree = std::move(walk.tree);
    return *m_lastSizeTotal;
}

void RemoverDisplayInfo::clearPairs(qsizetype expected)
{
    m_removerItemsToDisplayItemsTable.clear();
    m_removerItemsToDisplayItemsTable.reserve(expected);
    m_moreDisplayItemsTable.clear();
    m_pairedRemoveItems.clear();
    m_pairedDockIcons.clear();
}

void RemoverDisplayInfo::rememberPair(const ReviewDisplayItemPtr &displayItem, const UnifiedRemoveItemPtr &removeItem)
{
    // The caller keeps the remove item in one of the paired lists.
    if (!displayItem || !removeItem)
        return;
    ReviewDisplayItemPtr &first = m_removerItemsToDisplayItemsTable[removeItem.get()];
    if (!first) {
        first = displayItem;
        return;
    }
    if (first == displayItem)
        return;
    QList<ReviewDisplayItemPtr> &more = m_moreDisplayItemsTable[removeItem.get()];
    if (!containsIdentical(more, displayItem.get()))
        more.append(displayItem);
}

QList<ReviewDisplayItemPtr> RemoverDisplayInfo::displayItemsFor(const UnifiedRemoveItemPtr &removeItem) const
{
    const auto it = m_removerItemsToDisplayItemsTable.constFind(removeItem.get());
    if (it == m_removerItemsToDisplayItemsTable.cend() || !it.value())
        return {};
    const auto more = m_moreDisplayItemsTable.constFind(removeItem.get());
    if (more == m_moreDisplayItemsTable.cend())
        return {it.value()};
    return QList<ReviewDisplayItemPtr>{it.value()} + more.value();
}

void RemoverDisplayInfo::accumulateAppRemoveInfoForItem(const ReviewDisplayItemPtr &item)
{
    const auto generator = AppDependencyItemGenerator::GetInstance();
    item->enumerateFilePaths([&](const QString &path, bool marked, qint64, bool, qint64) {
        if (marked)
            return;
        const AppDependencyItemPtr cached = generator->getCachedItemByPath(path);
        if (!cached)
            return;
        // The folder that holds a removed item is not a candidate for the empty-folder step:
        // the review never listed it (a maker's folder left empty by its one application's
        // folder would go to the Trash as a removal of its own, and a restore would make it anew
        // beside the one in the Trash). Only the folders the review stands for are candidates.
        const BundleDepFileItemPtr bundle = BundleDepFileItem::ConvertFromDepFileItem(cached->getDepFileItem());
        if (!bundle)
            return;
        const QString version = bundle->getVersion().isEmpty() ? UnknownVersion : bundle->getVersion();
        QString identifier;
        if (const DomainIdentifierPtr domain = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(bundle->getPath()))
            identifier = domain->uniqueIdentifier();
        else
            identifier = bundle->getPath();
        m_affectedApps[identifier].insert(version);
    });
}

void RemoverDisplayInfo::prepareRemoveList(QList<UnifiedRemoveItemPtr> &removeList, QList<UnifiedRemoveDocIconItemPtr> &dockIcons)
{
    clearPairs(qsizetype(m_countOfItemsForRemove));
    m_affectedApps.clear();
    // Room for every file at once: a list grown step by step moves its items at each step.
    removeList.reserve(removeList.size() + qsizetype(m_countOfItemsForRemove));
    struct Pairing
    {
        RemoverDisplayInfo *self;
        QList<UnifiedRemoveItemPtr> *removeList;
        QList<UnifiedRemoveDocIconItemPtr> *dockIcons;
        // Whether a remove item is a Dock icon depends on its class alone: the answer for the
        // last class seen spares the cast across the item's bases for the files that follow.
        const std::type_info *lastNonDockClass = nullptr;
    } pairing{this, &removeList, &dockIcons};
    // One block for all rows, its state behind one pointer: it is called once per file.
    const ReviewDisplayItem::RemovePairBlock pair = [context = &pairing](const ReviewDisplayItemPtr &displayItem,
                                                                         const UnifiedRemoveItemPtr &removeItem) {
        if (!displayItem || !removeItem || displayItem->isMarkedAsRemoved())
            return;
        context->self->rememberPair(displayItem, removeItem);
        const UnifiedRemoveItem &item = *removeItem;
        const std::type_info &itemClass = typeid(item);
        if (context->lastNonDockClass != &itemClass) {
            if (auto *dock = dynamic_cast<UnifiedRemoveDocIconItem *>(removeItem.get())) {
                context->dockIcons->append(UnifiedRemoveDocIconItemPtr(removeItem, dock));
                return;
            }
            context->lastNonDockClass = &itemClass;
        }
        context->removeList->append(removeItem);
    };
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const ReviewDisplayItemPtr item = m_items.at(index);
        accumulateAppRemoveInfoForItem(item);
        item->enumerateRemovePairs(pair);
    }
    // The run's lists keep the paired remove items alive (shared, not copied).
    m_pairedRemoveItems.append(removeList);
    m_pairedDockIcons.append(dockIcons);
}

void RemoverDisplayInfo::preparePreremoveScript(CompoundBashScript &before, CompoundBashScript &after)
{
    for (auto it = m_affectedApps.cbegin(); it != m_affectedApps.cend(); ++it) {
        const DomainIdentifierPtr domain = DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(it.key());
        if (domain)
            preparePreremoveScript(before, after, domain, it.value(), false);
    }
    for (const ReviewDisplayItemPtr &item : std::as_const(m_items)) {
        const auto appItem = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item);
        if (!appItem || !appItem->cachedIsLeftover())
            continue;
        const auto source = std::dynamic_pointer_cast<AppsContainerDisplaySource>(appItem->item());
        if (source && source->appsContainer())
            preparePreremoveScript(before, after, source->appsContainer()->domainIdentifier(), std::nullopt, true);
    }
}

void RemoverDisplayInfo::preparePreremoveScript(CompoundBashScript &before, CompoundBashScript &after,
                                                const DomainIdentifierPtr &domain, const std::optional<QSet<QString>> &versions,
                                                bool leftover)
{
    const QList<KnowledgeRecordRemovalScriptsPtr> pre = m_env.preremovalScripts(domain, leftover);
    const QList<KnowledgeRecordRemovalScriptsPtr> post = m_env.postremovalScripts(domain, leftover);
    const auto perVersion = [&](const std::optional<QString> &version) {
        // Whether a script runs with rights is the knowledge base's word: a rule document that
        // is neither the bundle's nor the verified download has its scripts' rights cleared.
        for (const KnowledgeRecordRemovalScriptsPtr &set : pre) {
            if (const CustomRemovalScriptPtr script = set ? set->scriptForVersion(version) : nullptr)
                before.append(std::make_shared<CustomBashScript>(script->content(), script->usesPrivileges()));
        }
        for (const KnowledgeRecordRemovalScriptsPtr &set : post) {
            if (const CustomRemovalScriptPtr script = set ? set->scriptForVersion(version) : nullptr)
                after.append(std::make_shared<CustomBashScript>(script->content(), script->usesPrivileges()));
        }
    };
    if (!versions) {
        perVersion(std::nullopt);
        return;
    }
    QStringList sorted(versions->cbegin(), versions->cend());
    sorted.sort();
    for (const QString &version : std::as_const(sorted))
        perVersion(version);
}

void RemoverDisplayInfo::run(const std::shared_ptr<AlertSheetHost> &window, bool forcePermanent)
{
    if (!isPossibleToRun() || m_remover)
        return;
    m_bIsAlreadyUseRemove = true;
    if (m_nTotalSize == 0)
        m_nTotalSize = calculateTotalSize();

    QList<UnifiedRemoveItemPtr> removeList;
    QList<UnifiedRemoveDocIconItemPtr> dockIcons;
    prepareRemoveList(removeList, dockIcons);
    m_hasDockIcons = !dockIcons.isEmpty();

    // Room for every path of the removal at once: growing a large table in the middle of a
    // progress report would stall that report. This attempt marks at most the rows paired now
    // (a retry pairs only the rows still there, not the whole review again).
    qsizetype pairedRows = m_removerItemsToDisplayItemsTable.size();
    for (const QList<ReviewDisplayItemPtr> &more : std::as_const(m_moreDisplayItemsTable))
        pairedRows += more.size();
    m_performedCount.paths.reserve(m_performedCount.paths.size() + pairedRows);
    m_nLastTryRemovedSize = 0;
    m_nLastTryRemovedItems.clear();
    m_nLastTryRemovedItems.reserve(pairedRows);
    m_nLastTryCountOfErrors = 0;
    m_bLastTryRemoveStoped = false;
    m_leftSwitchedOff.clear();

    auto before = std::make_shared<CompoundBashScript>();
    auto after = std::make_shared<CompoundBashScript>();
    preparePreremoveScript(*before, *after);

    auto data = std::make_shared<MultiStepRemoverData>();
    data->windowForFinderAlert = window;
    data->unifiedRemoverUsePermanentRemoveForFiles = m_env.removeFilesPermanently() || forcePermanent;
    QStringList folders(m_emptyFolderPaths.cbegin(), m_emptyFolderPaths.cend());
    folders.sort();
    data->emptyFoldersForRemove = folders;
    data->unifiedRemoverItems = removeList;
    data->unifiedDockItems = dockIcons;
    data->unifiedRemoverProgressListener = std::static_pointer_cast<UnifiedRemoverProgressListener>(shared_from_this());
    data->compoundBashScriptBeforeRemove = before;
    data->compoundBashScriptAfterRemove = after;
    m_isLastTimeRemovedToTrash = !data->unifiedRemoverUsePermanentRemoveForFiles;

    m_remover = m_env.makePipeline();
    m_remover->setContext(m_context);
    std::weak_ptr<RemoverDisplayInfo> weakSelf = weak_from_this();
    const std::shared_ptr<RemovalPipeline> remover = m_remover;
    remover->startUsing(data, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->onUnifiedRemoverDidFinish();
    });
}

void RemoverDisplayInfo::ondidRemoveItems(const QList<UnifiedRemoveItemPtr> &items)
{
    processRemovedItems(items);
    notifyListener();
}

void RemoverDisplayInfo::processRemovedItems(const QList<UnifiedRemoveItemPtr> &items)
{
    // One walk over a row's files serves the removed bytes (each path once) and the performed
    // count (its item count, as `calculateTotalCountForItems` counts it). The blocks are made
    // once per report and hold one pointer each (no allocation per file).
    struct Walk
    {
        PerformedCount *count;
        qint64 removedSize = 0;
        bool produced = false;
    } walk{&m_performedCount};
    const ReviewDisplayItem::FilePathBlock fileBlock = [w = &walk](const QString &path, bool, qint64 size, bool, qint64 deepCount) {
        w->produced = true;
        RemovedPath &record = w->count->addFile(path, deepCount);
        if (size < 1 || record.sizeCounted)
            return;
        record.sizeCounted = true;
        w->removedSize += size;
    };
    const ReviewDisplayItem::IconBlock iconBlock = [w = &walk](bool, bool) {
        w->produced = true;
        ++w->count->counters;
    };
    const auto process = [&](const ReviewDisplayItemPtr &displayItem) {
        if (displayItem->isMarkedAsRemoved())
            return;
        displayItem->setIsMarkedAsRemoved(true);
        displayItem->setRemoveError(std::nullopt);
        m_nLastTryRemovedItems.append(displayItem);
        walk.produced = false;
        displayItem->enumerateItemPaths(fileBlock, iconBlock);
        if (!walk.produced)
            ++m_performedCount.counters;
    };
    for (const UnifiedRemoveItemPtr &removeItem : items) {
        // The rows of a remove item without copying them: this runs for every removed file.
        const auto it = removeItem ? m_removerItemsToDisplayItemsTable.constFind(removeItem.get()) : m_removerItemsToDisplayItemsTable.cend();
        if (it == m_removerItemsToDisplayItemsTable.cend() || !it.value())
            continue;
        process(it.value());
        if (m_moreDisplayItemsTable.isEmpty())
            continue;
        const auto more = m_moreDisplayItemsTable.constFind(removeItem.get());
        if (more == m_moreDisplayItemsTable.cend())
            continue;
        for (qsizetype index = 0; index < more->size(); ++index)
            process(more->at(index));
    }
    m_nLastTryRemovedSize += quint64(walk.removedSize);
    m_nTotalRemovedSize += quint64(walk.removedSize);
}

void RemoverDisplayInfo::onUnifiedRemoverDidFinish()
{
    if (!m_remover)
        return;
    m_sudoersFileHasIssue = false;
    // Stopped only when the stop kept something from being removed: a stop that came after the
    // last item changed nothing, and the run's outcome stands as it is.
    m_bLastTryRemoveStoped = m_remover->wasStopped();
    m_leftSwitchedOff = m_remover->startupItemsLeftSwitchedOff();
    const std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemoved = m_remover->notRemovedInfo();
    m_removeFromVolumes = m_remover->removeFromVolumes();
    if (notRemoved) {
        m_nLastTryCountOfErrors = notRemoved->size();
        for (const UnifiedRemoveErrorInfoPtr &record : *notRemoved) {
            if (!record)
                continue;
            for (const ReviewDisplayItemPtr &displayItem : displayItemsFor(record->item())) {
                displayItem->setIsMarkedAsRemoved(false);
                displayItem->setRemoveError(record->error());
            }
            const auto &error = record->error();
            if (error && error->domain() == ErrorExtra::quilloryErrorDomain()
                && error->code() == ErrorExtra::sudoersFileHasWrongPermissionsErrorCode)
                m_sudoersFileHasIssue = true;
        }
    }
    processRemoveFinished();
    m_remover.reset();
    notifyListener();
}

void RemoverDisplayInfo::processRemoveFinished()
{
    for (qsizetype index = m_items.size() - 1; index >= 0; --index) {
        if (index < m_items.size())
            splitIfNeededDisplayItem(m_items.at(index), index); // a copy: the list changes inside
    }
    m_items.removeAll(nullptr); // the places of the rows taken out (see splitIfNeededDisplayItem)
    combineSplittedItems();

    // The paths of every remove item of the removed rows (as `setOfUnifiedRemoveItems` gathers
    // them). A row paired by another row is walked once, after the row that names it (a list of
    // rows to walk, one block for all of them). An application's file row pairs only itself with
    // its one remove item, which its parent's walk has just reported: walking it again adds
    // nothing, so only other rows are remembered and walked. Paths land in one set, which also
    // takes a remove item reported twice.
    struct Gathering
    {
        QSet<QString> paths;
        QSet<const ReviewDisplayItem *> seenRows;
        const ReviewDisplayItem *row = nullptr;
        QList<ReviewDisplayItemPtr> pending;
    } gathering;
    gathering.paths.reserve(qsizetype(m_countOfItemsForRemove));
    const std::function<void(const QString &)> addPath = [paths = &gathering.paths](const QString &path) { paths->insert(path); };
    const ReviewDisplayItem::RemovePairBlock gather = [g = &gathering, &addPath](const ReviewDisplayItemPtr &displayItem,
                                                                                 const UnifiedRemoveItemPtr &removeItem) {
        if (removeItem)
            removeItem->enumerateUnifiedRemoveItemPaths(addPath);
        if (!displayItem || displayItem.get() == g->row)
            return;
        const ReviewDisplayItem &row = *displayItem;
        if (typeid(row) == typeid(RemoveDisplayAppDependencyItem))
            return;
        if (!g->seenRows.contains(displayItem.get())) {
            g->seenRows.insert(displayItem.get());
            g->pending.append(displayItem);
        }
    };
    for (const ReviewDisplayItemPtr &item : std::as_const(m_items)) {
        if (!item->isActuallyRemoved())
            continue;
        gathering.pending.append(item);
        while (!gathering.pending.isEmpty()) {
            const ReviewDisplayItemPtr row = gathering.pending.takeLast();
            gathering.row = row.get();
            row->enumerateRemovePairs(gather);
        }
    }
    m_env.onRemovedPaths(gathering.paths);
}

bool RemoverDisplayInfo::splitIfNeededDisplayItem(ReviewDisplayItemPtr item, qsizetype index)
{
    if (!item || item->hasOwnRemoveError() || !item->hasRemoveError())
        return false;
    if (index >= 0 && index < m_items.size()) {
        if (m_items.at(index) != item)
            return false;
        // The place is emptied now and dropped once the walk over the list ended: taking each
        // row out at once would move the rest of the list once per split row.
        m_items[index] = nullptr;
    }
    if (const auto children = item->subItems()) {
        for (const ReviewDisplayItemPtr &child : *children) {
            if (!splitIfNeededDisplayItem(child, -1))
                m_items.append(child);
        }
    }
    m_itemsThatCanBeCombined.append(item);
    return true;
}

void RemoverDisplayInfo::combineSplittedItems()
{
    // Joining one parent changes no mark, so the parents that the one-at-a-time rule (the last
    // fully removed one first, its descendants dropped) would join are found in one walk from
    // the end; a parent below one joined earlier goes with it. Then every row below a joined
    // parent leaves both lists in one walk each.
    std::unordered_set<const ReviewDisplayItem *> joined;
    QList<ReviewDisplayItemPtr> order;
    const auto belowJoined = [&joined](const ReviewDisplayItemPtr &item) {
        for (ReviewDisplayItemPtr parent = item->parentItem(); parent; parent = parent->parentItem()) {
            if (joined.count(parent.get()))
                return true;
        }
        return false;
    };
    for (qsizetype index = m_itemsThatCanBeCombined.size() - 1; index >= 0; --index) {
        const ReviewDisplayItemPtr parent = m_itemsThatCanBeCombined.at(index);
        if (!parent->isActuallyRemoved() || belowJoined(parent))
            continue;
        joined.insert(parent.get());
        order.append(parent);
    }
    if (order.isEmpty())
        return;
    const auto keep = [&](const QList<ReviewDisplayItemPtr> &list) {
        QList<ReviewDisplayItemPtr> kept;
        kept.reserve(list.size());
        for (const ReviewDisplayItemPtr &item : list) {
            if (!joined.count(item.get()) && !belowJoined(item))
                kept.append(item);
        }
        return kept;
    };
    m_items = keep(m_items);
    m_itemsThatCanBeCombined = keep(m_itemsThatCanBeCombined);
    m_items.append(order);
}

void RemoverDisplayInfo::checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion)
{
    QList<UnifiedRemoveItemPtr> kept;
    for (const ReviewDisplayItemPtr &item : std::as_const(m_items)) {
        if (item->isMarkedAsRemoved() || !item->isActuallyRemoved())
            continue;
        item->enumerateRemovePairs([&](const ReviewDisplayItemPtr &displayItem, const UnifiedRemoveItemPtr &removeItem) {
            if (!displayItem || !removeItem)
                return;
            rememberPair(displayItem, removeItem);
            removeItem->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
            kept.append(removeItem);
        });
    }
    m_pairedRemoveItems.append(kept);
    if (kept.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    std::weak_ptr<RemoverDisplayInfo> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf, kept, completion = std::move(completion)] {
        if (const auto self = weakSelf.lock()) {
            for (const UnifiedRemoveItemPtr &removeItem : kept) {
                for (const ReviewDisplayItemPtr &displayItem : self->displayItemsFor(removeItem)) {
                    if (displayItem->hasOwnRemoveError())
                        --self->m_nLastTryCountOfErrors;
                }
            }
            self->processRemovedItems(kept);
            self->processRemoveFinished();
            self->notifyListener();
        }
        if (completion)
            completion();
    });
}

} // namespace purgo
