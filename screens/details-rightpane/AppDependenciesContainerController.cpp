/*
 * Decides which single page fills the right-hand host view and swaps it in. The setters store a
 * flag and ask updateAsync for a pass, and requests made before that pass runs are merged into
 * one. The pass, updateStateForced, checks the flags in a fixed order of priority, makes state
 * pages when first needed, gives up those no longer wanted and reports the chosen page to the
 * delegate. The event filter keeps the page at the host's size between passes, and
 * dndDropViewFrame reads whichever page the last pass left in place.
 */
#include "screens/details-rightpane/AppDependenciesContainerController.h"

#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>

#include <utility>
#include <vector>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcRightPane, "purgo.details.right-pane")

const QString scanningStateClass = QStringLiteral("DependenciesScanningStateViewController");
// Like its neighbours, this name must be registered with ViewControllerFactory; otherwise
// makeChild logs a warning and the page is not shown.
const QString noAppsFoundClass = QStringLiteral("NoAppsFoundForSearchQueryVC");
const QString emptySelectionClass = QStringLiteral("DependenciesEmptySelectionStateViewController");

} // namespace

// Posted after the no-results page or the empty selection page is chosen, and for no other page.
const QString AppDependenciesContainerController::OverlayNotificationsShowResultsViewStateChanged =
    QStringLiteral("OverlayNotificationsShowResultsViewStateChanged");

// Folder access is asked once here, and setShouldShowGrantAccess replaces the answer later. No
// pass is scheduled, so a page first appears after a setter or a direct updateStateForced().
AppDependenciesContainerController::AppDependenciesContainerController(QWidget *view)
    : m_view(view), m_shouldShowGrantAccess(!DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleNotCachedValue())
{
    if (m_view)
        m_view->installEventFilter(this);
}

bool AppDependenciesContainerController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        // Direct children only, since deeper widgets are placed by their own parents. Child
        // windows such as dialogs are skipped because they keep their own position.
        for (QWidget *child : m_view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow())
                child->setGeometry(m_view->rect());
    }
    return QObject::eventFilter(watched, event);
}

AppDependenciesContainerController::~AppDependenciesContainerController() = default;

// There is no check for an equal value, so setting the same state again still brings a new pass,
// unlike setExtensionsViewMode.
void AppDependenciesContainerController::setShouldShowScanningState(bool value)
{
    m_shouldShowScanningState = value;
    updateAsync();
}

void AppDependenciesContainerController::setShoudlShowSelectDefaultApplications(bool value)
{
    m_shoudlShowSelectDefaultApplications = value;
    updateAsync();
}

void AppDependenciesContainerController::setShouldShowEmptySelectionState(bool value)
{
    m_shouldShowEmptySelectionState = value;
    updateAsync();
}

void AppDependenciesContainerController::setShouldShowGrantAccess(bool value)
{
    m_shouldShowGrantAccess = value;
    updateAsync();
}

void AppDependenciesContainerController::setExtensionsViewMode(int mode)
{
    if (m_extensionsViewMode == mode)
        return;
    m_extensionsViewMode = mode;
    updateAsync();
}

void AppDependenciesContainerController::updateAsync()
{
    // A pass is already pending and will read the newest flags: three setters called in a row lead
    // to one update that sees all three values.
    if (m_isUpdatingState)
        return;
    m_isUpdatingState = true;
    // The controller may be destroyed before the block runs, hence the QPointer. The flag is
    // tested again because a direct updateStateForced() in between has already done the work and
    // cleared it.
    platform::onMain([self = QPointer<AppDependenciesContainerController>(this)] {
        if (self && self->m_isUpdatingState)
            self->updateStateForced();
    });
}

ViewControllerPtr AppDependenciesContainerController::makeChild(const QString &className) const
{
    if (!ViewControllerFactory::hasClass(className)) {
        qCWarning(lcRightPane) << "no view controller registered as" << className;
        return nullptr;
    }
    return ViewControllerFactory::instantiateFromNib(className);
}

// The first match wins: grant access, scanning, no search results, empty selection, default
// applications, extensions mode 1, startup items, updater, then the service files. With both grant
// access and scanning set, the access page shows and m_scanningStateVisible stays false.
void AppDependenciesContainerController::updateStateForced()
{
    ++m_evaluationCount;
    // Cleared at the start, so a setter called during this pass, for instance by the delegate,
    // queues another one instead of being ignored.
    m_isUpdatingState = false;
    m_scanningStateVisible = false;
    m_emptySelectionStateVisible = false;
    // The one child shown fills the host; the fill takes every other view off it.
    ViewFillLayout keep(m_view);
    // State pages that are given up go only after their views are off the host: a page's view that
    // still has a parent when the page goes is not deleted with it, and the host then lets it go.
    std::vector<ViewControllerPtr> dropped;

    const auto screen = m_controller.lock();
    const auto emptySelectionDataSource = m_emptySelectionDataSource.lock();
    auto postShowResults = [] {
        platform::NotificationCenter::defaultCenter().post(OverlayNotificationsShowResultsViewStateChanged);
    };

    if (m_shouldShowGrantAccess) {
        show(m_accessUserFolderVC, keep);
    } else if (m_shouldShowScanningState) {
        if (!m_scanningStateVC)
            m_scanningStateVC = makeChild(scanningStateClass);
        m_scanningStateVisible = true;
        show(m_scanningStateVC, keep);
    } else {
        // The member is emptied as the page moves to `dropped`, so the next scan starts with a new
        // page. The grant access branch leaves the state pages alone, and they are reused
        // afterwards.
        dropped.push_back(std::exchange(m_scanningStateVC, {}));
        // If the data source has gone, this test fails and the plain empty selection page is used
        // instead.
        if (m_shouldShowEmptySelectionState && emptySelectionDataSource
            && emptySelectionDataSource->hasntResultsForNonEmptySearchQuery()) {
            if (!m_noAppsFoundForSearchQueryVC) {
                m_noAppsFoundForSearchQueryVC = makeChild(noAppsFoundClass);
                // The data source is set once, when the page is made, while updateContent() below
                // runs on each pass that shows it.
                if (auto page = std::dynamic_pointer_cast<NoAppsFoundForSearchQueryPage>(m_noAppsFoundForSearchQueryVC))
                    page->setDataSource(m_emptySearchQueryDataSource);
            }
            m_emptySelectionStateVisible = true;
            if (auto page = std::dynamic_pointer_cast<NoAppsFoundForSearchQueryPage>(m_noAppsFoundForSearchQueryVC))
                page->updateContent();
            show(m_noAppsFoundForSearchQueryVC, keep);
            postShowResults();
        } else {
            dropped.push_back(std::exchange(m_noAppsFoundForSearchQueryVC, {}));
            if (m_shouldShowEmptySelectionState) {
                if (!m_emptySelectionStateVC) {
                    m_emptySelectionStateVC = makeChild(emptySelectionClass);
                    if (auto page = std::dynamic_pointer_cast<EmptySelectionStatePage>(m_emptySelectionStateVC))
                        page->setController(m_emptySelectionDataSource);
                }
                m_emptySelectionStateVisible = true;
                if (auto page = std::dynamic_pointer_cast<EmptySelectionStatePage>(m_emptySelectionStateVC))
                    page->updateContent();
                show(m_emptySelectionStateVC, keep);
                postShowResults();
            } else {
                // Reached only when the empty selection flag is off. The no-results branch keeps
                // this page, so it returns unchanged when the search has matches again.
                dropped.push_back(std::exchange(m_emptySelectionStateVC, {}));
                if (m_shoudlShowSelectDefaultApplications)
                    show(m_selectDefaultApplications, keep);
                else if (m_extensionsViewMode == 1)
                    show(m_appDepExtensionsVC, keep);
                else if (screen && screen->screenState() == ScreenStateStartupItems)
                    show(m_startupItemDetailsViewController, keep);
                else if (screen && screen->screenState() == ScreenStateUpdater)
                    show(m_updaterDetailsViewController, keep);
                else
                    show(m_appsServiceFilesVC, keep);
            }
        }
    }

    // Must stay ahead of the closing brace, where `dropped` destroys the pages given up above.
    keep.apply();
}

void AppDependenciesContainerController::show(const ViewControllerPtr &child, ViewFillLayout &fill)
{
    // A page that could not be made changes neither the recorded controller nor what the delegate
    // was last told.
    if (!child)
        return;
    if (QWidget *childView = child->view(); childView && m_view)
        fill.fillRemaining(childView);
    setVisibleViewController(child);
}

// The delegate is called on each pass, even for the same page as before, and ahead of
// keep.apply(), so it should not count on the final layout.
void AppDependenciesContainerController::setVisibleViewController(const ViewControllerPtr &child)
{
    m_visibleViewController = child;
    if (auto delegate = m_delegate.lock())
        delegate->appDepenciesContainerChangedOnContoller(child);
}

// The frame is in the coordinates of the top-level window, and is empty outside the Applications
// screen or when no hint is in place.
QRect AppDependenciesContainerController::dndDropViewFrame() const
{
    const auto screen = m_controller.lock();
    if (!screen || screen->screenState() != ScreenStateApplications)
        return {};
    QWidget *hint = nullptr;
    // A page can be kept in its member while another is shown, so having a parent is what counts.
    // isViewLoaded() comes first so that asking does not load a view.
    const auto inSuperview = [](const ViewControllerPtr &vc) {
        return vc && vc->isViewLoaded() && vc->view()->parentWidget();
    };
    if (inSuperview(m_emptySelectionStateVC)) {
        if (auto page = std::dynamic_pointer_cast<EmptySelectionStatePage>(m_emptySelectionStateVC))
            hint = page->dndHintView();
    } else if (inSuperview(m_scanningStateVC)) {
        if (auto page = std::dynamic_pointer_cast<ScanningStatePage>(m_scanningStateVC))
            hint = page->dndHintContainer();
    } else {
        return {};
    }
    if (!hint || !hint->parentWidget() || !m_view)
        return {};
    QWidget *content = m_view->window();
    // geometry() is relative to the hint's parent, so the mapping starts there: a hint at (20, 30)
    // in a parent at (100, 50) gives (120, 80).
    const QPoint topLeft = hint->parentWidget()->mapTo(content, hint->geometry().topLeft());
    return QRect(topLeft, hint->size());
}

} // namespace purgo
