#pragma once

#include "engine/shell-core/SimpleRemainsInfo.h"
#include "platform/Dispatch.h"
#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-review/RemoveFromNotification.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// The review panel's grouping and purpose line for applications removed by path before any
/// scan: the found files grouped by kind, and "<b>Name</b> Uninstalling" (one application) or
/// "<b>n Applications</b> Uninstalling" (several) until the removal finished.
class RemoveUnscannedAppDnDInfoData final : public SelectedFilesGroups, public PurposeViewDataBuilder
{
public:
    explicit RemoveUnscannedAppDnDInfoData(QStringList paths);

    [[nodiscard]] const QStringList &paths() const { return m_paths; }
    [[nodiscard]] bool isSuccessfullyRemoved() const { return m_grouping->isSuccessfullyRemoved(); }
    void setIsSuccessfullyRemoved(bool removed) { m_grouping->setIsSuccessfullyRemoved(removed); }
    [[nodiscard]] bool isFullyRemovedAtStart() const { return m_grouping->isFullyRemovedAtStart(); }
    [[nodiscard]] std::shared_ptr<RemoveFromNotificationItemsCollector> itemsCollector() const { return m_grouping->itemsCollector(); }

    /// A new empty collector; size, count and the two outcome flags back to their start.
    void reset();

    void addItemsFrom(const OperationsDisplayInfoPtr &info) override;
    void addTo(ReviewDisplayItemsContainer &container) override;
    [[nodiscard]] CustomPurposeViewData buildPurposeViewData() override;
    void validateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info, std::function<void(bool)> completion);

private:
    const QStringList m_paths;
    // The grouping by kind of the companions' offers, which this panel shares.
    std::shared_ptr<RemoveFromNotificationInfoData> m_grouping;
};

/// The review panel's data source for application bundles dropped (or opened) before any scan:
/// each bundle and its service files, found by the quick search and the knowledge base's rules,
/// become removal rows; a file found for two applications is listed once.
///
///     auto manager = SelectedFilesNotScannedAppDataManager::make(paths);
///     panel->setDataManager(manager);
class SelectedFilesNotScannedAppDataManager final : public SelectedFilesDataManager,
                                                    public std::enable_shared_from_this<SelectedFilesNotScannedAppDataManager>
{
    struct Private
    {
    };

public:
    /// `initWithPaths:`.
    [[nodiscard]] static std::shared_ptr<SelectedFilesNotScannedAppDataManager> make(QStringList paths);
    SelectedFilesNotScannedAppDataManager(Private, QStringList paths);

    [[nodiscard]] SelectedFilesSource source() const override { return m_source; }
    void setSource(SelectedFilesSource source) { m_source = source; }
    [[nodiscard]] SelectedFilesAction action() const override { return m_action; }
    void setAction(SelectedFilesAction action) { m_action = action; }
    [[nodiscard]] bool isRemovingByDragAndDrop() const override { return true; }

    /// Tells `isProcessing` at once, searches the paths (last to first) in one task of the
    /// manager's queue, then hands `completion` the operation on the main queue.
    void buildOperationsDisplayInfoWithCompletion(const std::function<void(const OperationsDisplayInfoPtr &)> &completion,
                                                  const std::function<void()> &isProcessing) override;
    [[nodiscard]] SelectedFilesGroupsPtr provideMainGroupsPresentation() override { return m_removeFromNotificationInfo; }
    /// "Review and confirm removal of remaining files".
    [[nodiscard]] QString dialogTitleAtStart() const override;
    /// Notes whether every file was already gone, then calls `completion`.
    void ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info, std::function<void()> completion) override;
    /// After the applications list's running scan, their items drop the files the removal took.
    void didSuccessfullyRemoved() override;

    [[nodiscard]] const std::shared_ptr<RemoveUnscannedAppDnDInfoData> &removeFromNotificationInfo() const
    {
        return m_removeFromNotificationInfo;
    }

    /// How a found file is measured (tests); by default the shared size calculation.
    void setSizeStarter(SimpleRemainsInfo::SizeStarter starter) { m_sizeStarter = std::move(starter); }

private:
    void searchStep();

    SelectedFilesSource m_source = SelectedFilesSource::mainWindow;
    SelectedFilesAction m_action = SelectedFilesAction::remove;
    const QStringList m_paths;
    const std::shared_ptr<RemoveUnscannedAppDnDInfoData> m_removeFromNotificationInfo;
    std::function<void(const OperationsDisplayInfoPtr &)> m_completion;
    std::function<void()> m_isProcessing;
    QStringList m_pathsToProcessing;
    SimpleRemainsInfo::SizeStarter m_sizeStarter;
    platform::SerialQueue m_queue;
};

} // namespace purgo
