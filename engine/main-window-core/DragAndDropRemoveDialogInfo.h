#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/ReviewRequest.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace purgo {

class DragAndDropAppsList;

/// One application a drop asked for: its list item, or, while the list is still scanning, the
/// path of its bundle (`searchAppPath`). Exactly one of the two is set.
struct DnDRequestInfo
{
    AppsContainerPtr app;
    AppRemoveRequestType type = AppRemoveRequestType::uninstall;
    std::optional<QString> searchAppPath;
};

/// What the review panel of dropped applications shows: the distinct requests in arrival order,
/// an entry per request whose application is known, and the system applications refused.
///
///     DragAndDropRemoveDialogInfo info(appsList);
///     info.addRequest(request);
///     if (info.hasNewApp()) show(info.buildReviewRequestWithOnlyNewApps(false), info.appPathsToFastRemove());
///
/// Main thread.
class DragAndDropRemoveDialogInfo final
{
public:
    explicit DragAndDropRemoveDialogInfo(std::shared_ptr<DragAndDropAppsList> appsList);

    [[nodiscard]] const QList<AppRemoveRequest> &requests() const { return m_requests; }
    [[nodiscard]] const QList<DnDRequestInfo> &apps() const { return m_apps; }
    [[nodiscard]] const QList<DnDRequestInfo> &newApps() const { return m_newApps; }
    [[nodiscard]] const QList<AppRemoveRequest> &requestsWithAppItem() const { return m_requestsWithAppItem; }
    [[nodiscard]] bool withoutCommonFiles() const { return m_withoutCommonFiles; }
    void setWithoutCommonFiles(bool without) { m_withoutCommonFiles = without; }
    [[nodiscard]] bool hasNewApp() const { return m_hasNewApp; }
    [[nodiscard]] bool hasPathWithoutAppItem() const { return m_hasPathWithoutAppItem; }
    [[nodiscard]] const QStringList &systemPaths() const { return m_systemPaths; }
    /// Requests refused because they name this program (its bundle, or a folder around it).
    [[nodiscard]] const QStringList &ownPaths() const { return m_ownPaths; }

    /// Adds a request once (equal requests count once); see the class comment.
    void addRequest(const AppRemoveRequest &request);
    /// Only what is added afterwards counts as new.
    void resetNewApps();

    /// The `searchAppPath` of every entry that has one, in order.
    [[nodiscard]] QStringList appPathsToFastRemove() const;
    /// The removal of `newApps` (true) or `apps` (false); none when an entry has only a search
    /// path or no entry has an item.
    [[nodiscard]] ReviewRequestPtr buildReviewRequestWithOnlyNewApps(bool onlyNewApps) const;

private:
    void appendEntry(const AppRemoveRequest &request, DnDRequestInfo entry);

    std::shared_ptr<DragAndDropAppsList> m_appsList;
    QList<AppRemoveRequest> m_requests;
    QList<DnDRequestInfo> m_apps;
    QList<DnDRequestInfo> m_newApps;
    QList<AppRemoveRequest> m_requestsWithAppItem;
    QStringList m_systemPaths;
    QStringList m_ownPaths;
    bool m_withoutCommonFiles = false;
    bool m_hasNewApp = false;
    bool m_hasPathWithoutAppItem = false;
};
using DragAndDropRemoveDialogInfoPtr = std::shared_ptr<DragAndDropRemoveDialogInfo>;

} // namespace purgo
