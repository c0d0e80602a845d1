#pragma once

#include "engine/main-window-core/DragAndDropHost.h"
#include "engine/main-window-core/DragAndDropRemoveDialogInfo.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// What the manager asks of the applications list: which applications it holds, whether it is
/// scanning, and its pending add-applications operation, which scans dropped applications the
/// list does not know yet. `fromSharedManager` answers from the shared list manager.
class DragAndDropAppsList
{
public:
    virtual ~DragAndDropAppsList() = default;
    [[nodiscard]] virtual AppsContainerPtr findAppByTaskID(const AddAppTaskID &taskID) const = 0;
    [[nodiscard]] virtual AppsContainerPtr findAppItemByAppPath(const QString &path) const = 0;
    [[nodiscard]] virtual AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const = 0;
    [[nodiscard]] virtual bool isScanning() const = 0;
    /// Queues a task on the pending operation (made when none is pending); `completion` runs on
    /// the main thread once the operation found (or gave up on) the application.
    virtual void addTask(const AddAppTaskID &taskID, std::function<void(bool found)> completion) = 0;
    /// Runs the pending operation now or when the list next can; then `completion`.
    virtual void performAddAppsOperation(std::function<void()> completion) = 0;

    [[nodiscard]] static std::shared_ptr<DragAndDropAppsList> fromSharedManager();
};

class DragAndDropManager;

/// One batch of requests that arrived close together: every distinct request, what the panel
/// will show, and whether requests came after its add operation started (then the whole batch
/// runs again). Main thread.
class DragAndDropSessionState final : public std::enable_shared_from_this<DragAndDropSessionState>
{
public:
    DragAndDropSessionState(std::weak_ptr<DragAndDropManager> delegate, std::shared_ptr<DragAndDropAppsList> appsList);

    [[nodiscard]] const QList<AppRemoveRequest> &selectedRequests() const { return m_selectedRequests; }
    [[nodiscard]] const DragAndDropRemoveDialogInfoPtr &removeDialogInfo() const { return m_removeDialogInfo; }
    [[nodiscard]] bool addOperationUsed() const { return m_addOperationUsed; }
    [[nodiscard]] bool shouldReAdd() const { return m_shouldReAdd; }

    /// Gathers requests; the first call queues them on the list's add operation, asks the
    /// common-files question when needed and runs it; later calls only record new requests.
    void processRequests(const QList<AppRemoveRequest> &requests);

private:
    void finish();

    std::weak_ptr<DragAndDropManager> m_delegate;
    std::shared_ptr<DragAndDropAppsList> m_appsList;
    QList<AppRemoveRequest> m_selectedRequests;
    DragAndDropRemoveDialogInfoPtr m_removeDialogInfo;
    bool m_addOperationUsed = false;
    bool m_shouldReAdd = false;
};
using DragAndDropSessionStatePtr = std::shared_ptr<DragAndDropSessionState>;

/// Removal requests from outside the list (drops, opened documents, Services, the open panel, the
/// list's reset command): batches them, makes sure the list knows each application, and opens or
/// extends the review panel of dropped applications. Applications of the system and this program
/// itself are refused with the cannot-delete notification.
///
///     auto manager = DragAndDropManager::make();
///     manager->setHostProvider([] { return applicationsScreen(); });
///     manager->uninstallPaths({QStringLiteral("/Applications/Notes.app")});
///
/// Requests are accepted only while `enable` and `disable` calls balance. Main thread.
class DragAndDropManager final : public std::enable_shared_from_this<DragAndDropManager>
{
    struct Private
    {
    };

public:
    /// Asks whether to go on although common files are involved; answers once.
    using CommonFilesQuestion = std::function<void(std::function<void(bool confirmed)> completion)>;

    DragAndDropManager(Private, std::shared_ptr<DragAndDropAppsList> appsList);
    /// `appsList` null: the shared list manager.
    [[nodiscard]] static std::shared_ptr<DragAndDropManager> make(std::shared_ptr<DragAndDropAppsList> appsList = {});

    /// The process-wide manager the start-up wiring made; null before.
    [[nodiscard]] static std::shared_ptr<DragAndDropManager> shared();
    static void setShared(std::shared_ptr<DragAndDropManager> manager);

    /// The applications screen of the main window, or null [none].
    void setHostProvider(std::function<DragAndDropHost *()> provider) { m_hostProvider = std::move(provider); }
    /// Whether the program has set it.
    [[nodiscard]] bool hasHostProvider() const { return bool(m_hostProvider); }
    /// The common-files question of a batch [go on without asking].
    void setCommonFilesQuestion(CommonFilesQuestion question) { m_commonFilesQuestion = std::move(question); }
    [[nodiscard]] const CommonFilesQuestion &commonFilesQuestion() const { return m_commonFilesQuestion; }

    // Entry points.
    void uninstallPaths(const QStringList &paths);
    void resetPaths(const QStringList &paths, bool withoutCommonFiles);
    void uninstallDomainIdentifier(const QString &uniqueIdentifier, const std::optional<QUrl> &url);
    void resetDomainIdentifiers(const QList<DomainIdentifierPtr> &identifiers, bool withoutCommonFiles);

    void disable() { --m_enabledStackCall; }
    void enable() { ++m_enabledStackCall; }
    [[nodiscard]] bool isEnabled() const { return m_enabledStackCall == 0; }
    [[nodiscard]] int enabledStackCall() const { return m_enabledStackCall; }
    void onRemoveDialogClosed() { m_requestsInRemoveDialog.clear(); }

    [[nodiscard]] const DragAndDropSessionStatePtr &sessionState() const { return m_sessionState; }
    [[nodiscard]] const QList<AppRemoveRequest> &requestsInRemoveDialog() const { return m_requestsInRemoveDialog; }

    /// A batch finished; the current one presents its info or runs again.
    void sessionDidFinish(const DragAndDropSessionStatePtr &session);

private:
    void handleRequests(const QList<AppRemoveRequest> &requests);
    void mergeRequestsIntoOpenRemoveDialog(DragAndDropRemoveDialog &dialog, const QList<AppRemoveRequest> &requests);
    void presentRemoveDialog(const DragAndDropRemoveDialogInfoPtr &info, bool animated);
    /// Posts the cannot-delete notification for what the info refused; true when it did.
    bool notifyRefused(const DragAndDropRemoveDialogInfo &info) const;
    void startFreshSession();

    std::shared_ptr<DragAndDropAppsList> m_appsList;
    DragAndDropSessionStatePtr m_sessionState;
    int m_enabledStackCall = 0;
    QList<AppRemoveRequest> m_requestsInRemoveDialog;
    std::function<DragAndDropHost *()> m_hostProvider;
    CommonFilesQuestion m_commonFilesQuestion;
};

} // namespace purgo
