/*
 * Forwards requests to callbacks installed from outside, so the review code can ask for window,
 * settings and drag-and-drop actions without depending on whoever performs them. Calls without a
 * result share one helper that invokes the callback or reports it as unset, while the one
 * returning a bool makes that choice itself. The callbacks live in one process-wide instance, and
 * a request made before its callback is installed is dropped, not kept for later.
 */
#include "screens/details-review/ReviewPanelServices.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcReviewPanelServices, "purgo.details.review")

/// Logs that `member` is not set, once per member and process.
void logUnset(const char *member)
{
    // Shared by all callers without a lock, which relies on calls staying on the GUI thread.
    static QSet<QByteArray> logged;
    if (!logged.contains(member)) {
        logged.insert(member);
        qCInfo(lcReviewPanelServices) << "review panel service not set:" << member;
    }
}

template<typename Fn, typename... Args>
void callOrLog(const Fn &fn, const char *member, Args &&...args)
{
    if (fn)
        fn(std::forward<Args>(args)...);
    else
        logUnset(member);
}

} // namespace

ReviewPanelServices &ReviewPanelServices::shared()
{
    static ReviewPanelServices instance;
    return instance;
}

void ReviewPanelServices::disableDragAndDrop() const
{
    callOrLog(m_disableDragAndDrop, "disableDragAndDrop");
}

void ReviewPanelServices::enableDragAndDrop() const
{
    callOrLog(m_enableDragAndDrop, "enableDragAndDrop");
}

void ReviewPanelServices::onRemoveDialogClosed() const
{
    callOrLog(m_onRemoveDialogClosed, "onRemoveDialogClosed");
}

void ReviewPanelServices::tryToShowRecommendationWithListener(QObject *bottomBar) const
{
    callOrLog(m_tryToShowRecommendation, "tryToShowRecommendationWithListener", bottomBar);
}

bool ReviewPanelServices::isMainWindowOpened() const
{
    // Not passed through callOrLog, which has no way to return the answer.
    if (m_isMainWindowOpened)
        return m_isMainWindowOpened();
    logUnset("isMainWindowOpened");
    return false;
}

void ReviewPanelServices::makeMainWindowActive() const
{
    callOrLog(m_makeMainWindowActive, "makeMainWindowActive");
}

void ReviewPanelServices::createWindowController() const
{
    callOrLog(m_createWindowController, "createWindowController");
}

void ReviewPanelServices::closeFastRemoveCtrl() const
{
    callOrLog(m_closeFastRemoveCtrl, "closeFastRemoveCtrl");
}

void ReviewPanelServices::revealSettingsPane(const QString &paneId, const QString &anchor) const
{
    callOrLog(m_revealSettingsPane, "revealSettingsPane", paneId, anchor);
}

} // namespace purgo
