/*
 * Turns removal and reset requests into one review panel by way of batches. An entry point makes
 * requests and passes them to `handleRequests`, which either merges them into an open panel or
 * gives them to the current session. The session queues them on the list's add operation, the
 * answers fill its info, and `finish` hands the session back to the manager, which opens the panel
 * or runs the batch again. The manager owns the session and the session holds the manager weakly,
 * so a batch that ends after the manager is gone opens nothing.
 */
#include "engine/main-window-core/DragAndDropManager.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AppsSearch.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcDragAndDrop, "purgo.main-window.dnd")

std::shared_ptr<DragAndDropManager> &sharedManager()
{
    static std::shared_ptr<DragAndDropManager> manager;
    return manager;
}

/// The list manager that is shared when asked, so that tests and the start-up may replace it.
class SharedManagerAppsList final : public DragAndDropAppsList
{
public:
    AppsContainerPtr findAppByTaskID(const AddAppTaskID &taskID) const override
    {
        return AppsListManager::sharedManager()->findAppByTaskID(taskID);
    }
    AppsContainerPtr findAppItemByAppPath(const QString &path) const override
    {
        return AppsListManager::sharedManager()->findAppItemByAppPath(path);
    }
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        return AppsListManager::sharedManager()->appByIdentifier(identifier);
    }
    bool isScanning() const override { return AppsListManager::sharedManager()->isScanning(); }
    void addTask(const AddAppTaskID &taskID, std::function<void(bool)> completion) override
    {
        AppsListManager::sharedManager()->getAddAppsOpertion()->addTaskWithID(taskID, false, false, false,
                                                                              std::move(completion));
    }
    void performAddAppsOperation(std::function<void()> completion) override
    {
        AppsListManager::sharedManager()->performAddAppsOperationWithCompletion(
            [completion = std::move(completion)](bool) {
                if (completion)
                    completion();
            });
    }
};

QList<AppRemoveRequest> urlRequests(const QStringList &paths, AppRemoveRequestType type)
{
    QList<AppRemoveRequest> requests;
    requests.reserve(paths.size());
    for (const QString &path : paths)
        requests.append(AppRemoveRequest(QUrl::fromLocalFile(path), type));
    return requests;
}

} // namespace

std::shared_ptr<DragAndDropAppsList> DragAndDropAppsList::fromSharedManager()
{
    return std::make_shared<SharedManagerAppsList>();
}

// MARK: - Session

DragAndDropSessionState::DragAndDropSessionState(std::weak_ptr<DragAndDropManager> delegate,
                                                 std::shared_ptr<DragAndDropAppsList> appsList)
    : m_delegate(std::move(delegate))
    , m_appsList(std::move(appsList))
    , m_removeDialogInfo(std::make_shared<DragAndDropRemoveDialogInfo>(m_appsList))
{
}

void DragAndDropSessionState::processRequests(const QList<AppRemoveRequest> &requests)
{
    bool somethingNew = false;
    // Equal requests are kept once, in order of arrival. If the first call brought A and B, a
    // later call with B changes nothing, while one with B and C leaves A, B, C and sets
    // `m_shouldReAdd`, so that the whole batch runs again when this run ends.
    for (const AppRemoveRequest &request : requests) {
        if (!m_selectedRequests.contains(request)) {
            m_selectedRequests.append(request);
            somethingNew = true;
        }
    }
    if (m_addOperationUsed) {
        if (somethingNew)
            m_shouldReAdd = true;
        return;
    }
    // Stays set for the life of the session, so a session starts one operation at most and the
    // next batch needs a new session. It is set before any call to the list, so that requests
    // arriving from within such a call are only recorded.
    m_addOperationUsed = true;

    bool commonFilesInvolved = false;
    const std::weak_ptr<DragAndDropSessionState> weak = weak_from_this();
    for (const AppRemoveRequest &request : requests) {
        const std::optional<QString> path =
            request.url() ? std::optional<QString>(request.url()->toLocalFile()) : std::nullopt;
        const AddAppTaskID taskID(path, request.domainIdentifier());
        if (const AppsContainerPtr app = m_appsList->findAppByTaskID(taskID)) {
            const auto container = app->dependenciesContainer();
            const auto list = container ? container->dependenciesList() : nullptr;
            if (list && list->hasSharedItemsExcludingSelected(true))
                commonFilesInvolved = true;
        }
        // The batch's info is held strongly: an abandoned batch still takes its late answers.
        m_appsList->addTask(taskID, [info = m_removeDialogInfo, request](bool) { info->addRequest(request); });
    }

    const auto performAndFinish = [weak, appsList = m_appsList] {
        appsList->performAddAppsOperation([weak] {
            if (const auto session = weak.lock())
                session->finish();
        });
    };
    const auto manager = m_delegate.lock();
    // The tasks are queued by now, but the operation waits for the answer. A refusal skips it and
    // finishes the batch; its info gets entries only from task answers, so with none in it no
    // panel opens. Without a question set, or with the manager gone, the operation runs at once.
    if (commonFilesInvolved && manager && manager->commonFilesQuestion()) {
        manager->commonFilesQuestion()([weak, performAndFinish](bool confirmed) {
            if (confirmed) {
                performAndFinish();
            } else if (const auto session = weak.lock()) {
                session->finish();
            }
        });
        return;
    }
    performAndFinish();
}

void DragAndDropSessionState::finish()
{
    if (const auto manager = m_delegate.lock())
        manager->sessionDidFinish(shared_from_this());
}

// MARK: - Manager

DragAndDropManager::DragAndDropManager(Private, std::shared_ptr<DragAndDropAppsList> appsList)
    : m_appsList(appsList ? std::move(appsList) : DragAndDropAppsList::fromSharedManager())
{
}

std::shared_ptr<DragAndDropManager> DragAndDropManager::make(std::shared_ptr<DragAndDropAppsList> appsList)
{
    auto manager = std::make_shared<DragAndDropManager>(Private{}, std::move(appsList));
    // The session needs `weak_from_this`, which is empty until a shared_ptr owns the manager, so
    // the first session is made here and not in the constructor.
    manager->startFreshSession();
    return manager;
}

std::shared_ptr<DragAndDropManager> DragAndDropManager::shared()
{
    return sharedManager();
}

void DragAndDropManager::setShared(std::shared_ptr<DragAndDropManager> manager)
{
    sharedManager() = std::move(manager);
}

void DragAndDropManager::startFreshSession()
{
    m_sessionState = std::make_shared<DragAndDropSessionState>(weak_from_this(), m_appsList);
}

void DragAndDropManager::uninstallPaths(const QStringList &paths)
{
    // All paths are checked before any is handled: with one of three paths in the backup
    // directory, that path is reported and the other two are left alone as well.
    for (const QString &path : paths) {
        if (PathsGenerator::isBackupDirectoryOrInBackupDirectory(path)) {
            AppNotification::createCantDeleteApplicationNotificationWithPath(path, true);
            return;
        }
    }
    m_sessionState->removeDialogInfo()->setWithoutCommonFiles(false);
    handleRequests(urlRequests(paths, AppRemoveRequestType::uninstall));
}

void DragAndDropManager::resetPaths(const QStringList &paths, bool withoutCommonFiles)
{
    m_sessionState->removeDialogInfo()->setWithoutCommonFiles(withoutCommonFiles);
    handleRequests(urlRequests(paths, AppRemoveRequestType::reset));
}

void DragAndDropManager::uninstallDomainIdentifier(const QString &uniqueIdentifier, const std::optional<QUrl> &url)
{
    m_sessionState->removeDialogInfo()->setWithoutCommonFiles(false);
    const DomainIdentifierPtr identifier =
        DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(uniqueIdentifier);
    if (!identifier)
        return;
    AppRemoveRequest request(identifier, AppRemoveRequestType::uninstall);
    if (url)
        request.setUrl(url);
    handleRequests({request});
}

void DragAndDropManager::resetDomainIdentifiers(const QList<DomainIdentifierPtr> &identifiers, bool withoutCommonFiles)
{
    m_sessionState->removeDialogInfo()->setWithoutCommonFiles(withoutCommonFiles);
    QList<AppRemoveRequest> requests;
    for (const DomainIdentifierPtr &identifier : identifiers) {
        if (identifier)
            requests.append(AppRemoveRequest(identifier, AppRemoveRequestType::reset));
    }
    handleRequests(requests);
}

void DragAndDropManager::handleRequests(const QList<AppRemoveRequest> &requests)
{
    // Requests made while the count is not 0 are dropped, not kept for later: one `disable` gives
    // -1, and the matching `enable` brings it back to 0.
    if (!isEnabled())
        return;
    DragAndDropHost *host = m_hostProvider ? m_hostProvider() : nullptr;
    if (DragAndDropRemoveDialog *dialog = host ? host->openRemoveDialog() : nullptr) {
        mergeRequestsIntoOpenRemoveDialog(*dialog, requests);
        return;
    }
    m_sessionState->processRequests(requests);
}

void DragAndDropManager::mergeRequestsIntoOpenRemoveDialog(DragAndDropRemoveDialog &dialog,
                                                           const QList<AppRemoveRequest> &requests)
{
    if (!dialog.hasPresenterController())
        return;
    const std::weak_ptr<DragAndDropManager> weak = weak_from_this();
    // `dialog` is captured by reference because this lambda is called only before the method
    // returns. The completion may outlive the panel, so it holds just a weak manager and a copy of
    // the requests. Going back through `handleRequests` checks the switch and the host again.
    const auto closeAndHandle = [&dialog, weak](const QList<AppRemoveRequest> &again) {
        if (!dialog.isPossibleToClose())
            return;
        dialog.hideAnimationWithCompletion([weak, again](bool) {
            if (const auto manager = weak.lock())
                manager->handleRequests(again);
        });
    };
    if (!dialog.isRemovingByDragAndDrop()) {
        closeAndHandle(requests);
        return;
    }

    // The open panel's requests go in first and the marks for new entries are then cleared, so
    // what is marked afterwards is new to the panel. With A shown, dropping A and B marks B alone;
    // dropping A alone marks nothing, as `addRequest` skips a duplicate.
    const auto info = std::make_shared<DragAndDropRemoveDialogInfo>(m_appsList);
    for (const AppRemoveRequest &request : std::as_const(m_requestsInRemoveDialog))
        info->addRequest(request);
    info->resetNewApps();
    for (const AppRemoveRequest &request : requests)
        info->addRequest(request);

    // A path the list doesn't know needs an add operation, so in that case the panel closes and
    // old and new requests run together as one batch. Otherwise the panel is replaced directly,
    // without animation.
    if (!info->hasPathWithoutAppItem()) {
        if (info->hasNewApp())
            presentRemoveDialog(info, false);
        else
            notifyRefused(*info);
        return;
    }
    closeAndHandle(info->requests());
}

void DragAndDropManager::sessionDidFinish(const DragAndDropSessionStatePtr &session)
{
    // A session that is no longer the current one is ignored, so a late finish can't open its
    // panel or discard the running batch.
    if (!session || session != m_sessionState)
        return;
    if (session->shouldReAdd()) {
        const std::weak_ptr<DragAndDropManager> weak = weak_from_this();
        platform::DispatchQueue::main().async([weak, requests = session->selectedRequests()] {
            const auto manager = weak.lock();
            if (!manager)
                return;
            manager->startFreshSession();
            manager->handleRequests(requests);
        });
        return;
    }
    const DragAndDropRemoveDialogInfoPtr info = session->removeDialogInfo();
    // The info is taken out first and the next batch gets its own session before the panel opens,
    // so requests made while it is being shown aren't added to the finished batch.
    startFreshSession();
    presentRemoveDialog(info, true);
}

void DragAndDropManager::presentRemoveDialog(const DragAndDropRemoveDialogInfoPtr &info, bool animated)
{
    if (!info->hasNewApp()) {
        notifyRefused(*info);
        return;
    }
    DragAndDropHost *host = m_hostProvider ? m_hostProvider() : nullptr;
    if (!host)
        return;
    const std::weak_ptr<DragAndDropManager> weak = weak_from_this();
    // The kept requests leave out refused and unknown ones. They replace the earlier record only
    // when the host reports the panel as shown; otherwise the record stays as it was.
    host->showSelectedFilesVCWithDragAndDropInfo(info, animated,
                                                 [weak, kept = info->requestsWithAppItem()](bool shown) {
                                                     const auto manager = weak.lock();
                                                     if (manager && shown)
                                                         manager->m_requestsInRemoveDialog = kept;
                                                 });
}

bool DragAndDropManager::notifyRefused(const DragAndDropRemoveDialogInfo &info) const
{
    // One notification stands for the whole info: the first system path if there is one, else the
    // first own path. A request refused by its identifier alone leaves no path, so it posts
    // nothing.
    const QString path = !info.systemPaths().isEmpty() ? info.systemPaths().constFirst()
                         : !info.ownPaths().isEmpty()  ? info.ownPaths().constFirst()
                                                       : QString();
    if (path.isEmpty())
        return false;
    qCInfo(lcDragAndDrop) << "Refused to remove" << path;
    AppNotification::createCantDeleteApplicationNotificationWithPath(path, true);
    return true;
}

} // namespace purgo
