/*
 * Supplies the review with what it shows and runs: the operation model, the grouping of rows and
 * the opening title. Both classes settle in the constructor whether they remove or update, and
 * treat a null request as a removal. A removal gets a fresh RemoverDisplayInfo, filled by the
 * trash manager or by the offer's collector; an update gets a job from ReviewServices. The
 * finished operation goes to the completion callback before the build method returns.
 */
#include "engine/removal-review/ReviewDataSources.h"

#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-review/SelectedFilesGroups.h"
#include "engine/removal-review/TrashManager.h"

namespace purgo {

// The class declares m_action before m_request, so the kind is read before std::move empties the
// parameter. With the members the other way round, every request would read as a removal.
SelectedFilesInAppReviewDataManager::SelectedFilesInAppReviewDataManager(ReviewRequestPtr request)
    : m_action(request && request->kind() == ReviewRequestKind::update ? SelectedFilesAction::update : SelectedFilesAction::remove),
      m_request(std::move(request))
{
}

void SelectedFilesInAppReviewDataManager::buildOperationsDisplayInfoWithCompletion(
    const std::function<void(const OperationsDisplayInfoPtr &)> &completion, const std::function<void()> &)
{
    OperationsDisplayInfoPtr operation;
    if (!m_request || m_request->kind() == ReviewRequestKind::remove) {
        const auto info = RemoverDisplayInfo::make();
        TrashManager::sharedInstance()->fillRemoverDisplayInfo(*info, m_request.get());
        operation = info;
    } else {
        operation = ReviewServices::makeApplicationsUpdater(m_request->getAppUpdates());
    }
    // The operation is null when an update was asked for and no updater factory is installed, so
    // the callback has to accept null.
    if (completion)
        completion(operation);
}

SelectedFilesGroupsPtr SelectedFilesInAppReviewDataManager::provideMainGroupsPresentation()
{
    return std::make_shared<SelectedFilesGroupsByType>();
}

QString SelectedFilesInAppReviewDataManager::dialogTitleAtStart() const
{
    return m_action == SelectedFilesAction::remove ? SelectedFilesLocalizable::dialogTitleAtStart()
                                                   : SelectedFilesLocalizable::dialogTitleAtStartForUpdate();
}

// Here m_request is declared first and takes over the parameter, so the later initialisers must
// read the member and not the emptied argument.
SelectedFilesFromNotifDataManager::SelectedFilesFromNotifDataManager(std::shared_ptr<RemoveFromNotificationInfoData> request)
    : m_request(std::move(request)),
      m_source(m_request && m_request->isActionFromHelper() ? SelectedFilesSource::helper : SelectedFilesSource::notification),
      m_action(m_request && m_request->itemsCollector() && !m_request->itemsCollector()->itemsToUpdate().isEmpty()
                   ? SelectedFilesAction::update
                   : SelectedFilesAction::remove)
{
}

void SelectedFilesFromNotifDataManager::buildOperationsDisplayInfoWithCompletion(
    const std::function<void(const OperationsDisplayInfoPtr &)> &completion, const std::function<void()> &)
{
    const auto collector = m_request ? m_request->itemsCollector() : nullptr;
    OperationsDisplayInfoPtr operation;
    // Updates win over files: an offer with one update and ten files builds only the updater.
    // Without a collector the display info is passed on as made, with nothing filled in.
    if (!collector || collector->itemsToUpdate().isEmpty()) {
        const auto info = RemoverDisplayInfo::make();
        if (collector)
            collector->fillRemoveDisplayInfo(*info);
        operation = info;
    } else {
        operation = ReviewServices::makeApplicationsUpdater(collector->itemsToUpdate());
    }
    if (completion)
        completion(operation);
}

SelectedFilesGroupsPtr SelectedFilesFromNotifDataManager::provideMainGroupsPresentation()
{
    // For a removal the offer does its own grouping, so the request itself is returned and its
    // ownership shared.
    if (m_action == SelectedFilesAction::remove && m_request)
        return m_request;
    return std::make_shared<SelectedFilesGroupsByType>();
}

QString SelectedFilesFromNotifDataManager::dialogTitleAtStart() const
{
    return m_action == SelectedFilesAction::update ? SelectedFilesLocalizable::dialogTitleAtStartForUpdate()
                                                   : SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotification();
}

// Without a request neither the validation nor the completion runs, so a caller must not wait for
// the callback.
void SelectedFilesFromNotifDataManager::ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info,
                                                                               std::function<void()> completion)
{
    if (m_request)
        m_request->validateIsAlreadyFullyRemovedInfo(info, std::move(completion));
}

void SelectedFilesFromNotifDataManager::didSuccessfullyRemoved()
{
    if (m_request)
        m_request->setIsSuccessfullyRemoved(true);
}

} // namespace purgo
