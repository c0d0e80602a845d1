#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/ReviewRequest.h"

#include <memory>

namespace purgo {

/// The review's data source for a removal started in the main window: the request becomes a
/// removal display model through the selection manager, or an update job when it holds
/// updates.
class SelectedFilesInAppReviewDataManager final : public SelectedFilesDataManager
{
public:
    explicit SelectedFilesInAppReviewDataManager(ReviewRequestPtr request);

    [[nodiscard]] SelectedFilesSource source() const override { return SelectedFilesSource::mainWindow; }
    [[nodiscard]] SelectedFilesAction action() const override { return m_action; }
    [[nodiscard]] bool isRemovingByDragAndDrop() const override { return m_request && m_request->dragAndDrop; }
    void buildOperationsDisplayInfoWithCompletion(const std::function<void(const OperationsDisplayInfoPtr &)> &completion,
                                                  const std::function<void()> &isProcessing) override;
    [[nodiscard]] SelectedFilesGroupsPtr provideMainGroupsPresentation() override;
    [[nodiscard]] QString dialogTitleAtStart() const override;
    /// Does nothing and never calls `completion`.
    void ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &, std::function<void()>) override {}
    void didSuccessfullyRemoved() override {}

    [[nodiscard]] const ReviewRequestPtr &specificRemoveInfo() const { return m_request; }

private:
    const SelectedFilesAction m_action;
    const ReviewRequestPtr m_request;
};

/// The review's data source for an offer of the menu-bar helper or the Trash monitor. An offer
/// with updates is an update (its files are left out); otherwise a removal of its files that
/// the offer itself groups.
class SelectedFilesFromNotifDataManager final : public SelectedFilesDataManager
{
public:
    explicit SelectedFilesFromNotifDataManager(std::shared_ptr<RemoveFromNotificationInfoData> request);

    [[nodiscard]] SelectedFilesSource source() const override { return m_source; }
    [[nodiscard]] SelectedFilesAction action() const override { return m_action; }
    [[nodiscard]] bool isRemovingByDragAndDrop() const override { return false; }
    void buildOperationsDisplayInfoWithCompletion(const std::function<void(const OperationsDisplayInfoPtr &)> &completion,
                                                  const std::function<void()> &isProcessing) override;
    [[nodiscard]] SelectedFilesGroupsPtr provideMainGroupsPresentation() override;
    [[nodiscard]] QString dialogTitleAtStart() const override;
    void ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info, std::function<void()> completion) override;
    void didSuccessfullyRemoved() override;

private:
    const std::shared_ptr<RemoveFromNotificationInfoData> m_request;
    const SelectedFilesSource m_source;
    const SelectedFilesAction m_action;
};

} // namespace purgo
