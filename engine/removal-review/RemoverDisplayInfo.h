#pragma once

#include "engine/kb/core/RemovalScripts.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/removal-engine/RemovalRunInput.h"
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-review/RemovePossibilityChecker.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace purgo {

class CompoundBashScript;

/// One removal run as the display model starts and reads it: the removal pipeline, or a fake.
class RemovalPipeline
{
public:
    virtual ~RemovalPipeline() = default;
    virtual void setContext(const std::optional<QString> &context) = 0;
    /// `completion` runs once on the main thread when the run ended.
    virtual void startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion) = 0;
    virtual void stop() = 0;
    /// Whether a stop now would still keep items from being removed.
    [[nodiscard]] virtual bool canStop() const = 0;
    /// Whether a stop kept items of the run from being removed.
    [[nodiscard]] virtual bool wasStopped() const = 0;
    [[nodiscard]] virtual std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemovedInfo() const = 0;
    [[nodiscard]] virtual QSet<QString> removeFromVolumes() = 0;
    /// The names of the startup items a stopped run switched off and could not switch on again.
    [[nodiscard]] virtual QStringList startupItemsLeftSwitchedOff() const { return {}; }
};

/// A path tree that adds sizes without counting a path twice.
class RemoveDisplayInfoRemoveTree final
{
public:
    /// Sets the size of the path's node (a later size of the same path replaces the earlier one).
    void addURL(const QUrl &url, qint64 size);
    void addPath(const QString &path, qint64 size);
    /// Room for `count` paths.
    void reserve(qsizetype count) { m_sizes.reserve(std::size_t(std::max<qsizetype>(count, 0))); }
    /// The sum over the nodes that have a size; below such a node nothing is counted again.
    [[nodiscard]] qint64 calculateTotalSizeSuitableForDisplay() const;
    /// The same paths with the same sizes added in the same order (so the same total).
    [[nodiscard]] bool hasSameSizes(const RemoveDisplayInfoRemoveTree &other) const;
    /// The number of paths added.
    [[nodiscard]] std::size_t count() const { return m_sizes.size(); }
    /// Whether `addPath(path, size)` would add what the `index`-th entry holds.
    [[nodiscard]] bool isSameEntry(std::size_t index, const QString &path, qint64 size) const;
    /// Adds the first `count` entries of `other` (shared texts, not copies).
    void addFirstEntries(const RemoveDisplayInfoRemoveTree &other, std::size_t count);

private:
    struct Entry
    {
        QString path;
        qint64 size = 0;
        qsizetype slashes = 0; // a folder above the path has fewer
    };
    /// The key a path is kept under (see `addPath`), with its number of slashes.
    [[nodiscard]] static Entry entryOf(const QString &path, qint64 size);
    /// Paths ("/a/b", the root as "") with their sizes, in the order added.
    std::vector<Entry> m_sizes;
};

/// The model behind the removal review and progress panel. It holds the rows the user sees,
/// turns them into the run's items, adds the knowledge base's scripts for before and after,
/// starts one pipeline run per attempt, follows the progress, and keeps the results of the last
/// attempt and of all attempts. After a partly failed attempt it splits the affected rows so
/// that the failed pieces stand alone for a retry, and joins them again once all is gone.
///
///     auto info = RemoverDisplayInfo::make();
///     info->addReviewDisplayItem(row);
///     info->checkPossibilityToRunWithListener(panel);   // later: isPossibleToRun()
///     info->run(window, false);
///
/// Main thread.
class RemoverDisplayInfo final : public OperationsDisplayInfo,
                                 public UnifiedRemoverProgressListener,
                                 public ReviewDisplayItemSink,
                                 public std::enable_shared_from_this<RemoverDisplayInfo>
{
    struct Private
    {
    };

public:
    /// What the model asks of its surroundings; an empty member takes its default.
    struct Environment
    {
        /// A new pipeline per attempt. Default: the removal pipeline of the engine.
        std::function<std::shared_ptr<RemovalPipeline>()> makePipeline;
        /// The knowledge base's before-removal and after-removal script sets of a domain.
        /// Default: the shared knowledge base.
        std::function<QList<KnowledgeRecordRemovalScriptsPtr>(const DomainIdentifierPtr &, bool forLeftover)> preremovalScripts;
        std::function<QList<KnowledgeRecordRemovalScriptsPtr>(const DomainIdentifierPtr &, bool forLeftover)> postremovalScripts;
        /// The setting "KEY_removeFilesPermanently". Default: `ShellDefaults`.
        std::function<bool()> removeFilesPermanently;
        /// Told the paths of the applications removed. Default: the extensions' cover and the
        /// updates manager.
        std::function<void(const QSet<QString> &)> onRemovedPaths;
    };

    [[nodiscard]] static std::shared_ptr<RemoverDisplayInfo> make(Environment environment = {});
    RemoverDisplayInfo(Private, Environment environment);

    /// The defaults of every new model (start-up wiring, tests); members left empty keep theirs.
    static void setDefaultEnvironment(Environment environment);

    // OperationsDisplayInfo.
    void setListener(const std::shared_ptr<OperationsDisplayInfoListener> &listener) override { m_pListener = listener; }
    void iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &)> &block) override;
    void checkPossibilityToRunWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener) override;
    [[nodiscard]] bool isPossibleToRun() const override;
    void run(const std::shared_ptr<AlertSheetHost> &window, bool forcePermanent) override;
    void stopOperations() override;
    [[nodiscard]] bool canStopOperations() const override { return m_remover && m_remover->canStop(); }
    [[nodiscard]] bool isProcessing() const override { return m_remover != nullptr; }
    [[nodiscard]] bool isAlreadyUseRemove() const override { return m_bIsAlreadyUseRemove; }
    void setIsAlreadyUseRemove(bool used) override { m_bIsAlreadyUseRemove = used; }
    [[nodiscard]] double currentProgress() override;
    [[nodiscard]] std::int64_t countPerformedOperations() override;
    [[nodiscard]] std::int64_t countOfItemsForPerformOperations() const override { return m_countOfItemsForRemove; }
    [[nodiscard]] quint64 calculateTotalSize() override;
    [[nodiscard]] std::int64_t calculateTotalUniqueItemsCount() override;
    [[nodiscard]] quint64 getTotalRemovedSize() const override { return m_nTotalRemovedSize; }
    [[nodiscard]] bool isAllOperationsPermormedSuccessfuly() const override;
    [[nodiscard]] bool wasStoppedLastTry() const override;
    [[nodiscard]] QStringList startupItemsLeftSwitchedOff() const override { return m_leftSwitchedOff; }
    [[nodiscard]] bool isErrorHintShouldBeShownWithDelay() const override { return m_hasDockIcons; }
    void checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion) override;
    [[nodiscard]] std::optional<QString> context() const override { return m_context; }
    void setContext(const std::optional<QString> &context) override { m_context = context; }

    /// Adds the row unless it is null, already present or empty.
    void addReviewDisplayItem(const std::shared_ptr<ReviewDisplayItem> &item) override;
    /// Null is ignored. A protected folder (see ProtectedFolders) is never a candidate.
    void addEmptyFolderPathForRemove(const std::optional<QString> &path);

    [[nodiscard]] quint64 calculateTotalSizeThatNeedToRemove();
    [[nodiscard]] quint64 getRemovedSizeLastTry() const { return m_nLastTryRemovedSize; }
    [[nodiscard]] std::int64_t getCountOfErrorsLastTry() const { return m_nLastTryCountOfErrors; }
    [[nodiscard]] bool isLastTimeRemovedToTrash() const { return m_isLastTimeRemovedToTrash; }
    [[nodiscard]] bool sudoersFileHasIssue() const { return m_sudoersFileHasIssue; }
    [[nodiscard]] const QSet<QString> &removeFromVolumes() const { return m_removeFromVolumes; }
    [[nodiscard]] const QList<ReviewDisplayItemPtr> &items() const { return m_items; }
    [[nodiscard]] const QList<ReviewDisplayItemPtr> &itemsThatCanBeCombined() const { return m_itemsThatCanBeCombined; }
    [[nodiscard]] const QSet<QString> &emptyFolderPaths() const { return m_emptyFolderPaths; }
    /// Unique domain identifier → versions found among the paths of the last attempt.
    [[nodiscard]] const QHash<QString, QSet<QString>> &affectedApps() const { return m_affectedApps; }
    [[nodiscard]] const std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker> &removePossibilityChecker() const
    {
        return m_removePossibilityChecker;
    }

    // UnifiedRemoverProgressListener.
    void ondidRemoveItems(const QList<UnifiedRemoveItemPtr> &items) override;

    // Steps of an attempt (public for the tests of each step).
    void prepareRemoveList(QList<UnifiedRemoveItemPtr> &removeList, QList<UnifiedRemoveDocIconItemPtr> &dockIcons);
    void preparePreremoveScript(CompoundBashScript &before, CompoundBashScript &after);
    void onUnifiedRemoverDidFinish();
    [[nodiscard]] qint64 calculateTotalCountForItems(const QList<ReviewDisplayItemPtr> &items, bool includedAlreadyDeleted);
    [[nodiscard]] qint64 calculateTotalSizeIncludedAlreadyDeleted(bool included);

    /// The version under which a bundle without a version is noted.
    static inline const QString UnknownVersion = QStringLiteral("UnknownVersion");

private:
    void notifyListener();
    /// Forgets every pair (a new attempt pairs its rows anew).
    void clearPairs(qsizetype expected);
    void rememberPair(const ReviewDisplayItemPtr &displayItem, const UnifiedRemoveItemPtr &removeItem);
    /// The rows that stand for the remove item, in the order they were paired.
    [[nodiscard]] QList<ReviewDisplayItemPtr> displayItemsFor(const UnifiedRemoveItemPtr &removeItem) const;
    void accumulateAppRemoveInfoForItem(const ReviewDisplayItemPtr &item);
    void preparePreremoveScript(CompoundBashScript &before, CompoundBashScript &after, const DomainIdentifierPtr &domain,
                                const std::optional<QSet<QString>> &versions, bool leftover);
    void processRemovedItems(const QList<UnifiedRemoveItemPtr> &items);
    void processRemoveFinished();
    /// Takes the row by value: splitting changes the list it may come from.
    bool splitIfNeededDisplayItem(ReviewDisplayItemPtr item, qsizetype index);
    void combineSplittedItems();

    Environment m_env;
    std::weak_ptr<OperationsDisplayInfoListener> m_pListener;
    quint64 m_nTotalSize = 0;
    quint64 m_nTotalRemovedSize = 0;
    quint64 m_nLastTryRemovedSize = 0;
    QList<ReviewDisplayItemPtr> m_nLastTryRemovedItems;
    std::int64_t m_nLastTryCountOfErrors = 0;
    bool m_bLastTryRemoveStoped = false;
    /// What the last run switched off and could not switch on again after its stop.
    QStringList m_leftSwitchedOff;
    QList<ReviewDisplayItemPtr> m_items;
    QList<ReviewDisplayItemPtr> m_itemsThatCanBeCombined;
    QHash<QString, QSet<QString>> m_affectedApps;
    bool m_bIsAlreadyUseRemove = false;
    bool m_isLastTimeRemovedToTrash = false;
    bool m_sudoersFileHasIssue = false;
    bool m_hasDockIcons = false;
    QSet<QString> m_removeFromVolumes;
    std::optional<QString> m_context;
    QSet<QString> m_emptyFolderPaths;
    std::shared_ptr<RemovalPipeline> m_remover;
    std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker> m_removePossibilityChecker;
    /// Unified remove item (by identity) → the first row that stands for it; nearly every
    /// remove item has one row, so the table holds one pointer per item and the rare further
    /// rows, in the order they were paired, stand in a table of their own. The paired remove
    /// items are kept alive by the lists below (the run's own lists, shared), so an address in
    /// the tables always names the item it was paired as.
    QHash<const UnifiedRemoveItem *, ReviewDisplayItemPtr> m_removerItemsToDisplayItemsTable;
    QHash<const UnifiedRemoveItem *, QList<ReviewDisplayItemPtr>> m_moreDisplayItemsTable;
    QList<QList<UnifiedRemoveItemPtr>> m_pairedRemoveItems;
    QList<QList<UnifiedRemoveDocIconItemPtr>> m_pairedDockIcons;
    std::int64_t m_uniqueFilesCount = 0;
    bool m_isUniqueFilesCountFinal = false; // taken once every row was ready, no row added since
    /// What the removed rows' files add up to, kept as rows are marked removed (over all
    /// attempts only these sums are read, so no list of those rows is kept): each path's bytes
    /// once (`m_nTotalRemovedSize`), and the item count of every row ever marked removed, the
    /// last weight of a file winning (`countPerformedOperations`).
    struct RemovedPath
    {
        qint64 weight = 0;
        bool sizeCounted = false;
    };
    struct PerformedCount
    {
        QHash<QString, RemovedPath> paths;
        qint64 sum = 0;
        qint64 counters = 0; // Dock icons and rows without files
        /// The path's record after its weight is set.
        RemovedPath &addFile(const QString &path, qint64 deepCount);
        [[nodiscard]] qint64 total() const { return sum + counters; }
    };
    PerformedCount m_performedCount;
    /// The last total size counted and the tree it was counted over: the panel asks before the
    /// removal starts, and the removal asks again; the same files give it without a second count.
    RemoveDisplayInfoRemoveTree m_lastSizeTree;
    std::optional<qint64> m_lastSizeTotal;
    std::int64_t m_countOfItemsForRemove = 0;
};

} // namespace purgo
